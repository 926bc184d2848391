/*
 * Shows the window's bookmarked videos in a list with a thumbnail below, and runs menu actions on
 * the chosen one. The window's map is the source: add, remove and update calls ignore their
 * argument and refill the list from it. Activation and the context menu set m_currentVideo, which
 * runAction takes and clears, so a target has to be set before each action. A selection asks the
 * label for the picture, and the finished signal stores it in the video's record for later
 * selections. initPanel builds the widgets all this works on.
 */
#include "wishlist/treewishlistvideoframe.h"

#include "browser/treeimageframe.h"
#include "core/mainwindowapi.h"
#include "environment.h"
#include "labelex.h"
#include "menurunner.h"
#include "settings/video.h"
#include "settings/appsettings.h"
#include "dialogs/trackpropertiesdlg.h"
#include "settings/themestylesheet.h"
#include "wishlist/treewishlistview.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QPixmap>

namespace {
constexpr int kVideoPictureWidth = 210;
constexpr int kVideoPictureHeight = 150;
} // namespace

TreeWishListVideoFrame::TreeWishListVideoFrame(QWidget *parent)
    : TreeWishListAudioFrame(parent)
{
    setHeaderText(tr("Video"));
}

void TreeWishListVideoFrame::initPanel()
{
    // A second run would build and connect another list and picture frame. setVideos relies on
    // this guard, since it calls initPanel at every fill.
    if (isInitialized())
        return;
    m_videoList = new TreeWishListVideoView(this, true);
    connect(m_videoList, &TreeWishListVideoView::signal_videoActivated, this,
            &TreeWishListVideoFrame::slot_videoActivated);
    connect(m_videoList, &TreeWishListVideoView::signal_videoContextMenu, this,
            &TreeWishListVideoFrame::slot_videoContextMenu);
    connect(m_videoList, &TreeWishListVideoView::signal_videoSelected, this,
            &TreeWishListVideoFrame::slot_videoSelected);

    auto *frame = new TreeImageFrame(this);
    m_imageFrame = frame;
    if (QT_EXT::LabelEx *label = frame->imageWidget()) {
        connect(label, &QT_EXT::LabelEx::signal_setImageFinished, this, &TreeWishListVideoFrame::slot_setImageFinished);
        connect(label, &QT_EXT::LabelEx::signal_mouseButtonLeft, this,
                &TreeWishListVideoFrame::slot_labelMouseButtonLeft);
        applyStyleSheet(label);
        label->setAlignment(Qt::AlignCenter);
        label->setScaledContents(true);
    }
    frame->setImageWidth(kVideoPictureWidth);
    setBottomWidget(frame, kVideoPictureHeight);
    if (QT_EXT::LabelEx *label = frame->imageWidget()) {
        // Without an application font in the settings the label keeps the font it has.
        QFont appFont;
        if (AppSettings::instance().GetAppFont(appFont))
            label->setFont(appFont);
    }
    setMainWidget(m_videoList);
    setInitialized(true);
    // Thumbnails are kept with the audio pictures, and the other way round.
    if (QT_EXT::LabelEx *label = imageLabel()) {
        const QString folder = AppSettings::instance().GetAudioLogoFolder();
        QDir().mkpath(folder);
        label->setCacheFolder(folder);
    }
    // Names TreeBaseFrame to pass over the audio page's initPanel, because this page has built its
    // own list and picture frame above.
    TreeBaseFrame::initPanel();
}

// ---- the window's calls -------------------------------------------------------

void TreeWishListVideoFrame::refillVideos()
{
    if (!m_videoList)
        return;
    // With no window the list is filled from an empty map, which clears it instead of leaving old
    // rows on show.
    MainWindowApi *window = mainWindowApi();
    m_videoList->setVideos(window ? window->videoWishList() : WishListVideoMap());
}

void TreeWishListVideoFrame::addVideo(const Video *video)
{
    Q_UNUSED(video)
    refillVideos();
}

// Forgets the address-to-id pairs so that none leads to the removed id. Pictures already stored
// stay in their Video records, but the next selection of a video goes through setImage again,
// because slot_videoSelected looks for the pair first.
void TreeWishListVideoFrame::removeVideo(const QString &videoId)
{
    Q_UNUSED(videoId)
    m_thumbnailMap.clear();
    refillVideos();
}

void TreeWishListVideoFrame::updateVideo(const Video *video)
{
    Q_UNUSED(video)
    m_thumbnailMap.clear();
    refillVideos();
}

void TreeWishListVideoFrame::setVideos(const WishListVideoMap &videos)
{
    initPanel();
    if (m_videoList)
        m_videoList->setVideos(videos);
    m_thumbnailMap.clear();
}

// ---- menu and actions -----------------------------------------------------------

void TreeWishListVideoFrame::showVideoContextMenu(const Video *video)
{
    if (!video || !m_videoList)
        return;
    // Trades the raw pointer for the list's shared one, which keeps the record alive while the
    // menu is open. It is set before the menu is shown because runAction reads it; a video the
    // list doesn't hold gets no menu.
    m_currentVideo = m_videoList->sharedVideo(video);
    if (!m_currentVideo)
        return;
    QMenu *menu = buildMenu({ActionBookmark, ActionAddToPlaylistAsVideo});
    QT_EXT::execMenu(menu, QCursor::pos());
    menu->deleteLater();
}

