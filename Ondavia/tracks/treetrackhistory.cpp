/*
 * Lists played tracks as flat rows and turns the row being acted on into actions in the main
 * window, the browser, the clipboard or Last.fm. Each row carries an attached item that shares the
 * history's record, so a row leads back to its record through sharedTrackOf, and the slots reach
 * it through currentTrack, which asks for the action item. The action list built in the
 * constructor feeds both the hover strip and the context menu, and it is indexed by the Action
 * enum. Slots look the record up when they run, so a row without a record does nothing.
 */
#include "tracks/treetrackhistory.h"

#include "presets/treeitem.h"
#include "core/mainwindowapi.h"
#include "services/lastfmapi.h"
#include "settings/appsettings.h"
#include "htmlviews/trackhistoryview.h"
#include "widgets/headerviewex.h"

#include "desktophelpers.h"
#include "formatting.h"
#include "iconmenu.h"
#include "messageboxes.h"
#include "song.h"
#include "trackinfo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QUrl>

namespace {

// A track row's record: the row shares the history's entry.
class TrackHistoryItem : public TreeItem
{
public:
    explicit TrackHistoryItem(const QSharedPointer<BASS::TrackInfo> &track)
        : TreeItem(TreeTrackHistory::TrackRow), record(track)
    {
        // The payload is the record's address as a number. It stays meaningful as long as the
        // shared pointer below keeps the object alive.
        setPayload(qint64(quintptr(track.data())));
    }
    QSharedPointer<BASS::TrackInfo> record;
};

QString resourceIcon(const char *file)
{
    return QStringLiteral(":/Vantrelo/Resources/") + QLatin1String(file);
}

} // namespace

TreeTrackHistory::TreeTrackHistory(QWidget *parent)
    : TreeBase(parent), m_lastFM(new LastFMApi)
{
    // The header with the column-menu symbol.
    auto *headerView = new HeaderViewEx(this);
    // The header has to be replaced before setupTree runs, because the fonts, labels and section
    // modes set there go to whatever header is installed at that moment.
    setHeader(headerView);
    connect(headerView, &HeaderViewEx::signal_mouseButtonLeft, this,
            [this](QWidget *, const QPoint &globalPos) { execHeaderMenu(globalPos); });
    setIconSize(QSize(64, 64));
    setContextMenuPolicy(Qt::CustomContextMenu);
    createActions();
    setupTree();
}

TreeTrackHistory::~TreeTrackHistory()
{
    // The client is created without a parent, so Qt's parent-child clean-up does not cover it and
    // it is deleted by hand.
    delete m_lastFM;
}

// The constructor calls this virtual method. During construction the call reaches this class's
// version, even if a subclass overrides it.
void TreeTrackHistory::setupTree()
{
    header()->setFont(font());
    setHeaderLabels({tr("Artist"), tr("Song"), tr("Station"), tr("Time")});
    header()->setStretchLastSection(true);
    // The first three columns start at 150 pixels. The fourth, the time, takes the remaining width
    // because the last section stretches.
    for (int column = 0; column < 3; ++column)
        setColumnWidth(column, 150);
    header()->setSectionsMovable(false);
    // Sorting has to stay off: the order of the rows is the order of insertion, and addTrack
    // relies on index 0 staying the top.
    setSortingEnabled(false);
    setAlternatingRowColors(false);
    setIndentation(0);
    setHeaderMenuEnabled(true);
    header()->setFont(font());
    setIconSize(QSize(64, 64));
}

void TreeTrackHistory::changeEvent(QEvent *event)
{
    TreeBase::changeEvent(event);
    // The header is a separate widget, so the new font is copied to it to keep the column titles
    // in step with the rows. The header's own font change is delivered to the header, so this does
    // not loop.
    if (event->type() == QEvent::FontChange)
        header()->setFont(font());
}

