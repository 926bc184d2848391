// The station service client's requests as they reach the service: the page
// and the query of every operation, the request suffix in front, the edit
// forms in key order, the password only in a form over HTTPS, search
// prefixes only at the start, the Live365 session id box, Last.fm with and
// without a user, the new-stations date dialog.
#include "stationservicetesthelpers.h"

#include "stationservice/datetimedlg.h"
#include "environment.h"
#include "inputdialogs.h"
#include "messageboxes.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/clangmanager.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using StationServiceTest::Environment;
using StationServiceTest::fieldsAfterSuffix;
using StationServiceTest::suffixFirst;
using TestSupport::FakeStationService;

namespace {

using Operation = std::function<int(LumetraAPI &)>;

// Gives the rows of urlTable_data() and sqlPages_data() a call to name by string. A row's
// operation must be spelt exactly as a key here: QMap::value() returns an empty std::function for
// an unknown key, and calling that throws std::bad_function_call.
QMap<QString, Operation> operations()
{
    QMap<QString, Operation> ops;
    ops["search"] = [](LumetraAPI &api) { return api.search("Jazz", 1); };
    ops["popular"] = [](LumetraAPI &api) { return api.requestPopular(true); };
    ops["recommended"] = [](LumetraAPI &api) { return api.requestRecommended(true); };
    ops["new stations"] = [](LumetraAPI &api) { return api.requestNewStationsSince(true, 7); };
    ops["favourites"] = [](LumetraAPI &api) { return api.requestFavorites(true); };
    ops["history"] = [](LumetraAPI &api) { return api.requestHistory(false); };
    ops["history top ten"] = [](LumetraAPI &api) { return api.requestHistory(true); };
    // addFavorite() and removeFavorite() answer with a bool, so it is turned into 100 or 0 to fit
    // the int result. That keeps the rule urlTable() relies on: 0 means the operation did not go
    // through.
    ops["add favourite"] = [](LumetraAPI &api) { return api.addFavorite("S1") ? 100 : 0; };
    ops["remove favourite"] = [](LumetraAPI &api) { return api.removeFavorite("S1") ? 100 : 0; };
    ops["genres"] = [](LumetraAPI &api) { return api.requestGenres(true); };
    ops["networks"] = [](LumetraAPI &api) { return api.requestNetworks(true); };
    ops["tags"] = [](LumetraAPI &api) { return api.requestTags(true); };
    ops["exclusion list"] = [](LumetraAPI &api) { return api.requestExcludeList(true); };
    ops["external stations"] = [](LumetraAPI &api) { return api.requestExternalStations(true); };
    // The report gives no id to return, so a fixed 1 gets past the non-zero check in urlTable().
    // What proves that the report was sent is the hit on the report page.
    ops["report"] = [](LumetraAPI &api) {
        api.reportFailedStation("S1");
        return 1;
    };
    ops["live365 by name"] = [](LumetraAPI &api) { return api.requestLive365Directory("jazz", 1); };
    ops["live365 by genre"] = [](LumetraAPI &api) { return api.requestLive365Directory("jazz", 2); };
    ops["live365 by 3"] = [](LumetraAPI &api) { return api.requestLive365Directory("jazz", 3); };
    ops["live365 playlist"] = [](LumetraAPI &api) { return api.requestLive365Playlist("H7"); };
    ops["lastfm playlists"] = [](LumetraAPI &api) { return api.requestLastFmPlaylists(); };
    ops["lastfm playlist"] = [](LumetraAPI &api) { return api.requestLastFmPlaylist("42"); };
    ops["lastfm top tracks"] = [](LumetraAPI &api) { return api.requestLastFmTopTracks(); };
    ops["lastfm top artists"] = [](LumetraAPI &api) { return api.requestLastFmTopArtists(); };
    ops["lastfm top tags"] = [](LumetraAPI &api) { return api.requestLastFmTopTags(); };
    // Loved tracks have no call of their own in this table. They go through requestCustom() with
    // 1008, which must send user.getlovedtracks; lastFmWithoutUser() uses the same number for the
    // case without a user.
    ops["lastfm loved"] = [](LumetraAPI &api) { return api.requestCustom(1008); };
    return ops;
}

// Runs a modal dialog's answer as soon as it shows.
void whenDialogShows(std::function<void(QDialog *)> act, int attempts = 200)
{
    // Must be called before the code that opens the dialog, because a modal dialog blocks its
    // caller and only the dialog's own event loop lets this timer fire. The lambda copies act and
    // attempts, since this function has long returned by then.
    QTimer::singleShot(10, [act, attempts] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Before the dialog is up, activeModalWidget() gives null or some other widget, and the
        // cast gives null for both. The visibility check keeps act from running on a dialog that
        // is still being set up.
        if (dialog && dialog->isVisible()) {
            act(dialog);
            return;
        }
        // Each look that finds nothing starts the next one with one attempt fewer. With the
        // default 200 that makes 201 looks 10 ms apart, about two seconds, and then the watch ends
        // without a word.
        if (attempts > 0)
            whenDialogShows(act, attempts - 1);
    });
}

