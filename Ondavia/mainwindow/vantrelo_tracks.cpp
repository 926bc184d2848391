// The track history the window keeps, its "Track History" page, and the
// pop-up menu about the track that plays.

#include "mainwindow/vantrelo.h"

#include "browser/browsercategory.h"
#include "browser/treetabsframe.h"
#include "htmlviews/currentlyplayingframe.h"
#include "htmlviews/treebrowserframe.h"
#include "core/eventstream.h"
#include "services/lastfmapi.h"
#include "websites/treelastfmbrowserframe.h"
#include "core/appstream.h"
#include "settings/appdatabase.h"
#include "settings/appsettings.h"
#include "services/lyricsdlg.h"
#include "services/lyricspanel.h"
#include "tracks/trackhistoryframe.h"
#include "tracks/treeartistplaylistframe.h"
#include "tracks/trackhistorylist.h"

#include "formatting.h"
#include "song.h"
#include "trackinfo.h"
#include "ui_vantrelo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include "messageboxes.h"

// ---- the track history ---------------------------------------------------------

TrackHistoryFrame *Vantrelo::trackHistoryPanel() const
{
    return qobject_cast<TrackHistoryFrame *>(categoryPanel(BrowserCategory::TrackHistory));
}

bool Vantrelo::isTrackHistoryShown() const
{
    return m_treeTabsFrame && m_treeTabsFrame->currentCategoryId() == BrowserCategory::TrackHistory
        && trackHistoryPanel();
}

QSharedPointer<BASS::TrackInfo> Vantrelo::findHistoryEntry(const QString &uniqueId) const
{
    return TrackHistoryList::find(m_trackHistoryList, uniqueId);
}

static BASS::TrackInfo trackOfStream(AppStream *stream)
{
    BASS::TrackInfo record;
    const BASS::Song &song = stream->GetCurrentSong();
    record.setArtist(song.artist());
    record.setTitle(song.title());
    record.setStation(stream->GetStation().name());
    record.setUrl(stream->currentUrl());
    record.setFile(song.filePath());
    record.setName(record.name());
    // One entry per track and station.
    record.setUniqueID(record.station() + QLatin1Char('|') + record.trackID());
    return record;
}

void Vantrelo::addToTrackHistory(AppStream *stream)
{
    if (!stream)
        return;
    const BASS::TrackInfo record = trackOfStream(stream);
    if (record.artist().isEmpty())
        return;
    AppDatabase *database = AppDatabase::instance();
    const bool wishListed = database && database->isWishListTrack(record);
    const int limit = int(AppSettings::instance().GetMaxTrackHistory());
    const TrackHistoryList::Change change =
        TrackHistoryList::add(m_trackHistoryList, record, limit, wishListed);
    if (change == TrackHistoryList::Change::None)
        return;
    if (isTrackHistoryShown()) {
        trackHistoryPanel()->setTracks(m_trackHistoryList);
        showStatusMessage(tr("Loading..."), 2000);
    } else if (change == TrackHistoryList::Change::Added) {
        m_trackHistoryChanged = true;
    }
}

void Vantrelo::syncWishFlag(const BASS::TrackInfo &track)
{
    const QSharedPointer<BASS::TrackInfo> entry = findHistoryEntry(track.uniqueID());
    if (entry)
        entry->setWishList(track.isWishList());
    if (TrackHistoryFrame *panel = trackHistoryPanel())
        panel->updateTrack(entry.data());
}

void Vantrelo::showTrackHistoryCategory(bool force)
{
    TrackHistoryFrame *panel = trackHistoryPanel();
    if (!panel)
        return;
    // The page is filled on its first show and after every change while it
    // was hidden.
    if (m_trackHistoryChanged || force || !panel->isLoaded()) {
        showStatusMessage(tr("Loading") + QStringLiteral("..."), 2000);
        panel->setTracks(m_trackHistoryList);
        panel->setLoaded();
        m_trackHistoryChanged = false;
    }
}

// ---- the track pop-up ----------------------------------------------------------

