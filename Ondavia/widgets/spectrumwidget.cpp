/*
 * Holds the settings and colours of one area and hands them to a CSpectrumDisplay, which does the
 * drawing. relayout() rebuilds the image, updateSpectrum() refills it and asks for a repaint, and
 * paintEvent() lays it over the label's own painting. A bar colour changed in between waits in
 * m_settings until the next relayout().
 */
#include "widgets/spectrumwidget.h"

#include "widgets/spectrumdisplay.h"

#include <QPainter>
#include <QResizeEvent>

// m_savedBarColor copies from m_settings, so m_settings must stay declared before it in the class.
SpectrumWidget::SpectrumWidget(QWidget *parent)
    : PeakMeter(parent)
    , m_display(std::make_unique<CSpectrumDisplay>())
    , m_savedBarColor(m_settings.barColor)
{
}

// Defined here because the header only forward-declares CSpectrumDisplay, and unique_ptr needs the
// full type to delete it.
SpectrumWidget::~SpectrumWidget() = default;

void SpectrumWidget::setSettings(const SpectrumSettings &settings)
{
    m_settings.assign(settings);
    setColors(m_settings.backgroundColor, m_settings.barColor, m_settings.barColor);
    m_savedBarColor = m_settings.barColor;
}

void SpectrumWidget::takeHostColors()
{
    if (!m_host)
        return;
    const QPalette palette = m_host->palette();
    m_settings.backgroundColor = palette.color(QPalette::Window);
    // Once filled, the colour is valid and later calls leave it alone, while the background is
    // taken afresh each time.
    if (!m_settings.barColor.isValid())
        m_settings.barColor = palette.color(QPalette::WindowText);
}

void SpectrumWidget::saveBarColor()
{
    m_savedBarColor = m_settings.barColor;
}

void SpectrumWidget::useRecordingColor()
{
    // A second call without restoreBarColor() in between would save the recording colour as the
    // one to return to.
    m_savedBarColor = m_settings.barColor;
    m_settings.barColor = m_settings.recordingColor;
}

void SpectrumWidget::restoreBarColor()
{
    if (m_savedBarColor.isValid())
        m_settings.barColor = m_savedBarColor;
}

void SpectrumWidget::relayout(const QRect &area)
{
    if (!m_display)
        return;
    takeHostColors();
    m_display->create(this, area, m_settings);
    // create() puts the image at the area's corner in parent coordinates, but painting starts at
    // the widget's own corner.
    m_display->setPosition(QPoint(0, 0));
}

void SpectrumWidget::updateSpectrum(BASS::CBass *stream)
{
    if (m_display)
        m_display->draw(this, stream);
}

void SpectrumWidget::paintEvent(QPaintEvent *event)
{
    PeakMeter::paintEvent(event);
    if (!m_display)
        return;
    QPainter painter(this);
    m_display->paint(painter);
}

void SpectrumWidget::resizeEvent(QResizeEvent *event)
{
    PeakMeter::resizeEvent(event);
    relayout(geometry());
}
