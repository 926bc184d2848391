// The station lists of the real window follow what plays, on a real X server
// of its own (xvfb-run) and driven through the pointer (xdotool), as a user
// meets them: "Featured Stations" shows the station service's 20 stations;
// the play icon of the third row starts the loopback station, which is also
// a favourite. While it plays, its icon in the Featured page is the stop
// icon, the Favorites List View offers "Stop playing" for it, the station's
// card in the "Playing" list reads its title (not "Connecting...") and the
// play button shows the stop square. Stopped from the List View's own stop
// icon, both lists show it stopped and the play button shows play again.
// Cancel and Escape end a connection's busy state; Stop ends a connection
// to a station that never answers at once, its thread with it.
// Clearing the station history leaves the "Recently played" menu without a
// station.
#include "browser/browsercategory.h"
#include "browser/treelibrary.h"
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "answerprobe.h"
#include "boundedreply.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "fakestationservice.h"
#include "iconmenu.h"
#include "messageboxes.h"
#include "panels/treefavorites.h"
#include "panels/treefavoritesframe.h"
#include "panels/treefeaturedframe.h"
#include "panels/treefeaturedview.h"
#include "presets/favoritestations.h"
#include "presets/recentstationlist.h"
#include "panels/stationsmodel.h"
#include "requirements.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/stationhistorydatabase.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "webserviceconfig.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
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

// The picture a button shows, for comparing with a resource's.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts, in the page, the calls that change a listen icon of one station.
const char *const kCountListenCalls =
    "window.listenCalls = 0;"
    "(function () {"
    "  var before = window.changeImageSrc;"
    "  window.changeImageSrc = function (id, src) {"
    "    if (String(id).indexOf('%1') === 0) window.listenCalls++;"
    "    return before.apply(this, arguments);"
    "  };"
    "})();"
    "true;";

// The window shown at the top left of the screen, raised and active, its
// deferred start-up done.
bool showWindow(ProgramWindow &window, const QSize &size)
{
    window.move(0, 0);
    window.resize(size);
    window.show();
    window.raise();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.slot_selectFavs();
    return window.treeTabsFrame() != nullptr;
}

// A station's listen icon in an HTML list clicked as a user does: the
// pointer comes to rest on its row (which shows the icon), then clicks it.
bool clickListenIcon(TreeStationView *view, const QWebElement &icon)
{
    QWebElement cell = icon;
    while (!cell.isNull() && cell.tagName() != QLatin1String("TD"))
        cell = cell.parent();
    if (cell.isNull() || !XdoTool::moveTo(view, onScreen(view, cell)))
        return false;
    if (!QTest::qWaitFor([&icon] { return !icon.geometry().isEmpty(); }, 5000))
        return false;
    return XdoTool::clickAt(view, onScreen(view, icon));
}

// Opens the menu on screen (which fills it) and closes it again.
void openAndClose(QMenu *menu)
{
    menu->popup(QPoint(20, 20));
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
}

} // namespace

class TestVantreloStationState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playStateReachesTheFeaturedPageAndTheFavorites();
    void cancelledConnectionShowsStoppedAgain();
    void escapeEndsTheBusyCursor();
    void stopEndsAConnectionThatNeverAnswers();
    void hostileLogosLeaveTheFeaturedPageAnswering();
    void clearedHistoryLeavesTheRecentMenuEmpty();

private:
    bool clickCategory(Vantrelo &window, const QString &title);
    // The Featured Stations page chosen in the category list, its 20
    // stations drawn; null when it does not come.
    TreeFeaturedView *openFeatured(Vantrelo &window);
    // The 20 featured stations: the third one plays, the fourth one never
    // answers.
    QList<FakeStationService::Station> featuredStations() const;

    QByteArray m_audio;
    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    BASS::WebServiceConfig m_savedConfig;
};

void TestVantreloStationState::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    m_icy.stream("/live", threeTitleStation(m_audio, 320000));
    FakeIcyServer::Stream hanging = threeTitleStation(m_audio, 320000);
    hanging.hangBeforeHeadersMs = -1;
    m_icy.stream("/hang", hanging);
}

void TestVantreloStationState::init()
{
    m_savedConfig = BASS::WebServiceConfig::global();
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetDownloadCoverArt(false);
    m_settings->settings().SetMultipleStreams(false);
    m_settings->settings().SetGroupColumn(-1);
    m_service = std::make_unique<FakeStationService>();
    QVERIFY(m_service->listen());
    m_settings->settings().SetStationServiceUrl(m_service->baseUrl());
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("NEWID()"),
                      FakeStationService::stationsReply(featuredStations()));
}

