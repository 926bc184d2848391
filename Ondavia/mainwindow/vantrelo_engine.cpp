// The engine's events in the main window and what they show.
#include "mainwindow/vantrelo.h"

#include "bassevents.h"
#include "core/appstream.h"
#include "settings/appsettings.h"
#include "song.h"
#include "ui_vantrelo.h"

#include "core/programobjects.h"
#include "presets/recentstationlist.h"
#include "settings/stationhistorydatabase.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

AppStream *Vantrelo::openStream(const QString &url, bool reuseOpen)
{
    // The stream chosen for this start, not whichever start is still waiting
    // at the head of the pending list.
    AppStream *stream = m_streams->getStream(url, reuseOpen);
    if (stream)
        connectStreamSignals(stream);
    return stream;
}

void Vantrelo::connectStreamSignals(AppStream *stream)
{
    stream->Reset();
    if (stream->isAttached())
        return;
    connect(stream, &BASS::BassQt::sig_bassEvent, this, &Vantrelo::slot_bassEvent);
    connect(stream, &BASS::Stream::sig_StreamReady, this, &Vantrelo::slot_StreamReady);
    connect(stream, &BASS::Stream::sig_StreamError, this, &Vantrelo::slot_StreamError);
    connect(stream, &AppStream::signal_ConnectFinished, this, &Vantrelo::slot_bassConnectFinished);
    connect(stream, &AppStream::signal_StopRecording, this, &Vantrelo::slot_stream_StopRecording,
            Qt::QueuedConnection);
    stream->setAttached();
}

void Vantrelo::setStreamState(AppStream *stream, int code, bool show)
{
    if (!stream)
        return;
    stream->SetPlayState(code);
    if (show)
        showStreamState(stream);
}

void Vantrelo::showStreamState(AppStream *stream)
{
    switch (stream->GetPlayState()) {
    case AppStream::PlayStatePlaying:
        setStreamStatus(stream, tr("Playing"), false);
        updateNowPlaying(stream);
        break;
    case AppStream::PlayStateStalled:
        setStreamStatus(stream, tr("Buffering"), true);
        break;
    case AppStream::PlayStateConnecting: {
        QString text = tr("Connecting") + QStringLiteral("... (") + stream->GetDisplayName() + QLatin1Char(')');
        text.remove(QStringLiteral("..."));
        setStreamStatus(stream, text, true);
        break;
    }
    case AppStream::PlayStateConnected:
        setCurrentStream(stream, true);
        break;
    case AppStream::PlayStateChecking:
        setStreamStatus(stream, tr("Checking"), true);
        break;
    case AppStream::PlayStateDownloading:
        if (stream->isLastFM() || stream->isTrackList() || stream->isTrackFile())
            setStreamStatus(stream, tr("Downloading"), true);
        else
            setStreamStatus(stream, tr("Downloading") + QStringLiteral("... ") + stream->currentUrl(), false);
        break;
    case AppStream::PlayStateStopping:
        setStreamStatus(stream, tr("Stopping"), true);
        break;
    case AppStream::PlayStateCancelled: {
        const bool wasBusy = m_busy;
        m_busy = true;
        streamStopped(stream, false);
        m_busy = wasBusy;
        break;
    }
    default:
        break;
    }
}

void Vantrelo::setCurrentStream(AppStream *stream, bool justConnected)
{
    m_streams->setCurrentStream(stream);
    if (!stream)
        return;
    streamStarted(stream, justConnected);
}

void Vantrelo::streamStarted(AppStream *stream, bool justConnected)
{
    if (stream != currentStream()) {
        qDebug() << "Returning from streamStarted";
        return;
    }
    qDebug() << "streamStarted";
    AppSettings &settings = AppSettings::instance();

    applyStartVolume(stream);

    // A station started for recording records from its first second on.
    if (stream->HasSplitMode() && !stream->isRecording() && !stream->stopAfterTrack())
        startAutoRecording(stream);

    BASS::Station &station = stream->GetStation();
    if (station.name().isEmpty())
        station.setName(stream->GetDisplayName());
    const int bitrate = stream->GetBitrate();
    if (bitrate > 0 && bitrate < 1024)
        station.currentStream().setBitrate(bitrate);
    if (!stream->isFileStream() && station.stationID().isEmpty()) {
        // A station without id takes the id of its address and counts as
        // one from outside the directory.
        Preset record;
        record.setFromStation(station);
        record.ensureIds();
        station.setStationID(record.stationId());
        station.setExternal(true);
    }
    if (!stream->isFileStream() && !station.stationID().isEmpty())
        settings.SetLastPlayedStation(station.stationID());

    updateNowPlaying(stream);
    if (justConnected) {
        if (!stream->isFileStream() && !stream->isLastFM()) {
            logConnection(tr("Playing started"), stream);
            addToRecentStations(stream);
        }
        setStreamState(stream, AppStream::PlayStatePlaying, true);
    } else {
        stream->SetPlayState(AppStream::PlayStatePlaying);
    }
    ui->btRecord->setChecked(stream->isRecording());
}

