/*
 * Lists bookmarked tracks or videos and reports what the user does with a row as signals. Each
 * fill builds a new model, fills it, and hands it to replaceModel before the member pointer is
 * updated. The base class wires activation, the play action and the resting selection once, and
 * ends in the virtual itemActivated and itemSelected; the video view overrides these to send its
 * own signals. Lookups scan the rows and give empty results when there is no model yet.
 */
#include "wishlist/treewishlistview.h"

#include "settings/video.h"
#include "settings/themestylesheet.h"
#include "wishlist/wishlistmodel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QItemSelectionModel>

namespace {
constexpr int kPlayIconX = 20;
}

TreeWishListView::TreeWishListView(QWidget *parent, bool showPlayIcon)
    : AppListView(parent)
{
    // Registers the icons explicitly, as Qt needs when resources are linked in from a static
    // library.
    Q_INIT_RESOURCE(wishlist_icons);
    applyStyleSheet(this);
    connect(this, &QAbstractItemView::activated, this, &TreeWishListView::slot_Activated);
    // The action is created even without the hover icon, so playAction() is never null.
    m_playAction = new QAction(this);
    connect(m_playAction, &QAction::triggered, this, &TreeWishListView::slot_Play);
    if (showPlayIcon)
        addIconMenuAction(m_playAction, QStringLiteral(":/Vantrelo/Resources/playing.ico"), kPlayIconX);
}

TreeWishListView::~TreeWishListView()
{
    // The models have no parent: the view owns the one it shows.
    delete m_trackModel;
}

// Call this while the member still points to the old model, then store the new one at once,
// because the old model may be deleted on return. A track model is recognised by m_trackModel, a
// video model by having no parent. A model with another owner is left alone.
void TreeWishListView::replaceModel(QAbstractItemModel *model)
{
    QAbstractItemModel *oldModel = this->model();
    QItemSelectionModel *oldSelection = selectionModel();
    setModel(model);
    // setModel makes a new selection model but does not delete the previous one, which would
    // otherwise stay until its parent dies.
    if (oldSelection && oldSelection != selectionModel())
        delete oldSelection;
    if (oldModel && oldModel != model && (oldModel == m_trackModel || oldModel->parent() == nullptr))
        delete oldModel;
}

void TreeWishListView::setTracks(const TrackHash &tracks, bool sort)
{
    // The model copies the view's font as it is at this fill and derives the italics of played
    // tracks from it.
    auto *model = new WishListModel(nullptr, font());
    model->setTracks(tracks, sort);
    replaceModel(model);
    m_trackModel = model;
}

void TreeWishListView::setTracks(const TrackList &tracks, bool sort)
{
    auto *model = new WishListModel(nullptr, font());
    model->setTracks(tracks, sort);
    replaceModel(model);
    m_trackModel = model;
}

bool TreeWishListView::isEmpty() const
{
    return !m_trackModel || m_trackModel->rowCount() == 0;
}

TrackInfo *TreeWishListView::trackAt(int row) const
{
    return m_trackModel ? m_trackModel->trackAt(row) : nullptr;
}

QSharedPointer<TrackInfo> TreeWishListView::trackById(const QString &trackId) const
{
    if (!m_trackModel || trackId.isEmpty())
        return {};
    for (int row = 0; row < m_trackModel->rowCount(); ++row) {
        QSharedPointer<TrackInfo> track = m_trackModel->sharedTrackAt(row);
        if (track && track->trackID() == trackId)
            return track;
    }
    return {};
}

// Compares addresses, not ids, so a copy of a listed track is not found; trackById and
// indexOfTrack match by id. The pointer passed in is compared and not read.
QSharedPointer<TrackInfo> TreeWishListView::sharedTrack(const TrackInfo *track) const
{
    if (!m_trackModel || !track)
        return {};
    for (int row = 0; row < m_trackModel->rowCount(); ++row) {
        if (m_trackModel->trackAt(row) == track)
            return m_trackModel->sharedTrackAt(row);
    }
    return {};
}

QModelIndex TreeWishListView::indexOfTrack(const TrackInfo *track) const
{
    return m_trackModel ? m_trackModel->indexOfTrack(track) : QModelIndex();
}

void TreeWishListView::refresh()
{
    if (m_trackModel)
        m_trackModel->refresh();
}

void TreeWishListView::setAllChecked(bool checked)
{
    if (m_trackModel)
        m_trackModel->setAllChecked(checked);
}

