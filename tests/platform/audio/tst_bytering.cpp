// The byte queue between a producer and an encoder's thread: bytes come out
// in order across the end of the buffer, and a consumer that gathers a block
// is woken once the block is there, by a close, or by its time-out; bytes
// handed on by reference are looked past until they are consumed.
#include <QtTest>

#include "audio/bytering.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using ondaudio::ByteRing;
using namespace std::chrono_literals;

class TestByteRing : public QObject
{
    Q_OBJECT
private slots:
    void bytesKeepTheirOrderAcrossTheEnd();
    void gatheringWakesAtTheBlock_data();
    void gatheringWakesAtTheBlock();
    void gatheringEndsAtCloseOrTimeOut();
    void peekingPastBytesHandedOn();
    void bytesWrittenInPlaceJoinAtCommit();
    void queueOfEightSecondsHandsOnWholeMegabytes();
};

void TestByteRing::bytesKeepTheirOrderAcrossTheEnd()
{
    ByteRing ring;
    ring.reset(10);
    const QByteArray first("abcdefg"), second("hijklm");
    QVERIFY(ring.push(first.constData(), size_t(first.size())));
    char out[16] = {};
    QCOMPARE(ring.pop(out, 5), size_t(5));
    QCOMPARE(QByteArray(out, 5), QByteArray("abcde"));
    QVERIFY(ring.push(second.constData(), size_t(second.size()))); // wraps
    QVERIFY(!ring.push("xyz", 3)); // no room: nothing taken
    // Peeked bytes stay queued until consumed, one run up to the end.
    const uint8_t *front = nullptr;
    QCOMPARE(ring.peekAfter(0, &front, sizeof out), size_t(5));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(front), 5), QByteArray("fghij"));
    ring.consume(2);
    QCOMPARE(ring.available(), size_t(6));
    QCOMPARE(ring.pop(out, sizeof out), size_t(6));
    QCOMPARE(QByteArray(out, 6), QByteArray("hijklm"));
}

void TestByteRing::gatheringWakesAtTheBlock_data()
{
    QTest::addColumn<int>("gather");
    QTest::addColumn<int>("expected");
    QTest::newRow("a block of 600") << 600 << 600;
    // More than half the queue is never waited for: the producer could not
    // add it while the consumer waits.
    QTest::newRow("more than half the queue") << 5000 << 1000;
}

void TestByteRing::gatheringWakesAtTheBlock()
{
    QFETCH(int, gather);
    QFETCH(int, expected);
    ByteRing ring;
    ring.reset(2000);
    std::thread producer([&ring] {
        const QByteArray piece(100, 'p');
        for (int i = 0; i < 14; ++i) {
            while (!ring.push(piece.constData(), size_t(piece.size())) && !ring.closed())
                std::this_thread::yield();
            std::this_thread::sleep_for(2ms);
        }
    });
    char out[2000];
    const auto started = std::chrono::steady_clock::now();
    const size_t got = ring.pop(out, sizeof out, 20s, size_t(gather));
    const auto waited = std::chrono::steady_clock::now() - started;
    ring.close();
    producer.join();
    // Woken once the block was there, not by an earlier push nor by the
    // long time-out.
    QVERIFY2(got >= size_t(expected), qPrintable(QString::number(got)));
    QVERIFY(waited < 10s);
}

void TestByteRing::gatheringEndsAtCloseOrTimeOut()
{
    ByteRing ring;
    ring.reset(1000);
    QVERIFY(ring.push("0123456789", 10));
    char out[1000];
    // The time-out hands over what there is.
    QCOMPARE(ring.pop(out, sizeof out, 30ms, 400), size_t(10));
    QCOMPARE(QByteArray(out, 10), QByteArray("0123456789"));

    QVERIFY(ring.push("abc", 3));
    std::thread closer([&ring] {
        std::this_thread::sleep_for(20ms);
        ring.close();
    });
    const auto started = std::chrono::steady_clock::now();
    QCOMPARE(ring.pop(out, sizeof out, 20s, 400), size_t(3));
    closer.join();
    QVERIFY(std::chrono::steady_clock::now() - started < 10s);
}

