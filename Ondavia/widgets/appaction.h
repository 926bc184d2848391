#pragma once

#include <QAction>

class QMenu;
class QWheelEvent;

// An action that reports the mouse wheel turned over whatever shows it: a
// turn towards the user (negative delta) is "up", any other turn "down".
// A container hands its wheel events on through wheelEvent(); a widget
// given to handWheelFrom() does so by itself.
class AppAction : public QAction
{
    Q_OBJECT

public:
    explicit AppAction(QObject *parent = nullptr);
    AppAction(const QString &text, QObject *parent);

    void wheelEvent(QWheelEvent *event);
    // Wheel turns over the widget (a button showing the action) come here
    // and go no further.
    void handWheelFrom(QWidget *widget);
    // The same for the action's own entry in a menu: a turn over any other
    // entry is the menu's.
    void handWheelInMenu(QMenu *menu);

Q_SIGNALS:
    void signal_mouseWheelUp(QWheelEvent *event);
    void signal_mouseWheelDown(QWheelEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