void Vantrelo::startAutoRecording(AppStream *stream)
{
    const quint64 serial = stream->connectionSerial();
    QTimer::singleShot(1000, this, [this, stream, serial] {
        // Only the connection the recording was asked for.
        if (!m_streams->contains(stream) || stream->connectionSerial() != serial || !stream->isOpen())
            return;
        if (stream->isRecording() || !stream->HasSplitMode())
            return;
        startRecording(stream, false, stream->GetSplitMode() == 1);
    });
}

void Vantrelo::addToRecentStations(AppStream *stream)
{
    if (!stream || stream->GetDisplayName().isEmpty() || stream->isTrackList() || stream->isTrackFile())
        return;
    const QString id = stream->stationID();
    QSharedPointer<Preset> record = id.isEmpty() ? QSharedPointer<Preset>() : g_recentStations.find(id);
    if (!record) {
        Preset entry;
        if (const QSharedPointer<Preset> favorite = findFavorite(id))
            entry = *favorite;
        else
            entry.setFromStation(stream->GetStation());
        entry.ensureIds();
        if (entry.stationName().isEmpty())
            entry.setStationName(stream->GetDisplayName());
        entry.setLastPlayedNow();
        g_recentStations.add(entry);
        g_recentStations.save();
        Preset stored = entry;
        StationHistoryDatabase::instance()->saveStation(stored, 0);
        record = g_recentStations.find(entry.stationId());
    } else {
        record->setLastPlayedNow();
        StationHistoryDatabase::instance()->saveStation(*record, 0);
    }
    if (record) {
        record->setState(stream->GetPlayState());
        stream->GetStation().setLastPlayed(record->lastPlayed());
    }
}

QSharedPointer<Preset> Vantrelo::lastPlayedStation() const
{
    const QString id = AppSettings::instance().GetLastPlayedStation();
    if (id.isEmpty())
        return QSharedPointer<Preset>();
    if (QSharedPointer<Preset> favorite = findFavorite(id))
        return favorite;
    return g_recentStations.find(id);
}

void Vantrelo::showDownloading(AppStream *stream)
{
    if (!stream)
        return;
    QString name = stream->GetDisplayName();
    if (name.isEmpty())
        name = stream->GetStation().name();
    statusBar()->showMessage(name);
    setStreamState(stream, AppStream::PlayStateDownloading, true);
}

void Vantrelo::endWorking(AppStream *stream)
{
    statusBar()->clearMessage();
    if (stream)
        setStreamStatus(stream, QString(), false);
}

bool Vantrelo::isTitleShown(const QString &title)
{
    // Station addresses and web-site plugs sent in place of a title.
    static const QRegularExpression address(QStringLiteral("(https?://|www\\.|\\.(com|net|org)(/|\\s|$))"),
                                            QRegularExpression::CaseInsensitiveOption);
    return !address.match(title).hasMatch();
}

