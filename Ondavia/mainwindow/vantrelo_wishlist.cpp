// The wish lists (bookmarks) of tracks and videos: the window keeps them in
// memory and in the application database, tells the bookmarks service, the
// Bookmarks page and "Bookmark Song"; also the album-tracks menu of the cover
// label, the purchase link of the playing song and the video download slots,
// which have nothing to do without a downloads panel.
#include "mainwindow/vantrelo.h"
#include "widgets/taskbarwinapp.h"

#include "albuminfo.h"
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "streams/streammanager.h"
#include "core/windowpanels.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "stringhelpers.h"
#include "streams/lastfmtracks.h"
#include "services/trackapi.h"
#include "settings/video.h"
#include "settings/appdatabase.h"
#include "settings/appsettings.h"
#include "htmlviews/trackhistoryview.h"
#include "ui_vantrelo.h"
#include "wishlist/treewishlistframe.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

void Vantrelo::setupWishLists()
{
    // The service address is read from "BookmarksServiceUrl" at every
    // request; empty keeps the bookmarks local.
    m_trackApi = new TrackAPI(this);
}

TreeWishListFrame *Vantrelo::wishListPanel() const
{
    return qobject_cast<TreeWishListFrame *>(categoryPanel(BrowserCategory::Bookmarks));
}

void Vantrelo::setBookmarkEnabled(bool on)
{
    // The taskbar's bookmark button, the form's entry and the tray's.
    if (m_taskBar)
        m_taskBar->setWishListEnabled(on);
    ui->actionBookmark_Song->setEnabled(on);
    if (m_trayBookmarkAction)
        m_trayBookmarkAction->setEnabled(on);
}

// ---- the track wish list ------------------------------------------------------------

void Vantrelo::loadTrackWishList()
{
    m_trackWishList.clear();
    showStatusMessage(tr("Loading bookmarks") + QStringLiteral("..."), 5000);
    // Rows a download once keyed by their artist alone get their own ids
    // before they are read, so none hides another.
    AppDatabase *database = AppDatabase::instance();
    database->mendWishListTrackIds();
    database->loadWishListTracks(m_trackWishList);
    for (const auto &track : qAsConst(m_trackWishList))
        track->setWishList(true);
}

