#pragma once

#include "iconmenu.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QTreeWidget>

class QAction;
class QMenu;
class QTimer;

namespace QT_EXT {

// Restores a header's saved order, sizes, visibility and sort while its
// options (clickable, movable, stretch, indicator, alignment, minimum size,
// cascading resizes) stay the view's own; sizes come back when the state
// does not restore.
bool restoreHeaderKeepingOptions(QHeaderView *header, const QByteArray &state);


// Base of the program's item trees: a header menu that hides and shows
// columns, header layout and sort kept in the settings under the tree's
// object name (saved 2 s after the first of a burst of header changes), one
// overridable hook per item signal, a context menu from an action list and
// an embedded hover icon menu.
class TreeWidgetBase : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TreeWidgetBase(QWidget *parent = nullptr);
    ~TreeWidgetBase() override;

    virtual void initHeader();
    virtual void onItemExpanded(QTreeWidgetItem *item);
    virtual void onItemCollapsed(QTreeWidgetItem *item);
    virtual void showHeaderMenu(const QPoint &globalPos);
    virtual void onHeaderDoubleClicked(int section);
    virtual void onHeaderClicked(int section);
    virtual void showContextMenu(const QPoint &globalPos);
    virtual void onItemDoubleClicked(QTreeWidgetItem *item, int column);
    virtual void onStationActivated(QTreeWidgetItem *item, int column);
    virtual void onDoubleClicked(const QModelIndex &index);
    virtual void onActivated(const QModelIndex &index);
    virtual void onSelectionChanged();
    virtual void resetColumns();
    virtual bool toggleStretchLastSection();
    virtual void saveState();
    virtual void onShowIconMenu(QModelIndex &index, IconMenu *menu);
    virtual bool isColumnToggleable(int logicalColumn);
    virtual bool fillHeaderMenu(QMenu *menu, const QPoint &pos);

    IconMenu *iconMenu() { return &rowIconMenu; }
    void addMenuAction(QAction *action);
    int sortColumn() const { return savedSortColumn; }
    int sortOrder() const { return savedSortOrder; }
    void setSortColumn(int column, int order);
    void scheduleSaveState();
    bool isSaveStatePending() const { return saveStatePending; }
    // The single-shot timer of the deferred save (tests drive it).
    QTimer *saveStateTimer() const { return saveTimer; }

    void setEmitColumnSignals(bool on) { emitColumnSignals = on; }
    void setHeaderMenuEnabled(bool on) { headerMenuEnabled = on; }
    QTreeWidgetItem *contextMenuItem() const { return contextItem; }

    // The settings keys of this tree.
    QString headerStateKey() const { return objectName(); }
    QString sortColumnKey() const;
    QString sortOrderKey() const;

protected:
    void connectHeaderSignals();
    void restoreState();
    bool restoreHeaderState(const QByteArray &state);

    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

signals:
    void signal_columnResized(QTreeWidget *tree, int logicalIndex, int oldSize, int newSize);
    void signal_columnMoved(QTreeWidget *tree, int logicalIndex, int oldVisualIndex, int newVisualIndex);

public slots:
    void slot_mouseButtonLeft(QWidget *widget, const QPoint &globalPos);
    void slot_DoubleClicked(QTreeWidgetItem *item, int column);
    void slot_doubleClicked(const QModelIndex &index);
    void slot_Activated(const QModelIndex &index);
    void slot_Collapsed(QTreeWidgetItem *item);
    void slot_Expanded(QTreeWidgetItem *item);
    void slot_ContextMenu(const QPoint &pos);
    void slot_selectionChanged();
    void slot_stationActivated(QTreeWidgetItem *item, int column);
    void slot_ExpandLastColumn();
    void slot_sectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void slot_sectionResized(int logicalIndex, int oldSize, int newSize);
    void slot_ToggleColumnActionTriggered(bool checked);
    void slot_saveState();
    void slot_headerClicked(int section);
    void slot_headerDoubleClicked(int section);
    void slot_showIconMenu(QModelIndex &index, IconMenu *menu);
    void slot_HeaderContextMenu(const QPoint &pos);

protected:
    QTreeWidgetItem *contextItem = nullptr;
    QFont boldFont;
    bool emitColumnSignals = true;
    bool headerMenuEnabled = true;
    QAction *expandAction = nullptr;
    QList<QAction *> menuActions;
    IconMenu rowIconMenu;
    bool saveStatePending = false;
    bool headerInitialized = false;
    int savedSortColumn = -1;
    int savedSortOrder = Qt::AscendingOrder;

private:
    QTimer *saveTimer = nullptr;
    bool restoringState = false;
};

} // namespace QT_EXT
