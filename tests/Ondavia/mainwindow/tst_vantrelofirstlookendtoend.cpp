// What a new user meets first in the real window, on a real X server with
// the pointer and the keys (xdotool), the station service and the stations
// on loopback: the flags of "United States" and "United Kingdom" in the
// Featured list; the country names of the Browse tab's countries page and
// the station names of the HTML lists answering a click and a double click;
// the favourites' folder named on the Folders button and a favourite added
// later shown, the Grid View with the logos Recently Played shows; the
// Recording page's Encoding box following the Recording Output chosen; at
// the window's first-start size and at 1280 x 800 nothing clipped: the main
// toolbar, the settings' General page, the station properties' stream type,
// the Track History's hover buttons, the tray's Favorites sub-menus (a
// notification area of its own, trayer, at the screen's top right corner).
#include "browser/browsercategory.h"
#include "browser/listwidgetbase.h"
#include "categories/treetabsframe.h"
#include "dialogs/mp3encodingpage.h"
#include "dialogs/settingsgeneraltab.h"
#include "dialogs/settingspanel.h"
#include "dialogs/stationproperties.h"
#include "iconmenu.h"
#include "fakeicyserver.h"
#include "fakestationservice.h"
#include "htmlviews/weatherbrowserpage.h"
#include "messageboxes.h"
#include "panels/treecountriesframe.h"
#include "panels/treefeaturedframe.h"
#include "panels/treefeaturedview.h"
#include "panels/stationsmodel.h"
#include "panels/treefavorites.h"
#include "panels/treefavoritesframe.h"
#include "panels/treefavoritesview.h"
#include "presets/favoritestations.h"
#include "presets/stationfavoritesdatabase.h"
#include "panels/treequicksearchframe.h"
#include "panels/treesearchlistview.h"
#include "queuedmarker.h"
#include "requirements.h"
#include "stationlistfixture.h"
#include "trayhost.h"
#include "tracks/trackhistoryframe.h"
#include "tracks/treetrackhistory.h"
#include "webserviceconfig.h"
#include "widgets/favoritestabwidget.h"
#include "widgets/tabwidgetsearch.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using TestSupport::FakeStationService;
using TestSupport::MenuPicker;
using TestSupport::XdoTool;
using namespace TestSupport::StationListFixture;
using namespace WindowPlayTest;

namespace {

// Matches the whole text, case included, and gives the first such row. A null list and a missing
// text both end in nullptr, so callers check the result once.
QListWidgetItem *rowOf(const QListWidget *list, const QString &text)
{
    for (int row = 0; list && row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return list->item(row);
    }
    return nullptr;
}

// Opens the settings panel from the menu bar and hands it to the step,
// which ends with the panel's OK.
template <class Step>
bool withSettingsPanel(Vantrelo &window, Step step)
{
    // Shared rather than a plain local: the timer's step keeps its own copy, so the flag stays
    // valid even if this function has already returned because the menu pick failed.
    auto done = std::make_shared<bool>(false);
    // Queued before the menu is touched, because the pick may not return while the modal panel is
    // open. The step then runs from whichever event loop is active by that time.
    QTimer::singleShot(0, &window, [done, step] {
        // If no settings panel becomes the modal widget in five seconds, the step never runs, the
        // flag stays false and the wait at the end gives false.
        if (!QTest::qWaitFor([] { return qobject_cast<SettingsPanel *>(QApplication::activeModalWidget()); }, 5000))
            return;
        auto *panel = qobject_cast<SettingsPanel *>(QApplication::activeModalWidget());
        // The step returns nothing: it reports through the variables it captured. A step that
        // gives up early still counts as done, so callers must start those variables at values
        // that fail their own checks.
        step(*panel);
        *done = true;
        QTest::mouseClick(panel->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    if (!pickFromMenuBar(window, menuPathOf(window, window.findChild<QAction *>(QStringLiteral("actionSettings")))))
        return false;
    // True says that the step ran, not that it found what it looked for. The wait also covers a
    // panel that opens only after the menu pick has returned.
    return QTest::qWaitFor([done] { return *done; }, 10000);
}

} // namespace

// Each test builds its own window against settings and a station service that init() makes afresh.
// The stream server and the audio it sends are made once and shared by all the tests.
class TestVantreloFirstLookEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void flagsOfUnitedStatesAndKingdomShow();
    void namesInTheListsAnswerClicks();
    void favouritesShowTheirFolderAndLogos();
    void encodingFollowsTheRecordingOutput();
    void layoutFitsTheDefaultSizes();

private:
    void showWindow(ProgramWindow &window);
    bool clickCategory(ProgramWindow &window, const QString &title);
    TreeFeaturedView *openFeatured(ProgramWindow &window);

    FakeIcyServer m_icy;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    // A copy of the process-wide web service settings, taken before a test redirects them and
    // written back after it.
    BASS::WebServiceConfig m_savedConfig;
};

void TestVantreloFirstLookEndToEnd::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    m_audio = prepareWindowPlaying();
    // Without audio neither stream below could play, so this is settled before the server is set
    // up.
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    // Both paths send the same audio. Two addresses are needed so that one station can be played
    // while the other stays open.
    m_icy.stream("/one", threeTitleStation(m_audio, 128000));
    m_icy.stream("/two", threeTitleStation(m_audio, 128000));
}

void TestVantreloFirstLookEndToEnd::init()
{
    // Copied before anything below changes the station service's address, otherwise cleanup()
    // would put back the test's own values.
    m_savedConfig = BASS::WebServiceConfig::global();
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetDownloadCoverArt(false);
    m_service = std::make_unique<FakeStationService>();
    // The service listens before its base URL is read, as that URL goes both into the settings and
    // into the logo address of the first station.
    QVERIFY(m_service->listen());
    m_settings->settings().SetStationServiceUrl(m_service->baseUrl());
    // The Featured list: two stations of the countries whose flags are
    // named otherwise, one of France.
    QList<FakeStationService::Station> featured;
    // F01 and F02 lead to the loopback stream server and can be played. F03 is only there to be
    // listed, and no test plays it.
    featured << FakeStationService::station(QStringLiteral("F01"), QStringLiteral("Alpha One"), m_icy.url("/one"))
             << FakeStationService::station(QStringLiteral("F02"), QStringLiteral("Bravo Two"), m_icy.url("/two"))
             << FakeStationService::station(QStringLiteral("F03"), QStringLiteral("Charlie Three"),
                                            QStringLiteral("http://127.0.0.1:9/F03"));
    // The third station keeps the country that station() gave it, and the flags test expects that
    // one to be France.
    featured[0].country = QStringLiteral("United States");
    // The logo is served by the station service itself. The favourites test relies on F01 having a
    // logo of its own, which it compares between two pages.
    featured[0].logo = m_service->baseUrl() + QLatin1String(FakeStationService::LogoFolder) + QStringLiteral("F01.jpg");
    featured[1].country = QStringLiteral("United Kingdom");
    // Only a query with NEWID() in its SQL gets these three stations. openFeatured() waits for
    // exactly three, so a change of this list needs a change there too.
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("NEWID()"),
                      FakeStationService::stationsReply(featured));
}

