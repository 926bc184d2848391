// From a playlist address to a playing stream: the engine stream downloads a
// PLS, M3U or ASX file from the loopback HTTP fake, the playlist is parsed,
// and the connect thread connects its entries in turn (a dead one first)
// until the fake ICY stream plays on the no-sound device, with its title
// split into artist and song.
#include "audiofixtures.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "stream.h"
#include "threads.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include "requirements.h"

using BASS::Stream;
using TestSupport::FakeHttpServer;
using TestSupport::FakeIcyServer;

namespace {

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

class TestStreamPlaylist : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playlistToPlayingStream_data();
    void playlistToPlayingStream();
    void hostilePlaylistIsReadUpToItsCap_data();
    void hostilePlaylistIsReadUpToItsCap();

private:
    FakeIcyServer m_icy;
    FakeHttpServer m_http;
};

void TestStreamPlaylist::initTestCase()
{
    qRegisterMetaType<BASS::BassQt *>("BassQt*");
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    QString error;
    QVERIFY2(BASS::CBass::InitBass(-1, &error, 5, true, 1000), qPrintable(error));
    const QString mp3Path = AudioFixtures::sine(QStringLiteral("mp3"), 4.0);
    QFile f(mp3Path);
    QVERIFY(f.open(QIODevice::ReadOnly));

    FakeIcyServer::Stream live;
    live.audio = f.readAll();
    live.loop = true;
    live.metaint = 8192;
    live.titles = {{0, FakeIcyServer::streamTitle("Smith, John - Go (Radio Edit)")}};
    live.headers = {{"icy-name", "Loopback FM"}, {"icy-br", "128"}};
    live.bytesPerSecond = 16000;
    live.burstBytes = 32000;
    QVERIFY(m_icy.listen());
    m_icy.stream("/live", live);

    const QByteArray dead = "http://127.0.0.1:" + QByteArray::number(FakeIcyServer::refusedPort()) + "/dead";
    const QByteArray good = m_icy.url(QStringLiteral("/live")).toUtf8();
    QVERIFY(m_http.listen());
    m_http.route("GET", "/radio.pls",
                 FakeHttpServer::Reply::text(200, "[playlist]\r\nFile1=" + dead + "\r\nTitle1=Dead\r\nFile2=" + good
                                                      + "\r\nTitle2=Live\r\nNumberOfEntries=2\r\n",
                                             "audio/x-scpls"));
    m_http.route("GET", "/radio.m3u",
                 FakeHttpServer::Reply::text(200, "#EXTM3U\n#EXTINF:-1,Dead\n" + dead + "\n#EXTINF:-1,Live\n" + good + "\n",
                                             "audio/x-mpegurl"));
    m_http.route("GET", "/radio.asx",
                 FakeHttpServer::Reply::text(200, "<asx version=\"3.0\">\r\n<entry><ref href=\"" + dead
                                                      + "\"/></entry>\r\n<entry><ref href=\"" + good
                                                      + "\"/></entry>\r\n</asx>\r\n",
                                             "video/x-ms-asf"));
    // Hostile ones: a playlist that never ends, and a gzip bomb (2 GiB once
    // inflated), each with the live entry first.
    FakeHttpServer::Reply endless = FakeHttpServer::Reply::text(200, "#EXTINF:-1,Live\n" + good + "\n", "audio/x-mpegurl");
    endless.repeat = 0;
    m_http.route("GET", "/endless.m3u", endless);
    m_http.route("GET", "/bomb.m3u", FakeHttpServer::Reply::gzipBomb("#EXTM3U\n" + good + "\n", qint64(2) << 30, "audio/x-mpegurl"));
}

void TestStreamPlaylist::playlistToPlayingStream_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("pls") << "/radio.pls";
    QTest::newRow("m3u") << "/radio.m3u";
    QTest::newRow("asx") << "/radio.asx";
}

