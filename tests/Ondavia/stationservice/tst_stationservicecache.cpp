// The station service client's cache files, seen from the requests: what a
// fresh file saves (the fake service counts every request that reaches
// it), when a file is too old, damaged or not to be used, which texts share
// a file, which replies are never kept, and where the files lie.
#include "environment.h"
#include "fakestationservice.h"
#include "settingsfixture.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"
#include "useraccount.h"
#include "webserviceconfig.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using TestSupport::FakeStationService;

namespace {

// A station list long enough to be kept, naming what it answers.
FakeStationService::Reply listFor(const QString &answer)
{
    // Each name carries the text that was asked for: "g:Jazz" gives "g:Jazz station 0" to "g:Jazz
    // station 5". A list read back from the wrong cache file therefore shows itself by its names.
    // Six entries matter too, since a reply that is too short is not kept.
    QList<FakeStationService::Station> stations;
    for (int i = 0; i < 6; ++i) {
        FakeStationService::Station s;
        s.id = QStringLiteral("%1-%2").arg(answer).arg(i);
        s.name = answer + QStringLiteral(" station ") + QString::number(i);
        s.genre = QStringLiteral("Jazz");
        s.country = QStringLiteral("France");
        s.website = QStringLiteral("http://radio.example/") + QString::number(i);
        s.streams << FakeStationService::Stream{QString(), QStringLiteral("http://radio.example/live/%1").arg(i)};
        stations << s;
    }
    return FakeStationService::stationsReply(stations);
}

// Collects the names a client reports, in the order of its signals, whether the reply came from
// the service or from a file. Tests clear a list between two requests, so that what follows
// belongs to the second one.
struct Names
{
    explicit Names(LumetraAPI &client)
    {
        QObject::connect(&client, &BASS::BaseRadioAPI::signal_stationFound, &client,
                         [this](const BASS::Station *s) { stations << s->name(); });
        QObject::connect(&client, &BASS::BaseRadioAPI::signal_genreFound, &client,
                         [this](const BASS::Genre *g) { genres << g->name(); });
        QObject::connect(&client, &BASS::BaseRadioAPI::signal_networkFound, &client,
                         [this](const BASS::Network *n) { networks << n->name(); });
    }
    QStringList stations;
    QStringList genres;
    QStringList networks;
};

} // namespace

// The test runner calls init() and cleanup() around each test function and each of its data rows,
// so a row starts with a new settings fixture, a new service and a fixed clock. Two signs tell a
// cached answer from a fetched one: the request returns the id 100, and the service's hit count
// stays where it was.
class TestStationServiceCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stationListsAreKeptForSevenDays_data();
    void stationListsAreKeptForSevenDays();
    void damagedFilesAreFetchedAgain_data();
    void damagedFilesAreFetchedAgain();
    void administratorsGetNoStationListFromTheCache();
    void everyTextHasItsOwnFile_data();
    void everyTextHasItsOwnFile();
    void repliesThatAreNotKept_data();
    void repliesThatAreNotKept();
    void eachReplyKeptUnderItsOwnRequest();
    void directoryListsOfAnyAge();
    void programFolderIsReadWhenTheCacheHasNoFile();
    void repliesLieInTheUserCacheFolder();

private:
    // Runs a request to its end; the id it returned.
    int finish(LumetraAPI &client, const std::function<int()> &request);
    // Plain files in the cache folder, sorted by name. A folder that does not exist gives an empty
    // list, so "nothing was kept" holds whether or not the folder was created.
    QStringList cacheFiles() const;
    QString cacheFolder() const { return m_settings->settings().GetCacheFolder(); }

    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    std::unique_ptr<QT_EXT::ScopedClock> m_clock;
    // A copy of the process-wide configuration as it was before the fake service's addresses went
    // in; cleanup() writes it back.
    BASS::WebServiceConfig m_savedConfig;
};

