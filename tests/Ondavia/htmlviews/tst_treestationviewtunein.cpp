// The HTML station list's TuneIn batches and station tooltips, offscreen,
// against a loopback directory: "Update IDs" reads each listed station's
// TuneIn id from the search page and stores it for a stored favourite only;
// "Update playing now" puts the programme on air into the comment cell as
// text; a second start cancels; a station the view drops meanwhile is left
// alone; the logo grid's name link shows the station's tooltip after a rest.
#include "fixturefile.h"
#include "htmlviews/treestationview.h"

#include "fakehttpserver.h"
#include "fakemainwindow.h"
#include "messageboxes.h"
#include "presets/preset.h"
#include "presets/stationfavoritesdatabase.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "presets/favoritesindex.h"
#include "webserviceconfig.h"

#include <QCursor>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWebElement>

#include <memory>

using TestSupport::FakeHttpServer;
using TestSupport::FakeMainWindow;
using namespace TestSupport::StationListFixture;

namespace {

const QByteArray SearchPath = "/dir/search/";
const QByteArray TunePath = "/tune/2.0/json/TuneJson.aspx";

QByteArray searchPage(const QByteArray &inside)
{
    return "<html><body>" + inside + "</body></html>";
}

QString commentCell(TreeStationView &view, const QString &id)
{
    return view.documentElement().findFirst(sel("idStationComment", id)).toPlainText();
}

QString commentMarkup(TreeStationView &view, const QString &id)
{
    return view.documentElement().findFirst(sel("idStationComment", id)).toInnerXml();
}

} // namespace

class TestTreeStationViewTuneIn : public QObject
{
    Q_OBJECT

private:
    FakeHttpServer m_http;
    std::unique_ptr<SettingsFixture> m_settings;
    BASS::WebServiceConfig m_savedConfig;

    // A drawn view of the given stations.
    void fill(TreeStationView &view, const QList<PresetPtr> &stations)
    {
        for (const PresetPtr &p : stations)
            view.addStationEntry(p, false);
        view.resize(900, 700);
        QVERIFY(loadAndWait(view, [&] { view.showFirstPage(false); }));
    }

private slots:
    void initTestCase() { QVERIFY(m_http.listen()); }

    void init()
    {
        m_savedConfig = BASS::WebServiceConfig::global();
        m_settings = std::make_unique<SettingsFixture>();
        m_settings->installDatabaseTemplates(databaseTemplateDir());
        BASS::WebServiceConfig::global().tuneInTuneUrl = m_http.url(QStringLiteral("/tune/")).toString();
        BASS::WebServiceConfig::global().tuneInSearchUrl = m_http.url(QStringLiteral("/dir/")).toString();
        m_http.clearRoutes();
        m_http.clearRequests();
    }

    void cleanup()
    {
        BASS::WebServiceConfig::global() = m_savedConfig;
        m_settings.reset();
    }

