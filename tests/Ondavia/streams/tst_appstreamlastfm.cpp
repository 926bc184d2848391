// An open stream's Last.fm radio and its now playing from station web
// sites, on the no-sound device: songs of the loopback radio connect one
// after another, failing and empty playlists, a lost radio session, and the
// LBC page and TuneIn answers read into the stream's song.
#include "audiofixtures.h"
#include "fakeappstream.h"
#include "fakehttpserver.h"
#include "fakelastfmradio.h"
#include "messageboxes.h"
#include "services/lastfmapi.h"
#include "settings/md5.h"
#include "settingsfixture.h"

#include "environment.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeHttpServer;
using TestSupport::FakeLastFMRadio;

namespace {

const QString User = QStringLiteral("anna");
const QString Password = QStringLiteral("secret");

// Counts the buffer wait's pauses instead of sleeping through them.
class RadioStream : public FakeAppStream
{
public:
    int pauses = 0;
    int cancelAtPause = 0; // 0: never cancels
    int fillPercent = -1;  // -1: the channel's own positions; else its buffer stays this full
    QList<int> pauseLengths;
    bool skipDuringFade = false; // the first fade asks for yet another song
    // Two entries per skip: whether a change was under way, then what the nested
    // playNextLastFMSong returned.
    QList<bool> skipsDuringFade;

protected:
    // Stands in for the stream's waits. Buffer checks ask for 100 ms, so a longer pause is taken
    // for a fade. The skip flag is cleared before the nested call, because that call could reach
    // this method again and would otherwise repeat the skip.
    void bufferPause(int ms) override
    {
        pauseLengths << ms;
        if (skipDuringFade && ms > 100) {
            skipDuringFade = false;
            skipsDuringFade << isChangingLastFMSong() << playNextLastFMSong();
        }
        ++pauses;
        // Compared for equality, so the cancel is issued once, in the middle of the wait, as if
        // the user had pressed stop there.
        if (cancelAtPause && pauses == cancelAtPause)
            CancelConnect();
        // No time is slept, but pending events are still handled, so network and timer work can go
        // on between two checks.
        QCoreApplication::processEvents();
    }
    // With fillPercent at 50 the answers are end 1000, current 200 and, for other modes, 200 + 500
    // = 700: 500 bytes ahead, half the song. A fillPercent of 0 reports an end of 0, a song whose
    // length is not known.
    quint64 bufferPosition(DWORD mode) override
    {
        if (fillPercent < 0)
            return AppStream::bufferPosition(mode);
        // A 1000-byte song, 200 bytes played, fillPercent % of it ahead.
        switch (mode) {
        case BASS_FILEPOS_END:
            return fillPercent == 0 ? 0 : 1000;
        case BASS_FILEPOS_CURRENT:
            return 200;
        default:
            return 200 + quint64(fillPercent) * 10;
        }
    }
};

} // namespace

class TestAppStreamLastFM : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void songsPlayOneAfterAnother();
    void twoFailingSongsLeaveTheStreamUnconnected();
    void skipDuringASongChangeIsDropped();
    void bufferWait_data();
    void bufferWait();
    void emptyPlaylistStopsTheStream();
    void lostSessionLogsInAgain();
    void declinedAuthorisationGivesTheStationUp();
    void webNowPlaying_data();
    void webNowPlaying();
    void nothingIsPolledWithoutAnAddress_data();
    void nothingIsPolledWithoutAnAddress();
    void arrivalMovesTheNextPollPastTheHour();

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeLastFMRadio> m_radio;
    std::unique_ptr<QT_EXT::ScopedMessageBoxAnswers> m_boxes;
    QByteArray m_mp3;
    // Stays false without ffmpeg. Tests that must play a song then skip, while those that need no
    // sound still run.
    bool m_audio = false;
};

void TestAppStreamLastFM::initTestCase()
{
    // Without ffmpeg the engine is not started and m_mp3 stays empty.
    m_audio = AudioFixtures::ffmpegAvailable();
    if (!m_audio)
        return;
    QString error;
    QVERIFY2(startStreamEngine(&error), qPrintable(error));
    QFile file(AudioFixtures::sine(QStringLiteral("mp3"), 3.0));
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_mp3 = file.readAll();
}

