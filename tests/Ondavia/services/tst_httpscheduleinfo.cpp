// What a station broadcasts, read from TuneIn on the fake directory: the tune
// description's programme rows, the search by name that finds the TuneIn id,
// the station page's schedule and played tracks in the full form, failures
// and pages without information, outside text shown as text, Ctrl read once
// per chain with a bounded chain, and a station dropped while it is asked for.
#include "environment.h"
#include "fakehttpserver.h"
#include "presets/preset.h"
#include "services/httpscheduleinfo.h"
#include "settingsfixture.h"
#include "webserviceconfig.h"

#include <QtTest>

using TestSupport::FakeHttpServer;

namespace {

// init() gives the reader only the bases "/tune/" and "/dir/". The rest of each path is what the
// reader appends, so these constants check that part as well.
const QByteArray TunePath = "/tune/2.0/json/TuneJson.aspx";
const QByteArray SearchPath = "/dir/search/";

// A result page with a single hit. The reader takes the TuneIn id from the end of the link:
// "/radio/Some-Name-s12345/" gives 12345.
QByteArray searchPage(const QByteArray &link)
{
    return "<html><body><ul><li class=\"clearfix play\"><a href=\"" + link + "\">Result</a></li></ul></body></html>";
}

} // namespace

// One server runs for all the tests, while its routes and request counts are cleared before each
// of them. The reader answers through a signal, so most tests go through ask(), which turns a
// request into a plain return value they can compare.
class TestHttpScheduleInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tuneDescriptionRows_data();
    void tuneDescriptionRows();
    void timeOfDayWraps_data();
    void timeOfDayWraps();
    void searchFindsIdThenDescription_data();
    void searchFindsIdThenDescription();
    void fullFormReadsStationPage_data();
    void fullFormReadsStationPage();
    void ctrlIsReadOnceAndChainIsBounded();
    void droppedStationIsLeftAlone();

private:
    // Asks and waits for the signal; the station's on-now text after it.
    QString ask(HttpScheduleInfo &reader, const QSharedPointer<Preset> &station, bool full);
    QSharedPointer<Preset> station(const QString &tuneInId) const;

    FakeHttpServer m_http;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestHttpScheduleInfo::initTestCase()
{
    // Has to happen before the first init(), which makes the configured addresses from this
    // server.
    QVERIFY(m_http.listen());
}

void TestHttpScheduleInfo::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    // This configuration is a global object, not part of the settings fixture, so it has to be set
    // for each test and cleared again in cleanup().
    BASS::WebServiceConfig::global().tuneInTuneUrl = m_http.url(QStringLiteral("/tune/")).toString();
    BASS::WebServiceConfig::global().tuneInSearchUrl = m_http.url(QStringLiteral("/dir/")).toString();
    m_http.clearRoutes();
    // Tests compare total counts and look at the first request, so requests left from an earlier
    // row would break them.
    m_http.clearRequests();
}

void TestHttpScheduleInfo::cleanup()
{
    // The addresses outlive the settings fixture and have to be emptied separately, or they would
    // still point at the fake server.
    BASS::WebServiceConfig::global().tuneInTuneUrl.clear();
    BASS::WebServiceConfig::global().tuneInSearchUrl.clear();
    m_settings.reset();
}

// Makes a new station each time and keeps no reference to it, so the caller alone decides how long
// it lives. The name "Radio One" matters: the search query is built from it.
QSharedPointer<Preset> TestHttpScheduleInfo::station(const QString &tuneInId) const
{
    auto preset = QSharedPointer<Preset>::create();
    preset->setStationId(QStringLiteral("S1"));
    preset->setStationName(QStringLiteral("Radio One"));
    preset->setRadiotimeId(tuneInId);
    return preset;
}

QString TestHttpScheduleInfo::ask(HttpScheduleInfo &reader, const QSharedPointer<Preset> &preset, bool full)
{
    int ready = 0;
    // Connected before the request is made, so that no signal can be missed. A signal for the
    // right station adds 1 and one for another station adds 100: only a total of 1 is good, while
    // 2 means it was signalled twice and 100 or more that a foreign station came.
    const auto connection = connect(&reader, &HttpScheduleInfo::signal_Ready, this,
                                    [&](const QSharedPointer<Preset> &p) { ready += p == preset ? 1 : 100; });
    const int id = full ? reader.requestFull(preset) : reader.requestMini(preset);
    if (id == 0)
        return QStringLiteral("<nothing requested>");
    // Runs the event loop until the first signal or for ten seconds. The outcome needs no check of
    // its own, because a timeout leaves the count at 0 and the caller gets "<signalled 0>", which
    // matches no expected text.
    QTest::qWaitFor([&] { return ready > 0; }, 10000);
    disconnect(connection);
    if (ready != 1)
        return QStringLiteral("<signalled %1>").arg(ready);
    return preset->onNow();
}

