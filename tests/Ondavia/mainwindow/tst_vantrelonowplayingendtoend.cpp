// What the real window does around the playing track, on a real X server
// with the pointer, the keys and the wheel (xdotool), loopback stations and
// services only: a Track History row's "Play" whose video is not found
// leaves every open stream as it was and says why; the lyrics window follows
// the station's title, a Playlist row's "Show lyrics" shows that row's
// lyrics on "Currently Playing", and without the lyrics wiki's address its
// Lyrics button says so; the Websites page's YouTube button without the
// video site's address says so; the wheel over Configure -> "Toggle volume
// mute" changes the volume.
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "fakelyricsservice.h"
#include "htmlviews/treebrowserframe.h"
#include "htmlviews/treebrowserinfo.h"
#include "htmlviews/treebrowserview.h"
#include "htmlviews/treegoogle.h"
#include "online/lyricsdlg.h"
#include "online/lyricspanel.h"
#include "queuedmarker.h"
#include "requirements.h"
#include "settings/serviceaddresses.h"
#include "tracks/trackhistoryframe.h"
#include "tracks/treeartistplaylistframe.h"
#include "tracks/treeartisttracks.h"
#include "tracks/treetrackhistory.h"
#include "websites/treesearchbrowserframe.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include "cbass.h"
#include "messageboxes.h"
#include "scrollinglabel.h"

#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTextCursor>
#include <QWebFrame>
#include <QtTest>

using TestSupport::FakeHttpServer;
using TestSupport::FakeIcyServer;
using TestSupport::FakeLyricsService;
using TestSupport::MenuPicker;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

namespace {

// 16000 bytes a second: a title this many seconds after the first.
constexpr qint64 BytesPerSecond = 16000;

QString shownPage(const QWebView *view)
{
    return view->page()->mainFrame()->toPlainText();
}

} // namespace

class TestVantreloNowPlayingEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void onDemandPlayWithoutVideoKeepsWhatPlays();
    void lyricsFollowTheTrackAndTheRow();
    void lyricsWithoutTheWikiAddressSaySo();
    void videoPageWithoutTheSiteAddressSaysSo();
    void wheelOverTheMuteEntryChangesTheVolume();

private:
    void showWindow(ProgramWindow &window);
    // A click on the category's row in the category list.
    bool openCategory(ProgramWindow &window, const QString &title);
    // A click on the lyrics panel's first link.
    bool clickFirstLink(LyricsPanel *panel);
    QT_EXT::ScrollingLabel *trackLine(ProgramWindow &window) const
    {
        return window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    }

    FakeIcyServer m_icy;
    FakeLyricsService m_lyrics;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestVantreloNowPlayingEndToEnd::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    QVERIFY(m_lyrics.listen());
    m_lyrics.setSearchReply("alpha", FakeLyricsService::searchResults("Alpha words"));
    m_lyrics.setSearchReply("beta", FakeLyricsService::searchResults("Beta words"));
    m_lyrics.addWikiSong("Queen", "Innuendo", FakeLyricsService::wikiPage("While the sun hangs<br />in the sky"));
    // One title at once, a second one twelve seconds later.
    FakeIcyServer::Stream live = threeTitleStation(m_audio, 0);
    live.titles = {{0, FakeIcyServer::streamTitle("Alpha - First Song")},
                   {12 * BytesPerSecond, FakeIcyServer::streamTitle("Beta - Second Song")}};
    m_icy.stream("/live", live);
    FakeIcyServer::Stream quiet = threeTitleStation(m_audio, 0);
    quiet.titles.clear();
    m_icy.stream("/quiet", quiet);
    // One title for good.
    FakeIcyServer::Stream single = threeTitleStation(m_audio, 0);
    single.titles = {{0, FakeIcyServer::streamTitle("Gamma - Third Song")}};
    m_icy.stream("/single", single);
}

void TestVantreloNowPlayingEndToEnd::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    AppSettings &settings = m_settings->settings();
    settings.SetDownloadCoverArt(false);
    settings.SetStationSiteUrl(m_lyrics.baseUrl());
    settings.SetLyricsWikiUrl(m_lyrics.baseUrl());
}

void TestVantreloNowPlayingEndToEnd::cleanup()
{
    m_settings.reset();
}

void TestVantreloNowPlayingEndToEnd::showWindow(ProgramWindow &window)
{
    window.scheduleDeferredStart();
    QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
}