void TestVantreloFirstLookEndToEnd::cleanup()
{
    // The favourites' list belongs to the program and not to a window, so a station added by one
    // test would still be there in the next.
    Vantrelo::favoriteStations()->stations().clear();
    m_service.reset();
    m_settings.reset();
    // Put back last, so that the next test starts from the saved values whatever the two resets
    // above did.
    BASS::WebServiceConfig::global() = m_savedConfig;
}

void TestVantreloFirstLookEndToEnd::showWindow(ProgramWindow &window)
{
    // The start work is scheduled and not finished here, so the category list may still be missing
    // when this returns. clickCategory() waits for it.
    window.scheduleDeferredStart();
    QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
}

// True means that the click was sent. The page may open later, so callers wait for its panel to
// become visible.
bool TestVantreloFirstLookEndToEnd::clickCategory(ProgramWindow &window, const QString &title)
{
    TreeTabsFrame *frame = nullptr;
    // The frame is asked for anew at each poll, because it can be null until the window's start
    // work has made it. An empty list counts as not ready as well.
    if (!QTest::qWaitFor([&] { return (frame = window.treeTabsFrame()) && frame->listTabs()->count() > 0; }, 10000))
        return false;
    TreeListTabs *categories = frame->listTabs();
    QListWidgetItem *row = rowOf(categories, title);
    if (!row)
        return false;
    // Scrolled to first: visualItemRect() is in the viewport's coordinates, and for a row out of
    // sight it would give a point outside the viewport.
    categories->scrollToItem(row);
    return XdoTool::clickAt(categories->viewport(), categories->visualItemRect(row).center());
}

// Gives the view only once its three stations are listed and drawn. A null return covers every
// failure on the way, so callers need a single check.
TreeFeaturedView *TestVantreloFirstLookEndToEnd::openFeatured(ProgramWindow &window)
{
    if (!clickCategory(window, QStringLiteral("Featured Stations")))
        return nullptr;
    auto *page = qobject_cast<TreeFeaturedFrame *>(window.categoryPanel(BrowserCategory::Featured));
    TreeFeaturedView *view = page ? page->featuredView() : nullptr;
    if (!view || !QTest::qWaitFor([view] { return view->isVisible() && view->shownStations().size() == 3; }, 10000))
        return nullptr;
    // The view's station list and its HTML document are two things, and the first can be filled
    // before the second. Waiting for the name of F02 makes sure that there is an element to click.
    if (!QTest::qWaitFor([view] { return !view->documentElement().findFirst(sel("idStationName", "F02")).isNull(); },
                         10000))
        return nullptr;
    return view;
}

