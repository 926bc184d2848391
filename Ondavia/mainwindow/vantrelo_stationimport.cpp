// Stations in and out of the favourites: the Import dialog and what it
// dispatches to (station lists, favourites databases, quick presets,
// schedules), a dropped database, the exports of the favourites and of the
// track history; the Connect Log with its station test.
#include "mainwindow/vantrelo.h"

#include "formatting.h"

#include "tracks/treeartistplaylistframe.h"

#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "categories/treewrapper.h"
#include "core/programobjects.h"
#include "desktophelpers.h"
#include "dialogs/connectlogdlg.h"
#include "dialogs/importfavsdlg.h"
#include "htmlviews/treestationview.h"
#include "messageboxes.h"
#include "panels/treequicksearchframe.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "streams/schedule.h"
#include "streams/schedulelist.h"
#include "settings/appsettings.h"
#include "presets/stationfavoritesdatabase.h"
#include "ui_vantrelo.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTimer>

namespace {

QString databaseFolderOrCurrent()
{
    const QString folder = AppSettings::instance().GetDatabaseFolder();
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

} // namespace

// ---- import ----------------------------------------------------------------

void Vantrelo::slot_importFavorites()
{
    ImportFavsDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString path = dialog.path();
    if (path.contains(QLatin1String("schedules_"))) {
        importSchedules(path, true);
    } else if (path.contains(QLatin1String("presets_"))) {
        importPresets(path, true);
    } else if (path.indexOf(QLatin1String(".xml")) > 0) {
        Presets list;
        list.setSkipFavoriteIndex(true);
        list.readFile(QDir::fromNativeSeparators(path), true);
        if (list.count() == 0)
            return;
        QList<Preset> stations;
        for (const PresetPtr &preset : list.list())
            if (preset)
                stations.append(*preset);
        importStations(stations, true);
    } else {
        importFavoritesDatabase(path, true);
    }
}

int Vantrelo::importStations(const QList<Preset> &stations, bool showMessage)
{
    showBusyIndicator(true);
    const QDateTime now = QDateTime::currentDateTime();
    StationFavoritesDatabase *database = StationFavoritesDatabase::instance();
    int added = 0;
    const int total = stations.size();
    for (int i = 0; i < total && !m_cancelFlag; ++i) {
        Preset station = stations.at(i);
        showStatusMessage(tr("Importing") + QStringLiteral(": %1/%2 (%3)").arg(i + 1).arg(total).arg(station.stationName()),
                          0);
        QCoreApplication::processEvents();
        station.setFavorite(true);
        station.setDateAdded(now);
        station.setLogo(QString());
        // A record read from a list without ids gets one from its address.
        station.ensureIds();
        if (station.stationId().isEmpty() || isFavoriteStation(station.stationId()))
            continue;
        if (database->saveStation(station, 0)) {
            // Counted at once, so the same station later in the list (or a
            // second import) is not stored twice.
            g_favoriteStations.add(station);
            ++added;
        }
    }
    showBusyIndicator(false);
    clearStatusMessage();
    if (showMessage) {
        QT_EXT::msgInformation(QT_EXT::countText(added, tr("station imported"), tr("stations imported")));
        promptRestart(false, false);
    } else if (TreeWrapper *wrapper = m_treeTabsFrame ? m_treeTabsFrame->wrapper(BrowserCategory::Favorites) : nullptr) {
        wrapper->refresh();
    }
    return added;
}

void Vantrelo::importStations(const QList<QSharedPointer<Preset>> &stations, bool report)
{
    QList<Preset> copies;
    copies.reserve(stations.size());
    for (const QSharedPointer<Preset> &station : stations)
        if (station)
            copies.append(*station);
    importStations(copies, report);
}

void Vantrelo::importFavoritesDatabase(const QString &path, bool showMessage)
{
    if (path.isEmpty())
        return;
    QList<Preset *> read;
    {
        StationFavoritesDatabase file;
        file.setPath(QDir::fromNativeSeparators(path));
        // The reader follows the file's columns, whatever its name says.
        file.selectImportStations(read);
    }
    // Our own favourites are kept beside themselves first; an older backup
    // stays as it is.
    const QString own = StationFavoritesDatabase::instance()->path();
    QString backup = own;
    backup.replace(QLatin1String(".sqlite"), QLatin1String(".sqlite.bak"));
    if (QFileInfo::exists(own) && !QFileInfo::exists(backup))
        QFile::copy(own, backup);
    QList<Preset> stations;
    stations.reserve(read.size());
    for (Preset *preset : read)
        stations.append(*preset);
    qDeleteAll(read);
    importStations(stations, showMessage);
}

void Vantrelo::importPresets(const QString &path, bool showMessage)
{
    Presets file;
    file.setSkipFavoriteIndex(true);
    file.readFile(QDir::fromNativeSeparators(path), true);
    Presets *presets = quickPresets();
    QList<Preset *> ordered;
    file.sortedByPosition(ordered);
    for (Preset *preset : ordered) {
        if (!preset || preset->isEmpty(true) || presets->containsId(preset->stationId()))
            continue;
        const int slot = presets->firstEmptyPosition();
        if (slot < 0)
            break;
        presets->storeAt(slot, *preset);
    }
    presets->save();
    createQuickPresetsMenu();
    if (showMessage) {
        QT_EXT::msgInformation(tr("Presets imported"));
        promptRestart(false, false);
    }
}

void Vantrelo::importSchedules(const QString &path, bool showMessage)
{
    ScheduleList imported;
    imported.setFileName(QDir::fromNativeSeparators(path));
    imported.load();
    // The other installation numbered its schedules on its own: taken in
    // under new numbers, so none replaces one of ours. Its system tasks
    // are its own: a task name taken along would let an edit here delete
    // the other installation's task, so none comes with them.
    QList<Schedule *> incoming;
    imported.schedules(incoming);
    for (Schedule *schedule : incoming) {
        schedule->setId(0);
        schedule->setExternalName(QString());
        schedule->setAutoStart(false);
    }
    ScheduleList own;
    own.setFileName(scheduleList()->fileName());
    own.load();
    own.merge(imported);
    // The list says itself why it could not save.
    if (!own.save())
        return;
    scheduleList()->load();
    QList<Schedule *> all;
    scheduleList()->schedules(all);
    markScheduledStations(all);
    // An open Schedules page shows the imported ones at once.
    fillSchedulesPanel();
    if (showMessage)
        QT_EXT::msgInformation(tr("Schedules imported"));
    reportSchedulesWithoutStart();
}

void Vantrelo::importDroppedFile(const QString &path)
{
    m_droppedFile = path;
    if (path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        runDelayed(500, [this] { slot_importPlaylist(); });
    else
        runDelayed(500, [this] { slot_importStations(); });
}

void Vantrelo::slot_importStations()
{
    const QString path = m_droppedFile;
    if (path.isEmpty())
        return;
    // Any favourites file is offered for import at once; another database
    // is first offered for playing.
    if (!path.endsWith(QLatin1String("favorites.sqlite"), Qt::CaseInsensitive)) {
        if (QT_EXT::msgQuestion(tr("Do you wish to play %1?").arg(path)) != QT_EXT::MsgYes)
            return;
        connectURL(path);
    }
    if (QT_EXT::msgQuestionYesNo(tr("Do you wish to import your stations?")) == QT_EXT::MsgYes)
        importFavoritesDatabase(path, true);
}

void Vantrelo::slot_importPlaylist()
{
    // The artist-playlist page opens the file as its playlist and shows;
    // with the page hidden by the user the drop does nothing.
    TreeArtistPlaylistFrame *playlist = playlistPanel();
    if (!playlist)
        return;
    playlist->loadPlaylist(m_droppedFile);
    showPanel(BrowserCategory::Playlist);
}

// ---- export ----------------------------------------------------------------

void Vantrelo::slot_exportFavorites()
{
    const QString path = QT_EXT::getSaveFileName(this, tr("Export"), databaseFolderOrCurrent(),
                                                 tr("(XML Files) *.xml"), nullptr, QStringLiteral("xml"),
                                                 QFileDialog::DontResolveSymlinks);
    if (path.isEmpty())
        return;
    Presets list;
    list.setSkipFavoriteIndex(true);
    list.fillFromFavorites(*favoriteStations());
    if (!list.writeFile(path)) {
        QT_EXT::msgCritical(tr("Export failed") + QStringLiteral(": ") + QDir::toNativeSeparators(path),
                            list.writeError());
        return;
    }
    QT_EXT::msgInformation(QStringLiteral("%1.\n\n%2").arg(tr("Favorites exported"), QDir::toNativeSeparators(path)));
}

void Vantrelo::slot_exportTrackHistory()
{
    const QString proposed = QDir(databaseFolderOrCurrent())
                                 .filePath(QStringLiteral("%1_%2").arg(
                                     tr("track"), QDateTime::currentDateTime().toString(Qt::TextDate)));
    const QString path = QT_EXT::getSaveFileName(this, tr("Export"), proposed, tr("(Text Files) *.txt"), nullptr,
                                                 QStringLiteral("txt"), QFileDialog::DontResolveSymlinks);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QT_EXT::msgErrorReason(path, file.errorString());
        return;
    }
    QTextStream out(&file);
    out.setCodec("UTF-8");
    for (const QSharedPointer<BASS::TrackInfo> &track : qAsConst(m_trackHistoryList)) {
        out << track->name() << '\t' << track->station() << '\t'
            << track->dateTime().toString(QStringLiteral("hh:mm")) << '\t' << '\n';
    }
    out.flush();
    file.close();
    QT_EXT::msgInformation(QStringLiteral("%1 %2").arg(path, tr("Exported")));
    QT_EXT::openLocalFile(path);
}

// ---- the connection log ----------------------------------------------------

void Vantrelo::slot_ConnectLog()
{
    ConnectLogDlg dialog(this);
    dialog.setLogLines(m_connectionLog);
    m_logWindow = &dialog;
    dialog.exec();
    m_logWindow = nullptr;
}

void Vantrelo::currentPanelStations(QList<QSharedPointer<Preset>> &list)
{
    if (!m_treeTabsFrame)
        return;
    const int id = m_treeTabsFrame->currentCategoryId();
    if (TreeWrapper *wrapper = m_treeTabsFrame->wrapper(id)) {
        if (TreeStationView *view = wrapper->view()) {
            list.append(view->presetList());
            return;
        }
    }
    if (auto *view = qobject_cast<TreeStationView *>(m_treeTabsFrame->currentPanel())) {
        list.append(view->presetList());
        return;
    }
    if (id == BrowserCategory::Browse) {
        // The Browse page: the stations of the result list in front.
        if (TreeQuickSearchFrame *browse = browsePanel()) {
            if (TreeQuickSearchListFrame *results = browse->currentListFrame())
                list.append(results->stations());
        }
        return;
    }
    if (id == BrowserCategory::Favorites) {
        // The favourites page without a list of its own: every favourite,
        // by name.
        QList<Preset *> byName;
        favoriteStations()->toListByName(byName, true);
        for (Preset *preset : byName)
            if (const QSharedPointer<Preset> shared = favoriteStations()->find(preset->stationId()))
                list.append(shared);
    }
}
