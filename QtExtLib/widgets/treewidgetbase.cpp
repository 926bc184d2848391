/*
 * A tree widget base that keeps its header layout and sort choice in QSettings and passes Qt's
 * signals on to overridable hooks. initHeader() connects the signals and restores the stored
 * state; after that, column moves, resizes and header clicks start a delayed save. The flags
 * headerInitialized and restoringState keep changes made by the restore from being reported or
 * saved. Header and row menus are built afresh each time they are shown.
 */
#include "treewidgetbase.h"

#include "formatting.h"
#include "menurunner.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <QVector>

namespace QT_EXT {

namespace {
constexpr int kDeferredSaveMs = 2000;
}

TreeWidgetBase::TreeWidgetBase(QWidget *parent)
    : QTreeWidget(parent)
{
    // A copy of the widget's font, so it does not follow later changes by itself; changeEvent()
    // rebuilds it.
    boldFont = font();
    boldFont.setBold(true);
    saveTimer = new QTimer(this);
    saveTimer->setSingleShot(true);
    saveTimer->setInterval(kDeferredSaveMs);
    connect(saveTimer, &QTimer::timeout, this, &TreeWidgetBase::slot_saveState);
    connect(&rowIconMenu, &IconMenu::signal_showIconMenu, this, &TreeWidgetBase::slot_showIconMenu);
}

// A pending save is dropped with the tree.
TreeWidgetBase::~TreeWidgetBase() = default;

// A tree named "list" uses the key "list_SortColumn". The object name must be set before
// initHeader() reads the settings, and two trees with the same name share one entry.
QString TreeWidgetBase::sortColumnKey() const
{
    return QStringLiteral("%1_%2").arg(objectName(), QStringLiteral("SortColumn"));
}

QString TreeWidgetBase::sortOrderKey() const
{
    return QStringLiteral("%1_%2").arg(objectName(), QStringLiteral("SortOrder"));
}

// Signals are connected before the restore, and headerInitialized is set last, so the column slots
// ignore what the first restore does. A second call skips the connecting but restores again; then
// restoringState alone holds the slots back.
void TreeWidgetBase::initHeader()
{
    connectHeaderSignals();
    setMouseTracking(true);
    // With this policy Qt sends customContextMenuRequested, which leads to slot_ContextMenu(), and
    // no longer calls contextMenuEvent().
    setContextMenuPolicy(Qt::CustomContextMenu);
    if (header())
        header()->setContextMenuPolicy(Qt::CustomContextMenu);
    restoreState();
    headerInitialized = true;
}

void TreeWidgetBase::connectHeaderSignals()
{
    // Connecting a second time would make each slot run twice for one signal.
    if (headerInitialized)
        return;
    if (QHeaderView *h = header()) {
        connect(h, &QWidget::customContextMenuRequested, this, &TreeWidgetBase::slot_HeaderContextMenu);
        connect(h, &QHeaderView::sectionResized, this, &TreeWidgetBase::slot_sectionResized);
        connect(h, &QHeaderView::sectionMoved, this, &TreeWidgetBase::slot_sectionMoved);
        connect(h, &QHeaderView::sectionDoubleClicked, this, &TreeWidgetBase::slot_headerDoubleClicked);
        connect(h, &QHeaderView::sectionClicked, this, &TreeWidgetBase::slot_headerClicked);
    }
    connect(this, &QTreeWidget::itemActivated, this, &TreeWidgetBase::slot_stationActivated);
    connect(this, &QTreeWidget::itemExpanded, this, &TreeWidgetBase::slot_Expanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &TreeWidgetBase::slot_Collapsed);
    // Qt reports a double click both by item and by index, so one click reaches
    // onItemDoubleClicked() and onDoubleClicked(). A subclass that acts in both acts twice.
    connect(this, &QTreeWidget::itemDoubleClicked, this, &TreeWidgetBase::slot_DoubleClicked);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &TreeWidgetBase::slot_selectionChanged);
    connect(this, &QAbstractItemView::doubleClicked, this, &TreeWidgetBase::slot_doubleClicked);
    connect(this, &QAbstractItemView::activated, this, &TreeWidgetBase::slot_Activated);
    connect(this, &QWidget::customContextMenuRequested, this, &TreeWidgetBase::slot_ContextMenu);
}

