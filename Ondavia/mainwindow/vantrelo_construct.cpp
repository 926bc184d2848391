// Construction of the main window and the program-wide objects it reaches.
#include "mainwindow/vantrelo.h"

#include "core/appstream.h"
#include "core/mainwindowpointer.h"
#include "core/programobjects.h"
#include "core/sharedicons.h"
#include "lastfm.h"
#include "qhttpext.h"
#include "worldtime.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "presets/recentstationlist.h"
#include "settings/appsettings.h"
#include "settings/webservicesettings.h"
#include "settings/apptranslator.h"
#include "settings/clangmanager.h"
#include "stationservice/favoritesindex.h"
#include "stationservice/lumetraapi.h"
#include "stationservice/searchhistory.h"
#include "ui_vantrelo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QComboBox>
#include <QKeyEvent>

#include <functional>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

Vantrelo *g_mainWindow = nullptr;

namespace {

// Calls back on every press of Return or Enter in the watched widget and lets
// the key go on.
class EnterKeyFilter : public QObject
{
public:
    EnterKeyFilter(std::function<void()> onEnter, QObject *parent)
        : QObject(parent)
        , m_onEnter(std::move(onEnter))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                m_onEnter();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

} // namespace

QObject *mainWindowObject()
{
    return g_mainWindow;
}

QFont *Vantrelo::appFont() { return &g_appFont; }
Presets *Vantrelo::quickPresets() { return &g_quickPresets; }
Presets *Vantrelo::toolbarPresets() { return &g_toolbarPresets; }
FavoriteStations *Vantrelo::favoriteStations() { return &g_favoriteStations; }
// The schedule list comes with the recordings and schedules area.
ScheduleList *Vantrelo::scheduleList() { return nullptr; }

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
    // Every preset list read from now on enters the program-wide index of
    // stations.
    installFavoriteIndex();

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

    ui->setupUi(this);
    buildSmallForm();
    loadPresetLists();
    AppSettings::instance().GetSearchHistory(m_searchHistory);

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
    if (!settings.GetAppFont(g_appFont))
        g_appFont = font();
    m_lastSize = size();
    loadIcons();

    m_displayTimer = new QTimer(this);
    m_displayTimer->setInterval(1000);
    connect(m_displayTimer, &QTimer::timeout, this, &Vantrelo::slot_displayTimerUpdate);
    m_displayTimer->start();
    m_quickTimer = new QTimer(this);
    m_quickTimer->setInterval(75);
    setupVolumeControls();
    setupStatusBar();

    clearNowPlaying();
    m_constructed = true;
    m_bottomPanelShown = settings.GetShowMainPanelBottom();
}

void Vantrelo::loadPresetLists()
{
    if (!AppSettings::instance().GetQuickPresetsAsMostPopular()) {
        g_quickPresets.createEmpty(26);
        g_quickPresets.load(false);
    }
    g_toolbarPresets.load(true);
}

void Vantrelo::buildSmallForm()
{
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("lblStatus"));
    statusBar()->addWidget(m_statusLabel, 1);
    m_defaultStatus = tr("Ready");

    connect(ui->btPlay, &QPushButton::clicked, this, &Vantrelo::slot_playButton);
    connect(ui->btStop, &QPushButton::clicked, this, &Vantrelo::slot_stopButton);
    // Ctrl+P plays or stops, as the play button's tip says.
    auto *togglePlayKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+P")), this);
    connect(togglePlayKey, &QShortcut::activated, this, [this] { togglePlay(false); });
    connect(ui->btRecord, &QPushButton::clicked, this, &Vantrelo::slot_recordClicked);
    // Enter in the address entry plays what it holds, once per key press:
    // the editable combo box hands the same key event to its line edit a
    // second time, so the line edit's returnPressed comes twice.
    ui->cbURL->lineEdit()->installEventFilter(new EnterKeyFilter([this] { slot_playClicked(); }, ui->cbURL));
}

void Vantrelo::loadIcons()
{
    // The tray pair first (the number chosen in the settings), then every
    // other icon the views share.
    loadSharedIcons(AppSettings::instance().GetTrayIconID());
    if (m_trayIcon)
        m_trayIcon->setIcon(isRecording(currentStream()) ? g_iconTrayRecording : g_iconTray);
    ui->btRecord->setIcon(g_iconRecordingMini);
}

bool Vantrelo::showAtStart(bool scheduled)
{
    if (scheduled && AppSettings::instance().GetHideMainWindowScheduled()) {
        m_startedHidden = true;
        return false;
    }
    show();
    return true;
}

void Vantrelo::slot_oneInstance(const QString &message)
{
    if (message.contains(QLatin1String("scheduled")))
        return;
    if (isHidden() || isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
    raise();
    activateWindow();
}

void Vantrelo::fixLayoutOffset()
{
}

void Vantrelo::closeEvent(QCloseEvent *event)
{
    // Closing the window ends the program, with the user's consent while
    // something records.
    if (!confirmStop(true, QString(), 10)) {
        event->ignore();
        return;
    }
    event->accept();
    quit();
}
