// The new-version check and its dialog, the taskbar buttons, the global hot
// keys and the later steps of the deferred start-up.
#include "mainwindow/vantrelo.h"

#include "dialogs/newversiondlg.h"
#include "hotkey.h"
#include "services/httpversion.h"
#include "settings/appsettings.h"
#include "stationservice/stationsapi.h"
#include "widgets/popupinfo.h"
#include "widgets/taskbarwinapp.h"
#include "streams/appstream.h"
#include "ui_vantrelo.h"

#include "../platform/desktop/globalhotkeys.h"

#include <QCursor>
#include <QDialog>
#include <QSystemTrayIcon>
#include <QTimer>

void Vantrelo::createVersionServices()
{
    m_httpVersion = new HttpVersion(this);

    m_taskBar = new TaskBarWinApp(this);
    connect(m_taskBar, &TaskBarWinApp::signal_Play, this, &Vantrelo::slot_TogglePlay);
    connect(m_taskBar, &TaskBarWinApp::signal_Record, this, &Vantrelo::slot_TB_Record);
    connect(m_taskBar, &TaskBarWinApp::signal_VolumeMute, this, &Vantrelo::slot_volumeMute);
    connect(m_taskBar, &TaskBarWinApp::signal_AddToWishList, this, &Vantrelo::slot_addNowPlayingToWishList);
    connect(m_taskBar, &TaskBarWinApp::signal_PurchaseTrack, this, &Vantrelo::slot_PurchaseTrack);
    connect(m_taskBar, &TaskBarWinApp::signal_NextTrack, this, &Vantrelo::slot_NextTrack);

    connect(QT_EXT::Hotkey::dispatcher(), &PlatformDesktop::GlobalHotkeys::activated, this,
            &Vantrelo::slot_hotKeyActivated);
}

// ---- new version ------------------------------------------------------------

void Vantrelo::checkNewVersion(bool manual)
{
    if (m_httpVersion)
        m_httpVersion->check(manual);
}

void Vantrelo::slot_CheckNewVersion()
{
    checkNewVersion(true);
}

QString Vantrelo::newVersionInfo(const QString &version, const QString &notes)
{
    return QStringLiteral("<p>") + tr("Version %1 is available.").arg(version.toHtmlEscaped())
        + QStringLiteral("</p>") + notes;
}

void Vantrelo::slot_newVersion(const QString &version, const QString &notes, bool manual)
{
    AppSettings &settings = AppSettings::instance();
    if (!manual) {
        if (version == settings.GetCheckedVersion())
            return;
        if (hasTrayIcon()) {
            // A click on the notice runs the check the user asked for. The
            // version is the web page's text: shown as text.
            showNotice(tr("New Version Available"), version.toHtmlEscaped(), VersionNoticeKind);
            return;
        }
    }
    NewVersionDlg dialog(this);
    dialog.setInfo(version, newVersionInfo(version, notes));
    runDialog(dialog);
    settings.SetCheckedVersion(version);
}

void Vantrelo::slot_popupWidgetClicked(int number)
{
    if (number == VersionNoticeKind)
        checkNewVersion(true);
}

bool Vantrelo::hasTrayIcon() const
{
    return m_trayIcon && QSystemTrayIcon::isSystemTrayAvailable();
}

int Vantrelo::runDialog(QDialog &dialog)
{
    return m_dialogRunner ? m_dialogRunner(dialog) : dialog.exec();
}

// ---- taskbar ------------------------------------------------------------------

void Vantrelo::updateTaskBar()
{
    if (!m_taskBar)
        return;
    AppStream *stream = currentStream();
    const bool playing = stream && isPlaying(stream);
    const bool recording = playing && isRecording(stream);
    if (playing) {
        m_taskBar->setPlayingOverlay(true);
        if (recording)
            m_taskBar->setRecordingOverlay(true);
        if (m_muted)
            m_taskBar->setMutedOverlay(true);
    } else {
        m_taskBar->setMutedOverlay(m_muted);
    }
    m_taskBar->setPlaying(playing);
    m_taskBar->setRecording(recording);
    m_taskBar->setMuted(m_muted);
    m_taskBar->setNextEnabled(m_streams && m_streams->count() > 1);
}

