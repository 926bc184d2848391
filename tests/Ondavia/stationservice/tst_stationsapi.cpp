// The station search dispatcher against the fake station service and the
// fake Shoutcast directory: what each typed text asks for and what the window
// is told, structured searches, the stations of both directories merged by
// id, a late reply of an earlier search that must not join the new one, the
// busy cursor that must never stay, and the download progress.
#include "stationservicetesthelpers.h"

#include "messageboxes.h"
#include "queuedmarker.h"
#include "presets/preset.h"
#include "station.h"
#include "stationservice/shoutcastapi.h"
#include "stationservice/stationsapi.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using StationServiceTest::Environment;
using TestSupport::FakeStationService;
using TestSupport::handleQueuedEvents;

namespace {

// The service's kind of station has one stream, whose id and address are both made from the
// station id: "T1" gets the stream "T1-s" and an address ending in "/T1". Genre and country are
// the same for all of them, so a test tells its stations apart by id and name.
FakeStationService::Station serviceStation(const QString &id, const QString &name)
{
    FakeStationService::Station s;
    s.id = id;
    s.name = name;
    s.genre = QStringLiteral("Jazz");
    s.country = QStringLiteral("France");
    s.streams << FakeStationService::Stream{id + QStringLiteral("-s"), QStringLiteral("http://127.0.0.1:9/") + id};
    return s;
}

// The directory's counterpart carries no stream and no country. The tests that use it compare
// names or the number of results.
FakeStationService::ShoutcastStation shoutcastStation(const QString &id, const QString &name)
{
    FakeStationService::ShoutcastStation s;
    s.id = id;
    s.name = name;
    s.genre = QStringLiteral("Jazz");
    return s;
}

// The ids come back in the order copyResults gives them, so comparing with a list checks order and
// duplicates as well as content. The presets are plain pointers that are read at once and not
// deleted here; no pointer leaves the function.
QStringList resultIds(const StationsAPI &api)
{
    QList<Preset *> found;
    api.copyResults(found);
    QStringList ids;
    for (const Preset *preset : found)
        ids << preset->stationId();
    return ids;
}

QStringList resultNames(const StationsAPI &api)
{
    QList<Preset *> found;
    api.copyResults(found);
    QStringList names;
    for (const Preset *preset : found)
        names << preset->stationName();
    return names;
}

// Qt keeps override cursors on one stack for the whole program, and overrideCursor() returns null
// when that stack is empty. One cursor set without a matching restore therefore makes this false,
// whichever object set it, and would still be seen by the tests that run afterwards.
bool noBusyCursor()
{
    return QGuiApplication::overrideCursor() == nullptr;
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot once for each row of
// its _data partner. A test must therefore build its own environment and dispatcher, and what rows
// do share is program-wide: the transport setting and the override cursor stack.
class TestStationsApi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void textSearches_data();
    void textSearches();
    void shoutcastSearches_data();
    void shoutcastSearches();
    void structuredSearches_data();
    void structuredSearches();
    void mergedById();
    void mergedAcrossSources();
    void lateShoutcastReplyIsDropped_data();
    void lateShoutcastReplyIsDropped();
    void staleFinishEndsNothing();
    void noCursorLeftWithEqualIds_data();
    void noCursorLeftWithEqualIds();
    void cancelTakesTheCursorDown_data();
    void cancelTakesTheCursorDown();
    void networkErrorIsShown();
    void progress_data();
    void progress();

private:
    // Holds the transport setting found before the first test ran, so that cleanup() can put it
    // back.
    bool m_networkManager = false;
};

void TestStationsApi::initTestCase()
{
    // Qt looks signal argument types up by their registered name for queued delivery and for
    // recording in a spy, so the shared preset type is registered before any dispatcher exists.
    qRegisterMetaType<PresetPtr>("PresetPtr");
    m_networkManager = BASS::BaseRadioAPI::useNetworkManager();
}

// Qt Test calls this after each data row, failed ones included. A test that returns early from a
// failing check therefore cannot pass its transport on to the next row.
void TestStationsApi::cleanup()
{
    // Rows that choose the transport leave the program-wide one as it was.
    BASS::BaseRadioAPI::setUseNetworkManager(m_networkManager);
}

// Each row gives the typed text, the mode it must select and the term the window must show.
// Country and state prefixes both give mode 1, genre prefixes give 2 and the rest give 0.
void TestStationsApi::textSearches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("term");

