// The outside services' addresses in the real window (offscreen): the
// Services page of Configure → Settings lists every address with its key and
// keeps what is typed; a bad address is refused and nothing is lost; a
// search, or the help page, whose address is empty says on the status bar
// which address is missing, and a click on that text opens the Services
// page; a start without the web server's address asks no host at all; the
// Favorites page of a first start says how to add a station and names the
// directories whose address is missing; and with no service reachable the
// Music, Websites and Last.fm pages say why in themselves, with no box.
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "dialogs/settingspanel.h"
#include "dialogs/settingsservicestab.h"
#include "fakeicyserver.h"
#include "fakehttpserver.h"
#include "fakestationservice.h"
#include "htmlviews/stationpanel.h"
#include "htmlviews/treegoogle.h"
#include "inputdialogs.h"
#include "lineeditex.h"
#include "lineeditfilter.h"
#include "messageboxes.h"
#include "networkaccessmanager.h"
#include "online/treelastfm.h"
#include "panels/treefavorites.h"
#include "panels/treefavoritesframe.h"
#include "panels/treefavoritesview.h"
#include "panels/stationsmodel.h"
#include "presets/favoritestations.h"
#include "widgets/favoritestabwidget.h"
#include "presets/stationfavoritesdatabase.h"
#include "settingsfixture.h"
#include "tracks/albumsview.h"
#include "tracks/treeartisttracksframe.h"
#include "webserviceconfig.h"
#include "websites/treelastfmbrowserframe.h"
#include "websites/treesearchbrowserframe.h"
#include "windowplaytesthelpers.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <functional>
#include <memory>

using TestSupport::FakeHttpServer;
using TestSupport::FakeStationService;
using namespace WindowPlayTest;

namespace {

// The line the Services page shows beside the label whose tip names the key;
// the label says what the address is for, the empty line what stays off.
QLineEdit *lineOfKey(SettingsServicesTab *tab, const QString &key)
{
    for (QLabel *label : tab->findChildren<QLabel *>()) {
        if (label->toolTip().endsWith(QStringLiteral("(%1)").arg(key))) {
            auto *line = qobject_cast<QLineEdit *>(label->buddy());
            if (line && (label->text().contains(key) || !line->placeholderText().startsWith(QLatin1String("Empty: "))))
                return nullptr;
            return line;
        }
    }
    return nullptr;
}

void typeInto(QLineEdit *line, const QString &text)
{
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, text);
}

} // namespace

class TestVantreloServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void servicesPageKeepsWhatIsTyped_data();
    void servicesPageKeepsWhatIsTyped();
    void badAddressIsRefusedAndNothingIsLost();
    void missingAddressSaysSoAndTheClickOpensServices();
    void helpWithoutWebServerSaysSo();
    void startAsksNoHostWithoutWebServer_data();
    void startAsksNoHostWithoutWebServer();
    void firstStartFavoritesSayHowToAddAStation();
    void builtInAddressesAreShown();
    void everyMissingAddressNamesItself_data();
    void everyMissingAddressNamesItself();
    void startPageNamesOnlyTheMissingDirectories();
    void offlinePagesSayWhyInThemselves();

private:
    // Configure → Settings, as the user opens it; `act` runs on the open
    // panel with its Services page, then the panel is closed if still open.
    bool onServicesPage(QMainWindow &window, const std::function<void(SettingsPanel *, SettingsServicesTab *)> &act);

    std::unique_ptr<SettingsFixture> m_settings;
    BASS::WebServiceConfig m_savedConfig;
};

void TestVantreloServices::initTestCase()
{
    prepareWindowPlaying();
}

void TestVantreloServices::init()
{
    m_savedConfig = BASS::WebServiceConfig::global();
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetDownloadCoverArt(false);
    m_settings->settings().SetStartLastPlayedStation(false);
}

void TestVantreloServices::cleanup()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    Vantrelo::favoriteStations()->stations().clear();
    m_settings.reset();
    BASS::WebServiceConfig::global() = m_savedConfig;
}

