#include "widgets/infopanel.h"

#include <QMouseEvent>
#include <QWheelEvent>

InfoPanel::InfoPanel(QWidget *parent)
    : QFrame(parent, Qt::WindowFlags())
{
    setObjectName(QStringLiteral("InfoPanel"));
}

void InfoPanel::mousePressEvent(QMouseEvent *event)
{
    // The frame's own press handling is not wanted: the press goes to the
    // receivers of the signals only.
    if (event->button() == Qt::LeftButton)
        emit signal_mouseButtonLeft(event->globalPos());
    else if (event->button() == Qt::RightButton)
        emit signal_mouseButtonRight(event->globalPos());
}

void InfoPanel::wheelEvent(QWheelEvent *event)
{
    if (event->angleDelta().y() < 0)
        emit signal_mouseWheelUp(event);
    else
        emit signal_mouseWheelDown(event);
}

void InfoPanel::moveEvent(QMoveEvent *)
{
}

void InfoPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The spectrum areas follow the frame.
    SpectrumPanel::layout();
}
