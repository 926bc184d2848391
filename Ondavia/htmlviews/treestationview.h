#pragma once

#include "settings/colorinfo.h"
#include "htmlviews/webbrowserpage.h"
#include "presets/presets.h"
#include "qhttpext.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class LumetraAPI;
class PresetStream;
class QAction;
class QMenu;
class QTimer;
class StationSortKeys;

namespace BASS { class Station; }
namespace QT_EXT { class BusyCursor; }

// One value offered in a filter menu of a station list view. The view keeps
// these per column for the list it shows; the menu action that shows a value
// carries (column, value) as its data, never the entry's address, so an
// action stays usable after the entries were collected again.
struct FilterValue
{
    QAction *action = nullptr;   // the menu action (none for a nested sub-menu)
    QString value;               // compared with the stations
    QString text;                // the action's text without its count
    QMenu *menu = nullptr;       // a nested sub-menu shown instead of an action
    int column = 0;              // filter column 0-9
    int count = 0;               // stations of the shown list with the value (0: not counted)
};
using FilterValuePtr = QSharedPointer<FilterValue>;

// The four colour pairs (background, text) of a station list page.
struct ColorSet
{
    ColorInfo theme;
    ColorInfo alternate;
    ColorInfo header;
    ColorInfo name;
};

// One entry of a streams menu: the action, the station it was filled for
// and that station's stream.
struct StreamMenuEntry
{
    QAction *action = nullptr;
    bool flag = false;           // the stand-alone streams menu
    QString stationId;
    PresetStreamPtr stream;
};
using StreamMenuEntryPtr = QSharedPointer<StreamMenuEntry>;

// The HTML station list: a paged web page, one row per station, from which
// the user plays a station, opens its menus, sorts and filters the list.
// Every HTML station list panel derives from it and fills the list through
// addStationEntry() / showFirstPage(). The view owns its station entries;
// the station index and the shown list point into them.
//
// Code: model, operations and lifecycle (treestationview.cpp), sorting and
// filtering (treestationview_filter.cpp), page rendering and row fragments
// (treestationview_render.cpp), live updates (treestationview_update.cpp),
// link commands, menus, service slots and look-ups (treestationview_links.cpp).
class TreeStationView : public WebBrowserPage
{
    Q_OBJECT
public:
    // Sort columns.
    enum SortColumn {
        SortLogo = 1,
        SortName = 2,
        SortCountry = 3,
        SortGenre = 4,
        SortBitrate = 5,
        SortMetadata = 6,
        SortStreamType = 7,
        SortLastPlayed = 8,
        SortPlayed = 9,
    };
    // Filter columns (the index of the filter value maps).
    enum FilterColumn {
        FilterNone = 0,
        FilterName = 1,
        FilterCountry = 2,
        FilterState = 3,
        FilterGenre = 4,
        FilterStreamType = 5,
        FilterBitrate = 6,
        FilterTrackInfo = 7,
        FilterAny = 8,
        FilterSubclass = 9,
        FilterColumnCount = 10,
    };
    using FilterValueMap = QMap<QString, FilterValuePtr>;

    // Page 1 of a search is drawn this long after its request ended well.
    static constexpr int FirstPageDelayMs = 200;

    explicit TreeStationView(QWidget *parent = nullptr);
    ~TreeStationView() override;

    // ---- overrides of the web view and the paged base ----------------------
    void loadStarted() override;
    void loadFinished(bool ok) override;
    void linkClicked(const QUrl &url, bool &accept) override;
    void showStatusText(const QString &text) override;
    void showPage(int page, bool force) override;
    void pageTitle(int page, QString &title) override;
    QString filterTitle(QAction *action = nullptr) override;
    bool isFiltered() override;
    void showFilterMenu(const QString &id) override;
    void showSortMenu(const QString &id) override;
    void sortBy(QAction *action) override;
    void prepareFilterAction(QAction *action) override;
    void applyFilter(QAction *action) override;
    void clearFilters() override;

