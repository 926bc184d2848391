/*
 * Lets the user pick a country, genre, tag or network and turns the choice into a search by the
 * main window. The navigation list emits a kind, the panel that owns the browse tab passes it to
 * showPage, and the stack opens the page with that index and has its list loaded. An activated
 * item then emits signal_searchStarted on most paths and calls the main window, if there is one.
 * Countries take a longer way, since a country with states first offers them in a menu.
 */
#include "panels/treesearchlistview.h"

#include "browser/listwidgetbase.h"
#include "core/mainwindowapi.h"
#include "environment.h"
#include "menurunner.h"
#include "panels/treecountriesframe.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/countryapp.h"
#include "stationservice/searchquery.h"
#include "settings/themestylesheet.h"

#include <QCursor>
#include <QMenu>
#include <QSplitter>

using NS_COUNTRIES::CountryApp;
using NS_COUNTRIES::CountryState;

// ==== navigation list

TreeQuickSearchNavViewTree::TreeQuickSearchNavViewTree(QWidget *parent)
    : QListWidget(parent)
{
    struct Entry { const char *text; const char *icon; };
    // The order matters: the position becomes the kind, and the kind is used as the page index.
    // Countries is 0 and Networks is 3, matching the order of the addWidget calls in createPages.
    // The texts are only marked here and are translated when the items are made.
    const Entry entries[] = {
        {QT_TR_NOOP("Countries"), ":/Vantrelo/Resources/regions.ico"},
        {QT_TR_NOOP("Genres"), ":/Vantrelo/Resources/Track.png"},
        {QT_TR_NOOP("Tags"), ":/Vantrelo/Resources/Genre.png"},
        {QT_TR_NOOP("Networks"), ":/Vantrelo/Resources/Network.png"},
    };
    int kind = 0;
    for (const Entry &entry : entries) {
        auto *item = new QListWidgetItem(QIcon(QString::fromLatin1(entry.icon)), tr(entry.text), this);
        item->setData(Qt::UserRole, kind++);
    }
    setStyleSheet(AppSettings::instance().GetStyleSheet(4));
    setIconSize(QSize(24, 24));
    connect(this, &QListWidget::currentRowChanged, this, &TreeQuickSearchNavViewTree::slot_currentChanged);
}

// setCurrentRow emits nothing when row 0 is already current, so the slot is also called directly.
// If the row did change, the same kind is announced twice, which only opens the same page again.
void TreeQuickSearchNavViewTree::selectFirst()
{
    setCurrentRow(0);
    slot_currentChanged(currentRow());
}

void TreeQuickSearchNavViewTree::slot_currentChanged(int row)
{
    // Null for row -1, which QListWidget reports when no row is current.
    const QListWidgetItem *entry = item(row);
    if (!entry)
        return;
    const int kind = entry->data(Qt::UserRole).toInt();
    if (kind < 0)
        return;
    emit signal_selectChanged(kind, QStringList());
    setFocus();
}

TreeQuickSearchNavFrame::TreeQuickSearchNavFrame(QWidget *parent)
    : TreeBaseFrame(parent, false)
    , nav(new TreeQuickSearchNavViewTree(this))
{
    setMainWidget(nav);
}

// An optional top bar is initialised before the first entry is selected, because that selection
// already sends signals out.
void TreeQuickSearchNavFrame::initPanel()
{
    if (QWidget *bar = topWidget()) {
        if (auto *frame = qobject_cast<TreeBaseFrame *>(bar))
            frame->initPanel();
    }
    nav->selectFirst();
}

// ==== the pages

TreeSearchListView::TreeSearchListView(QWidget *parent)
    : QStackedWidget(parent)
{
    applyStyleSheet(this);
}

