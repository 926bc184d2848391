// The backup of the user's data from the window: the Tools menu's "Backup
// settings file" and the deferred start-up run the online step and then the
// copy in the backup folder; the menu's run shows what really happened.
// "Restore settings file" puts such an archive back in place.
#include "mainwindow/vantrelo.h"

#include "presets/uploadfile.h"
#include "ui_vantrelo.h"

#include "desktophelpers.h"
#include "messageboxes.h"
#include "settings/appsettings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

UploadFile *Vantrelo::ensureBackupWorker()
{
    if (!m_backupWorker) {
        m_backupWorker = new UploadFile(this);
        // The upload's progress ("Uploading 42%", "Waiting for reply...") on the status bar.
        connect(m_backupWorker, &UploadFile::signal_Progress, this,
                [this](const QString &text) { showStatusMessage(text, 0); });
        connect(m_backupWorker, &UploadFile::signal_Finished, this, [this](const QString &) {
            const UploadFile::Outcome outcome = m_backupWorker->uploadOutcome();
            if (outcome.state == UploadFile::Outcome::Failed)
                showStatusMessage(tr("The online backup failed: %1").arg(outcome.text), 10000);
            else
                showStatusMessage(tr("Online backup finished"), 5000);
        });
    }
    return m_backupWorker;
}

bool Vantrelo::backupSettingsFile(bool report)
{
    ensureBackupWorker();
    // A run the user asked for may ask for the password and waits for the
    // server's answer; the automatic one sends only for a signed-in user.
    m_backupWorker->autoUpload(report);
    m_backupWorker->backupToFolder(false);
    if (!report)
        return true;

    const UploadFile::Outcome online = m_backupWorker->uploadOutcome();
    const UploadFile::Outcome folder = m_backupWorker->folderOutcome();
    QStringList failures;
    QStringList done;
    if (online.state == UploadFile::Outcome::Failed)
        failures << tr("The online backup failed: %1").arg(online.text);
    else if (online.state == UploadFile::Outcome::Done || online.state == UploadFile::Outcome::Pending)
        done << tr("The archive was sent to the station service.");
    if (folder.state == UploadFile::Outcome::Failed)
        failures << tr("The backup to the folder failed: %1").arg(folder.text);
    else if (folder.state == UploadFile::Outcome::Done)
        done << tr("Saved to %1").arg(folder.text);

    if (!failures.isEmpty())
        QT_EXT::msgWarning(failures.join(QLatin1Char('\n')), done.join(QLatin1Char('\n')));
    else if (!done.isEmpty())
        QT_EXT::msgInformation(tr("Settings file backed up."), done.join(QLatin1Char('\n')));
    else
        QT_EXT::msgInformation(tr("No backup is set up"));
    return false;
}

void Vantrelo::slot_backupSettingsFile()
{
    backupSettingsFile(true);
}

bool Vantrelo::restoreSettingsArchive()
{
    // The archive the backup made in the backup folder is offered first.
    const QString folder = AppSettings::instance().GetBackupFolder();
    const QString made = QDir(folder).filePath(UploadFile::archiveName(false));
    const QString path = QT_EXT::getOpenFileName(this, tr("Restore settings file"),
                                                 QFileInfo::exists(made) ? made : folder,
                                                 tr("Backups") + QStringLiteral(" (*.zip)"));
    if (path.isEmpty())
        return false;
    if (QT_EXT::msgQuestionYesNo(tr("Replace your settings, favourites and history with those of %1?")
                                     .arg(QDir::toNativeSeparators(path)))
        != QT_EXT::MsgYes)
        return false;

    UploadFile *worker = ensureBackupWorker();
    const int entries = worker->restore(path, true);
    if (entries == 0) {
        QString reason = worker->errorText().trimmed();
        if (reason.isEmpty())
            reason = tr("It is not a backup archive or cannot be read.");
        QT_EXT::msgWarning(tr("Nothing was restored from %1").arg(QDir::toNativeSeparators(path)), reason);
        return false;
    }
    const QString failures = worker->errorText().trimmed();
    if (!failures.isEmpty())
        QT_EXT::msgWarning(tr("Parts of %1 were not restored").arg(QDir::toNativeSeparators(path)), failures);
    showStatusMessage(tr("Settings restored from %1").arg(QDir::toNativeSeparators(path)), 0);
    // The databases are read again at the next start.
    if (QT_EXT::msgQuestionYesNo(tr("The program starts again to use the restored files. Restart now?"))
        == QT_EXT::MsgYes)
        promptRestart(true, false);
    return true;
}
