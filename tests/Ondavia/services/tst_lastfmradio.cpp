// The Last.fm radio client against the loopback radio, Audioscrobbler and
// XML-RPC fakes: the login chain, the XSPF playlist, tuning and the track
// addresses, submissions, and the love / add-to-playlist actions.
#include "fakelastfmradio.h"
#include "inputdialogs.h"
#include "logcapture.h"
#include "messageboxes.h"
#include "services/lastfm_api1.h"
#include "services/lastfmapi.h"
#include "services/lastfmparser.h"
#include "settings/md5.h"
#include "settingsfixture.h"
#include "shownboxtext.h"

#include "environment.h"
#include "song.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using TestSupport::FakeHttpServer;
using TestSupport::FakeLastFMRadio;
using TestSupport::shownBoxText;

// Runs the radio client, its parser and the XML-RPC client over loopback against one fake server,
// then checks the signals they emit, the message boxes they raise and the requests that arrive.
// init() gives each test, and each data row, fresh settings, a fresh server, recorded boxes and a
// scripted login prompt; cleanup() takes them down again. The static session is cleared on both
// sides, because it would carry ids from one test into the next. Replies come through the event
// loop, so most checks poll until a value appears. Where nothing may be sent, a later handshake
// serves as the marker and the total request count is compared.
Q_DECLARE_METATYPE(LastFMParser::Status)
Q_DECLARE_METATYPE(LastFMParser::Errors)

namespace {

// The blank and the ampersand are there on purpose: in a query they must become %20 and %26, in an
// XML body the ampersand must become &amp;. A plain name would pass even if a caller forgot to
// encode it.
const QString User = QStringLiteral("anna & bo");
// Only the scripted prompt hands this out as it is. Everywhere else the tests pass its MD5 digest,
// which is also what the fake server is told to accept.
const QString Password = QStringLiteral("secret");

// A parser whose reply steps a test can run directly.
class OpenParser : public LastFMParser
{
public:
    using LastFMParser::parseConnect;
    using LastFMParser::parsePlaylist;
    using LastFMParser::parseScrobbleHandshake;
};

// Builds one playlist record. The texts go in unescaped, so a caller that needs an ampersand or a
// bracket has to escape it first. The duration is a string so that a test can also pass something
// that is no number.
QByteArray block(const QString &artist, const QString &title, const QString &duration)
{
    return ("<track><location>http://x/" + artist + "</location><creator>" + artist + "</creator><title>" + title
            + "</title><duration>" + duration + "</duration></track>")
        .toUtf8();
}

} // namespace

// QtTest runs the private slots by name: a slot ending in _data fills the table for the slot of
// the same name without the ending, which then runs once for each row. A new test needs only a new
// slot here, and shares the members below with the others.
class TestLastFMRadio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loginChainReportsItsSteps();
    void scrobbleHandshakeAnswers_data();
    void scrobbleHandshakeAnswers();
    void emptyRadioSessionFailsTheLogin();
    void failedLoginShowsNoSecret_data();
    void failedLoginShowsNoSecret();
    void cancelledLoginSendsNothing();
    void tuneReplies_data();
    void tuneReplies();
    void playlistFillsHeldRecords_data();
    void playlistFillsHeldRecords();
    void playlistTextsAreDecodedTwice();
    void playlistRetuneAtLastUnplayed();
    void emptyRecordsAreNotUnplayed();
    void trackAddresses_data();
    void trackAddresses();
    void storedSessionKeySkipsAuthorisation();
    void submissionCarriesStartLengthAndSource_data();
    void submissionCarriesStartLengthAndSource();
    void stationAddressArrivesWhole();
    void addToPlaylistSendsTheEditedTrack();
    void duplicateActionIsRefusedWhilePending();
    void rpcReplies_data();
    void rpcReplies();
    void transportErrorFreesTheAction();

private:
    void login(LastFMApi &api);
    // A login through the parser, accepted, as the marker of a check that
    // nothing was sent before it: its handshake goes out on the same client
    // after whatever the step under test sent, so once it has come in, so
    // has that.
    bool handshakeArrives(LastFMParser &parser);
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeLastFMRadio> m_radio;
    std::unique_ptr<QT_EXT::ScopedMessageBoxAnswers> m_boxes;
    // The prompt that was installed before init() replaced it, kept so that cleanup() can put it
    // back.
    LastFMParser::LoginPrompt m_previousPrompt;
    // How often the login dialog was asked for since init(). The tests use it to tell a silent
    // failure from one that asks the user again.
    int m_prompts = 0;
    // Read when the prompt is called, not when it is installed, so a test can switch to a
    // cancelling user after init() has run.
    bool m_acceptPrompt = true;
};

