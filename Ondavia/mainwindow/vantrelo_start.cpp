// From a station record or an address to a connecting stream, and the one
// road for stopping a stream with the user's consent.
#include "mainwindow/vantrelo.h"
#include "logcategories.h"

#include "dialogs/connectlogdlg.h"
#include "streams/mediatags.h"

#include "browser/treebase.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "desktophelpers.h"
#include "mainwindow/playlistreplyurls.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "presets/presetstream.h"
#include "presets/recentstationlist.h"
#include "presets/treestationitem.h"
#include "playlistparser.h"
#include "settings/appsettings.h"
#include "song.h"
#include "ui_vantrelo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QTreeWidgetItem>

namespace {

// Stream types that play in the browser, not in the program.
constexpr int StreamTypeMp4 = 8;
constexpr int StreamTypeWebsite = 10;

} // namespace

void Vantrelo::logConnection(const QString &text, AppStream *stream)
{
    logConnectionFor(text, stream ? stream->GetDisplayName() : QString(), stream != nullptr);
}

void Vantrelo::logConnectionFor(const QString &text, const QString &streamName, bool withName)
{
    // "Fri Dec 18 03:27:51 2026 - Playing started - Jazz FM"
    QString line = QDateTime::currentDateTime().toString(Qt::TextDate) + QStringLiteral(" - ") + text;
    if (withName)
        line += QStringLiteral(" - ") + streamName;
    m_connectionLog.append(line);
    // The open Connect Log shows it at once.
    if (m_logWindow)
        m_logWindow->addLogLine(line);
    qCDebug(lcWindow).noquote() << "Connection:" << line;
}

bool Vantrelo::isFavoriteStation(const QString &stationId) const
{
    return !findFavorite(stationId).isNull();
}

void Vantrelo::openInBrowser(const QString &url)
{
    QT_EXT::openUrl(url);
}

AppStream *Vantrelo::connectPreset(const Preset &preset, bool reuseOpen, bool mergeFavorite, BASS::Song *song,
                                   bool silent, bool selectWhenCurrent, bool *alreadyOpen)
{
    if (alreadyOpen)
        *alreadyOpen = false;
    if (preset.isEmpty(false)) {
        const QString text = tr("Failed to start station - ") + preset.stationName() + tr(" - station not found");
        logConnection(text);
        if (!silent)
            QT_EXT::msgInformation(text);
        return nullptr;
    }

    // A favourite plays with its own record: its streams, options and
    // current stream.
    Preset station = preset;
    if (mergeFavorite) {
        if (const QSharedPointer<Preset> favorite = findFavorite(preset.stationId())) {
            station = *favorite;
            const PresetStreamPtr current = favorite->currentStream();
            station.clearStreams(true);
            for (const PresetStreamPtr &stream : favorite->streams()) {
                if (!station.containsUrl(stream->url()))
                    station.addStream(*stream, false);
            }
            if (current)
                station.setCurrentStream(current->streamId());
        }
    }

    if (reuseOpen) {
        AppStream *open = m_streams->findByUrl(station.currentUrl());
        if (!open && !station.stationId().isEmpty())
            open = m_streams->findById(station.stationId());
        if (open && open->isOpen()) {
            setCurrentStream(open, false);
            if (alreadyOpen)
                *alreadyOpen = true;
            return open;
        }
    }

    QString url = station.currentUrl();
    if (url.isEmpty())
        url = station.currentListenUrl();

    const int type = station.streamType();
    if (type == StreamTypeMp4 || type == StreamTypeWebsite) {
        openInBrowser(url);
        return nullptr;
    }

    const bool multiple = AppSettings::instance().UseMultipleStreams();
    if (!multiple && !stopCurrentForNewStart())
        return nullptr;

    AppStream *stream = m_streams->firstStream();
    if (!stream || !stream->isTrackList())
        stream = openStream(url, multiple);
    if (!stream) {
        if (!isLastFMReplacePending())
            logConnection(QStringLiteral("Failed to create stream"));
        return nullptr;
    }

    stream->setPreset(station);
    logConnection(tr("Connecting") + QStringLiteral("..."), stream);
    logConnection(url, stream);
    stream->GetStation().setSilent(silent ? 1 : 0);
    if (preset.recordMode() != 0)
        stream->SetSplitMode(preset.recordMode());
    if (song)
        stream->SetCurrentSong(*song);
    stream->setSelectWhenCurrent(selectWhenCurrent);
    return connectStreamTo(stream, url, nullptr);
}

