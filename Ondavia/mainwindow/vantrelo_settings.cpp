// The settings panel of the settings command, what its OK applies to the
// window and its streams, and the clean-up of old recordings it can start.
#include "mainwindow/vantrelo.h"

#include "core/appstream.h"
#include "core/streammanager.h"
#include "dialogs/settingspanel.h"
#include "settings/appsettings.h"
#include "ui_vantrelo.h"

void Vantrelo::setupSettingsPanel()
{
    connect(ui->actionSettings, &QAction::triggered, this, &Vantrelo::slot_showSettingsPanel);
}

void Vantrelo::slot_showSettingsPanel()
{
    SettingsPanel panel(this);
    connect(&panel, &SettingsPanel::signal_settingsChanged, this, &Vantrelo::slot_settingsChanged);
    panel.exec();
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
    applyRecordingSettings();
    if (restartNeeded) {
        promptRestart(false, false);
        return;
    }
    showStatusMessage(tr("Settings applied"), 3000);
}

bool Vantrelo::isCleanUpRunning() const
{
    // No worker yet: nothing can be running.
    return false;
}

void Vantrelo::startCleanUp(bool userAsked)
{
    Q_UNUSED(userAsked)
    if (AppSettings::instance().GetCleanUpOldRecordingsDays() == 0)
        return;
    if (isCleanUpRunning()) {
        stopCleanUp(true);
        return;
    }
    // The worker that deletes old recordings comes with the recordings
    // clean-up; until then nothing starts (and no date is stored as if a
    // run had taken place).
    if (!m_cleanupRecordings)
        return;
}

void Vantrelo::stopCleanUp(bool force)
{
    Q_UNUSED(force)
    if (!m_cleanupRecordings)
        return;
}
