// The registry of open streams: reuse, the cap, next and previous.
#include "fakeappstream.h"
#include "messageboxes.h"

#include <QtTest>

// Every test builds its own registry and sets the open, busy and recording states by hand through
// fake(i), which takes the position in order of creation. No test depends on what another one left
// behind.
class TestStreamManager : public QObject
{
    Q_OBJECT

private slots:
    void nextAndPreviousWrap_data();
    void nextAndPreviousWrap();
    void thirtyThirdStreamIsRefused();
    void startReusesBeforeCreating();
    void pendingAndCurrent();
    void lookUps();
    void secondLastFMStreamIsRefusedSilently();
    void stopAllStopsEveryStream();
};

// Streams are numbered from 1 in order of creation, so 0 is free to mean "none" in the number
// columns.
void TestStreamManager::nextAndPreviousWrap_data()
{
    QTest::addColumn<QString>("open");   // which of streams 1..4 are open
    QTest::addColumn<int>("current");    // 0: none
    QTest::addColumn<int>("next");       // 0: null
    QTest::addColumn<int>("previous");
    QTest::newRow("B of A B C current") << "123" << 2 << 3 << 1;
    QTest::newRow("last wraps to first") << "123" << 3 << 1 << 2;
    QTest::newRow("first wraps to last") << "123" << 1 << 2 << 3;
    // Without a current stream, next gives the second open stream and previous the first.
    QTest::newRow("no current") << "12" << 0 << 2 << 1;
    // A single open stream is its own neighbour in both directions; the result is not null.
    QTest::newRow("one open and current") << "1" << 1 << 1 << 1;
    QTest::newRow("nothing open") << "" << 0 << 0 << 0;
    // Stream 2 is current but not open. Its place between 1 and 3 still counts, so the neighbours
    // are 3 and 1.
    QTest::newRow("current still connecting") << "13" << 2 << 3 << 1;
    // From 1 both directions pass over the closed 2 and 3 and end at 4.
    QTest::newRow("closed streams are skipped") << "14" << 1 << 4 << 4;
}

void TestStreamManager::nextAndPreviousWrap()
{
    QFETCH(QString, open);
    QFETCH(int, current);
    QFETCH(int, next);
    QFETCH(int, previous);

    FakeStreamManager registry;
    for (int i = 1; i <= 4; ++i) {
        QVERIFY(registry.createStream(QStringLiteral("http://s%1/").arg(i)));
        // Object i - 1 carries number i. The search for a digit in the text works because the
        // numbers stay below 10.
        registry.fake(i - 1)->setOpen(open.contains(QString::number(i)));
    }
    if (current)
        registry.setCurrentStream(registry.fake(current - 1));
    // The cast holds because the streams in this registry are FakeAppStream objects. Null becomes
    // 0 to match the table.
    auto number = [](AppStream *stream) { return stream ? static_cast<FakeAppStream *>(stream)->number() : 0; };
    QCOMPARE(number(registry.nextStream()), next);
    QCOMPARE(number(registry.previousStream()), previous);
    // The name follows nextStream(): with nothing open it is an empty string.
    QCOMPARE(registry.nextStreamName(), next ? QStringLiteral("stream %1").arg(next) : QString());
    // The index counts open streams, so a current stream that is still connecting has none. This
    // applies to the row with 1 and 3 open and 2 current.
    if (current && !open.contains(QString::number(current)))
        QCOMPARE(registry.currentIndex(), -1);
}

