// What the station service client makes and asks outside the service: the
// Last.fm stations of the configured user, the Live365 directory page
// reader, the TuneIn search and tune requests, and the regions, countries
// and states walked from the countries file.
#include "stationservicetesthelpers.h"

#include "environment.h"
#include "presets/preset.h"
#include "settings/ccountriesfile.h"
#include "settings/countryapp.h"
#include "stringhash.h"

#include <QSignalSpy>
#include <QtTest>

using StationServiceTest::Environment;
using TestSupport::FakeStationService;

namespace {

// The client with its Last.fm lists in reach.
class Client : public LumetraAPI
{
public:
    using LumetraAPI::m_lastFmLists;
};

} // namespace

// Each test builds its own Environment and checks ok() before touching the client, so request
// counts start from nothing. Signals sent during a call are checked as soon as it returns;
// requests that travel to the fake service are waited for first.
class TestStationServiceOutside : public QObject
{
    Q_OBJECT

private slots:
    void lastFmUserListsWithUser();
    void lastFmUserStations();
    void lastFmPlaylistStations();
    void live365Page();
    void live365DirectoryAndPlaylist();
    void tuneInStation_data();
    void tuneInStation();
    void regionsCountriesAndStates();
};

void TestStationServiceOutside::lastFmUserListsWithUser()
{
    Environment env;
    QVERIFY(env.ok());
    LumetraAPI &api = env.api();
    QSignalSpy found(&api, &LumetraAPI::signal_presetFound);
    // The lists are compared right after the call, before a reply has been waited for. That is why
    // just the two top lists, which need no answer from the service, are expected here.
    const int id = api.requestLastFmUserLists();
    QVERIFY(id != 0);
    // The two top lists come first; the user's playlists are asked for.
    QCOMPARE(api.lastFmLists().size(), 2);
    QCOMPARE(api.lastFmLists().at(0)->title, QStringLiteral("Top Artists"));
    QCOMPARE(api.lastFmLists().at(0)->id, QStringLiteral("TopArtist"));
    QCOMPARE(api.lastFmLists().at(1)->title, QStringLiteral("Top Tracks"));
    QCOMPARE(api.lastFmLists().at(1)->id, QStringLiteral("TopTracks"));
    // The wait has to come before lastRequest(), since the request leaves after the call has
    // returned. Building the lists reports no presets, so the spy stays empty.
    QVERIFY(env.service.waitForHits(FakeStationService::LastFm, 1));
    QCOMPARE(env.service.lastRequest().field("method"), QStringLiteral("user.getplaylists"));
    QCOMPARE(found.count(), 0);
    // Asked again, the lists start over.
    api.requestLastFmUserLists();
    // If the second call appended to the earlier lists, the size would be 4 here.
    QCOMPARE(api.lastFmLists().size(), 2);
}

void TestStationServiceOutside::lastFmUserStations()
{
    Environment env;
    QVERIFY(env.ok());
    LumetraAPI &api = env.api();
    QList<PresetPtr> presets;
    connect(&api, &LumetraAPI::signal_presetFound, this, [&presets](const PresetPtr &p) { presets << p; });
    api.addLastFmUserStations();
    // The order counts, because presets are compared by position. The part "lfuser" has to match
    // the Last.fm user in the settings of the Environment.
    const QStringList urls{"lastfm://user/lfuser/personal", "lastfm://user/lfuser/neighbours",
                           "lastfm://user/lfuser/recommended", "lastfm://user/lfuser/library/loved"};
    QCOMPARE(presets.size(), urls.size());
    for (int i = 0; i < urls.size(); ++i) {
        const PresetPtr &p = presets.at(i);
        QCOMPARE(p->stationName(), urls.at(i));
        QCOMPARE(p->currentUrl(), urls.at(i));
        // The id is derived from the address with "LastFM_" put before it, so the same user and
        // station kind lead to the same id each time.
        QCOMPARE(p->stationId(), makeIdFromUrl("LastFM_" + urls.at(i)));
        QCOMPARE(p->country(), QStringLiteral("UK"));
        QVERIFY(p->isExternal());
        QCOMPARE(p->bitrateValue(), 128);
        QVERIFY(p->hasMetadata());
    }
    // The top tags follow.
    QVERIFY(env.service.waitForHits(FakeStationService::LastFm, 1));
    QCOMPARE(env.service.lastRequest().field("method"), QStringLiteral("tag.gettoptags"));
}

