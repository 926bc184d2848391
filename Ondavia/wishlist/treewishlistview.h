#pragma once

#include "widgets/applistview.h"
#include "wishlist/wishlisttypes.h"

#include <QList>

class QAction;
class WishListModel;
class WishListVideosModel;

// The list of bookmarked tracks (and the base of the artist-track lists): it
// makes a new model at every fill and turns activation, the resting
// selection and the context-menu request into signals carrying the row's
// record, which the model shares with the list it was filled from.
class TreeWishListView : public AppListView
{
    Q_OBJECT
public:
    using TrackList = QList<QSharedPointer<BASS::TrackInfo>>;
    using TrackHash = QHash<QString, QSharedPointer<BASS::TrackInfo>>;

    TreeWishListView(QWidget *parent, bool showPlayIcon);
    ~TreeWishListView() override;

    // The new model is shown before the old one (and its selection model)
    // is deleted, so the view never holds a deleted model.
    void setTracks(const TrackHash &tracks, bool sort);
    void setTracks(const TrackList &tracks, bool sort);
    bool isEmpty() const;

    TrackInfo *trackAt(int row) const;
    // The listed record behind a pointer the signals handed out (by track
    // id); empty once the list no longer holds it.
    QSharedPointer<TrackInfo> sharedTrack(const TrackInfo *track) const;
    QSharedPointer<TrackInfo> trackById(const QString &trackId) const;
    QModelIndex indexOfTrack(const TrackInfo *track) const;
    void refresh();
    void setAllChecked(bool checked);
    void uncheckAll();
    void tracks(QList<TrackInfo *> &out) const;
    void checkedTracks(QList<TrackInfo *> &out) const;
    WishListModel *trackModel() const { return m_trackModel; }
    QAction *playAction() const { return m_playAction; }

    // The selection rested on the current row.
    virtual void itemSelected(const QModelIndex &index);
    virtual void itemActivated(const QModelIndex &index);

signals:
    void signal_trackActivated(const TrackInfo *track);
    void signal_trackContextMenu(const TrackInfo *track);
    void signal_trackSelected(const TrackInfo *track);

public slots:
    // The row under the hover strip plays.
    void slot_Play();
    void slot_Activated(const QModelIndex &index);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void onSelectionTimeout(const QModelIndex &index) override;
    // Shows the model and deletes the one shown before.
    void replaceModel(QAbstractItemModel *model);

private:
    WishListModel *m_trackModel = nullptr;
    QAction *m_playAction = nullptr;
};

// The list of bookmarked videos; its track model stays unset.
class TreeWishListVideoView : public TreeWishListView
{
    Q_OBJECT
public:
    TreeWishListVideoView(QWidget *parent, bool showPlayIcon);
    ~TreeWishListVideoView() override;

    void setVideos(const WishListVideoMap &videos);
    bool isEmpty() const;
    Video *videoAt(int row) const;
    QSharedPointer<Video> sharedVideo(const Video *video) const;
    QSharedPointer<Video> videoById(const QString &videoId) const;
    void setAllChecked(bool checked);
    void uncheckAll();
    void videos(QList<Video *> &out) const;
    void checkedVideos(QList<Video *> &out) const;

    void itemSelected(const QModelIndex &index) override;
    void itemActivated(const QModelIndex &index) override;

signals:
    void signal_videoActivated(const Video *video);
    void signal_videoContextMenu(const Video *video);
    void signal_videoSelected(const Video *video);

protected:
    // The current row's video, whatever lies under the mouse.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    WishListVideosModel *m_videoModel = nullptr;
};
