// The settings panel of the settings command, what its OK applies to the
// window and its streams, the clickable status text of a service address
// that is not set.
#include "mainwindow/vantrelo.h"

#include "streams/appstream.h"
#include "streams/streammanager.h"
#include "dialogs/settingspanel.h"
#include "settings/appsettings.h"
#include "settings/serviceaddresses.h"
#include "settings/webservicesettings.h"
#include "categories/treetabsframe.h"
#include "htmlviews/treestationview.h"
#include "panels/treequicksearchframe.h"
#include "stationservice/lumetraapi.h"
#include "ui_vantrelo.h"
#include "widgets/peakmeter.h"
#include "widgets/appstatusbar.h"
#include "widgets/popupinfo.h"

void Vantrelo::setupSettingsPanel()
{
    connect(ui->statusBar, &AppStatusBar::signal_messageLinkClicked, this, &Vantrelo::slot_showServiceSettings);
    // Settings applied without the panel compare with the start's values.
    noteSettings();
}

void Vantrelo::noteSettings()
{
    AppSettings &settings = AppSettings::instance();
    // The proxy as the user typed it: its stored password is sealed anew on
    // every write, so the plain text is what is compared.
    m_notedSettings.proxy = settings.GetProxy();
    m_notedSettings.sortQuickPresetMenu = settings.GetSortQuickPresetMenu();
    m_notedSettings.quickPresetsAsMostPopular = settings.GetQuickPresetsAsMostPopular();
    m_notedSettings.showLogosFavList = settings.GetShowLogosFavList();
    m_notedSettings.showWeather = settings.GetShowWeather();
    m_notedSettings.miniPlayerOpacity = settings.GetMiniPlayerOpacity();
    m_notedSettings.cleanUpOldRecordingsDays = settings.GetCleanUpOldRecordingsDays();
    m_notedSettings.autoVolume = settings.GetAutoVolume();
    m_notedSettings.minimizeToTray = settings.GetMinimizeToTray();
}

void Vantrelo::slot_showSettingsPanel()
{
    noteSettings();
    SettingsPanel panel(this);
    connect(&panel, &SettingsPanel::signal_settingsChanged, this, &Vantrelo::slot_settingsChanged);
    runDialog(panel);
}

void Vantrelo::slot_showServiceSettings(const QString &key)
{
    noteSettings();
    SettingsPanel panel(this);
    connect(&panel, &SettingsPanel::signal_settingsChanged, this, &Vantrelo::slot_settingsChanged);
    panel.showServiceKey(key);
    panel.exec();
}

void Vantrelo::showMissingServiceAddress(const QString &key)
{
    const QString text = ServiceAddresses::missingText(key);
    if (text.isEmpty())
        return;
    showStatusMessage(text, 0);
    ui->statusBar->setMessageLink(text, key);
}

void Vantrelo::applyRecordingSettings()
{
    QList<AppStream *> streams;
    m_streams->allStreams(streams);
    for (AppStream *stream : qAsConst(streams)) {
        if (stream)
            stream->applyEncoderSettings();
    }
    updateRecordingTypeActions();
}

void Vantrelo::slot_settingsChanged(bool restartNeeded)
{
    AppSettings &settings = AppSettings::instance();
    // New service addresses are in force for the next request.
    applyWebServiceSettings(settings);

    // 1. The first open Last.fm stream re-sends its now-playing text.
    QList<AppStream *> streams;
    m_streams->allStreams(streams);
    for (AppStream *stream : qAsConst(streams)) {
        if (stream && stream->isLastFM()) {
            stream->SetMessengerNowPlaying(settings.GetSendToLiveMessenger());
            break;
        }
    }

    // 2.
    setCountryFlagVisible(settings.GetShowCountryFlag());
    if (TreeQuickSearchFrame *browse = browsePanel())
        browse->setSearchBoxExpanded(settings.GetShowSearchBox());
    m_showNewTrackMessage = settings.GetShowNewTrackMessage();

    // 3. The level meters of the window; the mini player's spectrum (with
    // 12., a new opacity, in applyMiniPlayerSettings).
    m_showLevelMeters = settings.GetShowSpectrumBars();
    for (int channel : {0, 1}) {
        if (PeakMeter *meter = levelMeter(channel))
            meter->setVisible(m_showLevelMeters);
    }

    // 4. The top stations on the toolbar, when their choice changed.
    if (settings.GetAddTopStationsToolbar() != m_addTopStations
        || int(settings.GetTopStationsToolbar()) != m_topStationRecords.size()) {
        removeStationButtons(true);
        addTopStationButtons();
    }

    // 5. The next notice is made with the new settings.
    delete m_trackNotice;
    m_trackNotice = nullptr;

    // 6.
    if (AppStream *current = currentStream())
        requestStreamLogo(current);

    // 7. The per-station volume is read where it is used ("StationVolume").

    // 8.
    LumetraAPI::applyNetworkSetting();

    // 9.
    if (m_treeTabsFrame) {
        for (TreeStationView *view : m_treeTabsFrame->stationViews()) {
            if (view)
                view->setItemsPerPage(settings.GetMaxStationsPerPage(), false);
        }
    }

    // 10.
    registerHotKeys();

    // 11., 15. The recording formats' ticks; every stream takes the
    // recording settings.
    applyRecordingSettings();

    // 12.
    applyMiniPlayerSettings();

    // The menu's switches of the options the panel also sets.
    showStoredOptionTicks();
    if (settings.GetAutoVolume() != m_notedSettings.autoVolume) {
        QList<AppStream *> open;
        m_streams->collectOpen(open, false);
        for (AppStream *stream : qAsConst(open))
            stream->EnableDynamicAmp(settings.GetAutoVolume());
    }
    if (settings.GetMinimizeToTray() != m_notedSettings.minimizeToTray)
        showTrayIconFor(settings.GetMinimizeToTray());

    // 13.
    bool restart = restartNeeded;
    if (settings.GetSortQuickPresetMenu() != m_notedSettings.sortQuickPresetMenu
        || settings.GetQuickPresetsAsMostPopular() != m_notedSettings.quickPresetsAsMostPopular
        || settings.GetProxy() != m_notedSettings.proxy || settings.GetShowWeather() != m_notedSettings.showWeather)
        restart = true;
    const bool cleanUpChanged = settings.GetCleanUpOldRecordingsDays() != m_notedSettings.cleanUpOldRecordingsDays;
    const bool logosChanged = settings.GetShowLogosFavList() != m_notedSettings.showLogosFavList;
    // What is in force now is what the next OK compares with.
    noteSettings();

    // 14. Also when a restart follows.
    if (cleanUpChanged)
        runDelayed(2000, [this] { slot_cleanUpOldRecordings(); });

    // 16.
    if (restart) {
        promptRestart(false, false);
        return;
    }
    showStatusMessage(tr("Settings applied"), 3000);
    if (logosChanged)
        reloadFavoriteLogos();
}