void TestVantreloFirstLookEndToEnd::flagsOfUnitedStatesAndKingdomShow()
{
    // Made before the window and so destroyed after it: it is still in place while the window is
    // taken down.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    showWindow(window);
    TreeFeaturedView *view = openFeatured(window);
    QVERIFY(view);
    const struct
    {
        // The first two pictures are named otherwise than their countries: "United States" needs
        // USA.gif and "United Kingdom" needs UK.gif. France is the plain case, where country and
        // file name agree.
        const char *id;
        const char *picture;
    } rows[] = {{"F01", "USA.gif"}, {"F02", "UK.gif"}, {"F03", "France.gif"}};
    for (const auto &row : rows) {
        QWebElement flag = view->documentElement().findFirst(sel("idStationCountry", row.id) + QStringLiteral(" img"));
        QVERIFY2(!flag.isNull(), row.id);
        // This compares only the address. An address can be right while no such resource exists,
        // hence the check of the drawn picture after it.
        QCOMPARE(flag.attribute(QStringLiteral("src")),
                 QStringLiteral("qrc:/Flags/Resources/Flags/") + QLatin1String(row.picture));
        // The picture is there: the page drew it.
        QTRY_VERIFY2(flag.evaluateJavaScript(QStringLiteral("this.complete && this.naturalWidth > 0")).toBool(),
                     row.id);
    }
    // No step of this test should make the program ask or report anything, so a single message box
    // fails it.
    QVERIFY(boxes.requests().isEmpty());
}

void TestVantreloFirstLookEndToEnd::namesInTheListsAnswerClicks()
{
    // Empty replies are enough: what counts is which search reaches the service and how often, not
    // what it finds.
    const auto noStations = FakeStationService::stationsReply({});
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "country:Spain"),
                      noStations);
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "country:Italy"),
                      noStations);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    showWindow(window);

    // ---- the Featured list: a double click on a station's name plays it
    TreeFeaturedView *view = openFeatured(window);
    QVERIFY(view);
    // Aimed at the bold text inside the name's element, so that the click lands on the letters and
    // not on empty space beside them.
    QWebElement name = view->documentElement().findFirst(sel("idStationName", "F01") + QStringLiteral(" b"));
    QVERIFY(!name.isNull());
    QVERIFY(XdoTool::clickAt(view, onScreen(view, name), 2));
    // The station's id alone would not do, as a stream has it before it sounds. A null stream only
    // makes the condition false, so the wait can begin before one exists.
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->stationID() == QLatin1String("F01")
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             15000);
    // ... and opens no menu: a menu opened later would take this pick.
    {
        // The picker is set up before the click so that it is ready when the menu opens. If the
        // double click had left a menu of F01 to open late, "Play" would be picked there, and the
        // wait for F02 below would fail.
        MenuPicker pick(QStringLiteral("Play"));
        // A single click on a name opens the station's menu.
        name = view->documentElement().findFirst(sel("idStationName", "F02") + QStringLiteral(" b"));
        QVERIFY(XdoTool::clickAt(view, onScreen(view, name)));
        // Both halves are needed: the entry was picked, and no menu is left open to swallow the
        // next click.
        QTRY_VERIFY_WITH_TIMEOUT(pick.picked && !QApplication::activePopupWidget(), 10000);
        QVERIFY2(pick.entries.contains(QStringLiteral("Add to Favorites")), qPrintable(pick.entries.join(", ")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->stationID() == QLatin1String("F02"),
                             15000);
    // Playing F02 makes it the current stream but must leave F01 open beside it.
    QVERIFY(window.isStationOpen(QStringLiteral("F01")));

    // ---- the Browse tab's countries page: the country's name searches
    // its stations, clicked or double-clicked.
    QVERIFY(clickCategory(window, QStringLiteral("Browse")));
    TreeQuickSearchFrame *panel = window.browsePanel();
    QVERIFY(panel);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 5000);
    TabWidgetSearch *tabs = panel->tabWidget();
    // The first tab is clicked whether or not it is already the current one, so the test does not
    // depend on the tab the panel opens with.
    QVERIFY(XdoTool::clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(0).center()));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->currentWidget(), static_cast<QWidget *>(panel->browseTab()), 5000);
    TreeSearchListView *stack = panel->browseTab()->listStack();
    ListCountries *countries = stack->countriesFrame()->countryList();
    QTRY_VERIFY_WITH_TIMEOUT(countries->isVisible() && countries->count() > 0, 5000);
    QListWidgetItem *europe = rowOf(countries, QStringLiteral("Europe"));
    QVERIFY(europe);
    const QRect europeRect = countries->visualItemRect(europe);
    // The point is 40 pixels past the icon's width, on the text. With an icon 32 pixels wide it
    // would be 72 pixels from the row's left edge.
    QVERIFY(XdoTool::clickAt(countries->viewport(), QPoint(europeRect.left() + countries->iconSize().width() + 40,
                                                           europeRect.center().y())));
    WeatherBrowserPage *page = stack->countriesFrame()->infoPage();
    QVERIFY(page);
    // The name, in the row's second cell.
    auto nameOf = [page](const QString &country) {
        // Stays a null element when no row fits, which is what the waits below poll for. If
        // several rows fit, the last one wins.
        QWebElement found;
        // The document is searched again at each call, so an element from before a redraw is never
        // handed out.
        for (const QWebElement &row : page->page()->mainFrame()->findAllElements(QStringLiteral("tr"))) {
            const QWebElementCollection cells = row.findAll(QStringLiteral("td"));
            if (cells.count() == 2 && cells.at(1).toPlainText().trimmed() == country) {
                // The link is preferred as the thing to click; the cell itself serves when the
                // name is not a link.
                found = cells.at(1).findFirst(QStringLiteral("a"));
                if (found.isNull())
                    found = cells.at(1);
            }
        }
        return found;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!nameOf(QStringLiteral("Spain")).isNull(), 5000);
    QVERIFY(XdoTool::clickAt(page, onScreen(page, nameOf(QStringLiteral("Spain")))));
    // The same text that the empty reply was registered for: the name clicked must arrive as the
    // search "country:Spain".
    QTRY_COMPARE_WITH_TIMEOUT(m_service->lastSearch(), QStringLiteral("country:Spain"), 10000);

    // Back to the first tab, whichever one the search has left current.
    QVERIFY(XdoTool::clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(0).center()));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->currentWidget(), static_cast<QWidget *>(panel->browseTab()), 5000);
    // The page can keep its rows while it is hidden, so finding the name is not enough for a real
    // pointer click: the page must also be visible.
    QTRY_VERIFY_WITH_TIMEOUT(!nameOf(QStringLiteral("Italy")).isNull() && page->isVisible(), 5000);
    // Counted just before the double click, to tell one search from two.
    const int before = m_service->hits(FakeStationService::StationPage);
    QVERIFY(XdoTool::clickAt(page, onScreen(page, nameOf(QStringLiteral("Italy"))), 2));
    QTRY_COMPARE_WITH_TIMEOUT(m_service->lastSearch(), QStringLiteral("country:Italy"), 10000);
    // Queued events are handled before counting. Otherwise a second search started by the second
    // click could still be waiting and go unnoticed.
    QVERIFY(TestSupport::handleQueuedEvents(&window));
    // A double click is two presses but must search once: if the count was 5 before, it has to be
    // 6 now, not 7.
    QCOMPARE(m_service->hits(FakeStationService::StationPage), before + 1);
    QVERIFY(boxes.requests().isEmpty());
    window.stopAll(false, false);
}

