// What follows a connection attempt: its end, a downloaded playlist, a failed
// download, and the end of a station with its reconnect.
#include "mainwindow/vantrelo.h"
#include "mainwindow/playlistreplyurls.h"
#include "widgets/maininfopanel.h"

#include "streams/appstream.h"
#include "messageboxes.h"
#include "presets/presetstream.h"
#include "recordings/treerecordingsframe.h"
#include "streams/eventstream.h"
#include "settings/appsettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStatusBar>
#include <QTimer>

namespace {

// Engine errors after which a station's other streams are not tried (the
// network is down, or the attempt timed out).
bool isNetworkFailure(int code)
{
    return code == 2 || code == 41 || code == -1;
}

} // namespace

void Vantrelo::slot_bassConnectFinished(BASS::BassQt *engine)
{
    auto *stream = qobject_cast<AppStream *>(engine);
    if (!stream || !m_streams->contains(stream))
        return;
    if (stream->isLastFM() || stream->hasNoUrl() || stream->IsConnectCanceled()) {
        forgetConnectRetries(stream);
        return;
    }
    statusBar()->clearMessage();
    if (stream->isOpen()) {
        forgetConnectRetries(stream);
        return; // the connected event has shown it
    }
    if (retryScheduledConnect(stream))
        return;

    const bool wasStopping = m_stopping;
    m_stopping = true;
    const int error = stream->GetLastErrorCode();
    const QString errorText = stream->GetErrorText();
    const QString name = stream->GetStation().name();

    // The station's next stream, when it has another one and the network is
    // not the trouble.
    if (stream->GetStation().streams().size() > 1) {
        Preset next;
        next.setFromStation(stream->GetStation());
        const QString failed = stream->GetStation().currentStream().streamID();
        if (!failed.isEmpty())
            next.removeStream(failed);
        else if (const PresetStreamPtr same = next.findStreamByUrl(stream->currentUrl()))
            next.removeStream(same->streamId());
        if (!isNetworkFailure(error) && !next.isEmpty(false))
            queueReconnect(next, 1000);
    }

    streamStopped(stream, false);
    setStreamState(stream, AppStream::PlayStateStopped, false);
    logStreamError(stream);
    if (!currentStream() || currentStream() == stream)
        clearNowPlaying(stream);
    m_streams->removePending(stream, true);
    setStreamStatus(nullptr, QStringLiteral("%1 %2 (%3)").arg(name, tr("failed"), errorText), false);
    m_stopping = wasStopping;
}

bool Vantrelo::retryScheduledConnect(AppStream *stream)
{
    const QString stationId = stream->GetStation().stationID();
    const auto schedule = m_scheduleStarts.constFind(stationId);
    if (!stream->isScheduled() || schedule == m_scheduleStarts.constEnd())
        return false;
    if (connectRetries(stream) >= 2) {
        forgetConnectRetries(stream);
        return false;
    }
    // A schedule is not missed for one failed attempt: twice more, after 5 s
    // when the address could not be opened at all, else after 1 s.
    const int error = stream->GetLastErrorCode();
    const Schedule again = *schedule;
    logStreamError(stream);
    logConnection(tr("Retrying Connect"), stream);
    countConnectRetry(stream);
    stream->AbortDownloads();
    m_streams->removePending(stream, false);
    QTimer::singleShot(isNetworkFailure(error) ? 5000 : 1000, this, [this, again] {
        // Stopped or started otherwise meanwhile: the retry is off.
        if (!m_connectRetries.contains(again.station().stationId()))
            return;
        scheduledStart(again);
    });
    return true;
}

void Vantrelo::slot_StreamError(BASS::Stream *engine, int requestId, const QString &text)
{
    Q_UNUSED(requestId);
    auto *stream = qobject_cast<AppStream *>(engine);
    if (!stream || !m_streams->contains(stream))
        return;
    endWorking(stream);
    // The reason comes from outside: escaped, so that only the line breaks
    // are markup.
    const QString message =
        tr("Failed to download station information.") + QStringLiteral("<br><br>") + text.toHtmlEscaped();
    logConnection(text, stream);
    const bool wasStopping = m_stopping;
    m_stopping = true;
    streamStopped(stream, false);
    // The stream object stays registered for a later start; it is only
    // returned to its idle state.
    m_streams->removePending(stream, true);
    setStreamStatus(nullptr, text, false);
    stream->setStatusText(message);
    m_stopping = wasStopping;
}

void Vantrelo::abandonPlaylist(AppStream *stream)
{
    endWorking(stream);
    const bool wasStopping = m_stopping;
    m_stopping = true;
    streamStopped(stream, false);
    m_streams->removePending(stream, true);
    m_stopping = wasStopping;
}

void Vantrelo::slot_StreamReady(BASS::Stream *engine, int requestId, const QString &text)
{
    auto *stream = qobject_cast<AppStream *>(engine);
    if (!stream || !m_streams->contains(stream))
        return;
    stream->clearPlaylistUrls();
    if (text.isEmpty()) {
        abandonPlaylist(stream);
        return;
    }
    if (requestId != stream->playlistRequestId())
        return;

    const QStringList urls = playlistReplyUrls(text, stream->currentUrl(), stream->downloadedUrl());
    stream->setPlaylistUrls(urls);
    if (urls.isEmpty()) {
        setStreamStatus(stream, tr("No valid URL found"), false);
        abandonPlaylist(stream);
        return;
    }
    startPlaylist(stream, urls);
}

