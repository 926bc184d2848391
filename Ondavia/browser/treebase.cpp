/*
 * Drives a tree whose rows are tied to data records and whose header, icon strips and menus behave
 * alike in derived trees. The constructor routes Qt's signals to slots, which do the common work
 * and then call hooks that are empty or return a plain default here. A row stores just the address
 * of its record; the tree keeps the record alive and checks each address before following it. In
 * hover mode mouse moves pick the strip for the row's record type, and actionRow tells its actions
 * which row they act on. setupTree() has to follow construction, because it calls a hook.
 */
#include "browser/treebase.h"

#include "core/mainwindowapi.h"
#include "formatting.h"
#include "iconmenu.h"
#include "menurunner.h"
#include "settings/appsettings.h"
#include "treewidgetbase.h"
#include "settings/themestylesheet.h"

#include <QAction>
#include <QIcon>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVector>

TreeBase::TreeBase(QWidget *parent)
    : QTreeWidget(parent)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    if (QHeaderView *h = header()) {
        connect(h, &QHeaderView::sectionResized, this, &TreeBase::slot_sectionResized);
        connect(h, &QHeaderView::sectionMoved, this, &TreeBase::slot_sectionMoved);
    }
    connect(this, &QWidget::customContextMenuRequested, this, &TreeBase::slot_ContextMenu);
    connect(this, &QTreeWidget::itemActivated, this, &TreeBase::slot_stationActivated);
    connect(this, &QTreeWidget::itemExpanded, this, &TreeBase::slot_Expanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &TreeBase::slot_Collapsed);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &TreeBase::slot_DoubleClicked);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &TreeBase::slot_selectionChanged);

    // The style sheet goes first, so that the two fonts below are copied from the font the tree
    // has afterwards.
    applyStyleSheet(this);

    normalFont = font();
    boldFont = font();
    boldFont.setBold(true);

    // Without tracking, move events arrive only while a button is held, and hovering would show no
    // strip.
    setMouseTracking(true);
    setAlternatingRowColors(false);
}

TreeBase::~TreeBase()
{
    // The header belongs to the base class and still exists here, so its state can be read. A tree
    // without an object name is not saved.
    if (saveHeaderOnDestroy && !objectName().isEmpty())
        AppSettings::instance().SaveTreeState(this);
    // The records go before the rows that point at them.
    ownedByAddress.clear();
    ownedItems.clear();
}

void TreeBase::setupTree()
{
    // The columns come first, since the header settings below apply to the sections they create.
    setupColumns();

    QFont treeFont = font();
    AppSettings::instance().GetFont(treeFont, 3);
    // A changed font raises FontChange, and changeEvent() then rebuilds boldFont and passes the
    // font on to the header.
    setFont(treeFont);

    QHeaderView *h = header();
    if (!h)
        return;
    h->setStretchLastSection(AppSettings::instance().GetTreeExpandLastCol(this));
    h->setSortIndicator(0, Qt::AscendingOrder);
    h->setSortIndicatorShown(true);
    h->setSectionsClickable(true);
    h->setMinimumSectionSize(20);
    setSortingEnabled(false);
}

// The row pointers are dropped before clear() deletes the rows, so a slot that runs during the
// clearing finds null and not a dead row. The records outlive the rows here, so treeItem() still
// works in such a slot. The signal comes last, when listeners see an empty tree.
void TreeBase::clearTree()
{
    hideIconMenus();
    actionRow = nullptr;
    hoveredRow = nullptr;
    pagingRow = nullptr;
    expandedBranch = nullptr;
    clear();
    ownedByAddress.clear();
    ownedItems.clear();
    emit signal_RemoveAll();
}

// ---- the header -------------------------------------------------------------

void TreeBase::setHeaderMenuEnabled(bool on)
{
    QHeaderView *h = header();
    // The stored connection is the guard: enabling twice must not connect twice, or one right
    // click would open the menu two times.
    if (on && h && !headerMenuConnection) {
        h->setContextMenuPolicy(Qt::CustomContextMenu);
        headerMenuConnection =
            connect(h, &QWidget::customContextMenuRequested, this, &TreeBase::slot_HeaderContextMenuRequested);
    } else if (!on && headerMenuConnection) {
        disconnect(headerMenuConnection);
        headerMenuConnection = QMetaObject::Connection();
    }
    headerMenuEnabled = on;
}

