#include "widgets/spectrumdisplay.h"

#include "cbass.h"

#include <QPainter>
#include <QRect>
#include <QVector>
#include <QWidget>

#include <cmath>
#include <cstring>

void CSpectrumDisplay::release()
{
    m_image = QImage();
}

void CSpectrumDisplay::create(QWidget *widget, const QRect &area, const SpectrumSettings &settings)
{
    Q_UNUSED(widget)
    release();
    m_settings.assign(settings);
    // One row is exactly W bytes: no padding at a row's end.
    m_width = qMax(0, area.width()) / 4 * 4;
    m_height = qMax(0, area.height());
    m_position = area.topLeft();
    if (m_width == 0 || m_height == 0)
        return;
    QImage image(m_width, m_height, QImage::Format_Indexed8);
    if (image.isNull())
        return;
    QVector<QRgb> colors(256, m_settings.backgroundColor.rgb());
    const QRgb bar = m_settings.barColor.rgb();
    for (int i = 1; i <= qMin(m_height, 255); ++i)
        colors[i] = bar;
    image.setColorTable(colors);
    image.fill(0);
    m_image = image;
}

void CSpectrumDisplay::draw(QWidget *widget, BASS::CBass *stream)
{
    m_fft.fill(0.0f);
    if (stream)
        stream->ChannelGetData(m_fft.data(), BASS_DATA_FFT2048);
    if (m_image.isNull())
        return;
    fillBars();
    if (widget)
        widget->repaint(QRect(m_position, QSize(m_width, m_height)));
}

void CSpectrumDisplay::fillBars()
{
    const int w = m_width;
    const int h = m_height;
    // bits() does not copy: the image is not shared outside a paint.
    uchar *const bits = m_image.bits();
    const int stride = m_image.bytesPerLine();
    for (int row = 0; row < h; ++row)
        std::memset(bits + row * stride, 0, size_t(w));

    const int bars = m_settings.bars;
    if (bars < 1)
        return;
    // Bars of two pixels or more keep a one-pixel gap on their right; at one
    // pixel per bar they touch; with more bars than pixels none fit.
    const int barWidth = w / bars;
    const int filled = barWidth >= 2 ? barWidth - 1 : barWidth;
    if (filled <= 0)
        return;
    int b0 = 0;
    for (int x = 0; x < bars; ++x) {
        // Bins spread over the bars on a logarithmic scale; a single bar
        // takes them all.
        const double exponent = bars > 1 ? x * 10.0 / (bars - 1) : 10.0;
        int b1 = int(std::pow(2.0, exponent));
        if (b1 > FftBins - 1)
            b1 = FftBins - 1;
        if (b1 <= b0)
            b1 = qMin(b0 + 1, FftBins - 1);
        float sum = 0.0f;
        for (int bin = b0; bin < b1; ++bin)
            sum += m_fft[size_t(bin)];
        const int count = qMax(0, b1 - b0);
        b0 = qMax(b0, b1);
        const float v = sum / std::log10(float(count + 10));
        const double height = double(std::sqrt(v)) * 1.7 * h - 4;
        int y = 0;
        if (height >= h)
            y = h;
        else if (height > 0)
            y = int(height);
        uchar *const column = bits + (w / bars) * x;
        for (int r = y - 1; r >= 0; --r)
            std::memset(column + (h - 1 - r) * stride, qMin(r + 1, 255), size_t(filled));
    }
}

void CSpectrumDisplay::paint(QPainter &painter) const
{
    if (!m_image.isNull())
        painter.drawImage(m_position, m_image);
}

int CSpectrumDisplay::pixel(int x, int row) const
{
    if (m_image.isNull() || x < 0 || x >= m_width || row < 0 || row >= m_height)
        return -1;
    return m_image.constScanLine(m_height - 1 - row)[x];
}