    QTest::newRow("country short") << "c:France" << 1 << "France";
    QTest::newRow("country long") << "country:France" << 1 << "France";
    QTest::newRow("state short") << "s:Bavaria" << 1 << "Bavaria";
    QTest::newRow("state long") << "state:Bavaria" << 1 << "Bavaria";
    QTest::newRow("genre long") << "genre:Smooth Jazz" << 2 << "Smooth Jazz";
    QTest::newRow("genre short") << "g:Rock" << 2 << "Rock";
    QTest::newRow("plain word") << "Jazz" << 0 << "Jazz";
    QTest::newRow("tags: text mode, term after the colon") << "t:chill" << 0 << "chill";
    // The capital letter keeps the prefix from being recognised, so the mode is 0, yet the term is
    // still cut at the colon and reads "France".
    QTest::newRow("prefix case is exact") << "Country:France" << 0 << "France";
    // A colon followed by two slashes does not split the text, and the later "c:" is not taken as
    // a prefix either: the whole address is the term.
    QTest::newRow("address with //") << "http://radio.example/c:x" << 0 << "http://radio.example/c:x";
    // With nothing before the colon there is no prefix to cut off, so the colon stays in the term.
    QTest::newRow("colon first") << ":Jazz" << 0 << ":Jazz";
    // Splitting at the last colon would give "g:a" and "b"; the expected mode 2 and term "a:b"
    // need the first one.
    QTest::newRow("only the first colon splits") << "g:a:b" << 2 << "a:b";
}

void TestStationsApi::textSearches()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, term);
    Environment env;
    QVERIFY(env.ok());
    // The reply is tied to a search field holding the text exactly as typed, so finding T1 at the
    // end also depends on the prefix having been sent.
    env.service.answer(FakeStationService::StationPage, FakeStationService::whenField("search", text),
                       FakeStationService::stationsReply({serviceStation("T1", "Found FM")}));

    StationsAPI api(nullptr);
    // The spies are attached before the search because some of its signals are sent inside the
    // call and would be missed afterwards.
    QSignalSpy searchText(&api, &StationsAPI::signal_searchText);
    QSignalSpy status(&api, &StationsAPI::signal_statusText);
    QSignalSpy started(&api, &StationsAPI::signal_Started);
    QSignalSpy finished(&api, &StationsAPI::signal_Finished);
    api.search(text, false);

    // No event loop has run since search() was called, so these checks require the window to be
    // told at once, before any reply. For "c:France" that means mode 1, the term "France" and the
    // status "Searching for France...".
    QCOMPARE(searchText.size(), 1);
    QCOMPARE(searchText.at(0).at(0).toInt(), mode);
    QCOMPARE(searchText.at(0).at(1).toString(), term);
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Searching for ") + term + QStringLiteral("..."));
    QCOMPARE(api.mode(), mode);
    QCOMPARE(api.lastSearchText(), text);

    // This macro runs the event loop while it waits, which lets the reply come in, and goes on as
    // soon as the finish is seen. Ten seconds is the upper limit, not the usual wait.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(finished.at(0).at(0).toInt(), mode);
    QVERIFY(started.size() >= 1);
    QCOMPARE(started.at(0).at(0).toInt(), mode);
    // The whole text, prefix included, reaches the service.
    QCOMPARE(env.service.hits(FakeStationService::StationPage), 1);
    QCOMPARE(env.service.lastRequest().field("search"), text);
    QCOMPARE(resultIds(api), QStringList{"T1"});
    QVERIFY(noBusyCursor());
}