QList<FakeStationService::Station> TestVantreloStationState::featuredStations() const
{
    QList<FakeStationService::Station> featured;
    for (int i = 1; i <= 20; ++i) {
        const QString id = QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
        QString url = QStringLiteral("http://127.0.0.1:9/") + id;
        if (i == 3)
            url = m_icy.url(QStringLiteral("/live"));
        else if (i == 4)
            url = m_icy.url(QStringLiteral("/hang"));
        featured << FakeStationService::station(id, QStringLiteral("Station %1").arg(i, 2, 10, QLatin1Char('0')), url, QStringLiteral("2026-12-16"));
    }
    return featured;
}

void TestVantreloStationState::cleanup()
{
    Vantrelo::favoriteStations()->stations().clear();
    g_recentStations.clear(false);
    m_service.reset();
    m_settings.reset();
    BASS::WebServiceConfig::global() = m_savedConfig;
}

bool TestVantreloStationState::clickCategory(Vantrelo &window, const QString &title)
{
    QListWidget *list = window.treeTabsFrame() ? window.treeTabsFrame()->listTabs() : nullptr;
    for (int row = 0; list && row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        if (item->text() == title)
            return XdoTool::clickAt(list->viewport(), list->visualItemRect(item).center());
    }
    return false;
}

TreeFeaturedView *TestVantreloStationState::openFeatured(Vantrelo &window)
{
    if (!clickCategory(window, QStringLiteral("Featured Stations")))
        return nullptr;
    if (!QTest::qWaitFor(
            [&] { return window.treeTabsFrame()->currentCategoryId() == int(BrowserCategory::Featured); }, 5000))
        return nullptr;
    auto *page = qobject_cast<TreeFeaturedFrame *>(window.categoryPanel(BrowserCategory::Featured));
    TreeFeaturedView *featured = page ? page->featuredView() : nullptr;
    if (!featured || !QTest::qWaitFor([featured] { return featured->shownStations().size() == 20; }, 10000))
        return nullptr;
    const bool drawn = QTest::qWaitFor(
        [featured] { return featured->documentElement().toPlainText().contains(QStringLiteral("Station 20")); }, 10000);
    return drawn ? featured : nullptr;
}

