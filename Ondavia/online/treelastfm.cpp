/*
 * Fills the Last.fm tree and sends its tracks to the main window. loadStations clears the tree and
 * asks the client for the user's lists; slot_lmAPIFinished then runs as requests end, adds
 * stations the window holds and places the top rows. Opening a list goes from onItemExpanded to
 * loadList, whose songs come back through slot_trackFound and land under m_loadingRow. Since a
 * song does not say which list it belongs to, lists load one after another, with later ones kept
 * in m_waitingRows. m_pendingRow remembers a list to hand to the track panel once its tracks are
 * in.
 */
#include "online/treelastfm.h"

#include "core/mainwindowapi.h"
#include "iconmenu.h"
#include "menurunner.h"
#include "formatting.h"
#include "presets/preset.h"
#include "presets/treestationitem.h"
#include "settings/appsettings.h"
#include "settings/serviceaddresses.h"
#include "song.h"
#include "trackinfo.h"
#include "widgets/scopedflag.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QUrl>

namespace {

QString trackTextOf(const TreeStationItem *item)
{
    // The title is a pointer that may be null, as may the item; both cases give an empty text.
    return item && item->title() ? *item->title() : QString();
}

// The Last.fm station of a tag page's address ("http://<site>/tag/<tag>"
// becomes "lastfm://globaltags/<tag>"); empty for an address of no tag page.
QString tagStationUrl(const QString &pageUrl)
{
    const QUrl url(pageUrl);
    const QString path = url.path();
    const QString prefix = QStringLiteral("/tag/");
    if (url.host().isEmpty() || !path.startsWith(prefix) || path.size() == prefix.size())
        return QString();
    return QStringLiteral("lastfm://globaltags/") + path.mid(prefix.size());
}

} // namespace

TreeLastFM::TreeLastFM(QWidget *parent)
    : TreeBaseStations(parent)
{
    // One load runs several requests (the playlists, then the tags): the
    // tree is cleared once, when the load starts.
    m_clearOnStart = false;
    setIndentation(10);
    setSortingEnabled(true);
    setIconSize(QSize(24, 24));
    setAlternatingRowColors(true);

    m_artistStationAction = new QAction(tr("Artist station"), this);
    m_artistTracksAction = new QAction(tr("Artist tracks"), this);
    m_currentTrackAction = new QAction(tr("Current track"), this);
    m_addToPlaylistAction = new QAction(tr("Add to playlist"), this);

    // itemChanged also fires for texts set by the program, so slot_itemChanged filters by row and
    // by m_inItemChanged.
    connect(this, &QTreeWidget::itemChanged, this, &TreeLastFM::slot_itemChanged);
    connect(&m_api, &LumetraAPI::signal_lastFMTagFound, this, &TreeLastFM::slot_lastFMTagFound);
    connect(&m_api, &LumetraAPI::signal_trackFound, this, &TreeLastFM::slot_trackFound);
}

TreeLastFM::~TreeLastFM()
{
    // Rows that were not put into the tree have no parent that would delete them.
    qDeleteAll(m_unplacedRows);
    m_unplacedRows.clear();
}

QString TreeLastFM::entryPrompt()
{
    return tr("Enter an artist or tag (F2 or double click)");
}

// ---- loading ----------------------------------------------------------------------

void TreeLastFM::loadStations()
{
    if (!isIdle())
        return;
    clearTree();
    m_filling = false;

    QString user;
    QString digest;
    AppSettings::instance().GetLastFMLogin(user, digest);
    if (!user.isEmpty()) {
        // Made before the request goes out, because addRow hangs a list under this row only if it
        // exists by then. It belongs to m_unplacedRows until placeTopRows moves it into the tree.
        StationTreeWidgetItem *row = createItem(PlaylistsRow, nullptr);
        row->setText(0, QStringLiteral("%1 (%2)").arg(tr("Playlists"), user));
        row->setIcon(0, QIcon(QStringLiteral(":/Vantrelo/Resources/lastfm.png")));
        m_playlistsRow = row;
        m_unplacedRows.append(row);
    }

    const QString loading = tr("Loading ") + tr("last.fm stations") + QStringLiteral("...");
    setLoadingText(loading);
    setParentTitle(QString());
    setResultParent(nullptr);
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(loading, 5000);
    const int id = m_api.requestLastFmUserLists();
    setLoaded();
    // Nothing went out (no user, no address for the lists): what the client
    // made by itself stands, with the rows of the top.
    if (id == LumetraAPI::NothingSent || id == LumetraAPI::ListedAtOnce)
        slot_lmAPIFinished(LumetraAPI::SyncStepId, false);
}

