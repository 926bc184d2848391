// The search button's "Search by" menu on the library's top panel: which
// entries a user sees, which kind each entry searches with and that the kind
// stays for Return and clicks, the country, genre and network lists that
// search at once in the directory's own names (also under a language file),
// and "Clear history", which only clears.
#include "fakemainwindow.h"
#include "fakestationservice.h"
#include "fixturefile.h"
#include "menuentries.h"
#include "settingsfixture.h"
#include "settings/apptranslator.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"
#include "ui_librarytoppanel.h"
#include "useraccount.h"
#include "webserviceconfig.h"
#include "widgets/librarytoppanel.h"
#include "widgets/menubuttons.h"

#include "lineeditex.h"
#include "lineeditfilter.h"
#include "menurunner.h"

#include <QMenu>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using TestSupport::FakeMainWindow;
using TestSupport::FakeStationService;

namespace {

// Where the user clicks to open the button's menu: its arrow.
QPoint arrowOf(QToolButton *button)
{
    // The style works out the arrow's place from the option alone, so the option has to describe
    // the button as it is painted. initFrom copies its size and state. The MenuButtonPopup feature
    // makes the style set aside a strip for the arrow; without it the rectangle would not be that
    // strip, and the click would miss the menu. The point returned is in the button's own
    // coordinates, as QTest::mouseClick expects.
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    return button->style()
        ->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button)
        .center();
}

} // namespace

// Drives a real LibraryTopPanel with real clicks and keys against a fake window that records the
// calls it gets. Most tests follow the same path: makePanel() shows a panel, pick() opens the menu
// and chooses an entry, and the recorded calls are compared whole, so an extra or missing search
// fails as well as a wrong one.
class TestMenuButtons : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, and cleanup() after it, so
    // no test sees the window calls or settings of another.
    void init();
    void cleanup();

    // Qt Test pairs a slot ending in _data with the slot of the same name and runs that once per
    // row. The QFETCH names and types there must match the columns added here.
    void menuOfAUser_data();
    void menuOfAUser();
    void kindSlots_data();
    void kindSlots();
    void kindStaysForEnterAndClicks();
    void emptyBoxKeepsTheKind();
    void listEntriesSearchAtOnce_data();
    void listEntriesSearchAtOnce();
    void listsUnderALanguageFile();
    void clearHistoryOnlyClears();
    void listsStayEmptyWithoutTheServiceLists();

private:
    // The top panel, shown, with the search-by menu built.
    std::unique_ptr<LibraryTopPanel> makePanel();
    // Opens the button's menu as a user does (a click on its arrow) and picks
    // the path; the menu shown.
    QT_EXT::MenuRequest pick(LibraryTopPanel &panel, const QStringList &path);
    // The window's calls less the service requests that read the lists
    // (the menu reads them when it first opens): no search among them.
    QStringList searchCalls() const;

    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    std::unique_ptr<FakeMainWindow> m_window;
    // A copy of the process-wide service configuration, taken before init() points it at the fake
    // service and written back by cleanup().
    BASS::WebServiceConfig m_savedConfig;
    // Lives as long as the test object, so all tests share this folder, while the three fixtures
    // above are built anew for each.
    QTemporaryDir m_dir;
};

void TestMenuButtons::init()
{
    // The settings are built first and released last, so the window and the service live wholly
    // within their lifetime.
    m_settings = std::make_unique<SettingsFixture>();
    m_window = std::make_unique<FakeMainWindow>();
    m_window->englishLanguage = false;
    // This copy has to be taken before applyTo() below changes the global, or cleanup() would put
    // back the fake service's values.
    m_savedConfig = BASS::WebServiceConfig::global();
    installFavoriteIndex();
    m_service = std::make_unique<FakeStationService>();
    // A failure here ends init(), and Qt Test then skips the test function instead of running it
    // without a service.
    QVERIFY(m_service->listen());
    m_service->applyTo(BASS::WebServiceConfig::global());

    // The countries as this fixture stores them.
    const QString countries = writeFixtureFile(m_dir, "countries.txt",
                                               "UK|GB|United Kingdom|Europe\n"
                                               "GM|DE|Germany|Europe\n"
                                               "TT|TT|Trinidad & Tobago|Caribbean\n"
                                               "SP|ES|Spain|Europe\n");
    // The rows are not in alphabetical order (United Kingdom comes first), so the sorted list
    // expected in menuOfAUser() cannot come from the file's order.
    QVERIFY(m_settings->settings().GetCountriesFile().load(countries));
    // The genre and network lists are at hand in fresh cache files.
    LumetraAPI client;
    client.saveGenresCache(QString::fromUtf8(
        FakeStationService::namesXml(QStringLiteral("Genre"), {"Jazz", "Drum & Bass", "Classical"})));
    client.saveNetworksCache(
        QString::fromUtf8(FakeStationService::namesXml(QStringLiteral("Network"), {"BBC", "ARD"})));
}

