// The engine connecting, playing and stopping streams of the loopback ICY
// server and local files on the no-sound device, with its events as the GUI
// thread receives them.
#include "audiofixtures.h"
#include "enginetesthelpers.h"
#include "fakeicyserver.h"
#include "threads.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include "requirements.h"

using EngineTest::EventLog;
using EngineTest::TestStream;
using EngineTest::waitFor;
using TestSupport::FakeIcyServer;

namespace {

// Ends a connect thread whatever a test did.
struct ThreadGuard
{
    BASS::QtBassConnectThread &thread;
    ~ThreadGuard()
    {
        thread.cancel();
        thread.wait();
    }
};

} // namespace

class TestEngineConnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void connectPlayStallEnd();
    void fastTitlesReachTheGuiThreadFolded();
    void retriesAgainstRefusedPort();
    void cancelDuringRetryWait();
    void cancelDuringBufferWait();
    void cancelEndsTheNetworkWait_data();
    void cancelEndsTheNetworkWait();
    void routing_data();
    void routing();
    void playlistEntriesNeverOpenLocalFiles();
    void localFileAndDecodeFile();
    void stopWithFadeDoesNotHoldGuiThread();
    void fadesAndPause();
    void noThreeDimensionalSound();
    void fileDuration();
    void compressorWithoutEffectSupport();

private:
    QByteArray m_mp3;
    QString m_mp3Path;
    QString m_wavPath;
    FakeIcyServer m_server;
};

void TestEngineConnect::initTestCase()
{
    qRegisterMetaType<BASS::BassQt *>("BassQt*");
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QString error;
    QVERIFY2(BASS::CBass::InitBass(-1, &error, 5, true, 1000), qPrintable(error));
    m_mp3Path = AudioFixtures::sine(QStringLiteral("mp3"), 4.0);
    m_wavPath = AudioFixtures::sine(QStringLiteral("wav"), 2.0);
    QVERIFY(!m_mp3Path.isEmpty() && !m_wavPath.isEmpty());
    QFile f(m_mp3Path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_mp3 = f.readAll();
    QVERIFY(m_server.listen());
}

void TestEngineConnect::init()
{
    BASS_SetConfig(BASS_CONFIG_NET_BUFFER, 1000);
}

void TestEngineConnect::connectPlayStallEnd()
{
    FakeIcyServer::Stream s;
    s.audio = m_mp3; // about 4 s at 128 kbit/s
    s.metaint = 8192;
    s.titles = {{0, FakeIcyServer::streamTitle("Ann - Go")}};
    s.headers = {{"icy-name", "Loopback FM"}, {"icy-br", "128"}};
    s.bytesPerSecond = 16000;
    s.burstBytes = 16000;
    s.pauseAtByte = 24000;
    s.pauseMs = 3000;
    m_server.stream("/live", s);

    TestStream stream;
    EventLog log(&stream);
    stream.GetStation().currentStream().setUrl(QStringLiteral("icy://127.0.0.1:%1/live").arg(m_server.port()));
    BASS::QtBassConnectThread thread(&stream);
    ThreadGuard threadGuard{thread};
    QSignalSpy finished(&thread, &BASS::QtBassConnectThread::signal_Finished);
    thread.start();
    QVERIFY(waitFor([&] { return finished.count() == 1; }, 8000));
    QCOMPARE(finished.first().first().value<BASS::BassQt *>(), &stream);

    QVERIFY(stream.GetStreamHandle());
    QCOMPARE(stream.GetConnectURL(), QStringLiteral("http://127.0.0.1:%1/live").arg(m_server.port()));
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_CONNECTED) == 1; }, 2000));
    QCOMPARE(log.events.first().code, uint(BASS::WM_BASS_CONNECTING));
    QCOMPARE(log.events.first().parameter, uint(BASS::StreamKindNative));
    QCOMPARE(log.count(BASS::WM_BASS_CONNECTING), 1);
    QCOMPARE(stream.GetStreamHeaders().stationName(), QStringLiteral("Loopback FM"));
    QVERIFY(stream.logs().contains(QStringLiteral("Connection succeeded")));

    // The first title: read when connected, or by the META sync just after.
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_METADATA) >= 1; }, 3000));
    QCOMPARE(stream.GetCurrentSong().artist(), QStringLiteral("Ann"));
    QCOMPARE(stream.GetCurrentSong().title(), QStringLiteral("Go"));
    QCOMPARE(log.count(BASS::WM_BASS_METADATA), 1); // the same title again is no change
    // The download looks at the bitrate once a second, not only once: a
    // value put in its place meanwhile goes back to what the buffer shows.
    stream.GetStation().currentStream().setBitrate(1);
    QVERIFY(waitFor([&] { return stream.GetStation().currentStream().bitrate() >= 120; }, 8000));

    // The server pauses: stalled, then playing again; then its stream ends.
    QVERIFY(waitFor([&] { return log.indexOf(BASS::WM_BASS_STALL, 0) >= 0; }, 6000));
    QVERIFY(waitFor([&] { return log.indexOf(BASS::WM_BASS_STALL, 1, log.indexOf(BASS::WM_BASS_STALL, 0)) >= 0; },
                    6000));
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_END) == 1; }, 8000));
    QCOMPARE(log.parameters(BASS::WM_BASS_END), QList<uint>{0});
    QVERIFY(stream.GetDownloadedBytes() >= quint64(m_mp3.size()) / 2);
    // About 16000 bytes held for 1 s.
    const int bitrate = stream.GetStation().currentStream().bitrate();
    QVERIFY2(bitrate >= 120 && bitrate <= 140, qPrintable(QString::number(bitrate)));
    // Nothing records: the bytes wait in the pre-record buffer.
    QVERIFY(stream.GetRecord().HasBufferedAudio());
    QVERIFY(!stream.IsRecording());

    QCOMPARE(log.count(BASS::WM_BASS_STOPPED), 0);
    stream.Stop(0);
    QCOMPARE(log.count(BASS::WM_BASS_STOPPED), 1);
    QCOMPARE(stream.GetStreamHandle(), DWORD(0));
    QVERIFY(!stream.GetRecord().HasBufferedAudio());
    QVERIFY(!stream.Stop(0));
    // The second stop posted nothing: a step queued now runs after anything
    // it would have posted.
    bool settled = false;
    QTimer::singleShot(0, &stream, [&settled] { settled = true; });
    QTRY_VERIFY_WITH_TIMEOUT(settled, 5000);
    QCOMPARE(log.count(BASS::WM_BASS_STOPPED), 1);
    QVERIFY(log.allOnGuiThread());
}

