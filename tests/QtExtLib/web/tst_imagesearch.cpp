// The JSON item walker, the image search and the world-time look-up, with
// their services on the loopback fake server.
#include "googleimages.h"
#include "jsonparser.h"
#include "jsonvariant.h"
#include "worldtime.h"

#include "fakehttpserver.h"
#include "messageboxes.h"

#include <QSignalSpy>
#include <QTest>
#include <QTime>

using QT_EXT::GoogleImageResult;
using QT_EXT::GoogleImages;
using QT_EXT::JsonParser;
using QT_EXT::WorldTime;
using TestSupport::FakeHttpServer;

namespace {

// Width and height are strings, the title holds an HTML entity and there is no tbWidth.
// replyParsing checks how each of these is handled.
const QByteArray kReply =
    "{\"responseData\":{\"results\":[{\"GsearchResultClass\":\"r\",\"width\":\"640\",\"height\":\"480\",\"imageId\":\"x\",\"tbUrl\":\"t\",\"title\":\"A &amp; B\"}]}}";

// The station and country name are fixed, since the page address depends on the two codes alone.
// The station id shows later that a look-up returns the record it was given.
WorldTime::CountryInfo place(const QString &country, const QString &state)
{
    WorldTime::CountryInfo info;
    info.stationId = QStringLiteral("st-1");
    info.country = QStringLiteral("Somewhere");
    info.countryCode = country;
    info.stateCode = state;
    return info;
}

} // namespace

