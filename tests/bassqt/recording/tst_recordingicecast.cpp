// Recording a station of a real Icecast server on loopback, one file per
// track while the mount's title changes through the admin request: every
// byte the server passed on is in the files, in order, once.
#include "audiofixtures.h"
#include "icecastserver.h"
#include "recordingtesthelpers.h"

#include <QTemporaryDir>
#include "requirements.h"

using EngineTest::EventLog;
using EngineTest::waitFor;
using RecordingTest::RecordingStream;
using TestSupport::IcecastServer;
using TestSupport::IcecastSource;

class TestRecordingIcecast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fileForEachTrack_data();
    void fileForEachTrack();

private:
    // One server serves both data rows, so a row must not depend on what the other left behind on
    // it.
    IcecastServer m_server;
    QByteArray m_mp3;
};

void TestRecordingIcecast::initTestCase()
{
    qRegisterMetaType<BASS::BassQt *>("BassQt*");
    if (!IcecastServer::available())
        ONDAVIA_MISSING("icecast2 is not installed");
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QString error;
    QVERIFY2(BASS::CBass::InitBass(-1, &error, 5, true, 1000), qPrintable(error));
    // Ten seconds of sound are enough for any length of run, because the source loops these bytes.
    // They are read once and shared by both rows.
    QFile f(AudioFixtures::sine(QStringLiteral("mp3"), 10.0));
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_mp3 = f.readAll();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

void TestRecordingIcecast::cleanupTestCase()
{
    m_server.stop();
}

void TestRecordingIcecast::fileForEachTrack_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("raw copy") << 0;
    QTest::newRow("mp3 of an mp3 station") << 1;
}

void TestRecordingIcecast::fileForEachTrack()
{
    QFETCH(int, format);
    // Each row has its own mount, so the second never meets the title or the audio left over from
    // the first.
    const QByteArray mount = format == 0 ? "/raw.mp3" : "/mp3.mp3";
    IcecastSource source;
    IcecastSource::Options o;
    o.contentType = "audio/mpeg";
    o.data = m_mp3;
    o.loop = true;
    o.bytesPerSecond = 20000;
    o.burstBytes = 32000;
    o.headers = {{"Ice-Name", "Loopback FM"}, {"Ice-Bitrate", "128"}};
    QVERIFY2(source.start(m_server, mount, o), qPrintable(source.errorText()));
    QVERIFY(source.waitForBytes(40000));
    // The title is set before the listener connects, so the first song it learns of is already
    // Ann's.
    QVERIFY(m_server.updateMetadata(mount, "Ann - Go"));

    QTemporaryDir dir;
    RecordingStream stream;
    // Attached before connecting, so that a write error at any later point is counted in the check
    // at the end.
    EventLog log(&stream);
    QVERIFY2(RecordingTest::connectStream(stream, m_server.url(QString::fromLatin1(mount))),
             qPrintable(stream.logs().join('\n') + m_server.errorLog()));
    // The first file is named after the current song, so recording must not start until the title
    // has arrived.
    QVERIFY(waitFor([&] { return stream.GetCurrentSong().artist() == QLatin1String("Ann"); }, 8000));
    QVERIFY(stream.StartRecordingWithSplitting(dir.path(), format));
    QCOMPARE(stream.GetRecordingFileName(), QStringLiteral("Ann - Go.mp3"));

    // The target is counted from the moment of the call: with 16500 bytes already recorded, asking
    // for 16000 waits for 32500. The count runs on across the splits, and the wait gives up with
    // false after 8 seconds. At 20000 bytes a second, 16000 take about 0.8 seconds.
    const auto recordMore = [&](quint64 bytes) {
        const quint64 target = stream.GetRecordedBytes() + bytes;
        return waitFor([&] { return stream.GetRecordedBytes() >= target; }, 8000);
    };
    QVERIFY(recordMore(16000));
    QVERIFY(m_server.updateMetadata(mount, "Bob - Hi"));
    // Only once the new title is seen does the next count start, so each track gets its own 16000
    // bytes. The size check below asks for just 8000, which leaves room for a split that falls a
    // little away from the title change.
    QVERIFY(waitFor([&] { return stream.GetCurrentSong().artist() == QLatin1String("Bob"); }, 8000));
    QVERIFY(recordMore(16000));
    QVERIFY(m_server.updateMetadata(mount, "Cid - Yo"));
    QVERIFY(waitFor([&] { return stream.GetCurrentSong().artist() == QLatin1String("Cid"); }, 8000));
    QVERIFY(recordMore(16000));
    // The recording is ended first and the source last, so the last file is closed by request and
    // not by a lost connection.
    stream.StopRecording();
    stream.Stop(0);
    source.stop();
    QCOMPARE(log.count(BASS::WM_BASS_WRITE_ERROR), 0);
    QVERIFY(stream.errors().isEmpty());

    // The names sort in the order the tracks were played, so joining the files in this order
    // rebuilds the stream.
    const QStringList names{"Ann - Go.mp3", "Bob - Hi.mp3", "Cid - Yo.mp3"};
    QCOMPARE(RecordingTest::filesIn(dir.path()), names);
    QByteArray all;
    for (const QString &name : names) {
        const QByteArray bytes = RecordingTest::readAll(dir.filePath(name));
        QVERIFY2(bytes.size() >= 8000, qPrintable(name));
        all += bytes;
    }
    // One unbroken run of what the source sent: nothing lost at the splits,
    // nothing twice, no metadata bytes.
    QCOMPARE(quint64(all.size()), stream.GetRecordedBytes());
    // Recording began in the middle of the stream, so the run may lie anywhere in what was sent.
    // This holds for both rows: an MP3 station recorded as MP3 keeps its bytes as they came, not
    // encoded again.
    QVERIFY(source.sent().contains(all));
}

QTEST_MAIN(TestRecordingIcecast)
#include "tst_recordingicecast.moc"
