// The favourites station tree: its list from the favourites store and the
// external favourites, its filter and its station service client.
#include "panels/treefavorites.h"

#include "busycursor.h"
#include "core/mainwindowapi.h"
#include "presets/favoritestations.h"
#include "presets/preset.h"
#include "panels/stationsmodel.h"
#include "settings/appsettings.h"
#include "settings/clangmanager.h"
#include "settings/serviceaddresses.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"

#include <QItemSelectionModel>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QStringMatcher>

#include <algorithm>

TreeFavorites::TreeFavorites(QWidget *parent)
    : TreeStations(parent), client(std::make_unique<LumetraAPI>())
{
    // These inherited settings make the shared station tree a favourites tree: the Played and
    // Folder columns are on, and editing is allowed.
    showPlayed = true;
    showFolder = true;
    markFavorites = false;
    editMode = true;
    groupColumn = AppSettings::instance().GetGroupColumn();
    setObjectName(QStringLiteral("TreeFavorites"));

    connect(client.get(), &BASS::BaseRadioAPI::signal_requestFinished, this, &TreeFavorites::slot_lmAPIFinished);
    connect(client.get(), &BASS::BaseRadioAPI::signal_networkProgress, this, &TreeFavorites::slot_lmAPIProgress);
}

TreeFavorites::~TreeFavorites()
{
    // The client is cut off before its requests are stopped, so a finish signal sent while
    // stopping cannot start a rebuild in an object that is being destroyed.
    client->disconnect(this);
    client->stopAllRequests();
    // The view lets go of its model before the lists it reads go; its
    // owner (going too) hears nothing of it.
    blockSignals(true);
    dropModel();
}

void TreeFavorites::showStatus(const QString &text)
{
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(text, 0);
}

// ---- the empty list ---------------------------------------------------------------

QString TreeFavorites::noFavoritesText()
{
    QString text = tr("You have no favorite stations yet.") + QStringLiteral("\n\n")
        + tr("To add a station by its address, click the status line of the now-playing panel, type or paste "
             "the address (http://...) into the search line that opens there and press Enter; while the station "
             "plays, choose Add to Favorites (Ctrl+F).");
    // Only the directories whose address is still empty are named.
    const QStringList unset = ServiceAddresses::unsetKeys(
        {QStringLiteral("StationServiceUrl"), QStringLiteral("ShoutcastApiUrl"), QStringLiteral("TuneInSearchUrl"),
         QStringLiteral("TuneInTuneUrl"), QStringLiteral("Live365Url")});
    // With every address set there is nothing to configure, so only the advice on adding a station
    // is returned.
    if (unset.isEmpty())
        return text;
    QStringList names;
    for (const QString &key : unset)
        names << ServiceAddresses::describe(key);
    return text + QStringLiteral("\n\n")
        + tr("These station directories have no address yet: %1. Set them in Configure > Settings, on the "
             "Services page.")
              .arg(names.join(QStringLiteral(", ")));
}

QString TreeFavorites::emptyText() const
{
    // A filter that hides every favourite is no empty list.
    return favoriteStations.isEmpty() && modelCount() == 0 ? noFavoritesText() : QString();
}

void TreeFavorites::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so the text lands on top of the empty rows instead of under
    // their background.
    TreeStations::paintEvent(event);
    const QString text = emptyText();
    if (text.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QRect area = viewport()->rect().adjusted(16, 16, -16, -16);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

// ---- loading ------------------------------------------------------------------

void TreeFavorites::loadFavorites(bool useCurrentList)
{
    showStatus(tr("Loading ") + tr("favorites") + QStringLiteral("..."));
    // Forgetting the text also drops the filter: the next filter pass cannot count as narrowing
    // and starts from every favourite.
    lastFilterText.clear();
    if (useCurrentList)
        setStations(&favoriteStations);
    else
        rebuildFavorites();

    if (model && selectionModel()) {
        // The first row is selected across its whole width: the range runs from column 0 to the
        // last one, so with 6 columns it covers 0 to 5. An empty list gives an invalid index and
        // nothing is selected.
        const QModelIndex first = model->index(0, 0);
        if (first.isValid()) {
            selectionModel()->setCurrentIndex(first, QItemSelectionModel::Select);
            const QModelIndex last = first.sibling(first.row(), model->columnCount(first.parent()) - 1);
            selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::Select);
        }
    }
    // The list is in place: no "Loading"/"Saving" text stays behind it.
    if (MainWindowApi *window = mainWindowApi())
        window->clearStatusMessage();
}