// Answers the new-stations dialog with a day counted back from QT_EXT::clock(), which the callers
// pin with ScopedClock. At 31 August 2012, 7 gives 24 August, and -3 gives 3 September, a day in
// the future.
void pickDaysBack(QDialog *dialog, int days)
{
    auto *dates = qobject_cast<DateTimeDlg *>(dialog);
    // QVERIFY in a helper marks the test as failed but returns only from the helper, so the test
    // function that armed it runs on.
    QVERIFY(dates);
    dates->dateEdit()->setDateTime(QT_EXT::clock().addDays(-days));
    // The real OK button is clicked instead of calling accept(), so that whatever the dialog ties
    // to that button runs as it would for a user.
    dates->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

// A station with every text of the station fields filled (the form leaves
// empty values out).
Preset fullPreset(const QString &id, const QString &name)
{
    BASS::Station station;
    station.setStationID(id);
    station.setName(name);
    // The address has its own ?, & and =. If the form did not escape its values, the website would
    // be cut at the & and the comparison in addStationFormInKeyOrder() would fail.
    station.setWebsite("http://example.org/?a=1&b=2");
    station.setGenre("Jazz");
    station.setCountry("Ireland");
    station.setCountryState("Leinster");
    station.setCity("Dublin");
    station.setComment("Line one");
    station.setNetwork("RTE");
    // No stream is set on the station here. Tests that want one in the form add it to the preset
    // themselves, as the add-station tests do, or hand it to the call separately, as editAnswers()
    // does.
    Preset preset;
    preset.setFromStation(station);
    return preset;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a _data twin once
// per row. Each test builds its own Environment, so requests counted in one do not show up in
// another. The edit time limit and the language manager live outside the Environment, so the tests
// that change them set them back by hand.
class TestStationServiceRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void urlTable_data();
    void urlTable();
    void sqlPages_data();
    void sqlPages();
    void nothingSentWithoutBaseOrUser();
    void lastFmWithoutUser();
    void live365SessionId_data();
    void live365SessionId();
    void addStationFormInKeyOrder();
    void addStationWithoutStream();
    void editAnswers_data();
    void editAnswers();
    void editWithoutAnswerFailsAfterTheLimit();
    void removeHistoryOnlyOverHttps();
    void searchPrefixesOnlyAtTheStart_data();
    void searchPrefixesOnlyAtTheStart();
    void newStationsSince_data();
    void newStationsSince();
    void newStationsTenDaysBackAsksAgain();
    void userSuffixOfOtherUserAndCustomLogo();
};

// Qt Test calls this once before the other slots, and a failure here stops the whole run. The
// certificate is what the fake service needs for HTTPS, which removeHistoryOnlyOverHttps() asks
// for with Environment env(true).
void TestStationServiceRequests::initTestCase()
{
    QVERIFY(TestSupport::FakeHttpServer::ensureCertificate());
}

// Each row names an operation, the page it must hit, whether the request suffix comes first, and
// the remaining fields as name=value. The fields are compared as a list, so their order counts as
// much as their values.
void TestStationServiceRequests::urlTable_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("suffix");
    QTest::addColumn<QStringList>("fields");

    const QByteArray station = FakeStationService::StationPage;
    // The user the Environment is signed in with from the start; urlTable() does not sign in
    // itself. Another default user there would break each row that uses this list.
    const QStringList user{"user_id=U1", "username=alice"};
    QTest::newRow("search") << "search" << station << true
                            << (QStringList{"search=Jazz", "max_stations=5000"} + user);
    QTest::newRow("popular") << "popular" << station << true << QStringList{"search=popular", "max_stations=100"};
    QTest::newRow("recommended") << "recommended" << station << true
                                 << QStringList{"search=recommended", "max_stations=100"};
    QTest::newRow("new stations") << "new stations" << station << true << QStringList{"new_stations=7"};
    QTest::newRow("favourites") << "favourites" << station << true << (QStringList{"search=favorites"} + user);
    // The user fields stand between the search and the limit, so the list is joined from three
    // pieces. The top ten row differs only in its last field, topten=20 in place of
    // max_stations=50.
    QTest::newRow("history") << "history" << station << true
                             << (QStringList{"search=history"} + user + QStringList{"max_stations=50"});
    QTest::newRow("history top ten") << "history top ten" << station << true
                                     << (QStringList{"search=history"} + user + QStringList{"topten=20"});
    // The two favourite actions name the user by id alone, so the shared user list, which also has
    // the username, does not fit here.
    QTest::newRow("add favourite") << "add favourite" << station << true
                                   << QStringList{"action=add_favorite", "station_id=S1", "user_id=U1"};
    QTest::newRow("remove favourite") << "remove favourite" << station << true
                                      << QStringList{"action=remove_favorite", "station_id=S1", "user_id=U1"};
    // Fetched without the suffix.
    QTest::newRow("exclusion list") << "exclusion list" << FakeStationService::ExcludeFile << false << QStringList();
    QTest::newRow("external stations") << "external stations" << FakeStationService::ExternalPage << false
                                       << QStringList{"user_id=U1"};
    QTest::newRow("report") << "report" << FakeStationService::ReportPage << false << QStringList{"station_id=S1"};
    // Live365: by 1 and by 3 look for station names, by 2 for a genre.
    const QStringList live365Tail{"first=1", "access=PUBLIC", "maxspeed=256", "rows=100"};
    QTest::newRow("live365 by 1") << "live365 by name" << FakeStationService::Live365Directory << false
                                  << (QStringList{"searchgenre=All", "genre=All", "site=xml", "s_stn=jazz"}
                                      + live365Tail);
    QTest::newRow("live365 by 3") << "live365 by 3" << FakeStationService::Live365Directory << false
                                  << (QStringList{"searchgenre=All", "genre=All", "site=xml", "s_stn=jazz"}
                                      + live365Tail);
    // The same mode 2 also takes the words pre and rec, which lead to a request with a session id
    // instead; live365SessionId() covers those. A plain genre such as jazz goes out as s_genre.
    QTest::newRow("live365 by 2") << "live365 by genre" << FakeStationService::Live365Directory << false
                                  << (QStringList{"searchgenre=All", "genre=All", "site=xml", "s_genre=jazz"}
                                      + live365Tail);
    QTest::newRow("live365 playlist") << "live365 playlist" << FakeStationService::Live365Playlist << false
                                      << QStringList{"handler=playlist", "cmd=view", "viewType=xml", "handle=H7"};
    // The key comes from the test helpers, so the rows hold no copy of it that would have to be
    // changed as well.
    const QString key = "api_key=" + StationServiceTest::lastFmKey();
    const QByteArray lastFm = FakeStationService::LastFm;
    QTest::newRow("lastfm playlists") << "lastfm playlists" << lastFm << false
                                      << QStringList{"method=user.getplaylists", "user=lfuser", key};
    QTest::newRow("lastfm playlist") << "lastfm playlist" << lastFm << false
                                     << QStringList{"method=playlist.fetch", "playlistURL=lastfm://playlist/42", key};
    QTest::newRow("lastfm loved") << "lastfm loved" << lastFm << false
                                  << QStringList{"method=user.getlovedtracks", "user=lfuser", key};
    QTest::newRow("lastfm top tracks") << "lastfm top tracks" << lastFm << false
                                       << QStringList{"method=user.gettoptracks", "user=lfuser", key};
    QTest::newRow("lastfm top artists") << "lastfm top artists" << lastFm << false
                                        << QStringList{"method=user.gettopartists", "user=lfuser", key};
    // The top tags carry no user field. That is why this one request still goes out in
    // lastFmWithoutUser() while the lists of a user do not.
    QTest::newRow("lastfm top tags") << "lastfm top tags" << lastFm << false
                                     << QStringList{"method=tag.gettoptags", key};
}