void Vantrelo::slot_bassEvent(BASS::BassQt *engine, uint code, uint parameter)
{
    // Only streams of this window, on their present connection.
    auto *stream = qobject_cast<AppStream *>(engine);
    if (!stream || !m_streams->contains(stream) || stream->IsConnectCanceled())
        return;
    switch (code) {
    case BASS::WM_BASS_STALL:
        if (stream == currentStream())
            setStreamState(stream, parameter ? AppStream::PlayStatePlaying : AppStream::PlayStateStalled, true);
        break;
    case BASS::WM_BASS_METADATA: {
        qDebug() << "WM_BASS_METADATA";
        const QString title = stream->GetCurrentSong().artistTitle();
        if (!isTitleShown(title)) {
            qDebug().noquote() << "WM_BASS_METADATA - ignoring data " + title;
            break;
        }
        updateNowPlaying(stream);
        if (stream == currentStream()) {
            const BASS::Song &song = stream->GetCurrentSong();
            statusBar()->showMessage(song.artist().isEmpty() ? song.title()
                                                             : song.artist() + QStringLiteral(" - ") + song.title());
        }
        QCoreApplication::postEvent(this, new EventStream(stream, QEvent::Type(EventTypeMetaData)));
        break;
    }
    case BASS::WM_BASS_RECORDING_STOPPED:
        recordingFinished(stream);
        break;
    case BASS::WM_BASS_WRITE_ERROR:
        setStreamStatus(stream, tr("Recording stopped: the file could not be written"), false);
        break;
    case BASS::WM_BASS_END:
        handleStationEnd(stream);
        break;
    case BASS::WM_BASS_CANCELED:
        setStreamState(stream, AppStream::PlayStateCancelled, true);
        break;
    case BASS::WM_BASS_CONNECTING:
        qDebug() << "WM_BASS_CONNECTING";
        setStreamState(stream, AppStream::PlayStateConnecting, true);
        break;
    case BASS::WM_BASS_CONNECTED:
        qDebug() << "WM_BASS_CONNECTED";
        setStreamState(stream, AppStream::PlayStateConnected, true);
        break;
    case BASS::WM_BASS_STOPPED:
        qDebug() << "WM_BASS_STOPPED";
        setStreamState(stream, AppStream::PlayStateStopped, true);
        streamStopped(stream, !stream->isLastFM() && !stream->isTrackList());
        break;
    default:
        break;
    }
}

QString Vantrelo::nowPlayingName(const QString &displayName, const QString &headerName, bool lastFM,
                                 bool hasStationId)
{
    QString name = displayName.isEmpty() ? headerName : displayName;
    if (!lastFM && !headerName.isEmpty()
        && (name.isEmpty() || !hasStationId || name.indexOf(QLatin1String("://"), 0, Qt::CaseInsensitive) > 0))
        name = headerName;
    return name;
}

void Vantrelo::updateNowPlaying(AppStream *stream)
{
    if (!stream)
        return;
    const BASS::Song &song = stream->GetCurrentSong();
    if (stream->isLastFM() && song.isEmpty())
        return;
    if (stream != currentStream())
        return;

    QString header = stream->GetHeaderName();
    const QString name = nowPlayingName(stream->GetDisplayName(), header, stream->isLastFM(),
                                        !stream->stationID().isEmpty());
    if (header.isEmpty())
        header = name;
    if (header.contains(QLatin1String("http://"), Qt::CaseInsensitive))
        header.clear();

    QStringList parts;
    if (!song.artist().isEmpty())
        parts << song.artist();
    if (!song.title().isEmpty())
        parts << song.title();
    const QString track = parts.join(QStringLiteral(" - "));
    ui->lblStation->setText(header);
    ui->lblStation->setToolTip(stream->currentUrl());
    ui->lblStation->setStatusTip(name);
    ui->lblNowPlaying->setText(track.trimmed());
    setWindowTitle(QString::fromLatin1(AppTitle) + QStringLiteral(" - ") + name + QStringLiteral(" - ") + track);
}

void Vantrelo::streamStopped(AppStream *stream, bool stationEnded)
{
    if (!stream)
        return;
    if (stationEnded && stream != currentStream()) {
        updateNowPlaying(currentStream());
        return;
    }
    if (stationEnded && !stream->stationID().isEmpty())
        AppSettings::instance().SetLastPlayedStation(stream->stationID());
    stream->SetPlayState(AppStream::PlayStateStopped);
    if (stationEnded) {
        clearNowPlaying();
        stream->Reset();
    }
    m_streams->removePending(stream, false);
    updateTitle();
}

void Vantrelo::updateTitle()
{
    setWindowTitle(QString::fromLatin1(AppTitle));
}

void Vantrelo::setStreamStatus(AppStream *stream, const QString &text, bool ellipsis)
{
    const QString shown = ellipsis ? text + QStringLiteral("...") : text;
    // A background Last.fm or track-list stream among several shows its news
    // on the status bar only.
    if (stream && m_streams->countOpen(false) > 1 && (stream->isLastFM() || stream->isTrackList())
        && !(stream == currentStream() && stream == m_streams->firstActive())) {
        statusBar()->showMessage(shown, 2000);
        return;
    }
    m_statusLabel->setText(shown);
}
