#pragma once

#include "presets/treeitem.h"

#include <QCursor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QSharedPointer>
#include <QSize>
#include <QTreeWidget>

class QAction;
class QMenu;
namespace QT_EXT { class IconMenu; }

// The tree-widget base of the station browser's trees.
//
// Every row that carries data has a TreeItem record behind it: the record's
// address sits in role 32 (Qt::UserRole) of the row's column, and the tree
// owns the record. treeItemAt() hands a record back only when it is one of
// this tree's own, so a foreign value in that role (another view's integer,
// a stale address) never becomes a pointer.
//
// It also gives the trees one header menu (a checkable entry per column but
// the first, "&Expand last column", optionally "&Reset columns"), the saved
// header state with column signals that start once that state is in place,
// and hover mode: per row type a strip of clickable icons over the row under
// the mouse, a hand cursor and a bold blue title over the paging row, and
// the full text of a truncated cell on the status bar.
class TreeBase : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TreeBase(QWidget *parent = nullptr);
    ~TreeBase() override;

    virtual void setupTree();
    virtual bool isHeaderRestored() const { return headerRestored; }
    virtual bool isLoaded() const { return loaded; }
    virtual void clearTree();
    virtual bool fillHeaderMenu(QMenu *menu, const QPoint &pos);
    virtual QTreeWidgetItem *addTextItem(const QString &text);
    virtual QTreeWidgetItem *addItem(QTreeWidgetItem *parent, int column, const QString &text, int type,
                                     const QIcon *icon, bool placeholder);
    virtual QTreeWidgetItem *addItemWithIconPath(QTreeWidgetItem *parent, int column, const QString &text,
                                                 int type, const QString &iconPath, bool placeholder);
    virtual QTreeWidgetItem *addItemSimple(QTreeWidgetItem *parent, int type, const QIcon *icon,
                                           bool placeholder);
    virtual void collapseOtherTopLevelItems(QTreeWidgetItem *row);
    virtual void collapseOtherBranches(QTreeWidgetItem *row);
    virtual void hideIconMenus();
    virtual void addIconMenuImage(QAction *action, const QSize &size, int rowType, const QString &imagePath,
                                  const QString &toolTip, const QString &alternateImagePath,
                                  QAction *alternateAction);
    virtual void addIconMenuImageSimple(QAction *action, const QSize &size, int rowType,
                                        const QString &imagePath, const QString &toolTip);
    virtual void showTruncatedText(QTreeWidgetItem *row);
    virtual void setupColumns();
    virtual bool isColumnHideable(int column);
    virtual void onHeaderMenuOption();
    virtual bool applyExpandLastColumn();
    virtual bool isSameItem(TreeItem *first, TreeItem *second);
    virtual TreeItem *treeItem(QTreeWidgetItem *row) const;
    virtual TreeItem *treeItemAt(QTreeWidgetItem *row, int column) const;
    // The hooks of the row signals carry an "on" prefix, so that they do
    // not hide the tree widget's signals of the same names.
    virtual void onItemExpanded(QTreeWidgetItem *row);
    virtual void onItemCollapsed(QTreeWidgetItem *row);
    virtual void execHeaderMenu(const QPoint &globalPos);
    virtual void showContextMenu(const QPoint &globalPos);
    virtual void onItemDoubleClicked(QTreeWidgetItem *row, int column);
    virtual void onItemActivated(QTreeWidgetItem *row, int column);
    virtual void onSelectionChanged();
    virtual void prepareIconMenu(QTreeWidgetItem *row, QT_EXT::IconMenu *menu);
    virtual void showMore();
    virtual void redrawItem(QTreeWidgetItem *row);
    virtual QT_EXT::IconMenu *iconMenuForType(int rowType) const;
    virtual QT_EXT::IconMenu *iconMenuFor(const TreeItem *item) const;

    void setHoverMenus(bool on) { hoverMenus = on; }
    bool hasHoverMenus() const { return hoverMenus; }
    void setLoaded() { loaded = true; }
    void setHeaderRestored() { headerRestored = true; }
    void setHeaderMenuEnabled(bool on);
    bool restoreHeaderState(const QByteArray &state);
    void setColumnHidden(int column, bool hide);
    void moveColumnSilently(int logicalIndex, int from, int to);
    void resizeColumnSilently(int column, int width);
    int takeItem(QTreeWidgetItem *row);

    // Puts a record of the tree's own behind a row: the tree keeps it, and
    // role 32 of the column points at it. Subclasses with records of their
    // own kind (station rows) use it; addItem uses it for plain records.
    TreeItem *attachItem(QTreeWidgetItem *row, int column, const QSharedPointer<TreeItem> &item);
    // The record behind a row that is about to be deleted goes: the tree
    // keeps it no longer, and the row's role 32 is cleared.
    void releaseItem(QTreeWidgetItem *row, int column);

    QTreeWidgetItem *actionItem() const { return actionRow; }
    void setPagingItem(QTreeWidgetItem *row) { pagingRow = row; }
    int ownedItemCount() const { return ownedItems.size(); }
    QAction *expandLastColumnEntry() const { return expandLastColumnAction; }
    void setStatusTips(bool on) { statusTips = on; }
    void setResetColumnsEntry(bool on) { resetColumnsEntry = on; }
    void setSaveHeaderOnDestroy(bool on) { saveHeaderOnDestroy = on; }
    QFont titleFont() const { return boldFont; }
    QTreeWidgetItem *hoveredItem() const { return hoveredRow; }
    bool isHandCursorShown() const { return handCursorShown; }

    // Pixels the paging row's title starts right of the row's left edge.
    static constexpr int PagingTitleIndent = 5;
    // How long a truncated cell's text stays on the status bar.
    static constexpr int TruncatedTextMs = 2000;

