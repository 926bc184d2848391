#include "widgets/appaction.h"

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

bool AppAction::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    }
    return QAction::eventFilter(watched, event);
}