// A consumer that hands bytes on without taking them off the queue looks
// past them: the run after them (up to the end of the buffer, then from its
// start), nothing when there is nothing more, and its gathering counts only
// bytes beyond them. The bytes handed on keep their room until consumed.
void TestByteRing::peekingPastBytesHandedOn()
{
    ByteRing ring;
    ring.reset(10);
    QVERIFY(ring.push("abcdef", 6));
    char out[10];
    QCOMPARE(ring.pop(out, 4), size_t(4)); // the front is now at 4
    QVERIFY(ring.push("ghijkl", 6));       // "efghijkl", wrapping after "ghij"
    const uint8_t *run = nullptr;
    QCOMPARE(ring.peekAfter(3, &run, 10), size_t(3));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(run), 3), QByteArray("hij"));
    QCOMPARE(ring.peekAfter(6, &run, 10), size_t(2));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(run), 2), QByteArray("kl"));
    QCOMPARE(ring.peekAfter(8, &run, 10), size_t(0));
    QVERIFY(!ring.push("mnop", 4)); // the bytes handed on still hold their room
    ring.consume(6);
    QCOMPARE(ring.peekAfter(0, &run, 10), size_t(2));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(run), 2), QByteArray("kl"));

    // Gathering past 2 bytes handed on waits for 3 more, not 3 in all.
    std::thread producer([&ring] {
        for (const char *piece : {"m", "n", "o"}) {
            std::this_thread::sleep_for(5ms);
            ring.push(piece, 1);
        }
    });
    const auto started = std::chrono::steady_clock::now();
    const size_t got = ring.peekAfter(2, &run, 10, 20s, 3);
    producer.join();
    QVERIFY(std::chrono::steady_clock::now() - started < 10s);
    QCOMPARE(got, size_t(3));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(run), 3), QByteArray("mno"));
}

// The producer writes into the room it reserved, across the end of the
// buffer as two runs; the reader sees nothing of it before the commit, and
// room that is not there is refused without taking anything.
void TestByteRing::bytesWrittenInPlaceJoinAtCommit()
{
    ByteRing ring;
    ring.reset(10);
    QVERIFY(ring.push("abcdef", 6));
    char out[16] = {};
    QCOMPARE(ring.pop(out, 4), size_t(4)); // "ef" left, from offset 4
    uint8_t *first = nullptr, *second = nullptr;
    size_t firstLength = 0;
    QVERIFY(!ring.reserve(9, &first, &firstLength, &second)); // 8 free
    QVERIFY(ring.reserve(7, &first, &firstLength, &second));
    QCOMPARE(firstLength, size_t(4)); // offsets 6 to 9, then 0 to 2
    std::memcpy(first, "ghij", 4);
    std::memcpy(second, "klm", 3);
    QCOMPARE(ring.available(), size_t(2));
    ring.commit(7);
    QCOMPARE(ring.available(), size_t(9));
    QCOMPARE(ring.pop(out, sizeof out), size_t(9));
    QCOMPARE(QByteArray(out, 9), QByteArray("efghijklm"));
    ring.close();
    QVERIFY(!ring.reserve(1, &first, &firstLength, &second));
}

// An encoder's queue of eight seconds of CD audio (1,411,200 bytes): a
// consumer that gathers a megabyte gets it as one run, block after block,
// while the producer keeps filling behind it.
void TestByteRing::queueOfEightSecondsHandsOnWholeMegabytes()
{
    constexpr size_t kMiB = size_t(1) << 20;
    constexpr size_t kBlock = 32768; // what the decoding chain commits at once
    ByteRing ring;
    ring.reset(1411200);
    QVERIFY(ring.capacity() >= 1411200);
    std::vector<uint8_t> block(kBlock);
    size_t pushed = 0;
    for (int round = 0; round < 4; ++round) {
        while (ring.available() + kBlock <= 2 * kMiB && ring.push(block.data(), kBlock))
            pushed += kBlock;
        QVERIFY2(ring.available() >= kMiB + kMiB / 2, qPrintable(QString::number(ring.available())));
        const uint8_t *run = nullptr;
        QCOMPARE(ring.peekAfter(0, &run, kMiB, 0ms, kMiB), kMiB);
        ring.consume(kMiB);
    }
    QVERIFY(pushed >= 5 * kMiB);
}

QTEST_GUILESS_MAIN(TestByteRing)
#include "tst_bytering.moc"
