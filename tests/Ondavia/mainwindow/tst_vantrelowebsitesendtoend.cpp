// Websites, TuneIn and the weather on the real window under xvfb-run, driven
// through the pointer and the keys (xdotool): a country picked in Browse
// shows its weather and the flag label's "Weather from ..." opens its window;
// an administrator's Ctrl + "Search Tunein" shows the TuneIn page, whose play
// button lists the station's streams and Return plays the pick; Podcasts'
// Go loads a directory whose TuneIn station link lists the streams, OK plays
// the pick, and Save keeps the site in "websites.txt" with its icon; a
// Google result that is no web address, clicked, goes to no other program;
// the buttons over Currently Playing's information page show the playing
// station's weather (kept until Refresh), its schedule and its artist.
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "dialogs/listurlsdlg.h"
#include "environment.h"
#include "fakeicyserver.h"
#include "fakestationservice.h"
#include "fakevideosite.h"
#include "fakeweatherservice.h"
#include "htmlviews/currentlyplayingframe.h"
#include "htmlviews/stationinfopanel.h"
#include "htmlviews/treebrowserview.h"
#include "htmlviews/treegoogle.h"
#include "inputdialogs.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "panels/treecountriesframe.h"
#include "panels/treefavoritesframe.h"
#include "panels/treequicksearchframe.h"
#include "panels/treesearchlistview.h"
#include "htmlviews/weatherbrowserpage.h"
#include "presets/favoritestations.h"
#include "panels/stationsmodel.h"
#include "requirements.h"
#include "settings/md5.h"
#include "presets/stationfavoritesdatabase.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "browser/listwidgetbase.h"
#include "panels/treefavorites.h"
#include "widgets/flaglabel.h"
#include "widgets/tabwidgetsearch.h"
#include "weather/weatherdlg.h"
#include "websites/treesearchbrowserframe.h"
#include "websites/treetunein.h"
#include "search/urlsdlg.h"
#include "settings/userinfo.h"
#include "urlcapture.h"
#include "webserviceconfig.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <algorithm>
#include <QFile>
#include <QListWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <functional>
#include <memory>

using TestSupport::FakeIcyServer;
using TestSupport::FakeStationService;
using TestSupport::FakeWeatherService;
using TestSupport::XdoTool;
using namespace TestSupport::StationListFixture;
using namespace WindowPlayTest;

namespace {

// Waits for a modal dialog of type T by polling every 50 ms, then runs act on it once. Call it
// before the step that opens the dialog: a modal dialog runs its own event loop, and the timer
// still ticks inside that loop while the opener is blocked. Until such a dialog is the active one,
// the ticks do nothing.
template <typename T>
void onModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(50);
    // The timer and act are captured by copy, since this function returns long before the first
    // tick. What act itself captures by reference must still be alive when the dialog appears.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // A dialog not yet on the screen is left for the next tick, as act may need to focus
            // or close it.
            if (!dialog->isVisible())
                return;
            // Stopped before act runs: if act lets events through, another tick would otherwise
            // run it a second time on the same dialog. The timer is deleted later because this is
            // its own signal handler.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

// The text of the main frame as it stands now; the waits call it anew on each try to see a page
// that is still loading.
QString pageText(QWebView *view)
{
    return view->page()->mainFrame()->toPlainText();
}

// The first row whose text equals the given one exactly, or null when there is none, which lets a
// wait use it as its condition while the list is still filling.
QListWidgetItem *rowOf(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == text)
            return list->item(row);
    return nullptr;
}

} // namespace

// Each test builds its own window over fresh settings and fresh loopback services, then works it
// with real pointer and key input. What the services were asked for is checked along with what the
// pages show, so a test can tell an answer from memory from one that was fetched.
class TestVantreloWebsitesEndToEnd : public QObject
{
    Q_OBJECT

    QByteArray m_audio;
    // Shared by all the tests of the run, unlike the two services below; its streams are set up
    // once and are not altered by a test.
    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;
    // Made anew for each test, so that answers set and requests counted in one test do not reach
    // the next.
    std::unique_ptr<FakeStationService> m_service;
    // Whether some request went to an address ending so (the window's other
    // requests may come after it).
    bool askedFor(const QByteArray &end) const
    {
        // Held in one local list, so that begin and end belong to the same container.
        const auto all = m_service->requests();
        return std::any_of(all.begin(), all.end(), [&](const auto &request) { return request.target.endsWith(end); });
    }
    // Its request count is what tells remembered weather from weather asked for again.
    std::unique_ptr<FakeWeatherService> m_weather;

