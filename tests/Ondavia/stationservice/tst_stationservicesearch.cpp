// A country search from the text to the stations handed on, on both
// transports and over HTTP and HTTPS; the cache asked only without force or
// Shift; a saved station refreshed from the service.
#include "stationservicetesthelpers.h"

#include "environment.h"
#include "messageboxes.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "presets/favoritesindex.h"

#include <QSignalSpy>
#include <QtTest>

using StationServiceTest::Environment;
using TestSupport::FakeStationService;

namespace {

FakeStationService::Station station(const QString &id, const QString &name, const QString &url,
                                    const QString &country = QStringLiteral("France"))
{
    FakeStationService::Station s;
    s.id = id;
    s.name = name;
    s.country = country;
    s.genre = QStringLiteral("Pop");
    s.website = QStringLiteral("http://example.org/") + id;
    FakeStationService::Stream stream;
    stream.id = id + QStringLiteral("-1");
    stream.url = url;
    s.streams << stream;
    return s;
}

// FR2 carries non-ASCII letters on purpose: the name has to survive the trip through the reply and
// still compare equal in the handed-on preset.
QList<FakeStationService::Station> frenchStations()
{
    return {station("FR1", "Radio France", "http://127.0.0.1:9/fr1"),
            station("FR2", QString::fromUtf8("Fréquence Über"), "http://127.0.0.1:9/fr2"),
            station("FR3", "Nostalgie", "http://127.0.0.1:9/fr3")};
}

// Enough stations for a reply the cache keeps (over 1024 characters).
QList<FakeStationService::Station> manyStations()
{
    // The three French stations plus the numbers 4 to 19 make 19 stations, the count the cache
    // test expects from each full hand-off.
    QList<FakeStationService::Station> out = frenchStations();
    for (int i = 4; i < 20; ++i)
        out << station(QStringLiteral("FR%1").arg(i), QStringLiteral("Station %1").arg(i),
                       QStringLiteral("http://127.0.0.1:9/fr%1").arg(i));
    return out;
}

// Waits for the first finished signal, at most 200 rounds of 50 ms, so about ten seconds. Only the
// first recorded signal is looked at: it must carry the given id and a false second argument. A
// spy used for several requests therefore has to be cleared before each one, or an older signal
// would be judged instead.
bool finishedOk(QSignalSpy &finished, int id)
{
    for (int i = 0; i < 200 && finished.isEmpty(); ++i)
        finished.wait(50);
    return !finished.isEmpty() && finished.first().at(0).toInt() == id && !finished.first().at(1).toBool();
}

} // namespace

// A function named with _data supplies the rows for the test of the same name, which Qt Test then
// runs once per row. Each test builds its own Environment and reads its request counts from that
// one.
class TestStationServiceSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void countrySearch_data();
    void countrySearch();
    void cacheAskedWithoutForceOrShift();
    void refreshStation_data();
    void refreshStation();
    void refreshWithoutAnswer();
};

// Qt Test runs this before the first test. If the certificate can't be provided, the failure here
// keeps the other tests from running, instead of letting only the https rows fail later.
void TestStationServiceSearch::initTestCase()
{
    QVERIFY(TestSupport::FakeHttpServer::ensureCertificate());
}

// Both transports are crossed with both schemes, which gives four rows. The enum travels as an
// int, so that the column needs no metatype of its own, and is cast back when the environment is
// built.
void TestStationServiceSearch::countrySearch_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<int>("transport");
    QTest::newRow("http, network manager") << false << int(Environment::NetworkManager);
    QTest::newRow("http, old http") << false << int(Environment::OldHttp);
    QTest::newRow("https, network manager") << true << int(Environment::NetworkManager);
    QTest::newRow("https, old http") << true << int(Environment::OldHttp);
}

