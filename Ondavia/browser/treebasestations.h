#pragma once

#include "browser/treebase.h"
#include "stationservice/lumetraapi.h"

#include <QBrush>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class AppStream;
class Preset;
class QAction;
class QMimeData;
class StationTreeWidgetItem;
class TreeStationItem;
namespace BASS { class Station; }
namespace QT_EXT { class BusyCursor; }

// The base of the browser's station-list trees: rows of stations that the
// tree's own station service client reports, eight columns each, grouped by
// stream type when the user asked for it. The tree keeps a map from station
// id to row for the stream and last-played broadcasts, draws the play state
// and the source of every station as the row icon, shows a busy cursor per
// running request, offers Play and Stop in the hover strip, adds and
// removes favourites (locally or online) and lets a station row be dragged
// out as its station id. It takes no drops.
class TreeBaseStations : public TreeBase
{
    Q_OBJECT
public:
    // Row types made here.
    static constexpr int StationRow = 2;
    static constexpr int StreamTypeGroupRow = 8;
    // The drag format: one station id in a data stream.
    static QString stationIdMimeType() { return QStringLiteral("text/station_id"); }

    explicit TreeBaseStations(QWidget *parent = nullptr);
    ~TreeBaseStations() override;

    // ---- TreeBase hooks ----
    void setupTree() override;
    void clearTree() override;
    void setupColumns() override;
    bool isColumnHideable(int column) override;
    void onHeaderMenuOption() override;
    bool applyExpandLastColumn() override;
    bool isSameItem(TreeItem *first, TreeItem *second) override;
    void onItemDoubleClicked(QTreeWidgetItem *row, int column) override;
    void onItemActivated(QTreeWidgetItem *row, int column) override;
    void onSelectionChanged() override;
    void prepareIconMenu(QTreeWidgetItem *row, QT_EXT::IconMenu *menu) override;

    // ---- own operations ----
    // A station row for the station (null when the station gets none: a
    // RealPlayer or web-site stream). The grouping mode is -1 here.
    virtual TreeStationItem *addStationAt(const BASS::Station *station, int grouping);
    virtual TreeStationItem *fillStationItem(StationTreeWidgetItem *row, const BASS::Station *station, int grouping);
    virtual TreeStationItem *addStation(const BASS::Station *station);
    // The station record behind a row; null for a row without one.
    virtual TreeStationItem *stationItem(QTreeWidgetItem *row) const;
    virtual void updateLastPlayed(const BASS::Station *station);
    virtual void clear();
    virtual void updateStreamState(AppStream *stream);
    virtual void addFavoriteItem(QTreeWidgetItem *row);
    virtual void addFavorite(TreeStationItem *item);
    virtual void removeFavorite(TreeStationItem *item);
    virtual void playItem(QTreeWidgetItem *row);
    virtual void stopItem(QTreeWidgetItem *row);
    virtual void setRowIcons(QTreeWidgetItem *row, int state);
    // False, after telling the user, while the client has a request running.
    virtual bool isIdle();
    virtual bool addToFavorites(TreeStationItem *item);
    virtual bool removeFromFavorites(TreeStationItem *item);
    virtual void fillStationRow(QTreeWidgetItem *row, const BASS::Station *station);
    // Places a new row: under the result parent when there is one, else at
    // the top.
    virtual void addRow(QTreeWidgetItem *station, QTreeWidgetItem *row);
    virtual StationTreeWidgetItem *createItem(int type, const QString *keyText);
    virtual void restoreSorting();
    virtual void hideExtraColumns();
    virtual void groupTitle(QTreeWidgetItem *row);

    TreeStationItem *currentStationItem() const;
    bool hasStationRow(const QString &stationId) const { return m_stationRows.contains(stationId); }
    QTreeWidgetItem *stationRow(const QString &stationId) const { return m_stationRows.value(stationId); }
    TreeStationItem *addPresetStation(const Preset &preset);
    void setStreamTypeIcon(QTreeWidgetItem *row, int column);
    // The favourite action of the window on the current row (ask: a question
    // first).
    void toggleFavoriteAsked(bool ask);

    LumetraAPI &client() { return m_api; }
    // The row under which the next request's stations go (null: the top).
    void setResultParent(QTreeWidgetItem *row) { m_resultParent = row; }
    void setLoadingText(const QString &text) { m_loadingText = text; }
    void setParentTitle(const QString &text) { m_parentTitle = text; }
    int busyCursorCount() const { return m_busyCursors.size(); }
    QAction *playAction() const { return m_playAction; }
    QAction *stopAction() const { return m_stopAction; }

    // ---- dragging ----
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> items) const override;
    bool dropMimeData(QTreeWidgetItem *parent, int index, const QMimeData *data, Qt::DropAction action) override;
    Qt::DropActions supportedDropActions() const override;

signals:
    void signal_favoriteAdded(TreeStationItem *item);
    void signal_favoriteRemoved(TreeStationItem *item);
    void signal_downloadStarted(int id, TreeBaseStations *tree);
    void signal_downloadFinished(int id, TreeBaseStations *tree);
    void signal_menuActive(bool active);
    void signal_searchStarted(const QString &text);

public slots:
    void slot_stationFound(const BASS::Station *station);
    void slot_lmAPIStarted(int id);
    virtual void slot_lmAPIFinished(int id, bool error);
    void slot_headerDoubleClicked(int section);
    void slot_headerSectionChanged(int logicalIndex, int oldSize, int newSize);
    void slot_playStation();
    void slot_stopStation();
    // The category list's broadcasts reach the tree by these names.
    void showStreamState(AppStream *stream) { updateStreamState(stream); }
    void showPlayingStation(AppStream *stream);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    // The default loading text: "Loading stations...".
    static QString defaultLoadingText();
    // The request id is this client's, or the synchronous step's.
    bool isOwnRequest(int id) const;
    // The station of the stream plays in the window now.
    static bool isCurrentStation(const QString &stationId);
    // Adds (add) or removes the item's station through the window.
    bool windowFavorite(TreeStationItem *item, bool add);

    LumetraAPI m_api;
    QAction *m_playAction = nullptr;
    QAction *m_stopAction = nullptr;
    QMap<QString, QTreeWidgetItem *> m_stationRows;
    bool m_groupByStreamType = false;
    QString m_finishedText;
    QString m_loadingText;
    QString m_parentTitle;
    QMap<int, std::shared_ptr<QT_EXT::BusyCursor>> m_busyCursors;
    QMap<int, QTreeWidgetItem *> m_streamTypeGroups;
    QBrush m_membersOnlyBrush;
    QTreeWidgetItem *m_resultParent = nullptr;
    // A request without a result parent replaces the whole tree when it
    // starts; a tree whose one load runs several requests clears itself.
    bool m_clearOnStart = true;
};
