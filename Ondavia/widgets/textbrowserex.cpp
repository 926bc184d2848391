/*
 * Reports left and right presses as signals with the global mouse position; the base class
 * handlers are not called, so QTextBrowser does nothing with them.
 */
#include "widgets/textbrowserex.h"

#include <QMouseEvent>

void TextBrowserEx::mousePressEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::LeftButton)
        emit signal_mouseButtonLeft(this, event->globalPos());
    else if (event->button() == Qt::RightButton && !(event->buttons() & Qt::LeftButton))
        emit signal_mouseButtonRight(this, event->globalPos());
}

void TextBrowserEx::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
