/*
 * Holds the artist playlist and keeps its page, its file and the player in step. m_playlist is the
 * one list of entries; every change to it ends in refill(), which hands it to the view. The view
 * reports rows as raw pointers, and record() turns them back into the shared entries before they
 * are kept or played. Text from files, the clipboard or dropped tables goes through the
 * TrackImport readers into addTracks(), which leaves out what is already waiting. m_playlistName
 * and m_playlistPath name the file last loaded or saved, and save() writes there without asking.
 */
#include "tracks/treeartistplaylistframe.h"

#include "core/mainwindowapi.h"
#include "core/mainwindowpointer.h"
#include "recordings/treerecordingfiles.h"
#include "streams/eventstream.h"
#include "settings/appsettings.h"
#include "settings/searchhistory.h"
#include "widgets/tagslabel.h"
#include "tracks/treeartisttracks.h"
#include "settings/themestylesheet.h"

#include "desktophelpers.h"
#include "formatting.h"
#include "inputdialogs.h"
#include "menurunner.h"
#include "messageboxes.h"

#include <QPair>
#include <QSet>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextStream>
#include <QToolButton>

namespace {

// Marks button and menu texts without putting the dots into the translated string.
QString ellipsis(const QString &text)
{
    return text + QStringLiteral("...");
}

} // namespace

TreeArtistPlaylistFrame::TreeArtistPlaylistFrame(QWidget *parent) : TreeBaseFrame(parent, true)
{
    setHeaderText(tr("Playlist"));

    m_pages = new QStackedWidget(this);
    applyStyleSheet(this);
    // The view must exist before any refill(), as its rows are filled through m_view.
    m_view = new TreeArtistTracks(m_pages, true, false);
    connect(m_view, &TreeWishListView::signal_trackActivated, this, &TreeArtistPlaylistFrame::slot_trackActivated);
    connect(m_view, &TreeWishListView::signal_trackContextMenu, this, &TreeArtistPlaylistFrame::slot_trackContextMenu);
    m_pages->addWidget(m_view);
    m_pages->setCurrentIndex(0);
    setMainWidget(m_pages);

    auto *bar = new QFrame(this);
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(2, 2, 2, 2);
    m_clearButton = new QPushButton(tr("Clear"), bar);
    m_clearButton->setObjectName(QStringLiteral("btClear"));
    connect(m_clearButton, &QPushButton::clicked, this, &TreeArtistPlaylistFrame::slot_Remove);
    m_openButton = new QPushButton(ellipsis(tr("Open")), bar);
    m_openButton->setObjectName(QStringLiteral("btOpen"));
    connect(m_openButton, &QPushButton::clicked, this, &TreeArtistPlaylistFrame::slot_Open);
    m_saveButton = new QToolButton(bar);
    m_saveButton->setObjectName(QStringLiteral("btSave"));
    m_saveButton->setText(tr("Save"));
    // The button's face saves at once, and only its arrow opens the menu with the other ways to
    // save.
    m_saveButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(m_saveButton, &QToolButton::clicked, this, &TreeArtistPlaylistFrame::slot_Save);
    auto *saveMenu = new QMenu(m_saveButton);
    connect(saveMenu->addAction(ellipsis(tr("As Video"))), &QAction::triggered, this,
            &TreeArtistPlaylistFrame::slot_SaveAsVideo);
    connect(saveMenu->addAction(ellipsis(tr("As"))), &QAction::triggered, this, &TreeArtistPlaylistFrame::slot_SaveAs);
    m_saveButton->setMenu(saveMenu);
    for (QWidget *button : {static_cast<QWidget *>(m_clearButton), static_cast<QWidget *>(m_openButton),
                            static_cast<QWidget *>(m_saveButton)})
        button->setMaximumWidth(100);
    m_savedRow = new TagsLabel(bar);
    connect(m_savedRow, &QLabel::linkActivated, this, &TreeArtistPlaylistFrame::slot_tagsLinkClicked);
    connect(m_savedRow, &TagsLabel::signal_itemSelected, this, &TreeArtistPlaylistFrame::slot_tagsItemSelected);
    connect(m_savedRow, &TagsLabel::signal_itemDeleted, this, &TreeArtistPlaylistFrame::slot_tagsItemDeleted);
    grid->addWidget(m_clearButton, 0, 0);
    grid->addWidget(m_openButton, 0, 1);
    grid->addWidget(m_saveButton, 0, 2);
    grid->addWidget(m_savedRow, 0, 3);
    // The row of saved playlists takes all the spare width, while the buttons stay at 100 pixels
    // or less.
    grid->setColumnStretch(3, 1);
    setBottomWidget(bar, 40);

    // Each text file in the playlists folder becomes an entry shown by its base name; openSaved()
    // adds ".txt" again to get back to the file.
    const QDir folder(AppSettings::instance().GetPlaylistsFolder());
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files)
        m_savedRow->addTag(baseName(file.filePath()));
}