void TreeLastFM::clearTree()
{
    TreeBaseStations::clearTree();
    // The rows went with the tree: no pointer to them is kept.
    m_loadingRow = nullptr;
    // With no row and no request remembered, a late song is dropped by slot_trackFound, and a late
    // end of the old request no longer counts as the end of a list.
    m_loadingRequest = 0;
    m_waitingRows.clear();
    m_pendingRow = nullptr;
    m_playlistsRow = nullptr;
    m_entryRow = nullptr;
    m_entryRowAdded = false;
    m_noticeRow = nullptr;
    // A playlists row still waiting for its place is in this list too and goes here, together with
    // the lists under it.
    qDeleteAll(m_unplacedRows);
    m_unplacedRows.clear();
}

void TreeLastFM::slot_lmAPIFinished(int id, bool error)
{
    TreeBaseStations::slot_lmAPIFinished(id, error);
    if (!isOwnRequest(id))
        return;
    // m_loadingRequest is 0 while no list loads, hence the second test. It is reset before the
    // waiting rows are tried, as loadList sets it anew. The loop is needed because loadList
    // returns without a request for a row that is already loaded, and the next row must then get
    // its turn.
    if (id == m_loadingRequest && m_loadingRequest != 0) {
        m_loadingRequest = 0;
        // A list whose tracks did not come can be opened again.
        if (error && m_loadingRow && m_loadingRow->childCount() == 0)
            reopenable(m_loadingRow);
        // The next list opened meanwhile loads now.
        while (!m_waitingRows.isEmpty() && m_loadingRequest == 0)
            loadList(m_waitingRows.takeFirst());
    }
    // This runs again as further requests end, so a station that already has a row is passed over.
    if (MainWindowApi *window = mainWindowApi()) {
        const QList<QSharedPointer<Preset>> stations = window->lastFMStations();
        for (const QSharedPointer<Preset> &station : stations) {
            if (station && !hasStationRow(station->stationId()))
                addPresetStation(*station);
        }
    }
    placeTopRows();
    // A list waiting for its tracks is handed on once its own request ended.
    if (m_pendingRow && !(m_pendingRow == m_loadingRow && m_loadingRequest != 0)
        && !m_waitingRows.contains(m_pendingRow))
        slot_addToPlaylist();
}

// May be called any number of times: a row that stands is left alone, and clearTree resets the
// pointers and the flag so that the next load places the rows anew.
void TreeLastFM::placeTopRows()
{
    if (!m_entryRowAdded) {
        m_entryRowAdded = true;
        auto *row = new QTreeWidgetItem;
        row->setText(0, entryPrompt());
        row->setIcon(0, QIcon(QStringLiteral(":/Vantrelo/Resources/Cd.ico")));
        row->setSizeHint(0, QSize(22, 22));
        row->setFlags(Qt::ItemIsEditable | Qt::ItemIsEnabled);
        // slot_itemChanged takes an edit only from a row whose value here is 0.
        row->setData(0, Qt::UserRole, 0);
        ScopedFlag guard(&m_inItemChanged, true);
        insertTopLevelItem(0, row);
        m_entryRow = row;
    }
    if (m_playlistsRow && !m_playlistsRow->treeWidget()) {
        // Taken off the list as the tree becomes its owner; otherwise clearTree would delete the
        // row a second time.
        m_unplacedRows.removeAll(m_playlistsRow);
        insertTopLevelItem(0, m_playlistsRow);
    }
    // Without the radio's address no station of the page plays: the page
    // says so under the entry row, above the stations.
    const QString radioKey = QStringLiteral("LastFMRadioUrl");
    if (!m_noticeRow && !ServiceAddresses::unsetKeys({radioKey}).isEmpty()) {
        auto *row = new QTreeWidgetItem;
        const QString text = ServiceAddresses::noticeText(radioKey);
        row->setText(0, text);
        row->setToolTip(0, text);
        row->setIcon(0, QIcon(QStringLiteral(":/Vantrelo/Resources/lastfm.png")));
        row->setFlags(Qt::ItemIsEnabled);
        ScopedFlag guard(&m_inItemChanged, true);
        // The entry row's place is looked up now, since the playlists row inserted at 0 may have
        // pushed it down.
        insertTopLevelItem(indexOfTopLevelItem(m_entryRow) + 1, row);
        // Spanning has an effect only on a row that is already in a tree, so this must follow the
        // insertion.
        row->setFirstColumnSpanned(true);
        m_noticeRow = row;
    }
}

