#pragma once

#include "browser/browsercategory.h"
#include "browser/treebaseframe.h"
#include "categories/treewrapper.h"

#include <QFont>
#include <QList>
#include <QListWidget>
#include <QMap>
#include <QPointer>
#include <QString>

struct TrackEntry;
class AppTabWidget;
class Preset;
class QMenu;
class TreeBase;
class TreeLibrary;
class TreeListTabs;
class TreeStationView;
class AppStream;
class QTreeWidget;
class QTreeWidgetItem;
class Video;
struct ColorSet;
namespace BASS { class TrackInfo; }

// The station browser of the main window: the category list on the left,
// one page per category in the middle and the library's list of open
// streams on the right, side by side in one splitter. It makes every page
// at start (less the categories the user hid, setting "TabsDisallowed"),
// keeps the list and the pages in step, lets the user hide and show
// categories, reports which category shows, and carries the window's
// station broadcasts to every station list of its pages.
class TreeTabsFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeTabsFrame(QWidget *parent = nullptr);
    ~TreeTabsFrame() override;

    // ---- pages ------------------------------------------------------------
    // Makes every allowed page (ids 0 to 23, ascending) and fills the
    // category list; once, from the window's deferred start-up.
    void createPanels();
    // The page of one category (nothing for an id without a page or a
    // hidden one).
    void createPanel(int id);
    // One maker per category; each returns its page, or null when the
    // category is hidden.
    QWidget *createFavoritesPanel(int id);
    QWidget *createBrowsePanel(int id);
    QWidget *createNewStationsPanel(int id);
    QWidget *createFeaturedPanel(int id);
    QWidget *createRecentPanel(int id);
    QWidget *createTrackHistoryPanel(int id);
    QWidget *createCurrentlyPlayingPanel(int id);
    QWidget *createWebsitesPanel(int id);
    QWidget *createMusicPanel(int id);
    QWidget *createPlaylistPanel(int id);
    QWidget *createBookmarksPanel(int id);
    QWidget *createRecordingsPanel(int id);
    QWidget *createSchedulesPanel(int id);
    QWidget *createLastFMPanel(int id);
    QWidget *createKeyboardPanel(int id);
    // Appends a page to the page stack.
    void addPanel(QWidget *page, const QString &title, int id, const QString &iconPath, const QString &toolTip);

    bool isCategoryDisallowed(int id) const;
    int categoryOfIndex(int index) const;
    QString titleOf(QWidget *page) const { return m_titles.value(page); }
    TreeLibrary *library() const { return m_library; }
    TreeListTabs *listTabs() const;
    AppTabWidget *pageStack() const { return m_pages; }
    // Refreshes the current page (as the refresh action does).
    void refreshCurrent();

    // ---- look-ups for the main window ------------------------------------
    // The page index of a category, or -1; a found page is made current.
    int indexOfCategory(int id);
    QWidget *panelWidget(int id) const;
    QWidget *currentPanel() const;
    int currentPanelIndex() const;
    int currentCategoryId() const;
    void allPanels(QList<QWidget *> &pages) const;
    void setCurrentIndex(int index);
    TreeWrapper *wrapper(int id);
    QWidget *findStationTree(QWidget *widget) const;

    // ---- registries the page makers fill -----------------------------------
    void registerWrapper(TreeWrapper *wrapper);
    void addStationView(TreeStationView *view);
    QList<TreeStationView *> stationViews() const;
    QList<TreeWrapper *> registeredWrappers() const { return m_registeredWrappers; }
    QList<TreeBase *> stationTrees() const;

    // ---- broadcasts: every station view, then every registered wrapper ----
    void notifyViewsText(const QString &stationId, int state);
    void notifyViews(const QString &stationId, bool favorite);
    void updatePlayCount(const QString &stationId);
    void updateStation(const Preset &station);
    void markStation(const Preset &station, bool scheduled);
    void markStations(const QStringList &stationIds, bool scheduled);
    void filterViews(const QString &stationId);
    void scrollToStation(const QString &stationId, bool flag);
    // To the station views only (and the favourites' HTML view for colours).
    void setViewColors(const ColorSet &colors);
    void setViewsFont(const QFont &font);
    void readShowLogosSetting();
    void releaseBusyCursors();
    // To the station trees.
    void showStreamState(AppStream *stream);
    void showPlayingStation(AppStream *stream);