void TestEngineConnect::fastTitlesReachTheGuiThreadFolded()
{
    // A new title after every audio byte, from two seconds in: 8000 of them,
    // then the last one stays.
    const int titles = 8000;
    FakeIcyServer::Stream s;
    s.audio = m_mp3;
    s.loop = true;
    s.metaint = 1;
    s.fastTitles = titles;
    s.fastTitlesFrom = 48000;
    s.bytesPerSecond = 16000;
    s.burstBytes = 16000;
    m_server.stream("/fast", s);

    TestStream stream;
    EventLog log(&stream);
    stream.GetStation().currentStream().setUrl(QStringLiteral("icy://127.0.0.1:%1/fast").arg(m_server.port()));
    BASS::QtBassConnectThread thread(&stream);
    ThreadGuard threadGuard{thread};
    QSignalSpy finished(&thread, &BASS::QtBassConnectThread::signal_Finished);
    thread.start();
    QVERIFY(waitFor([&] { return finished.count() == 1; }, 8000));
    QVERIFY(stream.GetStreamHandle());
    QElapsedTimer flow;
    flow.start();

    // Meanwhile the GUI thread reads and adds to its song, as the window does
    // on every title it shows.
    QVERIFY(waitFor(
        [&] {
            BASS::Song &song = stream.GetCurrentSong();
            if (!song.isEmpty()) {
                song.setAlbum(song.artistTitle());
                stream.ShareSongDetails();
            }
            return m_server.metaTexts("/fast").size() >= titles;
        },
        20000));
    const qint64 flowMs = flow.elapsed();

    const QString last = QStringLiteral("Fast Artist %1 - Fast Title %1").arg(titles);
    QCOMPARE(m_server.metaTexts("/fast").last(), FakeIcyServer::fastTitle(titles));
    QVERIFY(waitFor([&] { return stream.GetCurrentSong().artistTitle() == last; }, 5000));
    QCOMPARE(stream.GetEngineSong().artistTitle(), last);
    // Folded: one event on its way at a time, at most one every 100 ms; all
    // of them on the GUI thread.
    const int events = log.count(BASS::WM_BASS_METADATA);
    QVERIFY2(events >= 1 && events <= flowMs / 100 + 3,
             qPrintable(QStringLiteral("%1 events in %2 ms").arg(events).arg(flowMs)));
    QVERIFY(log.allOnGuiThread());

    // What the window found for the shown song goes with the engine's song
    // (a recording's tags take it from there).
    stream.GetCurrentSong().setAlbum(QStringLiteral("Last Album"));
    stream.ShareSongDetails();
    QCOMPARE(stream.GetEngineSong().album(), QStringLiteral("Last Album"));
    stream.Stop(0);
}

