// The station service client's core: what construction sets, the page
// bases, the hand-off of every parsed station as the one shared preset of
// its id, the synchronous-step flag, the failure test of the built-in
// request, and the client's own HTTP member.
#include "fakemainwindow.h"
#include "fakestationservice.h"
#include "settingsfixture.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"
#include "webserviceconfig.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeStationService;

namespace {

// Loads the client's working record so that emitPreset() can hand it on. It clears the record
// first, because a station kept for the caller would otherwise still be in there with its streams.
// The stream's id and address are derived from the station id: "fav-7" gives the stream "fav-7-s".
// An empty id still yields a stream, but a station without an id.
void fillStation(BASS::Station &station, const QString &id, const QString &name)
{
    station.clear();
    station.setStationID(id);
    station.setName(name);
    BASS::StationStream stream;
    stream.setStreamID(id + QStringLiteral("-s"));
    stream.setUrl(QStringLiteral("http://127.0.0.1:9/") + id);
    station.addStream(stream, true);
}

// What the client handed on, in order: "preset:<id>" or "station:<id>".
struct HandOffLog
{
    // Both signals write into one list, so a test can compare their order as well as their
    // content. The lambdas hold a pointer to this log, so it must stay in place for as long as the
    // client can emit.
    explicit HandOffLog(LumetraAPI &client)
    {
        QObject::connect(&client, &LumetraAPI::signal_presetFound, &client, [this](const PresetPtr &preset) {
            events << QStringLiteral("preset:") + preset->stationId();
            presets << preset;
        });
        QObject::connect(&client, &BASS::BaseRadioAPI::signal_stationFound, &client,
                         [this](const BASS::Station *station) {
                             // The values are copied while the signal runs, because the client
                             // empties its record after handing a station on.
                             events << QStringLiteral("station:") + station->stationID();
                             external << station->isExternal();
                             favourite << station->isFavorite();
                         });
    }
    QStringList events;
    // Holds shared pointers, so the tests can still compare the objects themselves after the
    // hand-off.
    QList<PresetPtr> presets;
    QList<bool> external;
    QList<bool> favourite;
};

} // namespace

// Much of what is tested here lives outside the client object: settings, service configuration,
// user account and favourites index. init() and cleanup() therefore run around each test and each
// data row.
class TestLumetraApiCore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void constructionSetsTheMembers_data();
    void constructionSetsTheMembers();
    void pageBases_data();
    void pageBases();
    void defaultGenres();
    void favouriteArrivesAsTheFavouritesOwnObject();
    void newStationEntersTheIndex();
    void suppressKeepsTheFirstStationForTheCaller();
    void skipDropsTheStation();
    void externalMarksEveryStation();
    void stationsWithoutIdAreNotMerged();
    void synchronousStepFlag();
    void failureOfTheBuiltInRequest_data();
    void failureOfTheBuiltInRequest();
    void signedIn();
    void httpMemberRepliesComeBackUnparsed();
    void parseTextKeepsTheStationForTheCaller();
    void finishedRepliesAreStoredByKind_data();
    void finishedRepliesAreStoredByKind();

private:
    std::unique_ptr<SettingsFixture> m_settings;
    // Copy of the global configuration, taken in init() before a test changes it and written back
    // in cleanup().
    BASS::WebServiceConfig m_savedConfig;
};

void TestLumetraApiCore::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    m_savedConfig = BASS::WebServiceConfig::global();
    // Hand-offs look up stations by id in this index, so it is installed before a test makes its
    // client.
    installFavoriteIndex();
}

// Undoes the global changes even after a failed check, which leaves only the test function itself
// early. Setting an empty user is what lets the next test start signed out.
void TestLumetraApiCore::cleanup()
{
    BASS::WebServiceConfig::global() = m_savedConfig;
    BASS::BaseRadioAPI::setUserAccount(UserInfo());
    m_settings.reset();
}

void TestLumetraApiCore::constructionSetsTheMembers_data()
{
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<bool>("oldNetwork");
    QTest::newRow("defaults") << false << false;
    QTest::newRow("show all, old transport") << true << true;
}