void TreeTrackHistory::createActions()
{
    struct Row
    {
        const char *text;
        const char *icon;
        const char *statusTip;
        void (TreeTrackHistory::*slot)();
    };
    // The order of these rows must match the Action enum, since the actions are later fetched as
    // m_actions[BuyTrack] and so on: BuyTrack is 6 and the seventh row is "&Buy track". A new
    // action needs its enum value and its row at the same position. A row too many does not
    // compile, but a forgotten one leaves a last entry of null pointers.
    const Row rows[ActionCount] = {
        {QT_TR_NOOP("Artist Information"), "Information.png",
         QT_TR_NOOP("Show artist information in your default browser"), &TreeTrackHistory::slot_artistInfo},
        {QT_TR_NOOP("Copy track name"), "copy.ico", nullptr, &TreeTrackHistory::slot_copyArtist},
        {QT_TR_NOOP("Last.fm artist"), "lastfm.png", QT_TR_NOOP("Play a Last.fm station by artist"),
         &TreeTrackHistory::slot_artistLastFM},
        {QT_TR_NOOP("Last.fm track"), "lastfm.png", QT_TR_NOOP("Last.fm track information"),
         &TreeTrackHistory::slot_trackLastFM},
        {QT_TR_NOOP("Love track"), "topten.ico", QT_TR_NOOP("Add to your Last.fm loved songs"),
         &TreeTrackHistory::slot_LastFMAddToLoved},
        {QT_TR_NOOP("Add to playlist"), "Track.png", QT_TR_NOOP("Add to your default last.fm playlist"),
         &TreeTrackHistory::slot_LastFMAddToPlaylist},
        {QT_TR_NOOP("&Buy track"), nullptr, nullptr, &TreeTrackHistory::slot_buyTrack},
        {QT_TR_NOOP("Artist tracks"), "Track.png", nullptr, &TreeTrackHistory::slot_Tracks},
        {QT_TR_NOOP("Google"), "google.ico", QT_TR_NOOP("Show Google search results for current song"),
         &TreeTrackHistory::slot_Google},
        {QT_TR_NOOP("YouTube"), "youtube.jpg", QT_TR_NOOP("Show YouTube videos for current song"),
         &TreeTrackHistory::slot_YouTube},
        {QT_TR_NOOP("Bookmark Song"), "Add_Bookmark.png", nullptr, &TreeTrackHistory::slot_Bookmark},
        {QT_TR_NOOP("Play"), "Play_Mini.png", nullptr, &TreeTrackHistory::slot_Play},
    };
    for (const Row &row : rows) {
        // QT_TR_NOOP in the table merely marks the literals for the translation tools. The
        // translation itself is looked up here.
        QString text = tr(row.text);
        // The shortcut mark is added after translation, so the text to translate stays "Artist
        // Information" while the action shows "&Artist Information".
        if (row.slot == &TreeTrackHistory::slot_artistInfo)
            text.prepend(QLatin1Char('&'));
        auto *action = new QAction(text, this);
        if (row.icon)
            action->setIcon(QIcon(resourceIcon(row.icon)));
        if (row.statusTip)
            action->setStatusTip(tr(row.statusTip));
        connect(action, &QAction::triggered, this, row.slot);
        m_actions.append(action);
    }

    // The hover strip of a track row.
    const QSize size(16, 16);
    addIconMenuImageSimple(m_actions[BuyTrack], size, TrackRow, resourceIcon("amazon.ico"),
                           tr("Buy track from Amazon"));
    // The login is read once here, while the tree is being built, so the strip keeps this choice.
    // The context menu asks again each time it opens.
    if (AppSettings::instance().HasLastFMLogin()) {
        addIconMenuImageSimple(m_actions[LastFMArtist], size, TrackRow, resourceIcon("lastfm.png"),
                               tr("Play a Last.fm station by artist"));
        addIconMenuImageSimple(m_actions[LoveTrack], size, TrackRow, resourceIcon("topten.ico"),
                               tr("Add to your Last.fm loved songs"));
        addIconMenuImageSimple(m_actions[AddToPlaylist], size, TrackRow, resourceIcon("Track.png"),
                               tr("Add to your default last.fm playlist"));
    }
    addIconMenuImageSimple(m_actions[ArtistInformation], size, TrackRow, resourceIcon("Information.png"),
                           tr("Show artist information in your default browser"));
    addIconMenuImageSimple(m_actions[Google], size, TrackRow, resourceIcon("google.ico"), tr("Google"));
    addIconMenuImageSimple(m_actions[YouTube], size, TrackRow, resourceIcon("youtube.jpg"), tr("YouTube"));
    // At the row's right end: the artist's name at its start stays readable.
    if (QT_EXT::IconMenu *strip = iconMenuForType(TrackRow)) {
        strip->setShowOverStripOnly(true);
        strip->setAlignRight(true);
    }
}