void TestEngineConnect::retriesAgainstRefusedPort()
{
    TestStream stream;
    EventLog log(&stream);
    stream.SetConnectAttempts(2);
    const QString url = QStringLiteral("http://127.0.0.1:%1/none").arg(FakeIcyServer::refusedPort());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!stream.ConnectURL(url));
    const qint64 took = clock.elapsed();
    QVERIFY2(took >= 1900 && took < 8000, qPrintable(QString::number(took)));
    QCOMPARE(stream.logCount(QStringLiteral("Attempting connection ") + url), 2);
    QCOMPARE(stream.logCount(QStringLiteral("Retrying connection 1")), 1);
    QCOMPARE(stream.logCount(QStringLiteral("Retrying connection 2")), 1);
    QVERIFY(stream.logCount(QStringLiteral("Error: ")) >= 2);
    // Every format is tried in each attempt.
    const QList<uint> kinds{1, 3, 6, 2, 5};
    QCOMPARE(log.parameters(BASS::WM_BASS_CONNECTING), kinds + kinds);
    QCOMPARE(log.count(BASS::WM_BASS_STOPPED), 0); // no stream was ever open
    QCOMPARE(log.count(BASS::WM_BASS_CONNECTED), 0);
    QCOMPARE(stream.GetLastErrorCode(), int(BASS_ERROR_NONET));
    // The host answered: the text says it refused, and where.
    const QString refused = QStringLiteral("Connection refused by 127.0.0.1:%1").arg(QUrl(url).port());
    QCOMPARE(stream.GetErrorText(), refused);
    QVERIFY(stream.logCount(QStringLiteral("Error: ") + refused) >= 2);
}

void TestEngineConnect::cancelDuringRetryWait()
{
    TestStream stream;
    EventLog log(&stream);
    stream.SetConnectAttempts(3);
    stream.GetStation().currentStream().setUrl(
        QStringLiteral("http://127.0.0.1:%1/none").arg(FakeIcyServer::refusedPort()));
    BASS::QtBassConnectThread thread(&stream);
    ThreadGuard threadGuard{thread};
    QSignalSpy finished(&thread, &BASS::QtBassConnectThread::signal_Finished);
    thread.start();
    QVERIFY(waitFor([&] { return stream.logCount(QStringLiteral("Retrying connection 1")) == 1; }, 5000));
    thread.cancel();
    QVERIFY(thread.isStopRequested());
    QVERIFY(waitFor([&] { return finished.count() == 1; }, 3000));
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_CANCELED) == 1; }, 1000));
    QCOMPARE(stream.logCount(QStringLiteral("Attempting connection")), 1);
    QVERIFY(stream.logs().contains(QStringLiteral("Connection canceled")));
    QCOMPARE(stream.GetStreamHandle(), DWORD(0));
    // A thread that is not running ignores a cancel.
    thread.cancel();
}

void TestEngineConnect::cancelDuringBufferWait()
{
    // A slow server: the buffer never gets to 80 % within the wait.
    FakeIcyServer::Stream s;
    s.audio = m_mp3;
    BASS_SetConfig(BASS_CONFIG_NET_BUFFER, 5000); // 80000 bytes to fill
    s.bytesPerSecond = 2000;
    s.burstBytes = 24000;
    m_server.stream("/slow", s);
    TestStream stream;
    EventLog log(&stream);
    stream.GetStation().currentStream().setUrl(m_server.url("/slow"));
    BASS::QtBassConnectThread thread(&stream);
    ThreadGuard threadGuard{thread};
    QSignalSpy finished(&thread, &BASS::QtBassConnectThread::signal_Finished);
    thread.start();
    QVERIFY(waitFor([&] { return stream.logs().contains(QStringLiteral("Connection succeeded")); }, 5000));
    // The paced bytes after the burst are coming in: the thread waits for
    // its buffer, far from full.
    QVERIFY(waitFor([&] { return m_server.servedAudio("/slow").size() > s.burstBytes; }, 5000));
    QCOMPARE(finished.count(), 0); // still waiting for the buffer
    thread.cancel();
    QVERIFY(waitFor([&] { return finished.count() == 1; }, 3000));
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_CANCELED) == 1; }, 1000));
    QCOMPARE(stream.GetStreamHandle(), DWORD(0));
    QCOMPARE(log.count(BASS::WM_BASS_STOPPED), 1);
    QVERIFY(log.allOnGuiThread());
}

