// The station tree's context menus, its station actions and its drag and
// drop. Every action works on the station whose menu was opened, found again
// by its id when the action runs; the main window is reached through
// mainWindowApi() only.
#include "panels/treestations.h"

#include "core/mainwindowapi.h"
#include "core/sharedicons.h"
#include "desktophelpers.h"
#include "formatting.h"
#include "lazyicon.h"
#include "menurunner.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "presets/stationdragdata.h"
#include "panels/stationsmodel.h"
#include "settings/appsettings.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {

// Builds the tree's two context menus, carries out the chosen entry and takes in station drops.
// The actions are made once, carry their id as data and are shared by the station menus. A chosen
// action goes to slot_contextMenuTriggered, which resolves the station through menuStation and
// calls the virtual method for that id; stream entries have their own slot. Drops are handled by
// the model, which reports them to slot_dropFolder, and the signal sent there leaves the filing to
// the listener.
QString resource(const char *file)
{
    return QStringLiteral(":/Vantrelo/Resources/") + QLatin1String(file);
}

// A station's text inside a menu entry: its ampersands stay ampersands.
QString menuText(QString text)
{
    // A single ampersand in a menu text marks the next character as its shortcut and is not drawn.
    // "R&B" becomes "R&&B" and is shown as "R&B".
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

void TreeStations::createActions()
{
    // Both initHeader and showStationMenu call this, so a menu also works on a tree whose header
    // was never set up. The flag keeps the actions from being made twice.
    if (actionsCreated)
        return;
    actionsCreated = true;

    streamsMenu = new QMenu(this);
    streamsMenu->setIcon(QT_EXT::lazyFileIcon(resource("RadioStation.ico")));
    streamsMenu->setTitle(tr("Streams"));

    // A starting text; showStationMenu sets it anew for the station it is opened on.
    const QString properties = editMode ? tr("Edit station") : tr("Station Properties");
    const struct {
        int id;
        const char *icon;
        QString text;
        QString tip;
    } entries[] = {
        {ActionPlay, "play_large.png", tr("Play"), tr("Play")},
        {ActionStop, "stop_large.png", tr("Stop"), tr("Stop")},
        {ActionAddFavorite, "Add_Favorite.png", tr("Add to Favorites"),
         tr("This will add the selected station to your favorites")},
        {ActionRemoveFavorite, "Remove_Favorite.png", tr("Remove from favorites"),
         tr("This will remove the selected station from your favorites")},
        {ActionAddPreset, "add_preset.ico", tr("Add to presets"),
         tr("This will add the selected station to your presets")},
        {ActionWebsite, "ie_small.png", tr("Open website"), tr("Open website")},
        {ActionTuneIn, "tunein.ico", tr("Search Tunein"), tr("Search the RadioTime for this station")},
        {ActionLike, "like.png", tr("Like the station"), tr("Like the station")},
        {ActionClearPlayCount, "clear_playcount.png", tr("Clear play count"), tr("Clear play count")},
        {ActionReportProblem, "problem.png", tr("Report a problem"), tr("Report a problem")},
        {ActionSchedule, "recent.ico", tr("Schedule recording") + QStringLiteral("..."),
         tr("This will schedule the selected station for recording")},
        {ActionToolbar, "add_to_toolbar.ico", tr("Add to toolbar"),
         tr("This will add the selected station to your main toolbar")},
        {ActionSearchGenre, "search.png", tr("Search for stations"), tr("Search for stations")},
        {ActionCheckUpdate, "Network.png", tr("Check for updated station"),
         tr("Check for any updates to this station")},
        {ActionProperties, "RadioStation.ico", properties + QStringLiteral("..."), properties},
    };
    // Every list makes these; their pictures are read when a menu first
    // shows them.
    for (const auto &entry : entries) {
        auto *action = new QAction(QT_EXT::lazyFileIcon(resource(entry.icon)), entry.text, this);
        action->setStatusTip(entry.tip);
        // The id is what actionById and slot_contextMenuTriggered go by. Texts cannot serve for
        // this, as some are rewritten for each menu.
        action->setData(entry.id);
        contextActions.append(action);
    }
}

// Gives null for an id that has no action, and for any id before createActions has run.
QAction *TreeStations::actionById(int id) const
{
    for (QAction *action : contextActions) {
        if (action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

// Looks in three places in turn: the model, then the whole source list, since a filter may have
// left the station out of the model, and last the outside record of an open menu. The result can
// be null when the station has gone in the meantime, so callers have to test it.
Preset *TreeStations::menuStation() const
{
    if (menuStationKey.isEmpty())
        return nullptr;
    if (Preset *station = stationById(menuStationKey))
        return station;
    if (sourceStations) {
        for (Preset *station : qAsConst(*sourceStations)) {
            if (station && station->stationId() == menuStationKey)
                return station;
        }
    }
    if (menuRecord && menuRecord->stationId() == menuStationKey)
        return menuRecord;
    return nullptr;
}

// ---- the menus -----------------------------------------------------------------

void TreeStations::showContextMenu(const QPoint &globalPos)
{
    if (Preset *station = currentPreset()) {
        showStationMenu(station, globalPos);
        return;
    }
    // Reached without a current station, and also with several rows selected, since currentPreset
    // gives null then.
    QMenu menu;
    QAction *expand = menu.addAction(tr("Expand all"));
    menu.addSeparator();
    QAction *collapse = menu.addAction(tr("Collapse all"));
    QT_EXT::setMenuAccelerators(menu.actions(), false);
    QAction *chosen = QT_EXT::execMenu(&menu, globalPos);
    if (chosen == expand)
        expandAll();
    else if (chosen == collapse)
        collapseAll();
}

void TreeStations::showStationMenu(Preset *station, const QPoint &globalPos)
{
    if (!station)
        return;
    // The actions looked up below are used without a null test, so they must exist from here on.
    createActions();
    menuStationKey = station->stationId();
    // The window may be null. The station then counts as neither playing nor a favourite, and the
    // entries for presets and toolbar are both offered.
    MainWindowApi *window = mainWindowApi();
    const QString id = station->stationId();
    const bool favorite = window && !window->findFavorite(id).isNull();
    const QString name = menuText(station->stationName());

    // The menu does not take ownership of the shared actions added to it. They belong to the tree
    // and outlive this local object.
    QMenu menu(this);
    if (window && window->isStationOpen(id)) {
        QAction *stop = actionById(ActionStop);
        // Both values go into one arg call, which replaces them in a single pass; a station name
        // that happens to contain %1 stays as it is.
        stop->setText(tr("%1 - %2").arg(tr("Stop"), name));
        menu.addAction(stop);
    } else {
        QAction *play = actionById(ActionPlay);
        play->setText(tr("%1 - %2").arg(tr("Play"), name));
        menu.addAction(play);
    }
    menu.addSeparator();

    if (station->streamCount() > 1) {
        // The submenu is kept from one menu to the next. Clearing it deletes the entries made last
        // time, and their connections go with them.
        streamsMenu->clear();
        QList<int> types;
        const QList<PresetStreamPtr> &streams = station->streams();
        for (int i = 0; i < streams.size(); ++i) {
            const PresetStreamPtr &stream = streams.at(i);
            // Each stream type gets one entry, for the first stream that has it; null streams are
            // passed over.
            if (!stream || types.contains(stream->streamType()))
                continue;
            types.append(stream->streamType());
            QAction *entry = streamsMenu->addAction(
                streamTypeIcon(stream->streamType()),
                tr("%1 (%2 kbps)").arg(stream->streamTypeName(), menuText(stream->bitrate())));
            // The data is the position in the station's stream list, not in the submenu. Streams
            // of types A, A and B give two entries with the data 0 and 2, and
            // slot_actionStreamType uses that number as its index.
            entry->setData(i);
            connect(entry, &QAction::triggered, this, &TreeStations::slot_actionStreamType);
        }
        menu.addMenu(streamsMenu);
        menu.addSeparator();
    }

    menu.addAction(actionById(ActionSchedule));
    menu.addSeparator();
    menu.addAction(actionById(favorite ? ActionRemoveFavorite : ActionAddFavorite));
    if (!window || !window->isPresetStation(id))
        menu.addAction(actionById(ActionAddPreset));
    if (!window || !window->isStationOnToolbar(id))
        menu.addAction(actionById(ActionToolbar));
    if (AppSettings::instance().IsAdminUser()) {
        menu.addSeparator();
        menu.addAction(actionById(ActionTuneIn));
    }
    // A menu draws neighbouring separators as one and hides those at its ends, so each optional
    // block can add its own without checking what came before.
    menu.addSeparator();
    if (!station->website().isEmpty()) {
        QAction *website = actionById(ActionWebsite);
        // The action is shared, so the address shown in the status bar has to be replaced for each
        // station.
        website->setStatusTip(station->website());
        menu.addSeparator();
        menu.addAction(website);
    }
    menu.addSeparator();
    if (favorite) {
        menu.addAction(actionById(ActionClearPlayCount));
        menu.addSeparator();
    }
    menu.addSeparator();
    QAction *genre = actionById(ActionSearchGenre);
    // Set for each menu, because the same action was last labelled with another station's genre.
    genre->setText(tr("%1 '%2'").arg(tr("Search for"), menuText(station->genre())));
    menu.addAction(genre);
    menu.addSeparator();
    menu.addAction(actionById(ActionCheckUpdate));
    menu.addSeparator();
    menu.addAction(actionById(ActionLike));
    menu.addSeparator();
    menu.addAction(actionById(ActionReportProblem));
    menu.addSeparator();
    QAction *properties = actionById(ActionProperties);
    properties->setText((favorite ? tr("Edit station") : tr("Station Properties")) + QStringLiteral("..."));
    menu.addAction(properties);

    QT_EXT::setMenuAccelerators(menu.actions(), false);

    emitMenuActive(true);
    const QMetaObject::Connection triggered =
        connect(&menu, &QMenu::triggered, this, &TreeStations::slot_contextMenuTriggered);
    // Only a record that is none of this tree's stations is kept: a row may
    // go while the menu's dialogs run, and is then found no more.
    Preset *const shownFor = menuRecord;
    // Put aside so that the test below finds the station in the tree itself and not through the
    // record of an outer menu. The saved value goes back after this menu has closed, which lets
    // menus nest.
    menuRecord = nullptr;
    if (!menuStation())
        menuRecord = station;
    // The slot for the chosen action runs while this call is in progress, when menuRecord is still
    // set. Handling the choice after the restore below would no longer find a station from outside
    // the tree.
    QT_EXT::execMenu(&menu, globalPos);
    menuRecord = shownFor;
    disconnect(triggered);
    emitMenuActive(false);
}

void TreeStations::slot_contextMenuTriggered(QAction *action)
{
    // A menu's triggered signal also fires for the entries of its submenus. Stream entries carry a
    // position and not an id, so without this test the stream at position 1 would be taken for
    // ActionPlay and the one at position 2 for ActionStop.
    if (!action || !contextActions.contains(action))
        return;
    Preset *station = menuStation();
    // The station may have left the list while the menu was open; the choice is then dropped.
    if (!station)
        return;
    switch (action->data().toInt()) {
    case ActionPlay: playStation(station); break;
    case ActionStop: stopStation(station); break;
    case ActionAddFavorite: addFavorite(station); break;
    case ActionRemoveFavorite: removeFavorite(station); break;
    case ActionAddPreset: addToQuickPresets(station); break;
    case ActionWebsite: openWebsite(station); break;
    case ActionTuneIn: searchTuneIn(station); break;
    case ActionClearPlayCount: clearPlayCount(station); break;
    case ActionReportProblem: reportProblem(station); break;
    case ActionLike: likeStation(station); break;
    case ActionSchedule: scheduleRecording(station); break;
    case ActionToolbar: addToToolbar(station); break;
    case ActionCheckUpdate: checkForUpdate(station); break;
    case ActionSearchGenre: searchByGenre(station); break;
    case ActionProperties: showProperties(station); break;
    default: break;
    }
}

void TreeStations::slot_actionStreamType()
{
    auto *entry = qobject_cast<QAction *>(sender());
    Preset *station = currentPreset();
    if (!entry || !station)
        return;
    bool isNumber = false;
    const int index = entry->data().toInt(&isNumber);
    // The position was stored when the menu was filled, so it is checked against the streams the
    // station has now.
    if (!isNumber || index < 0 || index >= station->streamCount() || !station->streams().at(index))
        return;
    // Made current before the window is called, so that the record handed over already names the
    // chosen stream.
    station->setCurrentStream(station->streams().at(index)->streamId());
    if (MainWindowApi *window = mainWindowApi())
        window->connectPreset(*station, false, true);
}

// ---- the station actions --------------------------------------------------------

void TreeStations::playStation(Preset *station)
{
    MainWindowApi *window = mainWindowApi();
    if (station && window)
        window->connectPreset(*station, true, true);
}

void TreeStations::stopStation(Preset *station)
{
    // The station's own stream, whichever stream is current.
    MainWindowApi *window = mainWindowApi();
    if (station && window)
        window->stopStationId(station->stationId(), true);
}

void TreeStations::addFavorite(Preset *station)
{
    if (!station)
        return;
    // The tree does not file the favourite itself; that is up to the listener.
    emit signal_addFavorite(station);
    // The row is redrawn after the signal so that it shows what the listener changed. The model is
    // read here and not before, as a listener may have replaced or dropped it.
    if (model)
        model->emitDataChanged(currentIndex());
}

void TreeStations::removeFavorite(Preset *station)
{
    if (!station)
        return;
    // The station is not used after this signal, because the listener may take its record away.
    emit signal_removeFavorite(station);
    if (model)
        model->emitDataChanged(currentIndex());
}

void TreeStations::addToQuickPresets(Preset *station)
{
    if (MainWindowApi *window = mainWindowApi(); station && window)
        window->addToQuickPresets(*station);
}

void TreeStations::openWebsite(Preset *station)
{
    if (!station)
        return;
    // Only a web address reaches the desktop: a website read from a
    // directory or a station file could name any scheme.
    const QString text = station->website().trimmed();
    QUrl url(text);
    // A bare host name parses as a path, with neither scheme nor host. With the prefix in front it
    // is parsed again and the name becomes the host. An empty website gets no prefix, fails the
    // test below and ends in the status message.
    if (!text.isEmpty() && url.scheme().isEmpty())
        url = QUrl(QStringLiteral("http://") + text);
    const QString scheme = url.scheme().toLower();
    // The host is tested as well as the scheme, since a text can start with http: and still name
    // no host.
    if (url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        QT_EXT::openUrl(url.toString());
        return;
    }
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(tr("The website of %1 is not a web address").arg(station->stationName()), 5000);
}

void TreeStations::searchTuneIn(Preset *station)
{
    if (MainWindowApi *window = mainWindowApi(); station && window)
        window->searchTuneIn(*station);
}

void TreeStations::clearPlayCount(Preset *station)
{
    if (MainWindowApi *window = mainWindowApi(); station && window)
        window->clearPlayCount(*station);
}

void TreeStations::likeStation(Preset *station)
{
    if (MainWindowApi *window = mainWindowApi(); station && window)
        window->likeStation(*station);
}

void TreeStations::addToToolbar(Preset *station)
{
    if (MainWindowApi *window = mainWindowApi(); station && window)
        window->addStationToToolbar(*station);
}

void TreeStations::checkForUpdate(Preset *station)
{
    MainWindowApi *window = mainWindowApi();
    if (!station || !window)
        return;
    // The id is copied first because the lookup may change the list and with it the record. After
    // the call the copy is used, and the model is read afresh.
    const QString id = station->stationId();
    window->lookUpStation(*station, true);
    if (model)
        model->refreshStation(id);
}

void TreeStations::scheduleRecording(Preset *station)
{
    if (MainWindowApi *window = mainWindowApi(); station && window)
        window->addSchedule(*station);
}

void TreeStations::showProperties(Preset *station)
{
    MainWindowApi *window = mainWindowApi();
    if (!station || !window)
        return;
    const QString id = station->stationId();
    // The dialog edits a copy, so a dismissed dialog leaves the station as it was.
    Preset copy = *station;
    // Editable exactly when the menu offered "Edit station": the station is
    // among the favourites, whatever the flag of this list's copy says.
    const bool favorite = !window->findFavorite(id).isNull();
    if (!window->showStationProperties(copy, !favorite))
        return;
    // The dialog ran its own event loop: the record is looked up again.
    menuStationKey = id;
    // Written back when the station can still be found, also when a filter hides its row. If it
    // has gone, the edited copy is dropped here.
    if (Preset *target = menuStation())
        *target = copy;
}

void TreeStations::reportProblem(Preset *station)
{
    if (MainWindowApi *window = mainWindowApi(); station && window)
        window->reportStationProblem(*station);
}

void TreeStations::searchByGenre(Preset *station)
{
    MainWindowApi *window = mainWindowApi();
    if (!station || !window)
        return;
    // The search may replace the stations of this list while it runs; the local copy keeps the
    // genre text valid for the whole call.
    const Preset copy = *station;
    window->searchByGenre(copy.genre(), true);
}

// ---- drag and drop ------------------------------------------------------------------

void TreeStations::dragEnterEvent(QDragEnterEvent *event)
{
    // The view judges the drag first. Station data is then accepted whatever the verdict was,
    // while other formats keep the view's answer.
    QTreeView::dragEnterEvent(event);
    if (event->mimeData() && event->mimeData()->hasFormat(StationsModel::mimeType()))
        event->acceptProposedAction();
}

void TreeStations::dragMoveEvent(QDragMoveEvent *event)
{
    // The view decides anew at each move by what lies under the pointer, so the acceptance of
    // station data has to be repeated here.
    QTreeView::dragMoveEvent(event);
    if (event->mimeData() && event->mimeData()->hasFormat(StationsModel::mimeType()))
        event->acceptProposedAction();
}

void TreeStations::dropEvent(QDropEvent *event)
{
    // Goes past the tree widget's drop handling to the plain view, which hands the data to the
    // model. A drop on a folder comes back from there through slot_dropFolder.
    QTreeView::dropEvent(event);
}

void TreeStations::slot_dropFolder(const QString &folder, QByteArray data)
{
    // The model that reports the drop stays while its holder files the
    // stations (and perhaps shows a new list).
    ++modelCallbacks;
    // The station ids are all that is taken from the data. They are kept as a member so that
    // lastDroppedIds can still give them after the drop.
    droppedIds = StationDragData::decode(data).ids;
    dropFolder = folder;
    // A listener that calls setStations here replaces the model that is reporting the drop. With
    // the count above 0 that model is released through deleteLater and can still finish its own
    // code.
    emit signal_dropFolder(droppedIds, dropFolder);
    --modelCallbacks;
}