void TreeTrackHistory::showContextMenu(const QPoint &globalPos)
{
    // No menu opens for a row without a record. The slots still check again when an entry is
    // chosen, because the menu runs an event loop in which the row can go away.
    if (!trackOf(actionItem()))
        return;
    // The menu lives on the stack and borrows the actions. They belong to the tree, so they
    // survive the menu and can be added to the next one.
    QMenu menu(this);
    menu.addAction(m_actions[ArtistTracks]);
    menu.addSeparator();
    menu.addAction(m_actions[Google]);
    menu.addAction(m_actions[YouTube]);
    menu.addAction(m_actions[ArtistInformation]);
    menu.addSeparator();
    menu.addAction(m_actions[BookmarkSong]);
    menu.addAction(m_actions[Play]);
    if (AppSettings::instance().HasLastFMLogin()) {
        menu.addSeparator();
        menu.addAction(m_actions[LastFMTrack]);
        menu.addAction(m_actions[LastFMArtist]);
        menu.addAction(m_actions[LoveTrack]);
        menu.addAction(m_actions[AddToPlaylist]);
    }
    menu.addSeparator();
    menu.addAction(m_actions[CopyTrackName]);
    QT_EXT::setMenuAccelerators(menu.actions(), true);
    menu.exec(globalPos);
}

void TreeTrackHistory::setTracks(const QList<QSharedPointer<BASS::TrackInfo>> &tracks)
{
    clearTree();
    setLoaded();
    for (const QSharedPointer<BASS::TrackInfo> &track : tracks)
        addTrack(track);
}

void TreeTrackHistory::addTrack(const QSharedPointer<BASS::TrackInfo> &track)
{
    // Rows are found and labelled by artist, so a record without one is dropped silently, as is a
    // null record.
    if (!track || track->artist().isEmpty())
        return;
    // The row is made without a parent and filled first, so the view gets it complete, in one
    // insertion.
    auto *row = new QTreeWidgetItem;
    attachItem(row, 0, QSharedPointer<TreeItem>(new TrackHistoryItem(track)));
    row->setText(0, track->artist());
    row->setText(1, track->title());
    row->setText(2, track->station());
    // Hours and minutes are shown without the date, on a 24-hour clock: five past nine in the
    // evening reads "21:05". An invalid time gives an empty cell.
    row->setText(3, track->dateTime().toString(QStringLiteral("hh:mm")));
    // Inserting at 0 keeps the newest track on top and hands ownership of the row to the tree.
    insertTopLevelItem(0, row);
}

void TreeTrackHistory::removeTrack(const BASS::TrackInfo *track)
{
    if (!track)
        return;
    for (int index = 0; index < topLevelItemCount(); ++index) {
        QTreeWidgetItem *row = topLevelItem(index);
        // Records are compared by address, not by content. Another record with the same artist and
        // title keeps its row, and a record added twice loses one row per call.
        if (trackOf(row) != track)
            continue;
        takeItem(row);
        // The row may have held the last reference to the record, so the pointer passed in must
        // not be read from here on.
        releaseItem(row, 0);
        delete row;
        // Stopping after the first match also keeps the loop from going on with indexes that have
        // shifted by one.
        return;
    }
}

QSharedPointer<BASS::TrackInfo> TreeTrackHistory::sharedTrackOf(QTreeWidgetItem *row) const
{
    if (!row)
        return {};
    // The cast yields null for a row with no attached item or one of another kind, and the caller
    // then gets a null pointer instead of a wrong record.
    auto *item = dynamic_cast<TrackHistoryItem *>(treeItem(row));
    return item ? item->record : QSharedPointer<BASS::TrackInfo>();
}

BASS::TrackInfo *TreeTrackHistory::trackOf(QTreeWidgetItem *row) const
{
    // The temporary shared pointer ends here, so the raw pointer is valid just as long as the row
    // or another owner holds the record.
    return sharedTrackOf(row).data();
}

QSharedPointer<BASS::TrackInfo> TreeTrackHistory::currentTrack() const
{
    // Returning a shared pointer lets a slot keep the record alive while it works, even if the row
    // is removed meanwhile.
    return sharedTrackOf(actionItem());
}

QString TreeTrackHistory::storeSearchUrl(const QString &name)
{
    return TrackHistoryView::storeSearchUrl(name);
}

QString TreeTrackHistory::artistWikiUrl(const QString &artist)
{
    QString base = AppSettings::instance().GetLastFMWebUrl().trimmed();
    // Removing the final slashes avoids a double slash when "/music/" is appended.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // "AC/DC" stays one path segment.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(artist));
    // The replacement binds to the path literal before the base is put in front, so the base is
    // never searched for the placeholder. For "AC/DC" the path becomes "/music/AC%2FDC/+wiki".
    return base + QStringLiteral("/music/%artist%/+wiki").replace(QStringLiteral("%artist%"), segment);
}

