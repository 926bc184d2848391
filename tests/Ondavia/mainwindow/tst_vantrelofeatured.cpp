// The station browser of the real window as the user meets it after
// start-up: "Featured Stations" in the category list shows the station service's
// random stations, "New Stations" asks for the stations of the last day, the
// play icons of the featured rows start loopback ICY stations, each open
// stream is a card of the "Playing" list (the hanging one "Connecting..."),
// Ctrl with the wheel over the cards makes the next stream current, a click
// on a card makes its stream current and a Ctrl+click stops it, a right
// click on a card opens its recent station's menu, and "Recently Played"
// lists what was played.
#include "browser/browsercategory.h"
#include "browser/treelibrary.h"
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "presets/favoritestations.h"
#include "presets/recentstationlist.h"
#include "environment.h"
#include "fakecompanion.h"
#include "fakeicyserver.h"
#include "ipcsocket.h"
#include "programstarts.h"
#include "fakestationservice.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "queuedmarker.h"
#include "panels/treefeaturedframe.h"
#include "panels/treefeaturedview.h"
#include "stationservice/lumetraapi.h"
#include "requirements.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "webserviceconfig.h"
#include "windowplaytesthelpers.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QStackedWidget>
#include <QWebElement>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using TestSupport::FakeStationService;
using namespace TestSupport::StationListFixture;
using namespace WindowPlayTest;

namespace {

// Moves the pointer over the station's row until its play icon shows.
QWebElement showPlayIcon(TreeStationView *view, const QString &id)
{
    QWebElement play = view->documentElement().findFirst(sel("idListenImage", id));
    QWebElement cell = play;
    while (!cell.isNull() && cell.tagName() != QLatin1String("TD"))
        cell = cell.parent();
    if (cell.isNull())
        return play;
    view->page()->mainFrame()->scrollToAnchor(id);
    const QPoint at = onScreen(view, cell);
    QTest::mouseMove(view, at - QPoint(cell.geometry().width() / 4, 0));
    QTest::mouseMove(view, at);
    QTest::qWaitFor([&] { return !play.geometry().isEmpty(); }, 5000);
    return play;
}

bool clickPlayIcon(TreeStationView *view, const QString &id)
{
    QWebElement play = showPlayIcon(view, id);
    if (play.geometry().isEmpty())
        return false;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onScreen(view, play));
    return true;
}

bool clickCategory(Vantrelo &window, const QString &title)
{
    QListWidget *list = window.treeTabsFrame() ? window.treeTabsFrame()->listTabs() : nullptr;
    for (int row = 0; list && row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        if (item->text() == title) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(item).center());
            return true;
        }
    }
    return false;
}

QStringList cardNames(TreeLibrary *tree)
{
    QStringList names;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        AppStream *stream = tree->streamOf(tree->topLevelItem(i));
        names << (stream ? stream->GetDisplayName() : QString());
    }
    return names;
}

int shownCategory(const Vantrelo &window)
{
    return window.treeTabsFrame() ? window.treeTabsFrame()->currentCategoryId() : -1;
}

template <typename Page>
Page *categoryPage(const Vantrelo &window, int category)
{
    return qobject_cast<Page *>(window.categoryPanel(category));
}

QTreeWidgetItem *cardOf(TreeLibrary *tree, AppStream *stream)
{
    return tree->findStreamItem(stream);
}

} // namespace

