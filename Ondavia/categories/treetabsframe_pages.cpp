// The makers of the browser's pages, one per category. A category whose own
// page class is not part of the program yet shows a placeholder page; its
// maker marks the one place where the real page is made and handed its
// station lists.
#include "htmlviews/treehelpframe.h"
#include "categories/treetabsframe.h"

#include "browser/categoryplaceholder.h"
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

QWidget *TreeTabsFrame::createFavoritesPanel(int id)
{
    const QString title = tr("Favorites");
    if (!beginPanel(id, title))
        return nullptr;
    // The favourites page: the tree is the main pane of its first page, the
    // HTML view that of its second; its station details pane follows
    // "ShowFavoritesStationPanel".
    auto *page = new TreeFavoritesFrame(pageParent());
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
    addPanel(page, title, id, QStringLiteral(":/Vantrelo/Resources/Favorites.png"), tr("Current favorites"));
    return page;
}

QWidget *TreeTabsFrame::createBrowsePanel(int id)
{
    const QString title = tr("Browse");
    if (!beginPanel(id, title))
        return nullptr;
    // The Browse page, built and wired with the title right after
    // construction.
    auto *page = new TreeQuickSearchFrame(pageParent());
    page->buildPanel(title);
    addPanel(page, title, id, QStringLiteral(":/Vantrelo/Resources/search.png"),
             tr("Search for radio stations by country, genre or network"));
    return page;
}

QWidget *TreeTabsFrame::createNewStationsPanel(int id)
{
    const QString title = tr("New Stations");
    if (!beginPanel(id, title))
        return nullptr;
    // The new stations page; its main pane is its HTML view.
    auto *page = new TreeNewStationsFrame(pageParent());
    TreeStationView *view = page->newStationsView();
    if (view)
        connect(view, &TreeStationView::signal_streamUpdated, this, &TreeTabsFrame::signal_streamUpdated);

    if (view) {
        m_newStationsWrapper.setView(view);
        addStationView(view);
    }
    addPanel(page, title, id, QStringLiteral(":/Vantrelo/Resources/new_stations.png"),
             tr("New stations recently added to the online radio directory"));
    return page;
}

QWidget *TreeTabsFrame::createFeaturedPanel(int id)
{
    const QString title = tr("Featured Stations");
    if (!beginPanel(id, title))
        return nullptr;
    // The featured stations page and its view.
    auto *page = new TreeFeaturedFrame(pageParent());
    TreeStationView *view = page->featuredView();
    if (view)
        connect(view, &TreeStationView::signal_streamUpdated, this, &TreeTabsFrame::signal_streamUpdated);

    if (view) {
        m_featuredWrapper.setView(view);
        addStationView(view);
    }
    addPanel(page, title, id, QStringLiteral(":/Vantrelo/Resources/Genre.png"),
             tr("A selection of featured radio stations from around the world"));
    return page;
}

QWidget *TreeTabsFrame::createRecentPanel(int id)
{
    const QString title = tr("Recently Played");
    if (!beginPanel(id, title))
        return nullptr;
    // The recently played page; the window's category switch has it load
    // (its loadRecentStations(bool) slot).
    auto *page = new TreeRecentFrame(pageParent());
    addPanel(page, title, id, QStringLiteral(":/Vantrelo/Resources/Back.png"), tr("Stations recently played"));
    return page;
}

QWidget *TreeTabsFrame::createTrackHistoryPanel(int id)
{
    const QString title = tr("Track History");
    if (!beginPanel(id, title))
        return nullptr;
    // The track history page; the window hands it its history.
    auto *page = new TrackHistoryFrame(pageParent());
    const QString toolTip = tr("The last") + QLatin1Char(' ')
        + QString::number(AppSettings::instance().GetMaxTrackHistory()) + QLatin1Char(' ')
        + tr("songs that were played");
    addPanel(page, title, id, QStringLiteral(":/Vantrelo/Resources/Track_History.png"), toolTip);
    return page;
}

