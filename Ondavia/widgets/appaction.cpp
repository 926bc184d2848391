/*
 * Turns wheel events over widgets and menus into two signals of an action. The action installs
 * itself as event filter, and eventFilter() passes matching events to wheelEvent(), which emits
 * and accepts.
 */
#include "widgets/appaction.h"

#include <QMenu>
#include <QWheelEvent>
#include <QWidget>

AppAction::AppAction(QObject *parent)
    : QAction(parent)
{
}

AppAction::AppAction(const QString &text, QObject *parent)
    : QAction(text, parent)
{
}

void AppAction::wheelEvent(QWheelEvent *event)
{
    if (!event)
        return;
    // A delta of -120 emits the "up" signal; 120 or 0 emits "down".
    if (event->angleDelta().y() < 0)
        emit signal_mouseWheelUp(event);
    else
        emit signal_mouseWheelDown(event);
    event->accept();
}

void AppAction::handWheelFrom(QWidget *widget)
{
    if (widget)
        widget->installEventFilter(this);
}

void AppAction::handWheelInMenu(QMenu *menu)
{
    if (menu)
        menu->installEventFilter(this);
}

bool AppAction::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // In a menu only the turns over this action's entry.
        if (auto *menu = qobject_cast<QMenu *>(watched)) {
            // Returning the base result leaves the event to the menu, while true stops it there.
            if (menu->actionAt(wheel->position().toPoint()) != this)
                return QAction::eventFilter(watched, event);
        }
        wheelEvent(wheel);
        return true;
    }
    return QAction::eventFilter(watched, event);
}
