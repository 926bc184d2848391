/*
 * Presents a caller's list of station pointers to Qt views in one of two ways. Ungrouped, the list
 * itself is the model: an index carries just row and column, and cells are worked out from the
 * record on request. Grouped, a tree of standard items is built whose station items hold the
 * record's address, while the cell values still come from the record. setSource and addColumn come
 * first, then sort, which reorders the caller's list in place and, when grouped, rebuilds the tree
 * from it. The records stay the caller's and must live as long as the model can reach them.
 */
#include "stationsmodel.h"
#include "logcategories.h"

#include "core/mainwindowapi.h"
#include "core/sharedicons.h"
#include "presets/preset.h"
#include "presets/favoritestations.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "presets/stationdragdata.h"
#include "presets/stationsorting.h"
#include "presets/favoritesindex.h"
#include "presets/stationstandarditem.h"
#include "streams/schedulelist.h"

#include <QDebug>
#include <QMimeData>
#include <QSize>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <memory>

// The compiled-in pictures live in the static core library; the resource
// macro must be used outside any namespace.
static void initModelPictures()
{
    // Resources in a static library do not register themselves when the program refers to nothing
    // in them; without this call the ":/" icon paths in rebuild could not be opened.
    Q_INIT_RESOURCE(ondavia_icons);
}

