// The Browse panel of the real window, driven as the user drives it: a text
// typed into the now-playing panel's status line and Return show the Browse
// category and fill its first result tab, titled by the text, with the
// count below; a double click on a row plays its station from the loopback
// ICY server. From the Browse tab,
// a region's page and its France link fill the Country tab (the first tab
// keeps its stations), and Canada's icon with "National Stations" searches
// the country's national stations; with the weather option off the country
// browser is still there and a region shows its countries. "Check for updated station" on a result
// that is no favourite gives the list's own record the service's new stream,
// which a double click then plays.
#include "browser/listwidgetbase.h"
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "streams/eventstream.h"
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
#include "settings/appsettings.h"
#include "settingsfixture.h"
#include "stationservice/stationsapi.h"
#include "stationlistfixture.h"
#include "webserviceconfig.h"
#include "widgets/tabwidgetsearch.h"
#include "windowplaytesthelpers.h"

#include "scrollinglabel.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using TestSupport::FakeStationService;
using namespace TestSupport::StationListFixture;
using namespace WindowPlayTest;

namespace {

// The rows the tree shows.
QAbstractItemModel *rowsOf(TreeStations *tree)
{
    return static_cast<QAbstractItemView *>(tree)->model();
}

QStringList tabTitles(const QTabWidget *tabs)
{
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->tabText(i);
    return out;
}

// The centre of a row of a station tree, in its viewport.
QPoint rowPoint(TreeStations *tree, int row)
{
    return tree->visualRect(rowsOf(tree)->index(row, 0)).center();
}

QListWidgetItem *rowOf(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return list->item(row);
    }
    return nullptr;
}

// The link of a country's row on the countries page; null while it has none.
QWebElement countryLink(WeatherBrowserPage *page, const QString &country)
{
    for (const QWebElement &row : page->page()->mainFrame()->findAllElements(QStringLiteral("tr"))) {
        if (row.toPlainText().trimmed() == country)
            return row.findFirst(QStringLiteral("a"));
    }
    return QWebElement();
}

// The pointer over an entry's icon of the countries list, as the hand over
// it shows; the point of the icon.
QPoint overIcon(ListCountries *countries, QListWidgetItem *item)
{
    const QPoint icon = countries->visualItemRect(item).topLeft() + QPoint(6, 6);
    QTest::mouseMove(countries->viewport(), icon + QPoint(120, 0));
    QTest::mouseMove(countries->viewport(), icon);
    return icon;
}

// The category list on the window's left and a click on one of its rows.
TreeListTabs *categoryList(Vantrelo &window)
{
    return window.treeTabsFrame() ? window.treeTabsFrame()->listTabs() : nullptr;
}

bool clickCategory(Vantrelo &window, const QString &title)
{
    TreeListTabs *list = categoryList(window);
    QListWidgetItem *item = list ? rowOf(list, title) : nullptr;
    if (!item)
        return false;
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    return true;
}

// The category whose page the user sees, by its row in the category list.
QString shownCategory(Vantrelo &window)
{
    TreeListTabs *list = categoryList(window);
    return list && list->currentItem() ? list->currentItem()->text() : QString();
}

} // namespace

class TestVantreloBrowse : public QObject
{
    Q_OBJECT

private:
    QByteArray m_audio;
    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    BASS::WebServiceConfig m_savedConfig;

private slots:
    void initTestCase()
    {
        m_audio = prepareWindowPlaying();
        if (m_audio.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("the ffmpeg program is needed for the fixtures");
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        }
        QVERIFY(m_icy.listen());
        for (int n = 1; n <= 12; ++n)
            m_icy.stream(QStringLiteral("/jz%1").arg(n).toUtf8(), threeTitleStation(m_audio, 128000));
    }

    void init()
    {
        m_savedConfig = BASS::WebServiceConfig::global();
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
        // Flat result lists: one row a station.
        m_settings->settings().SetGroupColumnSearch(3);
        m_service = std::make_unique<FakeStationService>();
        QVERIFY(m_service->listen());
        m_settings->settings().SetStationServiceUrl(m_service->baseUrl());
    }

    void cleanup()
    {
        m_service.reset();
        m_settings.reset();
        BASS::WebServiceConfig::global() = m_savedConfig;
    }

