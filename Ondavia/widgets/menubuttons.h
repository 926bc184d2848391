#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QToolButton;
namespace QT_EXT { class LineEditFilter; }

// The search button of a search box: its "Search by" menu (the lists of
// countries, genres and networks, then the search kinds) and the searches
// started from the box. A kind chosen in the menu stays for later Return
// presses and clicks of the button; a list entry searches at once.
class MenuButtons : public QObject
{
    Q_OBJECT
public:
    // Kinds of the list sub-menus, carried as their entries' data.
    enum ListKind { CountryList = 0, GenreList = 1, NetworkList = 2 };

    explicit MenuButtons(QObject *parent = nullptr);
    ~MenuButtons() override;

    // Makes the button a menu button with the "Search by" menu, and runs
    // the box's text on Return and on a click of the button. Once.
    void initSearchMenu(QToolButton *searchButton, QT_EXT::LineEditFilter *searchBox);

    virtual bool hasSearchText() const;
    QString searchText() const;
    const QString &currentKind() const { return searchKind; }
    // The box's text with the current kind to the main window, which opens
    // an address or searches and keeps the search in its history.
    void runSearch();

    // A list sub-menu, filled when the menu first opens.
    QMenu *listMenu(ListKind kind) const { return listMenus.value(int(kind)); }
    QMenu *searchByMenu() const { return m_searchByMenu; }

public slots:
    void slot_Play();
    void slot_searchByName();
    void slot_searchByGenre();
    void slot_searchByTags();
    void slot_searchByAll();
    void slot_searchByComment();
    void slot_searchByCountry();
    void slot_searchByCountryState();
    void slot_searchByURL();
    void slot_searchByWebsite();
    void slot_searchShoutcast();
    void slot_openURL();
    void slot_clearSearchHistory();
    void slot_searchByLastFMArtist();
    void slot_searchByLastFMTag();
    void slot_searchReturnPressed();
    void slot_menuSearch(QAction *action);

protected:
    // The arrow of the button opens its menu through the program's menu
    // runner.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillLists();
    void createActions();
    void buildSearchByMenu(QToolButton *searchButton);
    void searchWithKind(const QString &kind);
    void showButtonMenu();

    QMenu *searchMenu = nullptr;
    bool m_listsFilled = false;
    QMap<int, QMenu *> listMenus;
    QAction *actionShoutcast = nullptr;
    QAction *actionByName = nullptr;
    QAction *actionByGenre = nullptr;
    QAction *actionByTags = nullptr;
    QAction *actionByCountry = nullptr;
    QAction *actionByAll = nullptr;
    QAction *actionByComment = nullptr;
    QAction *actionByURL = nullptr;
    QAction *actionByWebsite = nullptr;
    QAction *actionByCountryState = nullptr;
    QAction *actionClearHistory = nullptr;
    QAction *actionLastFMArtist = nullptr;
    QAction *actionLastFMTag = nullptr;
    QAction *actionOpenURL = nullptr;
    QT_EXT::LineEditFilter *searchBox = nullptr;
    QString searchKind;
    QToolButton *m_searchButton = nullptr;
    QMenu *m_searchByMenu = nullptr;
};
