// The bookmarks in the real window: the window's wish-list slots keep the
// track map, the application database and the bookmarks service in step
// (one row and one add for a track bookmarked twice, a removal reaching the
// service, an edited bookmark removed again under its track id), and the
// user's road from "Bookmark Song" on a playing loopback station through the
// Bookmarks category, its properties dialog with a cover search and its
// removal, across restarts.
#include "browser/browsercategory.h"
#include "databaserows.h"
#include "categories/treetabsframe.h"
#include "fakebookmarksservice.h"
#include "fakehttpserver.h"
#include "windowplaytesthelpers.h"

#include "core/qhttpext.h"
#include "labelex.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "pictureflow.h"
#include "requirements.h"
#include "settings/appdatabase.h"
#include "settings/appsettings.h"
#include "dialogs/trackpropertiesdlg.h"
#include "settings/userinfo.h"
#include "wishlist/treewishlistaudioframe.h"
#include "wishlist/treewishlistframe.h"
#include "wishlist/treewishlistvideoframe.h"
#include "wishlist/treewishlistview.h"

#include <QDialogButtonBox>
#include <QImage>
#include <QFileInfo>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace WindowPlayTest;
using TestSupport::FakeBookmarksService;
using TestSupport::FakeHttpServer;
using TestSupport::FakeIcyServer;