void TestLumetraApiCore::constructionSetsTheMembers()
{
    QFETCH(bool, showAll);
    QFETCH(bool, oldNetwork);
    // The settings and the service address must be in place before the client is made, since its
    // construction takes keepAll, the transport and the form host from them.
    AppSettings::instance().SetShowAllStations(showAll);
    AppSettings::instance().SetUseOldNetworkManager(oldNetwork);
    BASS::WebServiceConfig::global().stationServiceUrl = QStringLiteral("http://service.example:8080/");

    LumetraAPI client;
    QCOMPARE(client.maxStations(), 5000);
    QCOMPARE(client.newStationsDays(), 7);
    QCOMPARE(client.keepAll(), showAll);
    QVERIFY(!client.isSkipNext());
    QVERIFY(!client.isSuppressNext());
    QVERIFY(!client.isExternal());
    QVERIFY(!client.isSyncStep());
    QVERIFY(client.parseWhileReceiving());
    // The transport choice is static, so it holds for all clients, and it is the inverse of the
    // setting: "old" true means no network manager.
    QCOMPARE(BASS::BaseRadioAPI::useNetworkManager(), !oldNetwork);
    // Only the host name is taken from the service address; the scheme, port 8080 and the slash
    // are left out.
    QCOMPARE(BASS::BaseRadioAPI::formRequestHost(), QStringLiteral("service.example"));
    QCOMPARE(QString::fromLatin1(client.metaObject()->className()), QStringLiteral("LumetraAPI"));
    QVERIFY(client.inherits("LumetraAPI"));

    // The transport follows the setting when asked again.
    AppSettings::instance().SetUseOldNetworkManager(!oldNetwork);
    LumetraAPI::applyNetworkSetting();
    QCOMPARE(BASS::BaseRadioAPI::useNetworkManager(), oldNetwork);
}

void TestLumetraApiCore::pageBases_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("images");
    QTest::addColumn<QString>("logo");
    QTest::newRow("with slash") << "http://svc.example/" << "http://svc.example/" << "http://svc.example/images/"
                                << "http://svc.example/images/logos/4711.jpg";
    // The missing final slash is added after the path, while port and path are kept. Without it,
    // "images/" would run into "radio".
    QTest::newRow("without slash") << "https://svc.example:8443/radio" << "https://svc.example:8443/radio/"
                                   << "https://svc.example:8443/radio/images/"
                                   << "https://svc.example:8443/radio/images/logos/4711.jpg";
    // With no service configured the bases stay empty. A bare "images/" would pass for a relative
    // address.
    QTest::newRow("unset") << "" << "" << "" << "";
}

void TestLumetraApiCore::pageBases()
{
    QFETCH(QString, configured);
    QFETCH(QString, site);
    QFETCH(QString, images);
    QFETCH(QString, logo);
    BASS::WebServiceConfig::global().stationServiceUrl = configured;
    QCOMPARE(LumetraAPI::siteBase(), site);
    QCOMPARE(LumetraAPI::imagesBase(), images);
    QCOMPARE(LumetraAPI::stationLogoUrl(QStringLiteral("4711")), logo);
    // Asked a second time on purpose: the first call must leave nothing behind that changes the
    // answer.
    QCOMPARE(LumetraAPI::stationLogoUrl(QStringLiteral("4711")), logo);
    // A station without an id has no logo address, even when a service is configured; a name made
    // of ".jpg" alone must not come out.
    QCOMPARE(LumetraAPI::stationLogoUrl(QString()), QString());
}

void TestLumetraApiCore::defaultGenres()
{
    // One entry is there beforehand to show that the genres are appended and the list is not
    // replaced: 1 kept + 25 defaults = 26.
    QStringList genres{QStringLiteral("kept")};
    LumetraAPI::defaultGenres(genres);
    const QStringList expected{
        "kept",      "50s",         "60s",       "70s",          "80s",      "90s",    "Bollywood",
        "Blues",     "Celtic",      "Chill",     "Christmas",    "Classic Rock", "Classical", "Country",
        "Dance",     "Easy Listening", "Electronic", "Folk",       "Jazz",     "Latin",  "Oldies",
        "Reggae",    "Rock",        "Smooth Jazz", "Soundtracks", "Trance"};
    QCOMPARE(genres.size(), 26);
    QCOMPARE(genres, expected);
}