namespace {

// Indexed by column id, so the order must follow the ids' values. The texts are only marked for
// translation here; headerData translates them when asked.
const char *const kColumnTitles[] = {
    QT_TRANSLATE_NOOP("StationsModel", "Name"),
    QT_TRANSLATE_NOOP("StationsModel", "Genre"),
    QT_TRANSLATE_NOOP("StationsModel", "Location"),
    QT_TRANSLATE_NOOP("StationsModel", "Stream Types"),
    QT_TRANSLATE_NOOP("StationsModel", "Meta"),
    QT_TRANSLATE_NOOP("StationsModel", "Bitrate"),
    QT_TRANSLATE_NOOP("StationsModel", "Date Last Played"),
    QT_TRANSLATE_NOOP("StationsModel", "Date Added"),
    QT_TRANSLATE_NOOP("StationsModel", "Played"),
    QT_TRANSLATE_NOOP("StationsModel", "Folder"),
    QT_TRANSLATE_NOOP("StationsModel", "Comment"),
};
constexpr int kColumnIds = int(sizeof(kColumnTitles) / sizeof(kColumnTitles[0]));

// The pointer travels as a plain number that fromAddress turns back. Nothing is owned or counted
// by it, so a stored address is good only while the record lives.
QVariant address(const Preset *station)
{
    return QVariant::fromValue<quint64>(quint64(reinterpret_cast<quintptr>(station)));
}

Preset *fromAddress(const QVariant &value)
{
    // Group items never get an address, so their variant is invalid and becomes a null station.
    if (!value.isValid())
        return nullptr;
    return reinterpret_cast<Preset *>(quintptr(value.value<quint64>()));
}

// Texts from outside (comments, genres and tags) shown as they are, never
// read as markup.
QString plainToolTip(const QString &text)
{
    // A tool tip that looks like markup is drawn as rich text, hence the escaping. Empty text is
    // returned as it is, because the conversion would wrap it in paragraph tags and give a
    // non-empty tip.
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QIcon countryFlag(const QString &country)
{
    if (country.isEmpty())
        return QIcon();
    if (const NS_COUNTRIES::CountryApp *record = AppSettings::instance().GetCountriesFile().findCountry(country))
        return record->flagIcon();
    return QIcon();
}

// A group row under construction: its item, its sort values and, for
// countries, its state rows.
struct GroupRow
{
    // Belongs to no model until rebuild hands it to the root item at the end.
    QStandardItem *item = nullptr;
    // Filled from the station that opens the group; later stations of the group leave it alone.
    StationGroupKey key;
    // State rows by lower-case name, so that spellings differing in case meet in one row.
    QHash<QString, QStandardItem *> subGroups;
};

} // namespace

QString StationsModel::mimeType()
{
    return QStringLiteral("text/station_id");
}

StationsModel::StationsModel(QObject *parent)
    : QStandardItemModel(parent)
{
}

StationsModel::~StationsModel() = default;

// Keeps the pointer to the caller's list without copying or changing it. No rows are built here:
// in the grouped way the model stays empty until sort or rebuild runs. A null list is accepted and
// counts as no stations.
void StationsModel::setSource(QList<Preset *> *stations, const QFont &groupFont, int groupColumn,
                              bool markFavorites)
{
    // Group rows of an earlier list go while the model still counts them.
    if (QStandardItemModel::rowCount() > 0)
        QStandardItemModel::removeRows(0, QStandardItemModel::rowCount());
    beginResetModel();
    // The items behind these pointers were deleted with the rows above; a kept entry would let
    // indexOfStation reach a dead item.
    m_stationItems.clear();
    m_source = stations;
    m_groupFont = groupFont;
    m_groupColumn = groupColumn;
    m_markFavorites = markFavorites;
    endResetModel();
}

int StationsModel::stationCount() const
{
    return m_source ? m_source->size() : 0;
}

void StationsModel::addColumn(int columnId)
{
    m_columns.append(columnId);
    // The base class's count is kept in step because columnCount falls back to it in the grouped
    // way.
    QStandardItemModel::setColumnCount(m_columns.size());
}

// Translates a view position into a column id: after adding the ids 0, 2 and 5, view column 1 is
// id 2. Outside the range it gives -1, which headerData refuses.
int StationsModel::columnAt(int viewColumn) const
{
    if (viewColumn < 0 || viewColumn >= m_columns.size())
        return -1;
    return m_columns.at(viewColumn);
}

void StationsModel::setFonts(const QFont &font)
{
    m_font = font;
    m_boldFont = font;
    m_boldFont.setBold(true);
}

// A font sized in pixels reports no point size and the other way round, so the unit in use grows
// by one: 9 points become 10. The group items get a copy in rebuild, so existing rows keep their
// old font until then.
void StationsModel::setGroupFont(const QFont &font)
{
    m_groupFont = font;
    if (font.pointSizeF() > 0)
        m_groupFont.setPointSizeF(font.pointSizeF() + 1);
    else if (font.pixelSize() > 0)
        m_groupFont.setPixelSize(font.pixelSize() + 1);
    m_groupFont.setBold(true);
    m_groupFont.setItalic(true);
}

// ---- the two ways ----------------------------------------------------------------

bool StationsModel::isFlatRow(const QModelIndex &index) const
{
    // Lets data tell a flat row without a station from a group row. Both yield no station, but
    // only the group row has an item that can answer.
    return m_source && !isGrouped() && index.isValid() && index.model() == this;
}

// In the flat way an index has no internal pointer and no parent; hasIndex checks row and column
// against rowCount and columnCount, so a position outside the list gives an invalid index.
QModelIndex StationsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_source || isGrouped())
        return QStandardItemModel::index(row, column, parent);
    if (parent.isValid() || !hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex StationsModel::parent(const QModelIndex &child) const
{
    if (!m_source || isGrouped())
        return QStandardItemModel::parent(child);
    return QModelIndex();
}

QModelIndex StationsModel::sibling(int row, int column, const QModelIndex &index) const
{
    if (!m_source || isGrouped())
        return QStandardItemModel::sibling(row, column, index);
    return this->index(row, column);
}

bool StationsModel::hasChildren(const QModelIndex &parent) const
{
    if (!m_source || isGrouped())
        return QStandardItemModel::hasChildren(parent);
    // Only the root has children in the flat way; it says so without counting, even for an empty
    // list.
    return !parent.isValid();
}

int StationsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent goes to the base class even in the flat way; it finds no item behind such an
    // index and answers 0, which keeps the list one level deep.
    if (!m_source || isGrouped() || parent.isValid())
        return QStandardItemModel::rowCount(parent);
    return m_source->size();
}

int StationsModel::columnCount(const QModelIndex &parent) const
{
    if (!isGrouped() && !m_columns.isEmpty())
        return m_columns.size();
    return QStandardItemModel::columnCount(parent);
}

// Refused in the flat way, where there are no items to hold a value: a change is made in the
// record and then announced with refreshStation or emitDataChanged.
bool StationsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!isGrouped())
        return false;
    return QStandardItemModel::setData(index, value, role);
}

// This and the three methods below let only the grouped tree change its shape. In the flat way
// rows mirror m_source, and items added or removed by the base class would have no counterpart
// there. setSource and rebuild call the base class's removeRows directly, so this rule does not
// stop them.
bool StationsModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (!isGrouped())
        return false;
    return QStandardItemModel::insertRows(row, count, parent);
}