AppStream *Vantrelo::playTreeItem(QTreeWidgetItem *item)
{
    constexpr int MessageMs = 5000;
    if (!item) {
        showStatusMessage(tr("You must select a station first"), MessageMs);
        return nullptr;
    }

    // The row belongs to its own tree, whichever list the window shows.
    auto *tree = qobject_cast<TreeBase *>(item->treeWidget());
    if (!tree) {
        // A list that marks its rows with the station id.
        const QString id = item->data(0, Qt::UserRole).toString();
        QSharedPointer<Preset> station = findFavorite(id);
        if (!station && !id.isEmpty())
            station = g_recentStations.find(id);
        return station ? connectPreset(*station, true, true) : nullptr;
    }
    auto *stationItem = dynamic_cast<TreeStationItem *>(tree->treeItem(item));
    if (!stationItem)
        return nullptr;

    QString address = stationItem->streamUrl();
    if (address.isEmpty())
        address = stationItem->listenUrl().section(QLatin1Char('|'), 0, 0);
    if (address.isEmpty()) {
        showStatusMessage(tr("No valid URL found"), MessageMs);
        return nullptr;
    }

    // The station that plays already keeps playing: this comes before the
    // one-stream rule, which would stop it.
    const QString stationId = stationItem->stationId();
    AppStream *current = currentStream();
    if (current && !stationId.isEmpty() && current->stationID() == stationId
        && (current->isOpen() || current->isBusy()))
        return nullptr;

    // One start, one stream object: the station goes the way of every
    // station start (one-stream rule, reuse, the stream's record).
    Preset station;
    if (const Preset *record = stationItem->preset()) {
        station = *record;
        if (const PresetStreamPtr chosen = station.findStreamByUrl(address))
            station.setCurrentStream(chosen->streamId());
    } else {
        station.setFromStationItem(*stationItem);
    }
    if (station.currentUrl().isEmpty() && station.currentListenUrl().isEmpty()) {
        station.setStreamUrl(address);
        station.setStreamListenUrl(address);
    }
    return connectPreset(station, true, true);
}

bool Vantrelo::stopCurrentForNewStart()
{
    AppStream *current = currentStream();
    return !current || !current->isOpen() || stopStream(current, true, true);
}

AppStream *Vantrelo::connectURL(const QString &url, BASS::Song *song)
{
    if (url.trimmed().isEmpty())
        return nullptr;
    const QFileInfo file(url);
    if (file.isAbsolute() && file.isFile()) {
        // A playlist file names the streams to play; any other file plays.
        if (isPlaylistFileName(url))
            return playPlaylistFile(url);
        playFilePath(url);
        return currentStream();
    }

    // A Last.fm station ("lastfm://...") goes the same way: its stream hands
    // it to its Last.fm radio client instead of the engine.
    // The single-stream rule comes before a stream object is taken: a
    // declined stop leaves nothing handed out.
    const bool multiple = AppSettings::instance().UseMultipleStreams();
    if (!multiple && !stopCurrentForNewStart())
        return nullptr;

    // A stream object of its own: a start still connecting at the head of
    // the pending list is not taken over.
    AppStream *stream = openStream(url, multiple);
    if (!stream)
        return nullptr;
    return connectStreamTo(stream, url, song);
}

AppStream *Vantrelo::playPlaylistFile(const QString &path)
{
    const QStringList urls = playlistFileUrls(path);
    // The playlist's own name for its station, else the file's.
    QString name = playlistFileTitle(path);
    if (name.isEmpty())
        name = QFileInfo(path).completeBaseName();
    if (urls.isEmpty()) {
        showStatusMessage(tr("No valid URL found") + QStringLiteral(": ") + QFileInfo(path).fileName(), 10000);
        return nullptr;
    }
    const bool multiple = AppSettings::instance().UseMultipleStreams();
    if (!multiple && !stopCurrentForNewStart())
        return nullptr;
    AppStream *stream = openStream(urls.first(), multiple);
    if (!stream)
        return nullptr;
    // The station is the playlist: named as its first entry's title says
    // (or after its file), its first address the one a reconnect takes.
    BASS::Station &station = stream->GetStation();
    if (station.streams().isEmpty() && station.currentStream().url().isEmpty()) {
        BASS::StationStream entry;
        entry.setUrl(urls.first());
        station.addStream(entry, true);
        station.setName(name);
    }
    showDownloading(stream);
    startPlaylist(stream, urls);
    updatePlayButtons(stream);
    return stream;
}

