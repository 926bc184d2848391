// The track history the window keeps, its "Track History" page, and the
// pop-up menu about the track that plays.

#include "mainwindow/vantrelo.h"

#include "browser/browsercategory.h"
#include "browser/treetabsframe.h"
#include "htmlviews/currentlyplayingframe.h"
#include "htmlviews/treebrowserframe.h"
#include "core/appstream.h"
#include "settings/appdatabase.h"
#include "settings/appsettings.h"
#include "services/lyricsdlg.h"
#include "services/lyricspanel.h"
#include "tracks/trackhistoryframe.h"
#include "tracks/trackhistorylist.h"

#include "formatting.h"
#include "song.h"
#include "trackinfo.h"
#include "ui_vantrelo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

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

    QMenu menu(parent ? parent : this);
    auto add = [&menu](const QString &text, const char *icon) {
        return menu.addAction(QIcon(QStringLiteral(":/Vantrelo/Resources/") + QLatin1String(icon)), text);
    };
    QAction *artistTracks = nullptr;
    QAction *lyrics = nullptr;
    QAction *bookmark = nullptr;
    QAction *google = nullptr;
    QAction *youTube = nullptr;
    QAction *copy = nullptr;
    if (!name.isEmpty()) {
        artistTracks = add(tr("Artist tracks"), "Track.png");
        menu.addSeparator();
        lyrics = add(tr("Lyrics"), "Lyrics_Active.ico");
        menu.addSeparator();
        bookmark = add(tr("Bookmark Song"), "Add_Bookmark.png");
        menu.addSeparator();
        google = add(tr("Google"), "google.ico");
        youTube = add(tr("YouTube"), "youtube.jpg");
        menu.addSeparator();
        copy = add(tr("Copy track name"), "copy.ico");
        copy->setStatusTip(name);
    }
    if (menu.isEmpty())
        return;
    QT_EXT::setMenuAccelerators(menu.actions(), true);
    QAction *chosen = menu.exec(globalPos);
    if (!chosen)
        return;
    if (chosen == artistTracks)
        showArtistTracks(track.artist());
    else if (chosen == lyrics)
        showLyrics(name);
    else if (chosen == bookmark)
        addTrackToWishList(track);
    else if (chosen == google)
        searchGoogleForTrack(&track, true);
    else if (chosen == youTube)
        searchYouTubeForTrack(&track, 1);
    else if (chosen == copy)
        QApplication::clipboard()->setText(name);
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
    connect(ui->actionLyrics, &QAction::triggered, this, &Vantrelo::slot_Lyrics);
    connect(ui->actionShow_lyrics_panel, &QAction::triggered, this, &Vantrelo::slot_showLyrics);
    // The Live365 membership has nothing behind it.
    ui->actionLive365_VIP_member->setEnabled(false);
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

void Vantrelo::setupTrackInfo()
{
    m_trackInfoForwarder = std::make_unique<TrackInfoForwarder>(*this);
    m_trackInfoPane = m_trackInfoForwarder.get();
}
