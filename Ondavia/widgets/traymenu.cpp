/*
 * Reports wheel turns as signals: wheelEvent() for the menu and eventFilter() for a watched tray
 * icon both lead to reportWheel().
 */
#include "widgets/traymenu.h"

#include <QWheelEvent>

TrayMenu::TrayMenu(QWidget *parent)
    : QMenu(parent)
{
}

void TrayMenu::watchTrayIcon(QObject *trayIcon)
{
    if (trayIcon)
        trayIcon->installEventFilter(this);
}

void TrayMenu::reportWheel(QWheelEvent *event)
{
    if (event->angleDelta().y() < 0)
        emit signal_mouseWheelUp(event);
    else
        emit signal_mouseWheelDown(event);
    event->accept();
}

void TrayMenu::wheelEvent(QWheelEvent *event)
{
    reportWheel(event);
}

bool TrayMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && watched != this) {
        reportWheel(static_cast<QWheelEvent *>(event));
        // True stops the event here, so the icon does not handle the turn as well.
        return true;
    }
    return QMenu::eventFilter(watched, event);
}