// The order counts. The configuration is copied before applyTo() changes it, or cleanup() would
// restore the addresses of a service that is gone. The service listens before applyTo(). If the
// check on listen() fails, the test function itself is not run.
void TestStationServiceCache::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    m_savedConfig = BASS::WebServiceConfig::global();
    installFavoriteIndex();
    m_service = std::make_unique<FakeStationService>();
    QVERIFY(m_service->listen());
    m_service->applyTo(BASS::WebServiceConfig::global());
    // The answer for any station page request that a test does not answer itself. An answer a test
    // adds later takes precedence over it, as the genre list for "sql" requests does in several
    // tests.
    m_service->answer(FakeStationService::StationPage, FakeStationService::Condition(),
                      [](const FakeStationService::ServiceRequest &r) {
                          // Echoes the question into the station names: the SQL text if the
                          // request has one, else the search text. The checks on names rely on
                          // this.
                          return listFor(r.has(QStringLiteral("sql")) ? r.sql : r.field(QStringLiteral("search")));
                      });
    // Noon, so that whole days back never straddle a midnight.
    m_clock = std::make_unique<QT_EXT::ScopedClock>(QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
}

// Undoes init() so that nothing global reaches the next test. The configuration and the user
// account belong to the process rather than to a client, so ending the clients would not reset
// them. The settings fixture was made first and goes last.
void TestStationServiceCache::cleanup()
{
    m_clock.reset();
    m_service.reset();
    BASS::WebServiceConfig::global() = m_savedConfig;
    BASS::BaseRadioAPI::setUserAccount(UserInfo());
    m_settings.reset();
}

// Returns 0 if the request was not started and -1 if no end came within ten seconds, so a check
// for "> 0" catches both. It takes the first end signal without comparing ids; use it with one
// request at a time on a client.
int TestStationServiceCache::finish(LumetraAPI &client, const std::function<int()> &request)
{
    // The spy must exist before the request is made, because the end may be signalled while
    // request() is still running.
    QSignalSpy finished(&client, &BASS::BaseRadioAPI::signal_requestFinished);
    const int id = request();
    if (id == 0)
        return 0;
    // wait() returns true only for a signal that arrives after it is called. Without the isEmpty()
    // test, a request that had already ended would cost the full ten seconds and count as failed.
    if (finished.isEmpty() && !finished.wait(10000))
        return -1;
    return id;
}

QStringList TestStationServiceCache::cacheFiles() const
{
    return QDir(cacheFolder()).entryList(QDir::Files, QDir::Name);
}

static void setModified(const QString &path, const QDateTime &when)
{
    // setFileTime() needs an open file. ReadWrite without Truncate leaves the content alone, so
    // only the date changes.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

void TestStationServiceCache::stationListsAreKeptForSevenDays_data()
{
    // The two last rows stand on either side of the limit. With the test clock at noon on 15 May
    // 2024, a file dated 8 May at noon is still used and one dated 7 May at noon is not.
    QTest::addColumn<int>("daysOld");
    QTest::addColumn<bool>("used");
    QTest::newRow("today") << 0 << true;
    QTest::newRow("7 days old") << 7 << true;
    QTest::newRow("8 days old") << 8 << false;
}

void TestStationServiceCache::stationListsAreKeptForSevenDays()
{
    QFETCH(int, daysOld);
    QFETCH(bool, used);
    LumetraAPI client;
    Names names(client);
    QVERIFY(finish(client, [&] { return client.search(QStringLiteral("c:France"), 0); }) > 0);
    QCOMPARE(m_service->hits(FakeStationService::StationPage), 1);
    const QStringList files = cacheFiles();
    // Exactly one file, so files.first() below is surely the one this search wrote.
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith(QLatin1String("stations_")) && files.first().endsWith(QLatin1String(".vtr")),
             qPrintable(files.first()));
    // The date is counted from the test clock, not from the machine's, so the file's age is a
    // whole number of days.
    setModified(QDir(cacheFolder()).filePath(files.first()), QT_EXT::clock().addDays(-daysOld));

    const QStringList fetched = names.stations;
    names.stations.clear();
    const int id = finish(client, [&] { return client.search(QStringLiteral("c:France"), 0); });
    // Both signs must agree with the row. For 8 days the id is not 100 and the hits go from 1 to
    // 2; for 7 days the id is 100 and the hits stay at 1.
    QCOMPARE(id == 100, used);
    QCOMPARE(m_service->hits(FakeStationService::StationPage), used ? 1 : 2);
    // The names are the same either way, because the service gives the same search the same list.
    // What this adds is that a list read from the file loses nothing and keeps its order.
    QCOMPARE(names.stations, fetched);
}

