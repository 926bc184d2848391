// Sorting and filtering of the HTML station list: the sort choices and their
// stored order, the per-column filter menus with the values of the shown
// list, and the filters that narrow the shown list.
//
// A filter action carries (column, value) as its data and belongs to the
// view for the view's life; the values collected for the menus (with their
// counts) are this view's own and may be collected again at any time
// without touching an action the user holds checked.

#include "htmlviews/treestationview.h"
#include "htmlviews/stationsortkeys.h"

#include "core/sharedicons.h"
#include "dialogs/filterbytextdlg.h"
#include "dialogs/filterdlg.h"
#include "formatting.h"
#include "menurunner.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "settings/countryapp.h"

#include <QAction>
#include <QCollator>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>


namespace {

// The data of a filter action: (column, value).
QVariant filterActionData(int column, const QString &value)
{
    // The pair is the whole identity of a filter choice. readFilterActionData accepts only this
    // two-element form, so an action holding a plain column number, as the sort actions do, never
    // passes for a filter value.
    return QVariantList{column, value};
}

// Use column and value only when this returns true: a pair with a bad column has already been
// written to both by the time it is refused.
bool readFilterActionData(const QAction *action, int &column, QString &value)
{
    if (!action)
        return false;
    const QVariantList data = action->data().toList();
    if (data.size() != 2)
        return false;
    bool ok = false;
    // The range test matters to callers such as filterValueOfAction, which index m_filterValues
    // with the column and do no check of their own.
    column = data.at(0).toInt(&ok);
    value = data.at(1).toString();
    return ok && column >= 0 && column < TreeStationView::FilterColumnCount;
}

bool holds(const QString &text, const QString &value)
{
    // An empty value is contained in every text and so would match every station. applyFilters
    // therefore refuses an empty name before it filters.
    return text.contains(value, Qt::CaseInsensitive);
}

// Bitrate levels by their values "Low", "Medium" and "High".
bool matchesBitrateLevel(const QString &level, int kbps)
{
    // The three ranges meet without gap or overlap: 48 is Low, 49 and 128 are Medium, 129 is High,
    // and a station with bitrate 0 counts as Low. The level is the untranslated key, compared with
    // its letter case.
    if (level == QLatin1String("Low"))
        return kbps <= 48;
    if (level == QLatin1String("Medium"))
        return kbps > 48 && kbps <= 128;
    if (level == QLatin1String("High"))
        return kbps > 128;
    return false;
}

bool matchesTrackInfo(const QString &value, const Preset &preset)
{
    // Text other than the two keys matches neither way. FilterAny depends on this, because it
    // passes whatever the user typed through here.
    if (value == QLatin1String("Yes"))
        return preset.hasMetadata();
    if (value == QLatin1String("No"))
        return !preset.hasMetadata();
    return false;
}

// The country as stored, ", " and the state.
QString countryAndState(const Preset &preset)
{
    // This is only the text shown in the menu. The filter value stays the bare state, since
    // matchesFilter compares it with countryState() alone.
    return preset.country() + QStringLiteral(", ") + preset.countryState();
}

} // namespace


// ---- sorting ------------------------------------------------------------------------

void TreeStationView::addSortAction(int column)
{
    // Logo and metadata columns end in the default branch and get no menu entry; a header link can
    // still choose them through showSortMenu, which takes any positive column.
    QString text;
    switch (column) {
    case SortName: text = tr("Name"); break;
    case SortCountry: text = tr("Country"); break;
    case SortGenre: text = tr("Genre"); break;
    case SortBitrate: text = tr("Bitrate"); break;
    case SortStreamType: text = tr("Stream Type"); break;
    case SortLastPlayed: text = tr("Date Last Played"); break;
    case SortPlayed: text = tr("Played"); break;
    default: return;
    }
    auto *action = new QAction(text, this);
    action->setData(column);
    m_sortActions.append(action);
}

void TreeStationView::updateSortChecks()
{
    // An action has to be checkable before a check mark can show on it. Each action is set either
    // way, so the mark of the previous column goes away.
    for (QAction *action : qAsConst(m_sortActions)) {
        action->setCheckable(true);
        action->setChecked(action->data().toInt() == m_sortColumn);
    }
}

