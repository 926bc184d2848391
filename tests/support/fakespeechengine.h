#pragma once
// FakeSpeechEngine: a voice for tests of spoken feedback. It keeps every text
// it is asked to say; a text stays "being spoken" until finishCurrent().
//
//   TestSupport::FakeSpeechEngine voice;
//   QT_EXT::TextToSpeech::setEngine(&voice);
//   ... code that speaks ...
//   QCOMPARE(voice.spoken, QStringList{"first"});
//   voice.finishCurrent();          // the next queued text starts
//   QT_EXT::TextToSpeech::setEngine(nullptr);  // before the fake goes
//
// Header only: it needs QtExtLib, which the support library does not link.

#include "texttospeech.h"

#include <QStringList>

namespace TestSupport {

class FakeSpeechEngine : public QT_EXT::SpeechEngine
{
public:
    bool available = true;
    bool speaking = false;
    QStringList spoken;   // every text handed to say(), in order
    int stops = 0;

    bool isAvailable() const override { return available; }
    QString errorText() const override { return QStringLiteral("no fake voice"); }
    void say(const QString &text) override
    {
        spoken.append(text);
        speaking = true;
        emit started();
    }
    void stop() override
    {
        ++stops;
        if (speaking) {
            speaking = false;
            emit finished();
        }
    }
    bool isSpeaking() const override { return speaking; }

    void finishCurrent()
    {
        if (!speaking)
            return;
        speaking = false;
        emit finished();
    }
};

} // namespace TestSupport
