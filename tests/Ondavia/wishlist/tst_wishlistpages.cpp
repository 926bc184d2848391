// The audio and video pages of the bookmarks and the Bookmarks page over
// them, with a window double: what their menus offer and do, the cover and
// thumbnail pictures fetched once and kept in the records, the edits through
// the properties dialog, and the panel's bar, check-all and playlist
// commands.
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "fakemainwindow.h"
#include "menuentries.h"
#include "settingsfixture.h"

#include "browser/treeimageframe.h"
#include "environment.h"
#include "labelex.h"
#include "menurunner.h"
#include "pictureflow.h"
#include "dialogs/backupdlg.h"
#include "settings/video.h"
#include "dialogs/trackpropertiesdlg.h"
#include "wishlist/treewishlistaudioframe.h"
#include "wishlist/treewishlistframe.h"
#include "wishlist/treewishlistvideoframe.h"
#include "wishlist/treewishlistview.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using TestSupport::FakeHttpServer;
using TestSupport::FakeMainWindow;

namespace {

using TrackPtr = QSharedPointer<BASS::TrackInfo>;

// Makes a record marked as a bookmark. In the picture tests the file is the address of the cover,
// since the audio page fetches the picture from there.
TrackPtr bookmark(const QString &name, const QString &file = QString())
{
    TrackPtr t(new BASS::TrackInfo);
    t->setName(name);
    t->setFile(file);
    t->setWishList(true);
    return t;
}

// Builds the record by way of a DownloadVideo, the type Video is constructed from here. Without a
// thumbnail address there is no picture to fetch.
QSharedPointer<Video> videoRecord(const QString &id, const QString &title, const QString &thumbnail = QString())
{
    DownloadVideo record;
    record.videoId = id;
    record.title = title;
    record.thumbnailUrl = thumbnail;
    return QSharedPointer<Video>(new Video(record));
}

// Reads the first column as the user sees it, top to bottom. A missing view or model gives an
// empty list, so a comparison fails instead of crashing.
QStringList rowTexts(QAbstractItemView *view)
{
    QStringList out;
    for (int row = 0; view && view->model() && row < view->model()->rowCount(); ++row)
        out << view->model()->index(row, 0).data().toString();
    return out;
}

// Runs `drive` on the modal dialog as soon as it shows.
template<typename Dialog = TrackPropertiesDlg, typename Drive>
void whenDialogShows(const Drive &drive)
{
    // The dialog runs its own event loop inside the call that opens it, so the test cannot act
    // after that call. A timer set up beforehand looks every 10 ms and acts from within that loop.
    // What `drive` captures by reference must live until then.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, drive] {
        // A modal widget of another type does not match the cast, and the timer goes on looking.
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            // Stopped before `drive` runs, because `drive` may process events and a further
            // timeout would run it twice.
            timer->stop();
            // Deleted later rather than now: the running lambda belongs to this timer's
            // connection, and `drive` is still needed on the next line.
            timer->deleteLater();
            drive(dialog);
        }
    });
    timer->start();
}

void clickOk(TrackPropertiesDlg *dialog)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(box);
    // A real click instead of accept(), so that the dialog's own handling of its OK button is
    // tested too.
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

} // namespace

