// The companion programs from the real window: a video plays in the video
// player, the desktop's browser or VLC by its mode; a linked player gets the
// next video without a second start; a player that does not start is
// reported and tried again next time; quitting tells the linked companions
// to close; the tag editor is introduced before its first command; the
// TuneIn search reaches the browser helper with the station's name encoded;
// an on-demand track asks once and plays the feed's first video; the
// user's double click on a bookmarked video starts the player once; and each
// companion is started with the window's addresses it needs.
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "settings/userinfo.h"
#include "menurunner.h"
#include "panels/treefavorites.h"
#include "panels/treefavoritesframe.h"
#include "presets/favoritestations.h"
#include "panels/stationsmodel.h"
#include "presets/stationfavoritesdatabase.h"
#include "fakecompanion.h"
#include "fakevideosite.h"
#include "programstarts.h"
#include "urlcapture.h"
#include "windowplaytesthelpers.h"

#include "cbass.h"
#include "ipcsocket.h"
#include "messageboxes.h"
#include "presets/preset.h"
#include "settings/video.h"
#include "settings/appsettings.h"
#include "wishlist/treewishlistframe.h"
#include "wishlist/treewishlistvideoframe.h"
#include "wishlist/treewishlistview.h"

#include <QScopeGuard>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using namespace WindowPlayTest;
using TestSupport::FakeCompanion;
using TestSupport::FakeVideoSite;
using TestSupport::ScopedProgramStarts;

namespace {

// A message sent after the ones under test (once the window has none on
// its way): once it arrives, everything sent before it has arrived too.
bool sendMarker(Vantrelo &window, FakeCompanion &to, const QString &name)
{
    // The window may still hold commands it has not sent yet. Without this wait the marker, which
    // travels over a socket of its own, could overtake them and prove nothing.
    if (!QTest::qWaitFor([&window]() { return window.pendingLinkSends() == 0; }, 10000))
        return false;
    QT_EXT::IPCSocket sender(nullptr, QString());
    // The companion records each message as number, bar and text, so this one appears as
    // "99|marker". Callers either cut it off or list it as the last expected message.
    return sender.sendCommand(99, QStringLiteral("marker"), name) && to.waitForMessages(to.messages().size() + 1);
}

} // namespace

// Each test runs a real window against companions faked inside the test process. FakeCompanion
// listens under a program's name and records what it is sent, while ScopedProgramStarts records
// the starts and decides whether they succeed. A test can thus tell "started" from "was sent a
// command", two things the window does independently.
class TestVantreloCompanions : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;
    // Declared after m_settings and so destroyed before it, the same order that cleanup() follows.
    std::unique_ptr<FakeVideoSite> m_site;

    // Companion endpoints of this suite's own.
    TestSupport::ScopedSocketFolder m_sockets;