void TestVantreloStationState::playStateReachesTheFeaturedPageAndTheFavorites()
{
    // The third featured station is a favourite too.
    Preset favorite = stationFor(QStringLiteral("F03"), QStringLiteral("Station 03"), m_icy.url(QStringLiteral("/live")));
    QVERIFY(StationFavoritesDatabase::instance()->saveStation(favorite, 1));

    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QVERIFY(showWindow(window, QSize(1200, 860)));

    // The Favorites List View holds the station.
    QVERIFY(clickCategory(window, QStringLiteral("Favorites")));
    QTRY_COMPARE_WITH_TIMEOUT(window.treeTabsFrame()->currentCategoryId(), int(BrowserCategory::Favorites), 5000);
    auto *tree = qobject_cast<TreeFavorites *>(window.favoritesPanel()->listTree());
    QVERIFY(tree);
    QTRY_VERIFY_WITH_TIMEOUT(tree->stationsModel()
                                 && tree->stationsModel()->indexOfStation(QStringLiteral("F03")).isValid(),
                             10000);

    // Featured Stations: the service's 20 stations.
    TreeFeaturedView *featured = openFeatured(window);
    QVERIFY(featured);
    const QWebElementCollection icons =
        featured->documentElement().findAll(QStringLiteral("[id^=\"idListenImage\"]"));
    QVERIFY(icons.count() >= 3);
    QWebElement third = icons.at(2);
    QCOMPARE(third.attribute(QStringLiteral("id")), WebBrowserPage::elementId(QStringLiteral("idListenImage"),
                                                                            QStringLiteral("F03")));
    const auto featuredIcon = [&] {
        return featured->documentElement().findFirst(sel("idListenImage", QStringLiteral("F03")))
            .attribute(QStringLiteral("src"));
    };
    QVERIFY(featuredIcon().endsWith(QStringLiteral("play_large_over.png")));
    QVERIFY(featured->page()->mainFrame()->evaluateJavaScript(
        QString::fromLatin1(kCountListenCalls).arg(third.attribute(QStringLiteral("id")))).toBool());

    // The pointer over row 3 shows its play icon; a click starts it.
    QVERIFY(clickListenIcon(featured, third));
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->stationID() == QLatin1String("F03")
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             15000);
    AppStream *stream = window.currentStream();

    // Playing: the stop icon in the Featured page's row.
    QTRY_VERIFY_WITH_TIMEOUT(featuredIcon().endsWith(QStringLiteral("stop_large_over.png")), 5000);
    // The status reads "Playing", and the station's card has its title in
    // place of "Connecting...".
    auto *status = window.findChild<QLabel *>(QStringLiteral("lblStatus"));
    QVERIFY(status);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Playing"), 5000);
    TreeLibrary *cards = window.treeTabsFrame()->library();
    QVERIFY(cards && cards->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(cards->paintedSecondLine(stream), QStringLiteral("Alpha - First Song"), 10000);
    // The big play button is the stop square.
    auto *play = window.findChild<QAbstractButton *>(QStringLiteral("btPlay"));
    QVERIFY(play);
    const QImage stopSquare = iconImage(QIcon(QStringLiteral(":/Vantrelo/Resources/stop_large.png")));
    const QImage playTriangle = iconImage(QIcon(QStringLiteral(":/Vantrelo/Resources/play_large.png")));
    QCOMPARE(iconImage(play->icon()), stopSquare);

    // The same state shown again changes nothing in the page; the stop below
    // is the marker: it alone changes the icon, with one call.
    const int callsWhilePlaying = featured->page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("window.listenCalls")).toInt();
    QVERIFY(callsWhilePlaying >= 1);
    window.setStreamState(stream, AppStream::PlayStatePlaying, true);

    // The Favorites List View shows the station as playing: its row's icon
    // offers to stop it.
    QVERIFY(clickCategory(window, QStringLiteral("Favorites")));
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible(), 5000);
    QT_EXT::IconMenu *strip = tree->iconMenu();
    const auto hoverRow = [&] {
        const QModelIndex row = tree->stationsModel()->indexOfStation(QStringLiteral("F03"));
        const QRect rect = tree->visualRect(row);
        return XdoTool::moveTo(tree->viewport(), QPoint(rect.left() + 10, rect.center().y() + 1))
            && XdoTool::moveTo(tree->viewport(), QPoint(rect.left() + 12, rect.center().y()));
    };
    QVERIFY(hoverRow());
    QTRY_VERIFY_WITH_TIMEOUT(strip->toolbar()->isVisible(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(strip->itemAt(0)->toolTip, QStringLiteral("Stop playing"), 5000);
    QVERIFY(strip->itemAt(0)->alternate);

    // Stopped from the List View's own icon: both lists show it stopped.
    QVERIFY(XdoTool::clickAt(strip->toolbar(), strip->itemRect(strip->itemAt(0)).center()));
    QTRY_VERIFY_WITH_TIMEOUT(!window.isStationOpen(QStringLiteral("F03")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(featuredIcon().endsWith(QStringLiteral("play_large_over.png")), 5000);
    QCOMPARE(featured->page()->mainFrame()->evaluateJavaScript(QStringLiteral("window.listenCalls")).toInt(),
             callsWhilePlaying + 1);
    // The pointer leaves the list and comes back over the row.
    QVERIFY(XdoTool::moveTo(window.treeTabsFrame()->listTabs()->viewport(), QPoint(10, 10)));
    QTRY_VERIFY_WITH_TIMEOUT(!strip->toolbar()->isVisible(), 5000);
    QVERIFY(hoverRow());
    QTRY_COMPARE_WITH_TIMEOUT(strip->itemAt(0)->toolTip, QStringLiteral("Start playing"), 5000);
    QVERIFY(!strip->itemAt(0)->alternate);
    // Nothing plays: the play button shows play again.
    QTRY_COMPARE_WITH_TIMEOUT(iconImage(play->icon()), playTriangle, 5000);
    QVERIFY(!play->toolTip().startsWith(QStringLiteral("Stop playing")));
}

void TestVantreloStationState::cancelledConnectionShowsStoppedAgain()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QVERIFY(showWindow(window, QSize(1200, 860)));
    TreeFeaturedView *featured = openFeatured(window);
    QVERIFY(featured);
    QWebElement icon = featured->documentElement().findFirst(sel("idListenImage", QStringLiteral("F04")));
    QVERIFY(!icon.isNull());
    QVERIFY(clickListenIcon(featured, icon));

    // Connecting: the row shows the stop icon and the panel its Cancel.
    QTRY_VERIFY_WITH_TIMEOUT(icon.attribute(QStringLiteral("src")).endsWith(QStringLiteral("stop_large_over.png")),
                             10000);
    auto *cancel = window.findChild<QAbstractButton *>(QStringLiteral("btCancel"));
    QVERIFY(cancel);
    QTRY_VERIFY_WITH_TIMEOUT(cancel->isVisible(), 5000);
    QVERIFY(XdoTool::clickAt(cancel, cancel->rect().center()));

    // Cancelled: the row offers play again, and so does the play button.
    QTRY_VERIFY_WITH_TIMEOUT(icon.attribute(QStringLiteral("src")).endsWith(QStringLiteral("play_large_over.png")),
                             10000);
    auto *play = window.findChild<QAbstractButton *>(QStringLiteral("btPlay"));
    QVERIFY(play);
    QTRY_COMPARE_WITH_TIMEOUT(iconImage(play->icon()),
                              iconImage(QIcon(QStringLiteral(":/Vantrelo/Resources/play_large.png"))), 5000);
}

void TestVantreloStationState::escapeEndsTheBusyCursor()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QVERIFY(showWindow(window, QSize(1100, 800)));
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // A station that never answers keeps the window busy.
    QVERIFY(window.connectPreset(
        stationFor(QStringLiteral("H1"), QStringLiteral("Hanging"), m_icy.url(QStringLiteral("/hang"))), true, true));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::overrideCursor(), 10000);
    auto *cancel = window.findChild<QAbstractButton *>(QStringLiteral("btCancel"));
    QVERIFY(cancel);
    QTRY_VERIFY_WITH_TIMEOUT(cancel->isVisible(), 5000);

    // Escape: the pointer is no longer busy, and Cancel goes.
    QVERIFY(XdoTool::clickAt(window.treeTabsFrame()->listTabs()->viewport(), QPoint(10, 10)));
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("Escape")}));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::overrideCursor(), nullptr, 5000);
    QVERIFY(!cancel->isVisible());
    window.stopAll(false, false);
}