// emitPreset() finds the registered favourite by its id, writes the new data into it and hands on
// that same object. Whoever already holds the favourite thus sees the new name and address without
// being told.
void TestLumetraApiCore::favouriteArrivesAsTheFavouritesOwnObject()
{
    PresetPtr favourite = PresetPtr::create();
    favourite->setStationId(QStringLiteral("fav-7"));
    favourite->setStationName(QStringLiteral("Old name"));
    registerFavoriteStation(favourite);

    LumetraAPI client;
    HandOffLog log(client);
    fillStation(client.station(), QStringLiteral("fav-7"), QStringLiteral("Radio France"));
    client.emitPreset();

    // The order is part of the contract: the shared preset goes out first, then the plain station.
    QCOMPARE(log.events, QStringList({"preset:fav-7", "station:fav-7"}));
    // Compares the addresses of the objects, not their content. An equal copy would leave the
    // favourite itself out of date.
    QCOMPARE(log.presets.first().data(), favourite.data());
    QCOMPARE(favourite->stationName(), QStringLiteral("Radio France"));
    QCOMPARE(favourite->currentUrl(), QStringLiteral("http://127.0.0.1:9/fav-7"));
    // The record is emptied for the next station.
    QVERIFY(client.station().stationID().isEmpty());
    // Emptying the record does not reset the count of stations handed on.
    QCOMPARE(client.stationCount(), 1);
}

void TestLumetraApiCore::newStationEntersTheIndex()
{
    LumetraAPI first;
    HandOffLog firstLog(first);
    fillStation(first.station(), QStringLiteral("new-1"), QStringLiteral("Antenne"));
    first.emitPreset();
    QCOMPARE(firstLog.presets.size(), 1);
    // The test never registers this station, so finding it here shows that emitPreset() entered it
    // in the index.
    const PresetPtr shared = findFavoriteStation(QStringLiteral("new-1"));
    QVERIFY(shared);
    QCOMPARE(shared.data(), firstLog.presets.first().data());

    // A second client hands the same station on as the same object.
    LumetraAPI second;
    HandOffLog secondLog(second);
    fillStation(second.station(), QStringLiteral("new-1"), QStringLiteral("Antenne 2"));
    second.emitPreset();
    QCOMPARE(secondLog.presets.first().data(), shared.data());
    // The later hand-off wins: the object the first client gave out as "Antenne" now reads
    // "Antenne 2" for all its holders.
    QCOMPARE(shared->stationName(), QStringLiteral("Antenne 2"));
}

void TestLumetraApiCore::suppressKeepsTheFirstStationForTheCaller()
{
    LumetraAPI client;
    HandOffLog log(client);
    // Works for one station only. The next emitPreset() clears the flag, sends no signal, leaves
    // the index alone and keeps the record filled so that the caller can read it.
    client.setSuppressNext(true);
    fillStation(client.station(), QStringLiteral("sup-1"), QStringLiteral("One"));
    client.emitPreset();
    QVERIFY(!client.isSuppressNext());
    QCOMPARE(client.station().stationID(), QStringLiteral("sup-1"));
    QVERIFY(!findFavoriteStation(QStringLiteral("sup-1")));
    fillStation(client.station(), QStringLiteral("sup-2"), QStringLiteral("Two"));
    client.emitPreset();
    fillStation(client.station(), QStringLiteral("sup-3"), QStringLiteral("Three"));
    client.emitPreset();
    // The flag was not set again, so the second and third stations go out as usual and only sup-1
    // is absent from the log.
    QCOMPARE(log.events, QStringList({"preset:sup-2", "station:sup-2", "preset:sup-3", "station:sup-3"}));
}