    // ---- operations added here (subclasses add theirs after the last) -------
    virtual bool readShowLogosSetting();
    virtual void cancelRequests();
    virtual void cancelRequest(int requestId);
    virtual void loadList(bool force);
    virtual void buildStationRow(QString &page, Preset &preset, int position);
    virtual void updatePlayCount(const QString &stationId);
    virtual void refreshContents();
    virtual void afterClear();
    virtual bool isBusy();
    virtual void collectFilterValues();
    virtual bool isFilterColumnActive(int column);
    virtual void resetFilterValues(bool all);
    virtual void addFilterActions(int column, QMenu *menu, const QList<QAction *> &actions);
    virtual void fillFilterMenu(int column, QMenu *menu);
    virtual int stationCount();
    virtual QString buildGenresHtml(const Preset &preset);
    virtual QString buildGenreTagsHtml(const Preset &preset);
    virtual void buildClearFilterLink(QString &page);
    virtual void stationLogo(const Preset &preset, QString &logo);
    // Whether a station shows the logo stationLogo gives: not one of an
    // outside directory.
    virtual bool showsOwnLogo(const Preset &preset) const;
    virtual void buildBitratesHtml(QString &row, const Preset &preset);
    virtual void buildStreamsHtml(QString &row, const Preset &preset);
    virtual void addStationEntry(const PresetPtr &entry, bool check);
    virtual QString pageRangeTitle(const Preset &first, const Preset &last);
    virtual void sortStations();
    virtual void buildHeader(QString &header, const QString &title, int sortColumn, int filterColumn);
    virtual void buildColumnHeaders(QString &header);
    virtual QString buildScheduledIcon(const QString &stationId);
    virtual void buildPageTemplate(QString &page);
    virtual void buildPageEnd(QString &page);
    virtual void buildCacheLink(QString &page, const QString &linkTemplate, const QString &endTemplate);
    virtual void pageEndHook(QString &page);
    virtual void fillRowExtras(Preset &preset, QString &row);
    virtual void pageDoneHook(QString &page);
    virtual void requestStarted(int requestId);
    virtual void searchFinished(int requestId, bool error);
    virtual void addFoundStation(const BASS::Station *station);
    virtual void buildExtraColumnHeaders(QString &header);
    virtual void addEntry(const PresetPtr &entry);
    virtual void extraColumnText(const Preset &preset, QString &text);
    virtual void extraColumnValue(int number, QString &text);
    virtual void buildExtraColumns(const Preset &preset, QString &cells, int &columns);
    virtual bool searchGenre(const QString &text);
    virtual bool searchTag(const QString &text);
    virtual bool searchCountry(const QString &text);
    virtual void showStationMenu(Preset &preset);

    // ---- the station set ------------------------------------------------------
    void addStation(const Preset &preset, bool redraw);
    void removeStation(const QString &stationId, bool redraw);
    Preset *findStation(const QString &stationId) const;
    bool containsStation(const QString &stationId) const;
    const QList<PresetPtr> &presetList() const { return m_stations; }
    // The list that paging, sorting and filtering work on.
    const QList<PresetPtr> &shownStations() const { return *m_shownStations; }
    const QList<PresetPtr> &filteredStations() const { return m_filteredStations; }
    void clearStations();
    void clear();
    void refresh();
    bool isLoaded() const { return m_loaded; }
    void setLoaded(bool loaded) { m_loaded = loaded; }
    void showFirstPage(bool sort);
    void setListLayout(bool list);
    bool isListLayout() const { return m_listLayout; }
    void setColors(const ColorSet &colors, bool redraw);
    const ColorSet &colors() const { return m_colors; }
    Preset *presetFromLink(const QString &url);
    void updateFromFavorite(const QString &stationId);
    void clearBusyCursors();
    void buildStationMenuActions();
    QAction *stationMenuAction(const QString &command) const;
    const QList<QAction *> &stationMenuActions() const { return m_stationMenuActions; }

    void setFavoritesMode(bool on) { m_favoritesMode = on; }
    bool favoritesMode() const { return m_favoritesMode; }
    void setShowFavoriteMarks(bool on) { m_showFavoriteMarks = on; }
    void setKeepOrder(bool on) { m_keepOrder = on; }
    bool keepOrder() const { return m_keepOrder; }
    bool showLogos() const { return m_showLogos; }
    int sortColumn() const { return m_sortColumn; }
    int sortOrder() const { return m_sortOrder; }
    LumetraAPI *api() const { return m_api.get(); }

    // ---- sorting --------------------------------------------------------------
    void addSortAction(int column);
    void updateSortChecks();
    QMenu *sortMenu();
    // Sorts a list in place the way sortStations() sorts the shown list.
    // With keys, the collation keys of earlier sorts are used again for
    // every station whose text is unchanged, so a re-sort is a key sort.
    static void sortPresets(QList<PresetPtr> &list, int column, int order, StationSortKeys *keys = nullptr);