void TestMenuButtons::cleanup()
{
    // The language manager is one shared instance, so the language loaded by
    // listsUnderALanguageFile() would otherwise carry over into the tests after it. Doing this
    // here covers a test that stopped at a failed check too.
    CLangManager::instance().load(QString());
    // Restored before the fake service is destroyed, so the global never refers to a service that
    // is gone.
    BASS::WebServiceConfig::global() = m_savedConfig;
    m_window.reset();
    m_service.reset();
    m_settings.reset();
}

std::unique_ptr<LibraryTopPanel> TestMenuButtons::makePanel()
{
    auto panel = std::make_unique<LibraryTopPanel>();
    panel->show();
    // Clicks and keys need a window that is really on screen. QVERIFY cannot be used in a function
    // that returns a value, so a failure is passed on as null, and each caller checks for it.
    if (!QTest::qWaitForWindowExposed(panel.get()))
        return nullptr;
    // Reading the service's lists is no search.
    m_window->clear();
    return panel;
}

QStringList TestMenuButtons::searchCalls() const
{
    // The filtering works on a copy, so the window's own record stays whole. The other names keep
    // their order: a request started, "searchByCountry" and a request finished come out as just
    // "searchByCountry".
    QStringList names = m_window->names();
    names.removeAll(QStringLiteral("onServiceRequestStarted"));
    names.removeAll(QStringLiteral("onServiceRequestFinished"));
    return names;
}

QT_EXT::MenuRequest TestMenuButtons::pick(LibraryTopPanel &panel, const QStringList &path)
{
    // The choice has to be queued before the click, because the menu opens and is answered while
    // the click is being handled. An empty path queues no entry, which callers use just to look at
    // the menu.
    QT_EXT::ScopedMenuPicks picks;
    picks.pick(path);
    QToolButton *button = panel.form()->btSearch;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, arrowOf(button));
    // A missed path is only logged here; the caller's comparison of the recorded calls decides the
    // test.
    if (!picks.missed().isEmpty())
        qWarning() << "not in the menu:" << picks.missed();
    return picks.last();
}

void TestMenuButtons::menuOfAUser_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QStringList>("entries");
    // A "-" stands for a separator. The administrator row below has the same entries in the same
    // order plus three: By Comment, By URL and By Website, making 11 instead of 8.
    QTest::newRow("user") << false
                          << QStringList{"Search Menu", "-",         "By Name", "By Genre", "By Country",
                                         "By Country State", "-", "Open as URL"};
    QTest::newRow("administrator")
        << true
        << QStringList{"Search Menu", "-",          "By Name", "By Genre",   "By Country", "By Country State",
                       "By Comment",  "By URL",     "By Website", "-",       "Open as URL"};
}