// QSignalSpy copies signal arguments into QVariants and needs their types registered for that, so
// this runs once before any spy is made.
void TestLastFMRadio::initTestCase()
{
    qRegisterMetaType<LastFMParser::Status>();
    qRegisterMetaType<LastFMParser::Errors>();
}

void TestLastFMRadio::init()
{
    // The settings fixture has to exist before the addresses are written below, so that these
    // writes go to the test's settings.
    m_settings = std::make_unique<SettingsFixture>();
    m_radio = std::make_unique<FakeLastFMRadio>();
    QVERIFY(m_radio->listen());
    m_radio->setLogin(User, md5Hex(Password));
    AppSettings &settings = AppSettings::instance();
    settings.SetLastFMRadioUrl(m_radio->radioBase());
    settings.SetAudioscrobblerUrl(m_radio->scrobblerBase());
    // Makes the plain handshake login the starting point; the test of the stored session key turns
    // the other way on for itself.
    settings.SetUseLastFMSessionAuth(false);
    LastFMSession::clear();
    m_boxes = std::make_unique<QT_EXT::ScopedMessageBoxAnswers>();
    m_prompts = 0;
    m_acceptPrompt = true;
    // Stands in for the login dialog. The arguments are references and carry the answer back, and
    // the returned bool says whether the user accepted.
    m_previousPrompt = LastFMParser::setLoginPrompt([this](QWidget *, QString &user, QString &password, bool &save) {
        ++m_prompts;
        // A cancelled prompt returns before it touches the arguments, so the caller keeps the
        // values it passed in.
        if (!m_acceptPrompt)
            return false;
        user = User;
        password = Password;
        save = true;
        return true;
    });
}

void TestLastFMRadio::cleanup()
{
    // The installed prompt captures this object and is held outside it, so it has to be replaced
    // here rather than left behind for later callers.
    LastFMParser::setLoginPrompt(m_previousPrompt);
    m_boxes.reset();
    m_radio.reset();
    m_settings.reset();
    LastFMSession::clear();
}

// Brings the client to the ready state for tests that start after the login. The spy is made
// before the login begins, so no status can slip past it. When the wait times out, the macro
// returns from this helper only and the calling test runs on.
void TestLastFMRadio::login(LastFMApi &api)
{
    QSignalSpy status(api.parser(), &LastFMParser::signal_Status);
    api.login(User, md5Hex(Password));
    QTRY_VERIFY(status.contains(QVariantList{QVariant::fromValue(LastFMParser::StatusReady)}));
}

bool TestLastFMRadio::handshakeArrives(LastFMParser &parser)
{
    // Counted first, so that handshakes from an earlier login in the same test do not pass for the
    // marker. The wait ends when the request is seen and does not look at its answer; after ten
    // seconds it gives false.
    const int before = m_radio->requestCount("radio/handshake.php");
    parser.requestHandshake(User, md5Hex(Password));
    return QTest::qWaitFor([&] { return m_radio->requestCount("radio/handshake.php") > before; }, 10000);
}