void TestStationServiceOutside::lastFmPlaylistStations()
{
    Environment env;
    QVERIFY(env.ok());
    // This client is used in place of env.api() because the test appends to m_lastFmLists, which
    // Client makes public. The Environment is still needed for the user name in the addresses.
    Client api;
    api.addLastFmTopLists();
    // The top lists keep size 0 and so get no suffix, while size 12 adds " (12 tracks)" to the
    // address. Appended after the top lists, this one must come out as the third preset.
    LumetraAPI::LastFMPlaylistPtr mine(new LumetraAPI::LastFMPlaylist);
    mine->title = "Road Trip";
    mine->id = "77";
    mine->size = 12;
    api.m_lastFmLists.append(mine);
    QList<PresetPtr> presets;
    connect(&api, &LumetraAPI::signal_presetFound, this, [&presets](const PresetPtr &p) { presets << p; });
    api.addLastFmPlaylists();
    QCOMPARE(presets.size(), 3);
    // A list of no tracks has no count behind its address.
    QCOMPARE(presets.at(0)->stationName(), QStringLiteral("lastfm://user/lfuser/playlist/Top Artists"));
    QCOMPARE(presets.at(1)->stationName(), QStringLiteral("lastfm://user/lfuser/playlist/Top Tracks"));
    QCOMPARE(presets.at(2)->stationName(), QStringLiteral("lastfm://user/lfuser/playlist/Road Trip (12 tracks)"));
    QCOMPARE(presets.at(2)->currentUrl(), presets.at(2)->stationName());
    for (const PresetPtr &p : presets)
        QCOMPARE(p->genre(), QStringLiteral("Playlist"));
}

void TestStationServiceOutside::live365Page()
{
    Environment env;
    QVERIFY(env.ok());
    const QString base = env.service.live365Base();
    // The array holds four stations: a free one, one for members, one with an empty name and
    // another free one. Only 12345 also has a table row, and its genre is read from the link
    // there; 45678 has none, so its genre stays empty.
    const QString page =
        "<html><script>\n"
        "var gStationIDs = new Array('12345','Jazz Cafe',\"a\".\"b\".\"c\",1, \"FREE\",\n"
        "'23456','Members Lounge',\"a\".\"b\".\"c\",1, \"PM_ONLY\",\n"
        "'34567','',\"a\".\"b\".\"c\",1, \"FREE\",\n"
        "'45678','Blues Hall',\"a\".\"b\".\"c\",1, \"FREE\");\n"
        "</script>\n"
        "<td><a id=\"12345\"' title='Visit station page'>Jazz Cafe</a></td><td><a href=\"Smooth Jazz\">g</a></td>\n"
        "</html>\n";
    LumetraAPI &api = env.api();
    QList<PresetPtr> presets;
    connect(&api, &LumetraAPI::signal_presetFound, this, [&presets](const PresetPtr &p) { presets << p; });
    api.parseLive365Page(page);
    // The members' station is left out for a public listener, the nameless one always.
    QCOMPARE(presets.size(), 2);
    QCOMPARE(presets.at(0)->stationName(), QStringLiteral("Jazz Cafe"));
    // The base address ends in a slash, so the paths are appended without one.
    QCOMPARE(presets.at(0)->website(), base + "stations/12345");
    QCOMPARE(presets.at(0)->currentUrl(), base + "cgi-bin/play.pls?stationid=12345");
    QCOMPARE(presets.at(0)->genre(), QStringLiteral("Smooth Jazz"));
    QVERIFY(presets.at(0)->hasMetadata());
    QCOMPARE(presets.at(1)->stationName(), QStringLiteral("Blues Hall"));
    QCOMPARE(presets.at(1)->genre(), QString());

    // Cleared so that the second count stands alone; otherwise it would be 2 + 3 = 5. The same
    // client reads the same page again, which shows that the membership setting is looked up on
    // each parse and not just once.
    presets.clear();
    env.fx.settings().SetLive365VIPMember(true);
    api.parseLive365Page(page);
    // Of the four stations only the nameless one is missing now. Page order is kept, so the
    // members' station sits between the two free ones.
    QCOMPARE(presets.size(), 3);
    QCOMPARE(presets.at(1)->stationName(), QStringLiteral("Members Lounge"));
}