    void searchPageGivesTheId_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("tuneInId");
        const QByteArray play = "<a href=\"javascript:play(12345, 'x')\">Play</a>";
        QTest::newRow("id after the actions marker")
            << searchPage("<div class=\"actions\">" + play + "</div>") << "12345" << "12345";
        QTest::newRow("no actions marker") << searchPage(play) << "Nothing found" << QString();
        QTest::newRow("a zero id") << searchPage("<div class=\"actions\"><a href=\"javascript:play(0,\">x</a></div>")
                                   << "Nothing found" << QString();
        QTest::newRow("not a number")
            << searchPage("<div class=\"actions\"><a href=\"javascript:play(abc,\">x</a></div>") << "Nothing found"
            << QString();
        QTest::newRow("only a hint")
            << searchPage("You might have been looking for <a href=\"/radio/x\">x</a>") << "Nothing found" << QString();
    }

    void searchPageGivesTheId()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, cell);
        QFETCH(QString, tuneInId);
        m_http.route("GET", SearchPath, FakeHttpServer::Reply::text(200, page));
        FakeMainWindow window;
        TreeStationView view;
        fill(view, {station(QStringLiteral("S1"), QStringLiteral("Radio One"))});

        view.startTuneInIdUpdates();
        QCOMPARE(commentCell(view, QStringLiteral("S1")), QStringLiteral("Downloading..."));
        QTRY_COMPARE_WITH_TIMEOUT(commentCell(view, QStringLiteral("S1")), cell, 10000);
        QCOMPARE(view.findStation(QStringLiteral("S1"))->radiotimeId(), tuneInId);
        QCOMPARE(m_http.lastRequest().urlQuery().queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded),
                 QStringLiteral("Radio One"));
    }

    // The id goes to the favourites database for a stored favourite only; a
    // listed station that is no favourite leaves the database as it was.
    void idIsStoredForAFavouriteOnly()
    {
        m_http.route("GET", SearchPath,
                     FakeHttpServer::Reply::text(
                         200, searchPage("<div class=\"actions\"><a href=\"javascript:play(12345,\">P</a></div>")));
        StationFavoritesDatabase *database = StationFavoritesDatabase::instance();
        QVERIFY(database);
        // The stored favourite has a folder of its own; the listed copy
        // does not, and must not take it away.
        PresetPtr stored = station(QStringLiteral("FAV"), QStringLiteral("Fav Radio"));
        stored->setFavorite(true);
        stored->setFolder(QStringLiteral("Evening"));
        QVERIFY(database->saveStation(*stored, 0));

        FakeMainWindow window;
        window.favorites.insert(QStringLiteral("FAV"), stored);
        TreeStationView view;
        PresetPtr listedFavorite = station(QStringLiteral("FAV"), QStringLiteral("Fav Radio"));
        PresetPtr other = station(QStringLiteral("OTHER"), QStringLiteral("Other Radio"));
        for (const PresetPtr &p : {listedFavorite, other})
            view.addStationEntry(p, true);
        view.resize(900, 700);
        QVERIFY(loadAndWait(view, [&] { view.showFirstPage(false); }));

        view.startTuneInIdUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(commentCell(view, QStringLiteral("OTHER")), QStringLiteral("12345"), 10000);
        QCOMPARE(commentCell(view, QStringLiteral("FAV")), QStringLiteral("12345"));
        QCOMPARE(m_http.requestCount(SearchPath), 2);

        QList<Preset *> rows;
        database->selectAll(rows);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()->stationId(), QStringLiteral("FAV"));
        QCOMPARE(rows.first()->radiotimeId(), QStringLiteral("12345"));
        QCOMPARE(rows.first()->folder(), QStringLiteral("Evening"));
        qDeleteAll(rows);
        QVERIFY(!database->stationExists(QStringLiteral("OTHER")));
    }

    void tuneDataGivesWhatIsOnNow_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("italic");
        QTest::newRow("first entry's title")
            << QByteArray("{\"Schedule\":[{\"Title\":\"Morning Show\"},{\"Title\":\"Later\"}]}") << 200
            << "On Now: Morning Show" << true;
        QTest::newRow("a title in the second entry only")
            << QByteArray("{\"Schedule\":[{\"Name\":\"x\"},{\"Title\":\"Later\"}]}") << 200 << "own comment" << false;
        QTest::newRow("no schedule") << QByteArray("{\"Url\":\"http://x/\"}") << 200 << "own comment" << false;
        QTest::newRow("not JSON") << QByteArray("<<not json>>") << 200 << "own comment" << false;
        QTest::newRow("markup in the title")
            << QByteArray("{\"Schedule\":[{\"Title\":\"<script>alert(1)</script> & more\"}]}") << 200
            << "On Now: <script>alert(1)</script> & more" << true;
    }

    void tuneDataGivesWhatIsOnNow()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, cell);
        QFETCH(bool, italic);
        m_http.route("GET", TunePath, FakeHttpServer::Reply::text(status, reply));
        FakeMainWindow window;
        TreeStationView view;
        PresetPtr one = station(QStringLiteral("S1"), QStringLiteral("Radio One"));
        one->setComment(QStringLiteral("own comment"));
        one->setRadiotimeId(QStringLiteral("777"));
        fill(view, {one});

        view.startTuneInOnNowUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(m_http.requestCount(TunePath), 1, 10000);
        QCOMPARE(m_http.lastRequest().urlQuery().queryItemValue(QStringLiteral("StationId")), QStringLiteral("777"));
        QTRY_VERIFY_WITH_TIMEOUT(commentCell(view, QStringLiteral("S1")) != QStringLiteral("Downloading..."), 10000);
        QCOMPARE(commentCell(view, QStringLiteral("S1")), cell);
        const QWebElement cellElement = view.documentElement().findFirst(sel("idStationComment", QStringLiteral("S1")));
        QCOMPARE(cellElement.findAll(QStringLiteral("script")).count(), 0);
        if (italic) {
            QCOMPARE(cellElement.findFirst(QStringLiteral("i")).toPlainText(), QStringLiteral("On Now"));
            QVERIFY(commentMarkup(view, QStringLiteral("S1")).startsWith(QStringLiteral("<i>On Now</i>: ")));
        }
    }

    void errorReplyEndsTheBatch()
    {
        m_http.route("GET", TunePath, FakeHttpServer::Reply::text(500, "broken"));
        FakeMainWindow window;
        TreeStationView view;
        QList<PresetPtr> stations;
        for (const QString &id : {QStringLiteral("S1"), QStringLiteral("S2")}) {
            PresetPtr p = station(id, QStringLiteral("Radio ") + id);
            p->setRadiotimeId(id == QLatin1String("S1") ? QStringLiteral("10") : QStringLiteral("20"));
            stations << p;
        }
        fill(view, stations);
        view.startTuneInOnNowUpdates();
        QTRY_VERIFY_WITH_TIMEOUT(!view.findStation(QStringLiteral("S1"))->comment().isEmpty(), 10000);
        // The error text is the station's comment; the cell and the batch
        // stop there: the second station was never started.
        QCOMPARE(commentCell(view, QStringLiteral("S1")), QStringLiteral("Downloading..."));
        QCOMPARE(commentCell(view, QStringLiteral("S2")), QString());

        // The second station is still queued, so the next start cancels it;
        // the start after that asks for the first station again. That
        // request is the second the server sees: none went out for the
        // second station in between.
        auto stationIds = [this] {
            QStringList ids;
            for (const FakeHttpServer::Request &r : m_http.requests()) {
                if (r.path == TunePath)
                    ids << r.urlQuery().queryItemValue(QStringLiteral("StationId"));
            }
            return ids;
        };
        m_http.route("GET", TunePath,
                     FakeHttpServer::Reply::text(200, "{\"Schedule\":[{\"Title\":\"Later Show\"}]}"));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        view.startTuneInOnNowUpdates();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Canceled"));
        view.startTuneInOnNowUpdates();
        QTRY_VERIFY_WITH_TIMEOUT(m_http.requestCount(TunePath) >= 2, 10000);
        QCOMPARE(stationIds().mid(0, 2), (QStringList{QStringLiteral("10"), QStringLiteral("10")}));
        // A batch that succeeds goes on to the next station, and ends there.
        QTRY_COMPARE_WITH_TIMEOUT(commentCell(view, QStringLiteral("S2")), QStringLiteral("On Now: Later Show"), 10000);
        QCOMPARE(stationIds(), (QStringList{QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("20")}));
        QCOMPARE(boxes.count(), 1);
    }

    void onNowOnlyForStationsWithAnId()
    {
        FakeMainWindow window;
        QT_EXT::ScopedMessageBoxAnswers boxes;
        TreeStationView view;
        PresetPtr zero = station(QStringLiteral("S1"), QStringLiteral("Zero"));
        zero->setRadiotimeId(QStringLiteral("0"));
        PresetPtr text = station(QStringLiteral("S2"), QStringLiteral("Text"));
        text->setRadiotimeId(QStringLiteral("abc"));
        fill(view, {zero, text, station(QStringLiteral("S3"), QStringLiteral("None"))});
        view.startTuneInOnNowUpdates();
        QCOMPARE(commentCell(view, QStringLiteral("S1")), QString());
        // Nothing was queued: the id look-ups start at once, and their first
        // request is the only one the server saw.
        view.startTuneInIdUpdates();
        QCOMPARE(boxes.count(), 0);
        QVERIFY(m_http.waitForRequests(1, 10000));
        QCOMPARE(m_http.requestCount(SearchPath), 1);
        QCOMPARE(m_http.requestCount(), 1);
    }

    // A second start while a batch runs cancels it: "Canceled", and the
    // batch stops after the request in flight.
    void secondStartCancels()
    {
        FakeHttpServer::Reply slow = FakeHttpServer::Reply::text(200, searchPage("nothing"));
        slow.firstByteDelayMs = 300;
        m_http.route("GET", SearchPath, slow);
        FakeMainWindow window;
        QT_EXT::ScopedMessageBoxAnswers boxes;
        TreeStationView view;
        fill(view, mixedStations().mid(0, 4));
        view.startTuneInIdUpdates();
        view.startTuneInIdUpdates();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Canceled"));
        QTRY_COMPARE_WITH_TIMEOUT(commentCell(view, QStringLiteral("M01")), QStringLiteral("Nothing found"), 10000);
        // The reply ended the canceled batch: the next station never started.
        QCOMPARE(commentCell(view, QStringLiteral("M02")), QString());
        // Nothing is queued any more: a third start begins afresh (no box)
        // with the first station, and its request is the second the server
        // sees.
        view.startTuneInIdUpdates();
        QCOMPARE(boxes.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_http.requestCount(SearchPath), 2, 10000);
        QCOMPARE(m_http.lastRequest().urlQuery().queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded),
                 QStringLiteral("Aa01 Radio"));
    }

    // The view drops its stations while a look-up is in flight: the reply
    // touches none of them, and the queue is gone with them.
    void droppedStationIsLeftAlone()
    {
        FakeHttpServer::Reply slow = FakeHttpServer::Reply::text(
            200, searchPage("<div class=\"actions\"><a href=\"javascript:play(999,\">P</a></div>"));
        slow.firstByteDelayMs = 200;
        m_http.route("GET", SearchPath, slow);
        FakeMainWindow window;
        QT_EXT::ScopedMessageBoxAnswers boxes;
        TreeStationView view;
        QList<PresetPtr> stations = mixedStations().mid(0, 3);
        QWeakPointer<Preset> first = stations.first();
        fill(view, stations);
        view.startTuneInIdUpdates();
        // One look-up at a time: the first station's request, its reply
        // still held back by the server.
        QVERIFY(m_http.waitForRequests(1, 10000));
        QCOMPARE(m_http.requestCount(SearchPath), 1);
        view.removeStation(QStringLiteral("M01"), false);
        stations.removeFirst();
        QVERIFY(!first);   // the view held the last reference
        QTRY_COMPARE_WITH_TIMEOUT(m_http.requestCount(SearchPath), 2, 10000);
        view.clear();
        stations.clear();
        QCOMPARE(view.presetList().size(), 0);
        // Nothing is queued any more: a new batch starts (no "Canceled"),
        // its one station is looked up once the reply in flight is gone.
        fill(view, {station(QStringLiteral("N1"), QStringLiteral("New One"))});
        view.startTuneInIdUpdates();
        QCOMPARE(boxes.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(commentCell(view, QStringLiteral("N1")), QStringLiteral("999"), 10000);
        QCOMPARE(m_http.requestCount(SearchPath), 3);
    }

    // Resting on the logo grid's name link shows the station's tooltip; for
    // a favourite the stored record's text, not the listed copy's.
    void nameLinkShowsTooltipAfterARest_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("favorite");
        QTest::addColumn<QString>("shownName");
        // The tooltip is rich text: the listed name's markup is escaped.
        QTest::newRow("listed station") << "TT1" << false << "Listed &lt;Name&gt;";
        QTest::newRow("favourite record") << "TT3" << true << "Stored Name";
    }

    void nameLinkShowsTooltipAfterARest()
    {
        QFETCH(QString, id);
        QFETCH(bool, favorite);
        QFETCH(QString, shownName);
        FakeMainWindow window;
        PresetPtr listed = station(id, QStringLiteral("Listed <Name>"));
        if (favorite) {
            PresetPtr stored = station(id, QStringLiteral("Stored Name"));
            registerFavoriteStation(stored);
        }
        TreeStationView view;
        // Hovered links reach the view as its panel frame routes them.
        view.enableStatusMessages();
        view.setListLayout(false);
        view.addStationEntry(listed, false);
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(loadAndWait(view, [&] { view.showFirstPage(false); }));

        QWebElement name;
        for (const QWebElement &a : view.documentElement().findAll(QStringLiteral("a.clsLabelURL")))
            name = a;
        QVERIFY(!name.isNull());
        const QString link = name.attribute(QStringLiteral("href"));
        QVERIFY(link.endsWith(QStringLiteral("_tt")));
        const QPoint at = onScreen(&view, name);
        // The pointer comes to rest on the link: the page reports it hovered.
        QTest::mouseMove(&view, at + QPoint(0, 30));
        QCursor::setPos(view.mapToGlobal(at));
        QTest::mouseMove(&view, at);
        QTest::qWait(500);
        QVERIFY(!QToolTip::isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3000);
        QVERIFY(QToolTip::text().contains(shownName));
        QToolTip::hideText();
    }

    void tooltipDroppedWhenThePointerLeft()
    {
        FakeMainWindow window;
        TreeStationView view;
        view.setListLayout(false);
        view.addStationEntry(station(QStringLiteral("TT2"), QStringLiteral("Away")), false);
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(loadAndWait(view, [&] { view.showFirstPage(false); }));
        QWebElement name = view.documentElement().findFirst(QStringLiteral("a.clsLabelURL"));
        QVERIFY(!name.isNull());
        // The pointer rests far from the link when the second is over.
        QCursor::setPos(view.mapToGlobal(QPoint(890, 690)));
        view.showStatusText(QUrl(name.attribute(QStringLiteral("href"))).toString(QUrl::FullyEncoded));
        // A second's beat started after the view's runs out after it.
        bool over = false;
        QTimer::singleShot(1000, Qt::PreciseTimer, &view, [&over] { over = true; });
        QTRY_VERIFY_WITH_TIMEOUT(over, 5000);
        QVERIFY(!QToolTip::isVisible());
    }
};

QTEST_MAIN(TestTreeStationViewTuneIn)
#include "tst_treestationviewtunein.moc"