void Vantrelo::openStartTarget(const QString &target)
{
    if (BASS::PlaylistParser::IsStreamURL(target)) {
        connectURL(target);
        return;
    }
    if (!QFileInfo(target).isFile()) {
        showStatusMessage(tr("File not found: %1").arg(QDir::toNativeSeparators(target)), 10000);
        return;
    }
    connectURL(QFileInfo(target).absoluteFilePath());
}

AppStream *Vantrelo::connectStreamTo(AppStream *stream, const QString &url, BASS::Song *song)
{
    BASS::Station &station = stream->GetStation();
    if (station.streams().isEmpty() && station.currentStream().url().isEmpty()) {
        BASS::StationStream entry;
        entry.setUrl(url);
        station.addStream(entry, true);
        station.setName(url);
    }
    showDownloading(stream);
    if (song)
        stream->SetCurrentSong(*song);

    const QString server = AppSettings::GetWebServerUrl();
    const QString id = server.isEmpty() ? QString() : stationIdFromSiteUrl(url, server);
    if (!id.isEmpty()) {
        station.setStationID(id);
        station.setLogoUrl(server + QStringLiteral("images/logos/") + id + QStringLiteral(".jpg"));
    }

    if (!playPlaylistUrl(stream, url))
        startStream(stream, url);
    updatePlayButtons(stream);
    return stream;
}

QString Vantrelo::stationIdFromSiteUrl(const QString &url, const QString &siteUrl)
{
    QString base = siteUrl;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The site with or without its secure scheme.
    const QString host = base.mid(base.indexOf(QLatin1String("://")) + 3);
    if (host.isEmpty() || !url.contains(host))
        return QString();
    int at = url.indexOf(QLatin1String("station_id="));
    int skip = 11;
    if (at < 0) {
        at = url.indexOf(QLatin1String("id="));
        skip = 3;
    }
    if (at < 0)
        return QString();
    const int start = at + skip;
    const int end = url.indexOf(QLatin1Char('&'), start);
    return url.mid(start, end < 0 ? -1 : end - start);
}

bool Vantrelo::playPlaylistUrl(AppStream *stream, const QString &url)
{
    if (!stream || !BASS::BassQt::IsPlaylistURL(url))
        return false;
    setStreamState(stream, AppStream::PlayStateDownloading, true);
    stream->DownloadPlaylistFile(url);
    return true;
}

bool Vantrelo::readyToConnect(AppStream *stream, bool haveAddress)
{
    if (!stream)
        return false;
    if (!haveAddress) {
        const bool wasBusy = m_busy;
        m_busy = true;
        streamStopped(stream, false);
        m_busy = wasBusy;
        return false;
    }
    if (!initSoundSystem()) {
        setStreamStatus(stream, tr("The sound system is not ready"), false);
        m_streams->removePending(stream, true);
        return false;
    }
    return true;
}

void Vantrelo::startStream(AppStream *stream, const QString &url)
{
    if (!readyToConnect(stream, !url.isEmpty()))
        return;
    stream->SetStationURL(url);
    stream->ClearPlaylistURLs();
    stream->startConnectThread();
}

void Vantrelo::startPlaylist(AppStream *stream, const QStringList &urls)
{
    if (!readyToConnect(stream, !urls.isEmpty()))
        return;
    stream->SetPlaylistURLs(urls);
    stream->startConnectThread();
}

bool Vantrelo::cancelPendingConnect()
{
    AppStream *stream = m_streams->firstStream();
    if (!stream)
        return false;
    const bool wasBusy = stream->isBusy();
    stream->stopConnecting(2000);
    stream->AbortDownloads();
    m_streams->removePending(stream, false);
    return wasBusy;
}