bool TestVantreloNowPlayingEndToEnd::openCategory(ProgramWindow &window, const QString &title)
{
    TreeTabsFrame *frame = nullptr;
    if (!QTest::qWaitFor([&] { return (frame = window.treeTabsFrame()) && frame->listTabs()->count() > 0; }, 10000))
        return false;
    TreeListTabs *categories = frame->listTabs();
    const QList<QListWidgetItem *> rows = categories->findItems(title, Qt::MatchExactly);
    if (rows.size() != 1)
        return false;
    categories->scrollToItem(rows.first());
    return XdoTool::clickAt(categories->viewport(), categories->visualItemRect(rows.first()).center());
}

bool TestVantreloNowPlayingEndToEnd::clickFirstLink(LyricsPanel *panel)
{
    QTextCursor cursor(panel->document());
    cursor.setPosition(2);
    return XdoTool::clickAt(panel->viewport(), panel->cursorRect(cursor).center());
}

void TestVantreloNowPlayingEndToEnd::onDemandPlayWithoutVideoKeepsWhatPlays()
{
    // The first on-demand play asks once whether to go on: Yes.
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
    ProgramWindow window;
    showWindow(window);
    AppStream *titled = startAndWaitPlaying(window, stationFor("g1", "Gamma FM", m_icy.url("/single")));
    QVERIFY(titled);
    QTRY_VERIFY_WITH_TIMEOUT(!window.trackHistoryList().isEmpty(), 10000);
    AppStream *quiet = startAndWaitPlaying(window, stationFor("q1", "Quiet FM", m_icy.url("/quiet")));
    QVERIFY(quiet && quiet != titled);

    QVERIFY(openCategory(window, QStringLiteral("Track History")));
    auto *frame = qobject_cast<TrackHistoryFrame *>(window.categoryPanel(BrowserCategory::TrackHistory));
    QVERIFY(frame);
    QTRY_VERIFY_WITH_TIMEOUT(frame->isVisible(), 5000);
    TreeTrackHistory *tree = frame->tree();
    QTRY_VERIFY(tree->topLevelItemCount() > 0);
    auto playRow = [tree] {
        MenuPicker pick(QStringLiteral("Play"));
        const QRect place = tree->visualItemRect(tree->topLevelItem(0));
        return XdoTool::clickAt(tree->viewport(), place.center(), 1, 3)
            && QTest::qWaitFor([&pick] { return pick.picked && !QApplication::activePopupWidget(); }, 10000);
    };
    auto bothPlayAsBefore = [&] {
        return window.currentStream() == quiet && titled->GetPlayState() == AppStream::PlayStatePlaying
            && quiet->GetPlayState() == AppStream::PlayStatePlaying;
    };

    // No video feed address (as at a first start): the status line says so.
    const QString missing = ServiceAddresses::missingText(QStringLiteral("VideoFeedUrl"));
    QVERIFY(missing.contains(QStringLiteral("VideoFeedUrl")));
    QVERIFY(playRow());
    QCOMPARE(boxes.requests().size(), 1);
    // A marker through the window's loop comes after whatever the failure
    // would have started.
    QVERIFY(TestSupport::handleQueuedEvents(&window));
    QVERIFY2(bothPlayAsBefore(), qPrintable(window.currentStream() ? window.currentStream()->GetDisplayName()
                                                                    : QStringLiteral("none")));
    QCOMPARE(window.statusBar()->currentMessage(), missing);

    // A feed that fails: the status line names the track and the error.
    FakeHttpServer feed;
    QVERIFY(feed.listen());
    feed.route("GET", "/feeds/api/videos/", FakeHttpServer::Reply::text(500, "down"));
    m_settings->settings().SetVideoFeedUrl(feed.baseUrl());
    const QString track = tree->topLevelItem(0)->text(0) + QStringLiteral(" - ") + tree->topLevelItem(0)->text(1);
    QVERIFY(playRow());
    QCOMPARE(feed.requestCount("/feeds/api/videos/"), 1);
    QVERIFY(TestSupport::handleQueuedEvents(&window));
    QVERIFY(bothPlayAsBefore());
    QVERIFY2(window.statusBar()->currentMessage().startsWith(QStringLiteral("No video found for ") + track + ": "),
             qPrintable(window.statusBar()->currentMessage()));
    // The question was asked once only.
    QCOMPARE(boxes.requests().size(), 1);
    window.stopAll(false, false);
}