bool TestVantreloServices::onServicesPage(QMainWindow &window,
                                          const std::function<void(SettingsPanel *, SettingsServicesTab *)> &act)
{
    QAction *trigger = window.findChild<QAction *>(QStringLiteral("actionSettings"));
    if (!trigger)
        return false;
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto *panel = qobject_cast<SettingsPanel *>(QApplication::activeModalWidget());
        if (!panel)
            return;
        seen = true;
        QTabWidget *tabs = panel->tabWidget();
        // The user clicks the page's tab.
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == QLatin1String("Services"))
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(i).center());
        }
        act(panel, qobject_cast<SettingsServicesTab *>(tabs->currentWidget()));
        if (panel->isVisible())
            panel->reject();
    });
    trigger->trigger();
    return seen;
}

void TestVantreloServices::servicesPageKeepsWhatIsTyped_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::newRow("station service") << "StationServiceUrl" << "http://127.0.0.1:9/service/";
    QTest::newRow("station report") << "StationReportUrl" << "http://127.0.0.1:9/report/";
    QTest::newRow("Shoutcast directory") << "ShoutcastApiUrl" << "http://127.0.0.1:9/api/";
    QTest::newRow("Shoutcast web site") << "ShoutcastWebUrl" << "https://127.0.0.1:9/web/";
    QTest::newRow("Shoutcast name search") << "ShoutcastProxyUrl" << "http://127.0.0.1:9/makers/";
    QTest::newRow("Shoutcast developer key") << "ShoutcastDevKey" << "Abc_123_Def_4567";
    QTest::newRow("TuneIn search") << "TuneInSearchUrl" << "http://127.0.0.1:9/tunein/";
    QTest::newRow("TuneIn tune") << "TuneInTuneUrl" << "http://127.0.0.1:9/tune/";
    QTest::newRow("Live365") << "Live365Url" << "http://127.0.0.1:9/live365/";
    QTest::newRow("web server") << "WebServerUrl" << "http://127.0.0.1:9/site/";
    QTest::newRow("Last.fm service") << "LastFMServiceUrl" << "http://127.0.0.1:9/lastfm";
    QTest::newRow("Last.fm web") << "LastFMWebUrl" << "http://127.0.0.1:9/lastfm-web";
    QTest::newRow("Last.fm radio") << "LastFMRadioUrl" << "http://127.0.0.1:9/radio";
    QTest::newRow("Audioscrobbler") << "AudioscrobblerUrl" << "http://127.0.0.1:9/scrobbler";
    QTest::newRow("music recommendation") << "RecommendationServiceUrl" << "http://127.0.0.1:9/recommend";
    QTest::newRow("audio file search") << "AudioSearchUrl" << "http://127.0.0.1:9/files";
    QTest::newRow("cover server") << "CoverServerUrl" << "http://127.0.0.1:9/covers";
    QTest::newRow("weather") << "WeatherServiceUrl" << "http://127.0.0.1:9/weather";
    QTest::newRow("geocoding") << "GeocodingUrl" << "http://127.0.0.1:9/geo";
    QTest::newRow("world time") << "WorldTimeUrl" << "http://127.0.0.1:9/worldclock";
    QTest::newRow("web search") << "WebSearchUrl" << "http://127.0.0.1:9/search";
    QTest::newRow("image search") << "ImageSearchUrl" << "http://127.0.0.1:9/images";
    QTest::newRow("place search") << "LocationSearchUrl" << "http://127.0.0.1:9/places";
    QTest::newRow("store search") << "StoreSearchUrl" << "http://127.0.0.1:9/store?keywords={0}";
    QTest::newRow("TuneIn directory") << "TuneInDirectoryUrl" << "https://127.0.0.1:9/tunein";
    QTest::newRow("LBC domain") << "WebNowPlayingLbcDomain" << "lbc.example";
    QTest::newRow("LBC pictures") << "WebNowPlayingLbcBase" << "http://127.0.0.1:9/lbc/";
    QTest::newRow("BBC domain") << "WebNowPlayingBbcDomain" << "bbc.example";
    QTest::newRow("track look-up host") << "TrackLookupHost" << "127.0.0.1:9";
}