void TestLastFMRadio::loginChainReportsItsSteps()
{
    LastFMApi api;
    QSignalSpy status(api.parser(), &LastFMParser::signal_Status);
    QSignalSpy ready(api.parser(), &LastFMParser::signal_tracksReady);
    m_radio->setTracks({{"Lanterns", "Tide", 240000}, {"Lanterns", "Shore", 200000}});
    // From the dialog: the login is stored, its digest only in the
    // protected store.
    api.login(QString(), QString());
    // The login alone brings exactly three statuses. Waiting for them first keeps the station from
    // being set in the middle of the chain, and fixes the order of the list compared below.
    QTRY_COMPARE(status.size(), 3);
    api.setStation(QStringLiteral("lastfm://artist/Lanterns"));
    QTRY_COMPARE(ready.size(), 1);
    QList<int> codes;
    for (const QVariantList &args : status)
        codes << args.at(0).value<LastFMParser::Status>();
    // 2, 3 and 4 come from the login, the two 1s after the station was set, by the time the tracks
    // are ready.
    QCOMPARE(codes, (QList<int>{2, 3, 4, 1, 1}));
    QCOMPARE(m_prompts, 1);
    QCOMPARE(m_radio->acceptedScrobbleHandshakes(), 1);
    QCOMPARE(LastFMSession::radioSessionId(), m_radio->sessionId());
    QCOMPARE(LastFMSession::submissionUrl(), m_radio->server().baseUrl() + QStringLiteral("/scrobbler/submit"));
    QString user;
    QString digest;
    // The prompt set save to true, so the login must now be found in the settings, with the digest
    // in place of the password.
    AppSettings::instance().GetLastFMLogin(user, digest);
    QCOMPARE(user, User);
    QCOMPARE(digest, md5Hex(Password));
    // Searches the names of the keys; the loop after it searches their values. Together they show
    // that the digest is in neither half of the ordinary settings.
    QVERIFY(!QSettings().allKeys().join(' ').contains(md5Hex(Password)));
    for (const QSettings::SettingsMap::key_type &key : QSettings().allKeys())
        QVERIFY2(QSettings().value(key).toString() != md5Hex(Password), qPrintable(key));
    // The user name travels encoded in both handshakes.
    for (const auto &request : m_radio->server().requests()) {
        // Both services take the user name in the query. An ampersand sent as it is would end the
        // parameter early, and the server would see a user called "anna ".
        if (request.path.endsWith("handshake.php") || request.path == "/scrobbler/")
            QVERIFY2(request.query.contains("anna%20%26%20bo"), request.query.constData());
    }
    QCOMPARE(api.unplayedCount(), 2);
    QCOMPARE(api.playlistAt(0)->artistTitle(), QStringLiteral("Lanterns - Tide"));
}

// Each reply here must be refused. The first line has to be exactly OK: with a blank or a carriage
// return after it, the line counts as an unknown answer and is shown to the user, even though a
// session id and two addresses follow.
void TestLastFMRadio::scrobbleHandshakeAnswers_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("OK with a blank") << "OK \nsid\nnp\nsub\n" << "OK ";
    QTest::newRow("OK with a carriage return") << "OK\r\nsid\nnp\nsub\n" << "OK\r";
    QTest::newRow("banned") << "BANNED\n"
                            << "I'm afraid the username you specified has been banned. Please contact Last.fm "
                               "if the problem persists.";
    QTest::newRow("bad auth") << "BADAUTH\n" << "Authorization Failed";
    QTest::newRow("bad time") << "BADTIME\n" << "An incorrect time was sent";
    // The server's own line, shown as it stands.
    QTest::newRow("markup") << "<b>FAILED</b> & <img src=x>\n" << "<b>FAILED</b> & <img src=x>";
}

// Feeds the reply straight into the parse step, so no login request comes before it. The prompt is
// set to cancel because an accepted one would start a new login and add requests to the count at
// the end.
void TestLastFMRadio::scrobbleHandshakeAnswers()
{
    QFETCH(QString, reply);
    QFETCH(QString, message);
    OpenParser parser;
    QSignalSpy status(&parser, &LastFMParser::signal_Status);
    m_acceptPrompt = false;
    parser.parseScrobbleHandshake(reply);
    QCOMPARE(m_boxes->count(), 1);
    // As the user reads it: a trailing blank or carriage return shows as nothing.
    QCOMPARE(shownBoxText(m_boxes->last().text).trimmed(), message.trimmed());
    // The first two rows do carry an id, "sid", in their second line. It must not be kept from a
    // reply whose first line was refused.
    QVERIFY(LastFMSession::scrobbleSessionId().isEmpty());
    QVERIFY(!status.contains(QVariantList{QVariant::fromValue(LastFMParser::StatusReady)}));
    // The dialog asks again; cancelled, nothing is sent: the next login's
    // handshake is the first request the server sees.
    QCOMPARE(m_prompts, 1);
    QVERIFY(handshakeArrives(parser));
    QCOMPARE(m_radio->server().requestCount(), 1);
}

// The server knows a different digest, so the radio handshake yields no session. The chain has to
// stop there: one box, one prompt, one error, and no request to the scrobbler. The cancelled
// prompt must not add a second error to that of the refused login.
void TestLastFMRadio::emptyRadioSessionFailsTheLogin()
{
    m_radio->setLogin(User, md5Hex(QStringLiteral("other")));
    LastFMApi api;
    QSignalSpy errors(api.parser(), &LastFMParser::signal_Error);
    m_acceptPrompt = false;
    api.login(User, md5Hex(Password));
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).value<LastFMParser::Errors>(), LastFMParser::ErrorNoLogin);
    QCOMPARE(m_boxes->last().text, QStringLiteral("Authorization Failed"));
    QCOMPARE(m_prompts, 1);
    QCOMPARE(m_radio->server().requestCount("/scrobbler/"), 0);
}