// The column "value" is what the directory must be asked for and "kept" is what lastSearchText()
// must return. They differ for "scg:Radio Paradise", which is sent as "Radio Paradise" but
// remembered with its prefix, while "sc:" is gone from both.
void TestStationsApi::shoutcastSearches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("kept");

    QTest::newRow("sc: dropped, genre search") << "sc:Jazz" << FakeStationService::ShoutcastGenreSearch << "genre"
                                               << "Jazz" << "Jazz";
    QTest::newRow("scg: handed on, name search") << "scg:Radio Paradise" << FakeStationService::ShoutcastNameSearch
                                                 << "search" << "Radio Paradise" << "scg:Radio Paradise";
    QTest::newRow("plain genre") << "Blues" << FakeStationService::ShoutcastGenreSearch << "genre" << "Blues"
                                 << "Blues";
}

void TestStationsApi::shoutcastSearches()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, page);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, kept);
    Environment env;
    QVERIFY(env.ok());
    env.service.answer(page, FakeStationService::shoutcastReply({shoutcastStation("901", "Shout One"),
                                                                 shoutcastStation("902", "Shout Two")}));

    StationsAPI api(nullptr);
    // The mode of the search before stays.
    api.search(QStringLiteral("c:Italy"), false);
    // These spies start after the country search, so its own announcement is not counted. Its
    // reply is not awaited either: the single finish expected below also requires that the
    // replaced search adds none.
    QSignalSpy searchText(&api, &StationsAPI::signal_searchText);
    QSignalSpy status(&api, &StationsAPI::signal_statusText);
    QSignalSpy finished(&api, &StationsAPI::signal_Finished);
    api.searchShoutcast(text);
    QVERIFY(api.shoutcast());
    QCOMPARE(api.lastSearchText(), kept);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);

    QCOMPARE(searchText.size(), 0);
    // The 1 is the mode left by "c:Italy". A Shoutcast search reports its finish with that mode
    // and sends no signal_searchText.
    QCOMPARE(finished.at(0).at(0).toInt(), 1);
    QCOMPARE(api.mode(), 1);
    // Other status texts are accepted, but the last one must not be a "Searching" line. The empty
    // check comes first because last() must not be called on an empty list.
    QVERIFY(status.isEmpty() || !status.last().at(0).toString().startsWith(QStringLiteral("Searching")));
    QCOMPARE(env.service.hits(page), 1);
    QCOMPARE(env.service.requestsTo(page).last().field(field), value);
    QCOMPARE(resultNames(api), (QStringList{"Shout One", "Shout Two"}));
    QVERIFY(noBusyCursor());
}

// A network selects mode 3, while the rows without one expect the mode 2 of the search before. The
// term shown is the last non-empty field in column order: Germany, Bavaria, Rock gives "Rock", and
// Jazz with BBC gives "BBC".
void TestStationsApi::structuredSearches_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("genre");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("network");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("sent");

    // The search before is a genre search (mode 2).
    QTest::newRow("genre and network") << "" << "" << "Jazz" << "" << "BBC" << 3 << "BBC" << true;
    QTest::newRow("state only keeps the mode") << "" << "Bavaria" << "" << "" << "" << 2 << "Bavaria" << true;
    QTest::newRow("last non-empty text is shown") << "Germany" << "Bavaria" << "Rock" << "" << "" << 2 << "Rock"
                                                  << true;
    QTest::newRow("tags after genre") << "" << "" << "Rock" << "indie" << "" << 2 << "indie" << true;
    // Even the empty query is announced once, with an empty term and the mode unchanged; it just
    // sends no request.
    QTest::newRow("empty: nothing sent") << "" << "" << "" << "" << "" << 2 << "" << false;
}

