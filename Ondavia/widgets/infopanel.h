#pragma once

#include "widgets/spectrumpanel.h"

#include <QFrame>
#include <QPoint>

class QWheelEvent;

// The information frame of the now-playing strip and of the mini player:
// reports clicks and wheel turns, and carries a spectrum display of its own
// (empty until SpectrumPanel::attach). Forms that embed it rename it
// "frameInfo". (QWidget and the spectrum panel both have layout() and
// update(): call them qualified.)
class InfoPanel : public QFrame, public SpectrumPanel
{
    Q_OBJECT
public:
    explicit InfoPanel(QWidget *parent = nullptr);

signals:
    void signal_mouseButtonLeft(QPoint globalPos);
    void signal_mouseButtonRight(QPoint globalPos);
    // A turn towards the user (negative delta) is "up"; the receiver decides
    // what that means.
    void signal_mouseWheelUp(QWheelEvent *event);
    void signal_mouseWheelDown(QWheelEvent *event);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