// Returns false, with the menu untouched, when there is nothing to offer; execHeaderMenu() then
// shows no menu.
bool TreeBase::fillHeaderMenu(QMenu *menu, const QPoint &)
{
    QTreeWidgetItem *titles = headerItem();
    if (!menu || !headerMenuEnabled || !titles || columnCount() == 0 || !header())
        return false;

    // The first column always stays.
    for (int column = 1; column < columnCount(); ++column) {
        if (!isColumnHideable(column))
            continue;
        QAction *entry = menu->addAction(titles->text(column));
        entry->setCheckable(true);
        entry->setChecked(!isColumnHidden(column));
        // The column number is how slot_ToggleColumnActionTriggered() tells the entries apart. The
        // reset entry below shares that slot but carries no number.
        entry->setData(column);
        connect(entry, &QAction::triggered, this, &TreeBase::slot_ToggleColumnActionTriggered);
    }

    menu->addSeparator();
    expandLastColumnAction = menu->addAction(tr("&Expand last column"));
    expandLastColumnAction->setCheckable(true);
    expandLastColumnAction->setChecked(header()->stretchLastSection());
    connect(expandLastColumnAction, &QAction::triggered, this, &TreeBase::slot_ExpandLastColumn);

    if (resetColumnsEntry) {
        menu->addSeparator();
        QAction *reset = menu->addAction(tr("&Reset columns"));
        connect(reset, &QAction::triggered, this, &TreeBase::slot_ToggleColumnActionTriggered);
    }
    return true;
}

// The menu lives on the stack, so expandLastColumnAction is valid only until this method ends.
// slot_ExpandLastColumn() runs while the menu is open and uses it.
void TreeBase::execHeaderMenu(const QPoint &globalPos)
{
    QMenu menu(this);
    if (fillHeaderMenu(&menu, globalPos)) {
        QT_EXT::setMenuAccelerators(menu.actions(), false);
        QT_EXT::execMenu(&menu, globalPos);
    }
    // The entry went with the menu.
    expandLastColumnAction = nullptr;
}

bool TreeBase::restoreHeaderState(const QByteArray &state)
{
    return QT_EXT::restoreHeaderKeepingOptions(header(), state);
}

void TreeBase::setColumnHidden(int column, bool hide)
{
    // An unchanged state neither writes the settings nor emits the signal.
    if (isColumnHidden(column) == hide)
        return;
    // The base class must be named: a plain call would come back to this method. The state is
    // saved before the signal, so listeners find the settings up to date.
    QTreeWidget::setColumnHidden(column, hide);
    AppSettings::instance().SaveTreeState(this);
    emit columnVisibilityChanged(this, column);
}

// Moves a section without signal_columnMoved. The header reports the move from inside
// moveSection(), so the flag has to be down just for that call. A listener can therefore repeat a
// move in another tree without starting an echo. Both positions are visual indexes; the first
// argument is not used.
void TreeBase::moveColumnSilently(int, int from, int to)
{
    QHeaderView *h = header();
    if (!h)
        return;
    emitColumnSignals = false;
    h->moveSection(from, to);
    emitColumnSignals = true;
}

void TreeBase::resizeColumnSilently(int column, int width)
{
    QHeaderView *h = header();
    if (!h)
        return;
    // As for a move: sectionResized fires inside resizeSection(), and slot_sectionResized() stays
    // quiet while the flag is down.
    emitColumnSignals = false;
    h->resizeSection(column, width);
    emitColumnSignals = true;
}

// ---- rows and their records -------------------------------------------------

QTreeWidgetItem *TreeBase::addTextItem(const QString &text)
{
    // The row gets no record, so treeItem() returns null for it and hovering over it shows no
    // strip.
    auto *row = new QTreeWidgetItem();
    row->setText(0, text);
    addTopLevelItem(row);
    return row;
}

// Text, icon and record all go into the given column. treeItem() looks in column 0, so a record
// put elsewhere is found only through treeItemAt(). Type 0 means a row without a record.
QTreeWidgetItem *TreeBase::addItem(QTreeWidgetItem *parent, int column, const QString &text, int type,
                                   const QIcon *icon, bool placeholder)
{
    auto *row = new QTreeWidgetItem();
    // Every ampersand is removed, doubled ones too: "R&B" becomes "RB". Code that compares row
    // texts must expect the shortened form.
    if (text.contains(QLatin1Char('&'))) {
        QString shown = text;
        shown.remove(QLatin1Char('&'));
        row->setText(column, shown);
    } else {
        row->setText(column, text);
    }
    if (icon)
        row->setIcon(column, *icon);
    // The record is attached while the row is still outside the tree, so it is in place when the
    // row appears and no itemChanged signal is emitted for it.
    if (type != 0)
        attachItem(row, column, QSharedPointer<TreeItem>::create(type));
    if (parent)
        parent->addChild(row);
    else
        addTopLevelItem(row);
    // The empty child gives the row an expand arrow before its real children exist. While it stays
    // it is child 0, so children added later start at index 1.
    if (placeholder)
        new QTreeWidgetItem(row);
    return row;
}

