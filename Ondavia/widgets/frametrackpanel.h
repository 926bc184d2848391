#pragma once

#include "widgets/spectrumpanel.h"

#include <QFrame>
#include <QPoint>
#include <QRect>

class QWheelEvent;

// The frame of the now-playing strip: reports clicks and wheel turns, and
// gives the two spectrum displays their fixed places. (QWidget and the
// spectrum panel both have layout() and update(): call them qualified.)
class FrameTrackPanel : public QFrame, public SpectrumPanel
{
    Q_OBJECT
public:
    explicit FrameTrackPanel(QWidget *parent = nullptr);

    // The two spectrum areas for this frame's geometry.
    void computeAreas(QRect &left, QRect &right) override;
    // The same for any geometry (in the parent's coordinates).
    static void spectrumAreas(const QRect &geometry, QRect &left, QRect &right);

signals:
    void signal_mouseButtonLeft(QPoint globalPos);
    void signal_mouseButtonRight(QPoint globalPos);
    void signal_mouseWheelUp(QWheelEvent *event);
    void signal_mouseWheelDown(QWheelEvent *event);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
