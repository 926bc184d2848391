// The recorder's file writer and pre-record buffer.
#include "crecord.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

// Each test builds its own recorder, but the temporary folder is shared by all of them, so every
// test uses file names of its own.
class TestRecorder : public QObject
{
    Q_OBJECT

private slots:
    void bufferedBytesGoFirst();
    void encoderTakesNoBufferedBytes();
    void bufferOverflowDropsBlock();
    void zeroByteWriteFails();
    void openFailures();
    void resetAndCounters();
    void fileSwitchLosesNothing();
    void fileIsMadeWithItsFirstBytes();

private:
    // Gives an empty array both for a missing file and for an empty one, so a test that must tell
    // them apart asks QFile::exists instead.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

void TestRecorder::bufferedBytesGoFirst()
{
    BASS::CRecord record;
    // No file is open yet, so the bytes are held in memory and the write still reports success.
    QVERIFY(record.Write("abc", 3));
    QVERIFY(record.Write("de", 2));
    QVERIFY(record.HasBufferedAudio());
    QVERIFY(!record.IsActive());
    const QString path = m_dir.filePath(QStringLiteral("first.mp3"));
    QVERIFY(record.Open(path));
    QVERIFY(record.IsActive());
    // The first write after Open puts the five held bytes into the file ahead of its own two,
    // which gives "abcdeXY" and leaves the buffer empty.
    QVERIFY(record.Write("XY", 2));
    QVERIFY(!record.HasBufferedAudio());
    record.Close();
    QCOMPARE(read(path), QByteArray("abcdeXY"));
    QVERIFY(!record.IsActive());
}

void TestRecorder::encoderTakesNoBufferedBytes()
{
    BASS::CRecord record;
    QVERIFY(record.Write("abc", 3));
    const QString path = m_dir.filePath(QStringLiteral("enc.aac"));
    QVERIFY(record.Open(path));
    record.SetEncoder(0x7ffffff0); // a handle; stopping it later fails harmlessly
    QVERIFY(record.IsEncoding());
    // With an encoder set, the held "abc" must stay out of the file, so only these two bytes
    // arrive.
    QVERIFY(record.Write("XY", 2));
    record.Close();
    QVERIFY(!record.IsEncoding());
    QCOMPARE(read(path), QByteArray("XY"));
}

void TestRecorder::bufferOverflowDropsBlock()
{
    BASS::CRecording writer;
    const QByteArray big(BASS::CRecording::BufferSize - 10, 'a');
    QVERIFY(writer.Write(big.constData(), big.size(), false));
    QCOMPARE(writer.BufferedBytes(), big.size());
    // One more block of 9 fits (5,119,999 bytes at most); one of 10 does not.
    QVERIFY(writer.Write("123456789", 9, false));
    QCOMPARE(writer.BufferedBytes(), BASS::CRecording::BufferSize - 1);
    // This byte would bring the buffer to exactly BufferSize. The writer then empties all of it,
    // the new byte included, and still returns true, so a true result while buffering does not
    // promise that the bytes are kept.
    QVERIFY(writer.Write("x", 1, false));
    QCOMPARE(writer.BufferedBytes(), 0);
    QVERIFY(!writer.HasBufferedAudio());
    QVERIFY(writer.Write("next", 4, false));
    QCOMPARE(writer.BufferedBytes(), 4);
}

void TestRecorder::zeroByteWriteFails()
{
    BASS::CRecording writer;
    QVERIFY(writer.Write("", 0, false)); // buffering: counts as done
    QVERIFY(writer.Open(m_dir.filePath(QStringLiteral("zero.mp3"))));
    // With a file open, a write of no bytes reports failure, but the writer stays usable: the next
    // one-byte write succeeds.
    QVERIFY(!writer.Write("", 0, false));
    QVERIFY(writer.Write("a", 1, false));
    writer.Close();
    QVERIFY(!writer.IsOpen());
    QVERIFY(!writer.IsClosing());
}

void TestRecorder::openFailures()
{
    BASS::CRecording writer;
    // A missing folder is noticed at Open, before any data comes, and the failed call leaves no
    // file name behind.
    QVERIFY(!writer.Open(m_dir.filePath(QStringLiteral("no/such/folder/x.mp3"))));
    QVERIFY(!writer.IsOpen());
    QVERIFY(writer.GetFileName().isEmpty());
    const QString path = m_dir.filePath(QStringLiteral("ok.mp3"));
    QVERIFY(writer.Open(path));
    QCOMPARE(writer.GetFileName(), path);
}

void TestRecorder::resetAndCounters()
{
    BASS::CRecord record;
    // 0xffffffff plus 2 is 0x100000001, which no longer fits in 32 bits, so the counter has to be
    // 64 bits wide.
    record.AddWrittenBytes(0xffffffffull);
    record.AddWrittenBytes(2);
    QCOMPARE(record.GetWrittenBytes(), 0x100000001ull);
    record.CountFileSecond();
    record.CountTrackSecond();
    record.CountTrackSecond();
    record.CountBufferedSecond();
    QCOMPARE(record.GetFileSeconds(), 1);
    QCOMPARE(record.GetTrackSeconds(), 2);
    QCOMPARE(record.GetBufferedSeconds(), 1);
    record.ResetTrackSeconds();
    QCOMPARE(record.GetTrackSeconds(), 0);
    QVERIFY(record.Write("abc", 3));
    // Reset drops the held bytes as well as the counters.
    record.Reset();
    QCOMPARE(record.GetWrittenBytes(), 0ull);
    QCOMPARE(record.GetFileSeconds(), 0);
    QCOMPARE(record.GetBufferedSeconds(), 0);
    QVERIFY(!record.HasBufferedAudio());
}

void TestRecorder::fileSwitchLosesNothing()
{
    // A writer thread delivers numbered blocks while the files switch
    // under it: every byte lands in one of the files, in order.
    BASS::CRecord record;
    const QString a = m_dir.filePath(QStringLiteral("a.mp3")), b = m_dir.filePath(QStringLiteral("b.mp3"));
    QVERIFY(record.Open(a));
    std::atomic<bool> stop{false};
    QByteArray sent;
    std::thread writer([&]() {
        // Runs until told to stop, but for at least 2000 blocks. The cap further down ends it
        // after about 1.6 million bytes, well under the buffer's limit, so no block can be dropped
        // for lack of room.
        for (int i = 0; !stop.load() || i < 2000; ++i) {
            // Blocks are eight digits wide, such as 00000042, so a lost or swapped block shows up
            // in the comparison.
            const QByteArray block = QByteArray::number(i).rightJustified(8, '0');
            if (record.Write(block.constData(), block.size()))
                sent.append(block);
            if (i > 200000)
                break;
        }
    });
    QTest::qWait(20);
    // Blocks written between this Close and the next Open are buffered and go to the start of the
    // second file.
    record.Close();
    QVERIFY(record.Open(b));
    QTest::qWait(20);
    stop.store(true);
    // The thread appends to the sent bytes without a lock, so they may be read here only after the
    // join.
    writer.join();
    record.Close();
    QCOMPARE(read(a) + read(b), sent);
}

void TestRecorder::fileIsMadeWithItsFirstBytes()
{
    // A recording that ends (or a program killed) before the station sent
    // a byte leaves no empty file.
    BASS::CRecord record;
    const QString path = m_dir.filePath(QStringLiteral("later.mp3"));
    QVERIFY(record.Open(path));
    QVERIFY(record.IsActive());
    QVERIFY(!QFile::exists(path));
    record.Close();
    QVERIFY(!QFile::exists(path));

    QVERIFY(record.Open(path));
    QVERIFY(record.Write("ab", 2));
    // Read while the recorder still has the file open, so the bytes must have left the program's
    // own buffers by the time Write returns.
    QCOMPARE(read(path), QByteArray("ab"));
    record.Close();
    QCOMPARE(read(path), QByteArray("ab"));

    // A file that took the name in the meantime is never written over: the
    // write fails instead.
    const QString taken = m_dir.filePath(QStringLiteral("taken.mp3"));
    // The name is still free here, so Open succeeds; the clash only shows at the first write.
    QVERIFY(record.Open(taken));
    QFile other(taken);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("keep");
    other.close();
    QVERIFY(!record.Write("xy", 2));
    record.Close();
    QCOMPARE(read(taken), QByteArray("keep"));
}

QTEST_MAIN(TestRecorder)
#include "tst_recorder.moc"
