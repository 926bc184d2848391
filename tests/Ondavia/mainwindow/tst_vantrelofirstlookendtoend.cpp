// What a new user meets first in the real window, on a real X server with
// the pointer and the keys (xdotool), the station service and the stations
// on loopback: the flags of "United States" and "United Kingdom" in the
// Featured list; the country names of the Browse tab's countries page and
// the station names of the HTML lists answering a click and a double click;
// the favourites' folder named on the Folders button and a favourite added
// later shown, the Grid View with the logos Recently Played shows; the
// Recording page's Encoding box following the Recording Output chosen.
#include "browser/browsercategory.h"
#include "browser/listwidgetbase.h"
#include "categories/treetabsframe.h"
#include "dialogs/mp3encodingpage.h"
#include "dialogs/settingspanel.h"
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
#include "webserviceconfig.h"
#include "widgets/favoritestabwidget.h"
#include "widgets/tabwidgetsearch.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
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
    auto done = std::make_shared<bool>(false);
    QTimer::singleShot(0, &window, [done, step] {
        if (!QTest::qWaitFor([] { return qobject_cast<SettingsPanel *>(QApplication::activeModalWidget()); }, 5000))
            return;
        auto *panel = qobject_cast<SettingsPanel *>(QApplication::activeModalWidget());
        step(*panel);
        *done = true;
        QTest::mouseClick(panel->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    if (!pickFromMenuBar(window, menuPathOf(window, window.findChild<QAction *>(QStringLiteral("actionSettings")))))
        return false;
    return QTest::qWaitFor([done] { return *done; }, 10000);
}

} // namespace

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

private:
    void showWindow(ProgramWindow &window);
    bool clickCategory(ProgramWindow &window, const QString &title);
    TreeFeaturedView *openFeatured(ProgramWindow &window);

    FakeIcyServer m_icy;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    BASS::WebServiceConfig m_savedConfig;
};

void TestVantreloFirstLookEndToEnd::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    m_icy.stream("/one", threeTitleStation(m_audio, 128000));
    m_icy.stream("/two", threeTitleStation(m_audio, 128000));
}

void TestVantreloFirstLookEndToEnd::init()
{
    m_savedConfig = BASS::WebServiceConfig::global();
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetDownloadCoverArt(false);
    m_service = std::make_unique<FakeStationService>();
    QVERIFY(m_service->listen());
    m_settings->settings().SetStationServiceUrl(m_service->baseUrl());
    // The Featured list: two stations of the countries whose flags are
    // named otherwise, one of France.
    QList<FakeStationService::Station> featured;
    featured << FakeStationService::station(QStringLiteral("F01"), QStringLiteral("Alpha One"), m_icy.url("/one"))
             << FakeStationService::station(QStringLiteral("F02"), QStringLiteral("Bravo Two"), m_icy.url("/two"))
             << FakeStationService::station(QStringLiteral("F03"), QStringLiteral("Charlie Three"),
                                            QStringLiteral("http://127.0.0.1:9/F03"));
    featured[0].country = QStringLiteral("United States");
    featured[0].logo = m_service->baseUrl() + QLatin1String(FakeStationService::LogoFolder) + QStringLiteral("F01.jpg");
    featured[1].country = QStringLiteral("United Kingdom");
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("NEWID()"),
                      FakeStationService::stationsReply(featured));
}

void TestVantreloFirstLookEndToEnd::cleanup()
{
    Vantrelo::favoriteStations()->stations().clear();
    m_service.reset();
    m_settings.reset();
    BASS::WebServiceConfig::global() = m_savedConfig;
}

void TestVantreloFirstLookEndToEnd::showWindow(ProgramWindow &window)
{
    window.scheduleDeferredStart();
    QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
}

bool TestVantreloFirstLookEndToEnd::clickCategory(ProgramWindow &window, const QString &title)
{
    TreeTabsFrame *frame = nullptr;
    if (!QTest::qWaitFor([&] { return (frame = window.treeTabsFrame()) && frame->listTabs()->count() > 0; }, 10000))
        return false;
    TreeListTabs *categories = frame->listTabs();
    QListWidgetItem *row = rowOf(categories, title);
    if (!row)
        return false;
    categories->scrollToItem(row);
    return XdoTool::clickAt(categories->viewport(), categories->visualItemRect(row).center());
}

TreeFeaturedView *TestVantreloFirstLookEndToEnd::openFeatured(ProgramWindow &window)
{
    if (!clickCategory(window, QStringLiteral("Featured Stations")))
        return nullptr;
    auto *page = qobject_cast<TreeFeaturedFrame *>(window.categoryPanel(BrowserCategory::Featured));
    TreeFeaturedView *view = page ? page->featuredView() : nullptr;
    if (!view || !QTest::qWaitFor([view] { return view->isVisible() && view->shownStations().size() == 3; }, 10000))
        return nullptr;
    if (!QTest::qWaitFor([view] { return !view->documentElement().findFirst(sel("idStationName", "F02")).isNull(); },
                         10000))
        return nullptr;
    return view;
}

