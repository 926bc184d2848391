#pragma once

#include "trackinfo.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QSharedPointer>

class Video;

// A flat, single-column list of tracks with a check box on every row: the
// bookmarked tracks, an artist's tracks, an artist playlist. The rows share
// the records of the list they were filled from; the check and played marks
// live in those records, so they survive a refill.
class WishListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using TrackList = QList<QSharedPointer<BASS::TrackInfo>>;
    using TrackHash = QHash<QString, QSharedPointer<BASS::TrackInfo>>;

    WishListModel(QObject *parent, const QFont &font);

    // Fills a model that no view shows yet (no reset): the list in its order
    // or the hash's values, sorted by name (case ignored) with sort set.
    void setTracks(const TrackList &tracks, bool sort);
    void setTracks(const TrackHash &tracks, bool sort);

    // Null for a row out of range.
    BASS::TrackInfo *trackAt(int row) const;
    QSharedPointer<BASS::TrackInfo> sharedTrackAt(int row) const;
    // The first row with the track's id.
    QModelIndex indexOfTrack(const BASS::TrackInfo *track) const;
    // Every attached view repaints all rows.
    void refresh();

    virtual void setAllChecked(bool checked);
    virtual void uncheckAll();
    virtual void tracks(QList<BASS::TrackInfo *> &out) const;
    virtual void checkedTracks(QList<BASS::TrackInfo *> &out) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The check-state role in column 0 sets the row's mark to the value
    // given (a click in a view hands the toggled state).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

protected:
    QIcon m_songIcon;
    QIcon m_videoIcon;
    QIcon m_videoNoIdIcon;
    QFont m_font;

private:
    TrackList m_tracks;
};

// The same list for videos, always sorted by title.
class WishListVideosModel : public WishListModel
{
    Q_OBJECT
public:
    using VideoMap = QMap<QString, QSharedPointer<Video>>;

    WishListVideosModel(QObject *parent, const QFont &font, const VideoMap *videos = nullptr);

    Video *videoAt(int row) const;
    QSharedPointer<Video> sharedVideoAt(int row) const;

    void setAllChecked(bool checked) override;
    void uncheckAll() override;
    virtual void videos(QList<Video *> &out) const;
    virtual void checkedVideos(QList<Video *> &out) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    QList<QSharedPointer<Video>> m_videos;
};