void TestStationServiceOutside::live365DirectoryAndPlaylist()
{
    Environment env;
    QVERIFY(env.ok());
    // The membership has to be set before the first playlist request, because the form picked then
    // stays with the client.
    env.fx.settings().SetLive365VIPMember(true);
    LumetraAPI &api = env.api();
    // Only 1, 2 and 3 say what to look for.
    QCOMPARE(api.requestLive365Directory("jazz", 0), 0);
    QCOMPARE(api.requestLive365Directory("jazz", 4), 0);
    QCOMPARE(env.service.requests().size(), 0);
    // Members see every station. (The refused look-ups would have gone out
    // before this one: the directory is asked once, checked below once a
    // later request is in.)
    QVERIFY(api.requestLive365Directory("jazz", 3) != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::Live365Directory, 1));
    QCOMPARE(env.service.lastRequest().field("access"), QStringLiteral("ALL"));
    QCOMPARE(env.service.lastRequest().field("s_stn"), QStringLiteral("jazz"));
    // The members' playlist form, chosen on the first playlist request.
    QVERIFY(api.requestLive365Playlist("H1") != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::Live365Playlist, 1));
    QCOMPARE(env.service.lastRequest().field("handle"), QStringLiteral("afl:H1"));
    QCOMPARE(env.service.hits(FakeStationService::Live365Directory), 1);
    // Membership ends, yet the second handle still gets the "afl:" prefix: the form is not chosen
    // again for a client that has already picked one.
    env.fx.settings().SetLive365VIPMember(false);
    QVERIFY(api.requestLive365Playlist("H2") != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::Live365Playlist, 2));
    QCOMPARE(env.service.lastRequest().field("handle"), QStringLiteral("afl:H2"));
}

void TestStationServiceOutside::tuneInStation_data()
{
    QTest::addColumn<QString>("radiotimeId");
    QTest::addColumn<bool>("search");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QByteArray>("page");     // empty: nothing sent
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // Held as QByteArray because the page column has that type, and QTest stops on a row whose
    // value has another type than its column.
    const QByteArray tune = FakeStationService::TuneInTune;
    const QByteArray find = FakeStationService::TuneInSearch;
    // An id with the leading "s" makes the call send nothing and return 0, while the bare number
    // in the next row asks for the tune page.
    QTest::newRow("tuned") << "s12345" << false << false << QByteArray() << "" << "";
    QTest::newRow("number") << "12345" << false << false << tune << "StationId" << "12345";
    QTest::newRow("zero, no search") << "0" << false << false << QByteArray() << "" << "";
    QTest::newRow("not a number, no search") << "abc" << false << false << QByteArray() << "" << "";
    QTest::newRow("empty, search") << "" << true << false << find << "query" << "Jazz Cafe";
    QTest::newRow("zero, search") << "0" << true << false << find << "query" << "Jazz Cafe";
    // Ctrl turns a usable number into a search by station name. In the row below searching is not
    // allowed, and then Ctrl leads to no request at all instead of falling back to tuning.
    QTest::newRow("number, ctrl searches") << "12345" << true << true << find << "query" << "Jazz Cafe";
    QTest::newRow("number, ctrl, no search") << "12345" << false << true << QByteArray() << "" << "";
}