void TestHttpScheduleInfo::tuneDescriptionRows_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("onNow");
    // These three pieces are put together by the rows below. A schedule wraps them in a table,
    // while the song purchase row expects the on-now piece bare.
    const QString onNow = QStringLiteral("<tr><td><b>On Now</b>: </td></tr><tr><td><i>%1</i></td></tr>");
    const QString remaining = QStringLiteral("<tr><td><i>%1 remaining</i></td></tr>");
    const QString next = QStringLiteral("<tr><td><b>Next</b>: </td></tr><tr><td><i>%1 %2</i></td></tr>");
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. With a single entry there is no "Next"
    // part.
    QTest::newRow("schedule of one") << QByteArray(R"({"Schedule":[{"Title":"Morning Show","SecondsRemaining":3725}]})")
                                     << 200
                                     << "<table class=\"tblDefault\">" + onNow.arg("Morning Show") + remaining.arg("01:02:05")
            + "</table>";
    // Only the first two entries are used, so "C" must not appear. The 60 seconds of "A" are shown
    // as time remaining, those of "B" stand in front of its title, already wrapped past a full
    // day.
    QTest::newRow("schedule of three")
        << QByteArray(R"({"Schedule":[{"Title":"A","SecondsRemaining":60},{"Title":"B","SecondsRemaining":90000},)"
                      R"({"Title":"C","SecondsRemaining":5}]})")
        << 200 << "<table class=\"tblDefault\">" + onNow.arg("A") + remaining.arg("00:01:00") + next.arg("B", "01:00:00")
            + "</table>";
    // Without a schedule the text comes from the keywords parameter: "Artist+%26+Song" is decoded
    // to "Artist & Song" and then escaped for HTML, which gives "Artist &amp; Song".
    QTest::newRow("song purchase") << QByteArray(R"({"SongPurchaseUrl":"http://shop/?keywords=Artist+%26+Song"})") << 200
                                   << onNow.arg("Artist &amp; Song");
    // Tags in a title must come out as visible text. The "&amp;" already in the title stays a
    // single "&amp;" and is not escaped again to "&amp;amp;".
    QTest::newRow("script title as text")
        << QByteArray(R"({"Schedule":[{"Title":"<script>alert(1)</script> &amp; more","SecondsRemaining":0}]})") << 200
        << "<table class=\"tblDefault\">" + onNow.arg("&lt;script&gt;alert(1)&lt;/script&gt; &amp; more")
            + remaining.arg("00:00:00") + "</table>";
    // The description only points to a page. The mini form doesn't read it and reports that there
    // is nothing; following the address is left to the full form.
    QTest::newRow("url not followed in mini form")
        << QByteArray(R"({"Url":"http://127.0.0.1:1/page"})") << 200 << "No information found";
    QTest::newRow("not json") << QByteArray("this is no description") << 200 << "No information found";
    // A failed request has its own text, so it can be told from an answer that was read but held
    // no information.
    QTest::newRow("server error") << QByteArray("oops") << 500 << "Failed to download station information.";
}

void TestHttpScheduleInfo::tuneDescriptionRows()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, onNow);
    m_http.route("GET", TunePath, FakeHttpServer::Reply::text(status, reply, "application/json"));
    HttpScheduleInfo reader;
    auto preset = station(QStringLiteral("12345"));
    QCOMPARE(ask(reader, preset, false), onNow);
    // onNext() names the form that answered, and does so for the failing rows too.
    QCOMPARE(preset->onNext(), QStringLiteral("Mini"));
    // One request for each row, so an error status or an unreadable reply is not tried again.
    QCOMPARE(m_http.requestCount(TunePath), 1);
    QCOMPARE(m_http.lastRequest().query, QByteArray("StationId=12345"));
    // The request has to be taken off the pending list after a failure just as after a success.
    QCOMPARE(reader.pendingCount(), 0);
}

void TestHttpScheduleInfo::timeOfDayWraps_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("time");
    QTest::newRow("3725") << 3725 << "01:02:05";
    // Whole days are dropped: 90000 - 86400 = 3600 seconds, shown as one hour.
    QTest::newRow("more than a day") << 90000 << "01:00:00";
    QTest::newRow("zero") << 0 << "00:00:00";
}

void TestHttpScheduleInfo::timeOfDayWraps()
{
    QFETCH(int, seconds);
    QFETCH(QString, time);
    QCOMPARE(HttpScheduleInfo::timeOfDay(seconds), time);
}

