#pragma once

#include "treewidgetbase.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSharedPointer>
#include <QSize>
#include <QStringList>

class Preset;
class QAction;
class QItemSelectionModel;
class QMenu;
class StationsModel;

// The station list over a StationsModel: it shows a list of stations its
// owner keeps (flat or grouped), narrows it to the stations matching a typed
// text, keeps the column choice, default widths and sort, selects rows by
// station, shows a play/stop button over the hovered row, drags stations out
// and takes drops onto folder rows, and forwards every station action of its
// context menu to the main window.
//
// It never holds tree-widget items: the view's model is its own
// StationsModel, replaced on every filter pass. Whatever outlives a model
// (the hovered row, the station of an open menu) is kept as a persistent
// index or a station id, never as a pointer into the model, and an old model
// goes (with its selection model) only after the view has the new one.
class TreeStations : public QT_EXT::TreeWidgetBase
{
    Q_OBJECT
public:
    // The context actions' ids (their data).
    enum ActionId {
        ActionPlay = 1,
        ActionStop = 2,
        ActionAddFavorite = 3,
        ActionRemoveFavorite = 4,
        ActionAddPreset = 5,
        ActionWebsite = 6,
        ActionTuneIn = 7,
        ActionClearPlayCount = 10,
        ActionReportProblem = 11,
        ActionLike = 12,
        ActionSchedule = 14,
        ActionToolbar = 15,
        ActionCheckUpdate = 16,
        ActionSearchGenre = 17,
        ActionProperties = 18,
    };

    explicit TreeStations(QWidget *parent = nullptr);
    ~TreeStations() override;

    // ---- what the owners call ---------------------------------------------
    void setStations(QList<Preset *> *stations);
    void filterStations(const QString &text);
    Preset *currentPreset() const;
    Preset *stationOfIndex(const QModelIndex &index) const;
    bool hasStations() const { return sourceStations != nullptr; }
    void appendStationsTo(QList<Preset *> &out) const;
    StationsModel *stationsModel() const { return model; }
    bool isFiltered() const { return filtered; }
    int groupColumnId() const { return groupColumn; }
    const QList<Preset *> &filteredList() const { return *filteredStations; }
    // The row under the play/stop button (invalid once its model is gone).
    QModelIndex hoverIndex() const { return hoveredIndex; }
    QString menuStationId() const { return menuStationKey; }
    QAction *actionById(int id) const;
    QMenu *streamsSubMenu() const { return streamsMenu; }
    QAction *hoverPlayAction() const { return playAction; }
    QAction *hoverStopAction() const { return stopAction; }
    const QStringList &lastDroppedIds() const { return droppedIds; }

    // ---- virtual operations --------------------------------------------------
    virtual void showStationMenu(Preset *station, const QPoint &globalPos);
    virtual void clearFilter();
    virtual void addStation(const Preset &station);
    virtual void removeStationById(const QString &stationId);
    virtual void removeStation(const Preset &station);
    virtual void refreshStation(const QString &stationId);
    virtual void selectStationRow(Preset *station, bool showMenu);
    virtual void setRowState(const QString &stationId, int state);
    virtual void setFavoriteFlag(const QString &stationId, bool on);
    virtual Preset *stationById(const QString &stationId) const;
    virtual Preset *stationByUrl(const QString &url) const;
    virtual void loadFavorites(bool useCurrentList = false);
    virtual void reloadStations();
    virtual void dropModel();
    virtual void applyFolderIndent();
    virtual void emitMenuActive(bool active);
    virtual void setDefaultColumnWidths();
    virtual StationsModel *createModel(QList<Preset *> *stations);
    virtual void addColumns();
    virtual void emitStatusText(const QString &text);
    virtual int adjustGroupColumn(int column);
    // The station actions of the context menu.
    virtual void playStation(Preset *station);
    virtual void stopStation(Preset *station);
    virtual void addToQuickPresets(Preset *station);
    virtual void addFavorite(Preset *station);
    virtual void searchByGenre(Preset *station);
    virtual void removeFavorite(Preset *station);
    virtual void openWebsite(Preset *station);
    virtual void searchTuneIn(Preset *station);
    virtual void clearPlayCount(Preset *station);
    virtual void likeStation(Preset *station);
    virtual void addToToolbar(Preset *station);
    virtual void checkForUpdate(Preset *station);
    virtual void scheduleRecording(Preset *station);
    virtual void showProperties(Preset *station);
    virtual void reportProblem(Preset *station);
    virtual void resetModel();
    virtual void applyExpandSetting();

    // ---- overrides of the base ---------------------------------------------
    void initHeader() override;
    void onHeaderDoubleClicked(int section) override;
    void showContextMenu(const QPoint &globalPos) override;
    void onActivated(const QModelIndex &index) override;
    void onShowIconMenu(QModelIndex &index, QT_EXT::IconMenu *menu) override;

    // The view works on its own model only: the tree widget's item handling
    // is never reached.
    void setSelectionModel(QItemSelectionModel *selectionModel) override;

signals:
    void signal_menuActive(bool active);
    void signal_statusBarText(const QString &text);
    void signal_addFavorite(Preset *station);
    void signal_removeFavorite(Preset *station);
    void signal_filterCleared(int count);
    void signal_Filtered(int count, const QString &text);
    void signal_startFiltering(QChar character);
    void signal_selChanged(Preset *station);
    void signal_dropFolder(const QStringList &stationIds, const QString &folder);

public slots:
    void slot_dropFolder(const QString &folder, QByteArray data);
    void slot_modelReset();
    void slot_playStation();
    void slot_stopStation();
    void slot_actionStreamType();
    void slot_contextMenuTriggered(QAction *action);

protected:
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

    void createActions();
    // Puts the current model on the view, then lets the old one and its
    // selection model go.
    void installModel();
    // The station of the open (or last) station menu, found again by id;
    // while the menu is open it may be the outside record it was shown for.
    Preset *menuStation() const;
    int modelCount() const;

    bool actionsCreated = false;
    StationsModel *model = nullptr;
    QSize iconSize{16, 16};
    QList<QSharedPointer<Preset>> ownedStations;
    // Two lists take turns, so that a filter pass never changes the list the
    // model still on the view reads; filteredStations is the last pass's.
    QList<Preset *> filterLists[2];
    QList<Preset *> *filteredStations = &filterLists[0];
    QList<Preset *> *sourceStations = nullptr;
    QString menuStationKey;
    // The record a station menu was shown for, while that menu is open: a
    // toolbar button's or a recent station's record is none of the rows.
    Preset *menuRecord = nullptr;
    QList<QAction *> contextActions;
    QMenu *streamsMenu = nullptr;
    bool filtered = false;
    QAction *playAction = nullptr;
    QAction *stopAction = nullptr;
    QStringList droppedIds;
    QString dropFolder;
    int groupColumn = 2;
    bool showPlayed = false;
    bool showFolder = false;
    bool markFavorites = true;
    bool editMode = false;

private:
    // The model the view showed before the current one, until it goes.
    StationsModel *retiredModel = nullptr;
    QPersistentModelIndex hoveredIndex;
    // Inside a call from the model (a drop): an old model goes later.
    int modelCallbacks = 0;
    bool everGrouped = false;
};