void TestVantreloFirstLookEndToEnd::favouritesShowTheirFolderAndLogos()
{
    Preset jazz = stationFor(QStringLiteral("J1"), QStringLiteral("Jazz Cafe"), QStringLiteral("http://127.0.0.1:9/j"));
    // Only this favourite is given a folder. The other has none, so choosing the folder must hide
    // it.
    jazz.setFolder(QStringLiteral("Late Jazz"));
    QVERIFY(StationFavoritesDatabase::instance()->saveStation(jazz, 1));
    Preset zulu = stationFor(QStringLiteral("Z1"), QStringLiteral("Zulu Radio"), QStringLiteral("http://127.0.0.1:9/z"));
    // Both favourites are saved before the window is made, so they are there when its list is
    // filled.
    QVERIFY(StationFavoritesDatabase::instance()->saveStation(zulu, 1));
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    showWindow(window);

    // ---- Favorites, List View: the folder chosen is named on its button
    QVERIFY(clickCategory(window, QStringLiteral("Favorites")));
    TreeFavoritesFrame *favorites = window.favoritesPanel();
    QVERIFY(favorites);
    QTRY_VERIFY_WITH_TIMEOUT(favorites->isVisible(), 5000);
    TreeFavoritesListFrame *list = favorites->listFrame();
    TreeFavorites *tree = list->favoritesTree();
    QTRY_VERIFY_WITH_TIMEOUT(tree->stationsModel() && tree->stationsModel()->stationCount() == 2, 10000);
    QToolButton *folders = list->folderButton();
    QVERIFY(folders && folders->isVisible());
    // With no folder chosen the button carries its general name. The test comes back to this text
    // after a favourite is added.
    QCOMPARE(folders->text(), QStringLiteral("Folders"));
    {
        MenuPicker pick(QStringLiteral("Late Jazz"));
        QVERIFY(XdoTool::clickAt(folders, folders->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(pick.picked && !QApplication::activePopupWidget(), 10000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(tree->stationsModel()->stationCount(), 1, 5000);
    // The count of one does not tell which favourite is left, so the station is checked by its id.
    QVERIFY(tree->stationsModel()->containsStation(QStringLiteral("J1")));
    QCOMPARE(folders->text(), QStringLiteral("Late Jazz"));

    // ---- a station of the Featured list played and made a favourite
    TreeFeaturedView *view = openFeatured(window);
    QVERIFY(view);
    QWebElement name = view->documentElement().findFirst(sel("idStationName", "F01") + QStringLiteral(" b"));
    // Playing F01 serves twice: it is the station added below, and it puts F01 on the Recently
    // Played page, whose logo is compared later.
    QVERIFY(XdoTool::clickAt(view, onScreen(view, name), 2));
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->stationID() == QLatin1String("F01")
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             15000);
    {
        MenuPicker pick(QStringLiteral("Add to Favorites"));
        // Looked up again because the page may have been redrawn once the station started, which
        // would leave the earlier element out of date.
        name = view->documentElement().findFirst(sel("idStationName", "F01") + QStringLiteral(" b"));
        QVERIFY(XdoTool::clickAt(view, onScreen(view, name)));
        QTRY_VERIFY_WITH_TIMEOUT(pick.picked && !QApplication::activePopupWidget(), 10000);
    }
    // Checked in the program's own list before the page is opened, so a favourite that was not
    // added is told apart from one that is not shown.
    QTRY_VERIFY_WITH_TIMEOUT(Vantrelo::favoriteStations()->find(QStringLiteral("F01")), 5000);

    // ---- back on the favourites: the new one is listed, every favourite
    // with it, and the button says no folder is chosen.
    QVERIFY(clickCategory(window, QStringLiteral("Favorites")));
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(tree->stationsModel()->containsStation(QStringLiteral("F01")), 5000);
    // J1, Z1 and F01 make three. If the folder "Late Jazz" were still in force, Z1 would be
    // missing.
    QCOMPARE(tree->stationsModel()->stationCount(), 3);
    QCOMPARE(folders->text(), QStringLiteral("Folders"));

    // ---- the station's logo: Recently Played's, and the Grid View's alike
    auto logoOf = [](TreeStationView *list, const QString &id) {
        // The id may sit on the picture itself or on an element around it, so both are handled. A
        // null element gives an empty address, which lets callers poll on isEmpty().
        QWebElement logo = list->documentElement().findFirst(sel("idStationLogo", id));
        if (!logo.isNull() && logo.tagName() != QLatin1String("IMG"))
            logo = logo.findFirst(QStringLiteral("img"));
        return logo.attribute(QStringLiteral("src"));
    };
    QVERIFY(clickCategory(window, QStringLiteral("Recently Played")));
    auto *recentPage = qobject_cast<TreeRecentFrame *>(window.categoryPanel(BrowserCategory::Recent));
    QVERIFY(recentPage);
    TreeRecentView *recent = recentPage->recentView();
    QTRY_VERIFY_WITH_TIMEOUT(!logoOf(recent, QStringLiteral("F01")).isEmpty(), 10000);
    // Kept as text, since the page is left before the Grid View's logo can be compared with it.
    const QString recentLogo = logoOf(recent, QStringLiteral("F01"));
    QVERIFY(clickCategory(window, QStringLiteral("Favorites")));
    QTabBar *tabs = favorites->tabWidget()->tabBar();
    QTRY_VERIFY_WITH_TIMEOUT(tabs->isVisible(), 5000);
    // The second tab holds the Grid View; the wait below fails if the click did not bring it up.
    QVERIFY(XdoTool::clickAt(tabs, tabs->tabRect(1).center()));
    auto *grid = qobject_cast<TreeFavoritesView *>(favorites->gridView());
    QVERIFY(grid);
    QTRY_VERIFY_WITH_TIMEOUT(grid->isVisible() && !logoOf(grid, QStringLiteral("F01")).isEmpty(), 10000);
    QCOMPARE(logoOf(grid, QStringLiteral("F01")), recentLogo);
    // The station without a logo shows the picture that stands for one.
    QVERIFY(logoOf(grid, QStringLiteral("Z1")) != recentLogo);
    QVERIFY(boxes.requests().isEmpty());
    window.stopAll(false, false);
}

void TestVantreloFirstLookEndToEnd::encodingFollowsTheRecordingOutput()
{
    // The starting point matters: the test shows a change from type 1 to type 4, and the output
    // list is expected to open on "MP3".
    QCOMPARE(m_settings->settings().GetRecordingType(), 1);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    showWindow(window);
    // Filled by the step while the panel is open and checked after it has closed. If the step
    // gives up early they stay empty, and the first comparison fails.
    QString shownType;
    QStringList shownEncodings;
    QString stored;
    QVERIFY(withSettingsPanel(window, [&](SettingsPanel &panel) {
        QTabWidget *tabs = panel.tabWidget();
        for (int i = 0; i < tabs->count(); ++i) {
            // The mnemonic mark is taken out before comparing, so "&Recording" is found as
            // "Recording".
            if (tabs->tabText(i).remove(QLatin1Char('&')) == QLatin1String("Recording"))
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(i).center());
        }
        auto *output = panel.findChild<QComboBox *>(QStringLiteral("cbRecOutput"));
        auto *encoding = panel.findChild<Mp3EncodingPage *>();
        // The visibility check also proves that the click above really switched to the Recording
        // page.
        if (!output || !encoding || !output->isVisible())
            return;
        // "OGG" chosen with the keys, as the list opens on "MP3".
        output->setFocus();
        // Each key press moves down one entry. The second condition ends the loop at the last
        // entry, so a list without "OGG" fails the test instead of hanging it.
        while (output->currentText() != QLatin1String("OGG") && output->currentIndex() + 1 < output->count())
            QTest::keyClick(output, Qt::Key_Down);
        shownType = encoding->typesBox()->currentText();
        for (int i = 0; i < encoding->encodingBox()->count(); ++i)
            shownEncodings << encoding->encodingBox()->itemText(i);
        // Read before OK is clicked. After that it must be equal to the OGG parameters in the
        // settings, so what was shown is what was stored.
        stored = encoding->commandLine();
    }));
    QCOMPARE(shownType, QStringLiteral("OGG"));
    // The OGG encoder's own choices (a quality level), not MP3's presets.
    QVERIFY2(shownEncodings.contains(QStringLiteral("Quality")) && !shownEncodings.contains(QStringLiteral("Preset")),
             qPrintable(shownEncodings.join(", ")));
    // Checked after the panel's OK: the output chosen must have reached the settings and not only
    // the box on the page.
    QCOMPARE(m_settings->settings().GetRecordingType(), 4);
    QCOMPARE(m_settings->settings().GetOggParams(), stored);
    QVERIFY(boxes.requests().isEmpty());
}

void TestVantreloFirstLookEndToEnd::layoutFitsTheDefaultSizes()
{
    // A notification area at the screen's top right corner, as many desktops
    // have it: the tray's menu opens at the right edge.
    if (!TestSupport::TrayHost::installed())
        ONDAVIA_MISSING("the trayer program gives the X server a notification area");
    // Ended with the test, whatever its outcome.
    TestSupport::TrayHost tray;
    // The area is 60 pixels wide and set against the right edge, which leaves the tray's menu
    // little room to open its sub-menus to the right.
    QVERIFY(tray.start({QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                        QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("60")}));
    int number = 0;
    // Three favourites under two letters, A and B, so that the Favorites menu has letters with
    // sub-menus of their own.
    for (const char *name : {"Alpha FM", "Able Radio", "Bravo FM"}) {
        Preset favorite = stationFor(QStringLiteral("FAV%1").arg(++number), QLatin1String(name),
                                     QStringLiteral("http://127.0.0.1:9/fav%1").arg(number));
        QVERIFY(StationFavoritesDatabase::instance()->saveStation(favorite, 1));
    }
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    window.scheduleDeferredStart();
    // The width is the window's own first-start constant, so this check follows it when it is
    // changed.
    QVERIFY(TestSupport::showAtOrigin(window, QSize(Vantrelo::FirstStartWidth, 624)));

    // ---- the main toolbar: every command shown, no overflow button
    auto *bar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QVERIFY(bar);
    for (const QSize size : {QSize(Vantrelo::FirstStartWidth, 624), QSize(1280, 800)}) {
        window.resize(size);
        QTRY_COMPARE_WITH_TIMEOUT(window.size(), size, 5000);
        // The window can have its new size before the toolbar has been laid out again, so the
        // bar's width is waited for separately.
        QTRY_COMPARE_WITH_TIMEOUT(bar->width(), size.width(), 5000);
        // Qt's own name for the button a toolbar shows when its actions do not fit. It may not
        // exist at all, which is as good as hidden.
        auto *overflow = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY2(!overflow || !overflow->isVisible(), qPrintable(QStringLiteral("%1 wide").arg(size.width())));
        for (QAction *action : bar->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            QWidget *button = bar->widgetForAction(action);
            // A button's geometry is in the toolbar's coordinates, so the bar's rect must contain
            // it whole; one cut off at the edge fails.
            QVERIFY2(button && button->isVisible() && bar->rect().contains(button->geometry()),
                     qPrintable(action->text()));
        }
    }
    // The loop ends at 1280 pixels, but the pages below are to be checked at the narrower
    // first-start width.
    window.resize(Vantrelo::FirstStartWidth, 624);
    QTRY_COMPARE_WITH_TIMEOUT(bar->width(), Vantrelo::FirstStartWidth, 5000);

    // ---- Configure -> Settings, General: every option whole
    QStringList clipped;
    QVERIFY(withSettingsPanel(window, [&clipped](SettingsPanel &panel) {
        auto *general = panel.findChild<SettingsGeneralTab *>();
        auto *scroll = general ? general->findChild<QScrollArea *>(QStringLiteral("checkScroll")) : nullptr;
        if (!scroll) {
            // A missing page is recorded like a clipped option, so the check after the panel fails
            // with a readable reason instead of passing on an empty list.
            clipped << QStringLiteral("no General page");
            return;
        }
        QWidget *viewport = scroll->viewport();
        for (QCheckBox *box : scroll->widget()->findChildren<QCheckBox *>()) {
            // Asked relative to the General page: options hidden on purpose are passed over, while
            // the page itself need not be the one showing.
            if (!box->isVisibleTo(general))
                continue;
            const QRect shown(box->mapTo(viewport, QPoint(0, 0)), box->size());
            // Only the width is judged, as scrolling down is allowed. right() is the last pixel
            // inside: in a viewport 200 wide, a box ending at 199 fits and one ending at 200 does
            // not.
            if (box->width() < box->sizeHint().width() || shown.right() >= viewport->width())
                clipped << box->text();
        }
        // A range above zero means that the content is wider than the viewport, even if each box
        // has passed on its own.
        if (scroll->horizontalScrollBar()->maximum() > 0)
            clipped << QStringLiteral("the page scrolls sideways");
    }));
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(" | ")));

    // ---- a favourite's station properties: the stream type whole
    QVERIFY(clickCategory(window, QStringLiteral("Favorites")));
    TreeFavoritesFrame *favorites = window.favoritesPanel();
    QVERIFY(favorites);
    QTRY_VERIFY_WITH_TIMEOUT(favorites->isVisible(), 5000);
    QTabBar *tabs = favorites->tabWidget()->tabBar();
    QTRY_VERIFY_WITH_TIMEOUT(tabs->isVisible(), 5000);
    QVERIFY(XdoTool::clickAt(tabs, tabs->tabRect(1).center()));
    auto *grid = qobject_cast<TreeFavoritesView *>(favorites->gridView());
    QVERIFY(grid);
    QTRY_VERIFY2_WITH_TIMEOUT(grid->isVisible(), qPrintable(QString::number(favorites->tabWidget()->currentIndex())),
                              5000);
    // A tile: the logo, then the name.
    const auto tileName = [grid] {
        return grid->documentElement().findFirst(sel("idStationLogo", "FAV1") + QStringLiteral(" a.clsLabelURL b"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(!tileName().isNull(), 10000);
    // Minus one stands for "not looked at yet". The wait below ends only after the timer has seen
    // the dialog.
    int typeWidth = -1;
    int typeNeeds = -1;
    // The dialog runs its own loop: a timer looks at it and closes it.
    QTimer closer;
    closer.setInterval(50);
    connect(&closer, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<StationProperties *>(QApplication::activeModalWidget());
        // A dialog that is not yet visible may not have its final layout, so its widths are left
        // for a later tick.
        if (!dialog || !dialog->isVisible())
            return;
        closer.stop();
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("cbStreamTypes"));
        typeWidth = types ? types->width() : 0;
        // If the box is missing, the pair becomes 0 and 1, so the comparison below fails instead
        // of passing.
        typeNeeds = types ? types->sizeHint().width() : 1;
        // Rejected and not accepted: the dialog is only measured, and the favourite stays as it
        // was.
        dialog->reject();
    });
    // Started before the menu entry is picked, because the dialog it opens blocks until somebody
    // closes it.
    closer.start();
    {
        MenuPicker pick(QStringLiteral("Edit station..."));
        QVERIFY(XdoTool::clickAt(grid, onScreen(grid, tileName())));
        QTRY_VERIFY_WITH_TIMEOUT(pick.picked, 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(typeWidth >= 0 && !QApplication::activeModalWidget(), 15000);
    QVERIFY2(typeWidth >= typeNeeds, qPrintable(QStringLiteral("%1 of %2").arg(typeWidth).arg(typeNeeds)));

    // ---- Track History: the hover buttons leave the artist's name
    AppStream *stream = startAndWaitPlaying(window, stationFor("s1", "Loopback FM", m_icy.url("/one")));
    QVERIFY(stream);
    // The history needs a title from the stream, which can come some time after playing has begun.
    QTRY_VERIFY_WITH_TIMEOUT(!window.trackHistoryList().isEmpty(), 15000);
    QVERIFY(clickCategory(window, QStringLiteral("Track History")));
    auto *history = qobject_cast<TrackHistoryFrame *>(window.categoryPanel(BrowserCategory::TrackHistory));
    QVERIFY(history);
    TreeTrackHistory *tracks = history->tree();
    QTRY_VERIFY_WITH_TIMEOUT(tracks->isVisible() && tracks->topLevelItemCount() > 0, 5000);
    QTreeWidgetItem *row = tracks->topLevelItem(0);
    const QRect rowRect = tracks->visualItemRect(row);
    // The first column's cell, put together from the header's section and the row's height, in the
    // viewport's coordinates.
    const QRect artistCell(tracks->header()->sectionViewportPosition(0), rowRect.top(), tracks->header()->sectionSize(0),
                           rowRect.height());
    // Only the space the name takes, its text width plus 8 pixels, and not the whole cell: the
    // buttons may cover the empty rest of the column. It is mapped from the viewport to the tree
    // before it is compared.
    const QRect artistText(tracks->viewport()->mapTo(tracks, artistCell.topLeft()),
                           QSize(tracks->fontMetrics().horizontalAdvance(row->text(0)) + 8, artistCell.height()));
    auto shownStrip = [tracks]() -> QWidget * {
        for (auto *strip : tracks->findChildren<QT_EXT::MiniToolbar *>()) {
            if (strip->isVisible())
                return strip;
        }
        return nullptr;
    };
    // The pointer over the row's start, then over its end.
    bool seen = false;
    // Two points: 6 pixels inside the cell's left edge and 12 short of the viewport's right edge.
    // The buttons must keep clear of the name wherever the pointer makes them appear.
    for (const int x : {artistCell.left() + 6, tracks->viewport()->width() - 12}) {
        const QPoint at(x, artistCell.center().y());
        // Two moves, the first 2 pixels lower, so that the pointer really moves over the row even
        // if it was already at the target.
        QVERIFY(XdoTool::moveTo(tracks->viewport(), at + QPoint(0, 2)));
        QVERIFY(XdoTool::moveTo(tracks->viewport(), at));
        // The buttons need not appear at both points, but the check after the loop demands at
        // least one, so the test cannot pass without having seen them.
        if (!QTest::qWaitFor([&] { return shownStrip(); }, 1500))
            continue;
        seen = true;
        QVERIFY2(!shownStrip()->geometry().intersects(artistText),
                 qPrintable(QStringLiteral("the buttons at x %1 to %2 over the name at %3 to %4")
                                .arg(shownStrip()->x()).arg(shownStrip()->geometry().right())
                                .arg(artistText.left()).arg(artistText.right())));
    }
    QVERIFY(seen);

    // ---- the tray's menu at the screen's right edge: Favorites, then a
    // letter; each sub-menu beside the menu it came from, over none of them
    QSystemTrayIcon *icon = window.trayIcon();
    QVERIFY(icon);
    // The icon has no usable place until the notification area has taken it in, and the click
    // below is aimed at the centre of its geometry.
    QTRY_VERIFY_WITH_TIMEOUT(icon->isVisible() && !icon->geometry().isEmpty(), 10000);
    // In screen coordinates, as menus are windows of their own, so the three can be compared
    // directly. They stay empty when a menu never opened.
    QRect trayMenu, favoritesMenu, letterMenu;
    bool walked = false;
    // Moves the pointer onto an entry and tells whether its sub-menu opened. An entry without a
    // sub-menu gives false.
    auto hover = [](QMenu *menu, QAction *action) {
        const QPoint at = menu->actionGeometry(action).center();
        for (int step = 0; step < 20 && menu->activeAction() != action; ++step) {
            // Alternates 3 pixels left and right of the centre, so that each try is a real
            // movement. Twenty tries of up to 200 ms make about four seconds.
            XdoTool::moveTo(menu, at + QPoint(step % 2 ? 3 : -3, 0));
            QTest::qWaitFor([&] { return menu->activeAction() == action; }, 200);
        }
        return menu->activeAction() == action && action->menu()
            && QTest::qWaitFor([action] { return action->menu()->isVisible(); }, 3000);
    };
    QTimer walk;
    walk.setInterval(50);
    connect(&walk, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || walked)
            return;
        // Marked and stopped before the first hover: the waits inside it handle events, and a
        // further tick would otherwise start a second walk within this one.
        walked = true;
        walk.stop();
        QAction *favoritesEntry = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text().remove(QLatin1Char('&')) == QLatin1String("Favorites"))
                favoritesEntry = action;
        }
        trayMenu = menu->geometry();
        if (favoritesEntry && hover(menu, favoritesEntry)) {
            QMenu *letters = favoritesEntry->menu();
            favoritesMenu = letters->geometry();
            // value(0) gives null for an empty menu, where an index would not be allowed.
            QAction *first = letters->actions().value(0);
            if (first && hover(letters, first)) {
                QTest::qWaitFor([first] { return first->menu()->isVisible(); }, 2000);
                letterMenu = first->menu()->geometry();
            }
        }
        // Runs even when a hover failed. Menus are closed one after another until none is left,
        // which the wait below depends on.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    // Started before the click, so that the walk begins from whatever event loop the open menu
    // runs in.
    walk.start();
    // The third mouse button, the right one, pressed once at a point on the screen rather than in
    // a widget, as the icon is shown in the tray's window.
    QVERIFY(XdoTool::clickAt(icon->geometry().center(), 1, 3));
    // The walk can take two hovers of about seven seconds each and two seconds more, some sixteen
    // in all, so the limit is set above that.
    QTRY_VERIFY_WITH_TIMEOUT(walked && !QApplication::activePopupWidget(), 20000);
    // Must come before the overlap checks: an empty rectangle intersects nothing, so menus that
    // never opened would pass them.
    QVERIFY2(!favoritesMenu.isEmpty() && !letterMenu.isEmpty(), "the Favorites menu and a letter's menu opened");
    QVERIFY2(!letterMenu.intersects(favoritesMenu) && !letterMenu.intersects(trayMenu),
             qPrintable(QStringLiteral("tray %1,%2 %3 wide; Favorites at %4; the letter at %5")
                            .arg(trayMenu.x()).arg(trayMenu.y()).arg(trayMenu.width())
                            .arg(favoritesMenu.x()).arg(letterMenu.x())));
    QVERIFY2(!favoritesMenu.intersects(trayMenu), "Favorites beside the tray's menu");

    // The stream started for the Track History is still playing and is stopped before the window
    // goes.
    window.stopAll(false, false);
    QVERIFY(boxes.requests().isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. As the class is declared in this
// source file, its moc output is included after it.
QTEST_MAIN(TestVantreloFirstLookEndToEnd)
#include "tst_vantrelofirstlookendtoend.moc"