void TestVantreloFirstLookEndToEnd::flagsOfUnitedStatesAndKingdomShow()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    showWindow(window);
    TreeFeaturedView *view = openFeatured(window);
    QVERIFY(view);
    const struct
    {
        const char *id;
        const char *picture;
    } rows[] = {{"F01", "USA.gif"}, {"F02", "UK.gif"}, {"F03", "France.gif"}};
    for (const auto &row : rows) {
        QWebElement flag = view->documentElement().findFirst(sel("idStationCountry", row.id) + QStringLiteral(" img"));
        QVERIFY2(!flag.isNull(), row.id);
        QCOMPARE(flag.attribute(QStringLiteral("src")),
                 QStringLiteral("qrc:/Flags/Resources/Flags/") + QLatin1String(row.picture));
        // The picture is there: the page drew it.
        QTRY_VERIFY2(flag.evaluateJavaScript(QStringLiteral("this.complete && this.naturalWidth > 0")).toBool(),
                     row.id);
    }
    QVERIFY(boxes.requests().isEmpty());
}

void TestVantreloFirstLookEndToEnd::namesInTheListsAnswerClicks()
{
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
    QWebElement name = view->documentElement().findFirst(sel("idStationName", "F01") + QStringLiteral(" b"));
    QVERIFY(!name.isNull());
    QVERIFY(XdoTool::clickAt(view, onScreen(view, name), 2));
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->stationID() == QLatin1String("F01")
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             15000);
    // ... and opens no menu: a menu opened later would take this pick.
    {
        MenuPicker pick(QStringLiteral("Play"));
        // A single click on a name opens the station's menu.
        name = view->documentElement().findFirst(sel("idStationName", "F02") + QStringLiteral(" b"));
        QVERIFY(XdoTool::clickAt(view, onScreen(view, name)));
        QTRY_VERIFY_WITH_TIMEOUT(pick.picked && !QApplication::activePopupWidget(), 10000);
        QVERIFY2(pick.entries.contains(QStringLiteral("Add to Favorites")), qPrintable(pick.entries.join(", ")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->stationID() == QLatin1String("F02"),
                             15000);
    QVERIFY(window.isStationOpen(QStringLiteral("F01")));

    // ---- the Browse tab's countries page: the country's name searches
    // its stations, clicked or double-clicked.
    QVERIFY(clickCategory(window, QStringLiteral("Browse")));
    TreeQuickSearchFrame *panel = window.browsePanel();
    QVERIFY(panel);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 5000);
    TabWidgetSearch *tabs = panel->tabWidget();
    QVERIFY(XdoTool::clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(0).center()));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->currentWidget(), static_cast<QWidget *>(panel->browseTab()), 5000);
    TreeSearchListView *stack = panel->browseTab()->listStack();
    ListCountries *countries = stack->countriesFrame()->countryList();
    QTRY_VERIFY_WITH_TIMEOUT(countries->isVisible() && countries->count() > 0, 5000);
    QListWidgetItem *europe = rowOf(countries, QStringLiteral("Europe"));
    QVERIFY(europe);
    const QRect europeRect = countries->visualItemRect(europe);
    QVERIFY(XdoTool::clickAt(countries->viewport(), QPoint(europeRect.left() + countries->iconSize().width() + 40,
                                                           europeRect.center().y())));
    WeatherBrowserPage *page = stack->countriesFrame()->infoPage();
    QVERIFY(page);
    // The name, in the row's second cell.
    auto nameOf = [page](const QString &country) {
        QWebElement found;
        for (const QWebElement &row : page->page()->mainFrame()->findAllElements(QStringLiteral("tr"))) {
            const QWebElementCollection cells = row.findAll(QStringLiteral("td"));
            if (cells.count() == 2 && cells.at(1).toPlainText().trimmed() == country) {
                found = cells.at(1).findFirst(QStringLiteral("a"));
                if (found.isNull())
                    found = cells.at(1);
            }
        }
        return found;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!nameOf(QStringLiteral("Spain")).isNull(), 5000);
    QVERIFY(XdoTool::clickAt(page, onScreen(page, nameOf(QStringLiteral("Spain")))));
    QTRY_COMPARE_WITH_TIMEOUT(m_service->lastSearch(), QStringLiteral("country:Spain"), 10000);

    QVERIFY(XdoTool::clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(0).center()));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->currentWidget(), static_cast<QWidget *>(panel->browseTab()), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!nameOf(QStringLiteral("Italy")).isNull() && page->isVisible(), 5000);
    const int before = m_service->hits(FakeStationService::StationPage);
    QVERIFY(XdoTool::clickAt(page, onScreen(page, nameOf(QStringLiteral("Italy"))), 2));
    QTRY_COMPARE_WITH_TIMEOUT(m_service->lastSearch(), QStringLiteral("country:Italy"), 10000);
    QVERIFY(TestSupport::handleQueuedEvents(&window));
    QCOMPARE(m_service->hits(FakeStationService::StationPage), before + 1);
    QVERIFY(boxes.requests().isEmpty());
    window.stopAll(false, false);
}