bool Vantrelo::isTrackInWishList(const BASS::TrackInfo &track)
{
    if (m_trackWishList.contains(track.trackID()))
        return true;
    const QString name = track.name();
    for (const auto &entry : qAsConst(m_trackWishList)) {
        if (entry && entry->name().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

BASS::TrackInfo Vantrelo::nowPlayingTrack() const
{
    AppStream *stream = currentStream();
    if (!stream || stream->GetCurrentSong().artist().isEmpty())
        return BASS::TrackInfo();
    return streamTrack(stream);
}

bool Vantrelo::addNowPlayingToWishList()
{
    const BASS::TrackInfo track = nowPlayingTrack();
    if (track.isArtistEmpty())
        return false;
    slot_addToWishList(&track);
    return true;
}

void Vantrelo::addTrackToWishList(const BASS::TrackInfo &track)
{
    slot_addToWishList(&track);
}

void Vantrelo::slot_addNowPlayingToWishList()
{
    if (addNowPlayingToWishList())
        setBookmarkEnabled(false);
}

void Vantrelo::slot_addToWishList(const TrackInfo *track)
{
    if (!track || track->isTrackIDEmpty() || m_trackWishList.contains(track->trackID()))
        return;
    QSharedPointer<BASS::TrackInfo> copy(new BASS::TrackInfo(*track));
    copy->setWishList(true);
    // Kept whether or not the Bookmarks page exists, so a second bookmark of
    // the same track is known before the page was ever shown.
    m_trackWishList.insert(copy->trackID(), copy);
    AppDatabase::instance()->addWishListTrack(*copy);
    const BASS::TrackInfo playing = nowPlayingTrack();
    if (!playing.isArtistEmpty() && playing.trackID() == copy->trackID())
        setBookmarkEnabled(false);
    syncHistoryWishFlag(*copy);
    TreeWishListFrame *panel = wishListPanel();
    if (panel && panel->isLoaded())
        panel->addTrack(copy.data());
    addAudioBookmarkOnline(copy.data());
}

void Vantrelo::slot_updateWishList(const TrackInfo *track)
{
    if (!track)
        return;
    // Keyed by the track id throughout, so an edited bookmark can be
    // updated and removed again whatever its unique id.
    const QString id = track->trackID();
    const QSharedPointer<BASS::TrackInfo> old = m_trackWishList.value(id);
    AppDatabase *database = AppDatabase::instance();
    database->deleteTrack(id, AppDatabase::kWishListTracks);
    removeAudioBookmarkOnline(old ? old.data() : track);
    m_trackWishList.remove(id);
    QSharedPointer<BASS::TrackInfo> copy(new BASS::TrackInfo(*track));
    copy->setWishList(true);
    database->addWishListTrack(*copy);
    addAudioBookmarkOnline(copy.data());
    m_trackWishList.insert(id, copy);
}

void Vantrelo::slot_removeFromWishList(const TrackInfo *track)
{
    if (!track)
        return;
    const QString id = track->trackID();
    const QSharedPointer<BASS::TrackInfo> entry = m_trackWishList.value(id);
    if (!entry)
        return;
    // The track's fields are read before the entry goes: the pointer may be
    // the entry itself.
    const QString uniqueId = entry->uniqueID();
    entry->setWishList(false);
    AppDatabase::instance()->deleteTrack(id, AppDatabase::kWishListTracks);
    syncHistoryWishFlag(*entry);
    // The service forgets it too, or its next download brings it back.
    removeAudioBookmarkOnline(entry.data());
    m_trackWishList.remove(id);
    TreeWishListFrame *panel = wishListPanel();
    if (panel && panel->isLoaded())
        panel->removeTrack(uniqueId);
    const BASS::TrackInfo playing = nowPlayingTrack();
    if (!playing.isArtistEmpty() && playing.trackID() == id)
        setBookmarkEnabled(true);
}

void Vantrelo::syncHistoryWishFlag(const BASS::TrackInfo &track)
{
    if (m_trackHistory)
        m_trackHistory->syncWishFlag(track);
}

void Vantrelo::addAudioBookmarkOnline(const BASS::TrackInfo *track)
{
    if (m_trackApi && track)
        m_trackApi->addAudioBookmark(*track);
}

void Vantrelo::removeAudioBookmarkOnline(const BASS::TrackInfo *track)
{
    if (m_trackApi && track)
        m_trackApi->removeAudioBookmark(*track);
}

void Vantrelo::slot_trackFinished(const QString &id, const QString &errorText)
{
    Q_UNUSED(id)
    if (!errorText.isEmpty())
        QT_EXT::msgInformation(errorText);
}

// ---- the video wish list --------------------------------------------------------------

bool Vantrelo::isVideoInWishList(const QString &videoId)
{
    if (m_videoWishList.isEmpty() && !m_videoWishListLoaded) {
        AppDatabase::instance()->loadWishListVideos(m_videoWishList);
        m_videoWishListLoaded = true;
    }
    return m_videoWishList.contains(videoId);
}

void Vantrelo::addVideoRecord(const Video &video)
{
    AppDatabase::instance()->addWishListVideo(video);
    if (m_trackApi)
        m_trackApi->addVideoBookmark(video);
    // A list read from the database keeps the new video too, so it is known
    // as bookmarked before the Bookmarks page was shown.
    TreeWishListFrame *panel = wishListPanel();
    const bool panelLoaded = panel && panel->isLoaded();
    if (panelLoaded || m_videoWishListLoaded)
        m_videoWishList.insert(video.videoId(), QSharedPointer<Video>(new Video(video)));
    if (panelLoaded) {
        showStatusMessage(tr("Loading") + QStringLiteral("..."), 2000);
        panel->addVideo(&video);
    }
    // The video player offers to remove the bookmark from now on.
    videoPlayerCommand(11, tr("Remove from bookmarks"), false);
}

void Vantrelo::removeVideoFromWishList(const QString &videoId)
{
    if (!m_videoWishList.contains(videoId)) {
        QT_EXT::msgInformation(tr("Video not found in your wish list"));
        return;
    }
    m_videoWishList.remove(videoId);
    AppDatabase::instance()->removeWishListVideo(videoId);
    if (m_trackApi)
        m_trackApi->removeVideoBookmark(videoId);
    TreeWishListFrame *panel = wishListPanel();
    if (panel && panel->isLoaded()) {
        showStatusMessage(tr("Loading") + QStringLiteral("..."), 2000);
        panel->removeVideo(videoId);
    }
}

void Vantrelo::storeVideoTitle(const Video &video)
{
    AppDatabase::instance()->setWishListVideoTitle(video.videoId(), video.title());
}

void Vantrelo::slot_addToWishList(const Video *video)
{
    if (!video || video->videoId().isEmpty())
        return;
    if (isVideoInWishList(video->videoId())) {
        QT_EXT::msgInformation(tr("Video already exists in your wish list"));
        return;
    }
    addVideoRecord(*video);
}

void Vantrelo::slot_updateWishList(const Video *video)
{
    if (!video)
        return;
    const Video copy(*video);
    AppDatabase *database = AppDatabase::instance();
    database->deleteVideo(copy.videoId(), AppDatabase::kWishListVideos);
    removeVideoFromWishList(copy.videoId());
    database->addWishListVideo(copy);
    if (m_trackApi)
        m_trackApi->addVideoBookmark(copy);
    // Back in the list it was taken out of, or the page would lose it until
    // the next start.
    m_videoWishList.insert(copy.videoId(), QSharedPointer<Video>(new Video(copy)));
    TreeWishListFrame *panel = wishListPanel();
    if (panel && panel->isLoaded())
        panel->updateVideo(&copy);
}

void Vantrelo::slot_removeFromWishList(const Video *video)
{
    if (video)
        removeVideoFromWishList(video->videoId());
}

// ---- the Bookmarks page ---------------------------------------------------------------

void Vantrelo::loadWishListPanel(bool force)
{
    TreeWishListFrame *panel = wishListPanel();
    if (!panel || (panel->isLoaded() && !force))
        return;
    if (force) {
        panel->loadWishLists({}, {});
        m_videoWishListLoaded = false;
    }
    AppDatabase *database = AppDatabase::instance();
    if (m_trackWishList.isEmpty() || force) {
        m_trackWishList.clear();
        database->loadWishListTracks(m_trackWishList);
        for (const auto &track : qAsConst(m_trackWishList))
            track->setWishList(true);
    }
    if (m_videoWishList.isEmpty() || force) {
        m_videoWishList.clear();
        database->loadWishListVideos(m_videoWishList);
        m_videoWishListLoaded = true;
    }
    showStatusMessage(tr("Loading") + QStringLiteral("..."), 2000);
    panel->loadWishLists(m_trackWishList, m_videoWishList);
}

void Vantrelo::clearWishLists()
{
    AppDatabase::instance()->clearWishLists();
    m_trackWishList.clear();
    m_videoWishList.clear();
    showStatusMessage(tr("Loading") + QStringLiteral("..."), 2000);
    if (TreeWishListFrame *panel = wishListPanel())
        panel->loadWishLists(m_trackWishList, m_videoWishList);
    const BASS::TrackInfo playing = nowPlayingTrack();
    setBookmarkEnabled(!playing.isArtistEmpty());
}

void Vantrelo::playWishList()
{
    if (m_trackWishList.isEmpty()) {
        showStatusMessage(tr("No bookmarked songs to play"), 5000);
        return;
    }
    if (m_streams->firstOpenTrackList())
        return;
    QList<AppStream *> open;
    m_streams->collectOpen(open, false);
    for (AppStream *stream : qAsConst(open)) {
        if (stream && stream->GetStation().currentUrl() == QLatin1String("WishList"))
            return;
    }
    // The wish list becomes the track list of a stream of its own; its
    // first track plays on demand, the following ones through the stream.
    showBusyIndicator(true);
    // The stream opened here, not another start waiting at the head of
    // the pending list.
    AppStream *stream = openStream(QStringLiteral("WishList"), AppSettings::instance().UseMultipleStreams());
    setStreamStatus(tr("Downloading"), true);
    if (!stream) {
        setStreamStatus(QString(), false);
        showBusyIndicator(false);
        return;
    }
    QMap<QString, QSharedPointer<BASS::TrackInfo>> tracks;
    for (auto it = m_trackWishList.constBegin(); it != m_trackWishList.constEnd(); ++it)
        tracks.insert(it.key(), it.value());
    LastFMTracks *list = stream->trackList();
    list->loadTrackInfos(tracks, nullptr);
    if (const LastFMTracks::Track *first = list->trackAt(0))
        playTrackOnDemand(first->artist.name, first->name);
    // Without the video feed nothing was looked up: nothing is downloading
    // (the status bar names the address to set).
    if (QT_EXT::serviceBase(AppSettings::instance().GetVideoFeedUrl()).isEmpty())
        setStreamStatus(QString(), false);
    showBusyIndicator(false);
}

// ---- the cover label's album menu, the purchase link, downloads -------------------

void Vantrelo::slot_DownloadCoverArt(int unused)
{
    Q_UNUSED(unused)
    AppStream *stream = currentStream();
    BASS::CoverArt *art = stream ? stream->GetCoverArt() : nullptr;
    if (!art)
        return;
    const QSharedPointer<BASS::AlbumInfo> album = art->albumInfo();
    if (!album || album->discs().isEmpty()) {
        stream->CoverArtLookupFor(stream->GetCurrentSong(), 9);
        return;
    }
    const QSharedPointer<BASS::Disc> first = album->discs().first();
    if (!first || first->tracks().isEmpty())
        return;
    QMenu menu(this);
    for (const auto &entry : first->tracks()) {
        if (!entry.name.isEmpty())
            menu.addAction(album->artist() + QStringLiteral(" - ") + entry.name);
    }
    connect(&menu, &QMenu::triggered, this, &Vantrelo::slot_trackAction);
    QT_EXT::execMenu(&menu, QCursor::pos());
}

void Vantrelo::slot_trackAction(QAction *action)
{
    if (!action)
        return;
    searchGoogle(action->text().remove(QLatin1Char('&')), true);
    showWebsitesPage(0);
}

void Vantrelo::slot_NextTrack()
{
    nextTrack();
}

void Vantrelo::slot_PurchaseTrack()
{
    AppStream *stream = currentStream();
    if (!stream)
        return;
    const BASS::Song &song = stream->GetCurrentSong();
    const QString text = song.album().isEmpty() ? song.artistTitle()
                                                : song.artist() + QStringLiteral(" - ") + song.album();
    const QString url = TrackHistoryView::storeSearchUrl(text);
    if (!url.isEmpty())
        openInBrowser(url);
}

void Vantrelo::slot_downloadVideo(const QString &videoId)
{
    // The window has no downloads panel: a video page's download request
    // changes nothing.
    Q_UNUSED(videoId)
}