// ---- rows of the tree -------------------------------------------------------------

const LumetraAPI::LastFMPlaylist *TreeLastFM::listOf(QTreeWidgetItem *row) const
{
    const TreeStationItem *item = stationItem(row);
    if (!item || !item->hasUserValue())
        return nullptr;
    // The row's record keeps its list entry as a plain number. It is compared with the addresses
    // of the client's entries and not followed itself, so a number left from an entry that is gone
    // gives null instead of a dangling pointer.
    const quintptr address = quintptr(item->userValue().toULongLong());
    // Only an entry the client still holds is followed.
    for (const LumetraAPI::LastFMPlaylistPtr &entry : const_cast<LumetraAPI &>(m_api).lastFmLists()) {
        if (quintptr(entry.data()) == address)
            return entry.data();
    }
    return nullptr;
}

TreeStationItem *TreeLastFM::addStationAt(const BASS::Station *station, int grouping)
{
    // While the flag is set, onItemExpanded ignores rows that open as a side effect of adding
    // stations.
    ScopedFlag filling(&m_filling, true);
    return TreeBaseStations::addStationAt(station, grouping);
}

void TreeLastFM::addRow(QTreeWidgetItem *station, QTreeWidgetItem *row)
{
    if (!row)
        return;
    // A list arrives with the same row in both parameters and a record that listOf can resolve;
    // other rows take the base's way.
    if (station != row || !listOf(station)) {
        TreeBaseStations::addRow(station, row);
        return;
    }
    if (!m_playlistsRow) {
        // Lists have their place under the playlists row only.
        m_unplacedRows.append(row);
        return;
    }
    m_playlistsRow->addChild(row);
    // An empty child without a station record gives the closed list its expander. loadList removes
    // it before the tracks come.
    new QTreeWidgetItem(row);
}

void TreeLastFM::hideExtraColumns()
{
    TreeBaseStations::hideExtraColumns();
    if (QHeaderView *h = header()) {
        h->hideSection(7);
        h->setStretchLastSection(true);
    }
}

void TreeLastFM::restoreSorting()
{
    sortItems(0, Qt::AscendingOrder);
}

void TreeLastFM::groupTitle(QTreeWidgetItem *) {}

QT_EXT::IconMenu *TreeLastFM::iconMenuFor(const TreeItem *item) const
{
    // Records of another type give null here and go straight to the base. A list that is still
    // closed gets no icon menu.
    const auto *stationRecord = dynamic_cast<const TreeStationItem *>(item);
    QTreeWidgetItem *row = stationRecord ? stationRecord->parentItem() : nullptr;
    if (row && listOf(row) && !row->isExpanded())
        return nullptr;
    return TreeBaseStations::iconMenuFor(item);
}

void TreeLastFM::onItemExpanded(QTreeWidgetItem *row)
{
    // addListToPlaylist relies on this path as well: it expands the row to get the tracks loaded.
    // An item already marked as loaded is left as it is, so closing and opening a list again asks
    // nothing.
    TreeStationItem *item = stationItem(row);
    const LumetraAPI::LastFMPlaylist *list = listOf(row);
    if (!item || !list || item->isLoaded() || m_filling)
        return;
    if (m_loadingRequest != 0 && row != m_loadingRow) {
        // One list loads at a time: its tracks go under its own row.
        if (!m_waitingRows.contains(row))
            m_waitingRows.append(row);
        return;
    }
    loadList(row);
}