void TestVantreloFirstLookEndToEnd::favouritesShowTheirFolderAndLogos()
{
    Preset jazz = stationFor(QStringLiteral("J1"), QStringLiteral("Jazz Cafe"), QStringLiteral("http://127.0.0.1:9/j"));
    jazz.setFolder(QStringLiteral("Late Jazz"));
    QVERIFY(StationFavoritesDatabase::instance()->saveStation(jazz, 1));
    Preset zulu = stationFor(QStringLiteral("Z1"), QStringLiteral("Zulu Radio"), QStringLiteral("http://127.0.0.1:9/z"));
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
    QCOMPARE(folders->text(), QStringLiteral("Folders"));
    {
        MenuPicker pick(QStringLiteral("Late Jazz"));
        QVERIFY(XdoTool::clickAt(folders, folders->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(pick.picked && !QApplication::activePopupWidget(), 10000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(tree->stationsModel()->stationCount(), 1, 5000);
    QVERIFY(tree->stationsModel()->containsStation(QStringLiteral("J1")));
    QCOMPARE(folders->text(), QStringLiteral("Late Jazz"));

    // ---- a station of the Featured list played and made a favourite
    TreeFeaturedView *view = openFeatured(window);
    QVERIFY(view);
    QWebElement name = view->documentElement().findFirst(sel("idStationName", "F01") + QStringLiteral(" b"));
    QVERIFY(XdoTool::clickAt(view, onScreen(view, name), 2));
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->stationID() == QLatin1String("F01")
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             15000);
    {
        MenuPicker pick(QStringLiteral("Add to Favorites"));
        name = view->documentElement().findFirst(sel("idStationName", "F01") + QStringLiteral(" b"));
        QVERIFY(XdoTool::clickAt(view, onScreen(view, name)));
        QTRY_VERIFY_WITH_TIMEOUT(pick.picked && !QApplication::activePopupWidget(), 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(Vantrelo::favoriteStations()->find(QStringLiteral("F01")), 5000);

    // ---- back on the favourites: the new one is listed, every favourite
    // with it, and the button says no folder is chosen.
    QVERIFY(clickCategory(window, QStringLiteral("Favorites")));
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(tree->stationsModel()->containsStation(QStringLiteral("F01")), 5000);
    QCOMPARE(tree->stationsModel()->stationCount(), 3);
    QCOMPARE(folders->text(), QStringLiteral("Folders"));

    // ---- the station's logo: Recently Played's, and the Grid View's alike
    auto logoOf = [](TreeStationView *list, const QString &id) {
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
    const QString recentLogo = logoOf(recent, QStringLiteral("F01"));
    QVERIFY(clickCategory(window, QStringLiteral("Favorites")));
    QTabBar *tabs = favorites->tabWidget()->tabBar();
    QTRY_VERIFY_WITH_TIMEOUT(tabs->isVisible(), 5000);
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
    QCOMPARE(m_settings->settings().GetRecordingType(), 1);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    showWindow(window);
    QString shownType;
    QStringList shownEncodings;
    QString stored;
    QVERIFY(withSettingsPanel(window, [&](SettingsPanel &panel) {
        QTabWidget *tabs = panel.tabWidget();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i).remove(QLatin1Char('&')) == QLatin1String("Recording"))
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(i).center());
        }
        auto *output = panel.findChild<QComboBox *>(QStringLiteral("cbRecOutput"));
        auto *encoding = panel.findChild<Mp3EncodingPage *>();
        if (!output || !encoding || !output->isVisible())
            return;
        // "OGG" chosen with the keys, as the list opens on "MP3".
        output->setFocus();
        while (output->currentText() != QLatin1String("OGG") && output->currentIndex() + 1 < output->count())
            QTest::keyClick(output, Qt::Key_Down);
        shownType = encoding->typesBox()->currentText();
        for (int i = 0; i < encoding->encodingBox()->count(); ++i)
            shownEncodings << encoding->encodingBox()->itemText(i);
        stored = encoding->commandLine();
    }));
    QCOMPARE(shownType, QStringLiteral("OGG"));
    // The OGG encoder's own choices (a quality level), not MP3's presets.
    QVERIFY2(shownEncodings.contains(QStringLiteral("Quality")) && !shownEncodings.contains(QStringLiteral("Preset")),
             qPrintable(shownEncodings.join(", ")));
    QCOMPARE(m_settings->settings().GetRecordingType(), 4);
    QCOMPARE(m_settings->settings().GetOggParams(), stored);
    QVERIFY(boxes.requests().isEmpty());
}

QTEST_MAIN(TestVantreloFirstLookEndToEnd)
#include "tst_vantrelofirstlookendtoend.moc"