bool TreeFavorites::rebuildFavorites()
{
    QT_EXT::BusyCursor wait(Qt::WaitCursor);
    FavoriteStations *store = WindowObjects::favorites();
    // The store is read only while it is empty; a filled store is used as it stands in memory.
    if (store && store->stations().isEmpty())
        store->load();

    showStatus(tr("Saving") + QStringLiteral("..."));
    // The model still on the view reads the old list until it is replaced.
    QList<Preset *> rebuilt;
    // The displayed lists carry raw pointers only, so each record put into rebuilt needs its owner
    // in held as well. An entry without one would dangle once the store lets the station go.
    QList<PresetPtr> held;
    QSet<QString> listed;
    int counter = 0;
    if (store) {
        // The store's stations go in first, which is what makes them win over external records
        // with the same id.
        for (const QSharedPointer<Preset> &favorite : qAsConst(store->stations())) {
            if (!favorite)
                continue;
            favorite->setFavorite(true);
            registerFavoriteStation(favorite);
            held.append(favorite);
            rebuilt.append(favorite.data());
            listed.insert(favorite->stationId());
            ++counter;
        }
    }

    QList<Preset *> external;
    StationFavoritesDatabase::instance()->selectExternal(external);
    for (Preset *record : qAsConst(external)) {
        if (!record)
            continue;
        // The record gets its owner before any test, so one that is skipped below is released by
        // the continue instead of leaking.
        PresetPtr station(record);
        // One row per station: an external station also in the store is
        // listed once, as the store's record (the index keeps that one).
        if (station->stationId().isEmpty() || listed.contains(station->stationId()))
            continue;
        station->setFavorite(true);
        registerFavoriteStation(station);
        held.append(station);
        rebuilt.append(station.data());
        listed.insert(station->stationId());
        showStatus(tr("Saving") + QStringLiteral(" %1 ").arg(counter) + tr("stations"));
        ++counter;
    }

    lastFilterText.clear();
    // The old model goes with setStations; until then the old list stays.
    QList<Preset *> previous;
    previous.swap(favoriteStations);
    favoriteStations = rebuilt;
    setStations(&favoriteStations);
    // The records of the last list stay until its model is gone.
    releasedStations = heldStations;
    // Owners move on by one step per rebuild. The records of list 1 go to releasedStations when
    // list 2 is shown and are let go when list 3 is, so a replaced model can still read them for a
    // while.
    heldStations = held;
    // The counter covers both sources, so external stations alone are enough for true.
    return counter > 0;
}

// ---- filtering -------------------------------------------------------------------

namespace {

// The directory names of the countries met in one filter pass: favourites
// share a few countries, so each is looked up once.
class CountryNames
{
public:
    // The returned reference points into the hash and is meant for immediate use, as in matches; a
    // later insert may move the entries.
    const QString &of(const QString &shown)
    {
        // With 200 favourites from 3 countries, translateCountry runs at most 3 times in a pass.
        auto it = names.constFind(shown);
        if (it == names.constEnd())
            it = names.insert(shown, CLangManager::instance().translateCountry(shown));
        return it.value();
    }

private:
    QHash<QString, QString> names;
};

// The tests stop at the first field that holds the text, so the country is looked up only when
// name, tags, folder and comment have all failed. An empty text is found at the start of any field
// that isn't empty, so it keeps every station with at least one such field.
bool matches(const Preset &station, const QStringMatcher &text, CountryNames &countries)
{
    const auto holds = [&text](const QString &field) { return !field.isEmpty() && text.indexIn(field) >= 0; };
    return holds(station.stationName()) || holds(station.tags()) || holds(station.folder())
        || holds(station.comment()) || holds(countries.of(station.country())) || holds(station.streamTypeName())
        || holds(station.genre()) || holds(station.city());
}

} // namespace