// The radio rows fail at the first step of the chain. The scrobbler row lets the radio handshake
// pass and fails at the second, where the request carries a token instead of the digest alone.
void TestLastFMRadio::failedLoginShowsNoSecret_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("radio handshake gone") << QByteArray("/lastfm-radio/radio/handshake.php") << 410;
    QTest::newRow("radio handshake broken") << QByteArray("/lastfm-radio/radio/handshake.php") << 500;
    QTest::newRow("scrobbler handshake gone") << QByteArray("/scrobbler/") << 410;
}

void TestLastFMRadio::failedLoginShowsNoSecret()
{
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    m_radio->server().route("GET", path, FakeHttpServer::Reply::text(status, "<b>refused</b>"));
    // Set up before the client is made, and for all categories, so that messages from its
    // construction and from the whole login are searched as well.
    TestSupport::LogCapture log(QStringLiteral("*"));
    LastFMApi api;
    QSignalSpy errors(api.parser(), &LastFMParser::signal_Error);
    m_acceptPrompt = false;
    api.login(User, md5Hex(Password));
    QTRY_COMPARE(errors.size(), 1);
    QVERIFY(m_radio->server().waitForRequests(1));
    // The secrets the login sent: the digest, and the token made of it.
    QStringList secrets{md5Hex(Password)};
    for (const auto &request : m_radio->server().requests()) {
        const QString token = QUrlQuery(QString::fromLatin1(request.query)).queryItemValue(QStringLiteral("a"));
        // A request without a token must add nothing: every string contains the empty one, so an
        // empty entry in the list would make all the checks below fail.
        if (!token.isEmpty())
            secrets << token;
    }
    QVERIFY(!m_boxes->requests().isEmpty());
    // The failed request is named by its host, as text.
    const QString first = shownBoxText(m_boxes->requests().first().text);
    QVERIFY2(first.contains(m_radio->server().url("/").host()), qPrintable(first));
    // The host is enough to tell which service failed. The path and the query stay out of the box,
    // because the login data travels in the query.
    QVERIFY2(!first.contains(QLatin1String("handshake")) && !first.contains(QLatin1String("hs=true")),
             qPrintable(first));
    QStringList shown;
    // Takes each box text both as it was set and as the user reads it, since a secret could sit
    // inside markup that the shown text no longer has. The log is searched along with them.
    for (const QT_EXT::MessageBoxRequest &box : m_boxes->requests())
        shown << box.text << shownBoxText(box.text) << box.informativeText;
    shown << log.messages();
    for (const QString &text : qAsConst(shown)) {
        QVERIFY2(!text.contains(QLatin1String("passwordmd5"), Qt::CaseInsensitive), qPrintable(text));
        // Hex digits may be written in either case, so a digest in capitals has to count as a leak
        // too.
        for (const QString &secret : qAsConst(secrets))
            QVERIFY2(!text.contains(secret, Qt::CaseInsensitive), qPrintable(text));
    }
}

// With empty arguments the client turns to the prompt, which cancels. The error is compared
// without waiting, so login() has to report it before it returns, and the parser must not be left
// busy.
void TestLastFMRadio::cancelledLoginSendsNothing()
{
    LastFMApi api;
    QSignalSpy errors(api.parser(), &LastFMParser::signal_Error);
    m_acceptPrompt = false;
    api.login(QString(), QString());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).value<LastFMParser::Errors>(), LastFMParser::ErrorNoLogin);
    QVERIFY(!api.parser()->isBusy());
    QVERIFY(handshakeArrives(*api.parser()));
    QCOMPARE(m_radio->server().requestCount(), 1);
}

// FAILED outranks BADSESSION: a reply with both words gives error 1, as an empty reply does, and
// only BADSESSION without FAILED gives 3.
void TestLastFMRadio::tuneReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("error");
    QTest::newRow("failed and bad session") << "FAILED BADSESSION" << 1;
    QTest::newRow("bad session") << "error=BADSESSION" << 3;
    QTest::newRow("empty") << "" << 1;
}

void TestLastFMRadio::tuneReplies()
{
    QFETCH(QString, reply);
    QFETCH(int, error);
    OpenParser parser;
    QSignalSpy errors(&parser, &LastFMParser::signal_Error);
    parser.parseConnect(reply);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(int(errors.at(0).at(0).value<LastFMParser::Errors>()), error);
    // No playlist is asked for.
    QVERIFY(!parser.isBusy());
    QVERIFY(handshakeArrives(parser));
    QCOMPARE(m_radio->server().requestCount(), 1);
}

