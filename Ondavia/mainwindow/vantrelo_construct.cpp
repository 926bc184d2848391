// Construction of the main window and the program-wide objects it reaches.
#include "mainwindow/vantrelo.h"
#include "streams/mediatags.h"

#include "streams/appstream.h"
#include "core/mainwindowpointer.h"
#include "core/programobjects.h"
#include "core/sharedicons.h"
#include "core/startarguments.h"
#include "lastfm.h"
#include "qhttpext.h"
#include "worldtime.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "presets/recentstationlist.h"
#include "streams/schedulelist.h"
#include "settings/appsettings.h"
#include "settings/webservicesettings.h"
#include "settings/apptranslator.h"
#include "settings/clangmanager.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"
#include "settings/searchhistory.h"
#include "ui_vantrelo.h"
#include <QAbstractButton>
#include "widgets/appstatusbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

Vantrelo *g_mainWindow = nullptr;

QObject *mainWindowObject()
{
    return g_mainWindow;
}

QFont *Vantrelo::appFont() { return &g_appFont; }
Presets *Vantrelo::quickPresets() { return &g_quickPresets; }
Presets *Vantrelo::toolbarPresets() { return &g_toolbarPresets; }
FavoriteStations *Vantrelo::favoriteStations() { return &g_favoriteStations; }

