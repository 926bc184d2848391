// The backup of the user's data from the window: the Tools menu's "Backup
// settings file" and the deferred start-up run the online step and then the
// copy in the backup folder; the menu's run shows what really happened.
#include "mainwindow/vantrelo.h"

#include "presets/uploadfile.h"
#include "ui_vantrelo.h"

#include "messageboxes.h"

#include <QAction>
#include <QStringList>

bool Vantrelo::backupSettingsFile(bool report)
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
