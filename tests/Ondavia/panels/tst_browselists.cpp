// The Browse tab's lists as the user starts searches from them: each pick
// reaches the main window's search operation with the untranslated name and
// the prefix its list uses; countries with states ask first; the countries
// page's links are checked against the list they were drawn for.
#include "panels/treesearchlistview.h"

#include "browser/listwidgetbase.h"
#include "environment.h"
#include "fakemainwindow.h"
#include "genre.h"
#include "menurunner.h"
#include "panels/treecountriesframe.h"
#include "htmlviews/weatherbrowserpage.h"
#include "settings/ccountriesfile.h"
#include "settings/countryapp.h"
#include "settingsfixture.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QWebElement>
#include <QWebFrame>
#include <QSplitter>
#include <QTest>

#include <memory>

// Feeds the tree lists with hand-made entries, emits their own pick signals and reads back what a
// fake main window logged. Tests that check searches create the window, then the view, emit a
// pick, and compare the log as text. Popup menus are answered by scripted picks or a hook.
// Settings are shared through AppSettings, so a fresh fixture surrounds each test run. The tests
// on the countries page read its HTML, the list of countries it shows and the place it is set to.
Q_DECLARE_METATYPE(QListWidgetItem *)

using NS_COUNTRIES::CountryApp;
using TestSupport::FakeMainWindow;

namespace {

// Callers look the returned pointer up in shownCountries(), where contains() compares addresses,
// so they depend on the settings and the page using the same CountryApp object.
CountryApp *country(const QString &name)
{
    return AppSettings::instance().GetCountriesFile().findCountry(name);
}

// Matches the whole text, case included, and gives the first of equal rows. The list keeps the
// item; nullptr means no such row.
QListWidgetItem *rowOf(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return list->item(row);
    }
    return nullptr;
}

// Every search the fake window was asked for, as one text per call.
QStringList searches(const FakeMainWindow &window)
{
    QStringList out;
    for (const auto &entry : window.log) {
        // Other calls in the log are left out, so a test that expects an empty list says only that
        // no search and no article was asked for.
        if (entry.first.startsWith(QLatin1String("search")) || entry.first == QLatin1String("openEncyclopediaArticle")) {
            QStringList args;
            // Empty arguments still leave their comma: four empty ones, then BBC and false, read
            // "searchStations(,,,,BBC,false)". Bools become "true" or "false".
            for (const QVariant &v : entry.second)
                args << v.toString();
            out << entry.first + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
        }
    }
    return out;
}

} // namespace

class TestBrowseLists : public QObject
{
    Q_OBJECT

private:
    // Qt Test calls init() and cleanup() around each data row too, so the rows that expect no
    // country on top don't inherit one from the row before.
    std::unique_ptr<SettingsFixture> m_settings;

private slots:
    void initTestCase() { qRegisterMetaType<QListWidgetItem *>(); }
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    void cleanup() { m_settings.reset(); }

    // How the entry is picked: "icon" (a press on its icon), "double" (a
    // double click) or "link" (the countries page's link for a country).
    void listPicksSearch_data()
    {
        // The page is the index given to showPage(): 0 countries, 1 genres, 2 tags, 3 networks. An
        // empty "expected" means that nothing may be searched, and "countriesOnTop" is what
        // GetListCountries() must hold afterwards.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("menuPick");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("countriesOnTop");
        const QStringList none;
        QTest::newRow("genre") << 1 << "Jazz" << "icon" << none << false << QStringList{"searchByGenre(Jazz,true)"}
                               << none;
        QTest::newRow("tag") << 2 << "talk" << "icon" << none << false << QStringList{"searchByTags(talk,true)"} << none;
        QTest::newRow("network") << 3 << "BBC" << "icon" << none << false
                                 << QStringList{"searchStations(,,,,BBC,false)"} << none;
        QTest::newRow("country without states") << 0 << "France" << "link" << none << false
                                                << QStringList{"searchByCountry(France,false)"} << QStringList{"France"};
        QTest::newRow("country double-clicked") << 0 << "France" << "double" << none << false
                                                << QStringList{"searchByCountry(France,false)"} << QStringList{"France"};
        // A region is no tag of the service: it shows its countries instead.
        QTest::newRow("region heading") << 0 << "Europe" << "icon" << none << false << QStringList{} << none;
        QTest::newRow("region double-clicked") << 0 << "Europe" << "double" << none << false << QStringList{} << none;
        // Ctrl swaps the search for the article, but the country still goes to the top list.
        QTest::newRow("Ctrl on a country") << 0 << "France" << "link" << none << true
                                           << QStringList{"openEncyclopediaArticle(France)"} << QStringList{"France"};
        // Canada has states, so a menu comes first. The state is what gets searched, while the
        // country is what goes on top.
        QTest::newRow("a state") << 0 << "Canada" << "link" << QStringList{"Quebec"} << false
                                 << QStringList{"searchByState(Quebec,false)"} << QStringList{"Canada"};
        // This label alone would not tell which country is meant, so both are packed into one
        // text, unlike "Quebec", which is sent bare.
        QTest::newRow("National Stations") << 0 << "Canada" << "link" << QStringList{"National Stations"} << false
                                           << QStringList{"searchByState(country:Canada|state:National Stations,false)"}
                                           << QStringList{"Canada"};
        QTest::newRow("All Stations") << 0 << "Canada" << "link" << QStringList{"All Stations"} << false
                                      << QStringList{"searchByCountry(Canada,false)"} << QStringList{"Canada"};
        QTest::newRow("Ctrl on a state") << 0 << "Canada" << "link" << QStringList{"Quebec"} << true
                                         << QStringList{"openEncyclopediaArticle(Quebec)"} << QStringList{"Canada"};
        // Leaving the menu without a pick must change nothing: no search, and Canada does not go
        // on top either.
        QTest::newRow("menu dismissed") << 0 << "Canada" << "link" << QStringList{} << false << QStringList{} << none;
        QTest::newRow("unknown country") << 0 << "Atlantis" << "link" << none << false << QStringList{} << none;
    }