int Vantrelo::reconnectDelay(const QString &stationId) const
{
    const int done = m_reconnects.value(stationId, 0);
    if (done >= MaxReconnects)
        return 0;
    return ReconnectDelayMs << done;
}

void Vantrelo::queueReconnect(const Preset &preset, int delayMs)
{
    m_reconnectPresets.append(preset);
    QTimer::singleShot(delayMs, this, &Vantrelo::slot_connectPreset);
}

void Vantrelo::slot_connectPreset()
{
    if (m_reconnectPresets.isEmpty())
        return;
    const Preset preset = m_reconnectPresets.takeFirst();
    // Emptied: the user stopped the station meanwhile.
    if (preset.isEmpty(false))
        return;
    connectPreset(preset, true, true, nullptr, false, false, nullptr);
}

void Vantrelo::slot_ConnectStationURL()
{
    if (!m_reconnectUrl.isEmpty())
        connectURL(m_reconnectUrl);
}

void Vantrelo::slot_TestStreamPreset(Preset preset)
{
    AppStream *current = currentStream();
    if (current && current->GetStreamHandle()) {
        stopCurrent(true);
        return;
    }
    connectPreset(preset, true, true);
}

void Vantrelo::slot_TestStreamURL(QString url)
{
    connectURL(url);
}

void Vantrelo::handleStationEnd(AppStream *stream)
{
    if (stream->isFileStream()) {
        // A playlist's file: the playlist's next entry.
        if (stream->isPlaylist()) {
            nextTrack(stream, true);
            return;
        }
        stopRecording(stream);
        stream->stop(false);
        setStreamStatus(stream, tr("File finished"), false);
        // The recordings page names the file to play next, when it has one.
        if (TreeRecordingsFrame *recordings = recordingsPanel()) {
            QString path;
            QString name;
            if (recordings->nextFile(path, name) && !path.isEmpty() && !name.isEmpty())
                QCoreApplication::postEvent(this, new EventPlayFile(stream, path, name));
        }
        return;
    }
    if (stream->isLastFM()) {
        // The song ended: the next one of the Last.fm radio.
        QCoreApplication::postEvent(this, new EventLastFMTrack(stream, nullptr));
        return;
    }
    if (stream->isTrackList() || stream->isPlaylist()) {
        // The track ended: the list's next one (of this stream, not of
        // another that is current meanwhile).
        nextTrack(stream, true);
        return;
    }
    if (stream->isTrackFile()) {
        stream->stop(false);
        return;
    }
    // Ended after it was stopped: nothing more to do.
    if (!stream->isOpen() || stream->GetPlayState() == AppStream::PlayStateStopping)
        return;

    const bool recording = stream->isRecording();
    const int recordMode = stream->isSplitByTrack() ? 1 : 2;
    const QString name = stream->GetDisplayName();

    // The station's playlist may hold another address to try.
    if (stream->playlistUrlIndex() == 0)
        stream->loadPlaylistUrls();
    const QString next = stream->nextPlaylistUrl();
    Preset preset;
    preset.setFromStation(stream->GetStation());
    if (!next.isEmpty() && next != stream->GetConnectURL()) {
        preset.setStreamUrl(next);
        preset.setStreamListenUrl(next);
    } else {
        logConnection(tr("Station finished!"), stream);
    }
    if (recording)
        preset.setRecordMode(recordMode);

    const QString stationId = preset.stationId();
    int delay = reconnectDelay(stationId);
    const bool scheduled = stream->isScheduled();
    Schedule schedule;
    if (scheduled) {
        // A scheduled station comes back for the rest of its time only (one
        // without an end without an end), a little later than an ordinary
        // one.
        const bool unlimited = stream->scheduledStopSeconds() == 0;
        const qint64 left = unlimited ? 0 : qint64(stream->scheduledStopSeconds()) - qint64(stream->GetPlaySeconds());
        if (stream->hasSchedule())
            schedule = stream->schedule();
        schedule.setStation(preset);
        schedule.setStartRecording(recording);
        schedule.setRecordType(recordMode);
        schedule.setSplitMinutes(stream->splitSeconds() / 60);
        schedule.setDuration(int(left));
        schedule.setEndAction(stream->endAction());
        if (!unlimited && left < 1)
            delay = -1;
        else if (delay > 0)
            delay *= 2;
    }
    stopRecording(stream);
    stream->stop(false);
    if (delay < 0) {
        setStreamStatus(stream, tr("Station finished!"), false);
        return;
    }
    if (delay == 0) {
        // Given up: a station that keeps ending is not called for ever.
        m_reconnects.remove(stationId);
        setStreamStatus(stream, tr("Station finished!"), false);
        logConnectionFor(tr("Reconnects given up"), name);
        return;
    }
    setStreamStatus(stream, tr("Station finished!"), false);
    m_reconnects[stationId] = m_reconnects.value(stationId, 0) + 1;
    if (scheduled) {
        QTimer::singleShot(delay, this, [this, schedule] {
            // Stopped by the user meanwhile: the station stays off.
            if (!m_reconnects.contains(schedule.station().stationId()))
                return;
            scheduledStart(schedule);
        });
        return;
    }
    queueReconnect(preset, delay);
}