TreeArtistPlaylistFrame::~TreeArtistPlaylistFrame() = default;

QString TreeArtistPlaylistFrame::baseName(const QString &path)
{
    // "my.list.txt" is the playlist "my.list": only the extension goes.
    return QFileInfo(path).completeBaseName();
}

void TreeArtistPlaylistFrame::showName()
{
    // A playlist loaded from "rock.txt" shows as "Playlist (rock)"; without a name the plain title
    // returns.
    setHeaderText(m_playlistName.isEmpty() ? tr("Playlist")
                                           : QStringLiteral("%1 (%2)").arg(tr("Playlist"), m_playlistName));
}

void TreeArtistPlaylistFrame::refill()
{
    m_view->setTracks(m_playlist, false);
}

// ---- entries ------------------------------------------------------------------

bool TreeArtistPlaylistFrame::sameEntry(const TrackInfo &entry, const TrackInfo &track)
{
    // Either rule is enough: the same track id with the same video flag, or the same video id
    // whatever the names are. A song and its video are thus two entries, unless both carry one
    // video id. Empty video ids never match each other.
    if (entry.trackID() == track.trackID() && entry.isVideo() == track.isVideo())
        return true;
    return !entry.videoID().isEmpty() && !track.videoID().isEmpty() && entry.videoID() == track.videoID();
}

namespace {

// The playlist's unplayed entries by what makes two entries the same (see
// sameEntry): the track id with the video flag, and the video id. An add
// looks each track up here instead of walking the whole playlist.
class UnplayedEntries
{
public:
    explicit UnplayedEntries(const TreeArtistPlaylistFrame::TrackList &playlist)
    {
        // Reserving up front avoids rehashing while a long playlist is read in.
        m_ids.reserve(playlist.size());
        for (const auto &entry : playlist)
            insert(*entry);
    }
    void insert(const TrackInfo &entry)
    {
        // Played entries are left out, so a track that has already played can be added again and
        // will play once more.
        if (entry.isPlayed())
            return;
        m_ids.insert(qMakePair(entry.trackID(), entry.isVideo()));
        if (!entry.videoID().isEmpty())
            m_videoIds.insert(entry.videoID());
    }
    bool contains(const TrackInfo &track) const
    {
        // This has to give the same answer as sameEntry(); a change to one rule belongs in both
        // places.
        return m_ids.contains(qMakePair(track.trackID(), track.isVideo()))
            || (!track.videoID().isEmpty() && m_videoIds.contains(track.videoID()));
    }

private:
    QSet<QPair<QString, bool>> m_ids;
    QSet<QString> m_videoIds;
};

} // namespace

void TreeArtistPlaylistFrame::addTracks(const TrackList &tracks)
{
    // The lookup is built once for the whole call and extended with each new record, so a track
    // that occurs twice in the same batch is added once.
    UnplayedEntries unplayed(m_playlist);
    for (const auto &track : tracks) {
        if (!track || unplayed.contains(*track))
            continue;
        // The playlist gets its own record with just the name, the video flag and the video id, so
        // playing or changing an entry does not touch the caller's track. The file is not carried
        // over here, unlike in the overload below.
        auto record = QSharedPointer<TrackInfo>::create();
        record->setName(track->name(), track->isVideo());
        record->setVideo(track->isVideo());
        record->setVideoID(track->videoID());
        m_playlist.append(record);
        unplayed.insert(*record);
    }
    refill();
}

