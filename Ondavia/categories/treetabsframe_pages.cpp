// The makers of the browser's pages, one per category: each maker is the one
// place where a category's page is made and handed its station lists.
#include "htmlviews/treehelpframe.h"
#include "categories/treetabsframe.h"

#include "browser/treebase.h"
#include "htmlviews/currentlyplayingframe.h"
#include "htmlviews/stationinfopanel.h"
#include "htmlviews/treestationview.h"
#include "browser/treelibrary.h"
#include "panels/treefavoritesframe.h"
#include "panels/treefeaturedframe.h"
#include "panels/treefeaturedview.h"
#include "panels/treequicksearchframe.h"
#include "panels/treestations.h"
#include "recordings/treerecordingsframe.h"
#include "schedules/treeschedulesframe.h"
#include "online/treelastfm.h"
#include "settings/appsettings.h"
#include "wishlist/treewishlistframe.h"
#include "websites/treesearchbrowserframe.h"
#include "tracks/treeartistplaylistframe.h"
#include "tracks/treeartisttracksframe.h"
#include "tracks/trackhistoryframe.h"
#include "htmlviews/treebrowserframe.h"

QWidget *TreeTabsFrame::createLibraryPane()
{
    // The library tree of the open streams, one card per stream; the window
    // wires its clicks itself.
    m_library = new TreeLibrary(this);
    m_library->setObjectName(QStringLiteral("TreeLibrary"));
    return m_library;
}

template <class Page, class Setup>
Page *TreeTabsFrame::makePage(int id, const QString &title, const char *iconPath, const QString &toolTip, Setup setup)
{
    if (!beginPanel(id, title))
        return nullptr;
    auto *page = new Page(pageParent());
    setup(page);
    addPanel(page, title, id, QString::fromLatin1(iconPath), toolTip);
    return page;
}

namespace {
// The setup of a page that needs none.
const auto asMade = [](QWidget *) {};
}

void TreeTabsFrame::addListView(TreeStationView *view, TreeWrapper &wrapper)
{
    if (!view)
        return;
    connect(view, &TreeStationView::signal_streamUpdated, this, &TreeTabsFrame::signal_streamUpdated);
    wrapper.setView(view);
    addStationView(view);
}

QWidget *TreeTabsFrame::createFavoritesPanel(int id)
{
    // The favourites page: the tree is the main pane of its first page, the
    // HTML view that of its second; its station details pane follows
    // "ShowFavoritesStationPanel".
    return makePage<TreeFavoritesFrame>(
        id, tr("Favorites"), ":/Vantrelo/Resources/Favorites.png", tr("Current favorites"),
        [this](TreeFavoritesFrame *page) {
            page->showDetailsPanel(AppSettings::instance().GetShowFavoritesStationPanel());
            auto *tree = qobject_cast<TreeStations *>(page->listTree());
            auto *view = qobject_cast<TreeStationView *>(page->gridView());
            m_favoritesTreeWrapper.setTree(tree);
            m_favoritesViewWrapper.setView(view);
            registerWrapper(&m_favoritesTreeWrapper);
            registerWrapper(&m_favoritesViewWrapper);
            if (view)
                connect(view, &TreeStationView::signal_streamUpdated, this, &TreeTabsFrame::signal_streamUpdated);
            if (tree) {
                connect(tree, &TreeStations::signal_addFavorite, this, &TreeTabsFrame::signal_addFavorite);
                connect(tree, &TreeStations::signal_removeFavorite, this, &TreeTabsFrame::signal_removeFavorite);
                connect(tree, &TreeStations::signal_dropFolder, this, &TreeTabsFrame::signal_dropFolder);
            }
        });
}

QWidget *TreeTabsFrame::createBrowsePanel(int id)
{
    // The Browse page, built and wired with the title right after
    // construction.
    const QString title = tr("Browse");
    return makePage<TreeQuickSearchFrame>(id, title, ":/Vantrelo/Resources/search.png",
                                          tr("Search for radio stations by country, genre or network"),
                                          [&title](TreeQuickSearchFrame *page) { page->buildPanel(title); });
}

QWidget *TreeTabsFrame::createNewStationsPanel(int id)
{
    // The new stations page; its main pane is its HTML view.
    return makePage<TreeNewStationsFrame>(
        id, tr("New Stations"), ":/Vantrelo/Resources/new_stations.png",
        tr("New stations recently added to the online radio directory"),
        [this](TreeNewStationsFrame *page) { addListView(page->newStationsView(), m_newStationsWrapper); });
}

QWidget *TreeTabsFrame::createFeaturedPanel(int id)
{
    // The featured stations page and its view.
    return makePage<TreeFeaturedFrame>(
        id, tr("Featured Stations"), ":/Vantrelo/Resources/Genre.png",
        tr("A selection of featured radio stations from around the world"),
        [this](TreeFeaturedFrame *page) { addListView(page->featuredView(), m_featuredWrapper); });
}

QWidget *TreeTabsFrame::createRecentPanel(int id)
{
    // The recently played page; the window's category switch has it load
    // (its loadRecentStations(bool) slot).
    return makePage<TreeRecentFrame>(id, tr("Recently Played"), ":/Vantrelo/Resources/Back.png",
                                     tr("Stations recently played"), asMade);
}