void Vantrelo::slot_updateTaskBarWinButtons()
{
    updateTaskBar();
}

void Vantrelo::tieTaskBar()
{
    // The desktop makes the window's taskbar entry when the window first
    // shows: the layer ties itself to the window, makes its handle on the
    // entry and gets the buttons. Where no taskbar takes buttons the tie
    // fails and the buttons stay records.
    if (!m_taskBar || m_taskBarTied)
        return;
    m_taskBarTied = true;
    if (m_taskBar->init(winId()))
        m_taskBar->createTaskbarList();
    m_taskBar->addButtons();
    updateTaskBar();
}

// ---- hot keys -------------------------------------------------------------------

void Vantrelo::registerHotKeys()
{
    unregisterHotKeys();
    AppSettings &settings = AppSettings::instance();
    const QList<QPair<int, QString>> keys = {{MenuHotkeyId, settings.GetMenuHotkey()},
                                             {StreamHotkeyId, settings.GetStreamHotkey()}};
    QStringList refused;
    for (const auto &entry : keys) {
        QT_EXT::Hotkey hotkey;
        hotkey.fromString(entry.second);
        if (hotkey.key() == 0)
            continue;
        hotkey.setId(entry.first);
        if (hotkey.registerHotkey(this)) {
            m_hotKeyIds.append(entry.first);
            continue;
        }
        // Taken by another program, or a desktop without key grabs: said.
        refused << tr("The hot key %1 is not available: %2")
                       .arg(hotkey.toString(), QT_EXT::Hotkey::dispatcher()->errorText());
    }
    if (!refused.isEmpty())
        showStatusMessage(refused.join(QStringLiteral(" - ")), 10000);

    // The media keys reach the window whatever window has the focus: a
    // desktop that routes them to its media controls holds them already
    // (they come over D-Bus then), elsewhere the window grabs them. A key
    // another program holds is no error.
    const QList<QPair<int, int>> mediaKeys = {{MediaNextHotkeyId, 0xB0}, {MediaPreviousHotkeyId, 0xB1},
                                              {MediaStopHotkeyId, 0xB2}, {MediaPlayHotkeyId, 0xB3}};
    for (const auto &entry : mediaKeys) {
        QT_EXT::Hotkey hotkey;
        hotkey.setKey(entry.second);
        hotkey.setId(entry.first);
        if (hotkey.registerHotkey(this))
            m_mediaKeyIds.append(entry.first);
    }
}

void Vantrelo::unregisterHotKeys()
{
    for (int id : m_hotKeyIds + m_mediaKeyIds) {
        QT_EXT::Hotkey hotkey;
        hotkey.setId(id);
        hotkey.unregisterHotkey(this);
    }
    m_hotKeyIds.clear();
    m_mediaKeyIds.clear();
}

void Vantrelo::slot_hotKeyActivated(qulonglong window, int id)
{
    // Every id of the hot key table is answered, registered by any means.
    if (window != qulonglong(winId()))
        return;
    runHotKeyAction(id);
}

// ---- the later start-up steps -----------------------------------------------------

void Vantrelo::runDelayed(int ms, std::function<void()> run)
{
    if (m_delayRunner)
        m_delayRunner(ms, std::move(run));
    else
        QTimer::singleShot(ms, this, std::move(run));
}

void Vantrelo::showPendingSearch()
{
    const int mode = m_pendingSearchMode;
    m_pendingSearchMode = -1;
    // The dispatcher still holds that search's stations unless another one
    // has started since; that one then reports for itself.
    if (mode >= 0 && browsePanel() && m_stationsApi && !m_stationsApi->api().isBusy())
        slot_searchFinished(mode);
}