    void listPicksSearch()
    {
        QFETCH(int, page);
        QFETCH(QString, entry);
        QFETCH(QString, how);
        QFETCH(QStringList, menuPick);
        QFETCH(bool, ctrl);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, countriesOnTop);
        // Declared before the view, so it is destroyed after it. The view is not handed the
        // window, yet its searches have to end up in this log.
        FakeMainWindow window;
        TreeSearchListView view;
        view.showPage(page);
        QCOMPARE(view.currentIndex(), page);
        ListCountries *countries = view.countriesFrame()->countryList();

        QListWidgetItem *item = nullptr;
        switch (page) {
        case 0:
            // A double click needs a row to act on, so the country is added first. The link rows
            // send only the name and can do without one.
            if (how == QLatin1String("double"))
                countries->addCountry(country(entry));
            item = rowOf(countries, entry);
            break;
        case 1:
            // Two genres are fed in so that the right one has to be picked. Each lives for one
            // pass only while its address travels with the signal, so a receiver must take what it
            // needs before the emit returns.
            for (const char *name : {"Jazz", "Rock"}) {
                BASS::Genre genre;
                genre.setName(QString::fromLatin1(name));
                emit view.genreList()->api().signal_genreFound(&genre);
            }
            item = rowOf(view.genreList(), entry);
            break;
        case 2:
            view.tagList()->slot_tagFound(entry);
            item = rowOf(view.tagList(), entry);
            break;
        case 3: {
            BASS::Network network;
            network.setName(entry);
            emit view.networkList()->api().signal_networkFound(&network);
            item = rowOf(view.networkList(), entry);
            break;
        }
        }
        // Picks and modifiers have to be in place before the emit below: the menu and the search
        // run inside it, and the log is compared straight after with no event loop in between.
        QT_EXT::ScopedMenuPicks picks;
        picks.pick(menuPick);
        QT_EXT::ScopedKeyboardModifiers mods(ctrl ? Qt::ControlModifier : Qt::NoModifier);
        if (how == QLatin1String("link")) {
            emit view.countriesFrame()->signal_searchStationsByCountry(entry);
        } else {
            // Stops the test here when the row was not found, since the next line dereferences the
            // item.
            QVERIFY(item);
            auto *list = qobject_cast<ListWidgetBase *>(item->listWidget());
            if (how == QLatin1String("double"))
                emit list->itemDoubleClicked(item);
            else
                emit list->signal_iconClicked(item);
        }