void TestAppStreamLastFM::init()
{
    // Made anew for each test and data row, before the shared AppSettings is written to below.
    m_settings = std::make_unique<SettingsFixture>();
    m_radio = std::make_unique<FakeLastFMRadio>();
    // The engine connects a song on this thread and waits for it.
    m_radio->setOwnThread(true);
    QVERIFY(m_radio->listen());
    // The fake radio gets the MD5 of the password, the same form the settings store, so the login
    // sent by the client can match.
    m_radio->setLogin(User, md5Hex(Password));
    // The wildcard answers each song address under /audio/ with the same three-second MP3.
    m_radio->server().route("GET", "/audio/*", FakeHttpServer::Reply::text(200, m_mp3, "audio/mpeg"));
    AppSettings &settings = AppSettings::instance();
    settings.SetLastFMRadioUrl(m_radio->radioBase());
    settings.SetAudioscrobblerUrl(m_radio->scrobblerBase());
    // The user name and password login is the default for these tests; the declined authorisation
    // test turns the session-key road on.
    settings.SetUseLastFMSessionAuth(false);
    settings.SetLastFMLogin(User, md5Hex(Password));
    // The session is static state that outlives the fixtures. A session left from an earlier test
    // could let a stream skip the login that the request counts rely on.
    LastFMSession::clear();
    // Takes the place of real message boxes, which would wait for a click, and keeps their texts
    // for the tests to read.
    m_boxes = std::make_unique<QT_EXT::ScopedMessageBoxAnswers>();
}

void TestAppStreamLastFM::cleanup()
{
    m_boxes.reset();
    m_radio.reset();
    m_settings.reset();
    LastFMSession::clear();
}

void TestAppStreamLastFM::songsPlayOneAfterAnother()
{
    if (!m_audio)
        QSKIP("ffmpeg is needed for the loopback songs");
    m_radio->setTracks({{"Lanterns", "Tide", 3000, "t1"}, {"Lanterns", "Shore", 3000}});
    RadioStream stream;
    QVERIFY(stream.ConnectURL(QStringLiteral("lastfm://artist/Lanterns")));
    QVERIFY(stream.isLastFM());
    // ConnectURL returns before a song is connected, so the handle is polled for.
    QTRY_VERIFY_WITH_TIMEOUT(stream.GetStreamHandle() != 0, 10000);
    QCOMPARE(stream.GetCurrentSong().artistTitle(), QStringLiteral("Lanterns - Tide"));
    QCOMPARE(stream.GetConnectURL(), m_radio->trackTarget(0));
    // Fifty is the most checks the buffer wait makes, as the bufferWait rows show.
    QVERIFY(stream.pauses <= 50);
    // The engine never saw the station's own address.
    QVERIFY(!stream.GetConnectURL().contains(QLatin1String("lastfm://")));
    // The change is finished when the call returns, so the second song is checked without waiting.
    QVERIFY(stream.playNextLastFMSong());
    QCOMPARE(stream.GetCurrentSong().artistTitle(), QStringLiteral("Lanterns - Shore"));
    stream.stop(false);
    // Stopping also forgets the station, so no further song can be asked for from it.
    QVERIFY(stream.lastFMStationUrl().isEmpty());
}

void TestAppStreamLastFM::bufferWait_data()
{
    QTest::addColumn<int>("fillPercent");
    QTest::addColumn<int>("cancelAtPause");
    QTest::addColumn<int>("pauses");
    QTest::addColumn<bool>("plays");
    // The buffer never gets fuller in this row, so the wait runs to its limit of 50 checks at 100
    // ms, five seconds if slept, and then plays anyway.
    QTest::newRow("stays at 10 %: 50 checks") << 10 << 0 << 50 << true;
    QTest::newRow("stays at 50 %: 50 checks") << 50 << 0 << 50 << true;
    QTest::newRow("canceled at the third check") << 10 << 3 << 3 << false;
    // Together with the 50 % row this fixes the border: exactly half still waits, just over half
    // starts at once.
    QTest::newRow("51 % ahead: plays at once") << 51 << 0 << 0 << true;
    QTest::newRow("no length: plays at once") << 0 << 0 << 0 << true;
}