// Contents that fail at different stages of reading. Each must lead to a new fetch, not to an
// error or an empty list.
void TestStationServiceCache::damagedFilesAreFetchedAgain_data()
{
    QTest::addColumn<QByteArray>("content");
    // The first four bytes are a big-endian length of 12, and the array's 16 bytes leave exactly
    // 12 for the text. As a QDataStream byte array it is therefore complete, and only unpacking
    // can find out that it is not zlib data.
    QTest::newRow("garbage") << QByteArray("\x00\x00\x00\x0cnot zlib at all", 16);
    QTest::newRow("empty") << QByteArray();
    // qCompress() puts the unpacked length in front as four big-endian bytes. For these 11
    // characters that is 00 00 00 0B; with the first byte set to 0x50 it claims 0x5000000B bytes,
    // while the packed data behind it stay valid.
    QByteArray compressed = qCompress(QByteArray("<Stations/>"));
    compressed[0] = char(0x50); // announces 1.25 GiB
    QByteArray huge;
    // The stream adds its own length prefix, which is correct here, so just the inner length is
    // false.
    QDataStream out(&huge, QIODevice::WriteOnly);
    out << compressed;
    QTest::newRow("huge declared length") << huge;
}

void TestStationServiceCache::damagedFilesAreFetchedAgain()
{
    QFETCH(QByteArray, content);
    LumetraAPI client;
    QVERIFY(finish(client, [&] { return client.search(QStringLiteral("g:Jazz"), 0); }) > 0);
    QCOMPARE(cacheFiles().size(), 1);
    QFile file(QDir(cacheFolder()).filePath(cacheFiles().first()));
    // Truncate makes the row's bytes the whole file. Without it a short content would leave the
    // tail of the good reply behind, and the "empty" row would change nothing.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    // Closing flushes the buffer; the client opens the file by itself and must find the damaged
    // bytes there.
    file.close();

    // Connected after the first search on purpose: the count of 6 below covers the second search
    // alone and would be 12 with both.
    Names names(client);
    const int id = finish(client, [&] { return client.search(QStringLiteral("g:Jazz"), 0); });
    QVERIFY(id > 0 && id != 100);
    QCOMPARE(m_service->hits(FakeStationService::StationPage), 2);
    QCOMPARE(names.stations.size(), 6);
    // The good reply replaced the damaged file.
    QString text;
    // Reads the same path again, which also shows that the repeated search wrote to the same file
    // name as the first.
    QVERIFY(client.readCache(text, file.fileName()));
    QVERIFY(text.contains(QLatin1String("g:Jazz station 0")));
}

void TestStationServiceCache::administratorsGetNoStationListFromTheCache()
{
    UserInfo boss;
    boss.userId = QStringLiteral("7");
    boss.userName = QStringLiteral("boss");
    // What makes this user an administrator is the user name "boss" standing in the list of
    // administrators set next. The check after that keeps the test from passing for an ordinary
    // user.
    m_settings->settings().SetUserInfo(boss);
    m_settings->settings().SetAdminUsers({QStringLiteral("boss")});
    QVERIFY(m_settings->settings().IsAdminUser());
    // Genres are asked for with an SQL text on the same page as searches, so this answer leaves
    // the searches below with the default station list, and both kinds raise the same hit count.
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenHasField(QStringLiteral("sql")),
                      FakeStationService::xmlReply(FakeStationService::namesXml(QStringLiteral("Genre"),
                                                                                {"Blues", "Rock"})));
    LumetraAPI client;
    Names names(client);
    // An answer from the cache would also return an id above 0. The hit count of 2 after the loop
    // is what proves that both rounds went to the service.
    for (int round = 1; round <= 2; ++round)
        QVERIFY(finish(client, [&] { return client.search(QStringLiteral("c:Spain"), 0); }) > 0);
    QCOMPARE(m_service->hits(FakeStationService::StationPage), 2);

    // The directory lists still come from their files.
    QVERIFY(finish(client, [&] { return client.requestGenres(false); }) > 0);
    QCOMPARE(m_service->hits(FakeStationService::StationPage), 3);
    names.genres.clear();
    QCOMPARE(finish(client, [&] { return client.requestGenres(false); }), 100);
    QCOMPARE(m_service->hits(FakeStationService::StationPage), 3);
    QCOMPARE(names.genres, QStringList({"Blues", "Rock"}));
}

