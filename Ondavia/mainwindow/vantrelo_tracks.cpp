// The track history the window keeps, its "Track History" page, and the
// pop-up menu about the track that plays.

#include "mainwindow/vantrelo.h"

#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "htmlviews/currentlyplayingframe.h"
#include "htmlviews/treebrowserframe.h"
#include "streams/eventstream.h"
#include "dialogs/addtoplaylist.h"
#include "services/lastfmapi.h"
#include "streams/appstream.h"
#include "settings/appdatabase.h"
#include "lazyicon.h"
#include "settings/appsettings.h"
#include "online/lyricsdlg.h"
#include "online/lyricspanel.h"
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
#include <QCursor>
#include "menurunner.h"
#include "scrollinglabel.h"
#include "lastfm.h"
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include "messageboxes.h"

// ---- the track history ---------------------------------------------------------

TrackHistoryFrame *Vantrelo::trackHistoryPanel() const
{
    // The cast gives null when the category has no page or a page of another type, so callers test
    // the result first.
    return qobject_cast<TrackHistoryFrame *>(categoryPanel(BrowserCategory::TrackHistory));
}

// True needs both the current category and a page of the right type. addToTrackHistory relies on
// the second part: after a true result it uses trackHistoryPanel() without testing it again.
bool Vantrelo::isTrackHistoryShown() const
{
    return m_treeTabsFrame && m_treeTabsFrame->currentCategoryId() == BrowserCategory::TrackHistory
        && trackHistoryPanel();
}

// The result is null when the history holds no entry with this ID, so test it before use.
QSharedPointer<BASS::TrackInfo> Vantrelo::findHistoryEntry(const QString &uniqueId) const
{
    return TrackHistoryList::find(m_trackHistoryList, uniqueId);
}

// Builds a record from the current song and station, then compares it with the one the stream
// already keeps. The same track on the same station gets the kept record back, so what was added
// to it since, such as a cover picture, survives repeated calls. The caller gets the stream's
// record, not the local one, which ends with this call.
const BASS::TrackInfo &Vantrelo::streamTrack(AppStream *stream)
{
    BASS::TrackInfo record;
    const BASS::Song &song = stream->GetCurrentSong();
    record.setArtist(song.artist());
    record.setTitle(song.title());
    record.setName(record.name());
    record.setGenre(stream->GetStation().genre());
    record.setStation(stream->GetStation().name());
    record.setUrl(stream->currentUrl());
    const BASS::TrackInfo &kept = stream->trackInfo();
    // A kept record without a track ID counts as no match, so it is replaced even if the new ID is
    // empty too. The station is compared as well, because the same song on another station is an
    // entry of its own.
    if (!kept.isTrackIDEmpty() && kept.trackID() == record.trackID() && kept.station() == record.station())
        return kept;
    // The picture of the track until its cover is found: the station's logo.
    record.setFile(stationLogoFile(stream->GetStation()));
    // One entry per track and station.
    record.setUniqueID(record.station() + QLatin1Char('|') + record.trackID());
    // This replaces the record that "kept" refers to, so "kept" must not be read below this line.
    stream->setTrackInfo(record);
    return stream->trackInfo();
}

void Vantrelo::addToTrackHistory(AppStream *stream)
{
    if (!stream)
        return;
    const BASS::TrackInfo &record = streamTrack(stream);
    // A song without an artist does not enter the history. The stream's own record has already
    // been brought up to date by streamTrack at this point.
    if (record.artist().isEmpty())
        return;
    const int limit = int(AppSettings::instance().GetMaxTrackHistory());
    // The lambda tells whether the track is on the wish list, and without a database the answer is
    // no. It holds the record by reference, so it must not be kept for use after this function
    // returns.
    const TrackHistoryList::Change change = TrackHistoryList::add(m_trackHistoryList, record, limit, [&record] {
        AppDatabase *database = AppDatabase::instance();
        return database && database->isWishListTrack(record);
    });
    if (change == TrackHistoryList::Change::None)
        return;
    // A visible page is filled again at once. For a hidden one the added entry just sets the flag,
    // and showTrackHistoryCategory does the filling on the next show.
    if (isTrackHistoryShown()) {
        trackHistoryPanel()->setTracks(m_trackHistoryList);
        showStatusMessage(tr("Loading..."), 2000);
    } else if (change == TrackHistoryList::Change::Added) {
        m_trackHistoryChanged = true;
    }
}

