/*
 * Wires a search box and its tool button to the main window. initSearchMenu must run first: it
 * stores the box and the button, builds the menus and connects the signals the other methods
 * answer. A chosen search kind goes through searchWithKind into searchKind, and runSearch hands
 * the box's text and that kind to the window. The list sub-menus take another path: fillLists
 * stores a ListKind in the entries it adds, and slot_menuSearch turns the entry's number and text
 * into a search without touching the box or the kept kind.
 */
#include "widgets/menubuttons.h"

#include "core/sharedicons.h"
#include "core/mainwindowapi.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "settings/countryapp.h"
#include "stationservice/lumetraapi.h"
#include "stationservice/searchquery.h"

#include "formatting.h"
#include "genre.h"
#include "lineeditex.h"
#include "lineeditfilter.h"
#include "menuaccessible.h"
#include "menurunner.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include <algorithm>

namespace {

// A name as a menu entry: "&" is no mnemonic there.
QString entryText(const QString &name)
{
    // Qt draws "&&" as one ampersand, so "R&B" becomes "R&&B" here and reads "R&B" in the menu.
    // slot_menuSearch folds the pair back before it searches, so the two must change together.
    QString text = name;
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

} // namespace

MenuButtons::MenuButtons(QObject *parent)
    : QObject(parent)
{
}

MenuButtons::~MenuButtons() = default;

// Guards the slots that start a search from a menu action. With no box yet, searchText is empty
// and the answer is false.
bool MenuButtons::hasSearchText() const
{
    return !searchText().isEmpty();
}

QString MenuButtons::searchText() const
{
    // Both the box and its line edit may be absent; either case yields an empty string instead of
    // a null dereference.
    return searchBox && searchBox->lineEdit() ? searchBox->lineEdit()->text() : QString();
}

void MenuButtons::runSearch()
{
    // The text goes on even when it is empty; callers that want to stop on an empty box test
    // hasSearchText first. Without a main window nothing happens.
    if (MainWindowApi *window = mainWindowApi())
        window->playText(searchText(), currentKind(), true);
}

void MenuButtons::initSearchMenu(QToolButton *searchButton, QT_EXT::LineEditFilter *box)
{
    // With either one missing, no member changes and no menu is built.
    if (!searchButton || !box)
        return;
    // 1.
    searchBox = box;
    // eventFilter compares the watched object with this pointer, so it is set before the filter is
    // installed.
    m_searchButton = searchButton;
    // Splits the button: its main part emits clicked and so searches, while the arrow beside it
    // belongs to the menu.
    searchButton->setPopupMode(QToolButton::MenuButtonPopup);
    // 2.
    if (box->lineEdit())
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, &MenuButtons::slot_searchReturnPressed);
    connect(searchButton, &QToolButton::clicked, this, &MenuButtons::slot_searchReturnPressed);
    // A filter sees the press before the button does, which lets eventFilter open the menu in the
    // button's place.
    searchButton->installEventFilter(this);

    // 3.
    if (!searchMenu) {
        // The button is the parent and deletes the menu with itself. The guard above keeps a menu
        // that already exists.
        searchMenu = new QMenu(searchButton);
        searchMenu->setIcon(resourceIcon("search.png"));
        searchMenu->setTitle(tr("Search Menu"));
        // Indexed by ListKind, so the order must follow the enum: titles[1] is "Genres" because
        // GenreList is 1. QT_TR_NOOP just marks the strings for translation; tr() below looks them
        // up.
        const char *titles[] = {QT_TR_NOOP("Countries"), QT_TR_NOOP("Genres"), QT_TR_NOOP("Networks")};
        for (int kind = CountryList; kind <= NetworkList; ++kind) {
            auto *list = new QT_EXT::MenuAccessible(searchMenu, false);
            list->setTitle(tr(titles[kind]));
            // fillLists and listMenu() find the sub-menus by this number.
            listMenus.insert(kind, list);
            searchMenu->addMenu(list);
        }
        QT_EXT::setMenuAccelerators(searchMenu->actions(), true);
        // A QMenu also emits triggered for actions in its sub-menus, so this one connection serves
        // the three lists.
        connect(searchMenu, &QMenu::triggered, this, &MenuButtons::slot_menuSearch);
    }
    // 4. The lists are filled when the menu first opens: the countries with
    // their flags and the service's lists are not read before the window
    // shows.
    connect(searchMenu, &QMenu::aboutToShow, this, &MenuButtons::fillLists);
    // 5.
    createActions();
    // 6. and 7.
    buildSearchByMenu(searchButton);
    // The outer menu fills the lists as well, before the pointer can reach the nested one.
    // Whichever opens first does the work, and the flag in fillLists turns later calls into
    // no-ops.
    connect(m_searchByMenu, &QMenu::aboutToShow, this, &MenuButtons::fillLists);
}