    // ---- filtering ------------------------------------------------------------
    QMenu *addFilterMenu(int column);
    QMenu *filterMenu(int column) const;
    QMenu *addFilterSubMenu(int column, const QString &title);
    QAction *addFilterValue(QMenu *menu, int column, const QString &text, const QString &value);
    void addNameFilterValue();
    void addTrackInfoFilterValue(int value);
    void addBitrateFilterValue(int value);
    bool applyTextFilter(const QString &text, int column);
    bool applyFilters(const QList<FilterValuePtr> &entries);
    void clearFilterState(bool redraw);
    static bool matchesFilters(const QList<FilterValuePtr> &entries, const Preset &preset);
    // Whether the station passes every filter applied to the shown page.
    bool passesFilters(const Preset &preset) const;
    static bool matchesFilter(const FilterValue &entry, const Preset &preset);
    int filterColumnOfAction(QAction *action);
    FilterValuePtr filterValueOfAction(QAction *action);
    const FilterValueMap &filterValues(int column) const;
    const QList<QAction *> &activeFilterActions() const { return m_activeFilterActions; }
    int textFilterColumn() const { return m_textFilterColumn; }
    // The Name entry's own value: "Name" and "...".
    static QString nameFilterText();

    // ---- row fragments and live updates ----------------------------------------
    void buildOtherStreamsLink(QString &row, const Preset *preset);
    void setListenImage(const QString &stationId, int state);
    void updateLogo(const QString &stationId, bool redraw);
    void updateStreamInfo(const Preset &preset);
    void updateOtherStreams(const Preset &preset);
    void updateStationDetails(const Preset &preset);
    void updateComment(const Preset &preset, const QString &text);
    void updateFavoriteMark(const QString &stationId, bool favorite);
    void updateScheduleIcon(const QString &stationId, bool scheduled);
    void scrollToStation(const QString &stationId);