void TestEngineConnect::cancelEndsTheNetworkWait_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("headersCome");
    QTest::newRow("a station that never answers") << QByteArray("/blackhole") << false;
    QTest::newRow("a station sending a byte a second") << QByteArray("/drip") << true;
}

void TestEngineConnect::cancelEndsTheNetworkWait()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, headersCome);
    FakeIcyServer::Stream s;
    s.audio = m_mp3;
    if (headersCome) {
        s.bytesPerSecond = 1;
        s.burstBytes = 1;
    } else {
        s.hangBeforeHeadersMs = -1;
    }
    m_server.stream(path, s);
    // The station's time-out is far away: only the cancel can end the wait.
    const DWORD savedTimeout = BASS_GetConfig(BASS_CONFIG_NET_TIMEOUT);
    BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 60000);
    struct Restore
    {
        DWORD timeout;
        ~Restore() { BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, timeout); }
    } restore{savedTimeout};

    TestStream stream;
    EventLog log(&stream);
    stream.SetConnectAttempts(3);
    stream.GetStation().currentStream().setUrl(m_server.url(QString::fromLatin1(path)));
    BASS::QtBassConnectThread thread(&stream);
    ThreadGuard threadGuard{thread};
    QSignalSpy finished(&thread, &BASS::QtBassConnectThread::signal_Finished);
    thread.start();
    QVERIFY(waitFor([&] { return m_server.connections(path) == 1; }, 5000));
    if (headersCome)
        QVERIFY(waitFor([&] { return !m_server.servedAudio(path).isEmpty(); }, 5000));
    QCOMPARE(finished.count(), 0); // waiting on the station

    // The cancel ends the wait and the thread, long before the 60 s of the
    // time-out, without another attempt.
    stream.CancelConnect();
    QVERIFY(thread.wait(3000));
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_CANCELED) == 1; }, 1000));
    QCOMPARE(m_server.connections(path), 1);
    QCOMPARE(stream.GetStreamHandle(), DWORD(0));

    // Cleared for the next connect, which reaches the station again.
    stream.ClearConnectCancel();
    thread.start();
    QVERIFY(waitFor([&] { return m_server.connections(path) == 2; }, 5000));
    stream.CancelConnect();
    QVERIFY(thread.wait(3000));
}

void TestEngineConnect::routing_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QList<uint>>("kinds");
    QTest::addColumn<QStringList>("logged");
    const QString host = QStringLiteral("127.0.0.1:%1").arg(FakeIcyServer::refusedPort());
    const QList<uint> all{1, 3, 6, 2, 5};
    QTest::newRow("rtsp: WMA, then WMA over http")
        << "rtsp://" + host + "/a" << QList<uint>{2, 2}
        << QStringList{"Connecting WMA rtsp://" + host + "/a", "Connecting WMA http://" + host + "/a"};
    QTest::newRow("flac") << "http://" + host + "/a.flac" << QList<uint>{5}
                          << QStringList{"Connecting FLAC http://" + host + "/a.flac"};
    QTest::newRow("wma in capitals") << "http://" + host + "/a.WMA" << QList<uint>{2, 2}
                                     << QStringList{"Connecting WMA http://" + host + "/a.WMA"};
    QTest::newRow("mms") << "mms://" + host + "/a" << QList<uint>{2, 2}
                         << QStringList{"Connecting WMA mms://" + host + "/a"};
    QTest::newRow("icy rewritten") << "icy://" + host + "/a" << all
                                   << QStringList{"Attempting connection http://" + host + "/a",
                                                  "Connecting http://" + host + "/a",
                                                  "Connecting AAC http://" + host + "/a",
                                                  "Connecting MP4 http://" + host + "/a"};
    QTest::newRow("icyx rewritten") << "icyx://" + host + "/a" << all
                                    << QStringList{"Attempting connection http://" + host + "/a"};
    QTest::newRow("capital ICY kept") << "ICY://" + host + "/a" << all
                                      << QStringList{"Attempting connection ICY://" + host + "/a"};
    QTest::newRow("backslashes") << "http://" + host + "\\a\\b" << all
                                 << QStringList{"Attempting connection http://" + host + "/a/b"};
    // Names a network reply could carry: never opened as files or devices.
    QTest::newRow("device") << "/dev/zero" << QList<uint>{} << QStringList{};
    QTest::newRow("file url to a device") << "file:///dev/zero" << QList<uint>{} << QStringList{};
    QTest::newRow("other scheme") << "ftp://" + host + "/a" << QList<uint>{} << QStringList{};
}