void TreeFavorites::filterFavorites(const QString &text)
{
    // A letter typed onto the last text narrows the last matches; any other
    // text looks at every favourite.
    const bool narrowing = !lastFilterText.isEmpty() && text.startsWith(lastFilterText, Qt::CaseInsensitive)
        && sourceStations == filteredFavorites;
    // Going from "ro" to "rock" searches the matches of "ro" only, since a field holding "rock"
    // must hold "ro" too. Going back to "roc" searches all favourites, because the new text
    // doesn't start with the old one. The matches must also still be the list on view, or they say
    // nothing about what is shown.
    const QList<Preset *> source = narrowing ? *filteredFavorites : favoriteStations;
    // The pass is written to the list not in use: while filteredFavorites points at
    // filterPasses[0], the matches go to filterPasses[1], and the next pass swaps them back.
    QList<Preset *> *pass = filteredFavorites == &filterPasses[0] ? &filterPasses[1] : &filterPasses[0];
    pass->clear();
    const QStringMatcher matcher(text, Qt::CaseInsensitive);
    CountryNames countries;
    for (Preset *station : source) {
        if (station && matches(*station, matcher, countries))
            pass->append(station);
    }
    if (narrowing && pass->size() == source.size() && model) {
        // The same stations as shown: the list on the view stays.
        pass->clear();
        // The text is stored although the list stays, so the next letter is compared with what was
        // typed last.
        lastFilterText = text;
        return;
    }
    // The new list has to reach the view before the previous one is cleared, because the model
    // being replaced still reads the previous one.
    setStations(pass);
    QList<Preset *> *previous = filteredFavorites;
    filteredFavorites = pass;
    previous->clear();
    lastFilterText = text;
}

void TreeFavorites::showChangedList()
{
    // A filter counts as on only when the tree shows something other than the full list and the
    // text of that pass is still known.
    const bool filtered = sourceStations != &favoriteStations && !lastFilterText.isEmpty();
    const QString text = lastFilterText;
    // The text is cleared so that filterFavorites makes a full pass. Narrowing would search the
    // old matches, which lack a station just added and still name one just removed.
    lastFilterText.clear();
    if (filtered)
        filterFavorites(text);
    else
        setStations(&favoriteStations);
}

void TreeFavorites::addStation(const Preset &station)
{
    // A list never shown reads the store when it is first loaded.
    const QString id = station.stationId();
    if (!model || id.isEmpty())
        return;
    FavoriteStations *store = WindowObjects::favorites();
    // The store's own record is preferred, so the row and the store share one object; a copy is
    // made only when the store doesn't know the id.
    PresetPtr record = store ? store->find(id) : PresetPtr();
    if (!record)
        record = PresetPtr::create(station);
    record->setFavorite(true);
    QList<PresetPtr> released;
    // Running from the end keeps the remaining indexes right after each takeAt. The owners are
    // moved to released rather than dropped, since the model on the view may still read their
    // records.
    for (int i = heldStations.size() - 1; i >= 0; --i) {
        if (heldStations.at(i) && heldStations.at(i)->stationId() == id)
            released.append(heldStations.takeAt(i));
    }
    // An earlier row with the same id goes first, so adding a station twice leaves one row, moved
    // to the end of the list.
    favoriteStations.erase(std::remove_if(favoriteStations.begin(), favoriteStations.end(),
                                          [&id](const Preset *entry) { return entry && entry->stationId() == id; }),
                           favoriteStations.end());
    heldStations.append(record);
    favoriteStations.append(record.data());
    showChangedList();
    // This assignment lets go of the owners kept from the previous change, and comes after the new
    // model is in place.
    releasedStations = released;
}