void Vantrelo::showTrackMenu(const QPoint &globalPos)
{
    showTrackPopup(this, globalPos);
}

void Vantrelo::showTrackPopup(QWidget *parent, const QPoint &globalPos)
{
    AppStream *stream = currentStream();
    if (!stream)
        return;
    const BASS::Song &song = stream->GetCurrentSong();
    BASS::TrackInfo track;
    track.setArtist(song.artist());
    track.setTitle(song.title());
    const QString name = track.name();
    const bool lastFM = stream->isLastFM();

    QMenu menu(parent ? parent : this);
    enum Entry { ArtistTracks, Lyrics, Bookmark, Google, YouTube, ArtistInfo, Copy, LastFMTrack, ArtistStation, Love };
    auto add = [&menu](const QString &text, const char *icon, int entry) {
        QAction *action =
            menu.addAction(QIcon(QStringLiteral(":/Vantrelo/Resources/") + QLatin1String(icon)), text);
        action->setData(entry);
        return action;
    };
    // A Last.fm stream lists the tracks still to come: a pick plays it.
    QList<QAction *> jumps;
    if (lastFM && stream->lastFMApi()) {
        QList<BASS::Song *> coming;
        stream->lastFMApi()->remainingSongs(coming);
        for (BASS::Song *next : qAsConst(coming)) {
            QString text = next->artist() + QStringLiteral(" - ") + next->title();
            QAction *jump = menu.addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
            jump->setObjectName(QStringLiteral("LastFM_Track%1").arg(jumps.size() + 1));
            jump->setData(stream->lastFMApi()->indexOfSong(next));
            jumps << jump;
        }
        if (!jumps.isEmpty())
            menu.addSeparator();
        add(tr("Love track"), "lastfm.png", Love);
        add(tr("Last.fm track"), "lastfm.png", LastFMTrack);
        add(track.artist() + QStringLiteral(" - ") + tr("Station"), "lastfm.png", ArtistStation);
        menu.addSeparator();
    }
    if (!name.isEmpty()) {
        add(tr("Artist tracks"), "Track.png", ArtistTracks);
        menu.addSeparator();
        add(tr("Lyrics"), "Lyrics_Active.ico", Lyrics);
        menu.addSeparator();
        add(tr("Bookmark Song"), "Add_Bookmark.png", Bookmark);
        menu.addSeparator();
        add(tr("Google"), "google.ico", Google);
        add(tr("YouTube"), "youtube.jpg", YouTube);
        menu.addSeparator();
        add(tr("Artist Information"), "Information.png", ArtistInfo);
        menu.addSeparator();
        add(tr("Copy track name"), "copy.ico", Copy)->setStatusTip(name);
    }
    if (menu.isEmpty())
        return;
    QT_EXT::setMenuAccelerators(menu.actions(), true);
    QAction *chosen = menu.exec(globalPos);
    if (!chosen)
        return;
    if (jumps.contains(chosen)) {
        jumpToLastFMTrack(stream, chosen->data().toInt());
        return;
    }
    // The stream may have gone while the menu was open.
    if (!m_streams->contains(stream))
        return;
    switch (chosen->data().toInt()) {
    case ArtistTracks:
        showArtistTracks(track.artist());
        break;
    case Lyrics:
        // The lyrics beside the track on "Currently Playing", else the
        // lyrics window.
        showPanel(BrowserCategory::CurrentlyPlaying);
        if (TreeBrowserFrame *frame = trackInfoFrame())
            frame->showTrack(name);
        else
            slot_Lyrics();
        break;
    case Bookmark:
        addTrackToWishList(track);
        break;
    case Google:
        searchGoogleForTrack(&track, true);
        break;
    case YouTube:
        searchYouTubeForTrack(&track, 1);
        break;
    case ArtistInfo:
        showPanel(BrowserCategory::CurrentlyPlaying);
        if (TreeBrowserFrame *frame = trackInfoFrame())
            frame->lookUpArtistInfo(track.artist());
        break;
    case Copy:
        QApplication::clipboard()->setText(name);
        break;
    case LastFMTrack:
        showLastFMTrackPage(name);
        break;
    case ArtistStation:
        connectURL(QStringLiteral("lastfm://artist/") + track.artist());
        break;
    case Love:
        if (song.isEmpty())
            QT_EXT::msgInformation(tr("No song is currently playing"));
        else if (stream->lastFMApi()) {
            QString user;
            QString password;
            AppSettings::instance().GetLastFMLogin(user, password);
            stream->lastFMApi()->loveTrack(user, password, song);
        }
        break;
    default:
        break;
    }
}

