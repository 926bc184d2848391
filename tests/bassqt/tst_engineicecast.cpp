// The engine against a real Icecast server on loopback: connected on its
// connect thread, playing on the no-sound device, headers and titles read.
#include "audiofixtures.h"
#include "enginetesthelpers.h"
#include "icecastserver.h"
#include "threads.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include "requirements.h"

using EngineTest::EventLog;
using EngineTest::TestStream;
using EngineTest::waitFor;
using TestSupport::IcecastServer;
using TestSupport::IcecastSource;

// Feeds a looped MP3 into a locally started server as its source, then lets the engine connect to
// it as a listener. Start-up checks for the two external programs, sets up BASS and starts the
// server. The test then keeps a fixed order: source sending, connect thread, header checks, a
// title change, stop. The event log gathers what the stream posts, so the test waits on events and
// then reads names, bitrate and song from the stream itself.
class TestEngineIcecast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void connectPlayTitleStop();

private:
    IcecastServer m_server;
    QByteArray m_mp3;
};

void TestEngineIcecast::initTestCase()
{
    qRegisterMetaType<BASS::BassQt *>("BassQt*");
    if (!IcecastServer::available())
        ONDAVIA_MISSING("icecast2 is not installed");
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    BASS::CBass::InitBass(-1, nullptr, 5, true, 2000);
    QFile f(AudioFixtures::sine(QStringLiteral("mp3"), 10.0));
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_mp3 = f.readAll();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

void TestEngineIcecast::cleanupTestCase()
{
    // QtTest runs this even when initTestCase() fails or skips, so it can be reached with the
    // server never started.
    m_server.stop();
}

void TestEngineIcecast::connectPlayTitleStop()
{
    IcecastSource source;
    IcecastSource::Options o;
    o.contentType = "audio/mpeg";
    o.data = m_mp3;
    o.loop = true;
    o.bytesPerSecond = 32000;
    o.burstBytes = 32000;
    o.headers = {{"Ice-Name", "Loopback FM"}, {"Ice-Genre", "Test"}, {"Ice-Bitrate", "128"}};
    QVERIFY2(source.start(m_server, "/live.mp3", o), qPrintable(source.errorText()));
    // 40000 bytes is more than the burst of 32000, so the listener meets a source that is already
    // into its paced sending.
    QVERIFY(source.waitForBytes(40000));

    TestStream stream;
    EventLog log(&stream);
    stream.SetConnectAttempts(2);
    stream.GetStation().currentStream().setUrl(m_server.url(QStringLiteral("/live.mp3")));
    BASS::QtBassConnectThread thread(&stream);
    QSignalSpy finished(&thread, &BASS::QtBassConnectThread::signal_Finished);
    thread.start();
    QVERIFY(waitFor([&] { return finished.count() == 1; }, 10000));
    // The signal can arrive while the thread is still ending, and a QThread must not be destroyed
    // before it has ended.
    thread.wait();
    QVERIFY2(stream.GetStreamHandle(), qPrintable(stream.logs().join('\n') + m_server.errorLog()));
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_CONNECTED) == 1; }, 2000));
    QCOMPARE(log.parameters(BASS::WM_BASS_CONNECTING), QList<uint>{BASS::StreamKindNative});
    QVERIFY(stream.IsPlaying());
    QCOMPARE(stream.GetStreamHeaders().stationName(), QStringLiteral("Loopback FM"));
    QCOMPARE(stream.GetStreamHeaders().genre(), QStringLiteral("Test"));
    QCOMPARE(stream.GetBitrate(), 128);

    // Set after the connect, so this title has to travel inside the running stream; the headers
    // checked above could not have carried it.
    QVERIFY(m_server.updateMetadata("/live.mp3", "Ann - Go"));
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_METADATA) >= 1; }, 8000));
    QCOMPARE(stream.GetCurrentSong().artist(), QStringLiteral("Ann"));
    QCOMPARE(stream.GetCurrentSong().title(), QStringLiteral("Go"));
    QVERIFY(stream.GetDownloadedBytes() > 0);

    QVERIFY(stream.Stop(0));
    QCOMPARE(log.count(BASS::WM_BASS_STOPPED), 1);
    QVERIFY(log.allOnGuiThread());
    source.stop();
}

QTEST_MAIN(TestEngineIcecast)
#include "tst_engineicecast.moc"
