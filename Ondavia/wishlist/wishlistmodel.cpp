/*
 * Item models that present shared track or video records as one-column lists with check boxes. The
 * video model keeps its own list and inherits the flat structure, flags and refresh; these reach
 * the right number of rows through the virtual rowCount. Check marks are written into the shared
 * records, not the model, and dataChanged then tells the views. Filling sends no signal, so it has
 * to happen before a view shows the model.
 */
#include "wishlist/wishlistmodel.h"

#include "settings/video.h"

#include <algorithm>

// A plain function outside any namespace, because Q_INIT_RESOURCE declares the resource's init
// function in the scope where it is used.
static void initWishListIcons()
{
    Q_INIT_RESOURCE(ondavia_icons);
    Q_INIT_RESOURCE(wishlist_icons);
}

WishListModel::WishListModel(QObject *parent, const QFont &font)
    : QAbstractItemModel(parent)
    , m_font(font)
{
    initWishListIcons();
    m_songIcon = QIcon(QStringLiteral(":/Vantrelo/Resources/song.png"));
    m_videoIcon = QIcon(QStringLiteral(":/Vantrelo/Resources/video.png"));
    m_videoNoIdIcon = QIcon(QStringLiteral(":/Vantrelo/Resources/Video.ico"));
}

// A null record counts as an empty name and so sorts first: "beta", null, "Alpha" becomes null,
// "Alpha", "beta". Names that differ just in case compare as equal, and the stable sort leaves
// them in their incoming order.
static bool nameBefore(const QSharedPointer<BASS::TrackInfo> &a, const QSharedPointer<BASS::TrackInfo> &b)
{
    const QString left = a ? a->name() : QString();
    const QString right = b ? b->name() : QString();
    return QString::compare(left, right, Qt::CaseInsensitive) < 0;
}

void WishListModel::setTracks(const TrackList &tracks, bool sort)
{
    // Copies the list but not the records, so sorting leaves the caller's order untouched while
    // check marks stay shared.
    m_tracks = tracks;
    if (sort)
        std::stable_sort(m_tracks.begin(), m_tracks.end(), nameBefore);
}

void WishListModel::setTracks(const TrackHash &tracks, bool sort)
{
    // A hash has no defined order, so without sort the rows come in an arbitrary one.
    setTracks(tracks.values(), sort);
}

QSharedPointer<BASS::TrackInfo> WishListModel::sharedTrackAt(int row) const
{
    // With three tracks, rows 0 to 2 are valid; 3 gives an empty pointer, and so does -1, the row
    // of an invalid index.
    if (row < 0 || row >= m_tracks.size())
        return {};
    return m_tracks.at(row);
}

BASS::TrackInfo *WishListModel::trackAt(int row) const
{
    return sharedTrackAt(row).data();
}

// Matches by track id, so a copy of a listed track finds its row too.
QModelIndex WishListModel::indexOfTrack(const BASS::TrackInfo *track) const
{
    if (!track)
        return {};
    for (int row = 0; row < m_tracks.size(); ++row) {
        if (m_tracks.at(row) && m_tracks.at(row)->trackID() == track->trackID())
            return index(row, 0);
    }
    return {};
}

void WishListModel::refresh()
{
    const int rows = rowCount();
    // Four rows give a range from row 0 to row 3. An empty list has no valid corner index, so
    // nothing is sent.
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0));
}

void WishListModel::setAllChecked(bool checked)
{
    for (const auto &track : qAsConst(m_tracks)) {
        if (track)
            track->setChecked(checked);
    }
    // One signal for the whole range after the loop, instead of one for each row.
    refresh();
}

void WishListModel::uncheckAll()
{
    setAllChecked(false);
}

void WishListModel::tracks(QList<BASS::TrackInfo *> &out) const
{
    for (const auto &track : m_tracks)
        out.append(track.data());
}

void WishListModel::checkedTracks(QList<BASS::TrackInfo *> &out) const
{
    for (const auto &track : m_tracks) {
        if (track && track->isChecked())
            out.append(track.data());
    }
}

QModelIndex WishListModel::index(int row, int column, const QModelIndex &parent) const
{
    // Out-of-range places give no index, so no caller reads past the rows.
    if (!hasIndex(row, column, parent))
        return {};
    return createIndex(row, column);
}

