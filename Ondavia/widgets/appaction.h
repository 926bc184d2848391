#pragma once

#include <QAction>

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

Q_SIGNALS:
    void signal_mouseWheelUp(QWheelEvent *event);
    void signal_mouseWheelDown(QWheelEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