void TreeArtistPlaylistFrame::addTracks(const TrackHash &tracks, bool asVideo)
{
    UnplayedEntries unplayed(m_playlist);
    for (const auto &track : tracks) {
        if (!track || unplayed.contains(*track))
            continue;
        auto record = QSharedPointer<TrackInfo>::create();
        // This overload keeps the track id and the file, so a recording can later be played from
        // disk by playTrack(). The video flag and the video id are taken only when asVideo is set.
        record->setTrackID(track->trackID());
        if (asVideo) {
            record->setVideo(true);
            record->setVideoID(track->videoID());
        }
        record->setName(track->name(), asVideo);
        record->setFile(track->file());
        m_playlist.append(record);
        unplayed.insert(*record);
    }
    // One refill after the loop, not one for each track, keeps a large add from rebuilding the
    // view again and again.
    refill();
}

void TreeArtistPlaylistFrame::removeTracks(const QList<TrackInfo *> &tracks)
{
    for (const TrackInfo *track : tracks) {
        if (!track)
            continue;
        for (int i = 0; i < m_playlist.size(); ++i) {
            if (sameEntry(*m_playlist.at(i), *track)) {
                m_playlist.removeAt(i);
                // One entry goes for each track passed. Leaving the loop also matters for the
                // index, since the next entry has moved into position i.
                break;
            }
        }
    }
    refill();
}

QSharedPointer<TrackInfo> TreeArtistPlaylistFrame::record(const TrackInfo *track) const
{
    // The pointer is only compared, not read, and the result shares ownership, so the entry
    // survives a later removal from the playlist. A track that is not in the playlist gives an
    // empty pointer.
    for (const auto &entry : m_playlist) {
        if (entry.data() == track)
            return entry;
    }
    return {};
}

// Finds the next unplayed entry in the order of the view's rows, not of m_playlist. With the
// current track in row 1 and row 2 already played, the result is row 3. Without a current track,
// or when it is no longer in the view, the search starts at row 0. It does not wrap round at the
// end.
QSharedPointer<TrackInfo> TreeArtistPlaylistFrame::nextTrack(bool makeCurrent)
{
    // The current track's own row: a copy of it added again later has the
    // same track id and must not send the playlist back to the first one.
    int row = -1;
    if (m_currentTrack) {
        // trackAt() returning null past the last row is what ends this loop and the one below.
        for (int i = 0; TrackInfo *track = m_view->trackAt(i); ++i) {
            if (track == m_currentTrack.data()) {
                row = i;
                break;
            }
        }
    }
    QSharedPointer<TrackInfo> next;
    // The increment comes first, so the search begins one row after the current track, or at 0
    // when row is still -1.
    for (TrackInfo *track = m_view->trackAt(++row); track; track = m_view->trackAt(++row)) {
        if (!track->isPlayed()) {
            next = record(track);
            break;
        }
    }
    // At the end of the list this clears the current track, so the next call starts again from the
    // top.
    if (makeCurrent)
        m_currentTrack = next;
    return next;
}

// ---- reading -----------------------------------------------------------------------

void TreeArtistPlaylistFrame::parseTracks(const QString &text, TrackList &out)
{
    TrackImport::readPlaylistText(text, out);
}

int TreeArtistPlaylistFrame::addTracksFromText(const QString &text)
{
    // A dropped table keeps its tabs; playlist lines never hold one.
    if (TrackImport::containsAfterFirst(text, QStringLiteral("\t")))
        return addTracksFromTable(text);
    // The returned number counts the tracks read from the text, including those that addTracks()
    // leaves out as already waiting.
    TrackList tracks;
    parseTracks(text, tracks);
    addTracks(tracks);
    return tracks.size();
}

int TreeArtistPlaylistFrame::addTracksFromTable(const QString &text)
{
    TrackList tracks;
    TrackImport::readTable(text, tracks);
    addTracks(tracks);
    return tracks.size();
}

int TreeArtistPlaylistFrame::addTracksFromHtml(const QString &text)
{
    TrackHash tracks;
    // Equal tracks of the page have already collapsed in the hash, so the count returned is that
    // of distinct track ids.
    TrackImport::readChartHtml(text, tracks);
    addTracks(tracks, false);
    return tracks.size();
}

