// The status bar with its label menu, the status labels it shows, and the
// level meters of the now-playing panel.
#include "mainwindow/vantrelo.h"

#include "streams/appstream.h"
#include "settings/colorinfo.h"
#include "settings/appsettings.h"
#include "ui_vantrelo.h"
#include "widgets/labelclick.h"
#include "widgets/appstatusbar.h"
#include "widgets/peakmeter.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>

// Keeps the status bar and two meter settings at hand, rebuilds the row of status labels from a
// bit mask, and finds and colours the two level meters. setupStatusBar() has to come first: while
// m_appStatusBar is null, showing or hiding a label does nothing. Meters are found by object name
// on first request and kept in m_levelMeters, which clearNowPlaying() reads directly, so one not
// yet asked for is not reset there.
void Vantrelo::setupStatusBar()
{
    AppSettings &settings = AppSettings::instance();
    m_showLevelMeters = settings.GetShowSpectrumBars();
    m_showMiniSpectrum = settings.GetShowSpectrumBarsMP();
    m_appStatusBar = ui->statusBar;
}

void Vantrelo::slot_statusLabelChanged()
{
    const int labels = AppSettings::instance().GetStatusBarLabels();
    // Every shown label goes to the right end, so this order is the order
    // from left to right.
    const struct {
        QWidget *label;
        int bit;
    } order[] = {
        {m_lblRemainTime, AppStatusBar::TimeRemaining}, {m_lblRecordTime, AppStatusBar::TimeRecorded},
        {m_lblRecordSize, AppStatusBar::SizeRecorded},  {m_lblPlayTime, AppStatusBar::TimePlayed},
        {m_lblScrobbling, AppStatusBar::ScrobblingStatus},
    };
    // Shown labels are taken off and added again even when already there: if TimePlayed stands
    // alone and TimeRecorded is turned on, the recorded time is added first and the played time
    // moves behind it.
    for (const auto &entry : order) {
        if (AppStatusBar::isLabelShown(labels, entry.bit))
            showStatusLabel(entry.label);
        else
            hideStatusLabel(entry.label);
    }
}

void Vantrelo::showStatusLabel(QWidget *label)
{
    if (!label || !m_appStatusBar)
        return;
    // Taken off first, so that it comes back at the right end.
    m_appStatusBar->removeWidget(label);
    m_appStatusBar->addPermanentWidget(label);
    // removeWidget() hides the label as well as taking it off, so adding it back is not enough.
    label->show();
}

void Vantrelo::hideStatusLabel(QWidget *label)
{
    if (!label || !m_appStatusBar)
        return;
    m_appStatusBar->removeWidget(label);
    label->hide();
}

PeakMeter *Vantrelo::levelMeter(int channel)
{
    if (channel < 0 || channel > 1)
        return nullptr;
    // A name that is not found leaves the slot null, so the next call searches again.
    if (!m_levelMeters[channel])
        m_levelMeters[channel] = findChild<PeakMeter *>(channel == 0 ? QStringLiteral("lblSpectrum1")
                                                                      : QStringLiteral("lblSpectrum2"));
    return m_levelMeters[channel];
}

void Vantrelo::setupLevelMeters()
{
    AppSettings &settings = AppSettings::instance();
    ColorInfo colors;
    settings.GetPeakMeterColors(colors);
    for (int channel = 0; channel < 2; ++channel) {
        PeakMeter *meter = levelMeter(channel);
        if (!meter)
            continue;
        meter->setColors(colors.background, colors.foreground, colors.extra);
        meter->reset();
        if (channel == 0)
            meter->setSeparatorWidth(1);
        meter->setColorNames(settings.GetPeakBackColor(), settings.GetPeakBarColorTop(),
                             settings.GetPeakBarColorBottom());
    }
}