// Pairs that would meet in one file if names were made by replacing awkward characters: "a&b" with
// "&" turned into "_" is "a_b". The SQL texts differ in just two Cyrillic letters, so a name that
// dropped or replaced such letters, or went by length, would be the same for both.
void TestStationServiceCache::everyTextHasItsOwnFile_data()
{
    QTest::addColumn<bool>("sql");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("& and _") << false << "a&b" << "a_b";
    QTest::newRow(", and blank") << false << "Rock,Pop" << "Rock Pop";
    QTest::newRow("two Cyrillic genres of one length")
        << true << QStringLiteral("SELECT * FROM RadioStations WHERE Genre = N'Рок' FOR XML AUTO")
        << QStringLiteral("SELECT * FROM RadioStations WHERE Genre = N'Поп' FOR XML AUTO");
}

void TestStationServiceCache::everyTextHasItsOwnFile()
{
    QFETCH(bool, sql);
    QFETCH(QString, first);
    QFETCH(QString, second);
    LumetraAPI client;
    // Sends a text in the way the row wants, as SQL or as a search, so the rest of the test is the
    // same for both.
    auto ask = [&](const QString &text) {
        return finish(client, [&] { return sql ? client.requestBySql(text, false) : client.search(text, 0); });
    };
    QVERIFY(ask(first) > 0);
    QVERIFY(ask(second) > 0);
    // Two hits show that the second text was not answered from the first one's file, and two files
    // show that it did not overwrite it.
    QCOMPARE(m_service->hits(FakeStationService::StationPage), 2);
    QCOMPARE(cacheFiles().size(), 2);

    // Each text gets its own list back from the cache.
    for (const QString &text : {first, second}) {
        Names names(client);
        QCOMPARE(ask(text), 100);
        // The names repeat the text that was sent, so swapped files would fail here even though
        // both are valid station lists.
        QCOMPARE(names.stations.first(), text + QStringLiteral(" station 0"));
    }
    QCOMPARE(m_service->hits(FakeStationService::StationPage), 2);
}

// Each row has one reason of its own for not being kept: the reply's size, its root element or the
// kind of request.
void TestStationServiceCache::repliesThatAreNotKept_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("newStations");
    QTest::newRow("short") << FakeStationService::stationsXml({}) << false;
    // Sixty entries make the reply longer than 1024 bytes, which the check below confirms. The
    // missing station root is then the reason it is not kept, not its length.
    QByteArray rootless = FakeStationService::namesXml(QStringLiteral("Genre"), QVector<QString>(60, QStringLiteral("Rock")).toList());
    rootless.replace("<Stations>", "<List>").replace("</Stations>", "</List>");
    QVERIFY(rootless.size() > 1024);
    QTest::newRow("without a station root") << rootless << false;
    // An empty reply tells the test to leave the answer from init() in place. That list is long
    // enough to keep, so it is the request that keeps it out of the cache.
    QTest::newRow("new stations") << QByteArray() << true;
}

void TestStationServiceCache::repliesThatAreNotKept()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, newStations);
    if (!reply.isEmpty())
        m_service->answer(FakeStationService::StationPage, FakeStationService::xmlReply(reply));
    LumetraAPI client;
    // The second round is the real check: had the first reply been saved, the same request would
    // now return 100 and the hits would stop at 1.
    for (int round = 1; round <= 2; ++round) {
        const int id = finish(client, [&] {
            return newStations ? client.requestNewStations(1) : client.search(QStringLiteral("Jazz"), 0);
        });
        QVERIFY(id > 0 && id != 100);
    }
    QCOMPARE(m_service->hits(FakeStationService::StationPage), 2);
    QCOMPARE(cacheFiles(), QStringList());
}