void TestStationServiceSearch::countrySearch()
{
    QFETCH(bool, tls);
    QFETCH(int, transport);
    Environment env(tls, Environment::Transport(transport));
    QVERIFY(env.ok());
    env.service.answer(FakeStationService::StationPage, FakeStationService::whenField("search", "c:France"),
                       FakeStationService::stationsReply(frenchStations()));
    // A favourite of the same id is the object the search hands on.
    PresetPtr favourite = PresetPtr::create();
    // The favourite starts with an outdated name. That way the later checks can show both that the
    // search reuses this very object and that it overwrites the name with the one from the reply.
    favourite->setStationId("FR2");
    favourite->setStationName("Old name");
    registerFavoriteStation(favourite);

    LumetraAPI &api = env.api();
    QSignalSpy finished(&api, &LumetraAPI::signal_requestFinished);
    QList<PresetPtr> presets;
    // The presets are kept as shared pointers, not just counted, because the checks below compare
    // object identity as well as content.
    connect(&api, &LumetraAPI::signal_presetFound, this, [&presets](const PresetPtr &p) { presets << p; });
    const int id = api.search("c:France", 0);
    // A search that goes to the service returns a positive id. The value 100 is kept for an answer
    // from the cache, as the cache test shows, so it must not appear here.
    QVERIFY(id > 0 && id != 100);
    QVERIFY(finishedOk(finished, id));

    // The GET as it went over the wire.
    QCOMPARE(env.service.hits(FakeStationService::StationPage), 1);
    const FakeStationService::ServiceRequest sent = env.service.lastRequest();
    QCOMPARE(sent.method, QByteArray("GET"));
    QVERIFY(sent.authentic);
    // Only the start and the end of the query are compared as text. The token and key values in
    // between are left out, and the field order is checked separately below for both transports.
    if (transport == Environment::NetworkManager) {
        QVERIFY2(sent.target.startsWith("/radiostations3xml.aspx?&app_version=Ondavia%201.85&token="),
                 sent.target.constData());
        QVERIFY2(sent.target.endsWith("&search=c%3AFrance&max_stations=5000&user_id=U1&username=alice"),
                 sent.target.constData());
    } else {
        // The base's own road carries the service's query as the form of its GET.
        QCOMPARE(sent.target, QByteArray("/radiostations3xml.aspx"));
        QVERIFY2(sent.body.startsWith("&app_version=Ondavia%201.85&token="), sent.body.constData());
        QVERIFY2(sent.body.endsWith("&search=c%3AFrance&max_stations=5000&user_id=U1&username=alice"),
                 sent.body.constData());
    }
    QCOMPARE(sent.fieldOrder, (QStringList{"app_version", "token", "key", "search", "max_stations", "user_id",
                                           "username"}));
    // The field is read back decoded: "c%3AFrance" on the wire has to become "c:France" again.
    QCOMPARE(sent.field("search"), QStringLiteral("c:France"));

    // One hand-off per station, in the reply's order.
    QCOMPARE(presets.size(), 3);
    QCOMPARE(presets.at(0)->stationId(), QStringLiteral("FR1"));
    QCOMPARE(presets.at(0)->stationName(), QStringLiteral("Radio France"));
    // The second station has the favourite's id, FR2, so the pointer handed on must be the
    // favourite itself and not a new preset with equal content.
    QCOMPARE(presets.at(1).data(), favourite.data());
    QCOMPARE(favourite->stationName(), QString::fromUtf8("Fréquence Über"));
    QCOMPARE(favourite->currentUrl(), QStringLiteral("http://127.0.0.1:9/fr2"));
    QCOMPARE(presets.at(2)->stationName(), QStringLiteral("Nostalgie"));
    // Only FR2 was registered by the test, yet a lookup of FR1 must now return the same object
    // that the search handed on for it.
    QCOMPARE(findFavoriteStation("FR1").data(), presets.at(0).data());
}

