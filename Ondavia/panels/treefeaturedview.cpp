/*
 * Supplies three station lists to the shared HTML view: random or top stations, newly added
 * stations, and the recently played ones. The first two stop a running service request before they
 * send their own and keep its id in m_searchRequestId; the third copies a local list and draws it
 * at once. The top list keeps the order the service gave it, a state that the next random load has
 * to undo. The new stations view adds a date column with its own sorting and passes other columns
 * to the base.
 */
#include "panels/treefeaturedview.h"

#include "core/mainwindowapi.h"
#include "presets/recentstationlist.h"
#include "settings/appsettings.h"
#include "settings/serviceaddresses.h"
#include "stationservice/lumetraapi.h"
#include "htmlsanitizer.h"

#include <QAction>

#include <algorithm>

namespace {

// Descending, as the base's sort menu toggles it (1 ascending, 2 descending).
constexpr int Ascending = 1;
constexpr int Descending = 2;

} // namespace

// ==== featured stations ==========================================================

TreeFeaturedView::TreeFeaturedView(QWidget *parent)
    : TreeStationView(parent)
{
    // The name has to be set before the sort is read, because it is the key under which the
    // settings keep it. A stored column of 0 leaves the base's sort in place.
    setObjectName(QStringLiteral("TreeFeaturedView"));
    int column = 0;
    int order = 0;
    AppSettings::instance().GetStationSortInfo(objectName(), column, order);
    if (column > 0) {
        m_sortColumn = column;
        m_sortOrder = order;
        updateSortChecks();
    }
}

void TreeFeaturedView::setQuery(const QString &value, const QString &kind)
{
    m_filterValue = value;
    m_filterKind = kind;
}

// Running requests are stopped before the loaded check, so a call that ends in a mere redraw stops
// them too. A forced load also empties the list and resets the service object before the caller
// sends its request.
bool TreeFeaturedView::prepareLoad(bool force)
{
    if (api() && api()->isBusy())
        api()->stopAllRequests();
    if (!force && isLoaded()) {
        refresh();
        return false;
    }
    if (force) {
        clearStations();
        if (api())
            api()->reset();
    }
    return true;
}

void TreeFeaturedView::loadList(bool force)
{
    if (!prepareLoad(force))
        return;
    // Lifts the fixed order that loadTopStations() may have left behind, so that random stations
    // can be sorted again.
    setKeepOrder(false);
    setLoaded(true);
    if (api())
        m_searchRequestId = api()->requestRandomStations(m_filterValue, m_filterKind, 0);
}

int TreeFeaturedView::loadTopStations(bool force)
{
    if (!prepareLoad(force))
        return 0;
    // The service's order stands: no sort until the next random list.
    setKeepOrder(true);
    setLoaded(true);
    m_searchRequestId = api() ? api()->requestTop50(force) : 0;
    return m_searchRequestId;
}

// ==== new stations =================================================================

TreeNewStationsView::TreeNewStationsView(QWidget *parent)
    : TreeStationView(parent)
{
    setObjectName(QStringLiteral("TreeNewStationsView"));
    m_dateColumnTitle = tr("Date Added");
    m_sortColumn = SortDateAdded;
    m_sortOrder = Descending;
    auto *action = new QAction(m_dateColumnTitle, this);
    action->setData(SortDateAdded);
    // The sort menu hands the entry to sortBy(), which runs the one
    // handler: the action has no handler of its own, so a choice inverts
    // the direction once.
    m_sortActions.append(action);
    // Comes after the append so that the new menu entry is there when the checks are set.
    updateSortChecks();
}

void TreeNewStationsView::loadNewStations(int days)
{
    requestNewStations(true, days);
}

// An id of 0 means that nothing was sent, and the view is then not marked as loaded. The missing
// address is reported only if the service's base address is empty; other reasons for a 0 pass
// without a message here.
void TreeNewStationsView::startRequest(int requestId)
{
    m_searchRequestId = requestId;
    if (requestId != 0)
        setLoaded(true);
    else if (LumetraAPI::siteBase().isEmpty())
        ServiceAddresses::reportMissing(QStringLiteral("StationServiceUrl"));
}

void TreeNewStationsView::requestNewStations(bool force, int days)
{
    if (api() && api()->isBusy())
        api()->stopAllRequests();
    clear();
    startRequest(api() ? api()->requestNewStationsSince(force, days) : 0);
}