void TestMenuButtons::menuOfAUser()
{
    QFETCH(bool, administrator);
    QFETCH(QStringList, entries);
    // The user counts as an administrator because the user name, not the id "7", is in the list.
    // Both settings are made before makePanel(), since the menu is built with the panel.
    if (administrator) {
        UserInfo boss;
        boss.userId = QStringLiteral("7");
        boss.userName = QStringLiteral("boss");
        m_settings->settings().SetUserInfo(boss);
        m_settings->settings().SetAdminUsers({QStringLiteral("boss")});
    }
    auto panel = makePanel();
    QVERIFY(panel);
    QToolButton *button = panel->form()->btSearch;
    // In this mode the button's body and its arrow act separately: the body is a plain click and
    // the arrow opens the menu. pick() and kindStaysForEnterAndClicks() rely on that split.
    QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(button->text(), QStringLiteral("Search by"));
    // The lists are read when the menu first opens, not with the panel.
    QVERIFY(panel->menuButtons().listMenu(MenuButtons::CountryList)->isEmpty());

    const QT_EXT::MenuRequest shown = pick(*panel, {});
    QCOMPARE(shown.menu, button->menu());
    QCOMPARE(TestSupport::menuTexts(shown.entries), entries);
    const QT_EXT::MenuEntry *lists = QT_EXT::findMenuEntry(shown.entries, {"Search Menu"});
    QVERIFY(lists);
    // This also fixes the positions used below: 0 is countries, 1 genres and 2 networks.
    QCOMPARE(TestSupport::menuTexts(lists->children), QStringList({"Countries", "Genres", "Networks"}));
    // Countries in the order of their stored names, "&" shown once.
    QCOMPARE(TestSupport::menuTexts(lists->children.at(0).children),
             QStringList({"Germany", "Spain", "Trinidad & Tobago", "United Kingdom"}));
    // Unlike the countries, genres and networks keep the order of their cache files: Jazz stays
    // before Drum & Bass.
    QCOMPARE(TestSupport::menuTexts(lists->children.at(1).children), QStringList({"Jazz", "Drum & Bass", "Classical"}));
    QCOMPARE(TestSupport::menuTexts(lists->children.at(2).children), QStringList({"BBC", "ARD"}));
    // Nothing was searched by opening the menu.
    QCOMPARE(searchCalls(), QStringList());
}

void TestMenuButtons::kindSlots_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("kind");
    // The kind for a name search is empty, so this row shows that the slot clears the "c:" chosen
    // before it.
    QTest::newRow("name") << QByteArray("slot_searchByName") << "";
    QTest::newRow("genre") << QByteArray("slot_searchByGenre") << "g:";
    QTest::newRow("tags") << QByteArray("slot_searchByTags") << "t:";
    QTest::newRow("country") << QByteArray("slot_searchByCountry") << "c:";
    QTest::newRow("state") << QByteArray("slot_searchByCountryState") << "s:";
    QTest::newRow("url") << QByteArray("slot_searchByURL") << "u:";
    QTest::newRow("comment") << QByteArray("slot_searchByComment") << "m:";
    QTest::newRow("website") << QByteArray("slot_searchByWebsite") << "w:";
    QTest::newRow("shoutcast") << QByteArray("slot_searchShoutcast") << "sc:";
    // These keep the kind chosen before ("c:").
    QTest::newRow("all") << QByteArray("slot_searchByAll") << "c:";
    QTest::newRow("open as url") << QByteArray("slot_openURL") << "c:";
    QTest::newRow("play") << QByteArray("slot_Play") << "c:";
    QTest::newRow("last.fm artist") << QByteArray("slot_searchByLastFMArtist") << "c:";
    QTest::newRow("last.fm tag") << QByteArray("slot_searchByLastFMTag") << "c:";
}

void TestMenuButtons::kindSlots()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, kind);
    auto panel = makePanel();
    QVERIFY(panel);
    MenuButtons &buttons = panel->menuButtons();
    panel->form()->teSearch->lineEdit()->setText(QStringLiteral("Paris"));
    // Sets the kind to "c:" first, so that each row starts from a known kind other than the empty
    // one. The rows that keep the kind then differ from a fresh panel, and the rows that set one
    // must replace "c:". The call this makes is cleared away, leaving only the slot under test.
    buttons.slot_searchByCountry();
    m_window->clear();
    // Calling by name returns false when no such slot exists, so a misspelt row fails here. The
    // object lives in this thread, so the slot has finished before the next line reads the calls.
    QVERIFY(QMetaObject::invokeMethod(&buttons, slot.constData()));
    QCOMPARE(m_window->calls("playText"), (QList<QVariantList>{{"Paris", kind, true}}));
    QCOMPARE(buttons.currentKind(), kind);
}

void TestMenuButtons::kindStaysForEnterAndClicks()
{
    auto panel = makePanel();
    QVERIFY(panel);
    QT_EXT::LineEditFilter *box = panel->form()->teSearch;
    box->setFocus();
    QTest::keyClicks(box->lineEdit(), "Jazz");
    pick(*panel, {"By Genre"});
    QCOMPARE(m_window->calls("playText"), (QList<QVariantList>{{"Jazz", "g:", true}}));

    // The record is not cleared from here on, so the list below grows to three equal calls: the
    // menu pick, Return and the click.
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    // With no position given, the click lands in the middle of the button, away from the arrow,
    // and searches instead of opening the menu.
    QTest::mouseClick(panel->form()->btSearch, Qt::LeftButton);
    QCOMPARE(m_window->calls("playText"),
             (QList<QVariantList>{{"Jazz", "g:", true}, {"Jazz", "g:", true}, {"Jazz", "g:", true}}));

    // A fresh panel searches with no kind.
    auto fresh = makePanel();
    QVERIFY(fresh);
    m_window->clear();
    // The first panel is still alive with kind "g:", so an empty kind here shows that the kind
    // belongs to a panel and is not shared.
    fresh->form()->teSearch->lineEdit()->setText(QStringLiteral("Jazz"));
    QTest::keyClick(fresh->form()->teSearch->lineEdit(), Qt::Key_Return);
    QCOMPARE(m_window->calls("playText"), (QList<QVariantList>{{"Jazz", "", true}}));
}

