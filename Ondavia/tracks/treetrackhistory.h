#pragma once

#include "browser/treebase.h"

#include <QSharedPointer>
#include <QString>

#include <functional>

class LastFMApi;
class MainWindowApi;
class QAction;
namespace BASS { class TrackInfo; }

// The list of the tracks that played, newest first: artist, song, station
// and the time it played. The rows share the window's history records, so a
// record dropped from the history while a menu is open stays valid until the
// row goes. From a row the user reaches the artist's pages, the store, the
// Last.fm actions, the web and video searches, the wish list and playing the
// track on demand.
class TreeTrackHistory : public TreeBase
{
    Q_OBJECT
public:
    // The row type of a track row.
    static constexpr int TrackRow = 2;

    explicit TreeTrackHistory(QWidget *parent = nullptr);
    ~TreeTrackHistory() override;

    void setupTree() override;
    void showContextMenu(const QPoint &globalPos) override;
    // The record of the first selected row, and of an activated row, is
    // announced.
    void onSelectionChanged() override;
    void onItemActivated(QTreeWidgetItem *row, int column) override;

    // Clears the tree and adds one row per record, each at the top: the
    // last record of the list ends up in the first row.
    void setTracks(const QList<QSharedPointer<BASS::TrackInfo>> &tracks);
    // One row at the top (records without an artist get none).
    void addTrack(const QSharedPointer<BASS::TrackInfo> &track);
    // The first row holding the record goes.
    void removeTrack(const BASS::TrackInfo *track);
    // The record of a row (null for a row without one).
    BASS::TrackInfo *trackOf(QTreeWidgetItem *row) const;
    QSharedPointer<BASS::TrackInfo> sharedTrackOf(QTreeWidgetItem *row) const;

    // The store search address of a track name.
    static QString storeSearchUrl(const QString &name);
    // The artist wiki page on the Last.fm web site (the artist percent-encoded
    // as one path segment).
    static QString artistWikiUrl(const QString &artist);

    // The row actions, in the order they are made.
    enum Action {
        ArtistInformation,
        CopyTrackName,
        LastFMArtist,
        LastFMTrack,
        LoveTrack,
        AddToPlaylist,
        BuyTrack,
        ArtistTracks,
        Google,
        YouTube,
        BookmarkSong,
        Play,
        ActionCount
    };
    QAction *action(Action which) const { return m_actions.value(which); }

signals:
    void signal_trackSelected(const BASS::TrackInfo *track);

public slots:
    void slot_artistInfo();
    void slot_copyArtist();
    void slot_artistLastFM();
    void slot_trackLastFM();
    void slot_LastFMAddToLoved();
    void slot_LastFMAddToPlaylist();
    void slot_buyTrack();
    void slot_Tracks();
    void slot_Google();
    void slot_YouTube();
    void slot_Bookmark();
    void slot_Play();

protected:
    void changeEvent(QEvent *event) override;

private:
    void createActions();
    // The record of the current row (the right-clicked or hovered one).
    QSharedPointer<BASS::TrackInfo> currentTrack() const;
    // Runs the action with the window and the current row's record, when
    // there are both.
    void forCurrentTrack(const std::function<void(MainWindowApi &, const QSharedPointer<BASS::TrackInfo> &)> &action);
    // "Love track" (true) or "Add to playlist" on Last.fm.
    void sendToLastFM(bool love);

    QList<QAction *> m_actions;
    LastFMApi *m_lastFM = nullptr;
};
