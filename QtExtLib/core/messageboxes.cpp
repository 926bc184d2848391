/*
 * Shows the program's message boxes, or lets a hook answer them instead. The msg functions build a
 * request with makeRequest, which copies in the shared settings from boxState(), and pass it to
 * runBox, which takes the plain QMessageBox form or the MessageBoxEx form. msgTimedQuestion sets
 * up its own box because it needs a timer. On each of these ways the hook is asked before a box
 * would be created, so a hooked call shows nothing and returns the hook's number.
 * ScopedMessageBoxAnswers installs such a hook for its lifetime and records what was asked.
 */
#include "messageboxes.h"

#include "messageboxex.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

namespace QT_EXT {

namespace {

struct BoxState
{
    // A QPointer turns null when the widget is destroyed, so a later box gets no parent rather
    // than a dangling one.
    QPointer<QWidget> parent;
    bool native = false;
    bool announce = false;
    bool spoken = false;
    MessageBoxAnswerHook hook;
};

BoxState &boxState()
{
    static BoxState state;
    return state;
}

// The refusal among a box's buttons: what Escape would give.
int refusalOf(int buttons)
{
    // Cancel goes before No: Yes, No and Cancel give MsgCancel, Yes and No give MsgNo, and Ok
    // alone gives MsgOk.
    if (buttons & MsgCancel)
        return MsgCancel;
    if (buttons & MsgNo)
        return MsgNo;
    return MsgOk;
}

MessageBoxRequest makeRequest(MessageBoxRequest::Kind kind, const QString &text, const QString &info,
                              QWidget *parent, int buttons)
{
    MessageBoxRequest r;
    r.kind = kind;
    r.text = text;
    r.informativeText = info;
    r.parent = parent ? parent : mainWidget();
    r.title = messageBoxTitle();
    r.buttons = buttons;
    r.native = boxState().native;
    r.announce = boxState().announce;
    return r;
}

QMessageBox::Icon iconOf(MessageBoxRequest::Kind kind)
{
    switch (kind) {
    case MessageBoxRequest::Information: return QMessageBox::Information;
    case MessageBoxRequest::Warning: return QMessageBox::Warning;
    case MessageBoxRequest::Critical: return QMessageBox::Critical;
    default: return QMessageBox::Question;
    }
}

// The plain form: tags stripped where asked, no informative text, no time-out.
int runNative(MessageBoxRequest r, bool strip)
{
    // r is a copy, so the caller's request keeps its tags; a hook gets the stripped text, as the
    // box would show it.
    if (strip)
        stripHtml(r.text);
    r.informativeText.clear();
    if (boxState().hook)
        return boxState().hook(r);
    // The Msg values are cast straight to Qt's buttons and the result of exec() is returned as one
    // of them, so they have to stay numerically equal to QMessageBox::StandardButton.
    QMessageBox box(iconOf(r.kind), r.title, r.text, QMessageBox::StandardButtons(r.buttons), r.parent);
    box.setTextFormat(Qt::PlainText);
    if (r.defaultButton)
        box.setDefaultButton(QMessageBox::StandardButton(r.defaultButton));
    return box.exec();
}

int runBox(const MessageBoxRequest &r)
{
    if (r.native)
        return runNative(r, r.kind != MessageBoxRequest::QuestionYesNo);
    if (boxState().hook)
        return boxState().hook(r);
    MessageBoxEx box(r.parent, r.announce);
    box.setWindowModality(Qt::ApplicationModal);
    box.setStandardButtons(QMessageBox::StandardButtons(r.buttons));
    box.setIcon(iconOf(r.kind));
    box.setText(r.text);
    if (!r.title.isEmpty())
        box.setWindowTitle(r.title);
    if (!r.informativeText.isEmpty())
        box.setInformativeText(r.informativeText);
    return box.exec();
}

} // namespace

QWidget *mainWidget(QWidget *widget)
{
    // Null only asks for the stored widget, so setMainWidget(nullptr) leaves the earlier one in
    // place.
    if (widget)
        boxState().parent = widget;
    return boxState().parent.data();
}

void setMainWidget(QWidget *widget)
{
    mainWidget(widget);
}

QString &messageBoxTitle()
{
    static QString *title = new QString; // lives for the whole process
    return *title;
}

void setMessageBoxTitle(const QString &title)
{
    messageBoxTitle() = title;
}

bool useNativeMessageBoxes() { return boxState().native; }
void setUseNativeMessageBoxes(bool on) { boxState().native = on; }
void setAnnounceMessageBoxes(bool on) { boxState().announce = on; }
bool announceMessageBoxes() { return boxState().announce; }
// This pair and the speechFeedback pair below share one flag, so a change through either shows in
// both. It is separate from announce, which is the one copied into requests.
bool useSpokenFeedback() { return boxState().spoken; }
void setUseSpokenFeedback(bool on) { boxState().spoken = on; }
bool speechFeedbackEnabled() { return boxState().spoken; }
void setSpeechFeedbackEnabled(bool on) { boxState().spoken = on; }

void msgInformation(const QString &text, const QString &informativeText, QWidget *parent)
{
    runBox(makeRequest(MessageBoxRequest::Information, text, informativeText, parent, MsgOk));
}

int msgQuestion(const QString &text, const QString &informativeText, QWidget *parent)
{
    return runBox(makeRequest(MessageBoxRequest::Question, text, informativeText, parent,
                              MsgYes | MsgNo | MsgCancel));
}

int msgQuestionYesNo(const QString &text, const QString &informativeText, QWidget *parent, int defaultButton)
{
    MessageBoxRequest request = makeRequest(MessageBoxRequest::QuestionYesNo, text, informativeText, parent, MsgYes | MsgNo);
    request.defaultButton = defaultButton;
    return runBox(request);
}

void msgWarning(const QString &text, const QString &informativeText, QWidget *parent)
{
    runBox(makeRequest(MessageBoxRequest::Warning, text, informativeText, parent, MsgOk));
}

void msgCritical(const QString &text, const QString &informativeText, QWidget *parent)
{
    runBox(makeRequest(MessageBoxRequest::Critical, text, informativeText, parent, MsgOk));
}

void msgError(const QString &text, const QString &informativeText, QWidget *parent)
{
    msgCritical(text, informativeText, parent);
}

void msgLastError(const QString &text, const QString &informativeText, QWidget *parent)
{
    QString reason;
    lastErrorString(reason); // first, before anything can change the error code
    msgCritical(text + "\n\n" + QObject::tr("Reason") + ": " + reason, informativeText, parent);
}

void msgErrorReason(const QString &text, const QString &reason, QWidget *parent)
{
    msgCritical(text + "\n\n" + QObject::tr("Reason") + ": " + reason, QString(), parent);
}

int msgTimedQuestion(QWidget *parent, const QString &text, int timeoutMs, int defaultButton, bool withCancel)
{
    MessageBoxRequest r = makeRequest(MessageBoxRequest::TimedQuestion, text, QString(), parent,
                                      MsgYes | MsgNo | (withCancel ? MsgCancel : 0));
    r.defaultButton = defaultButton;
    r.timeoutMs = timeoutMs > 0 ? timeoutMs : 5000;
    if (r.native) {
        // A caller can therefore get MsgCancel back here even when withCancel is false.
        r.buttons = MsgYes | MsgNo | MsgCancel; // the plain form always offers Cancel, and waits
        r.timeoutMs = 0;
        return runNative(r, true);
    }
    if (boxState().hook)
        return boxState().hook(r);

    MessageBoxEx box(r.parent, false);
    if (r.announce)
        box.setAnnounce(true);
    box.setWindowModality(Qt::ApplicationModal);
    box.setStandardButtons(QMessageBox::StandardButtons(r.buttons));
    box.setIcon(QMessageBox::Question);
    if (defaultButton)
        box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    box.setWindowTitle(r.title);
    box.setText(text);
    auto *timer = new QTimer(&box);
    timer->setSingleShot(true);
    timer->setInterval(r.timeoutMs);
    const QList<QAbstractButton *> buttons = box.buttons();
    for (QAbstractButton *button : buttons) {
        // The time-out clicks the default button, so exec() returns the same value as for a user's
        // click: with MsgNo and timeoutMs 0, No is clicked after 5000 ms. If defaultButton is not
        // among the buttons, nothing is connected and the box waits for an answer.
        if (int(box.standardButton(button)) == defaultButton) {
            QObject::connect(timer, &QTimer::timeout, button, &QAbstractButton::click);
            break;
        }
    }
    timer->start();
    const int result = box.exec();
    timer->stop();
    return result;
}

void lastErrorString(QString &text)
{
    // -1 makes Qt look up the system's current error code.
    text = qt_error_string(-1);
}

void stripHtml(QString &text)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // Line breaks are converted before the general removal, which would otherwise take them away
    // with the other tags. A "<" with no ">" after it is no tag, so "1 < 2" stays whole.
    text.replace(QLatin1String("<br>"), QLatin1String("\n"));
    text.replace(QLatin1String("</br>"), QLatin1String("\n"));
    text.remove(tags);
}