void TestEngineConnect::routing()
{
    QFETCH(QString, url);
    QFETCH(QList<uint>, kinds);
    QFETCH(QStringList, logged);
    TestStream stream;
    EventLog log(&stream);
    QVERIFY(!stream.ConnectURL(url));
    QCOMPARE(log.parameters(BASS::WM_BASS_CONNECTING), kinds);
    const QStringList logs = stream.logs();
    for (const QString &line : logged)
        QVERIFY2(logs.contains(line), qPrintable(line + " not in\n" + logs.join('\n')));
    QVERIFY(!stream.IsLocalFile());
    QCOMPARE(stream.GetStreamHandle(), DWORD(0));
}

void TestEngineConnect::playlistEntriesNeverOpenLocalFiles()
{
    TestStream stream;
    EventLog log(&stream);
    // A local file given by the user opens...
    QVERIFY(stream.ConnectURL(m_wavPath));
    QVERIFY(stream.IsLocalFile());
    stream.Stop(0);
    // ...the same name in a playlist from the network does not.
    log.events.clear();
    QVERIFY(!stream.ConnectURLs({m_wavPath, QStringLiteral("file://") + m_wavPath}));
    QCOMPARE(log.count(BASS::WM_BASS_CONNECTING), 0);
    QVERIFY(!stream.ConnectURLs({}));
    // Forwards, a URL with "adinjector" in its path is skipped; one that
    // begins with it is tried.
    stream.logs();
    const QString host = QStringLiteral("http://127.0.0.1:%1").arg(FakeIcyServer::refusedPort());
    TestStream other;
    QVERIFY(!other.ConnectURLs({host + "/adinjector/x", QStringLiteral("adinjector-y")}));
    QCOMPARE(other.logCount(QStringLiteral("Attempting connection ") + host + "/adinjector/x"), 0);
    QVERIFY(!other.ConnectURLs({host + "/adinjector/x"}, true));
    QCOMPARE(other.logCount(QStringLiteral("Attempting connection ") + host + "/adinjector/x"), 1);
}

void TestEngineConnect::localFileAndDecodeFile()
{
    TestStream stream;
    EventLog log(&stream);
    QVERIFY(stream.OpenFile(m_mp3Path));
    QVERIFY(stream.IsPlaying());
    QCOMPARE(log.parameters(BASS::WM_BASS_CONNECTING), QList<uint>{1});
    QCOMPARE(log.count(BASS::WM_BASS_CONNECTED), 1);
    const DWORD first = stream.GetStreamHandle();

    // A second file replaces the first (which fades out on its own).
    QVERIFY(stream.OpenFile(m_wavPath));
    QVERIFY(stream.GetStreamHandle() != first);
    QCOMPARE(stream.GetConnectURL(), m_wavPath);
    QVERIFY(waitFor([&] { return BASS_ChannelIsActive(first) == BASS_ACTIVE_STOPPED; }, 3000));
    stream.Stop(0);

    log.events.clear();
    QVERIFY(stream.OpenDecodeFile(m_wavPath));
    QCOMPARE(log.count(BASS::WM_BASS_CONNECTED), 1);
    BASS_CHANNELINFO info;
    QVERIFY(stream.ChannelGetInfo(&info));
    QVERIFY(info.flags & BASS_STREAM_DECODE);
    stream.Stop(0);

    log.events.clear();
    const QString junk = AudioFixtures::writeFile(QStringLiteral("junk.bin"), QByteArray(4000, 'x'));
    QVERIFY(!stream.OpenDecodeFile(junk));
    QCOMPARE(log.count(BASS::WM_BASS_STOPPED), 1);
    QCOMPARE(log.parameters(BASS::WM_BASS_CONNECTING), (QList<uint>{1, 2, 3, 6, 5}));
    QVERIFY(stream.GetLastErrorCode() != 0);
}