void TestMenuButtons::emptyBoxKeepsTheKind()
{
    auto panel = makePanel();
    QVERIFY(panel);
    QLineEdit *edit = panel->form()->teSearch->lineEdit();
    // The box needs text while "By Genre" is picked, because with an empty box the pick would not
    // change the kind.
    edit->setText(QStringLiteral("Jazz"));
    pick(*panel, {"By Genre"});
    edit->clear();
    m_window->clear();
    // With text in the box, By Country would set "c:" and By Name the empty kind. With none, all
    // three picks leave "g:" in place and search nothing.
    for (const char *kind : {"By Country", "By Name", "Open as URL"})
        pick(*panel, {QLatin1String(kind)});
    QCOMPARE(m_window->count("playText"), 0);
    QCOMPARE(panel->menuButtons().currentKind(), QStringLiteral("g:"));

    // Return with an empty box still goes to the window (which does nothing).
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_window->calls("playText"), (QList<QVariantList>{{"", "g:", true}}));
    edit->setText(QStringLiteral("Blues"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_window->calls("playText").last(), (QVariantList{"Blues", "g:", true}));
}

void TestMenuButtons::listEntriesSearchAtOnce_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QVariantList>("args");
    QTest::newRow("country") << QStringList{"Search Menu", "Countries", "United Kingdom"} << "searchByCountry"
                             << QVariantList{"United Kingdom", false};
    // Qt menus read a single "&" as a shortcut mark, so a name holding one needs special care in
    // an entry's text. These rows check that the search still gets the plain name.
    QTest::newRow("country with &") << QStringList{"Search Menu", "Countries", "Trinidad & Tobago"}
                                    << "searchByCountry" << QVariantList{"Trinidad & Tobago", false};
    QTest::newRow("genre") << QStringList{"Search Menu", "Genres", "Jazz"} << "searchByGenre"
                           << QVariantList{"Jazz", false};
    QTest::newRow("genre with &") << QStringList{"Search Menu", "Genres", "Drum & Bass"} << "searchByGenre"
                                  << QVariantList{"Drum & Bass", false};
    // A network runs a query whose only field is the network.
    QTest::newRow("network") << QStringList{"Search Menu", "Networks", "ARD"} << "searchStations"
                             << QVariantList{"", "", "", "", "ARD", false};
}

void TestMenuButtons::listEntriesSearchAtOnce()
{
    QFETCH(QStringList, path);
    QFETCH(QString, call);
    QFETCH(QVariantList, args);
    auto panel = makePanel();
    QVERIFY(panel);
    // The box's text and kind play no part in a list search.
    panel->form()->teSearch->lineEdit()->setText(QStringLiteral("ignored"));
    // The steps of pick() are repeated here so that a missed path fails the test with its name,
    // instead of only being logged.
    QT_EXT::ScopedMenuPicks picks;
    picks.pick(path);
    QToolButton *button = panel->form()->btSearch;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, arrowOf(button));
    QVERIFY2(picks.missed().isEmpty(), qPrintable(path.join('/')));
    // Exactly one call is allowed, so a playText with the box's "ignored" beside the list search
    // would fail.
    QCOMPARE(searchCalls(), QStringList{call});
    QCOMPARE(m_window->calls(call).first(), args);
    // The query itself is checked along with the recorded arguments, so a leftover country, genre,
    // tag or numeric filter would show.
    if (call == QLatin1String("searchStations")) {
        const SearchQuery &query = m_window->queries.first();
        QVERIFY(query.country.isEmpty() && query.genre.isEmpty() && query.tags.isEmpty());
        QCOMPARE(query.streamType + query.bitrate + query.metadata, 0);
    }
}