// A search answered without a station root keeps its key for the next
// station list reply.
void TestStationServiceCache::eachReplyKeptUnderItsOwnRequest()
{
    // A reply that holds no station list keeps nothing, and no later reply
    // is kept under its request's key.
    LumetraAPI client;
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Jazz"),
                      FakeStationService::xmlReply(FakeStationService::envelope("ok", "nothing")));
    QVERIFY(finish(client, [&] { return client.search(QStringLiteral("Jazz"), 0); }) > 0);
    QCOMPARE(cacheFiles(), QStringList());
    // This request takes a ready address instead of a search text, and the default answer gives it
    // a full station list. If the key of the "Jazz" search were still pending, this list would be
    // saved under it and a file would appear.
    QVERIFY(finish(client, [&] { return client.requestStations(client.searchUrl(QStringLiteral("Blues"), 1)); }) > 0);
    QCOMPARE(cacheFiles(), QStringList());
    // This removes the default answer from init() as well, so an answer for searches has to be put
    // back before the next step.
    m_service->clearAnswers();
    m_service->answer(FakeStationService::StationPage, FakeStationService::Condition(),
                      [](const FakeStationService::ServiceRequest &r) {
                          return listFor(r.field(QStringLiteral("search")));
                      });

    // Two searches in flight on one client, answered in reverse order: each
    // list is kept under its own search.
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Soul"),
                      FakeStationService::delayed(listFor(QStringLiteral("Soul")), 300));
    // finish() waits for a single end, so this part counts the ends with a spy of its own.
    QSignalSpy finished(&client, &BASS::BaseRadioAPI::signal_requestFinished);
    const int soul = client.search(QStringLiteral("Soul"), 0);
    const int funk = client.search(QStringLiteral("Funk"), 0);
    QVERIFY(soul > 0 && funk > 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    // The delay of 300 ms lets "Funk", sent second, end first. Without this check the test could
    // pass with the replies in order, which would not show that each list finds its own key.
    QCOMPARE(finished.at(0).at(0).toInt(), funk);
    QCOMPARE(cacheFiles().size(), 2);

    // The requests above have already raised the count, so the check at the end is made against
    // the value at this point.
    const int before = m_service->hits(FakeStationService::StationPage);
    for (const QString &genre : {QStringLiteral("Soul"), QStringLiteral("Funk")}) {
        Names names(client);
        // Both ids must be 100, and the first name tells whose list the file holds: with mixed-up
        // keys the search for "Soul" would report "Funk station 0".
        QCOMPARE(finish(client, [&] { return client.search(genre, 0); }), 100);
        QCOMPARE(names.stations.first(), genre + QStringLiteral(" station 0"));
    }
    QCOMPARE(m_service->hits(FakeStationService::StationPage), before);
}

void TestStationServiceCache::directoryListsOfAnyAge()
{
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenHasField(QStringLiteral("sql")),
                      FakeStationService::xmlReply(FakeStationService::namesXml(QStringLiteral("Genre"), {"Jazz"})));
    m_service->answer(FakeStationService::ExcludeFile,
                      FakeStationService::xmlReply(FakeStationService::excludeListXml({{"Beta", ""}})));
    LumetraAPI client;
    Names names(client);
    QSignalSpy rules(&client, &BASS::BaseRadioAPI::signal_customFound);
    QVERIFY(finish(client, [&] { return client.requestGenres(false); }) > 0);
    QVERIFY(finish(client, [&] { return client.requestExcludeList(false); }) > 0);
    // Both lists have fixed file names, unlike station lists, whose files start with "stations_".
    QCOMPARE(cacheFiles(), QStringList({"ExcludeList.vtr", "genres.vtr"}));
    // 400 days is far beyond the 7 days after which a station list is fetched again, so a use of
    // that limit here would show.
    for (const QString &file : cacheFiles())
        setModified(QDir(cacheFolder()).filePath(file), QT_EXT::clock().addDays(-400));

    names.genres.clear();
    rules.clear();
    QCOMPARE(finish(client, [&] { return client.requestGenres(false); }), 100);
    QCOMPARE(finish(client, [&] { return client.requestExcludeList(false); }), 100);
    QCOMPARE(names.genres, QStringList{"Jazz"});
    // The list holds one entry, "Beta", and it is reported once, this time from the file.
    QCOMPARE(rules.count(), 1);
    QCOMPARE(m_service->hits(FakeStationService::StationPage), 1);
    QCOMPARE(m_service->hits(FakeStationService::ExcludeFile), 1);
    // Forced: fetched again.
    QVERIFY(finish(client, [&] { return client.requestGenres(true); }) > 0);
    QCOMPARE(m_service->hits(FakeStationService::StationPage), 2);
}