// Runs one operation against a fresh fake service and looks at what arrived: the page, the method,
// the fields in order and the number of requests. A non-zero id only says that the call accepted
// the work, so the test then waits for the hit.
void TestStationServiceRequests::urlTable()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, page);
    QFETCH(bool, suffix);
    QFETCH(QStringList, fields);

    Environment env;
    QVERIFY(env.ok());
    const int id = operations().value(operation)(env.api());
    QVERIFY2(id != 0, "nothing was sent");
    QVERIFY(env.service.waitForHits(page, 1));
    // first() needs a list that is not empty; the wait just above makes sure that at least one
    // request to the page is in.
    const FakeStationService::ServiceRequest sent = env.service.requestsTo(page).first();
    QCOMPARE(sent.method, QByteArray("GET"));
    QCOMPARE(env.service.refused(), 0);
    // With the suffix expected, suffixFirst() checks the start and the rest is compared alone.
    // Without it, the three suffix names must be absent and the whole field list, in the order
    // received, must match the row.
    if (suffix) {
        QVERIFY2(suffixFirst(sent), sent.target.constData());
        QCOMPARE(fieldsAfterSuffix(sent), fields);
    } else {
        QVERIFY2(!sent.has("token") && !sent.has("key") && !sent.has("app_version"), sent.target.constData());
        QStringList all;
        for (const QString &name : sent.fieldOrder)
            all << name + '=' + sent.field(name);
        QCOMPARE(all, fields);
    }
    // Exactly one request for one operation: with a later one in, there are two.
    QVERIFY(env.laterRequestArrives(page));
    // Nothing signals that a request did not happen, so a later one is sent as a marker: once it
    // is in, an extra earlier one would be in too. The marker does not count for the page under
    // test, hence 2 in all and 1 for the page. An operation that sent twice would give 3 and 2.
    QCOMPARE(env.service.requests().size(), 2);
    QCOMPARE(env.service.requestsTo(page).size(), 1);
}

// The queries are compared character by character, odd capitals included, and again in their
// base64 form. A changed space or letter in the client therefore fails the test even if the
// database would read the query the same way.
void TestStationServiceRequests::sqlPages_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("sql");
    QTest::newRow("genres") << "genres"
                            << "SELECT Distinct Genre FROM RadioStations ORDER By Genre ASC FOR XML AUTO, ELEMENTS";
    QTest::newRow("networks")
        << "networks" << "SELECT Distinct Network FROM RadioStations ORDER By Network ASC FOR XML AUTO, ELEMENTS";
    QTest::newRow("tags") << "tags" << "SELECT Distinct Tags FROM RadioStations ORDER By Tags ASC FOR XML AUTO, ELEMENTS";
}

void TestStationServiceRequests::sqlPages()
{
    QFETCH(QString, operation);
    QFETCH(QString, sql);
    Environment env;
    QVERIFY(env.ok());
    QVERIFY(operations().value(operation)(env.api()) != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::StationPage, 1));
    const FakeStationService::ServiceRequest sent = env.service.lastRequest();
    QVERIFY(suffixFirst(sent));
    // mid(3) skips the three suffix fields, whose place at the front has just been checked. What
    // is left must be the query, its key and the limit, in that order.
    QCOMPARE(sent.fieldOrder.mid(3), (QStringList{"sql", "sql_key", "max_stations"}));
    // Checked before the text, so that a query the fake service could not decode fails here and
    // does not look like a wrong query below.
    QVERIFY(sent.sqlDecoded);
    QCOMPARE(sent.sql, sql);
    QCOMPARE(sent.field("max_stations"), QStringLiteral("5000"));
    // The query travels as standard base64 with its padding.
    QCOMPARE(sent.field("sql"), QString::fromLatin1(sql.toUtf8().toBase64()));
}