void TestMenuButtons::listsUnderALanguageFile()
{
    const QString file = writeFixtureFile(m_dir, "Deutsch.lng",
                                          "Search Menu|Suchmen\xC3\xBC\r\n"
                                          "Countries|L\xC3\xA4nder\r\n"
                                          "Genres|Musikrichtungen\r\n"
                                          "\r\n"
                                          "; Countries\r\n"
                                          "United Kingdom|Vereinigtes K\xC3\xB6nigreich\r\n"
                                          "\r\n"
                                          "; Genres\r\n"
                                          "Classical|Klassik\r\n"
                                          "\r\n");
    CLangManager::instance().load(file);
    QVERIFY(CLangManager::instance().lastError().isEmpty());
    AppTranslator translator;
    // Installed before the panel is made, so that texts translated while the menu is built already
    // come out in German. If a check below ends the test early, the translator's destructor takes
    // it out of the application.
    QCoreApplication::installTranslator(&translator);
    {
        // The genre list is read again in the language's words.
        LumetraAPI client;
        // Written after the language is loaded and before the menu first opens, which is when the
        // lists are read.
        client.saveGenresCache(QString::fromUtf8(
            FakeStationService::namesXml(QStringLiteral("Genre"), {"Jazz", "Classical"})));
    }
    auto panel = makePanel();
    QVERIFY(panel);

    const QString kingdom = QStringLiteral("Vereinigtes K\u00f6nigreich");
    const QT_EXT::MenuRequest shown = pick(*panel, {QStringLiteral("Suchmen\u00fc"), QStringLiteral("L\u00e4nder"), kingdom});
    const QT_EXT::MenuEntry *countries =
        QT_EXT::findMenuEntry(shown.entries, {QStringLiteral("Suchmen\u00fc"), QStringLiteral("L\u00e4nder")});
    QVERIFY(countries);
    QVERIFY(TestSupport::menuTexts(countries->children).contains(kingdom));
    // The search names the country as the directory does.
    QCOMPARE(m_window->calls("searchByCountry"), (QList<QVariantList>{{"United Kingdom", false}}));

    // The same panel is used again without clearing the record; calls() returns only the calls of
    // the name asked for, so the country search does not get in the way.
    pick(*panel, {QStringLiteral("Suchmen\u00fc"), QStringLiteral("Musikrichtungen"), QStringLiteral("Klassik")});
    QCOMPARE(m_window->calls("searchByGenre"), (QList<QVariantList>{{"Classical", false}}));
    QCoreApplication::removeTranslator(&translator);
}

void TestMenuButtons::clearHistoryOnlyClears()
{
    auto panel = makePanel();
    QVERIFY(panel);
    panel->form()->teSearch->lineEdit()->setText(QStringLiteral("Jazz"));
    panel->menuButtons().slot_clearSearchHistory();
    // The unfiltered names can be compared because the menu is never opened here and makePanel()
    // has emptied the record. The text in the box would give a playText if clearing also searched.
    QCOMPARE(m_window->names(), QStringList{"clearSearchHistory"});
    // With an empty box as well.
    panel->form()->teSearch->lineEdit()->clear();
    panel->menuButtons().slot_clearSearchHistory();
    QCOMPARE(m_window->names(), QStringList({"clearSearchHistory", "clearSearchHistory"}));
}

void TestMenuButtons::listsStayEmptyWithoutTheServiceLists()
{
    // No cache files: the lists would have to be downloaded, which the menu
    // does not wait for.
    QDir(m_settings->settings().GetCacheFolder()).removeRecursively();
    auto panel = makePanel();
    QVERIFY(panel);
    const QT_EXT::MenuRequest shown = pick(*panel, {});
    const QT_EXT::MenuEntry *lists = QT_EXT::findMenuEntry(shown.entries, {"Search Menu"});
    QVERIFY(lists);
    QCOMPARE(lists->children.at(1).children.size(), 0);
    QCOMPARE(lists->children.at(2).children.size(), 0);
    // The four countries remain because they were loaded from the countries file into the
    // settings, not from the cache folder.
    QCOMPARE(lists->children.at(0).children.size(), 4);
    // The menu itself has no actions either, so there is no placeholder entry that a user could
    // pick.
    QCOMPARE(panel->menuButtons().listMenu(MenuButtons::GenreList)->actions().size(), 0);
}

// Provides a main() with a QApplication, which widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMenuButtons)
#include "tst_menubuttons.moc"