void TestVantreloNowPlayingEndToEnd::lyricsFollowTheTrackAndTheRow()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    showWindow(window);
    AppStream *stream = startAndWaitPlaying(window, stationFor("s1", "Loopback FM", m_icy.url("/live")));
    QVERIFY(stream);
    QT_EXT::ScrollingLabel *track = trackLine(window);
    QVERIFY(track);
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Alpha - First Song"), 10000);

    // View -> Lyrics: the window of the playing track; its link asks the
    // search page for it.
    QVERIFY(pickFromMenuBar(window, {QStringLiteral("View"), QStringLiteral("Lyrics")}));
    auto *lyrics = window.findChild<LyricsDlg *>();
    QVERIFY(lyrics);
    QTRY_VERIFY(lyrics->isVisible());
    LyricsPanel *panel = lyrics->panel();
    QCOMPARE(panel->toPlainText(), QStringLiteral("Show lyrics"));
    QVERIFY(clickFirstLink(panel));
    QTRY_VERIFY_WITH_TIMEOUT(panel->toPlainText().contains(QStringLiteral("Alpha words")), 10000);

    // The station's next title: the open window follows it.
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Beta - Second Song"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(panel->toPlainText(), QStringLiteral("Show lyrics"), 5000);
    QVERIFY(clickFirstLink(panel));
    QTRY_VERIFY_WITH_TIMEOUT(panel->toPlainText().contains(QStringLiteral("Beta words")), 10000);
    QVERIFY(!panel->toPlainText().contains(QStringLiteral("Alpha")));
    lyrics->close();

    // A Playlist row that does not play: its "Show lyrics" shows that
    // track's lyrics beside it on "Currently Playing".
    QCOMPARE(window.importTrackList(QStringLiteral("Innuendo (Live)\tQueen\nDon't Stop Me Now\tQueen")), 2);
    TreeArtistPlaylistFrame *playlist = window.playlistPanel();
    QVERIFY(playlist);
    QTRY_VERIFY_WITH_TIMEOUT(playlist->isVisible(), 5000);
    TreeArtistTracks *rows = playlist->trackView();
    QModelIndex innuendo;
    for (int row = 0; row < rows->model()->rowCount(); ++row) {
        const QModelIndex index = rows->model()->index(row, 0);
        if (rows->model()->data(index).toString().contains(QStringLiteral("Innuendo")))
            innuendo = index;
    }
    QVERIFY(innuendo.isValid());
    {
        MenuPicker pick(QStringLiteral("Show lyrics"));
        QVERIFY(XdoTool::clickAt(rows->viewport(), rows->visualRect(innuendo).center(), 1, 3));
        QTRY_VERIFY_WITH_TIMEOUT(pick.picked && !QApplication::activePopupWidget(), 10000);
    }
    TreeBrowserFrame *info = window.trackInfoFrame();
    QVERIFY(info);
    QTRY_VERIFY_WITH_TIMEOUT(info->isVisible(), 5000);
    QTRY_VERIFY2_WITH_TIMEOUT(shownPage(info->view()).contains(QStringLiteral("While the sun hangs")),
                              qPrintable(shownPage(info->view())), 10000);
    QCOMPARE(info->info()->innerFrame()->headerText(), QStringLiteral("Queen - Innuendo"));
    QVERIFY(!lyrics->isVisible());
    QVERIFY(boxes.requests().isEmpty());
    window.stopAll(false, false);
}

void TestVantreloNowPlayingEndToEnd::lyricsWithoutTheWikiAddressSaySo()
{
    // The wiki's address is not set, as at a first start.
    m_settings->settings().SetLyricsWikiUrl(QString());
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    showWindow(window);
    // The pages are made before the station starts, so "Currently Playing"
    // hears of its title.
    QTRY_VERIFY_WITH_TIMEOUT(window.trackInfoFrame(), 10000);
    AppStream *stream = startAndWaitPlaying(window, stationFor("g1", "Gamma FM", m_icy.url("/single")));
    QVERIFY(stream);
    QTRY_COMPARE_WITH_TIMEOUT(trackLine(window)->text(), QStringLiteral("Gamma - Third Song"), 10000);
    QVERIFY(openCategory(window, QStringLiteral("Currently Playing")));
    TreeBrowserFrame *info = window.trackInfoFrame();
    QVERIFY(info);
    QTRY_VERIFY_WITH_TIMEOUT(info->isVisible(), 5000);
    QPushButton *button = info->info()->button(TreeBrowserInfo::LyricsButton);
    QVERIFY(button && button->isVisible());
    QTRY_VERIFY2(button->text().contains(QStringLiteral("Gamma - Third Song")), qPrintable(button->text()));
    const int asked = m_lyrics.server().requestCount();
    QVERIFY(XdoTool::clickAt(button, button->rect().center()));
    const QString notice = ServiceAddresses::noticeText(QStringLiteral("LyricsWikiUrl"));
    QVERIFY(notice.contains(QStringLiteral("LyricsWikiUrl")));
    QTRY_COMPARE_WITH_TIMEOUT(shownPage(info->view()).trimmed(), notice, 5000);
    QCOMPARE(window.statusBar()->currentMessage(), ServiceAddresses::missingText(QStringLiteral("LyricsWikiUrl")));
    QCOMPARE(m_lyrics.server().requestCount(), asked);
    QVERIFY(boxes.requests().isEmpty());
    window.stopAll(false, false);
}

