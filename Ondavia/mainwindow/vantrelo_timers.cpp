// The window's timers: the quick timer (75 ms) feeding the level meters of
// the now-playing panel, the display timer (1000 ms) for the read-outs and
// the streams' per-second work; the quick timer runs only while the window
// can be seen and the meters have something to show.
#include "mainwindow/vantrelo.h"

#include "streams/appstream.h"
#include "core/windowpanels.h"
#include "widgets/minipanel.h"
#include "widgets/peakmeter.h"
#include "services/systemshutdown.h"

#include "scrollinglabel.h"

#include <QEvent>
#include <QFileInfo>
#include <QHideEvent>
#include <QMovie>
#include <QTimer>

namespace {

// A stream whose levels the quick timer can draw: open and playing.
bool drawsLevels(AppStream *stream)
{
    return stream && stream->GetStreamHandle() != 0 && stream->IsPlaying();
}

} // namespace

void Vantrelo::slot_quickTimerUpdate()
{
    // Nothing without a playing stream: a paused stream keeps the levels
    // it showed last. With nothing to draw the timer rests; the display
    // tick wakes it when there is again (see wakeQuickTimer).
    AppStream *stream = currentStream();
    if (!drawsLevels(stream) || !m_showLevelMeters) {
        if (m_quickTimer)
            m_quickTimer->stop();
        return;
    }
    // The mini player's spectrum ticks while the window's bars and its own
    // are on; it draws nothing while hidden.
    const bool miniSpectrum = m_miniPanel && m_showMiniSpectrum && m_miniPanel->isVisible();
    if (m_miniPanel && m_showMiniSpectrum)
        m_miniPanel->updateSpectrum(stream);
    // The meters found when they were set up: no search of the window on
    // every tick.
    PeakMeter *left = m_levelMeters[0];
    PeakMeter *right = m_levelMeters[1];
    if (!left && !right) {
        if (!miniSpectrum && m_quickTimer)
            m_quickTimer->stop();
        return;
    }
    int leftLevel = 0;
    int rightLevel = 0;
    stream->GetLevels(leftLevel, rightLevel);
    if (left)
        left->setLevel(leftLevel, true);
    if (right)
        right->setLevel(rightLevel, true);
    // Silence shown: the meters stay at nothing until a sound comes, which
    // the display tick looks for once a second. The spectrum's bars fall
    // over several ticks, so the timer goes on while it shows.
    if (leftLevel == 0 && rightLevel == 0 && !miniSpectrum && m_quickTimer)
        m_quickTimer->stop();
}

void Vantrelo::wakeQuickTimer(AppStream *current)
{
    if (!m_quickTimer || m_quickTimer->isActive() || !m_constructed || !m_showLevelMeters)
        return;
    const bool miniSpectrum = m_miniPanel && m_showMiniSpectrum && m_miniPanel->isVisible();
    if (!(m_windowSeen || (m_miniPanel && m_miniPanel->isVisible())) || !drawsLevels(current))
        return;
    if (!miniSpectrum) {
        int leftLevel = 0;
        int rightLevel = 0;
        current->GetLevels(leftLevel, rightLevel);
        if (leftLevel == 0 && rightLevel == 0)
            return;
    }
    m_quickTimer->start(75);
}