// Reads try the cache folder, then the program folder; writes go to the
// cache folder.
void TestStationServiceCache::programFolderIsReadWhenTheCacheHasNoFile()
{
    LumetraAPI client;
    Names names(client);
    const QString shipped = m_settings->programFolder() + QStringLiteral("/networks.vtr");
    // The client writes the file itself, so it has the format its reader expects; the explicit
    // path puts it in the program folder instead of the cache folder.
    client.writeCache(QString::fromUtf8(FakeStationService::namesXml(QStringLiteral("Network"), {"Shipped"})),
                      shipped);
    QCOMPARE(finish(client, [&] { return client.requestNetworks(false); }), 100);
    QCOMPARE(names.networks, QStringList{"Shipped"});
    QCOMPARE(client.cacheFilePath(QStringLiteral("networks.vtr")), shipped);

    // From here on both folders hold a networks.vtr. The checks below show that the cache folder's
    // file wins, for the path as well as for the names.
    client.saveNetworksCache(QString::fromUtf8(FakeStationService::namesXml(QStringLiteral("Network"), {"Mine"})));
    QCOMPARE(cacheFiles(), QStringList{"networks.vtr"});
    QCOMPARE(client.cacheFilePath(QStringLiteral("networks.vtr")),
             QDir(cacheFolder()).filePath(QStringLiteral("networks.vtr")));
    names.networks.clear();
    QCOMPARE(finish(client, [&] { return client.requestNetworks(false); }), 100);
    QCOMPARE(names.networks, QStringList{"Mine"});
    // Neither request reached the service: the first was answered from the program folder, the
    // second from the cache folder.
    QCOMPARE(m_service->hits(FakeStationService::StationPage), 0);
}

// Replies are kept in "Ondavia" under XDG_CACHE_HOME. A "Cache" folder an
// earlier version left in the data folder is neither read (its genre list
// does not answer) nor changed.
void TestStationServiceCache::repliesLieInTheUserCacheFolder()
{
    // The path is spelled out instead of taken from cacheFolder(), so the test fails if the
    // client's cache folder moves elsewhere.
    const QString userCache = m_settings->cacheHome() + QStringLiteral("/Ondavia");
    const QString oldCache = m_settings->settings().GetDataFolder() + QStringLiteral("/Cache");
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenHasField(QStringLiteral("sql")),
                      FakeStationService::xmlReply(FakeStationService::namesXml(QStringLiteral("Genre"), {"Fresh"})));
    LumetraAPI client;
    QDir().mkpath(oldCache);
    // A readable list under the very name the genre request looks for. If this folder were
    // searched, the request would report "Stale".
    client.writeCache(QString::fromUtf8(FakeStationService::namesXml(QStringLiteral("Genre"), {"Stale"})),
                      oldCache + QStringLiteral("/genres.vtr"));
    QFile oldFile(oldCache + QStringLiteral("/genres.vtr"));
    QVERIFY(oldFile.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = oldFile.readAll();
    oldFile.close();

    Names names(client);
    QVERIFY(finish(client, [&] { return client.requestGenres(false); }) > 0);
    QCOMPARE(names.genres, QStringList{"Fresh"});
    QVERIFY(finish(client, [&] { return client.search(QStringLiteral("c:Peru"), 0); }) > 0);
    // One hit for the genres and one for the search, which matches the two files found below.
    QCOMPARE(m_service->hits(FakeStationService::StationPage), 2);
    const QStringList kept = QDir(userCache).entryList(QDir::Files);
    QCOMPARE(kept.size(), 2);
    QVERIFY(kept.contains(QStringLiteral("genres.vtr")));

    // Listing folders as well as files shows that nothing was added here; the bytes compared next
    // show that the one file was not rewritten with another content.
    QCOMPARE(QDir(oldCache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"genres.vtr"});
    QVERIFY(oldFile.open(QIODevice::ReadOnly));
    QCOMPARE(oldFile.readAll(), oldBytes);
    oldFile.close();

    // The next request is answered from the user's cache.
    names.genres.clear();
    QCOMPARE(finish(client, [&] { return client.requestGenres(false); }), 100);
    QCOMPARE(names.genres, QStringList{"Fresh"});
    QCOMPARE(m_service->hits(FakeStationService::StationPage), 2);
}

// The test class is declared in this .cpp, so its moc output has to be included after it. The
// runner finds the test slots through that meta-object.
QTEST_MAIN(TestStationServiceCache)
#include "tst_stationservicecache.moc"
