#pragma once
// Spoken feedback. TextToSpeech speaks short texts through one process-wide
// voice, queuing each text behind the one still being spoken. The voice is a
// SpeechEngine: by default Qt's text-to-speech; tests put in a fake.

#include <QObject>
#include <QString>
#include <QStringList>

class QTextToSpeech;

namespace QT_EXT {

class SpeechEngine : public QObject
{
    Q_OBJECT
public:
    explicit SpeechEngine(QObject *parent = nullptr) : QObject(parent) {}
    virtual bool isAvailable() const = 0;
    virtual QString errorText() const { return QString(); }
    virtual void say(const QString &text) = 0; // interrupts what is being spoken
    virtual void stop() = 0;
    virtual bool isSpeaking() const = 0;

signals:
    void started();
    void finished();
};

// SpeechEngine over QTextToSpeech (speech-dispatcher on Linux).
class QtSpeechEngine : public SpeechEngine
{
    Q_OBJECT
public:
    explicit QtSpeechEngine(QObject *parent = nullptr);
    bool isAvailable() const override;
    QString errorText() const override;
    void say(const QString &text) override;
    void stop() override;
    bool isSpeaking() const override;

private:
    QTextToSpeech *m_tts = nullptr;
    bool m_speaking = false;
};

class TextToSpeech : public QObject
{
    Q_OBJECT
public:
    enum Event { StartInputStream = 1, EndInputStream = 2 };

    static void speak(const QString &text);
    static void init();
    static void setNotifyWindow(QObject *receiver); // before the first init; gets QEvent::User on events
    static int processEvents();
    static bool isDone();
    static bool isSpeaking();
    static void stop();

    // Replaces the voice (not owned); nullptr goes back to the default on the next init.
    // Also forgets an earlier failed start, so a test can start over.
    static void setEngine(SpeechEngine *engine);

private:
    TextToSpeech() = default;
};

} // namespace QT_EXT