        QCOMPARE(searches(window), expected);
        QVERIFY(picks.missed().isEmpty());
        QCOMPARE(AppSettings::instance().GetListCountries(), countriesOnTop);
        // A country on top takes row 0. With none there, the first row is the region heading
        // "Europe".
        if (page == 0)
            QCOMPARE(countries->item(0)->text(), countriesOnTop.isEmpty() ? QStringLiteral("Europe") : countriesOnTop.first());
    }

    void statesMenuShowsTheStatesThenNationalThenAll()
    {
        FakeMainWindow window;
        TreeSearchListView view;
        view.createPages();
        // No pick is queued, so the menu is recorded and closed without a choice, which is why no
        // search may follow.
        QT_EXT::ScopedMenuPicks picks;
        view.searchCountry(country(QStringLiteral("Canada")));
        QCOMPARE(picks.count(), 1);
        QStringList shown;
        for (const QT_EXT::MenuEntry &entry : picks.last().entries)
            shown << (entry.separator ? QStringLiteral("-") : entry.text);
        // Only the last four entries are compared, as the number of states before them depends on
        // the countries file.
        QCOMPARE(shown.mid(shown.size() - 4), (QStringList{"-", "National Stations", "-", "All Stations"}));
        QVERIFY(shown.contains(QStringLiteral("Quebec")));
        QVERIFY(shown.indexOf(QStringLiteral("Alberta")) < shown.indexOf(QStringLiteral("Quebec")));
        QVERIFY(searches(window).isEmpty());
    }

    void stateWithAmpersandIsShownAsWritten()
    {
        FakeMainWindow window;
        TreeSearchListView view;
        view.createPages();
        // A country made here and not taken from the countries file, so the test controls the
        // state's name.
        CountryApp land;
        land.setName(QStringLiteral("Testland"));
        land.resetStates();
        land.addState(QStringLiteral("TT"), QStringLiteral("Trinidad & Tobago"));
        QString shown;
        // Finds the entry by its data, which keeps the plain name, because the text is the very
        // thing under test. Returning the action picks it; nullptr closes the menu.
        const QT_EXT::MenuExecHook previous = QT_EXT::setMenuExecHook([&](const QT_EXT::MenuRequest &request) -> QAction * {
            for (QAction *action : request.menu->actions()) {
                if (action->data().toString() == QLatin1String("Trinidad & Tobago")) {
                    shown = action->text();
                    return action;
                }
            }
            return nullptr;
        });
        view.searchCountry(&land);
        // Put back before the checks: a failing QCOMPARE leaves the function at once, and the hook
        // would remain with a reference to the dead local "shown".
        QT_EXT::setMenuExecHook(previous);
        // "&&" draws one "&" and is no shortcut.
        QCOMPARE(shown, QStringLiteral("Trinidad && Tobago"));
        // The doubling is for display only; the search gets the name with its single "&".
        QCOMPARE(searches(window), QStringList{"searchByState(Trinidad & Tobago,false)"});
    }

    void countriesPageShowsNamesAsText()
    {
        TreeCountriesFrame frame;
        CountryApp odd;
        odd.setName(QStringLiteral("<b>Bold</b> & \"Co\""));
        frame.infoPage()->countriesHtml({&odd, country(QStringLiteral("France"))});
        const QWebElement body = frame.infoPage()->page()->mainFrame()->documentElement();
        // Had the name gone into the page unescaped, its tags would have become a real b element.
        QVERIFY(body.findAll(QStringLiteral("b")).count() == 0);
        QVERIFY(body.toPlainText().contains(QStringLiteral("<b>Bold</b> & \"Co\"")));
        // The flag and the name of each country are links.
        QCOMPARE(body.findAll(QStringLiteral("a")).count(), 4);
        QCOMPARE(body.findAll(QStringLiteral("img")).count(), 2);
        // Images follow the order of the countries passed in, so index 1 is the flag of France.
        QCOMPARE(body.findAll(QStringLiteral("img")).at(1).attribute(QStringLiteral("src")),
                 AppSettings::instance().GetFlagPath(QStringLiteral("France"), true));
    }

    void weatherTurnedOffLaterStillShowsRegions()
    {
        TreeCountriesFrame frame;
        ListCountries *list = frame.countryList();
        list->ensureLoaded(false);
        list->addCountry(country(QStringLiteral("France")));
        AppSettings::instance().SetShowWeather(false);
        QVERIFY(frame.infoPage());
        list->setCurrentItem(rowOf(list, QStringLiteral("Europe")));
        // The slot is called by hand, so the test does not depend on the list's own signals
        // reaching it.
        frame.slot_countryChanged(list->currentItem());
        QVERIFY(frame.infoPage()->shownCountries().contains(country(QStringLiteral("France"))));
        list->setCurrentItem(rowOf(list, QStringLiteral("France")));
        frame.slot_countryChanged(list->currentItem());
        QVERIFY(frame.infoPage()->place().isEmpty());
        AppSettings::instance().SetShowWeather(true);
        // Same frame, same row: the weather option has to count at the time of the call, not as it
        // was when the frame was built.
        frame.slot_countryChanged(list->currentItem());
        QCOMPARE(frame.infoPage()->place(), QStringLiteral("France"));
    }

    void countriesPageAsksOnceHoweverOftenItIsShown()
    {
        FakeMainWindow window;
        TreeSearchListView view;
        // If each showing connected the signals again, the single emit below would log three
        // searches instead of one.
        for (int i = 0; i < 3; ++i)
            view.showPage(0);
        ListCountries *list = view.countriesFrame()->countryList();
        list->addCountry(country(QStringLiteral("France")));
        list->setCurrentRow(0);
        // This signal carries no name, so the view has to take the current row, France. The next
        // one names Brasil and must win over that row.
        emit view.countriesFrame()->signal_searchStations();
        QCOMPARE(searches(window), QStringList{"searchByCountry(France,false)"});
        emit view.countriesFrame()->signal_searchStationsByCountry(QStringLiteral("Brasil"));
        QCOMPARE(searches(window).last(), QStringLiteral("searchByCountry(Brasil,false)"));
    }

    void genreListFillsOnce()
    {
        TreeSearchListView view;
        view.showPage(1);
        // Created after the first showing, so the first load is not counted and any signal seen
        // here would be a second one.
        QSignalSpy loading(view.genreList(), &ListWidgetBase::signal_Loading);
        view.showPage(2);
        view.showPage(1);
        view.showPage(1);
        QCOMPARE(loading.count(), 0);
        QVERIFY(view.genreList()->isLoaded());
    }

    void regionPickShowsItsCountriesAsLinks()
    {
        FakeMainWindow window;
        TreeCountriesFrame frame;
        ListCountries *list = frame.countryList();
        list->ensureLoaded(false);
        QVERIFY(frame.infoPage());
        QSignalSpy asked(&frame, &TreeCountriesFrame::signal_searchStationsByCountry);
        list->setCurrentItem(rowOf(list, QStringLiteral("South America")));
        frame.slot_countryChanged(list->currentItem());
        const QList<CountryApp *> shown = frame.infoPage()->shownCountries();
        QVERIFY(shown.contains(country(QStringLiteral("Brasil"))));
        // The link carries this position, so it is only good for the list shown at this moment.
        const int brasil = shown.indexOf(country(QStringLiteral("Brasil")));

        // A link of the page: its number names a row of the shown list.
        bool accept = true;
        frame.infoPage()->handleLink(WeatherBrowserPage::countryStationsLink(brasil), accept);
        // A link the page deals with itself comes back with accept false, bad numbers included, so
        // it is not followed as a normal address.
        QVERIFY(!accept);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("Brasil"));
        // One past the last row (rows run from 0 to size - 1), a negative number, no number at
        // all, and one too big for a 32-bit int. None may lead to a search.
        for (const QString &bad : {QString::number(shown.size()), QStringLiteral("-1"), QStringLiteral("x"),
                                   QStringLiteral("99999999999")}) {
            accept = true;
            frame.infoPage()->handleLink(WeatherBrowserPage::linkBase() + QStringLiteral("show_country_stations-") + bad,
                                         accept);
            QVERIFY(!accept);
        }
        QCOMPARE(asked.count(), 1);
        QSignalSpy current(&frame, &TreeCountriesFrame::signal_searchStations);
        accept = true;
        frame.infoPage()->handleLink(WebBrowserPage::linkBase() + QStringLiteral("show_stations"), accept);
        QCOMPARE(current.count(), 1);
    }

    // The weather option off from the start: the page of a region's
    // countries is there all the same; a region's icon or double click
    // shows them and makes the region current; a country shows no weather.
    void withoutWeatherRegionsStillShowTheirCountries()
    {
        // Set before the view exists, so the frame is built with the option already off.
        AppSettings::instance().SetShowWeather(false);
        FakeMainWindow window;
        TreeSearchListView view;
        view.showPage(0);
        TreeCountriesFrame *frame = view.countriesFrame();
        QVERIFY(frame->infoPage());
        QCOMPARE(frame->splitter()->count(), 2);
        ListCountries *list = frame->countryList();
        list->addCountry(country(QStringLiteral("France")));
        // Europe comes last on purpose for the checks below: France must be shown and Brasil gone,
        // so a new region replaces the earlier one's countries.
        for (const char *region : {"South America", "Europe"}) {
            QListWidgetItem *item = rowOf(list, QString::fromLatin1(region));
            QVERIFY(item);
            // Wrapped in a QByteArray because comparing two char pointers with == would compare
            // addresses, not text.
            if (QByteArray(region) == "Europe")
                emit list->itemDoubleClicked(item);
            else
                emit list->signal_iconClicked(item);
            QCOMPARE(list->currentItem(), item);
        }
        QVERIFY(frame->infoPage()->shownCountries().contains(country(QStringLiteral("France"))));
        QVERIFY(!frame->infoPage()->shownCountries().contains(country(QStringLiteral("Brasil"))));
        list->setCurrentItem(rowOf(list, QStringLiteral("France")));
        frame->slot_countryChanged(list->currentItem());
        QVERIFY(frame->infoPage()->place().isEmpty());
        QVERIFY(searches(window).isEmpty());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestBrowseLists)
#include "tst_browselists.moc"