private slots:
    // Runs before every test function and again before each data row, so no settings carry over
    // through the fixture. startVideoSite has to come first, because it fills m_settings, which
    // the lines after it dereference.
    void init()
    {
        QVERIFY(TestSupport::startVideoSite(m_settings, m_site));
        installDatabaseTemplates(*m_settings);
        // The tests for VLC expect exactly this path, both as the started program and in the error
        // text.
        m_settings->settings().SetVLCPlayer(QStringLiteral("/opt/vlc/bin/vlc"));
        m_settings->settings().SetTuneInDirectoryUrl(QStringLiteral("https://tunein.example"));
    }

    void cleanup()
    {
        m_site.reset();
        m_settings.reset();
    }

    // One row per mode, each expecting a single route: the desktop's browser gets one address, the
    // player one start and one message, or VLC one start. The other columns are empty or zero, so
    // a video that takes two routes at once fails.
    void videoModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<QStringList>("playerMessages");
        QTest::addColumn<int>("desktopUrls");
        QTest::newRow("browser") << 1 << QStringList() << QStringList() << 1;
        QTest::newRow("player") << 2 << QStringList{"MiniVideoPlayerOD"} << QStringList{"3|abc"} << 0;
        QTest::newRow("vlc") << 3 << QStringList{"vlc"} << QStringList() << 0;
    }
    void videoModes()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, programs);
        QFETCH(QStringList, playerMessages);
        QFETCH(int, desktopUrls);
        ScopedProgramStarts starts;
        TestSupport::UrlCapture urls;
        // Listening in all three modes, even where no message is expected, so that a stray command
        // to the player would be recorded and noticed.
        FakeCompanion player(QStringLiteral("MiniVideoPlayerOD"));
        ProgramWindow window;
        window.playYouTubeUrl(QStringLiteral("abc"), mode);
        QVERIFY(sendMarker(window, player, QStringLiteral("MiniVideoPlayerOD")));
        // The last message is the marker and is cut off. In the browser and VLC rows that leaves
        // an empty list, which shows that nothing had been sent to the player before it.
        QCOMPARE(player.messages().mid(0, player.messages().size() - 1), playerMessages);
        QCOMPARE(starts.programNames(), programs);
        const QString watch = m_site->baseUrl() + QStringLiteral("/watch?v=abc");
        QCOMPARE(urls.count(), desktopUrls);
        // Only the browser row has an address to look at; with none captured there is no last one
        // to read.
        if (desktopUrls)
            QCOMPARE(urls.last().toString(), watch);
        if (mode == 3) {
            QCOMPARE(starts.last().program, QStringLiteral("/opt/vlc/bin/vlc"));
            QCOMPARE(starts.last().arguments, (QStringList{"--started-from-file", watch}));
            QVERIFY(BASS::CBass::IsGlobalMuted());
            // The mute is global to the process and would outlast this window. It is lifted here
            // because a later test expects the sound to be on.
            window.setMuted(false);
        }
    }

    // Follows one link through its life: the first video starts the player and links to it, the
    // second uses the link alone, and after the player reports its end the third video starts it
    // again.
    void linkedPlayerGetsTheNextVideoWithoutAStart()
    {
        ScopedProgramStarts starts;
        FakeCompanion player(QStringLiteral("MiniVideoPlayerOD"));
        ProgramWindow window;
        // A page address with further parameters plays its id only.
        QVERIFY(window.openVideoUrl(m_site->baseUrl() + QStringLiteral("/watch?v=abc&x=1"), 2));
        // The first command has to arrive before the second video is asked for, so that this one
        // finds a link already made.
        QVERIFY(player.waitForMessages(1));
        QVERIFY(window.playerServer());
        window.playYouTubeUrl(QStringLiteral("def"), 2);
        QVERIFY(sendMarker(window, player, QStringLiteral("MiniVideoPlayerOD")));
        // The marker is the third message, so exactly two commands went out before it, and "&x=1"
        // is gone from the first.
        QCOMPARE(player.messages(), (QStringList{"3|abc", "3|def", "99|marker"}));
        QCOMPARE(starts.programNames(), QStringList{"MiniVideoPlayerOD"});
        QVERIFY(!window.openVideoUrl(QString(), 2));
        // The player reports that it closed: the next video starts it again.
        player.send(2, QString(), QStringLiteral("Ondavia"));
        // Message 2 is handled when the window's event loop gets to it. Asking for the next video
        // sooner would still find the old link.
        QTRY_VERIFY(!window.playerServer());
        window.playYouTubeUrl(QStringLiteral("ghi"), 2);
        QCOMPARE(starts.programNames(), (QStringList{"MiniVideoPlayerOD", "MiniVideoPlayerOD"}));
        // The fourth message after abc, def and the marker.
        QVERIFY(player.waitForMessages(4));
        QCOMPARE(player.messages().last(), QStringLiteral("3|ghi"));
    }

    void playerThatStartsLateGetsItsCommands()
    {
        // The player's endpoint appears a while after the start; the window
        // keeps working meanwhile, and the command follows once it answers.
        ScopedProgramStarts starts;
        // Stays empty until the start callback fills it. The lambdas hold it by reference, so it
        // has to live as long as the callback can run.
        std::unique_ptr<FakeCompanion> player;
        starts.onStart = [&player](const QT_EXT::ProgramStart &) {
            QTimer::singleShot(400, [&player]() { player = std::make_unique<FakeCompanion>("MiniVideoPlayerOD"); });
        };
        ProgramWindow window;
        QVERIFY(window.sendVideoPlayerCommand(3, QStringLiteral("abc"), true));
        // This command may not start the player itself, yet it is accepted, since the start made
        // for the first one is already under way. Compare the next test, where the same kind of
        // command without a link returns false.
        QVERIFY(window.sendVideoPlayerCommand(25, QStringLiteral("no"), false));
        // The pointer is tested first because there is no player at all for the first 400 ms. Both
        // commands must come through, in the order they were given.
        QTRY_VERIFY_WITH_TIMEOUT(player && player->messages().size() == 2, 6000);
        QCOMPARE(player->messages(), (QStringList{"3|abc", "25|no"}));
    }

    void playerThatCannotStartIsReportedAndTriedAgain()
    {
        ScopedProgramStarts starts;
        // Makes each start fail while still counting it, so the number of attempts can be checked
        // below.
        starts.result = false;
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgOk)};
        ProgramWindow window;
        QVERIFY(!window.sendVideoPlayerCommand(3, QStringLiteral("abc"), true));
        QCOMPARE(boxes.count(), 1);
        // Only the beginning and the end of the text are compared, as the folder between them
        // depends on where the program is installed.
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Failed to start mini player\n")));
        QVERIFY(boxes.last().text.endsWith(QStringLiteral("MiniVideoPlayerOD")));
        QVERIFY(!window.playerServer());
        // Without a link a command that may not start the player goes nowhere.
        QVERIFY(!window.sendVideoPlayerCommand(11, QStringLiteral("Remove from bookmarks"), false));
        QVERIFY(!window.sendVideoPlayerCommand(3, QStringLiteral("abc"), true));
        // Two attempts, one for each request to play abc. Command 11 made none, and the first
        // failure did not stop the window from trying again.
        QCOMPARE(starts.count(), 2);
    }

    void vlcThatCannotStartKeepsTheSound()
    {
        ScopedProgramStarts starts;
        starts.result = false;
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgOk)};
        ProgramWindow window;
        // Mode 3 above mutes the program once VLC has started. Here the start fails, so the mute
        // must not happen, or the user would be left with neither video nor sound.
        QVERIFY(!window.videoPlayerCommand(0, QStringLiteral("abc"), false));
        QCOMPARE(boxes.last().text, QStringLiteral("Failed to start VLC player.\n/opt/vlc/bin/vlc"));
        QVERIFY(!BASS::CBass::IsGlobalMuted());
        // An empty address starts nothing and counts as done.
        QVERIFY(window.startVlcPlayer(QString()));
        // Still the one failed start from above; the empty address added none.
        QCOMPARE(starts.count(), 1);
    }

    // The first window has used no companion and must stay silent when it shuts down, though both
    // are there to listen. The second has linked to both and must tell each of them.
    void closingTellsOnlyTheLinkedCompanions()
    {
        ScopedProgramStarts starts;
        FakeCompanion player(QStringLiteral("MiniVideoPlayerOD"));
        FakeCompanion editor(QStringLiteral("Nimbrel"));
        {
            ProgramWindow window;
            window.shutdownHelpers();
            QVERIFY(sendMarker(window, player, QStringLiteral("MiniVideoPlayerOD")));
            QVERIFY(sendMarker(window, editor, QStringLiteral("Nimbrel")));
            // Only the marker arrived, so the shutdown sent nothing ahead of it.
            QCOMPARE(player.messages(), QStringList{"99|marker"});
            QCOMPARE(editor.messages(), QStringList{"99|marker"});
            QCOMPARE(starts.count(), 0);
        }
        // Removes the markers, so the message counts for the second window begin at zero.
        player.clear();
        editor.clear();
        ProgramWindow window;
        window.playYouTubeUrl(QStringLiteral("abc"), 2);
        window.editTags(QStringLiteral("{\"Artist\":\"Alpha\"}"));
        QVERIFY(player.waitForMessages(1));
        // Two messages for one edit: the introduction "2|NimbrelServer" and then the command with
        // the tags. Both must be in before the shutdown, so that the closing message is the third.
        QVERIFY(editor.waitForMessages(2));
        window.shutdownHelpers();
        QVERIFY(player.waitForMessages(2));
        QVERIFY(editor.waitForMessages(3));
        QCOMPARE(player.messages(), (QStringList{"3|abc", "2|"}));
        // The closing message differs by companion: the player is sent 2 and the editor 1, both
        // with an empty text.
        QCOMPARE(editor.messages(), (QStringList{"2|NimbrelServer", "4|{\"Artist\":\"Alpha\"}", "1|"}));
        // The editor is missing from the starts because it already answered at its endpoint,
        // whereas the player is started for the first video even though its endpoint is there.
        QCOMPARE(starts.programNames(), QStringList{"MiniVideoPlayerOD"});
    }

    void tagEditorIsStartedWhenNobodyAnswers()
    {
        ScopedProgramStarts starts;
        std::unique_ptr<FakeCompanion> editor;
        // The editor comes into being only through the start, so the window finds nobody when it
        // first tries and has to start the program.
        starts.onStart = [&editor](const QT_EXT::ProgramStart &) {
            editor = std::make_unique<FakeCompanion>("Nimbrel");
        };
        ProgramWindow window;
        window.editTags(QStringLiteral("{\"File\":\"a.mp3\"}"));
        QTRY_VERIFY_WITH_TIMEOUT(editor && editor->messages().size() == 1, 8000);
        // Just the command is expected here. The introduction seen in the test before goes to an
        // editor that was already running.
        QCOMPARE(editor->messages(), QStringList{"4|{\"File\":\"a.mp3\"}"});
        QCOMPARE(starts.last().arguments, QStringList{"/visible=hide"});
        QCOMPARE(QFileInfo(starts.last().program).fileName(), QStringLiteral("Nimbrel"));
        QVERIFY(window.tagsServer());
    }

    void tuneInSearchReachesTheBrowserHelper()
    {
        ScopedProgramStarts starts;
        FakeCompanion helper(QStringLiteral("OndaviaBrowser"));
        ProgramWindow window;
        // The name holds spaces and an ampersand on purpose. Left as it is, "&" would end the
        // query parameter after "Rock "; encoded as %26, with %20 for the spaces, the whole name
        // arrives.
        Preset station = stationFor(QStringLiteral("RR1"), QStringLiteral("Rock & Roll FM"),
                                    QStringLiteral("http://127.0.0.1:9/rr"));
        window.searchTuneIn(station);
        QVERIFY(helper.waitForMessages(2));
        QCOMPARE(helper.messages(),
                 (QStringList{"101|OndaviaStation",
                              "102|https://tunein.example/search.aspx?query=Rock%20%26%20Roll%20FM"}));
        // Only web addresses go to the helper.
        window.startBrowserHelper(QStringLiteral("file:///etc/passwd"));
        window.startBrowserHelper(QString());
        // The search left two messages, and the two refused addresses add a single one between
        // them, a 101 with no 102 after it. The marker then confirms that no address follows.
        QVERIFY(helper.waitForMessages(3));
        QVERIFY(sendMarker(window, helper, QStringLiteral("OndaviaBrowser")));
        QCOMPARE(helper.messages().mid(2), (QStringList{"101|OndaviaStation", "99|marker"}));
        QCOMPARE(starts.count(), 0);
    }

    // The companions are started with the window's own addresses, so that
    // the user sets each once, on the Services page: the web server as the
    // player's site, the video site, and the two TuneIn addresses.
    void companionsAreHandedTheWindowsAddresses()
    {
        AppSettings &settings = m_settings->settings();
        // Given without a closing slash, yet the player is expected to receive it with one:
        // ".../makers" becomes ".../makers/".
        AppSettings::SetWebServerUrl(QStringLiteral("http://127.0.0.1:9/makers"));
        settings.SetTuneInTuneUrl(QStringLiteral("http://127.0.0.1:9/tune/"));
        ScopedProgramStarts starts;
        FakeCompanion player(QStringLiteral("MiniVideoPlayerOD"));
        ProgramWindow window;
        window.playYouTubeUrl(QStringLiteral("abc"), 2);
        QCOMPARE(starts.programNames(), QStringList{"MiniVideoPlayerOD"});
        QCOMPARE(starts.last().arguments,
                 (QStringList{"--setting", "PlayerSiteUrl=http://127.0.0.1:9/makers/", "--setting",
                              "VideoSiteUrl=" + m_site->baseUrl()}));

        // The helper, where the installation puts it: beside the program.
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/OndaviaBrowser");
        // The test creates this file and removes it again, so it must not run where a real helper
        // is installed, which it would overwrite and delete.
        QVERIFY(!QFileInfo::exists(helper));
        QFile file(helper);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An empty file is enough: the window only looks whether the helper is there, and the
        // start itself is recorded by the fake.
        file.close();
        // A failed check returns from the test at once, and the guard removes the file on that
        // path too. The next test relies on the helper being absent.
        const auto removeHelper = qScopeGuard([helper] { QFile::remove(helper); });
        window.startBrowserHelper(QStringLiteral("https://tunein.example/"));
        // No fake helper listens in this test, so the window gets no answer and has to start the
        // program.
        QCOMPARE(starts.programNames(), (QStringList{"MiniVideoPlayerOD", "OndaviaBrowser"}));
        QCOMPARE(starts.last().arguments,
                 (QStringList{"--setting", "TuneInTuneUrl=http://127.0.0.1:9/tune/", "--setting",
                              "TuneInDirectoryUrl=https://tunein.example"}));
    }

    void missingBrowserHelperIsReported()
    {
        ScopedProgramStarts starts;
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgOk)};
        ProgramWindow window;
        window.startBrowserHelper(QStringLiteral("https://tunein.example/"));
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Browser could not be found\n\n")));
        // The missing file is noticed beforehand, so a start is not even attempted, unlike the
        // player and VLC, whose starts are tried and then reported as failed.
        QCOMPARE(starts.count(), 0);
    }

    void onDemandAsksOnceThenPlaysTheFeedsFirstVideo()
    {
        ScopedProgramStarts starts;
        FakeCompanion player(QStringLiteral("MiniVideoPlayerOD"));
        // The entry to be played stands first, with a second one behind it, so that playing any
        // other than the first would show as "3|uvw".
        m_site->setFeed({{"xyz", "Alpha - Song", "", "2011-03-04T10:20:30.000Z", "200", "", ""},
                         {"uvw", "Other", "", "2011-03-05T10:20:30.000Z", "100", "", ""}});
        ProgramWindow window;
        {
            QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
            // With the answer No the call returns 0, and the check after this block confirms that
            // the site was not searched either.
            QCOMPARE(window.playOnDemand(QStringLiteral("Alpha - Song")), 0);
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().text, QStringLiteral("Only YouTube videos are now supported when playing on "
                                                       "demand audio tracks. Do You wish to continue?"));
        }
        QVERIFY(m_site->searches().isEmpty());
        // The second time nothing is asked; the feed is searched for the
        // text and its first entry plays, its id without the address's
        // further parameters.
        window.playTrackOnDemand(QStringLiteral("Alpha & Co"), QStringLiteral("Song (Live)"));
        QVERIFY(player.waitForMessages(1));
        QCOMPARE(player.messages(), QStringList{"3|xyz"});
        // Artist and title are joined by " - ", and the part in brackets is dropped from the
        // title: "Alpha & Co" and "Song (Live)" become "Alpha & Co - Song".
        QCOMPARE(m_site->searches(), QStringList{"Alpha & Co - Song"});
    }

    void adminsTuneInSearchFromTheFavouritesReachesTheHelper()
    {
        ScopedProgramStarts starts;
        FakeCompanion helper(QStringLiteral("OndaviaBrowser"));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        AppSettings &settings = m_settings->settings();
        // The list of admins and the current user's name have to agree, which makes this window an
        // admin's.
        settings.SetAdminUsers({QStringLiteral("boss")});
        UserInfo user;
        user.userName = QStringLiteral("boss");
        settings.SetUserInfo(user);
        settings.SetGroupColumn(-1);
        Preset rock = stationFor(QStringLiteral("RR1"), QStringLiteral("Rock & Roll FM"),
                                 QStringLiteral("http://127.0.0.1:9/rr"));
        // Saved before the window is created, so the station is already in the database when the
        // favourites are loaded.
        QVERIFY(StationFavoritesDatabase::instance()->saveStation(rock, 1));
        ProgramWindow window;
        window.resize(1100, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        QVERIFY(window.showPanel(BrowserCategory::Favorites, false) >= 0);
        auto *page = qobject_cast<TreeFavoritesFrame *>(window.treeTabsFrame()->currentPanel());
        QVERIFY(page);
        auto *tree = qobject_cast<TreeFavorites *>(page->listTree());
        QVERIFY(tree);
        // The list may fill only after the page is shown, so the row is waited for before it is
        // looked up and made current.
        QTRY_COMPARE(tree->stationsModel()->stationCount(), 1);
        tree->setCurrentIndex(tree->stationsModel()->indexOfStation(QStringLiteral("RR1")));
        QT_EXT::ScopedMenuPicks picks;
        // The pick is set up before the menu opens, because the menu is handled within
        // showContextMenu. An entry that was not found would turn up in missed().
        picks.pick({"Search Tunein"});
        tree->showContextMenu(tree->visualRect(tree->currentIndex()).center());
        QVERIFY(picks.missed().isEmpty());
        QVERIFY(helper.waitForMessages(2));
        QCOMPARE(helper.messages(),
                 (QStringList{"101|OndaviaStation",
                              "102|https://tunein.example/search.aspx?query=Rock%20%26%20Roll%20FM"}));
        QCOMPARE(starts.count(), 0);
        // The favourites are reached through a static function and are shared beyond this window.
        // Emptying them keeps the station out of the tests that follow.
        Vantrelo::favoriteStations()->stations().clear();
    }

    void doubleClickedBookmarkPlaysInThePlayerOnce()
    {
        ScopedProgramStarts starts;
        std::unique_ptr<FakeCompanion> player;
        starts.onStart = [&player](const QT_EXT::ProgramStart &) {
            player = std::make_unique<FakeCompanion>("MiniVideoPlayerOD");
        };
        ProgramWindow window;
        window.resize(1100, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        DownloadVideo record;
        record.videoId = QStringLiteral("abc");
        record.title = QStringLiteral("Alpha - Live");
        window.addVideoRecord(Video(record));
        QVERIFY(window.showPanel(BrowserCategory::Bookmarks) >= 0);
        window.slot_treeTabsFrameSelectionChanged(BrowserCategory::Bookmarks, false);
        TreeWishListFrame *panel = window.wishListPanel();
        QVERIFY(panel && panel->videoPage());
        panel->pages()->setCurrentWidget(panel->videoPage());
        TreeWishListVideoView *list = panel->videoPage()->videoListView();
        // The row's rectangle is only meaningful once the list is visible and has its row, so both
        // are waited for before the click position is worked out.
        QTRY_VERIFY(list->isVisible() && list->model()->rowCount() == 1);
        const QPoint row = list->visualRect(list->model()->index(0, 0)).center();
        // A user's double click reaches the list as a single click first. Sending both checks that
        // the two together play the video once.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        QTRY_VERIFY_WITH_TIMEOUT(player && !player->messages().isEmpty(), 6000);
        // Waiting for the first message alone would miss a second one still on its way. With the
        // marker behind it, the list is known to be complete.
        QVERIFY(sendMarker(window, *player, QStringLiteral("MiniVideoPlayerOD")));
        QCOMPARE(player->messages(), (QStringList{"3|abc", "99|marker"}));
        QCOMPARE(starts.programNames(), QStringList{"MiniVideoPlayerOD"});
    }
};

QTEST_MAIN(TestVantreloCompanions)
#include "tst_vantrelocompanions.moc"