void TestStationServiceSearch::cacheAskedWithoutForceOrShift()
{
    Environment env;
    QVERIFY(env.ok());
    // The returned number identifies this rule, so that ruleHits counts just the requests it
    // answered. An unchanged count after a search shows that the service was not asked.
    const int rule = env.service.answer(FakeStationService::StationPage,
                                        FakeStationService::whenField("search", "c:France"),
                                        FakeStationService::stationsReply(manyStations()));
    LumetraAPI &api = env.api();
    QSignalSpy found(&api, &LumetraAPI::signal_presetFound);
    QSignalSpy finished(&api, &LumetraAPI::signal_requestFinished);

    const int first = api.search("c:France", 0);
    QVERIFY(finishedOk(finished, first));
    QCOMPARE(env.service.ruleHits(rule), 1);
    QCOMPARE(found.count(), 19);

    // Asked again: the stored reply answers as the synchronous step.
    found.clear();
    // Without clearing both spies the next search would add to the old signals, giving 38 found
    // stations instead of 19.
    finished.clear();
    QCOMPARE(api.search("c:France", 0), 100);
    QCOMPARE(env.service.ruleHits(rule), 1);
    // There is no wait before this check: on a cache answer the stations must already have been
    // handed on when search returns.
    QCOMPARE(found.count(), 19);

    // Force and Shift go to the service.
    finished.clear();
    const int forced = api.search("c:France", 1);
    QVERIFY(forced != 100);
    QVERIFY(finishedOk(finished, forced));
    QCOMPARE(env.service.ruleHits(rule), 2);
    finished.clear();
    // Simulates a held Shift key, while the force argument goes back to 0. The key alone has to be
    // enough to pass by the stored reply.
    QT_EXT::ScopedKeyboardModifiers shift(Qt::ShiftModifier);
    const int shifted = api.search("c:France", 0);
    QVERIFY(shifted != 100);
    QVERIFY(finishedOk(finished, shifted));
    QCOMPARE(env.service.ruleHits(rule), 3);

    // A text that differs only in "&" and "_" is a list of its own.
    shift.set(Qt::NoModifier);
    finished.clear();
    const int other = api.search("c:France_", 0);
    QVERIFY(other != 100);
}

// The result is 1 when the saved station was changed, 0 when nothing was changed and -1 when the
// service marks the station for deletion. An empty list of addresses stands for a reply without
// any station, which gives the same result and message as an unchanged one.
void TestStationServiceSearch::refreshStation_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("website");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    const QString same = "http://example.org/FR1";
    QTest::newRow("unchanged") << "" << same << QStringList{"http://127.0.0.1:9/fr1"} << 0
                               << "No changes found in the online database";
    QTest::newRow("web site changed") << "" << "http://example.org/new" << QStringList{"http://127.0.0.1:9/fr1"}
                                      << 1 << "Has been updated from the online database";
    QTest::newRow("stream added") << "" << same << QStringList{"http://127.0.0.1:9/fr1", "http://127.0.0.1:9/fr1b"}
                                  << 1 << "Has been updated from the online database";
    QTest::newRow("stream moved") << "" << same << QStringList{"http://127.0.0.1:9/moved"} << 1
                                  << "Has been updated from the online database";
    QTest::newRow("to be deleted") << "To be deleted soon" << same << QStringList{"http://127.0.0.1:9/fr1"} << -1
                                   << "Has probably been deleted from the online database";
    QTest::newRow("not found") << "" << same << QStringList() << 0 << "No changes found in the online database";
}

