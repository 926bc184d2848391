// The sleep timer and what happens after playback: the countdown of the
// after-playback action, its dialog, the status-bar button that cancels it,
// and the action itself (stop playing, shut down, sleep, hibernate, exit).
#include "mainwindow/vantrelo.h"

#include "streams/appstream.h"
#include "dialogs/shutdowndlg.h"
#include "services/systemshutdown.h"

#include "messageboxes.h"

#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

void Vantrelo::setupSleepTimer()
{
    if (m_shutdown)
        return;
    m_shutdown = new SystemShutdown(this);
}

QPushButton *Vantrelo::sleepTimerButton() const
{
    return m_sleepTimerButton;
}

void Vantrelo::slot_menuSleeperAction()
{
    if (!m_shutdown)
        return;
    ShutdownDlg dialog(this);
    dialog.setAction(m_shutdown->action());
    dialog.setDelaySeconds(m_shutdown->limit());
    if (runSleepTimerDialog(dialog) != QDialog::Accepted) {
        updateSleepTimerButton();
        return;
    }
    m_shutdown->setAction(dialog.action());
    m_shutdown->start(dialog.delaySeconds());
    updateSleepTimerButton();
}

int Vantrelo::runSleepTimerDialog(ShutdownDlg &dialog)
{
    return dialog.exec();
}

void Vantrelo::slot_shutdownClicked()
{
    if (!m_shutdown)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("sleepTimerMenu"));
    QAction *cancel = menu.addAction(tr("Cancel"));
    if (runSleepTimerMenu(menu, QCursor::pos()) != cancel)
        return;
    // The action stays as chosen; only the countdown ends.
    m_shutdown->start(0);
    updateSleepTimerButton();
}

QAction *Vantrelo::runSleepTimerMenu(QMenu &menu, const QPoint &globalPos)
{
    return menu.exec(globalPos);
}

void Vantrelo::slot_shutdownStarted()
{
    if (!m_shutdown)
        return;
    m_shutdown->start(0);
    updateSleepTimerButton();
    stopAll(false, false);
    // A stream that would not stop keeps the computer as it is (the stopped
    // ones stay the current object, closed).
    if (AppStream *current = currentStream(); current && (current->isOpen() || current->isBusy()))
        return;
    bool done = true;
    switch (m_shutdown->action()) {
    case SystemShutdown::Shutdown:
        done = m_shutdown->shutdown(QString(), false, false, 30);
        break;
    case SystemShutdown::Sleep:
        done = m_shutdown->sleep();
        break;
    case SystemShutdown::Hibernate:
        done = m_shutdown->hibernate();
        break;
    case SystemShutdown::ExitProgram:
        if (confirmStop(true, tr("The system will now shutdown. Are you sure you wish to continue?"), 30))
            QTimer::singleShot(1000, this, &Vantrelo::slot_Quit);
        break;
    default:
        break;
    }
    if (!done)
        reportPowerActionFailure();
}

void Vantrelo::reportPowerActionFailure()
{
    const QString what = SystemShutdown::actionMenuText(m_shutdown->action());
    const QString reason = m_shutdown->lastError();
    logConnection(QStringLiteral("%1: %2 - %3").arg(tr("Power action failed"), what, reason));
    QT_EXT::msgWarning(tr("The computer could not be put into the chosen state (%1).").arg(what),
                       QStringLiteral("<p>%1</p>").arg(reason.toHtmlEscaped()), this);
}

void Vantrelo::slot_minimizeToTray()
{
    if (isVisible()) {
        // Without an icon in a notification area a hidden window, which
        // plays and records on, has no way back: it goes to the task bar.
        if (isTrayIconShown())
            hide();
        else
            showMinimized();
        return;
    }
    restoreMainWindow();
}

void Vantrelo::armAfterPlaybackAction(int action)
{
    if (!m_shutdown)
        return;
    m_shutdown->setAction(action);
    m_shutdown->start(AfterScheduleDelaySeconds);
    updateSleepTimerButton();
}
