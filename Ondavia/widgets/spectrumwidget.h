#pragma once

#include "widgets/peakmeter.h"
#include "settings/spectrumsettings.h"

#include <QPointer>

#include <memory>

class CSpectrumDisplay;
namespace BASS { class CBass; }

// One spectrum area laid over a host frame: a level-meter label whose level
// display stays off, with the bars of its own display painted over it. Its
// colours come from the host frame; the bars are remade whenever the area
// changes.
class SpectrumWidget : public PeakMeter
{
    Q_OBJECT

public:
    explicit SpectrumWidget(QWidget *parent = nullptr);
    ~SpectrumWidget() override;

    // Takes the record (valid colours only) and remembers its bar colour.
    void setSettings(const SpectrumSettings &settings);
    void setHost(QWidget *host) { m_host = host; }
    // The host's Window colour becomes the background; its WindowText the
    // bar colour when none is set.
    void takeHostColors();
    void saveBarColor();
    void useRecordingColor();
    void restoreBarColor();

    // Remakes the display for an area (nothing without a display).
    virtual void relayout(const QRect &area);
    // One tick: the stream's spectrum drawn.
    virtual void updateSpectrum(BASS::CBass *stream);

    CSpectrumDisplay *display() const { return m_display.get(); }
    const SpectrumSettings &settings() const { return m_settings; }
    QWidget *host() const { return m_host; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<CSpectrumDisplay> m_display;
    SpectrumSettings m_settings;
    QColor m_savedBarColor;
    QPointer<QWidget> m_host;
};