void TestLumetraApiCore::skipDropsTheStation()
{
    LumetraAPI client;
    HandOffLog log(client);
    // Also works for one station only, but unlike suppressing, it empties the record, so nothing
    // is left for the caller to read.
    client.setSkipNext(true);
    fillStation(client.station(), QStringLiteral("skip-1"), QStringLiteral("Dropped"));
    client.emitPreset();
    QVERIFY(!client.isSkipNext());
    QVERIFY(client.station().stationID().isEmpty());
    QVERIFY(!findFavoriteStation(QStringLiteral("skip-1")));
    fillStation(client.station(), QStringLiteral("skip-2"), QStringLiteral("Kept"));
    client.emitPreset();
    QCOMPARE(log.events, QStringList({"preset:skip-2", "station:skip-2"}));
    // Two records were passed to emitPreset(), but the dropped one is not counted.
    QCOMPARE(client.stationCount(), 1);
}

void TestLumetraApiCore::externalMarksEveryStation()
{
    LumetraAPI client;
    HandOffLog log(client);
    // The mark in force at the moment of the hand-off is what counts, and this test switches it
    // off by hand before the second station. An external station is marked as a favourite too,
    // both in the station record and in the preset.
    client.setExternal(true);
    fillStation(client.station(), QStringLiteral("ext-1"), QStringLiteral("Imported"));
    client.emitPreset();
    client.setExternal(false);
    fillStation(client.station(), QStringLiteral("ext-2"), QStringLiteral("Plain"));
    client.emitPreset();
    QCOMPARE(log.external, QList<bool>({true, false}));
    QCOMPARE(log.favourite, QList<bool>({true, false}));
    QVERIFY(log.presets.at(0)->isExternal());
    QVERIFY(log.presets.at(0)->isFavorite());
    QVERIFY(!log.presets.at(1)->isExternal());
}

void TestLumetraApiCore::stationsWithoutIdAreNotMerged()
{
    LumetraAPI client;
    HandOffLog log(client);
    // The size is remembered instead of expecting zero, because the index may already hold
    // entries.
    const int before = favoriteIndexSize();
    fillStation(client.station(), QString(), QStringLiteral("First without id"));
    client.emitPreset();
    fillStation(client.station(), QString(), QStringLiteral("Second without id"));
    client.emitPreset();
    QCOMPARE(log.presets.size(), 2);
    // With no id there is nothing to match on, so each hand-off makes its own object. If the empty
    // id were used as a key, the second station would overwrite the first one's name, and the
    // index would grow by an entry.
    QVERIFY(log.presets.at(0).data() != log.presets.at(1).data());
    QCOMPARE(log.presets.at(0)->stationName(), QStringLiteral("First without id"));
    QCOMPARE(favoriteIndexSize(), before);
}

void TestLumetraApiCore::synchronousStepFlag()
{
    // The window has to exist before the first notification, because it counts them for the check
    // at the end.
    TestSupport::FakeMainWindow window;
    LumetraAPI client;
    QSignalSpy finished(&client, &BASS::BaseRadioAPI::signal_requestFinished);
    QVERIFY(!client.isEditRequest());

    // A synchronous step that finished sets the flag; the next start or end
    // of any request clears it.
    client.notifyRequestFinished(LumetraAPI::SyncStepId, false);
    QVERIFY(client.isSyncStep());
    QVERIFY(client.isEditRequest());
    QCOMPARE(finished.count(), 1);
    // The start of an ordinary request is enough to clear the flag; it need not finish.
    client.notifyRequestStarted(7);
    QVERIFY(!client.isEditRequest());
    // The flag is set whatever the second argument says: it was false above and is true here.
    client.notifyRequestFinished(LumetraAPI::SyncStepId, true);
    QVERIFY(client.isEditRequest());
    client.notifyRequestFinished(8, false);
    QVERIFY(!client.isSyncStep());

    // The built-in request with the synchronous id counts as well.
    client.request().setId(LumetraAPI::SyncStepId);
    // The flag was cleared just before, so only the id of the built-in request can make this true.
    // Either source is enough by itself.
    QVERIFY(client.isEditRequest());
    client.request().setId(0);

    // The window hears of every start and end.
    QCOMPARE(window.count("onServiceRequestStarted"), 1);
    // Request 7 gave the one start. The three ends are the synchronous step twice and request 8;
    // setting the id by hand reports nothing to the window.
    QCOMPARE(window.count("onServiceRequestFinished"), 3);
}