void TestStreamManager::thirtyThirdStreamIsRefused()
{
    // Keeps the number and the text of the message boxes, so the test can tell a refusal with a
    // message from a silent one.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    FakeStreamManager registry;
    for (int i = 0; i < StreamManager::MaxStreams; ++i)
        QVERIFY(registry.createStream(QStringLiteral("http://s%1/").arg(i)));
    QCOMPARE(boxes.count(), 0);
    // The refused call returns null and leaves the count at 32, so callers of createStream() must
    // expect null.
    QCOMPARE(registry.createStream(QStringLiteral("http://one-more/")), nullptr);
    QCOMPARE(registry.count(), 32);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("You have reached the maximum number of open streams"));

    // With every object open or busy a start finds none and pending stays empty.
    for (int i = 0; i < registry.count(); ++i)
        registry.fake(i)->setOpen(i % 2 == 0), registry.fake(i)->setBusy(i % 2 == 1);
    // Even objects are open and odd ones are busy, so none is idle, and the cap rules out a new
    // one. The start then has to give up without a pending entry.
    registry.getStream(QStringLiteral("http://new/"), false);
    QVERIFY(registry.pendingStreams().isEmpty());
    QCOMPARE(registry.firstStream(), nullptr);
    // Once one stops, it is used again instead of a new one.
    registry.fake(5)->setBusy(false);
    registry.getStream(QStringLiteral("http://new/"), false);
    // Object 5 is odd, so busy was all that kept it from use. With that cleared it is the one idle
    // object, and the start has to pick it.
    QCOMPARE(registry.firstStream(), registry.fake(5));
}

void TestStreamManager::startReusesBeforeCreating()
{
    FakeStreamManager registry;
    // Nothing there yet: a new object.
    registry.getStream(QStringLiteral("http://a/"), false);
    QCOMPARE(registry.count(), 1);
    AppStream *a = registry.firstStream();
    // Making the stream current also takes it out of the pending list, so the next firstStream()
    // shows the next start's choice and not this one.
    registry.setCurrentStream(a);
    registry.fake(0)->setStation(QStringLiteral("A"), QStringLiteral("http://a/"));
    registry.fake(0)->setOpen(true);

    // Without reuse the current object plays the next station.
    registry.getStream(QStringLiteral("http://b/"), false);
    // The current object is taken although it is open and no other object is created.
    QCOMPARE(registry.firstStream(), a);
    // The return value is the number of entries left. The entry must go before the next start, or
    // firstStream() would still return the old one.
    QCOMPARE(registry.removePending(a, false), 0);

    // With reuse: the open stream of the same URL, else an idle one, else a new one.
    registry.getStream(QStringLiteral("http://a/"), true);
    QCOMPARE(registry.firstStream(), a);
    registry.removePending(a, false);
    registry.getStream(QStringLiteral("http://b/"), true);
    // The one object there is open with another URL, so neither of the first two choices fits and
    // a second object is created.
    QCOMPARE(registry.count(), 2);
    QVERIFY(registry.firstStream() != a);
}

void TestStreamManager::pendingAndCurrent()
{
    FakeStreamManager registry;
    registry.getStream(QStringLiteral("http://a/"), false);
    AppStream *a = registry.firstStream();
    // Kept to compare with the value after removePending() is called with true.
    const quint64 serial = a->connectionSerial();
    // Not pending: the number of pending entries, nothing changed.
    QCOMPARE(registry.removePending(nullptr, true), 1);
    // Now the entry is found and removed, and 0 are left. The connection serial must have grown
    // afterwards, so an answer to the earlier attempt can be told from a later one.
    QCOMPARE(registry.removePending(a, true), 0);
    QVERIFY(a->connectionSerial() > serial);
    QVERIFY(registry.pendingStreams().isEmpty());

    registry.getStream(QStringLiteral("http://a/"), false);
    registry.setCurrentStream(a);
    QVERIFY(registry.pendingStreams().isEmpty());
    QCOMPARE(registry.currentStream(), a);
    // Another stream is not the current one: nothing happens.
    AppStream *b = registry.createStream(QStringLiteral("http://b/"));
    // The call names the stream it is meant for, so a late call for b cannot clear a. Null clears
    // the current stream whichever it is.
    registry.resetCurrent(b);
    QCOMPARE(registry.currentStream(), a);
    registry.resetCurrent(nullptr);
    QCOMPARE(registry.currentStream(), nullptr);

    registry.getStream(QStringLiteral("http://c/"), false);
    registry.fake(0)->setBusy(true);
    registry.fake(1)->setBusy(true);
    // Both objects are busy and neither is open: with false they do not count, with true at least
    // one does.
    QCOMPARE(registry.countOpen(false), 0);
    QVERIFY(registry.countOpen(true) >= 1);
    registry.clearPending(true);
    QVERIFY(registry.pendingStreams().isEmpty());
}

