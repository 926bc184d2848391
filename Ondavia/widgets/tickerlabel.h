#pragma once

#include "scrollinglabel.h"

#include <QPoint>

// The scrolling now-playing text: it stands still while the mouse is over
// it and reports clicks.
class TickerLabel : public QT_EXT::ScrollingLabel
{
    Q_OBJECT
public:
    explicit TickerLabel(QWidget *parent = nullptr);

signals:
    void signal_mouseButtonLeft(QWidget *widget, QPoint pos);
    void signal_mouseButtonRight(QWidget *widget, QPoint pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
