#pragma once

#include "panels/treebasefavoritesframe.h"
#include "panels/treestationsframe.h"

#include <QMap>

class FavoriteStations;
class FavoritesTabWidget;
class Preset;
class QPushButton;
class QToolButton;
class StationPanel;
class TreeFavorites;
class TreeFavoritesView;

// Page 0 of the favourites panel: the favourites tree in a station frame.
class TreeFavoritesListFrame : public TreeStationsFrame
{
    Q_OBJECT
public:
    explicit TreeFavoritesListFrame(QWidget *parent = nullptr);

    TreeFavorites *favoritesTree() const;

    void clearFilter() override;
    void applyFilter(const QString &text) override;
};

// Page 1 of the favourites panel: the favourites as a grid of logo tiles,
// with the view's sort menu on a button of the top bar.
class TreeFavoritesLogoFrame : public TreeBaseFavoritesFrame
{
    Q_OBJECT
public:
    explicit TreeFavoritesLogoFrame(QWidget *parent = nullptr);

    TreeFavoritesView *view() const { return gridView; }
    QToolButton *sortButton() const { return sortMenuButton; }

    void clearFilter() override;
    void applyFilter(const QString &text) override;

private:
    TreeFavoritesView *gridView = nullptr;
    QToolButton *sortMenuButton = nullptr;
};

// The favourites page of the station browser: a list view and a grid view
// of the favourite stations on the two pages of a tab widget. The grid is
// filled the first time its page is shown; the window reaches the page
// through the operations below.
class TreeFavoritesFrame : public TreeStationFrame
{
    Q_OBJECT
public:
    enum Page { ListPage = 0, GridPage = 1 };

    explicit TreeFavoritesFrame(QWidget *parent = nullptr);

    QWidget *listTree() const;
    QWidget *gridView() const;
    TreeFavoritesListFrame *listFrame() const;
    TreeFavoritesLogoFrame *logoFrame() const;
    FavoritesTabWidget *tabWidget() const { return tabs; }

    // Reloads the tree and, while the grid page is current, the grid; 0
    // then, else the current page's index. The window's category switch
    // calls it by name.
    Q_INVOKABLE int reloadFavorites(bool force);
    void loadGridView(FavoriteStations *favorites, bool force);
    void showNextView();
    void addStation(Preset *station);
    void removeStation(Preset *station);
    int updateStationLogo(const QString &stationId, bool redraw);
    void refreshFolderMenus();
    void showDetailsPanel(bool show);
    StationPanel *showStationDetails(Preset *station);

    bool isPageLoaded(int page) const { return loadedPages.value(page, false); }

public slots:
    void slot_searchHistorySaved(TreeBaseFrame *frame);
    void slot_selChanged(Preset *station);
    void slot_streamChanged(Preset *station);
    void slot_tabWidgetCurrentChanged(int index);
    void slot_nextView(QPushButton *button, bool next);

protected:
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    FavoritesTabWidget *tabs = nullptr;
    QMap<int, bool> loadedPages;
};