QTreeWidgetItem *TreeBase::addItemWithIconPath(QTreeWidgetItem *parent, int column, const QString &text,
                                               int type, const QString &iconPath, bool placeholder)
{
    if (iconPath.isEmpty())
        return addItem(parent, column, text, type, nullptr, placeholder);
    const QIcon icon(iconPath);
    return addItem(parent, column, text, type, &icon, placeholder);
}

QTreeWidgetItem *TreeBase::addItemSimple(QTreeWidgetItem *parent, int type, const QIcon *icon, bool placeholder)
{
    return addItem(parent, 0, QString(), type, icon, placeholder);
}

// Makes the tree a shared owner of the record and stores its address in the row as a plain number.
// A record attached to several rows is kept once. Attaching another record to a row does not
// release the earlier one, which stays owned until the tree is cleared or destroyed; releaseItem()
// before attaching drops it. Returns null when the row or the record is null.
TreeItem *TreeBase::attachItem(QTreeWidgetItem *row, int column, const QSharedPointer<TreeItem> &item)
{
    if (!row || !item)
        return nullptr;
    if (!ownedByAddress.contains(quintptr(item.data()))) {
        ownedItems.append(item);
        ownedByAddress.insert(quintptr(item.data()), item.data());
    }
    row->setData(column, Qt::UserRole, QVariant::fromValue<qulonglong>(quintptr(item.data())));
    return item.data();
}

// Undoes attachItem(). The address leaves the map first, so other rows that carry the same record
// get null from treeItemAt() from then on.
void TreeBase::releaseItem(QTreeWidgetItem *row, int column)
{
    TreeItem *record = treeItemAt(row, column);
    if (!record)
        return;
    row->setData(column, Qt::UserRole, QVariant());
    ownedByAddress.remove(quintptr(record));
    for (int i = 0; i < ownedItems.size(); ++i) {
        if (ownedItems.at(i).data() == record) {
            // This may drop the last reference, so the record must not be touched after it.
            ownedItems.removeAt(i);
            break;
        }
    }
}

TreeItem *TreeBase::treeItem(QTreeWidgetItem *row) const
{
    return treeItemAt(row, 0);
}

TreeItem *TreeBase::treeItemAt(QTreeWidgetItem *row, int column) const
{
    if (!row)
        return nullptr;
    bool isNumber = false;
    // A role that was never set, or a value that is not a number, leaves isNumber false and counts
    // as no record.
    const qulonglong value = row->data(column, Qt::UserRole).toULongLong(&isNumber);
    if (!isNumber || value == 0)
        return nullptr;
    // Only an address of this tree's own records is ever followed.
    return ownedByAddress.value(quintptr(value), nullptr);
}

// Detaches the row without deleting it: the caller owns it afterwards, and its record stays with
// the tree. Returns the old position among its siblings, so taking the second of three rows gives
// 1, or -1 when the row is null or not found.
int TreeBase::takeItem(QTreeWidgetItem *row)
{
    if (!row)
        return -1;
    int index = -1;
    if (QTreeWidgetItem *parent = row->parent()) {
        index = parent->indexOfChild(row);
        if (index >= 0)
            parent->takeChild(index);
    } else {
        index = indexOfTopLevelItem(row);
        if (index >= 0)
            takeTopLevelItem(index);
    }
    if (index >= 0)
        forgetRow(row);
    return index;
}

void TreeBase::forgetRow(QTreeWidgetItem *row)
{
    if (actionRow == row)
        actionRow = nullptr;
    // The visible strip was placed over this row and has to go with it.
    if (hoveredRow == row) {
        hoveredRow = nullptr;
        hideIconMenus();
    }
    if (pagingRow == row)
        pagingRow = nullptr;
    if (expandedBranch == row)
        expandedBranch = nullptr;
}