void TreeLastFM::loadList(QTreeWidgetItem *row)
{
    TreeStationItem *item = stationItem(row);
    const LumetraAPI::LastFMPlaylist *list = listOf(row);
    if (!item || !list || item->isLoaded())
        return;
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(tr("Loading ") + tr("last.fm stations") + QStringLiteral("..."), 5000);
    // takeChildren hands the children over to this method, so they must be deleted here. The
    // tree's notes on a child and its record are dropped first, while the pointer is still good.
    const QList<QTreeWidgetItem *> children = row->takeChildren();
    for (QTreeWidgetItem *child : children) {
        forgetRow(child);
        releaseItem(child, 0);
        delete child;
    }
    m_loadingRow = row;
    // Marked when the request starts, not when it ends, so that opening the row again meanwhile
    // does not ask twice. Code that must know whether the tracks are there has to look at
    // m_loadingRequest too.
    item->setLoaded(true);
    // The entry's id picks the request: "TopArtist" and "TopTracks" have their own, and another id
    // is passed on as the playlist to fetch.
    const QString name = list->id;
    int id = 0;
    if (name == QLatin1String("TopArtist"))
        id = m_api.requestLastFmTopArtists();
    else if (name == QLatin1String("TopTracks"))
        id = m_api.requestLastFmTopTracks();
    else
        id = m_api.requestLastFmPlaylist(name);
    m_loadingRequest = id;
    if (id == LumetraAPI::NothingSent) {
        // Nothing could be asked: the list stays closed and unloaded.
        m_loadingRow = nullptr;
        // The tracks cannot come from this attempt, so the wish to hand them on is dropped as
        // well.
        if (m_pendingRow == row)
            m_pendingRow = nullptr;
        reopenable(row);
    }
}

void TreeLastFM::reopenable(QTreeWidgetItem *row)
{
    // Expects a row without children, as both callers make sure of. The mark must go, or
    // onItemExpanded would turn the next opening away; the new empty child brings back the
    // expander that a childless row lacks.
    if (TreeStationItem *item = stationItem(row))
        item->setLoaded(false);
    new QTreeWidgetItem(row);
    row->setExpanded(false);
}

void TreeLastFM::slot_trackFound(const BASS::Song &song)
{
    if (!m_loadingRow)
        return;
    const LumetraAPI::LastFMPlaylist *list = listOf(m_loadingRow);
    // The row kind set here decides later what playItem does and which menu showContextMenu
    // offers.
    const bool artists = list && list->id == QLatin1String("TopArtist");
    StationTreeWidgetItem *row = createItem(artists ? ArtistRow : TrackRow, nullptr);
    const QString text = song.artistTitle();
    row->setIcon(0, QIcon(QStringLiteral(":/Vantrelo/Resources/Track.png")));
    row->setText(0, text);
    m_loadingRow->addChild(row);
    TreeStationItem *item = stationItem(row);
    if (!item)
        return;
    // Track rows too get the station of their artist as address; the track itself is played by its
    // title, through trackTextOf.
    const QString station = QStringLiteral("lastfm://artist/") + song.artist();
    item->setUrlText(station);
    item->setGroupName(station);
    item->setTitle(text);
    item->setLogoText(QStringLiteral(":/Vantrelo/Resources/lastfm_logo.jpg"));
    item->setGroupKey(QStringLiteral("UK"));
    item->setParentItem(row);
}

void TreeLastFM::slot_lastFMTagFound(LumetraAPI::LastFMTag tag)
{
    const QString url = tagStationUrl(tag.url);
    if (url.isEmpty())
        return;
    m_api.lastFmStation(url, true);
}

// ---- the entry row --------------------------------------------------------------

void TreeLastFM::slot_itemChanged(QTreeWidgetItem *row, int column)
{
    if (m_inItemChanged || !row || row != m_entryRow || row->data(0, Qt::UserRole).toULongLong() != 0)
        return;
    // Putting the prompt back below changes the row again and would call this slot a second time.
    ScopedFlag guard(&m_inItemChanged, true);
    const QString typed = row->text(column).trimmed();
    // An edit that leaves the row blank or with the prompt unchanged starts nothing.
    if (typed.isEmpty() || typed == entryPrompt())
        return;

    QMenu menu(this);
    QAction *artist = menu.addAction(tr("Artist"));
    QAction *tag = menu.addAction(tr("Tag"));
    QT_EXT::setMenuAccelerators(menu.actions(), false);
    QAction *chosen = QT_EXT::execMenu(&menu, QCursor::pos());
    QString prefix;
    if (chosen == artist)
        prefix = QStringLiteral("lastfm://artist/");
    else if (chosen == tag)
        prefix = QStringLiteral("lastfm://globaltags/");
    else
        return;
    row->setText(column, entryPrompt());
    if (MainWindowApi *window = mainWindowApi())
        window->connectURL(prefix + typed);
}

// ---- playing and menus ----------------------------------------------------------

