// The end of the main window: destructor, window state, temporary files,
// quitting and restarting.
#include "mainwindow/vantrelo.h"
#include "widgets/minipanel.h"
#include "streams/mediatags.h"

#include "stationservice/lumetraapi.h"
#include "stationservice/stationsapi.h"

#include "htmlviews/helpdlg.h"
#include "streams/appstream.h"
#include "httpdownloaddlg.h"
#include "lastfm.h"
#include "qhttpext.h"
#include "worldtime.h"
#include "messageboxes.h"
#include "settings/appsettings.h"
#include "ui_vantrelo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdlib>

namespace {

// Sets a flag for the rest of a scope.
class ScopedFlag
{
public:
    explicit ScopedFlag(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~ScopedFlag() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

QString withFullStop(QString text)
{
    if (!text.contains(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

} // namespace

Vantrelo::~Vantrelo()
{
    // ==== the help window (made without parent)
    delete m_helpWindow;
    m_helpWindow = nullptr;
    // ==== end of help window
    // ==== the mini player (made without parent)
    m_miniPlayer = nullptr;
    delete m_miniPanel;
    m_miniPanel = nullptr;
    // ==== end of the mini player
    unregisterHotKeys();
    delete m_videoDownloadBox;
    m_videoDownloadBox = nullptr;
    if (m_displayTimer)
        m_displayTimer->stop();
    if (m_quickTimer)
        m_quickTimer->stop();
    ScopedFlag busy(m_busy);

    delete m_tracksWindow;
    m_tracksWindow = nullptr;
    if (m_notice)
        m_notice->close();

    // Every stream stops here, and with it every recording is finished.
    m_streams->stopAll(false);
    if (m_constructed)
        saveWindowState();
    removeTempFiles();
    QSettings().sync();

    // The station searches end before the clients they use.
    delete m_stationsApi;
    m_stationsApi = nullptr;
    // The window's own objects (made without a Qt parent).
    delete m_stationService;
    m_stationService = nullptr;
    delete m_worldTime;
    m_worldTime = nullptr;
    delete m_mediaTags;
    m_mediaTags = nullptr;
    delete m_lastFM;
    m_lastFM = nullptr;
    delete m_http;
    m_http = nullptr;

    if (QT_EXT::mainWidget() == this)
        QT_EXT::setMainWidget(nullptr);
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    if (mainWindowApi() == this)
        setMainWindowApi(nullptr);
}

void Vantrelo::saveWindowState()
{
    AppSettings &settings = AppSettings::instance();
    if (m_miniPanel)
        settings.SaveWindowGeometry(m_miniPanel);
    if (m_trayIcon)
        m_trayIcon->hide();
    settings.BackupSettingsFile();
    settings.SaveWindowGeometry(this);
    settings.SaveMainWindowState(this);
}

void Vantrelo::removeTempFiles()
{
    const QDir cache(AppSettings::instance().GetCacheFolder());
    if (!cache.exists())
        return;
    const QStringList names = cache.entryList({QStringLiteral("temp_*.*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        QFile::remove(cache.filePath(name));
}

void Vantrelo::promptRestart(bool noQuestion, bool inform)
{
    promptRestartFor(QString(), noQuestion, inform);
}

void Vantrelo::promptRestartFor(const QString &option, bool noQuestion, bool inform)
{
    QString message = restartRequiredText(option);
    if (!message.contains(QLatin1Char('.')))
        message += QStringLiteral(". ");
    message += withFullStop(tr("The application will now try to restart"));
    if (!noQuestion) {
        if (QT_EXT::msgQuestionYesNo(message + QStringLiteral("\n\n") + tr("Continue?")) != QT_EXT::MsgYes)
            return;
    } else if (inform) {
        QT_EXT::msgInformation(message);
    }
    if (!confirmStop(!noQuestion, QString(), 10))
        return;
    if (m_trayIcon)
        m_trayIcon->hide();
    // The new copy starts before this one ends; what this copy plays and
    // records is finished and the settings are written first.
    {
        ScopedFlag busy(m_busy);
        m_streams->stopAll(false);
    }
    saveWindowState();
    QSettings().sync();
    startNewCopy();
    endProcess(0);
}

bool Vantrelo::startNewCopy()
{
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());
}

void Vantrelo::endProcess(int code)
{
    std::exit(code);
}

void Vantrelo::slot_Quit()
{
    slot_doExit();
}

void Vantrelo::quit(bool ask)
{
    if (!confirmStop(ask, QString(), 10))
        return;
    // A dialog busy with work of its own (a conversion) stops it when it
    // is closed.
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
    shutdownHelpers();
    QCoreApplication::exit(0);
}