void TreeWidgetBase::restoreState()
{
    // Sizes set by the restore are the stored ones: they are neither
    // reported nor saved again, also when the header is set up a second time.
    restoringState = true;
    QSettings settings;
    restoreHeaderState(settings.value(headerStateKey()).toByteArray());
    // A key that was not stored gives a null value and leaves the member as it is, so defaults set
    // beforehand survive the first run.
    const QVariant column = settings.value(sortColumnKey());
    if (!column.isNull())
        savedSortColumn = column.toInt();
    const QVariant order = settings.value(sortOrderKey());
    if (!order.isNull())
        savedSortOrder = order.toInt();
    restoringState = false;
}

// Restores section sizes, order and visibility without letting the stored state replace the
// options set in code. Qt's header state also contains options such as clickable, movable and
// minimum size, so they are read first and written back afterwards. Returns false for an empty
// state, a null header or data Qt rejects.
bool restoreHeaderKeepingOptions(QHeaderView *h, const QByteArray &state)
{
    if (state.isEmpty() || !h)
        return false;

    const bool clickable = h->sectionsClickable();
    const bool movable = h->sectionsMovable();
    const bool stretchLast = h->stretchLastSection();
    const bool indicatorShown = h->isSortIndicatorShown();
    const Qt::Alignment alignment = h->defaultAlignment();
    const int minimumSize = h->minimumSectionSize();
    const bool cascading = h->cascadingSectionResizes();
    const int count = h->count();
    QVector<int> sizes(count);
    // -1 marks a hidden section, whose size is left alone below. Widths of 120, hidden and 80
    // become 120, -1 and 80.
    for (int i = 0; i < count; ++i)
        sizes[i] = h->isSectionHidden(i) ? -1 : h->sectionSize(i);

    for (int i = 0; i < count; ++i) {
        if (sizes[i] >= 0)
            h->resizeSection(i, 10);
    }

    // Qt returns false when the bytes are not a header state it can read.
    if (h->restoreState(state)) {
        h->setSectionsClickable(clickable);
        h->setSectionsMovable(movable);
        h->setSortIndicatorShown(indicatorShown);
        h->setDefaultAlignment(alignment);
        h->setMinimumSectionSize(minimumSize);
        h->setCascadingSectionResizes(cascading);
        h->setStretchLastSection(stretchLast);
        return true;
    }

    // The visible sections were shrunk to 10 above, so a failed restore has to give them back
    // their former sizes.
    for (int i = 0; i < count && i < h->count(); ++i) {
        if (sizes[i] >= 0)
            h->resizeSection(i, sizes[i]);
    }
    return false;
}

bool TreeWidgetBase::restoreHeaderState(const QByteArray &state)
{
    return restoreHeaderKeepingOptions(header(), state);
}

// The hooks do nothing unless overridden, apart from onHeaderClicked() and onActivated().
void TreeWidgetBase::onItemExpanded(QTreeWidgetItem *) {}
void TreeWidgetBase::onItemCollapsed(QTreeWidgetItem *) {}
void TreeWidgetBase::onHeaderDoubleClicked(int) {}

void TreeWidgetBase::onHeaderClicked(int)
{
    scheduleSaveState();
}

void TreeWidgetBase::onItemDoubleClicked(QTreeWidgetItem *, int) {}
void TreeWidgetBase::onStationActivated(QTreeWidgetItem *, int) {}
void TreeWidgetBase::onDoubleClicked(const QModelIndex &) {}

void TreeWidgetBase::onActivated(const QModelIndex &index)
{
    // A subclass that overrides just onDoubleClicked() also gets activation, for example by the
    // Enter key.
    onDoubleClicked(index);
}

void TreeWidgetBase::onSelectionChanged() {}
void TreeWidgetBase::onShowIconMenu(QModelIndex &, IconMenu *) {}

bool TreeWidgetBase::isColumnToggleable(int)
{
    // An override that returns false leaves the column out of the header menu.
    return true;
}

// Stores an empty layout, which restoreHeaderKeepingOptions() refuses, so a later restore leaves
// the header as the code built it. The columns on screen and the stored sort choice are not
// changed here.
void TreeWidgetBase::resetColumns()
{
    QSettings settings;
    settings.setValue(headerStateKey(), QByteArray());
}

// Returns the new setting, which slot_ExpandLastColumn() shows as the check mark; without a header
// it is false.
bool TreeWidgetBase::toggleStretchLastSection()
{
    QHeaderView *h = header();
    if (!h)
        return false;
    h->setStretchLastSection(!h->stretchLastSection());
    return h->stretchLastSection();
}