void TestVantreloStationState::stopEndsAConnectionThatNeverAnswers()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QVERIFY(showWindow(window, QSize(1100, 800)));
    // A station that takes the request and never answers: the connection
    // waits on its socket, far from its time-out.
    const int before = m_icy.connections("/hang");
    AppStream *stream = window.connectPreset(
        stationFor(QStringLiteral("H2"), QStringLiteral("Black Hole"), m_icy.url(QStringLiteral("/hang"))), true, true);
    QVERIFY(stream);
    QPointer<AppStream> watched(stream);
    QTRY_VERIFY_WITH_TIMEOUT(m_icy.connections("/hang") == before + 1, 10000);
    QVERIFY(stream->isConnectThreadRunning());
    auto *play = window.findChild<QAbstractButton *>(QStringLiteral("btPlay"));
    QVERIFY(play);
    QTRY_COMPARE_WITH_TIMEOUT(iconImage(play->icon()),
                              iconImage(QIcon(QStringLiteral(":/Vantrelo/Resources/stop_large.png"))), 5000);

    // Stop, as the user clicks it: by the time the window shows play again
    // the connection has ended, its thread with it (the stop did not give
    // up waiting for it).
    const int connections = m_icy.connections("/hang");
    QVERIFY(XdoTool::clickAt(play, play->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(iconImage(play->icon()),
                              iconImage(QIcon(QStringLiteral(":/Vantrelo/Resources/play_large.png"))), 5000);
    QVERIFY(!watched || !watched->isConnectThreadRunning());
    // And no new attempt followed the stop: the window answers a queued
    // marker with the station's count unchanged.
    bool marked = false;
    QMetaObject::invokeMethod(&window, [&marked] { marked = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(marked, 5000);
    QCOMPARE(m_icy.connections("/hang"), connections);
}

void TestVantreloStationState::hostileLogosLeaveTheFeaturedPageAnswering()
{
    // The logos of five featured stations, from a server of their own: a
    // gzip bomb (2 GiB once inflated), a reply that never ends, 200 MB, a
    // JPEG of under a kilobyte that claims 20000 x 20000 pixels, and a real
    // 16 x 16 logo.
    TestSupport::FakeHttpServer logos;
    logos.setOwnThread(true);
    QVERIFY(logos.listen());
    TestSupport::FakeHttpServer::Reply endless =
        TestSupport::FakeHttpServer::Reply::text(200, QByteArray(64 * 1024, 'x'), "image/png");
    endless.repeat = 0;
    const QList<QPair<QByteArray, TestSupport::FakeHttpServer::Reply>> served = {
        {"/bomb.png", TestSupport::FakeHttpServer::Reply::gzipBomb("\x89PNG", qint64(2) << 30, "image/png")},
        {"/endless.png", endless},
        {"/big.png", TestSupport::FakeHttpServer::Reply::oversized(qint64(200) << 20, true)},
        {"/liar.jpg", TestSupport::FakeHttpServer::Reply::jpegClaiming(20000, 20000)},
        {"/good.png", TestSupport::FakeHttpServer::Reply::png(16, 16)},
    };
    QList<FakeStationService::Station> featured = featuredStations();
    for (int i = 0; i < served.size(); ++i) {
        logos.route("GET", served.at(i).first, served.at(i).second);
        featured[5 + i].logo = logos.url(QString::fromLatin1(served.at(i).first)).toString();
    }
    m_service->answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("NEWID()"),
                      FakeStationService::stationsReply(featured));
    m_settings->settings().SetShowStationLogos(true);
    QT_EXT::BoundedReply::resetCounters();

    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QVERIFY(showWindow(window, QSize(1200, 860)));
    TreeFeaturedView *featuredView = openFeatured(window);
    QVERIFY(featuredView);
    // From the page drawn on, while its logos come.
    TestSupport::AnswerProbe probe(&window);

    // Each hostile logo is asked for and ends at a bound of the road; the
    // most bytes one reply held stays within the pages' cap.
    for (const auto &entry : served)
        QTRY_VERIFY_WITH_TIMEOUT(logos.requestCount(entry.first) >= 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(QT_EXT::BoundedReply::counters().boundsMet >= 4, 20000);
    QVERIFY(QT_EXT::BoundedReply::counters().largestHeldBytes <= QT_EXT::ReplyBounds::pages().maxBodyBytes);

    // The real logo shows; the lying one was never decoded.
    const auto logoWidth = [featuredView](const QString &id) {
        return featuredView->documentElement()
            .findFirst(sel("idStationLogo", id))
            .evaluateJavaScript(QStringLiteral("this.naturalWidth"))
            .toInt();
    };
    QTRY_COMPARE_WITH_TIMEOUT(logoWidth(QStringLiteral("F10")), 16, 10000);
    QCOMPARE(logoWidth(QStringLiteral("F09")), 0);

    // The window answered throughout, and the page still reads.
    probe.stop();
    const qint64 boundMs = TestSupport::sanitizedBuild() ? 2000 : 500;
    QVERIFY2(probe.longestWaitMs() < boundMs, qPrintable(QStringLiteral("%1 ms").arg(probe.longestWaitMs())));
    QVERIFY(featuredView->documentElement().toPlainText().contains(QStringLiteral("Station 20")));
}

void TestVantreloStationState::clearedHistoryLeavesTheRecentMenuEmpty()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    window.move(0, 0);
    window.resize(1100, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.slot_selectFavs();

    // A station played today: the menu lists it under "Today".
    AppStream *stream = startAndWaitPlaying(
        window, stationFor(QStringLiteral("R1"), QStringLiteral("Recent One"), m_icy.url(QStringLiteral("/live"))));
    QVERIFY(stream);
    QTRY_VERIFY_WITH_TIMEOUT(g_recentStations.find(QStringLiteral("R1")), 5000);
    QVERIFY(window.stopStream(stream, true, false));
    QMenu *recent = window.findChild<QMenu *>(QStringLiteral("menuRecentlyPlayed"));
    QVERIFY(recent);
    const auto todayNames = [&] {
        QStringList names;
        for (QAction *action : window.recentDayMenu(0)->actions())
            names << action->text().remove(QLatin1Char('&'));
        return names;
    };
    openAndClose(recent);
    QTRY_VERIFY_WITH_TIMEOUT(todayNames().join(QLatin1Char('|')).contains(QStringLiteral("Recent One")), 5000);
    QVERIFY(window.recentDayMenu(0)->isEnabled());

    // The clear command of the Recently Played category, answered Yes (the
    // browser hands the category to the window's clear slot).
    boxes.answer(QT_EXT::MsgYes);
    window.slot_treeTabsFrameClearContents(BrowserCategory::Recent);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(g_recentStations.count(), 0);

    // The menu opens without a station in any day.
    openAndClose(recent);
    for (int day = 0; day <= 6; ++day) {
        QMenu *menu = window.recentDayMenu(day);
        for (QAction *action : menu->actions())
            QVERIFY2(!action->text().remove(QLatin1Char('&')).contains(QStringLiteral("Recent One")), qPrintable(action->text()));
        QVERIFY2(!menu->isEnabled(), qPrintable(menu->title()));
    }
}

QTEST_MAIN(TestVantreloStationState)
#include "tst_vantrelostationstate.moc"