void TestStationServiceSearch::refreshStation()
{
    QFETCH(QString, comment);
    QFETCH(QString, website);
    QFETCH(QStringList, urls);
    QFETCH(int, result);
    QFETCH(QString, message);

    Environment env;
    QVERIFY(env.ok());
    QList<FakeStationService::Station> reply;
    if (!urls.isEmpty()) {
        FakeStationService::Station online = station("FR1", "Radio France", urls.first());
        online.website = website;
        online.comment = comment;
        // The first address already sits in the stream that station() made, so the loop starts at
        // 1. The second address gets the id "FR1-2", continuing the numbering.
        for (int i = 1; i < urls.size(); ++i) {
            FakeStationService::Stream more;
            more.id = QStringLiteral("FR1-%1").arg(i + 1);
            more.url = urls.at(i);
            more.bitrate = "64";
            online.streams << more;
        }
        reply << online;
    }
    env.service.answer(FakeStationService::StationPage, FakeStationService::whenHasField("sql"),
                       FakeStationService::stationsReply(reply));

    // The saved station has the id, name, web site and stream address that station("FR1", ...)
    // produces. In the "unchanged" row there is thus nothing to update, and the other rows each
    // differ in one respect.
    Preset preset;
    preset.setStationId("FR1");
    preset.setStationName("Radio France");
    preset.setWebsite("http://example.org/FR1");
    PresetStream stream;
    stream.setUrl("http://127.0.0.1:9/fr1");
    stream.setBitrate(128);
    stream.setStreamType(1);
    preset.addStream(stream, true);

    // Answers the message box that an interactive refresh shows and records its text, so the test
    // does not stop to wait for a user.
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    LumetraAPI &api = env.api();
    QSignalSpy found(&api, &LumetraAPI::signal_presetFound);
    QCOMPARE(api.refreshStation(preset, true), result);
    // A refresh works on the preset passed in and returns its result directly. It must not hand
    // the station on through the signal that searches use.
    QCOMPARE(found.count(), 0);

    // One POST of the one-station query.
    const FakeStationService::ServiceRequest sent = env.service.lastRequest();
    QCOMPARE(sent.method, QByteArray("POST"));
    QVERIFY(sent.authentic);
    QVERIFY(sent.sql.startsWith("SELECT TOP 1 "));
    // The station is looked up by id or by name, so either one is enough for the service to find
    // it.
    QVERIFY(sent.sql.contains("WHERE RadioStations.StationID = N'FR1' OR RadioStations.StationName = N'Radio France'"));
    // The POST sends its fields in alphabetical order, unlike the GET of a search, where the token
    // comes before the key.
    QCOMPARE(sent.fieldOrder, (QStringList{"app_version", "key", "max_stations", "sql", "sql_key", "token"}));

    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, "<b>Radio France</b> " + message);
    if (result == 1) {
        QCOMPARE(preset.website(), website);
        QCOMPARE(preset.streamCount(), urls.size());
        for (int i = 0; i < urls.size(); ++i)
            QCOMPARE(preset.streams().at(i)->url(), urls.at(i));
        // Each stream of the current stream's type is made current in turn.
        QCOMPARE(preset.currentUrl(), urls.last());
    } else {
        // For 0 and -1 the saved station must stay as it was. This matters most for "to be
        // deleted", where the service did return a record.
        QCOMPARE(preset.website(), QStringLiteral("http://example.org/FR1"));
        QCOMPARE(preset.streamCount(), 1);
    }
}

void TestStationServiceSearch::refreshWithoutAnswer()
{
    Environment env;
    QVERIFY(env.ok());
    env.service.answer(FakeStationService::StationPage, FakeStationService::hang());
    // The limit is static and so shared by all tests in this program. The old value is kept and
    // put back before the last check, since a failing QCOMPARE leaves the function at once.
    const int saved = LumetraAPI::editTimeLimitMs();
    LumetraAPI::setEditTimeLimitMs(300);
    Preset preset;
    preset.setStationId("FR1");
    preset.setStationName("Radio France");
    // Not interactive: no box, no change, after the time limit.
    QCOMPARE(env.api().refreshStation(preset, false), 0);
    LumetraAPI::setEditTimeLimitMs(saved);
    // One hit shows that the request did reach the service, so the 0 above comes from the missing
    // answer and not from a request that was never sent.
    QCOMPARE(env.service.hits(FakeStationService::StationPage), 1);
}

// Supplies main() and runs the private slots. The .moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestStationServiceSearch)
#include "tst_stationservicesearch.moc"