// The service addresses are static and so shared by all objects, which is why init has to set them
// again for the new server of each test.
class TestImageSearch : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        server.reset(new FakeHttpServer);
        QVERIFY(server->listen());
        // Also undoes the unusable address that requestThatDoesNotStart leaves behind.
        GoogleImages::setServiceUrl(server->baseUrl());
        // The trailing slash is needed, because the page name is appended directly to this
        // address.
        WorldTime::setServiceUrl(server->baseUrl() + QStringLiteral("/worldclock/"));
    }

    void walkerAnnouncesTextValues()
    {
        JsonParser parser;
        QList<QStringList> items;
        connect(&parser, &JsonParser::signal_itemFound, this,
                [&](QString key, QString text, QVariant) { items.append({key, text}); });
        // The text of "a" holds a backslash before the apostrophe, as the replies carry it.
        parser.parse(QVariantMap{{QStringLiteral("a"), QStringLiteral("it\\'s &amp; more")},
                                 {QStringLiteral("b"), QVariantMap{{QStringLiteral("c"), QStringLiteral("1")}}}});
        // The walker drops the backslash before the apostrophe and decodes the entity. For the
        // nested map it announces c but not b, since b has no text of its own.
        QCOMPARE(items, (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("it's & more")},
                                            {QStringLiteral("c"), QStringLiteral("1")}}));
        items.clear();
        // The same result from parsed JSON, where the value of c is a number and is announced as
        // the text 1.
        parser.parse(QT_EXT::parseJson(QStringLiteral("{\"a\":\"it&#39;s &amp; more\",\"b\":{\"c\":1}}")));
        QCOMPARE(items, (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("it's & more")},
                                            {QStringLiteral("c"), QStringLiteral("1")}}));

        items.clear();
        // The walker enters nested arrays and turns true into text. The string top and the null
        // stand in an array without a key, so neither is announced.
        parser.parse(QT_EXT::parseJson(QStringLiteral("[{\"k\":true},[{\"z\":\"&lt;b&gt;\"}],\"top\",null]")));
        QCOMPARE(items, (QList<QStringList>{{QStringLiteral("k"), QStringLiteral("true")},
                                            {QStringLiteral("z"), QStringLiteral("<b>")}}));
        items.clear();
        // A lone string has no key either and gives no item.
        parser.parse(QVariant(QStringLiteral("alone")));
        QVERIFY(items.isEmpty());
    }

    void replyParsing()
    {
        GoogleImages images;
        images.parseReply(QString::fromUtf8(kReply));
        QCOMPARE(images.count(), 1);
        const GoogleImageResult *r = images.image(0);
        QVERIFY(r);
        // The reply holds the string 640, which is converted to a number.
        QCOMPARE(r->width, 640);
        QCOMPARE(r->height, 480);
        QCOMPARE(r->imageId, QStringLiteral("x"));
        QCOMPARE(r->tbUrl, QStringLiteral("t"));
        QCOMPARE(r->title, QStringLiteral("A & B"));
        // A field that the reply leaves out stays at 0.
        QCOMPARE(r->tbWidth, 0);
        // An index outside 0 to count() - 1 gives a null pointer, so callers may test the result
        // instead of the range.
        QVERIFY(!images.image(-1));
        QVERIFY(!images.image(images.count()));

        // parseReply adds; parse starts again.
        images.parseReply(QString::fromUtf8(kReply));
        QCOMPARE(images.count(), 2);
        // A result without a GsearchResultClass entry is not taken up, and parse has dropped the
        // two earlier ones, so the count goes from 2 to 0.
        images.parse(QStringLiteral("{\"responseData\":{\"results\":[{\"width\":\"1\",\"title\":\"no class\"}]}}"));
        QCOMPARE(images.count(), 0);
        images.parse(QStringLiteral("<html>not json</html>"));
        QCOMPARE(images.count(), 0);
    }

    void searchAgainstTheService()
    {
        server->route("GET", "/ajax/services/search/images",
                      FakeHttpServer::Reply::text(200, kReply, "application/json"));
        GoogleImages images;
        QSignalSpy ready(&images, &GoogleImages::signal_Ready);
        // The ampersand is deliberate: it has to be escaped in the address, or the server would
        // see the query end after Straits.
        images.search(QStringLiteral("Dire Straits & Co"), QStringLiteral("small"));
        QVERIFY(ready.wait(5000));
        // The signal carries an error text and a failure flag; success is an empty text with
        // false.
        QCOMPARE(ready.first().at(0).toString(), QString());
        QCOMPARE(ready.first().at(1).toBool(), false);
        QCOMPARE(images.count(), 1);
        QList<GoogleImageResult *> list;
        images.images(list);
        QCOMPARE(list.size(), 1);
        // The list holds the same objects that image() returns, not copies.
        QCOMPARE(list.first(), images.image(0));

        const FakeHttpServer::Request r = server->lastRequest();
        const QUrlQuery q = r.urlQuery();
        QCOMPARE(q.queryItemValue(QStringLiteral("v")), QStringLiteral("1.0"));
        // Full decoding turns the escaped ampersand back, so the comparison is with the text the
        // user typed.
        QCOMPARE(q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("Dire Straits & Co"));
        QCOMPARE(q.queryItemValue(QStringLiteral("start")), QStringLiteral("1"));
        QCOMPARE(q.queryItemValue(QStringLiteral("filter")), QStringLiteral("0"));
        QCOMPARE(q.queryItemValue(QStringLiteral("rsz")), QStringLiteral("8"));
        QCOMPARE(q.queryItemValue(QStringLiteral("imgsz")), QStringLiteral("small"));

        // An empty query sends nothing; a new search clears the old results.
        images.search(QString(), QStringLiteral("small"));
        // The old result is still there: an empty query returns before the list is cleared.
        QCOMPARE(images.count(), 1);
        // Registering the path again replaces its reply, so the next search fails with a 500.
        server->route("GET", "/ajax/services/search/images", FakeHttpServer::Reply::text(500, "down"));
        // Has to exist before the failing search, so that a message box opened by it is counted
        // here.
        QT_EXT::ScopedMessageBoxAnswers boxes;
        images.search(QStringLiteral("again"), QStringLiteral("small"));
        // wait returns for a new emission, so the one recorded by the first search does not
        // satisfy it.
        QVERIFY(ready.wait(5000));
        QCOMPARE(ready.last().at(1).toBool(), true);
        QVERIFY(!ready.last().at(0).toString().isEmpty());
        // The list was cleared when the search started, and the failure adds nothing to it.
        QCOMPARE(images.count(), 0);
        // A failed request is reported, not shown (the client shows its own error box).
        QVERIFY(boxes.count() <= 1);
    }

    void requestThatDoesNotStart()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        // The space makes the host name invalid, so no request can be started at all.
        GoogleImages::setServiceUrl(QStringLiteral("http://no where.test"));
        GoogleImages images;
        QSignalSpy ready(&images, &GoogleImages::signal_Ready);
        images.search(QStringLiteral("query"), QStringLiteral("small"));
        // The signal has already arrived when search returns, since no event loop ran in between.
        // Callers must connect before they call search.
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.first().at(1).toBool(), true);
        QVERIFY(!ready.first().at(0).toString().isEmpty());
        QVERIFY(boxes.count() >= 1);
        // Unlike a request that fails on the way, this error is also shown to the user, with the
        // same text as in the signal.
        QCOMPARE(boxes.last().text, ready.first().at(0).toString());
    }

    // The codes are put in capitals and the state, if there is one, follows after a hyphen: us and
    // ca give US-CA.
    void pagePaths_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("path");
        QTest::newRow("country") << QStringLiteral("de") << QString() << QStringLiteral("current_time_in_DE.aspx");
        QTest::newRow("state") << QStringLiteral("us") << QStringLiteral("ca")
                               << QStringLiteral("current_time_in_US-CA.aspx");
        // The slash becomes %2F, so the code stays within one path segment and cannot lead to
        // another folder.
        QTest::newRow("no path tricks") << QStringLiteral("../x") << QString()
                                        << QStringLiteral("current_time_in_..%2FX.aspx");
    }
    void pagePaths()
    {
        QFETCH(QString, country);
        QFETCH(QString, state);
        QFETCH(QString, path);
        QCOMPARE(WorldTime::pageUrl(place(country, state)),
                 server->baseUrl() + QStringLiteral("/worldclock/") + path);
    }

    void timeFromThePage()
    {
        server->route("GET", "/worldclock/current_time_in_US-NY.aspx",
                      FakeHttpServer::Reply::text(200, "<html><b>x</b><SPAN CLASS=\"font7\">  09:41 </span></html>",
                                                  "text/html"));
        WorldTime wt;
        QSignalSpy started(&wt, &WorldTime::signal_Started);
        QSignalSpy ready(&wt, &WorldTime::signal_Ready);
        // Without a country code there is no page to ask for, so the look-up is refused before
        // signal_Started is emitted.
        QVERIFY(!wt.lookup(place(QString(), QStringLiteral("ny"))));
        QCOMPARE(started.count(), 0);
        QVERIFY(wt.lookup(place(QStringLiteral("us"), QStringLiteral("ny"))));
        // Counted without waiting, so signal_Started must come from within lookup itself.
        QCOMPARE(started.count(), 1);
        QVERIFY(ready.wait(5000));
        const auto info = ready.first().at(0).value<WorldTime::CountryInfo>();
        QCOMPARE(info.time, QStringLiteral("09:41"));
        QCOMPARE(info.stationId, QStringLiteral("st-1"));
        // The record comes back as it was given, with the time added. The capitals are used in the
        // address alone, so the code here is still us.
        QCOMPARE(info.countryCode, QStringLiteral("us"));
        QVERIFY(QTime::fromString(info.time, QStringLiteral("hh:mm")).isValid());
        QCOMPARE(server->lastRequest().path, QByteArray("/worldclock/current_time_in_US-NY.aspx"));

        // Either outcome is accepted for a page without the marker: an empty text, or one that
        // does not read as a time.
        QCOMPARE(WorldTime::timeFromPage(QStringLiteral("<p>no marker</p>")).isEmpty() ||
                     !QTime::fromString(WorldTime::timeFromPage(QStringLiteral("<p>no marker</p>")),
                                        QStringLiteral("hh:mm")).isValid(),
                 true);
    }

    void failedLookupEmitsNothing()
    {
        server->route("GET", "/worldclock/current_time_in_FR.aspx", FakeHttpServer::Reply::text(404, "none"));
        WorldTime wt;
        QSignalSpy ready(&wt, &WorldTime::signal_Ready);
        QVERIFY(wt.lookup(place(QStringLiteral("fr"), QString())));
        // A failed look-up sends no signal_Ready, so the test has to poll the error text to know
        // that it has ended.
        QTRY_VERIFY(!wt.errorText().isEmpty());
        // The next look-up that starts clears the old failure; its answer is
        // the first and only one reported.
        server->route("GET", "/worldclock/current_time_in_FR.aspx",
                      FakeHttpServer::Reply::text(200, "<span class=\"font7\">10:00</span>"));
        QVERIFY(wt.lookup(place(QStringLiteral("fr"), QString())));
        // Checked before any event is processed: the old error is cleared when the look-up starts,
        // not when its answer arrives.
        QVERIFY(wt.errorText().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty(), 5000);
        // One signal after two look-ups shows that the failed one did not report late.
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.first().at(0).value<WorldTime::CountryInfo>().time, QStringLiteral("10:00"));
        // One request for each look-up, so the failed one was not repeated.
        QCOMPARE(server->requestCount(), 2);
    }

private:
    // Replaced by init, which gives each test a server with no routes and no recorded requests.
    QScopedPointer<FakeHttpServer> server;
};

QTEST_MAIN(TestImageSearch)
#include "tst_imagesearch.moc"
