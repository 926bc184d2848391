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

