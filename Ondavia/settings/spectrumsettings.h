#pragma once

#include <QColor>

// The settings of one spectrum display. Copying takes a colour only when it is
// valid in the source, every other field always.
class SpectrumSettings
{
public:
    SpectrumSettings() = default;
    SpectrumSettings(const SpectrumSettings &other) { assign(other); }
    SpectrumSettings &operator=(const SpectrumSettings &other)
    {
        assign(other);
        return *this;
    }

    void assign(const SpectrumSettings &other)
    {
        if (other.backgroundColor.isValid())
            backgroundColor = other.backgroundColor;
        if (other.barColor.isValid())
            barColor = other.barColor;
        if (other.recordingColor.isValid())
            recordingColor = other.recordingColor;
        width = other.width;
        height = other.height;
        bars = other.bars;
        flag = other.flag;
        useRecordingColor = other.useRecordingColor;
    }

    QColor backgroundColor;               // never stored
    QColor barColor = QColor(85, 170, 255);
    QColor recordingColor = QColor(255, 0, 0);
    int width = 25;                       // percent of the host's width
    int height = 38;                      // percent of the host's height
    int bars = 32;
    bool flag = false;                    // never stored
    bool useRecordingColor = true;
};
