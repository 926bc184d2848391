/*
 * Pauses the scrolling text when the mouse moves over it, resumes when it leaves, and reports
 * presses as signals.
 */
#include "tickerlabel.h"

#include "environment.h"

#include <QMouseEvent>

TickerLabel::TickerLabel(QWidget *parent) : QT_EXT::ScrollingLabel(parent)
{
    // Without tracking, moves arrive only while a button is held, and hovering would not pause the
    // text.
    setMouseTracking(true);
}

void TickerLabel::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->globalPos();
    if (event->buttons() == Qt::LeftButton) {
        const bool ctrl = QT_EXT::keyboardModifiers() & Qt::ControlModifier;
        // A text with a link, where "href=" comes after at least "<a ", reports no left press.
        if (!ctrl && text().indexOf(QLatin1String("href=")) < 1)
            emit signal_mouseButtonLeft(this, p);
    } else if (event->button() == Qt::RightButton) {
        emit signal_mouseButtonRight(this, p);
    }
}

void TickerLabel::mouseMoveEvent(QMouseEvent *event)
{
    setPaused(true);
    QT_EXT::ScrollingLabel::mouseMoveEvent(event);
}

void TickerLabel::leaveEvent(QEvent *event)
{
    setPaused(false);
    QT_EXT::ScrollingLabel::leaveEvent(event);
}

void TickerLabel::resizeEvent(QResizeEvent *event)
{
    QT_EXT::ScrollingLabel::resizeEvent(event);
}