void TestStationServiceRequests::nothingSentWithoutBaseOrUser()
{
    Environment env;
    QVERIFY(env.ok());
    env.signOut();
    LumetraAPI &api = env.api();
    // Without a user these calls return 0 at once and send nothing. The external stations are the
    // odd one out: they return 1 although nothing goes out, so a non-zero id alone does not prove
    // that a request was sent.
    QCOMPARE(api.requestFavorites(true), 0);
    QCOMPARE(api.requestFavorites(false), 0);
    QCOMPARE(api.requestHistory(false), 0);
    // The external stations need a user too; without one the listing ends at once.
    QCOMPARE(api.requestExternalStations(true), 1);

    // Now the other half is taken away: the user comes back below, but both addresses are empty.
    // Each call must then stop because of the missing address, and not because nobody is signed
    // in.
    BASS::WebServiceConfig::global().stationServiceUrl.clear();
    BASS::WebServiceConfig::global().stationReportUrl.clear();
    env.signIn("U1", "alice");
    QCOMPARE(api.search("Jazz", 1), 0);
    QCOMPARE(api.requestPopular(true), 0);
    QCOMPARE(api.requestGenres(true), 0);
    QCOMPARE(api.requestExcludeList(true), 0);
    api.reportFailedStation("S1");
    // Only the later request is in.
    QVERIFY(env.laterRequestArrives());
    // The count covers both halves of the test, since the list is not cleared in between. One
    // request in all means that neither the signed-out calls nor the calls without an address
    // reached the service.
    QCOMPARE(env.service.requests().size(), 1);
}

void TestStationServiceRequests::lastFmWithoutUser()
{
    Environment env;
    QVERIFY(env.ok());
    env.fx.settings().SetLastFMLogin(QString(), QString());
    LumetraAPI &api = env.api();
    // The spy is set up before the calls because it only records signals emitted after it exists.
    QSignalSpy found(&api, &LumetraAPI::signal_presetFound);
    // The user's lists give an empty address: nothing goes out.
    QCOMPARE(api.requestLastFmPlaylists(), 0);
    QCOMPARE(api.requestLastFmTopTracks(), 0);
    QCOMPARE(api.requestLastFmTopArtists(), 0);
    QCOMPARE(api.requestCustom(1008), 0);
    // The user lists: no station, no list, but the top tags still go out.
    QCOMPARE(api.requestLastFmUserLists(), 1);
    QCOMPARE(found.count(), 0);
    QVERIFY(api.lastFmLists().isEmpty());
    QVERIFY(env.service.waitForHits(FakeStationService::LastFm, 1));
    // With a later request in, the top tags are the only Last.fm one.
    QVERIFY(env.laterRequestArrives(FakeStationService::LastFm));
    QCOMPARE(env.service.requests().size(), 2);
    const QList<FakeStationService::ServiceRequest> lastFm = env.service.requestsTo(FakeStationService::LastFm);
    QCOMPARE(lastFm.size(), 1);
    // The method tells which request got through. A count of one alone would also be met by one of
    // the user's lists going out in place of the top tags.
    QCOMPARE(lastFm.first().field("method"), QStringLiteral("tag.gettoptags"));
}

// The box is expected when no id is stored or when Ctrl is held. Whatever it then yields is sent:
// with S-OLD stored, Ctrl held and S-NEW typed, S-NEW goes out. Both a cancelled box and an empty
// answer mean that nothing is sent, even though the box was shown.
void TestStationServiceRequests::live365SessionId_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QString>("answer");     // "-" cancels the box
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("sent");       // the session id sent; empty: nothing sent
    QTest::addColumn<QString>("genre");

    QTest::newRow("pre, stored") << "pre" << "S-OLD" << false << "-" << false << "S-OLD" << "Presets";
    // The upper-case word must give the same genre as the lower-case one, so the match must not
    // depend on case.
    QTest::newRow("rec, stored, upper case") << "REC" << "S-OLD" << false << "-" << false << "S-OLD"
                                             << "Recommendations";
    QTest::newRow("pre, none, answered") << "pre" << "" << false << "S-NEW" << true << "S-NEW" << "Presets";
    QTest::newRow("pre, none, cancelled") << "pre" << "" << false << "-" << true << "" << "";
    QTest::newRow("pre, none, left empty") << "pre" << "" << false << "" << true << "" << "";
    QTest::newRow("rec, stored, ctrl asks again") << "rec" << "S-OLD" << true << "S-NEW" << true << "S-NEW"
                                                  << "Recommendations";
}