void TestVantreloNowPlayingEndToEnd::videoPageWithoutTheSiteAddressSaysSo()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    showWindow(window);
    QVERIFY(openCategory(window, QStringLiteral("Websites")));
    auto *websites = qobject_cast<TreeSearchBrowserFrame *>(window.categoryPanel(BrowserCategory::Websites));
    QVERIFY(websites);
    QTRY_VERIFY_WITH_TIMEOUT(websites->isVisible(), 5000);
    QPushButton *youtube = nullptr;
    for (QPushButton *button : websites->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("YouTube"))
            youtube = button;
    }
    QVERIFY(youtube);
    auto *page = qobject_cast<TreeYouTubeFrame *>(websites->pageById(TreeSearchBrowserFrame::YouTubePage));
    QVERIFY(page);
    auto *view = page->findChild<TreeGoogle *>();
    QVERIFY(view);
    const QString notice = ServiceAddresses::noticeText(QStringLiteral("VideoSiteUrl"));
    QVERIFY(notice.contains(QStringLiteral("VideoSiteUrl")));
    QVERIFY(XdoTool::clickAt(youtube, youtube->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(page->isVisible(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(shownPage(view).trimmed(), notice, 5000);
    QCOMPARE(window.statusBar()->currentMessage(), ServiceAddresses::missingText(QStringLiteral("VideoSiteUrl")));

    // Once the address is set, the next press shows the site.
    FakeHttpServer site;
    QVERIFY(site.listen());
    site.route("GET", "/", FakeHttpServer::Reply::text(200, "<html><body>The video site</body></html>", "text/html"));
    m_settings->settings().SetVideoSiteUrl(site.baseUrl());
    QVERIFY(XdoTool::clickAt(youtube, youtube->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(shownPage(view).trimmed(), QStringLiteral("The video site"), 10000);
    QVERIFY(boxes.requests().isEmpty());
}

void TestVantreloNowPlayingEndToEnd::wheelOverTheMuteEntryChangesTheVolume()
{
    m_settings->settings().SetStationVolume(false);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    showWindow(window);
    AppStream *stream = startAndWaitPlaying(window, stationFor("q1", "Quiet FM", m_icy.url("/quiet")));
    QVERIFY(stream);
    const int before = BASS::CBass::GetVolume();

    // Configure opened with a click on its title; the pointer on the entry.
    QMenuBar *bar = window.menuBar();
    QAction *configure = nullptr;
    for (QAction *action : bar->actions()) {
        if (action->text().remove(QLatin1Char('&')) == QLatin1String("Configure"))
            configure = action;
    }
    QVERIFY(configure && configure->menu());
    QMenu *menu = configure->menu();
    QVERIFY(XdoTool::clickAt(bar, bar->actionGeometry(configure).center()));
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 5000);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QAction *mute = window.findChild<QAction *>(QStringLiteral("actionToggleMute"));
    QVERIFY(mute && menu->actions().contains(mute));
    const QPoint entry = menu->actionGeometry(mute).center();
    // The pointer goes on moving over the entry until the menu marks it, as
    // a hand on the mouse does.
    for (int step = 0; step < 20 && menu->activeAction() != mute; ++step) {
        QVERIFY(XdoTool::moveTo(menu, entry + QPoint(step % 2 ? 4 : -4, 0)));
        QTest::qWaitFor([&] { return menu->activeAction() == mute; }, 200);
    }
    QCOMPARE(menu->activeAction(), mute);

    // The wheel turned towards the user (button 5) is one up, away (button
    // 4) one down; the entry is not chosen and the menu stays open. The X
    // server of the tests drops a turn now and then: one that changed
    // nothing is turned again.
    auto turn = [](const char *button, int expected) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!XdoTool::run({QStringLiteral("click"), QString::fromLatin1(button)}))
                return false;
            if (QTest::qWaitFor([expected] { return BASS::CBass::GetVolume() == expected; }, 2000))
                return true;
        }
        return false;
    };
    QVERIFY(turn("5", before + 1));
    QVERIFY(turn("4", before));
    QVERIFY(turn("4", before - 1));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Volume: %1%").arg(before - 1));
    QVERIFY(menu->isVisible());
    QVERIFY(!BASS::CBass::IsGlobalMuted());
    menu->close();
    QVERIFY(boxes.requests().isEmpty());
    window.stopAll(false, false);
}

QTEST_MAIN(TestVantreloNowPlayingEndToEnd)
#include "tst_vantrelonowplayingendtoend.moc"
