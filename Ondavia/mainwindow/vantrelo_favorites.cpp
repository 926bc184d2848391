// The user's favourite stations as the window keeps them in step: the
// favourites database, the favourites store (FavoriteStations), the
// program-wide station index and the views; the favourites menu grouped by
// first letter, the recent-stations menu grouped by day, the numbered
// pop-ups and the "Group by" menus of the View menu.
//
// Until the tray menu is there, "Favorites" and "Recently played" hang in
// the Configure menu. Menu entries carry the station id, looked up again
// when the entry is used.

#include "mainwindow/vantrelo.h"

#include "core/sharedicons.h"

#include "browser/browsercategory.h"
#include "browser/treebasestations.h"
#include "categories/treetabsframe.h"
#include "categories/treewrapper.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "presets/recentstationlist.h"
#include "panels/treefavoritesframe.h"
#include "settings/appsettings.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"
#include "ui_vantrelo.h"

#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

namespace {

// A new favourite whose id the favourites index does not hold yet becomes
// the index's shared preset of that id; its folder joins the folder menus.
void indexFavorite(const Preset &preset)
{
    if (preset.stationId().isEmpty() || findFavoriteStation(preset.stationId()))
        return;
    const PresetPtr shared = sharedStationPreset(&preset);
    if (shared && shared->hasFolder())
        addFavoriteFolder(shared->folder());
}

// The station a stream plays, named as the now-playing panel names it (the
// station's header name where its own name is only the address).
Preset stationOfStream(AppStream *stream)
{
    Preset station;
    station.setFromStation(stream->GetStation());
    const QString name = Vantrelo::nowPlayingName(stream->GetDisplayName(), stream->GetHeaderName(),
                                                  stream->isLastFM(), !stream->stationID().isEmpty());
    if (!name.isEmpty() && (station.stationName().isEmpty() || station.stationName().contains(QLatin1String("://"))))
        station.setStationName(name);
    return station;
}

QString stationIdOf(const QAction *action)
{
    return action && action->data().type() == QVariant::String ? action->data().toString() : QString();
}

} // namespace

// ---- the menus --------------------------------------------------------------

void Vantrelo::setupFavoriteMenus()
{
    // "Favorites": stale (its default action set) until first shown.
    m_favoritesMenu = new QMenu(tr("Favorites"), this);
    m_favoritesMenu->setObjectName(QStringLiteral("menuFavorites"));
    m_favoritesMenu->setIcon(resourceIcon("Favorites.png"));
    QAction *empty = m_favoritesMenu->addAction(tr("Empty"));
    m_favoritesMenu->setDefaultAction(empty);
    connect(m_favoritesMenu, &QMenu::aboutToShow, this, &Vantrelo::slot_favsAboutToShow);
    connect(m_favoritesMenu, &QMenu::triggered, this, &Vantrelo::slot_Favorite);

    // "Recently played": one menu a day, today and the six days before.
    m_recentMenu = new QMenu(tr("Recently played"), this);
    m_recentMenu->setObjectName(QStringLiteral("menuRecentlyPlayed"));
    for (int day = 0; day <= 6; ++day) {
        QString title;
        if (day == 0)
            title = tr("&Today");
        else if (day == 1)
            title = tr("&Yesterday");
        else
            title = tr("&%1 days ago").arg(day);
        QMenu *menu = m_recentMenu->addMenu(title);
        menu->addAction(tr("Empty"));
        m_recentDayMenus.insert(day, menu);
    }
    connect(m_recentMenu, &QMenu::aboutToShow, this, &Vantrelo::slot_recentAboutToShow);
    connect(m_recentMenu, &QMenu::triggered, this, &Vantrelo::slot_recentStationMenu);

    ui->menuConfigure->addSeparator();
    ui->menuConfigure->addMenu(m_favoritesMenu);
    ui->menuConfigure->addMenu(m_recentMenu);
}

void Vantrelo::checkMenuActionByData(QMenu *menu, int code)
{
    if (!menu)
        return;
    for (QAction *action : menu->actions()) {
        action->setChecked(false);
        if ((code < 0 && !action->data().isValid() && !action->isSeparator())
            || (action->data().isValid() && action->data().toInt() == code))
            action->setChecked(true);
    }
}

