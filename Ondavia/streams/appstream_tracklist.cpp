// The track list of an open stream: an artist's top tracks (or records
// handed to the stream's track-list client), each entry played from the
// first file of the audio-file search that names its artist and title, one
// connection per track on the GUI thread.
#include "streams/appstream.h"

#include "streams/eventstream.h"
#include "core/mainwindowapi.h"
#include "core/mainwindowpointer.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "streams/lastfmtracks.h"

#include "messageboxes.h"
#include "stringhash.h"

#include <QCoreApplication>
#include <QThread>

LastFMTracks *AppStream::trackList()
{
    if (!m_trackListClient)
        m_trackListClient = new LastFMTracks(this);
    return m_trackListClient;
}

bool AppStream::isTrackList() const
{
    return m_trackList || (m_trackListClient && !m_trackListClient->tracksEmpty());
}

void AppStream::clearTrackList()
{
    if (m_trackListClient)
        m_trackListClient->clear();
}

void AppStream::abortTrackList()
{
    if (m_trackListClient)
        m_trackListClient->abort();
}

bool AppStream::searchArtistTopTracks(const QString &artist)
{
    setStatusText(tr("Downloading") + QStringLiteral("..."));
    LastFMTracks *tracks = trackList();
    tracks->getArtistTopTracks(artist, false);
    return !tracks->tracksEmpty();
}

bool AppStream::playTrackAt(int index)
{
    return playTrack(trackList()->trackAt(index));
}

bool AppStream::playNextTrack()
{
    return playTrack(trackList()->nextTrack());
}

const TrackFileEntry *AppStream::searchTrackFile(const QString &text)
{
    LastFMTracks *tracks = trackList();
    tracks->searchTrackFiles(text, false);
    // The search's own choice falls back on its first file; a file that
    // does not name both the artist and the title is another track.
    const TrackFileEntry *file = tracks->findTrackFile(text);
    if (!file || file->artist.isEmpty() || file->title.isEmpty()
        || !text.contains(file->artist, Qt::CaseInsensitive) || !text.contains(file->title, Qt::CaseInsensitive))
        return nullptr;
    return file;
}

bool AppStream::playTrack(const TrackEntry *track)
{
    if (!track)
        return false;
    // The entry may live in the list the search below refills: copy it.
    const TrackEntry entry = *track;
    LastFMTracks *tracks = trackList();
    tracks->setCurrentTrack(track);
    setStatusText(tr("Downloading") + QStringLiteral("..."));
    const QString text = entry.artist.name + QLatin1Char(' ') + entry.name;
    const TrackFileEntry *found = searchTrackFile(text);
    if (tracks->trackFilesEmpty()) {
        setStatusText(tr("Failed to find track!"));
        return false;
    }
    if (!found)
        return false;
    const TrackFileEntry file = *found;
    // A new connection on this thread: the cancel that ended the previous
    // track (its stop) is not this one's.
    ClearConnectCancel();
    if (!ConnectURL(file.url))
        return false;
    setNowPlayingText(file.artist, file.title);
    return true;
}

const TrackFileEntry *AppStream::playTrackFileSearch(const TrackEntry *track)
{
    if (!track)
        return nullptr;
    const QString artist = track->artist.name;
    const QString title = track->name;
    const TrackFileEntry *file = searchTrackFile(artist + QLatin1Char(' ') + title);
    if (trackList()->trackFilesEmpty()) {
        QT_EXT::msgQuestion(tr("Track not found for") + QLatin1Char(' ') + title);
        return nullptr;
    }
    if (!file)
        return nullptr;
    // A one-stream station of the file, named after the artist.
    Preset preset;
    preset.setStationId(makeIdFromUrl(file->url));
    preset.setStationName(artist + QLatin1Char(' ') + tr("Tracks"));
    preset.setCountry(QStringLiteral("UK"));
    PresetStream stream;
    stream.setUrl(file->url);
    preset.addStream(stream, true);
    setPreset(preset);
    return file;
}

void AppStream::afterTrackConnected()
{
    // Connected on the GUI thread: the track fades in when it is the
    // window's stream, and a recording of the list goes on with it.
    if (QThread::currentThread() != thread())
        return;
    if (MainWindowApi *window = mainWindowApi()) {
        if (window->currentStream() == this)
            FadeVolume(false);
    }
    if (!m_trackListRecording)
        return;
    if (m_stopAfterTrack) {
        m_trackListRecording = false;
        m_stopAfterTrack = false;
    } else if (QObject *target = mainWindowObject()) {
        QCoreApplication::postEvent(target, new EventStartRecording(this));
    }
}
