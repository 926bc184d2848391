// The currently-playing frame: the station information of the playing
// stream and its logo, on the page of the browser's "Currently Playing"
// category.
#include "mainwindow/vantrelo.h"

#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "htmlviews/currentlyplayingframe.h"
#include "htmlviews/stationinfopanel.h"
#include "streams/lastfmtracks.h"
#include "song.h"
#include "ui_vantrelo.h"

#include <QPixmap>

// Feeds the "Currently Playing" page: station text, logo and current track are each pushed into a
// frame that is looked up anew on every call. While the tabs or the page do not exist the lookup
// gives null, and the updates quietly do nothing. Logo and track are accepted from the current
// stream only, so a second stream playing beside it cannot overwrite them.
CurrentlyPlayingFrame *Vantrelo::currentlyPlayingFrame() const
{
    if (!m_treeTabsFrame)
        return nullptr;
    return qobject_cast<CurrentlyPlayingFrame *>(m_treeTabsFrame->panelWidget(BrowserCategory::CurrentlyPlaying));
}

void Vantrelo::slot_currentlyPlaying()
{
    showPanel(BrowserCategory::CurrentlyPlaying);
}

void Vantrelo::showStreamInPlayingFrame(AppStream *stream)
{
    CurrentlyPlayingFrame *frame = currentlyPlayingFrame();
    if (!frame || !stream)
        return;
    frame->clear();
    frame->showStream(stream);
}

void Vantrelo::setPlayingFrameLogo(AppStream *stream, const QPixmap &picture)
{
    CurrentlyPlayingFrame *frame = currentlyPlayingFrame();
    if (!frame || !stream || stream != currentStream())
        return;
    frame->setLogo(&picture);
}

void Vantrelo::markPlayingTrack(AppStream *stream)
{
    CurrentlyPlayingFrame *frame = currentlyPlayingFrame();
    if (!frame || !stream || stream != currentStream())
        return;
    LastFMTracks::Track track;
    // The entry at the track list's current index wins; without a list, or without such an entry,
    // the stream's current song supplies title and artist.
    LastFMTracks *list = stream->isTrackList() ? stream->trackList() : nullptr;
    if (const LastFMTracks::Track *entry = list ? list->trackAt(list->currentIndex()) : nullptr) {
        track = *entry;
    } else {
        const BASS::Song &song = stream->GetCurrentSong();
        track.name = song.title();
        track.artist.name = song.artist();
    }
    // With neither title nor artist the mark already shown stays.
    if (track.name.isEmpty() && track.artist.name.isEmpty())
        return;
    frame->stationInfoPanel()->infoFrame()->setCurrentTrack(&track);
}