void Vantrelo::slot_groupByFavs(QAction *action)
{
    if (!action)
        return;
    const int code = action->data().isValid() ? action->data().toInt() : -1;
    AppSettings::instance().SetGroupColumn(code);
    checkMenuActionByData(m_groupByFavoritesMenu, code);
    if (TreeFavoritesFrame *panel = favoritesPanel())
        panel->reloadFavorites(true);
}

void Vantrelo::slot_groupBySearch(QAction *action)
{
    if (!action)
        return;
    const int code = action->data().isValid() ? action->data().toInt() : -1;
    AppSettings::instance().SetGroupColumnSearch(code);
    checkMenuActionByData(m_groupBySearchMenu, code);
}

QMenu *Vantrelo::searchGroupByMenu()
{
    return m_groupBySearchMenu;
}

QChar Vantrelo::groupLetter(const QString &name) const
{
    if (name.isEmpty())
        return QChar();
    for (const QChar c : name) {
        if (c != QLatin1Char('-') && c != QLatin1Char('*') && c != QLatin1Char(' '))
            return c.toUpper();
    }
    return name.at(name.size() - 1).toUpper();
}

QAction *Vantrelo::makeFavoriteMenuAction(const Preset &preset, QObject *parent)
{
    auto *action = new QAction(parent);
    QString text = preset.stationName();
    truncateMenuText(text);
    action->setText(text);
    action->setData(preset.stationId());
    QPixmap picture(preset.iconPath());
    action->setIcon(picture.isNull() ? resourceIcon("RadioStation.ico")
                                     : QIcon(picture.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    return action;
}

QMenu *Vantrelo::favoritesLetterMenu(QChar letter, bool create)
{
    if (QMenu *menu = m_favoritesLetterMenus.value(letter))
        return menu;
    if (!create)
        return nullptr;
    auto *menu = new QMenu(QString(letter), m_favoritesMenu);
    m_favoritesLetterMenus.insert(letter, menu);
    return menu;
}

void Vantrelo::slot_favsAboutToShow()
{
    if (!m_favoritesMenu || !m_favoritesMenu->defaultAction() || g_favoriteStations.stations().isEmpty())
        return;
    m_favoritesMenu->clear();
    qDeleteAll(m_favoritesLetterMenus);
    m_favoritesLetterMenus.clear();
    for (const QSharedPointer<Preset> &favorite : qAsConst(g_favoriteStations.stations())) {
        if (!favorite)
            continue;
        QMenu *menu = favoritesLetterMenu(groupLetter(favorite->stationName()), true);
        menu->addAction(makeFavoriteMenuAction(*favorite, menu));
    }
    for (QMenu *menu : qAsConst(m_favoritesLetterMenus))
        m_favoritesMenu->addMenu(menu);
    setMenuAccelerators(m_favoritesMenu);
    m_favoritesMenu->setDefaultAction(nullptr);
}

void Vantrelo::slot_treeFavsRemoveAll()
{
    if (!m_favoritesMenu)
        return;
    m_favoritesMenu->clear();
    qDeleteAll(m_favoritesLetterMenus);
    m_favoritesLetterMenus.clear();
    QAction *empty = m_favoritesMenu->addAction(tr("Empty"));
    m_favoritesMenu->setDefaultAction(empty);
}

void Vantrelo::slot_Favorite(QAction *action)
{
    const QString id = stationIdOf(action);
    if (id.isEmpty())
        return;
    const QSharedPointer<Preset> favorite = g_favoriteStations.find(id);
    if (!favorite) {
        QT_EXT::msgInformation(tr("Nothing found"));
        return;
    }
    const Preset station = *favorite;
    connectPreset(station, true, true);
}

void Vantrelo::slot_recentAboutToShow()
{
    if (!m_recentMenu)
        return;
    // Filled once a day; a play since the last fill marks it stale.
    const QDate today = QDate::currentDate();
    if (m_recentMenuFilled && m_recentMenuDate == today)
        return;
    if (g_recentStations.count() == 0)
        g_recentStations.load(true);
    // The day menus are emptied first: an empty history leaves them empty.
    QMap<int, QDate> dates;
    for (auto it = m_recentDayMenus.constBegin(); it != m_recentDayMenus.constEnd(); ++it) {
        for (QAction *action : it.value()->actions()) {
            it.value()->removeAction(action);
            if (action->parent() == it.value() || action->parent() == m_recentMenu)
                action->deleteLater();
        }
        it.value()->setEnabled(false);
        dates.insert(it.key(), today.addDays(-it.key()));
    }
    if (g_recentStations.count() == 0)
        return;
    QList<Preset *> stations;
    for (const PresetPtr &preset : g_recentStations.list()) {
        if (preset)
            stations << preset.data();
    }
    std::stable_sort(stations.begin(), stations.end(), [](const Preset *a, const Preset *b) {
        return a->stationName().toLower() < b->stationName().toLower();
    });
    for (const Preset *station : qAsConst(stations)) {
        const QDate played = station->lastPlayed().date();
        for (auto it = dates.constBegin(); it != dates.constEnd(); ++it) {
            if (it.value() == played) {
                QMenu *menu = m_recentDayMenus.value(it.key());
                menu->addAction(makeFavoriteMenuAction(*station, menu));
            }
        }
    }
    for (QMenu *menu : qAsConst(m_recentDayMenus))
        menu->setEnabled(!menu->actions().isEmpty());
    m_recentMenuFilled = true;
    m_recentMenuDate = today;
}

void Vantrelo::slot_recentStationMenu(QAction *action)
{
    if (!m_recentMenu)
        return;
    const QString id = stationIdOf(action);
    const QSharedPointer<Preset> station = id.isEmpty() ? QSharedPointer<Preset>() : g_recentStations.find(id);
    if (!station)
        return;
    const Preset copy = *station;
    connectPreset(copy, true, true);
}

namespace {

// "1. name" ... "9. name" with the station icons; the chosen entry's station
// id, or empty.
QString runNumberedPopup(QWidget *parent, const QList<Preset *> &stations, const QPoint &globalPos)
{
    QMenu menu(parent);
    int number = 0;
    for (const Preset *station : stations) {
        if (!station || number == 9)
            break;
        ++number;
        QAction *action = menu.addAction(QStringLiteral("%1. %2").arg(number).arg(station->stationName()));
        QPixmap picture(station->iconPath());
        action->setIcon(picture.isNull() ? resourceIcon("RadioStation.ico")
                                         : QIcon(picture.scaled(48, 48, Qt::IgnoreAspectRatio,
                                                                Qt::FastTransformation)));
        action->setData(station->stationId());
    }
    Vantrelo::setMenuAccelerators(&menu);
    QAction *chosen = QT_EXT::execMenu(&menu, globalPos);
    return chosen ? chosen->data().toString() : QString();
}

} // namespace

void Vantrelo::showRecentStationsPopup(const QPoint &globalPos)
{
    if (g_recentStations.count() == 0)
        g_recentStations.load(true);
    QList<Preset *> stations;
    g_recentStations.sortedForMenu(stations);
    const QString id = runNumberedPopup(this, stations, globalPos);
    if (const QSharedPointer<Preset> station = id.isEmpty() ? QSharedPointer<Preset>() : g_recentStations.find(id)) {
        const Preset copy = *station;
        connectPreset(copy, true, true);
    }
}

void Vantrelo::showFavoriteStationsPopup(const QPoint &globalPos)
{
    QList<Preset *> stations;
    g_favoriteStations.toList(stations, false);
    const QString id = runNumberedPopup(this, stations, globalPos);
    if (const QSharedPointer<Preset> station = findFavorite(id)) {
        const Preset copy = *station;
        connectPreset(copy, true, true);
    }
}

// ---- adding and removing ------------------------------------------------------

int Vantrelo::storeFavorite(Preset &preset, bool add)
{
    preset.ensureIds();
    StationFavoritesDatabase *database = StationFavoritesDatabase::instance();
    if (add && database && database->stationExists(preset.stationId())) {
        QT_EXT::msgInformation(preset.stationName() + QLatin1Char(' ') + tr("currently exists in your favorites"));
        return -1;
    }
    bool stored = false;
    if (database)
        stored = add ? database->saveStation(preset, 1) : database->removeStation(preset);
    preset.setExternal(stored);
    if (add && stored)
        indexFavorite(preset);
    // A removed favourite leaves the index: the station no longer counts as
    // one.
    if (!add && stored)
        forgetFavoriteStation(preset.stationId());
    return stored ? 1 : 0;
}

bool Vantrelo::addToFavorites(Preset &preset, bool add)
{
    return storeFavorite(preset, add) == 1;
}

void Vantrelo::addCurrentToFavorites(bool checkPlaying)
{
    AppStream *stream = currentStream();
    // The station last started: the current stream's, else the last played.
    auto lastStation = [this, stream]() {
        Preset station;
        if (stream) {
            station = stationOfStream(stream);
        } else if (const QSharedPointer<Preset> last = lastPlayedStation()) {
            station = *last;
        }
        return station;
    };
    if (!stream) {
        Preset station = lastStation();
        addToFavoritesPrompt(station, true);
        return;
    }
    if (stream->isTrackList() || stream->isTrackFile()) {
        QT_EXT::msgInformation(tr("This station cannot be added to your favorites"));
        return;
    }
    if (checkPlaying && !stream->isOpen()) {
        slot_addFavorite();
        return;
    }
    if (const PresetPtr indexed = findFavoriteStation(stream->stationID())) {
        Preset station = *indexed;
        addToFavoritesPrompt(station, false);
        return;
    }
    Preset station = lastStation();
    addToFavoritesPrompt(station, true);
}

void Vantrelo::addToFavoritesPrompt(Preset &station, bool ask)
{
    if (station.isEmpty(false)) {
        QT_EXT::msgInformation(tr("You must select or play a station first"));
        return;
    }
    const QString question = tr("Add to your favorites?") + QStringLiteral(" <b>") + station.stationName()
        + QStringLiteral("</b>");
    if (ask && QT_EXT::msgQuestionYesNo(question) != QT_EXT::MsgYes)
        return;
    int result = 0;
    if (station.stationId().isEmpty() || station.isDirectoryStation()) {
        result = storeFavorite(station, true);
    } else {
        // A station-service station: saved in place when it is there
        // already, and added to the online favourites.
        StationFavoritesDatabase *database = StationFavoritesDatabase::instance();
        result = database && database->saveStation(station, 1) ? 1 : 0;
        if (result == 1) {
            indexFavorite(station);
            if (m_stationService)
                m_stationService->addFavoriteOnline(station.stationId());
        }
    }
    if (result < 0)
        return;
    if (result == 0) {
        QT_EXT::msgInformation(tr("The station could not be saved in your favorites."));
        return;
    }
    station.setFavorite(true);
    if (const PresetPtr indexed = findFavoriteStation(station.stationId()))
        indexed->setFavorite(true);
    slot_favoriteAdded(station);
}

void Vantrelo::removeFromFavoritesPrompt(Preset &station)
{
    const QString question = tr("Remove from your favorites?") + QStringLiteral(" <b>") + station.stationName()
        + QStringLiteral("</b>");
    if (QT_EXT::msgQuestionYesNo(question) != QT_EXT::MsgYes)
        return;
    bool removed = false;
    if (station.stationId().isEmpty() || station.isDirectoryStation()) {
        removed = removeFavorite(station);
    } else {
        StationFavoritesDatabase *database = StationFavoritesDatabase::instance();
        removed = database && database->removeStation(station);
        if (removed) {
            forgetFavoriteStation(station.stationId());
            if (m_stationService)
                m_stationService->removeFavoriteOnline(station.stationId());
        }
    }
    if (!removed) {
        QT_EXT::msgInformation(tr("The station could not be removed from your favorites."));
        return;
    }
    station.setFavorite(false);
    slot_favoriteRemoved(station);
}

void Vantrelo::slot_addToFavs()
{
    addCurrentToFavorites(true);
}

void Vantrelo::slot_removeFromFavs()
{
    AppStream *stream = currentStream();
    if (!stream)
        return;
    Preset station = stationOfStream(stream);
    station.ensureIds();
    // The favourite's own record, so the database row of that id goes.
    const QSharedPointer<Preset> favorite = findFavorite(station.stationId());
    if (!favorite)
        return;
    Preset record = *favorite;
    removeFromFavoritesPrompt(record);
}

void Vantrelo::slot_addFavorite()
{
    // A station-list tree on the current browser page adds (or removes) its
    // own current row, asking first.
    if (auto *tree = qobject_cast<TreeBaseStations *>(m_treeTabsFrame ? m_treeTabsFrame->currentPanel() : nullptr)) {
        if (!tree->currentStationItem()) {
            QT_EXT::msgInformation(tr("You must select or play a station first"));
            return;
        }
        tree->toggleFavoriteAsked(true);
        return;
    }
    // The station trees of the browser panels bring their own add; until
    // one is current there is no selected station to add.
    if (!m_activeStationTree)
        return;
    if (!m_activeStationTree->currentItem()) {
        QT_EXT::msgInformation(tr("You must select or play a station first"));
        return;
    }
    Preset station = currentPresetStation();
    addToFavoritesPrompt(station, true);
}

void Vantrelo::slot_favoriteAdded(const Preset &preset)
{
    if (preset.stationId().isEmpty())
        return;
    // The record may be a list's own row or the store's, replaced below:
    // everything after this works on a copy.
    const Preset added(preset);
    g_favoriteStations.add(added);
    if (const QSharedPointer<Preset> stored = g_favoriteStations.find(added.stationId())) {
        stored->setFavorite(true);
        // The favourites page: its list (through its wrapper) and its grid.
        if (TreeWrapper *wrapper = m_treeTabsFrame ? m_treeTabsFrame->wrapper(BrowserCategory::Favorites) : nullptr)
            wrapper->addStation(*stored, true);
        if (TreeFavoritesFrame *panel = favoritesPanel())
            panel->addStation(stored.data());
    }

    // A menu that is up to date gets the entry in place; a stale one is
    // rebuilt when it is next shown.
    if (m_favoritesMenu && !m_favoritesMenu->defaultAction()) {
        QMenu *letter = favoritesLetterMenu(groupLetter(added.stationName()), false);
        if (!letter) {
            letter = favoritesLetterMenu(groupLetter(added.stationName()), true);
            m_favoritesMenu->addMenu(letter);
        }
        for (QAction *action : letter->actions()) {
            if (stationIdOf(action) == added.stationId()) {
                letter->removeAction(action);
                action->deleteLater();
            }
        }
        letter->addAction(makeFavoriteMenuAction(added, letter));
    }
    // Every station list marks the station.
    if (m_treeTabsFrame)
        m_treeTabsFrame->notifyViews(added.stationId(), true);
    updateFavoriteButtons();
    // A logo not stored yet is fetched for the favourites' lists.
    requestButtonLogo(nullptr, added);
    const QString notice = added.stationName() + QLatin1Char(' ') + tr("added to your favorites");
    showStatusMessage(notice, 5000);
}

void Vantrelo::slot_dropFolder(const QStringList &stationIds, const QString &folder)
{
    int moved = 0;
    for (const QString &stationId : stationIds) {
        const QSharedPointer<Preset> favorite = findFavorite(stationId);
        if (!favorite || favorite->folder() == folder)
            continue;
        favorite->setFolder(folder);
        updateStationEntry(favorite.data(), false);
        ++moved;
    }
    if (moved == 0)
        return;
    // The favourites' lists file the stations under their new folder.
    if (TreeWrapper *wrapper = m_treeTabsFrame ? m_treeTabsFrame->wrapper(BrowserCategory::Favorites) : nullptr)
        wrapper->refresh();
    if (TreeFavoritesFrame *panel = favoritesPanel())
        panel->refreshFolderMenus();
}

void Vantrelo::slot_favoriteRemoved(const Preset &preset)
{
    // The record is often the row of the list whose menu removed it, and the
    // lists let go of it below: everything after this works on a copy.
    const Preset gone(preset);
    if (m_treeTabsFrame)
        m_treeTabsFrame->notifyViews(gone.stationId(), false);
    if (m_favoritesMenu && !m_favoritesMenu->defaultAction()) {
        if (QMenu *letter = favoritesLetterMenu(groupLetter(gone.stationName()), false)) {
            for (QAction *action : letter->actions()) {
                if (stationIdOf(action) == gone.stationId()) {
                    letter->removeAction(action);
                    action->deleteLater();
                }
            }
        }
    }
    g_favoriteStations.remove(gone);
    // The favourite controls read the store: they follow once it has let go.
    updateFavoriteButtons();
    if (TreeWrapper *wrapper = m_treeTabsFrame ? m_treeTabsFrame->wrapper(BrowserCategory::Favorites) : nullptr)
        wrapper->removeStation(gone, true);
    if (TreeFavoritesFrame *panel = favoritesPanel()) {
        Preset record(gone);
        panel->removeStation(&record);
    }
    if (g_favoriteStations.stations().isEmpty())
        slot_treeFavsRemoveAll();
    const QString notice = gone.stationName() + QLatin1Char(' ') + tr("removed from your favorites");
    showStatusMessage(notice, 5000);
}
