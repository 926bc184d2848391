// The engine's events in the main window and what they show.
#include "mainwindow/vantrelo.h"
#include "logcategories.h"

#include "panels/treefeaturedframe.h"

#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"

#include "bassevents.h"
#include "streams/appstream.h"
#include "settings/appsettings.h"
#include "song.h"
#include "ui_vantrelo.h"
#include "widgets/appstatusbar.h"
#include "widgets/flaglabel.h"
#include "widgets/maininfopanel.h"

#include "scrollinglabel.h"

#include "core/programobjects.h"
#include "presets/recentstationlist.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/stationhistorydatabase.h"
#include "presets/favoritestations.h"
#include "core/windowpanels.h"
#include "cbass.h"
#include "presets/presetstream.h"
#include "streams/httplogo.h"
#include "streams/streammanager.h"

#include <QFileInfo>
#include <QSignalBlocker>
#include <QSlider>
#include <QThread>

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

AppStream *Vantrelo::openStream(const QString &url, bool reuseOpen)
{
    // One Last.fm station plays at a time: a new one stops the one that
    // plays (no question), and connects once that stop has gone through.
    m_lastFMReplacePending = false;
    AppStream *lastFM = m_streams->firstOpenLastFM();
    if (lastFM && StreamManager::isLastFMUrl(url) && !m_streams->findByUrl(url)) {
        const bool wasBusy = m_busy;
        m_busy = true;
        stopStream(lastFM, false, true);
        m_busy = wasBusy;
        m_lastFMReplacePending = true;
        QCoreApplication::postEvent(this, new EventConnectURL(nullptr, url));
        return nullptr;
    }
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
    if (BASS::CoverArt *cover = stream->GetCoverArt())
        cover->setCacheFolder(AppSettings::instance().GetCacheFolder());
    if (stream->httpLogo())
        connect(stream->httpLogo(), &HttpLogo::signal_logoFound, this, &Vantrelo::slot_logoFound);
    connect(stream, &BASS::BassQt::sig_bassEvent, this, &Vantrelo::slot_bassEvent);
    connect(stream, &BASS::BassQt::sig_coverArtReady, this, &Vantrelo::slot_coverArtReady);
    connect(stream, &BASS::BassQt::sig_coverArtStatusChanged, this, &Vantrelo::slot_coverArtStatusChanged);
    connect(stream, &BASS::Stream::sig_StreamReady, this, &Vantrelo::slot_StreamReady);
    connect(stream, &BASS::Stream::sig_StreamError, this, &Vantrelo::slot_StreamError);
    connect(stream, &AppStream::signal_ConnectURL, this, &Vantrelo::slot_ConnectURL, Qt::QueuedConnection);
    connect(stream, &AppStream::signal_ConnectFinished, this, &Vantrelo::slot_bassConnectFinished);
    connect(stream, &AppStream::signal_TimedOut, this, &Vantrelo::slot_stream_TimedOut, Qt::QueuedConnection);
    connect(stream, &AppStream::signal_StopSchedule, this, &Vantrelo::slot_stream_StopSchedule,
            Qt::QueuedConnection);
    connect(stream, &AppStream::signal_StopRecording, this, &Vantrelo::slot_stream_StopRecording,
            Qt::QueuedConnection);
    connect(stream, &AppStream::signal_LastFMCanceled, this, &Vantrelo::slot_LastFMCanceled);
    connect(stream, &AppStream::signal_Started, this, &Vantrelo::slot_streamStarted);
    connect(stream, &AppStream::signal_UpdateStationTime, this, &Vantrelo::slot_updateStationTime);

    AppSettings &settings = AppSettings::instance();
    stream->SetMessengerNowPlaying(settings.GetSendToLiveMessenger());
    const QString messenger = settings.GetLiveMessengerString();
    if (messenger.contains(QLatin1Char('{')))
        stream->SetMessengerFormat(messenger);
    else
        stream->SetMessengerText(messenger);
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
    const int state = stream->GetPlayState();
    switch (state) {
    case AppStream::PlayStatePlaying:
        setStreamStatus(stream, tr("Playing"), false);
        updateNowPlaying(stream);
        // The meters move from the first sound on: their timer rests while
        // nothing plays.
        if (stream == currentStream())
            followVisibility();
        break;
    case AppStream::PlayStateStalled:
        showBuffering(stream);
        break;
    case AppStream::PlayStateConnecting: {
        QString text = tr("Connecting") + QStringLiteral("... (") + stream->GetDisplayName() + QLatin1Char(')');
        text.remove(QStringLiteral("..."));
        setWorking(true);
        setStreamStatus(stream, text, true);
        if (m_miniPlayer)
            m_miniPlayer->setTitle(stream->GetConnectURL());
        break;
    }
    case AppStream::PlayStateConnected:
        setWorking(false);
        setCurrentStream(stream, true);
        break;
    case AppStream::PlayStateChecking:
        setWorking(true);
        setStreamStatus(stream, tr("Checking"), true);
        break;
    case AppStream::PlayStateDownloading:
        setWorking(true);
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
    // A stream that moved on while its state was shown (the connected state
    // starts the stream, which shows "playing" from within) has had its
    // newer state told already: the older one must not follow it.
    if (stream->GetPlayState() != state)
        return;
    if (state == AppStream::PlayStateStopped || state == AppStream::PlayStatePlaying
        || state == AppStream::PlayStateConnecting || state == AppStream::PlayStateConnected
        || state == AppStream::PlayStateDownloading) {
        // The station browser first: a list that shares the favourite's
        // record compares the new state with the one it drew, which is the
        // record's until the record takes the new one below.
        const QString id = stream->stationID();
        if (m_treeTabsFrame) {
            if (!id.isEmpty())
                m_treeTabsFrame->notifyViewsText(id, state);
            m_treeTabsFrame->showStreamState(stream);
        }
        // The station's records carry the state the views draw.
        if (!id.isEmpty()) {
            if (const QSharedPointer<Preset> recent = g_recentStations.find(id))
                recent->setState(state);
            if (const QSharedPointer<Preset> favorite = findFavorite(id))
                favorite->setState(state);
        }
        updatePlayButtons();
    }
}

void Vantrelo::showBuffering(AppStream *stream)
{
    // One report at a time: a stall noticed while the events run joins the
    // report that runs already.
    if (!stream || m_bufferingShown)
        return;
    m_bufferingShown = true;
    for (int round = 0; round < 100; ++round) {
        const int percent = stream->GetBufferPercent();
        if (percent < 0)
            break;
        setStreamStatus(stream, QStringLiteral("%1 (%2%)").arg(tr("Buffering") + QStringLiteral("..."))
                                    .arg(percent),
                        false);
        QCoreApplication::processEvents();
        // The stream may have gone while the events ran.
        if (!m_streams->contains(stream))
            break;
        QThread::msleep(10);
    }
    m_bufferingShown = false;
}

QString Vantrelo::streamTypePictureFile(int streamType)
{
    switch (streamType) {
    case 1:
        return QStringLiteral(":/Vantrelo/Resources/mp3_stream.png");
    case 2:
        return QStringLiteral(":/Vantrelo/Resources/wmp.jpg");
    case 3:
        return QStringLiteral(":/Vantrelo/Resources/aac_large.png");
    case 4:
        return QStringLiteral(":/Vantrelo/Resources/Ogg.ico");
    default:
        return QString();
    }
}

void Vantrelo::loadStreamTypePicture(AppStream *stream, QPixmap &picture)
{
    const QString file = stream ? streamTypePictureFile(stream->GetStreamType()) : QString();
    picture = file.isEmpty() ? QPixmap() : QPixmap(file);
}

QString Vantrelo::logoFileFor(AppStream *stream) const
{
    if (stream->isTrackList() || stream->isTrackFile())
        return QStringLiteral(":/Vantrelo/Resources/mp3_stream.png");
    if (stream->isLastFM())
        return QStringLiteral(":/Vantrelo/Resources/lastfm_logo.jpg");
    if (stream->GetConnectURL().contains(QLatin1String("shoutcast"), Qt::CaseInsensitive)
        || stream->currentUrl().contains(QLatin1String("shoutcast"), Qt::CaseInsensitive))
        return QStringLiteral(":/Vantrelo/Resources/shoutcast.gif");
    if (stream->isFileStream())
        return streamTypePictureFile(stream->GetStreamType());
    // The station's logo from its logo address comes through the logo
    // service; until then the local logo file of the address, else the
    // picture every station has.
    const QString local = stream->GetStation().logoUrl();
    if (!local.isEmpty() && QFileInfo(local).isFile())
        return local;
    return QStringLiteral(":/Vantrelo/Resources/RadioStation.png");
}

void Vantrelo::setCurrentStream(AppStream *stream, bool justConnected)
{
    AppStream *previous = currentStream();
    m_streams->setCurrentStream(stream);
    if (!stream)
        return;
    // A stream started to be current only for a moment (a scheduled
    // recording's): the one the user listened to comes back a second later.
    if (stream->selectWhenCurrent()) {
        stream->setSelectWhenCurrent(false);
        if (previous && previous != stream) {
            m_selectLaterKey = streamKey(previous);
            runDelayed(1000, [this] { slot_selectStream(); });
        }
    }
    streamStarted(stream, justConnected);
    if (justConnected)
        queueDelayedCommand(1);
}

void Vantrelo::queueDelayedCommand(int command)
{
    m_delayedCommands.append(command);
    runDelayed(2000, [this] { slot_processDelayedCommand(); });
}

void Vantrelo::slot_processDelayedCommand()
{
    if (m_delayedCommands.isEmpty())
        return;
    const int command = m_delayedCommands.takeFirst();
    AppStream *stream = currentStream();
    if (command == 1 && stream)
        stream->downloadWebsite();
}

void Vantrelo::streamStarted(AppStream *stream, bool justConnected)
{
    if (stream != currentStream()) {
        qCDebug(lcWindow) << "Returning from streamStarted";
        return;
    }
    qCDebug(lcWindow) << "streamStarted";
    AppSettings &settings = AppSettings::instance();
    BASS::Station &station = stream->GetStation();

    // A stream made current again plays at its own volume at once.
    if (!justConnected)
        stream->FadeVolume(false, 0);

    applyStartVolume(stream);

    // Display: the pictures go, the info parts come.
    if (m_lblLogo)
        m_lblLogo->clear();
    if (m_lblFlag)
        m_lblFlag->show();
    // The flag's menu names the station's place and offers its weather.
    if (auto *flag = qobject_cast<FlagLabel *>(m_lblFlag))
        flag->setStream(stream);
    updateNowPlaying(stream);

    const int bitrate = stream->isFileStream() ? stream->GetLocalBitrate() : stream->GetBitrate();
    if (stream->isFileStream() ? bitrate > 0 : (bitrate > 0 && bitrate < 1024))
        station.currentStream().setBitrate(bitrate);

    // A station started for recording records from its first second on.
    if (stream->HasSplitMode() && !stream->isRecording() && !stream->stopAfterTrack())
        startAutoRecording(stream);

    // Logo.
    if (stream->isLastFM()) {
        QString userName;
        QString digest;
        settings.GetLastFMLogin(userName, digest);
        QString site = QStringLiteral("https://www.last.fm");
        if (!userName.isEmpty())
            site += QStringLiteral("/user/") + userName;
        station.setWebsite(site);
        if (m_playingList)
            m_playingList->refreshStreamItem(stream);
    }
    // ==== currently-playing frame
    showStreamInPlayingFrame(stream);
    // ==== end of currently-playing frame
    requestStreamLogo(stream);
    // The first track's cover can arrive while the stream still connects,
    // before it is the current one: it shows now.
    if (!stream->coverArt().isNull())
        setCoverArt(stream, stream->coverArt(), true);
    // The track the station sent while it connected is the first of the
    // track history.
    if (m_trackHistory)
        m_trackHistory->addToTrackHistory(stream);

    // Flag label and the station's details.
    if (m_nowPlayingPanel)
        m_nowPlayingPanel->showLocation(station.location());
    if (station.name().isEmpty())
        station.setName(stream->GetDisplayName());
    if (!stream->isFileStream()) {
        const int kbps = stream->GetBitrate();
        if (kbps > 0 && kbps < 1024)
            station.currentStream().setBitrate(kbps);
    }
    const int type = stream->GetStreamType();
    if (type > 0)
        station.currentStream().setStreamType(type);

    if (!stream->isFileStream() && station.stationID().isEmpty()) {
        // A station without id takes the id of its address and counts as
        // one from outside the directory.
        Preset record;
        record.setFromStation(station);
        record.ensureIds();
        station.setStationID(record.stationId());
        station.setExternal(true);
    }
    // The last played station: the favourite's record, else the stream's.
    if (!stream->isFileStream() && !station.stationID().isEmpty())
        settings.SetLastPlayedStation(station.stationID());

    if (m_streams->pendingStreams().isEmpty())
        setWorking(false);
    // The next-track button belongs to streams that have a next track.
    if (m_btForward)
        m_btForward->setVisible(stream->isPlaylist() || stream->isLastFM());
    updateRecordControls(stream);

    if (justConnected) {
        updateStreamCount(false);
    } else {
        if (stream->IsStalled())
            setStreamState(stream, AppStream::PlayStateStalled, true);
        refreshPlayingPanel();
        // Another open stream became current: the counter shows its place.
        updateStreamCount(false);
    }

    if (justConnected && !stream->isFileStream())
        requestStationTime(stream);
    if (justConnected) {
        if (!stream->isFileStream() && !stream->isLastFM()) {
            logConnection(tr("Playing started"), stream);
            addToRecentStations(stream);
            // ==== featured pages and the playing list
            // The recently played page shows the station at once.
            if (TreeRecentFrame *recent = recentPanel())
                recent->loadRecentStations(true);
            // ==== end of featured pages and the playing list
            // A play that really started counts for the station.
            Preset counted;
            counted.setStationId(station.stationID());
            if (!counted.stationId().isEmpty()) {
                StationHistoryDatabase::instance()->countPlay(counted);
                if (findFavorite(counted.stationId()))
                    StationFavoritesDatabase::instance()->countPlay(counted);
                if (m_treeTabsFrame)
                    m_treeTabsFrame->updatePlayCount(counted.stationId());
            }
        }
        // The sound slides in over the configured fade-in time.
        stream->FadeVolume(false, -1);
        setStreamState(stream, AppStream::PlayStatePlaying, true);
    } else {
        stream->SetPlayState(AppStream::PlayStatePlaying);
    }
    // The position widgets belong to played files only.
    const bool file = stream->isFileStream();
    if (file && m_recordingTracks.isEmpty())
        setFileLength(stream->GetLocalDuration());
    setPositionWidgetsVisible(file);
    if (m_btRecord) {
        m_btRecord->show();
        m_btRecord->setChecked(stream->isRecording());
    }
    // ==== favourites: "Add to Favorites" for the playing station
    updateFavoriteButtons(stream);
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
        if (stream->isLastFM()) {
            // Last.fm radio records song by song.
            setLastFMStream(stream);
            slot_StartRecordingLastFM();
            return;
        }
        if (stream == currentStream()) {
            slot_StartRecording();
            return;
        }
        // A stream that gave way to another meanwhile still records.
        startRecording(stream, false, stream->GetSplitMode() == 1);
    });
}

