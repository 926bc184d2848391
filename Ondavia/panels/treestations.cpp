// The model-based station tree: the model and its replacement, filtering,
// selection, keyboard, hover button and activation. Its menus, station
// actions and drag and drop are in treestations_menu.cpp.
#include "panels/treestations.h"

#include "core/mainwindowapi.h"
#include "iconmenu.h"
#include "panels/treestationsdelegate.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "presets/stationdragdata.h"
#include "panels/stationsmodel.h"
#include "settings/appsettings.h"
#include "settings/themestylesheet.h"

#include <QAction>
#include <QCursor>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QStringMatcher>

// Keeps the view in step with a list of stations owned by someone else. A new list, a filter pass,
// a cleared filter and an added or removed station all take the same path: createModel builds a
// StationsModel and remembers the old one, installModel puts it on the view and frees the old one,
// and sortOnce sorts it. While modelCallbacks is above 0 a call from a model is still running, and
// old models are then freed later by the event loop. Keyboard, hover button and activation turn
// rows into stations through stationOfIndex, which refuses indexes of another model.
static void initStationTreeResources()
{
    // The macro expands to a declaration that must not end up inside a namespace, which a free
    // function at file scope takes care of.
    Q_INIT_RESOURCE(stationtree_icons);
}

namespace {
const char kPlayOver[] = ":/Vantrelo/Resources/play_large_over.png";
const char kStopOver[] = ":/Vantrelo/Resources/stop_large_over.png";
} // namespace

// Sets up the view and the hover button but makes no model. The model stays null until initHeader
// or setStations runs, so the methods below test it before use.
TreeStations::TreeStations(QWidget *parent)
    : QT_EXT::TreeWidgetBase(parent)
{
    // Runs before the button pictures further down are loaded from their resource paths.
    initStationTreeResources();

    setIndentation(2);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setIconSize(iconSize);
    setMouseTracking(true);

    setItemDelegate(new TreeStationsDelegate(this));

    playAction = new QAction(this);
    stopAction = new QAction(this);
    connect(playAction, &QAction::triggered, this, &TreeStations::slot_playStation);
    connect(stopAction, &QAction::triggered, this, &TreeStations::slot_stopStation);

    // One button serves both states: image and action are for playing, the alternate pair for
    // stopping. onShowIconMenu switches between them for the hovered station.
    auto *button = new QT_EXT::IconMenuItem(&rowIconMenu);
    button->image = QImage(QLatin1String(kPlayOver)).scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    button->alternateImage =
        QImage(QLatin1String(kStopOver)).scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    button->action = playAction;
    button->alternateAction = stopAction;
    button->toolTip = tr("Start playing");
    rowIconMenu.addItem(this, button, iconSize);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAcceptDrops(true);
    applyStyleSheet(this);
    setAlternatingRowColors(false);
}

TreeStations::~TreeStations()
{
    // The view lets go of the models before they are deleted with the tree.
    hoveredIndex = QPersistentModelIndex();
}

// ---- the model ---------------------------------------------------------------

void TreeStations::initHeader()
{
    // A second call must not replace a filled model with the empty one made below.
    if (headerInitialized)
        return;
    createActions();

    QFont treeFont = font();
    AppSettings::instance().GetFont(treeFont, 3);
    setFont(treeFont);
    // Set before createModel, which hands the bold font to the model together with its stations.
    boldFont = treeFont;
    boldFont.setBold(true);

    // A model without stations is enough to give the header its columns. It has to be on the view
    // before the widths are set, because the header ignores a resize of sections it does not have
    // yet.
    createModel(nullptr);
    installModel();
    setDefaultColumnWidths();

    QT_EXT::TreeWidgetBase::initHeader();
}

void TreeStations::addColumns()
{
    // The order here is the order on the view. showPlayed and showFolder are read for each new
    // model, so a change to them shows with the next one.
    model->addColumn(StationsModel::ColumnName);
    model->addColumn(StationsModel::ColumnGenre);
    model->addColumn(StationsModel::ColumnLocation);
    model->addColumn(StationsModel::ColumnBitrate);
    model->addColumn(StationsModel::ColumnStreamTypes);
    model->addColumn(StationsModel::ColumnMeta);
    if (showPlayed)
        model->addColumn(StationsModel::ColumnPlayed);
    if (showFolder)
        model->addColumn(StationsModel::ColumnFolder);
}

// Applied to the stored setting for each new model: 3 becomes -1, while 2 stays 2.
int TreeStations::adjustGroupColumn(int column)
{
    // Only name, genre and location groups in this list.
    return column > 2 ? -1 : column;
}