void TreeWishListVideoFrame::runAction(int code)
{
    // Held for the whole action: the dialog runs modally and the list may be
    // refilled meanwhile.
    const QSharedPointer<Video> video = m_currentVideo;
    // One target serves one action: a further call without a new target returns just below.
    m_currentVideo.reset();
    if (!video)
        return;
    MainWindowApi *window = mainWindowApi();
    switch (code) {
    case ActionGoogle:
        if (window)
            window->searchGoogle(video->title(), true);
        break;
    case ActionBookmark:
        emit signal_addToWishList(video.data());
        break;
    case ActionRemove:
        emit signal_removeFromWishList(video.data());
        break;
    case ActionProperties: {
        TrackPropertiesDlg dialog(this, false);
        TrackInfo named;
        named.setName(video->title(), true);
        dialog.setTrack(named);
        if (dialog.exec() != QDialog::Accepted)
            break;
        // The new title goes into a copy first. The window's record is then looked up by video id,
        // so a video removed while the dialog was open is not put back. Assigning through the
        // shared pointer changes the record itself, not just the map fetched here.
        Video retitled(*video);
        retitled.setTitle(dialog.trackInfo().name());
        if (window) {
            const WishListVideoMap kept = window->videoWishList();
            if (const QSharedPointer<Video> record = kept.value(retitled.videoId())) {
                *record = retitled;
                window->storeVideoTitle(retitled);
            }
        }
        updateVideo(&retitled);
        break;
    }
    case ActionAddToPlaylist:
    case ActionAddToPlaylistAsVideo: {
        TrackHash records;
        // Builds a playlist entry from a video. The video id is set for ActionAddToPlaylist alone;
        // the other code passes on just the title, marked as a video.
        auto recordFor = [code](const Video &entry) {
            QSharedPointer<TrackInfo> record(new TrackInfo);
            record->setVideo(true);
            if (code == ActionAddToPlaylist)
                record->setVideoID(entry.videoId());
            record->setName(entry.title(), true);
            return record;
        };
        QList<Video *> checked;
        if (m_videoList)
            m_videoList->checkedVideos(checked);
        // Checked rows take precedence over the target: with three checked, those three are sent,
        // and the target is among them only if checked too. With none checked, the target alone is
        // sent. Records with equal track ids collapse into one, as they are keyed by it.
        for (Video *entry : qAsConst(checked)) {
            const QSharedPointer<TrackInfo> record = recordFor(*entry);
            records.insert(record->trackID(), record);
        }
        if (m_videoList && !checked.isEmpty())
            m_videoList->uncheckAll();
        if (checked.isEmpty()) {
            const QSharedPointer<TrackInfo> record = recordFor(*video);
            records.insert(record->trackID(), record);
        }
        if (window)
            window->showInTrackPanel(records, 0, true);
        if (m_videoList)
            m_videoList->uncheckAll();
        break;
    }
    case ActionYoutube:
    case ActionArtistTracks:
    case ActionPlay:
        if (window)
            window->playYouTubeUrl(video->videoId(), 2);
        break;
    default:
        break;
    }
}

// ---- the list's and the picture's signals -------------------------------------------

void TreeWishListVideoFrame::slot_videoActivated(const Video *video)
{
    // Activation with Ctrl held does not start playback.
    if (QT_EXT::keyboardModifiers() & Qt::ControlModifier)
        return;
    if (!m_videoList)
        return;
    m_currentVideo = m_videoList->sharedVideo(video);
    runAction(ActionPlay);
}

void TreeWishListVideoFrame::slot_videoContextMenu(const Video *video)
{
    showVideoContextMenu(video);
}

void TreeWishListVideoFrame::slot_videoSelected(const Video *video)
{
    QT_EXT::LabelEx *label = imageLabel();
    if (!label || !video)
        return;
    const QString key = video->thumbnailUrl();
    label->setToolTip(video->title());
    // The stored picture is used when the address is known, its video is still listed and the
    // record has a thumbnail. Failing one of these, the label is asked to load the address.
    if (m_thumbnailMap.contains(key) && m_videoList) {
        const QSharedPointer<Video> shown = m_videoList->videoById(m_thumbnailMap.value(key));
        if (shown && !shown->hasNoThumbnail()) {
            QPixmap picture;
            shown->loadThumbnail(picture);
            label->setPixmap(picture);
            return;
        }
    }
    // The pair is entered before the load starts, because slot_setImageFinished ignores addresses
    // it can't find here.
    m_thumbnailMap.insert(key, video->videoId());
    label->setImage(key);
}

void TreeWishListVideoFrame::slot_setImageFinished(QString url)
{
    QT_EXT::LabelEx *label = imageLabel();
    if (!label || !m_videoList || !m_thumbnailMap.contains(url))
        return;
    // A failed load leaves no picture to store, so the next selection tries again.
    const QPixmap *picture = label->pixmap();
    if (!picture || picture->isNull())
        return;
    if (const QSharedPointer<Video> video = m_videoList->videoById(m_thumbnailMap.value(url)))
        video->storeThumbnail(*picture);
}

// Opens the menu for the list's current row. With no current row the row number is -1, videoAt
// gives null and no menu appears.
void TreeWishListVideoFrame::slot_labelMouseButtonLeft(QWidget *widget, QPoint pos)
{
    Q_UNUSED(widget) Q_UNUSED(pos)
    if (m_videoList)
        showVideoContextMenu(m_videoList->videoAt(m_videoList->currentIndex().row()));
}
