// The favourites as the real window keeps them: the playing loopback station
// added with Ctrl+F is in the favourites database, and after a restart of
// the window on the same data folder Configure -> Favorites -> its letter
// plays it again. Adding and removing every kind of station (database row,
// favourites store, station index, menu entry, message), the letter menus,
// the recent stations by day, the numbered pop-ups and the "Group by" menus.
// A favourite added or removed reaches every open list at once: the star on
// the Featured page, the rows of the favourites' List View and Grid View.
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "dialogs/stationproperties.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "fakeicyserver.h"
#include "fakestationservice.h"
#include "htmlviews/treestationview.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "panels/treefavorites.h"
#include "panels/treefavoritesframe.h"
#include "panels/treefavoritesview.h"
#include "panels/treefeaturedframe.h"
#include "panels/treefeaturedview.h"
#include "presets/favoritestations.h"
#include "presets/recentstationlist.h"
#include "panels/stationsmodel.h"
#include "requirements.h"
#include "presets/stationfavoritesdatabase.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "featuredpage.h"
#include "presets/favoritesindex.h"
#include "webserviceconfig.h"
#include "widgets/favoritestabwidget.h"
#include "windowplaytesthelpers.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QWebElement>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using TestSupport::FakeStationService;
using namespace WindowPlayTest;
using TestSupport::StationListFixture::loadAndWait;
using TestSupport::StationListFixture::sel;

namespace {

// Menu texts are compared without their "&" mnemonic marks and without separators, so a changed
// shortcut letter does not break a test.
QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    // A null menu gives an empty list, the same as a menu without entries. addAndRemove() uses
    // this: when nothing was stored there may be no "N" sub-menu at all, and the comparison with
    // QStringList() still holds.
    if (!menu)
        return texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().remove(QLatin1Char('&'));
    }
    return texts;
}

// Finds a sub-menu by its title, ignoring "&". Plain entries with the same text are passed over
// because they carry no menu; the first match wins, and null means there is none.
QMenu *subMenu(const QMenu *menu, const QString &title)
{
    if (!menu)
        return nullptr;
    for (const QAction *action : menu->actions()) {
        if (action->menu() && action->text().remove(QLatin1Char('&')) == title)
            return action->menu();
    }
    return nullptr;
}

// Searches all the boxes recorded so far, not just the last one, for a part of their text. Boxes
// raised earlier count too, unless the test cleared them first.
bool boxSaid(const QT_EXT::ScopedMessageBoxAnswers &boxes, const QString &text)
{
    for (const QT_EXT::MessageBoxRequest &request : boxes.requests()) {
        if (request.text.contains(text))
            return true;
    }
    return false;
}

// The star of the station's row on an HTML station page.
bool starShown(TreeStationView *view, const QString &id)
{
    const QWebElement mark = view->documentElement().findFirst(sel("idFavoritesImage", id));
    return !mark.isNull() && !mark.findFirst(QStringLiteral("img.clsFavImage")).isNull();
}

// A tree that has no model yet counts as not listing the station, so the helper may be called
// before the list was ever filled.
bool listed(TreeFavorites *tree, const QString &id)
{
    return tree->stationsModel() && tree->stationsModel()->indexOfStation(id).isValid();
}

// Empties the station state that lives as long as the process: the favourites store, what
// forgetFavoriteStation() keeps for each id, and the recent stations. Without it a test would
// start with the stations of the one before.
void forgetStations()
{
    // The ids come from the store itself, so this loop has to run before the store is cleared.
    // keys() returns a list of its own, which stays valid whatever the calls in the loop change.
    for (const QString &id : Vantrelo::favoriteStations()->stations().keys())
        forgetFavoriteStation(id);
    Vantrelo::favoriteStations()->stations().clear();
    g_recentStations.list().clear();
}

} // namespace

// The tests share one loopback server and one piece of audio, while settings and station state are
// new for each test or data row. Each test builds its own window, after its settings are in place,
// and a "restart" is a second window on the same settings fixture.
class TestVantreloFavorites : public QObject
{
    Q_OBJECT

private:
    QByteArray m_audio;
    // Runs for the whole test case, so its connection counts add up from test to test; a test has
    // to compare with a count it took itself.
    FakeIcyServer m_icy;
    // Made in init() and released in cleanup(). The windows are local to the test functions, so
    // they are gone before the fixture is.
    std::unique_ptr<SettingsFixture> m_settings;

private slots:
    // Runs once, before the first test. An empty result of prepareWindowPlaying() means there is
    // no audio to serve, and no test here is worth starting without the station at "/live".
    void initTestCase()
    {
        m_audio = prepareWindowPlaying();
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        m_icy.stream("/live", threeTitleStation(m_audio, 128000));
    }

    // QtTest calls this before each test function and before each data row, so the rows of
    // addAndRemove() do not see each other's favourites.
    void init()
    {
        forgetStations();
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        // Playing a station must not set off cover downloads, which would reach beyond the
        // loopback servers.
        m_settings->settings().SetDownloadCoverArt(false);
    }

    // Runs after a failed test as well, where a QVERIFY left the function half-way, so favourites
    // added up to that point do not leak into the next test. The stations are forgotten while the
    // settings fixture still exists.
    void cleanup()
    {
        forgetStations();
        m_settings.reset();
    }