// Three tracks arrive for five or for two records. With five, the last two are emptied; with two,
// track C is dropped. The number of records stays as it was in both cases.
void TestLastFMRadio::playlistFillsHeldRecords_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("artists");
    QTest::newRow("five records") << 5 << QStringList{"A", "B", "C", "", ""};
    QTest::newRow("two records") << 2 << QStringList{"A", "B"};
}

void TestLastFMRadio::playlistFillsHeldRecords()
{
    QFETCH(int, records);
    QFETCH(QStringList, artists);
    OpenParser parser;
    BASS::Songs playlist(1);
    for (int i = 0; i < records; ++i) {
        auto *song = new BASS::Song;
        // A value no track has, so that a record the parser emptied can be told from one it never
        // touched.
        song->setArtist(QStringLiteral("old"));
        playlist.add(song);
    }
    // A tune with the playlist, refused at once by the loopback (no radio
    // session), only to hand the parser the list.
    parser.requestTune(m_radio->radioBase() + QStringLiteral("radio/adjust.php?session=x"), &playlist);
    QSignalSpy ready(&parser, &LastFMParser::signal_tracksReady);
    parser.parsePlaylist(QString::fromUtf8(block("A", "a", "999") + block("B", "b", "240500") + block("C", "c", "x")));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(playlist.count(), records);
    for (int i = 0; i < records; ++i)
        QCOMPARE(playlist.at(i)->artist(), artists.at(i));
    // The playlist gives milliseconds and the song keeps whole seconds, cut off rather than
    // rounded: 999 becomes 0 and 240500 becomes 240. The "x" of the third track is no number and
    // also gives 0, but there is a third record to look at only in the larger list.
    QCOMPARE(playlist.at(0)->duration(), 0);
    QCOMPARE(playlist.at(1)->duration(), 240);
    if (records > 2)
        QCOMPARE(playlist.at(2)->duration(), 0);
}

// Artist and track code are decoded twice: &amp;amp; becomes &amp; and then &. The location is
// decoded once and keeps &amp; in its query, so the fields cannot share one decoding step.
void TestLastFMRadio::playlistTextsAreDecodedTwice()
{
    OpenParser parser;
    BASS::Songs playlist(1);
    playlist.add(new BASS::Song);
    parser.requestTune(m_radio->radioBase() + QStringLiteral("radio/adjust.php?session=x"), &playlist);
    parser.parsePlaylist(QStringLiteral("<track><location>http://h/?a=1&amp;amp;b=2</location>"
                                        "<creator>Simon &amp;amp; Garfunkel</creator><title>T</title>"
                                        "<lastfm:trackauth>k&amp;amp;1</lastfm:trackauth></track>"));
    QCOMPARE(playlist.at(0)->artist(), QStringLiteral("Simon & Garfunkel"));
    QCOMPARE(playlist.at(0)->trackAuth(), QStringLiteral("k&1"));
    QCOMPARE(playlist.at(0)->location(), QStringLiteral("http://h/?a=1&amp;b=2"));
}

void TestLastFMRadio::playlistRetuneAtLastUnplayed()
{
    LastFMApi api;
    m_radio->setTracks({{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}});
    login(api);
    QSignalSpy ready(api.parser(), &LastFMParser::signal_tracksReady);
    api.setStation(QStringLiteral("lastfm://globaltags/rock"));
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(api.nextSong(), api.playlistAt(0));
    QCOMPARE(api.songAt(-1), nullptr);
    QCOMPARE(api.currentSong(), api.playlistAt(0));
    // Taken after the first tune, so that the later comparison asks for exactly one more.
    const int tunes = m_radio->requestCount("radio/adjust.php");
    // Songs four and five are still unplayed after this one, so choosing it must not start a tune.
    // Choosing the fifth leaves nothing to play, and that is what asks for the next playlist.
    QVERIFY(api.selectSong(api.playlistAt(2)));
    QVERIFY(!api.parser()->isBusy());
    BASS::Song *last = api.playlistAt(4);
    QVERIFY(api.selectSong(last));
    QTRY_COMPARE(ready.size(), 2);
    QCOMPARE(m_radio->requestCount("radio/adjust.php"), tunes + 1);
    // The song still playing survived the refill.
    QCOMPARE(last->artistTitle(), QStringLiteral("E - 5"));
    QCOMPARE(api.nextSong(), api.playlistAt(0));
}