void TestAppStreamLastFM::bufferWait()
{
    if (!m_audio)
        QSKIP("ffmpeg is needed for the loopback songs");
    QFETCH(int, fillPercent);
    QFETCH(int, cancelAtPause);
    QFETCH(int, pauses);
    QFETCH(bool, plays);
    m_radio->setTracks({{"Lanterns", "Tide", 3000, "t1"}});
    RadioStream stream;
    stream.fillPercent = fillPercent;
    stream.cancelAtPause = cancelAtPause;
    QVERIFY(stream.ConnectURL(QStringLiteral("lastfm://artist/Lanterns")));
    if (plays) {
        QTRY_VERIFY_WITH_TIMEOUT(stream.GetStreamHandle() != 0, 10000);
    } else {
        // The cancel ends the wait and the song's connection with it.
        QTRY_COMPARE_WITH_TIMEOUT(stream.pauses, pauses, 10000);
        QTest::qWait(300);
        QCOMPARE(stream.GetStreamHandle(), DWORD(0));
    }
    // The count must match exactly, so a canceled wait that went on checking would fail here as
    // well.
    QCOMPARE(stream.pauses, pauses);
    // Every check waited the same tenth of a second.
    QCOMPARE(stream.pauseLengths, QList<int>(QVector<int>(pauses, 100).toList()));
    stream.stop(false);
}

void TestAppStreamLastFM::skipDuringASongChangeIsDropped()
{
    if (!m_audio)
        QSKIP("ffmpeg is needed for the loopback songs");
    // The third track is there to expose a skip that was not dropped: the stream would then ask
    // for track 2 or end up on Reef.
    m_radio->setTracks({{"Lanterns", "Tide", 3000, "t1"}, {"Lanterns", "Shore", 3000}, {"Lanterns", "Reef", 3000}});
    RadioStream stream;
    QVERIFY(stream.ConnectURL(QStringLiteral("lastfm://artist/Lanterns")));
    QTRY_VERIFY_WITH_TIMEOUT(stream.GetStreamHandle() != 0, 10000);
    QVERIFY(!stream.isChangingLastFMSong());
    // While the first song fades for the second, another skip (the faded
    // song's end, a second click) asks for a song: it is dropped, and what
    // is under way is not given up.
    stream.skipDuringFade = true;
    // The fade's first long pause makes the nested call from inside this one, on the same thread.
    QVERIFY(stream.playNextLastFMSong());
    // The dropped call returns true as well, so its result does not tell a caller that no new song
    // was started.
    QCOMPARE(stream.skipsDuringFade, (QList<bool>{true, true}));
    QVERIFY(!stream.isChangingLastFMSong());
    QCOMPARE(stream.GetCurrentSong().artistTitle(), QStringLiteral("Lanterns - Shore"));
    QCOMPARE(stream.GetConnectURL(), m_radio->trackTarget(1));
    // The dropped skip must not have requested the third song.
    QCOMPARE(m_radio->requestCount("track/2"), 0);
    stream.stop(false);
}

// No song has to play here, so there is no ffmpeg check. Three songs are offered and both of the
// first two fail; the stream must give up there instead of working through the list.
void TestAppStreamLastFM::twoFailingSongsLeaveTheStreamUnconnected()
{
    m_radio->setOkTrackReply(true);
    m_radio->setTracks({{"A", "1"}, {"B", "2"}, {"C", "3"}});
    RadioStream stream;
    // The spy is attached before ConnectURL, so the signal cannot be missed.
    QSignalSpy ready(stream.lastFMApi()->parser(), &LastFMParser::signal_tracksReady);
    stream.ConnectURL(QStringLiteral("lastfm://artist/A"));
    QTRY_COMPARE(ready.size(), 1);
    // The playlist's handling ran inside the signal; a request for the
    // third song would have gone out by now.
    QCOMPARE(m_radio->requestCount("track/0"), 1);
    QCOMPARE(m_radio->requestCount("track/1"), 1);
    QCOMPARE(m_radio->requestCount("track/2"), 0);
    QCOMPARE(stream.GetStreamHandle(), DWORD(0));
}