void TestStationServiceRequests::live365SessionId()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(bool, ctrl);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(QString, sent);
    QFETCH(QString, genre);

    Environment env;
    QVERIFY(env.ok());
    env.fx.settings().SetLive365SessionID(stored);
    QT_EXT::ScopedInputAnswers answers;
    // An answer is queued only for rows that give one, and a box without an answer counts as
    // cancelled. An empty text is still queued, which keeps "left empty" apart from "cancelled".
    if (answer != "-")
        answers.answerText(answer);
    // Sets the modifier keys the code under test sees, so that the Ctrl row needs no real key
    // press. As a scoped object it must stay alive until the request has been made.
    QT_EXT::ScopedKeyboardModifiers mods(ctrl ? Qt::ControlModifier : Qt::NoModifier);

    const int id = env.api().requestLive365Directory(text, 2);
    // Counts the boxes that came up, whether or not they were answered. The cancelled row
    // therefore expects 1, and rows that use the stored id expect 0.
    QCOMPARE(answers.count(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(answers.last().title, QStringLiteral("Live365"));
        QCOMPARE(answers.last().label, QStringLiteral("Session ID:"));
        // The box starts empty, even over a stored id.
        QCOMPARE(answers.last().text, QString());
    }
    if (sent.isEmpty()) {
        QCOMPARE(id, 0);
        // Only the later request is in.
        QVERIFY(env.laterRequestArrives());
        QCOMPARE(env.service.requests().size(), 1);
        return;
    }
    QVERIFY(id != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::Live365Directory, 1));
    const FakeStationService::ServiceRequest request = env.service.lastRequest();
    QStringList all;
    for (const QString &name : request.fieldOrder)
        all << name + '=' + request.field(name);
    // This request is built differently from the plain directory search: the session id comes
    // second, and searchgenre, access, maxspeed and first are missing. The list comparison would
    // catch any of them slipping in.
    QCOMPARE(all, (QStringList{"genre=" + genre, "sessionid=" + sent, "site=xml", "rows=100"}));
    // A new answer is kept for the next time.
    QCOMPARE(env.fx.settings().GetLive365SessionID(), sent);
}

void TestStationServiceRequests::addStationFormInKeyOrder()
{
    Environment env;
    QVERIFY(env.ok());
    // The ok is given only to a form whose action is new_station, so a form with another action
    // does not get this answer.
    env.service.answer(FakeStationService::StationPage, FakeStationService::whenField("action", "new_station"),
                       FakeStationService::envelopeReply("ok", "Station added"));
    // The name has a quote and an ampersand, and both must arrive unchanged. A form does not
    // double the quote, unlike the search, where Rock'n'Roll is sent as Rock''n''Roll.
    Preset preset = fullPreset("ST9", "Radio O'Brien & Sons");
    // Takes away whatever streams the preset already has, so that the stream fields in the form
    // can only come from the one added below.
    preset.clearStreams(true);
    PresetStream stream;
    stream.setUrl("http://127.0.0.1:9/live");
    stream.setBitrate(128);
    stream.setStreamType(1);
    stream.setMetadata(true);
    preset.addStream(stream, true);

    LumetraAPI &api = env.api();
    QSignalSpy started(&api, &LumetraAPI::signal_requestStarted);
    QSignalSpy finished(&api, &LumetraAPI::signal_requestFinished);
    // The edit calls return only when the answer is in or the time limit has passed. That is why
    // the checks below look at the service and the signals at once, with no waitForHits().
    QCOMPARE(api.addStation(preset), 100);

    QCOMPARE(env.service.hits(FakeStationService::StationPage), 1);
    const FakeStationService::ServiceRequest sent = env.service.lastRequest();
    QCOMPARE(sent.method, QByteArray("POST"));
    QVERIFY(sent.authentic);
    // The form goes in ascending key order, whatever the order of insertion.
    const QStringList keys{"action",       "app_version", "bitrate",      "city",      "comment",
                           "country",      "country_state", "genre",      "key",       "metadata",
                           "network",      "station_id",  "station_name", "stream_id", "stream_type",
                           "stream_url",   "token",       "website"};
    // The suffix fields are sorted in with the rest: app_version comes second, key after genre and
    // token before website. suffixFirst() therefore does not apply to forms, only to requests in
    // the address.
    QCOMPARE(sent.fieldOrder, keys);
    QCOMPARE(sent.field("action"), QStringLiteral("new_station"));
    QCOMPARE(sent.field("app_version"), QStringLiteral("1.85"));
    QCOMPARE(sent.field("station_name"), QStringLiteral("Radio O'Brien & Sons"));
    QCOMPARE(sent.field("website"), QStringLiteral("http://example.org/?a=1&b=2"));
    QCOMPARE(sent.field("bitrate"), QStringLiteral("128"));
    QCOMPARE(sent.field("metadata"), QStringLiteral("1"));
    QCOMPARE(sent.field("stream_type"), QStringLiteral("1"));
    QCOMPARE(sent.field("stream_url"), QStringLiteral("http://127.0.0.1:9/live"));
    // The test gives the stream no id, yet one must be sent. Its value is not known beforehand, so
    // it is only checked for not being empty.
    QVERIFY(!sent.field("stream_id").isEmpty());
    // Nothing of the form is in the address.
    QVERIFY(!sent.target.contains('?'));

    QCOMPARE(started.count(), 1);
    // The first argument of both signals is the request id, the same 100 that addStation()
    // returned. The second argument of the finished signal says whether the request failed.
    QCOMPARE(started.first().first().toInt(), 100);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toInt(), 100);
    QCOMPARE(finished.first().at(1).toBool(), false);
    QVERIFY(!api.lastRequestFailed());
}

