/*
 * Hides the box on the closing keys and when it loses the focus. m_menu is a one-time exception:
 * either context menu handler sets it, and the next focus loss clears it instead of hiding the
 * box.
 */
#include "widgets/lineeditlabel.h"

#include <QKeyEvent>

LineEditLabel::LineEditLabel(QWidget *parent)
    : QT_EXT::LineEditFilter(parent)
{
    connect(lineEdit(), &QT_EXT::LineEditEx::signal_contextMenuEvent, this, &LineEditLabel::slot_contextMenuEvent);
}

void LineEditLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Down:
    case Qt::Key_Up:
        hide();
        // Sent for the closing keys; hiding on focus loss does not send it.
        emit signal_Hidden();
        break;
    default:
        break;
    }
    // Return still reports the text and Escape still clears it.
    QT_EXT::LineEditFilter::keyPressEvent(event);
}

void LineEditLabel::slot_contextMenuEvent(QContextMenuEvent *)
{
    m_menu = true;
}

void LineEditLabel::contextMenuEvent(QContextMenuEvent *event)
{
    m_menu = true;
    QWidget::contextMenuEvent(event);
}

void LineEditLabel::focusOutEvent(QFocusEvent *event)
{
    if (m_menu)
        m_menu = false;
    else
        hide();
    QT_EXT::LineEditFilter::focusOutEvent(event);
}
