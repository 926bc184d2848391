// The settings panel of the settings command, what its OK applies to the
// window and its streams, the clickable status text of a service address
// that is not set.
#include "mainwindow/vantrelo.h"

#include "core/appstream.h"
#include "core/streammanager.h"
#include "dialogs/settingspanel.h"
#include "settings/appsettings.h"
#include "settings/serviceaddresses.h"
#include "settings/webservicesettings.h"
#include "ui_vantrelo.h"
#include "widgets/appstatusbar.h"

void Vantrelo::setupSettingsPanel()
{
    connect(ui->actionSettings, &QAction::triggered, this, &Vantrelo::slot_showSettingsPanel);
    connect(ui->statusBar, &AppStatusBar::signal_messageLinkClicked, this, &Vantrelo::slot_showServiceSettings);
}

void Vantrelo::slot_showSettingsPanel()
{
    SettingsPanel panel(this);
    connect(&panel, &SettingsPanel::signal_settingsChanged, this, &Vantrelo::slot_settingsChanged);
    panel.exec();
}

void Vantrelo::slot_showServiceSettings(const QString &key)
{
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
    // New service addresses are in force for the next request.
    applyWebServiceSettings(AppSettings::instance());
    applyRecordingSettings();
    applyMiniPlayerSettings();
    registerHotKeys();
    if (restartNeeded) {
        promptRestart(false, false);
        return;
    }
    showStatusMessage(tr("Settings applied"), 3000);
}
