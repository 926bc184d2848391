// The track history and the track menus of the real window on a real X
// server, driven with the pointer and the keys (xdotool): a station whose
// title changes lists its tracks on "Track History", newest first, and a
// row's menu copies the track and opens the artist's page; the track line's
// menu shows the lyrics on "Currently Playing" (a second request while one
// hangs is cancelled); the cover there is saved to a file; the lyrics window
// asks the search page once and keeps the words. Then the song menu's
// entries for a track, for no track and for one or two stream addresses.
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "fakelyricsservice.h"
#include "fakevideosite.h"
#include "htmlviews/treebrowserframe.h"
#include "htmlviews/treebrowserinfo.h"
#include "htmlviews/treebrowserview.h"
#include "htmlviews/treegoogle.h"
#include "menuentries.h"
#include "requirements.h"
#include "online/lyricsdlg.h"
#include "online/lyricspanel.h"
#include "tracks/trackhistoryframe.h"
#include "tracks/treeartistplaylistframe.h"
#include "tracks/treeartisttracks.h"
#include "tracks/treeartisttracksframe.h"
#include "tracks/treetrackhistory.h"
#include "urlcapture.h"
#include "websites/treesearchbrowserframe.h"
#include "widgets/labelclick.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include "desktophelpers.h"
#include "environment.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "scrollinglabel.h"
#include "webserviceconfig.h"

#include <QClipboard>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

using TestSupport::FakeIcyServer;
using TestSupport::FakeLyricsService;
using TestSupport::MenuPicker;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

namespace {

} // namespace

class TestVantreloTrackHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playedTracksListedAndTheirMenusAct();
    void songMenuEntries();
    void stationAddressMenu();
    void playlistTrackShownWithoutStream();
    void videoSearchOfTheTrackLine();

private:
    void showWindow(ProgramWindow &window);
    // Opens the track line's menu with the pointer and picks the entry.
    bool pickFromTrackLine(ProgramWindow &window, const QString &entry, QStringList *entries = nullptr);

    FakeIcyServer m_icy;
    FakeLyricsService m_lyrics;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestVantreloTrackHistory::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    QVERIFY(m_lyrics.listen());
    m_lyrics.addWikiSong("Gamma", "Third Song",
                         FakeLyricsService::wikiPage("Wiki &lt;b&gt;line&lt;/b&gt; one<br />line two"));
    m_lyrics.setSearchReply("gamma", FakeLyricsService::searchResults("Gamma <b>words</b>"));
    FakeIcyServer::Stream live = threeTitleStation(m_audio, 0);
    // The titles change every two seconds; one whose artist part is a key and
    // value is no track.
    live.titles = {{16384, FakeIcyServer::streamTitle("Alpha - First Song")},
                   {40000, FakeIcyServer::streamTitle("A=B - x")},
                   {64000, FakeIcyServer::streamTitle("Beta - Second Song")},
                   {96000, FakeIcyServer::streamTitle("Gamma - Third Song")}};
    m_icy.stream("/live", live);
    FakeIcyServer::Stream quiet = threeTitleStation(m_audio, 0);
    quiet.titles.clear();
    m_icy.stream("/quiet", quiet);
    // A station with two addresses, one of them with a query.
    m_icy.page("/two.pls", 200, "audio/x-scpls",
               "[playlist]\r\nFile1=" + m_icy.url("/quiet").toUtf8() + "\r\nFile2="
                   + m_icy.url("/live?a=1&b=2").toUtf8() + "\r\nNumberOfEntries=2\r\n");
}

void TestVantreloTrackHistory::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    AppSettings &settings = m_settings->settings();
    settings.SetLastFMWebUrl(QStringLiteral("http://lastfm.example"));
    settings.SetStationSiteUrl(m_lyrics.baseUrl());
    settings.SetLyricsWikiUrl(m_lyrics.baseUrl());
    settings.SetDownloadCoverArt(false);
}

void TestVantreloTrackHistory::cleanup()
{
    m_settings.reset();
}

void TestVantreloTrackHistory::showWindow(ProgramWindow &window)
{
    QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
}

bool TestVantreloTrackHistory::pickFromTrackLine(ProgramWindow &window, const QString &entry, QStringList *entries)
{
    auto *line = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    if (!line)
        return false;
    MenuPicker pick(entry);
    if (!XdoTool::clickAt(line, QPoint(6, line->height() / 2)))
        return false;
    const bool picked =
        QTest::qWaitFor([&pick] { return pick.picked && !QApplication::activePopupWidget(); }, 10000);
    if (entries)
        *entries = pick.entries;
    return picked;
}