QModelIndex WishListModel::parent(const QModelIndex &) const
{
    return {};
}

int WishListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no row has children. The item-model contract asks for 0
    // under a valid parent, or views would draw every row again below each.
    return parent.isValid() ? 0 : m_tracks.size();
}

int WishListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

Qt::ItemFlags WishListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // ItemIsUserCheckable lets a click on the box reach setData; without ItemIsEditable the names
    // can't be edited in place.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QVariant WishListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    BASS::TrackInfo *track = trackAt(index.row());
    if (!track)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return track->name();
    case Qt::DecorationRole:
        // Three cases: a song icon for audio, and for videos one icon with a video id and another
        // without.
        if (!track->isVideo())
            return m_songIcon;
        return track->isVideoIDEmpty() ? m_videoNoIdIcon : m_videoIcon;
    case Qt::CheckStateRole:
        if (index.column() != 0)
            return {};
        return track->isChecked() ? Qt::Checked : Qt::Unchecked;
    case Qt::FontRole:
        // Played tracks are shown in italics. For the others the empty value makes the view use
        // its own font.
        if (track->isPlayed()) {
            QFont italic = m_font;
            italic.setItalic(true);
            return italic;
        }
        return {};
    default:
        return {};
    }
}

bool WishListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0)
        return false;
    BASS::TrackInfo *track = trackAt(index.row());
    if (!track)
        return false;
    // Qt::Checked is 2, so 2 sets the mark, while 0 and the partial state 1 clear it. The mark
    // lands in the shared record, but the signal below reaches just this model's views.
    track->setChecked(value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

// ---- videos -----------------------------------------------------------------

WishListVideosModel::WishListVideosModel(QObject *parent, const QFont &font, const VideoMap *videos)
    : WishListModel(parent, font)
{
    // Without a map the model stays empty, with no rows.
    if (!videos)
        return;
    // The map's values come in key order and the sort is stable, so videos with equal titles stay
    // in key order: keys "a1" and "b2", both titled "Live", give a1 first. A null record sorts as
    // an empty title.
    m_videos = videos->values();
    std::stable_sort(m_videos.begin(), m_videos.end(), [](const QSharedPointer<Video> &a, const QSharedPointer<Video> &b) {
        return QString::compare(a ? a->title() : QString(), b ? b->title() : QString(), Qt::CaseInsensitive) < 0;
    });
}

QSharedPointer<Video> WishListVideosModel::sharedVideoAt(int row) const
{
    if (row < 0 || row >= m_videos.size())
        return {};
    return m_videos.at(row);
}

Video *WishListVideosModel::videoAt(int row) const
{
    return sharedVideoAt(row).data();
}

// Works on m_videos, since the base version would walk its own track list, which holds no videos.
// The inherited refresh then covers the video rows through rowCount.
void WishListVideosModel::setAllChecked(bool checked)
{
    for (const auto &video : qAsConst(m_videos)) {
        if (video)
            video->setChecked(checked);
    }
    refresh();
}

void WishListVideosModel::uncheckAll()
{
    setAllChecked(false);
}

void WishListVideosModel::videos(QList<Video *> &out) const
{
    for (const auto &video : m_videos)
        out.append(video.data());
}

// Appends to the list given and skips null records, whereas videos() passes them on as null
// pointers.
void WishListVideosModel::checkedVideos(QList<Video *> &out) const
{
    for (const auto &video : m_videos) {
        if (video && video->isChecked())
            out.append(video.data());
    }
}

// index() and refresh() depend on this override: the base would count its tracks, and the videos
// would not show.
int WishListVideosModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_videos.size();
}

QVariant WishListVideosModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    Video *video = videoAt(index.row());
    if (!video)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return video->title();
    // One icon for every video, and no font role, so played videos are not set apart as played
    // tracks are.
    case Qt::DecorationRole:
        return m_videoIcon;
    case Qt::CheckStateRole:
        if (index.column() != 0)
            return {};
        return video->isChecked() ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool WishListVideosModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0)
        return false;
    Video *video = videoAt(index.row());
    if (!video)
        return false;
    // As for tracks, just the full checked state sets the mark, and it is kept in the shared Video
    // record.
    video->setChecked(value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}