// Makes all four pages in one go, at the first showPage or in TreeMapFrame::initPanel, whichever
// comes first. The flag prevents a second set, which would shift no index but would add four
// unused pages.
void TreeSearchListView::createPages()
{
    if (pagesCreated)
        return;
    pagesCreated = true;
    countries = new TreeCountriesFrame(this);
    genres = new ListGenres(this);
    tags = new ListTags(this);
    networks = new ListNetworks(this);
    addWidget(countries);
    addWidget(genres);
    addWidget(tags);
    addWidget(networks);

    ListCountries *list = countries->countryList();
    // A double click searches the whole country at once, whereas a click on the icon goes through
    // searchCountry and can offer the states.
    connect(list, &QListWidget::itemDoubleClicked, this, &TreeSearchListView::slot_countryDoubleClicked);
    connect(list, &ListWidgetBase::signal_iconClicked, this, &TreeSearchListView::slot_countryItemActivated);
    connect(genres, &QListWidget::itemActivated, this, &TreeSearchListView::slot_genreItemActivated);
    connect(genres, &ListWidgetBase::signal_iconClicked, this, &TreeSearchListView::slot_genreItemActivated);
    connect(tags, &QListWidget::itemActivated, this, &TreeSearchListView::slot_tagItemActivated);
    connect(tags, &ListWidgetBase::signal_iconClicked, this, &TreeSearchListView::slot_tagItemActivated);
    connect(networks, &QListWidget::itemActivated, this, &TreeSearchListView::slot_networkItemActivated);
    connect(networks, &ListWidgetBase::signal_iconClicked, this, &TreeSearchListView::slot_networkItemActivated);
}

// Creates the pages if the requested one is missing. A kind that still has no page after that
// leaves the current page in place.
void TreeSearchListView::showPage(int kind)
{
    QWidget *page = widget(kind);
    if (!page) {
        createPages();
        page = widget(kind);
    }
    if (!page)
        return;
    setCurrentWidget(page);
    switch (kind) {
    case PageCountries:
        // Connected only once. Repeating this at each visit would add connections, and one request
        // would then start several searches.
        if (!countriesConnected) {
            countriesConnected = true;
            connect(countries, &TreeCountriesFrame::signal_searchStations, this, &TreeSearchListView::slot_searchStations);
            connect(countries, &TreeCountriesFrame::signal_searchStationsByCountry, this,
                    &TreeSearchListView::slot_searchStationsByCountry);
        }
        // Loading is asked for when a page is opened, not when it is made, so pages never visited
        // cost no loading from here.
        countries->countryList()->ensureLoaded(false);
        break;
    case PageGenres:
    case PageTags:
    case PageNetworks:
        if (auto *list = qobject_cast<ListWidgetBase *>(page))
            list->ensureLoaded(false);
        break;
    default:
        break;
    }
}

void TreeSearchListView::slot_genreItemActivated(QListWidgetItem *item)
{
    emit signal_searchStarted();
    if (MainWindowApi *window = mainWindowApi())
        window->searchByGenre(genres->genreOfItem(item), true);
}

void TreeSearchListView::slot_tagItemActivated(QListWidgetItem *item)
{
    emit signal_searchStarted();
    if (MainWindowApi *window = mainWindowApi())
        window->searchByTags(tags->tagOfItem(item), true);
}

void TreeSearchListView::slot_networkItemActivated(QListWidgetItem *item)
{
    SearchQuery query;
    query.network = networks->networkOfItem(item);
    emit signal_searchStarted();
    // An item without a network name starts no search, as the query would have nothing to match.
    if (query.network.isEmpty())
        return;
    if (MainWindowApi *window = mainWindowApi())
        window->searchStations(query, false);
}

void TreeSearchListView::slot_countryDoubleClicked(QListWidgetItem *item)
{
    if (!item || !countries)
        return;
    // A country is searched as a country. A region is no tag of the
    // station service (a search of it finds nothing): it shows its
    // countries to choose from.
    const CountryApp *country = countries->countryList()->itemCountry(item);
    if (!country) {
        countries->showRegionCountries(item);
        return;
    }
    if (MainWindowApi *window = mainWindowApi())
        window->searchByCountry(country->name(), false);
}

// A country goes to searchCountry. A region has no country record and is handed to the
// double-click slot, which lists its countries.
void TreeSearchListView::slot_countryItemActivated(QListWidgetItem *item)
{
    if (!item || !countries)
        return;
    if (const CountryApp *country = countries->countryList()->itemCountry(item))
        searchCountry(country);
    else
        slot_countryDoubleClicked(item);
}

// Acts on the current item; with none selected the called slot returns at its null check.
void TreeSearchListView::slot_searchStations()
{
    if (countries)
        slot_countryItemActivated(countries->countryList()->currentItem());
}

// Takes a name instead of an item. A name that the countries file does not know is ignored.
void TreeSearchListView::slot_searchStationsByCountry(const QString &country)
{
    if (!countries)
        return;
    if (const CountryApp *record = AppSettings::instance().GetCountriesFile().findCountry(country))
        searchCountry(record);
}