bool StationsModel::insertColumns(int column, int count, const QModelIndex &parent)
{
    if (!isGrouped())
        return false;
    return QStandardItemModel::insertColumns(column, count, parent);
}

bool StationsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (!isGrouped())
        return false;
    return QStandardItemModel::removeRows(row, count, parent);
}

bool StationsModel::removeColumns(int column, int count, const QModelIndex &parent)
{
    if (!isGrouped())
        return false;
    return QStandardItemModel::removeColumns(column, count, parent);
}

Qt::ItemFlags StationsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // A view lets a drop land on a row only when the row says so; group rows
    // take dropped stations.
    if (isGrouped()) {
        // The group mark sits on the item of column 0, so the row's first cell is asked and a drop
        // is welcome on any column of a group row.
        const QStandardItem *first = itemFromIndex(index.sibling(index.row(), 0));
        if (first && first->data(GroupRowRole).toInt() == 1)
            result |= Qt::ItemIsDropEnabled;
    }
    return result;
}

QVariant StationsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    const int id = columnAt(section);
    if (role == Qt::DisplayRole) {
        if (id < 0 || id >= kColumnIds)
            return QVariant();
        return tr(kColumnTitles[id]);
    }
    if (role == Qt::SizeHintRole && id == ColumnBitrate)
        return QSize(60, 0);
    return QVariant();
}

// Stores nothing, since the titles come from kColumnTitles. For a horizontal header the call
// merely tells the views that the section changed.
bool StationsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &, int)
{
    if (orientation == Qt::Horizontal)
        emit headerDataChanged(orientation, section, section);
    return true;
}

// ---- cells ------------------------------------------------------------------------

QString StationsModel::cellText(const Preset &station, int columnId) const
{
    switch (columnId) {
    case ColumnName:
        return station.stationName();
    case ColumnGenre:
        // User tags follow the genre: "Jazz" with the tag "live" reads "Jazz, live".
        if (station.hasUserTags())
            return station.genre() + QStringLiteral(", ") + station.userTags();
        return station.genre();
    case ColumnLocation:
        return station.locationText();
    case ColumnStreamTypes:
        return station.streamTypeName();
    case ColumnBitrate:
        return station.bitrateText();
    case ColumnLastPlayed:
        return station.lastPlayedText(false);
    case ColumnDateAdded:
        return station.dateAddedText(false);
    case ColumnPlayed:
        return station.playedShort();
    case ColumnFolder:
        return station.folder();
    case ColumnComment:
        return station.comment();
    // ColumnMeta ends here too: it shows a tick from decoration and has no text.
    default:
        return QString();
    }
}

QVariant StationsModel::decoration(const Preset &station, int columnId) const
{
    switch (columnId) {
    case ColumnName:
        if (m_markFavorites) {
            const FavoriteStations *favorites = WindowObjects::favorites();
            // Without a favorites list the row simply gets the plain station icon.
            if (favorites && favorites->find(station.stationId()))
                return g_iconFavorites;
        }
        return g_iconRadioStation;
    case ColumnLocation: {
        const QIcon flag = countryFlag(station.country());
        // A null icon is turned into an invalid variant, so the view sees no decoration at all
        // instead of an empty one.
        return flag.isNull() ? QVariant() : QVariant(flag);
    }
    case ColumnMeta:
        return station.hasMetadata() ? QVariant(g_iconTick) : QVariant();
    default:
        return QVariant();
    }
}

QVariant StationsModel::toolTip(const Preset &station, int columnId) const
{
    switch (columnId) {
    case ColumnName: {
        QString text;
        // The summary of the station's schedules (HTML, the program's own).
        if (ScheduleList *schedules = WindowObjects::schedules())
            text = schedules->stationSchedulesHtml(station.stationId());
        // A comment, when there is one, is shown in place of the summary.
        if (station.hasComment())
            text = plainToolTip(station.comment());
        return text;
    }
    case ColumnGenre:
        return station.hasTags() ? plainToolTip(station.genresAndTags()) : QString();
    case ColumnPlayed:
        return station.playedText();
    default:
        return QString();
    }
}