// No tracks are given to the radio, so its playlist is empty. The user is told once the list has
// been read, and the stream stops exactly once and forgets the station.
void TestAppStreamLastFM::emptyPlaylistStopsTheStream()
{
    RadioStream stream;
    QSignalSpy ready(stream.lastFMApi()->parser(), &LastFMParser::signal_tracksReady);
    stream.ConnectURL(QStringLiteral("lastfm://artist/Nobody"));
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(m_boxes->last().text, QStringLiteral("No songs found in the current playlist."));
    QCOMPARE(stream.stops, 1);
    QVERIFY(stream.lastFMStationUrl().isEmpty());
}

void TestAppStreamLastFM::lostSessionLogsInAgain()
{
    // The radio refuses every tune this way, so the client may log in more than twice before the
    // test looks; the counts are therefore lower limits.
    m_radio->setTuneReply("BADSESSION");
    RadioStream stream;
    stream.ConnectURL(QStringLiteral("lastfm://artist/A"));
    // The first login, the refused tune, the second login.
    QTRY_VERIFY(m_radio->requestCount("radio/handshake.php") >= 2);
    QVERIFY(m_radio->requestCount("radio/adjust.php") >= 1);
    // A lost session is handled by a new login, without bothering the user with a message.
    QCOMPARE(m_boxes->count(), 0);
    stream.stop(false);
}

void TestAppStreamLastFM::declinedAuthorisationGivesTheStationUp()
{
    // The session-key road without a stored key: no window client to
    // authorise with, as when the user declines.
    AppSettings::instance().SetUseLastFMSessionAuth(true);
    RadioStream stream;
    QSignalSpy canceled(&stream, &AppStream::signal_LastFMCanceled);
    stream.ConnectURL(QStringLiteral("lastfm://artist/A"));
    // Checked without waiting: the signal comes during ConnectURL itself.
    QCOMPARE(canceled.size(), 1);
    // Nothing went out: a radio login of the stream's client, started after
    // it, is the first request the radio sees.
    stream.lastFMApi()->parser()->requestHandshake(User, md5Hex(Password));
    QTRY_VERIFY(m_radio->server().requestCount() > 0);
    QCOMPARE(m_radio->server().requestCount(), 1);
    QCOMPARE(m_radio->requestCount("radio/handshake.php"), 1);
}

void TestAppStreamLastFM::webNowPlaying_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<bool>("picture");
    // The fake domain sits in the path, because the site is appended to the loopback server's
    // address. The title's line break and run of spaces become one space and the entity becomes a
    // plain ampersand; the time then follows, giving "Nick & Co 10am - 1pm".
    QTest::newRow("LBC page")
        << "/www.lbc-fake.test/show" << QByteArray("/www.lbc-fake.test/show")
        << QByteArray("<html><div class=\"showImg\"><a href=\"/s\"><img alt=\"\" src=\"/img/show.png\"></a></div>"
                      "<span class=\"onairnow\">On air now</span><span class=\"time\">10am - 1pm</span>"
                      "<a href=\"/s\" title=\"More detail about Nick\n   &amp; Co\">Nick</a></html>")
        << "Nick & Co 10am - 1pm" << true;
    // A quote inside the title ends it only where "> follows.
    QTest::newRow("LBC title with quotes")
        << "/www.lbc-fake.test/show" << QByteArray("/www.lbc-fake.test/show")
        << QByteArray("<div class=\"showImg\"><img src=\"/img/show.png\"></div>"
                      "<span class=\"onairnow\">Now</span><span class=\"time\">4pm</span>"
                      "<a title=\"More detail about The \"Late\" Show\">x</a>")
        << "The \"Late\" Show 4pm" << true;
    // The station's own page is not what gets fetched here: the request goes to the TuneIn
    // address. The double space in the title is reduced to one, and no picture comes with the
    // answer.
    QTest::newRow("TuneIn schedule")
        << "/www.bbc-fake.test/radio2" << QByteArray("/tunein/2.0/json/TuneJson.aspx")
        << QByteArray("{\"head\":{},\"body\":[{\"Schedule\":{\"Title\": \"Drive  time\",\"Start\":1}}]}")
        << "Drive time" << false;
}