void Vantrelo::jumpToLastFMTrack(AppStream *stream, int index)
{
    // The stream and the playlist position are checked when the jump runs:
    // the stream may have closed or its playlist moved on by then.
    const QPointer<AppStream> target(stream);
    QTimer::singleShot(200, this, [this, target, index] {
        if (!target || !m_streams->contains(target) || !target->isLastFM() || !target->lastFMApi())
            return;
        BASS::Song *song = target->lastFMApi()->playlistAt(index);
        if (song)
            QCoreApplication::postEvent(this, new EventLastFMTrack(target, song));
    });
}

void Vantrelo::showLastFMTrackPage(const QString &name)
{
    if (auto *page = qobject_cast<TreeLastFMBrowserFrame *>(showWebsitesPage(2)))
        page->searchMusic(name);
}

// ---- the lyrics window ------------------------------------------------------------

void Vantrelo::slot_Lyrics()
{
    // One lyrics window, made on first use, shown without blocking.
    if (!m_lyricsWindow)
        m_lyricsWindow = new LyricsDlg(this);
    if (AppStream *stream = currentStream())
        m_lyricsWindow->showLyrics(stream);
    else
        m_lyricsWindow->panel()->clearLyrics();
    m_lyricsWindow->show();
    m_lyricsWindow->raise();
}

void Vantrelo::showLyricsOf(const QString &name)
{
    Q_UNUSED(name)
    slot_Lyrics();
}

void Vantrelo::setupTrackActions()
{
    setupTrackInfo();
}

// ---- the track information of "Currently Playing" ------------------------------

TreeBrowserFrame *Vantrelo::trackInfoFrame() const
{
    CurrentlyPlayingFrame *page = currentlyPlayingFrame();
    return page ? qobject_cast<TreeBrowserFrame *>(page->trackPane()) : nullptr;
}

namespace {

// Hands the playing track and its cover to the track information.
class TrackInfoForwarder : public TrackInfoPane
{
public:
    explicit TrackInfoForwarder(Vantrelo &window) : m_window(window) {}
    void updateLyrics(const BASS::Song &song) override
    {
        if (TreeBrowserFrame *frame = m_window.trackInfoFrame())
            frame->setTrack(song.artist() + QStringLiteral(" - ") + song.title());
    }
    void showCoverArt(const QPixmap &picture) override
    {
        if (TreeBrowserFrame *frame = m_window.trackInfoFrame())
            frame->setCoverArt(m_window.currentStream(), picture);
    }

private:
    Vantrelo &m_window;
};

} // namespace

void Vantrelo::showTrackInfoCategory()
{
    TreeBrowserFrame *frame = trackInfoFrame();
    if (!frame)
        return;
    // A playing song keeps the frame up to date itself; without one the
    // artist playlist's current track is shown.
    AppStream *stream = currentStream();
    if (stream && !stream->GetCurrentSong().isEmpty())
        return;
    TreeArtistPlaylistFrame *playlist = playlistPanel();
    const QSharedPointer<BASS::TrackInfo> track = playlist ? playlist->currentTrack() : nullptr;
    if (track)
        frame->setTrack(track->name(true));
}

void Vantrelo::setupTrackInfo()
{
    m_trackInfoForwarder = std::make_unique<TrackInfoForwarder>(*this);
    m_trackInfoPane = m_trackInfoForwarder.get();
}
