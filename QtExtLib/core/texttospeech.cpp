/*
 * Speaks texts one after another through a single shared Voice record, which holds the engine, the
 * waiting texts and the unhandled events. speak() hands a text to the engine or queues it; the
 * engine's finished signal then starts the next one. The same signals record start and end events,
 * which processEvents() turns into the state isDone() reports. QtSpeechEngine reduces Qt's speech
 * states to those two signals.
 */
#include "texttospeech.h"
#include "logcategories.h"

#include "messageboxes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTextToSpeech>

namespace QT_EXT {

// --- QtSpeechEngine -----------------------------------------------------------

QtSpeechEngine::QtSpeechEngine(QObject *parent) : SpeechEngine(parent)
{
    if (QTextToSpeech::availableEngines().isEmpty())
        return;
    m_tts = new QTextToSpeech(this);
    connect(m_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
        if (state == QTextToSpeech::Speaking && !m_speaking) {
            m_speaking = true;
            // Resuming after a pause does not come here, because m_speaking stays true while
            // paused; one text gives one started and one finished, also when it ends in an error.
            emit started();
        } else if (state != QTextToSpeech::Speaking && state != QTextToSpeech::Paused && m_speaking) {
            m_speaking = false;
            emit finished();
        }
    });
}

bool QtSpeechEngine::isAvailable() const
{
    return m_tts && m_tts->state() != QTextToSpeech::BackendError;
}

QString QtSpeechEngine::errorText() const
{
    if (!m_tts)
        return QCoreApplication::translate("QT_EXT::TextToSpeech", "No speech engine is installed.");
    return QCoreApplication::translate("QT_EXT::TextToSpeech", "The speech engine reported an error.");
}

void QtSpeechEngine::say(const QString &text)
{
    if (m_tts)
        m_tts->say(text);
}

void QtSpeechEngine::stop()
{
    if (m_tts)
        m_tts->stop();
}

bool QtSpeechEngine::isSpeaking() const
{
    return m_speaking;
}

// --- TextToSpeech -------------------------------------------------------------

namespace {

struct Voice
{
    QPointer<SpeechEngine> engine;
    // Set only for the default engine made in init(), which must be deleted here; an engine from
    // setEngine() belongs to its caller.
    SpeechEngine *owned = nullptr;
    bool initialized = false;
    bool done = false;
    QPointer<QObject> notify;
    QStringList queue;      // texts waiting behind the one being spoken
    QList<int> events;      // not yet handled by processEvents
    QList<QMetaObject::Connection> connections;
};

Voice &voice()
{
    static Voice v;
    return v;
}

void postEvent(int event)
{
    Voice &v = voice();
    v.events.append(event);
    // With a receiver, the event waits until the receiver calls processEvents(). Without one, or
    // once it has been destroyed, the event is handled at once.
    if (v.notify)
        QCoreApplication::postEvent(v.notify, new QEvent(QEvent::User));
    else
        TextToSpeech::processEvents();
}

void attach(SpeechEngine *engine)
{
    Voice &v = voice();
    // The old engine is disconnected first, so that its late signals cannot advance the queue of
    // the new one.
    for (const auto &c : v.connections)
        QObject::disconnect(c);
    v.connections.clear();
    v.engine = engine;
    if (!engine)
        return;
    v.connections << QObject::connect(engine, &SpeechEngine::started, [] { postEvent(TextToSpeech::StartInputStream); });
    v.connections << QObject::connect(engine, &SpeechEngine::finished, [] {
        // The end is recorded before the next text starts, so events stay in spoken order.
        postEvent(TextToSpeech::EndInputStream);
        Voice &v = voice();
        if (!v.queue.isEmpty() && v.engine)
            v.engine->say(v.queue.takeFirst());
    });
}

} // namespace

void TextToSpeech::init()
{
    Voice &v = voice();
    if (v.initialized)
        return;
    // Set before the engine is checked, so a failed start shows its message once; later texts are
    // dropped silently until setEngine() clears the flag.
    v.initialized = true;
    if (!v.engine) {
        v.owned = new QtSpeechEngine;
        attach(v.owned);
    }
    if (!v.engine->isAvailable()) {
        // The reason is fetched now because the engine may be deleted before the message is shown.
        const QString reason = v.engine->errorText();
        attach(nullptr);
        delete v.owned;
        v.owned = nullptr;
        msgCritical(QCoreApplication::translate("QT_EXT::TextToSpeech", "Speech output failed to initialize")
                    + "\n\n" + QObject::tr("Reason") + ": " + reason);
    }
}

void TextToSpeech::speak(const QString &text)
{
    init();
    Voice &v = voice();
    if (!v.engine)
        return;
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // Markup is cut out and not spoken: "<b>Done</b>" is spoken as "Done".
    const QString plain = QString(text).remove(tags);
    // say() would interrupt the current text, so a new one has to wait while the engine speaks or
    // others are ahead of it.
    if (v.engine->isSpeaking() || !v.queue.isEmpty())
        v.queue.append(plain);
    else
        v.engine->say(plain);
}

void TextToSpeech::setNotifyWindow(QObject *receiver)
{
    if (!voice().initialized)
        voice().notify = receiver;
}

int TextToSpeech::processEvents()
{
    Voice &v = voice();
    if (!v.engine)
        return 0;
    int handled = 0;
    while (!v.events.isEmpty()) {
        const int event = v.events.takeFirst();
        if (event == StartInputStream) {
            qCDebug(lcDesktop, "SPEI_START_INPUT_STREAM");
            v.done = false;
        } else if (event == EndInputStream) {
            qCDebug(lcDesktop, "SPEI_END_INPUT_STREAM");
            v.done = true;
        }
        ++handled;
    }
    return handled;
}

bool TextToSpeech::isDone()
{
    return voice().done;
}

bool TextToSpeech::isSpeaking()
{
    const Voice &v = voice();
    return v.engine && (v.engine->isSpeaking() || !v.queue.isEmpty());
}

void TextToSpeech::stop()
{
    Voice &v = voice();
    // Emptied before the engine stops; if stopping emits finished, the handler would otherwise
    // start the next text.
    v.queue.clear();
    if (v.engine)
        v.engine->stop();
}

void TextToSpeech::setEngine(SpeechEngine *engine)
{
    Voice &v = voice();
    v.queue.clear();
    v.events.clear();
    v.done = false;
    // Attaching the new engine disconnects the default one before it is deleted below.
    attach(engine);
    if (v.owned && v.owned != engine) {
        delete v.owned;
        v.owned = nullptr;
    }
    v.initialized = false; // the next use checks the new voice
}

} // namespace QT_EXT