void TestAppStreamLastFM::webNowPlaying()
{
    QFETCH(QString, site);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, page);
    QFETCH(QString, artist);
    QFETCH(bool, picture);
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.route("GET", path, FakeHttpServer::Reply::text(200, page, "text/html"));
    server.route("GET", "/img/show.png", FakeHttpServer::Reply::png());
    AppSettings &settings = AppSettings::instance();
    settings.SetWebNowPlayingLbcDomain(QStringLiteral("lbc-fake.test"));
    settings.SetWebNowPlayingLbcBase(server.baseUrl());
    settings.SetWebNowPlayingBbcDomain(QStringLiteral("bbc-fake.test"));
    settings.SetTuneInTuneUrl(server.baseUrl() + QStringLiteral("/tunein/"));
    FakeAppStream stream;
    // The id is needed for a poll to go out; the test below shows that an empty one prevents it.
    stream.GetStation().setStationID(QStringLiteral("S1"));
    stream.GetStation().setWebsite(server.baseUrl() + site);
    stream.setOpen(true);
    // The tick's poll is the web page's.
    stream.downloadWebsite();
    QTRY_COMPARE(stream.GetCurrentSong().artist(), artist);
    QVERIFY(stream.isSongFromFeed());
    // Not polled for, so the cover must already be in place when the artist appears.
    QCOMPARE(!stream.coverArt().isNull(), picture);
    // The TuneIn row is the one without a picture, so the flag also selects the row whose query is
    // checked.
    if (!picture)
        QCOMPARE(server.lastRequest().query, QByteArray("StationId=24940"));
}

void TestAppStreamLastFM::nothingIsPolledWithoutAnAddress_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("site");
    // The address is one that is polled in the test above, so the empty id is the sole reason for
    // silence here. The next row has an id, but a BBC page that leads to no address.
    QTest::newRow("no station id") << "" << "/www.lbc-fake.test/show";
    QTest::newRow("bbc without a known page") << "S1" << "/www.bbc-fake.test/radio7";
}

void TestAppStreamLastFM::nothingIsPolledWithoutAnAddress()
{
    QFETCH(QString, id);
    QFETCH(QString, site);
    FakeHttpServer server;
    QVERIFY(server.listen());
    AppSettings &settings = AppSettings::instance();
    settings.SetWebNowPlayingLbcDomain(QStringLiteral("lbc-fake.test"));
    settings.SetWebNowPlayingBbcDomain(QStringLiteral("bbc-fake.test"));
    settings.SetTuneInTuneUrl(server.baseUrl() + QStringLiteral("/tunein/"));
    FakeAppStream stream;
    stream.GetStation().setStationID(id);
    stream.GetStation().setWebsite(server.baseUrl() + site);
    stream.downloadWebsite();
    // A request sent now would arrive before this marker's.
    QT_EXT::QHttpExt marker;
    QSignalSpy done(&marker, &QT_EXT::QHttpExt::sig_Finished);
    // Sent after the stream had its chance. Once it is finished, a count of 1 means that nothing
    // came from the stream, which avoids waiting a fixed time for something not to happen.
    marker.get(server.baseUrl() + QStringLiteral("/marker"));
    QVERIFY(done.wait());
    QCOMPARE(server.requestCount(), 1);
    QCOMPARE(server.lastRequest().path, QByteArray("/marker"));
}

void TestAppStreamLastFM::arrivalMovesTheNextPollPastTheHour()
{
    // Holds the time at 12:50, so the result does not depend on when the test runs.
    QT_EXT::ScopedClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 50)));
    FakeAppStream stream;
    const unsigned before = stream.webPollSeconds();
    stream.markWebNowPlaying(true);
    // Fifty minutes into the hour add 50 × 60 = 3000 seconds. Comparing with the earlier value
    // keeps the check independent of where the count starts.
    QCOMPARE(stream.webPollSeconds(), before + 3000);
    QVERIFY(stream.hasWebNowPlaying());
}

QTEST_MAIN(TestAppStreamLastFM)
#include "tst_appstreamlastfm.moc"