// By default no two records are the same, not even one compared with itself.
bool TreeBase::isSameItem(TreeItem *, TreeItem *)
{
    return false;
}

void TreeBase::collapseOtherTopLevelItems(QTreeWidgetItem *row)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = topLevelItem(i);
        // Closing an expanded row emits itemCollapsed, so slot_Collapsed() and its hook run for
        // each row closed here.
        if (top != row)
            top->setExpanded(false);
    }
}

// Closes the branch held in expandedBranch when the given row lies outside it. With A as that
// branch, opening A's child A1 changes nothing, while opening B's child B1 closes A. A top-level
// row also closes all other top-level rows. expandedBranch itself is not updated here.
void TreeBase::collapseOtherBranches(QTreeWidgetItem *row)
{
    if (!row || !expandedBranch || row == expandedBranch)
        return;
    if (!row->parent())
        collapseOtherTopLevelItems(row);
    // Meeting the open branch among the ancestors means the row is inside it, and closing the
    // branch would hide the row.
    for (QTreeWidgetItem *up = row->parent(); up; up = up->parent()) {
        if (up == expandedBranch)
            return;
    }
    expandedBranch->setExpanded(false);
}

// ---- hooks --------------------------------------------------------------------

void TreeBase::setupColumns() {}
bool TreeBase::isColumnHideable(int) { return true; }
void TreeBase::onHeaderMenuOption() {}
// The result becomes the check mark of the menu entry, so with this default the entry ends up
// unchecked.
bool TreeBase::applyExpandLastColumn() { return false; }
void TreeBase::onItemExpanded(QTreeWidgetItem *) {}
void TreeBase::onItemCollapsed(QTreeWidgetItem *) {}
void TreeBase::showContextMenu(const QPoint &) {}
void TreeBase::onItemDoubleClicked(QTreeWidgetItem *, int) {}
void TreeBase::onItemActivated(QTreeWidgetItem *, int) {}
void TreeBase::onSelectionChanged() {}
// Called just before a strip is shown, with actionRow already set to the row; the place to adapt
// the strip to it.
void TreeBase::prepareIconMenu(QTreeWidgetItem *, QT_EXT::IconMenu *) {}
void TreeBase::showMore() {}
void TreeBase::redrawItem(QTreeWidgetItem *) {}

// ---- hover mode -----------------------------------------------------------------

void TreeBase::addIconMenuImage(QAction *action, const QSize &size, int rowType, const QString &imagePath,
                                const QString &toolTip, const QString &alternateImagePath,
                                QAction *alternateAction)
{
    // Rows of one type share one strip, created with the first image added for that type.
    QT_EXT::IconMenu *strip = iconMenus.value(rowType, nullptr);
    if (!strip) {
        strip = new QT_EXT::IconMenu(this);
        iconMenus.insert(rowType, strip);
    }
    auto *item = new QT_EXT::IconMenuItem(strip);
    // The picture keeps its proportions inside the size: 64 by 32 fitted into 16 by 16 becomes 16
    // by 8.
    item->image = QImage(imagePath).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!alternateImagePath.isEmpty())
        item->alternateImage =
            QImage(alternateImagePath).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    item->action = action;
    item->alternateAction = alternateAction;
    item->toolTip = toolTip;
    strip->addItem(this, item, size);
    // mouseMoveEvent() ignores the strips unless hover mode is on, so adding an image turns it on.
    setHoverMenus(true);
}

void TreeBase::addIconMenuImageSimple(QAction *action, const QSize &size, int rowType, const QString &imagePath,
                                      const QString &toolTip)
{
    addIconMenuImage(action, size, rowType, imagePath, toolTip, QString(), nullptr);
}

QT_EXT::IconMenu *TreeBase::iconMenuForType(int rowType) const
{
    return iconMenus.value(rowType, nullptr);
}

QT_EXT::IconMenu *TreeBase::iconMenuFor(const TreeItem *item) const
{
    return item ? iconMenuForType(item->type()) : nullptr;
}

void TreeBase::hideIconMenus()
{
    for (QT_EXT::IconMenu *strip : qAsConst(iconMenus))
        strip->hideStrip();
}

void TreeBase::setArrowCursor()
{
    viewport()->setCursor(arrowCursor);
    handCursorShown = false;
}

