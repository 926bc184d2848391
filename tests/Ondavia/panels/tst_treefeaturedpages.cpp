// The featured, new stations and recently played pages against the loopback
// station service: what each sends (the SQL decoded by the fake), the order
// the lists start in, "Date Added" chosen again and again, the recent tiles,
// the pages' buttons and their dialogs' results.
#include "fixturefile.h"
#include "environment.h"
#include "fakemainwindow.h"
#include "fakestationservice.h"
#include "settings/userinfo.h"
#include "menurunner.h"
#include "panels/treefeaturedframe.h"
#include "panels/treefeaturedview.h"
#include "core/programobjects.h"
#include "presets/recentstationlist.h"
#include "settingsfixture.h"
#include "spinboxex.h"
#include "stationservice/lumetraapi.h"
#include "webserviceconfig.h"
#include "widgets/comboboxbase.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

using TestSupport::FakeStationService;

namespace {

FakeStationService::Station serviceStation(const QString &id, const QString &name, const QString &dateAdded = {})
{
    FakeStationService::Station s;
    s.id = id;
    s.name = name;
    s.genre = QStringLiteral("Pop");
    s.country = QStringLiteral("France");
    s.dateAdded = dateAdded;
    s.streams << FakeStationService::Stream{id + QStringLiteral("-s"), QStringLiteral("http://127.0.0.1:9/") + id};
    return s;
}

// Makes ids R1, R2 and so on without padding, but pads the number in the name to two digits, so
// that sorting by name gives the numeric order: "Random 02" comes before "Random 10". This holds
// up to a count of 99.
QList<FakeStationService::Station> numbered(int count)
{
    QList<FakeStationService::Station> list;
    for (int i = 1; i <= count; ++i)
        list << serviceStation(QStringLiteral("R%1").arg(i), QStringLiteral("Random %1").arg(i, 2, 10, QLatin1Char('0')));
    return list;
}

// Keeps the order in which the view shows its stations, across all its pages, so comparing the
// result with a literal list checks both content and sorting.
QStringList shownNames(const TreeStationView &view)
{
    QStringList names;
    for (const PresetPtr &p : view.shownStations())
        names << p->stationName();
    return names;
}

// A featured frame whose dialogs answer as the test says.
class FeaturedFrameUnderTest : public TreeFeaturedFrame
{
public:
    using TreeFeaturedFrame::TreeFeaturedFrame;
    // The answer both dialogs return; false stands for a cancelled dialog.
    bool accept = true;
    QString genre;
    QString country;

protected:
    // Fills both texts even when the answer is a refusal. The cancel checks rely on this: a frame
    // that looked at the texts and not at the returned value would pass the new country on and
    // fail the test.
    bool askFeaturedText(QString &g, QString &c) override
    {
        g = genre;
        c = country;
        return accept;
    }
    bool askCountry(QString &c) override
    {
        c = country;
        return accept;
    }
};

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for each data row.
// Every row therefore starts with its own settings and its own service, with hit counts at zero,
// and no test depends on the order in which the others run.
class TestTreeFeaturedPages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    // Copy of the process-wide configuration as it was before the fake service was applied to it;
    // cleanup() writes it back.
    BASS::WebServiceConfig m_savedConfig;