void TreeTrackHistory::onSelectionChanged()
{
    const QList<QTreeWidgetItem *> rows = selectedItems();
    if (rows.isEmpty())
        return;
    if (const BASS::TrackInfo *track = trackOf(rows.first()))
        emit signal_trackSelected(track);
}

void TreeTrackHistory::onItemActivated(QTreeWidgetItem *row, int column)
{
    Q_UNUSED(column)
    if (const BASS::TrackInfo *track = trackOf(row))
        emit signal_trackSelected(track);
}

// ---- the row actions ----------------------------------------------------------

void TreeTrackHistory::slot_artistInfo()
{
    if (!currentTrack())
        return;
    // A record was found, so the action item is not null. Its column 0 holds the artist that
    // addTrack wrote there.
    QT_EXT::openUrl(artistWikiUrl(actionItem()->text(0)));
}

void TreeTrackHistory::slot_copyArtist()
{
    if (const QSharedPointer<BASS::TrackInfo> track = currentTrack())
        QApplication::clipboard()->setText(track->name());
}

void TreeTrackHistory::slot_artistLastFM()
{
    // The shared copy is held across the question below, whose event loop may let the row
    // disappear before the user answers.
    const QSharedPointer<BASS::TrackInfo> track = currentTrack();
    if (!track || track->artist().isEmpty())
        return;
    if (QT_EXT::msgQuestionYesNo(
            tr("This will stop any streams you have currently playing. Do you wish to continue?"))
        != QT_EXT::MsgYes)
        return;
    if (MainWindowApi *window = mainWindowApi())
        window->connectURL(QStringLiteral("lastfm://artist/") + track->artist());
}

void TreeTrackHistory::forCurrentTrack(
    const std::function<void(MainWindowApi &, const QSharedPointer<BASS::TrackInfo> &)> &action)
{
    // This local copy keeps the record alive for the whole callback, so the lambdas may pass on
    // references or raw pointers to it even if the call removes the row.
    const QSharedPointer<BASS::TrackInfo> track = currentTrack();
    MainWindowApi *window = mainWindowApi();
    if (track && window)
        action(*window, track);
}

void TreeTrackHistory::slot_trackLastFM()
{
    forCurrentTrack([](MainWindowApi &window, const QSharedPointer<BASS::TrackInfo> &track) {
        window.showLastFMTrackPage(track->name());
    });
}

void TreeTrackHistory::sendToLastFM(bool love)
{
    const QSharedPointer<BASS::TrackInfo> track = currentTrack();
    if (!track)
        return;
    QString user;
    QString password;
    // The login is fetched for each request, so a changed account takes effect without rebuilding
    // the tree.
    AppSettings::instance().GetLastFMLogin(user, password);
    BASS::Song song;
    song.setArtistTitle(track->name());
    if (love)
        m_lastFM->loveTrack(user, password, song);
    else
        m_lastFM->addToPlaylist(user, password, song);
}

void TreeTrackHistory::slot_LastFMAddToLoved()
{
    sendToLastFM(true);
}

void TreeTrackHistory::slot_LastFMAddToPlaylist()
{
    sendToLastFM(false);
}

void TreeTrackHistory::slot_buyTrack()
{
    if (const QSharedPointer<BASS::TrackInfo> track = currentTrack())
        QT_EXT::openUrl(storeSearchUrl(track->name()));
}

void TreeTrackHistory::slot_Tracks()
{
    forCurrentTrack([](MainWindowApi &window, const QSharedPointer<BASS::TrackInfo> &track) {
        window.showArtistTracks(track->artist());
    });
}

void TreeTrackHistory::slot_Google()
{
    forCurrentTrack([](MainWindowApi &window, const QSharedPointer<BASS::TrackInfo> &track) {
        // The raw pointer is backed by the shared pointer in forCurrentTrack, which lasts until
        // this call returns.
        window.searchGoogleForTrack(track.data(), true);
    });
}

void TreeTrackHistory::slot_YouTube()
{
    forCurrentTrack([](MainWindowApi &window, const QSharedPointer<BASS::TrackInfo> &track) {
        window.searchYouTubeForTrack(track.data(), 1);
    });
}

void TreeTrackHistory::slot_Bookmark()
{
    forCurrentTrack([](MainWindowApi &window, const QSharedPointer<BASS::TrackInfo> &track) {
        window.addTrackToWishList(*track);
    });
}

void TreeTrackHistory::slot_Play()
{
    forCurrentTrack([](MainWindowApi &window, const QSharedPointer<BASS::TrackInfo> &track) {
        window.playOnDemand(track->name(), 0);
    });
}