QMenu *TreeStationView::sortMenu()
{
    // The menu and its connection are made once, so one choice is not delivered several times. The
    // entries are refilled on each call; clear() does not delete the actions because the view is
    // their parent, not the menu.
    if (!m_sortMenu) {
        m_sortMenu = new QMenu(tr("Sort by"), this);
        connect(m_sortMenu, &QMenu::triggered, this, &WebBrowserPage::slot_SortMenu);
    }
    updateSortChecks();
    m_sortMenu->clear();
    m_sortMenu->addActions(m_sortActions);
    QT_EXT::setMenuAccelerators(m_sortMenu->actions(), true);
    return m_sortMenu;
}

void TreeStationView::sortBy(QAction *action)
{
    if (!action || !action->data().isValid())
        return;
    bool ok = false;
    const int column = action->data().toInt(&ok);
    if (!ok || column <= 0)
        return;
    // Choosing the current column again turns the order round, and another column starts
    // ascending. With column 2 in order 1, choosing 2 gives order 2, choosing 2 once more gives 1,
    // and choosing 5 gives column 5 in order 1.
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == 1 ? 2 : 1;
    else
        m_sortOrder = 1;
    // The logo column is a switch rather than a sort: it flips m_showLogos further down and must
    // not replace the column the list is sorted by.
    if (column != SortLogo)
        m_sortColumn = column;
    AppSettings::instance().SetStationSortInfo(objectName(), m_sortColumn, m_sortOrder);
    if (column == SortLogo)
        m_showLogos = !m_showLogos;
    else
        sortStations();
    updateSortChecks();
    refresh();
}

void TreeStationView::showSortMenu(const QString &id)
{
    // No menu opens here: the id is a column number from a header link. A temporary action carries
    // it so that links and menu choices share the rules of sortBy, which reads the data and does
    // not keep the pointer.
    bool ok = false;
    const int column = id.toInt(&ok);
    if (!ok || column <= 0)
        return;
    QAction choice(this);
    choice.setData(column);
    sortBy(&choice);
}

void TreeStationView::sortStations()
{
    // With m_keepOrder set, the stations stay in the order in which the list holds them, whatever
    // column is chosen.
    if (m_keepOrder || !m_shownStations)
        return;
    if (!m_sortKeys)
        m_sortKeys = std::make_shared<StationSortKeys>();
    // Only the shown list is sorted. While a filter is applied that is m_filteredStations, and
    // m_stations keeps its order.
    sortPresets(*m_shownStations, m_sortColumn, m_sortOrder, m_sortKeys.get());
}

