// The Music and Playlist pages as the window drives them: tracks handed to
// the artist playlist, an artist's tracks shown, the playlist's next track
// on Next, the window's own track-file dialog and a found file played.
#include "mainwindow/vantrelo.h"

#include "browser/browsercategory.h"
#include "streams/appstream.h"
#include "streams/eventstream.h"
#include "tracks/tracksdlg.h"
#include "tracks/treeartistplaylistframe.h"
#include "tracks/treeartisttracks.h"
#include "tracks/treeartisttracksframe.h"

#include "environment.h"

#include <QApplication>
#include <QCoreApplication>

// Passes tracks, artists and imported lists to the Music and Playlist pages, and asks for playback
// by posting events to the window instead of starting it here. Both pages are looked up at each
// use and may be null, which the callers check. The two showInTrackPanel overloads end in the hash
// one. nextTrack picks its way by the kind of stream, and only its playlist paths take entries
// from the page.
TreeArtistTracksFrame *Vantrelo::musicPanel() const
{
    return qobject_cast<TreeArtistTracksFrame *>(categoryPanel(BrowserCategory::Music));
}

TreeArtistPlaylistFrame *Vantrelo::playlistPanel() const
{
    return qobject_cast<TreeArtistPlaylistFrame *>(categoryPanel(BrowserCategory::Playlist));
}

// Created at the first call and then shared by later ones.
LastFMTracks *Vantrelo::windowTracks()
{
    if (!m_lastFMTracks)
        m_lastFMTracks = new LastFMTracks(this);
    return m_lastFMTracks;
}

void Vantrelo::showInTrackPanel(const QHash<QString, QSharedPointer<BASS::TrackInfo>> &tracks, int position,
                                bool asVideo)
{
    Q_UNUSED(position)
    showPanel(BrowserCategory::Playlist);
    TreeArtistPlaylistFrame *panel = playlistPanel();
    if (!panel)
        return;
    // Ctrl held adds the tracks as videos too.
    const bool video = asVideo || (QT_EXT::keyboardModifiers() & Qt::ControlModifier);
    panel->addTracks(tracks, video);
}

void Vantrelo::showInTrackPanel(const QMap<QString, QSharedPointer<BASS::TrackInfo>> &tracks, int first,
                                int second)
{
    // Copying into a hash loses the map's key order. A non-zero second becomes the video flag, and
    // first goes into a parameter that is not used.
    BASS::TrackHash hash;
    for (auto it = tracks.cbegin(); it != tracks.cend(); ++it)
        hash.insert(it.key(), it.value());
    showInTrackPanel(hash, first, second != 0);
}

void Vantrelo::showArtistTracks(const QString &artist)
{
    showPanel(BrowserCategory::Music);
    if (TreeArtistTracksFrame *panel = musicPanel())
        panel->showArtist(artist);
}

void Vantrelo::showArtistAlbums(const QString &artist)
{
    showPanel(BrowserCategory::Music);
    if (TreeArtistTracksFrame *panel = musicPanel())
        panel->showAlbums(artist);
}

// Returns the number of tracks read, 0 without a Playlist page. The page is brought forward after
// a successful read, so text without tracks leaves the current page in view.
int Vantrelo::importTrackList(const QString &text)
{
    TreeArtistPlaylistFrame *panel = playlistPanel();
    const int read = panel ? panel->addTracksFromTable(text) : 0;
    if (read > 0)
        showPanel(BrowserCategory::Playlist);
    return read;
}

void Vantrelo::showLyrics(const QString &name)
{
    showLyricsOf(name);
}

// The kinds are tested in order: no stream, playlist, track list, Last.fm. A stream of none of
// these makes Next switch to the next open stream.
void Vantrelo::nextTrack(AppStream *stream, bool forward)
{
    TreeArtistPlaylistFrame *panel = playlistPanel();
    // Takes the next entry, marks it as played and redraws the list; null when the page is missing
    // or has no next entry.
    auto nextEntry = [this, panel]() -> QSharedPointer<BASS::TrackInfo> {
        if (!panel)
            return {};
        QSharedPointer<BASS::TrackInfo> next = panel->nextTrack(true);
        if (next) {
            next->setPlayed(true);
            panel->trackView()->refresh();
        }
        return next;
    };
    if (!stream) {
        const QSharedPointer<BASS::TrackInfo> next = nextEntry();
        // With no stream to end, a missing entry means there is nothing to do. The playlist branch
        // below posts its event even then, with a null track.
        if (!next)
            return;
        QCoreApplication::postEvent(this, new EventPlaylistTrack(nullptr, next.data(), forward, false));
        AppStream *current = currentStream();
        // Keeps the page's current entry in view, provided the current stream has a song title.
        if (current && !current->GetCurrentSong().isEmpty() && panel->currentTrack()) {
            const QModelIndex index = panel->trackView()->indexOfTrack(panel->currentTrack().data());
            if (index.isValid())
                panel->trackView()->scrollTo(index);
        }
        return;
    }
    // The list goes on: the entry's recording ends without the question
    // about stopping the station, and the next entry records again.
    if (stream->isPlaylist()) {
        // Must be read before stopRecording. It is false when the stream was to stop after this
        // track, so the next entry is then not recorded.
        const bool recording = stream->isRecording() && !stream->stopAfterTrack();
        stopRecording(stream);
        stopStream(stream, true, true);
        const QSharedPointer<BASS::TrackInfo> next = nextEntry();
        QCoreApplication::postEvent(this, new EventPlaylistTrack(stream, next.data(), forward, recording));
        return;
    }
    if (stream->isTrackList()) {
        // The stop keeps the list: the event plays its next entry.
        stopRecording(stream);
        stopStream(stream, true, true);
        QCoreApplication::postEvent(this, new EventTrack(stream, nullptr));
        return;
    }
    if (stream->isLastFM()) {
        // Unlike the two kinds above, the stream is not stopped here; the event alone asks for the
        // next track.
        QCoreApplication::postEvent(this, new EventLastFMTrack(stream, nullptr));
        return;
    }
    selectNextStream();
}

void Vantrelo::slot_showTracksDlg()
{
    // A dialog for each opening: every opening searches afresh.
    TracksDlg dialog(this, false);
    connect(&dialog, &TracksDlg::signal_trackFileActivated, this, &Vantrelo::slot_trackFileActivated);
    runDialog(dialog);
}

void Vantrelo::slot_trackFileActivated(const LastFMTracks::TrackFile *file)
{
    if (!file)
        return;
    // Posted, so the dialog's signal returns before the file is handled; the null stream means no
    // existing one is named.
    QCoreApplication::postEvent(this, new EventTrackFile(nullptr, file));
}