QWidget *TreeTabsFrame::createCurrentlyPlayingPanel(int id)
{
    const QString title = tr("Currently Playing");
    if (!beginPanel(id, title))
        return nullptr;
    // The playing station's information beside the track information page
    // (TreeBrowserFrame); the window feeds the station panel.
    auto *page = new CurrentlyPlayingFrame(pageParent());
    page->setTrackPane(new TreeBrowserFrame(page));
    connect(page->stationInfoPanel()->infoFrame(), &StationInfoFrame::signal_trackActivated, this,
            &TreeTabsFrame::signal_trackActivated);
    addPanel(page, title, id, QStringLiteral(":/Vantrelo/Resources/Information.png"), tr("Track information"));
    return page;
}

QWidget *TreeTabsFrame::createWebsitesPanel(int id)
{
    const QString title = tr("Websites");
    if (!beginPanel(id, title))
        return nullptr;
    auto *page = new TreeSearchBrowserFrame(pageParent());
    connect(page, &TreeSearchBrowserFrame::signal_downloadVideo, this, &TreeTabsFrame::signal_downloadVideo);
    addPanel(page, title, id, QStringLiteral(":/Vantrelo/Resources/Websites.png"), tr("Track information websites"));
    return page;
}

QWidget *TreeTabsFrame::createMusicPanel(int id)
{
    const QString title = tr("Music");
    if (!beginPanel(id, title))
        return nullptr;
    auto *page = new TreeArtistTracksFrame(pageParent());
    addPanel(page, title, id, QStringLiteral(":/Vantrelo/Resources/Track.png"), tr("Search for tracks by artist or tag"));
    return page;
}

QWidget *TreeTabsFrame::createPlaylistPanel(int id)
{
    const QString title = tr("Playlist");
    if (!beginPanel(id, title))
        return nullptr;
    auto *page = new TreeArtistPlaylistFrame(pageParent());
    addPanel(page, title, id, QStringLiteral(":/Vantrelo/Resources/Playlist.png"), tr("Current playlist"));
    return page;
}

QWidget *TreeTabsFrame::createBookmarksPanel(int id)
{
    const QString title = tr("Bookmarks");
    if (!beginPanel(id, title))
        return nullptr;
    // The wish lists page: its additions, removals and updates of tracks
    // and videos go to the window. The window fills it when it is first
    // shown.
    auto *page = new TreeWishListFrame(pageParent());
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
    addPanel(page, title, id, QStringLiteral(":/Vantrelo/Resources/Bookmark_Black.png"), tr("Bookmarks of songs"));
    return page;
}

QWidget *TreeTabsFrame::createRecordingsPanel(int id)
{
    const QString title = tr("Recordings");
    if (!beginPanel(id, title))
        return nullptr;
    // The recordings page, set up at once rather than on its first show; it
    // lists the folders when the window first shows it.
    auto *page = new TreeRecordingsFrame(pageParent());
    page->initPanel();
    addPanel(page, title, id, QStringLiteral(":/Vantrelo/Resources/Recordings.png"), tr("Audio recordings"));
    return page;
}

QWidget *TreeTabsFrame::createSchedulesPanel(int id)
{
    const QString title = tr("Schedules");
    if (!beginPanel(id, title))
        return nullptr;
    QWidget *page = new TreeSchedulesFrame(pageParent());
    addPanel(page, title, id, QStringLiteral(":/Vantrelo/Resources/recent.ico"), tr("Scheduled recordings"));
    return page;
}

QWidget *TreeTabsFrame::createLastFMPanel(int id)
{
    const QString title = tr("Last.fm");
    if (!beginPanel(id, title))
        return nullptr;
    // The Last.fm page, a station tree: it is left in m_lastStationTree,
    // which createPanel names, sets up and wires.
    auto *tree = new TreeLastFM(pageParent());
    addPanel(tree, title, id, QStringLiteral(":/Vantrelo/Resources/lastfm.png"), tr("Last.fm stations"));
    m_lastStationTree = tree;
    return tree;
}

QWidget *TreeTabsFrame::createKeyboardPanel(int id)
{
    const QString title = tr("Keyboard");
    if (!beginPanel(id, title))
        return nullptr;
    // The keyboard help page.
    auto *page = new TreeHelpFrame(pageParent());
    // A key clicked on the page runs the window's row of that key.
    connect(page, &TreeHelpFrame::signal_keyChosen, this, &TreeTabsFrame::signal_keyChosen);
    addPanel(page, title, id, QStringLiteral(":/Vantrelo/Resources/keyboard.png"), tr("Keyboard"));
    return page;
}