// Records two and four have neither artist nor title. They take up a place in the list but must
// not be counted as unplayed or offered as songs to come.
void TestLastFMRadio::emptyRecordsAreNotUnplayed()
{
    LastFMApi api;
    m_radio->setTracks({{"A", "1"}, {"", ""}, {"C", "3"}, {"", ""}, {"E", "5"}});
    login(api);
    QSignalSpy ready(api.parser(), &LastFMParser::signal_tracksReady);
    api.setStation(QStringLiteral("lastfm://globaltags/rock"));
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(api.unplayedCount(), 3);
    api.nextSong();
    QList<BASS::Song *> rest;
    // The return value and the list differ on purpose: 5 counts the places, empty ones included,
    // while the list gets only the two filled records after the current song.
    QCOMPARE(api.remainingSongs(rest), 5);
    QCOMPARE(rest, (QList<BASS::Song *>{api.playlistAt(2), api.playlistAt(4)}));
}

// Only a redirect yields an address, also when its reply arrives in pieces. A 200 is not a
// redirect and gives an empty string.
void TestLastFMRadio::trackAddresses_data()
{
    QTest::addColumn<bool>("split");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("found");
    QTest::newRow("302") << false << false << true;
    QTest::newRow("302 in pieces") << true << false << true;
    QTest::newRow("200") << false << true << false;
}

void TestLastFMRadio::trackAddresses()
{
    QFETCH(bool, split);
    QFETCH(bool, ok);
    QFETCH(bool, found);
    m_radio->setSplitTrackReply(split);
    m_radio->setOkTrackReply(ok);
    // The 600 letters make the redirect header long, and the query after them shows whether the
    // address comes back uncut, up to its last parameter.
    const QString target = m_radio->server().baseUrl() + QStringLiteral("/audio/") + QString(600, QLatin1Char('x'))
        + QStringLiteral(".mp3?s=1&t=2");
    m_radio->setTrackTarget(3, target);
    // The accessor returns a reference, so the session can be set without a login. The id has to
    // turn up in the cookie of the track request.
    LastFMSession::radioSessionId() = QStringLiteral("SID-9");
    LastFMApi api;
    const QString url = api.resolveLocation(m_radio->radioBase() + QStringLiteral("track/3"));
    QCOMPARE(url, found ? target : QString());
    // An address that cannot be resolved is reported by the empty result alone; no box may
    // interrupt the user, in the 200 row either.
    QCOMPARE(m_boxes->count(), 0);
    const auto request = m_radio->server().lastRequest();
    QCOMPARE(request.header("Cookie"), QByteArray("Session=SID-9"));
    QCOMPARE(request.header("User-Agent"), QByteArray("Last.fm Client 1.5.2.38918 (Windows)"));
}

// A key already in the settings is taken into the session during login(), so the checks can follow
// without a wait. An ordinary address comes back unchanged, and the only request counted is the
// marker handshake.
void TestLastFMRadio::storedSessionKeySkipsAuthorisation()
{
    AppSettings &settings = AppSettings::instance();
    settings.SetUseLastFMSessionAuth(true);
    settings.SetLastFMSessionKey(QStringLiteral("KEY-1"));
    LastFMApi api;
    api.login(User, md5Hex(Password));
    QVERIFY(api.hasSessionKey());
    QCOMPARE(LastFMSession::sessionKey(), QStringLiteral("KEY-1"));
    // No window client to ask, and no radio handshake.
    QCOMPARE(api.resolveLocation(QStringLiteral("http://h/track.mp3")), QStringLiteral("http://h/track.mp3"));
    QVERIFY(handshakeArrives(*api.parser()));
    QCOMPARE(m_radio->server().requestCount(), 1);
}

// The source is the letter L with the track code joined to it, so ab12 gives Lab12. Without a code
// it is a plain U.
void TestLastFMRadio::submissionCarriesStartLengthAndSource_data()
{
    QTest::addColumn<QString>("auth");
    QTest::addColumn<QString>("source");
    QTest::newRow("with track code") << "ab12" << "Lab12";
    QTest::newRow("without") << "" << "U";
}