// The window with its browser opener recorded.
class TestVantreloFeatured : public QObject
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
        FakeIcyServer::Stream one = threeTitleStation(m_audio, 128000);
        m_icy.stream("/one", one);
        m_icy.stream("/two", one);
        FakeIcyServer::Stream hanging = one;
        hanging.hangBeforeHeadersMs = -1;
        m_icy.stream("/hang", hanging);
    }

    void init()
    {
        m_savedConfig = BASS::WebServiceConfig::global();
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
        m_service = std::make_unique<FakeStationService>();
        QVERIFY(m_service->listen());
        m_settings->settings().SetStationServiceUrl(m_service->baseUrl());
        QList<FakeStationService::Station> random;
        random << FakeStationService::station(QStringLiteral("F01"), QStringLiteral("Alpha One"), m_icy.url("/one"), QStringLiteral("2026-12-16"))
               << FakeStationService::station(QStringLiteral("F02"), QStringLiteral("Bravo Two"), m_icy.url("/two"), QStringLiteral("2026-12-16"))
               << FakeStationService::station(QStringLiteral("F03"), QStringLiteral("Charlie Hang"), m_icy.url("/hang"), QStringLiteral("2026-12-16"));
        for (int i = 4; i <= 20; ++i)
            random << FakeStationService::station(QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0')),
                                     QStringLiteral("Zulu %1").arg(i, 2, 10, QLatin1Char('0')),
                                     QStringLiteral("http://127.0.0.1:9/F%1").arg(i), QStringLiteral("2026-12-16"));
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("NEWID()"),
                          FakeStationService::stationsReply(random));
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenHasField("new_stations"),
                          FakeStationService::stationsReply(
                              {FakeStationService::station(QStringLiteral("N1"), QStringLiteral("Newcomer"),
                                              QStringLiteral("http://127.0.0.1:9/N1"), QStringLiteral("2026-12-16"))}));
    }

    void cleanup()
    {
        m_service.reset();
        m_settings.reset();
        BASS::WebServiceConfig::global() = m_savedConfig;
    }

    void featuredStationsPlayAsCardsThatSwitchAndStop()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();

        // After start-up the station browser is the library's page, and its
        // category list holds the three pages.
        QVERIFY(window.treeTabsFrame());
        auto *library = qobject_cast<QStackedWidget *>(window.treeTabsFrame()->parentWidget());
        QVERIFY(library);
        QCOMPARE(library->currentWidget(), window.treeTabsFrame());
        QListWidget *categories = window.treeTabsFrame()->listTabs();
        QStringList titles;
        for (int row = 0; row < categories->count(); ++row)
            titles << categories->item(row)->text();
        for (const char *title : {"New Stations", "Featured Stations", "Recently Played"})
            QVERIFY2(titles.contains(QLatin1String(title)), title);

        // Featured Stations: the service's 20 random stations.
        QVERIFY(clickCategory(window, QStringLiteral("Featured Stations")));
        QCOMPARE(shownCategory(window), int(BrowserCategory::Featured));
        TreeFeaturedView *featured = categoryPage<TreeFeaturedFrame>(window, BrowserCategory::Featured)->featuredView();
        // Other requests of the window (the start-up's) may reach the page
        // too: the featured one is among them.
        const auto askedForTwenty = [this] {
            for (const auto &request : m_service->requestsTo(FakeStationService::StationPage)) {
                if (request.sql.contains(QStringLiteral("TOP 20")))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(askedForTwenty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(featured->shownStations().size(), 20, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(featured->documentElement().toPlainText().contains(QStringLiteral("Alpha One")),
                                 10000);

        // New Stations: the stations of the last day.
        QVERIFY(clickCategory(window, QStringLiteral("New Stations")));
        QCOMPARE(shownCategory(window), int(BrowserCategory::NewStations));
        // Its request is among the page's, whatever else the window asked.
        const auto askedForNew = [this] {
            for (const auto &request : m_service->requestsTo(FakeStationService::StationPage)) {
                if (request.field("new_stations") == QLatin1String("1"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(askedForNew(), 10000);
        TreeNewStationsView *newStations = categoryPage<TreeNewStationsFrame>(window, BrowserCategory::NewStations)->newStationsView();
        QTRY_COMPARE_WITH_TIMEOUT(newStations->shownStations().size(), 1, 10000);

        // Back on Featured (shown again without a new request), three play
        // icons start three stations.
        const int requests = m_service->hits(FakeStationService::StationPage);
        QVERIFY(clickCategory(window, QStringLiteral("Featured Stations")));
        // Whatever the click started has started: the page's client has no
        // request under way and the service saw none.
        QVERIFY(TestSupport::handleQueuedEvents(&window));
        QVERIFY(!featured->api()->isBusy());
        QCOMPARE(m_service->hits(FakeStationService::StationPage), requests);
        QVERIFY(clickPlayIcon(featured, QStringLiteral("F01")));
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                     && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        AppStream *first = window.currentStream();
        QVERIFY(clickPlayIcon(featured, QStringLiteral("F02")));
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream() != first
                                     && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        AppStream *second = window.currentStream();
        TreeLibrary *cards = window.treeTabsFrame()->library();
        QVERIFY(cards);
        QTRY_COMPARE_WITH_TIMEOUT(cards->topLevelItemCount(), 2, 5000);
        QVERIFY(cardOf(cards, first));
        QVERIFY(cardOf(cards, second));

        QVERIFY(clickPlayIcon(featured, QStringLiteral("F03")));
        QTRY_COMPARE_WITH_TIMEOUT(cards->topLevelItemCount(), 3, 10000);
        AppStream *hanging = nullptr;
        for (int i = 0; i < cards->topLevelItemCount(); ++i) {
            AppStream *s = cards->streamOf(cards->topLevelItem(i));
            if (s != first && s != second)
                hanging = s;
        }
        QVERIFY(hanging);
        QVERIFY(hanging->isConnecting());
        QVERIFY(cardNames(cards).contains(QStringLiteral("Charlie Hang")));

        // Recording the current stream: its card names the file in bold.
        QVERIFY(window.startRecording(second, false, false));
        QTRY_VERIFY_WITH_TIMEOUT(second->isRecording(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(cardOf(cards, second)->toolTip(0).contains(QStringLiteral("<br><br><b>")), 5000);
        QVERIFY(cardOf(cards, second)->toolTip(0).endsWith(QStringLiteral("</b></html>")));
        QVERIFY(!cardOf(cards, first)->toolTip(0).contains(QStringLiteral("<b>")));
        window.stopRecording(second);

        // Ctrl with the wheel turned towards the user over the cards: the
        // next open stream becomes current, and the window names it.
        QCOMPARE(window.currentStream(), second);
        {
            QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
            const QPoint at = cards->viewport()->rect().center();
            QWheelEvent wheel(at, cards->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(cards->viewport(), &wheel);
        }
        QCOMPARE(window.currentStream(), first);
        QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().contains(QStringLiteral("Alpha One")), 5000);
        // Without Ctrl the wheel changes nothing.
        {
            QT_EXT::ScopedKeyboardModifiers none(Qt::NoModifier);
            const QPoint at = cards->viewport()->rect().center();
            QWheelEvent wheel(at, cards->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(cards->viewport(), &wheel);
        }
        QCOMPARE(window.currentStream(), first);

        // A click on the second card makes its stream current.
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, Qt::NoModifier,
                          cards->visualItemRect(cardOf(cards, second)).center());
        QTRY_COMPARE_WITH_TIMEOUT(window.currentStream(), second, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().contains(QStringLiteral("Bravo Two")), 5000);

        // A Ctrl+click on the first card stops its stream; its card goes.
        {
            QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
            QTest::mouseClick(cards->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              cards->visualItemRect(cardOf(cards, first)).center());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window.isStationOpen(QStringLiteral("F01")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!cardOf(cards, first), 10000);
        QVERIFY(cardOf(cards, second));

        // A right click on a card opens the station menu of its recent
        // station. The hanging stream never played, so it is no recent
        // station and its card opens no menu; the second card's menu,
        // shown after it, is the only one.
        {
            QT_EXT::ScopedMenuPicks picks;
            auto rightClick = [&](AppStream *stream) {
                const QPoint at = cards->visualItemRect(cardOf(cards, stream)).center();
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, cards->viewport()->mapToGlobal(at));
                QCoreApplication::sendEvent(cards->viewport(), &event);
            };
            rightClick(hanging);
            picks.pick({QStringLiteral("Stop - Bravo Two")});
            rightClick(second);
            QCOMPARE(picks.count(), 1);
            QVERIFY(picks.missed().isEmpty());
            QVERIFY(QT_EXT::findMenuEntry(picks.last().entries, {QStringLiteral("Stop - Bravo Two")}));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window.isStationOpen(QStringLiteral("F02")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!cardOf(cards, second), 10000);

        // Recently Played lists the stations that played, the latest first.
        QVERIFY(clickCategory(window, QStringLiteral("Recently Played")));
        QCOMPARE(shownCategory(window), int(BrowserCategory::Recent));
        TreeRecentView *recent = categoryPage<TreeRecentFrame>(window, BrowserCategory::Recent)->recentView();
        QStringList names;
        for (const PresetPtr &p : recent->shownStations())
            names << p->stationName();
        QVERIFY2(names.contains(QStringLiteral("Alpha One")) && names.contains(QStringLiteral("Bravo Two")),
                 qPrintable(names.join(QLatin1Char('|'))));
        QVERIFY(names.indexOf(QStringLiteral("Bravo Two")) < names.indexOf(QStringLiteral("Alpha One")));
        QTRY_VERIFY_WITH_TIMEOUT(recent->documentElement().toPlainText().contains(QStringLiteral("Bravo Two")), 5000);

        window.stopAll(false, false);
    }

    void chosenStreamReachesTheListsThatHoldTheStation()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.slot_selectFavs();
        Preset station = stationFor(QStringLiteral("U1"), QStringLiteral("Updated FM"),
                                    QStringLiteral("http://127.0.0.1:9/old"));
        station.setFavorite(true);
        Vantrelo::favoriteStations()->add(station);
        g_recentStations.add(station);
        // The station changes its chosen stream.
        PresetStream chosen;
        chosen.setUrl(QStringLiteral("http://127.0.0.1:9/new"));
        chosen.setStreamId(QStringLiteral("U1-new"));
        station.addStream(chosen, true);
        window.slot_streamUpdated(&station);
        QCOMPARE(Vantrelo::favoriteStations()->find(QStringLiteral("U1"))->currentStream()->url(),
                 QStringLiteral("http://127.0.0.1:9/new"));
        QCOMPARE(g_recentStations.find(QStringLiteral("U1"))->currentStream()->url(),
                 QStringLiteral("http://127.0.0.1:9/new"));
        // Nothing for no station.
        window.slot_streamUpdated(nullptr);
    }

    void directoryPagesOpenOnlyAsWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://directory.example/radio" << true;
        QTest::newRow("http") << "http://directory.example/" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("no host") << "http://" << false;
    }
    void directoryPagesOpenOnlyAsWebAddresses()
    {
        // The browser helper is raised and told the page; anything but a web
        // address reaches it not at all.
        QFETCH(QString, url);
        QFETCH(bool, opens);
        TestSupport::ScopedSocketFolder sockets;
        TestSupport::ScopedProgramStarts starts;
        TestSupport::FakeCompanion helper(QStringLiteral("OndaviaBrowser"));
        ProgramWindow window;
        window.startBrowserHelper(url);
        QVERIFY(QTest::qWaitFor([&window]() { return window.pendingLinkSends() == 0; }, 10000));
        QT_EXT::IPCSocket marker(nullptr, QString());
        QVERIFY(marker.sendCommand(99, QStringLiteral("marker"), QStringLiteral("OndaviaBrowser")));
        QVERIFY(helper.waitForMessages(opens ? 3 : 1));
        QCOMPARE(helper.messages(), opens ? (QStringList{"101|OndaviaStation", "102|" + url, "99|marker"})
                                          : QStringList{"99|marker"});
        QCOMPARE(starts.count(), 0);
    }

    void similarStationsWithoutAStreamSaysSo()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.slot_selectFavs();
        window.showSimilarStations();
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.contains(QStringLiteral("No active stream found")));
        // The start-up's own requests may reach the page; no featured list
        // was asked for.
        for (const auto &request : m_service->requestsTo(FakeStationService::StationPage))
            QVERIFY2(!request.sql.contains(QStringLiteral("TOP 20")), qPrintable(request.sql));
    }

    void popularAndFeaturedSearchShowTheFeaturedPage()
    {
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("Top(50)"),
                          FakeStationService::stationsReply(
                              {FakeStationService::station(QStringLiteral("P2"), QStringLiteral("Zeta"), QStringLiteral("http://127.0.0.1:9/P2"), QStringLiteral("2026-12-16")),
                               FakeStationService::station(QStringLiteral("P1"), QStringLiteral("Alpha"), QStringLiteral("http://127.0.0.1:9/P1"), QStringLiteral("2026-12-16"))}));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1100, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        // The "Popular" button of the featured page.
        QVERIFY(clickCategory(window, QStringLiteral("Featured Stations")));
        auto *page = categoryPage<TreeFeaturedFrame>(window, BrowserCategory::Featured);
        QVERIFY(page);
        QTest::mouseClick(page->popularButton(), Qt::LeftButton);
        TreeFeaturedView *featured = page->featuredView();
        QTRY_COMPARE_WITH_TIMEOUT(featured->shownStations().size(), 2, 10000);
        QCOMPARE(featured->shownStations().at(0)->stationName(), QStringLiteral("Zeta"));
        // A station list's "Featured" entry of a genre link.
        window.showFeaturedSearch(QStringLiteral("Jazz"), QString());
        QCOMPARE(shownCategory(window), int(BrowserCategory::Featured));
        QVERIFY(QTest::qWaitFor([&] {
            return m_service->lastRequest().sqlLiterals().join(QLatin1Char('|')).contains(QStringLiteral("Jazz"));
        }, 10000));
    }

    // A station list that is downloading shows the Cancel button of the
    // now-playing panel until its stations are in.
    void cancelButtonShowsWhileAListDownloads()
    {
        FakeStationService::Reply slow = FakeStationService::stationsReply(
            {FakeStationService::station(QStringLiteral("N7"), QStringLiteral("Slow Newcomer"),
                                         QStringLiteral("http://127.0.0.1:9/N7"), QStringLiteral("2026-12-16"))});
        slow.firstByteDelayMs = 1500;
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenHasField("new_stations"), slow);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1100, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        auto *cancel = window.findChild<QAbstractButton *>(QStringLiteral("btCancel"));
        QVERIFY(cancel);
        // The start-up's own lists are in first.
        QTRY_VERIFY_WITH_TIMEOUT(!cancel->isVisible(), 10000);

        QVERIFY(clickCategory(window, QStringLiteral("New Stations")));
        TreeNewStationsView *newStations =
            categoryPage<TreeNewStationsFrame>(window, BrowserCategory::NewStations)->newStationsView();
        QTRY_VERIFY_WITH_TIMEOUT(cancel->isVisible(), 10000);
        QVERIFY(newStations->shownStations().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(newStations->shownStations().size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!cancel->isVisible(), 10000);
        QCOMPARE(newStations->shownStations().first()->stationName(), QStringLiteral("Slow Newcomer"));
    }
};

QTEST_MAIN(TestVantreloFeatured)
#include "tst_vantrelofeatured.moc"