Vantrelo::Vantrelo(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , m_streams(std::make_unique<StreamManager>())
    , ui(std::make_unique<Ui::VantreloClass>())
    , m_pendingLastFMTrack(nullptr, nullptr)
{
    construct();
}

Vantrelo::Vantrelo(std::unique_ptr<StreamManager> streams, QWidget *parent)
    : QMainWindow(parent)
    , m_streams(std::move(streams))
    , ui(std::make_unique<Ui::VantreloClass>())
    , m_pendingLastFMTrack(nullptr, nullptr)
{
    construct();
}

void Vantrelo::construct()
{
    // The window's own objects, none with a Qt parent: the destructor ends
    // them.
    m_http = new QT_EXT::QHttpExt;
    m_lastFM = new BASS::LastFM;
    m_worldTime = new QT_EXT::WorldTime;
    // Reads the tags of the local files the window plays.
    m_mediaTags = new CMediaTags;
    // Every preset list read from now on enters the program-wide index of
    // stations.
    installFavoriteIndex();
    // The crash hooks; the window itself plays tracks on demand.
    installCrashHandler();
    m_onDemand = this;
    // The window keeps the track history itself.
    m_trackHistory = this;

    // Every text of the Qt libraries and of the forms comes from the
    // language manager.
    m_translator = new AppTranslator(this);
    QCoreApplication::installTranslator(m_translator);

    g_toolbarPresets.setName(QStringLiteral("toolbar"), false);
    // A language file that fails to load leaves the built-in texts; the
    // deferred start-up shows why.
    m_languageError = CLangManager::instance().loadFromSettings();

    AppSettings &settings = AppSettings::instance();
    m_lastFM->setKeys(settings.GetLastFMApiKey(), settings.GetLastFMSecretKey());
    m_lastFM->setSessionKey(settings.GetLastFMSessionKey());

    QT_EXT::setMessageBoxTitle(QString::fromLatin1(AppTitle));
    QT_EXT::setMainWidget(this);
    setAcceptDrops(true);

    // The form's pictures are compiled into the library.
    Q_INIT_RESOURCE(mainwindow_icons);
    ui->setupUi(this);
    loadPresetLists();
    // The search-by menu: the saved searches, listed again as it opens.
    m_searchByMenu = new QMenu(tr("Search by"), this);
    m_searchByMenu->setObjectName(QStringLiteral("menuSearchBy"));
    connect(m_searchByMenu, &QMenu::aboutToShow, this, [this] {
        m_searchByMenu->clear();
        fillSearchHistoryMenu(m_searchByMenu, m_searchHistory);
    });

    applyWebServiceSettings(settings);
    // The station service client of the window (the account it sends is the
    // one read now).
    {
        UserInfo user;
        settings.GetUserInfo(user);
        BASS::BaseRadioAPI::setUserAccount(user);
    }
    m_stationService = new LumetraAPI;
    connect(m_stationService, &LumetraAPI::signal_customFound, this, &Vantrelo::slot_CustomFound);
    // The station searches.
    createStationsApi();
    // The new-version check, the taskbar buttons and the hot keys.
    createVersionServices();
    if (!settings.GetAppFont(g_appFont))
        g_appFont = font();
    loadIcons();

    m_displayTimer = new QTimer(this);
    m_displayTimer->setInterval(1000);
    // On whole seconds, with the streams' own ticks (one wake-up for all).
    m_displayTimer->setTimerType(Qt::VeryCoarseTimer);
    // The sleep timer counts on the display timer's ticks.
    setupSleepTimer();
    m_quickTimer = new QTimer(this);
    m_quickTimer->setInterval(75);
    m_bottomPanelShown = settings.GetShowMainPanelBottom();
    createDisplayResources();
    // ==== station browser
    createBrowser();
    // ==== end of station browser
    setupPanels();
    m_lastSize = size();
    updateScrobbleIndicator();
    // Configure menu and toolbar: the settings panel.
    setupSettingsPanel();
    // Clean-up of old recordings, the caches and the restore.
    setupCleanUp();
    setupTrackActions();
    // ==== favourites, quick presets and recent stations
    setupPresetMenus();
    setupFavoriteMenus();
    // The toolbar manager and the station buttons (the quick presets are
    // on the main toolbar).
    setupToolbars();
    createTray();
    ui->actionMinimize_to_system_tray->setChecked(AppSettings::instance().GetMinimizeToTray());
    ui->actionShow_New_Track_Message->setEnabled(AppSettings::instance().GetMinimizeToTray());
    // ==== end of favourites, quick presets and recent stations
    setupRecordingsPanel();
    // The bookmarks service client and "Bookmark Song".
    setupWishLists();
    // The mini player's actions and the display options it shares.
    setupMiniPlayer();
    // The menu switches, the colours, the equaliser's dialog, the data
    // folder; the about box, the languages and the other single commands.
    setupOptions();
    // Every signal to its slot, the window's own menus, the keys; the
    // deferred start-up follows a second later.
    connectSignals();
    updateStreamButtons(currentStream());

    // The hot keys' and media keys' actions and the browser program's
    // station endpoint.
    setupNativeServices();

    clearNowPlaying();
    m_constructed = true;
    // Not shown yet: the quick timer waits for the window to show.
    followVisibility();
}

void Vantrelo::loadPresetLists()
{
    if (!AppSettings::instance().GetQuickPresetsAsMostPopular()) {
        g_quickPresets.createEmpty(26);
        g_quickPresets.load(false);
    }
    g_toolbarPresets.load(true);
    g_scheduleList.load();
}

void Vantrelo::loadIcons()
{
    // The tray pair first (the number chosen in the settings), then every
    // other icon the views share.
    setTrayIconKind(AppSettings::instance().GetTrayIconID());
    loadSharedIcons(AppSettings::instance().GetTrayIconID());
    if (m_btRecord)
        m_btRecord->setIcon(g_iconRecordingMini);
}

bool Vantrelo::showAtStart(bool scheduled)
{
    if (scheduled && AppSettings::instance().GetHideMainWindowScheduled()) {
        // Hidden only where the tray icon brings it back; else on the task bar.
        if (!isTrayIconShown()) {
            showMinimized();
            QTimer::singleShot(0, this, &Vantrelo::showPendingTrayNotice);
            return true;
        }
        m_startedHidden = true;
        QTimer::singleShot(0, this, &Vantrelo::showPendingTrayNotice);
        return false;
    }
    show();
    QTimer::singleShot(0, this, &Vantrelo::showPendingTrayNotice);
    return true;
}

void Vantrelo::slot_oneInstance(const QString &message)
{
    // A scheduled start of a second copy never shows the window. The kind
    // of start is the first line; a file or address to play follows.
    if (message.section(QLatin1Char('\n'), 0, 0).contains(QLatin1String("scheduled")))
        return;
    restoreMainWindow();
    const QString target = StartArguments::targetOfMessage(message);
    if (!target.isEmpty())
        openStartTarget(target);
}

void Vantrelo::closeEvent(QCloseEvent *event)
{
    // Closing the window ends the program, with the user's consent while
    // something records: asked once, here; a No keeps the window and the
    // program as they are.
    if (!confirmStop(true, QString(), 10)) {
        event->ignore();
        return;
    }
    event->accept();
    quit(false);
}