void TreeFavorites::removeStationById(const QString &stationId)
{
    if (!model || stationId.isEmpty())
        return;
    QList<PresetPtr> released;
    for (int i = heldStations.size() - 1; i >= 0; --i) {
        if (heldStations.at(i) && heldStations.at(i)->stationId() == stationId)
            released.append(heldStations.takeAt(i));
    }
    const int before = favoriteStations.size();
    favoriteStations.erase(std::remove_if(favoriteStations.begin(), favoriteStations.end(),
                                          [&stationId](const Preset *entry) {
                                              return entry && entry->stationId() == stationId;
                                          }),
                           favoriteStations.end());
    // An id found in neither list changes nothing, so the view keeps its model.
    if (favoriteStations.size() == before && released.isEmpty())
        return;
    showChangedList();
    releasedStations = released;
}

void TreeFavorites::clearFilter()
{
    lastFilterText.clear();
    setStations(&favoriteStations);
}

// ---- overrides ----------------------------------------------------------------------

void TreeFavorites::setFavoriteFlag(const QString &stationId, bool on)
{
    if (!model)
        return;
    // The station is looked up in the model, so the flag is set on the record the tree is showing,
    // and then its row is refreshed.
    Preset *station = model->presetById(stationId);
    if (!station)
        return;
    station->setFavorite(on);
    model->refreshStation(stationId);
}

void TreeFavorites::reloadStations()
{
    // Passing true shows favoriteStations again without reading the store; loadFavorites(false) is
    // the call that rebuilds it.
    loadFavorites(true);
}

// Deliberately empty: a reset asked for through the base class leaves the favourites' model in
// place.
void TreeFavorites::resetModel() {}

void TreeFavorites::applyFolderIndent()
{
    TreeStations::applyFolderIndent();
    // Logos follow the favourites' own setting, applied after the base class has done its part.
    if (model)
        model->setShowLogos(AppSettings::instance().GetShowLogosFavList());
}

int TreeFavorites::adjustGroupColumn(int)
{
    // The favourites' own setting, any column.
    return AppSettings::instance().GetGroupColumn();
}

void TreeFavorites::applyExpandSetting()
{
    if (AppSettings::instance().GetStationListFavsExpanded())
        expandAll();
    else
        collapseAll();
}

// ---- the station service client -------------------------------------------------

void TreeFavorites::onRequestFinished(int requestId, bool)
{
    // Two kinds of request lead to a rebuild: id 0, and a sync step whose client is working on
    // favourites. Any other id is ignored. The result flag isn't looked at, because the list is
    // built from the store and the database rather than from the reply.
    if (requestId == LumetraAPI::SyncStepId) {
        if (client->requestKind() != BASS::BaseRadioAPI::KindFavorites)
            return;
    } else if (requestId != 0) {
        return;
    }
    if (requestId == 0) {
        showStatus(tr("Loading "));
        FavoriteStations *store = WindowObjects::favorites();
        if (store && store->stations().isEmpty())
            store->load();
    }
    rebuildFavorites();
    if (MainWindowApi *window = mainWindowApi())
        window->clearStatusMessage();
}

void TreeFavorites::slot_lmAPIFinished(int requestId, bool ok)
{
    // The slot only forwards to the virtual method, so a subclass can change the reaction without
    // connecting anything again.
    onRequestFinished(requestId, ok);
}

void TreeFavorites::slot_lmAPIProgress(qint64, qint64, int percent)
{
    MainWindowApi *window = mainWindowApi();
    // Zero or a negative percentage gives no usable progress and leaves the status line alone; 40
    // is shown as "40%" after the loading text.
    if (!window || percent <= 0)
        return;
    window->showStatusMessage(tr("Loading ") + QStringLiteral("%1%").arg(percent), 0);
}