void TestLumetraApiCore::failureOfTheBuiltInRequest_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("failed");
    // Success is the exact value 1. A check for "not zero" would wrongly let the next row, with 2,
    // pass.
    QTest::newRow("ok") << 1 << false;
    QTest::newRow("another answer") << 2 << true;
    QTest::newRow("no status: empty, failed or cut-off reply") << 0 << true;
}

void TestLumetraApiCore::failureOfTheBuiltInRequest()
{
    QFETCH(int, status);
    QFETCH(bool, failed);
    LumetraAPI client;
    client.request().setResultCode(status);
    QCOMPARE(client.lastRequestFailed(), failed);
}

void TestLumetraApiCore::signedIn()
{
    QVERIFY(!LumetraAPI::signedIn());
    UserInfo user;
    user.userId = QStringLiteral("17");
    BASS::BaseRadioAPI::setUserAccount(user);
    // The user id alone does not count as signed in; the name is needed as well. The password
    // stays unset throughout and does not stand in the way.
    QVERIFY(!LumetraAPI::signedIn());
    user.userName = QStringLiteral("anna");
    BASS::BaseRadioAPI::setUserAccount(user);
    QVERIFY(LumetraAPI::signedIn());
}

void TestLumetraApiCore::httpMemberRepliesComeBackUnparsed()
{
    FakeStationService service;
    QVERIFY(service.listen());
    service.answer(FakeStationService::TuneInTune, FakeStationService::Reply::text(200, "{\"body\":[]}"));
    LumetraAPI client;
    QList<int> ids;
    QList<QByteArray> bodies;
    // The id and the data are copied out inside the handler, so the checks below do not depend on
    // how long the info object lives.
    connect(&client, &LumetraAPI::signal_httpReady, this, [&](const QT_EXT::QHttpExt::httpInfo *info) {
        QVERIFY(info);
        ids << info->id;
        bodies << info->data;
    });
    const int id = client.getUrl(service.pageUrl(FakeStationService::TuneInTune, QStringLiteral("StationId=5")));
    QVERIFY(id > 0);
    // The answer comes through the event loop, which QTRY_COMPARE keeps running until the signal
    // has arrived or its time is up.
    QTRY_COMPARE(ids.size(), 1);
    QCOMPARE(ids.first(), id);
    QCOMPARE(bodies.first(), QByteArray("{\"body\":[]}"));
    // A page that fails is reported the same way, without a message box.
    const int missing = client.getUrl(service.pageUrl("nothing-here"));
    QTRY_COMPARE(ids.size(), 2);
    // The second signal carries the second id, so a caller can match a failed page to its request.
    QCOMPARE(ids.last(), missing);
}

namespace {

// Makes stations numbered from 1: the prefix "sql-" with a count of 5 gives sql-1 to sql-5. Lists
// used in one test need different prefixes, because equal ids would be merged into one shared
// preset.
QList<FakeStationService::Station> someStations(const QString &prefix, int count)
{
    QList<FakeStationService::Station> out;
    for (int i = 1; i <= count; ++i) {
        FakeStationService::Station station;
        station.id = prefix + QString::number(i);
        station.name = QStringLiteral("Station %1 with a long enough name").arg(i);
        station.country = QStringLiteral("France");
        station.comment = QStringLiteral("A comment that makes the reply longer than a short one.");
        station.streams << FakeStationService::Stream{station.id + QStringLiteral("-s"),
                                                      QStringLiteral("http://127.0.0.1:9/") + station.id};
        out << station;
    }
    return out;
}

// Finds the cache folder by asking for the path of a made-up file name and dropping the name; that
// file need not exist. A folder that is not there gives an empty list.
QStringList cacheFiles()
{
    const QDir cache(QFileInfo(AppSettings::instance().GetCacheFilePath(QStringLiteral("x"))).absolutePath());
    return cache.entryList(QDir::Files);
}

} // namespace