void TreeStationView::sortPresets(QList<PresetPtr> &list, int column, int order, StationSortKeys *kept)
{
    if (list.size() < 2)
        return;
    // Order 1 is ascending; any other number is taken as descending.
    const bool ascending = order == 1;
    const int n = list.size();

    // Puts the entry at indexes[k] at place k. The list's own item pointers
    // trade places, cycle by cycle: no station pointer is copied (a copy
    // counts up and down the station's shared count) and no item is made.
    auto reorder = [&list](const std::vector<int> &indexes) {
        // With the list A B C and indexes {2, 0, 1}, the walk from place 0 swaps places 0 and 2 (C
        // B A), then 2 and 1 (C A B), and stops because place 1 wants entry 0, where the walk
        // began. The marks keep a finished cycle from being walked again from another of its
        // places, which would undo the order.
        std::vector<char> placed(indexes.size(), 0);
        for (int start = 0; start < int(indexes.size()); ++start) {
            if (placed[size_t(start)])
                continue;
            for (int at = start;;) {
                placed[size_t(at)] = 1;
                const int from = indexes[size_t(at)];
                // The entry that began at "start" has been carried along by the swaps and already
                // lies at "at", so the last place of a cycle needs no swap.
                if (from == start)
                    break;
                list.swapItemsAt(at, from);
                at = from;
            }
        }
    };
    // Sorts the indexes by a strict weak order "less"; descending order
    // compares the other way round.
    auto sortIndexes = [&](const auto &less) {
        // Indexes are sorted instead of the entries, so the value arrays made by the callers,
        // which go by the old places, stay valid until reorder runs.
        std::vector<int> indexes(n);
        for (int i = 0; i < n; ++i)
            indexes[i] = i;
        // Descending swaps the arguments instead of reversing the result. Stations that compare
        // equal thus keep their present order in both directions, where a reversed list would turn
        // them round.
        if (ascending)
            std::stable_sort(indexes.begin(), indexes.end(), less);
        else
            std::stable_sort(indexes.begin(), indexes.end(), [&less](int a, int b) { return less(b, a); });
        reorder(indexes);
    };

    switch (column) {
    case SortName:
    case SortCountry:
    case SortGenre:
    case SortStreamType: {
        QCollator collator;
        if (column == SortStreamType)
            collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<const Preset *> stations;
        std::vector<QString> texts;
        stations.reserve(size_t(n));
        texts.reserve(size_t(n));
        for (const PresetPtr &p : qAsConst(list)) {
            // A null entry takes part with an empty text. Skipping it would shift all later texts
            // against their places in the list, and the ranks would move the wrong stations.
            QString text;
            if (p) {
                switch (column) {
                case SortName: text = p->stationName(); break;
                case SortCountry: text = p->country(); break;
                case SortGenre: text = p->genre(); break;
                default: text = p->streamTypeName(); break;
                }
            }
            if (column == SortStreamType)
                text = text.toCaseFolded();
            stations.push_back(p.data());
            texts.push_back(text);
        }
        // Without kept keys an empty local set does the work for this one sort. ranks[i] belongs
        // to the station at place i, so the sort itself compares integers rather than texts.
        StationSortKeys once;
        const std::vector<int> ranks = (kept ? kept : &once)->ranks(column, stations, texts, collator);
        sortIndexes([&ranks](int a, int b) { return ranks[size_t(a)] < ranks[size_t(b)]; });
        break;
    }
    case SortBitrate: {
        std::vector<int> values(n);
        // A null entry counts as bitrate 0 and so sorts with the lowest.
        for (int i = 0; i < n; ++i)
            values[i] = list.at(i) ? list.at(i)->bitrateValue() : 0;
        sortIndexes([&values](int a, int b) { return values[a] < values[b]; });
        break;
    }
    case SortMetadata: {
        std::vector<char> values(n);
        for (int i = 0; i < n; ++i)
            values[i] = list.at(i) && list.at(i)->hasMetadata();
        // Ascending: the stations with metadata first.
        sortIndexes([&values](int a, int b) { return values[a] && !values[b]; });
        break;
    }
    case SortLastPlayed: {
        // Never played counts as the oldest.
        std::vector<qint64> values(n);
        // Day number times 86400000 plus the milliseconds of the day grows with the date, as the
        // second part stays below one day. One second past midnight on 1 January 2000, Julian day
        // 2451545, gives 211813488001000. That needs 64 bits, which toJulianDay() already returns.
        for (int i = 0; i < n; ++i) {
            const QDateTime when = list.at(i) ? list.at(i)->lastPlayed() : QDateTime();
            // The wall-clock reading orders the dates without a time zone
            // conversion per station.
            values[i] = when.isValid() ? when.date().toJulianDay() * 86400000 + when.time().msecsSinceStartOfDay()
                                       : std::numeric_limits<qint64>::min();
        }
        sortIndexes([&values](int a, int b) { return values[a] < values[b]; });
        break;
    }
    case SortPlayed: {
        // The highest count first whatever the order; equal counts by name,
        // letter case ignored.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<int> played(n);
        std::vector<const Preset *> stations;
        std::vector<QString> names;
        stations.reserve(size_t(n));
        names.reserve(size_t(n));
        // Null entries count as never played and nameless, and still fill their place so that the
        // three arrays stay in step with the list.
        for (int i = 0; i < n; ++i) {
            const PresetPtr &p = list.at(i);
            played[i] = p ? p->played() : 0;
            stations.push_back(p.data());
            names.push_back(p ? p->stationName().toCaseFolded() : QString());
        }
        StationSortKeys once;
        const std::vector<int> nameRanks = (kept ? kept : &once)->ranks(column, stations, names, collator);
        std::vector<int> indexes(n);
        for (int i = 0; i < n; ++i)
            indexes[i] = i;
        // Counts 5 for "Alpha", 9 for "beta" and 5 for "Able" come out as beta, Able, Alpha. The
        // sort is written out here because sortIndexes would turn it round for a descending order.
        std::stable_sort(indexes.begin(), indexes.end(), [&](int a, int b) {
            if (played[a] != played[b])
                return played[a] > played[b];
            return nameRanks[size_t(a)] < nameRanks[size_t(b)];
        });
        reorder(indexes);
        break;
    }
    // A column without a case, such as the logo column, leaves the list as it is.
    default:
        break;
    }
}