signals:
    void signal_columnResized(QTreeWidget *tree, int logicalIndex, int oldSize, int newSize);
    void signal_columnMoved(QTreeWidget *tree, int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void signal_selectionChanged(QTreeWidgetItem *row, uint value, bool flag);
    void signal_RemoveAll();
    void columnVisibilityChanged(QTreeWidget *tree, int column);

public slots:
    void slot_DoubleClicked(QTreeWidgetItem *row, int column);
    void slot_Collapsed(QTreeWidgetItem *row);
    void slot_Expanded(QTreeWidgetItem *row);
    void slot_ContextMenu(const QPoint &pos);
    void slot_selectionChanged();
    void slot_stationActivated(QTreeWidgetItem *row, int column);
    void slot_ExpandLastColumn();
    void slot_HeaderContextMenuRequested(const QPoint &pos);
    void slot_ToggleColumnActionTriggered(bool checked);
    void slot_sectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void slot_sectionResized(int logicalIndex, int oldSize, int newSize);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // A row the tree is about to lose: the references to it go.
    void forgetRow(QTreeWidgetItem *row);
    void setArrowCursor();

    QTreeWidgetItem *actionRow = nullptr;
    bool resetColumnsEntry = false;
    bool saveHeaderOnDestroy = true;
    QTreeWidgetItem *pagingRow = nullptr;
    QList<QSharedPointer<TreeItem>> ownedItems;
    QAction *expandLastColumnAction = nullptr;
    bool headerMenuEnabled = false;
    QTreeWidgetItem *hoveredRow = nullptr;
    bool handCursorShown = false;
    bool statusTips = true;
    bool hoverMenus = false;
    int hoveredColumn = -1;
    QMap<int, QT_EXT::IconMenu *> iconMenus;
    bool headerRestored = false;
    bool loaded = false;
    bool emitColumnSignals = true;
    QCursor handCursor{Qt::PointingHandCursor};
    QCursor arrowCursor{Qt::ArrowCursor};
    QFont boldFont;
    QFont normalFont;
    QTreeWidgetItem *expandedBranch = nullptr;

private:
    // The addresses of ownedItems, for the role-32 look-up.
    QHash<quintptr, TreeItem *> ownedByAddress;
    QMetaObject::Connection headerMenuConnection;
};
