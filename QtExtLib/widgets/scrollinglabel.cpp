/*
 * Paints one line of text and moves it with a timer when it is wider than the label. New text, a
 * resize, a font change and showing the label lead to measure(), which takes the text width and
 * decides whether the timer runs. Each tick advances m_offset, and paintEvent() shifts the drawing
 * by it.
 */
#include "scrollinglabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTimerEvent>

namespace QT_EXT {

ScrollingLabel::ScrollingLabel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
}

void ScrollingLabel::setText(const QString &text)
{
    // The same text again keeps its place in the motion.
    if (text == m_text)
        return;
    m_text = text;
    // A label nobody can see is measured when it shows.
    if (!isVisible()) {
        stopTimer();
        m_textRect = QRect();
        return;
    }
    measure();
    repaint();
}

void ScrollingLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize ScrollingLabel::sizeHint() const
{
    // The width of 0 asks the layout for no room for the text, so a long text scrolls and does not
    // widen the window.
    return QSize(0, fontMetrics().height());
}

void ScrollingLabel::stopTimer()
{
    // An id of -1 means no timer, so a repeated call does nothing. Stopping also returns the text
    // to its start.
    if (m_timerId != -1) {
        killTimer(m_timerId);
        m_timerId = -1;
        m_offset = 0;
    }
}

void ScrollingLabel::measure()
{
    m_textRect = fontMetrics().boundingRect(m_text);
    // The old timer goes first, or two would run at once. A resize therefore restarts the motion
    // from offset 0.
    stopTimer();
    // A label nobody can see does not move; showing it measures again.
    if (width() < m_textRect.width() && isVisible())
        m_timerId = startTimer(tickMs);
}

void ScrollingLabel::tick()
{
    // The timer keeps running while paused and the offset is kept, so the motion resumes where it
    // stood.
    if (m_paused)
        return;
    // For a text 200 pixels wide the offset runs from 0 to 209. At 209 the second copy stands at x
    // = 1, so going back to 0 shows no jump.
    m_offset = (m_offset + 1) % (m_textRect.width() + gap);
    update();
}

void ScrollingLabel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        tick();
    else
        QWidget::timerEvent(event);
}

void ScrollingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QRect area = rect();
    const int textWidth = m_textRect.width();
    if (width() < textWidth) {
        const Qt::Alignment flags = Qt::AlignLeft | Qt::AlignVCenter;
        painter.translate(-m_offset, 0);
        painter.drawText(area.adjusted(0, 0, m_offset, 0), flags, m_text);
        painter.translate(textWidth + gap, 0);
        // Both rectangles are corrected for the shift so that they end at the label's right edge.
        // With a label of 100, a text of 200 and an offset of 150, the second copy starts at 60
        // and gets 100 + 150 - 210 = 40 pixels.
        painter.drawText(area.adjusted(0, 0, m_offset - textWidth - gap, 0), flags, m_text);
    } else {
        painter.drawText(area, int(m_alignment), m_text);
    }
}

void ScrollingLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    measure();
}

void ScrollingLabel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    stopTimer();
}

void ScrollingLabel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again: a text wider than the label moves again.
    measure();
}

void ScrollingLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        measure();
}

} // namespace QT_EXT