// ---- filter menus -------------------------------------------------------------------

QMenu *TreeStationView::addFilterMenu(int column)
{
    QString title;
    switch (column) {
    case FilterName: title = tr("Name"); break;
    case FilterCountry: title = tr("Country"); break;
    case FilterState: title = tr("State/Province"); break;
    case FilterGenre: title = tr("Genre"); break;
    case FilterStreamType: title = tr("Stream Type"); break;
    case FilterBitrate: title = tr("Bitrate"); break;
    case FilterTrackInfo: title = tr("Track Info"); break;
    default: return nullptr;
    }
    // A second call for a column returns the first menu, so slot_FilterSubMenu is connected to it
    // only once. Columns without a title above have no menu of their own.
    if (QMenu *existing = m_filterMenus.value(column))
        return existing;
    auto *menu = new QMenu(title, this);
    connect(menu, &QMenu::triggered, this, &TreeStationView::slot_FilterSubMenu);
    m_filterMenus.insert(column, menu);
    return menu;
}

QMenu *TreeStationView::filterMenu(int column) const
{
    return m_filterMenus.value(column);
}

QMenu *TreeStationView::addFilterSubMenu(int column, const QString &title)
{
    if (column < 0 || column >= FilterColumnCount)
        return nullptr;
    // The reference points into the map, and operator[] adds a null entry for a new title, so
    // assigning to it below fills the map itself. A title already present as a plain value keeps
    // its entry and gains a menu.
    FilterValuePtr &entry = m_filterValues[column][title];
    if (!entry || !entry->menu) {
        if (!entry)
            entry = FilterValuePtr::create();
        auto *menu = new QMenu(title, this);
        connect(menu, &QMenu::triggered, this, &TreeStationView::slot_FilterSubMenu);
        entry->menu = menu;
        entry->value = title;
        entry->text = title;
    }
    entry->column = column;
    return entry->menu;
}

std::array<QHash<QString, QIcon>, TreeStationView::FilterColumnCount> &TreeStationView::filterRegistry()
{
    static std::array<QHash<QString, QIcon>, FilterColumnCount> registry;
    return registry;
}

QIcon TreeStationView::filterIcon(int column, const QString &value)
{
    // Besides skipping columns without pictures, this test keeps the column a valid index into the
    // registry.
    if (column != FilterCountry && column != FilterState && column != FilterGenre && column != FilterStreamType)
        return QIcon();
    QHash<QString, QIcon> &icons = filterRegistry()[column];
    auto found = icons.constFind(value);
    if (found != icons.constEnd())
        return found.value();
    QIcon icon;
    switch (column) {
    case FilterCountry: {
        const QString name = CLangManager::instance().translateCountry(value);
        if (const NS_COUNTRIES::CountryApp *country = AppSettings::instance().GetCountriesFile().findCountry(name))
            icon = country->flagIcon();
        break;
    }
    case FilterState:
        if (const NS_COUNTRIES::CountryApp *country = AppSettings::instance().GetCountriesFile().countryOfState(value))
            icon = country->flagIcon();
        break;
    case FilterGenre:
        icon = QIcon(QStringLiteral(":/Vantrelo/Resources/Track.png"));
        break;
    case FilterStreamType: {
        // A throwaway stream translates the type's name into the type that streamTypeIcon takes.
        PresetStream stream;
        stream.setStreamTypeName(value);
        icon = streamTypeIcon(stream.streamType());
        break;
    }
    default:
        break;
    }
    // An empty icon is kept too, so a country or state that was not found is not searched for
    // again in this process.
    icons.insert(value, icon);
    return icon;
}

QAction *TreeStationView::filterAction(int column, const QString &value, const QString &text, bool checkable)
{
    // The same column and value give the same pointer for the life of the view.
    // m_activeFilterActions is searched by pointer, so a filter chosen earlier is still recognised
    // after the values have been collected again. The text is used only when the action is made;
    // fillFilterMenu rewrites it with the count.
    const QPair<int, QString> key(column, value);
    QAction *action = m_filterActions.value(key);
    if (!action) {
        action = new QAction(text, this);
        action->setData(filterActionData(column, value));
        action->setIcon(filterIcon(column, value));
        m_filterActions.insert(key, action);
    }
    action->setCheckable(checkable);
    return action;
}