void MenuButtons::fillLists()
{
    // Once, at the menu's first opening.
    if (m_listsFilled)
        return;
    // Set before the filling starts, so a call that arrives meanwhile returns at once. It also
    // means that a service list left empty is not asked for again.
    m_listsFilled = true;
    // Countries, by their names as stored.
    QMenu *countries = listMenus.value(CountryList);
    if (countries && countries->isEmpty()) {
        // values() copies the pointers, so sorting leaves the order of the map itself alone.
        QList<NS_COUNTRIES::CountryApp *> records = AppSettings::instance().GetCountriesFile().countryMap().values();
        // Entries with equal names keep the order they had in the map. The comparison uses the
        // stored name, not the translated one shown in the menu.
        std::stable_sort(records.begin(), records.end(),
                         [](const NS_COUNTRIES::CountryApp *a, const NS_COUNTRIES::CountryApp *b) {
                             return a->name() < b->name();
                         });
        for (const NS_COUNTRIES::CountryApp *country : qAsConst(records)) {
            // translate() takes a plain char pointer, and this local keeps the bytes alive for the
            // call.
            const QByteArray source = country->name().toUtf8();
            const QString shown = QCoreApplication::translate("MenuButtons", source.constData());
            QAction *entry = countries->addAction(country->flagIcon(), entryText(shown));
            // The entry carries just its kind; slot_menuSearch gets the name back from the entry's
            // text.
            entry->setData(int(CountryList));
        }
    }

    // Genres and networks as the station service lists them; a list that
    // is not at hand at once stays empty.
    auto fillFromService = [](QMenu *menu, ListKind kind) {
        // Leaves a missing menu, or one that has entries already, as it is.
        if (!menu || !menu->isEmpty())
            return;
        // Names are collected first and become entries after the client is gone.
        QStringList names;
        {
            // The connections below end with the client at the close of this block, so the lambdas
            // cannot run later with a dangling reference to names. Just the names reported before
            // then are used.
            LumetraAPI client;
            if (kind == GenreList) {
                connect(&client, &BASS::BaseRadioAPI::signal_genreFound, menu, [&names](const BASS::Genre *genre) {
                    if (genre)
                        names << genre->name();
                });
                client.requestGenres(false);
            } else {
                connect(&client, &BASS::BaseRadioAPI::signal_networkFound, menu,
                        [&names](const BASS::Network *network) {
                            if (network)
                                names << network->name();
                        });
                client.requestNetworks(false);
            }
        }
        for (const QString &name : qAsConst(names)) {
            // An empty name would give a blank entry that searches for nothing.
            if (name.isEmpty())
                continue;
            QAction *entry = menu->addAction(entryText(name));
            entry->setData(int(kind));
        }
    };
    fillFromService(listMenus.value(GenreList), GenreList);
    fillFromService(listMenus.value(NetworkList), NetworkList);
}