void TestVantreloTrackHistory::playedTracksListedAndTheirMenusAct()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    window.scheduleDeferredStart();
    showWindow(window);
    TrackHistoryFrame *frame = nullptr;
    QTRY_VERIFY((frame = qobject_cast<TrackHistoryFrame *>(window.categoryPanel(BrowserCategory::TrackHistory))));
    QCOMPARE(window.treeTabsFrame()->titleOf(frame), QStringLiteral("Track History"));

    AppStream *stream = startAndWaitPlaying(window, stationFor("s1", "Loopback FM", m_icy.url("/live")));
    QVERIFY(stream);
    // The titles arrive while another page is shown.
    QTRY_COMPARE_WITH_TIMEOUT(window.trackHistoryList().size(), 3, 20000);

    // "Track History" in the category list.
    TreeListTabs *categories = window.treeTabsFrame()->listTabs();
    QVERIFY(categories);
    const QList<QListWidgetItem *> rows = categories->findItems(QStringLiteral("Track History"), Qt::MatchExactly);
    QCOMPARE(rows.size(), 1);
    categories->scrollToItem(rows.first());
    QVERIFY(XdoTool::clickAt(categories->viewport(), categories->visualItemRect(rows.first()).center()));
    QTRY_VERIFY_WITH_TIMEOUT(window.isTrackHistoryShown() && frame->isVisible(), 5000);
    TreeTrackHistory *tree = frame->tree();
    QTRY_COMPARE(tree->topLevelItemCount(), 3);
    const QStringList artists{tree->topLevelItem(0)->text(0), tree->topLevelItem(1)->text(0),
                              tree->topLevelItem(2)->text(0)};
    QCOMPARE(artists, QStringList({"Gamma", "Beta", "Alpha"}));
    QCOMPARE(tree->topLevelItem(0)->text(1), QString("Third Song"));
    QCOMPARE(tree->topLevelItem(0)->text(2), QString("Loopback FM"));
    QVERIFY(QRegularExpression("^\\d\\d:\\d\\d$").match(tree->topLevelItem(0)->text(3)).hasMatch());

    // A row's menu (right click).
    auto rowMenu = [tree](int row, const QString &entry) {
        MenuPicker pick(entry);
        const QRect place = tree->visualItemRect(tree->topLevelItem(row));
        return XdoTool::clickAt(tree->viewport(), place.center(), 1, 3)
            && QTest::qWaitFor([&pick] { return pick.picked && !QApplication::activePopupWidget(); }, 10000);
    };
    QVERIFY(rowMenu(1, "Copy track name"));
    QTRY_COMPARE(QApplication::clipboard()->text(), QString("Beta - Second Song"));
    {
        TestSupport::UrlCapture urls;
        QVERIFY(rowMenu(0, "Artist Information"));
        QTRY_COMPARE(urls.texts(), QStringList{"http://lastfm.example/music/Gamma/+wiki"});
    }

    // The track line's menu: the song menu of the playing track.
    QStringList entries;
    QVERIFY(pickFromTrackLine(window, "Copy track name", &entries));
    QCOMPARE(entries.mid(0, 9), (QStringList{"Artist tracks", "Albums", "Lyrics", "Add to playlist as video",
                                             "Bookmark Song", "Google", "YouTube", "Artist Information",
                                             "Copy track name"}));
    QVERIFY(entries.contains("Add to playlist"));
    // The track before the playing one can be copied too.
    QVERIFY(entries.contains("Copy last track name"));
    QTRY_COMPARE(QApplication::clipboard()->text(), QString("Gamma - Third Song"));
    QVERIFY(pickFromTrackLine(window, "Copy last track name"));
    QTRY_COMPARE(QApplication::clipboard()->text(), QString("Beta - Second Song"));

    // "Lyrics": "Currently Playing" with the wiki's lyrics beside the track,
    // what looks like markup shown as text.
    QVERIFY(pickFromTrackLine(window, "Lyrics"));
    TreeBrowserFrame *info = window.trackInfoFrame();
    QVERIFY(info);
    QTRY_VERIFY_WITH_TIMEOUT(info->isVisible(), 5000);
    QCOMPARE(info->info()->innerFrame()->headerText(), QString("Gamma - Third Song"));
    auto shown = [info] { return info->view()->page()->mainFrame()->toPlainText(); };
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains("Wiki <b>line</b> one"), 10000);
    QVERIFY(shown().contains("line two"));

    // Asked again while the page hangs: the look-up ends, nothing new starts.
    m_lyrics.server().silent(FakeLyricsService::wikiPath("Gamma", "Third Song"));
    const int before = m_lyrics.server().requestCount();
    QVERIFY(pickFromTrackLine(window, "Lyrics"));
    QVERIFY(m_lyrics.server().waitForRequests(before + 2));
    QVERIFY(pickFromTrackLine(window, "Lyrics"));
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains("Operation canceled"), 10000);
    QCOMPARE(m_lyrics.server().requestCount(), before + 2);

    // The cover beside it (the station's logo while there is no cover) is
    // saved through its menu.
    LabelClick *cover = info->info()->coverLabel();
    QTRY_VERIFY_WITH_TIMEOUT(!cover->pixmap(Qt::ReturnByValue).isNull(), 10000);
    QTemporaryDir dir;
    const QString target = dir.filePath("cover.png");
    {
        QT_EXT::ScopedFileDialogAnswers files;
        files.answer(target);
        MenuPicker pick("Save as...");
        QVERIFY(XdoTool::clickAt(cover, cover->rect().center(), 1, 3));
        QTRY_VERIFY_WITH_TIMEOUT(pick.picked && !QApplication::activePopupWidget(), 10000);
        QCOMPARE(pick.entries, (QStringList{"Copy to clipboard", "Save as...", "Refresh"}));
        QTRY_COMPARE(files.count(), 1);
        QCOMPARE(QFileInfo(files.last().dir).fileName(), QString("Gamma - Third Song.jpg"));
    }
    QTRY_VERIFY(QFileInfo::exists(target));
    QVERIFY(!QImage(target).isNull());
    QTRY_VERIFY(!boxes.requests().isEmpty());
    QVERIFY(boxes.last().text.contains(target));

    // The lyrics window of the playing track: its link asks the search page,
    // the words show as text and stay with the song.
    // "Lyrics" left the View menu; its action stays connected.
    auto *showLyrics = window.findChild<QAction *>("actionLyrics");
    QVERIFY(showLyrics);
    showLyrics->trigger();
    auto *lyrics = window.findChild<LyricsDlg *>();
    QVERIFY(lyrics);
    QTRY_VERIFY(lyrics->isVisible());
    LyricsPanel *panel = lyrics->panel();
    QCOMPARE(panel->toPlainText(), QString("Show lyrics"));
    QTextCursor cursor(panel->document());
    cursor.setPosition(2);
    QVERIFY(XdoTool::clickAt(panel->viewport(), panel->cursorRect(cursor).center()));
    QTRY_VERIFY_WITH_TIMEOUT(panel->toPlainText().contains("Gamma <b>words</b>"), 10000);
    QCOMPARE(m_lyrics.searchRequests(), 1);
    lyrics->close();
    showLyrics->trigger();
    QVERIFY(lyrics->panel()->toPlainText().contains("Gamma <b>words</b>"));
    QCOMPARE(m_lyrics.searchRequests(), 1);
    window.stopAll(false, false);
}

