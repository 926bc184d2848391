#pragma once

#include "settings/spectrumsettings.h"

#include <QImage>
#include <QPoint>

#include <array>

class QPainter;
class QRect;
class QWidget;
namespace BASS { class CBass; }

// The bars of one spectrum area: an 8-bit image with a colour table, made on
// layout and refilled on every tick from the stream's FFT without
// allocating. Index 0 is the background, index r + 1 the bar colour of bar
// row r (row 0 at the bottom); rows above 254 keep index 255, which also
// holds the bar colour, so tall areas show whole bars.
class CSpectrumDisplay
{
public:
    CSpectrumDisplay() = default;
    virtual ~CSpectrumDisplay() = default;
    CSpectrumDisplay(const CSpectrumDisplay &) = delete;
    CSpectrumDisplay &operator=(const CSpectrumDisplay &) = delete;

    // Makes the image for an area: its width rounded down to a multiple of
    // 4, its height, and the colour table of the settings.
    virtual void create(QWidget *widget, const QRect &area, const SpectrumSettings &settings);
    // Reads the stream's FFT and fills the bars, then has the widget repaint
    // the image's place. Without an image it only reads.
    virtual void draw(QWidget *widget, BASS::CBass *stream);

    void release();
    void setPosition(const QPoint &position) { m_position = position; }
    // Paints the image at its position (the widget's paint event).
    void paint(QPainter &painter) const;

    QPoint position() const { return m_position; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    const SpectrumSettings &settings() const { return m_settings; }
    const QImage &image() const { return m_image; }
    // The colour index at bar row r (0 at the bottom) and column x.
    int pixel(int x, int row) const;

    // BASS's 2048-sample FFT: 1024 magnitudes.
    static constexpr int FftBins = 1024;

private:
    void fillBars();

    QPoint m_position;
    int m_width = 0;
    int m_height = 0;
    SpectrumSettings m_settings;
    QImage m_image;
    std::array<float, FftBins> m_fft{};
};