// Puts the hovered cell's full text in the status bar when it does not fit the column. In a 200
// pixel column with an indentation of 20, a row two levels down has 200 - 20 - 40 = 140 pixels, or
// 110 with an icon; a text 120 wide is then reported in the second case only.
void TreeBase::showTruncatedText(QTreeWidgetItem *row)
{
    if (!statusTips || !row || hoveredColumn < 0 || !header())
        return;
    int available = header()->sectionSize(hoveredColumn) - indentation();
    for (QTreeWidgetItem *up = row->parent(); up; up = up->parent())
        available -= indentation();
    if (!row->icon(hoveredColumn).isNull())
        available -= 30;
    const QString text = row->text(hoveredColumn);
    if (QFontMetrics(row->font(hoveredColumn)).horizontalAdvance(text) <= available)
        return;
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(text, TruncatedTextMs);
}

// Finds the strip by row, record and record type, then acts on two changes: another column and
// another row. One event can bring both. Moves that change neither leave strips and cursor alone.
void TreeBase::mouseMoveEvent(QMouseEvent *event)
{
    if (!hoverMenus) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }

    QTreeWidgetItem *row = itemAt(event->pos());
    TreeItem *record = treeItem(row);
    QT_EXT::IconMenu *strip = iconMenuFor(record);
    // No null checks are needed on the way here, as each lookup passes null on. Clearing
    // hoveredRow makes a return to the same row count as entering it, so its strip shows again.
    if (!row || !record || !strip) {
        if (handCursorShown)
            setArrowCursor();
        hideIconMenus();
        hoveredRow = nullptr;
        return;
    }

    // The strip is a child of the tree, the row rectangle the viewport's.
    const QRect rowRect = visualItemRect(row);
    const QRect stripRect = rowRect.translated(0, header() ? header()->geometry().height() : 0);
    const int x = event->pos().x();
    const int column = header() ? header()->logicalIndexAt(x) : 0;
    const QRect extent = strip->getStripRect();
    const bool overStrip = x >= extent.left() && x <= extent.right();

    // Right of the last section the column is -1 and the previous one is kept. A strip that shows
    // only under the pointer is decided again here, because the pointer can reach or leave it
    // without changing rows.
    if (column >= 0 && column != hoveredColumn) {
        hoveredColumn = column;
        showTruncatedText(row);
        strip->placeStrip(stripRect);
        if (hoverMenus && strip->isShowOverStripOnly()) {
            if (!overStrip) {
                strip->hideStrip();
            } else {
                // actionRow has to be set before the strip is prepared and shown, since its
                // actions work on that row.
                actionRow = row;
                prepareIconMenu(row, strip);
                strip->showStrip();
            }
        }
    }

    if (row != hoveredRow) {
        hoveredRow = row;
        showTruncatedText(row);
        // The hand marks the paging row as clickable; mousePressEvent() answers the click. The
        // flag spares setting the same cursor again.
        if (record->type() == TreeItem::PagingRow) {
            if (!handCursorShown) {
                viewport()->setCursor(handCursor);
                handCursorShown = true;
            }
        } else if (handCursorShown) {
            setArrowCursor();
        }
        // One strip at a time: a row of another type has its own.
        for (QT_EXT::IconMenu *other : qAsConst(iconMenus)) {
            if (other != strip)
                other->hideStrip();
        }
        strip->placeStrip(stripRect);
        if (hoverMenus) {
            // Set even when the strip stays hidden, so actionRow follows the pointer from row to
            // row.
            actionRow = row;
            if (!strip->isShowOverStripOnly() || overStrip) {
                prepareIconMenu(row, strip);
                strip->showStrip();
            }
        }
    }

    QTreeWidget::mouseMoveEvent(event);
}

void TreeBase::mousePressEvent(QMouseEvent *event)
{
    // The test for a paging row comes first because itemAt() returns null over empty space, which
    // would equal a null pagingRow. The left button must be the only one held.
    if (event->buttons() == Qt::LeftButton && pagingRow && itemAt(event->pos()) == pagingRow)
        showMore();
    // The base class looks the position up again, so it works with the rows as showMore() left
    // them.
    QTreeWidget::mousePressEvent(event);
}

void TreeBase::keyPressEvent(QKeyEvent *event)
{
    // A key can scroll or change the current row under a resting pointer. hoveredRow is kept, so
    // moving within the same row does not count as entering it again.
    hideIconMenus();
    QTreeWidget::keyPressEvent(event);
}

