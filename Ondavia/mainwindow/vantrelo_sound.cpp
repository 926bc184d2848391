// The sound system: the audio engine's start with its retries, the network
// agent and the proxy.
#include "mainwindow/vantrelo.h"
#include "logcategories.h"

#include "dialogs/connectlogdlg.h"

#include "widgets/sounddevicesmodel.h"
#include "widgets/maininfopanel.h"

#include "cbass.h"
#include "messageboxes.h"
#include "settings/appsettings.h"

#include <QDebug>
#include <QLabel>
#include <audio/layerconfig.h>

#include <QNetworkProxy>
#include <QTimer>

namespace {

// The no-sound device is chosen in the settings (device 0) or for the
// whole process.
bool noSoundChosen(int device)
{
    return device == 0 || ondaudio::forcedNoSound();
}

} // namespace

bool Vantrelo::initEngine(int device, QString *errorText)
{
    // The library is started once per process: a window made again in the
    // same process finds it running.
    if (BASS_GetDevice() != DWORD(-1))
        return true;
    bool started = BASS::CBass::InitBass(device, errorText, 30, true, 0);
    // Started by another part of the program already.
    if (!started && errorText && *errorText == BASS::CBass::GetBassErrorText(BASS_ERROR_ALREADY)) {
        errorText->clear();
        started = true;
    }
    // Without a sound server the default device is the no-sound one: that
    // would play in silence and claim to play. Only a chosen no-sound
    // device is used.
    if (started && BASS_GetDevice() == 0 && !noSoundChosen(device)) {
        BASS_Free();
        if (errorText)
            *errorText = BASS::CBass::GetBassErrorText(BASS_ERROR_DRIVER);
        started = false;
    }
    return started;
}

int Vantrelo::chosenSoundDevice()
{
    // Device numbers change as devices come and go: the stored name finds
    // the device first, the stored number only when no device has the name.
    AppSettings &settings = AppSettings::instance();
    const int device = settings.GetSoundDevice();
    if (device < 0)
        return device;
    const SoundDevicesModel devices(device, settings.GetSoundDeviceName());
    const int matched = devices.currentDevice();
    return matched >= 0 ? matched : device;
}

bool Vantrelo::initSoundSystem()
{
    if (m_soundReady)
        return true;
    // Attempts left after the first failure are made by the retry timer; a
    // start in the meantime makes one attempt of its own.
    if (m_soundAttempts >= MaxSoundAttempts)
        return false;
    if (m_nowPlayingPanel)
        m_nowPlayingPanel->showStatus(tr("Initializing Bass..."));
    ++m_soundAttempts;
    QString error;
    if (!initEngine(chosenSoundDevice(), &error)) {
        m_lastSoundError = tr("Failed to initialize sound libraries") + QStringLiteral("\n\n") + error;
        qCWarning(lcWindow).noquote() << m_lastSoundError;
        if (m_logWindow)
            m_logWindow->addLogLine(m_lastSoundError);
        if (m_soundAttempts >= MaxSoundAttempts) {
            QT_EXT::msgCritical(m_lastSoundError);
            clearStatusMessage();
            return false;
        }
        // Never a wait on the GUI thread: the next attempt comes from a timer.
        if (!m_soundRetryTimer) {
            m_soundRetryTimer = new QTimer(this);
            m_soundRetryTimer->setSingleShot(true);
            m_soundRetryTimer->setInterval(1000);
            connect(m_soundRetryTimer, &QTimer::timeout, this, &Vantrelo::retrySoundSystem);
        }
        m_soundRetryTimer->start();
        return false;
    }

    BASS::CBass::SetConfigPtr(BASS_CONFIG_NET_AGENT, QByteArrayLiteral("Ondavia"));
    const QString proxy = AppSettings::instance().GetProxy();
    if (!proxy.isEmpty()) {
        BASS::CBass::SetConfigPtr(BASS_CONFIG_NET_PROXY, proxy.toLatin1());
        QNetworkProxy::setApplicationProxy(proxyFromText(proxy));
    }
    m_soundReady = true;
    if (m_soundRetryTimer)
        m_soundRetryTimer->stop();
    clearStatusMessage();
    return true;
}

bool Vantrelo::isSoundRetryPending() const
{
    return m_soundRetryTimer && m_soundRetryTimer->isActive();
}

void Vantrelo::retrySoundSystem()
{
    initSoundSystem();
}

QNetworkProxy Vantrelo::proxyFromText(const QString &text)
{
    QNetworkProxy proxy(QNetworkProxy::HttpProxy);
    QString address = text;
    // A password may itself hold an "@": the host part follows the last one.
    const int at = text.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString credentials = text.left(at);
        address = text.mid(at + 1);
        const int colon = credentials.indexOf(QLatin1Char(':'));
        proxy.setUser(colon < 0 ? credentials : credentials.left(colon));
        if (colon >= 0)
            proxy.setPassword(credentials.mid(colon + 1));
    }
    const int colon = address.lastIndexOf(QLatin1Char(':'));
    proxy.setHostName(colon < 0 ? address : address.left(colon));
    if (colon >= 0)
        proxy.setPort(quint16(address.mid(colon + 1).toUInt()));
    return proxy;
}
