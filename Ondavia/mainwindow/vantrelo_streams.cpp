// The open streams as the main window sees them, and the small form's
// play, stop and record buttons.
#include "mainwindow/vantrelo.h"

#include "core/appstream.h"
#include "core/programobjects.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "song.h"
#include "ui_vantrelo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

AppStream *Vantrelo::currentStream() const
{
    return m_streams->currentStream();
}

bool Vantrelo::isPlaying(AppStream *stream) const
{
    if (stream)
        return stream->isOpen();
    return m_streams->anyOpen();
}

bool Vantrelo::isConnecting() const
{
    for (AppStream *stream : m_streams->pendingStreams()) {
        if (stream->isBusy())
            return true;
    }
    AppStream *current = currentStream();
    return current && current->isBusy();
}

bool Vantrelo::isRecording(AppStream *stream) const
{
    AppStream *which = stream ? stream : currentStream();
    return which && which->isRecording();
}

bool Vantrelo::isStationOpen(const QString &stationId) const
{
    return m_streams->isStationActive(stationId);
}

QSharedPointer<Preset> Vantrelo::findFavorite(const QString &stationId) const
{
    if (stationId.isEmpty())
        return QSharedPointer<Preset>();
    return g_favoriteStations.find(stationId);
}

void Vantrelo::setStreamStatus(const QString &text, bool ellipsis)
{
    setStreamStatus(nullptr, text, ellipsis);
}

QString Vantrelo::streamStatus() const
{
    return m_statusLabel->text();
}

void Vantrelo::clearStatusMessage()
{
    m_statusLabel->setText(m_defaultStatus);
}

void Vantrelo::clearNowPlaying()
{
    setWindowTitle(QString::fromLatin1(AppTitle));
    ui->lblStation->clear();
    ui->lblNowPlaying->clear();
    ui->lblTime->clear();
    ui->btRecord->setChecked(false);
    clearStatusMessage();
}

// ---- the operations of the road from a station to a playing stream -------
// The engine's connect thread, recording and effects are not there yet: a
// start reports that it cannot play instead of pretending to.

AppStream *Vantrelo::connectURL(const QString &url, BASS::Song *song)
{
    Q_UNUSED(song);
    if (url.trimmed().isEmpty())
        return nullptr;
    setStreamStatus(tr("This version cannot play streams yet"));
    return nullptr;
}

AppStream *Vantrelo::connectPreset(const Preset &preset, bool reuseOpen, bool mergeFavorite, BASS::Song *song,
                                   bool silent, bool selectWhenCurrent, bool *alreadyOpen)
{
    Q_UNUSED(reuseOpen);
    Q_UNUSED(mergeFavorite);
    Q_UNUSED(selectWhenCurrent);
    if (alreadyOpen)
        *alreadyOpen = false;
    if (preset.isEmpty(false)) {
        const QString text = tr("Failed to start station - ") + preset.stationName() + tr(" - station not found");
        if (!silent)
            QT_EXT::msgInformation(text);
        return nullptr;
    }
    return connectURL(preset.currentUrl(), song);
}

bool Vantrelo::stopStream(AppStream *stream, bool byUser, bool fade)
{
    Q_UNUSED(byUser);
    if (!stream)
        return false;
    stream->SetPlayState(AppStream::PlayStateStopping);
    if (stream->isOpen())
        stream->stop(fade);
    else
        stream->Reset();
    if (!m_streams->anyOpen())
        clearNowPlaying();
    return true;
}

bool Vantrelo::startRecording(AppStream *stream, bool interactive, bool splitPerTrack, int action)
{
    Q_UNUSED(interactive);
    Q_UNUSED(splitPerTrack);
    Q_UNUSED(action);
    return stream && stream->isRecording();
}

void Vantrelo::playFile(const QString &path, const QString &text)
{
    Q_UNUSED(text);
    connectURL(path);
}

void Vantrelo::playTrackFile(AppStream *stream, const TrackFileEntry &file)
{
    Q_UNUSED(stream);
    connectURL(file.url);
}

void Vantrelo::playPlaylistTrack(AppStream *stream, const BASS::TrackInfo &track, bool first, bool second)
{
    Q_UNUSED(stream);
    Q_UNUSED(track);
    Q_UNUSED(first);
    Q_UNUSED(second);
}

void Vantrelo::playTrack(AppStream *stream, const TrackEntry &track)
{
    Q_UNUSED(stream);
    Q_UNUSED(track);
}

void Vantrelo::playLastFMTrack(AppStream *stream, BASS::Song *track)
{
    Q_UNUSED(track);
    // No Last.fm radio yet: a stream waiting for its next Last.fm track ends.
    if (stream)
        stopStream(stream, true, true);
}

void Vantrelo::newMetaData(AppStream *stream)
{
    if (!stream || stream != currentStream())
        return;
    const BASS::Song &song = stream->GetCurrentSong();
    ui->lblNowPlaying->setText(song.artist().isEmpty() ? song.title() : song.artist() + QStringLiteral(" - ") + song.title());
}

void Vantrelo::setMuted(bool on)
{
    m_muted = on;
}

void Vantrelo::slot_playClicked()
{
    playText(ui->cbURL->currentText().trimmed(), QString(), true);
}

void Vantrelo::slot_stopClicked()
{
    stopStream(currentStream(), true, true);
}

void Vantrelo::slot_recordClicked(bool checked)
{
    AppStream *stream = currentStream();
    if (checked && !startRecording(stream, true, false))
        ui->btRecord->setChecked(false);
}

void Vantrelo::slot_displayTimerUpdate()
{
    m_streams->tickAll();
}