// Carries a changed wish flag over to the history. The track passed in may be a different object
// from the history's entry, so the entry is found by its unique ID and set separately, before the
// page is told to redraw it.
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
        // The list is set before the page is marked loaded and the flag cleared. From then on a
        // show without "force" keeps the page as it is until another track is added while it is
        // hidden.
        panel->setTracks(m_trackHistoryList);
        panel->setLoaded();
        m_trackHistoryChanged = false;
    }
}

// ---- the track pop-up ----------------------------------------------------------

QAction *Vantrelo::trackAction(const QString &text, const char *icon, const QString &statusTip)
{
    // The menus' pictures are read when a menu first shows them.
    auto *action = new QAction(QT_EXT::lazyFileIcon(QStringLiteral(":/Vantrelo/Resources/") + QLatin1String(icon)), text, this);
    action->setStatusTip(statusTip);
    return action;
}

// Makes the actions that the Last.fm menu and the song menu share. Both menus call this before
// they touch m_trackActions, since its pointers are not usable earlier.
void Vantrelo::createTrackActions()
{
    // The first action made stands for the whole set: once it exists, all the others do too.
    if (m_trackActions.love)
        return;
    TrackActions &a = m_trackActions;
    a.love = trackAction(tr("Love track"), "lastfm.png", tr("LastFM love track"));
    a.lastFMTrack = trackAction(tr("Last.fm track"), "lastfm.png", tr("LastFM track information"));
    a.addToPlaylist = trackAction(tr("Add to playlist"), "lastfm.png", tr("Add to your default last.fm playlist"));
    // No text here, because it holds the artist's name: addLastFMTrackEntries sets it each time a
    // menu is built.
    a.artistStation = trackAction(QString(), "lastfm.png", tr("LastFM artist station"));
    a.artistInfo = trackAction(tr("Artist Information"), "Information.png");
    a.lyrics = trackAction(tr("Lyrics"), "Lyrics_Active.ico");
    a.playlistVideo = trackAction(tr("Add to playlist as video"), "Video.ico");
    a.google = trackAction(tr("Google"), "google.ico");
    a.youTube = trackAction(tr("YouTube"), "youtube.jpg");
    a.copyTrack = trackAction(tr("Copy track name"), "copy.ico");
    a.albums = trackAction(tr("Albums"), "Track.png");
    a.artistTracks = trackAction(tr("Artist tracks"), "Track.png");
    a.copyLastTrack = trackAction(tr("Copy last track name"), "copy.ico");
    a.bookmark = trackAction(tr("Bookmark Song"), "Add_Bookmark.png");
    a.stationUrls = trackAction(tr("Stream addresses"), "RadioStation.ico");
    // Blank actions for the tracks to come. showLastFMMenu gives them their text, position and
    // object name, and their number limits how many such tracks a menu lists.
    for (int i = 0; i < LastFMTrackActions; ++i)
        a.lastFMTracks << new QAction(this);
}

void Vantrelo::showTrackMenu(const QPoint &globalPos)
{
    showTrackPopup(this, globalPos);
}

// A Last.fm stream gets the menu with its coming tracks. Anything else goes to showSongMenu, also
// the case of no stream, where that method opens nothing.
void Vantrelo::showTrackPopup(QWidget *parent, const QPoint &globalPos)
{
    AppStream *stream = currentStream();
    if (stream && stream->isLastFM())
        showLastFMMenu(parent, globalPos);
    else
        showSongMenu(parent, globalPos, true);
}