// Leaves the new model in the model member but not yet on the view. The callers in this class
// follow it with installModel, which completes the exchange.
StationsModel *TreeStations::createModel(QList<Preset *> *stations)
{
    // The model on the view stays until the new one has replaced it
    // (installModel); one that never reached the view goes now.
    if (retiredModel && retiredModel != QTreeView::model())
        delete retiredModel;
    retiredModel = model;
    model = new StationsModel(this);
    // The connections belong to one model and vanish with it, so each new model needs them again.
    connect(model, &StationsModel::signal_Reset, this, &TreeStations::slot_modelReset);
    connect(model, &StationsModel::signal_dropFolder, this, &TreeStations::slot_dropFolder);
    addColumns();
    // Sorting stays off while the model is filled and put on the view. sortOnce lifts this as the
    // last step, so the rows are sorted once and not at each stage.
    model->setSortingDisabled(true);
    groupColumn = adjustGroupColumn(AppSettings::instance().GetGroupColumnSearch());
    model->setSource(stations, boldFont, groupColumn, markFavorites);
    model->setFonts(font());
    model->setGroupFont(font());
    applyFolderIndent();
    return model;
}

void TreeStations::installModel()
{
    // The hovered row and the strip belong to the old rows.
    hoveredIndex = QPersistentModelIndex();
    rowIconMenu.hideMenu(this);

    // Setting a model gives the view a fresh selection model but does not delete the former one,
    // so that one is remembered here and freed by hand.
    QItemSelectionModel *oldSelection = selectionModel();
    // The qualified call goes past the tree widget's own setModel to the plain tree view, which
    // takes any item model.
    QTreeView::setModel(model);
    if (oldSelection && oldSelection != selectionModel()) {
        // With a drop in progress the old model's own code is still on the stack, and deleting it
        // here would pull it away underneath. Example: slot_dropFolder raises the count to 1, its
        // listener calls setStations, and the old model lives on until control is back in the
        // event loop.
        if (modelCallbacks > 0)
            oldSelection->deleteLater();
        else
            delete oldSelection;
    }
    if (retiredModel && retiredModel != model) {
        if (modelCallbacks > 0)
            retiredModel->deleteLater();
        else
            delete retiredModel;
    }
    retiredModel = nullptr;
}

void TreeStations::setSelectionModel(QItemSelectionModel *selectionModel)
{
    QTreeView::setSelectionModel(selectionModel);
}

bool TreeStations::event(QEvent *event)
{
    // The tree widget's own handling works on its item model, which this
    // tree does not show.
    return QTreeView::event(event);
}

// Leaves the tree with neither model nor source list. Methods that test for these return early
// until setStations supplies new ones.
void TreeStations::dropModel()
{
    if (!model)
        return;
    hoveredIndex = QPersistentModelIndex();
    rowIconMenu.hideMenu(this);
    QItemSelectionModel *oldSelection = selectionModel();
    StationsModel *old = model;
    // Cleared before the view changes, so that currentPreset and stationOfIndex give null to
    // anything called during the change rather than reaching into the outgoing model.
    model = nullptr;
    sourceStations = nullptr;
    QTreeView::setModel(nullptr);
    if (oldSelection && oldSelection != selectionModel())
        modelCallbacks > 0 ? oldSelection->deleteLater() : delete oldSelection;
    modelCallbacks > 0 ? old->deleteLater() : delete old;
}

void TreeStations::applyFolderIndent()
{
    if (model && model->isGrouped()) {
        setIndentation(12);
        everGrouped = true;
    }
}

void TreeStations::setDefaultColumnWidths()
{
    if (!model)
        return;
    QHeaderView *h = header();
    // Widths are given by column id and translated to the position on the view. A column without a
    // position, such as one addColumns left out, is skipped.
    auto width = [&](int columnId, int pixels) {
        const int column = model->viewColumnOf(columnId);
        if (column >= 0)
            h->resizeSection(column, pixels);
    };
    width(StationsModel::ColumnName, 200);
    width(StationsModel::ColumnGenre, 200);
    width(StationsModel::ColumnLocation, 150);
    width(StationsModel::ColumnBitrate, 60);
    width(StationsModel::ColumnStreamTypes, 60);
    width(StationsModel::ColumnMeta, 60);
    width(StationsModel::ColumnPlayed, 60);
    width(StationsModel::ColumnFolder, 60);
}