void TestVantreloTrackHistory::songMenuEntries()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    window.scheduleDeferredStart();
    QTRY_VERIFY(window.musicPanel() && window.playlistPanel());
    QT_EXT::ScopedMenuPicks menus;
    // The entry shows the menu's title without its accelerator mark.
    const QString presets =
        window.quickPresetsMenu() ? window.quickPresetsMenu()->title().remove(QLatin1Char('&')) : QString();

    // Nothing plays: no menu.
    window.showTrackMenu(QPoint(10, 10));
    QCOMPARE(menus.count(), 0);

    // A station without titles: the Last.fm playlist and the quick presets.
    AppStream *quiet = startAndWaitPlaying(window, stationFor("q1", "Quiet FM", m_icy.url("/quiet")));
    QVERIFY(quiet);
    window.showTrackMenu(QPoint(10, 10));
    QCOMPARE(menus.count(), 1);
    QStringList expected{"Add to playlist"};
    if (window.quickPresetsMenu())
        expected << presets;
    QCOMPARE(TestSupport::actionTexts(menus.last().entries), expected);
    // With a last track it can be copied, stream or no stream.
    window.setLastTrackText("Earlier - Song");
    menus.pick({"Copy last track name"});
    window.showTrackMenu(QPoint(10, 10));
    QCOMPARE(QApplication::clipboard()->text(), QString("Earlier - Song"));
    // The quick presets alone when the menu is not the full one.
    if (window.quickPresetsMenu()) {
        window.showSongMenu(&window, QPoint(10, 10), false);
        QCOMPARE(menus.last().menu, window.quickPresetsMenu());
    }
    window.stopAll(false, false);

    // A track: "Albums" opens the Music panel on the artist's albums,
    // "Artist tracks" on the artist.
    AppStream *live = startAndWaitPlaying(window, stationFor("s1", "Loopback FM", m_icy.url("/live")));
    QVERIFY(live);
    QTRY_VERIFY_WITH_TIMEOUT(!live->GetCurrentSong().artist().isEmpty(), 20000);
    const QString artist = live->GetCurrentSong().artist();
    menus.pick({"Albums"});
    window.showTrackMenu(QPoint(10, 10));
    QCOMPARE(window.treeTabsFrame()->currentCategoryId(), int(BrowserCategory::Music));
    QCOMPARE(window.musicPanel()->albumsArtist(), artist);
    // The other entries about the artist and the track. Last.fm's biography
    // shows its paragraphs and its link as such.
    TestSupport::FakeHttpServer lastFm;
    QVERIFY(lastFm.listen());
    lastFm.route("GET", "/2.0/", TestSupport::FakeHttpServer::Reply::text(200,
        "<lfm status=\"ok\"><artist><bio><content><![CDATA[The <i>first</i> paragraph.\n\nThe second, "
        "<a href=\"https://www.last.fm/music/x\">Read more on Last.fm</a>]]></content></bio></artist></lfm>",
        "text/xml"));
    const BASS::WebServiceConfig savedConfig = BASS::WebServiceConfig::global();
    BASS::WebServiceConfig::global().lastFmServiceUrl = lastFm.baseUrl();
    BASS::WebServiceConfig::global().lastFmApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    menus.pick({"Artist Information"});
    window.showTrackMenu(QPoint(10, 10));
    QCOMPARE(window.treeTabsFrame()->currentCategoryId(), int(BrowserCategory::CurrentlyPlaying));
    QCOMPARE(window.trackInfoFrame()->innerFrame()->headerText(), artist);
    QWebFrame *biography = window.trackInfoFrame()->view()->page()->mainFrame();
    QTRY_VERIFY_WITH_TIMEOUT(biography->toPlainText().contains("Read more on Last.fm"), 10000);
    BASS::WebServiceConfig::global() = savedConfig;
    QCOMPARE(biography->findAllElements("p").count(), 2);
    QCOMPARE(biography->findFirstElement("a").attribute("href"), QString("https://www.last.fm/music/x"));
    QVERIFY(!biography->toPlainText().contains("<"));
    // "Google": the Websites page searches the track.
    const QString track = artist + " - " + live->GetCurrentSong().title();
    menus.pick({"Google"});
    window.showTrackMenu(QPoint(10, 10));
    QCOMPARE(window.treeTabsFrame()->currentCategoryId(), int(BrowserCategory::Websites));
    auto *googleFrame = window.findChild<TreeGoogleFrame *>();
    QVERIFY(googleFrame);
    auto *google = googleFrame->findChild<TreeGoogle *>();
    QVERIFY(google);
    QCOMPARE(google->searchText(), track);
    menus.pick({"Bookmark Song"});
    window.showTrackMenu(QPoint(10, 10));
    QTRY_COMPARE(window.trackWishList().size(), 1);
    QCOMPARE(window.trackWishList().begin().value()->artist(), artist);
    // A single address offers no address menu.
    QVERIFY(!TestSupport::actionTexts(menus.last().entries).contains("Stream addresses"));
    const int shownMenus = menus.count();
    window.showStationUrlMenu(QPoint(10, 10));
    QCOMPARE(menus.count(), shownMenus);

    // A track table goes to the playlist, which is shown.
    QCOMPARE(window.importTrackList("Title\tArtist\nTide\tLanterns\n"), 1);
    QCOMPARE(window.treeTabsFrame()->currentCategoryId(), int(BrowserCategory::Playlist));
    QCOMPARE(window.importTrackList("no table"), 0);
    window.stopAll(false, false);
}