bool Vantrelo::stopStream(AppStream *stream, bool byUser, bool fade)
{
    if (!stream)
        return false;
    AppSettings &settings = AppSettings::instance();
    // A volume set in the last seconds is kept before the stream goes.
    if (byUser && stream == currentStream())
        saveVolumes();
    if (byUser && settings.GetStationVolume() && !stream->stationID().isEmpty() && stream->ownVolume() >= 0) {
        EventSaveToDatabase record(EventSaveToDatabase::StationVolume);
        record.key = stream->stationID();
        record.value = stream->ownVolume();
        QCoreApplication::sendEvent(this, &record);
    }
    if (!byUser && (stream->isLastFM() || stream->isTrackList())) {
        stream->stop(false);
        return true;
    }
    if (byUser && stream->isRecording()) {
        const int answer = QT_EXT::msgTimedQuestion(
            this, tr("You are currently recording. Are you sure you wish to stop playing the station?"), 10000,
            QT_EXT::MsgYes, true);
        if (answer != QT_EXT::MsgYes)
            return false;
    }
    // The station ends by the user's hand: no reconnect follows, not even
    // one already waiting for its timer.
    const QString stationId = stream->stationID();
    m_reconnects.remove(stationId);
    forgetConnectRetries(stream);
    if (!stationId.isEmpty()) {
        for (int i = m_reconnectPresets.size() - 1; i >= 0; --i) {
            if (m_reconnectPresets.at(i).stationId() == stationId)
                m_reconnectPresets[i].clear();
        }
        for (int i = m_timedOutSchedules.size() - 1; i >= 0; --i) {
            if (m_timedOutSchedules.at(i).station().stationId() == stationId)
                m_timedOutSchedules.removeAt(i);
        }
    }
    stopRecording(stream);
    setStreamState(stream, AppStream::PlayStateStopping, true);
    const bool wasOpen = stream->isOpen();
    if (wasOpen) {
        stream->stop(fade);
    } else {
        // A connection still under way (a playlist's entries tried in turn)
        // ends before the stream returns to idle: its thread writes the
        // engine's state the reset clears.
        stream->cancelConnect();
        stream->Reset();
    }
    if (stream->isLastFM() || stream->isTrackList()) {
        streamStopped(stream, false);
        if (!m_streams->anyOpen())
            clearNowPlaying(stream);
    } else if (wasOpen) {
        // The stop cancels the stream's connection, and the engine's stopped
        // event of a cancelled connection is not acted on: the display of
        // the stopped station follows here, with the others still playing.
        streamStopped(stream, true);
    }
    if (!m_streams->anyOpen())
        clearNowPlaying(stream);
    return true;
}

bool Vantrelo::playFilePath(const QString &path)
{
    playFile(path, QFileInfo(path).fileName());
    return isPlaying(currentStream());
}

void Vantrelo::playFile(const QString &path, const QString &text)
{
    const bool multiple = AppSettings::instance().UseMultipleStreams();
    if (!multiple)
        stopStream(currentStream(), false, true);
    if (AppStream *file = m_streams->firstFileStream()) {
        const bool wasBusy = m_busy;
        m_busy = true;
        file->stop(false);
        file->Reset();
        m_busy = wasBusy;
    }
    if (!m_streams->firstStream())
        openStream(QDir::toNativeSeparators(path), multiple);
    AppStream *stream = m_streams->firstStream();
    if (!stream)
        return;
    stream->stop(false);
    stream->Reset();
    stream->GetStation().setName(text);
    // The file's own tags, with its picture and lyrics.
    BASS::Song song;
    song.setFilePath(path);
    if (m_mediaTags)
        m_mediaTags->readTags(song, true);
    if (!initSoundSystem()) {
        m_streams->removePending(stream, true);
        return;
    }
    if (!stream->OpenFile(path) || !stream->GetStreamHandle()) {
        m_streams->removePending(stream, true);
        setStreamStatus(stream, tr("Failed to play %1").arg(text), false);
        return;
    }
    const QSharedPointer<QPixmap> picture = song.picture();
    if (picture && !picture->isNull()) {
        stream->setCoverArt(*picture);
        showCoverArt(stream);
    }
    if (!song.isEmpty() || !song.lyrics().isEmpty())
        stream->setNowPlaying(song);
}