// Qt reads a single "&" in an entry as the mark of an accelerator. "Rock & Roll" becomes "Rock &&
// Roll" here, which the menu draws as "Rock & Roll" again.
static QString menuText(QString text)
{
    // One "&" shown, no accelerator made of it.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The common last step of both track menus. The menu is a local object of the caller, so the
// connection made here ends with it and does not pile up from one pop-up to the next, although the
// actions in it live on.
void Vantrelo::runTrackMenu(QMenu &menu, const QPoint &globalPos)
{
    connect(&menu, &QMenu::triggered, this, &Vantrelo::slot_LastFMMenu);
    // The shared actions keep the accelerators of their last menu.
    QList<QAction *> own;
    // Entries that open a sub-menu are left out: the quick presets menu belongs to the window and
    // is shown in other places, so its title is not changed here.
    for (QAction *action : menu.actions()) {
        if (!action->menu())
            own << action;
    }
    // The old accelerators go before new ones are given, as a shared action may stand beside
    // different entries this time.
    QT_EXT::removeMenuAccelerators(own, false);
    QT_EXT::setMenuAccelerators(own, true);
    QT_EXT::execMenu(&menu, globalPos);
}

void Vantrelo::showLastFMMenu(QWidget *parent, const QPoint &globalPos)
{
    AppStream *stream = currentStream();
    if (!stream)
        return;
    createTrackActions();
    TrackActions &a = m_trackActions;
    const BASS::Song &song = stream->GetCurrentSong();
    QMenu menu(parent ? parent : this);
    // The tracks still to come, as many as there are actions for them.
    QList<BASS::Song *> coming;
    // Without an API object the list stays empty, and the menu starts with the playlist entry.
    if (LastFMApi *api = stream->lastFMApi())
        api->remainingSongs(coming);
    // Both sizes bound the loop: with 8 tracks to come and 5 actions, 5 entries are made; with 2
    // tracks, the other actions stay out of the menu.
    for (int i = 0; i < coming.size() && i < a.lastFMTracks.size(); ++i) {
        QAction *jump = a.lastFMTracks.at(i);
        // A position is stored and not the song's pointer, because the playlist may change while
        // the menu is open.
        jump->setData(stream->lastFMApi()->indexOfSong(coming.at(i)));
        // The first entry is named "LastFM_Track1". slot_LastFMMenu recognises the jump entries by
        // this part of the name, so the two texts must stay the same.
        jump->setObjectName(QStringLiteral("%1%2").arg(QStringLiteral("LastFM_Track")).arg(i + 1));
        jump->setText(menuText(coming.at(i)->artist() + QStringLiteral(" - ") + coming.at(i)->title()));
        menu.addAction(jump);
    }
    if (!menu.isEmpty())
        menu.addSeparator();
    menu.addAction(a.addToPlaylist);
    menu.addSeparator();
    addLastFMTrackEntries(menu, song);
    menu.addSeparator();
    menu.addAction(a.google);
    menu.addAction(a.youTube);
    if (!song.isEmpty())
        menu.addAction(a.artistTracks);
    menu.addSeparator();
    menu.addAction(a.artistInfo);
    menu.addSeparator();
    if (!song.isEmpty()) {
        menu.addAction(a.bookmark);
        menu.addAction(a.copyTrack);
        // The action is shared, so its status tip is set anew for each menu and would otherwise
        // name an earlier song.
        a.copyTrack->setStatusTip(song.artistTitle());
    }
    addLastTrackAndPresets(menu);
    runTrackMenu(menu, globalPos);
}

void Vantrelo::addLastFMTrackEntries(QMenu &menu, const BASS::Song &song)
{
    const TrackActions &a = m_trackActions;
    // An artist "A & B" gives "A && B - Station" before translation, shown as "A & B - Station".
    a.artistStation->setText(menuText(song.artist()) + QStringLiteral(" - ") + tr("Station"));
    menu.addAction(a.love);
    menu.addAction(a.lastFMTrack);
    menu.addAction(a.artistStation);
}

void Vantrelo::addLastTrackAndPresets(QMenu &menu)
{
    // With no last track the copy entry is left out, so choosing it cannot put an empty text on
    // the clipboard.
    if (!m_lastTrackText.isEmpty()) {
        menu.addAction(m_trackActions.copyLastTrack);
        m_trackActions.copyLastTrack->setStatusTip(m_lastTrackText);
    }
    if (m_quickPresetsMenu) {
        menu.addSeparator();
        // Adding a menu does not hand over its ownership in Qt, so the quick presets menu outlives
        // the local menu it is shown in.
        menu.addMenu(m_quickPresetsMenu);
    }
}

// With "full" off just the quick presets open, and no stream is needed. With it on, a stream is
// required, but its song may be empty: the entries about the song are then left out and the rest
// still shows.
void Vantrelo::showSongMenu(QWidget *parent, const QPoint &globalPos, bool full)
{
    if (!full) {
        if (m_quickPresetsMenu)
            QT_EXT::execMenu(m_quickPresetsMenu, globalPos);
        return;
    }
    AppStream *stream = currentStream();
    if (!stream)
        return;
    createTrackActions();
    TrackActions &a = m_trackActions;
    const BASS::Song &song = stream->GetCurrentSong();
    QMenu menu(parent ? parent : this);
    if (!song.isEmpty()) {
        menu.addAction(a.artistTracks);
        menu.addAction(a.albums);
        for (QAction *action : {a.lyrics, a.playlistVideo, a.bookmark}) {
            menu.addSeparator();
            menu.addAction(action);
        }
        menu.addSeparator();
        menu.addAction(a.google);
        menu.addAction(a.youTube);
        menu.addSeparator();
        menu.addAction(a.artistInfo);
        menu.addSeparator();
        menu.addAction(a.copyTrack);
        a.copyTrack->setStatusTip(song.artistTitle());
    }
    // Separators are added freely here and below: QMenu by default hides those at the start or end
    // and merges neighbours, so an absent group leaves no gap.
    menu.addSeparator();
    menu.addAction(a.addToPlaylist);
    const bool trackShown = m_lblTrack && !m_lblTrack->text().isEmpty();
    // The Last.fm entries need a login, an open stream and a text in the track label. The label is
    // tested here, not the song.
    if (m_hasLastFMLogin && stream->isOpen() && trackShown) {
        menu.addSeparator();
        addLastFMTrackEntries(menu, song);
        menu.addSeparator();
    }
    // A station with more than one address offers them.
    if (stream->playlistUrls().size() > 1) {
        menu.addSeparator();
        menu.addAction(a.stationUrls);
    }
    addLastTrackAndPresets(menu);
    runTrackMenu(menu, globalPos);
}

// Handles the choice from either track menu by comparing the action's pointer with the shared
// ones, so translated texts and accelerators do not matter. QMenu also reports choices made in its
// sub-menus, so a quick preset arrives here as well; an action that matches nothing runs through
// the chain without effect.
void Vantrelo::slot_LastFMMenu(QAction *action)
{
    if (!action)
        return;
    TrackActions &a = m_trackActions;
    // Copying the last track and bookmarking need no stream.
    if (action == a.copyLastTrack) {
        QApplication::clipboard()->setText(m_lastTrackText);
        return;
    }
    if (action == a.bookmark) {
        slot_addNowPlayingToWishList();
        return;
    }
    // The stream and its song are read again at this point, so a choice acts on what plays now,
    // which may differ from what the menu was built for.
    AppStream *stream = currentStream();
    if (!stream)
        return;
    // This branch returns in either case, so a jump entry chosen after the stream changed to an
    // ordinary station does nothing.
    if (action->objectName().contains(QLatin1String("LastFM_Track"))) {
        // The entry holds a playlist position, checked when the jump runs.
        if (stream->isLastFM() && a.lastFMTracks.contains(action))
            jumpToLastFMTrack(stream, action->data().toInt());
        return;
    }
    const BASS::Song &song = stream->GetCurrentSong();
    BASS::TrackInfo track;
    track.setArtist(song.artist());
    track.setTitle(song.title());
    // An empty song gives " - " here and not an empty text, which is why the playlist branch below
    // tests the song and not this name.
    const QString name = song.artist() + QStringLiteral(" - ") + song.title();
    if (action == a.love) {
        if (stream->lastFMApi())
            stream->loveCurrentSong();
    } else if (action == a.lastFMTrack) {
        showLastFMTrackPage(name);
    } else if (action == a.addToPlaylist) {
        // The user's Last.fm playlists are offered, whatever plays.
        addToLastFMPlaylist(song.isEmpty() ? QString() : name);
    } else if (action == a.artistStation) {
        connectURL(QStringLiteral("lastfm://artist/") + song.artist());
    } else if (action == a.artistInfo) {
        showPanel(BrowserCategory::CurrentlyPlaying);
        if (TreeBrowserFrame *frame = trackInfoFrame())
            frame->lookUpArtistInfo(song.artist());
    } else if (action == a.lyrics) {
        // The lyrics beside the track on "Currently Playing", else the
        // lyrics window.
        showPanel(BrowserCategory::CurrentlyPlaying);
        if (TreeBrowserFrame *frame = trackInfoFrame())
            frame->showTrack(name);
        else
            slot_Lyrics();
    } else if (action == a.playlistVideo) {
        addTrackToPlaylist(name);
    } else if (action == a.google) {
        raise();
        activateWindow();
        searchGoogleForTrack(&track, true);
    } else if (action == a.youTube) {
        searchYouTubeForTrack(&track, 1);
    } else if (action == a.copyTrack) {
        QApplication::clipboard()->setText(name);
    } else if (action == a.albums) {
        if (!song.artist().isEmpty())
            showArtistAlbums(song.artist());
    } else if (action == a.artistTracks) {
        if (!song.artist().isEmpty())
            showArtistTracks(song.artist());
    } else if (action == a.stationUrls) {
        // Opens once the song menu has closed.
        const QPoint at = QCursor::pos();
        // The cursor position is taken before the timer starts, so the menu opens where the click
        // was even if the mouse has moved on. With the window as its context, the call is dropped
        // if the window is gone.
        QTimer::singleShot(0, this, [this, at] { showStationUrlMenu(at); });
    }
}

void Vantrelo::addToLastFMPlaylist(const QString &track)
{
    if (track.isEmpty() || !m_lastFM)
        return;
    AppSettings &settings = AppSettings::instance();
    // Asked for when no session key is stored. The key stays empty if the authorization yields
    // none, and scrobbling is switched on or off to match, with the indicator updated after the
    // setting.
    if (!settings.HasLastFMSessionKey()) {
        QString key;
        m_lastFM->authorize(this, key);
        settings.SetLastFMSessionKey(key);
        settings.SetScrobbleLastFM(!key.isEmpty());
        updateScrobbleIndicator();
    }
    // Tested a second time, as the authorization above may have ended without a key.
    if (!settings.HasLastFMSessionKey())
        return;
    AddToPlaylist dialog(this);
    dialog.setTrack(track);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString playlist = dialog.playlistId();
    // The track is read back from the dialog and not from the argument, so the dialog has the last
    // word on it.
    if (!playlist.isEmpty())
        m_lastFM->addTrackToPlaylist(this, playlist, dialog.track(), m_trayIcon);
}

void Vantrelo::showStationUrlMenu(const QPoint &globalPos)
{
    // Looked up and checked again, since this runs from a timer and the stream may have closed or
    // changed after the entry was chosen.
    AppStream *stream = currentStream();
    if (!stream || stream->playlistUrls().size() <= 1)
        return;
    QMenu menu(this);
    // A playlist station plays one of its addresses.
    const QString current = stream->GetConnectURL().isEmpty() ? stream->currentUrl() : stream->GetConnectURL();
    // Repeated addresses are listed once: A, B, A gives the entries A and B. The test above counts
    // repeats, so a station with the same address twice still gets a menu, with one entry.
    QStringList listed;
    for (const QString &url : stream->playlistUrls()) {
        if (listed.contains(url))
            continue;
        listed << url;
        // The address itself rides in the data: the text gets an accelerator.
        QAction *action = menu.addAction(menuText(url));
        action->setData(url);
        action->setCheckable(true);
        action->setChecked(url == current);
    }
    connect(&menu, &QMenu::triggered, this, &Vantrelo::slot_actionStationURL);
    QT_EXT::setMenuAccelerators(menu.actions(), true);
    QT_EXT::execMenu(&menu, globalPos);
}

void Vantrelo::slot_actionStationURL(QAction *action)
{
    if (!action)
        return;
    const QString url = action->data().toString();
    if (url.isEmpty())
        return;
    AppStream *stream = currentStream();
    // The station's own record plays from the chosen address.
    Preset station;
    // The station is taken over before stopCurrent runs. After that call the stream may be gone,
    // and the code below works from this record alone.
    if (stream)
        station.setFromStation(stream->GetStation());
    // With Ctrl held the address is copied as well. The connection still goes ahead, and the copy
    // stays on the clipboard even if the stop below fails.
    if (heldModifiers().testFlag(Qt::ControlModifier))
        QApplication::clipboard()->setText(url);
    // If the current stream is not stopped, the change of address is given up. Without a stream
    // there is nothing to stop.
    if (stream && !stopCurrent(true))
        return;
    // A record without a stream entry has no place for the chosen address, so the address is
    // opened on its own.
    if (station.streams().isEmpty() || !station.currentStream()) {
        connectURL(url);
        return;
    }
    // Both addresses are set, so that neither still points to the one played before.
    station.setStreamListenUrl(url);
    station.setStreamUrl(url);
    connectPreset(station, false, true, nullptr);
}

void Vantrelo::jumpToLastFMTrack(AppStream *stream, int index)
{
    // The stream and the playlist position are checked when the jump runs:
    // the stream may have closed or its playlist moved on by then.
    const QPointer<AppStream> target(stream);
    // The QPointer turns null when the stream is deleted, where a plain pointer would dangle
    // during the 200 ms. The registry is asked too, because a stream object can still exist after
    // it has left the list.
    QTimer::singleShot(200, this, [this, target, index] {
        if (!target || !m_streams->contains(target) || !target->isLastFM() || !target->lastFMApi())
            return;
        BASS::Song *song = target->lastFMApi()->playlistAt(index);
        // Qt takes ownership of a posted event and deletes it after delivery, so it has to be made
        // with new and must not be deleted here.
        if (song)
            QCoreApplication::postEvent(this, new EventLastFMTrack(target, song));
    });
}

void Vantrelo::showLastFMTrackPage(const QString &name)
{
    // The Websites category opens the track's Last.fm page.
    openInWebsitesPanel(name);
}

// ---- the lyrics window ------------------------------------------------------------

void Vantrelo::slot_Lyrics()
{
    // One lyrics window, made on first use, shown without blocking.
    if (!m_lyricsWindow)
        m_lyricsWindow = new LyricsDlg(this);
    // The window may still be hidden at this point, so true is passed: with false, a first opening
    // would show no lyrics.
    showLyricsOfCurrentStream(true);
    m_lyricsWindow->show();
    m_lyricsWindow->raise();
}

// Fills the lyrics window but does not create it. The track information passes false on a song
// change, so a closed window is not filled for nothing. Without a stream the panel is cleared, so
// no lyrics of a closed station stay behind.
void Vantrelo::showLyricsOfCurrentStream(bool evenWhenHidden)
{
    if (!m_lyricsWindow || (!evenWhenHidden && !m_lyricsWindow->isVisible()))
        return;
    if (AppStream *stream = currentStream())
        m_lyricsWindow->showLyrics(stream);
    else
        m_lyricsWindow->panel()->clearLyrics();
}

void Vantrelo::showLyricsOf(const QString &name)
{
    // A list's track ("Artist - Title"), playing or not: its lyrics beside
    // it on "Currently Playing".
    if (name.trimmed().isEmpty())
        return;
    showPanel(BrowserCategory::CurrentlyPlaying);
    // There is no fall-back to the lyrics window here, unlike in the track menu: that window
    // follows the current stream, and the named track need not be the one playing.
    if (TreeBrowserFrame *frame = trackInfoFrame())
        frame->showTrack(name);
    else
        showStatusMessage(tr("The lyrics are shown on \"Currently Playing\", which is hidden"), 5000);
}

void Vantrelo::setupTrackActions()
{
    setupTrackInfo();
    // The Live365 membership has nothing behind it.
    ui->actionLive365_VIP_member->setEnabled(false);
}

// ---- the track information of "Currently Playing" ------------------------------

TreeBrowserFrame *Vantrelo::trackInfoFrame() const
{
    // Null when there is no "Currently Playing" page or its track pane is of another type, so each
    // caller tests the result.
    CurrentlyPlayingFrame *page = currentlyPlayingFrame();
    return page ? qobject_cast<TreeBrowserFrame *>(page->trackPane()) : nullptr;
}

namespace {

// Hands the playing track and its cover to the track information.
class TrackInfoForwarder : public TrackInfoPane
{
public:
    // Keeps a plain reference to the window. This holds because the window owns the forwarder and
    // so outlives it.
    explicit TrackInfoForwarder(Vantrelo &window) : m_window(window) {}
    void updateLyrics(const BASS::Song &song) override
    {
        // The playing track's new song: the one before it is the last track.
        const QString name = song.artistTitle();
        // The same name may arrive repeatedly, and just a real change moves the last track on.
        // After "A - One", a second "A - One" changes nothing, and "A - Two" then makes "A - One"
        // the last track.
        const bool changed = name != m_shown;
        if (changed) {
            // An empty name is not handed on: in the order "A - One", empty, "A - Two", the last
            // track stays "A - One".
            if (!m_shown.isEmpty())
                m_window.setLastTrackText(m_shown);
            m_shown = name;
        }
        // Done even for an unchanged name, since the frame may have been made after the song was
        // first reported.
        if (TreeBrowserFrame *frame = m_window.trackInfoFrame())
            frame->setTrack(song.artist() + QStringLiteral(" - ") + song.title());
        // An open lyrics window follows the playing track.
        if (changed)
            m_window.showLyricsOfCurrentStream(false);
    }

private:
    Vantrelo &m_window;
    // The name from the latest update, empty before the first one. It must be overwritten after
    // the last track is handed on, or that name would be lost.
    QString m_shown;
};

} // namespace

void Vantrelo::showTrackInfoCategory()
{
    TreeBrowserFrame *frame = trackInfoFrame();
    if (!frame)
        return;
    // A playing song keeps the frame up to date itself, once the frame
    // shows its stream (a page made while it played shows it now); without
    // one the artist playlist's current track is shown.
    AppStream *stream = currentStream();
    CurrentlyPlayingFrame *page = currentlyPlayingFrame();
    // The page is switched over just for an open stream it does not show yet, which avoids setting
    // up the same stream again each time the category is shown.
    if (stream && page && page->shownStream() != stream && stream->isOpen()) {
        showStreamInPlayingFrame(stream);
        setPlayingFrameLogo(stream, stream->logo());
    }
    // A song of the stream takes precedence over the artist playlist. With neither, the frame
    // keeps what it shows.
    if (stream && !stream->GetCurrentSong().isEmpty())
        return;
    TreeArtistPlaylistFrame *playlist = playlistPanel();
    const QSharedPointer<BASS::TrackInfo> track = playlist ? playlist->currentTrack() : nullptr;
    if (track)
        frame->setTrack(track->name(true));
}

void Vantrelo::setupTrackInfo()
{
    // The unique pointer owns the object, and m_trackInfoPane is a second, non-owning pointer to
    // it. A repeated call would delete the earlier forwarder, so the two must be set together.
    m_trackInfoForwarder = std::make_unique<TrackInfoForwarder>(*this);
    m_trackInfoPane = m_trackInfoForwarder.get();
}
