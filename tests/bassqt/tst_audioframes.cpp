// The frames of a station's bytes: where MP3 turns to AAC, however the
// bytes arrive; and whether a file holds a whole frame.
#include "audioframes.h"
#include "audiofixtures.h"
#include "requirements.h"

#include <QFile>
#include <QtTest>

using BASS::AudioFrames;
using BASS::FrameTracker;

class TestAudioFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void changeFoundWhereverTheBytesBreak_data();
    void changeFoundWhereverTheBytesBreak();
    void noChangeInOneCodec();
    void wholeFrames();

private:
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray m_mp3;
    QByteArray m_aac;
};

void TestAudioFrames::initTestCase()
{
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    m_mp3 = read(AudioFixtures::sine(QStringLiteral("mp3"), 2.0));
    m_aac = read(AudioFixtures::sine(QStringLiteral("aac"), 2.0));
    QVERIFY(m_mp3.size() > 16000 && m_aac.size() > 16000);
}

void TestAudioFrames::changeFoundWhereverTheBytesBreak_data()
{
    // The MP3 file whole (its tag in front) or cut inside a frame, then the
    // AAC frames; fed in blocks of these sizes (0: all at once).
    QTest::addColumn<int>("mp3Bytes");
    QTest::addColumn<int>("block");
    QTest::newRow("whole file, bytes one by one") << -1 << 1;
    QTest::newRow("whole file, 1000 bytes") << -1 << 1000;
    QTest::newRow("cut in a frame, 7 bytes") << 20001 << 7;
    QTest::newRow("cut in a frame, 4096 bytes") << 20001 << 4096;
    QTest::newRow("cut in a frame, all at once") << 20001 << 0;
}

void TestAudioFrames::changeFoundWhereverTheBytesBreak()
{
    QFETCH(int, mp3Bytes);
    QFETCH(int, block);
    const QByteArray mp3 = mp3Bytes < 0 ? m_mp3 : m_mp3.left(mp3Bytes);
    const QByteArray stream = mp3 + m_aac;
    const int size = block > 0 ? block : int(stream.size());
    FrameTracker tracker;
    QList<qint64> changes;
    for (int at = 0; at < stream.size(); at += size) {
        const int n = qMin(size, int(stream.size()) - at);
        // The MP3 frames are known before the change.
        if (at >= 8192 && at + n <= mp3.size())
            QCOMPARE(tracker.codec(), AudioFrames::Mp3);
        const qint64 change = tracker.feed(stream.constData() + at, n);
        if (change >= 0) {
            changes << change;
            // The new codec's bytes are all there from where it began.
            QCOMPARE(tracker.bytesFrom(change), stream.mid(int(change), at + n - int(change)));
        }
    }
    QCOMPARE(changes, QList<qint64>{mp3.size()});
    QCOMPARE(tracker.codec(), AudioFrames::Aac);
}

void TestAudioFrames::noChangeInOneCodec()
{
    for (const QByteArray &bytes : {m_mp3 + m_mp3, m_aac + m_aac}) {
        FrameTracker tracker;
        for (int at = 0; at < bytes.size(); at += 1500)
            QCOMPARE(tracker.feed(bytes.constData() + at, qMin(1500, int(bytes.size()) - at)), qint64(-1));
        QVERIFY(tracker.codec() != AudioFrames::Unknown);
    }
    FrameTracker silence;
    const QByteArray zeros(50000, '\0');
    QCOMPARE(silence.feed(zeros.constData(), zeros.size()), qint64(-1));
    QCOMPARE(silence.codec(), AudioFrames::Unknown);
}

void TestAudioFrames::wholeFrames()
{
    // Two seconds of each, in frames of 1152 (MP3) and 1024 (AAC) samples.
    QVERIFY(qAbs(AudioFrames::framesSeconds(m_mp3) - 2.0) < 0.1);
    QVERIFY(qAbs(AudioFrames::framesSeconds(m_aac) - 2.0) < 0.1);
    QCOMPARE(AudioFrames::framesSeconds(QByteArray()), 0.0);
    QCOMPARE(AudioFrames::framesSeconds(QByteArray(1113, '\x5a')), 0.0);
    // Less than one frame from the middle of the stream.
    QCOMPARE(AudioFrames::framesSeconds(m_mp3.mid(m_mp3.size() / 2, 300)), 0.0);
    QCOMPARE(AudioFrames::framesSeconds(m_aac.mid(m_aac.size() / 2, 150)), 0.0);
}

QTEST_MAIN(TestAudioFrames)
#include "tst_audioframes.moc"