void TestStationServiceOutside::tuneInStation()
{
    QFETCH(QString, radiotimeId);
    QFETCH(bool, search);
    QFETCH(bool, ctrl);
    QFETCH(QByteArray, page);
    QFETCH(QString, field);
    QFETCH(QString, value);
    Environment env;
    QVERIFY(env.ok());
    // Both pages get an answer, so a row is judged by which page was hit and not by a missing
    // reply.
    env.service.answer(FakeStationService::TuneInTune, FakeStationService::xmlReply("{}"));
    env.service.answer(FakeStationService::TuneInSearch, FakeStationService::xmlReply("<html/>"));
    Preset preset;
    preset.setStationName("Jazz Cafe");
    preset.setRadiotimeId(radiotimeId);
    // A named object and not a temporary, so that it lives until the end of the test and the
    // modifiers still hold when openTuneInStation runs.
    QT_EXT::ScopedKeyboardModifiers mods(ctrl ? Qt::ControlModifier : Qt::NoModifier);
    LumetraAPI &api = env.api();
    QList<int> ready;
    // A signal without an info object is stored as -1, so it shows up as a wrong list in the
    // comparison below instead of crashing the test.
    connect(&api, &LumetraAPI::signal_httpReady, this,
            [&ready](const QT_EXT::QHttpExt::httpInfo *info) { ready << (info ? info->id : -1); });
    const int id = api.openTuneInStation(preset, search);
    if (page.isEmpty()) {
        QCOMPARE(id, 0);
        // Only the later request is in.
        QVERIFY(env.laterRequestArrives());
        QCOMPARE(env.service.requests().size(), 1);
        return;
    }
    QVERIFY(id != 0);
    QVERIFY(env.service.waitForHits(page, 1));
    QCOMPARE(env.service.lastRequest().field(field), value);
    // The reply comes back unparsed, with the id the call gave.
    QTRY_COMPARE(ready, QList<int>{id});
}

void TestStationServiceOutside::regionsCountriesAndStates()
{
    Environment env;
    QVERIFY(env.ok());
    // The tables must be loaded before anything is listed, since regions, countries and states are
    // all looked up in them.
    QVERIFY(NS_COUNTRIES::loadShippedTables(env.fx.settings().GetCountriesFile()));
    LumetraAPI &api = env.api();
    QSignalSpy started(&api, &LumetraAPI::signal_requestStarted);
    QSignalSpy finished(&api, &LumetraAPI::signal_requestFinished);

    QStringList regions;
    connect(&api, &LumetraAPI::signal_regionFound, this,
            [&regions](const BASS::WorldRegion *region) { regions << region->name(); });
    // The call returns 1, whereas the started signal carries the id 100, the value that the two
    // other list calls return on success.
    QCOMPARE(api.listRegions(), 1);
    QVERIFY(regions.contains("North America"));
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toInt(), 100);
    QCOMPARE(finished.count(), 1);
    QVERIFY(api.isEditRequest());

    QStringList countries;
    connect(&api, &LumetraAPI::signal_countryFound, this,
            [&countries](const BASS::Country *country) { countries << country->name(); });
    // Only one known name is looked for in each list, so the test does not depend on the full
    // contents of the countries file.
    QCOMPARE(api.listCountriesOfRegion("North America"), 100);
    QVERIFY(countries.contains("USA"));

    QStringList states;
    connect(&api, &LumetraAPI::signal_countryStateFound, this,
            [&states](const NS_COUNTRIES::CountryState *state) { states << state->name; });
    // The spies have also counted the earlier calls. Without clearing them, the single finish
    // expected below could not be tied to the states.
    started.clear();
    finished.clear();
    QCOMPARE(api.listCountryStates("USA"), 100);
    QVERIFY(states.size() > 10);
    QCOMPARE(finished.count(), 1);
    // A country without states: nothing found, the end still announced.
    states.clear();
    finished.clear();
    QCOMPARE(api.listCountryStates("Nowhere Land"), 0);
    QVERIFY(states.isEmpty());
    QCOMPARE(finished.count(), 1);
    // Checked at the very end so that it covers all the list calls: none of them may turn to the
    // service.
    QCOMPARE(env.service.requests().size(), 0);
}

QTEST_MAIN(TestStationServiceOutside)
#include "tst_stationserviceoutside.moc"
