/*
 * Checks the queue, the state and the notifications of a speech front end that is used through
 * static calls, with a fake engine that records the texts it is given. Since that state outlives a
 * single test, init installs a new engine each time and cleanup takes it out again. One text is
 * spoken at a time, and the next starts when the fake engine is told to finish. With a receiver
 * set, speech counts as done after processEvents has handled the events.
 */
#include "eventcounter.h"
#include "fakespeechengine.h"
#include "messageboxes.h"
#include "texttospeech.h"

#include <QtTest>

using namespace QT_EXT;
using TestSupport::FakeSpeechEngine;

class TestTextToSpeech : public QObject
{
    Q_OBJECT

    FakeSpeechEngine *voice = nullptr;

private slots:
    void init()
    {
        voice = new FakeSpeechEngine;
        TextToSpeech::setEngine(voice);
    }
    void cleanup()
    {
        // Take the engine out before deleting it, or the static side would be left with a dangling
        // pointer.
        TextToSpeech::setEngine(nullptr);
        delete voice;
    }

    void tagsAreRemoved_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("bold first word") << "<b>Volume</b> up & away" << "Volume up & away";
        QTest::newRow("entities stay") << "Rock &amp; Roll" << "Rock &amp; Roll";
        // A text with nothing left still reaches the engine, as one empty string.
        QTest::newRow("only tags") << "<b></b><br>" << "";
    }
    void tagsAreRemoved()
    {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        TextToSpeech::speak(text);
        QCOMPARE(voice->spoken, QStringList{spoken});
    }

    void textsQueueBehindEachOther()
    {
        TextToSpeech::speak("first");
        TextToSpeech::speak("second");
        TextToSpeech::speak("third");
        QCOMPARE(voice->spoken, QStringList{"first"});
        QVERIFY(TextToSpeech::isSpeaking());
        QVERIFY(!TextToSpeech::isDone());
        voice->finishCurrent();
        QCOMPARE(voice->spoken, (QStringList{"first", "second"}));
        // The first of these calls ends "second" and starts "third"; the other ends "third" with
        // nothing left to start.
        voice->finishCurrent();
        voice->finishCurrent();
        QCOMPARE(voice->spoken, (QStringList{"first", "second", "third"}));
        QVERIFY(!TextToSpeech::isSpeaking());
        QVERIFY(TextToSpeech::isDone());
    }

    void stopDropsTheQueue()
    {
        TextToSpeech::speak("first");
        TextToSpeech::speak("second");
        TextToSpeech::stop();
        // The engine is stopped once, and "second" does not turn up when "after" is spoken.
        QCOMPARE(voice->stops, 1);
        QVERIFY(!TextToSpeech::isSpeaking());
        TextToSpeech::speak("after");
        QCOMPARE(voice->spoken, (QStringList{"first", "after"}));
    }

    void notifyReceiverGetsEvents()
    {
        QObject receiver;
        TestSupport::EventCounter counter(&receiver, QEvent::User);
        TextToSpeech::setNotifyWindow(&receiver);
        TextToSpeech::speak("x"); // first use: the receiver is taken
        voice->finishCurrent();
        // One text, spoken and finished, brings two events. They arrive through the event loop,
        // hence the waiting compare.
        QTRY_COMPARE(counter.count, 2);
        QVERIFY(!TextToSpeech::isDone()); // not yet handled
        QCOMPARE(TextToSpeech::processEvents(), 2);
        QVERIFY(TextToSpeech::isDone());
        TextToSpeech::setEngine(voice); // starts over, forgets nothing but the state
        // The receiver is a local object, so it is taken out before it goes out of scope.
        TextToSpeech::setNotifyWindow(nullptr);
    }

    void defaultVoiceStartsOrReportsOnce()
    {
        // The system's voice: present or not, speaking never blocks or crashes,
        // and a missing one is reported once.
        TextToSpeech::setEngine(nullptr);
        ScopedMessageBoxAnswers answers;
        TextToSpeech::speak("");
        TextToSpeech::speak("");
        QVERIFY(answers.count() <= 1);
        TextToSpeech::stop();
        TextToSpeech::setEngine(voice); // the default voice goes
    }

    void missingVoiceIsReportedOnce()
    {
        // Set after init has installed the engine and still noticed, so availability is asked for
        // when the first text is spoken.
        voice->available = false;
        ScopedMessageBoxAnswers answers;
        TextToSpeech::speak("a");
        TextToSpeech::speak("b");
        QCOMPARE(answers.count(), 1);
        QCOMPARE(answers.last().kind, MessageBoxRequest::Critical);
        QVERIFY(answers.last().text.startsWith("Speech output failed to initialize\n\nReason: "));
        QVERIFY(voice->spoken.isEmpty());
        QVERIFY(!TextToSpeech::isSpeaking());
        // Texts that could not be spoken leave no events to handle.
        QCOMPARE(TextToSpeech::processEvents(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTextToSpeech)
#include "tst_texttospeech.moc"
