// The HTML station list's station set offscreen: adding the same station
// twice, removing stations (also while a filter is shown), clearing, the
// link to a station, the station menu actions, the favourite check of the
// intake and what construction reads from the settings.
#include "htmlviews/treestationview.h"

#include "presets/preset.h"
#include "settings/appsettings.h"

#include "stationlistfixture.h"
#include "fakemainwindow.h"
#include "settingsfixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWebElement>

#include <memory>

using TestSupport::FakeMainWindow;

namespace {

// Null entries become a visible marker, so a hole in a list shows up as a failed comparison with
// readable names instead of a crash.
QStringList namesOf(const QList<PresetPtr> &list)
{
    QStringList out;
    for (const PresetPtr &p : list)
        out << (p ? p->stationName() : QStringLiteral("(null)"));
    return out;
}

// Takes stations in one by one as a running load does, and marks the list as loaded only after the
// last one. Tests that need an unfinished list call addEntry() themselves.
void fill(TreeStationView &view, const QStringList &lines)
{
    for (const PresetPtr &p : TestSupport::StationListFixture::sharedStations(lines))
        view.addEntry(p);
    view.setLoaded(true);
}

// The German stations are at positions 0, 2 and 4, so a country filter picks entries that are not
// neighbours. Lines without an id get "ID_" and the name, for example ID_Alpha, which the tests
// use to address them.
const QStringList kFive = {
    QStringLiteral("Alpha;country=Germany;kbps=128"),
    QStringLiteral("Bravo;country=France;kbps=64"),
    QStringLiteral("Charlie;country=Germany;kbps=32"),
    QStringLiteral("Delta;country=Spain;kbps=192"),
    QStringLiteral("Echo;country=Germany;kbps=256"),
};

} // namespace

class TestTreeStationView : public QObject
{
    Q_OBJECT

private slots:
    // A new fixture for every function and data row keeps a sort order stored by one row from
    // being read by the next view.
    void init() { m_settings.reset(new SettingsFixture); }
    void cleanup() { m_settings.reset(); }

    void constructionTakesDefaultsAndTheStoredSort_data()
    {
        // The stored number is order * 65536 + column, where order 1 is ascending and 2
        // descending. For example 2 * 65536 + 5 = 131077 gives column 5, descending. A missing
        // value and a stored 0 both lead to the defaults, column 2 ascending.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::newRow("nothing stored") << QVariant() << 2 << 1;
        QTest::newRow("zero") << QVariant(0u) << 2 << 1;
        QTest::newRow("bitrate descending") << QVariant(2u * 65536u + 5u) << 5 << 2;
        QTest::newRow("played ascending") << QVariant(1u * 65536u + 9u) << 9 << 1;
    }