void TreeNewStationsView::loadCountryStations(const QString &country)
{
    if (api() && api()->isBusy())
        api()->stopAllRequests();
    clear();
    startRequest(api() ? api()->requestNewStationsOfCountry(country) : 0);
}

void TreeNewStationsView::slot_SortByDateAdded()
{
    // The direction is worked out before m_sortColumn is overwritten, since the test needs the old
    // column. Coming from another column the first choice gives newest first, the second oldest
    // first, the third newest first again.
    if (m_sortColumn != SortDateAdded)
        m_sortOrder = Descending;
    else
        m_sortOrder = m_sortOrder == Ascending ? Descending : Ascending;
    m_sortColumn = SortDateAdded;
    AppSettings::instance().SetStationSortInfo(objectName(), m_sortColumn, m_sortOrder);
    sortStations();
    updateSortChecks();
    refresh();
}

void TreeNewStationsView::sortBy(QAction *action)
{
    if (action && action->data().toInt() == SortDateAdded) {
        slot_SortByDateAdded();
        return;
    }
    TreeStationView::sortBy(action);
}

void TreeNewStationsView::sortStations()
{
    if (m_sortColumn != SortDateAdded) {
        TreeStationView::sortStations();
        return;
    }
    if (keepOrder() || !m_shownStations)
        return;
    const bool oldestFirst = m_sortOrder == Ascending;
    // The sort is stable, so stations with the same date keep their order.
    std::stable_sort(m_shownStations->begin(), m_shownStations->end(),
                     [oldestFirst](const PresetPtr &a, const PresetPtr &b) {
                         // Null entries go to the front in both directions, and two nulls count as
                         // equal, which keeps the ordering valid for the sort.
                         if (!a || !b)
                             return bool(b) && !a;
                         // The operands are swapped rather than the result negated: a negated
                         // comparison would call equal dates smaller than each other, which
                         // std::stable_sort does not allow.
                         return oldestFirst ? a->dateAdded() < b->dateAdded() : b->dateAdded() < a->dateAdded();
                     });
}

QString TreeNewStationsView::pageRangeTitle(const Preset &first, const Preset &last)
{
    // Dates are the program's own text; the title is escaped all the same,
    // it goes into an attribute.
    return BASS::escapeHtml(first.dateAddedText(false) + QStringLiteral(" - ") + last.dateAddedText(false));
}

void TreeNewStationsView::buildExtraColumnHeaders(QString &header)
{
    buildHeader(header, m_dateColumnTitle, 0, 0);
}

void TreeNewStationsView::extraColumnText(const Preset &preset, QString &text)
{
    text = preset.dateAddedText(false);
}

// Has to stay in step with buildExtraColumnHeaders(): one header there, one cell and one added to
// the column count here.
void TreeNewStationsView::buildExtraColumns(const Preset &preset, QString &cells, int &columns)
{
    QString text;
    extraColumnText(preset, text);
    cells = QStringLiteral("<td>") + BASS::escapeHtml(text) + QStringLiteral("</td>");
    ++columns;
}

// ==== recently played ===============================================================

TreeRecentView::TreeRecentView(QWidget *parent)
    : TreeStationView(parent)
{
    setObjectName(QStringLiteral("TreeRecentView"));
    // A page holds as many tiles as the history setting allows, so a history within that limit
    // fits on the first page.
    setItemsPerPage(int(AppSettings::instance().GetMaxStationHistory()), false);
    m_showLogos = true;
    m_sortOrder = Descending;
    m_sortColumn = SortLastPlayed;
    updateSortChecks();
    setListLayout(false);
}

bool TreeRecentView::readShowLogosSetting()
{
    m_showLogos = true;
    return true;
}

// Null entries are skipped. A null list leaves the view empty, yet showFirstPage() still runs, so
// the old tiles do not stay on screen.
void TreeRecentView::loadRecent(RecentStationList *recent)
{
    clearStations();
    MainWindowApi *window = mainWindowApi();
    if (window)
        window->showStatusMessage(tr("Loading ") + tr("stations") + QStringLiteral("..."), 0);
    if (recent) {
        for (const PresetPtr &preset : recent->list()) {
            if (preset)
                addStation(*preset, false);
        }
    }
    showFirstPage(true);
    if (window)
        window->clearStatusMessage();
}
