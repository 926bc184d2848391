// Sorting and filtering of the HTML station list offscreen: every sort
// column in both orders with the stored choice, the Logo column, a view that
// keeps its order; the filter menus as the user sees them, bitrate levels,
// genre matching, filters that narrow each other, clearing, counts that stay
// with their view, and filter actions used after the values were collected
// again.
#include "htmlviews/treestationview.h"

#include "dialogs/filterbytextdlg.h"
#include "dialogs/filterdlg.h"

#include "menuentries.h"
#include "menurunner.h"
#include "presets/preset.h"
#include "settings/appsettings.h"

#include "stationlistfixture.h"
#include "settingsfixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QStringList namesOf(const QList<PresetPtr> &list)
{
    QStringList out;
    for (const PresetPtr &p : list)
        out << (p ? p->stationName() : QStringLiteral("(null)"));
    return out;
}

std::unique_ptr<TreeStationView> makeView(const QStringList &lines, const QString &name = QStringLiteral("TestView"))
{
    auto view = std::make_unique<TreeStationView>();
    view->setObjectName(name);
    for (const PresetPtr &p : TestSupport::StationListFixture::sharedStations(lines))
        view->addEntry(p);
    view->setLoaded(true);
    return view;
}

uint storedSort(const QString &viewName)
{
    return QSettings().value(QStringLiteral("StationSortInfo") + viewName).toUInt();
}

// The texts of a recorded menu (separators as "-").
const QT_EXT::MenuEntry *entryOf(const QList<QT_EXT::MenuEntry> &entries, const QString &text)
{
    return QT_EXT::findMenuEntry(entries, {text});
}

QAction *actionOf(QMenu *menu, const QString &text)
{
    return QT_EXT::findMenuAction(menu, {text});
}

// Runs `answer` on the next modal dialog of type D once it is shown.
template <typename D>
void answerNextDialog(std::function<void(D *)> answer)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, answer]() {
        D *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        answer(dialog);
    });
    poll->start();
}

// One station per sort order to tell apart.
const QStringList kSortable = {
    QStringLiteral("alpha;country=Germany;genre=Rock;kbps=128;type=MP3;meta=1;lastplayed=2024-03-01;played=5"),
    QStringLiteral("Bravo;country=Austria;genre=Ambient;kbps=64;type=AAC;meta=0;lastplayed=2023-01-01;played=10"),
    QStringLiteral("charlie;country=France;genre=Jazz;kbps=320;type=OGG;meta=1;lastplayed=2025-06-01;played=10"),
    QStringLiteral("Delta;country=Brazil;genre=Blues;kbps=32;type=WMA;meta=0;lastplayed=2019-05-05;played=3"),
};

} // namespace

class TestTreeStationViewFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Names are compared by the locale's collation: an English one here.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void init() { m_settings.reset(new SettingsFixture); }
    void cleanup() { m_settings.reset(); }

    void eachColumnSortsBothWays_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");
        QTest::addColumn<QStringList>("descending");
        QTest::newRow("Name") << 2 << QStringList{"alpha", "Bravo", "charlie", "Delta"}
                              << QStringList{"Delta", "charlie", "Bravo", "alpha"};
        QTest::newRow("Country") << 3 << QStringList{"Bravo", "Delta", "charlie", "alpha"}
                                 << QStringList{"alpha", "charlie", "Delta", "Bravo"};
        QTest::newRow("Genre") << 4 << QStringList{"Bravo", "Delta", "charlie", "alpha"}
                               << QStringList{"alpha", "charlie", "Delta", "Bravo"};
        QTest::newRow("Bitrate") << 5 << QStringList{"Delta", "Bravo", "alpha", "charlie"}
                                 << QStringList{"charlie", "alpha", "Bravo", "Delta"};
        QTest::newRow("Stream Type") << 7 << QStringList{"Bravo", "alpha", "charlie", "Delta"}
                                     << QStringList{"Delta", "charlie", "alpha", "Bravo"};
        // Oldest first.
        QTest::newRow("Date Last Played") << 8 << QStringList{"Delta", "Bravo", "alpha", "charlie"}
                                          << QStringList{"charlie", "alpha", "Bravo", "Delta"};
        // The highest count first in both orders; equal counts by name.
        QTest::newRow("Played") << 9 << QStringList{"Bravo", "charlie", "alpha", "Delta"}
                                << QStringList{"Bravo", "charlie", "alpha", "Delta"};
    }

    void eachColumnSortsBothWays()
    {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        QFETCH(QStringList, descending);
        auto view = makeView(kSortable, QStringLiteral("SortView"));
        // Another column first, so that the chosen one starts ascending.
        view->showSortMenu(QString::number(column == 3 ? 4 : 3));

        view->showSortMenu(QString::number(column));
        QCOMPARE(view->sortColumn(), column);
        QCOMPARE(view->sortOrder(), 1);
        QCOMPARE(namesOf(view->shownStations()), ascending);
        QCOMPARE(storedSort(QStringLiteral("SortView")), 1u * 65536u + uint(column));

        view->showSortMenu(QString::number(column));
        QCOMPARE(view->sortOrder(), 2);
        QCOMPARE(namesOf(view->shownStations()), descending);
        QCOMPARE(storedSort(QStringLiteral("SortView")), 2u * 65536u + uint(column));

        view->showSortMenu(QString::number(column));
        QCOMPARE(view->sortOrder(), 1);
        QCOMPARE(namesOf(view->shownStations()), ascending);
    }

    // The sorts keep what they made of the stations' texts between clicks:
    // a station whose text changed, one added and one removed between two
    // sorts still take their places by their texts of now.
    void aSortAgainFollowsChangedStations_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("Name") << 2 << QStringList{"Bravo", "charlie", "echo", "zulu"};
        // Country: alpha (Germany) moves to Andorra; echo comes from Canada.
        QTest::newRow("Country") << 3 << QStringList{"zulu", "Bravo", "echo", "charlie"};
        // Played: alpha and echo share a count, so the new name moves alpha behind.
        QTest::newRow("Played") << 9 << QStringList{"Bravo", "charlie", "echo", "zulu"};
    }

    void aSortAgainFollowsChangedStations()
    {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        auto view = makeView(kSortable, QStringLiteral("ResortView"));
        view->showSortMenu(QString::number(column == 3 ? 4 : 3));
        view->showSortMenu(QString::number(column));
        view->showSortMenu(QString::number(column));
        QCOMPARE(view->sortOrder(), 2);

        Preset *alpha = nullptr;
        for (const PresetPtr &p : view->shownStations()) {
            if (p->stationName() == QLatin1String("alpha"))
                alpha = p.data();
        }
        QVERIFY(alpha);
        alpha->setStationName(QStringLiteral("zulu"));
        alpha->setCountry(QStringLiteral("Andorra"));
        QString deltaId;
        for (const PresetPtr &p : view->shownStations()) {
            if (p->stationName() == QLatin1String("Delta"))
                deltaId = p->stationId();
        }
        view->removeStation(deltaId, false);
        for (const PresetPtr &p :
             TestSupport::StationListFixture::sharedStations({QStringLiteral("echo;country=Canada;played=5")}))
            view->addEntry(p);

        view->showSortMenu(QString::number(column));
        QCOMPARE(view->sortOrder(), 1);
        QCOMPARE(namesOf(view->shownStations()), ascending);
        view->showSortMenu(QString::number(column));
        QStringList descending = ascending;
        if (column != 9)
            std::reverse(descending.begin(), descending.end());
        QCOMPARE(namesOf(view->shownStations()), descending);
    }

    // A long list in no order: a sort puts every station in its place, each
    // once, whether the list is the view's own or shared with another.
    void longListSortsIntoPlace_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("own list") << false;
        QTest::newRow("shared list") << true;
    }

    void longListSortsIntoPlace()
    {
        QFETCH(bool, shared);
        constexpr int Count = 997;
        QList<PresetPtr> unsorted;
        for (int i = 0; i < Count; ++i) {
            PresetPtr preset = PresetPtr::create();
            const int rank = int((qint64(i) * 7919) % Count);
            preset->setStationName(QStringLiteral("S%1").arg(rank, 4, 10, QLatin1Char('0')));
            preset->setStationId(QString::number(rank));
            unsorted << preset;
        }
        for (int order : {1, 2}) {
            QList<PresetPtr> list = unsorted;
            if (!shared)
                list.detach();
            TreeStationView::sortPresets(list, TreeStationView::SortName, order);
            QCOMPARE(list.size(), Count);
            for (int i = 0; i < Count; ++i) {
                const int rank = order == 1 ? i : Count - 1 - i;
                QCOMPARE(list.at(i)->stationId(), QString::number(rank));
            }
            // The list it was copied from keeps its order.
            QCOMPARE(unsorted.at(1)->stationId(), QString::number(7919 % Count));
        }
    }

    void metadataSortsWithMetadataFirstAscending()
    {
        auto view = makeView({QStringLiteral("A;meta=0"), QStringLiteral("B;meta=1"), QStringLiteral("C;meta=0"),
                              QStringLiteral("D;meta=1")});
        auto flags = [&view]() {
            QList<bool> out;
            for (const PresetPtr &p : view->shownStations())
                out << p->hasMetadata();
            return out;
        };
        view->showSortMenu(QStringLiteral("6"));
        QCOMPARE(view->sortOrder(), 1);
        QCOMPARE(flags(), (QList<bool>{true, true, false, false}));
        view->showSortMenu(QStringLiteral("6"));
        QCOMPARE(view->sortOrder(), 2);
        QCOMPARE(flags(), (QList<bool>{false, false, true, true}));
    }

    void sortMenuChecksTheChosenColumn()
    {
        auto view = makeView(kSortable);
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Bitrate")});
        QT_EXT::execMenu(view->sortMenu(), QPoint());
        QCOMPARE(view->sortColumn(), 5);
        QCOMPARE(namesOf(view->shownStations()), (QStringList{"Delta", "Bravo", "alpha", "charlie"}));

        picks.pick({});
        QT_EXT::execMenu(view->sortMenu(), QPoint());
        QCOMPARE(TestSupport::menuTexts(picks.last().entries),
                 (QStringList{"Played", "Name", "Country", "Genre", "Bitrate", "Stream Type", "Date Last Played"}));
        for (const QT_EXT::MenuEntry &entry : picks.last().entries) {
            QVERIFY(entry.checkable);
            QCOMPARE(entry.checked, entry.text == QLatin1String("Bitrate"));
        }
    }

    void logoColumnSwitchesLogosWithoutSorting()
    {
        auto view = makeView(kSortable, QStringLiteral("LogoView"));
        view->showSortMenu(QStringLiteral("5"));
        view->showSortMenu(QStringLiteral("5"));
        const QStringList before = namesOf(view->shownStations());
        QCOMPARE(before, (QStringList{"charlie", "alpha", "Bravo", "Delta"}));
        QVERIFY(view->showLogos());

        view->showSortMenu(QStringLiteral("1"));
        QVERIFY(!view->showLogos());
        QCOMPARE(view->sortColumn(), 5);
        QCOMPARE(view->sortOrder(), 1);
        QCOMPARE(storedSort(QStringLiteral("LogoView")), 1u * 65536u + 5u);
        QCOMPARE(namesOf(view->shownStations()), before);

        view->showSortMenu(QStringLiteral("1"));
        QVERIFY(view->showLogos());
        QCOMPARE(namesOf(view->shownStations()), before);
    }

    void keptOrderStoresTheChoiceOnly()
    {
        auto view = makeView(kSortable, QStringLiteral("FeaturedView"));
        view->setKeepOrder(true);
        view->showSortMenu(QStringLiteral("5"));
        QCOMPARE(storedSort(QStringLiteral("FeaturedView")), 1u * 65536u + 5u);
        QCOMPARE(view->sortColumn(), 5);
        QCOMPARE(namesOf(view->shownStations()), (QStringList{"alpha", "Bravo", "charlie", "Delta"}));
    }

    void bitrateLevels_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("Low") << "Low Bitrate" << QStringList{"k48"};
        QTest::newRow("Medium") << "Medium Bitrate" << QStringList{"k49", "k128"};
        QTest::newRow("High") << "High Bitrate" << QStringList{"k129"};
    }

    void bitrateLevels()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, left);
        auto view = makeView({QStringLiteral("k48;kbps=48"), QStringLiteral("k49;kbps=49"),
                              QStringLiteral("k128;kbps=128"), QStringLiteral("k129;kbps=129")});
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({choice});
        view->showFilterMenu(QStringLiteral("6"));
        QVERIFY2(picks.missed().isEmpty(), qPrintable(TestSupport::menuTexts(picks.last().entries).join(QLatin1Char('|'))));
        // The values in the order of their texts.
        QCOMPARE(TestSupport::menuTexts(picks.last().entries), (QStringList{"High Bitrate", "Low Bitrate", "Medium Bitrate"}));
        QVERIFY(view->isFiltered());
        QCOMPARE(namesOf(view->shownStations()), left);
        QCOMPARE(view->stationCount(), left.size());
        QVERIFY(view->isFilterColumnActive(6));
        QVERIFY(!view->isFilterColumnActive(2));
        QCOMPARE(view->filterTitle(), choice.section(QLatin1Char(' '), 0, 0));

        // The menu shows the choice checked and offers to clear it.
        picks.pick({});
        view->showFilterMenu(QStringLiteral("6"));
        const QList<QT_EXT::MenuEntry> entries = picks.last().entries;
        QVERIFY(entryOf(entries, choice)->checked);
        QCOMPARE(TestSupport::menuTexts(entries).mid(3), (QStringList{"-", "Clear All Filters"}));
    }

    void trackInfoFilter_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("Yes") << "Yes" << QStringList{"With"};
        QTest::newRow("No") << "No" << QStringList{"Without"};
    }

    void trackInfoFilter()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, left);
        auto view = makeView({QStringLiteral("With;meta=1"), QStringLiteral("Without;meta=0")});
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({choice});
        view->showFilterMenu(QStringLiteral("7"));
        QCOMPARE(TestSupport::menuTexts(picks.last().entries), (QStringList{"No", "Yes"}));
        QCOMPARE(namesOf(view->shownStations()), left);
    }

    void genreMatchesPartOfAWordInAnyCase_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("part of a longer genre") << "rock" << QStringList{"Prog"};
        QTest::newRow("tags in other case") << "jazz" << QStringList{"Tagged"};
        QTest::newRow("user tags") << "CHILL" << QStringList{"Mine"};
        QTest::newRow("several") << "o" << QStringList{"Prog", "Pop", "Mine"};
        QTest::newRow("none") << "metal" << QStringList{};
    }

    void genreMatchesPartOfAWordInAnyCase()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, left);
        auto view = makeView({QStringLiteral("Prog;genre=Progressive Rock"),
                              QStringLiteral("Tagged;genre=Swing;tags=JAZZ, Big Band"),
                              QStringLiteral("Pop;genre=Pop"), QStringLiteral("Mine;genre=Lounge;usertags=chillout")});
        QVERIFY(view->applyTextFilter(value, TreeStationView::FilterGenre));
        QCOMPARE(namesOf(view->shownStations()), left);
        QCOMPARE(view->textFilterColumn(), int(TreeStationView::FilterGenre));
        QVERIFY(view->isFilterColumnActive(TreeStationView::FilterGenre));
    }

    void typedSearchMatchesAnyColumn_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("name") << "morning" << QStringList{"Morning Talk"};
        QTest::newRow("folder") << "saved" << QStringList{"Folk"};
        QTest::newRow("country") << "spa" << QStringList{"Morning Talk"};
        QTest::newRow("state") << "texas" << QStringList{"Folk"};
        QTest::newRow("genre or tags") << "BLUE" << QStringList{"Folk", "Night"};
        QTest::newRow("stream type") << "AAC" << QStringList{"Night"};
        QTest::newRow("stream type is exact") << "aac" << QStringList{};
        QTest::newRow("track info") << "Yes" << QStringList{"Night"};
        QTest::newRow("bitrate level") << "High" << QStringList{"Night"};
    }

    void typedSearchMatchesAnyColumn()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, left);
        auto view = makeView({QStringLiteral("Morning Talk;country=Spain;genre=Talk;kbps=64"),
                              QStringLiteral("Folk;country=United States;state=Texas;genre=Bluegrass;folder=Saved;kbps=96"),
                              QStringLiteral("Night;country=Japan;genre=Jazz;tags=blues;type=AAC;meta=1;kbps=192")});
        QVERIFY(view->applyTextFilter(value, TreeStationView::FilterAny));
        QCOMPARE(namesOf(view->shownStations()), left);
    }

    void secondFilterNarrowsAndClearingShowsAll()
    {
        auto view = makeView({QStringLiteral("A;country=Germany;kbps=192"), QStringLiteral("B;country=Germany;kbps=64"),
                              QStringLiteral("C;country=France;kbps=256"), QStringLiteral("D;country=Germany;kbps=320")});
        QVERIFY(view->applyTextFilter(QStringLiteral("Germany"), TreeStationView::FilterCountry));
        QCOMPARE(namesOf(view->shownStations()), (QStringList{"A", "B", "D"}));

        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("High Bitrate")});
        view->showFilterMenu(QStringLiteral("6"));
        QCOMPARE(namesOf(view->shownStations()), (QStringList{"A", "D"}));

        // The filtered list is what the next menu counts.
        picks.pick({});
        view->showFilterMenu(QStringLiteral("5"));
        QCOMPARE(TestSupport::menuTexts(picks.last().entries).first(), QStringLiteral("MP3 (2)"));

        QSignalSpy cleared(view.get(), &TreeStationView::signal_filterCleared);
        picks.pick({QStringLiteral("Clear All Filters")});
        view->showFilterMenu(QStringLiteral("6"));
        QVERIFY(!view->isFiltered());
        QVERIFY(cleared.count() >= 1);
        QCOMPARE(namesOf(view->shownStations()), (QStringList{"A", "B", "C", "D"}));
        QVERIFY(view->activeFilterActions().isEmpty());
        QVERIFY(!view->isFilterColumnActive(6));

        // The header's "Clear Filters" link does the same.
        QVERIFY(view->applyTextFilter(QStringLiteral("France"), TreeStationView::FilterCountry));
        cleared.clear();
        bool accept = true;
        view->handleLink(WebBrowserPage::internalLink(QStringLiteral("cmd11"), QStringLiteral("2")), accept);
        QVERIFY(!accept);
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(namesOf(view->shownStations()), (QStringList{"A", "B", "C", "D"}));
    }

    void eachViewKeepsItsOwnCounts()
    {
        auto first = makeView({QStringLiteral("A;country=Germany"), QStringLiteral("B;country=Germany"),
                               QStringLiteral("C;country=Germany;type=AAC"), QStringLiteral("D;country=France")},
                              QStringLiteral("First"));
        auto second = makeView({QStringLiteral("E;country=Germany")}, QStringLiteral("Second"));

        QT_EXT::ScopedMenuPicks picks;
        for (int round = 0; round < 2; ++round) {
            picks.pick({});
            first->showFilterMenu(QStringLiteral("5"));
            QCOMPARE(TestSupport::menuTexts(picks.last().entries), (QStringList{"AAC (1)", "MP3 (3)"}));
            picks.pick({});
            second->showFilterMenu(QStringLiteral("5"));
            QCOMPARE(TestSupport::menuTexts(picks.last().entries), (QStringList{"MP3 (1)"}));
            // The next menus count again, as after a page was drawn.
            first->resetFilterValues(true);
            second->resetFilterValues(true);
        }

        // The pop-up of all filter menus, from the page's Filter link.
        picks.pick({});
        bool accept = true;
        first->handleLink(WebBrowserPage::internalLink(QString(), QStringLiteral("cmd10")), accept);
        QVERIFY(!accept);
        const QList<QT_EXT::MenuEntry> all = picks.last().entries;
        QCOMPARE(TestSupport::menuTexts(all), (QStringList{"Name", "Country", "State/Province", "Genre", "Stream Type", "Bitrate",
                                          "Track Info"}));
        QCOMPARE(TestSupport::menuTexts(entryOf(all, QStringLiteral("Country"))->children),
                 (QStringList{"France (1)", "Germany (3)"}));
        picks.pick({});
        accept = true;
        second->handleLink(WebBrowserPage::internalLink(QString(), QStringLiteral("cmd10")), accept);
        QCOMPARE(TestSupport::menuTexts(entryOf(picks.last().entries, QStringLiteral("Country"))->children),
                 (QStringList{"Germany (1)"}));
    }

    void statesFollowTheCountries()
    {
        auto view = makeView({QStringLiteral("A;country=United States;state=Texas"),
                              QStringLiteral("B;country=United States;state=Ohio"),
                              QStringLiteral("C;country=Canada")});
        view->collectFilterValues();
        const TreeStationView::FilterValueMap &states = view->filterValues(TreeStationView::FilterState);
        QCOMPARE(states.keys(), (QStringList{"Ohio", "Texas"}));
        QCOMPARE(states.value(QStringLiteral("Texas"))->text, QStringLiteral("United States, Texas"));
        QCOMPARE(view->filterValues(TreeStationView::FilterCountry).value(QStringLiteral("United States"))->count, 2);

        QVERIFY(view->applyTextFilter(QStringLiteral("Ohio"), TreeStationView::FilterState));
        QCOMPARE(namesOf(view->shownStations()), (QStringList{"B"}));
    }

    void actionChosenAfterTheValuesWereCollectedAgain()
    {
        auto view = makeView({QStringLiteral("A;type=AAC"), QStringLiteral("B"), QStringLiteral("C;type=AAC")});
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({});
        view->showFilterMenu(QStringLiteral("5"));
        QPointer<QAction> held = actionOf(view->filterMenu(5), QStringLiteral("AAC (2)"));
        QVERIFY(held);

        // The values are collected again (and the list changes) while the
        // user still holds the action from the earlier menu.
        view->resetFilterValues(true);
        view->collectFilterValues();
        view->clearStations();
        for (const PresetPtr &p : TestSupport::StationListFixture::sharedStations(
                 {QStringLiteral("D;type=AAC"), QStringLiteral("E"), QStringLiteral("F;type=AAC")}))
            view->addEntry(p);
        view->setLoaded(true);
        view->collectFilterValues();

        QVERIFY(held);
        held->trigger();
        QVERIFY(view->isFiltered());
        QCOMPARE(namesOf(view->shownStations()), (QStringList{"D", "F"}));
        QCOMPARE(view->filterTitle(), QStringLiteral("AAC"));
        QCOMPARE(view->filterValueOfAction(held)->count, 2);
        QCOMPARE(view->filterColumnOfAction(held), 5);
    }

    // A nested sub-menu of a column's filter menu: made once under its title
    // and recorded among the column's values; a column outside the menus
    // gets none.
    void nestedFilterSubMenu()
    {
        auto view = makeView({QStringLiteral("A;type=AAC")});
        QMenu *menu = view->addFilterSubMenu(2, QStringLiteral("Europe"));
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("Europe"));
        QCOMPARE(view->addFilterSubMenu(2, QStringLiteral("Europe")), menu);
        QVERIFY(view->filterValues(2).contains(QStringLiteral("Europe")));
        QCOMPARE(view->filterValues(2).value(QStringLiteral("Europe"))->column, 2);
        QCOMPARE(view->addFilterSubMenu(-1, QStringLiteral("None")), nullptr);
    }

    void twoCountriesCheckedShowEither()
    {
        auto view = makeView({QStringLiteral("A;country=Germany"), QStringLiteral("B;country=France"),
                              QStringLiteral("C;country=Spain"), QStringLiteral("D;country=Germany")});
        QStringList offered;
        answerNextDialog<FilterDlg>([&offered](FilterDlg *dialog) {
            for (int row = 0; row < dialog->list()->count(); ++row) {
                QListWidgetItem *item = dialog->list()->item(row);
                offered << item->text();
                if (item->text().startsWith(QLatin1String("France")) || item->text().startsWith(QLatin1String("Germany")))
                    item->setCheckState(Qt::Checked);
            }
            dialog->accept();
        });
        view->showFilterMenu(QStringLiteral("2"));
        QCOMPARE(offered, (QStringList{"France (1)", "Germany (2)", "Spain (1)"}));
        QVERIFY(view->isFiltered());
        QCOMPARE(namesOf(view->shownStations()), (QStringList{"A", "B", "D"}));
        QCOMPARE(view->activeFilterActions().size(), 2);
        QVERIFY(view->isFilterColumnActive(TreeStationView::FilterCountry));

        // The check list shows the chosen countries checked next time.
        view->clearFilterState(false);
        QVERIFY(view->activeFilterActions().isEmpty());
        answerNextDialog<FilterDlg>([](FilterDlg *dialog) { dialog->reject(); });
        view->showFilterMenu(QStringLiteral("2"));
        QVERIFY(!view->isFiltered());
    }

    void nameFilterAsksForTheText_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("name") << true << "jazz" << QStringList{"Jazz One", "Late Jazz"};
        QTest::newRow("folder") << true << "night" << QStringList{"Talk"};
        QTest::newRow("cancelled") << false << "jazz" << QStringList{"Jazz One", "Late Jazz", "Talk", "Rock"};
        QTest::newRow("nothing typed") << true << "" << QStringList{"Jazz One", "Late Jazz", "Talk", "Rock"};
    }

    void nameFilterAsksForTheText()
    {
        QFETCH(bool, accept);
        QFETCH(QString, typed);
        QFETCH(QStringList, left);
        auto view = makeView({QStringLiteral("Jazz One"), QStringLiteral("Late Jazz"),
                              QStringLiteral("Talk;folder=Night shows"), QStringLiteral("Rock")});
        answerNextDialog<FilterByTextDlg>([accept, typed](FilterByTextDlg *dialog) {
            dialog->edit()->setText(typed);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        QT_EXT::ScopedMenuPicks picks;
        picks.pick({QStringLiteral("Name...")});
        view->showFilterMenu(QStringLiteral("1"));
        QVERIFY(picks.missed().isEmpty());
        QCOMPARE(namesOf(view->shownStations()), left);
        const bool filtered = accept && !typed.isEmpty();
        QCOMPARE(view->isFiltered(), filtered);
        QCOMPARE(view->isFilterColumnActive(TreeStationView::FilterName), filtered);
        QCOMPARE(view->activeFilterActions().size(), filtered ? 1 : 0);
    }

    void whileFilteredTheFilterLinkClears()
    {
        auto view = makeView({QStringLiteral("A;kbps=32"), QStringLiteral("B;kbps=256")});
        QVERIFY(view->applyTextFilter(QStringLiteral("High"), TreeStationView::FilterBitrate));
        QCOMPARE(namesOf(view->shownStations()), (QStringList{"B"}));
        QT_EXT::ScopedMenuPicks picks;
        bool accept = true;
        view->handleLink(WebBrowserPage::internalLink(QString(), QStringLiteral("cmd10")), accept);
        QCOMPARE(picks.count(), 0);
        QVERIFY(!view->isFiltered());
    }

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

QTEST_MAIN(TestTreeStationViewFilter)
#include "tst_treestationviewfilter.moc"