// Sorts the current model once by the column and order (the header shows
// them); the grouped way builds its rows in this sort.
static void sortOnce(TreeStations *tree, StationsModel *model, int column, Qt::SortOrder order)
{
    // Switching sorting on sorts at once by the header's indicator, and moving the indicator while
    // sorting is on sorts as well. Off, set, on therefore gives a single pass.
    tree->setSortingEnabled(false);
    tree->header()->setSortIndicator(column, order);
    model->setSortingDisabled(false);
    tree->setSortingEnabled(true);
}

void TreeStations::setStations(QList<Preset *> *stations)
{
    // The pointer is kept, not a copy, so the list must stay alive while the tree uses it.
    // Filtering, adding and removing work on this same list.
    sourceStations = stations;
    createModel(stations);
    installModel();
    // Emptied after installModel, because until then the model on the view may be one that reads
    // this list.
    filteredStations->clear();

    // A sort column below 0 means none has been chosen yet. Played comes first, newest choice by
    // descending order, then folder, also descending, then location ascending; with both extra
    // columns shown, played wins. Later lists keep the column that is set.
    if (sortColumn() < 0) {
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        if (showPlayed && model->viewColumnOf(StationsModel::ColumnPlayed) >= 0) {
            column = model->viewColumnOf(StationsModel::ColumnPlayed);
            order = Qt::DescendingOrder;
        } else if (showFolder && model->viewColumnOf(StationsModel::ColumnFolder) >= 0) {
            column = model->viewColumnOf(StationsModel::ColumnFolder);
            order = Qt::DescendingOrder;
        } else {
            column = model->viewColumnOf(StationsModel::ColumnLocation);
        }
        setSortColumn(column, order);
    }
    sortOnce(this, model, sortColumn(), Qt::SortOrder(sortOrder()));
    // Comes after the sort because group rows are built there; expanding earlier would find none.
    applyExpandSetting();
}

void TreeStations::applyExpandSetting()
{
    if (AppSettings::instance().GetStationListExpanded())
        expandAll();
    else
        collapseAll();
}

// The fields in the order they are tried; the costly ones come last.
static bool matchesText(const Preset &station, const QStringMatcher &text)
{
    return text.indexIn(station.stationName()) >= 0 || text.indexIn(station.genre()) >= 0
        || text.indexIn(station.tags()) >= 0 || text.indexIn(station.country()) >= 0
        || text.indexIn(station.comment()) >= 0 || text.indexIn(station.streamTypeName()) >= 0
        || text.indexIn(station.countryState()) >= 0;
}

// Each pass starts from the full source list and not from the last matches, so shortening the text
// brings stations back.
void TreeStations::filterStations(const QString &text)
{
    if (!model || !sourceStations)
        return;
    bool isNumber = false;
    // A whole number also matches the bitrate of a station's current stream. "128" finds a station
    // whose current stream has the value 128 even if no field contains that text, whereas "128k"
    // is compared as text only, and so are zero and negative numbers.
    int number = text.toInt(&isNumber, 10);
    if (!isNumber)
        number = 0;

    // The model on the view reads the other list until it is replaced.
    QList<Preset *> *matches = filteredStations == &filterLists[0] ? &filterLists[1] : &filterLists[0];
    matches->clear();
    matches->reserve(sourceStations->size());
    // The matcher prepares the pattern once and is then used for each station in the loop.
    const QStringMatcher matcher(text, Qt::CaseInsensitive);
    for (Preset *station : qAsConst(*sourceStations)) {
        if (!station)
            continue;
        // An empty text keeps each station without reading its fields; null entries were skipped
        // before.
        bool match = text.isEmpty() || matchesText(*station, matcher);
        if (!match && number > 0) {
            const PresetStreamPtr current = station->currentStream();
            match = current && current->bitrateValue() == number;
        }
        if (match)
            matches->append(station);
    }
    createModel(matches);
    installModel();
    QList<Preset *> *previous = filteredStations;
    filteredStations = matches;
    // The view has left the model that was built on this list, so it can be emptied and serve the
    // next pass.
    previous->clear();
    // Column and order come from the header, so the sort shown there carries over to the new
    // model.
    sortOnce(this, model, header()->sortIndicatorSection(), header()->sortIndicatorOrder());

    emit signal_Filtered(modelCount(), text);
    // Groups open whatever the expand setting says, so that matches inside them can be seen.
    expandAll();
    filtered = true;
}