void TreeBase::leaveEvent(QEvent *event)
{
    // Coming back to the same row must count as a new row, or its strip would stay hidden.
    hoveredRow = nullptr;
    hideIconMenus();
    QTreeWidget::leaveEvent(event);
}

bool TreeBase::viewportEvent(QEvent *event)
{
    // The wheel moves the rows under a resting pointer, so the strip would lie over the wrong one.
    // With hoveredRow cleared, the next mouse move places it afresh.
    if (event->type() == QEvent::Wheel) {
        hoveredRow = nullptr;
        hideIconMenus();
    }
    return QTreeWidget::viewportEvent(event);
}

void TreeBase::changeEvent(QEvent *event)
{
    QTreeWidget::changeEvent(event);
    // boldFont is a copy and does not follow the tree's font by itself, so it is rebuilt here.
    if (event->type() == QEvent::FontChange) {
        boldFont = font();
        boldFont.setBold(true);
        if (header())
            header()->setFont(font());
    }
}

// In hover mode a paging row with a title is painted as one bold blue line across the columns, in
// place of the normal cells. The base class is skipped for it, so neither its cells nor its
// selection are drawn.
void TreeBase::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (hoverMenus && index.isValid()) {
        const TreeItem *record = treeItem(itemFromIndex(index));
        if (record && record->type() == TreeItem::PagingRow && record->hasTitle()) {
            // The same painter draws the following rows, so font and pen must be put back.
            painter->save();
            painter->setFont(boldFont);
            painter->setPen(Qt::blue);
            QRect line = option.rect;
            line.setLeft(line.left() + PagingTitleIndent);
            painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, *record->title());
            painter->restore();
            return;
        }
    }
    QTreeWidget::drawRow(painter, option, index);
}

// ---- slots --------------------------------------------------------------------------

void TreeBase::slot_DoubleClicked(QTreeWidgetItem *row, int column) { onItemDoubleClicked(row, column); }

// Closing a branch moves the rows below it up, so a strip left in place would cover a different
// row. Expanding needs the same.
void TreeBase::slot_Collapsed(QTreeWidgetItem *row)
{
    onItemCollapsed(row);
    hideIconMenus();
}

void TreeBase::slot_Expanded(QTreeWidgetItem *row)
{
    onItemExpanded(row);
    hideIconMenus();
}

void TreeBase::slot_ContextMenu(const QPoint &pos)
{
    // actionRow is how showContextMenu() learns the row. Over empty space it becomes null and no
    // menu opens.
    actionRow = itemAt(pos);
    if (!actionRow)
        return;
    hideIconMenus();
    showContextMenu(viewport()->mapToGlobal(pos));
}

void TreeBase::slot_selectionChanged() { onSelectionChanged(); }
void TreeBase::slot_stationActivated(QTreeWidgetItem *row, int column) { onItemActivated(row, column); }

void TreeBase::slot_ExpandLastColumn()
{
    const bool on = applyExpandLastColumn();
    // The hook's answer decides the check mark, not the click. setChecked() does not emit
    // triggered, so this slot is not entered again.
    if (expandLastColumnAction)
        expandLastColumnAction->setChecked(on);
}

void TreeBase::slot_HeaderContextMenuRequested(const QPoint &pos)
{
    if (header())
        execHeaderMenu(header()->mapToGlobal(pos));
}

// Serves the column entries and the reset entry. Unticking column 3 arrives as checked false and
// calls setColumnHidden(3, true). The reset entry has no number, so toInt() fails and
// onHeaderMenuOption() takes over.
void TreeBase::slot_ToggleColumnActionTriggered(bool checked)
{
    auto *entry = qobject_cast<QAction *>(sender());
    if (!entry)
        return;
    bool isNumber = false;
    const int column = entry->data().toInt(&isNumber);
    if (!isNumber || column == 0) {
        onHeaderMenuOption();
        return;
    }
    if (column > 0 && column < columnCount())
        setColumnHidden(column, !checked);
}

void TreeBase::slot_sectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex)
{
    // Moves made before the header is restored, or by moveColumnSilently(), are not reported. The
    // same rule holds for resizing below.
    if (isHeaderRestored() && emitColumnSignals)
        emit signal_columnMoved(this, logicalIndex, oldVisualIndex, newVisualIndex);
}

void TreeBase::slot_sectionResized(int logicalIndex, int oldSize, int newSize)
{
    if (isHeaderRestored() && emitColumnSignals)
        emit signal_columnResized(this, logicalIndex, oldSize, newSize);
}