void TreeArtistPlaylistFrame::loadPlaylist(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened changes nothing: the entries, the name and the path stay as
    // they were.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    TrackList tracks;
    parseTracks(text, tracks);
    // The file's tracks join those already in the playlist. The name and path then change to this
    // file, so a later save writes the combined list to it.
    addTracks(tracks);
    m_playlistName = baseName(path);
    m_playlistPath = path;
    showName();
}

// ---- writing ------------------------------------------------------------------------

void TreeArtistPlaylistFrame::viewTracks(QList<TrackInfo *> &out, bool checkedFirst) const
{
    // The list passed in must start out empty, since emptiness is the sign that nothing is checked
    // and that all rows are to be taken.
    if (checkedFirst)
        m_view->checkedTracks(out);
    if (out.isEmpty())
        m_view->tracks(out);
}

bool TreeArtistPlaylistFrame::savePlaylist(const QString &path, bool asVideo)
{
    // An empty path is what a cancelled file dialog gives, so callers may pass its result on
    // unchecked.
    if (path.isEmpty() || m_view->isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QT_EXT::msgErrorReason(QDir::toNativeSeparators(path), file.errorString(), this);
        return false;
    }
    QList<TrackInfo *> tracks;
    // Checked rows alone are written when there are any; otherwise the whole view is, in the
    // view's order.
    viewTracks(tracks, true);
    const QByteArray text = TrackImport::playlistText(tracks, asVideo).toUtf8();
    // write() may only fill a buffer, so the flush is needed for a full disk to show up before
    // success is reported. The size compared is that of the UTF-8 bytes, not of the characters.
    const bool written = file.write(text) == text.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        QT_EXT::msgErrorReason(QDir::toNativeSeparators(path), file.errorString(), this);
        return false;
    }
    // Name, path and saved row change only after a complete write, so a failed save leaves the
    // page tied to its former file.
    m_playlistName = baseName(path);
    m_playlistPath = path;
    m_savedRow->addTag(m_playlistName);
    showName();
    QT_EXT::msgInformation(QStringLiteral("%1 %2").arg(QDir::toNativeSeparators(path), tr("saved")), QString(), this);
    return true;
}