QVariant StationsModel::statusTip(const Preset &station, int columnId) const
{
    switch (columnId) {
    case ColumnName:
        return station.stationName();
    case ColumnGenre:
        return station.genresAndTags();
    case ColumnLocation:
        return station.locationText();
    case ColumnStreamTypes:
        return station.streamTypesText();
    case ColumnBitrate:
        return station.bitratesText();
    case ColumnComment:
        return station.comment();
    default:
        return QString();
    }
}

// Serves both ways: the index is resolved to a station, the view column to an id, and the role
// picks the helper. Rows without a station in the grouped way are group rows, whose text, font and
// colour were stored in their items by rebuild.
QVariant StationsModel::data(const QModelIndex &index, int role) const
{
    Preset *station = presetFromIndex(index);
    if (!station) {
        if (isFlatRow(index))
            return QVariant();
        return QStandardItemModel::data(index, role);
    }
    const int id = columnAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Hiding blanks text and icons only; sizes, fonts and PresetRole still answer, so rows
        // keep their height and can still be resolved to stations.
        if (m_textHidden)
            return QVariant();
        return cellText(*station, id);
    case Qt::DecorationRole:
        if (m_textHidden)
            return QVariant();
        return decoration(*station, id);
    case Qt::ToolTipRole:
        return toolTip(*station, id);
    case Qt::StatusTipRole:
        return statusTip(*station, id);
    case Qt::FontRole:
        return id == ColumnName ? m_boldFont : m_font;
    case Qt::TextAlignmentRole: {
        Qt::Alignment alignment = Qt::AlignTop;
        if (id == ColumnMeta)
            alignment |= Qt::AlignHCenter;
        else if (id == ColumnBitrate)
            alignment |= Qt::AlignRight;
        else
            alignment |= Qt::AlignLeft;
        // Returned as an int, the form in which views read this role.
        return int(alignment);
    }
    case Qt::SizeHintRole:
        // A comment decides before m_largeRows does: such a row asks for 38 pixels in either
        // setting, other rows for 40 or 20.
        if (station->hasComment())
            return QSize(38, 38);
        return m_largeRows ? QSize(40, 40) : QSize(20, 20);
    case DecorationSizeRole:
        return m_largeRows ? QSize(40, 40) : QSize(20, 20);
    case PresetRole:
        return address(station);
    default:
        return QVariant();
    }
}

// ---- stations ---------------------------------------------------------------------

Preset *StationsModel::presetAt(int row) const
{
    if (!m_source || row < 0 || row >= m_source->size())
        return nullptr;
    if (!isGrouped())
        return m_source->at(row);
    // Grouped: the top-level row's station, or the station at the same row
    // of a top-level group.
    const QStandardItem *top = item(row, 0);
    if (!top)
        return nullptr;
    if (top->data(GroupRowRole).toInt() != 1)
        return fromAddress(top->data(StationItemRole));
    const QStandardItem *child = top->child(row, 0);
    return child ? fromAddress(child->data(StationItemRole)) : nullptr;
}

Preset *StationsModel::presetFromIndex(const QModelIndex &index) const
{
    // An index of another model, such as a proxy, is refused, because its row number may stand for
    // a different station here.
    if (!m_source || !index.isValid() || index.model() != this)
        return nullptr;
    if (!isGrouped()) {
        // The list belongs to the caller, so an index made earlier can lie past its present end.
        if (index.row() >= m_source->size())
            return nullptr;
        return m_source->at(index.row());
    }
    // Only the item in column 0 carries the address and the group mark, so an index in another
    // column is first moved there.
    const QStandardItem *first = itemFromIndex(index.sibling(index.row(), 0));
    if (!first || first->data(GroupRowRole).toInt() == 1)
        return nullptr;
    return fromAddress(first->data(StationItemRole));
}

// Walks the list in its present order, so of several stations with the same address the first one
// wins. Null entries are skipped.
Preset *StationsModel::presetByUrl(const QString &url) const
{
    if (!m_source)
        return nullptr;
    for (Preset *station : *m_source) {
        if (station && station->currentUrl() == url)
            return station;
    }
    return nullptr;
}

Preset *StationsModel::presetById(const QString &stationId) const
{
    if (!m_source)
        return nullptr;
    for (Preset *station : *m_source) {
        if (station && station->stationId() == stationId)
            return station;
    }
    return nullptr;
}

// MoveAction is left out on purpose of the drag: after a move the dragging view would remove the
// rows itself.
Qt::DropActions StationsModel::dragActions() const
{
    return Qt::CopyAction | Qt::LinkAction;
}

