#pragma once

#include "settings/spectrumsettings.h"
#include "widgets/spectrumwidget.h"

#include <QPointer>
#include <QRect>

class QWidget;
namespace BASS { class CBass; }

// The two spectrum areas of a host frame, in its bottom-left and
// bottom-right corners. A second base of the host (not a QObject); the
// widgets are children of the given parent and lie over the host.
//
// layout() and update() share their names with QWidget's: a host calls
// them as SpectrumPanel::layout() and SpectrumPanel::update(stream).
class SpectrumPanel
{
public:
    SpectrumPanel() = default;
    virtual ~SpectrumPanel() = default;
    SpectrumPanel(const SpectrumPanel &) = delete;
    SpectrumPanel &operator=(const SpectrumPanel &) = delete;

    // Creates the two widgets once, and gives both the host.
    void attach(QWidget *host, QWidget *parent);
    void applySettings(const SpectrumSettings &settings, bool roundedBottom);

    // Both areas computed and their displays remade.
    virtual void layout();
    // One tick: both areas drawn from the stream.
    virtual void update(BASS::CBass *stream);
    // The areas in the coordinates of the host's parent.
    virtual void computeAreas(QRect &left, QRect &right);

    void saveBarColor();
    void useRecordingColor();
    void restoreBarColor();
    void showSpectrum();
    void hideSpectrum();

    SpectrumWidget *leftSpectrum() const { return m_left; }
    SpectrumWidget *rightSpectrum() const { return m_right; }

protected:
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_host;
    QPointer<SpectrumWidget> m_left;
    QPointer<SpectrumWidget> m_right;
    bool m_roundedBottom = false;
};