void TreeWidgetBase::saveState()
{
    QSettings settings;
    if (header())
        settings.setValue(headerStateKey(), header()->saveState());
    // The sort choice comes from the members, not from the header, so a value given to
    // setSortColumn() is what gets stored.
    settings.setValue(sortColumnKey(), savedSortColumn);
    settings.setValue(sortOrderKey(), savedSortOrder);
}

void TreeWidgetBase::addMenuAction(QAction *action)
{
    if (!action)
        return;
    // An ordinary action is listed once however often it is added; a separator may be added again.
    if (action->isSeparator() || !menuActions.contains(action))
        menuActions.append(action);
}

// Records the choice for the next save; it neither sorts the tree nor schedules a save.
void TreeWidgetBase::setSortColumn(int column, int order)
{
    savedSortColumn = column;
    savedSortOrder = order;
}

void TreeWidgetBase::scheduleSaveState()
{
    // One save covers every change of the next two seconds.
    if (saveStatePending)
        return;
    saveStatePending = true;
    // Later changes do not restart the timer. With changes at 0, 1 and 1.9 seconds, one save runs
    // at about 2 seconds and stores the state of that moment.
    saveTimer->start();
}

bool TreeWidgetBase::fillHeaderMenu(QMenu *menu, const QPoint &)
{
    QHeaderView *h = header();
    // False tells showHeaderMenu() that there is nothing to show; the menu has not been touched
    // yet.
    if (!menu || !headerMenuEnabled || !h || h->count() == 0)
        return false;

    QAbstractItemModel *headerModel = h->model();
    // These are logical indexes, so the entries keep the model's order even after the user has
    // moved columns.
    for (int column = 0; column < h->count(); ++column) {
        if (!isColumnToggleable(column))
            continue;
        const QString title = headerModel
            ? headerModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()
            : QString();
        QAction *action = menu->addAction(title);
        action->setCheckable(true);
        action->setChecked(!h->isSectionHidden(column));
        // slot_ToggleColumnActionTriggered() reads the column back from here.
        action->setData(column);
        connect(action, &QAction::triggered, this, &TreeWidgetBase::slot_ToggleColumnActionTriggered);
    }

    menu->addSeparator();
    // Kept in a member so that slot_ExpandLastColumn() can correct its check mark while the menu
    // is open.
    expandAction = menu->addAction(tr("Expand last column"));
    expandAction->setCheckable(true);
    expandAction->setChecked(h->stretchLastSection());
    connect(expandAction, &QAction::triggered, this, &TreeWidgetBase::slot_ExpandLastColumn);

    menu->addSeparator();
    // No data: this entry is told apart from the column entries, column 0 included.
    QAction *reset = menu->addAction(tr("Reset columns"));
    connect(reset, &QAction::triggered, this, &TreeWidgetBase::slot_ToggleColumnActionTriggered);
    return true;
}

void TreeWidgetBase::showHeaderMenu(const QPoint &globalPos)
{
    QMenu menu(this);
    if (fillHeaderMenu(&menu, globalPos)) {
        setMenuAccelerators(menu.actions(), false);
        execMenu(&menu, globalPos);
    }
    // The action belongs to the local menu and dies with it when this method returns; the pointer
    // must not outlive it.
    expandAction = nullptr;
}

void TreeWidgetBase::showContextMenu(const QPoint &globalPos)
{
    if (menuActions.isEmpty())
        return;
    QMenu menu(this);
    // QMenu does not take ownership of actions added this way, so they survive this menu and can
    // be used in the next.
    for (QAction *action : qAsConst(menuActions))
        menu.addAction(action);
    execMenu(&menu, globalPos);
}

void TreeWidgetBase::contextMenuEvent(QContextMenuEvent *event)
{
    // Set before the menu opens so that its actions can tell which row was clicked; it is null for
    // a click below the rows.
    contextItem = itemAt(event->pos());
    showContextMenu(viewport()->mapToGlobal(event->pos()));
}

void TreeWidgetBase::changeEvent(QEvent *event)
{
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The bold copy and the header's font are renewed here so that both match the new font of
        // the tree.
        boldFont = font();
        boldFont.setBold(true);
        if (header())
            header()->setFont(font());
    }
}

void TreeWidgetBase::mouseMoveEvent(QMouseEvent *event)
{
    QTreeWidget::mouseMoveEvent(event);
}