void TestStationsApi::structuredSearches()
{
    QFETCH(QString, country);
    QFETCH(QString, state);
    QFETCH(QString, genre);
    QFETCH(QString, tags);
    QFETCH(QString, network);
    QFETCH(int, mode);
    QFETCH(QString, term);
    QFETCH(bool, sent);
    Environment env;
    QVERIFY(env.ok());

    StationsAPI api(nullptr);
    QSignalSpy finished(&api, &StationsAPI::signal_Finished);
    // This search puts the dispatcher into mode 2, which the rows rely on. Its finish is awaited
    // so that its request is already in the count taken next.
    api.search(QStringLiteral("genre:Swing"), false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    const int before = env.service.hits(FakeStationService::StationPage);

    SearchQuery query;
    query.country = country;
    query.countryState = state;
    query.genre = genre;
    query.tags = tags;
    query.network = network;
    QSignalSpy searchText(&api, &StationsAPI::signal_searchText);
    // The announcement is checked straight after the call for all rows, including the one that
    // sends nothing. The query is stored in that case too, as the checks of query() below show.
    api.searchQuery(query, true);
    QCOMPARE(searchText.size(), 1);
    QCOMPARE(searchText.at(0).at(0).toInt(), mode);
    QCOMPARE(searchText.at(0).at(1).toString(), term);
    QCOMPARE(api.mode(), mode);
    QCOMPARE(api.query().network, network);
    QCOMPARE(api.query().countryState, state);
    if (sent) {
        QVERIFY(env.service.waitForHits(FakeStationService::StationPage, before + 1, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
    } else {
        // A search sent after it is answered; it is the one request since.
        api.search(QStringLiteral("genre:Marker"), false);
        // The search word may travel in the request's sql or in one of its fields, so both are
        // looked at. Joining the field values lets one contains() cover them all, and the
        // separator cannot produce a false match because "Marker" has no bar in it.
        auto markerSent = [&env] {
            for (const auto &request : env.service.requestsTo(FakeStationService::StationPage)) {
                if (request.sql.contains(QStringLiteral("Marker"))
                    || QStringList(request.fields.values()).join(QLatin1Char('|')).contains(QStringLiteral("Marker")))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(markerSent(), 10000);
        // Silence cannot be waited for, so the marker's arrival ends the wait. If one request was
        // counted before, the total must now be 2; a request for the empty query would have made
        // it 3.
        QCOMPARE(env.service.hits(FakeStationService::StationPage), before + 1);
    }
    // In the empty case the marker's finish was not awaited, so its cursor may still be up at this
    // point. The check is therefore repeated until the cursor goes away.
    QTRY_VERIFY(noBusyCursor());
}

void TestStationsApi::mergedById()
{
    Environment env;
    QVERIFY(env.ok());
    // One reply holding a station twice, between two others.
    env.service.answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Jazz"),
                       FakeStationService::stationsReply({serviceStation("J1", "Jazz One"),
                                                          serviceStation("J2", "Jazz Two"),
                                                          serviceStation("J1", "Jazz One Again"),
                                                          serviceStation("J3", "Jazz Three")}));
    StationsAPI api(nullptr);
    QSignalSpy finished(&api, &StationsAPI::signal_Finished);
    api.search(QStringLiteral("Jazz"), true);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    // The first of an id wins, in arrival order.
    QCOMPARE(resultIds(api), (QStringList{"J1", "J2", "J3"}));

    // The window keeps its shared copy when the next search empties the list.
    QList<PresetPtr> kept;
    // This overload fills a list of shared pointers, so the presets stay alive for as long as the
    // list does.
    api.copyResults(kept);
    api.search(QStringLiteral("Nothing here"), true);
    // Read without running the event loop, so the old results must be gone as soon as search()
    // returns, not when the reply comes.
    QCOMPARE(api.resultCount(), 0);
    QCOMPARE(kept.size(), 3);
    // Index 1 is J2 because the second J1 was dropped; the list is J1, J2, J3.
    QCOMPARE(kept.at(1)->stationName(), QStringLiteral("Jazz Two"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
    QCOMPARE(api.resultCount(), 0);
}

void TestStationsApi::mergedAcrossSources()
{
    // Stations of both directories reported for one search share one list:
    // a Shoutcast station of an id the service gave before is dropped.
    StationsAPI api(nullptr);
    auto first = PresetPtr::create();
    first->setStationId(QStringLiteral("777"));
    first->setStationName(QStringLiteral("Service Seven"));
    // The slots are called directly, so neither a service nor a running search is needed to put
    // stations into the list.
    api.slot_presetFound(first);

    BASS::Station same;
    same.setStationID(QStringLiteral("777"));
    same.setName(QStringLiteral("Shoutcast Seven"));
    api.slot_shoutcastStationFound(&same);
    BASS::Station other;
    other.setStationID(QStringLiteral("778"));
    other.setName(QStringLiteral("Shoutcast Eight"));
    api.slot_shoutcastStationFound(&other);
    // A null station is ignored: the list still has just two entries at the end.
    api.slot_shoutcastStationFound(nullptr);

    auto again = PresetPtr::create();
    again->setStationId(QStringLiteral("778"));
    again->setStationName(QStringLiteral("Service Eight"));
    // The same rule in the other direction: 778 came from Shoutcast first, so the service's
    // station of that id is the one dropped and "Shoutcast Eight" stays.
    api.slot_presetFound(again);

    QCOMPARE(resultIds(api), (QStringList{"777", "778"}));
    QCOMPARE(resultNames(api), (QStringList{"Service Seven", "Shoutcast Eight"}));
}

// Shared rows for the tests that run once per transport. The enum value is stored as an int, which
// Qt Test can hold without a meta-type declaration, and each test casts it back.
void transports()
{
    QTest::addColumn<int>("transport");
    QTest::newRow("network manager") << int(Environment::NetworkManager);
    QTest::newRow("old http") << int(Environment::OldHttp);
}

void TestStationsApi::lateShoutcastReplyIsDropped_data()
{
    transports();
}

void TestStationsApi::lateShoutcastReplyIsDropped()
{
    QFETCH(int, transport);
    Environment env(false, Environment::Transport(transport));
    // The switch is program-wide and is set before the dispatcher is created; cleanup() restores
    // it.
    BASS::BaseRadioAPI::setUseNetworkManager(transport == Environment::NetworkManager);
    QVERIFY(env.ok());
    const int delayMs = 400;
    env.service.answer(FakeStationService::ShoutcastGenreSearch,
                       FakeStationService::delayed(FakeStationService::shoutcastReply(
                                                       {shoutcastStation("501", "Late Jazz")}),
                                                   delayMs));
    env.service.answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Rock"),
                       FakeStationService::stationsReply({serviceStation("R1", "Rock One")}));

    StationsAPI api(nullptr);
    QSignalSpy finished(&api, &StationsAPI::signal_Finished);
    QSignalSpy started(&api, &StationsAPI::signal_Started);
    api.searchShoutcast(QStringLiteral("sc:Jazz"));
    // The request must have reached the directory before the next search begins. Otherwise it
    // could be stopped before it was sent, and there would be no late reply to drop.
    QVERIFY(env.service.waitForHits(FakeStationService::ShoutcastGenreSearch, 1, 10000));
    // The user searches again before the directory has answered.
    api.search(QStringLiteral("Rock"), true);
    QCOMPARE(api.mode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(resultNames(api), QStringList{"Rock One"});

    // A later search whose reply the service holds back longer than the
    // directory's is the marker: when it has finished, the directory's reply
    // went out before it, and neither its station nor its finish reached a
    // search.
    env.service.answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Pop"),
                       FakeStationService::delayed(
                           FakeStationService::stationsReply({serviceStation("P1", "Pop One")}), delayMs + 200));
    // The directory's reply is due 400 ms after its request and this one 600 ms after a request
    // sent later, so the directory's is due first.
    api.search(QStringLiteral("Pop"), true);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
    QCOMPARE(resultNames(api), QStringList{"Pop One"});
    // Events still queued are delivered before the second look, so a station or finish that was
    // waiting in the queue would show up in the checks that follow.
    QVERIFY(handleQueuedEvents(&api));
    QCOMPARE(finished.size(), 2);
    QCOMPARE(resultNames(api), QStringList{"Pop One"});
    QCOMPARE(api.busyCursorCount(), 0);
    QVERIFY(noBusyCursor());
}

void TestStationsApi::staleFinishEndsNothing()
{
    // The finish of a request the dispatcher saw start for an earlier
    // search, arriving after the next search began, is not this search's.
    Environment env;
    QVERIFY(env.ok());
    // A request that is left hanging is certain to be still open when the second search begins.
    env.service.answer(FakeStationService::ShoutcastGenreSearch, FakeStationService::hang());
    StationsAPI api(nullptr);
    QSignalSpy finished(&api, &StationsAPI::signal_Finished);
    QSignalSpy started(&api, &StationsAPI::signal_Started);
    api.searchShoutcast(QStringLiteral("sc:Jazz"));
    QCOMPARE(started.size(), 1);
    QCOMPARE(api.busyCursorCount(), 1);
    QVERIFY(!noBusyCursor());
    // A new client gives its first request the id 1, and the check below confirms that the number
    // is in use.
    const int oldId = 1;
    QVERIFY(api.shoutcast()->hasRequest(oldId));

    env.service.answer(FakeStationService::StationPage, FakeStationService::hang());
    api.search(QStringLiteral("Blues"), true);
    // The earlier request was stopped with its cursor; its end came quietly
    // and the new search holds the one cursor left.
    QVERIFY(!api.shoutcast()->hasRequest(oldId) || api.shoutcast()->findRequest(oldId)->isStopped());
    QCOMPARE(finished.size(), 0);
    // One, not two: the cursor of the stopped Shoutcast request was given back and the new search
    // put up its own.
    QCOMPARE(api.busyCursorCount(), 1);
    api.cancel();
    QCOMPARE(api.busyCursorCount(), 0);
    QVERIFY(noBusyCursor());
}

void TestStationsApi::noCursorLeftWithEqualIds_data()
{
    QTest::addColumn<bool>("shoutcastFirst");
    QTest::newRow("Shoutcast hangs, then the service answers") << true;
    QTest::newRow("the service hangs, then Shoutcast answers") << false;
}

// The first request hangs in one client while the second is answered in the other, and both have
// the id 1. Ending the second must not leave the cursor of the first behind, in whichever order
// the two clients are used.
void TestStationsApi::noCursorLeftWithEqualIds()
{
    QFETCH(bool, shoutcastFirst);
    Environment env;
    QVERIFY(env.ok());
    // Both clients number their requests from 1.
    if (shoutcastFirst) {
        env.service.answer(FakeStationService::ShoutcastGenreSearch, FakeStationService::hang());
        env.service.answer(FakeStationService::StationPage,
                           FakeStationService::stationsReply({serviceStation("E1", "Equal One")}));
    } else {
        env.service.answer(FakeStationService::StationPage, FakeStationService::hang());
        env.service.answer(FakeStationService::ShoutcastGenreSearch,
                           FakeStationService::shoutcastReply({shoutcastStation("601", "Equal Shout")}));
    }
    StationsAPI api(nullptr);
    QSignalSpy finished(&api, &StationsAPI::signal_Finished);
    if (shoutcastFirst) {
        api.searchShoutcast(QStringLiteral("sc:Jazz"));
        QVERIFY(api.shoutcast()->hasRequest(1));
        api.search(QStringLiteral("Equal"), true);
        QVERIFY(api.api().hasRequest(1));
    } else {
        api.search(QStringLiteral("Equal"), true);
        QVERIFY(api.api().hasRequest(1));
        api.searchShoutcast(QStringLiteral("sc:Jazz"));
        QVERIFY(api.shoutcast()->hasRequest(1));
    }
    // One finish and one result are expected, both from the search that was answered; the hanging
    // one it replaced adds neither.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(api.resultCount(), 1);
    QCOMPARE(api.busyCursorCount(), 0);
    QVERIFY(noBusyCursor());
}

void TestStationsApi::cancelTakesTheCursorDown_data()
{
    transports();
}

void TestStationsApi::cancelTakesTheCursorDown()
{
    QFETCH(int, transport);
    Environment env(false, Environment::Transport(transport));
    BASS::BaseRadioAPI::setUseNetworkManager(transport == Environment::NetworkManager);
    QVERIFY(env.ok());
    env.service.answer(FakeStationService::StationPage, FakeStationService::hang());
    // Declared before the dispatcher, so it is destroyed after it and covers the dispatcher's
    // whole life.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    StationsAPI api(nullptr);
    api.search(QStringLiteral("Hanging"), true);
    // Makes sure that cancel() meets a request already under way at the service.
    QVERIFY(env.service.waitForHits(FakeStationService::StationPage, 1, 10000));
    QCOMPARE(api.busyCursorCount(), 1);
    QVERIFY(!noBusyCursor());
    api.cancel();
    // Checked with no event loop run in between, so the cursor must be down by the time cancel()
    // returns.
    QCOMPARE(api.busyCursorCount(), 0);
    QVERIFY(noBusyCursor());
    // A stopped request shows nothing.
    QCOMPARE(boxes.count(), 0);
}

void TestStationsApi::networkErrorIsShown()
{
    Environment env;
    QVERIFY(env.ok());
    // The connection drops in the middle of the reply.
    FakeStationService::Reply cut = FakeStationService::stationsReply({serviceStation("B1", "Broken One")});
    // The connection closes after ten bytes of the body, which is too few for the station list, so
    // the client gets a broken reply and not an empty one.
    cut.closeAfterBodyBytes = 10;
    env.service.answer(FakeStationService::StationPage, cut);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    StationsAPI api(nullptr);
    QSignalSpy finished(&api, &StationsAPI::signal_Finished);
    api.search(QStringLiteral("Broken"), true);
    // A failed search must still send its finish, exactly once, and show exactly one box. The
    // wording of the box is left open; it just must not be empty.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Information);
    QVERIFY(!boxes.last().text.isEmpty());
    QVERIFY(noBusyCursor());
}

// An empty "shown" stands for no status signal at all and an untouched statusText().
void TestStationsApi::progress_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero changes nothing") << 0 << "";
    QTest::newRow("negative changes nothing") << -1 << "";
    QTest::newRow("half") << 50 << "Downloading: 50%";
    QTest::newRow("done") << 100 << "Downloading: 100%";
}

void TestStationsApi::progress()
{
    QFETCH(int, percent);
    QFETCH(QString, shown);
    StationsAPI api(nullptr);
    QSignalSpy status(&api, &StationsAPI::signal_statusText);
    // The byte counts stay at 500 of 1000 in all rows while the percentage changes. The last row
    // expects "100%", so the text must come from the third argument and not be worked out from the
    // counts.
    api.slot_APIProgress(500, 1000, percent);
    if (shown.isEmpty()) {
        QCOMPARE(status.size(), 0);
        QCOMPARE(api.statusText(), QString());
    } else {
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toString(), shown);
        QCOMPARE(api.statusText(), shown);
    }
}

// Supplies main() with the application object that the cursor checks need. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestStationsApi)
#include "tst_stationsapi.moc"
