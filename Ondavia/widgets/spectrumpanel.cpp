/*
 * Places two spectrum widgets over the bottom corners of a host frame and passes settings, colours
 * and ticks on to them. attach() comes first, since the other methods pass over a widget that is
 * null. New settings and bar colour changes end in layout(), which computes both areas and has the
 * widgets rebuild their displays; update() draws into what was built there. The widgets are held
 * by QPointer, so one deleted along with its parent reads as null.
 */
#include "widgets/spectrumpanel.h"

#include "widgets/spectrumdisplay.h"
#include "widgets/spectrumwidget.h"

#include <QWidget>

void SpectrumPanel::attach(QWidget *host, QWidget *parent)
{
    m_host = host;
    m_parent = parent;
    // A later call changes only the host: widgets that still exist keep the parent they were made
    // with.
    if (!m_left)
        m_left = new SpectrumWidget(parent);
    if (!m_right)
        m_right = new SpectrumWidget(parent);
    m_left->setHost(host);
    m_right->setHost(host);
}

void SpectrumPanel::applySettings(const SpectrumSettings &settings, bool roundedBottom)
{
    for (SpectrumWidget *widget : {m_left.data(), m_right.data()}) {
        if (widget)
            widget->setSettings(settings);
    }
    // Must be set before layout(), as computeAreas() reads it for the bottom margin.
    m_roundedBottom = roundedBottom;
    layout();
}

void SpectrumPanel::layout()
{
    if (!m_left && !m_right)
        return;
    QRect left;
    QRect right;
    computeAreas(left, right);
    const QRect areas[] = {left, right};
    SpectrumWidget *widgets[] = {m_left.data(), m_right.data()};
    for (int i = 0; i < 2; ++i) {
        if (!widgets[i] || !widgets[i]->display())
            continue;
        widgets[i]->setGeometry(areas[i]);
        // setGeometry alone is not enough: with the size unchanged no resize event comes, and new
        // colours would not reach the display.
        widgets[i]->relayout(areas[i]);
    }
}

void SpectrumPanel::update(BASS::CBass *stream)
{
    if (m_left)
        m_left->updateSpectrum(stream);
    if (m_right)
        m_right->updateSpectrum(stream);
}

void SpectrumPanel::computeAreas(QRect &left, QRect &right)
{
    const SpectrumWidget *widget = m_left ? m_left.data() : m_right.data();
    // The areas stay as passed in; from layout() they are null rectangles, for which no image is
    // made.
    if (!m_host || !widget)
        return;
    const SpectrumSettings &settings = widget->settings();
    const QRect g = m_host->geometry();
    const int gw = g.width();
    const int gh = g.height();
    int h = gh * settings.height / 100;
    int w = gw * settings.width / 100;

    int side = 3;
    int bottom = 3;
    if (m_host->styleSheet().indexOf(QLatin1String("border-radius")) > 0) {
        side = 6;
        bottom = m_roundedBottom ? 4 : 2;
    }
    h = qMin(h, gh);
    w = qMin(w, gw / 2 - 4);

    // Both corners belong to a QRect. For a 200 x 50 host with width 30 %, height 40 % and margins
    // of 3, w is 60 and h is 20: the left area spans x 3 to 63, 61 pixels, and the right one 137
    // to 197.
    left = QRect(QPoint(side, gh - h), QPoint(side + w, gh - bottom));
    right = QRect(QPoint(gw - side - w, gh - h), QPoint(gw - side, gh - bottom));
    // Whole bars only: the left area gives up its remainder on the right,
    // the right area on the left.
    const int bars = settings.bars;
    // With 20 bars those 61 pixels are cut to 60, giving x 3 to 62 and 138 to 197. With more bars
    // than pixels the cut is 0 and no image is made.
    if (bars > 0) {
        const int width = left.width();
        const int cut = width > 0 ? width - width % bars : width;
        left.setWidth(cut);
        right.setLeft(right.right() - cut + 1);
    }
    // Up to here the areas count from the host's own corner; its geometry is relative to its
    // parent.
    left.translate(g.topLeft());
    right.translate(g.topLeft());
}

void SpectrumPanel::saveBarColor()
{
    for (SpectrumWidget *widget : {m_left.data(), m_right.data()}) {
        if (widget)
            widget->saveBarColor();
    }
}

// The display copies the colours into its colour table when it is created, so the change shows
// only after layout(); restoreBarColor() needs it for the same reason.
void SpectrumPanel::useRecordingColor()
{
    for (SpectrumWidget *widget : {m_left.data(), m_right.data()}) {
        if (widget)
            widget->useRecordingColor();
    }
    layout();
}

void SpectrumPanel::restoreBarColor()
{
    for (SpectrumWidget *widget : {m_left.data(), m_right.data()}) {
        if (widget)
            widget->restoreBarColor();
    }
    layout();
}

void SpectrumPanel::showSpectrum()
{
    for (SpectrumWidget *widget : {m_left.data(), m_right.data()}) {
        if (widget)
            widget->show();
    }
}

void SpectrumPanel::hideSpectrum()
{
    for (SpectrumWidget *widget : {m_left.data(), m_right.data()}) {
        if (widget)
            widget->hide();
    }
}