void TestVantreloServices::servicesPageKeepsWhatIsTyped()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    ProgramWindow window;
    window.show();

    QVERIFY(onServicesPage(window, [&](SettingsPanel *panel, SettingsServicesTab *tab) {
        QVERIFY(tab);
        QLineEdit *line = lineOfKey(tab, key);
        QVERIFY2(line, qPrintable(key));
        // The developer key is not shown as it is typed.
        QCOMPARE(line->echoMode(), key == QLatin1String("ShoutcastDevKey") ? QLineEdit::Password : QLineEdit::Normal);
        typeInto(line, typed);
        QTest::mouseClick(panel->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
    }));
    // In the settings file under its key, and shown again on the next
    // opening.
    QCOMPARE(QSettings().value(key).toString(), typed);
    QVERIFY(onServicesPage(window, [&](SettingsPanel *, SettingsServicesTab *tab) {
        QVERIFY(tab);
        QLineEdit *line = lineOfKey(tab, key);
        QVERIFY(line);
        QCOMPARE(line->text(), typed);
    }));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Settings applied"));
}

void TestVantreloServices::badAddressIsRefusedAndNothingIsLost()
{
    AppSettings &settings = m_settings->settings();
    settings.SetStationServiceUrl(QStringLiteral("http://127.0.0.1:9/old/"));
    ProgramWindow window;
    window.show();
    QT_EXT::ScopedMessageBoxAnswers boxes;

    QVERIFY(onServicesPage(window, [&](SettingsPanel *panel, SettingsServicesTab *tab) {
        QVERIFY(tab);
        typeInto(lineOfKey(tab, QStringLiteral("Live365Url")), QStringLiteral("http://127.0.0.1:9/live365/"));
        QLineEdit *service = lineOfKey(tab, QStringLiteral("StationServiceUrl"));
        typeInto(service, QStringLiteral("127.0.0.1 service"));
        QTest::mouseClick(panel->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // Told why, and the panel stays open for a correction.
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("StationServiceUrl")), qPrintable(boxes.last().text));
        QVERIFY2(boxes.last().text.contains(QStringLiteral("127.0.0.1 service")), qPrintable(boxes.last().text));
        QVERIFY(panel->isVisible());
        QTest::mouseClick(panel->buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }));
    QCOMPARE(settings.GetStationServiceUrl(), QStringLiteral("http://127.0.0.1:9/old/"));
    QVERIFY(!QSettings().contains(QStringLiteral("Live365Url")));
}