void Vantrelo::slot_displayTimerUpdate()
{
    // Nothing while the program starts up: the streams it opens tick once
    // the start-up is done.
    if (m_startingUp)
        return;
    hideIfMinimizedToTray();
    // The hourly look at old recordings. A changed volume is stored by
    // slot_volumeTick.
    lookForDueCleanUp();
    m_streams->tickAll();
    // The sleep timer's countdown (its end stops the streams and runs the
    // action) and the remaining time on its button.
    if (m_shutdown)
        m_shutdown->tick();
    updateSleepTimerText();
    // A station that has played for a while has its reconnects back.
    if (!m_reconnects.isEmpty()) {
        QList<AppStream *> open;
        m_streams->collectOpen(open, false);
        for (AppStream *stream : qAsConst(open)) {
            if (stream->GetPlaySeconds() >= quint64(ReconnectResetSeconds))
                m_reconnects.remove(stream->stationID());
        }
    }
    // Without a current stream the tick ends here, and the five-second
    // block waits for one.
    AppStream *current = currentStream();
    if (!current)
        return;
    ++m_displayTicks;
    wakeQuickTimer(current);
    if (current->isOpen()) {
        if (m_windowSeen) {
            updatePlayTime(current);
            updateRecordingTimes(current);
        } else if (current->isRecording()) {
            // Times nobody can see are written when the window shows again;
            // the recording is still watched.
            followRecordingGrowth(current, QFileInfo(current->recordingPath()).size());
            if (m_recordControlsMark)
                updateRecordControls(current);
        }
    }
    if (m_displayTicks >= 5) {
        // The bitrate of a variable stream, the station trees' new columns
        // kept; the mini player takes the info line.
        if (current->isOpen())
            updateBitrate(current);
        if (m_columnsChanged)
            updateStationTrees();
        if (m_miniPlayer && m_lblInfo)
            m_miniPlayer->setInfo(m_lblInfo->text());
        m_displayTicks = 0;
    }
    activateShownMiniPlayer();
    if (current->isOpen() && current->isFileStream())
        followRecordingTrack(qint64(current->ChannelBytes2Seconds(current->ChannelGetPosition(BASS_POS_BYTE))));
}

void Vantrelo::followVisibility()
{
    // Levels nobody can see cost nothing: the quick timer stops while the
    // window is hidden or minimised, and so does the track line's motion.
    const bool seen = isWindowSeen();
    const bool cameIntoSight = seen && !m_windowSeen;
    m_windowSeen = seen;
    // The mini player's spectrum ticks with the same timer.
    const bool ticking = seen || (m_miniPanel && m_miniPanel->isVisible());
    if (m_quickTimer && m_constructed) {
        if (ticking && !m_quickTimer->isActive())
            m_quickTimer->start(75);
        else if (!ticking && m_quickTimer->isActive())
            m_quickTimer->stop();
    }
    if (m_lblTrack)
        m_lblTrack->setPaused(!seen);
    // The station-name ticker of the now-playing panel likewise.
    if (m_lblInfo)
        m_lblInfo->setPaused(!seen);
    // The cover's busy picture has a timer of its own: it rests unseen, and
    // between searches.
    if (m_busyMovie && m_busyMovie->state() != QMovie::NotRunning)
        m_busyMovie->setPaused(!seen || !m_coverBusy);
    // The status bar's times, left as they were while nobody saw them.
    if (cameIntoSight && m_constructed)
        showDisplayTimes(currentStream());
}

bool Vantrelo::isWindowSeen() const
{
    return isVisible() && !isMinimized();
}

void Vantrelo::showDisplayTimes(AppStream *stream)
{
    if (!stream || !stream->isOpen())
        return;
    updatePlayTime(stream);
    if (!stream->isRecording()) {
        clearRecordingLabels();
        return;
    }
    showRecordingTimes(stream);
}

void Vantrelo::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    tieTaskBar();
    followVisibility();
}

void Vantrelo::hideEvent(QHideEvent *event)
{
    // Minimised while minimising goes to the tray: the next display tick
    // takes the window there.
    if (event->spontaneous() && isVisible() && isMinimized() && isMinimizeToTrayActive()) {
        event->ignore();
        minimizedToTray();
    }
    QMainWindow::hideEvent(event);
    followVisibility();
}

void Vantrelo::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        followVisibility();
    else if (event->type() == QEvent::FontChange)
        applyFontToChildren(font());
    else if (event->type() == QEvent::WindowTitleChange)
        showMiniPlayerTitle();
}
