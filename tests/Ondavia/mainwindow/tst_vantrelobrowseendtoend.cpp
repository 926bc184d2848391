// The Browse panel of the real window on a real X server, driven through
// the pointer and the keys (xdotool): "c:France" typed into the search box
// above the category list and Return search the text "France" into the
// Browse category's first result tab, titled "France", with "12 stations
// found" below; a double click
// on the third row plays its station on the no-sound device and its ICY
// title shows in the now-playing panel. Then the Browse tab: Europe's page and
// its France link fill the Country tab, and Canada's icon with "National
// Stations" asks for Canada's national stations.
#include "browser/listwidgetbase.h"
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "fakeicyserver.h"
#include "fakestationservice.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "panels/treecountriesframe.h"
#include "panels/treequicksearchframe.h"
#include "panels/treesearchlistview.h"
#include "panels/treestations.h"
#include "htmlviews/weatherbrowserpage.h"
#include "presets/preset.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "stationservice/stationsapi.h"
#include "webserviceconfig.h"
#include "widgets/lineeditlabel.h"
#include "widgets/librarytoppanel.h"
#include "lineeditfilter.h"
#include "widgets/maininfopanel.h"
#include "widgets/tabwidgetsearch.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include "scrollinglabel.h"

#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <memory>

using TestSupport::XdoTool;
using TestSupport::FakeIcyServer;
using TestSupport::FakeStationService;
using namespace TestSupport::StationListFixture;
using namespace WindowPlayTest;

namespace {

// Calling model() through the QAbstractItemView base gives the generic model whose rows the view
// shows. It is fetched anew on each call, so the polling checks below also see a model that was
// swapped in after a search.
QAbstractItemModel *rowsOf(TreeStations *tree)
{
    return static_cast<QAbstractItemView *>(tree)->model();
}

// Compares the whole text, case included, and returns the first match, or nullptr when no row has
// it; callers check for that before they ask for the row's rectangle. The list keeps ownership of
// the item.
QListWidgetItem *rowOf(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return list->item(row);
    }
    return nullptr;
}

} // namespace

// One long test walks a single window through all its stages, so the order counts: later stages
// click in tabs and compare rows that earlier ones left behind.
class TestVantreloBrowseEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void searchesFromTheKeysAndThePointer();

private:

    QByteArray m_audio;
    // Lives as long as the test object, while the settings and the station service are made anew
    // in init() and dropped in cleanup().
    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    // Copy of the process-wide configuration as it was before the test, written back in cleanup().
    BASS::WebServiceConfig m_savedConfig;
};

void TestVantreloBrowseEndToEnd::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    // Registers the paths /fr1 to /fr12, one for each station of the France reply. The icyUrl
    // lambda in the test builds the same paths, so the two must change together.
    for (int n = 1; n <= 12; ++n)
        m_icy.stream(QStringLiteral("/fr%1").arg(n).toUtf8(), threeTitleStation(m_audio, 128000));
}

void TestVantreloBrowseEndToEnd::init()
{
    // Taken first, before the fixture and the service address can alter the global configuration.
    m_savedConfig = BASS::WebServiceConfig::global();
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetDownloadCoverArt(false);
    m_settings->settings().SetGroupColumnSearch(3);
    m_service = std::make_unique<FakeStationService>();
    // The service has to be listening before its base URL goes into the settings; on failure
    // QVERIFY leaves init() here and the address is never set.
    QVERIFY(m_service->listen());
    m_settings->settings().SetStationServiceUrl(m_service->baseUrl());
}

void TestVantreloBrowseEndToEnd::cleanup()
{
    // Undoes init() in reverse: the service, then the settings, then the global configuration. The
    // window is a local of the test and is already gone by now.
    m_service.reset();
    m_settings.reset();
    BASS::WebServiceConfig::global() = m_savedConfig;
}