MessageBoxAnswerHook setMessageBoxAnswerHook(MessageBoxAnswerHook hook)
{
    // Moving from the stored hook leaves it in an unspecified state, so the new one has to be
    // assigned right after.
    MessageBoxAnswerHook previous = std::move(boxState().hook);
    boxState().hook = std::move(hook);
    return previous;
}

MessageBoxAnswerHook messageBoxAnswerHook()
{
    return boxState().hook;
}

ScopedMessageBoxAnswers::ScopedMessageBoxAnswers() : ScopedMessageBoxAnswers(0) {}

ScopedMessageBoxAnswers::ScopedMessageBoxAnswers(int fallback) : m_fallback(fallback)
{
    // The lambda holds this object's address, so the destructor must put the previous hook back,
    // and nested objects have to end in reverse order.
    m_previous = setMessageBoxAnswerHook([this](const MessageBoxRequest &r) { return respond(r); });
}

ScopedMessageBoxAnswers::~ScopedMessageBoxAnswers()
{
    setMessageBoxAnswerHook(std::move(m_previous));
}

int ScopedMessageBoxAnswers::respond(const MessageBoxRequest &request)
{
    m_requests.append(request);
    // Answers are handed out in order and are not compared with the request's buttons. Once they
    // run out, a fallback of 0 means the refusal that fits the box, such as MsgNo for Yes and No.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return m_fallback ? m_fallback : refusalOf(request.buttons);
}

} // namespace QT_EXT
