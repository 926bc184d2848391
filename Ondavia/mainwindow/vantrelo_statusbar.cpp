// The status bar with its label menu, the status labels it shows, and the
// quick timer that feeds the level meters while a stream plays.
#include "mainwindow/vantrelo.h"

#include "core/appstream.h"
#include "dialogs/colorinfo.h"
#include "settings/appsettings.h"
#include "ui_vantrelo.h"
#include "widgets/appstatusbar.h"
#include "widgets/peakmeter.h"

#include <QLabel>
#include <QTimer>

void Vantrelo::setupStatusBar()
{
    AppSettings &settings = AppSettings::instance();
    m_showLevelMeters = settings.GetShowSpectrumBars();
    m_showMiniSpectrum = settings.GetShowSpectrumBarsMP();

    auto *bar = new AppStatusBar(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setMaximumSize(QWIDGETSIZE_MAX, 24);
    // The form's bar goes when the new one takes its place; the status line
    // comes over first.
    if (QStatusBar *old = statusBar(); old && m_statusLabel && m_statusLabel->parentWidget() == old) {
        old->removeWidget(m_statusLabel);
        bar->addWidget(m_statusLabel, 1);
        m_statusLabel->show();
    }
    setStatusBar(bar);
    ui->statusBar = bar;
    m_appStatusBar = bar;
    connect(bar, &AppStatusBar::signal_statusLabelChanged, this, &Vantrelo::slot_statusLabelChanged);
    slot_statusLabelChanged();
    setupLevelMeters();

    if (m_quickTimer) {
        connect(m_quickTimer, &QTimer::timeout, this, &Vantrelo::slot_quickTimerUpdate);
        m_quickTimer->start(75);
    }
}

void Vantrelo::slot_statusLabelChanged()
{
    const int labels = AppSettings::instance().GetStatusBarLabels();
    // The remaining-time and scrobbling labels come with the status-bar
    // read-outs; the window shows the other three.
    const struct {
        QWidget *label;
        int bit;
    } shown[] = {
        {ui->lblRecordTime, AppStatusBar::TimeRecorded},
        {ui->lblRecordSize, AppStatusBar::SizeRecorded},
        {ui->lblTime, AppStatusBar::TimePlayed},
    };
    for (const auto &entry : shown) {
        if (entry.label)
            entry.label->setVisible(AppStatusBar::isLabelShown(labels, entry.bit));
    }
}

PeakMeter *Vantrelo::levelMeter(int channel)
{
    if (channel < 0 || channel > 1)
        return nullptr;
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

void Vantrelo::slot_quickTimerUpdate()
{
    if (!m_showLevelMeters)
        return;
    AppStream *stream = currentStream();
    if (!stream || stream->GetStreamHandle() == 0 || !stream->IsPlaying()) {
        // A stopped stream leaves empty meters behind.
        for (int channel = 0; channel < 2; ++channel) {
            if (PeakMeter *meter = m_levelMeters[channel]; meter && meter->isLevelShown())
                meter->reset();
        }
        return;
    }
    // Here the mini player, while it exists and shows, and when
    // "ShowSpectrumBarsMP" was on (m_showMiniSpectrum), draws its spectrum
    // tick; it comes with the mini player.
    // The meters found when they were set up: no search of the window on
    // every tick.
    PeakMeter *left = m_levelMeters[0];
    PeakMeter *right = m_levelMeters[1];
    if (!left && !right)
        return;
    int leftLevel = 0;
    int rightLevel = 0;
    stream->GetLevels(leftLevel, rightLevel);
    if (left)
        left->setLevel(leftLevel, true);
    if (right)
        right->setLevel(rightLevel, true);
}