// Puts the full source list back under the sort the header shows. The end of the filter is
// announced twice: by signal_filterCleared, and by signal_Filtered with an empty text for
// listeners that follow just that signal.
void TreeStations::resetModel()
{
    filtered = false;
    createModel(sourceStations);
    installModel();
    // Both lists are emptied after installModel, as the outgoing model was built on one of them.
    filterLists[0].clear();
    filterLists[1].clear();
    sortOnce(this, model, header()->sortIndicatorSection(), header()->sortIndicatorOrder());
    expandAll();
    const int count = modelCount();
    emit signal_filterCleared(count);
    emit signal_Filtered(count, QString());
}

void TreeStations::clearFilter()
{
    // Without an active filter nothing is rebuilt, so Backspace and Escape cost nothing on an
    // unfiltered list.
    if (model && filtered)
        resetModel();
}

int TreeStations::modelCount() const
{
    return model ? model->stationCount() : 0;
}

void TreeStations::reloadStations()
{
    if (sourceStations)
        setStations(sourceStations);
}

void TreeStations::slot_modelReset()
{
    // A reset makes the view forget which groups were open, hence the expanding. The count is
    // raised because the model itself is the caller.
    ++modelCallbacks;
    expandAll();
    --modelCallbacks;
}

// ---- stations ---------------------------------------------------------------------

Preset *TreeStations::stationOfIndex(const QModelIndex &index) const
{
    // An index left over from a replaced model fails the comparison and gives null, as an invalid
    // index does.
    return model && index.isValid() && index.model() == model ? model->presetFromIndex(index) : nullptr;
}

Preset *TreeStations::currentPreset() const
{
    if (!model)
        return nullptr;
    // Null when several rows are selected. The test counts cells, as rows are selected whole: with
    // 6 columns one row gives 6, which passes, and two rows give 12, which does not.
    if (selectionModel() && selectionModel()->selectedIndexes().size() > model->columnCount())
        return nullptr;
    return stationOfIndex(currentIndex());
}

void TreeStations::appendStationsTo(QList<Preset *> &out) const
{
    if (!model || !model->source())
        return;
    // Takes what the model holds, which after a filter pass is the matches alone, and adds it
    // behind the entries already in out.
    out.append(*model->source());
}

void TreeStations::addStation(const Preset &station)
{
    if (!model || !sourceStations)
        return;
    // The source list holds bare pointers, so ownedStations keeps the copy alive. The caller's
    // record is not needed afterwards.
    auto copy = QSharedPointer<Preset>::create(station);
    ownedStations.append(copy);
    sourceStations->append(copy.data());
    setStations(sourceStations);
}

void TreeStations::removeStationById(const QString &stationId)
{
    if (!model)
        return;
    if (Preset *station = model->presetById(stationId))
        removeStation(*station);
}

void TreeStations::removeStation(const Preset &station)
{
    if (!model || !sourceStations)
        return;
    // The record may be the one in the list: keep its id.
    const QString id = station.stationId();
    // Takes out the first entry with this id. The list belongs to the owner, who therefore sees
    // the change too; the record itself is not deleted.
    for (int i = 0; i < sourceStations->size(); ++i) {
        Preset *entry = sourceStations->at(i);
        if (entry && entry->stationId() == id) {
            sourceStations->removeAt(i);
            break;
        }
    }
    setStations(sourceStations);
}

void TreeStations::refreshStation(const QString &stationId)
{
    if (!model)
        return;
    // An empty id stands for the whole list, which is rebuilt; otherwise the model refreshes the
    // one station.
    if (stationId.isEmpty()) {
        setStations(sourceStations);
        return;
    }
    model->refreshStation(stationId);
}

void TreeStations::selectStationRow(Preset *station, bool showMenu)
{
    if (!model || !station)
        return;
    const QModelIndex index = model->indexOfStation(station->stationId());
    if (!index.isValid())
        return;
    scrollTo(index);
    clearSelection();
    // Calls on the selection model do not follow the view's whole-row setting, so this selects a
    // single cell. The range below adds the rest of the row.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select);
    const QModelIndex last = index.sibling(index.row(), model->columnCount(index.parent()) - 1);
    selectionModel()->select(QItemSelection(index, last), QItemSelectionModel::Select);
    // showContextMenu asks currentPreset for its station, so the row has to be current and the
    // sole selected one by now.
    if (showMenu)
        showContextMenu(QCursor::pos());
}

void TreeStations::setRowState(const QString &stationId, int state)
{
    if (!model)
        return;
    Preset *station = model->presetById(stationId);
    // An unchanged state returns here, so repeated reports do not refresh the row.
    if (!station || station->state() == state)
        return;
    station->setState(state);
    model->refreshStation(stationId);
}