    // A TuneIn answer with a single MP3 stream, which lies on the loopback ICY server. The picked
    // row can therefore really play, and the list built from the answer has exactly one row.
    QByteArray tuneReply(const QString &title, const QString &path) const
    {
        return FakeStationService::tuneInJson(title, QStringLiteral("Pop"), QStringLiteral("Paris, France"),
                                              QString(), {{m_icy.url(path), QStringLiteral("MP3")}});
    }

    // Puts the window at a fixed place and size before any clicking: the pointer is moved to
    // screen positions, so the widgets have to be laid out and on the screen first.
    void showWindow(ProgramWindow &window)
    {
        QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
        window.slot_selectFavs();
    }

private slots:
    void initTestCase()
    {
        ONDAVIA_NEEDS_XDOTOOL();
        // The encoded audio that every stream below serves; without it nothing could reach the
        // playing state the tests wait for.
        m_audio = prepareWindowPlaying();
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        // One path for each role: "/one" for the TuneIn pick, "/dir" for the directory's station
        // and "/fr" for the stations from France.
        m_icy.stream("/one", threeTitleStation(m_audio, 128000));
        m_icy.stream("/dir", threeTitleStation(m_audio, 128000));
        m_icy.stream("/fr", threeTitleStation(m_audio, 128000));
    }

    void init()
    {
        // The settings come first, as the database templates and then the service addresses are
        // put into them. All of it has to be in place before a test builds its window.
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        AppSettings &settings = m_settings->settings();
        settings.SetDownloadCoverArt(false);
        m_service = std::make_unique<FakeStationService>();
        QVERIFY(m_service->listen());
        m_weather = std::make_unique<FakeWeatherService>();
        QVERIFY(m_weather->listen());
        // The addresses are read only after both services listen. A failed listen() leaves init()
        // early, and Qt Test then does not run the test function.
        settings.SetTuneInTuneUrl(m_service->tuneInTuneBase());
        settings.SetTuneInSearchUrl(m_service->tuneInSearchBase());
        // The directory shares the search's base address, so both are served by the same fake.
        settings.SetTuneInDirectoryUrl(m_service->tuneInSearchBase());
        settings.SetWeatherServiceUrl(m_weather->weatherBase());
        settings.SetGeocodingUrl(m_weather->geocodingBase());
        settings.SetMapServiceUrl(m_weather->mapBase());
    }

    void cleanup()
    {
        // The favourites are reached through a static function and outlive the window, so a
        // station left here would show up in the next test.
        Vantrelo::favoriteStations()->stations().clear();
        // Taken down in the reverse order of init(): the services first, the settings that hold
        // their addresses last.
        m_weather.reset();
        m_service.reset();
        m_settings.reset();
    }

