// Housekeeping of the window: the clean-up of old recordings with its
// cancellable status-bar notice and its report, the recordings clean-up
// dialog, the clearing of the local caches and the bookmarks restore.
#include "mainwindow/vantrelo.h"

#include "environment.h"
#include "messageboxes.h"
#include "networkaccessmanager.h"
#include "dialogs/backupdlg.h"
#include "recordings/cleanuprecordings.h"
#include "recordings/recordingsdlg.h"
#include "settings/appsettings.h"
#include "stationservice/lumetraapi.h"
#include "ui_vantrelo.h"
#include "widgets/appstatusbar.h"

#include <QAbstractNetworkCache>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// Display ticks (one a second) between two looks at whether a clean-up of
// old recordings is due.
const int CleanUpLookTicks = 3600;

} // namespace

void Vantrelo::setupCleanUp()
{
    m_cleanupRecordings = new CleanupRecordings(this);
}

// ---- the clean-up of old recordings ---------------------------------------------

bool Vantrelo::isCleanUpRunning() const
{
    return m_cleanupRecordings && m_cleanupRecordings->isRunning();
}

void Vantrelo::startCleanUp(bool announce)
{
    AppSettings &settings = AppSettings::instance();
    if (settings.GetCleanUpOldRecordingsDays() <= 0 || !m_cleanupRecordings)
        return;
    // A second request during a run ends the run and starts none.
    if (isCleanUpRunning()) {
        stopCleanUp(true);
        return;
    }
    settings.SetCleanUpOldRecordingsDate(QT_EXT::clock().date().toString(Qt::TextDate));
    if (!m_cleanUpLabel) {
        m_cleanUpLabel = new QLabel(this, Qt::WindowFlags());
        m_cleanUpLabel->setObjectName(QStringLiteral("lblCleanUp"));
        m_cleanUpLabel->setOpenExternalLinks(false);
        m_cleanUpLabel->setTextFormat(Qt::RichText);
        connect(m_cleanUpLabel, &QLabel::linkActivated, this, &Vantrelo::slot_cleanUpLinkClicked);
    }
    ui->statusBar->addPermanentWidget(m_cleanUpLabel, 0);
    m_cleanUpLabel->setText(QStringLiteral("%1 - <a href=\"local://cancel_cleanup\">%2</a>")
                                    .arg(tr("Cleaning up recordings"), tr("Click to cancel")));
    m_cleanUpLabel->show();
    m_cleanupRecordings->start(announce);
}

void Vantrelo::stopCleanUp(bool force)
{
    if (m_cleanupRecordings)
        m_cleanupRecordings->stop(force);
}

void Vantrelo::slot_cleanUpOldRecordings()
{
    startCleanUp(true);
}

void Vantrelo::lookForDueCleanUp()
{
    if (++m_cleanUpTicks < CleanUpLookTicks)
        return;
    m_cleanUpTicks = 0;
    if (AppSettings::instance().IsCleanUpDue())
        slot_cleanUpOldRecordings();
}

void Vantrelo::slot_cleanUpLinkClicked(const QString &link)
{
    Q_UNUSED(link)
    if (m_cleanUpLabel)
        m_cleanUpLabel->setText(tr("Stopping") + QStringLiteral("..."));
    stopCleanUp(false);
}

void Vantrelo::slot_cleanupRecsFinished(int count, bool announce)
{
    if (announce) {
        const QString text = QStringLiteral("%1 %2").arg(QString::number(count), tr("recordings deleted"));
        // A balloon only where a tray shows the icon; else a box.
        if (isTrayIconShown() && QSystemTrayIcon::supportsMessages())
            m_trayIcon->showMessage(tr("Information"), text, QSystemTrayIcon::Information, 10000);
        else
            QT_EXT::msgInformation(text);
    }
    if (m_cleanUpLabel) {
        m_cleanUpLabel->clear();
        ui->statusBar->removeWidget(m_cleanUpLabel);
    }
}

void Vantrelo::slot_cleanUpRecordingFolder()
{
    showRecordingsCleanUp(this);
}

void Vantrelo::showRecordingsCleanUp(QWidget *parent)
{
    auto *dialog = new RecordingsDlg(parent ? parent : this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

// ---- local caches -------------------------------------------------------------

int Vantrelo::clearLocalCache(bool report)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The station service's stored replies, all but the exclusion rules of
    // stream titles, which are kept whatever their age.
    const QString folder = AppSettings::instance().GetCacheFolder();
    const QString kept = QFileInfo(LumetraAPI::storedCacheName(LumetraAPI::excludeListFileName())).fileName();
    int count = 0;
    const QDir cache(folder);
    const QStringList names = cache.entryList({QStringLiteral("*.vtr")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString &name : names) {
        if (name.compare(kept, Qt::CaseInsensitive) == 0)
            continue;
        if (QFile::remove(cache.filePath(name)))
            ++count;
    }
    // The web layer's disk cache empties itself.
    if (QAbstractNetworkCache *webCache = QT_EXT::networkAccessManager()->cache())
        webCache->clear();
    QGuiApplication::restoreOverrideCursor();
    if (report)
        QT_EXT::msgInformation(tr("%1 files cleared.").arg(count));
    return count;
}

void Vantrelo::slot_clearLocalCache()
{
    clearLocalCache(true);
}

void Vantrelo::slot_clearCache()
{
    clearLocalCache(true);
}

// ---- bookmarks restore ----------------------------------------------------------

void Vantrelo::showBackupDialog()
{
    // The bookmarks' restore mode, from the bookmarks service.
    BackupDlg dialog(this, false, false);
    runDialog(dialog);
}

void Vantrelo::slot_restoreSettingsFile()
{
    restoreSettingsArchive();
}

void Vantrelo::slot_Backup()
{
    BackupDlg dialog(this, true, false);
    runDialog(dialog);
}

void Vantrelo::slot_Restore()
{
    showBackupDialog();
}