void TestVantreloBrowseEndToEnd::searchesFromTheKeysAndThePointer()
{
    const auto icyUrl = [this](int n) { return m_icy.url(QStringLiteral("/fr%1").arg(n)); };
    const auto france = FakeStationService::stationsReply(
        FakeStationService::countryStations(QStringLiteral("FR"), QStringLiteral("France"), 12, icyUrl));
    // The same twelve stations answer two different search texts: "France" from the search box and
    // "country:France" from the link on Europe's page. The text that lastSearch() returns
    // therefore tells which way a request came.
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "France"), france);
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "country:France"),
                      france);
    // Canada's request is recognised by its SQL instead of a search field. Two stations, against
    // France's twelve, make the change visible when this reply later fills the same Country tab.
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("Canada"),
                      FakeStationService::stationsReply(FakeStationService::countryStations(
                          QStringLiteral("CA"), QStringLiteral("Canada"), 2, icyUrl)));
    // Puts Canada into the country list, where the last stage looks for its row.
    m_settings->settings().SetListCountries({QStringLiteral("Canada")});

    // Declared before the window, so it is destroyed after it and still answers a box that closing
    // the window might raise.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
    QTest::qWait(200);

    // ---- "c:France" and Return into the search box above the category list
    // The deferred start-up makes the category list's pages.
    window.slot_selectFavs();
    QVERIFY(window.browsePanel());
    auto *topBar = window.treeTabsFrame()->findChild<LibraryTopPanel *>();
    QVERIFY(topBar);
    auto *box = topBar->findChild<QT_EXT::LineEditFilter *>(QStringLiteral("teSearch"));
    // The pointer click lands on whatever the screen shows at that spot, so the box must be
    // visible and not merely exist.
    QVERIFY(box && box->lineEdit() && box->isVisible());
    QLineEdit *edit = box->lineEdit();
    QVERIFY(XdoTool::clickAt(edit, edit->rect().center()));
    // xdotool types into whatever holds the keyboard focus; without this wait the first characters
    // could go elsewhere.
    QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), 5000);
    QVERIFY(XdoTool::run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), QStringLiteral("c:France")}));
    // Return follows only when all eight characters have come through the X server, otherwise a
    // shortened text would be searched.
    QTRY_COMPARE_WITH_TIMEOUT(edit->text(), QStringLiteral("c:France"), 10000);
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("Return")}));

    // The "c:" is stripped and plain "France" is sent. It does not turn into the "country:" search
    // that the link makes further down.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->lastSearch(), QStringLiteral("France"), 10000);
    TreeQuickSearchFrame *panel = window.browsePanel();
    TabWidgetSearch *tabs = panel->tabWidget();
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 5000);
    // The category list shows its "Browse" row as the current one.
    TreeListTabs *categories = window.treeTabsFrame()->listTabs();
    QVERIFY(categories && categories->currentItem());
    QCOMPARE(categories->currentItem()->text(), QStringLiteral("Browse"));
    QTRY_COMPARE_WITH_TIMEOUT(panel->countLabel()->text(), QStringLiteral("12 stations found"), 10000);
    QCOMPARE(tabs->currentWidget(), panel->listFrame(0));
    // A list frame's number is not its tab position: the Browse tab sits at position 0, so the
    // position of frame 0 is looked up with indexOf().
    QCOMPARE(tabs->tabText(tabs->indexOf(panel->listFrame(0))), QStringLiteral("France"));

    // ---- a double click on the third row
    TreeStations *textTree = panel->listView(0);
    QCOMPARE(rowsOf(textTree)->rowCount(), 12);
    // Read through the view's own index, so it is the id of the station shown in the third row
    // (row 2, counting from 0) whatever the sorting.
    const QString thirdId = textTree->stationOfIndex(rowsOf(textTree)->index(2, 0))->stationId();
    // visualRect() answers in viewport coordinates, which is why the double click is aimed at
    // viewport() and not at the tree.
    const QPoint third = textTree->visualRect(rowsOf(textTree)->index(2, 0)).center();
    QVERIFY(XdoTool::clickAt(textTree->viewport(), third, 2));
    // currentStream() can still be null while the station opens, so it is tested before its play
    // state on every try.
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             20000);
    QVERIFY(window.isStationOpen(thirdId));
    auto *track = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    QVERIFY(track);
    // The title travels inside the stream and can arrive after playback has begun, hence a
    // separate wait.
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Alpha - First Song"), 15000);

    // ---- Countries, Europe, the France link
    QVERIFY(XdoTool::clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(0).center()));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->currentWidget(), static_cast<QWidget *>(panel->browseTab()), 5000);
    TreeSearchListView *stack = panel->browseTab()->listStack();
    ListCountries *countries = stack->countriesFrame()->countryList();
    QTRY_VERIFY_WITH_TIMEOUT(countries->isVisible() && countries->count() > 0, 5000);
    QListWidgetItem *europe = rowOf(countries, QStringLiteral("Europe"));
    QVERIFY(europe);
    const QRect europeRect = countries->visualItemRect(europe);
    // Aims 40 pixels past the icon, onto the row's text: with an icon 24 wide that is 64 pixels
    // from the left edge. A click on the icon itself opens a menu, as the Canada stage shows.
    QVERIFY(XdoTool::clickAt(countries->viewport(),
                    QPoint(europeRect.left() + countries->iconSize().width() + 40, europeRect.center().y())));
    WeatherBrowserPage *page = stack->countriesFrame()->infoPage();
    QVERIFY(page);
    QWebElement link;
    // The lambda runs again on every try, so the page is searched afresh until it has loaded. The
    // whole trimmed row must read "France"; the link found by the successful try stays in the
    // outer variable for the click.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QWebElement &row : page->page()->mainFrame()->findAllElements(QStringLiteral("tr"))) {
                if (row.toPlainText().trimmed() == QLatin1String("France"))
                    link = row.findFirst(QStringLiteral("a"));
            }
            return !link.isNull();
        }(),
        5000);
    QVERIFY(XdoTool::clickAt(page, onScreen(page, link)));
    QTRY_COMPARE_WITH_TIMEOUT(m_service->lastSearch(), QStringLiteral("country:France"), 10000);
    // Both result tabs are titled "France", so the frame, not the title, proves that the Country
    // tab came to the front.
    QTRY_COMPARE_WITH_TIMEOUT(tabs->currentWidget(), static_cast<QWidget *>(panel->listFrame(1)), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(rowsOf(panel->listView(1))->rowCount(), 12, 10000);
    QCOMPARE(tabs->tabText(tabs->indexOf(panel->listFrame(1))), QStringLiteral("France"));
    // The first tab's view still has its rows; the Country search filled a view of its own.
    QCOMPARE(rowsOf(textTree)->rowCount(), 12);

    // ---- Canada's icon, "National Stations"
    QVERIFY(XdoTool::clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(0).center()));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->currentWidget(), static_cast<QWidget *>(panel->browseTab()), 5000);
    QListWidgetItem *canada = rowOf(countries, QStringLiteral("Canada"));
    QVERIFY(canada);
    // Has to be in place before the click, because the menu opens in response to it.
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({QStringLiteral("National Stations")});
    // Six pixels in from the row's corner falls on the icon, not on the text.
    const QPoint icon = countries->visualItemRect(canada).topLeft() + QPoint(6, 6);
    // Parks the pointer 120 pixels to the right first, so that the click begins with a real move
    // onto the icon. xdotool wants screen coordinates, hence mapToGlobal().
    const QPoint beside = countries->viewport()->mapToGlobal(icon + QPoint(120, 0));
    QVERIFY(XdoTool::run({QStringLiteral("mousemove"), QString::number(beside.x()), QString::number(beside.y())}));
    // Earlier stages have already hit this page, so only a count above this one proves a new
    // request.
    const int before = m_service->hits(FakeStationService::StationPage);
    QVERIFY(XdoTool::clickAt(countries->viewport(), icon));
    QVERIFY(m_service->waitForHits(FakeStationService::StationPage, before + 1, 10000));
    QCOMPARE(picks.count(), 1);
    // The API object keeps the readable search text, while the request itself carries SQL; both
    // are checked.
    QCOMPARE(window.stationsApi()->lastSearchText(), QStringLiteral("country:Canada|state:National Stations"));
    QVERIFY(m_service->lastRequest().sql.contains(QLatin1String("Canada")));
    // The view that held France's 12 rows now holds Canada's 2: the Country tab is reused.
    QTRY_COMPARE_WITH_TIMEOUT(rowsOf(panel->listView(1))->rowCount(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(panel->countLabel()->text(), QStringLiteral("2 stations found"), 10000);
}

QTEST_MAIN(TestVantreloBrowseEndToEnd)
#include "tst_vantrelobrowseendtoend.moc"
