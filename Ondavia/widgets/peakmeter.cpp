#include "widgets/peakmeter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPaintEvent>

PeakMeter::PeakMeter(QWidget *parent)
    : QLabel(parent)
    , m_background(palette().color(QPalette::Window))
    , m_barTop(palette().color(QPalette::WindowText))
    , m_barBottom(palette().color(QPalette::BrightText))
{
}

void PeakMeter::setLevel(int level, bool levelDisplay)
{
    if (level == m_level && levelDisplay == m_levelDisplay)
        return; // the same bar: nothing to paint again
    // A new level whose bar covers the same pixels paints nothing new.
    const bool sameBar = levelDisplay && m_levelDisplay && barLength(level) == barLength(m_level);
    m_level = level;
    m_levelDisplay = levelDisplay;
    // The level bar covers the whole meter: nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent, levelDisplay);
    if (sameBar)
        return;
    // Painted with the next paint of the window, both meters of a tick in
    // one go.
    update();
}

int PeakMeter::barLength(int level) const
{
    // Upwards when taller than wide, else to the right.
    const QRect r = rect();
    const int shown = qBound(0, level, MaxShownLevel);
    return int((r.height() > r.width() ? r.height() : r.width()) * shown / 100.0);
}

void PeakMeter::reset()
{
    setLevel(0, false);
}

void PeakMeter::setColors(const QColor &background, const QColor &barTop, const QColor &barBottom)
{
    m_background = background;
    m_barTop = barTop;
    m_barBottom = barBottom;
}

void PeakMeter::setColorNames(const QString &background, const QString &barTop, const QString &barBottom)
{
    if (!background.isEmpty())
        m_background.setNamedColor(background);
    if (!barTop.isEmpty())
        m_barTop.setNamedColor(barTop);
    if (!barBottom.isEmpty())
        m_barBottom.setNamedColor(barBottom);
}

void PeakMeter::paintEvent(QPaintEvent *event)
{
    if (!m_levelDisplay) {
        QLabel::paintEvent(event);
        return;
    }
    // The bar is worked out on the whole meter, also when only a part of it
    // is exposed; the painter clips to that part.
    const QRect r = rect();
    const int fill = barLength(m_level);
    const int separator = qMax(0, m_separatorWidth);
    QPainter painter(this);
    QRect bar;
    if (r.height() > r.width()) {
        bar = QRect(r.left(), r.top() + r.height() - fill, r.width() - separator, fill);
        painter.fillRect(QRect(r.left(), r.top(), r.width(), r.height() - fill), m_background);
        if (separator)
            painter.fillRect(QRect(r.left() + r.width() - separator, r.top(), separator, r.height()), m_background);
    } else {
        bar = QRect(r.left(), r.top(), fill, r.height() - separator);
        painter.fillRect(QRect(r.left() + fill, r.top(), r.width() - fill, r.height()), m_background);
        if (separator)
            painter.fillRect(QRect(r.left(), r.top() + r.height() - separator, r.width(), separator), m_background);
    }
    if (bar.width() <= 0 || bar.height() <= 0)
        return;
    // The gradient spans the bar, so a low level still shows both colours.
    QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
    gradient.setColorAt(0, m_barTop);
    gradient.setColorAt(1, m_barBottom);
    painter.fillRect(bar, gradient);
}
