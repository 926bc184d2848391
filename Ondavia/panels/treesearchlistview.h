#pragma once

#include "browser/treebaseframe.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QStringList>

class ListGenres;
class ListNetworks;
class ListTags;
class QListWidgetItem;
class TreeCountriesFrame;
namespace NS_COUNTRIES { class CountryApp; }

// The navigation list of the Browse tab: Countries, Genres, Tags, Networks,
// each with its kind (0 to 3) in role 32.
class TreeQuickSearchNavViewTree : public QListWidget
{
    Q_OBJECT
public:
    explicit TreeQuickSearchNavViewTree(QWidget *parent = nullptr);
    // Makes row 0 current and reports its kind, also when it already was.
    virtual void selectFirst();

signals:
    void signal_selectChanged(int kind, const QStringList &list);
    void signal_searchStarted();

public slots:
    void slot_currentChanged(int row);
};

// The frame of the navigation list.
class TreeQuickSearchNavFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeQuickSearchNavFrame(QWidget *parent = nullptr);
    void initPanel() override;
    TreeQuickSearchNavViewTree *navigationList() const { return nav; }

private:
    TreeQuickSearchNavViewTree *nav = nullptr;
};

// The pages of the Browse tab by kind: the countries page and the genre,
// tag and network lists. Activating an entry of a page hands the matching
// search to the main window; names handed over are the untranslated ones.
class TreeSearchListView : public QStackedWidget
{
    Q_OBJECT
public:
    enum Page { PageCountries = 0, PageGenres = 1, PageTags = 2, PageNetworks = 3 };

    explicit TreeSearchListView(QWidget *parent = nullptr);
    virtual void createPages();
    void showPage(int kind);

    TreeCountriesFrame *countriesFrame() const { return countries; }
    ListGenres *genreList() const { return genres; }
    ListTags *tagList() const { return tags; }
    ListNetworks *networkList() const { return networks; }

    // A country's search: its states menu first when it has states; with
    // Ctrl held the encyclopedia's article instead of a search. The country
    // joins the country list in every case but a dismissed menu.
    void searchCountry(const NS_COUNTRIES::CountryApp *country);
    void addToCountryList(const QString &country);

signals:
    void signal_searchStarted();

public slots:
    void slot_genreItemActivated(QListWidgetItem *item);
    void slot_tagItemActivated(QListWidgetItem *item);
    void slot_countryDoubleClicked(QListWidgetItem *item);
    void slot_countryItemActivated(QListWidgetItem *item);
    void slot_networkItemActivated(QListWidgetItem *item);
    void slot_searchStations();
    void slot_searchStationsByCountry(const QString &country);

private:
    bool pagesCreated = false;
    bool countriesConnected = false;
    TreeCountriesFrame *countries = nullptr;
    ListGenres *genres = nullptr;
    ListTags *tags = nullptr;
    ListNetworks *networks = nullptr;
};

// The Browse tab: the navigation list beside the stack of its pages.
class TreeMapFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeMapFrame(QWidget *parent = nullptr);
    void initPanel() override;
    TreeQuickSearchNavFrame *navigationFrame() const { return navFrame; }
    TreeSearchListView *listStack() const { return stack; }

private:
    TreeQuickSearchNavFrame *navFrame = nullptr;
    TreeSearchListView *stack = nullptr;
};
