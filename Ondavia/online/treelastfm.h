#pragma once

#include "browser/treebasestations.h"

#include <QList>
#include <QString>

class QAction;
class QTreeWidgetItem;
namespace BASS { class Song; }

// The browser's "Last.fm" page: the user's Last.fm radio stations, tag
// stations, and the user's playlists and top lists under one group row,
// each list opening into its track or artist rows when expanded. The top
// row takes an artist or a tag typed by the user and starts its station.
class TreeLastFM : public TreeBaseStations
{
    Q_OBJECT
public:
    // Row kinds of this tree.
    static constexpr int TrackRow = 11;
    static constexpr int ArtistRow = 12;
    static constexpr int PlaylistsRow = 13;

    explicit TreeLastFM(QWidget *parent = nullptr);
    ~TreeLastFM() override;

    // The prompt of the entry row.
    static QString entryPrompt();

    // Builds the tree anew: the playlists row for a stored user, then the
    // user's lists from the client. A busy tree refuses.
    virtual void loadStations();
    // The tracks of a list row (its children, else the row itself) to the
    // window's track panel.
    virtual void addItemToPlaylist(QTreeWidgetItem *row);

    // ---- hooks ----
    void clearTree() override;
    void hideExtraColumns() override;
    void restoreSorting() override;
    void groupTitle(QTreeWidgetItem *row) override;
    QT_EXT::IconMenu *iconMenuFor(const TreeItem *item) const override;
    void playItem(QTreeWidgetItem *row) override;
    void addRow(QTreeWidgetItem *station, QTreeWidgetItem *row) override;
    TreeStationItem *addStationAt(const BASS::Station *station, int grouping) override;
    void onItemExpanded(QTreeWidgetItem *row) override;
    void showContextMenu(const QPoint &globalPos) override;

    // The entry of the client's Last.fm lists a row opens; null for any
    // other row.
    const LumetraAPI::LastFMPlaylist *listOf(QTreeWidgetItem *row) const;
    QTreeWidgetItem *entryRow() const { return m_entryRow; }
    QTreeWidgetItem *playlistsRow() const { return m_playlistsRow; }
    QTreeWidgetItem *loadingRow() const { return m_loadingRow; }
    QTreeWidgetItem *pendingRow() const { return m_pendingRow; }

public slots:
    void refresh() { loadStations(); }
    void slot_trackFound(const BASS::Song &song);
    void slot_lmAPIFinished(int id, bool error) override;
    void slot_itemChanged(QTreeWidgetItem *row, int column);
    void slot_lastFMTagFound(LumetraAPI::LastFMTag tag);
    void slot_addToPlaylist();

private:
    // Pending and expanded, or handed on at once when already loaded.
    void addListToPlaylist(QTreeWidgetItem *row);
    void placeTopRows();
    // Asks for the tracks of a list row that is not loaded yet.
    void loadList(QTreeWidgetItem *row);
    // A list row made closed and unloaded again, with its expander.
    void reopenable(QTreeWidgetItem *row);

    QAction *m_artistStationAction = nullptr;
    QAction *m_artistTracksAction = nullptr;
    QAction *m_currentTrackAction = nullptr;
    QAction *m_addToPlaylistAction = nullptr;
    QTreeWidgetItem *m_loadingRow = nullptr;
    int m_loadingRequest = 0;   // the request of the row being loaded, while it runs
    QList<QTreeWidgetItem *> m_waitingRows;   // lists opened while another loads
    QTreeWidgetItem *m_pendingRow = nullptr;
    QTreeWidgetItem *m_playlistsRow = nullptr;
    QTreeWidgetItem *m_entryRow = nullptr;
    // What the page lacks to play (its radio's address), above the rows.
    QTreeWidgetItem *m_noticeRow = nullptr;
    bool m_entryRowAdded = false;
    bool m_filling = false;
    bool m_inItemChanged = false;
    // Rows made before they had a place (lists while no playlists row
    // stands); they go with the next clearing.
    QList<QTreeWidgetItem *> m_unplacedRows;
};