void TestEngineConnect::stopWithFadeDoesNotHoldGuiThread()
{
    TestStream stream;
    EventLog log(&stream);
    QVERIFY(stream.OpenFile(m_mp3Path));
    const DWORD handle = stream.GetStreamHandle();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(stream.Stop(1000));
    QVERIFY(clock.elapsed() < 500);
    QCOMPARE(stream.GetStreamHandle(), DWORD(0));
    QCOMPARE(log.count(BASS::WM_BASS_STOPPED), 1);
    QVERIFY(BASS_ChannelIsSliding(handle, BASS_ATTRIB_VOL));
    QVERIFY(waitFor([&] { return BASS_ChannelIsActive(handle) == BASS_ACTIVE_STOPPED; }, 3000));
    QVERIFY(clock.elapsed() >= 900);
    QCOMPARE(log.count(BASS::WM_BASS_STOPPED), 1);
}

void TestEngineConnect::noThreeDimensionalSound()
{
    TestStream stream;
    // Without a channel the calls fail without touching the library.
    QVERIFY(!stream.ChannelSet3DAttributes(0, 1, 10, 360, 360, 1));
    QVERIFY(stream.OpenFile(m_mp3Path, 0, false));
    BASS_3DVECTOR pos{1, 2, 3}, orient{}, vel{};
    DWORD mode = 0, iangle = 0, oangle = 0;
    float min = 0, max = 0, outvol = 0;
    // The devices here have no 3D support: each call says so.
    QVERIFY(!stream.ChannelSet3DAttributes(0, 1, 10, 360, 360, 1));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_NO3D);
    QVERIFY(!stream.ChannelGet3DAttributes(&mode, &min, &max, &iangle, &oangle, &outvol));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_NO3D);
    QVERIFY(!stream.ChannelSet3DPosition(&pos, &orient, &vel));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_NO3D);
    QVERIFY(!stream.ChannelGet3DPosition(&pos, &orient, &vel));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_NO3D);
}

void TestEngineConnect::fadesAndPause()
{
    TestStream stream;
    stream.SetUnmuteFadeTime(2000);
    QVERIFY(stream.OpenFile(m_mp3Path, 0, false));
    QVERIFY(stream.Play(0));
    float volume = -1;
    QVERIFY(stream.ChannelGetAttribute(BASS_ATTRIB_VOL, &volume));
    QCOMPARE(volume, 0.0f); // waits for the application's unmute
    QElapsedTimer clock;
    clock.start();
    stream.FadeVolume(false, -1);
    QVERIFY(clock.elapsed() < 500);
    QVERIFY(stream.ChannelIsSliding(BASS_ATTRIB_VOL));
    QVERIFY(!stream.IsFading());
    // Nothing saved any more: a second restore changes nothing.
    stream.FadeVolume(false, 0);
    QVERIFY(stream.ChannelIsSliding(BASS_ATTRIB_VOL));

    stream.ChannelSetAttribute(BASS_ATTRIB_VOL, 0);
    stream.FadeVolume(true, 0);
    QVERIFY(stream.IsFading());

    QTest::qWait(300);
    const quint64 before = stream.ChannelGetPosition(BASS_POS_BYTE);
    QVERIFY(stream.TogglePause());
    QVERIFY(stream.IsPaused());
    QVERIFY(stream.TogglePause());
    QVERIFY(stream.IsPlaying());
    QVERIFY(stream.ChannelGetPosition(BASS_POS_BYTE) >= before);
    QVERIFY(stream.Stop(0));
    QVERIFY(!stream.TogglePause());
    QVERIFY(!stream.IsFading());
}

void TestEngineConnect::fileDuration()
{
    QCOMPARE(BASS::CBass::GetFileDuration(m_wavPath), 2);
    QCOMPARE(BASS::CBass::GetFileDuration(QStringLiteral("/nonexistent/a.mp3")), 0);
}

void TestEngineConnect::compressorWithoutEffectSupport()
{
    TestStream stream;
    BASS_DX8_COMPRESSOR params{0, 10, 200, -20, 3, 4};
    QVERIFY(!stream.ApplyCompressor(params)); // no stream
    QVERIFY(stream.OpenFile(m_wavPath));
    const bool applied = stream.ApplyCompressor(params);
    // Without effect support in the layer the stream plays on without it.
    QCOMPARE(applied, stream.GetFXHandle() != 0);
    QVERIFY(stream.IsPlaying());
    stream.Stop(0);
    QCOMPARE(stream.GetFXHandle(), DWORD(0));
}

QTEST_MAIN(TestEngineConnect)
#include "tst_engineconnect.moc"