void TestVantreloTrackHistory::stationAddressMenu()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    window.scheduleDeferredStart();
    QT_EXT::ScopedMenuPicks menus;
    window.playText(m_icy.url("/two.pls"), QString(), true);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             20000);
    AppStream *stream = window.currentStream();
    QCOMPARE(stream->playlistUrls().size(), 2);
    const QString quiet = m_icy.url("/quiet");
    const QString live = m_icy.url("/live?a=1&b=2");
    QCOMPARE(stream->GetConnectURL(), quiet);

    // The song menu's "Stream addresses" lists both, the current one
    // checked; the other plays the station from there, Ctrl copies it.
    menus.pick({"Stream addresses"});
    menus.pick({live});
    QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
    window.showTrackMenu(QPoint(10, 10));
    QTRY_COMPARE(menus.count(), 2);
    const QList<QT_EXT::MenuEntry> addresses = menus.last().entries;
    // The "&" of an address is shown as it stands (no accelerator).
    QCOMPARE(TestSupport::actionTexts(addresses), (QStringList{quiet, live}));
    QVERIFY(addresses.at(0).checkable && addresses.at(0).checked);
    QVERIFY(!addresses.at(1).checked);
    QCOMPARE(QApplication::clipboard()->text(), live);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->GetConnectURL() == live
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             20000);
    QCOMPARE(window.currentStream()->GetStation().name(), stream->GetStation().name());
    window.stopAll(false, false);
}