    void constructionTakesDefaultsAndTheStoredSort()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, column);
        QFETCH(int, order);
        // An invalid variant leaves the key unwritten, so the first row tests a missing key and
        // not an empty value. The write has to come before the view is made, since construction
        // reads it.
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("StationSortInfo"), stored);
        // A value stored under a view name is not what a new view starts with.
        QSettings().setValue(QStringLiteral("StationSortInfoOther"), 2u * 65536u + 3u);

        TreeStationView view;
        QCOMPARE(view.sortColumn(), column);
        QCOMPARE(view.sortOrder(), order);
        QCOMPARE(view.rowsPerPage(), 200);
        QCOMPARE(view.currentPage(), 0);
        QVERIFY(!view.isLoaded());
        QVERIFY(!view.isFiltered());
        QCOMPARE(view.textFilterColumn(), -1);

        QStringList sortTexts;
        // Ampersands mark keyboard mnemonics in action texts; they are dropped so that the
        // comparison does not depend on which letter is chosen.
        for (QAction *action : view.sortActions())
            sortTexts << action->text().remove(QLatin1Char('&'));
        QCOMPARE(sortTexts, (QStringList{"Played", "Name", "Country", "Genre", "Bitrate", "Stream Type",
                                         "Date Last Played"}));
        // Each sort action carries its column number as data, and the check mark must agree with
        // the column that was read from the settings.
        for (QAction *action : view.sortActions())
            QCOMPARE(action->isChecked(), action->data().toInt() == column);

        QStringList filterTitles;
        // filterMenu() returns null for columns without a filter, here 0, 8 and 9. The column
        // number is put before each title so that a menu attached to the wrong column is noticed.
        for (int c = 0; c < 10; ++c) {
            if (QMenu *menu = view.filterMenu(c))
                filterTitles << QString::number(c) + QLatin1Char(':') + menu->title();
        }
        QCOMPARE(filterTitles, (QStringList{"1:Name", "2:Country", "3:State/Province", "4:Genre", "5:Stream Type",
                                            "6:Bitrate", "7:Track Info"}));
        QCOMPARE(view.loadingMessage(), QStringLiteral("Loading stations..."));
    }

    // The id alone decides whether two records are the same station. addEntry() keeps the first
    // record and ignores a later one, while addStation() writes the new values into the record
    // already there.
    void sameStationIsListedOnce()
    {
        TreeStationView view;
        const QList<PresetPtr> first = TestSupport::StationListFixture::sharedStations({QStringLiteral("Alpha;id=7")});
        const QList<PresetPtr> again = TestSupport::StationListFixture::sharedStations({QStringLiteral("Alpha again;id=7")});
        view.addEntry(first.first());
        view.addEntry(again.first());
        QCOMPARE(view.stationCount(), 1);
        QCOMPARE(view.findStation(QStringLiteral("7"))->stationName(), QStringLiteral("Alpha"));

        // An entry without an id is dropped.
        const QList<PresetPtr> noId = TestSupport::StationListFixture::sharedStations({QStringLiteral("Nameless;id=")});
        view.addEntry(noId.first());
        QCOMPARE(view.stationCount(), 1);

        // addStation with a known id updates the registered record instead.
        Preset update = *again.first();
        update.setComment(QStringLiteral("updated"));
        view.addStation(update, false);
        QCOMPARE(view.stationCount(), 1);
        Preset *registered = view.findStation(QStringLiteral("7"));
        // Comparing pointers shows that the record is changed in place, so pointers to it held
        // elsewhere stay valid. It also shows that addEntry() shares the caller's record instead
        // of copying it.
        QCOMPARE(registered, first.first().data());
        QCOMPARE(registered->stationName(), QStringLiteral("Alpha again"));
        QCOMPARE(registered->comment(), QStringLiteral("updated"));

        // A new id is copied in: the view's entry is not the caller's record.
        Preset other = *TestSupport::StationListFixture::record(QStringLiteral("Bravo;id=8"));
        view.addStation(other, false);
        QCOMPARE(namesOf(view.presetList()), (QStringList{"Alpha again", "Bravo"}));
        QVERIFY(view.findStation(QStringLiteral("8")) != &other);
    }

    void removingKeepsTheOthersInOrder_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first") << "ID_Alpha" << QStringList{"Bravo", "Charlie", "Delta", "Echo"};
        QTest::newRow("middle") << "ID_Charlie" << QStringList{"Alpha", "Bravo", "Delta", "Echo"};
        QTest::newRow("last") << "ID_Echo" << QStringList{"Alpha", "Bravo", "Charlie", "Delta"};
        // Removing an id that is not listed must change nothing.
        QTest::newRow("unknown") << "ID_Zulu" << QStringList{"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
    }

    void removingKeepsTheOthersInOrder()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, left);
        TreeStationView view;
        fill(view, kFive);
        view.removeStation(id, false);
        QCOMPARE(namesOf(view.presetList()), left);
        QVERIFY(!view.containsStation(id));
        // Lookup by id has to forget the station along with the list; an entry left there would
        // keep a removed station reachable.
        QCOMPARE(view.findStation(id), nullptr);
    }

    // The view keeps a full list and a filtered one. Removing Charlie must take it out of both:
    // the filtered list goes from three to two entries and the full list from five to four.
    void stationRemovedWhileFilteredLeavesTheFilteredList()
    {
        TreeStationView view;
        fill(view, kFive);
        QVERIFY(view.applyTextFilter(QStringLiteral("Germany"), TreeStationView::FilterCountry));
        QCOMPARE(namesOf(view.shownStations()), (QStringList{"Alpha", "Charlie", "Echo"}));

        view.removeStation(QStringLiteral("ID_Charlie"), true);
        QVERIFY(view.isFiltered());
        QCOMPARE(namesOf(view.shownStations()), (QStringList{"Alpha", "Echo"}));
        // While a filter is active, stationCount() counts the filtered stations, so it gives 2
        // although presetList() still holds 4.
        QCOMPARE(view.stationCount(), 2);
        QCOMPARE(namesOf(view.presetList()), (QStringList{"Alpha", "Bravo", "Delta", "Echo"}));

        // Dropping the filter goes back to the full list, where the removed station must not
        // reappear.
        view.clearFilters();
        QCOMPARE(namesOf(view.shownStations()), (QStringList{"Alpha", "Bravo", "Delta", "Echo"}));
    }

    void clearingEmptiesTheView()
    {
        TreeStationView view;
        fill(view, kFive);
        QVERIFY(view.applyTextFilter(QStringLiteral("Germany"), TreeStationView::FilterCountry));
        // Fills the values offered per column, so that finding them empty after the clearing means
        // something.
        view.collectFilterValues();

        // The spies are attached after the filter is applied, so they count only what
        // clearStations() emits.
        QSignalSpy removed(&view, &TreeStationView::signal_RemoveAll);
        QSignalSpy cleared(&view, &TreeStationView::signal_filterCleared);
        view.clearStations();
        QVERIFY(!view.isLoaded());
        QVERIFY(!view.isFiltered());
        QCOMPARE(view.stationCount(), 0);
        QVERIFY(view.presetList().isEmpty());
        QVERIFY(!view.containsStation(QStringLiteral("ID_Alpha")));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(cleared.count(), 1);
        // The signal carries a flag, which is false when the filter goes away because the whole
        // list is cleared.
        QCOMPARE(cleared.first().first().toBool(), false);
        for (int c = 0; c < 10; ++c)
            QVERIFY(view.filterValues(c).isEmpty());

        // The view takes the same ids again.
        fill(view, kFive);
        // Known ids are not added twice, so any id left behind by the clearing would make this
        // count less than 5.
        QCOMPARE(view.stationCount(), 5);
    }

    void refreshBeforeALoadedListDrawsNothing()
    {
        TreeStationView view;
        // The entries are added without fill(), which would mark the list as loaded and so remove
        // the condition being tested.
        for (const PresetPtr &p : TestSupport::StationListFixture::sharedStations(kFive))
            view.addEntry(p);
        view.refresh();
        QCOMPARE(view.currentPage(), 0);
    }

    void intakeCountsOnTheLoadingPageOnly()
    {
        TreeStationView view;
        // The spy must exist before the page is requested. The load may finish before the next
        // line runs, and wait() only sees signals emitted after it is called, hence the isEmpty()
        // test in front of it.
        QSignalSpy finished(&view, &QWebView::loadFinished);
        view.showLoadingPage();
        QVERIFY(!finished.isEmpty() || finished.wait(10000));
        fill(view, {QStringLiteral("Alpha")});
        // The counter text may reach the page with a delay, so the check retries. One station
        // gives the singular "station".
        QTRY_COMPARE(view.documentElement().findFirst(QStringLiteral("#idLoadingMess")).toPlainText(),
                     QStringLiteral("Loading 1 station..."));

        // Once a list is drawn, a station that arrives leaves the page alone.
        finished.clear();
        view.showFirstPage(false);
        QVERIFY(!finished.isEmpty() || finished.wait(10000));
        QVERIFY(view.documentElement().toPlainText().contains(QLatin1String("Alpha")));
        view.addEntry(TestSupport::StationListFixture::sharedStations({QStringLiteral("Bravo")}).first());
        // Lets a pending page update run first; without it, the next check could pass merely
        // because the change had not happened yet.
        QCoreApplication::processEvents();
        QVERIFY(view.documentElement().toPlainText().contains(QLatin1String("Alpha")));
        QCOMPARE(view.stationCount(), 2);
    }

    void linkLeadsToItsStation()
    {
        TreeStationView view;
        fill(view, kFive);
        // A link made from a command and a station id must lead back to the registered record
        // itself, and to null once the id is unknown.
        QCOMPARE(view.presetFromLink(WebBrowserPage::internalLink(QStringLiteral("cmd6"), QStringLiteral("ID_Bravo"))),
                 view.findStation(QStringLiteral("ID_Bravo")));
        QCOMPARE(view.presetFromLink(WebBrowserPage::internalLink(QStringLiteral("cmd6"), QStringLiteral("ID_Zulu"))),
                 nullptr);
        // The path ends in the same command and id, but an ordinary web address must not be taken
        // for an internal link.
        QCOMPARE(view.presetFromLink(QStringLiteral("http://example.invalid/_cmd6_ID_Bravo")), nullptr);
    }

    void stationMenuActionsAreMadeOnce_data()
    {
        // The mode decides the text of cmd13, the entry for editing a station.
        QTest::addColumn<bool>("favoritesMode");
        QTest::addColumn<QString>("editText");
        QTest::newRow("list") << false << "Station Properties...";
        QTest::newRow("favourites") << true << "Edit station...";
    }

    void stationMenuActionsAreMadeOnce()
    {
        QFETCH(bool, favoritesMode);
        QFETCH(QString, editText);
        TreeStationView view;
        view.setFavoritesMode(favoritesMode);
        view.buildStationMenuActions();
        const QList<QAction *> first = view.stationMenuActions();
        view.buildStationMenuActions();
        // The lists hold pointers, so equality means the second call kept the same action objects
        // and added none.
        QCOMPARE(view.stationMenuActions(), first);

        QStringList commands;
        for (QAction *action : first)
            commands << action->data().toString();
        // Each action carries its command as data. The sequence is part of the check, so inserting
        // or moving a menu entry means changing this list.
        QCOMPARE(commands, (QStringList{"cmd6", "cmd20", "cmd21", "cmd22", "cmd24", "cmd25", "cmd13", "cmd14", "cmd7",
                                        "cmd8", "cmd12", "cmd32"}));
        QCOMPARE(view.stationMenuAction(QStringLiteral("cmd13"))->text(), editText);
        QCOMPARE(view.stationMenuAction(QStringLiteral("cmd22"))->text(), QStringLiteral("Schedule recording..."));
        QCOMPARE(view.stationMenuAction(QStringLiteral("cmd8"))->statusTip(),
                 QStringLiteral("This will remove the selected station from your favorites"));
        QCOMPARE(view.stationMenuAction(QStringLiteral("cmd99")), nullptr);
    }

    void intakeGivesFavouritesTheirChosenStream()
    {
        // Favourites are looked up while stations are taken in, so the window and its favourite
        // record have to exist before addEntry() is called.
        FakeMainWindow window;
        // The favourite plays its second stream.
        QSharedPointer<Preset> favorite(
            TestSupport::StationListFixture::record(QStringLiteral("Alpha;id=7;kbps=64;kbps2=128")).release());
        favorite->setCurrentStream(favorite->streams().at(1)->streamId());
        window.favorites.insert(QStringLiteral("7"), favorite);

        TreeStationView view;
        const QList<PresetPtr> found = TestSupport::StationListFixture::sharedStations(
            {QStringLiteral("Alpha;id=7;kbps=64;kbps2=128"), QStringLiteral("Bravo;id=8")});
        found.at(1)->setFavorite(true);   // no favourite record: the flag goes
        view.addEntry(found.at(0));
        view.addEntry(found.at(1));
        Preset *alpha = view.findStation(QStringLiteral("7"));
        QVERIFY(alpha->isFavorite());
        // The listed record is separate from the favourite and was never told which stream to
        // play, so 128 shows that the choice was carried over from the favourite.
        QCOMPARE(alpha->currentStream()->bitrateValue(), 128);
        QVERIFY(!view.findStation(QStringLiteral("8"))->isFavorite());

        // Imported presets are taken as they are.
        TreeStationView imported;
        std::unique_ptr<Preset> marked = TestSupport::StationListFixture::record(QStringLiteral("Bravo;id=8"));
        marked->setFavorite(true);
        // The import gets a bare pointer and makes its own copy, so the caller still owns the
        // original. Unlike addEntry(), it keeps the flag even though station 8 has no favourite
        // record, and it marks the list as loaded by itself.
        imported.importPresets({marked.get()});
        QVERIFY(imported.findStation(QStringLiteral("8"))->isFavorite());
        QVERIFY(imported.findStation(QStringLiteral("8")) != marked.get());
        QVERIFY(imported.isLoaded());
    }

private:
    std::unique_ptr<SettingsFixture> m_settings;
};

QTEST_MAIN(TestTreeStationView)
#include "tst_treestationview.moc"