bool TreeArtistPlaylistFrame::save(bool asVideo)
{
    if (m_view->isEmpty())
        return false;
    // Only a playlist without a file asks where to save; one that was loaded or saved before goes
    // back to its own path.
    QString path = m_playlistPath;
    if (path.isEmpty()) {
        path = QT_EXT::getSaveFileName(this, tr("Save"), AppSettings::instance().GetPlaylistsFolder(),
                                       tr("(Text Files) *.txt"), nullptr, QStringLiteral("txt"));
        if (path.isEmpty())
            return false;
    }
    // A video copy gets its own file: for "rock.txt" the name "rock_video.txt" is offered. A path
    // that already holds "_video" is written without a question.
    if (asVideo && !path.contains(QLatin1String("_video"))) {
        // Only the file name changes: the answer is made a valid name, gets
        // ".txt" when it has none, and stays in the same folder.
        const QFileInfo info(path);
        QString proposed = info.fileName();
        proposed.replace(QLatin1String(".txt"), QLatin1String("_video.txt"));
        bool ok = false;
        QString answer = QT_EXT::inputText(this, tr("Playlist"), tr("Name:"), proposed, &ok);
        if (!ok || answer.trimmed().isEmpty())
            return false;
        // The name is trimmed and made valid before the extension is checked, so the ending is
        // tested on the final text.
        answer = answer.trimmed();
        validFileName(answer);
        if (!answer.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            answer += QStringLiteral(".txt");
        // The folder comes from the old path, so only the last part of it changes.
        path = info.dir().filePath(answer);
    }
    return savePlaylist(path, asVideo);
}

// ---- slots --------------------------------------------------------------------------------

void TreeArtistPlaylistFrame::playTrack(const QSharedPointer<TrackInfo> &track)
{
    if (!track)
        return;
    // A recording put into the playlist plays from its file, as the
    // playlist's own stream.
    const QFileInfo file(track->file());
    // The file must exist and match a recording pattern by name; anything else falls through to
    // playing by artist and title.
    if (!track->file().isEmpty() && file.isFile()
        && QDir::match(TreeRecordingFiles::recordingFilters(), file.fileName())) {
        // The event is made with new because postEvent() takes ownership and Qt deletes it after
        // delivery. Playback therefore starts once control is back in the event loop, not within
        // this call.
        if (QObject *window = mainWindowObject())
            QCoreApplication::postEvent(window, new EventPlaylistTrack(nullptr, track.data(), true, false));
        return;
    }
    // Without a file the main window is asked for the track by artist and title, and nothing
    // happens when there is no window.
    if (mainWindowApi())
        mainWindowApi()->playTrackOnDemand(track->artist(), track->title());
}

void TreeArtistPlaylistFrame::slot_trackActivated(const TrackInfo *track)
{
    const QSharedPointer<TrackInfo> shared = record(track);
    if (!shared)
        return;
    // The row becomes the current track before it plays, so nextTrack() goes on from the row the
    // user picked.
    m_currentTrack = shared;
    playTrack(shared);
}

void TreeArtistPlaylistFrame::slot_trackContextMenu(const TrackInfo *track)
{
    // The shared pointer keeps the entry alive while the menu is open, even if the playlist
    // changes meanwhile. A click outside the rows leaves it empty, and the menu then comes without
    // "Play" and "Remove".
    m_menuTrack = record(track);
    showContextMenu(!m_menuTrack.isNull());
}

void TreeArtistPlaylistFrame::showContextMenu(bool withTrack)
{
    QMenu menu(this);
    auto add = [&menu](const QString &text, int code, const QString &icon = QString()) {
        QAction *action = icon.isEmpty() ? menu.addAction(text) : menu.addAction(QIcon(icon), text);
        // The code stored here is what slot_Action() switches on, so a new menu entry needs a case
        // there as well.
        action->setData(code);
    };
    if (withTrack) {
        add(tr("Play"), Play, QStringLiteral(":/Vantrelo/Resources/playing.ico"));
        menu.addSeparator();
        add(tr("Remove"), Remove);
        menu.addSeparator();
    }
    add(ellipsis(tr("Open")), Open);
    menu.addSeparator();
    add(ellipsis(tr("Save")), Save);
    menu.addSeparator();
    add(tr("Copy"), Copy);
    menu.addSeparator();
    add(tr("Paste"), Paste);
    menu.addSeparator();
    add(tr("Show lyrics"), ShowLyrics);
    QT_EXT::setMenuAccelerators(menu.actions(), true);
    // The connection goes to the menu on the stack and ends with it, so it is made anew for each
    // menu.
    connect(&menu, &QMenu::triggered, this, &TreeArtistPlaylistFrame::slot_Action);
    QT_EXT::execMenu(&menu, QCursor::pos());
}

void TreeArtistPlaylistFrame::slot_Action(QAction *action)
{
    if (!action)
        return;
    switch (action->data().toInt()) {
    case Play:
        // The check is needed because the menu also opens without a track, and then m_menuTrack is
        // empty.
        if (m_menuTrack)
            playTrack(m_menuTrack);
        break;
    case Remove:
        if (m_menuTrack)
            removeTracks({m_menuTrack.data()});
        break;
    case Copy:
        copyTracks();
        break;
    case Paste:
        paste();
        break;
    case Open:
        slot_Open();
        break;
    case Save:
        slot_Save();
        break;
    case ShowLyrics:
        // Lyrics need both a track and a main window; without either the command does nothing.
        if (m_menuTrack && mainWindowApi())
            mainWindowApi()->showLyrics(m_menuTrack->name(true));
        break;
    default:
        break;
    }
}

void TreeArtistPlaylistFrame::copyTracks() const
{
    QList<TrackInfo *> tracks;
    // As when saving, the checked rows are copied, or all rows when none is checked. The text
    // holds names only, without the video mark.
    viewTracks(tracks, true);
    QString text;
    for (const TrackInfo *track : qAsConst(tracks))
        text += track->name() + QLatin1Char('\n');
    QApplication::clipboard()->setText(text);
}

void TreeArtistPlaylistFrame::paste()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // HTML on the clipboard is read as a chart page first, and the plain text is still looked at
    // afterwards. Tracks that both forms give are added once, since addTracks() finds them
    // waiting.
    if (data && data->hasHtml())
        addTracksFromHtml(data->html());
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) {
        QT_EXT::msgInformation(tr("No valid tracks found"), QString(), this);
        return;
    }
    TrackList tracks;
    // The listing is tested before the plain lines, because its titles may hold " - " as well and
    // would then be taken as whole lines. Text with neither mark adds nothing.
    if (TrackImport::containsAfterFirst(text, QStringLiteral("Buy")))
        TrackImport::readStoreListing(text, tracks);
    else if (TrackImport::containsAfterFirst(text, QStringLiteral(" - ")))
        TrackImport::readPlainLines(text, tracks);
    else
        return;
    addTracks(tracks);
}