// A preset whose only stream is empty must send the station alone. Of the 18 keys in
// addStationFormInKeyOrder() the five stream keys, bitrate, metadata, stream_id, stream_type and
// stream_url, drop out and 13 remain.
void TestStationServiceRequests::addStationWithoutStream()
{
    Environment env;
    QVERIFY(env.ok());
    env.service.answer(FakeStationService::StationPage, FakeStationService::envelopeReply("ok", "Added"));
    Preset preset = fullPreset("ST1", "No Stream FM");
    preset.addEmptyStream();
    QCOMPARE(env.api().addStation(preset), 100);
    const QStringList sent = env.service.lastRequest().fieldOrder;
    QCOMPARE(sent, (QStringList{"action", "app_version", "city", "comment", "country", "country_state", "genre",
                                "key", "network", "station_id", "station_name", "token", "website"}));
}

// An edit succeeds only if the status is ok, in either case, as the OK row shows. Any other word
// and a missing status count as failed. An empty status column makes editAnswers() send a reply
// without one.
void TestStationServiceRequests::editAnswers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("rowFields");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("failed");

    // These lists need not be sorted, because editAnswers() adds the common fields and sorts the
    // result before comparing.
    const QStringList station{"station_id", "station_name", "website", "genre", "country",
                              "country_state", "city", "comment", "network"};
    const QStringList stream{"stream_id", "stream_url", "bitrate", "metadata", "stream_type"};
    QTest::newRow("update station ok") << "updateStation" << "update_station" << station << "ok" << false;
    QTest::newRow("delete station refused") << "deleteStation" << "delete_station" << station << "error" << true;
    QTest::newRow("add stream ok") << "addStream" << "new_stream" << (QStringList{"station_id"} + stream) << "OK"
                                   << false;
    QTest::newRow("update stream, other word") << "updateStream" << "update_stream"
                                               << (QStringList{"station_id"} + stream) << "denied" << true;
    // deleteStream() is given the stream alone, so this is the one stream row without station_id.
    QTest::newRow("delete stream ok") << "deleteStream" << "delete_stream" << stream << "ok" << false;
    QTest::newRow("update logo ok") << "updateLogo" << "update_station_logo" << QStringList{"station_id", "logo"}
                                    << "ok" << false;
    QTest::newRow("no status at all") << "updateStation" << "update_station" << station << "" << true;
}

void TestStationServiceRequests::editAnswers()
{
    QFETCH(QString, operation);
    QFETCH(QString, action);
    QFETCH(QStringList, rowFields);
    QFETCH(QString, status);
    QFETCH(bool, failed);

    Environment env;
    QVERIFY(env.ok());
    if (status.isEmpty())
        env.service.answer(FakeStationService::StationPage, FakeStationService::xmlReply("<result></result>"));
    else
        env.service.answer(FakeStationService::StationPage, FakeStationService::envelopeReply(status, "The answer"));
    Preset preset = fullPreset("ST2", "Edit FM");
    preset.setLogo("http://127.0.0.1:9/logo.png");
    // Metadata is not set on this stream, yet the stream rows expect the field. It goes out even
    // when left alone, unlike the empty texts.
    PresetStream stream;
    stream.setStreamId("STR2");
    stream.setUrl("http://127.0.0.1:9/edit");
    stream.setBitrate(64);
    stream.setStreamType(1);
    LumetraAPI &api = env.api();
    QSignalSpy finished(&api, &LumetraAPI::signal_requestFinished);
    // Stays 0 if a row names an operation that no branch knows, so a misspelt row fails at the
    // comparison with 100 and does not pass unnoticed.
    int id = 0;
    if (operation == "updateStation")
        id = api.updateStation(preset);
    else if (operation == "deleteStation")
        id = api.deleteStation(preset);
    else if (operation == "addStream")
        id = api.addStream("ST2", stream);
    else if (operation == "updateStream")
        id = api.updateStream("ST2", stream);
    else if (operation == "deleteStream")
        id = api.deleteStream(stream);
    else if (operation == "updateLogo")
        id = api.updateLogo(preset);
    QCOMPARE(id, 100);
    const FakeStationService::ServiceRequest sent = env.service.lastRequest();
    QCOMPARE(sent.field("action"), action);
    // The four common fields join the row's own, and sorting gives the ascending key order in
    // which the form is sent. For updateLogo that is action, app_version, key, logo, station_id,
    // token.
    QStringList expected = rowFields + QStringList{"action", "app_version", "token", "key"};
    expected.sort();
    QCOMPARE(sent.fieldOrder, expected);
    QCOMPARE(api.lastRequestFailed(), failed);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(1).toBool(), failed);
    // The message of the answer must be kept for successes as well as failures. The reply without
    // a status has no message to compare, so that row is left out.
    if (!status.isEmpty())
        QCOMPARE(api.request().errorMessage(), QStringLiteral("The answer"));
}

void TestStationServiceRequests::editWithoutAnswerFailsAfterTheLimit()
{
    Environment env;
    QVERIFY(env.ok());
    env.service.answer(FakeStationService::StationPage, FakeStationService::hang());
    // The limit is static and shared by the whole process, so the old value is kept to be put
    // back. With 300 ms the test does not have to sit through the normal wait.
    const int saved = LumetraAPI::editTimeLimitMs();
    LumetraAPI::setEditTimeLimitMs(300);
    Preset preset;
    preset.setStationId("ST3");
    preset.setStationName("Silent FM");
    LumetraAPI &api = env.api();
    QSignalSpy finished(&api, &LumetraAPI::signal_requestFinished);
    // The id is 100 even though no answer comes: it tells that the form was sent, not that it
    // worked. The failure shows in lastRequestFailed() and in the finished signal.
    QCOMPARE(api.updateStation(preset), 100);
    LumetraAPI::setEditTimeLimitMs(saved);
    QCOMPARE(env.service.hits(FakeStationService::StationPage), 1);
    QVERIFY(api.lastRequestFailed());
    QVERIFY(!api.request().errorMessage().isEmpty());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(1).toBool(), true);

    // Adding an online favourite waits no longer.
    LumetraAPI::setEditTimeLimitMs(300);
    // addFavorite() returns the outcome and not an id, so running into the limit gives false here
    // where updateStation() gave 100. The hit count of 2 below shows that the request did go out.
    QVERIFY(!api.addFavorite("ST3"));
    LumetraAPI::setEditTimeLimitMs(saved);
    QVERIFY(api.lastRequestFailed());
    QCOMPARE(env.service.hits(FakeStationService::StationPage), 2);
}

