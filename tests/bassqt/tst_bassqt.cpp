// The engine's Qt layer: event delivery across threads, errors shown on the
// GUI thread, the one-second tick.
#include "bassqt.h"
#include "messageboxes.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QtTest>

#include <thread>

namespace {

// Overrides the metadata handling alone, so that events, errors and ticks are those of BassQt
// itself.
class QtEngine : public BASS::BassQt
{
public:
    bool ProcessMetaData(const BASS::CMetaData &) override { return false; }
};

// One delivery of the event signal, with the thread its receiver ran on.
struct Received
{
    BASS::BassQt *stream = nullptr;
    uint code = 0;
    uint parameter = 0;
    QThread *thread = nullptr;
};

} // namespace

class TestBassQt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eventOnGuiThreadIsDirect();
    void eventFromOtherThreadArrivesQueued();
    void queuedEventNeverReachesDeletedStream();
    void errorsShownLaterOnGuiThread();
    void tickOnlyWhilePlaying();
};

void TestBassQt::initTestCase()
{
    // A queued signal stores its arguments by their registered type, so the pointer type must be
    // known to Qt before an event crosses threads.
    qRegisterMetaType<BASS::BassQt *>("BassQt*");
    // Set before the engine starts, so that the tests don't depend on a sound card.
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    BASS::CBass::InitBass(-1);
}

void TestBassQt::eventOnGuiThreadIsDirect()
{
    QtEngine engine;
    QList<Received> got;
    connect(&engine, &BASS::BassQt::sig_bassEvent, this, [&got](BASS::BassQt *s, uint c, uint p) {
        got.append({s, c, p, QThread::currentThread()});
    });
    engine.NotifyEvent(BASS::WM_BASS_STALL, 1);
    // No event loop has run since the call, so the receiver must have been called inside
    // NotifyEvent().
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().stream, &engine);
    // Written as a number on purpose of the check: a changed value of the constant would fail
    // here, while comparing it with itself would not.
    QCOMPARE(got.first().code, uint(0x8065));
    QCOMPARE(got.first().parameter, 1u);
    QVERIFY(BASS::BassQt::IsAlive(&engine));
}

void TestBassQt::eventFromOtherThreadArrivesQueued()
{
    QtEngine engine;
    QList<Received> got;
    connect(&engine, &BASS::BassQt::sig_bassEvent, this, [&got](BASS::BassQt *s, uint c, uint p) {
        got.append({s, c, p, QThread::currentThread()});
    });
    std::thread worker([&engine]() {
        engine.PostEvent(BASS::WM_BASS_CONNECTING, BASS::StreamKindFlac);
        engine.PostEvent(BASS::WM_BASS_CONNECTED, 0);
    });
    // Both events have been posted once the worker is joined, so the empty list below shows that
    // they wait for the event loop and are not merely late.
    worker.join();
    QVERIFY(got.isEmpty()); // nothing reaches the GUI before its event loop runs
    // Waiting here runs the event loop, which delivers the events in the order they were posted.
    QTRY_COMPARE(got.size(), 2);
    QCOMPARE(got.at(0).code, uint(BASS::WM_BASS_CONNECTING));
    QCOMPARE(got.at(0).parameter, 5u);
    QCOMPARE(got.at(1).code, uint(BASS::WM_BASS_CONNECTED));
    for (const Received &r : got) {
        // The receiver runs on the GUI thread although the worker posted the event.
        QCOMPARE(r.thread, QThread::currentThread());
        QCOMPARE(r.stream, &engine);
    }
}

void TestBassQt::queuedEventNeverReachesDeletedStream()
{
    int count = 0;
    // Made on the heap so that it can be deleted while its event is still waiting.
    auto *engine = new QtEngine;
    connect(engine, &BASS::BassQt::sig_bassEvent, this, [&count](BASS::BassQt *, uint, uint) { ++count; });
    std::thread worker([engine]() { engine->PostEvent(BASS::WM_BASS_END, 0); });
    // The worker uses the engine, so it must have finished before the delete.
    worker.join();
    delete engine;
    // The object is gone, so the answer has to come from the address alone, without looking into
    // it.
    QVERIFY(!BASS::BassQt::IsAlive(engine));
    // A step queued now runs after the event the worker posted before.
    bool settled = false;
    QTimer::singleShot(0, this, [&settled] { settled = true; });
    QTRY_VERIFY_WITH_TIMEOUT(settled, 5000);
    QCOMPARE(count, 0);
}

void TestBassQt::errorsShownLaterOnGuiThread()
{
    // Answers the message boxes with OK, so none waits for a user, and records what was asked. It
    // has to be in place before the first error is shown.
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    QtEngine engine;
    QElapsedTimer clock;
    // Started before the worker, so the time measured below can't come out shorter than the real
    // delay.
    clock.start();
    std::thread worker([&engine]() {
        engine.ShowError(QStringLiteral("first"), true);
        // With false the error gets no box, which is why three errors lead to only two.
        engine.ShowError(QStringLiteral("hidden"), false);
        engine.ShowError(QStringLiteral("second"), true);
    });
    worker.join();
    // The worker is done, but the GUI thread has not run its event loop yet, so no box may have
    // appeared.
    QCOMPARE(boxes.count(), 0);
    QTRY_COMPARE(boxes.count(), 2);
    // By the second box at least 90 milliseconds must have gone by: errors are shown after a
    // delay, not at the first turn of the event loop.
    QVERIFY(clock.elapsed() >= 90);
    QCOMPARE(boxes.requests().at(0).kind, QT_EXT::MessageBoxRequest::Critical);
    QCOMPARE(boxes.requests().at(0).text, QStringLiteral("first"));
    QCOMPARE(boxes.requests().at(1).text, QStringLiteral("second"));
    // An empty queue shows nothing.
    engine.slot_showError();
    QCOMPARE(boxes.count(), 2);
}

void TestBassQt::tickOnlyWhilePlaying()
{
    QtEngine engine;
    // The tick is called by hand on an engine that never played, so the seconds must stay at zero.
    engine.slot_secondsTimerUpdate();
    QCOMPARE(engine.GetPlaySeconds(), quint64(0));
}

QTEST_MAIN(TestBassQt)
#include "tst_bassqt.moc"