void TreeLastFM::addListToPlaylist(QTreeWidgetItem *row)
{
    const TreeStationItem *item = stationItem(row);
    // The item counts as loaded from the start of its request, so a list still loading must be
    // told apart here, or it would be handed on with part of its tracks.
    const bool loading = row == m_loadingRow && m_loadingRequest != 0;
    if ((row->isExpanded() && !loading) || (item && item->isLoaded() && !loading)) {
        // Its tracks are there already.
        addItemToPlaylist(row);
        return;
    }
    // Set before the row expands, since loadList clears it again when nothing can be asked. For a
    // list already open and loading, expanding changes nothing and the end of the running request
    // hands it on. One list can be pending: a later one takes its place.
    m_pendingRow = row;
    row->setExpanded(true);
}

void TreeLastFM::playItem(QTreeWidgetItem *row)
{
    const TreeStationItem *item = stationItem(row);
    if (!item)
        return;
    if (listOf(row)) {
        addListToPlaylist(row);
        return;
    }
    if (item->type() == TrackRow || item->type() == ArtistRow) {
        if (MainWindowApi *window = mainWindowApi())
            window->playOnDemand(trackTextOf(item), 0);
        return;
    }
    TreeBaseStations::playItem(row);
}

void TreeLastFM::showContextMenu(const QPoint &globalPos)
{
    QTreeWidgetItem *row = actionRow ? actionRow : currentItem();
    const TreeStationItem *item = stationItem(row);
    if (!item)
        return;
    QMenu menu(this);
    if (item->type() == TrackRow) {
        menu.addAction(m_addToPlaylistAction);
        menu.addAction(m_currentTrackAction);
    } else if (item->type() == ArtistRow) {
        menu.addAction(m_artistStationAction);
        menu.addAction(m_artistTracksAction);
    } else if (listOf(row)) {
        menu.addAction(m_addToPlaylistAction);
    } else {
        return;
    }
    emit signal_menuActive(true);
    QAction *chosen = QT_EXT::execMenu(&menu, globalPos);
    emit signal_menuActive(false);
    MainWindowApi *window = mainWindowApi();
    if (chosen == m_addToPlaylistAction) {
        if (listOf(row))
            addListToPlaylist(row);
        else
            addItemToPlaylist(row);
    } else if (chosen == m_artistTracksAction) {
        // The row holds artist and title as one text; the Song takes it apart again to give the
        // artist alone.
        BASS::Song song;
        song.setArtistTitle(trackTextOf(item));
        if (window)
            window->showArtistTracks(song.artist());
    } else if (chosen == m_currentTrackAction) {
        if (window)
            window->playOnDemand(trackTextOf(item), 0);
    } else if (chosen == m_artistStationAction) {
        // Calls the base directly, because this class's own playItem would play an artist row on
        // demand instead of starting its station.
        TreeBaseStations::playItem(row);
    }
}

void TreeLastFM::slot_addToPlaylist()
{
    QTreeWidgetItem *row = m_pendingRow;
    // Cleared before the tracks are handed on, so that the end of a later request does not send
    // the same list again.
    m_pendingRow = nullptr;
    if (row)
        addItemToPlaylist(row);
}

void TreeLastFM::addItemToPlaylist(QTreeWidgetItem *row)
{
    if (!row)
        return;
    // Keyed by track id: tracks with equal ids leave one entry, and the order of the rows is not
    // kept.
    QHash<QString, QSharedPointer<BASS::TrackInfo>> tracks;
    auto add = [&tracks](const QString &name) {
        if (name.trimmed().isEmpty())
            return;
        auto track = QSharedPointer<BASS::TrackInfo>::create();
        track->setName(name);
        track->createUniqueID();
        tracks.insert(track->trackID(), track);
    };
    if (row->childCount() > 0) {
        for (int i = 0; i < row->childCount(); ++i) {
            QTreeWidgetItem *child = row->child(i);
            // The expander's empty row and the "Nothing found" row are no tracks.
            if (stationItem(child))
                add(child->text(0));
        }
    } else {
        // A row without children, such as a track row, stands for itself with its title. If that
        // is empty nothing is added, and the track panel is left untouched.
        add(trackTextOf(stationItem(row)));
    }
    if (tracks.isEmpty())
        return;
    if (MainWindowApi *window = mainWindowApi())
        window->showInTrackPanel(tracks, 0, false);
}
