// Bringing the right appearance forward: the mini player while it is in
// use, else the main window as it was (maximised or normal).
#include "mainwindow/vantrelo.h"

#include "settings/appsettings.h"
#include "widgets/minipanel.h"

#include <QTimer>

QWidget *Vantrelo::miniPlayerWindow() const
{
    return m_miniPanel;
}

bool Vantrelo::restoreMainWindow()
{
    QWidget *mini = miniPlayerWindow();
    // Whatever comes forward now stays: a hide the last minimise asked for
    // is void.
    m_hidePending = false;
    // 1. The mini player in use comes forward in place of the window, unless
    // the user chose from the menu it opened.
    if (mini && !m_trayMenuForMiniPlayer && (mini->isMinimized() || mini->isVisible())) {
        mini->showNormal();
        mini->activateWindow();
        return false;
    }
    // 2. The mini player makes way, its place kept.
    if (mini) {
        AppSettings::instance().SaveWindowGeometry(mini);
        mini->hide();
    }
    // 3. The window as it was.
    if (isMaximized() || windowState().testFlag(Qt::WindowMaximized))
        showMaximized();
    else
        showNormal();
    raise();
    activateWindow();
    // 4. A layout that waited for the window.
    if (m_layoutPending) {
        m_layoutPending = false;
        QTimer::singleShot(500, this, &Vantrelo::slot_resize);
    }
    // 5. The taskbar buttons follow once the window is up.
    QTimer::singleShot(1000, this, &Vantrelo::slot_updateTaskBarWinButtons);
    return true;
}

void Vantrelo::adjustLayout(int dx, int dy)
{
    // The panels are placed from the client area as it is now, so the
    // offsets need no sums of their own: any call lays the window out anew.
    Q_UNUSED(dx)
    Q_UNUSED(dy)
    if (m_busy)
        return;
    layoutPanels();
    if (QWidget *central = centralWidget())
        m_layoutRect = central->geometry();
}