QAction *TreeStationView::addFilterValue(QMenu *menu, int column, const QString &text, const QString &value)
{
    if (column < 0 || column >= FilterColumnCount)
        return nullptr;
    FilterValueMap &values = m_filterValues[column];
    FilterValuePtr entry = values.value(value);
    const bool reused = entry != nullptr;
    if (!entry) {
        entry = FilterValuePtr::create();
        entry->value = value;
        entry->text = text;
        entry->column = column;
        values.insert(value, entry);
    }
    // The count starts at 1 for the station that brought the value. collectFilterValues raises it
    // for later stations itself and does not call this again for a value it already has.
    entry->count = 1;
    if (!menu)
        return nullptr;
    entry->action = filterAction(column, value, text, true);
    menu->addAction(entry->action);
    // Null does not mean that nothing was added: a value already known still has its action put
    // into the menu. Only a new value given together with a menu returns the action.
    return reused ? nullptr : entry->action;
}

QString TreeStationView::nameFilterText()
{
    return tr("Name") + QStringLiteral("...");
}

void TreeStationView::addNameFilterValue()
{
    // The count of this entry stays 0, as it does for the bitrate and track info entries, so the
    // menu shows these without a number.
    FilterValueMap &values = m_filterValues[FilterName];
    const QString value = nameFilterText();
    if (values.contains(value))
        return;
    auto entry = FilterValuePtr::create();
    entry->value = value;
    entry->text = value;
    entry->column = FilterName;
    values.insert(value, entry);
}

void TreeStationView::addTrackInfoFilterValue(int value)
{
    // The key stays untranslated because matchesTrackInfo compares it with "No" and "Yes"; only
    // the entry's text follows the language.
    static const char *const values[] = {"No", "Yes"};
    if (value < 0 || value > 1)
        return;
    FilterValueMap &map = m_filterValues[FilterTrackInfo];
    const QString key = QString::fromLatin1(values[value]);
    if (map.contains(key))
        return;
    auto entry = FilterValuePtr::create();
    entry->value = key;
    entry->text = value == 0 ? tr("No") : tr("Yes");
    entry->column = FilterTrackInfo;
    map.insert(key, entry);
}

void TreeStationView::addBitrateFilterValue(int value)
{
    // The number picks the key that matchesBitrateLevel knows: 1 gives the key "Medium" and the
    // translated text "Medium Bitrate".
    static const char *const values[] = {"Low", "Medium", "High"};
    if (value < 0 || value > 2)
        return;
    FilterValueMap &map = m_filterValues[FilterBitrate];
    const QString key = QString::fromLatin1(values[value]);
    if (map.contains(key))
        return;
    const QString level = value == 0 ? tr("Low") : value == 1 ? tr("Medium") : tr("High");
    auto entry = FilterValuePtr::create();
    entry->value = key;
    entry->text = level + QLatin1Char(' ') + tr("Bitrate");
    entry->column = FilterBitrate;
    map.insert(key, entry);
}

const TreeStationView::FilterValueMap &TreeStationView::filterValues(int column) const
{
    // The function returns a reference, so an invalid column needs an empty map that outlives the
    // call.
    static const FilterValueMap none;
    if (column < 0 || column >= FilterColumnCount)
        return none;
    return m_filterValues[column];
}

void TreeStationView::collectFilterValues()
{
    // Once collected, the values stay until something drops the flag, as a new filter,
    // clearFilterState and resetFilterValues do. Code that changes the shown list has to drop it
    // too, or the menus keep old counts.
    if (m_filterMenus.isEmpty() || m_filterValuesCollected)
        return;
    resetFilterValues(true);

    // Stations from Germany, France and Germany give Germany 2 and France 1: the first sight of a
    // value adds it with count 1, the next raises it. The null menu means that no action is made
    // until fillFilterMenu needs one.
    auto count = [this](int column, const QString &text, const QString &value) {
        FilterValueMap &values = m_filterValues[column];
        auto found = values.find(value);
        if (found != values.end())
            ++found.value()->count;
        else
            addFilterValue(nullptr, column, text, value);
    };
    for (const PresetPtr &station : qAsConst(*m_shownStations)) {
        if (!station)
            continue;
        const Preset &p = *station;
        const QString country = p.country();
        count(FilterCountry, country, country);
        const QString state = p.countryState();
        if (!state.isEmpty())
            count(FilterState, countryAndState(p), state);
        // Only the first genre is counted, while matchesFilter searches the whole genre text and
        // both kinds of tags. More stations can therefore pass a genre filter than its count says.
        const QString genre = p.firstGenre();
        count(FilterGenre, genre, genre);
        const QString type = p.streamTypeName();
        count(FilterStreamType, type, type);
    }
    for (int level = 0; level < 3; ++level)
        addBitrateFilterValue(level);
    addTrackInfoFilterValue(0);
    addTrackInfoFilterValue(1);
    addNameFilterValue();
    // This has to come after resetFilterValues, which sets the flag to false.
    m_filterValuesCollected = true;
}