void TestVantreloServices::missingAddressSaysSoAndTheClickOpensServices()
{
    FakeStationService service;
    QVERIFY(service.listen());
    ProgramWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A typed search with no station service address.
    QVERIFY(typeIntoStatusLine(window, QStringLiteral("Jazz")));
    const QString missing = QStringLiteral("The station service address (StationServiceUrl) is not set. Click to set it.");
    QTRY_COMPARE(window.statusBar()->currentMessage(), missing);
    QCOMPARE(service.hits(FakeStationService::StationPage), 0);

    // A click on the text: the settings on their Services page, at the
    // station service's line; the address typed there is used at once.
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto *panel = qobject_cast<SettingsPanel *>(QApplication::activeModalWidget());
        QVERIFY(panel);
        seen = true;
        QTabWidget *tabs = panel->tabWidget();
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Services"));
        auto *tab = qobject_cast<SettingsServicesTab *>(tabs->currentWidget());
        QVERIFY(tab);
        QLineEdit *line = lineOfKey(tab, QStringLiteral("StationServiceUrl"));
        QVERIFY(line);
        QCOMPARE(panel->focusWidget(), line);
        QTest::keyClicks(line, service.baseUrl());
        QTest::mouseClick(panel->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        if (panel->isVisible())
            panel->reject();
    });
    QTest::mouseClick(window.statusBar(), Qt::LeftButton, Qt::NoModifier, QPoint(8, window.statusBar()->height() / 2));
    QVERIFY(seen);
    QCOMPARE(m_settings->settings().GetStationServiceUrl(), service.baseUrl());

    QVERIFY(typeIntoStatusLine(window, QStringLiteral("Jazz")));
    QVERIFY(service.waitForHits(FakeStationService::StationPage, 1, 10000));
    QVERIFY(window.statusBar()->currentMessage() != missing);

    // Once another text took its place, a click on the bar opens nothing.
    window.statusBar()->showMessage(QStringLiteral("Something else"));
    QTest::mouseClick(window.statusBar(), Qt::LeftButton, Qt::NoModifier, QPoint(8, window.statusBar()->height() / 2));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestVantreloServices::helpWithoutWebServerSaysSo()
{
    FakeHttpServer site;
    QVERIFY(site.listen());
    site.route("GET", "/ondavia/help/Ondavia.html", FakeHttpServer::Reply::text(200, "<html>Help</html>", "text/html"));
    ProgramWindow window;
    window.show();
    QAction *help = window.findChild<QAction *>(QStringLiteral("actionOnline_Help"));
    QVERIFY(help);

    help->trigger();
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("The web server address (WebServerUrl) is not set. Click to set it."));
    QVERIFY(!window.findChild<QDialog *>(QStringLiteral("HelpDlg")));
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY2(!(top->isVisible() && top->inherits("HelpDlg")), qPrintable(top->objectName()));

    // With the address the page comes from there.
    AppSettings::SetWebServerUrl(site.baseUrl() + QStringLiteral("/"));
    help->trigger();
    QVERIFY(site.waitForRequests(1, 10000));
    QCOMPARE(site.lastRequest().path, QByteArray("/ondavia/help/Ondavia.html"));
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits("HelpDlg"))
            top->close();
    }
}

void TestVantreloServices::startAsksNoHostWithoutWebServer_data()
{
    QTest::addColumn<bool>("webServerSet");
    QTest::newRow("no web server address") << false;
    QTest::newRow("web server on loopback") << true;
}

void TestVantreloServices::startAsksNoHostWithoutWebServer()
{
    QFETCH(bool, webServerSet);
    // Every request to a host that is not this computer goes through this
    // proxy, which answers 404 and counts it.
    FakeHttpServer anyHost;
    QVERIFY(anyHost.listen());
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), anyHost.port()));
    FakeHttpServer site;
    QVERIFY(site.listen());
    FakeStationService service;
    QVERIFY(service.listen());
    AppSettings &settings = m_settings->settings();
    // Every other address is this computer's.
    settings.SetStationServiceUrl(service.baseUrl());
    settings.SetLastFMServiceUrl(QStringLiteral("http://127.0.0.1:9/lastfm"));
    settings.SetLastFMWebUrl(QStringLiteral("http://127.0.0.1:9/lastfm-web"));
    if (webServerSet)
        AppSettings::SetWebServerUrl(site.baseUrl() + QStringLiteral("/"));
    // A favourite without a logo file of its own: its logo is the web
    // server's.
    Preset favourite = stationFor(QStringLiteral("NOLOGO"), QStringLiteral("No Logo FM"),
                                  QStringLiteral("http://127.0.0.1:9/nologo"));
    QVERIFY(StationFavoritesDatabase::instance()->saveStation(favourite, 1));

    ProgramWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.slot_selectFavs();
    QVERIFY(service.waitForHits(FakeStationService::ExcludeFile, 1, 10000));
    // The favourite chosen on the Favorites page: its details with its logo.
    window.findChild<QAction *>(QStringLiteral("actionFavorites"))->trigger();
    auto *page = qobject_cast<TreeFavoritesFrame *>(window.treeTabsFrame()->currentPanel());
    QVERIFY(page);
    auto *tree = qobject_cast<TreeFavorites *>(page->listTree());
    QVERIFY(tree);
    QTRY_VERIFY(tree->isVisible());
    const QModelIndex row = tree->stationsModel()->indexOfStation(QStringLiteral("NOLOGO"));
    QVERIFY(row.isValid());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(row).center());
    StationPanel *details = page->listFrame()->stationPanel();
    QVERIFY(details);
    QTRY_VERIFY(details->shownStation() && details->shownStation()->stationId() == QLatin1String("NOLOGO"));
    QCoreApplication::processEvents();

    // A marker through the same network stack, asked after the start.
    std::unique_ptr<QNetworkReply> marker(
        QT_EXT::networkAccessManager()->get(QNetworkRequest(QUrl(QStringLiteral("http://marker.invalid/after-start")))));
    QVERIFY(anyHost.waitForRequests(1, 10000));
    QTRY_VERIFY(marker->isFinished());
    QStringList targets;
    for (const FakeHttpServer::Request &request : anyHost.requests())
        targets << QString::fromLatin1(request.target);
    QCOMPARE(targets, QStringList{QStringLiteral("http://marker.invalid/after-start")});

    if (webServerSet) {
        QVERIFY(site.waitForRequests(1, 10000));
        QCOMPARE(site.lastRequest().path, QByteArray("/images/logos/NOLOGO.jpg"));
    } else {
        QCOMPARE(site.requestCount(), 0);
    }
}

