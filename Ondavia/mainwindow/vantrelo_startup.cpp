// The deferred start-up: what waits until the event loop runs (the sound
// system, the station lists, the last played station).
#include "mainwindow/vantrelo.h"
#include "widgets/maininfopanel.h"
#include "panels/treebasefavoritesframe.h"
#include "categories/treetabsframe.h"

#include "streams/appstream.h"
#include "core/programobjects.h"
#include "core/startarguments.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "presets/recentstationlist.h"
#include "settings/appsettings.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

void Vantrelo::slot_selectFavs()
{
    if (m_startedUp)
        return;
    m_startedUp = true;
    initSoundSystem();
    m_startingUp = true;

    AppSettings &settings = AppSettings::instance();
    updateTitle();
    if (m_nowPlayingPanel)
        m_nowPlayingPanel->showStatus(tr("Loading") + QStringLiteral("..."));
    g_recentStations.load(true);
    g_favoriteStations.load();
    // The favourites are the program-wide records of their stations: a
    // station any list reports later arrives as the favourite itself.
    for (const QSharedPointer<Preset> &favorite : qAsConst(g_favoriteStations.stations()))
        registerFavoriteStation(favorite);
    // The station starts before the rest of the start-up: its connection
    // and its first sound go on by themselves while the window makes its
    // pages. A file or address given plays; else "/play" first (in any
    // case) starts the last played station, as the setting does.
    const QString target = StartArguments::parse(m_startArguments, QDir::currentPath()).target;
    const bool playArgument = StartArguments::isPlayStart(m_startArguments);
    if (!target.isEmpty()) {
        openStartTarget(target);
    } else if (settings.GetStartLastPlayedStation() || playArgument) {
        if (const QSharedPointer<Preset> station = lastPlayedStation())
            connectPreset(*station, true, true);
    }
    if (!settings.GetHelpShown())
        settings.SetHelpShown(true);
    // The automatic backup of the user's data when it is due (no message),
    // then today as the date it was last done.
    if (settings.IsOnlineBackupDue()) {
        backupSettingsFile(false);
        settings.SetRefreshDate();
    }
    // The browser's pages, once, in the program's font.
    createBrowserPanels();
    applyFontToChildren(*appFont());
    if (QWidget *panel = m_treeTabsFrame ? m_treeTabsFrame->currentPanel() : nullptr)
        panel->setFocus();
    else
        setFocus();
    if (settings.GetQuickPresetsAsMostPopular()) {
        g_quickPresets.fillFromFavorites(g_favoriteStations);
        createQuickPresetsMenu();
    }
    // The client area's reference: below the menu bar and the toolbars.
    m_layoutRect.setLeft(0);
    m_layoutRect.setTop(56);
    fixLayoutOffset();
    showPanel(3, false);
    // The interface language that could not be loaded, once.
    if (!m_languageError.isEmpty())
        QT_EXT::msgCritical(m_languageError);
    if (settings.GetAutoCheckNewVersion())
        checkNewVersion(false);

    registerHotKeys();

    // The bookmarked tracks, known from now on whether or not the Bookmarks
    // page is ever shown.
    loadTrackWishList();
    updateRecordButtonText(currentStream());

    // The stream title exclusion rules: from their fresh cache file, else
    // from the station service.
    if (m_stationService)
        m_stationService->requestExcludeList(false);
    // The due check of the schedules, every 10 s from now on.
    startScheduleTimer();

    // The default status, unless a station started meanwhile says more; the
    // status bar's "Loading bookmarks..." keeps its time.
    if (m_nowPlayingPanel && streamStatus() == tr("Loading") + QStringLiteral("..."))
        m_nowPlayingPanel->showStatus(m_defaultStatus);
    updatePlayButtonText();
    setVolumeChanged(settings.GetVolume(), true);
    if (QWidget *favorites = categoryPanel(3)) {
        for (TreeBaseFavoritesFrame *page : favorites->findChildren<TreeBaseFavoritesFrame *>())
            page->fillFolderMenu();
    }
    if (settings.IsCleanUpDue())
        runDelayed(5000, [this] { slot_cleanUpOldRecordings(); });
    adjustLayout(0, 0);
    m_startingUp = false;
}
