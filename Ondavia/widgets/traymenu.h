#pragma once

#include <QMenu>

class QWheelEvent;

// The tray icon's menu. A turn of the mouse wheel over it (or over the tray
// icon it watches) is reported as one of two signals and goes no further:
// a turn towards the user (negative delta) is "up", any other turn "down".
class TrayMenu : public QMenu
{
    Q_OBJECT

public:
    explicit TrayMenu(QWidget *parent = nullptr);

    // The desktop hands wheel turns over the tray icon to the icon object
    // (X11 sends them to the icon's window); where it does, they count as
    // turns over this menu.
    void watchTrayIcon(QObject *trayIcon);

    // Reports the turn by the rule above.
    void reportWheel(QWheelEvent *event);

Q_SIGNALS:
    void signal_mouseWheelUp(QWheelEvent *event);
    void signal_mouseWheelDown(QWheelEvent *event);

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