void TestVantreloServices::firstStartFavoritesSayHowToAddAStation()
{
    ProgramWindow window;
    window.resize(1100, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.slot_selectFavs();
    QAction *favorites = window.findChild<QAction *>(QStringLiteral("actionFavorites"));
    QVERIFY(favorites);
    favorites->trigger();
    auto *page = qobject_cast<TreeFavoritesFrame *>(window.treeTabsFrame()->currentPanel());
    QVERIFY(page);
    auto *tree = qobject_cast<TreeFavorites *>(page->listTree());
    QVERIFY(tree);
    QTRY_VERIFY(tree->isVisible());

    // How to add a station by its address, and where the directories'
    // addresses are set.
    const QString text = tree->emptyText();
    for (const char *part : {"no favorite stations", "address", "Enter", "Add to Favorites", "Settings", "Services"})
        QVERIFY2(text.contains(QLatin1String(part)), qPrintable(text));

    // The Grid View says the same, as text of its page.
    auto *grid = qobject_cast<TreeFavoritesView *>(page->gridView());
    QVERIFY(grid);
    QTabBar *tabs = page->tabWidget()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    QTRY_VERIFY(!grid->documentElement().findFirst(QStringLiteral("#idNoFavorites")).isNull());
    const QString shown = grid->documentElement().findFirst(QStringLiteral("#idNoFavorites")).toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("Configure > Settings")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("(http://...)")), qPrintable(shown));

    // With a favourite the list has rows and no such text.
    Preset favourite = stationFor(QStringLiteral("ONE"), QStringLiteral("One FM"), QStringLiteral("http://127.0.0.1:9/one"));
    QVERIFY(StationFavoritesDatabase::instance()->saveStation(favourite, 1));
    Vantrelo::favoriteStations()->stations().clear();
    page->reloadFavorites(false);
    QCOMPARE(tree->stationsModel()->stationCount(), 1);
    QCOMPARE(tree->emptyText(), QString());
}


// The built-in addresses of Last.fm, the station time, the searches, the
// store and TuneIn stand on the Services page as they are used.
void TestVantreloServices::builtInAddressesAreShown()
{
    ProgramWindow window;
    window.show();
    QVERIFY(onServicesPage(window, [&](SettingsPanel *, SettingsServicesTab *tab) {
        QVERIFY(tab);
        for (const char *key : {"LastFMServiceUrl", "LastFMWebUrl", "WorldTimeUrl", "WebSearchUrl", "ImageSearchUrl",
                                "LocationSearchUrl", "StoreSearchUrl", "TuneInDirectoryUrl", "EncyclopediaDomain"}) {
            QLineEdit *line = lineOfKey(tab, QLatin1String(key));
            QVERIFY2(line, key);
            QVERIFY2(!line->text().isEmpty(), key);
            // The line's tip says what the address is.
            QVERIFY2(!line->toolTip().isEmpty(), key);
        }
    }));
}