    // The user's path: play an address, Ctrl+F, Yes; a new window on the
    // same data folder finds the station under its letter and plays it.
    void addedFavouritePlaysFromTheMenuAfterARestart()
    {
        const QString url = m_icy.url("/live");
        QString id;
        {
            // Declared before the window and therefore destroyed after it: a message box raised
            // while the window is torn down would still find an answer instead of blocking the
            // run.
            QT_EXT::ScopedMessageBoxAnswers boxes;
            boxes.answer(QT_EXT::MsgYes);
            ProgramWindow window;
            window.resize(1000, 700);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(typeIntoStatusLine(window, url));
            // The stream pointer is tested first in the condition, since there is no current
            // stream until the typed address has been taken up.
            QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                         && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                     15000);
            QAction *add = window.findChild<QAction *>(QStringLiteral("actionAdd_Favorite"));
            QVERIFY(add);
            // The action may become available a little after playback starts, and the shortcut of
            // a disabled action does nothing, so the key has to wait for it.
            QTRY_VERIFY(add->isEnabled());
            QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
            // Checked without waiting: the key press is delivered synchronously, so the question
            // has been asked and answered by the time keyClick() returns.
            QCOMPARE(boxes.count(), 1);
            QVERIFY2(boxes.last().text.startsWith(QStringLiteral("Add to your favorites?")), qPrintable(boxes.last().text));
            // Also guards the next line: QCOMPARE leaves the function on a mismatch, so first() is
            // not called on an empty store.
            QCOMPARE(Vantrelo::favoriteStations()->stations().size(), 1);
            const QSharedPointer<Preset> added = Vantrelo::favoriteStations()->stations().first();
            // The typed address came without an id known to the test. The id is kept outside this
            // block because it is what identifies the station after the restart.
            id = added->stationId();
            QVERIFY(!id.isEmpty());
            QCOMPARE(added->stationName(), QStringLiteral("Loopback FM"));
            QVERIFY(StationFavoritesDatabase::instance()->stationExists(id));
            // The program-wide index now holds the station, as a favourite,
            // for every list that shows it.
            const PresetPtr indexed = findFavoriteStation(id);
            QVERIFY(indexed);
            QCOMPARE(indexed->stationName(), QStringLiteral("Loopback FM"));
            QVERIFY(indexed->isFavorite());
            // A favourite now: nothing more to add.
            QVERIFY(!add->isEnabled());
            QVERIFY(window.stopStream(window.currentStream(), true, false));
        }
        // The next start of the program: a new store read from the database.
        forgetStations();
        // The first window has been destroyed and the stations in memory forgotten, so what the
        // second window knows can come only from what was saved.
        m_settings->restart();
        // The first window has already connected to this address. The count taken here lets the
        // test require exactly one further connection: the menu entry plays the station once,
        // without a second attempt.
        const int before = m_icy.connections("/live");
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Selecting the favourites comes before the look-up and the menu, both of which need the
        // store filled again.
        window.slot_selectFavs();
        QVERIFY(window.findFavorite(id));
        // "Loopback FM" is filed under its first letter, so the path goes through the sub-menu
        // "L".
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Configure"), QStringLiteral("Favorites"), QStringLiteral("L"),
                                         QStringLiteral("Loopback FM")}));
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                     && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        QCOMPARE(m_icy.connections("/live"), before + 1);
        QCOMPARE(window.currentStream()->currentUrl(), url);
        // The title arrives with the stream's metadata, which can be later than the start of
        // playback, hence a wait of its own.
        QTRY_VERIFY_WITH_TIMEOUT(window.shownTitle().contains(QStringLiteral("Alpha")), 10000);
        QVERIFY(window.stopStream(window.currentStream(), true, false));
    }

    // A favourite's Station Properties: the user types a folder and presses
    // OK once the genre list has come from the station service; every other
    // field, each with a value the boxes do not list (a genre and a state
    // of none of their entries, no country, a long comment), is stored as it
    // was, and the next start reads it back.
    void propertiesKeepEveryUnchangedFieldAfterARestart()
    {
        // The web service configuration is one object for the whole process, and the window is
        // about to be given the fake service's address. The guard copies the old configuration and
        // its destructor puts it back, also when a failed check returns early.
        struct ConfigGuard
        {
            BASS::WebServiceConfig saved = BASS::WebServiceConfig::global();
            ~ConfigGuard() { BASS::WebServiceConfig::global() = saved; }
        } config;
        FakeStationService service;
        QVERIFY(service.listen());
        // Set before any window is built, so that the window starts with the fake service and does
        // not ask another one.
        m_settings->settings().SetStationServiceUrl(service.baseUrl());
        m_settings->settings().SetFavsView(0);
        // The reply lists Jazz before Ambient on purpose of the check below: once Ambient stands
        // before Jazz in the box, the list has not only arrived but has been sorted too.
        service.answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("Distinct Genre"),
                       FakeStationService::xmlReply(FakeStationService::namesXml(
                           QStringLiteral("Genre"), {QStringLiteral("Jazz"), QStringLiteral("Ambient")})));

        // Twenty times 18 characters less the trailing blank gives 359 characters. Without a blank
        // at the end, the comparison after the restart does not depend on whether some step trims
        // the text.
        const QString comment = QStringLiteral("Late night mixes, ").repeated(20).trimmed();
        // The address is only data to be stored and read back; this test never plays the station.
        Preset favorite = stationFor(QStringLiteral("FAV9"), QStringLiteral("Dance Harbour"),
                                     QStringLiteral("http://127.0.0.1:9/dance"));
        favorite.currentStream()->setStreamType(1);
        favorite.setGenre(QStringLiteral("Dance/Electronic"));
        favorite.setCountry(QString());
        favorite.setCountryState(QStringLiteral("Nowhere State"));
        favorite.setTags(QStringLiteral("house, techno"));
        favorite.setWebsite(QStringLiteral("http://dance.example"));
        favorite.setComment(comment);
        favorite.setVolume(40);
        // Written straight to the database before the window exists, so the window meets it as a
        // favourite saved earlier.
        QVERIFY(StationFavoritesDatabase::instance()->saveStation(favorite, 1));

        {
            QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
            ProgramWindow window;
            window.resize(1000, 700);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.slot_selectFavs();
            QVERIFY(window.showPanel(BrowserCategory::Favorites, false) >= 0);
            TreeFavoritesFrame *page = window.favoritesPanel();
            QVERIFY(page);
            auto *tree = qobject_cast<TreeFavorites *>(page->listTree());
            QVERIFY(tree);
            // The row has to be laid out before its position can be asked for: the click and the
            // menu event below are aimed at the rectangle visualRect() returns.
            QTRY_VERIFY(tree->isVisible() && listed(tree, QStringLiteral("FAV9")));

            // The dialog runs its own loop: a timer edits it once the genres
            // have arrived (sorted, so the list is complete) and presses OK.
            QString shownGenre;
            // Set once OK was clicked. It tells the timer's later ticks that the editing is done,
            // and tells the test whether the dialog was ever ready to be edited.
            bool pressed = false;
            int waits = 0;
            QTimer editor;
            editor.setInterval(20);
            // Each tick does one of four things: nothing while no dialog is up, count a wait while
            // the genres are missing, edit and press OK once they are there, or reject a dialog
            // that stayed open after OK. Both rejections exist so that a failure ends the dialog's
            // loop instead of hanging the test.
            connect(&editor, &QTimer::timeout, this, [&] {
                auto *dialog = qobject_cast<StationProperties *>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible())
                    return;
                if (pressed) {
                    // OK kept it open: what it said is in the boxes.
                    editor.stop();
                    dialog->reject();
                    return;
                }
                auto *genres = dialog->findChild<QComboBox *>(QStringLiteral("cbGenres"));
                auto *folders = dialog->findChild<QComboBox *>(QStringLiteral("cbFolders"));
                auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
                // findText() gives -1 for a missing entry, and the same value stands in for a
                // missing box, so one comparison below covers both cases.
                const int ambient = genres ? genres->findText(QStringLiteral("Ambient")) : -1;
                const int jazz = genres ? genres->findText(QStringLiteral("Jazz")) : -1;
                // With Ambient at 0 and Jazz at 1 the editing goes ahead. In the order the service
                // sent, Jazz 0 and Ambient 1, it waits; with Jazz missing it waits too, because -1
                // is less than Ambient's index.
                if (!folders || !buttons || ambient < 0 || jazz < ambient) {
                    // The list never came: the dialog ends, the test says so.
                    if (++waits > 500) {
                        editor.stop();
                        dialog->reject();
                    }
                    return;
                }
                // Read before OK is pressed: the favourite's genre is not among the service's
                // entries, and the box must show it all the same, or OK would store another one.
                shownGenre = genres->currentText();
                // Typed as free text, since "Night" need not be an entry of the folder list.
                folders->setEditText(QStringLiteral("Night"));
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                pressed = true;
            });
            // Has to run before the menu is opened. Once the dialog's own loop has started inside
            // the menu command, nothing further down in this function executes until it ends.
            editor.start();
            const QPoint onRow = tree->visualRect(tree->stationsModel()->indexOfStation(QStringLiteral("FAV9"))).center();
            // The row is clicked first, so it is the selected one when the menu command acts.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
            QT_EXT::ScopedMenuPicks picks;
            // The pick is registered before the event is sent, because the menu is shown and
            // answered while sendEvent() is still running.
            picks.pick({QStringLiteral("Edit station...")});
            // The event carries both positions: the one in the viewport finds the row, the global
            // one places the menu.
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onRow, tree->viewport()->mapToGlobal(onRow));
            QApplication::sendEvent(tree->viewport(), &menuEvent);
            // A pick that matched no entry would be reported here, so a renamed or absent menu
            // entry fails at this point and not later with a less clear message.
            QVERIFY(picks.missed().isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 15000);
            editor.stop();
            QVERIFY2(pressed, "the genres never reached the dialog");
            // No box at all means OK accepted the fields as they were, the unlisted genre and
            // state included.
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(shownGenre, QStringLiteral("Dance/Electronic"));
            // The favourite in memory is checked here; the copy in the database is checked after
            // the restart below.
            QCOMPARE(window.findFavorite(QStringLiteral("FAV9"))->genre(), QStringLiteral("Dance/Electronic"));
        }

        // Without this the second window could find the edited station still in memory, and the
        // checks below would say nothing about what was saved.
        forgetStations();
        m_settings->restart();
        ProgramWindow window;
        window.slot_selectFavs();
        const QSharedPointer<Preset> stored = window.findFavorite(QStringLiteral("FAV9"));
        QVERIFY(stored);
        // The folder is the one field that was edited; the checks that follow compare against the
        // values given to the station at the start.
        QCOMPARE(stored->folder(), QStringLiteral("Night"));
        QCOMPARE(stored->stationName(), QStringLiteral("Dance Harbour"));
        QCOMPARE(stored->genre(), QStringLiteral("Dance/Electronic"));
        // A null and an empty QString compare equal, so the country may come back as either.
        QCOMPARE(stored->country(), QString());
        QCOMPARE(stored->countryState(), QStringLiteral("Nowhere State"));
        QCOMPARE(stored->tags(), QStringLiteral("house, techno"));
        QCOMPARE(stored->website(), QStringLiteral("http://dance.example"));
        QCOMPARE(stored->comment(), comment);
        QCOMPARE(stored->volume(), 40);
        QCOMPARE(stored->currentUrl(), QStringLiteral("http://127.0.0.1:9/dance"));
    }

    // The station menu of an HTML station list (the Featured Stations
    // page) adds and removes.
    void stationListMenuAddsAndRemoves()
    {
        TestSupport::FakeStationService service;
        QVERIFY(service.listen());
        m_settings->settings().SetStationServiceUrl(service.baseUrl());
        FeaturedPage::answer(service, {PresetPtr::create(stationFor(QStringLiteral("HTML1"), QStringLiteral("Harbour Radio"),
                                                                    QStringLiteral("http://127.0.0.1:9/harbour")))});
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TreeStationView *view = FeaturedPage::open(window, 1);
        QVERIFY(view);
        QT_EXT::ScopedMenuPicks picks;
        // Registered first, since showStationMenu() runs the menu and carries out the picked
        // command before it returns.
        picks.pick({QStringLiteral("Add to Favorites")});
        view->showStationMenu(*view->findStation(QStringLiteral("HTML1")));
        QVERIFY(picks.missed().isEmpty());
        QVERIFY(window.findFavorite(QStringLiteral("HTML1")));
        QVERIFY(StationFavoritesDatabase::instance()->stationExists(QStringLiteral("HTML1")));
        // Adding from this menu asks nothing. The later count of one therefore belongs to the
        // question about the removal.
        QCOMPARE(boxes.count(), 0);

        // The same menu now offers the opposite command, because the row's station has become a
        // favourite.
        picks.pick({QStringLiteral("Remove from favorites")});
        // The station is looked up again and not kept from before, as adding it may have changed
        // what the view holds.
        view->showStationMenu(*view->findStation(QStringLiteral("HTML1")));
        QVERIFY(picks.missed().isEmpty());
        QCOMPARE(boxes.count(), 1);
        QVERIFY(!window.findFavorite(QStringLiteral("HTML1")));
        QVERIFY(!StationFavoritesDatabase::instance()->stationExists(QStringLiteral("HTML1")));
    }

    // The first two rows take the two ways a user has to trigger the same action; the third
    // repeats the button with a database that refuses the save. QtTest runs the test below once
    // for each row, with init() and cleanup() around it.
    void favouriteReachesEveryListAtOnce_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("refused");
        QTest::newRow("Add favorite button") << false << false;
        QTest::newRow("Ctrl+F") << true << false;
        QTest::newRow("database refuses") << false << true;
    }

    // The playing Featured station added from the window's controls: its
    // star on the open Featured page and its rows in the favourites' List
    // View and Grid View are there when the add returns, before any reload;
    // removed from the List View's own menu, all three go.
    void favouriteReachesEveryListAtOnce()
    {
        QFETCH(bool, withKey);
        QFETCH(bool, refused);
        // The window takes the service's address into the program-wide
        // configuration; the next test gets the one it had.
        struct ConfigGuard
        {
            BASS::WebServiceConfig saved = BASS::WebServiceConfig::global();
            ~ConfigGuard() { BASS::WebServiceConfig::global() = saved; }
        } config;
        FakeStationService service;
        QVERIFY(service.listen());
        m_settings->settings().SetStationServiceUrl(service.baseUrl());
        // -1 stands for "None" in the "Group by" menu, as groupByMenus() shows, so the list is not
        // grouped.
        m_settings->settings().SetGroupColumn(-1);
        m_settings->settings().SetFavsView(0);
        QList<FakeStationService::Station> random;
        // F01 is the one station with an address that really plays. The other 19 fill the page;
        // their numbers are padded to two digits, so 2 gives "F02" and "Zulu 02".
        random << FakeStationService::station(QStringLiteral("F01"), QStringLiteral("Alpha One"), m_icy.url("/live"));
        for (int i = 2; i <= 20; ++i)
            random << FakeStationService::station(QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0')),
                                     QStringLiteral("Zulu %1").arg(i, 2, 10, QLatin1Char('0')),
                                     QStringLiteral("http://127.0.0.1:9/F%1").arg(i));
        // The Featured page's query is recognised by its random ordering, NEWID(), so other
        // queries to the service do not receive these stations.
        service.answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("NEWID()"),
                       FakeStationService::stationsReply(random));

        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
        ProgramWindow window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        QVERIFY(window.treeTabsFrame());

        // Both pages of the favourites are filled (empty), then the Featured
        // page is the one on screen.
        QVERIFY(window.showPanel(BrowserCategory::Favorites, false) >= 0);
        TreeFavoritesFrame *page = window.favoritesPanel();
        QVERIFY(page);
        auto *tree = qobject_cast<TreeFavorites *>(page->listTree());
        auto *grid = qobject_cast<TreeFavoritesView *>(page->gridView());
        QVERIFY(tree && grid);
        QTabBar *tabs = page->tabWidget()->tabBar();
        // The grid is an HTML page that loads on its own time. Waiting here means the later checks
        // look at a finished page, which has to change through the add itself and not through a
        // first load.
        QVERIFY(loadAndWait(*grid, [&] {
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
        }));
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
        QCOMPARE(page->tabWidget()->currentIndex(), 0);
        QVERIFY(tree->stationsModel());
        // The starting point for the count of one further down: the row found there can only be
        // the station just added.
        QCOMPARE(tree->stationsModel()->stationCount(), 0);

        QVERIFY(window.showPanel(BrowserCategory::Featured, false) >= 0);
        auto *featuredPage = qobject_cast<TreeFeaturedFrame *>(window.categoryPanel(BrowserCategory::Featured));
        QVERIFY(featuredPage);
        TreeFeaturedView *featured = featuredPage->featuredView();
        // Two waits, since the view can know its stations before the page's text shows them. The
        // star is looked for in the document, so the document must be complete.
        QTRY_COMPARE_WITH_TIMEOUT(featured->shownStations().size(), 20, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(featured->documentElement().toPlainText().contains(QStringLiteral("Alpha One")),
                                 10000);
        // Checked before the add, otherwise a star that was there from the start would pass for
        // the result of adding.
        QVERIFY(!starShown(featured, QStringLiteral("F01")));

        // The row's play command: the station of the Featured page plays.
        const Preset *row = featured->findStation(QStringLiteral("F01"));
        QVERIFY(row);
        window.connectPreset(*row, true, true);
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                     && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 15000);
        QAction *add = window.findChild<QAction *>(QStringLiteral("actionAdd_Favorite"));
        QVERIFY(add);
        QTRY_VERIFY(add->isEnabled());

        // With its path set to the fixture's root the database refuses the save. Only the add
        // itself runs in that state.
        StationFavoritesDatabase *database = StationFavoritesDatabase::instance();
        if (refused)
            database->setPath(m_settings->root());
        if (withKey) {
            QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
        } else {
            auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
            QVERIFY(toolBar);
            // The button belongs to the same action as Ctrl+F, so both ways must end in the same
            // result. It is null if the action is not on the tool bar.
            auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(add));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // Put back before the checks, so stationExists() asks the normal database and not the one
        // that refuses.
        if (refused)
            database->setPath(QString());
        // A station the station service listed is added without a question.
        QVERIFY(!boxSaid(boxes, QStringLiteral("Add to your favorites?")));

        // A refused save must leave no trace: the store's lists and the star stay as they were,
        // and the action stays enabled so that the user can try again.
        if (refused) {
            // Nothing is marked anywhere, and nothing is listed.
            QVERIFY(boxSaid(boxes, QStringLiteral("The station could not be saved in your favorites.")));
            QVERIFY(!database->stationExists(QStringLiteral("F01")));
            QVERIFY(!starShown(featured, QStringLiteral("F01")));
            QVERIFY(!featured->findStation(QStringLiteral("F01"))->isFavorite());
            QVERIFY(!listed(tree, QStringLiteral("F01")));
            QVERIFY(!grid->findStation(QStringLiteral("F01")));
            QVERIFY(add->isEnabled());
            QVERIFY(window.stopStream(window.currentStream(), true, false));
            return;
        }

        // At once: the star, the List View's row and the Grid View's tile.
        QVERIFY(database->stationExists(QStringLiteral("F01")));
        // These checks do not wait and let no events run in between. A list that was updated by a
        // queued call or a reload would fail here.
        QVERIFY(starShown(featured, QStringLiteral("F01")));
        QVERIFY(listed(tree, QStringLiteral("F01")));
        QCOMPARE(tree->stationsModel()->stationCount(), 1);
        QVERIFY(grid->findStation(QStringLiteral("F01")));
        QVERIFY(grid->documentElement().toPlainText().contains(QStringLiteral("Alpha One")));
        // The playing station is a favourite now, so there is nothing left to add; the action
        // comes back after the removal below.
        QVERIFY(!add->isEnabled());
        // The List View's row is the favourite the window keeps.
        QCOMPARE(tree->stationById(QStringLiteral("F01")), window.findFavorite(QStringLiteral("F01")).data());

        // The List View's own menu on the row: "Remove from favorites", Yes.
        QVERIFY(window.showPanel(BrowserCategory::Favorites, false) >= 0);
        // The Featured page was on screen until now, and the row needs a visible, laid-out tree
        // before its rectangle is of use for the click.
        QTRY_VERIFY(tree->isVisible());
        const QModelIndex index = tree->stationsModel()->indexOfStation(QStringLiteral("F01"));
        const QPoint onRow = tree->visualRect(index).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
        // Boxes recorded during the add are dropped, so the count of one covers the removal alone.
        boxes.clear();
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Remove from favorites")});
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onRow, tree->viewport()->mapToGlobal(onRow));
        QApplication::sendEvent(tree->viewport(), &menuEvent);
        QVERIFY(picks.missed().isEmpty());
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Remove from your favorites?")));

        QVERIFY(!listed(tree, QStringLiteral("F01")));
        // From here the three lists, the window's store and the database are checked again for the
        // opposite result, still without a wait.
        QCOMPARE(tree->stationsModel()->stationCount(), 0);
        QVERIFY(!grid->findStation(QStringLiteral("F01")));
        QVERIFY(!starShown(featured, QStringLiteral("F01")));
        QVERIFY(window.findFavorite(QStringLiteral("F01")).isNull());
        QVERIFY(!database->stationExists(QStringLiteral("F01")));
        // The list repaints over the row that went.
        tree->viewport()->repaint();
        // Lets queued work run after the repaint, so that anything still referring to the removed
        // row would be touched here, inside the test.
        QApplication::processEvents();
        QVERIFY(add->isEnabled());

        QVERIFY(window.stopStream(window.currentStream(), true, false));
    }

    // "message" is the text a box must contain, and an empty one means that no box may appear.
    // "stored" says whether the station must be in all the places afterwards, which is true for a
    // second add as well, because the first one stays.
    void addAndRemove_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("external");
        QTest::addColumn<bool>("twice");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stored");
        // A station without id gets the id of its address.
        QTest::newRow("no id") << QString() << false << false << false << QString() << true;
        QTest::newRow("external") << QStringLiteral("EXT1") << true << false << false << QString() << true;
        QTest::newRow("station service") << QStringLiteral("SVC1") << false << false << false << QString() << true;
        QTest::newRow("external again") << QStringLiteral("EXT1") << true << true << false
                                        << QStringLiteral("currently exists in your favorites") << true;
        // Saved in place, listed once, nothing said.
        QTest::newRow("station service again") << QStringLiteral("SVC1") << false << true << false << QString() << true;
        QTest::newRow("database refuses") << QStringLiteral("EXT1") << true << false << true
                                          << QStringLiteral("The station could not be saved in your favorites.")
                                          << false;
    }

    // Runs one add, or two, against a working or refusing database, then checks that database,
    // store, index and menu agree. The rows that stored something go on to remove it and check the
    // same places again.
    void addAndRemove()
    {
        QFETCH(QString, id);
        QFETCH(bool, external);
        QFETCH(bool, twice);
        QFETCH(bool, broken);
        QFETCH(QString, message);
        QFETCH(bool, stored);

        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
        ProgramWindow window;
        QMenu *menu = window.favoritesMenu();
        QVERIFY(menu);
        Preset station = stationFor(id, QStringLiteral("Nordic Waves"), QStringLiteral("http://127.0.0.1:9/nordic"));
        station.setExternal(external);
        StationFavoritesDatabase *database = StationFavoritesDatabase::instance();
        if (broken)
            database->setPath(m_settings->root());
        // The preset handed to the prompt is kept because its id afterwards is the key for the
        // checks. For the row "no id", stationFor() was given an empty one.
        Preset first = station;
        window.addToFavoritesPrompt(first, false);
        if (twice) {
            // The menu is current now, so the second add patches it.
            emit menu->aboutToShow();
            // A fresh copy of the original station, so the second add starts from the same data as
            // the first and not from what the first call may have changed.
            Preset second = station;
            window.addToFavoritesPrompt(second, false);
        }
        // The normal path has to be back before stationExists() is asked, or the check would
        // question the refusing database.
        if (broken)
            database->setPath(QString());
        const QString key = first.stationId();
        QVERIFY(!key.isEmpty());
        if (message.isEmpty())
            QVERIFY2(boxes.count() == 0, qPrintable(boxes.last().text));
        else
            QVERIFY2(boxSaid(boxes, message), qPrintable(boxes.last().text));

        QCOMPARE(database->stationExists(key), stored);
        QCOMPARE(!window.findFavorite(key).isNull(), stored);
        QCOMPARE(!findFavoriteStation(key).isNull(), stored);
        // One entry even after two adds: the second must not list the station twice.
        QCOMPARE(Vantrelo::favoriteStations()->stations().size(), stored ? 1 : 0);
        // The menu is brought up to date when it is about to show, so the signal is sent by hand
        // before its entries are read.
        emit menu->aboutToShow();
        QCOMPARE(entryTexts(subMenu(menu, QStringLiteral("N"))),
                 stored ? QStringList{QStringLiteral("Nordic Waves")} : QStringList());
        // Nothing was stored, so there is nothing to remove.
        if (!stored)
            return;

        // Removing asks, then takes it out of every place, the index too.
        boxes.clear();
        // A copy, not a reference into the store: the removal takes the stored object away while
        // the prompt is still working with its argument.
        Preset removed = *window.findFavorite(key);
        window.removeFromFavoritesPrompt(removed);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Remove from your favorites?")));
        QVERIFY(!database->stationExists(key));
        QVERIFY(window.findFavorite(key).isNull());
        QVERIFY(findFavoriteStation(key).isNull());
        emit menu->aboutToShow();
        // With the last favourite gone the letter sub-menu goes as well, and a single "Empty"
        // entry takes its place.
        QCOMPARE(entryTexts(menu), QStringList{QStringLiteral("Empty")});
    }

    // The add runs against the normal database and only the removal against the refusing one. The
    // station must then still be in both store and database: dropping it from memory alone would
    // let it come back at the next start.
    void removingWhenTheDatabaseRefusesKeepsTheFavourite()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
        ProgramWindow window;
        Preset station = stationFor(QStringLiteral("SVC2"), QStringLiteral("Keep Me"), QStringLiteral("http://127.0.0.1:9/k"));
        window.addToFavoritesPrompt(station, false);
        QVERIFY(window.findFavorite(QStringLiteral("SVC2")));
        StationFavoritesDatabase *database = StationFavoritesDatabase::instance();
        database->setPath(m_settings->root());
        Preset copy = station;
        window.removeFromFavoritesPrompt(copy);
        // Restored before the checks, so that the last one can find the station that was saved at
        // the beginning.
        database->setPath(QString());
        QVERIFY(boxSaid(boxes, QStringLiteral("The station could not be removed from your favorites.")));
        QVERIFY(window.findFavorite(QStringLiteral("SVC2")));
        QVERIFY(database->stationExists(QStringLiteral("SVC2")));
    }

    // Five names fall into four sub-menus: "- *alpha" and "Apollo" share A, "***" goes under "*",
    // "zebra" under Z and "Bravo" under B.
    void favouritesMenuGroupsByLetter()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        FavoriteStations *favorites = Vantrelo::favoriteStations();
        const QList<QPair<QString, QString>> names = {{QStringLiteral("F1"), QStringLiteral("- *alpha")},
                                                      {QStringLiteral("F2"), QStringLiteral("Apollo")},
                                                      {QStringLiteral("F3"), QStringLiteral("***")},
                                                      {QStringLiteral("F4"), QStringLiteral("zebra")},
                                                      {QStringLiteral("F5"), QStringLiteral("Bravo")}};
        // Added to the store directly, without the prompt, because the menu is built from the
        // store and this test needs neither questions nor the database.
        for (const auto &name : names)
            favorites->add(stationFor(name.first, name.second, QStringLiteral("http://127.0.0.1:9/") + name.first));
        // Leading marks are passed over and the letter is made upper case, so "- *a" gives A. A
        // name of nothing but marks keeps its first one, and an empty name gives a null QChar.
        QCOMPARE(window.groupLetter(QStringLiteral("- *a")), QChar('A'));
        QCOMPARE(window.groupLetter(QStringLiteral("***")), QChar('*'));
        QCOMPARE(window.groupLetter(QString()), QChar());

        QMenu *menu = window.favoritesMenu();
        emit menu->aboutToShow();
        QCOMPARE(entryTexts(menu), (QStringList{QStringLiteral("*"), QStringLiteral("A"), QStringLiteral("B"),
                                                QStringLiteral("Z")}));
        // Confirms that "- *alpha" is filed beside "Apollo" and not under a mark of its own.
        QCOMPARE(entryTexts(subMenu(menu, QStringLiteral("A"))).size(), 2);
        QVERIFY(!menu->defaultAction());

        // All removed from the favourites panel: "Empty" until one is back.
        window.slot_treeFavsRemoveAll();
        // Read without sending aboutToShow: the slot itself must have changed the menu, while the
        // store still holds its stations.
        QCOMPARE(entryTexts(menu), QStringList{QStringLiteral("Empty")});
        favorites->stations().clear();
        // Now the store is empty too, and updating the menu from it must lead to the same single
        // entry.
        emit menu->aboutToShow();
        QCOMPARE(entryTexts(menu), QStringList{QStringLiteral("Empty")});
    }

    void recentStationsByDay()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        const QDateTime now = QDateTime::currentDateTime();
        // All play times are counted back from one "now", so the stations differ by whole days and
        // not by the moment they were added.
        auto recent = [&](const QString &id, const QString &name, int daysAgo) {
            Preset preset = stationFor(id, name, QStringLiteral("http://127.0.0.1:9/") + id);
            preset.setLastPlayed(now.addDays(-daysAgo));
            g_recentStations.add(preset);
        };
        // Day 6 is the last one with a menu, and day 8 lies beyond it: "Eight Radio" must not turn
        // up, neither as an entry of the last day nor under another.
        recent(QStringLiteral("R0"), QStringLiteral("Today Radio"), 0);
        recent(QStringLiteral("R6"), QStringLiteral("Six Radio"), 6);
        recent(QStringLiteral("R8"), QStringLiteral("Eight Radio"), 8);
        QMenu *menu = window.recentMenu();
        QVERIFY(menu);
        // The seven day entries are there before the menu is first shown; aboutToShow fills the
        // sub-menus behind them.
        QCOMPARE(entryTexts(menu), (QStringList{QStringLiteral("Today"), QStringLiteral("Yesterday"),
                                                QStringLiteral("2 days ago"), QStringLiteral("3 days ago"),
                                                QStringLiteral("4 days ago"), QStringLiteral("5 days ago"),
                                                QStringLiteral("6 days ago")}));
        emit menu->aboutToShow();
        QCOMPARE(entryTexts(window.recentDayMenu(0)), QStringList{QStringLiteral("Today Radio")});
        QCOMPARE(entryTexts(window.recentDayMenu(6)), QStringList{QStringLiteral("Six Radio")});
        // The days in between had no plays. Their entries stay in the menu, disabled, so the
        // position of a day does not shift.
        for (int day = 1; day <= 5; ++day)
            QVERIFY(!window.recentDayMenu(day)->isEnabled());
        QVERIFY(window.recentDayMenu(0)->isEnabled());

        // A later play shows at the next showing.
        recent(QStringLiteral("R1"), QStringLiteral("Another Today"), 0);
        // The station was put into the list directly, so the window is told by hand that its menu
        // is out of date.
        window.markRecentMenuStale();
        emit menu->aboutToShow();
        // Both stations carry the same play time, so their order here does not come from the time.
        QCOMPARE(entryTexts(window.recentDayMenu(0)),
                 (QStringList{QStringLiteral("Another Today"), QStringLiteral("Today Radio")}));
    }

    // Twelve stations played 1 to 12 times compete for nine numbered places. The most played come
    // first, so the places go from station 12 down to station 4 (12 - 9 + 1).
    void numberedPopupsStopAtNine()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        for (int i = 1; i <= 12; ++i) {
            Preset preset = stationFor(QStringLiteral("P%1").arg(i), QStringLiteral("Station %1").arg(i),
                                       QStringLiteral("http://127.0.0.1:9/%1").arg(i));
            preset.setPlayed(i);
            Vantrelo::favoriteStations()->add(preset);
        }
        QT_EXT::ScopedMenuPicks picks;
        // No entry is named: the test wants the pop-up's contents and not a command from it.
        picks.pick({});
        window.showFavoriteStationsPopup(QPoint(10, 10));
        QCOMPARE(picks.count(), 1);
        const QList<QT_EXT::MenuEntry> entries = picks.last().entries;
        QCOMPARE(entries.size(), 9);
        // The most played first, numbered from 1.
        QCOMPARE(entries.first().text, QStringLiteral("1. Station 12"));
        QCOMPARE(entries.last().text, QStringLiteral("9. Station 4"));
    }

    void groupByMenus()
    {
        // Set before the window is built, since the check marks are read from a window that starts
        // with this value.
        m_settings->settings().SetGroupColumn(-1);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMenu *favorites = window.groupByFavoritesMenu();
        QMenu *search = window.groupBySearchMenu();
        QVERIFY(favorites && search);
        // Two ways to reach the search menu must give one object, or the check marks of the two
        // could differ.
        QCOMPARE(window.searchGroupByMenu(), search);
        // The favourites can also be grouped by "Played" and "Folder", which the search menu does
        // not offer.
        QCOMPARE(entryTexts(favorites), (QStringList{QStringLiteral("Name"), QStringLiteral("Country"),
                                                     QStringLiteral("Genre"), QStringLiteral("Bitrate"),
                                                     QStringLiteral("Played"), QStringLiteral("Folder"),
                                                     QStringLiteral("None")}));
        QCOMPARE(entryTexts(search), (QStringList{QStringLiteral("Name"), QStringLiteral("Country"),
                                                  QStringLiteral("Genre"), QStringLiteral("Bitrate"),
                                                  QStringLiteral("None")}));
        // Collects all checked entries and not just the first, so a second mark left behind by
        // mistake would show in the comparison.
        auto checked = [](QMenu *menu) {
            QStringList texts;
            for (QAction *action : menu->actions()) {
                if (action->isChecked())
                    texts << action->text().remove(QLatin1Char('&'));
            }
            return texts;
        };
        QCOMPARE(checked(favorites), QStringList{QStringLiteral("None")});
        // "None" is the one action of both menus.
        QCOMPARE(checked(search), (QStringList{QStringLiteral("Country"), QStringLiteral("None")}));
        // The View menu's entry, as the user picks it.
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("View"), QStringLiteral("Group by"), QStringLiteral("Favorites"),
                                         QStringLiteral("Folder")}));
        // "Folder" is stored as column 9. Its mark replaces the one on "None", and the search
        // keeps its own column, 2, because the two settings are separate.
        QCOMPARE(m_settings->settings().GetGroupColumn(), 9);
        QCOMPARE(checked(favorites), QStringList{QStringLiteral("Folder")});
        QCOMPARE(m_settings->settings().GetGroupColumnSearch(), 2);
    }
};

// Supplies main() with the application object the widgets need. The .moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestVantreloFavorites)
#include "tst_vantrelofavorites.moc"