void TreeArtistPlaylistFrame::slot_Remove()
{
    QList<TrackInfo *> checked;
    // With checked rows only those go, and the playlist keeps its name and file. With none checked
    // everything is cleared.
    m_view->checkedTracks(checked);
    if (!checked.isEmpty()) {
        removeTracks(checked);
        return;
    }
    m_playlist.clear();
    refill();
    // An emptied playlist also lets go of its file, so the next save asks for a path and does not
    // write over the old one.
    m_playlistName.clear();
    m_playlistPath.clear();
    showName();
}

void TreeArtistPlaylistFrame::slot_Open()
{
    const QString path = QT_EXT::getOpenFileName(this, tr("Open"), AppSettings::instance().GetPlaylistsFolder(),
                                                 tr("(Text files) *.txt"));
    if (!path.isEmpty())
        loadPlaylist(path);
}

void TreeArtistPlaylistFrame::slot_Save()
{
    save(false);
}

void TreeArtistPlaylistFrame::slot_SaveAs()
{
    const QString path = QT_EXT::getSaveFileName(this, tr("Save As"), AppSettings::instance().GetPlaylistsFolder(),
                                                 tr("(Text Files) *.txt"), nullptr, QStringLiteral("txt"));
    // Unlike save(), this asks for a path every time; on success that file becomes the playlist's
    // own.
    savePlaylist(path, false);
}

void TreeArtistPlaylistFrame::slot_SaveAsVideo()
{
    // A cancelled dialog or a failed write leaves the playlist as it is.
    if (!save(true) || m_playlistPath.isEmpty())
        return;
    // A copy is needed, as slot_Remove() clears m_playlistPath when no row is checked.
    const QString path = m_playlistPath;
    // The tracks written are read back from the file, as videos: "Clear"
    // takes the checked ones (all when none is checked), so the rows that
    // were not written stay.
    slot_Remove();
    // Loading after the removal lets the tracks in as videos; the text written holds "|" on each
    // line, which sets the flag when it is read.
    loadPlaylist(path);
}

void TreeArtistPlaylistFrame::slot_tagsLinkClicked(const QString &link)
{
    openSaved(TagsLabel::linkTarget(link));
}

void TreeArtistPlaylistFrame::slot_tagsItemSelected(const QString &entry)
{
    openSaved(entry);
}

void TreeArtistPlaylistFrame::openSaved(QString entry)
{
    // The entry "menu" stands for no playlist but opens a menu of all saved names, and the choice
    // made there replaces it.
    if (entry == QLatin1String("menu"))
        entry = showSearchHistoryMenu(m_savedRow->tags());
    // An empty name stops here; otherwise the path would be that of a file called ".txt".
    if (entry.isEmpty())
        return;
    loadPlaylist(QDir(AppSettings::instance().GetPlaylistsFolder()).filePath(entry + QStringLiteral(".txt")));
}

void TreeArtistPlaylistFrame::slot_tagsItemDeleted(const QString &entry)
{
    const QString path = QDir(AppSettings::instance().GetPlaylistsFolder()).filePath(entry + QStringLiteral(".txt"));
    // Any answer but Yes keeps the file. The entries on the page are not touched, even when they
    // came from it.
    if (QT_EXT::msgQuestion(QStringLiteral("%1 %2").arg(tr("Delete playlist"), QDir::toNativeSeparators(path)),
                            QString(), this) != QT_EXT::MsgYes)
        return;
    QT_EXT::moveToRecycleBin(path, true, true);
}