void TreeWidgetBase::leaveEvent(QEvent *event)
{
    QTreeWidget::leaveEvent(event);
}

bool TreeWidgetBase::viewportEvent(QEvent *event)
{
    return QTreeWidget::viewportEvent(event);
}

// ---- slots ------------------------------------------------------------------

void TreeWidgetBase::slot_mouseButtonLeft(QWidget *widget, const QPoint &globalPos)
{
    if (widget && widget == header())
        showHeaderMenu(globalPos);
}

void TreeWidgetBase::slot_DoubleClicked(QTreeWidgetItem *item, int column) { onItemDoubleClicked(item, column); }
void TreeWidgetBase::slot_doubleClicked(const QModelIndex &index) { onDoubleClicked(index); }
void TreeWidgetBase::slot_Activated(const QModelIndex &index) { onActivated(index); }
void TreeWidgetBase::slot_Collapsed(QTreeWidgetItem *item) { onItemCollapsed(item); }
void TreeWidgetBase::slot_Expanded(QTreeWidgetItem *item) { onItemExpanded(item); }

void TreeWidgetBase::slot_ContextMenu(const QPoint &pos)
{
    // The position is in viewport coordinates, which both itemAt() and the mapping below expect.
    contextItem = itemAt(pos);
    showContextMenu(viewport()->mapToGlobal(pos));
}

void TreeWidgetBase::slot_selectionChanged() { onSelectionChanged(); }
void TreeWidgetBase::slot_stationActivated(QTreeWidgetItem *item, int column) { onStationActivated(item, column); }

void TreeWidgetBase::slot_ExpandLastColumn()
{
    const bool on = toggleStretchLastSection();
    // The click has already flipped the check mark; setting it from the header's real state keeps
    // the two in step.
    if (expandAction)
        expandAction->setChecked(on);
}

void TreeWidgetBase::slot_sectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex)
{
    // Qt also sends this signal for moves made by code, so those made during setup or a restore
    // are dropped here.
    if (!headerInitialized || restoringState)
        return;
    // The switch silences the signal alone; the new layout is saved either way.
    if (emitColumnSignals)
        emit signal_columnMoved(this, logicalIndex, oldVisualIndex, newVisualIndex);
    scheduleSaveState();
}

void TreeWidgetBase::slot_sectionResized(int logicalIndex, int oldSize, int newSize)
{
    if (!headerInitialized || restoringState)
        return;
    if (emitColumnSignals)
        emit signal_columnResized(this, logicalIndex, oldSize, newSize);
    scheduleSaveState();
}

void TreeWidgetBase::slot_ToggleColumnActionTriggered(bool checked)
{
    // The column is found through the sending action, so a direct call, which has no such sender,
    // does nothing.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    bool isNumber = false;
    const int column = action->data().toInt(&isNumber);
    // "Reset columns" carries no data, and toInt() would give 0 for it, the same as the first
    // column. Validity decides, not the number.
    if (!action->data().isValid() || !isNumber) {
        resetColumns();
        return;
    }
    if (column < 0 || column >= columnCount())
        return;
    // A checked entry means a visible column, hence the negation.
    setColumnHidden(column, !checked);
}

void TreeWidgetBase::slot_saveState()
{
    saveState();
    // Clearing the flag lets the next change start the timer again; if it stayed set, no further
    // save would be scheduled.
    saveStatePending = false;
}

void TreeWidgetBase::slot_headerClicked(int section)
{
    // The hook runs before the members change, so an override still sees the previous sort choice,
    // and a setSortColumn() call in it is overwritten below.
    onHeaderClicked(section);
    savedSortColumn = section;
    if (header())
        savedSortOrder = header()->sortIndicatorOrder();
    // Needed even though the default hook schedules a save, because an override may not; a second
    // request while one is pending has no effect.
    scheduleSaveState();
}

void TreeWidgetBase::slot_headerDoubleClicked(int section) { onHeaderDoubleClicked(section); }
void TreeWidgetBase::slot_showIconMenu(QModelIndex &index, IconMenu *menu) { onShowIconMenu(index, menu); }

void TreeWidgetBase::slot_HeaderContextMenu(const QPoint &pos)
{
    // The position is relative to the header, not to the tree's viewport, so the header has to map
    // it.
    if (header())
        showHeaderMenu(header()->mapToGlobal(pos));
}

} // namespace QT_EXT