    void typedAndPickedSearchesFillTheirTabs()
    {
        const auto icyUrl = [this](int n) { return m_icy.url(QStringLiteral("/jz%1").arg(n)); };
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Jazz"),
                          FakeStationService::stationsReply(
                              FakeStationService::countryStations(QStringLiteral("JZ"), QStringLiteral("USA"), 12, icyUrl)));
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "country:France"),
                          FakeStationService::stationsReply(FakeStationService::countryStations(
                              QStringLiteral("FR"), QStringLiteral("France"), 12, icyUrl)));
        // The national stations of a country are asked for as a query.
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("Canada"),
                          FakeStationService::stationsReply(FakeStationService::countryStations(
                              QStringLiteral("CA"), QStringLiteral("Canada"), 2, icyUrl)));
        // Canada was searched in an earlier run: it stands above the regions.
        m_settings->settings().SetListCountries({QStringLiteral("Canada")});

        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1100, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The deferred start-up makes the category list's pages.
        window.slot_selectFavs();
        QVERIFY(window.browsePanel());
        TreeQuickSearchFrame *panel = window.browsePanel();
        QVERIFY(!panel->isVisible());

        // ---- a typed text: the first result tab of the Browse category
        QVERIFY(typeIntoStatusLine(window, QStringLiteral("Jazz")));
        QTRY_COMPARE_WITH_TIMEOUT(m_service->lastSearch(), QStringLiteral("Jazz"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 5000);
        QCOMPARE(window.treeTabsFrame()->currentPanel(), static_cast<QWidget *>(panel));
        QCOMPARE(shownCategory(window), QStringLiteral("Browse"));
        TabWidgetSearch *tabs = panel->tabWidget();
        QCOMPARE(tabs->currentWidget(), panel->listFrame(0));
        QTRY_COMPARE_WITH_TIMEOUT(panel->countLabel()->text(), QStringLiteral("12 stations found"), 10000);
        QCOMPARE(tabTitles(tabs),
                 (QStringList{"Browse", "Jazz", "Stations (Country)", "Stations (Genre)", "Stations (Network)"}));
        TreeStations *textTree = panel->listView(0);
        QCOMPARE(rowsOf(textTree)->rowCount(), 12);

        // A double click on the third row plays its station.
        Preset *third = textTree->stationOfIndex(rowsOf(textTree)->index(2, 0));
        QVERIFY(third);
        const QString thirdId = third->stationId();
        const QPoint at = rowPoint(textTree, 2);
        QTest::mouseClick(textTree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(textTree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                     && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        QVERIFY(window.isStationOpen(thirdId));
        auto *track = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
        QVERIFY(track);
        QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Alpha - First Song"), 15000);

        // ---- the Browse tab: Europe's page, its France link
        tabs->tabBar()->setCurrentIndex(0);
        QCOMPARE(tabs->currentWidget(), panel->browseTab());
        TreeSearchListView *stack = panel->browseTab()->listStack();
        QCOMPARE(stack->currentIndex(), 0);
        ListCountries *countries = stack->countriesFrame()->countryList();
        QTRY_VERIFY(countries->isVisible());
        QCOMPARE(countries->item(0)->text(), QStringLiteral("Canada"));
        QCOMPARE(countries->item(1)->text(), QStringLiteral("Europe"));
        QListWidgetItem *europe = rowOf(countries, QStringLiteral("Europe"));
        const QRect europeRect = countries->visualItemRect(europe);
        QTest::mouseClick(countries->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(europeRect.left() + countries->iconSize().width() + 40, europeRect.center().y()));
        WeatherBrowserPage *page = stack->countriesFrame()->infoPage();
        QVERIFY(page);
        QWebElement franceLink;
        QTRY_VERIFY_WITH_TIMEOUT(!(franceLink = countryLink(page, QStringLiteral("France"))).isNull(), 5000);
        QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, onScreen(page, franceLink));
        QTRY_COMPARE_WITH_TIMEOUT(m_service->lastSearch(), QStringLiteral("country:France"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tabs->currentWidget(), panel->listFrame(1), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(panel->listView(1))->rowCount(), 12, 10000);
        QCOMPARE(tabs->tabText(tabs->indexOf(panel->listFrame(1))), QStringLiteral("France"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->countLabel()->text(), QStringLiteral("12 stations found"), 10000);
        // France has no states: searched at once, and now on top.
        QCOMPARE(countries->item(0)->text(), QStringLiteral("France"));
        // The text tab keeps its own stations.
        QCOMPARE(rowsOf(textTree)->rowCount(), 12);
        QVERIFY(textTree->stationOfIndex(rowsOf(textTree)->index(0, 0))->stationId().startsWith(QLatin1String("JZ")));
        QVERIFY(!textTree->grab().isNull());

        // ---- Canada's icon and "National Stations"
        tabs->tabBar()->setCurrentIndex(0);
        QListWidgetItem *canada = rowOf(countries, QStringLiteral("Canada"));
        QVERIFY(canada);
        const QPoint icon = overIcon(countries, canada);
        QVERIFY(countries->isHandShown());
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("National Stations")});
        const int before = m_service->hits(FakeStationService::StationPage);
        QTest::mouseClick(countries->viewport(), Qt::LeftButton, Qt::NoModifier, icon);
        QVERIFY(m_service->waitForHits(FakeStationService::StationPage, before + 1, 10000));
        QCOMPARE(picks.count(), 1);
        QVERIFY(m_service->lastRequest().sql.contains(QLatin1String("Canada")));
        QCOMPARE(window.stationsApi()->lastSearchText(), QStringLiteral("country:Canada|state:National Stations"));
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(panel->listView(1))->rowCount(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(panel->countLabel()->text(), QStringLiteral("2 stations found"), 10000);
        QCOMPARE(rowsOf(textTree)->rowCount(), 12);
    }

    // With "Show weather panel" off the Browse tab's country browser is
    // still there: a click on a region's icon shows its countries on the
    // page (a region is no tag: nothing is searched), and a country's link
    // there searches that country.
    void countryBrowserWithTheWeatherOff()
    {
        const auto icyUrl = [this](int n) { return m_icy.url(QStringLiteral("/jz%1").arg(n)); };
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "country:France"),
                          FakeStationService::stationsReply(FakeStationService::countryStations(
                              QStringLiteral("FR"), QStringLiteral("France"), 3, icyUrl)));
        m_settings->settings().SetShowWeather(false);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1100, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        TreeQuickSearchFrame *panel = window.browsePanel();
        QVERIFY(panel);
        QVERIFY(clickCategory(window, QStringLiteral("Browse")));
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 5000);
        panel->tabWidget()->tabBar()->setCurrentIndex(0);
        TreeSearchListView *stack = panel->browseTab()->listStack();
        QCOMPARE(stack->currentIndex(), 0);
        TreeCountriesFrame *frame = stack->countriesFrame();
        ListCountries *countries = frame->countryList();
        QTRY_VERIFY(countries->isVisible());
        WeatherBrowserPage *page = frame->infoPage();
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        QVERIFY(page->width() > 100);

        // Europe's icon, as the hand over it shows.
        QListWidgetItem *europe = rowOf(countries, QStringLiteral("Europe"));
        QVERIFY(europe);
        const QPoint icon = overIcon(countries, europe);
        QVERIFY(countries->isHandShown());
        const int before = m_service->hits(FakeStationService::StationPage);
        QTest::mouseClick(countries->viewport(), Qt::LeftButton, Qt::NoModifier, icon);
        QWebElement franceLink;
        QTRY_VERIFY_WITH_TIMEOUT(!(franceLink = countryLink(page, QStringLiteral("France"))).isNull(), 5000);
        QCOMPARE(countries->currentItem(), europe);
        // No weather is looked up with the option off.
        QVERIFY(page->place().isEmpty());

        // The France link searches France: the first search the service sees.
        QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, onScreen(page, franceLink));
        QVERIFY(m_service->waitForHits(FakeStationService::StationPage, before + 1, 10000));
        QCOMPARE(m_service->searches(), QStringList{QStringLiteral("country:France")});
        QTRY_COMPARE_WITH_TIMEOUT(panel->countLabel()->text(), QStringLiteral("3 stations found"), 10000);
    }

    void browseListsFillFromTheServiceAndSearch()
    {
        using FS = FakeStationService;
        const auto icyUrl = [this](int n) { return m_icy.url(QStringLiteral("/jz%1").arg(n)); };
        m_service->answer(FS::StationPage, FS::whenSqlContains("Distinct Genre"),
                          FS::xmlReply(FS::namesXml(QStringLiteral("Genre"), FS::browseGenreNames())));
        m_service->answer(FS::StationPage, FS::whenSqlContains("Distinct Network"),
                          FS::xmlReply(FS::namesXml(QStringLiteral("Network"), FS::browseNetworkNames())));
        m_service->answer(FS::StationPage, FS::whenSqlContains("Distinct Tags"),
                          FS::xmlReply(FS::namesXml(QStringLiteral("Tags"), FS::browseTagNames())));
        m_service->answer(FS::StationPage, FS::whenField("search", "g:Jazz"),
                          FS::stationsReply(FS::countryStations(QStringLiteral("GJ"), QStringLiteral("USA"), 5, icyUrl)));
        m_service->answer(FS::StationPage, FS::whenField("search", "t:talk"),
                          FS::stationsReply(FS::countryStations(QStringLiteral("TT"), QStringLiteral("UK"), 4, icyUrl)));
        // The network search is a query naming the network.
        m_service->answer(FS::StationPage, FS::whenSqlContains("BBC"),
                          FS::stationsReply(FS::countryStations(QStringLiteral("NB"), QStringLiteral("UK"), 3, icyUrl)));

        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1100, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The category list's "Browse" row shows the panel.
        // The deferred start-up makes the category list's pages.
        window.slot_selectFavs();
        QVERIFY(window.browsePanel());
        TreeQuickSearchFrame *panel = window.browsePanel();
        QVERIFY(clickCategory(window, QStringLiteral("Browse")));
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 5000);
        // Another category, then the tool bar's "Search" button: the Browse
        // panel again.
        QVERIFY(clickCategory(window, QStringLiteral("Recently Played")));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 5000);
        auto *search = window.findChild<QAction *>(QStringLiteral("action_SearchResults"));
        auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QVERIFY(search && toolBar && toolBar->widgetForAction(search));
        QWidget *button = toolBar->widgetForAction(search);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 5000);
        QCOMPARE(shownCategory(window), QStringLiteral("Browse"));
        TabWidgetSearch *tabs = panel->tabWidget();
        QListWidget *nav = panel->browseTab()->navigationFrame()->navigationList();
        TreeSearchListView *stack = panel->browseTab()->listStack();
        QCOMPARE(nav->count(), 4);

        // Genres: the service's names less its pseudo genres, "Dubstep" last.
        nav->setCurrentRow(1);
        QCOMPARE(stack->currentWidget(), static_cast<QWidget *>(stack->genreList()));
        QListWidget sorted;
        sorted.addItems({"Jazz", "all", "Ambient"});
        sorted.sortItems();
        QStringList expected;
        for (int row = 0; row < sorted.count(); ++row)
            expected << sorted.item(row)->text();
        expected << QStringLiteral("Dubstep");
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                QStringList shown;
                for (int row = 0; row < stack->genreList()->count(); ++row)
                    shown << stack->genreList()->item(row)->text();
                return shown;
            }(),
            expected, 10000);
        stack->genreList()->setCurrentItem(rowOf(stack->genreList(), QStringLiteral("Jazz")));
        QTest::keyClick(stack->genreList(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(tabs->currentWidget(), static_cast<QWidget *>(panel->listFrame(2)), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(panel->listView(2))->rowCount(), 5, 10000);
        QCOMPARE(tabs->tabText(tabs->indexOf(panel->listFrame(2))), QStringLiteral("Jazz"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->countLabel()->text(), QStringLiteral("5 stations found"), 10000);

        // Tags: a press on a tag's icon.
        tabs->setCurrentIndex(0);
        nav->setCurrentRow(2);
        ListTags *tagList = stack->tagList();
        QTRY_COMPARE_WITH_TIMEOUT(tagList->count(), 3, 10000);
        QListWidgetItem *talk = rowOf(tagList, QStringLiteral("talk"));
        QVERIFY(talk);
        const QPoint icon = tagList->visualItemRect(talk).topLeft() + QPoint(4, 4);
        QTest::mouseMove(tagList->viewport(), icon + QPoint(150, 0));
        QTest::mouseMove(tagList->viewport(), icon);
        QTest::mouseClick(tagList->viewport(), Qt::LeftButton, Qt::NoModifier, icon);
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(panel->listView(0))->rowCount(), 4, 10000);
        QCOMPARE(tabs->currentWidget(), static_cast<QWidget *>(panel->listFrame(0)));
        QCOMPARE(tabs->tabText(tabs->indexOf(panel->listFrame(0))), QStringLiteral("talk"));

        // Networks, with their logos: Enter on one.
        tabs->setCurrentIndex(0);
        nav->setCurrentRow(3);
        ListNetworks *networks = stack->networkList();
        QTRY_COMPARE_WITH_TIMEOUT(networks->count(), 3, 10000);
        QCOMPARE(networks->item(0)->text(), QStringLiteral("1.FM"));
        networks->setCurrentItem(rowOf(networks, QStringLiteral("BBC")));
        QTest::keyClick(networks, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(panel->listView(3))->rowCount(), 3, 10000);
        QCOMPARE(window.stationsApi()->query().network, QStringLiteral("BBC"));
        QCOMPARE(tabs->currentWidget(), static_cast<QWidget *>(panel->listFrame(3)));
        // Each search changed its own tab only.
        QCOMPARE(rowsOf(panel->listView(2))->rowCount(), 5);
        QCOMPARE(rowsOf(panel->listView(0))->rowCount(), 4);
    }

    void checkForUpdateOnAResultThatIsNoFavourite()
    {
        // The search finds the station at a stream that no longer answers;
        // the service's own record has moved it to the loopback station.
        FakeStationService::Station listed;
        listed.id = QStringLiteral("MV1");
        listed.name = QStringLiteral("Moved FM");
        listed.genre = QStringLiteral("Jazz");
        listed.country = QStringLiteral("USA");
        listed.streams << FakeStationService::Stream{QStringLiteral("MV1-s"), QStringLiteral("http://127.0.0.1:9/MV1")};
        FakeStationService::Station moved = listed;
        moved.website = QStringLiteral("http://example.org/moved");
        moved.streams = {FakeStationService::Stream{QStringLiteral("MV1-s"), m_icy.url("/jz1")}};
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Moved"),
                          FakeStationService::stationsReply({listed}));
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("MV1"),
                          FakeStationService::stationsReply({moved}));

        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1100, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        TreeQuickSearchFrame *panel = window.browsePanel();
        QVERIFY(panel);
        QVERIFY(typeIntoStatusLine(window, QStringLiteral("Moved")));
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 10000);
        TreeStations *tree = panel->listView(0);
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf(tree)->rowCount(), 1, 10000);
        QVERIFY(!window.isFavoriteStation(QStringLiteral("MV1")));

        // The row's menu: "Check for updated station".
        const QPoint at = rowPoint(tree, 0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        {
            QT_EXT::ScopedMenuPicks picks;
            picks.pick({QStringLiteral("Check for updated station")});
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(tree->viewport(), &event);
            QCOMPARE(picks.count(), 1);
            QVERIFY(picks.missed().isEmpty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.requests().isEmpty(), 10000);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("Has been updated from the online database")),
                 qPrintable(boxes.last().text));
        Preset *record = tree->stationOfIndex(rowsOf(tree)->index(0, 0));
        QVERIFY(record);
        QVERIFY(record->containsUrl(m_icy.url("/jz1")));
        QVERIFY(!record->containsUrl(QStringLiteral("http://127.0.0.1:9/MV1")));
        QCOMPARE(record->website(), QStringLiteral("http://example.org/moved"));

        // A double click on the row plays the stream the service named.
        const int connections = m_icy.connections("/jz1");
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(tree, 0));
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                     && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        QCOMPARE(m_icy.connections("/jz1"), connections + 1);
        window.stopStationId(QStringLiteral("MV1"), false);
    }

    void encyclopediaArticleInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("langFile");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::newRow("english") << "" << "France" << "http://en.wikipedia.org/wiki/France";
        QTest::newRow("spanish") << "Spanish.lng" << "Côte d'Ivoire"
                                 << "http://es.wikipedia.org/wiki/C%C3%B4te%20d%27Ivoire";
        QTest::newRow("polish") << "Polish.lng" << "a/b?c#d" << "http://pl.wikipedia.org/wiki/a%2Fb%3Fc%23d";
    }

    void encyclopediaArticleInTheInterfaceLanguage()
    {
        QFETCH(QString, langFile);
        QFETCH(QString, text);
        QFETCH(QString, url);
        m_settings->settings().SetLangFile(langFile);
        ProgramWindow window;
        QCOMPARE(window.encyclopediaArticleUrl(text), url);
    }

    // The window's panel commands, each followed by the category the user
    // then sees (the lyrics category has no page: the page shown stays).
    void panelCommandsShowTheirCategories()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1100, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The deferred start-up makes the category list's pages.
        window.slot_selectFavs();
        QVERIFY(window.browsePanel());
        QVERIFY(clickCategory(window, QStringLiteral("Browse")));
        QTRY_COMPARE_WITH_TIMEOUT(shownCategory(window), QStringLiteral("Browse"), 5000);

        const struct {
            void (Vantrelo::*command)();
            const char *shown;
        } steps[] = {
            {&Vantrelo::slot_showLyrics, "Browse"},
            {&Vantrelo::slot_Library, "Browse"},
            // The Music toggle twice: back to the page shown before it.
            {&Vantrelo::slot_artistInfo, "Music"},
            {&Vantrelo::slot_artistInfo, "Browse"},
            {&Vantrelo::slot_showFavorites, "Favorites"},
            {&Vantrelo::slot_showQuickSearch, "Browse"},
            {&Vantrelo::slot_showFavorites, "Favorites"},
            {&Vantrelo::slot_searchResultsPanel, "Browse"},
        };
        int step = 0;
        for (const auto &s : steps) {
            (window.*s.command)();
            QVERIFY2(shownCategory(window) == QLatin1String(s.shown),
                     qPrintable(QStringLiteral("step %1: %2").arg(step).arg(shownCategory(window))));
            QVERIFY(window.treeTabsFrame()->currentPanel()->isVisible());
            ++step;
        }
        // The focus goes to the page shown.
        window.slot_searchGo();
        QWidget *focus = window.focusWidget();
        QVERIFY(focus);
        QVERIFY(focus == window.browsePanel() || window.browsePanel()->isAncestorOf(focus));
    }

    // The Browse page's search box as "ShowSearchBox" says: a 46 pixel bar
    // shown, a 16 pixel one when off.
    void searchBoxFollowsTheSetting_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<int>("height");
        QTest::newRow("shown") << true << 46;
        QTest::newRow("off") << false << 16;
    }

    void searchBoxFollowsTheSetting()
    {
        QFETCH(bool, show);
        QFETCH(int, height);
        m_settings->settings().SetShowSearchBox(show);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1100, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        QVERIFY(window.browsePanel());
        QVERIFY(clickCategory(window, QStringLiteral("Browse")));
        QTRY_VERIFY_WITH_TIMEOUT(window.browsePanel()->isVisible(), 5000);
        QCOMPARE(window.browsePanel()->topHeight(), height);
    }

    void chosenTrackWithoutTrackListIsPostedWithoutStream()
    {
        // The track is played on demand after the post: that asks once, answered "No" here.
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
        ProgramWindow window;
        struct Catch : QObject {
            QList<QPair<AppStream *, QString>> seen;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Type(EventTypeTrack)) {
                    auto *track = static_cast<EventTrack *>(event);
                    seen.append({track->stream(), track->track().artist.name + QStringLiteral(" - ") + track->track().name});
                }
                return false;
            }
        } caught;
        window.installEventFilter(&caught);
        LastFMTracks::Track track;
        track.artist.name = QStringLiteral("Alpha");
        track.name = QStringLiteral("First Song");
        window.slot_trackActivated(&track);
        QTRY_COMPARE(caught.seen.size(), 1);
        QCOMPARE(caught.seen.first().first, static_cast<AppStream *>(nullptr));
        QCOMPARE(caught.seen.first().second, QStringLiteral("Alpha - First Song"));
    }

    void randomStationAnswerAfterTheFinishIsIgnored()
    {
        ProgramWindow window;
        BASS::Station station;
        window.setRandomStationRequested(true);
        window.slot_lumetraAPI_requestFinished(1, false);
        QVERIFY(!window.isRandomStationRequested());
        window.slot_stationFound(&station);
        QVERIFY(!window.currentStream());
        // Asked for, an empty answer says so.
        window.setRandomStationRequested(true);
        window.slot_stationFound(&station);
        QVERIFY(!window.isRandomStationRequested());
        QVERIFY(!window.currentStream());
    }
};

QTEST_MAIN(TestVantreloBrowse)
#include "tst_vantrelobrowse.moc"