namespace {

// Sets the name and file and nothing else; the track id is read back from the object with
// trackID(). Tests build the same track again from its name to check that it is recognised, even
// when the name is written in capitals.
BASS::TrackInfo trackNamed(const QString &name, const QString &file = QString())
{
    BASS::TrackInfo track;
    track.setName(name);
    track.setFile(file);
    return track;
}

// The rows of the wish list as the database holds them: track id -> file.
QMap<QString, QString> databaseRows()
{
    AppDatabase::TrackHash tracks;
    AppDatabase::instance()->loadWishListTracks(tracks);
    // Keyed by track id so that a test can compare the whole table in one go with a literal such
    // as {{trackId, firstCover}}, which catches extra rows as well as wrong files.
    QMap<QString, QString> rows;
    for (const auto &track : tracks)
        rows.insert(track->trackID(), track->file());
    return rows;
}

// The rows the "WishListTracks" table holds for a track id, counted in the
// file itself (the load keys by id and would hide a second row).
int databaseRowCount(const QString &trackId)
{
    return TestSupport::countRows(AppDatabase::instance()->path(),
                                  QStringLiteral("select count(*) from WishListTracks where TrackID=?"), {trackId});
}

// Flattens the service's log into strings such as "add <track id>" in the order the entries were
// logged. Any entry that is not an add is written as a removal.
QStringList changeLog(const FakeBookmarksService &service)
{
    QStringList out;
    for (const auto &entry : service.changes())
        out << (entry.isAdd() ? QStringLiteral("add ") : QStringLiteral("remove ")) + entry.value(QStringLiteral("trackid"));
    return out;
}

// Reads the text of column 0 from top to bottom. A null view or one without a model gives an empty
// list, so a comparison with expected rows fails with a readable message and does not crash.
QStringList rowTexts(QAbstractItemView *view)
{
    QStringList out;
    for (int row = 0; view && view->model() && row < view->model()->rowCount(); ++row)
        out << view->model()->index(row, 0).data().toString();
    return out;
}

// Selects a category with a real mouse click, so the window's own selection handling runs. Returns
// false when there is no category list or no item has exactly this title.
bool clickCategory(Vantrelo &window, const QString &title)
{
    TreeListTabs *list = window.treeTabsFrame() ? window.treeTabsFrame()->listTabs() : nullptr;
    for (int i = 0; list && i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (item->text() != title)
            continue;
        // An item scrolled out of sight has a rectangle outside the viewport, and a click at its
        // centre would miss it, so the list is scrolled before the rectangle is asked for.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
        return true;
    }
    return false;
}

// Looks through the window's tool bars for the button made for the action. widgetForAction gives
// null in a bar that lacks the action, and the cast skips widgets that are not tool buttons; null
// is returned when no bar has one.
QToolButton *toolButtonFor(QMainWindow &window, QAction *action)
{
    for (QToolBar *bar : window.findChildren<QToolBar *>()) {
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
            return button;
    }
    return nullptr;
}

// Sends the context-menu event straight to the viewport. sendEvent is synchronous, so a menu
// opened by the handler has been answered, and whatever the chosen entry ran has finished, by the
// time this returns; callers read the results right after it. The row must exist and be laid out.
void rightClickRow(TreeWishListView *list, int row)
{
    const QPoint pos = list->visualRect(list->model()->index(row, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(list->viewport(), &event);
}

} // namespace

// Test fixture for the wish list. The audio and the station server are made once and shared, while
// the settings, the bookmarks service and the web server are rebuilt around every test, so log
// counts and database rows start from zero each time.
class TestVantreloWishList : public QObject
{
    Q_OBJECT

    QByteArray m_audio;
    // Started once in initTestCase and left running; the tests that play a station connect to its
    // "/live" stream.
    FakeIcyServer m_icy;
    // Held by pointer, like the two servers below, so that init can build a fresh one and cleanup
    // can destroy it at a chosen moment.
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeBookmarksService> m_service;
    std::unique_ptr<FakeHttpServer> m_web;

private slots:
    // Runs once before the first test. A failed QVERIFY here keeps the tests from running at all.
    void initTestCase()
    {
        // Registers the pointer type under the unqualified spelling, since Qt looks argument types
        // up by name for queued connections and signal spies.
        qRegisterMetaType<const BASS::TrackInfo *>("const TrackInfo*");
        // The result may be empty when the ffmpeg program is missing. The tests that play a
        // station check for that first; the others do not use the audio.
        m_audio = prepareWindowPlaying();
        QVERIFY(FakeHttpServer::ensureCertificate());
        // Must be in place before the first request to a TLS server, or the client would refuse a
        // certificate it cannot trace to a known authority.
        QT_EXT::QHttpExt::addCaCertificate(FakeHttpServer::certificate());
        QVERIFY(m_icy.listen());
        // The first title this station announces is "Alpha - First Song", which the playing tests
        // wait for.
        m_icy.stream("/live", threeTitleStation(m_audio, 3200000));
    }

    // Runs before each test. The settings come first because the database templates are installed
    // into them, and the servers must listen before their addresses are stored at the end.
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_service = std::make_unique<FakeBookmarksService>();
        QVERIFY(m_service->listenTls());
        m_web = std::make_unique<FakeHttpServer>();
        QVERIFY(m_web->listen());
        // Two covers in different colours, each as a 60x60 picture and a 20x20 preview, so that a
        // test can tell from the file name which picture was requested or stored.
        m_web->route("GET", "/covers/first.png", FakeHttpServer::Reply::png(60, 60, 0x20a040));
        m_web->route("GET", "/covers/first_small.png", FakeHttpServer::Reply::png(20, 20, 0x20a040));
        m_web->route("GET", "/covers/second.png", FakeHttpServer::Reply::png(60, 60, 0x2040a0));
        m_web->route("GET", "/covers/second_small.png", FakeHttpServer::Reply::png(20, 20, 0x2040a0));
        // The cover-art service names the first picture for the song.
        const QByteArray album = "<albums><album><artist>Alpha</artist><image>" + m_web->baseUrl().toUtf8()
            + "/covers/first.png</image><title>Loops</title></album></albums>";
        m_web->route("GET", "/store", FakeHttpServer::Reply::text(200, album, "text/xml; charset=utf-8"));
        // Each entry is the preview, the full picture and the title. Their order sets the slide
        // order in the cover search: slide 0 leads to first.png and slide 1 to second.png.
        m_web->imageSearchRoute({{"/covers/first_small.png", "/covers/first.png", "First cover"},
                                 {"/covers/second_small.png", "/covers/second.png", "Second cover"}});
        AppSettings &settings = m_settings->settings();
        // The service, image search and cover store all point at the local servers. This is done
        // before any window exists, as each test makes its window after init.
        settings.SetBookmarksServiceUrl(m_service->baseUrl());
        settings.SetImageSearchUrl(m_web->baseUrl());
        settings.SetCoverArtStoreUrl(m_web->baseUrl() + QStringLiteral("/store?a={1}&t={2}&c={3}"));
        settings.SetDownloadCoverArt(true);
        settings.SetDownloadCoverArtLyrics(true);
        settings.SetMultipleStreams(false);
        UserInfo user;
        user.userName = QStringLiteral("ann");
        user.userId = QStringLiteral("7");
        settings.SetUserInfo(user);
    }

    // Tears down in the reverse order of init, so the settings outlive both servers. The windows
    // are local to the test bodies and are already destroyed by now.
    void cleanup()
    {
        m_web.reset();
        m_service.reset();
        m_settings.reset();
    }

    // With no Bookmarks page there is no list view that could catch the duplicate, so this covers
    // the check made by the window itself.
    void trackBookmarkedTwiceBeforeThePageWasShown()
    {
        ProgramWindow window;
        // The Bookmarks page is not made yet.
        QVERIFY(!window.wishListPanel());
        const BASS::TrackInfo track = trackNamed(QStringLiteral("Alpha - First Song"));
        window.addTrackToWishList(track);
        window.addTrackToWishList(track);
        const BASS::TrackInfo other = trackNamed(QStringLiteral("Beta - Second Song"));
        window.addTrackToWishList(other);
        // The other track's add is the marker that the second one never went.
        QVERIFY(m_service->waitForLog(2));
        QCOMPARE(changeLog(*m_service).size(), 2);
        // The two adds are looked up without regard to their order, as this test is about how many
        // went out and for which tracks.
        QVERIFY(changeLog(*m_service).contains(QStringLiteral("add ") + track.trackID()));
        QVERIFY(changeLog(*m_service).contains(QStringLiteral("add ") + other.trackID()));
        QCOMPARE(databaseRowCount(track.trackID()), 1);
        QCOMPARE(databaseRowCount(other.trackID()), 1);
        QVERIFY(window.isTrackInWishList(track));
        // A track built afresh with its name in capitals still counts as bookmarked, so letter
        // case must not matter for the look-up.
        QVERIFY(window.isTrackInWishList(trackNamed(QStringLiteral("ALPHA - FIRST SONG"))));
    }

    // Follows one bookmark out of three places: the service's log, the database and the window's
    // track map.
    void removedTrackLeavesDatabaseAndService()
    {
        ProgramWindow window;
        const BASS::TrackInfo track = trackNamed(QStringLiteral("Alpha - First Song"));
        window.addTrackToWishList(track);
        QVERIFY(m_service->waitForLog(1));
        window.slot_removeFromWishList(&track);
        QVERIFY(m_service->waitForLog(2));
        QCOMPARE(changeLog(*m_service).last(), QStringLiteral("remove ") + track.trackID());
        QVERIFY(databaseRows().isEmpty());
        QVERIFY(window.trackWishList().isEmpty());
        // A track that is not bookmarked: nothing more goes out. The next
        // add is the marker.
        window.slot_removeFromWishList(&track);
        window.addTrackToWishList(trackNamed(QStringLiteral("Gamma - Third Song")));
        QVERIFY(m_service->waitForLog(3));
        // The three entries are the add, the removal and the add of the marker track. Had the
        // second removal been sent as well, there would be four, with the marker no longer third.
        QCOMPARE(m_service->changes().size(), 3);
        QVERIFY(m_service->changes().last().isAdd());
    }

    void editedBookmarkCanBeRemoved()
    {
        ProgramWindow window;
        const BASS::TrackInfo track = trackNamed(QStringLiteral("Alpha - First Song"), QStringLiteral("/old.png"));
        window.addTrackToWishList(track);
        QVERIFY(m_service->waitForLog(1));
        // The edit keeps the track id; its unique id differs.
        BASS::TrackInfo edited(track);
        edited.setUniqueID(QStringLiteral("unique-1"));
        edited.setFile(QStringLiteral("/new.png"));
        window.slot_updateWishList(&edited);
        // One entry from the first add and two from the edit, which reaches the service as a
        // removal and a new add: 1 + 2 = 3.
        QVERIFY(m_service->waitForLog(3));
        // Still one row under the same track id, now with the new file. A row left over from
        // before the edit would make the maps differ.
        QCOMPARE(databaseRows(), (QMap<QString, QString>{{track.trackID(), QStringLiteral("/new.png")}}));
        QCOMPARE(window.trackWishList().keys(), QStringList{track.trackID()});
        QVERIFY(m_service->changes().at(2).isAdd());
        QCOMPARE(m_service->changes().at(2).value(QStringLiteral("cover_art")), QStringLiteral("/new.png"));
        // Removes through the edited copy, whose unique id was not there when the bookmark was
        // made. This works as long as bookmarks are matched by track id.
        window.slot_removeFromWishList(&edited);
        QVERIFY(m_service->waitForLog(4));
        QCOMPARE(changeLog(*m_service).last(), QStringLiteral("remove ") + track.trackID());
        QVERIFY(databaseRows().isEmpty());
        QVERIFY(window.trackWishList().isEmpty());
    }

    // Fills the page with one track and one video, then answers the question first with No and
    // then with Yes, checking database, track map and both views at the end.
    void clearAsksThenEmptiesBoth()
    {
        ProgramWindow window;
        window.slot_selectFavs();
        window.addTrackToWishList(trackNamed(QStringLiteral("Alpha - First Song")));
        DownloadVideo record;
        record.videoId = QStringLiteral("vid1");
        record.title = QStringLiteral("Alpha - Live");
        window.addVideoRecord(Video(record));
        QVERIFY(window.showPanel(BrowserCategory::Bookmarks) >= 0);
        // Called directly in place of a click on the category; the page's rows are read straight
        // after it.
        window.slot_treeTabsFrameSelectionChanged(BrowserCategory::Bookmarks, false);
        TreeWishListFrame *panel = window.wishListPanel();
        QCOMPARE(rowTexts(panel->audioPage()->listView()), QStringList{"Alpha - First Song"});
        QCOMPARE(rowTexts(panel->videoPage()->videoListView()), QStringList{"Alpha - Live"});
        {
            // No: everything stays.
            QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
            window.slot_treeTabsFrameClearContents(BrowserCategory::Bookmarks);
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().text, QStringLiteral("This will erase all of your Bookmarks. Proceed?"));
            QCOMPARE(databaseRows().size(), 1);
        }
        {
            QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgYes)};
            window.slot_treeTabsFrameClearContents(BrowserCategory::Bookmarks);
        }
        // The removal must reach the tracks and the videos alike, so both tables are read back
        // from the database and not taken from the window's maps.
        QVERIFY(databaseRows().isEmpty());
        AppDatabase::VideoMap videos;
        AppDatabase::instance()->loadWishListVideos(videos);
        QVERIFY(videos.isEmpty());
        QVERIFY(window.trackWishList().isEmpty());
        QVERIFY(panel->audioPage()->listView()->isEmpty());
        QVERIFY(panel->videoPage()->videoListView()->isEmpty());
    }

    // Takes one video through add, repeated add, change and removal, comparing the window's map,
    // the list view, the database and the service's log along the way.
    void videoBookmarks()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgOk)};
        ProgramWindow window;
        window.slot_selectFavs();
        QVERIFY(window.showPanel(BrowserCategory::Bookmarks) >= 0);
        window.slot_treeTabsFrameSelectionChanged(BrowserCategory::Bookmarks, false);
        TreeWishListFrame *panel = window.wishListPanel();
        QVERIFY(panel && panel->isLoaded());
        DownloadVideo record;
        record.videoId = QStringLiteral("vid1");
        record.title = QStringLiteral("Alpha - Live");
        const Video video(record);
        window.slot_addToWishList(&video);
        QVERIFY(m_service->waitForLog(1));
        QVERIFY(window.isVideoInWishList(QStringLiteral("vid1")));
        QCOMPARE(rowTexts(panel->videoPage()->videoListView()), QStringList{"Alpha - Live"});
        // Again: the user hears it is there, and nothing goes out; the
        // removal after it is the next entry of the service's log.
        window.slot_addToWishList(&video);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Video already exists in your wish list"));
        // A changed record replaces the old one everywhere.
        Video retitled(video);
        retitled.setTitle(QStringLiteral("Alpha - Live Again"));
        window.slot_updateWishList(&retitled);
        QCOMPARE(window.videoWishList().value(QStringLiteral("vid1"))->title(), QStringLiteral("Alpha - Live Again"));
        QCOMPARE(rowTexts(panel->videoPage()->videoListView()), QStringList{"Alpha - Live Again"});
        AppDatabase::VideoMap stored;
        AppDatabase::instance()->loadWishListVideos(stored);
        // A size of one shows that the change replaced the record and did not add a second.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()->title(), QStringLiteral("Alpha - Live Again"));
        window.slot_removeFromWishList(&retitled);
        // Four entries are expected: 1 for the add, 0 for the repeated add, 2 for the update and 1
        // for the removal.
        QVERIFY(m_service->waitForLog(4));
        const QList<FakeBookmarksService::LogEntry> changes = m_service->changes();
        // The add; the update's remove and add; the removal.
        QCOMPARE(changes.size(), 4);
        QVERIFY(changes.at(0).isAdd());
        // The removals are counted and not looked up by position, which leaves open the order of
        // the two entries sent by the update. Two of the four are removals: the update's and the
        // final one.
        QCOMPARE(std::count_if(changes.begin(), changes.end(), [](const auto &e) { return e.isRemove(); }), 2);
        QVERIFY(!window.isVideoInWishList(QStringLiteral("vid1")));
        QVERIFY(panel->videoPage()->videoListView()->isEmpty());
        // The map still holds the earlier result, so it is emptied first; what it contains
        // afterwards comes from this load alone.
        stored.clear();
        AppDatabase::instance()->loadWishListVideos(stored);
        QVERIFY(stored.isEmpty());
    }

    // Each block below is one run of the program: the window dies at its closing brace, and the
    // next one starts from the same settings and database, which last until cleanup.
    void bookmarkSongThroughTheBookmarksPage()
    {
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        // Any message box that turns up gets No, as a modal box without an answer would hold up
        // the test.
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
        const QString firstCover = m_web->url("/covers/first.png").toString();
        const QString secondCover = m_web->url("/covers/second.png").toString();
        // Learned from the service's log in the first run and declared out here because the later
        // run looks the bookmark up by it.
        QString trackId;
        {
            ProgramWindow window;
            // Wide enough for every tool-bar button.
            window.resize(1800, 800);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.slot_selectFavs();
            QAction *bookmarkAction = window.findChild<QAction *>(QStringLiteral("actionBookmark_Song"));
            QVERIFY(bookmarkAction);
            // Nothing is playing yet, so there is no song to bookmark.
            QVERIFY(!bookmarkAction->isEnabled());

            AppStream *stream = startAndWaitPlaying(
                window, stationFor(QStringLiteral("LOOP"), QStringLiteral("Loopback FM"), m_icy.url(QStringLiteral("/live"))));
            QVERIFY(stream);
            QTRY_COMPARE_WITH_TIMEOUT(stream->GetCurrentSong().artistTitle(), QStringLiteral("Alpha - First Song"), 15000);
            // The cover look-up found the first picture.
            QTRY_COMPARE_WITH_TIMEOUT(window.nowPlayingTrack().file(), firstCover, 10000);
            QVERIFY(bookmarkAction->isEnabled());

            // "Bookmark Song" on the tool bar, then it is off for this song.
            QToolButton *button = toolButtonFor(window, bookmarkAction);
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(!bookmarkAction->isEnabled());
            QVERIFY(m_service->waitForLog(1));
            const FakeBookmarksService::LogEntry added = m_service->changes().first();
            QVERIFY(added.isAdd());
            QCOMPARE(added.value(QStringLiteral("artist")), QStringLiteral("Alpha"));
            QCOMPARE(added.value(QStringLiteral("song")), QStringLiteral("First Song"));
            QCOMPARE(added.value(QStringLiteral("cover_art")), firstCover);
            trackId = added.value(QStringLiteral("trackid"));
            QCOMPARE(databaseRows(), (QMap<QString, QString>{{trackId, firstCover}}));

            // The Bookmarks category: the row, its cover fetched once over two
            // selections.
            QVERIFY(clickCategory(window, QStringLiteral("Bookmarks")));
            TreeWishListFrame *panel = window.wishListPanel();
            QVERIFY(panel && panel->isVisible() && panel->isLoaded());
            TreeWishListView *list = panel->audioPage()->listView();
            QVERIFY(list && list->isVisible());
            QCOMPARE(rowTexts(list), QStringList{"Alpha - First Song"});
            // The cover may have been fetched already while the song was playing, so the later
            // check counts from this number and not from zero.
            const int coverFetches = m_web->requestCount("/covers/first.png");
            QT_EXT::LabelEx *picture = panel->audioPage()->imageLabel();
            // Set up before the click, so a picture that loads quickly cannot finish unnoticed.
            QSignalSpy pictureDone(picture, &QT_EXT::LabelEx::signal_setImageFinished);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualRect(list->model()->index(0, 0)).center());
            list->slot_timerSelChanged();   // the selection rested
            QVERIFY(pictureDone.wait(5000));
            QVERIFY(!list->trackAt(0)->isCoverArtEmpty());
            QVERIFY(!picture->pixmap(Qt::ReturnByValue).isNull());
            // With the label emptied, a picture that is back right after the next call, with no
            // wait for the network, must come from the art the track already holds.
            picture->clear();
            list->slot_timerSelChanged();   // the same row rests again
            QVERIFY(!picture->pixmap(Qt::ReturnByValue).isNull());

            // Properties: a cover search, Return on the second slide, OK.
            const int searches = m_web->requestCount(FakeHttpServer::imageSearchPath());
            bool driven = false;
            // The properties dialog is modal and keeps control inside rightClickRow until it
            // closes, so the test cannot go on to operate it from here. This timer fires within
            // the dialog's event loop and works the dialog from there.
            auto *driver = new QTimer(&window);
            driver->setInterval(10);
            connect(driver, &QTimer::timeout, this, [&, driver] {
                // Until the dialog is the active modal widget a tick does nothing, and the next
                // one tries again 10 ms later.
                auto *dialog = qobject_cast<TrackPropertiesDlg *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                // Stopped first, because the waits below run the event loop and a further tick
                // would enter this function a second time.
                driver->stop();
                QTest::mouseClick(dialog->searchButton(), Qt::LeftButton);
                // If the two slides do not arrive in time the dialog is cancelled, which lets
                // rightClickRow return. "driven" then stays false and the test fails instead of
                // hanging.
                if (!QTest::qWaitFor([&] { return dialog->coverFlow()->slideCount() == 2; }, 5000))
                    return dialog->reject();
                QSignalSpy loaded(dialog->coverLabel(), &QT_EXT::LabelEx::signal_setImageFinished);
                // Slides count from 0, so index 1 is the second one, which leads to second.png.
                // The flow needs the focus as well, since the Return key is meant for it.
                dialog->coverFlow()->setCenterIndex(1);
                dialog->coverFlow()->setFocus();
                QTest::keyClick(dialog->coverFlow(), Qt::Key_Return);
                // OK is pressed after the chosen picture has loaded into the label, or after five
                // seconds at most.
                loaded.wait(5000);
                auto *box = dialog->findChild<QDialogButtonBox *>();
                QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
                // Set last, so it is true when every step up to the click on OK was carried out.
                driven = true;
            });
            driver->start();
            {
                QT_EXT::ScopedMenuPicks picks;
                picks.pick({QStringLiteral("Properties...")});
                rightClickRow(list, 0);
                QVERIFY(picks.missed().isEmpty());
            }
            QVERIFY(driven);
            // The search is the later marker: the row's cover went out once for
            // the two selections, and once more for the dialog's own picture.
            QCOMPARE(m_web->requestCount(FakeHttpServer::imageSearchPath()), searches + 1);
            QCOMPARE(m_web->requestCount("/covers/first.png"), coverFetches + 2);

            // Row and database changed; the service forgot the old and got
            // the new one.
            QCOMPARE(rowTexts(list), QStringList{"Alpha - First Song"});
            QCOMPARE(list->trackAt(0)->file(), secondCover);
            QCOMPARE(databaseRows(), (QMap<QString, QString>{{trackId, secondCover}}));
            QVERIFY(m_service->waitForLog(3));
            // mid(1) drops the first add. The other two are compared as a set because the removal
            // and the new add may reach the service in either order.
            QCOMPARE(changeLog(*m_service).mid(1).toSet(),
                     (QSet<QString>{QStringLiteral("remove ") + trackId, QStringLiteral("add ") + trackId}));
            // For the same reason the add is searched for: it is the last entry or the one before
            // it, and it must carry the new cover.
            QCOMPARE(m_service->changes().last().isAdd() ? m_service->changes().last().value("cover_art")
                                                         : m_service->changes().at(1).value("cover_art"),
                     secondCover);
        }

        // After a restart the edited bookmark is there; removed from its menu,
        // the list is empty, and stays so after the next restart.
        {
            ProgramWindow window;
            window.resize(1100, 750);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.slot_selectFavs();
            // No page has been opened in this run yet, so the bookmark in the map comes from the
            // stored data.
            QCOMPARE(window.trackWishList().keys(), QStringList{trackId});
            QCOMPARE(window.trackWishList().value(trackId)->file(), secondCover);
            QVERIFY(clickCategory(window, QStringLiteral("Bookmarks")));
            TreeWishListView *list = window.wishListPanel()->audioPage()->listView();
            QCOMPARE(rowTexts(list), QStringList{"Alpha - First Song"});
            QT_EXT::ScopedMenuPicks picks;
            picks.pick({QStringLiteral("Remove from bookmarks")});
            rightClickRow(list, 0);
            QVERIFY(picks.missed().isEmpty());
            QCOMPARE(rowTexts(list), QStringList{});
            QVERIFY(databaseRows().isEmpty());
            // The log runs on across the restart, as the service outlives the window: add, then
            // removal and add from the edit, and now this removal.
            QVERIFY(m_service->waitForLog(4));
            QCOMPARE(changeLog(*m_service).last(), QStringLiteral("remove ") + trackId);
        }
        {
            // A third run on the same database, to show that the removal was stored and did not
            // just clear the view.
            ProgramWindow window;
            window.resize(1100, 750);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.slot_selectFavs();
            QVERIFY(window.trackWishList().isEmpty());
            QVERIFY(clickCategory(window, QStringLiteral("Bookmarks")));
            QVERIFY(window.wishListPanel()->isLoaded());
            QVERIFY(window.wishListPanel()->audioPage()->listView()->isEmpty());
        }
    }

    // A station whose songs find no cover shows its logo in the cover's
    // place; "Bookmark Song" keeps that picture with the song, and after a
    // restart the Bookmarks page shows the logo for it.
    void bookmarkOfAStationWithoutCoverShowsItsLogo()
    {
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
        AppSettings &settings = m_settings->settings();
        // Overrides what init switched on, so no cover is looked up and the logo has to serve as
        // the picture.
        settings.SetDownloadCoverArt(false);
        // One plain colour fills the whole logo, so a single pixel is enough to recognise it
        // later.
        const QColor colour(240, 110, 20);
        {
            ProgramWindow window;
            window.resize(1800, 800);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.slot_selectFavs();
            // The station's logo is in the logos folder.
            QImage logo(64, 64, QImage::Format_RGB32);
            logo.fill(colour);
            const QString logoFile = settings.GetLogoFilePath(QStringLiteral("NOCOVER.png"));
            // QImage::save does not create missing folders and would fail in a fresh settings
            // directory.
            QDir().mkpath(QFileInfo(logoFile).absolutePath());
            QVERIFY(logo.save(logoFile, "PNG"));
            Preset station = stationFor(QStringLiteral("NOCOVER"), QStringLiteral("Plain FM"),
                                        m_icy.url(QStringLiteral("/live")));
            station.setLogo(logoFile);
            QAction *bookmarkAction = window.findChild<QAction *>(QStringLiteral("actionBookmark_Song"));
            QVERIFY(bookmarkAction);
            AppStream *stream = startAndWaitPlaying(window, station);
            QVERIFY(stream);
            QTRY_COMPARE_WITH_TIMEOUT(stream->GetCurrentSong().artistTitle(), QStringLiteral("Alpha - First Song"), 15000);
            // Waited for and not checked once, as the button may become available a little after
            // the title is known.
            QTRY_VERIFY_WITH_TIMEOUT(bookmarkAction->isEnabled(), 5000);
            // The logo stood in for the cover: the song's record has it.
            QTRY_VERIFY_WITH_TIMEOUT(!window.nowPlayingTrack().isCoverArtEmpty(), 5000);
            QToolButton *button = toolButtonFor(window, bookmarkAction);
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(!bookmarkAction->isEnabled());
            QCOMPARE(databaseRows().size(), 1);
        }
        {
            // No station is started in this run, so the picture shown must come from the bookmark
            // and not from a playing song.
            ProgramWindow window;
            window.resize(1100, 750);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.slot_selectFavs();
            QVERIFY(clickCategory(window, QStringLiteral("Bookmarks")));
            TreeWishListView *list = window.wishListPanel()->audioPage()->listView();
            QCOMPARE(rowTexts(list), QStringList{"Alpha - First Song"});
            QT_EXT::LabelEx *picture = window.wishListPanel()->audioPage()->imageLabel();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualRect(list->model()->index(0, 0)).center());
            list->slot_timerSelChanged();   // the selection rested
            QTRY_VERIFY_WITH_TIMEOUT(!picture->pixmap(Qt::ReturnByValue).isNull(), 5000);
            const QImage shown = picture->pixmap(Qt::ReturnByValue).toImage();
            // The centre pixel keeps clear of any frame and does not depend on the size shown: at
            // 64x64 it is pixel (32, 32). PNG is lossless, so the colour must match exactly.
            QCOMPARE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), colour);
            QVERIFY(picture->text() != QStringLiteral("No picture"));
        }
    }
};

// Supplies main() with a QApplication and runs the private slots as tests in the order declared.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestVantreloWishList)
#include "tst_vantrelowishlist.moc"