signals:
    void signal_selectionChanged(uint category, bool force);
    // A category's contents were cleared (its code).
    void signal_clearContents(uint category);

    // What the pages ask of the window, passed on from the page that asks;
    // the window connects each to its slot.
    // The station trees (the Last.fm page's): a context menu opened or
    // closed, a row chosen, a column resized or moved.
    void signal_treeMenuActive(bool active);
    void signal_treeSelectionChanged(QTreeWidgetItem *row, uint value, bool flag);
    void signal_treeColumnResized(QTreeWidget *tree, int logicalIndex, int oldSize, int newSize);
    void signal_treeColumnMoved(QTreeWidget *tree, int logicalIndex, int oldVisualIndex, int newVisualIndex);
    // A station tree's row became a favourite, or stopped being one: the
    // station as the tree stored it.
    void signal_treeFavoriteAdded(const Preset &station);
    void signal_treeFavoriteRemoved(const Preset &station);
    // A station list's station was edited.
    void signal_streamUpdated(const Preset *preset);
    // A station list's download started or ended (the request id and the
    // list).
    void signal_downloadStarted(int requestId, QWidget *view);
    void signal_downloadFinished(int requestId, QWidget *view);
    // The favourites tree: a station to add or remove, stations dropped on
    // a favourites folder.
    void signal_addFavorite(Preset *station);
    void signal_removeFavorite(Preset *station);
    void signal_dropFolder(const QStringList &stationIds, const QString &folder);
    // The wish lists page.
    void signal_addTrackToWishList(const BASS::TrackInfo *track);
    void signal_removeTrackFromWishList(const BASS::TrackInfo *track);
    void signal_updateTrackInWishList(const BASS::TrackInfo *track);
    void signal_addVideoToWishList(const Video *video);
    void signal_removeVideoFromWishList(const Video *video);
    void signal_updateVideoInWishList(const Video *video);
    // A video address the Websites page's Google page offers for download.
    void signal_downloadVideo(const QString &url);
    // A track of the station information's track list was activated.
    void signal_trackActivated(const TrackEntry *track);
    // A key clicked on the keyboard page.
    void signal_keyChosen(int key, int modifiers);
    // The category list's menu of the favourites: "Import...", "Export...".
    void signal_importFavorites();
    void signal_exportFavorites();

public slots:
    void slot_currentChanged(int index);
    void slot_listTabsCurrentRowChanged(int row);
    void slot_showTabsMenu(const QPoint &globalPos);
    void slot_refreshAction();
    void slot_ContextMenu(const QPoint &pos);

protected:
    void changeEvent(QEvent *event) override;

private:
    // The first steps of every maker: false (and the title kept among the
    // hidden ones) for a hidden category.
    bool beginPanel(int id, const QString &title);
    // The parent a maker gives its page: the page stack's own holder, where
    // adding the page leaves it, so that it is styled once, not again when
    // it moves there.
    QWidget *pageParent() const;
    // What every maker does: for a shown category, a Page made under
    // pageParent(), handed to setup, then added with its title, icon and
    // tooltip; null for a hidden one.
    template <class Page, class Setup>
    Page *makePage(int id, const QString &title, const char *iconPath, const QString &toolTip, Setup setup);
    // A page's HTML station list: its station edits go to the window, the
    // wrapper and the broadcasts reach it (nothing for a null view).
    void addListView(TreeStationView *view, TreeWrapper &wrapper);
    // The right pane: the library tree of the open streams (sets m_library).
    QWidget *createLibraryPane();
    void showCategory(int id);
    void hideCategory(int id);
    void writeDisallowed();
    void addListRow(int index);
    // The main window the pages report to (the program's one, else the
    // window this frame belongs to).
    QObject *owningWindow() const;

    TreeWrapperFavorites m_favoritesTreeWrapper;
    TreeWrapperFavorites m_favoritesViewWrapper;
    TreeWrapperFavorites m_stationListWrapper;
    TreeWrapperFavorites m_featuredWrapper;
    TreeWrapperNewStations m_newStationsWrapper;
    TreeWrapperRecent m_recentWrapper;
    TreeWrapperBrowser m_browserWrapper;

    QList<QPointer<TreeStationView>> m_stationViews;
    QList<TreeWrapper *> m_registeredWrappers;
    QList<QPointer<TreeBase>> m_stationTrees;
    QMap<int, int> m_categories;
    QMap<QWidget *, QString> m_titles;
    AppTabWidget *m_pages = nullptr;
    TreeLibrary *m_library = nullptr;
    QList<int> m_disallowed;
    QMap<int, QString> m_shownTitles;
    QMap<int, QString> m_hiddenTitles;
    // Pages the category menu took off the stack, put back when shown again.
    QMap<int, QPointer<QWidget>> m_hiddenPages;
    // Icon and tooltip of every made page, for putting it back.
    QMap<int, QPair<QString, QString>> m_pageLooks;
    TreeBase *m_lastStationTree = nullptr;
};

// The category list: one row per page (title, icon, tooltip, the page index
// in Qt::UserRole).
class TreeListTabs : public QListWidget
{
    Q_OBJECT
public:
    explicit TreeListTabs(QWidget *parent = nullptr);
    void setTabsFrame(TreeTabsFrame *frame) { m_frame = frame; }

signals:
    void signal_contextMenu(const QPoint &globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    TreeTabsFrame *m_frame = nullptr;
};

// The left pane: the "Library" header, the back and search bar, the list.
class TreeListTabsFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeListTabsFrame(QWidget *parent = nullptr);
    TreeListTabs *listTabs() const;
};