void TreeStationView::resetFilterValues(bool all)
{
    // Without "all", a column that an active filter action belongs to keeps its entries. The
    // actions survive in either case, as the view owns them.
    for (int column = 0; column < FilterColumnCount; ++column) {
        if (!all) {
            bool used = false;
            for (QAction *action : qAsConst(m_activeFilterActions)) {
                if (filterColumnOfAction(action) == column) {
                    used = true;
                    break;
                }
            }
            if (used)
                continue;
        }
        m_filterValues[column].clear();
    }
    m_filterValuesCollected = false;
}

bool TreeStationView::isFilterColumnActive(int column)
{
    for (QAction *action : qAsConst(m_activeFilterActions)) {
        if (filterColumnOfAction(action) == column)
            return true;
    }
    // This covers a text filter applied without a menu action. The value is -1 when there is none,
    // which equals no real column.
    return column == m_textFilterColumn;
}

void TreeStationView::fillFilterMenu(int column, QMenu *menu)
{
    if (!menu || column < 0 || column >= FilterColumnCount)
        return;
    bool anyChecked = false;
    // The map is sorted by value, so the menu follows the untranslated keys: the bitrate levels
    // appear as High, Low, Medium.
    for (const FilterValuePtr &entry : qAsConst(m_filterValues[column])) {
        entry->column = column;
        if (!entry->action && entry->menu) {
            menu->addMenu(entry->menu);
            continue;
        }
        // The Name entry gets no check box, because choosing it opens a dialog each time instead
        // of switching a value on.
        if (!entry->action)
            entry->action = filterAction(column, entry->value, entry->text, column != FilterName);
        QAction *action = entry->action;
        // The check mark is derived from the active filters on every fill. Setting it does not
        // emit triggered(), so filling a menu applies no filter.
        const bool checked = m_activeFilterActions.contains(action);
        if (action->isCheckable())
            action->setChecked(checked);
        anyChecked = anyChecked || checked;
        // The text is built anew from the entry, giving "Rock (12)" for 12 stations, so a count
        // from an earlier fill is never added to.
        action->setText(entry->count > 0 ? entry->text + QStringLiteral(" (%1)").arg(entry->count) : entry->text);
        menu->addAction(action);
    }
    if (isFiltered() || anyChecked) {
        menu->addSeparator();
        menu->addAction(m_clearFiltersAction);
    }
}

void TreeStationView::prepareFilterAction(QAction *action)
{
    if (!action)
        return;
    // The action here stands for a whole menu and holds a plain column number. The pair of a
    // filter value converts to 0 and is turned away by the range test.
    const int column = action->data().toInt();
    QMenu *menu = action->menu();
    if (column < FilterName || column > FilterTrackInfo || !menu)
        return;
    collectFilterValues();
    menu->clear();
    fillFilterMenu(column, menu);
}