void TestHttpScheduleInfo::searchFindsIdThenDescription_data()
{
    QTest::addColumn<QString>("tuneInId");
    QTest::addColumn<QByteArray>("page");
    // An empty foundId means that the search gives no id; the test then expects no request for a
    // description.
    QTest::addColumn<QString>("foundId");
    QTest::addColumn<QString>("onNow");
    // The title and the ten seconds come from the description that the test routes for each row.
    const QString found = QStringLiteral(
        "<table class=\"tblDefault\"><tr><td><b>On Now</b>: </td></tr><tr><td><i>Found Show</i></td></tr>"
        "<tr><td><i>00:00:10 remaining</i></td></tr></table>");
    QTest::newRow("no id") << "" << searchPage("/radio/Some-Name-s12345/") << "12345" << found;
    // An id that is not a number, or is zero as in the next row, is treated like a missing one and
    // leads to a search.
    QTest::newRow("id not a number") << "abc" << searchPage("/radio/Some-Name-s12345/") << "12345" << found;
    QTest::newRow("id zero") << "0" << searchPage("/radio/Some-Name-s12345/") << "12345" << found;
    QTest::newRow("no number in link") << "" << searchPage("/radio/Some-Name/") << "" << "No information found";
    // This page has no result but a hint with a link. The reader must follow that link, which the
    // test answers with a page that says nothing.
    QTest::newRow("looking for")
        << "" << QByteArray("<html>You might have been looking for <a href=\"/radio/Other/\">x</a></html>") << ""
        << "No information found";
}

void TestHttpScheduleInfo::searchFindsIdThenDescription()
{
    QFETCH(QString, tuneInId);
    QFETCH(QByteArray, page);
    QFETCH(QString, foundId);
    QFETCH(QString, onNow);
    m_http.route("GET", SearchPath, FakeHttpServer::Reply::text(200, page, "text/html"));
    m_http.route("GET", "/radio/Other/", FakeHttpServer::Reply::text(200, "<html>nothing</html>", "text/html"));
    m_http.route("GET", TunePath,
                 FakeHttpServer::Reply::text(200, R"({"Schedule":[{"Title":"Found Show","SecondsRemaining":10}]})",
                                             "application/json"));
    HttpScheduleInfo reader;
    auto preset = station(tuneInId);
    QCOMPARE(ask(reader, preset, true), onNow);
    QCOMPARE(m_http.requestCount(SearchPath), 1);
    // The station's name is the search text, with its space percent-encoded.
    QCOMPARE(m_http.requests().first().query, QByteArray("query=Radio%20One"));
    // Where nothing is found the station keeps the id it had, which is empty in those rows.
    QCOMPARE(preset->radiotimeId(), foundId.isEmpty() ? tuneInId : foundId);
    // The description is asked for by id, so it is requested once after a find and not at all
    // without one.
    QCOMPARE(m_http.requestCount(TunePath), foundId.isEmpty() ? 0 : 1);
    if (page.contains("looking for"))
        QCOMPARE(m_http.requestCount("/radio/Other/"), 1);
    // A search that found the id goes on in the compact form.
    if (!foundId.isEmpty())
        QCOMPARE(preset->onNext(), QStringLiteral("Mini"));
}

void TestHttpScheduleInfo::fullFormReadsStationPage_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("onNow");
    // Each topics_list block becomes one table row. A name is read only up to its first inner tag,
    // so "<b>Bold</b>" is dropped and "Early &amp; " keeps its trailing space. The escaped script
    // tag stays escaped.
    QTest::newRow("schedule")
        << QByteArray("<div class=\"topics_list\"><span class=\"start_time\">06:00</span>"
                      "<a class=\"show_name\" href=\"/x\">Early &amp; <b>Bold</b></a></div>"
                      "<div class=\"topics_list\"><span class=\"start_time\">09:00</span>"
                      "<a class=\"show_name\" href=\"/y\">&lt;script&gt;Late</a></div>")
        << 200
        << "<table><tr><td>06:00</td><td>Early &amp; </td></tr><tr><td>09:00</td><td>&lt;script&gt;Late</td></tr></table>";
    // A schedule block with an empty start time still counts as a schedule: the result is an empty
    // table and not "No information found".
    QTest::newRow("schedule without a first time")
        << QByteArray("<div class=\"topics_list\"><span class=\"start_time\"></span></div>") << 200 << "<table></table>";
    // With no schedule on the page the played tracks are read from the cards. "&#39;" comes out as
    // a plain apostrophe, while the ampersand stays escaped for HTML.
    QTest::newRow("played tracks")
        << QByteArray("<div class=\"card\"><div class=\"artistCol\"><a href=\"/a\">Guns N&#39; Roses</a></div>"
                      "<div class=\"songCol\">Rock &amp; Roll</div></div>")
        << 200 << "<table><tr><td>Guns N' Roses</td><td>Rock &amp; Roll</td></tr></table>";
    QTest::newRow("neither") << QByteArray("<html>plain</html>") << 200 << "No information found";
}