void TestStreamManager::lookUps()
{
    FakeStreamManager registry;
    // Created without a URL; the station and its address are set on the fakes afterwards.
    registry.createStream(QString());
    registry.createStream(QString());
    registry.fake(0)->setStation(QStringLiteral("A"), QStringLiteral("http://a/"));
    registry.fake(1)->setStation(QStringLiteral("B"), QStringLiteral("http://b/"));
    registry.fake(1)->setOpen(true);
    registry.fake(1)->setName(QStringLiteral("Radio B"));

    // findByUrl sees only open streams, findById all of them.
    QCOMPARE(registry.findByUrl(QStringLiteral("http://a/")), nullptr);
    // Both objects have an address, but the first is closed, so the search by URL finds just this
    // one.
    QCOMPARE(registry.findByUrl(QStringLiteral("http://b/")), registry.fake(1));
    QCOMPARE(registry.findById(QStringLiteral("A")), registry.fake(0));
    // The station is known to the registry, yet not active, because its stream is closed.
    QVERIFY(!registry.isStationActive(QStringLiteral("A")));
    QVERIFY(registry.isStationActive(QStringLiteral("B")));
    // An open address without a station id is no station's stream.
    registry.fake(0)->setStation(QString(), QStringLiteral("http://a/"));
    registry.fake(0)->setOpen(true);
    // Object 0 is open with an empty station id here. Matching an empty id against it would report
    // a station that does not exist.
    QVERIFY(!registry.isStationActive(QString()));
    registry.fake(0)->setOpen(false);
    // Object 1 is open, so closing object 0 again makes it the one idle stream.
    QCOMPARE(registry.idleStream(), registry.fake(0));
    QCOMPARE(registry.openStreamNames(), QStringLiteral("Radio B"));
    QVERIFY(registry.contains(registry.fake(0)));
    // Built outside the registry, so it belongs to none of its entries.
    FakeAppStream stranger;
    QVERIFY(!registry.contains(&stranger));
}

void TestStreamManager::secondLastFMStreamIsRefusedSilently()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    FakeStreamManager registry;
    AppStream *radio = registry.createStream(QStringLiteral("lastfm://artist/x"));
    QVERIFY(radio);
    // A stream with such an address does not count by itself: the fake is set open and marked as
    // Last.fm before the second one is tried.
    registry.fake(0)->setOpen(true);
    registry.fake(0)->setLastFM(true);
    QCOMPARE(registry.createStream(QStringLiteral("lastfm://artist/y")), nullptr);
    // The web address is refused as well as the special scheme, so both forms are recognised. An
    // unrelated address is still accepted.
    QCOMPARE(registry.createStream(QStringLiteral("http://www.last.fm/listen")), nullptr);
    QVERIFY(registry.createStream(QStringLiteral("http://other/")));
    QCOMPARE(boxes.count(), 0);
}

void TestStreamManager::stopAllStopsEveryStream()
{
    FakeStreamManager registry;
    for (int i = 0; i < 3; ++i)
        registry.createStream(QString());
    registry.fake(1)->setOpen(true);
    registry.fake(1)->setRecording(true);
    // The result counts all three streams although one was open. The closed ones get their stop as
    // well, and the false argument reaches each fake as lastFade.
    QCOMPARE(registry.stopAll(false), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(registry.fake(i)->stops, 1);
        QCOMPARE(registry.fake(i)->lastFade, false);
    }
    // Stopping also ends the recording that was running on the open stream.
    QVERIFY(!registry.fake(1)->isRecording());
    QVERIFY(!registry.anyOpen());
}

QTEST_MAIN(TestStreamManager)
#include "tst_streammanager.moc"