    // The searched text is itself a file address, so the result to click links to it. The test
    // passes only if nothing was handed to the system and the status bar said that the link was
    // not opened.
    void googleResultOfAnotherSchemeOpensNothing()
    {
        // The search service's script of the loopback video site: each text
        // searched comes back as a result linking to the text.
        TestSupport::FakeVideoSite site;
        QVERIFY(site.listen());
        m_settings->settings().SetWebSearchApiUrl(site.baseUrl() + QStringLiteral("/jsapi"));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        // The file scheme has to be among the captured ones: it is the scheme of the link, and an
        // opening that was not captured would not be counted.
        TestSupport::UrlCapture urls({"http", "https", "file"});
        ProgramWindow window;
        showWindow(window);
        // All messages are gathered instead of reading the current one at the end, since a later
        // message may already have replaced the refusal by then.
        QStringList statusTexts;
        connect(window.statusBar(), &QStatusBar::messageChanged, this,
                [&statusTexts](const QString &text) { statusTexts << text; });
        // The track menu's "Google" for a text: the Websites page's Google
        // tab searches it.
        const QString link = QStringLiteral("file:///etc/hostname");
        window.searchGoogle(link, true);
        TreeGoogle *view = nullptr;
        // The window may hold several of these views; the right one is known by the text it was
        // given to search for.
        for (TreeGoogle *google : window.findChildren<TreeGoogle *>()) {
            if (google->searchText() == link)
                view = google;
        }
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 10000);
        // Assigned within the wait's condition below, so each try looks the element up afresh and
        // the last one leaves the element that has a size. An empty rectangle has no useful centre
        // to click.
        QWebElement result;
        // The result, once the page has laid it out.
        QTRY_VERIFY_WITH_TIMEOUT(
            !(result = view->page()->mainFrame()->findFirstElement("#result1")).geometry().isEmpty(), 15000);
        QVERIFY(XdoTool::clickAt(view, result.geometry().center()));
        // Looks for the start of the message only, whatever follows it.
        auto refused = [&statusTexts] {
            return std::any_of(statusTexts.begin(), statusTexts.end(),
                               [](const QString &text) { return text.startsWith(QLatin1String("Link not opened")); });
        };
        // Either outcome ends the wait, so a link that was opened fails on the next line at once
        // and not after the full ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(urls.count() > 0 || refused(), 10000);
        QCOMPARE(urls.count(), 0);
        // Needed beside the count of zero, which would hold just as well if the click had missed
        // the link.
        QVERIFY(refused());
    }

    void countryWeather()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        // A list of one country, set before the window is built.
        m_settings->settings().SetListCountries({QStringLiteral("France")});
        ProgramWindow window;
        showWindow(window);
        QVERIFY(window.browsePanel());
        TreeQuickSearchFrame *panel = window.browsePanel();
        window.showPanel(BrowserCategory::Browse, false);
        TabWidgetSearch *tabs = panel->tabWidget();
        QVERIFY(XdoTool::clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(0).center()));
        TreeSearchListView *stack = panel->browseTab()->listStack();
        ListCountries *countries = stack->countriesFrame()->countryList();
        // Visible and filled are both waited for: the click needs a row that exists and has a
        // place on the screen.
        QTRY_VERIFY_WITH_TIMEOUT(countries->isVisible() && rowOf(countries, QStringLiteral("France")), 5000);
        QListWidgetItem *france = rowOf(countries, QStringLiteral("France"));
        // The rectangle is in the viewport's coordinates, so the viewport and not the list is the
        // click's target. The point lies 40 pixels right of the icon's width, on the name: with
        // the row at 0 and an icon 16 wide, x is 56.
        const QRect rect = countries->visualItemRect(france);
        QVERIFY(XdoTool::clickAt(countries->viewport(),
                                 QPoint(rect.left() + countries->iconSize().width() + 40, rect.center().y())));
        WeatherBrowserPage *page = stack->countriesFrame()->infoPage();
        QTRY_VERIFY_WITH_TIMEOUT(pageText(page).contains(QStringLiteral("Forecast for Paris, France")), 15000);
        QVERIFY(pageText(page).contains(QStringLiteral("Conditions in Paris")));
        // The country was looked up by its capital: France was picked, but the query ends in
        // Paris. The forecast is already on the page, so the list of requests has a first entry.
        QVERIFY(m_weather->requestedTargets().first().endsWith(QStringLiteral("&q=Paris")));

        // The flag label of a playing station from France.
        Preset station = stationFor(QStringLiteral("FR1"), QStringLiteral("Radio France Test"),
                                    m_icy.url(QStringLiteral("/fr")));
        // The station's country is what the weather window names in its title, "Weather (France)",
        // and what it turns into Paris for the forecast.
        station.setCountry(QStringLiteral("France"));
        QVERIFY(window.connectPreset(station, true, true));
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() &&
                                     window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 20000);
        FlagLabel *flag = window.findChild<FlagLabel *>();
        QVERIFY(flag);
        QTRY_VERIFY_WITH_TIMEOUT(flag->isVisible(), 10000);
        // Filled in by the handlers below and checked after the dialog has closed, when its own
        // widgets can no longer be asked.
        QString title, shown;
        // Set up before the click, as the picked menu entry opens the dialog. The handler does not
        // wait for the page itself: it starts a poll and returns, so that the dialog's loop can go
        // on loading.
        onModal<WeatherDlg>([&](WeatherDlg *dialog) {
            title = dialog->windowTitle();
            // Owned by the dialog, so the polling ends with it at the latest.
            QTimer *poll = new QTimer(dialog);
            QObject::connect(poll, &QTimer::timeout, dialog, [&shown, dialog] {
                if (pageText(dialog->page()).contains(QStringLiteral("Forecast for"))) {
                    shown = pageText(dialog->page());
                    dialog->reject();
                }
            });
            poll->start(50);
            // Closes the dialog if no forecast comes, so that the test cannot hang in it. The text
            // then stays empty and the last check fails; its 20 seconds are longer than these 15.
            QTimer::singleShot(15000, dialog, &QDialog::reject);
        });
        // Has to exist before the click that opens the menu, as it makes the choice there.
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Weather from ") + window.currentStream()->GetStation().location()});
        QVERIFY(XdoTool::clickAt(flag, flag->rect().center()));
        // The count shows that a menu was opened, the empty list of misses that the wanted entry
        // was in it.
        QTRY_VERIFY_WITH_TIMEOUT(picks.count() > 0, 10000);
        QVERIFY(picks.missed().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!title.isEmpty(), 10000);
        QCOMPARE(title, QStringLiteral("Weather (France)"));
        QTRY_VERIFY_WITH_TIMEOUT(shown.contains(QStringLiteral("Forecast for Paris, France")), 20000);
    }

    void tuneInPageAndPodcasts()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        AppSettings &settings = m_settings->settings();
        // The user's name equals the one entry of the administrators' list, which is what makes
        // this user an administrator. Both are stored before the window exists.
        settings.SetAdminUsers({QStringLiteral("boss")});
        UserInfo user;
        user.userName = QStringLiteral("boss");
        settings.SetUserInfo(user);
        settings.SetGroupColumn(-1);
        Preset loopback = stationFor(QStringLiteral("LB1"), QStringLiteral("Loopback FM"), m_icy.url("/one"));
        // Saved before the window is built; the favourites tree then comes up with this one
        // station, as the wait for a count of 1 checks.
        QVERIFY(StationFavoritesDatabase::instance()->saveStation(loopback, 1));
        // The address behind the page's play button. Its StationId of 123 is what selects the
        // "Radio One" answer below.
        const QString popup = m_service->baseUrl() + QStringLiteral("/tunein/play?StationId=123&x=1");
        m_service->answer(FakeStationService::TuneInSearch,
                          FakeStationService::Reply::text(
                              200, FakeStationService::tuneInSiteHtml(QStringLiteral("TuneIn search"), popup),
                              "text/html"));
        m_service->answer(FakeStationService::TuneInTune, FakeStationService::whenField("StationId", "123"),
                          FakeStationService::Reply::text(200, tuneReply(QStringLiteral("Radio One"), "/one"),
                                                          "application/json"));
        // The second answer, for the directory's link: the digits after "-s" in
        // "/radio/Jazz-s24939/" are the station number. With one answer per number, the name that
        // plays shows which number the program took from the link.
        m_service->answer(FakeStationService::TuneInTune, FakeStationService::whenField("StationId", "24939"),
                          FakeStationService::Reply::text(200, tuneReply(QStringLiteral("Directory Jazz"), "/dir"),
                                                          "application/json"));

        ProgramWindow window;
        showWindow(window);
        QVERIFY(window.showPanel(BrowserCategory::Favorites, false) >= 0);
        auto *favorites = qobject_cast<TreeFavoritesFrame *>(window.treeTabsFrame()->currentPanel());
        QVERIFY(favorites);
        auto *tree = qobject_cast<TreeFavorites *>(favorites->listTree());
        QVERIFY(tree);
        QTRY_COMPARE(tree->stationsModel()->stationCount(), 1);
        tree->setCurrentIndex(tree->stationsModel()->indexOfStation(QStringLiteral("LB1")));
        {
            // Ctrl counts as held within this block only; the clicks further down have to be plain
            // ones.
            QT_EXT::ScopedKeyboardModifiers held{Qt::ControlModifier};
            QT_EXT::ScopedMenuPicks picks;
            picks.pick({"Search Tunein"});
            tree->showContextMenu(tree->visualRect(tree->currentIndex()).center());
            QVERIFY(picks.missed().isEmpty());
        }
        TreeSearchBrowserFrame *websites = window.websitesPanel();
        QVERIFY(websites);
        auto *tunein = qobject_cast<TreeTuneInFrame *>(websites->pageById(TreeSearchBrowserFrame::TuneInPage));
        QVERIFY(tunein);
        QTRY_VERIFY_WITH_TIMEOUT(tunein->isVisible(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_service->hits(FakeStationService::TuneInSearch) >= 1, 10000);
        // The station's name is the query, with its space encoded: "Loopback FM" becomes
        // "Loopback%20FM".
        QVERIFY(askedFor("/tunein/search/?query=Loopback%20FM"));
        QWebElement play;
        TreeTuneInView *view = tunein->tuneInView();
        // The element is null until the page has loaded, so it is looked up again on each try.
        QTRY_VERIFY_WITH_TIMEOUT(!(play = view->page()->mainFrame()->findFirstElement(QStringLiteral("#play"))).isNull(),
                                 10000);

        QString chooserTitle;
        QStringList rows;
        // Set up before the click on the play button. The title and rows are copied out here,
        // because Return closes the dialog.
        onModal<UrlsDlg>([&](UrlsDlg *dialog) {
            chooserTitle = dialog->windowTitle();
            for (int i = 0; i < dialog->list()->count(); ++i)
                rows.append(dialog->list()->item(i)->text());
            // The key press comes from xdotool and goes to whichever window has the focus, so the
            // dialog is activated and its list focused first. The short delay lets this handler
            // return and the focus settle before the key is sent.
            dialog->activateWindow();
            dialog->list()->setFocus();
            QTimer::singleShot(100, [] { XdoTool::run({QStringLiteral("key"), QStringLiteral("Return")}); });
        });
        QVERIFY(XdoTool::clickAt(view, onScreen(view, play)));
        QTRY_VERIFY_WITH_TIMEOUT(!rows.isEmpty(), 15000);
        QCOMPARE(chooserTitle, QStringLiteral("Radio One"));
        QCOMPARE(rows, QStringList{"Radio One - MP3 stream - 128 kbps - 98% reliable"});
        // The name comes from the TuneIn answer, which tells this stream from the favourite
        // "Loopback FM" although both use "/one".
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->GetStation().name() ==
                                                               QStringLiteral("Radio One"),
                                 20000);
        // Waited for separately, as a stream can be the current one before it plays.
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying, 20000);

        // ---- Podcasts: Go to the directory, its station link, OK plays
        m_service->server().route("GET", "/directory",
                                  TestSupport::FakeHttpServer::Reply::text(
                                      200,
                                      FakeStationService::directoryPageHtml(
                                          QStringLiteral("Loopback Directory"),
                                          {m_service->baseUrl() + QStringLiteral("/radio/Jazz-s24939/")}),
                                      "text/html"));
        // The icon that Save stores for the site.
        m_service->server().route("GET", "/favicon.ico", TestSupport::FakeHttpServer::Reply::png());
        // Another page is put up first, so that the podcasts page becoming visible is the work of
        // the click.
        websites->showPage(TreeSearchBrowserFrame::GooglePage);
        QVERIFY(XdoTool::clickAt(websites->podcastsButton(), QPoint(10, websites->podcastsButton()->height() / 2)));
        TreeBrowserView *podcasts = websites->podcastsView();
        QTRY_VERIFY_WITH_TIMEOUT(podcasts->isVisible(), 5000);
        QAction *go = nullptr;
        // The Go entry is found by the number in its data, not by its text.
        for (QAction *action : websites->directoriesMenu()->actions())
            if (action->data().toInt() == TreeSearchBrowserFrame::GoEntry)
                go = action;
        QVERIFY(go);
        QT_EXT::ScopedInputAnswers inputs;
        inputs.answerText(m_service->baseUrl().mid(7) + QStringLiteral("/directory"));
        go->trigger();
        QWebElement link;
        QTRY_VERIFY_WITH_TIMEOUT(!(link = podcasts->page()->mainFrame()->findFirstElement(QStringLiteral("#link0"))).isNull(),
                                 10000);
        QStringList entries;
        // Accepting without choosing a row plays the one the dialog has selected itself; the
        // entries are read before it closes.
        onModal<ListURLsDlg>([&](ListURLsDlg *dialog) {
            for (int i = 0; i < dialog->list()->count(); ++i)
                entries.append(dialog->list()->item(i)->text());
            dialog->accept();
        });
        QVERIFY(XdoTool::clickAt(podcasts, onScreen(podcasts, link)));
        QTRY_VERIFY_WITH_TIMEOUT(!entries.isEmpty(), 15000);
        QCOMPARE(entries, QStringList{"Directory Jazz - MP3 stream - 128 kbps - 98% reliable"});
        // The double ampersand belongs to the request as the program sends it, and the end of the
        // address is compared literally.
        QTRY_VERIFY(askedFor("StationId=24939&&open=true"));
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->GetStation().name() ==
                                                               QStringLiteral("Directory Jazz"),
                                 20000);
        // The page stayed where it was: the link was not followed.
        QCOMPARE(podcasts->title(), QStringLiteral("Loopback Directory"));

        // ---- Save: the name asked for, the line written with the icon file
        inputs.answerText(QStringLiteral("Loopback Directory"));
        // The same button does something else now that its page is showing: it asks for a name and
        // saves the site.
        QVERIFY(XdoTool::clickAt(websites->podcastsButton(), QPoint(10, websites->podcastsButton()->height() / 2)));
        const QString expected = QStringLiteral("Loopback Directory|") + m_service->baseUrl() +
                                 QStringLiteral("/directory|") +
                                 TreeSearchBrowserFrame::iconFileOf(QStringLiteral("127.0.0.1"));
        // Opens the file anew on each try and gives an empty text if it cannot be opened, so a
        // file not yet written just means another try.
        auto fileText = [&settings] {
            QFile file(settings.GetWebsitesFile());
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(fileText().contains(expected), 15000);
        QVERIFY(QFileInfo(settings.GetWebsitesFile()).fileName() == QStringLiteral("websites.txt"));
        // The icon is named by the MD5 of the host alone; neither the port nor the path takes
        // part, so the name is the same in each run.
        QVERIFY(expected.endsWith(md5Hex(QStringLiteral("127.0.0.1")) + QStringLiteral(".png")));
    }

    // The buttons over the information page of Currently Playing, clicked:
    // Weather shows where the stream's server stands and, for a station from
    // France, Paris; shown again it comes from memory without a request, and
    // after Refresh it is asked for anew. Schedule shows the station's
    // addresses and a web search by its name; Artist the artist's link.
    void playingStationInformationPage()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        m_settings->settings().SetWebSearchUrl(QStringLiteral("http://search.example/search"));
        ProgramWindow window;
        showWindow(window);
        Preset station = stationFor(QStringLiteral("FR2"), QStringLiteral("Radio Loopback Paris"),
                                    m_icy.url(QStringLiteral("/fr")));
        station.setCountry(QStringLiteral("France"));
        AppStream *stream = startAndWaitPlaying(window, station);
        QVERIFY(stream);
        // The artist comes with the stream's title some time after the start, and the Artist page
        // checked below needs one.
        QTRY_VERIFY_WITH_TIMEOUT(!stream->GetCurrentSong().artist().isEmpty(), 10000);
        window.slot_currentlyPlaying();
        CurrentlyPlayingFrame *frame = window.currentlyPlayingFrame();
        WeatherBrowserPage *page = frame->stationInfoPanel()->infoFrame()->infoPage();
        // The page has to know the stream before the buttons are used, as they show that stream's
        // information.
        QTRY_VERIFY_WITH_TIMEOUT(page->isVisible() && page->currentStream() == stream, 10000);

        // The window has set up its services: the IP look-up goes to the
        // loopback service from here on.
        struct RestoreConfig
        {
            // The configuration is one object for the whole process. It is copied here before the
            // changes below and put back when the scope ends, also when a failed check leaves the
            // test early.
            BASS::WebServiceConfig saved = BASS::WebServiceConfig::global();
            ~RestoreConfig() { BASS::WebServiceConfig::global() = saved; }
        } restore;
        // A reference, so the two assignments change the global configuration itself and not a
        // copy.
        BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
        config.ipLookupUrl = m_weather->ipBase();
        config.ipLocationUrl = m_weather->ipBase();
        // False for a button that is missing or hidden as well as for a failed click, so one
        // QVERIFY covers all three.
        auto click = [frame](const char *name) {
            auto *button = frame->pageButtons()->findChild<QToolButton *>(QLatin1String(name));
            return button && button->isVisible() && XdoTool::clickAt(button, button->rect().center());
        };

        QVERIFY(click("btStationWeather"));
        // Seattle is where the look-up places the stream's server; France is the station's own
        // country. The page shows the two apart.
        QTRY_VERIFY_WITH_TIMEOUT(pageText(page).contains(QStringLiteral("Broadcasting from: Seattle, USA")), 15000);
        const QString weather = pageText(page);
        QVERIFY(weather.contains(QStringLiteral("Station from: France")));
        QVERIFY(weather.indexOf(QStringLiteral("Forecast for Paris, France")) >= 0);
        // The station's country comes before the server's place. Were Seattle's forecast missing,
        // its index would be -1 and the comparison would fail, so this checks its presence too.
        QVERIFY(weather.indexOf(QStringLiteral("Forecast for Paris, France"))
                < weather.indexOf(QStringLiteral("Forecast for Seattle")));
        // The mark for the rest of the test: the same number later means that the weather came
        // from memory.
        const int asked = m_weather->server().requestCount();

        QVERIFY(click("btStationSchedule"));
        QTRY_VERIFY(pageText(page).contains(QStringLiteral("Stream URL:")));
        QVERIFY(pageText(page).contains(QStringLiteral("Search for schedule information in your default browser")));
        // The schedule has replaced the weather and was not added below it.
        QVERIFY(!pageText(page).contains(QStringLiteral("Broadcasting from")));
        // Its search link, clicked, goes to the system browser.
        QWebElement search;
        for (const QWebElement &a : page->page()->mainFrame()->documentElement().findAll(QStringLiteral("a"))) {
            if (a.attribute(QStringLiteral("href")).startsWith(QLatin1String("http://search.example/search?&q=")))
                search = a;
        }
        QVERIFY(!search.isNull());
        // The query is the station's name followed by the word "schedule", with the space encoded.
        QVERIFY(search.attribute(QStringLiteral("href")).endsWith(QStringLiteral("%20schedule")));
        {
            // Captures only within this block, so the count of 1 belongs to this one click.
            TestSupport::UrlCapture opened;
            QVERIFY(XdoTool::clickAt(page, search.geometry().topLeft() + QPoint(5, 5)));
            QTRY_COMPARE(opened.count(), 1);
            // Compared in fully encoded form, since the default form of toString() would show
            // "%20" as a space and differ from the attribute.
            QCOMPARE(opened.last().toString(QUrl::FullyEncoded), search.attribute(QStringLiteral("href")));
        }

        // The stream's weather again: from memory.
        QVERIFY(click("btStationWeather"));
        QTRY_VERIFY(pageText(page).contains(QStringLiteral("Broadcasting from: Seattle, USA")));
        QCOMPARE(m_weather->server().requestCount(), asked);

        QVERIFY(click("btStationArtist"));
        QTRY_VERIFY(pageText(page).contains(QStringLiteral("Show top artist tracks")));

        // Refresh forgets it: the next Weather asks again.
        QVERIFY(click("btStationWeather"));
        QTRY_VERIFY(pageText(page).contains(QStringLiteral("Broadcasting from")));
        QVERIFY(click("btStationRefresh"));
        QTRY_VERIFY(!pageText(page).contains(QStringLiteral("Broadcasting from")));
        // Refresh only forgets: it sends no request of its own, so the number is still the one
        // noted above.
        QCOMPARE(m_weather->server().requestCount(), asked);
        QVERIFY(click("btStationWeather"));
        QTRY_VERIFY(pageText(page).contains(QStringLiteral("Broadcasting from: Seattle, USA")));
        // More than before is enough; how many requests one weather page takes is not fixed here.
        QVERIFY(m_weather->server().requestCount() > asked);
    }
};

QTEST_MAIN(TestVantreloWebsitesEndToEnd)
#include "tst_vantrelowebsitesendtoend.moc"