void TestHttpScheduleInfo::fullFormReadsStationPage()
{
    QFETCH(QByteArray, page);
    QFETCH(int, status);
    QFETCH(QString, onNow);
    // The description holds both a schedule and a page address. No expected text contains
    // "Dropped", which shows that in the full form the page takes the place of the description's
    // schedule, even when the page has nothing to offer.
    const QByteArray description = R"({"Schedule":[{"Title":"Dropped","SecondsRemaining":1}],"Url":")"
        + m_http.url(QStringLiteral("/station/page")).toString().toUtf8() + "\"}";
    m_http.route("GET", TunePath, FakeHttpServer::Reply::text(200, description, "application/json"));
    m_http.route("GET", "/station/page", FakeHttpServer::Reply::text(status, page, "text/html"));
    HttpScheduleInfo reader;
    auto preset = station(QStringLiteral("12345"));
    QCOMPARE(ask(reader, preset, true), onNow);
    // The answer counts as the full form here, also for a page without information.
    QCOMPARE(preset->onNext(), QStringLiteral("Full"));
    QCOMPARE(m_http.requestCount("/station/page"), 1);
}

void TestHttpScheduleInfo::ctrlIsReadOnceAndChainIsBounded()
{
    m_http.route("GET", TunePath,
                 FakeHttpServer::Reply::text(200, R"({"Schedule":[{"Title":"Tuned","SecondsRemaining":1}]})",
                                             "application/json"));
    // The search gives 999 and the station starts with 12345, so the last query tells which of the
    // two ids was used.
    m_http.route("GET", SearchPath, FakeHttpServer::Reply::text(200, searchPage("/radio/Name-s999/"), "text/html"));
    HttpScheduleInfo reader;
    {
        // Ctrl held for the whole chain: one search, then the id it found.
        const QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
        // The station has a usable id, so without Ctrl no search would be made. If the key were
        // read again after the search, the held key would start another search and the description
        // would not be reached with one request each.
        auto preset = station(QStringLiteral("12345"));
        QVERIFY(ask(reader, preset, false).contains(QStringLiteral("Tuned")));
        QCOMPARE(m_http.requestCount(SearchPath), 1);
        QCOMPARE(m_http.requestCount(TunePath), 1);
        QCOMPARE(preset->radiotimeId(), QStringLiteral("999"));
        QCOMPARE(m_http.lastRequest().query, QByteArray("StationId=999"));
    }
    // A directory that always points on: the chain ends after four requests.
    m_http.clearRequests();
    // The hint links back to the search itself, so each answer asks for the next request and only
    // the limit can end the chain.
    m_http.route("GET", SearchPath,
                 FakeHttpServer::Reply::text(200, "<html>You might have been looking for <a href=\"/dir/search/\">x</a>",
                                             "text/html"));
    // An empty id is enough to start with a search; Ctrl is no longer held at this point.
    auto looping = station(QString());
    QCOMPARE(ask(reader, looping, false), QStringLiteral("No information found"));
    // Counts requests to every path, so the limit holds for the chain as a whole. Running into it
    // ends in the ordinary "No information found" text.
    QCOMPARE(m_http.requestCount(), HttpScheduleInfo::MaxRequests);
    QCOMPARE(reader.pendingCount(), 0);
}

void TestHttpScheduleInfo::droppedStationIsLeftAlone()
{
    m_http.route("GET", TunePath,
                 FakeHttpServer::Reply::text(200, R"({"Schedule":[{"Title":"Late","SecondsRemaining":1}]})",
                                             "application/json"));
    HttpScheduleInfo reader;
    int ready = 0;
    connect(&reader, &HttpScheduleInfo::signal_Ready, this, [&] { ++ready; });
    auto preset = station(QStringLiteral("12345"));
    QVERIFY(reader.requestMini(preset) != 0);
    // Drops the test's only reference before the event loop has run again, so the answer comes for
    // a station that is gone. The reader must not keep the station alive on its own.
    preset.reset();
    // Makes sure the request was really sent, so that a pending count of 0 means finished and not
    // never started.
    QVERIFY(m_http.waitForRequests(1));
    QTRY_COMPARE(reader.pendingCount(), 0);
    // The request ends quietly: it leaves the pending list, but no signal is sent for a station
    // that no longer exists.
    QCOMPARE(ready, 0);
}

QTEST_MAIN(TestHttpScheduleInfo)
#include "tst_httpscheduleinfo.moc"