void TestStationServiceRequests::removeHistoryOnlyOverHttps()
{
    {
        Environment env;
        QVERIFY(env.ok());
        env.signIn("U1", "alice", "s3cret");
        // Over plain HTTP there is no address to send the form to, and removeHistory() gives up
        // with 0 before anything leaves the client. The password therefore does not travel
        // unencrypted. The block ends this Environment before the HTTPS one is built.
        QCOMPARE(env.api().removeHistoryUrl("S5"), QString());
        QCOMPARE(env.api().removeHistory("S5"), 0);
        // Only the later request is in.
        QVERIFY(env.laterRequestArrives());
        QCOMPARE(env.service.requests().size(), 1);
    }
    Environment env(true);
    QVERIFY(env.ok());
    env.signIn("U1", "alice", "s3cret");
    env.service.answer(FakeStationService::UserPage, FakeStationService::envelopeReply("ok", "Removed"));
    QCOMPARE(env.api().removeHistory("S5"), 100);
    QCOMPARE(env.service.hits(FakeStationService::UserPage), 1);
    const FakeStationService::ServiceRequest sent = env.service.lastRequest();
    QCOMPARE(sent.method, QByteArray("POST"));
    QVERIFY(sent.authentic);
    QCOMPARE(sent.field("type"), QStringLiteral("history"));
    QCOMPARE(sent.field("station_id"), QStringLiteral("S5"));
    QCOMPARE(sent.field("action"), QStringLiteral("remove"));
    QCOMPARE(sent.field("user_id"), QStringLiteral("U1"));
    QCOMPARE(sent.field("username"), QStringLiteral("alice"));
    QCOMPARE(sent.field("password"), QStringLiteral("s3cret"));
    // The password has to be among the fields of the form but not in the request address, which
    // servers and proxies commonly write to their logs.
    QVERIFY(!sent.target.contains("s3cret"));
    QVERIFY(!env.api().lastRequestFailed());
    // No address of any request carries the password.
    QVERIFY(!env.api().userSuffix(true).contains("s3cret"));
    QVERIFY(!env.api().searchUrl("x", 1).contains("s3cret"));
}

// The German names are turned into the English ones the service knows, but only right behind a
// prefix that opens the text. Big:Klassik holds g: at its third letter and must stay as it is. The
// doubling of quotes does not depend on a prefix, and a name that is already English passes
// through.
void TestStationServiceRequests::searchPrefixesOnlyAtTheStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    QTest::newRow("country prefix") << "c:Frankreich" << "c:France";
    QTest::newRow("long country prefix") << "country:Frankreich" << "country:France";
    QTest::newRow("genre prefix") << "g:Klassik" << "g:Classical";
    QTest::newRow("long genre prefix") << "genre:Klassik" << "genre:Classical";
    QTest::newRow("colon inside a text") << "Music: Jazz" << "Music: Jazz";
    QTest::newRow("c: inside a text") << "Rock c:Frankreich" << "Rock c:Frankreich";
    QTest::newRow("g: inside a text") << "Big:Klassik" << "Big:Klassik";
    QTest::newRow("quote doubled") << "Rock'n'Roll" << "Rock''n''Roll";
    QTest::newRow("english country") << "c:France" << "c:France";
}

void TestStationServiceRequests::searchPrefixesOnlyAtTheStart()
{
    QFETCH(QString, text);
    QFETCH(QString, sent);
    Environment env;
    QVERIFY(env.ok());
    QTemporaryDir dir;
    const QString path = dir.filePath("Deutsch.lng");
    {
        // The inner block closes the file, which writes out its buffer, before the language
        // manager reads it. Each section starts with a line beginning with a semicolon, and each
        // entry holds the English name, a bar and the translation.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("; Countries\nFrance|Frankreich\n\n; Genres\nClassical|Klassik\n\n");
    }
    CLangManager::instance().load(path);
    QVERIFY(CLangManager::instance().lastError().isEmpty());
    const int id = env.api().search(text, 1);
    // The language manager is one object for the whole process. It is reset before the checks on
    // the search, because a failed check returns at once and would leave the German names in place
    // for later tests.
    CLangManager::instance().load(QString());
    QVERIFY(id != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::StationPage, 1));
    QCOMPARE(env.service.lastRequest().field("search"), sent);
}