QWidget *TreeTabsFrame::createTrackHistoryPanel(int id)
{
    // The track history page; the window hands it its history.
    const QString toolTip = tr("The last") + QLatin1Char(' ')
        + QString::number(AppSettings::instance().GetMaxTrackHistory()) + QLatin1Char(' ')
        + tr("songs that were played");
    return makePage<TrackHistoryFrame>(id, tr("Track History"), ":/Vantrelo/Resources/Track_History.png", toolTip,
                                       asMade);
}

QWidget *TreeTabsFrame::createCurrentlyPlayingPanel(int id)
{
    // The playing station's information beside the track information page
    // (TreeBrowserFrame); the window feeds the station panel.
    return makePage<CurrentlyPlayingFrame>(
        id, tr("Currently Playing"), ":/Vantrelo/Resources/Information.png", tr("Track information"),
        [this](CurrentlyPlayingFrame *page) {
            page->setTrackPane(new TreeBrowserFrame(page));
            connect(page->stationInfoPanel()->infoFrame(), &StationInfoFrame::signal_trackActivated, this,
                    &TreeTabsFrame::signal_trackActivated);
        });
}

QWidget *TreeTabsFrame::createWebsitesPanel(int id)
{
    return makePage<TreeSearchBrowserFrame>(
        id, tr("Websites"), ":/Vantrelo/Resources/Websites.png", tr("Track information websites"),
        [this](TreeSearchBrowserFrame *page) {
            connect(page, &TreeSearchBrowserFrame::signal_downloadVideo, this, &TreeTabsFrame::signal_downloadVideo);
        });
}

QWidget *TreeTabsFrame::createMusicPanel(int id)
{
    return makePage<TreeArtistTracksFrame>(id, tr("Music"), ":/Vantrelo/Resources/Track.png",
                                           tr("Search for tracks by artist or tag"), asMade);
}

QWidget *TreeTabsFrame::createPlaylistPanel(int id)
{
    return makePage<TreeArtistPlaylistFrame>(id, tr("Playlist"), ":/Vantrelo/Resources/Playlist.png",
                                             tr("Current playlist"), asMade);
}

QWidget *TreeTabsFrame::createBookmarksPanel(int id)
{
    // The wish lists page: its additions, removals and updates of tracks
    // and videos go to the window. The window fills it when it is first
    // shown.
    return makePage<TreeWishListFrame>(
        id, tr("Bookmarks"), ":/Vantrelo/Resources/Bookmark_Black.png", tr("Bookmarks of songs"),
        [this](TreeWishListFrame *page) {
            using Track = const BASS::TrackInfo *;
            using Clip = const Video *;
            connect(page, qOverload<Track>(&TreeWishListFrame::signal_addToWishList), this,
                    &TreeTabsFrame::signal_addTrackToWishList);
            connect(page, qOverload<Track>(&TreeWishListFrame::signal_removeFromWishList), this,
                    &TreeTabsFrame::signal_removeTrackFromWishList);
            connect(page, qOverload<Track>(&TreeWishListFrame::signal_updateWishList), this,
                    &TreeTabsFrame::signal_updateTrackInWishList);
            connect(page, qOverload<Clip>(&TreeWishListFrame::signal_addToWishList), this,
                    &TreeTabsFrame::signal_addVideoToWishList);
            connect(page, qOverload<Clip>(&TreeWishListFrame::signal_removeFromWishList), this,
                    &TreeTabsFrame::signal_removeVideoFromWishList);
            connect(page, qOverload<Clip>(&TreeWishListFrame::signal_updateWishList), this,
                    &TreeTabsFrame::signal_updateVideoInWishList);
        });
}

QWidget *TreeTabsFrame::createRecordingsPanel(int id)
{
    // The recordings page, set up at once rather than on its first show; it
    // lists the folders when the window first shows it.
    return makePage<TreeRecordingsFrame>(id, tr("Recordings"), ":/Vantrelo/Resources/Recordings.png",
                                         tr("Audio recordings"), [](TreeRecordingsFrame *page) { page->initPanel(); });
}

QWidget *TreeTabsFrame::createSchedulesPanel(int id)
{
    return makePage<TreeSchedulesFrame>(id, tr("Schedules"), ":/Vantrelo/Resources/recent.ico",
                                        tr("Scheduled recordings"), asMade);
}

QWidget *TreeTabsFrame::createLastFMPanel(int id)
{
    // The Last.fm page, a station tree: it is left in m_lastStationTree,
    // which createPanel names, sets up and wires.
    return makePage<TreeLastFM>(id, tr("Last.fm"), ":/Vantrelo/Resources/lastfm.png", tr("Last.fm stations"),
                                [this](TreeLastFM *tree) { m_lastStationTree = tree; });
}

QWidget *TreeTabsFrame::createKeyboardPanel(int id)
{
    // The keyboard help page; a key clicked on it runs the window's row of
    // that key.
    return makePage<TreeHelpFrame>(id, tr("Keyboard"), ":/Vantrelo/Resources/keyboard.png", tr("Keyboard"),
                                   [this](TreeHelpFrame *page) {
                                       connect(page, &TreeHelpFrame::signal_keyChosen, this,
                                               &TreeTabsFrame::signal_keyChosen);
                                   });
}