// Searches a country, or lets the user narrow it to a state first. Holding Ctrl opens an
// encyclopedia article in place of the search. The country is added to the country list in both
// cases, but not when the menu is dismissed.
void TreeSearchListView::searchCountry(const CountryApp *country)
{
    if (!country)
        return;
    MainWindowApi *window = mainWindowApi();
    const QString name = country->name();
    if (country->hasStates()) {
        QMenu menu(this);
        const CountryState *national = nullptr;
        const NS_COUNTRIES::StateMap &states = *country->statesByName();
        for (auto it = states.cbegin(); it != states.cend(); ++it) {
            // Held back from the loop so that it can be placed below the states, in bold and under
            // its own label.
            if (it.value().code == QLatin1String("National")) {
                national = &it.value();
                continue;
            }
            // A name shown as written: "&" is no accelerator here.
            QString shown = it.value().name;
            shown.replace(QLatin1Char('&'), QLatin1String("&&"));
            QAction *action = menu.addAction(country->flag(), shown);
            // The data keeps the name without doubled "&": a state named "A & B" is displayed from
            // "A && B" but searched as "A & B".
            action->setData(it.value().name);
        }
        QAction *nationalAction = nullptr;
        if (national) {
            menu.addSeparator();
            nationalAction = menu.addAction(country->flag(), tr("National Stations"));
            QFont bold = nationalAction->font();
            bold.setBold(true);
            nationalAction->setFont(bold);
            nationalAction->setData(national->name);
        }
        menu.addSeparator();
        // Carries no data and is recognised by its pointer, so it has to be tested before the data
        // is read.
        QAction *all = menu.addAction(tr("All Stations"));
        QAction *chosen = QT_EXT::execMenu(&menu, QCursor::pos());
        // Leaving here also skips addToCountryList.
        if (!chosen)
            return;
        // Read after the menu has closed, so what counts is whether Ctrl is held when the entry is
        // chosen, not when the menu was opened.
        const bool ctrl = QT_EXT::keyboardModifiers() & Qt::ControlModifier;
        if (chosen == all) {
            if (ctrl) {
                if (window)
                    window->openEncyclopediaArticle(name);
            } else {
                emit signal_searchStarted();
                if (window)
                    window->searchByCountry(name, false);
            }
        } else {
            QString text = chosen->data().toString();
            // The national entry names its country in the search text: for "Canada" it begins
            // "country:Canada|state:" and ends with the entry's own name. Other states are
            // searched by their name alone.
            if (chosen == nationalAction)
                text = QStringLiteral("country:") + name + QStringLiteral("|state:") + text;
            if (ctrl) {
                if (window)
                    window->openEncyclopediaArticle(text);
            } else {
                emit signal_searchStarted();
                if (window)
                    window->searchByState(text, false);
            }
        }
    } else if (QT_EXT::keyboardModifiers() & Qt::ControlModifier) {
        if (window)
            window->openEncyclopediaArticle(name);
    } else {
        emit signal_searchStarted();
        if (window)
            window->searchByCountry(name, false);
    }
    // Reached after a search or an article, with or without states.
    addToCountryList(name);
}

// Looks the name up in the countries file again and passes on that record; an unknown name adds
// nothing.
void TreeSearchListView::addToCountryList(const QString &country)
{
    if (!countries)
        return;
    if (const CountryApp *record = AppSettings::instance().GetCountriesFile().findCountry(country))
        countries->countryList()->addCountry(record);
}

// ==== the Browse tab

TreeMapFrame::TreeMapFrame(QWidget *parent)
    : TreeBaseFrame(parent, false)
    , navFrame(new TreeQuickSearchNavFrame(this))
    , stack(new TreeSearchListView(this))
{
    createSplitter(QStringLiteral("TreeMapFrameSplitter"), Qt::Horizontal);
    splitter()->addWidget(navFrame);
    splitter()->addWidget(stack);
    // Gives the navigation list about one third of the width and the pages the rest.
    setSplitterSizes({100, 200});
}

void TreeMapFrame::initPanel()
{
    TreeBaseFrame::initPanel();
    navFrame->initPanel();
    // Needed when nothing is connected to the navigation list's signal yet. Otherwise the
    // selection made in the line before has already created the pages and this call does nothing.
    stack->createPages();
}