void TestVantreloTrackHistory::playlistTrackShownWithoutStream()
{
    // Nothing plays: "Currently Playing" shows the artist playlist's current
    // track, its bracketed part left out.
    ProgramWindow window;
    window.scheduleDeferredStart();
    QTRY_VERIFY(window.trackInfoFrame() && window.playlistPanel());
    auto track = QSharedPointer<BASS::TrackInfo>::create();
    track->setName("Queen - Innuendo (Live)");
    window.playlistPanel()->addTracks(BASS::TrackList{track});
    QVERIFY(window.playlistPanel()->nextTrack(true));
    window.showPanel(BrowserCategory::CurrentlyPlaying);
    QCOMPARE(window.trackInfoFrame()->info()->innerFrame()->headerText(), QString("Queen - Innuendo"));
}

// "YouTube" in the track line's menu: the Websites page shows its video
// page with the site's results for the playing song.
void TestVantreloTrackHistory::videoSearchOfTheTrackLine()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    TestSupport::FakeVideoSite site;
    QVERIFY(site.listen());
    site.applyTo(m_settings->settings());
    ProgramWindow window;
    window.scheduleDeferredStart();
    showWindow(window);
    QTRY_VERIFY_WITH_TIMEOUT(window.categoryPanel(BrowserCategory::Websites), 10000);
    AppStream *stream = startAndWaitPlaying(window, stationFor("s1", "Loopback FM", m_icy.url("/live")));
    QVERIFY(stream);
    QTRY_VERIFY_WITH_TIMEOUT(!window.trackHistoryList().isEmpty(), 20000);

    QVERIFY(pickFromTrackLine(window, "YouTube"));
    auto *websites = qobject_cast<TreeSearchBrowserFrame *>(window.categoryPanel(BrowserCategory::Websites));
    QVERIFY(websites);
    auto *videos = qobject_cast<TreeYouTubeFrame *>(websites->pageById(TreeSearchBrowserFrame::YouTubePage));
    QVERIFY(videos);
    QTRY_VERIFY_WITH_TIMEOUT(videos->isVisible(), 5000);
    auto searched = [&site] {
        for (const auto &request : site.http().requests()) {
            if (request.path == "/results")
                return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QStringLiteral("search_query"),
                                                                                   QUrl::FullyDecoded);
        }
        return QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!searched().isEmpty(), 10000);
    // One of the station's titles (it may have changed since; the track
    // line searches what it shows, also the title that is no track).
    const QStringList songs{"Alpha - First Song", "A=B - x", "Beta - Second Song", "Gamma - Third Song"};
    QVERIFY2(songs.contains(searched()), qPrintable(searched()));
    window.stopAll(false, false);
}

QTEST_MAIN(TestVantreloTrackHistory)
#include "tst_vantrelotrackhistory.moc"