void TestLastFMRadio::submissionCarriesStartLengthAndSource()
{
    QFETCH(QString, auth);
    QFETCH(QString, source);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000);
    // Holds the clock still, because the start time is worked out from the current time:
    // 1700000000 less the 240 seconds of the song gives 1699999760.
    QT_EXT::ScopedClock clock(now);
    AppSettings::instance().SetScrobbleLastFM(true);
    LastFMApi api;
    // The submission needs the scrobbler's session id and address, and both come from the login.
    login(api);
    BASS::Song song;
    song.setArtist(QStringLiteral("AC/DC+1 & Co"));
    song.setTitle(QStringLiteral("T=1"));
    song.setDuration(240);
    song.setTrackAuth(auth);
    api.ScrobbleSong(song);
    QTRY_COMPARE(m_radio->submissions().size(), 1);
    const QUrlQuery body(QString::fromUtf8(m_radio->submissions().at(0)));
    QCOMPARE(body.queryItemValue(QStringLiteral("i[0]")), QString::number(1700000000 - 240));
    QCOMPARE(body.queryItemValue(QStringLiteral("l[0]")), QStringLiteral("240"));
    QCOMPARE(body.queryItemValue(QStringLiteral("o[0]")), source);
    QCOMPARE(body.queryItemValue(QStringLiteral("s")), QStringLiteral("SCROBBLE-SESSION-1"));
    // Slash, plus and ampersand must survive the form body. Full decoding is asked for because the
    // default leaves some characters in their percent form, and the comparison is with the plain
    // text.
    QCOMPARE(body.queryItemValue(QStringLiteral("a[0]"), QUrl::FullyDecoded), song.artist());
    QCOMPARE(body.queryItemValue(QStringLiteral("t[0]"), QUrl::FullyDecoded), song.title());
}

// The station holds an ampersand, a question mark and an equals sign, each of which means
// something in a query. Unless all of it is encoded into the one url parameter, the server reads
// only the part before the ampersand.
void TestLastFMRadio::stationAddressArrivesWhole()
{
    LastFMApi api;
    login(api);
    QSignalSpy ready(api.parser(), &LastFMParser::signal_tracksReady);
    const QString station = QStringLiteral("lastfm://artist/AC/DC+1 & Co?x=y");
    api.setStation(station);
    QTRY_COMPARE(ready.size(), 1);
    QList<QByteArray> tunes;
    for (const auto &request : m_radio->server().requests()) {
        if (request.path.endsWith("adjust.php"))
            tunes << request.query;
    }
    QCOMPARE(tunes.size(), 1);
    QCOMPARE(QUrlQuery(QString::fromLatin1(tunes.at(0))).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded),
             station);
}

// The dialog starts with "Tom - Run" and is answered with another text. What goes out is the
// answer, split at the hyphen into artist and title, and not the fields of the song passed in.
void TestLastFMRadio::addToPlaylistSendsTheEditedTrack()
{
    LastFMApi api;
    QT_EXT::ScopedInputAnswers answers;
    answers.answerText(QStringLiteral("Tom & Jerry - Chase <2>"));
    BASS::Song song;
    song.setArtist(QStringLiteral("Tom"));
    song.setTitle(QStringLiteral("Run"));
    api.addToPlaylist(User, md5Hex(Password), song);
    QCOMPARE(answers.last().title, QStringLiteral("Track"));
    QCOMPARE(answers.last().label, QStringLiteral("Add to playlist"));
    QCOMPARE(answers.last().text, QStringLiteral("Tom - Run"));
    QTRY_COMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, QStringLiteral("Succeeded"));
    // value() gives an empty array when no call came in, so the checks below fail in the normal
    // way instead of reading past the end of the list.
    const QByteArray call = m_radio->rpcCalls().value(0);
    QVERIFY(call.contains("<methodName>addTrackToUserPlaylist</methodName>"));
    QVERIFY(call.contains("<string>Tom &amp; Jerry</string>"));
    QVERIFY(call.contains("<string>Chase &lt;2&gt;</string>"));
    QVERIFY(call.contains("<string>anna &amp; bo</string>"));
    QVERIFY(!call.contains(md5Hex(Password).toUtf8()));
    const auto request = m_radio->server().lastRequest();
    QCOMPARE(request.header("Content-Type"), QByteArray("text/xml"));
}