void TreeStationView::showFilterMenu(const QString &id)
{
    // A link without a column is the page's Filter link: the pop-up of all
    // filter menus.
    bool numeric = false;
    const int column = id.toInt(&numeric);
    if (!numeric) {
        WebBrowserPage::showFilterMenu(id);
        return;
    }
    QMenu *menu = filterMenu(column);
    if (!menu)
        return;
    collectFilterValues();
    menu->clear();
    if (column == FilterCountry) {
        fillFilterMenu(FilterCountry, menu);
        if (!m_filterValues[FilterState].isEmpty()) {
            // The states follow the countries, before the closing entry.
            menu->removeAction(m_clearFiltersAction);
            // On a filtered list the first fill ended with a separator and the clear entry. With
            // the clear entry gone the separator is last and goes as well, and the second fill
            // puts both after the states.
            const QList<QAction *> before = menu->actions();
            if (!before.isEmpty() && before.last()->isSeparator())
                menu->removeAction(before.last());
            menu->addSeparator();
            fillFilterMenu(FilterState, menu);
        }
    } else {
        fillFilterMenu(column, menu);
    }

    // These columns open as a plain pop-up, whose choice arrives through slot_FilterSubMenu. The
    // others go to a dialog in which several values can be ticked at once.
    if (column == FilterStreamType || column == FilterBitrate || column == FilterTrackInfo || column == FilterName) {
        QT_EXT::execMenu(menu, QCursor::pos());
        return;
    }

    FilterDlg dialog(this);
    dialog.setMenu(menu);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QList<QAction *> checked;
    dialog.checkedActions(checked);
    QList<FilterValuePtr> entries;
    for (QAction *action : qAsConst(checked)) {
        int entryColumn = 0;
        QString value;
        if (!readFilterActionData(action, entryColumn, value))
            continue;
        if (!m_activeFilterActions.contains(action))
            m_activeFilterActions.append(action);
        // A fresh entry is made rather than one taken from m_filterValues: it is kept in
        // m_filterPasses and must not change when the values are collected again.
        auto entry = FilterValuePtr::create();
        entry->value = value;
        entry->column = entryColumn;
        entry->action = action;
        entries.append(entry);
    }
    // All ticked values go in as one pass, so a station needs to match only one of them. With
    // nothing ticked, applyFilters returns false and the list stays as it is.
    if (applyFilters(entries))
        showFirstPage(false);
}

// ---- applying and clearing ---------------------------------------------------------

void TreeStationView::slot_FilterSubMenu(QAction *action)
{
    if (!action)
        return;
    // An action without data stands for clearing; filter values always carry their pair.
    if (!action->data().isValid())
        clearFilters();
    else
        applyFilter(action);
}

void TreeStationView::applyFilter(QAction *action)
{
    int column = 0;
    QString value;
    if (!readFilterActionData(action, column, value))
        return;
    // One choice is reported by its sub-menu and by the pop-up holding it.
    if (m_filterChoiceInHand == action)
        return;
    // The mark goes away once control is back in an event loop. The second report of the same
    // click is dropped, yet the user can choose the same action again later.
    m_filterChoiceInHand = action;
    QTimer::singleShot(0, this, [this]() { m_filterChoiceInHand = nullptr; });

    if (column == FilterSubclass) {
        resetFilterValues(true);
        return;
    }
    if (!m_activeFilterActions.contains(action))
        m_activeFilterActions.append(action);
    // A single entry is refused only when the name dialog yields no text, so only the name action
    // has to be taken out of the active list again.
    if (applyTextFilter(value, column))
        showFirstPage(false);
    else if (column == FilterName)
        m_activeFilterActions.removeAll(action);
}

bool TreeStationView::applyTextFilter(const QString &text, int column)
{
    auto entry = FilterValuePtr::create();
    entry->value = text;
    entry->column = column;
    const int previousColumn = m_textFilterColumn;
    m_textFilterColumn = column;
    if (!applyFilters({entry})) {
        // Nothing was filtered (the name dialog was cancelled): the headers
        // must not show the column as filtered.
        m_textFilterColumn = previousColumn;
        return false;
    }
    QTimer::singleShot(100, this, &TreeStationView::slot_loadFirstPageNoSort);
    return true;
}

bool TreeStationView::applyFilters(const QList<FilterValuePtr> &entries)
{
    if (entries.isEmpty())
        return false;
    // Every new filter narrows the list already shown.
    const QList<PresetPtr> source = *m_shownStations;

    // The entry is shared, so the typed text written into it below is what the matching loop
    // compares and what the stored pass keeps.
    const FilterValuePtr &first = entries.first();
    if (first && first->column == FilterName && (first->value.isEmpty() || first->value == nameFilterText())) {
        QString typed;
        FilterByTextDlg dialog(this);
        dialog.setStations(source);
        if (dialog.exec() == QDialog::Accepted)
            typed = dialog.text();
        first->value = typed;
        if (first->value.isEmpty())
            return false;
    }

    // The result is gathered in a list of its own because the source may be m_filteredStations
    // itself, when a filter is already applied.
    QList<PresetPtr> passed;
    for (const PresetPtr &station : source) {
        if (station && matchesFilters(entries, *station))
            passed.append(station);
    }
    m_filteredStations.swap(passed);
    // isFiltered() tests this pointer, so the view counts as filtered even if no station passed.
    m_shownStations = &m_filteredStations;
    // Entries within a pass are alternatives, while passes add up. Choosing Germany and France
    // together and then High leaves the stations of either country above 128 kbps.
    m_filterPasses.append(entries);
    m_filterValuesCollected = false;
    return true;
}