void TestVantreloServices::everyMissingAddressNamesItself_data()
{
    QTest::addColumn<QString>("key");
    for (const char *key : {"LastFMRadioUrl", "AudioscrobblerUrl", "RecommendationServiceUrl", "AudioSearchUrl",
                            "CoverServerUrl", "WeatherServiceUrl", "WebSearchApiUrl", "BookmarksServiceUrl"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

// A missing address is said on the status bar with its key, and a click on
// the text opens the Services page at that key's line.
void TestVantreloServices::everyMissingAddressNamesItself()
{
    QFETCH(QString, key);
    ProgramWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showMissingServiceAddress(key);
    const QString shown = window.statusBar()->currentMessage();
    QVERIFY2(shown.startsWith(QStringLiteral("The ")) && shown.contains(QStringLiteral("(%1) is not set").arg(key))
                 && shown.endsWith(QStringLiteral("Click to set it.")),
             qPrintable(shown));
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto *panel = qobject_cast<SettingsPanel *>(QApplication::activeModalWidget());
        QVERIFY(panel);
        seen = true;
        auto *tab = qobject_cast<SettingsServicesTab *>(panel->tabWidget()->currentWidget());
        QVERIFY(tab);
        QLineEdit *line = lineOfKey(tab, key);
        QVERIFY(line);
        QCOMPARE(panel->focusWidget(), line);
        QVERIFY(!line->visibleRegion().isEmpty());
        panel->reject();
    });
    QTest::mouseClick(window.statusBar(), Qt::LeftButton, Qt::NoModifier, QPoint(8, window.statusBar()->height() / 2));
    QVERIFY(seen);
}

// The empty Favorites page names the directories whose address is not set,
// and only those.
void TestVantreloServices::startPageNamesOnlyTheMissingDirectories()
{
    m_settings->settings().SetStationServiceUrl(QStringLiteral("http://127.0.0.1:9/service/"));
    m_settings->settings().SetLive365Url(QStringLiteral("http://127.0.0.1:9/live365/"));
    ProgramWindow window;
    window.resize(1100, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.slot_selectFavs();
    window.findChild<QAction *>(QStringLiteral("actionFavorites"))->trigger();
    auto *page = qobject_cast<TreeFavoritesFrame *>(window.treeTabsFrame()->currentPanel());
    QVERIFY(page);
    auto *tree = qobject_cast<TreeFavorites *>(page->listTree());
    QVERIFY(tree);
    QTRY_VERIFY(tree->isVisible());
    const QString text = tree->emptyText();
    for (const char *key : {"ShoutcastApiUrl", "TuneInSearchUrl", "TuneInTuneUrl"})
        QVERIFY2(text.contains(QLatin1String(key)), qPrintable(text));
    for (const char *key : {"StationServiceUrl", "Live365Url"})
        QVERIFY2(!text.contains(QLatin1String(key)), qPrintable(text));

    // Every directory set: nothing to name.
    for (const char *key : {"ShoutcastApiUrl", "TuneInSearchUrl", "TuneInTuneUrl"})
        QSettings().setValue(QLatin1String(key), QStringLiteral("http://127.0.0.1:9/%1/").arg(QLatin1String(key)));
    QVERIFY2(!TreeFavorites::noFavoritesText().contains(QStringLiteral("no address")),
             qPrintable(TreeFavorites::noFavoritesText()));
}

// No outside service answers (each address on a loopback port nobody
// listens on; the Last.fm radio's not set): the Music page, the Websites
// page's search and Last.fm pages and the Last.fm page say so in themselves,
// naming the address to change, and no box or question comes up.
void TestVantreloServices::offlinePagesSayWhyInThemselves()
{
    const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(TestSupport::FakeIcyServer::refusedPort());
    AppSettings &settings = m_settings->settings();
    settings.SetLastFMServiceUrl(dead);
    settings.SetLastFMWebUrl(dead);
    settings.SetWebSearchApiUrl(dead + QStringLiteral("/jsapi"));
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    QT_EXT::ScopedInputAnswers inputs;
    ProgramWindow window;
    window.resize(1100, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.slot_selectFavs();
    TreeListTabs *categories = window.treeTabsFrame()->listTabs();
    auto openCategory = [categories](const QString &name) {
        for (int row = 0; row < categories->count(); ++row) {
            QListWidgetItem *item = categories->item(row);
            if (item->text() != name)
                continue;
            categories->scrollToItem(item);
            QTest::mouseClick(categories->viewport(), Qt::LeftButton, Qt::NoModifier,
                              categories->visualItemRect(item).center());
            return true;
        }
        return false;
    };
    auto noticeOf = [](QWebView *view) {
        return view ? view->page()->mainFrame()->findFirstElement(QStringLiteral("#idServiceNotice")).toPlainText()
                    : QString();
    };

    // ---- Music: an artist typed
    QVERIFY(openCategory(QStringLiteral("Music")));
    QTRY_VERIFY(window.musicPanel() && window.musicPanel()->isVisible());
    TreeArtistTracksFrame *music = window.musicPanel();
    QLineEdit *artist = music->artistBox()->lineEdit();
    artist->setFocus();
    QTest::keyClicks(artist, QStringLiteral("Lanterns"));
    QTest::keyClick(artist, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(music->albumsView()->noticeText().contains(QStringLiteral("could not be reached")), 10000);
    const QString musicNotice = music->albumsView()->noticeText();
    QVERIFY2(musicNotice.contains(QStringLiteral("LastFMServiceUrl")) && musicNotice.contains(dead)
                 && musicNotice.contains(QStringLiteral("Services")),
             qPrintable(musicNotice));

    // ---- Websites: the search page, then its Last.fm page
    QVERIFY(openCategory(QStringLiteral("Websites")));
    QTRY_VERIFY(window.websitesPanel() && window.websitesPanel()->isVisible());
    TreeSearchBrowserFrame *websites = window.websitesPanel();
    auto *googleFrame = qobject_cast<TreeBaseFrame *>(websites->pageById(TreeSearchBrowserFrame::GooglePage));
    QVERIFY(googleFrame);
    auto *google = googleFrame->findChild<TreeGoogle *>();
    QVERIFY(google);
    QTRY_VERIFY_WITH_TIMEOUT(noticeOf(google).contains(QStringLiteral("WebSearchApiUrl")), 10000);
    QVERIFY2(noticeOf(google).contains(QStringLiteral("could not be reached")), qPrintable(noticeOf(google)));
    QPushButton *lastFmButton = nullptr;
    for (QPushButton *button : websites->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("LastFM"))
            lastFmButton = button;
    }
    QVERIFY(lastFmButton);
    QTest::mouseClick(lastFmButton, Qt::LeftButton);
    auto *lastFmPage = qobject_cast<TreeLastFMBrowserFrame *>(websites->pageById(TreeSearchBrowserFrame::LastFMPage));
    QVERIFY(lastFmPage && lastFmPage->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(noticeOf(lastFmPage->webView()).contains(QStringLiteral("LastFMWebUrl")), 10000);
    QVERIFY2(noticeOf(lastFmPage->webView()).contains(dead), qPrintable(noticeOf(lastFmPage->webView())));

    // ---- the Last.fm page: its stations need the radio's address
    QVERIFY(openCategory(QStringLiteral("Last.fm")));
    auto *lastFm = qobject_cast<TreeLastFM *>(window.treeTabsFrame()->currentPanel());
    QVERIFY(lastFm);
    QTRY_VERIFY_WITH_TIMEOUT(
        [lastFm] {
            for (int i = 0; i < lastFm->topLevelItemCount(); ++i) {
                if (lastFm->topLevelItem(i)->text(0).contains(QStringLiteral("(LastFMRadioUrl) is not set")))
                    return true;
            }
            return false;
        }(),
        10000);

    QCOMPARE(boxes.count(), 0);
    QCOMPARE(inputs.count(), 0);
}

QTEST_MAIN(TestVantreloServices)
#include "tst_vantreloservices.moc"