// The server never answers, so the first call stays pending. A pending call is known by artist,
// title and method together: the same three are refused, while another method for the same song
// goes through.
void TestLastFMRadio::duplicateActionIsRefusedWhilePending()
{
    m_radio->setRpcMode(FakeLastFMRadio::RpcHang);
    LastFM_API1 client;
    BASS::Song song;
    song.setArtist(QStringLiteral("A & B"));
    song.setTitle(QStringLiteral("T"));
    client.addTrackToUserPlaylist(User, md5Hex(Password), song);
    QVERIFY(m_radio->server().waitForRequests(1));
    client.addTrackToUserPlaylist(User, md5Hex(Password), song);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text,
             QStringLiteral("A & B - T (addTrackToUserPlaylist) was already called for this action."));
    // No digest: nothing is sent.
    client.loveTrack(User, QString(), song);
    QCOMPARE(m_boxes->last().text, QStringLiteral("You must have a valid last.fm username and password."));
    // Another action, sent after them, is the next call the service sees.
    client.banTrack(User, md5Hex(Password), song);
    QVERIFY(m_radio->server().waitForRequests(2));
    const QList<QByteArray> calls = m_radio->rpcCalls();
    // Two calls with banTrack as the second prove that neither the repeated call nor the one
    // without a digest was sent in between.
    QCOMPARE(calls.size(), 2);
    QVERIFY(calls.at(1).contains("<methodName>banTrack</methodName>"));
}

// Whether a reply is a success depends on its being a response or a fault, not on its words: the
// second row's fault contains OK and must still raise a critical box.
void TestLastFMRadio::rpcReplies_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("response") << int(FakeLastFMRadio::RpcResponse) << QByteArray() << int(QT_EXT::MessageBoxRequest::Information)
                              << "Succeeded";
    QTest::newRow("fault with OK") << int(FakeLastFMRadio::RpcFault) << QByteArray("Track not OK")
                                   << int(QT_EXT::MessageBoxRequest::Critical) << "Track not OK";
    // The fault's words as the service wrote them, entities read.
    QTest::newRow("fault with markup") << int(FakeLastFMRadio::RpcFault)
                                       << QByteArray("&lt;b&gt;Gone&lt;/b&gt; &amp; <i>away</i>")
                                       << int(QT_EXT::MessageBoxRequest::Critical) << "<b>Gone</b> & <i>away</i>";
}

void TestLastFMRadio::rpcReplies()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, fault);
    QFETCH(int, kind);
    QFETCH(QString, message);
    m_radio->setRpcMode(FakeLastFMRadio::RpcMode(mode), fault);
    LastFM_API1 client;
    BASS::Song song;
    song.setArtist(QStringLiteral("A"));
    song.setTitle(QStringLiteral("T"));
    client.loveTrack(User, md5Hex(Password), song);
    QTRY_COMPARE(m_boxes->count(), 1);
    QCOMPARE(int(m_boxes->last().kind), kind);
    QCOMPARE(shownBoxText(m_boxes->last().text), message);
    // Success and fault must both release the action, or the next call for the same song would be
    // refused as a repeat.
    QCOMPARE(client.pendingCount(), 0);
}

void TestLastFMRadio::transportErrorFreesTheAction()
{
    // The first call's connection breaks off in the middle of the answer.
    FakeHttpServer::Reply broken = FakeHttpServer::Reply::text(200, QByteArray(400, 'x'), "text/xml");
    // The reply announces 400 bytes and the connection closes after 10, so the client gets a
    // network error and not a complete body that it fails to parse.
    broken.closeAfterBodyBytes = 10;
    m_radio->server().route("POST", "/lastfm-radio/1.0/rw/xmlrpc.php", broken);
    LastFM_API1 client;
    BASS::Song song;
    song.setArtist(QStringLiteral("A"));
    song.setTitle(QStringLiteral("T"));
    client.addTrackToUserPlaylist(User, md5Hex(Password), song);
    QTRY_COMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().kind, QT_EXT::MessageBoxRequest::Critical);
    // The failed call must be forgotten before the box is answered for good: if it still counted
    // as pending, the second attempt below would be refused and never reach the server.
    QCOMPARE(client.pendingCount(), 0);
    // The same action again is sent, and answered.
    m_radio->server().route("POST", "/lastfm-radio/1.0/rw/xmlrpc.php",
                            FakeHttpServer::Reply::text(200, "<methodResponse><params/></methodResponse>"));
    client.addTrackToUserPlaylist(User, md5Hex(Password), song);
    QTRY_COMPARE(m_boxes->count(), 2);
    QCOMPARE(m_boxes->last().text, QStringLiteral("Succeeded"));
    QCOMPARE(m_radio->server().requestCount("/lastfm-radio/1.0/rw/xmlrpc.php"), 2);
}

// The class is declared in this source file, so the code moc generates for it has to be included
// after it, here at the end.
QTEST_MAIN(TestLastFMRadio)
#include "tst_lastfmradio.moc"