void Vantrelo::addToRecentStations(AppStream *stream)
{
    if (!stream || stream->GetDisplayName().isEmpty() || stream->isTrackList() || stream->isTrackFile())
        return;
    // ==== recent stations: the recent menu shows this play when next shown
    markRecentMenuStale();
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
        qCDebug(lcWindow) << "WM_BASS_METADATA";
        const QString title = stream->GetCurrentSong().artistTitle();
        // A song the station's own page gave needs no filter, but only an
        // open channel shows it; a title of the stream passes the filter
        // (a local file's own tags are its titles).
        const bool fromPage = !stream->isFileStream() && stream->hasWebNowPlaying();
        const bool shown = fromPage ? stream->GetStreamHandle() != 0 : isTitleShown(title);
        if (!shown) {
            qCDebug(lcWindow).noquote() << "WM_BASS_METADATA - ignoring data " + title;
            break;
        }
        const bool isNew = isNewTitleForWindow(stream, title);
        // A new title ends the last one's cover search: its busy picture
        // goes, and the new track's look-up has all its attempts.
        stopCoverBusy();
        m_coverArtAttempts = 0;
        updateNowPlaying(stream);
        // A notice naming a missing address stays until it is clicked.
        if (stream == currentStream() && ui->statusBar->currentMessageLink().isEmpty())
            statusBar()->showMessage(displayText(title));
        if (isNew || stream != currentStream())
            QCoreApplication::postEvent(this, new EventStream(stream, QEvent::Type(EventTypeMetaData)));
        if (m_playingList)
            m_playingList->refreshStreamItem(stream);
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
        qCDebug(lcWindow) << "WM_BASS_CONNECTING";
        setStreamState(stream, AppStream::PlayStateConnecting, true);
        if (!(stream->isLastFM() && stream->isTrackList()))
            refreshPlayingLists();
        break;
    case BASS::WM_BASS_CONNECTED:
        qCDebug(lcWindow) << "WM_BASS_CONNECTED";
        setStreamState(stream, AppStream::PlayStateConnected, true);
        break;
    case BASS::WM_BASS_STOPPED:
        qCDebug(lcWindow) << "WM_BASS_STOPPED";
        // The stopped state is shown there.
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

bool Vantrelo::isNewTitleForWindow(AppStream *stream, const QString &title) const
{
    // Only what this window has shown counts: a title the previous run of
    // the program saw last is new again after a restart.
    Q_UNUSED(stream);
    return !title.isEmpty() && title != m_shownTitle;
}

void Vantrelo::showStreamTypeLine(AppStream *stream)
{
    if (!m_lblStreamType || !stream)
        return;
    const BASS::ChannelInfo &info = stream->GetChannelInfo();
    const QString channels = info.chans == 2 ? tr("Stereo") : tr("Mono");
    m_lblStreamType->setText(displayText(QStringLiteral("%1 %2").arg(
        stream->GetFormatName(), QStringLiteral("%1 %2").arg(channels, stream->FormatBitrate()))));
    m_lblStreamType->setToolTip(QStringLiteral("%1 Hz").arg(info.freq));
}

void Vantrelo::updateNowPlaying(AppStream *stream)
{
    if (!stream)
        return;
    if (stream == currentStream())
        updateTrayToolTip(stream);
    const BASS::Song &song = stream->GetCurrentSong();
    if (stream->isLastFM() && song.isEmpty())
        return;
    if (!m_streams->anyOpen() && m_nowPlayingPanel)
        m_nowPlayingPanel->showStatus(QString());
    if (m_lblStationTime) {
        const QTime time = stream->stationTime();
        m_lblStationTime->setText(time.isValid() ? time.toString(QStringLiteral("h:mm AP")) : QString());
        m_lblStationTime->setToolTip(stream->stationTimeText());
    }

    QStringList parts;
    if (!song.artist().isEmpty())
        parts << song.artist();
    if (!song.title().isEmpty())
        parts << song.title();
    const QString track = parts.join(QStringLiteral(" - "));
    const BASS::TrackInfo &record = streamTrack(stream);
    updatePlayingPanel(stream);
    if (stream != currentStream())
        return;
    // "Bookmark Song" for a song that is not bookmarked yet.
    setBookmarkEnabled(!record.isArtistEmpty() && !isTrackInWishList(record));

    QString header = stream->GetHeaderName();
    QString name = nowPlayingName(stream->GetDisplayName(), header, stream->isLastFM(),
                                  !stream->stationID().isEmpty());
    if (header.isEmpty())
        header = name;
    if (header.contains(QLatin1String("http://"), Qt::CaseInsensitive))
        header.clear();

    if (m_miniPlayer) {
        const QString channels = stream->GetChannelInfo().chans == 2 ? tr("Stereo") : tr("Mono");
        m_miniPlayer->setNowPlaying(stream, name.isEmpty() ? track : name,
                                    stream->GetFormatName() + QLatin1Char(' ') + channels, stream->FormatBitrate(),
                                    header, track);
    }

    // The info line: the header name, a played file's name, or the
    // download notice of a track list that is still an address.
    QString info = header;
    if (stream->isFileStream())
        info = QFileInfo(stream->GetConnectURL()).fileName();
    else if ((stream->isPlaylist() || stream->isTrackFile()) && info.contains(QLatin1String("http://")))
        info = tr("Downloading") + QStringLiteral("...");
    info = displayText(info);
    if (m_nowPlayingPanel)
        m_nowPlayingPanel->showStationName(info);

    if (track.trimmed().isEmpty()) {
        setPanelTrack(QString());
    } else {
        setPanelTrack(track.trimmed());
        if (m_miniPlayer)
            m_miniPlayer->setTrack(displayText(track.trimmed()));
        m_shownTitle = track;
    }
    showStreamTypeLine(stream);
    if (m_lblInfo) {
        m_lblInfo->setToolTip((stream->isTrackList() || stream->isTrackFile() || stream->isLastFM())
                                  ? QString()
                                  : stream->GetConnectURL());
        m_lblInfo->setStatusTip(displayText(name));
    }
    m_shownInfoText = info;
    setWindowTitle(boundedTitle(displayText(QString::fromLatin1(AppTitle) + QStringLiteral(" - ") + name
                                            + QStringLiteral(" - ") + track)));
}

void Vantrelo::updateBitrate(AppStream *stream)
{
    if (!stream)
        return;
    const int bitrate = stream->GetBitrate();
    if (bitrate == stream->property("ondavia_lastBitrate").toInt())
        return;
    stream->setProperty("ondavia_lastBitrate", bitrate);
    if (stream == currentStream())
        showStreamTypeLine(stream);

    // A favourite whose stream lacks its details gets them once.
    if (const QSharedPointer<Preset> favorite = findFavorite(stream->stationID())) {
        const PresetStreamPtr current = favorite->currentStream();
        if (current && (current->lacksDetails() || current->bitrateValue() == 0) && bitrate > 0) {
            PresetStream updated = *current;
            updated.setBitrate(bitrate);
            updated.setStreamType(stream->GetStreamType());
            favorite->removeStream(current->streamId());
            favorite->addStream(updated, true);
            StationFavoritesDatabase::instance()->updateStation(*favorite);
        }
    }
    if (m_miniPlayer)
        m_miniPlayer->setBitrate(stream->FormatBitrate());
    updatePlayingPanel(stream);
}

void Vantrelo::streamStopped(AppStream *stream, bool stationEnded)
{
    updatePlayButtons(stream);
    // The open-streams menu of the stop-all button lists what still plays.
    fillStreamMenu();
    if (!stream)
        return;
    // A minute later the fired schedules may fire again.
    QTimer::singleShot(60000, this, &Vantrelo::slot_resetSchedules);
    // Every stopped stream shows as stopped in the station lists, the
    // current one or not (the stream itself may have stored the state
    // already, unshown).
    setStreamState(stream, AppStream::PlayStateStopped, true);
    // ==== favourites: "Add to Favorites" once the stream is closed
    QTimer::singleShot(0, this, [this] { updateFavoriteButtons(); });
    if (stationEnded && stream != currentStream()) {
        updateNowPlaying(currentStream());
        // The set of open streams changed: the playing list and the
        // counter follow (a card must not outlive its stream).
        updateStreamCount(true);
        return;
    }
    // A file stream that was stopped for the next file plays again by now:
    // the played recording's tracks stay.
    const bool playsAgain = stream->isFileStream() && stream->isOpen();
    if (stationEnded && !stream->stationID().isEmpty())
        AppSettings::instance().SetLastPlayedStation(stream->stationID());
    logConnection(tr("Stopped"), stream);
    setWorking(false);
    if (!stationEnded && stream != m_streams->firstActive() && m_streams->anyOpen()) {
        // Another stream plays on: the display stays with it.
        m_streams->removePending(stream, false);
        updateNowPlaying(currentStream());
        updateStreamCount(true);
        return;
    }
    if (m_btRecord)
        m_btRecord->setVisible(m_streams->anyOpen());
    if (m_btForward && !m_streams->anyOpen())
        m_btForward->hide();
    if (stationEnded) {
        clearNowPlaying(stream);
        stream->Reset();
    }
    // The position widgets and the tracks of a played recording belong to
    // the stream that stopped.
    hideFilePosition();
    if (!playsAgain)
        forgetPlayedRecording();
    setWorking(false);
    m_streams->removePending(stream, false);
    updateTitle();
    updateStreamCount(true);
    if (!stream->isPlaylist()) {
        // The next open stream takes over when the current one is gone.
        QTimer::singleShot(500, this, [this] {
            AppStream *current = currentStream();
            if (current && current->isOpen())
                return;
            AppStream *next = m_streams->nextStream();
            if (next && next->isOpen())
                setCurrentStream(next, false);
        });
    }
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
    // Markup in a status is read as such; the line shows plain text only.
    if (m_nowPlayingPanel)
        m_nowPlayingPanel->showStatus(shown);
    if (m_miniPlayer && (!currentStream() || stream == currentStream()))
        m_miniPlayer->setStatus(MainInfoPanel::plainStatus(shown));
}
