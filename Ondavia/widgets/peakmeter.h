#pragma once

#include <QColor>
#include <QLabel>

// A label that can draw itself as a level bar: the level in percent as a bar
// with a two-colour gradient over a background, upwards when the meter is
// taller than wide, else to the right. With the level display off it paints
// as an ordinary label.
class PeakMeter : public QLabel
{
    Q_OBJECT

public:
    explicit PeakMeter(QWidget *parent = nullptr);

    // Stores both and repaints at once, unless the bar covers the same
    // pixels as before.
    void setLevel(int level, bool levelDisplay);
    // Level 0 with the display off: the meter shows as an empty label.
    void reset();
    // Stored for the next paint; no repaint.
    void setColors(const QColor &background, const QColor &barTop, const QColor &barBottom);
    // Each non-empty name replaces its colour; an empty one keeps it.
    void setColorNames(const QString &background, const QString &barTop, const QString &barBottom);
    // A strip in the background colour beside (or below) the bar.
    void setSeparatorWidth(int pixels) { m_separatorWidth = pixels; }

    int separatorWidth() const { return m_separatorWidth; }
    int level() const { return m_level; }
    bool isLevelShown() const { return m_levelDisplay; }
    QColor backgroundColor() const { return m_background; }
    QColor barTopColor() const { return m_barTop; }
    QColor barBottomColor() const { return m_barBottom; }

    // A meter never shows more than this.
    static constexpr int MaxShownLevel = 98;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The bar's length in pixels for a level, along the meter's direction.
    int barLength(int level) const;

    int m_separatorWidth = 0;
    int m_level = 0;
    bool m_levelDisplay = false;
    QColor m_background;
    QColor m_barTop;
    QColor m_barBottom;
};