Qt::DropActions StationsModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::LinkAction;
}

// Brings one row up to date after its station changed and tells the views. An unknown id does
// nothing. The station keeps its place in the list and in its group, even if the new values would
// sort or group it elsewhere; that takes a sort or rebuild.
void StationsModel::refreshStation(const QString &stationId)
{
    if (!m_source)
        return;
    int row = -1;
    for (int i = 0; i < m_source->size(); ++i) {
        if (m_source->at(i) && m_source->at(i)->stationId() == stationId) {
            row = i;
            break;
        }
    }
    if (row < 0)
        return;
    // The shared record of the station, when the index holds one, carries
    // its latest values.
    const PresetPtr shared = findFavoriteStation(stationId);
    // The values are copied into the existing object instead of swapping the pointer, so addresses
    // stored in the tree's items stay good. If the list already holds the shared object, there is
    // nothing to copy.
    if (shared && shared.data() != m_source->at(row))
        *m_source->at(row) = *shared;
    const QModelIndex changed = isGrouped() ? indexOfStation(stationId) : index(row, 0);
    // The signal spans the whole row: with 5 columns from 0 to 4. The count is taken from the
    // row's parent, as a grouped station lies below a group item; qMax keeps the column at 0 when
    // there are none.
    if (changed.isValid())
        emit dataChanged(changed, changed.sibling(changed.row(), qMax(0, columnCount(changed.parent()) - 1)));
}

bool StationsModel::containsStation(const QString &stationId) const
{
    return presetById(stationId) != nullptr;
}

QModelIndex StationsModel::indexOfStation(const QString &stationId) const
{
    if (!m_source)
        return QModelIndex();
    if (isGrouped()) {
        // In the tree a station's row is not its position in the list, so the item noted by
        // rebuild leads to the index.
        QStandardItem *station = m_stationItems.value(stationId, nullptr);
        return station ? indexFromItem(station) : QModelIndex();
    }
    for (int i = 0; i < m_source->size(); ++i) {
        if (m_source->at(i) && m_source->at(i)->stationId() == stationId)
            return index(i, 0);
    }
    return QModelIndex();
}

QModelIndex StationsModel::firstIndex() const
{
    // The top-left cell, which in the grouped way may be a group row; invalid when the model is
    // empty.
    return index(0, 0);
}

void StationsModel::emitDataChanged(const QModelIndex &index)
{
    emit dataChanged(index, index);
}

// ---- drag and drop ----------------------------------------------------------------

QStringList StationsModel::mimeTypes() const
{
    return QStringList{mimeType()};
}

// A selection holds an index per cell, so a station is taken just once: four selected cells of one
// row give one id and one URL. Group rows have no station and are passed over. The caller owns the
// returned object.
QMimeData *StationsModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    QStringList ids;
    QList<QUrl> urls;
    for (const QModelIndex &index : indexes) {
        const Preset *station = presetFromIndex(index);
        if (!station || ids.contains(station->stationId()))
            continue;
        ids << station->stationId();
        urls << QUrl(station->currentUrl());
    }
    auto *data = new QMimeData;
    data->setData(mimeType(), StationDragData::encode(ids));
    // The URLs let other programs take the stations; dropMimeData reads only the ids.
    data->setUrls(urls);
    return data;
}

// Accepts a drop on a group row and changes nothing itself: it emits the group's text with the
// encoded ids and leaves the rest to the receiver. The target is the parent index, so the row and
// column arguments play no part.
bool StationsModel::dropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &parent)
{
    if (!parent.isValid() || parent.model() != this)
        return false;
    const QStandardItem *target = itemFromIndex(parent);
    const QStandardItem *first = itemFromIndex(parent.sibling(parent.row(), 0));
    if (!target)
        target = first;
    if (!target)
        return false;
    Preset *station = fromAddress(target->data(StationItemRole));
    QString text = target->text();
    // A drop may land on any column, but only column 0 holds the address and the group's text, so
    // both are taken from there when the target has no station.
    if (!station && first) {
        station = fromAddress(first->data(StationItemRole));
        text = first->text();
    }
    qCDebug(lcStations) << "folder " << text;
    if (station || !first || first->data(GroupRowRole).toInt() != 1)
        return false;
    // For the group of stations without a folder the text is empty, since rebuild gives that row
    // no text, only a tool tip.
    emit signal_dropFolder(text, data ? data->data(mimeType()) : QByteArray());
    return true;
}