void TreeWishListView::uncheckAll()
{
    if (m_trackModel)
        m_trackModel->uncheckAll();
}

// Appends to the list given without clearing it; the pointers stay owned by the shared records.
void TreeWishListView::tracks(QList<TrackInfo *> &out) const
{
    if (m_trackModel)
        m_trackModel->tracks(out);
}

void TreeWishListView::checkedTracks(QList<TrackInfo *> &out) const
{
    if (m_trackModel)
        m_trackModel->checkedTracks(out);
}

// An invalid index has row -1, for which trackAt gives null, so receivers must be ready for a null
// track.
void TreeWishListView::itemSelected(const QModelIndex &index)
{
    emit signal_trackSelected(trackAt(index.row()));
}

void TreeWishListView::itemActivated(const QModelIndex &index)
{
    emit signal_trackActivated(trackAt(index.row()));
}

void TreeWishListView::slot_Play()
{
    itemActivated(iconMenuIndex());
}

void TreeWishListView::slot_Activated(const QModelIndex &index)
{
    itemActivated(index);
}

void TreeWishListView::onSelectionTimeout(const QModelIndex &index)
{
    itemSelected(index);
}

// A request over empty space is still signalled, with a null track.
void TreeWishListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    emit signal_trackContextMenu(index.isValid() ? trackAt(index.row()) : nullptr);
}

// ---- videos -----------------------------------------------------------------

TreeWishListVideoView::TreeWishListVideoView(QWidget *parent, bool showPlayIcon)
    : TreeWishListView(parent, showPlayIcon)
{
}

// The base destructor runs next and finds m_trackModel null, so deleting it there does nothing.
TreeWishListVideoView::~TreeWishListVideoView()
{
    delete m_videoModel;
}

void TreeWishListVideoView::setVideos(const WishListVideoMap &videos)
{
    // The model reads the map during construction and keeps the shared pointers, not the map's
    // address, so a temporary map will do.
    auto *model = new WishListVideosModel(nullptr, font(), &videos);
    replaceModel(model);
    m_videoModel = model;
}

// Hides the base function instead of overriding it, as do setAllChecked and uncheckAll here.
// Called through a TreeWishListView pointer, the base version runs and finds no track model, so it
// reports an empty list.
bool TreeWishListVideoView::isEmpty() const
{
    return !m_videoModel || m_videoModel->rowCount() == 0;
}

Video *TreeWishListVideoView::videoAt(int row) const
{
    return m_videoModel ? m_videoModel->videoAt(row) : nullptr;
}

// Matches by address and returns the shared pointer, so a caller can hold the record beyond the
// next refill. Use videoById when just the id is known.
QSharedPointer<Video> TreeWishListVideoView::sharedVideo(const Video *video) const
{
    if (!m_videoModel || !video)
        return {};
    for (int row = 0; row < m_videoModel->rowCount(); ++row) {
        if (m_videoModel->videoAt(row) == video)
            return m_videoModel->sharedVideoAt(row);
    }
    return {};
}

QSharedPointer<Video> TreeWishListVideoView::videoById(const QString &videoId) const
{
    if (!m_videoModel || videoId.isEmpty())
        return {};
    for (int row = 0; row < m_videoModel->rowCount(); ++row) {
        QSharedPointer<Video> video = m_videoModel->sharedVideoAt(row);
        if (video && video->videoId() == videoId)
            return video;
    }
    return {};
}

void TreeWishListVideoView::setAllChecked(bool checked)
{
    if (m_videoModel)
        m_videoModel->setAllChecked(checked);
}

void TreeWishListVideoView::uncheckAll()
{
    if (m_videoModel)
        m_videoModel->uncheckAll();
}

void TreeWishListVideoView::videos(QList<Video *> &out) const
{
    if (m_videoModel)
        m_videoModel->videos(out);
}

void TreeWishListVideoView::checkedVideos(QList<Video *> &out) const
{
    if (m_videoModel)
        m_videoModel->checkedVideos(out);
}

void TreeWishListVideoView::itemSelected(const QModelIndex &index)
{
    emit signal_videoSelected(videoAt(index.row()));
}

void TreeWishListVideoView::itemActivated(const QModelIndex &index)
{
    emit signal_videoActivated(videoAt(index.row()));
}

// Unlike the base, sends nothing when there is no current row or its record is null.
void TreeWishListVideoView::contextMenuEvent(QContextMenuEvent *event)
{
    Q_UNUSED(event)
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return;
    if (Video *video = videoAt(index.row()))
        emit signal_videoContextMenu(video);
}