void TestLumetraApiCore::parseTextKeepsTheStationForTheCaller()
{
    LumetraAPI client;
    HandOffLog log(client);
    FakeStationService::Station one = someStations(QStringLiteral("text-"), 1).first();
    one.name = QStringLiteral("Radio France");
    // The text is parsed before the call returns, so the results can be checked at once. The
    // outcome matches setSuppressNext(): no signal, no index entry, and the station left in the
    // record with the flag cleared again.
    client.parseText(QString::fromUtf8(FakeStationService::stationsXml({one})));
    QVERIFY(log.events.isEmpty());
    QCOMPARE(client.station().stationID(), QStringLiteral("text-1"));
    QCOMPARE(client.station().name(), QStringLiteral("Radio France"));
    QVERIFY(!client.isSuppressNext());
    QVERIFY(!findFavoriteStation(QStringLiteral("text-1")));
}

void TestLumetraApiCore::finishedRepliesAreStoredByKind_data()
{
    // Crosses both transports with plain HTTP and HTTPS, so storing is shown not to depend on the
    // road a reply took.
    QTest::addColumn<bool>("oldTransport");
    QTest::addColumn<bool>("tls");
    QTest::newRow("network manager") << false << false;
    QTest::newRow("own HTTP road") << true << false;
    QTest::newRow("network manager, HTTPS") << false << true;
    QTest::newRow("own HTTP road, HTTPS") << true << true;
}

void TestLumetraApiCore::finishedRepliesAreStoredByKind()
{
    QFETCH(bool, oldTransport);
    QFETCH(bool, tls);
    // Set before the client is made, because construction picks the transport from this setting.
    AppSettings::instance().SetUseOldNetworkManager(oldTransport);
    FakeStationService service;
    if (tls) {
        QString why;
        QVERIFY2(TestSupport::FakeHttpServer::ensureCertificate(&why), qPrintable(why));
        QVERIFY(service.listenTls());
        // This list is static and would outlast the test, hence the guard below that empties it.
        QT_EXT::QHttpExt::caCertificates() = {TestSupport::FakeHttpServer::certificate()};
    } else {
        QVERIFY(service.listen());
    }
    // Empties the certificate list on every way out, also when a failed check returns early, so
    // the next row does not inherit it. It is declared before the client and so is destroyed after
    // it, which keeps the list in place for the client's whole life.
    struct Trust
    {
        ~Trust() { QT_EXT::QHttpExt::caCertificates().clear(); }
    } trust;
    service.applyTo(BASS::WebServiceConfig::global());
    // Both lists come from the same page and are told apart by the field that is present: sql or
    // new_stations. The prefixes keep their ids distinct.
    service.answer(FakeStationService::StationPage, FakeStationService::whenHasField(QStringLiteral("sql")),
                   FakeStationService::stationsReply(someStations(QStringLiteral("sql-"), 5)));
    service.answer(FakeStationService::StationPage, FakeStationService::whenHasField(QStringLiteral("new_stations")),
                   FakeStationService::stationsReply(someStations(QStringLiteral("new-"), 5)));
    LumetraAPI client;
    HandOffLog log(client);
    QSignalSpy finished(&client, &BASS::BaseRadioAPI::signal_requestFinished);

    // A new-stations list is read but never kept.
    const int fresh = client.requestNewStations(7);
    QVERIFY(fresh > 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.first().at(0).toInt(), fresh);
    // The five stations have all been handed on by the time the end of the request is signalled.
    QCOMPARE(log.presets.size(), 5);
    QVERIFY2(cacheFiles().isEmpty(), qPrintable(cacheFiles().join(", ")));

    // A station list asked by SQL is kept under its key.
    const int listed = client.requestBySql(QStringLiteral("SELECT 1"), true);
    QVERIFY(listed > 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    // The log runs on across both requests: 5 new stations + 5 from the SQL list = 10.
    QCOMPARE(log.presets.size(), 10);
    // Since the folder was empty after the first request, the single file must come from the SQL
    // list.
    QCOMPARE(cacheFiles().size(), 1);
    QVERIFY(cacheFiles().first().startsWith(QLatin1String("stations_")));
    // Nothing was refused, so the suffix and the SQL key the client computed passed the service's
    // own check.
    QCOMPARE(service.refused(), 0);

    // A synchronous step that finishes writes nothing more.
    client.notifyRequestFinished(LumetraAPI::SyncStepId, false);
    QCOMPARE(cacheFiles().size(), 1);
}

QTEST_MAIN(TestLumetraApiCore)
#include "tst_lumetraapicore.moc"