    // Runs the event loop until the view is on page 1 with exactly this many stations, or gives
    // false after ten seconds. It cannot tell a new list from an old one of the same length, so a
    // test that loads twice must use different counts, such as 20 and then 3, or wait for
    // something else.
    bool waitLoaded(TreeStationView &view, int count)
    {
        return QTest::qWaitFor([&] { return view.shownStations().size() == count && view.currentPage() == 1; },
                               10000);
    }

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        m_service = std::make_unique<FakeStationService>();
        // The service has to be listening before its base address is read for the settings below.
        QVERIFY(m_service->listen());
        m_settings->settings().SetStationServiceUrl(m_service->baseUrl());
        // The copy must be taken before applyTo() changes the global configuration, or cleanup()
        // would restore the values of a service that no longer exists.
        m_savedConfig = BASS::WebServiceConfig::global();
        m_service->applyTo(BASS::WebServiceConfig::global());
        m_settings->installDatabaseTemplates(databaseTemplateDir());
    }
    void cleanup()
    {
        m_service.reset();
        m_settings.reset();
        BASS::WebServiceConfig::global() = m_savedConfig;
    }

    // ---- featured ----------------------------------------------------------------

    void featuredRequestsChooseByThePair_data()
    {
        // "value" and "kind" are the pair given to setQuery(). "inSql" lists pieces the decoded
        // SQL must contain, and "literals" lists texts that must each arrive complete as one SQL
        // string literal. An empty "literals" list skips that check.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("inSql");
        QTest::addColumn<QStringList>("literals");
        QTest::newRow("both empty: any, random") << QString() << QString() << QStringList{"TOP 20", "NEWID()"}
                                                 << QStringList{};
        QTest::newRow("c: France as the country")
            << "France" << "c:" << QStringList{"TOP 20", "RadioStations.Country", "NEWID()"} << QStringList{"France"};
        QTest::newRow("genre only: country, genre or tags")
            << "Jazz" << QString() << QStringList{"RadioStations.Country", "RadioStations.Genre", "RadioStations.Tags"}
            << QStringList{"Jazz"};
        // The quote after the x must not end the literal. If it did, the literals found would hold
        // just "x" and the rest would be read as SQL, so the comparison with the whole text would
        // fail.
        QTest::newRow("hostile genre stays one literal")
            << "x' OR 1=1; DROP TABLE RadioStations --" << "g:" << QStringList{"TOP 20"}
            << QStringList{"x' OR 1=1; DROP TABLE RadioStations --"};
        // Quote, percent sign and underscore must come through unchanged. Accepted are exactly
        // Rock'n%_Roll and %Rock'n%_Roll%; a value with its wildcard characters altered or dropped
        // matches neither.
        QTest::newRow("quote and percent")
            << "Rock'n%_Roll" << "t:" << QStringList{"TOP 20"} << QStringList{"Rock'n%_Roll"};
    }
    void featuredRequestsChooseByThePair()
    {
        QFETCH(QString, value);
        QFETCH(QString, kind);
        QFETCH(QStringList, inSql);
        QFETCH(QStringList, literals);
        m_service->answer(FakeStationService::StationPage, FakeStationService::stationsReply(numbered(20)));
        TestSupport::FakeMainWindow window;
        TreeFeaturedView view;
        view.setQuery(value, kind);
        QCOMPARE(view.filterValue(), value);
        QCOMPARE(view.filterKind(), kind);
        // Storing the pair loads nothing: the load that follows is the only
        // request (checked once its list is shown).
        QCOMPARE(m_service->hits(FakeStationService::StationPage), 0);
        view.loadList(true);
        // Waits for the request to arrive, not for its list to be shown, so the SQL can be
        // examined before the view is checked.
        QVERIFY(m_service->waitForHits(FakeStationService::StationPage, 1, 10000));
        const FakeStationService::ServiceRequest request = m_service->lastRequest();
        QVERIFY(request.sqlDecoded);
        for (const QString &part : inSql)
            QVERIFY2(request.sql.contains(part), qPrintable(request.sql));
        for (const QString &literal : literals) {
            bool open = false;
            const QStringList found = request.sqlLiterals(&open);
            QVERIFY(!open);
            // The whole value arrives inside literals of its own, as it stands
            // (a "contains" test may wrap it in % marks).
            bool whole = false;
            // An exact comparison with the two permitted forms; a plain contains() would also
            // accept a literal that has other text joined to the value.
            for (const QString &l : found)
                whole = whole || l == literal || l == QLatin1Char('%') + literal + QLatin1Char('%');
            QVERIFY2(whole, qPrintable(found.join(QLatin1Char('|'))));
        }
        QVERIFY(waitLoaded(view, 20));
        QVERIFY(view.isLoaded());
        QCOMPARE(m_service->hits(FakeStationService::StationPage), 1);
    }

    void featuredUnforcedLoadOfALoadedViewOnlyRedraws()
    {
        m_service->answer(FakeStationService::StationPage, FakeStationService::stationsReply(numbered(20)));
        TestSupport::FakeMainWindow window;
        TreeFeaturedView view;
        view.loadList(false);
        QVERIFY(waitLoaded(view, 20));
        QCOMPARE(m_service->hits(FakeStationService::StationPage), 1);
        // Shown stations are checked at once, without waiting, because an unforced load of a
        // loaded view has nothing to fetch. A request sent here by mistake would turn up in the
        // later hit count, making it 3 where 2 is expected.
        view.loadList(false);
        QCOMPARE(view.shownStations().size(), 20);
        // Forced: asked again, same pair; its list (a shorter one) is shown,
        // and its request is the only one after the first.
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("Jazz"),
                          FakeStationService::stationsReply(numbered(3)));
        // The answer for "Jazz" applies just to SQL containing that word, so the list of three can
        // appear only if the new pair reached the service. Its length differs from the 20 already
        // shown, which keeps waitLoaded() from succeeding on the old list.
        view.setQuery(QStringLiteral("Jazz"), QStringLiteral("g:"));
        view.loadList(true);
        QVERIFY(waitLoaded(view, 3));
        QCOMPARE(m_service->hits(FakeStationService::StationPage), 2);
        QVERIFY(m_service->lastRequest().sqlLiterals().join(QLatin1Char('|')).contains(QStringLiteral("Jazz")));
    }

    void popularKeepsTheServiceOrderAfterASort()
    {
        // Names in neither ascending nor descending order: sorting would give Alpha, Mike, Zulu or
        // Zulu, Mike, Alpha. A sort by name in either direction would thus show up in the
        // comparisons below.
        const QList<FakeStationService::Station> top = {serviceStation("P1", "Zulu"), serviceStation("P2", "Alpha"),
                                                        serviceStation("P3", "Mike")};
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("Top(50)"),
                          FakeStationService::stationsReply(top));
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenSqlContains("NEWID()"),
                          FakeStationService::stationsReply(numbered(3)));
        // The two answers above are told apart by the SQL: the popular list asks with Top(50), the
        // random one with NEWID(). One view can therefore receive both lists in turn.
        TestSupport::FakeMainWindow window;
        TreeFeaturedView view;
        QVERIFY(view.loadTopStations(true) != 0);
        QVERIFY(waitLoaded(view, 3));
        QCOMPARE(shownNames(view), (QStringList{"Zulu", "Alpha", "Mike"}));
        // A sort chosen now does not reorder them.
        view.showSortMenu(QString::number(TreeStationView::SortName));
        QCOMPARE(shownNames(view), (QStringList{"Zulu", "Alpha", "Mike"}));
        // The next random list is sorted again.
        view.loadList(true);
        // Waits for the first name and not with waitLoaded(), since both lists have three stations
        // and the popular one still on show would satisfy that wait immediately. "Random 01" in
        // front also fits the sort by name chosen earlier.
        QVERIFY(QTest::qWaitFor([&] { return shownNames(view).value(0) == QLatin1String("Random 01"); }, 10000));
        QVERIFY(!view.keepOrder());
    }

    void featuredSortStartsAsStoredForTheView()
    {
        // Must be stored before the view is constructed, as the view is expected to have the
        // column and order from the start. The key is the view's object name, which is why that
        // name is checked too.
        m_settings->settings().SetStationSortInfo(QStringLiteral("TreeFeaturedView"), TreeStationView::SortCountry, 2);
        TreeFeaturedView view;
        QCOMPARE(view.objectName(), QStringLiteral("TreeFeaturedView"));
        QCOMPARE(view.sortColumn(), int(TreeStationView::SortCountry));
        QCOMPARE(view.sortOrder(), 2);
    }

    // ---- new stations ----------------------------------------------------------------

    void newStationsAskForTheDaysAndStartNewestFirst()
    {
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenHasField("new_stations"),
                          FakeStationService::stationsReply({serviceStation("N1", "Old", "2026-12-10"),
                                                             serviceStation("N2", "Newest", "2026-12-16"),
                                                             serviceStation("N3", "Middle", "2026-12-13")}));
        TestSupport::FakeMainWindow window;
        TreeNewStationsView view;
        // Two per page splits the three stations into Newest and Middle on page 1 and Old alone on
        // page 2. The page titles checked below follow from that: page 1 runs from the 16th to the
        // 13th, and page 2 names the 10th twice because its first and last entry are the same.
        view.setItemsPerPage(2, false);
        view.loadNewStations(3);
        QVERIFY(m_service->waitForHits(FakeStationService::StationPage, 1, 10000));
        QCOMPARE(m_service->lastRequest().field("new_stations"), QStringLiteral("3"));
        // The view counts as loaded once its request has gone out, so this is checked before
        // waiting for the list. A request that could not be sent leaves it not loaded, as
        // requestNotSentLeavesTheViewEmptyAndNotLoaded() checks.
        QVERIFY(view.isLoaded());
        QVERIFY(waitLoaded(view, 3));
        QCOMPARE(shownNames(view), (QStringList{"Newest", "Middle", "Old"}));
        // Page links are titled by the dates added of their first and last
        // entries.
        QString first;
        QString second;
        view.pageTitle(1, first);
        view.pageTitle(2, second);
        QCOMPARE(first, QStringLiteral("16-Dec-2026 - 13-Dec-2026"));
        QCOMPARE(second, QStringLiteral("10-Dec-2026 - 10-Dec-2026"));
        // The extra column shows the date.
        QTRY_VERIFY_WITH_TIMEOUT(view.documentElement().toPlainText().contains(QStringLiteral("16-Dec-2026")), 5000);
        QVERIFY(view.documentElement().toPlainText().contains(view.dateColumnTitle()));
    }

    void countryStationsAskForTheLast180Days()
    {
        // Fixes the program's clock so that the date in the SQL can be known: 180 days before 17
        // December 2026 is 20 June 2026, which the request writes month first as 06-20-2026. No
        // answer is set up, because only the request is examined.
        QT_EXT::ScopedClock clock(QDateTime(QDate(2026, 12, 17), QTime(12, 0)));
        TestSupport::FakeMainWindow window;
        TreeNewStationsView view;
        view.loadCountryStations(QStringLiteral("France"));
        QVERIFY(m_service->waitForHits(FakeStationService::StationPage, 1, 10000));
        const FakeStationService::ServiceRequest request = m_service->lastRequest();
        QVERIFY(request.sql.contains(QStringLiteral("TOP 50")));
        QVERIFY(request.sqlLiterals().contains(QStringLiteral("06-20-2026")));
        QVERIFY(request.sqlLiterals().contains(QStringLiteral("France")));
    }

    void requestNotSentLeavesTheViewEmptyAndNotLoaded()
    {
        // init() gave the settings the service's address and applied the service to the global
        // configuration, so both are emptied here. cleanup() restores the global one for the next
        // test.
        m_settings->settings().SetStationServiceUrl(QString());
        BASS::WebServiceConfig::global().stationServiceUrl.clear();
        TestSupport::FakeMainWindow window;
        TreeNewStationsView view;
        view.loadNewStations(2);
        // Checked without waiting: the view has to know by the time loadNewStations() returns that
        // nothing was sent.
        QVERIFY(!view.isLoaded());
        QVERIFY(view.presetList().isEmpty());
        // The status bar names the address that is missing.
        QCOMPARE(window.calls(QStringLiteral("showMissingServiceAddress")),
                 QList<QVariantList>{{QStringLiteral("StationServiceUrl")}});
    }

    void dateAddedChosenAgainInverts_data()
    {
        QTest::addColumn<int>("startColumn");
        QTest::addColumn<int>("choices");
        QTest::addColumn<QString>("firstShown");
        // From another column: newest first; each further choice inverts.
        QTest::newRow("once from Name") << int(TreeStationView::SortName) << 1 << "Newest";
        QTest::newRow("twice from Name") << int(TreeStationView::SortName) << 2 << "Old";
        QTest::newRow("three times from Name") << int(TreeStationView::SortName) << 3 << "Newest";
        // A new view already sorts by date with the newest first, so a single choice is enough to
        // bring the oldest to the front.
        QTest::newRow("once while already newest first") << int(TreeNewStationsView::SortDateAdded) << 1 << "Old";
    }
    void dateAddedChosenAgainInverts()
    {
        QFETCH(int, startColumn);
        QFETCH(int, choices);
        QFETCH(QString, firstShown);
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenHasField("new_stations"),
                          FakeStationService::stationsReply({serviceStation("N1", "Old", "2026-12-10"),
                                                             serviceStation("N2", "Newest", "2026-12-16"),
                                                             serviceStation("N3", "Middle", "2026-12-13")}));
        TestSupport::FakeMainWindow window;
        TreeNewStationsView view;
        view.loadNewStations(1);
        QVERIFY(waitLoaded(view, 3));
        // For the row that starts on the date column nothing is chosen here, because choosing that
        // column would itself invert the order and shift the expected result by one.
        if (startColumn != TreeNewStationsView::SortDateAdded)
            view.showSortMenu(QString::number(startColumn));
        QCOMPARE(view.sortColumn(), startColumn);
        // The "Date Added" entry, as the sort menu hands it over.
        QAction *dateAdded = nullptr;
        // Found by the column number stored in the action and not by its text, which is then
        // checked separately.
        for (QAction *action : view.sortActions()) {
            if (action->data().toInt() == TreeNewStationsView::SortDateAdded)
                dateAdded = action;
        }
        QVERIFY(dateAdded);
        QCOMPARE(dateAdded->text(), QStringLiteral("Date Added"));
        for (int i = 0; i < choices; ++i) {
            // The pick has to be in place before the menu is executed, so that the menu is
            // answered without a user. Each round has its own picks object and fetches the menu
            // again, as separate openings of the menu would.
            QT_EXT::ScopedMenuPicks picks;
            picks.pick({QStringLiteral("Date Added")});
            QMenu *menu = view.sortMenu();
            QT_EXT::execMenu(menu, QPoint());
        }
        QCOMPARE(view.sortColumn(), int(TreeNewStationsView::SortDateAdded));
        QCOMPARE(shownNames(view).value(0), firstShown);
        // The action was looked up before the menus were opened, so this also relies on the view
        // keeping the same action objects from one opening to the next.
        QVERIFY(dateAdded->isChecked());
    }

    // ---- recently played -----------------------------------------------------------

    void recentShowsTilesMostRecentFirstWithLogos()
    {
        m_settings->settings().SetMaxStationHistory(3);
        // Logos are switched off in the settings, yet the recent view is expected to have them on,
        // both before and after it loads. The history limit of 3 set above is expected as the rows
        // per page; it does not shorten the list, which still holds all five stations.
        m_settings->settings().SetShowStationLogos(false);
        RecentStationList recent;
        const QDateTime base(QDate(2026, 12, 1), QTime(8, 0));
        // Stations are added oldest first, a day apart: "Heard 1" was played on 2 December and
        // "Heard 5" on 6 December. The view has to show them in the reverse of the order in which
        // they were added.
        for (int i = 1; i <= 5; ++i) {
            Preset p;
            p.setStationId(QStringLiteral("H%1").arg(i));
            p.setStationName(QStringLiteral("Heard %1").arg(i));
            p.setLastPlayed(base.addDays(i));
            PresetStream stream;
            stream.setUrl(QStringLiteral("http://127.0.0.1:9/h%1").arg(i));
            p.addStream(stream, true);
            recent.add(p);
        }
        TestSupport::FakeMainWindow window;
        TreeRecentView view;
        QVERIFY(!view.isListLayout());
        QCOMPARE(view.rowsPerPage(), 3);
        QVERIFY(view.readShowLogosSetting());
        view.loadRecent(&recent);
        QCOMPARE(shownNames(view), (QStringList{"Heard 5", "Heard 4", "Heard 3", "Heard 2", "Heard 1"}));
        QVERIFY(view.showLogos());
        QCOMPARE(window.calls("showStatusMessage").value(0).value(0).toString(), QStringLiteral("Loading stations..."));
        QCOMPARE(window.count("clearStatusMessage"), 1);
        // The first page holds three tiles.
        QTRY_VERIFY_WITH_TIMEOUT(view.documentElement().toPlainText().contains(QStringLiteral("Heard 3")), 5000);
        // Has meaning only after the wait above: on a document not yet drawn, "Heard 2" would be
        // absent as well.
        QVERIFY(!view.documentElement().toPlainText().contains(QStringLiteral("Heard 2")));
    }

    void recentPageFillsOnceUnlessForced()
    {
        RecentStationList recent;
        Preset p;
        p.setStationId(QStringLiteral("H1"));
        p.setStationName(QStringLiteral("First"));
        recent.add(p);
        TestSupport::FakeMainWindow window;
        TreeRecentFrame frame;
        QCOMPARE(frame.headerText(), QStringLiteral("Recently Played"));
        // The first call fills the page even unforced, because it has not been filled before.
        frame.loadRecentStations(nullptr, &recent, false);
        QCOMPARE(shownNames(*frame.recentView()), QStringList{"First"});
        Preset q;
        q.setStationId(QStringLiteral("H2"));
        q.setStationName(QStringLiteral("Second"));
        q.setLastPlayedNow();
        recent.add(q);
        // The recent list now holds two stations, but the page was filled once and keeps its
        // single entry until the forced call below.
        frame.loadRecentStations(nullptr, &recent, false);
        QCOMPARE(shownNames(*frame.recentView()), QStringList{"First"});
        frame.loadRecentStations(nullptr, &recent, true);
        QCOMPARE(shownNames(*frame.recentView()), (QStringList{"Second", "First"}));
        // Asked by name, as the category switch does: the program's own
        // recent stations.
        g_recentStations.clear(false);
        Preset third;
        third.setStationId(QStringLiteral("H3"));
        third.setStationName(QStringLiteral("Program-wide"));
        g_recentStations.add(third);
        // Calls the overload that takes one bool, looked up by name at run time. Renaming it or
        // changing its parameters would still compile, but invokeMethod() would return false here.
        QVERIFY(QMetaObject::invokeMethod(&frame, "loadRecentStations", Q_ARG(bool, true)));
        QCOMPARE(shownNames(*frame.recentView()), QStringList{"Program-wide"});
        g_recentStations.clear(false);
    }

    // ---- the pages' buttons --------------------------------------------------------------

    void featuredButtonsForUsersAndAdministrators()
    {
        TestSupport::FakeMainWindow window;
        TreeFeaturedFrame frame;
        QCOMPARE(frame.headerText(), QStringLiteral("Featured Stations"));
        QStringList texts;
        // Mnemonic ampersands and trailing dots are removed and the texts sorted, so the check
        // does not depend on shortcuts or on the order of the child widgets. The list must match
        // exactly, so an additional button also fails it.
        for (QPushButton *button : frame.findChildren<QPushButton *>())
            texts << button->text().remove(QLatin1Char('&')).remove(QStringLiteral("..."));
        texts.sort();
        QCOMPARE(texts, (QStringList{"Local Stations", "Popular", "Random Stations", "Similar Stations"}));
        // The page's own buttons show their pictures (Local Stations has none
        // without a country of the program).
        QVERIFY(!frame.similarButton()->icon().pixmap(16).isNull());
        QVERIFY(!frame.popularButton()->icon().pixmap(16).isNull());
        QCOMPARE(frame.directoriesButton(), nullptr);
        QTest::mouseClick(frame.similarButton(), Qt::LeftButton);
        QTest::mouseClick(frame.popularButton(), Qt::LeftButton);
        QCOMPARE(window.count("showSimilarStations"), 1);
        QCOMPARE(window.count("showPopularStations"), 1);
    }

    void featuredDialogsHandTheirChoiceOn()
    {
        TestSupport::FakeMainWindow window;
        FeaturedFrameUnderTest frame;
        frame.genre = QStringLiteral("Jazz");
        frame.country = QStringLiteral("Spain");
        // The click opens askFeaturedText(), which answers Jazz and Spain, and the frame passes
        // these two on in that order.
        QTest::mouseClick(frame.refreshButton(), Qt::LeftButton);
        QCOMPARE(window.calls("showFeaturedStations"), (QList<QVariantList>{{"Jazz", "Spain"}}));
        // askCountry() answers Spain, which goes to the window with the kind "c:" and is also
        // stored as the program's country. This is the second recorded call, hence index 1.
        QTest::mouseClick(frame.localStationsButton(), Qt::LeftButton);
        QCOMPARE(window.calls("showFeaturedStations").value(1), (QVariantList{"Spain", "c:"}));
        QCOMPARE(m_settings->settings().GetAppCountry(), QStringLiteral("Spain"));
        // Cancelled: nothing changes.
        frame.accept = false;
        // A country different from the stored one, so that a cancelled dialog whose text was used
        // anyway would show as Italy in the settings.
        frame.country = QStringLiteral("Italy");
        QTest::mouseClick(frame.refreshButton(), Qt::LeftButton);
        QTest::mouseClick(frame.localStationsButton(), Qt::LeftButton);
        QCOMPARE(window.count("showFeaturedStations"), 2);
        QCOMPARE(m_settings->settings().GetAppCountry(), QStringLiteral("Spain"));
    }

    void directoriesMenuOpensOnlyDirectoriesWithAnAddress()
    {
        UserInfo boss;
        boss.userId = QStringLiteral("7");
        boss.userName = QStringLiteral("boss");
        // The user becomes an administrator by having a name that is also in the list of
        // administrators. Both settings must be made before the frame is constructed, since the
        // directories button exists only for administrators.
        m_settings->settings().SetUserInfo(boss);
        m_settings->settings().SetAdminUsers({QStringLiteral("boss")});
        QVERIFY(m_settings->settings().IsAdminUser());
        m_settings->settings().SetBBCPodcastsUrl(QString());
        m_settings->settings().SetTuneInDirectoryUrl(QStringLiteral("https://directory.example/tunein"));
        TestSupport::FakeMainWindow window;
        TreeFeaturedFrame frame;
        QVERIFY(frame.directoriesButton());
        {
            QT_EXT::ScopedMenuPicks picks;
            picks.pick({QStringLiteral("Tunein")});
            QTest::mouseClick(frame.directoriesButton(), Qt::LeftButton);
            // The directory without an address still has its entry in the menu; choosing it just
            // opens nothing, as the second pick shows by leaving the browser count at 1.
            QCOMPARE(picks.last().entries.size(), 2);
        }
        QCOMPARE(window.calls("startBrowserHelper"), (QList<QVariantList>{{"https://directory.example/tunein"}}));
        {
            QT_EXT::ScopedMenuPicks picks;
            picks.pick({QStringLiteral("BBC Podcasts")});
            QTest::mouseClick(frame.directoriesButton(), Qt::LeftButton);
        }
        QCOMPARE(window.count("startBrowserHelper"), 1);
    }

    void newStationsBarAndItsRequests()
    {
        // Stored before the frame exists, as this is the country the box is set to once its
        // delayed set-up is done.
        m_settings->settings().SetAppCountry(QStringLiteral("France"));
        TestSupport::FakeMainWindow window;
        TreeNewStationsFrame frame;
        QCOMPARE(frame.headerText(), QStringLiteral("New Stations"));
        QCOMPARE(frame.daysBox()->minimum(), 1);
        QCOMPARE(frame.daysBox()->maximum(), 7);
        QCOMPARE(frame.daysBox()->value(), 1);
        // The ampersand goes before the character at index 5.
        QCOMPARE(frame.localNewStationsButton()->text(), QStringLiteral("Local& New Stations"));
        // Nothing from the country box before its set-up.
        QVERIFY(!frame.isCountryBoxConnected());
        // Fills the box and changes its selection while it is not yet connected. Had this sent a
        // request, it would have been the first at the service and would lack new_stations=4, so
        // the check on first() below would fail.
        frame.countryBox()->load(false);
        frame.countryBox()->setCurrentIndex(frame.countryBox()->count() - 1);
        // The "New Stations" button asks for the days of the box; its request
        // is the first the service sees.
        frame.daysBox()->setValue(4);
        QTest::mouseClick(frame.newStationsButton(), Qt::LeftButton);
        QVERIFY(m_service->waitForHits(FakeStationService::StationPage, 1, 10000));
        QCOMPARE(m_service->requestsTo(FakeStationService::StationPage).first().field("new_stations"),
                 QStringLiteral("4"));
        QCOMPARE(m_service->lastRequest().field("new_stations"), QStringLiteral("4"));
        // After two seconds the box is set to the program's country and its
        // changes ask for that country's new stations.
        QTRY_VERIFY_WITH_TIMEOUT(frame.isCountryBoxConnected(), 5000);
        QCOMPARE(frame.countryBox()->currentCountryName(), QStringLiteral("France"));
        // Has to differ from France, the current entry, for the box to report a change. The change
        // then both sends the request for Spain and stores Spain as the program's country.
        frame.countryBox()->setCurrentCountry(QStringLiteral("Spain"));
        QVERIFY(m_service->waitForHits(FakeStationService::StationPage, 2, 10000));
        QVERIFY(m_service->lastRequest().sqlLiterals().contains(QStringLiteral("Spain")));
        QCOMPARE(m_settings->settings().GetAppCountry(), QStringLiteral("Spain"));
    }
};

QTEST_MAIN(TestTreeFeaturedPages)
#include "tst_treefeaturedpages.moc"
