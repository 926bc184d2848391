#pragma once

// What the main window hands to the panels around it: the library panel's
// list of open streams, the currently-playing view, the mini player, the
// track-information pane, the track history and the on-demand player. Each
// panel implements its interface; until the panel is made (the browser's
// panels come with the deferred start-up) the window holds a null pointer,
// and every hand-over checks it.

#include <QList>
#include <QtGlobal>
#include <QPixmap>
#include <QString>

class AppStream;
struct TrackEntry;
namespace BASS { class Song; class TrackInfo; }

// The library panel's list of open streams.
class PlayingListPanel
{
public:
    virtual ~PlayingListPanel() = default;
    // One stream's row (added when missing).
    virtual void updateStream(AppStream *stream) = 0;
    // Redraws one stream's row.
    virtual void refreshStreamItem(AppStream *stream) = 0;
    // The whole list: the open streams, in the registry's order.
    virtual void refreshStreams(const QList<AppStream *> &streams) = 0;
};

// The browser's "Currently Playing" view.
class CurrentlyPlayingPanel
{
public:
    virtual ~CurrentlyPlayingPanel() = default;
    virtual void refreshStreams(const QList<AppStream *> &streams) = 0;
    // The cover (or logo) shown for a stream; a null picture while one is
    // searched.
    virtual void setCoverArt(AppStream *stream, const QPixmap &picture) = 0;
    // A search that ended without a picture: "Searching..." goes.
    virtual void endCoverSearch() = 0;
};

// The small player window's copy of the now-playing display.
class MiniPlayerPanel
{
public:
    virtual ~MiniPlayerPanel() = default;
    virtual void setNowPlaying(AppStream *stream, const QString &station, const QString &format,
                               const QString &bitrate, const QString &header, const QString &track) = 0;
    virtual void setTrack(const QString &track) = 0;
    virtual void setBitrate(const QString &bitrate) = 0;
    virtual void setStatus(const QString &text) = 0;
    virtual void setInfo(const QString &text) = 0;
    virtual void setTitle(const QString &text) = 0;
    // The "%1/%2" count and the names of the previous and next streams
    // (all empty with fewer than two streams).
    virtual void setStreamCount(const QString &count, const QString &names, const QString &previous,
                                const QString &next) = 0;
    virtual void setCoverArt(const QPixmap &picture) = 0;
    // The logo picture with the link it opens; the logo's busy animation.
    virtual void setLogo(const QPixmap &picture, const QString &link)
    {
        Q_UNUSED(picture);
        Q_UNUSED(link);
    }
    virtual void setLogoBusy(bool on) { Q_UNUSED(on); }
};

// The library panel's track-information pane.
class TrackInfoPane
{
public:
    virtual ~TrackInfoPane() = default;
    virtual void updateLyrics(const BASS::Song &song) = 0;
};

// The history of the tracks that played.
class TrackHistoryKeeper
{
public:
    virtual ~TrackHistoryKeeper() = default;
    virtual void addToTrackHistory(AppStream *stream) = 0;
    // The history's entry of a track (by unique id) takes the track's
    // wish-list mark, and its row is drawn again.
    virtual void syncWishFlag(const BASS::TrackInfo &track) { Q_UNUSED(track); }
};

// Tracks played on demand (a video site's player) and the track lists of
// the track panel.
class OnDemandPlayer
{
public:
    virtual ~OnDemandPlayer() = default;
    virtual int playOnDemand(const QString &text) = 0;
    virtual void playPlaylistTrack(const QString &name, const QString &videoId, bool first, bool second) = 0;
    // The track list panel (browser category 8) shows the track that plays.
    virtual void showTrack(AppStream *stream, const TrackEntry &track) { Q_UNUSED(stream) Q_UNUSED(track) }
};
