/*
 * Turns presses and wheel turns on the frame into signals and works out where the two spectrum
 * displays sit. computeAreas passes the frame's own geometry to the static spectrumAreas, and a
 * resize runs the base handler before SpectrumPanel::layout().
 */
#include "widgets/frametrackpanel.h"
#include "widgets/spectrumwidget.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace {
constexpr int kAreaHeight = 22;
constexpr int kAreaWidth = 90;
constexpr int kLeftAreaX = 200;
constexpr int kRightAreaFromEnd = 64;
}

FrameTrackPanel::FrameTrackPanel(QWidget *parent)
    : QFrame(parent)
{
}

void FrameTrackPanel::spectrumAreas(const QRect &geometry, QRect &left, QRect &right)
{
    // Inclusive edges: each area is 91 by 23 pixels; the right one reaches
    // past the frame's right end.
    const int top = geometry.bottom() - kAreaHeight;
    // For a geometry at 0,0 of 800 by 60, bottom() is 59 and top is 37: the left area spans x 200
    // to 290 and the right one x 736 to 826, both y 37 to 59.
    left = QRect(QPoint(kLeftAreaX, top), QPoint(kLeftAreaX + kAreaWidth, top + kAreaHeight));
    const int rightLeft = geometry.width() - kRightAreaFromEnd;
    right = QRect(QPoint(rightLeft, top), QPoint(rightLeft + kAreaWidth, top + kAreaHeight));
}

void FrameTrackPanel::computeAreas(QRect &left, QRect &right)
{
    spectrumAreas(geometry(), left, right);
}

void FrameTrackPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit signal_mouseButtonLeft(event->globalPos());
    else if (event->button() == Qt::RightButton)
        emit signal_mouseButtonRight(event->globalPos());
}

void FrameTrackPanel::wheelEvent(QWheelEvent *event)
{
    if (event->angleDelta().y() < 0)
        emit signal_mouseWheelUp(event);
    else
        emit signal_mouseWheelDown(event);
}

void FrameTrackPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The spectrum areas follow the frame.
    SpectrumPanel::layout();
}