void MenuButtons::createActions()
{
    // The actions are made together, so one of them stands for the whole set and a second call
    // makes no duplicates.
    if (actionByName)
        return;
    // Builds an action owned by this object and connects it to a member slot. The slots take no
    // argument, so the checked flag of triggered is dropped.
    auto make = [this](const char *icon, const QString &text, const QString &tip, void (MenuButtons::*slot)()) {
        auto *action = new QAction(resourceIcon(icon), text, this);
        if (!tip.isEmpty())
            action->setStatusTip(tip);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    actionClearHistory = make("search.png", tr("Clear history"), QString(), &MenuButtons::slot_clearSearchHistory);
    actionByName = make("search.png", tr("By Name"), QString(), &MenuButtons::slot_searchByName);
    actionByGenre = make("Track.png", tr("By Genre"), QString(), &MenuButtons::slot_searchByGenre);
    actionByTags = make("Track.png", tr("By Tags"), QString(), &MenuButtons::slot_searchByTags);
    actionByCountry = make("Globe.png", tr("By Country"), QString(), &MenuButtons::slot_searchByCountry);
    actionByURL = make("search.png", tr("By URL"), QString(), &MenuButtons::slot_searchByURL);
    actionByComment = make("search.png", tr("By Comment"), QString(), &MenuButtons::slot_searchByComment);
    actionByAll = make("Track.png", tr("By All"), QString(), &MenuButtons::slot_searchByAll);
    actionByWebsite = make("search.png", tr("By Website"), QString(), &MenuButtons::slot_searchByWebsite);
    actionByCountryState =
        make("search.png", tr("By Country State"), QString(), &MenuButtons::slot_searchByCountryState);
    actionShoutcast = make("mp3_stream.png", tr("Shoutcast"), tr("Search the shoutcast online radio directory"),
                           &MenuButtons::slot_searchShoutcast);
    actionOpenURL = make("RadioStation.ico", tr("Open as URL"), tr("Try to the open the text as a URL"),
                         &MenuButtons::slot_openURL);
    actionLastFMArtist = make("tick.png", tr("Last.fm artist"), tr("Play a Last.fm station by artist"),
                              &MenuButtons::slot_searchByLastFMArtist);
    actionLastFMTag = make("lastfm.png", tr("Last.fm tag"), tr("Play a Last.fm station by global tag"),
                           &MenuButtons::slot_searchByLastFMTag);
}

void MenuButtons::buildSearchByMenu(QToolButton *searchButton)
{
    auto *menu = new QMenu(searchButton);
    // The three lists come first as a nested menu, set apart from the search kinds.
    if (searchMenu) {
        menu->addMenu(searchMenu);
        menu->addSeparator();
    }
    menu->addAction(actionByName);
    menu->addAction(actionByGenre);
    menu->addAction(actionByCountry);
    menu->addAction(actionByCountryState);
    // The service decides what an administrator may do; the menu only
    // offers it.
    if (AppSettings::instance().IsAdminUser()) {
        menu->addAction(actionByComment);
        menu->addAction(actionByURL);
        menu->addAction(actionByWebsite);
    }
    menu->addSeparator();
    menu->addAction(actionOpenURL);
    // Until this is set, eventFilter and showButtonMenu do nothing. setMenu does not take
    // ownership; the button owns the menu as its parent.
    m_searchByMenu = menu;
    searchButton->setMenu(menu);
    searchButton->setText(tr("Search by"));
}

bool MenuButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_searchButton && m_searchByMenu && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // QToolButton keeps its own initStyleOption protected, so the option is filled by hand.
        // The features tell the style that the button is split, which is what gives the arrow a
        // rectangle of its own.
        QStyleOptionToolButton option;
        option.initFrom(m_searchButton);
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
        const QRect arrow = m_searchButton->style()->subControlRect(QStyle::CC_ToolButton, &option,
                                                                    QStyle::SC_ToolButtonMenu, m_searchButton);
        if (mouse->button() == Qt::LeftButton && arrow.contains(mouse->pos())) {
            showButtonMenu();
            // Swallows the press, or the button would go on to open its menu itself. Other
            // presses, and those beside the arrow, pass through and can become a click.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void MenuButtons::showButtonMenu()
{
    if (!m_searchButton || !m_searchByMenu)
        return;
    // The lists are filled before the menu is laid out and shown; the aboutToShow connection then
    // finds the work done.
    fillLists();
    QT_EXT::execMenu(m_searchByMenu, m_searchButton->mapToGlobal(m_searchButton->rect().bottomLeft()));
}

void MenuButtons::searchWithKind(const QString &kind)
{
    // An empty box also leaves the kept kind as it was, so a menu choice without text changes
    // nothing.
    if (!hasSearchText())
        return;
    // Stored before the search because runSearch reads it through currentKind(). After "By Genre"
    // with "jazz" in the box, the window gets "jazz" and "g:", and so does the next Return.
    searchKind = kind;
    runSearch();
}

// The null kind replaces a prefix such as "g:" kept from an earlier choice.
void MenuButtons::slot_searchByName() { searchWithKind(QString()); }
void MenuButtons::slot_searchByGenre() { searchWithKind(QStringLiteral("g:")); }
void MenuButtons::slot_searchByTags() { searchWithKind(QStringLiteral("t:")); }
void MenuButtons::slot_searchByCountry() { searchWithKind(QStringLiteral("c:")); }
void MenuButtons::slot_searchByCountryState() { searchWithKind(QStringLiteral("s:")); }
void MenuButtons::slot_searchByURL() { searchWithKind(QStringLiteral("u:")); }
void MenuButtons::slot_searchByComment() { searchWithKind(QStringLiteral("m:")); }
void MenuButtons::slot_searchByWebsite() { searchWithKind(QStringLiteral("w:")); }
void MenuButtons::slot_searchShoutcast() { searchWithKind(QStringLiteral("sc:")); }

void MenuButtons::slot_searchByAll()
{
    if (hasSearchText())
        runSearch();
}

void MenuButtons::slot_openURL()
{
    if (hasSearchText())
        runSearch();
}

// Uses the kind kept from the last choice and does nothing for an empty box.
void MenuButtons::slot_Play()
{
    if (hasSearchText())
        runSearch();
}

void MenuButtons::slot_searchByLastFMArtist()
{
    if (hasSearchText())
        runSearch();
}

void MenuButtons::slot_searchByLastFMTag()
{
    if (hasSearchText())
        runSearch();
}

// Serves both Return and the button's click. There is no test for text here, so the window also
// receives an empty string.
void MenuButtons::slot_searchReturnPressed()
{
    runSearch();
}

void MenuButtons::slot_clearSearchHistory()
{
    // Only the history goes; nothing is searched.
    if (MainWindowApi *window = mainWindowApi())
        window->clearSearchHistory();
}

void MenuButtons::slot_menuSearch(QAction *action)
{
    // 1. Only list entries carry data.
    if (!action || !action->data().isValid())
        return;
    // 2.
    bool isNumber = false;
    // A failed conversion gives 0, which is CountryList, so the flag is what keeps foreign data
    // from starting a country search.
    const int kind = action->data().toInt(&isNumber);
    if (!isNumber)
        return;
    // Undoes entryText before the lookup: "R&&B" is "R&B" again when directoryName gets it.
    QString name = action->text();
    name.replace(QLatin1String("&&"), QLatin1String("&"));
    name = CLangManager::instance().directoryName(name);
    // 3. List searches skip the search history.
    MainWindowApi *window = mainWindowApi();
    if (!window)
        return;
    switch (kind) {
    case CountryList:
        window->searchByCountry(name, false);
        break;
    case GenreList:
        window->searchByGenre(name, false);
        break;
    case NetworkList: {
        // A network goes through a general query in which this code sets no other field.
        SearchQuery query;
        query.network = name;
        window->searchStations(query, false);
        break;
    }
    default:
        break;
    }
}