// Without ask the days are ignored and 0 is sent, so 5 becomes 0. With ask and a number of days,
// that number goes out with no dialog. With ask and 0 the dialog decides, and a date in the future
// ends up as 7.
void TestStationServiceRequests::newStationsSince_data()
{
    QTest::addColumn<bool>("ask");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("picked");       // days back picked in the dialog (days 0 with ask)
    QTest::addColumn<QString>("sent");
    QTest::newRow("not asked") << false << 5 << 0 << "0";
    QTest::newRow("given") << true << 5 << 0 << "5";
    QTest::newRow("picked today") << true << 0 << 0 << "0";
    QTest::newRow("picked a week back") << true << 0 << 7 << "7";
    QTest::newRow("picked in the future") << true << 0 << -3 << "7";
}

void TestStationServiceRequests::newStationsSince()
{
    QFETCH(bool, ask);
    QFETCH(int, days);
    QFETCH(int, picked);
    QFETCH(QString, sent);
    Environment env;
    QVERIFY(env.ok());
    // Both the picked date and the count of days rest on this clock. Pinning it at noon keeps a
    // run around midnight from being off by one day.
    QT_EXT::ScopedClock clock(QDateTime(QDate(2012, 8, 31), QTime(12, 0)));
    // The watcher is armed only for rows that open the dialog. In the others it would keep looking
    // for about two seconds for a dialog that does not come.
    if (ask && days == 0)
        whenDialogShows([picked](QDialog *dialog) { pickDaysBack(dialog, picked); });
    QVERIFY(env.api().requestNewStationsSince(ask, days) != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::StationPage, 1));
    QCOMPARE(fieldsAfterSuffix(env.service.lastRequest()), QStringList{"new_stations=" + sent});
}

void TestStationServiceRequests::newStationsTenDaysBackAsksAgain()
{
    Environment env;
    QVERIFY(env.ok());
    QT_EXT::ScopedClock clock(QDateTime(QDate(2012, 8, 31), QTime(12, 0)));
    // Answers the message box from the test, so that the notice between the two dialogs does not
    // wait for a user.
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    int dialogs = 0;
    // Ten days back first: too far; then three days back.
    whenDialogShows([&dialogs](QDialog *dialog) {
        ++dialogs;
        // Ten days is over the limit of seven, so the notice appears and the dialog is opened
        // again. The second watcher is armed only after this click, so that it meets the new
        // dialog and not the one just answered. Capturing dialogs by reference works because the
        // request call does not return until both are done.
        pickDaysBack(dialog, 10);
        whenDialogShows([&dialogs](QDialog *again) {
            ++dialogs;
            pickDaysBack(again, 3);
        });
    });
    QVERIFY(env.api().requestNewStationsSince(true, 0) != 0);
    QCOMPARE(dialogs, 2);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Information);
    QCOMPARE(boxes.last().text, QStringLiteral("7 days is maximum. Please try again."));
    QVERIFY(env.service.waitForHits(FakeStationService::StationPage, 1));
    QCOMPARE(fieldsAfterSuffix(env.service.lastRequest()), QStringList{"new_stations=3"});

    // Cancelled: nothing is asked of the service.
    env.service.clearRequests();
    // Closing the dialog without a date must make the call return 0, the same value as for a
    // request that could not be sent.
    whenDialogShows([](QDialog *dialog) { dialog->reject(); });
    QCOMPARE(env.api().requestNewStationsSince(true, 0), 0);
    // The days given after it go out: that request is the only one.
    QVERIFY(env.api().requestNewStationsSince(true, 5) != 0);
    auto askedForFive = [&env] {
        for (const auto &request : env.service.requests()) {
            if (fieldsAfterSuffix(request) == QStringList{"new_stations=5"})
                return true;
        }
        return false;
    };
    // The list was emptied before the cancelled dialog, so it holds only what came after. Once the
    // request for five days is in, a total of one proves that the cancelled call sent nothing.
    QTRY_VERIFY_WITH_TIMEOUT(askedForFive(), 5000);
    QCOMPARE(env.service.requests().size(), 1);
}

void TestStationServiceRequests::userSuffixOfOtherUserAndCustomLogo()
{
    Environment env;
    QVERIFY(env.ok());
    LumetraAPI &api = env.api();
    // The suffix starts with an ampersand because it is appended to a query that already has
    // fields.
    QCOMPARE(api.userSuffix(false), QStringLiteral("&user_id=U1&username=alice"));
    // The other user takes the place of both the id and the name of the signed-in one, and an
    // empty name switches back. The @ must arrive as %40.
    api.setOtherUser("bob@example.org");
    QCOMPARE(api.userSuffix(false), QStringLiteral("&user_id=bob%40example.org&username=bob%40example.org"));
    api.setOtherUser(QString());
    // The mere presence of this file in the program folder adds custom=true; nothing is written
    // into it. It stays there for the last comparison, which expects the field again.
    QFile logo(env.fx.programFolder() + "/custom_logo.png");
    QVERIFY(logo.open(QIODevice::WriteOnly));
    logo.close();
    QCOMPARE(api.userSuffix(false), QStringLiteral("&user_id=U1&username=alice&custom=true"));
    // Values that would end the query are sent as values.
    env.signIn("U&2", "a=b c");
    // U&2 becomes U%262, that is %26 for the ampersand followed by the 2. Unescaped, the id would
    // end at U and the 2 would start a new field. The space is sent as %20 and not as a plus.
    QCOMPARE(api.userSuffix(false), QStringLiteral("&user_id=U%262&username=a%3Db%20c&custom=true"));
}

// QTEST_MAIN supplies main() and, with Qt Widgets in the build, a QApplication, which the date
// dialog needs. The moc file is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(TestStationServiceRequests)
#include "tst_stationservicerequests.moc"