bool TreeStationView::passesFilters(const Preset &preset) const
{
    // Without any pass the result is true, so on an unfiltered list every station belongs to the
    // page.
    for (const QList<FilterValuePtr> &pass : m_filterPasses) {
        if (!matchesFilters(pass, preset))
            return false;
    }
    return true;
}

bool TreeStationView::matchesFilter(const FilterValue &entry, const Preset &p)
{
    const QString &value = entry.value;
    // Name and genre look for the value inside the text, ignoring case, so "rock" finds "Classic
    // Rock". Country, state and stream type need the exact stored text.
    switch (entry.column) {
    case FilterName:
        return holds(p.stationName(), value) || holds(p.folder(), value);
    case FilterCountry:
        return p.country() == value;
    case FilterState:
        return p.countryState() == value;
    case FilterGenre:
        return holds(p.genre(), value) || holds(p.tags(), value) || holds(p.userTags(), value);
    case FilterStreamType:
        return p.streamTypeName() == value;
    case FilterBitrate:
        return matchesBitrateLevel(value, p.bitrateValue());
    case FilterTrackInfo:
        return matchesTrackInfo(value, p);
    case FilterAny:
        // The typed text is searched for in the descriptive fields but must equal a stream type or
        // a key: "High" finds names containing it and also every station above 128 kbps.
        return holds(p.stationName(), value) || holds(p.folder(), value) || holds(p.country(), value)
               || holds(p.countryState(), value) || holds(p.genre(), value) || holds(p.tags(), value)
               || holds(p.userTags(), value) || p.streamTypeName() == value || matchesTrackInfo(value, p)
               || matchesBitrateLevel(value, p.bitrateValue());
    // Entries of the subclass column match nothing here; applyFilter handles that column before
    // any matching.
    default:
        return false;
    }
}

bool TreeStationView::matchesFilters(const QList<FilterValuePtr> &entries, const Preset &preset)
{
    for (const FilterValuePtr &entry : entries) {
        if (entry && matchesFilter(*entry, preset))
            return true;
    }
    return false;
}

void TreeStationView::clearFilterState(bool redraw)
{
    // The marks are removed while the list still names the actions; once it is emptied, nothing
    // here would know which ones were checked.
    for (QAction *action : qAsConst(m_activeFilterActions)) {
        if (action)
            action->setChecked(false);
    }
    m_activeFilterActions.clear();
    m_filteredStations.clear();
    m_filterPasses.clear();
    // The pointer goes back to the whole list before refresh() and the signal, so both meet the
    // unfiltered state.
    m_shownStations = &m_stations;
    m_textFilterColumn = -1;
    m_filterValuesCollected = false;
    if (redraw)
        refresh();
    emit signal_filterCleared(redraw);
}

void TreeStationView::clearFilters()
{
    // Passing false makes signal_filterCleared go out before the redraw and tells its receivers
    // that the clearing itself did not redraw.
    clearFilterState(false);
    refresh();
}

bool TreeStationView::isFiltered()
{
    return m_shownStations == &m_filteredStations;
}

QString TreeStationView::filterTitle(QAction *action)
{
    // Without an action, the filter chosen first gives the title, even if later ones narrowed the
    // list further.
    if (!action && !m_activeFilterActions.isEmpty())
        action = m_activeFilterActions.first();
    if (!action)
        return m_emptyText;
    int column = 0;
    QString value;
    if (!readFilterActionData(action, column, value))
        return m_emptyText;
    // The value is returned rather than the action's text, which may carry a count.
    return value;
}

int TreeStationView::filterColumnOfAction(QAction *action)
{
    int column = 0;
    QString value;
    // Actions that hold no filter value give 0, which is FilterNone.
    return readFilterActionData(action, column, value) ? column : 0;
}

FilterValuePtr TreeStationView::filterValueOfAction(QAction *action)
{
    int column = 0;
    QString value;
    if (!readFilterActionData(action, column, value))
        return FilterValuePtr();
    // The look-up uses the values as collected now, so the result is null for a value that was
    // dropped since the action was made.
    return m_filterValues[column].value(value);
}