// ---- sorting and groups -----------------------------------------------------------

void StationsModel::sort(int column, Qt::SortOrder order)
{
    if (m_sortingDisabled || !m_source) {
        qCDebug(lcStations) << "Disabled StationsModel::sort";
        // Sorts just the base class's items; the caller's list keeps its order.
        QStandardItemModel::sort(column, order);
        return;
    }
    qCDebug(lcStations) << "Start StationsModel::sort";
    const int id = columnAt(column);
    if (!isGrouped()) {
        // A flat index is nothing but a list position, so sorting changes what existing indexes
        // stand for. The reset makes views drop them.
        beginResetModel();
        StationOrder(id, m_groupColumn).sort(*m_source, order);
        endResetModel();
        qCDebug(lcStations) << "End StationsModel::sort";
        return;
    }
    // The list is sorted before the tree is built, because rebuild appends stations in list order
    // and that becomes the order inside the groups.
    StationOrder(id, m_groupColumn).sort(*m_source, order);
    qCDebug(lcStations) << "End StationsModel::sort";
    rebuild(id, order);
}

// Builds the tree anew in one pass over the list. A station's group text finds or opens a group,
// and its item is appended there, or kept for the top level when the text is empty. The finished
// groups are then sorted and handed to the root behind the ungrouped stations.
void StationsModel::rebuild(int sortColumnId, Qt::SortOrder order)
{
    if (!m_source)
        return;
    // A static local is initialised once, so the pictures are registered at the first rebuild,
    // before the icons below are created.
    static const bool registered = (initModelPictures(), true);
    Q_UNUSED(registered);
    const QString low = tr("Low");
    const QString medium = tr("Medium");
    const QString high = tr("High");
    const QString none = tr("None");
    const QIcon folderIcon(QStringLiteral(":/Vantrelo/Resources/folder.png"));
    const QIcon trackIcon(QStringLiteral(":/Vantrelo/Resources/Track.png"));

    if (QStandardItemModel::rowCount() > 0)
        QStandardItemModel::removeRows(0, QStandardItemModel::rowCount());
    m_stationItems.clear();
    const QColor groupColour(AppSettings::instance().GetStyleTheme() == 2 ? QStringLiteral("Orange")
                                                                          : QStringLiteral("Blue"));
    // At least one, even before addColumn was called, because column 0 holds the station's
    // address.
    const int columns = qMax(1, m_columns.size());
    const CLangManager &language = CLangManager::instance();

    auto makeGroupItem = [&](const QString &text) {
        auto *item = new QStandardItem(text);
        // This mark is what flags, presetFromIndex and dropMimeData go by to recognise a group
        // row.
        item->setData(1, GroupRowRole);
        item->setSizeHint(QSize(20, 20));
        item->setFont(m_groupFont);
        item->setForeground(groupColour);
        // The views take the column count for a group's children from the group item; without this
        // they would show the name column alone.
        item->setColumnCount(columns);
        return item;
    };

    QList<QStandardItem *> topStations;
    // Held by pointer so that a GroupRow stays put when the vector grows; groupsByText points at
    // the same objects.
    std::vector<std::unique_ptr<GroupRow>> groups;
    QHash<QString, GroupRow *> groupsByText;

    for (Preset *station : *m_source) {
        if (!station)
            continue;
        QString groupText;
        QString subText;
        StationGroupKey key;
        switch (m_groupColumn) {
        case ColumnName:
            // "Radio One" falls under "R" and "radio two" under "r", which the lower-case lookup
            // below joins. A station without a name gets no group.
            if (!station->stationName().isEmpty())
                groupText = station->stationName().left(1);
            break;
        case ColumnGenre:
            groupText = station->genre();
            break;
        case ColumnLocation:
            groupText = language.originalCountry(station->country());
            // State rows exist only while the list is sorted by location. Under another sort the
            // stations sit directly below their country, in one unbroken order.
            if (sortColumnId == ColumnLocation)
                subText = station->countryState();
            break;
        case ColumnBitrate: {
            const int bitrate = station->bitrateValue();
            // The band goes into the key as a number, since the translated words have no order of
            // size: 96 gives 0 and Low, 128 gives 128 and Medium, 320 gives 256 and High.
            key.band = bitrate < 128 ? 0 : (bitrate < 256 ? 128 : 256);
            groupText = bitrate < 128 ? low : (bitrate < 256 ? medium : high);
            break;
        }
        case ColumnLastPlayed:
            groupText = station->lastPlayedText(false);
            // The text decides which stations belong together; the time in the key is that of the
            // first station met.
            key.time = station->lastPlayed();
            break;
        case ColumnPlayed: {
            const int played = station->played();
            // 49 plays are Low, 50 to 499 Medium, 500 and more High.
            key.band = played < 50 ? 0 : (played < 500 ? 50 : 500);
            groupText = played < 50 ? low : (played < 500 ? medium : high);
            break;
        }
        case ColumnFolder:
            groupText = station->folder().isEmpty() ? none : station->folder();
            break;
        default:
            // Other group columns leave the text empty, so their stations all end up at the top
            // level.
            break;
        }

        QStandardItem *parentItem = nullptr;
        if (!groupText.isEmpty()) {
            // Case is ignored: "Rock" and "rock" share one group, which shows the spelling that
            // comes first in the list.
            const QString lookup = groupText.toLower();
            GroupRow *group = groupsByText.value(lookup, nullptr);
            if (!group) {
                auto row = std::make_unique<GroupRow>();
                const bool noFolder = m_groupColumn == ColumnFolder && station->folder().isEmpty();
                row->item = makeGroupItem(noFolder ? QString() : groupText);
                if (noFolder) {
                    row->item->setToolTip(none);
                    key.sortKey = QStringLiteral("z");
                }
                if (m_groupColumn == ColumnLocation)
                    row->item->setIcon(countryFlag(language.translateCountry(groupText)));
                else if (m_groupColumn == ColumnFolder)
                    row->item->setIcon(folderIcon);
                else if (m_groupColumn == ColumnGenre)
                    row->item->setIcon(trackIcon);
                // Set last, when the band, time or sort key is already in place, so the copy
                // stored in the row is complete.
                key.text = groupText;
                row->key = key;
                // Taken before the move below, which leaves row empty.
                group = row.get();
                groupsByText.insert(lookup, group);
                groups.push_back(std::move(row));
            }
            parentItem = group->item;
            if (!subText.isEmpty()) {
                const QString subLookup = subText.toLower();
                // Looked up within the country's own map, so a state name found in two countries
                // gives two rows.
                QStandardItem *sub = group->subGroups.value(subLookup, nullptr);
                if (!sub) {
                    sub = makeGroupItem(subText);
                    sub->setIcon(group->item->icon());
                    // Appended when first met, so state rows follow the list's order and take no
                    // part in the sorting of groups below.
                    group->item->appendRow(sub);
                    group->subGroups.insert(subLookup, sub);
                }
                parentItem = sub;
            }
        }

        // One item per row, in column 0, with nothing but the address; data reads all cells from
        // the record. A changed value therefore needs a signal, not a new item.
        auto *item = new StationStandardItem;
        item->setData(address(station), StationItemRole);
        m_stationItems.insert(station->stationId(), item);
        if (parentItem)
            parentItem->appendRow(item);
        else
            topStations << item;
    }

    // Groups by play count always run from high to low. Others run downwards only if the list is
    // sorted descending by the grouping column itself: grouped by genre and sorted by bitrate
    // descending, genres still ascend while the stations inside them descend.
    const bool descending = m_groupColumn == ColumnPlayed
                            || (sortColumnId == m_groupColumn && order == Qt::DescendingOrder);
    std::stable_sort(groups.begin(), groups.end(),
                     [descending](const std::unique_ptr<GroupRow> &a, const std::unique_ptr<GroupRow> &b) {
                         const int result = compareGroups(a->key, b->key);
                         // Equal keys give false in both directions, as the sort requires, and
                         // such groups stay in the order in which they were opened.
                         return descending ? result > 0 : result < 0;
                     });
    QList<QStandardItem *> rows = topStations;
    for (const std::unique_ptr<GroupRow> &group : groups)
        rows << group->item;
    // The tree is complete before it is attached, so views hear of one insertion at the top level
    // instead of one per station. The root takes ownership of the items.
    if (!rows.isEmpty())
        invisibleRootItem()->appendRows(rows);
    // Sent once the rows are in place, so a receiver can already ask for their indexes.
    emit signal_Reset();
}