void TreeStations::setFavoriteFlag(const QString &, bool) {}
void TreeStations::loadFavorites(bool) {}

Preset *TreeStations::stationById(const QString &stationId) const
{
    return model ? model->presetById(stationId) : nullptr;
}

Preset *TreeStations::stationByUrl(const QString &url) const
{
    return model ? model->presetByUrl(url) : nullptr;
}

void TreeStations::emitMenuActive(bool active)
{
    emit signal_menuActive(active);
}

void TreeStations::emitStatusText(const QString &text)
{
    emit signal_statusBarText(text);
}

// ---- events ----------------------------------------------------------------------------

void TreeStations::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Checked before the filter keys, so that Ctrl with a letter stays a shortcut and does not
    // start a filter.
    if ((event->modifiers() & Qt::ControlModifier) || (key >= Qt::Key_F1 && key <= Qt::Key_F12)) {
        QT_EXT::TreeWidgetBase::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Backspace) {
        clearFilter();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        clearFilter();
        event->accept();
        return;
    }
    // The key code's character: letters arrive in upper case.
    if (key > 0 && key <= 0xffff && QChar(key).isLetterOrNumber()) {
        // The upper bound keeps out Qt's special keys, which lie above 16 bits: the left arrow,
        // 0x01000012, would be cut to 0x0012. The tree does not filter here; it passes the first
        // character to whoever listens.
        emit signal_startFiltering(QChar(key));
        event->accept();
        return;
    }
    QT_EXT::TreeWidgetBase::keyPressEvent(event);
}

void TreeStations::mouseMoveEvent(QMouseEvent *event)
{
    rowIconMenu.handleMouseMove(this, event);
    QT_EXT::TreeWidgetBase::mouseMoveEvent(event);
}

void TreeStations::leaveEvent(QEvent *event)
{
    rowIconMenu.hideMenu(this);
    QT_EXT::TreeWidgetBase::leaveEvent(event);
}

bool TreeStations::viewportEvent(QEvent *event)
{
    // Scrolling moves the rows under a resting pointer without a mouse move, which would leave the
    // button over a different row.
    if (event->type() == QEvent::Wheel)
        rowIconMenu.hideMenu(this);
    return QT_EXT::TreeWidgetBase::viewportEvent(event);
}

void TreeStations::changeEvent(QEvent *event)
{
    QT_EXT::TreeWidgetBase::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        boldFont = font();
        boldFont.setBold(true);
        // The model is no widget and gets no font event, so it is told here. setFont in initHeader
        // can arrive before there is a model.
        if (model) {
            model->setFonts(font());
            model->setGroupFont(font());
        }
    }
}

void TreeStations::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    // With several rows selected the station sent is null.
    emit signal_selChanged(currentPreset());
}

void TreeStations::onHeaderDoubleClicked(int section)
{
    // Counted from 0, section 4 is the stream types column in the order of addColumns; 60 is its
    // default width.
    if (section == 4 && header())
        header()->resizeSection(4, 60);
}

void TreeStations::onActivated(const QModelIndex &index)
{
    Preset *station = stationOfIndex(index);
    if (!station)
        return;
    // Makes the same call as playStation but directly, so an override of playStation is not
    // involved.
    if (MainWindowApi *window = mainWindowApi())
        window->connectPreset(*station, true, true);
}

// ---- the hover button ------------------------------------------------------------------

void TreeStations::onShowIconMenu(QModelIndex &index, QT_EXT::IconMenu *menu)
{
    if (!menu)
        return;
    Preset *station = stationOfIndex(index);
    // Over a row without a station the button goes away, and a click has nothing left to act on.
    if (!station) {
        hoveredIndex = QPersistentModelIndex();
        menu->hideStrip();
        return;
    }
    hoveredIndex = QPersistentModelIndex(index);
    // The button is found by its play action even while it shows the stop side, since only the
    // alternate flag changes.
    if (QT_EXT::IconMenuItem *button = menu->itemForAction(playAction)) {
        const bool active = station->isActive();
        button->toolTip = active ? tr("Stop playing") : tr("Start playing");
        button->alternate = active;
    }
    menu->repaintStrip();
}

void TreeStations::slot_playStation()
{
    // The persistent index turns invalid when its model is deleted, so a late click does nothing.
    if (Preset *station = stationOfIndex(hoveredIndex))
        playStation(station);
}

void TreeStations::slot_stopStation()
{
    if (Preset *station = stationOfIndex(hoveredIndex))
        stopStation(station);
}