    // ---- link commands, menus, intake and look-ups ------------------------------
    void runSearch(LumetraAPI *client, const QString &text, bool force);
    void fillStreamsMenu(QMenu *menu, Preset &preset, bool flag);
    void addStationFromRecord(const BASS::Station *station);
    void importPresets(const QList<Preset *> &presets);
    void startTuneInIdUpdates();
    void startTuneInOnNowUpdates();

signals:
    void signal_downloadStarted(int requestId, QWidget *view);
    void signal_downloadFinished(int requestId, QWidget *view);
    void signal_searchStarted(QString text);
    void signal_streamUpdated(const Preset *preset);
    void signal_RemoveAll();
    void signal_filterCleared(bool redraw);

public slots:
    void slot_lmAPIStarted(int requestId);
    void slot_lmAPIFinished(int requestId, bool error);
    void slot_lmAPIProgress(qint64 received, qint64 total, int percent);
    void slot_stationFound(const BASS::Station *station);
    void slot_presetFound(const PresetPtr &preset);
    void slot_StreamsMenu(QAction *action);
    void slot_FilterSubMenu(QAction *action);
    void slot_browserReload();
    void slot_loadFirstPageSort();
    void slot_loadFirstPageNoSort();
    void slot_contextMenu(QAction *action);
    void slot_lmAPI_httpReady(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_showToolTip();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void changeEvent(QEvent *event) override;
    // A click on a station's name opens its menu once no second click
    // follows; a double click on the name plays the station.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    // The action that shows (column, value) in this view's menus, made on
    // first use and kept as the view's child for the view's life.
    QAction *filterAction(int column, const QString &value, const QString &text, bool checkable);
    // The icon of a filter value by column (flags, genre and stream type
    // pictures), kept process-wide.
    static QIcon filterIcon(int column, const QString &value);
    void nextTuneInLookUp(bool search);
    // The station's comment cell as given: the caller escapes outside text.
    void updateCommentMarkup(const Preset &preset, const QString &html);
    // "Loading 12 stations..." ("Loading 1 station...") on the loading page,
    // for the stations taken so far; a newer text on the page (a progress
    // text) drops it.
    void showLoadingCount();
    // A found TuneIn id goes to the stored favourite of the station.
    void storeTuneInId(const Preset &station);
    // The Filter / Search / Featured menu of a country, genre or tag link.
    void showValueMenu(const QString &command, const QString &value);
    bool followsRequest(int requestId) const;

    // ---- data ------------------------------------------------------------------
    QList<PresetPtr> m_stations;
    QList<PresetPtr> m_filteredStations;
    QList<PresetPtr> *m_shownStations = &m_stations;
    // The filters applied since the whole list was last shown, in order: a
    // station that arrives meanwhile joins the whole list, and the filtered
    // page too when it passes every one of them.
    QList<QList<FilterValuePtr>> m_filterPasses;
    QHash<QString, Preset *> m_stationIndex;
    std::array<FilterValueMap, FilterColumnCount> m_filterValues;
    bool m_showBrowserOnly = false;
    bool m_showLogos = true;
    std::unique_ptr<LumetraAPI> m_api;
    QHash<int, QT_EXT::BusyCursor *> m_requestCursors;

    // Texts of rows and headers.
    QString m_textAddFavorite;         // "Add to Favorites"
    QString m_textRemoveFavorite;      // "Remove from favorites"
    QString m_textPlay;                // "Play"
    QString m_textMenu;                // "Menu"
    QString m_textSortHint;            // "Click here to sort"
    QString m_textFilterHint;          // "Click here to filter"
    QString m_textClearFilter;         // "Clear Filters"
    QString m_textWebsite;             // "Website"
    QString m_textOtherStreams;        // "Set default stream"
    QString m_textOtherStreamsTitle;   // "Click to change the default stream"
    QString m_textScheduleTitle;       // "Schedule station for recording"
    QString m_textMetadataTitle;       // "Track information"

    // Resource URLs of row and header pictures.
    QString m_imageMetadata;
    QString m_imageDefaultStation;
    QString m_imagePlay;
    QString m_imagePlayOver;
    QString m_imageStop;
    QString m_imageMenu;
    QString m_imageFavorite;
    QString m_imageNotFavorite;
    QString m_imageScheduled;
    QString m_imageSchedule;

    QString m_logoWidth = QStringLiteral("48");
    QString m_logoHeight = QStringLiteral("42");
    QString m_lastSearch;
    QList<QAction *> m_stationMenuActions;
    QList<QAction *> m_activeFilterActions;
    QMenu *m_streamsMenu = nullptr;
    bool m_favoritesMode = false;
    const bool m_cumulativeFiltering = true;
    bool m_showComments = true;
    bool m_showFavoriteMarks = true;
    bool m_keepOrder = false;
    bool m_listLayout = true;
    int m_textFilterColumn = -1;
    int m_sortOrder = 1;
    int m_sortColumn = SortName;
    int m_searchRequestId = 0;
    ColorSet m_colors;
    QList<StreamMenuEntryPtr> m_streamMenuEntries;
    // Look-ups refer to stations by id: a station dropped meanwhile is
    // simply not found again. A request keeps the kind of its batch.
    struct TuneInRequest
    {
        QString stationId;
        bool search = false;
    };
    QHash<int, TuneInRequest> m_tuneInRequests;
    QStringList m_tuneInQueue;
    QString m_menuStation;
    QString m_pendingToolTipLink;
    // The station whose name link was clicked (its menu waits for the
    // double-click time), the one whose name was double-clicked (its
    // second click opens nothing), and the pointer of a left release.
    QString nameLinkStationAt(const QPoint &pos);
    void openPendingNameMenu();
    QTimer *m_nameClickTimer = nullptr;
    QString m_pendingNameClick;
    QString m_doubleClickedName;
    bool m_inLeftRelease = false;
    QPoint m_releasePos;
    QMenu *m_sortMenu = nullptr;
    std::shared_ptr<StationSortKeys> m_sortKeys; // kept between sorts of the shown list
    QTimer *m_firstPageTimer = nullptr;
    // A station count waits for the loading page (showLoadingCount).
    bool m_loadingCountPending = false;
    bool m_loadingCountPosted = false;
    bool m_loaded = false;
    bool m_filterValuesCollected = false;
    QString m_logoColumnWidth = QStringLiteral("50");

    // The filter actions of this view by (column, value).
    QHash<QPair<int, QString>, QAction *> m_filterActions;
    // A choice reported by both a sub-menu and its pop-up is applied once.
    QAction *m_filterChoiceInHand = nullptr;

    // Process-wide: the icons of filter values by column and value.
    static std::array<QHash<QString, QIcon>, FilterColumnCount> &filterRegistry();
};