void TestStreamPlaylist::playlistToPlayingStream()
{
    QFETCH(QString, path);
    Stream stream;
    stream.SetConnectAttempts(1);
    QList<uint> events;
    connect(&stream, &BASS::BassQt::sig_bassEvent, this,
            [&events](BASS::BassQt *, uint code, uint) { events.append(code); });

    // The main window's part: download, parse into a list of its own, hand over.
    const QString playlistUrl = m_http.url(path).toString();
    QVERIFY(Stream::IsPlaylistURL(playlistUrl));
    QSignalSpy ready(&stream, &Stream::sig_StreamReady);
    stream.SetPlayState(Stream::PlayStateDownloading);
    stream.DownloadPlaylistFile(playlistUrl);
    QVERIFY(ready.wait(5000));
    QVERIFY(ready.first().at(1).toInt() > 0);
    QVERIFY(!stream.IsDownloading());
    const QString text = ready.first().at(2).toString();
    QStringList urls;
    if (path.endsWith(QLatin1String(".pls")))
        stream.ParsePLS(text, urls);
    else if (path.endsWith(QLatin1String(".m3u")))
        stream.ParseM3U(text, urls);
    else
        stream.ParseASX(text, urls);
    QCOMPARE(urls.size(), 2);
    stream.SetPlaylistURLs(urls);

    BASS::QtBassConnectThread thread(&stream);
    ThreadGuard guard{thread};
    QSignalSpy finished(&thread, &BASS::QtBassConnectThread::signal_Finished);
    thread.start();
    QVERIFY(finished.wait(15000));
    QVERIFY(stream.GetStreamHandle());
    QCOMPARE(stream.GetConnectURL(), urls.at(1));
    QTRY_VERIFY_WITH_TIMEOUT(events.contains(BASS::WM_BASS_CONNECTED), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(stream.IsPlaying(), 3000);
    QCOMPARE(stream.GetStreamHeaders().stationName(), QStringLiteral("Loopback FM"));

    // The title of the stream, split and cleaned by the engine's own rules.
    QTRY_VERIFY_WITH_TIMEOUT(events.contains(BASS::WM_BASS_METADATA), 4000);
    QCOMPARE(stream.GetCurrentSong().artist(), QStringLiteral("John Smith"));
    QCOMPARE(stream.GetCurrentSong().title(), QStringLiteral("Go "));

    QVERIFY(stream.Stop(0));
    QTRY_VERIFY_WITH_TIMEOUT(events.contains(BASS::WM_BASS_STOPPED), 3000);
    stream.Reset();
    QCOMPARE(stream.GetPlayState(), int(Stream::PlayStateStopped));
    QVERIFY(stream.playlistURLs().isEmpty());
}

void TestStreamPlaylist::hostilePlaylistIsReadUpToItsCap_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("a playlist that never ends") << "/endless.m3u";
    QTest::newRow("a gzip-bomb playlist") << "/bomb.m3u";
}

void TestStreamPlaylist::hostilePlaylistIsReadUpToItsCap()
{
    QFETCH(QString, path);
    Stream stream;
    QSignalSpy ready(&stream, &Stream::sig_StreamReady);
    QSignalSpy failed(&stream, &Stream::sig_StreamError);
    stream.SetPlayState(Stream::PlayStateDownloading);
    stream.DownloadPlaylistFile(m_http.url(path).toString());
    QVERIFY(ready.wait(10000));
    QCOMPARE(failed.count(), 0);
    // Read up to the cap of a playlist (a megabyte) and no further: its
    // first entry, the live stream, is there to play.
    const QString text = ready.first().at(2).toString();
    QVERIFY(!text.isEmpty());
    QVERIFY(text.size() <= 1024 * 1024);
    QStringList urls;
    stream.ParseM3U(text, urls);
    QVERIFY(!urls.isEmpty());
    QCOMPARE(urls.first(), m_icy.url(QStringLiteral("/live")));
}

QTEST_MAIN(TestStreamPlaylist)
#include "tst_streamplaylist.moc"