// The pages are not handed the window, yet their commands arrive at the double. So the double has
// to exist before a page is made and outlive it. init() and cleanup() see to the first, and the
// pages being locals of the tests sees to the second.
class TestWishListPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;
    // Holds the track and video bookmarks the pages show, and records the calls made to it with
    // their arguments.
    std::unique_ptr<FakeMainWindow> m_window;
    // Serves the pictures and counts the requests for each path, which is how the tests prove that
    // a picture is fetched once.
    std::unique_ptr<FakeHttpServer> m_http;

    // Two bookmarks in the double's wish list, shown by a fresh audio page.
    std::unique_ptr<TreeWishListAudioFrame> audioPage()
    {
        // The view sorts by name, so Alpha is row 0 and Beta row 1, whatever the order here. The
        // tests that use trackAt(0) and trackAt(1) rely on this.
        for (const TrackPtr &t : {bookmark(QStringLiteral("Beta - Second Song")),
                                  bookmark(QStringLiteral("Alpha - First Song"))})
            m_window->trackWishes.insert(t->trackID(), t);
        auto page = std::make_unique<TreeWishListAudioFrame>();
        page->resize(300, 400);
        page->setTracks(m_window->trackWishes);
        return page;
    }
    // Finds a bookmark by its name, because the window's list is keyed by track ID. An unknown
    // name gives a null pointer.
    TrackPtr listed(const QString &name) const
    {
        for (const auto &t : m_window->trackWishes) {
            if (t->name() == name)
                return t;
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        // Registered under the names the signals are declared with, without the namespace for the
        // track. QSignalSpy looks argument types up by name and could not record these pointers
        // otherwise.
        qRegisterMetaType<const BASS::TrackInfo *>("const TrackInfo*");
        qRegisterMetaType<const Video *>("const Video*");
    }
    void init()
    {
        // The settings come first, so that the window double and whatever it reads at its start
        // already use the fixture's settings.
        m_settings = std::make_unique<SettingsFixture>();
        m_window = std::make_unique<FakeMainWindow>();
        m_http = std::make_unique<FakeHttpServer>();
        QVERIFY(m_http->listen());
        m_http->route("GET", "/covers/alpha.png", FakeHttpServer::Reply::png(40, 40, 0x20a040));
        m_http->route("GET", "/thumbs/v1.png", FakeHttpServer::Reply::png(32, 24, 0xa02040));
    }
    void cleanup()
    {
        // Torn down in the reverse order of init(), with the settings last.
        m_http.reset();
        m_window.reset();
        m_settings.reset();
    }

    void audioMenuOffersTheTrackCommands()
    {
        auto page = audioPage();
        QT_EXT::ScopedMenuPicks picks;
        // No pick is queued, so the menu is only recorded and no command runs.
        page->showContextMenu(page->listView()->trackAt(0));
        QCOMPARE(picks.count(), 1);
        QCOMPARE(TestSupport::menuTexts(picks.last().entries),
                 (QStringList{"Play", "Add to playlist", "Add to playlist as video", "-", "Artist tracks", "-",
                              "Google", "Youtube", "-", "Remove from bookmarks", "-", "Properties..."}));
        // Nothing for no track.
        page->showContextMenu(nullptr);
        // The count is still 1: without a track no menu opens at all.
        QCOMPARE(picks.count(), 1);
    }

    // The arguments are the ones the double records. "Artist tracks" passes only the part of the
    // name before the dash: "Alpha" out of "Alpha - First Song".
    void audioMenuCommands_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("play") << "Play" << "playOnDemand" << QVariantList{"Alpha - First Song", 0};
        QTest::newRow("artist") << "Artist tracks" << "showArtistTracks" << QVariantList{"Alpha"};
        QTest::newRow("google") << "Google" << "searchGoogleForTrack" << QVariantList{"Alpha - First Song", true};
        QTest::newRow("youtube") << "Youtube" << "searchYouTubeForTrack" << QVariantList{"Alpha - First Song", 1};
    }

    void audioMenuCommands()
    {
        QFETCH(QString, entry);
        QFETCH(QString, call);
        QFETCH(QVariantList, args);
        auto page = audioPage();
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({entry});
        page->showContextMenu(page->listView()->trackAt(0));   // sorted: Alpha first
        QVERIFY(picks.missed().isEmpty());
        QCOMPARE(m_window->calls(call), QList<QVariantList>{args});
        // The action was for that track only: a later one finds no track.
        page->runAction(TreeWishListAudioFrame::ActionPlay);
        // In the play row the count stays at the one call made by the menu. In the other rows it
        // stays at 0.
        QCOMPARE(m_window->count(QStringLiteral("playOnDemand")), call == QLatin1String("playOnDemand") ? 1 : 0);
    }

    void removeAsksTheWindow()
    {
        auto page = audioPage();
        QSignalSpy removed(page.get(), &TreeWishListAudioFrame::signal_removeFromWishList);
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Remove from bookmarks")});
        page->showContextMenu(page->listView()->trackAt(1));
        QCOMPARE(removed.count(), 1);
        // The signal carries the window's own record, not a copy, so the addresses are compared.
        QCOMPARE(removed.at(0).at(0).value<const TrackInfo *>(), listed(QStringLiteral("Beta - Second Song")).data());
        // The window's answer: the list refilled without it.
        const TrackPtr gone = listed(QStringLiteral("Beta - Second Song"));
        // Taken out of the window's list first, because the page refills from what is left there.
        // `gone` keeps the record alive, so its ID can still be read on the next line.
        m_window->trackWishes.remove(gone->trackID());
        page->removeTrack(gone->uniqueID());
        QCOMPARE(rowTexts(page->listView()), QStringList{"Alpha - First Song"});
    }

    // The click is on Beta in each row. Check marks win over the click: in the last row only Alpha
    // is checked, and only Alpha is sent. The clicked track counts when nothing is checked.
    void addToPlaylist_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("asVideo");
        QTest::newRow("two checked") << "Add to playlist" << QStringList{"Alpha - First Song", "Beta - Second Song"}
                                     << QStringList{"Alpha - First Song", "Beta - Second Song"} << false;
        QTest::newRow("none checked: the clicked one") << "Add to playlist" << QStringList{}
                                                       << QStringList{"Beta - Second Song"} << false;
        QTest::newRow("as video") << "Add to playlist as video" << QStringList{"Alpha - First Song"}
                                  << QStringList{"Alpha - First Song"} << true;
    }

    void addToPlaylist()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, expected);
        QFETCH(bool, asVideo);
        auto page = audioPage();
        for (const QString &name : checked)
            listed(name)->setChecked(true);
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({entry});
        page->showContextMenu(page->listView()->trackAt(1));
        // One call with all the names together, not one call for each track.
        QCOMPARE(m_window->calls(QStringLiteral("showInTrackPanel")),
                 (QList<QVariantList>{{expected, 0, asVideo}}));
        // New records, not the bookmarks themselves; no check marks left.
        for (const auto &record : m_window->lastTrackPanelTracks)
            QVERIFY(!m_window->trackWishes.values().contains(record));
        // checkedTracks() fills the list it is given. It must stay empty, since sending the tracks
        // also takes their marks away.
        QList<BASS::TrackInfo *> stillChecked;
        page->listView()->checkedTracks(stillChecked);
        QVERIFY(stillChecked.isEmpty());
    }

    void activationPlaysUnlessCtrlIsHeld()
    {
        auto page = audioPage();
        const QModelIndex first = page->listView()->model()->index(0, 0);
        {
            // Ctrl counts as held until the end of this block, so the same signal is sent once
            // with it and once without.
            QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
            emit page->listView()->activated(first);
        }
        emit page->listView()->activated(first);
        // Only the second activation played.
        QCOMPARE(m_window->calls(QStringLiteral("playOnDemand")),
                 (QList<QVariantList>{{"Alpha - First Song", 0}}));
    }

    void coverIsFetchedOnceAndKept()
    {
        const QString url = m_http->baseUrl() + QStringLiteral("/covers/alpha.png");
        const TrackPtr song = bookmark(QStringLiteral("Alpha - First Song"), url);
        const TrackPtr plain = bookmark(QStringLiteral("Beta - Second Song"));
        m_window->trackWishes.insert(song->trackID(), song);
        m_window->trackWishes.insert(plain->trackID(), plain);
        TreeWishListAudioFrame page;
        page.setTracks(m_window->trackWishes);
        QT_EXT::LabelEx *label = page.imageLabel();
        QVERIFY(label);
        // The spy is in place before the selection starts the fetch, so the end of the fetch
        // cannot be missed.
        QSignalSpy finished(label, &QT_EXT::LabelEx::signal_setImageFinished);
        page.slot_trackSelected(song.data());
        QVERIFY(finished.wait(5000));
        // The picture is kept in the record itself, which the test shares with the window's list.
        QVERIFY(!song->isCoverArtEmpty());
        QCOMPARE(m_http->requestCount("/covers/alpha.png"), 1);
        // A track without a picture location leaves the picture shown.
        page.slot_trackSelected(plain.data());
        QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
        // Selected again: from the record, no second fetch.
        label->clear();
        page.slot_trackSelected(song.data());
        // Checked without waiting: a picture already in the record is shown within the call.
        QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(m_http->requestCount("/covers/alpha.png"), 1);
    }

    // The picture frame is never an empty black box: it says there is no
    // picture yet, and one that does not come says from where and why.
    void pictureFrameSaysWhatItLacks()
    {
        // Nothing answers at this address, so the fetch has to fail.
        const QString url = QStringLiteral("http://127.0.0.1:%1/gone.png").arg(TestSupport::FakeIcyServer::refusedPort());
        const TrackPtr song = bookmark(QStringLiteral("Alpha - First Song"), url);
        m_window->trackWishes.insert(song->trackID(), song);
        TreeWishListAudioFrame page;
        page.setTracks(m_window->trackWishes);
        QT_EXT::LabelEx *label = page.imageLabel();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("No picture"));
        QSignalSpy finished(label, &QT_EXT::LabelEx::signal_setImageFinished);
        page.slot_trackSelected(song.data());
        // The finished signal also comes for a fetch that failed, which makes it fit to wait for
        // here.
        QVERIFY(finished.wait(5000));
        // The message names the host without port or path. What follows the colon is the reason
        // and can differ between systems, so only the beginning is compared.
        QVERIFY2(label->text().startsWith(QStringLiteral("The picture could not be fetched from 127.0.0.1: ")),
                 qPrintable(label->text()));
    }

    void pictureAfterRemovalIsNotKept()
    {
        const QString url = QStringLiteral("http://127.0.0.1:9/late.png");
        const TrackPtr song = bookmark(QStringLiteral("Alpha - First Song"), url);
        m_window->trackWishes.insert(song->trackID(), song);
        TreeWishListAudioFrame page;
        page.setTracks(m_window->trackWishes);
        page.slot_trackSelected(song.data());
        // No event has been processed since the selection, so the fetch is still open and its
        // outcome cannot get in the way.
        QCOMPARE(page.pendingPictures(), 1);
        m_window->trackWishes.clear();
        page.removeTrack(song->uniqueID());
        // The picture arrives for the removed track.
        QPixmap picture(10, 10);
        picture.fill(Qt::red);
        // The label is given a picture and the slot is called by hand with the pending address.
        // There is thus a picture that could be kept, and only the removal keeps it out of the
        // record.
        page.imageLabel()->setPixmap(picture);
        page.slot_setImageFinished(url);
        QVERIFY(song->isCoverArtEmpty());
    }

    void propertiesSendTheEditedCopy()
    {
        auto page = audioPage();
        const TrackPtr alpha = listed(QStringLiteral("Alpha - First Song"));
        QSignalSpy updated(page.get(), &TreeWishListAudioFrame::signal_updateWishList);
        QString seenName;
        bool coverShown = false;
        // Reads the name while the signal is being delivered. The spy keeps just the pointer, and
        // the edited copy need not live longer than the signal.
        connect(page.get(), &TreeWishListAudioFrame::signal_updateWishList, this,
                [&](const TrackInfo *t) { seenName = t ? t->name() : QString(); });
        whenDialogShows([&](TrackPropertiesDlg *dialog) {
            // isVisibleTo() tells whether the button is hidden within the dialog, whatever the
            // state of the dialog's own window.
            coverShown = dialog->searchButton()->isVisibleTo(dialog);
            // The dialog edits artist and title apart. Only the title changes here, so "Alpha -
            // First Song" becomes "Alpha - Renamed Song".
            dialog->titleEdit()->setText(QStringLiteral("Renamed Song"));
            clickOk(dialog);
        });
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Properties...")});
        page->showContextMenu(alpha.data());
        QVERIFY(coverShown);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(seenName, QStringLiteral("Alpha - Renamed Song"));
        // The pointer is compared and not followed, as the copy may be gone by now.
        QVERIFY(updated.at(0).at(0).value<const TrackInfo *>() != alpha.data());
        // The page leaves the bookmark as it was. Taking over the edit is up to the receiver of
        // the signal.
        QCOMPARE(alpha->name(), QStringLiteral("Alpha - First Song"));
    }

    void videoPageCommands()
    {
        // The IDs run against the titles: v1 is "Zed" and v2 is "Ann". Rows sorted by title
        // therefore cannot be mistaken for rows in key order.
        m_window->videoWishes.insert(QStringLiteral("v1"), videoRecord(QStringLiteral("v1"), QStringLiteral("Zed - Clip")));
        m_window->videoWishes.insert(QStringLiteral("v2"), videoRecord(QStringLiteral("v2"), QStringLiteral("Ann - Live")));
        TreeWishListVideoFrame page;
        page.setVideos(m_window->videoWishes);
        QCOMPARE(rowTexts(page.videoListView()), (QStringList{"Ann - Live", "Zed - Clip"}));
        Video *zed = page.videoListView()->videoAt(1);

        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Artist tracks")});
        page.showVideoContextMenu(zed);
        // Unlike the audio menu there is no "Add to playlist as video", since plain "Add to
        // playlist" already sends the entry as a video.
        QCOMPARE(TestSupport::menuTexts(picks.last().entries),
                 (QStringList{"Play", "Add to playlist", "-", "Artist tracks", "-", "Google", "Youtube", "-",
                              "Remove from bookmarks", "-", "Properties..."}));
        // "Artist tracks" plays the video on this page.
        QCOMPARE(m_window->calls(QStringLiteral("playYouTubeUrl")), (QList<QVariantList>{{"v1", 2}}));

        // Add to playlist, nothing checked: the clicked video alone, as a video
        // with its id.
        picks.pick({QStringLiteral("Add to playlist")});
        page.showVideoContextMenu(zed);
        QCOMPARE(m_window->calls(QStringLiteral("showInTrackPanel")),
                 (QList<QVariantList>{{QStringList{"Zed - Clip"}, 0, true}}));
        const TrackPtr record = m_window->lastTrackPanelTracks.values().first();
        QVERIFY(record->isVideo());
        QCOMPARE(record->videoID(), QStringLiteral("v1"));

        // Removing: the window's answer refills at once.
        QSignalSpy removed(&page, qOverload<const Video *>(&TreeWishListVideoFrame::signal_removeFromWishList));
        picks.pick({QStringLiteral("Remove from bookmarks")});
        page.showVideoContextMenu(zed);
        QCOMPARE(removed.count(), 1);
        // The window's list lets go of the record here, so `zed` is not used any more. The page is
        // told by ID.
        m_window->videoWishes.remove(QStringLiteral("v1"));
        page.removeVideo(QStringLiteral("v1"));
        QCOMPARE(rowTexts(page.videoListView()), QStringList{"Ann - Live"});
    }

    void videoRetitledThroughProperties()
    {
        m_window->videoWishes.insert(QStringLiteral("v1"), videoRecord(QStringLiteral("v1"), QStringLiteral("Zed - Clip")));
        m_window->videoWishes.insert(QStringLiteral("v2"), videoRecord(QStringLiteral("v2"), QStringLiteral("Bob - Live")));
        TreeWishListVideoFrame page;
        page.setVideos(m_window->videoWishes);
        // The signal name exists for tracks and for videos, and qOverload picks the video one.
        QSignalSpy updated(&page, qOverload<const Video *>(&TreeWishListVideoFrame::signal_updateWishList));
        QSignalSpy added(&page, qOverload<const Video *>(&TreeWishListVideoFrame::signal_addToWishList));
        // Starts as true, so the check below also fails if the dialog never came up.
        bool coverShown = true;
        whenDialogShows([&](TrackPropertiesDlg *dialog) {
            coverShown = dialog->searchButton()->isVisibleTo(dialog) || dialog->coverFlow()->isVisibleTo(dialog);
            dialog->artistEdit()->setText(QStringLiteral("Abe"));
            clickOk(dialog);
        });
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Properties...")});
        // Row 1 is "Zed - Clip", because "Bob - Live" sorts before it.
        page.showVideoContextMenu(page.videoListView()->videoAt(1));
        QVERIFY(!coverShown);
        QCOMPARE(m_window->calls(QStringLiteral("storeVideoTitle")), (QList<QVariantList>{{"v1", "Abe - Clip"}}));
        // The record in the window's list is changed itself, unlike on the audio page, where an
        // edited copy is sent out. With the new artist the row moves from second place to first.
        QCOMPARE(m_window->videoWishes.value(QStringLiteral("v1"))->title(), QStringLiteral("Abe - Clip"));
        // New text and place, and no wish-list signal.
        QCOMPARE(rowTexts(page.videoListView()), (QStringList{"Abe - Clip", "Bob - Live"}));
        QCOMPARE(updated.count() + added.count(), 0);
    }

    void thumbnailFetchedOnce()
    {
        const QString url = m_http->baseUrl() + QStringLiteral("/thumbs/v1.png");
        m_window->videoWishes.insert(QStringLiteral("v1"), videoRecord(QStringLiteral("v1"), QStringLiteral("Clip"), url));
        TreeWishListVideoFrame page;
        page.setVideos(m_window->videoWishes);
        Video *clip = page.videoListView()->videoAt(0);
        QSignalSpy finished(page.imageLabel(), &QT_EXT::LabelEx::signal_setImageFinished);
        page.slot_videoSelected(clip);
        QVERIFY(finished.wait(5000));
        // The thumbnail now sits in the record, and the second selection below shows it from there
        // without a request.
        QVERIFY(!clip->hasNoThumbnail());
        QCOMPARE(page.imageLabel()->toolTip(), QStringLiteral("Clip"));
        page.imageLabel()->clear();
        page.slot_videoSelected(clip);
        QVERIFY(!page.imageLabel()->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(m_http->requestCount("/thumbs/v1.png"), 1);
    }

    void panelBarAndSignals()
    {
        TreeWishListFrame panel;
        QCOMPARE(panel.headerText(), QStringLiteral("Bookmarks"));
        QCOMPARE(panel.objectName(), QStringLiteral("TreeWishListFrame"));
        // The bold button marks the page that is shown. A fresh panel starts on the audio page.
        QVERIFY(panel.audioButton()->font().bold());
        QVERIFY(!panel.videoButton()->font().bold());
        QTest::mouseClick(panel.videoButton(), Qt::LeftButton);
        QCOMPARE(panel.pages()->currentIndex(), 1);
        QVERIFY(panel.videoButton()->font().bold());
        QVERIFY(!panel.audioButton()->font().bold());

        // Options: its entries in order.
        QT_EXT::ScopedMenuPicks picks;
        QTest::mouseClick(panel.optionsButton(), Qt::LeftButton);
        // "Check all " ends with a space, which has to be kept when the entry is compared or
        // picked by its text.
        QCOMPARE(TestSupport::menuTexts(picks.last().entries),
                 (QStringList{"Check all ", "Add checked to playlist", "-", "Import...", "Export..."}));

        // The pages' requests come out of the panel.
        QSignalSpy trackRemoved(&panel, qOverload<const TrackInfo *>(&TreeWishListFrame::signal_removeFromWishList));
        QSignalSpy videoAdded(&panel, qOverload<const Video *>(&TreeWishListFrame::signal_addToWishList));
        const TrackPtr t = bookmark(QStringLiteral("A - B"));
        // Emitted on the page and expected from the panel: the panel passes its pages' signals on,
        // with the same pointer.
        emit panel.audioPage()->signal_removeFromWishList(t.data());
        const QSharedPointer<Video> v = videoRecord(QStringLiteral("v"), QStringLiteral("V"));
        emit panel.videoPage()->signal_addToWishList(v.data());
        QCOMPARE(trackRemoved.count(), 1);
        QCOMPARE(trackRemoved.at(0).at(0).value<const TrackInfo *>(), t.data());
        QCOMPARE(videoAdded.count(), 1);

        // Even two empty lists count as loaded, so an empty result can be told from one not yet
        // set.
        panel.loadWishLists({}, {});
        QVERIFY(panel.isLoaded());
    }

    void importAndExport_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("title");
        QTest::newRow("import, closed") << "Import..." << false << true << "Import";
        // With Ctrl held the same entry opens the dialog for a download, which the window title
        // shows.
        QTest::newRow("import with ctrl: download") << "Import..." << true << true << "Download";
        QTest::newRow("import cancelled") << "Import..." << false << false << "Import";
        QTest::newRow("export") << "Export..." << false << true << "Export";
    }

    void importAndExport()
    {
        QFETCH(QString, entry);
        QFETCH(bool, ctrl);
        QFETCH(bool, accept);
        QFETCH(QString, title);
        TreeWishListFrame panel;
        QString shownTitle;
        whenDialogShows<BackupDlg>([&](BackupDlg *dialog) {
            shownTitle = dialog->windowTitle();
            // slot_Close() is the accepted way out of this dialog, reject() the cancelled one.
            if (accept)
                dialog->slot_Close();
            else
                dialog->reject();
        });
        {
            // Ctrl has to stay held for the whole click, because the menu and the dialog both run
            // inside it. mouseClick() returns after the dialog has closed.
            QT_EXT::ScopedKeyboardModifiers keys(ctrl ? Qt::ControlModifier : Qt::NoModifier);
            QT_EXT::ScopedMenuPicks picks;
            picks.pick({entry});
            QTest::mouseClick(panel.optionsButton(), Qt::LeftButton);
        }
        QCOMPARE(shownTitle, title);
        // Only an accepted import reloads and offers the restart.
        const bool reloads = accept && entry == QLatin1String("Import...");
        // The download started with Ctrl counts as an import here: it goes by the entry picked,
        // not by the dialog's title.
        QCOMPARE(m_window->count(QStringLiteral("refreshCurrentPanel")), reloads ? 1 : 0);
        const QList<QVariantList> restart = reloads ? QList<QVariantList>{{false, false}} : QList<QVariantList>();
        QCOMPARE(m_window->calls(QStringLiteral("promptRestart")), restart);
    }

    void checkAllAndAddChecked()
    {
        const TrackPtr one = bookmark(QStringLiteral("Same - Name"));
        const TrackPtr two = bookmark(QStringLiteral("Same - Name"));
        // The list is keyed by track ID, so a second ID makes sure that both bookmarks of this
        // name stay in it.
        two->setTrackID(QStringLiteral("other-id"));
        const TrackPtr three = bookmark(QStringLiteral("Third - Song"));
        for (const TrackPtr &t : {one, two, three})
            m_window->trackWishes.insert(t->trackID(), t);
        const QSharedPointer<Video> v1 = videoRecord(QStringLiteral("v1"), QStringLiteral("Clip - One"));
        m_window->videoWishes.insert(QStringLiteral("v1"), v1);
        TreeWishListFrame panel;
        panel.loadWishLists(m_window->trackWishes, m_window->videoWishes);

        // Nothing checked: the playlist is still shown, with nothing.
        panel.addCheckedAction()->trigger();
        QCOMPARE(m_window->calls(QStringLiteral("showInTrackPanel")).last(), (QVariantList{QStringList{}, 0, false}));

        // Check all: every track; two checked tracks of one name reach the
        // playlist once; then no marks left.
        panel.checkAllAction()->trigger();
        // Both tracks of the same name are marked, so it is the step to the playlist that drops
        // the double name.
        QVERIFY(one->isChecked() && two->isChecked() && three->isChecked());
        panel.addCheckedAction()->trigger();
        QCOMPARE(m_window->calls(QStringLiteral("showInTrackPanel")).last(),
                 (QVariantList{QStringList{"Same - Name", "Third - Song"}, 0, false}));
        QVERIFY(!one->isChecked() && !three->isChecked());

        // The state is shared: the next "Check all " on the video page unchecks.
        v1->setChecked(true);
        panel.slot_buttonVideoClicked();
        // The first "Check all " on the audio page left the shared state at checked, so this one
        // unchecks, even though it is the first on the video page. The next one checks again.
        panel.checkAllAction()->trigger();
        QVERIFY(!v1->isChecked());
        panel.checkAllAction()->trigger();
        QVERIFY(v1->isChecked());
        panel.addCheckedAction()->trigger();
        // On the video page the same action sends the entries as videos, so the last argument is
        // true.
        QCOMPARE(m_window->calls(QStringLiteral("showInTrackPanel")).last(),
                 (QVariantList{QStringList{"Clip - One"}, 0, true}));
        const TrackPtr record = m_window->lastTrackPanelTracks.values().first();
        QCOMPARE(record->videoID(), QStringLiteral("v1"));
        // The record carries the video's ID but is not marked as a video. The video page's own
        // "Add to playlist" differs in this: its record is marked.
        QVERIFY(!record->isVideo());
        QVERIFY(!v1->isChecked());
    }
};

// Makes the QApplication and runs the tests. The moc file follows because the Q_OBJECT class is
// declared in this source file.
QTEST_MAIN(TestWishListPages)
#include "tst_wishlistpages.moc"
