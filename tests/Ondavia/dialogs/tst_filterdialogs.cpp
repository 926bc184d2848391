// The filter and folder dialogs: the featured-stations choosers, the name
// search over a station list (its slices, restarts, and a list emptied or a
// dialog closed while it runs), the check list of a filter menu and the
// folder renames.
#include "dialogs/featuredtextdlg.h"
#include "dialogs/filterbytextdlg.h"
#include "dialogs/filterdlg.h"
#include "dialogs/foldersdlg.h"

#include "presets/preset.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "widgets/comboboxbase.h"

#include "fakestationservice.h"
#include "fixturefile.h"
#include "settingsfixture.h"
#include "webserviceconfig.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using TestSupport::FakeStationService;

namespace {

using Stations = FilterByTextDlg::StationList;

// Only the name is set, as the search looks at nothing else in these tests. The stations are held
// by shared pointers, so a copy of the list keeps them alive; two tests below depend on that.
Stations stationsNamed(const QStringList &names)
{
    Stations list;
    for (const QString &name : names) {
        auto station = QSharedPointer<Preset>::create();
        station->setStationName(name);
        list << station;
    }
    return list;
}

// Goes from the top row down, so a comparison with a fixed list checks the order as well as the
// contents.
QStringList rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList checkedRows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

// Types the text into the dialog's field as the user would and lets one
// timer tick look at it.
void typeAndTick(FilterByTextDlg &dlg, const QString &text)
{
    // The field is emptied first because keyClicks() adds to the text already there. The tick is
    // then called by hand, so no test has to wait for the dialog's own timer.
    dlg.edit()->clear();
    QTest::keyClicks(dlg.edit(), text);
    dlg.slot_filterTimerUpdate();
}

} // namespace

// Drives four dialogs through their widgets and compares what the lists and fields then show. Each
// test starts with fresh settings and a station service on the loopback, to which the global web
// service configuration is pointed until cleanup() puts the saved one back. The name search works
// in slices between events, so its tests start it with a tick and then poll isSearching() while
// the event loop runs. The check list and folder tests need no waiting, since their results are
// there as soon as the click returns.
class TestFilterDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The settings come first because the path of the countries file is taken from them on the
        // next line.
        m_settings.reset(new SettingsFixture);
        QVERIFY(NS_COUNTRIES::loadShippedTables(m_settings->settings().GetCountriesFile()));
        // A copy, taken before applyTo() changes the global configuration. Saved any later, it
        // would already hold the address of the fake service.
        m_savedConfig = BASS::WebServiceConfig::global();
        m_service.reset(new FakeStationService);
        QVERIFY(m_service->listen());
        m_service->applyTo(BASS::WebServiceConfig::global());
    }
    void cleanup()
    {
        // The language manager is a single instance for the whole program, so the German names
        // loaded by one test could otherwise reach the next.
        CLangManager::instance().load(QString());
        // Put back before the service is destroyed, so the global configuration does not point at
        // a server that is gone.
        BASS::WebServiceConfig::global() = m_savedConfig;
        m_service.reset();
        m_settings.reset();
    }

    // ---- featured stations ------------------------------------------------

    void featuredStartsEmpty()
    {
        // The answer is laid down before the dialog is built, because the genre box fetches its
        // names as part of being set up.
        m_service->answer(FakeStationService::StationPage, FakeStationService::whenHasField(QStringLiteral("sql")),
                          FakeStationService::xmlReply(FakeStationService::namesXml(
                              QStringLiteral("Genre"), {"Rock", "Jazz"})));
        FeaturedTextDlg dlg;
        QCOMPARE(dlg.objectName(), QStringLiteral("FeaturedTextDlg"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Featured Stations"));
        QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblHelp"))->text(),
                 QStringLiteral("Select filter or leave empty"));
        QVERIFY(dlg.genreBox()->isEditable());
        QVERIFY(dlg.countryBox()->isEditable());
        QVERIFY(dlg.countryBox()->isLoaded());
        QVERIFY(dlg.genreBox()->isLoaded());
        // The names arrive through the event loop, so both this and the search for "Jazz" are
        // polled and not checked once.
        QTRY_VERIFY(!dlg.genreBox()->isFilling());
        QTRY_VERIFY(dlg.genreBox()->findText(QStringLiteral("Jazz")) >= 0);
        // The boxes are emptied a moment after they were built.
        QTRY_COMPARE(dlg.genre(), QString());
        QTRY_COMPARE(dlg.country(), QString());
    }

    void featuredCountryInDirectoryForm()
    {
        QTemporaryDir dir;
        // One country and one genre get a translation, so the test can compare how the dialog
        // gives each of them back.
        const QString file = writeFixtureFile(
            dir, "Deutsch.lng", "; Countries\r\nGermany|Deutschland\r\nSpain|Spanien\r\n\r\n; Genres\r\nBlues|Blaue Musik\r\n\r\n");
        CLangManager::instance().load(file);
        FeaturedTextDlg dlg;
        // Empties both boxes at once, so the names typed next are not added to text left over from
        // filling them.
        dlg.slot_Clear();
        QTest::keyClicks(dlg.countryBox()->lineEdit(), QStringLiteral("Deutschland"));
        QTest::keyClicks(dlg.genreBox()->lineEdit(), QStringLiteral("Blaue Musik"));
        // The two fields differ on purpose: the country goes back from "Deutschland" to the name
        // "Germany", while the genre is returned as it was typed even though the file holds a
        // translation for it.
        QCOMPARE(dlg.country(), QStringLiteral("Germany"));
        QCOMPARE(dlg.genre(), QStringLiteral("Blaue Musik"));   // the genre as shown
        dlg.slot_Clear();
        QCOMPARE(dlg.country(), QString());
        QCOMPARE(dlg.genre(), QString());
    }

    // ---- name search --------------------------------------------------------

    void nameSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // One character is too short to search for, although all of the four names but "Jazz
        // Lounge" contain an "r".
        QTest::newRow("one character") << "r" << QStringList{};
        QTest::newRow("two characters, any case")
            << "ro" << QStringList{"Radio ROCK", "Metro FM", "rock antenne"};
        // Matches "Metro" across its middle and in another case, so the search is neither bound to
        // the start of a word nor to capitals.
        QTest::newRow("inside a word") << "TRO" << QStringList{"Metro FM"};
        QTest::newRow("no match") << "qq" << QStringList{};
    }
    void nameSearch()
    {
        QFETCH(QString, typed);
        FilterByTextDlg dlg;
        QCOMPARE(dlg.objectName(), QStringLiteral("FilterByTextDlgClass"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Filter"));
        dlg.setStations(stationsNamed({"Radio ROCK", "Jazz Lounge", "Metro FM", "rock antenne"}));
        typeAndTick(dlg, typed);
        QTRY_VERIFY(!dlg.isSearching());
        // The hits keep the order of the station list. For "ro" that is "Radio ROCK", "Metro FM",
        // "rock antenne", which is not alphabetical.
        QTEST(rows(dlg.results()), "found");
        QCOMPARE(dlg.text(), typed);
    }

    void searchShowsProgressAndRestarts()
    {
        QStringList names;
        // Five slices' worth of names, so a search cannot finish in its first step. Even numbers
        // get "cd" and odd ones "ab", as in "cd-0", "ab-1", "cd-2", which spreads the hits over
        // every slice.
        for (int i = 0; i < 5 * FilterByTextDlg::SliceSize; ++i)
            names << QStringLiteral("%1-%2").arg(i % 2 ? "ab" : "cd").arg(i);
        FilterByTextDlg dlg;
        dlg.setStations(stationsNamed(names));
        // No name contains "zz", so the list has to go from its notice to empty and the notice
        // must not be left behind.
        typeAndTick(dlg, QStringLiteral("zz"));
        // Before the first slice ran, the list says it is searching.
        QCOMPARE(rows(dlg.results()), QStringList{"Searching..."});
        QTRY_VERIFY(!dlg.isSearching());
        QCOMPARE(dlg.results()->count(), 0);

        typeAndTick(dlg, QStringLiteral("ab"));
        QVERIFY(dlg.isSearching());
        // Waits for real hits, as the notice also counts as a row. From here the search is partly
        // done, which is the state the next keys have to interrupt.
        QTRY_VERIFY(dlg.results()->count() > 0 && rows(dlg.results()).first() != QLatin1String("Searching..."));
        // Typed on while it searches: the walk stops at once...
        QTest::keyClicks(dlg.edit(), QStringLiteral("-1"));
        QTRY_VERIFY(!dlg.isSearching());
        // ...and the next tick searches the new text.
        dlg.slot_filterTimerUpdate();
        // The field now reads "ab-1", and hits left over from the search for "ab", such as "ab-3",
        // would fail the check of the names below.
        QTRY_VERIFY(!dlg.isSearching());
        const QStringList found = rows(dlg.results());
        QVERIFY(!found.isEmpty());
        for (const QString &name : found)
            QVERIFY2(name.startsWith(QLatin1String("ab-1")), qPrintable(name));
        // Counted from the names themselves, because the number depends on the slice size. Only
        // odd numbers beginning with 1 qualify, such as "ab-1", "ab-11" and "ab-13".
        QCOMPARE(found.size(), int(std::count_if(names.cbegin(), names.cend(), [](const QString &n) {
                                   return n.startsWith(QLatin1String("ab-1"));
                               })));
        // Nothing changed: a tick does not search again.
        dlg.slot_filterTimerUpdate();
        QVERIFY(!dlg.isSearching());
    }

    // The owner empties its list (and drops its stations) while the search
    // walks it: the search ends with the stations it was given.
    void listEmptiedWhileSearching()
    {
        QStringList names;
        // Enough slices that the search still runs when the test looks.
        for (int i = 0; i < 200 * FilterByTextDlg::SliceSize; ++i)
            names << QStringLiteral("Name %1").arg(i);
        // Held by pointer so that the test can destroy the list object itself and not just empty
        // it.
        auto owned = std::make_unique<Stations>(stationsNamed(names));
        FilterByTextDlg dlg;
        dlg.setStations(*owned);
        typeAndTick(dlg, QStringLiteral("name"));
        // More than one row rules out the lone "Searching..." notice, so at least one slice has
        // delivered its hits before the list is taken away.
        QTRY_VERIFY(dlg.results()->count() > 1);
        QVERIFY(dlg.isSearching());
        owned->clear();
        // From here on neither the list nor the test's hold on the stations exists. The search can
        // only finish if the dialog took its own share of both in setStations().
        owned.reset();
        QTRY_VERIFY(!dlg.isSearching());
        // Every name contains "name" when case is ignored, so a complete walk finds them all; the
        // last name shows that it reached the end.
        QCOMPARE(dlg.results()->count(), names.size());
        QCOMPARE(rows(dlg.results()).last(), names.last());
    }

    void dialogClosedWhileSearching()
    {
        QStringList names;
        // Enough slices that the search still runs when the test looks,
        // however slow the machine.
        for (int i = 0; i < 200 * FilterByTextDlg::SliceSize; ++i)
            names << QStringLiteral("Name %1").arg(i);
        Stations stations = stationsNamed(names);
        // Watches one station without keeping it alive, so the end of the test can see whether
        // anybody still holds it.
        const QWeakPointer<Preset> first = stations.first();
        // Created on the heap so that it can be deleted in the middle of a search. The guarded
        // pointer turns null by itself when the dialog goes.
        QPointer<FilterByTextDlg> dlg = new FilterByTextDlg;
        dlg->setStations(stations);
        typeAndTick(*dlg, QStringLiteral("name"));
        QTRY_VERIFY(dlg->results()->count() > 1);
        QVERIFY(dlg->isSearching());
        delete dlg.data();
        // No slice runs on the gone dialog: a step queued now runs after
        // any the dialog had posted.
        bool settled = false;
        QTimer::singleShot(0, this, [&settled] { settled = true; });
        QTRY_VERIFY_WITH_TIMEOUT(settled, 5000);
        QVERIFY(dlg.isNull());
        // The test's own list is the last known owner, so it has to be emptied before the check.
        // If a piece of the search had outlived the dialog with its copy of the list, the station
        // would still be alive.
        stations.clear();   // the dialog kept no station alive
        QVERIFY(first.isNull());
    }

    // ---- filter menu as a check list ----------------------------------------

    void checkListOfAMenu()
    {
        QMenu menu;
        const QStringList countries = {"Spain", "France", "Germany", "Austria", "Italy"};
        QList<QAction *> actions;
        for (const QString &country : countries) {
            QAction *action = menu.addAction(country);
            // The data marks an action as a filter entry. The separator and "Clear All Filters"
            // carry none and do not appear among the five rows.
            action->setData(country);
            action->setCheckable(true);
            actions << action;
        }
        menu.addSeparator();
        menu.addAction(QStringLiteral("Clear All Filters"));   // no data: not offered
        actions.at(0)->setChecked(true);
        actions.at(2)->setChecked(true);

        FilterDlg dlg;
        QCOMPARE(dlg.objectName(), QStringLiteral("FilterDlgClass"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Filter"));
        dlg.setMenu(&menu);
        // The rows are sorted by name while the menu is not, so row and action numbers differ:
        // Spain is action 0 but row 4, and Germany is action 2 and also row 2.
        QCOMPARE(rows(dlg.list()), (QStringList{"Austria", "France", "Germany", "Italy", "Spain"}));
        QCOMPARE(checkedRows(dlg.list()), (QStringList{"Germany", "Spain"}));

        // Two countries picked by the user.
        QList<QAction *> picked;
        dlg.list()->item(2)->setCheckState(Qt::Unchecked);   // Germany
        dlg.list()->item(1)->setCheckState(Qt::Checked);     // France
        dlg.checkedActions(picked);
        // The actions come back in the order of the rows, France before Spain, and not in that of
        // the menu. Ticking rows is what counts here; the actions' own check marks are not
        // consulted, since Germany's is still set.
        QCOMPARE(picked, (QList<QAction *>{actions.at(1), actions.at(0)}));

        // With only some rows checked the first click checks all five; with all of them checked
        // the second click clears them.
        QTest::mouseClick(dlg.selectAllButton(), Qt::LeftButton);
        QCOMPARE(checkedRows(dlg.list()).size(), 5);
        QTest::mouseClick(dlg.selectAllButton(), Qt::LeftButton);
        QCOMPARE(checkedRows(dlg.list()).size(), 0);

        // An action gone meanwhile is left out; filling again starts afresh.
        dlg.list()->item(0)->setCheckState(Qt::Checked);   // Austria
        dlg.list()->item(4)->setCheckState(Qt::Checked);   // Spain
        // Austria is action 3 and stands checked in row 0. Its pointer in actions dangles from
        // here on, so that entry must not be read again; only Spain's is used below.
        delete actions.at(3);
        picked.clear();
        dlg.checkedActions(picked);
        QCOMPARE(picked, QList<QAction *>{actions.at(0)});
        // The row of the deleted action stays until the menu is read anew, which then gives four
        // rows.
        dlg.setMenu(&menu);
        QCOMPARE(dlg.list()->count(), 4);
    }

    // ---- folders ------------------------------------------------------------

    void folderRenames_data()
    {
        QTest::addColumn<QStringList>("steps");   // "row:name" updates, "type:name" typed only
        QTest::addColumn<QMap<QString, QString>>("changes");
        using Map = QMap<QString, QString>;
        QTest::newRow("one rename") << QStringList{"1:Jazz Clubs"} << Map{{"Jazz", "Jazz Clubs"}};
        // The change is keyed by the name the folder had at the start, so the name in between,
        // "Jazzy", does not appear.
        QTest::newRow("renamed twice") << QStringList{"1:Jazzy", "1:Smooth"} << Map{{"Jazz", "Smooth"}};
        // A folder that ends with its old name still has an entry, mapping "Rock" to itself, so
        // whoever applies the changes has to expect such pairs.
        QTest::newRow("renamed back") << QStringList{"0:Rocks", "0:Rock"} << Map{{"Rock", "Rock"}};
        QTest::newRow("two folders") << QStringList{"0:Hard Rock", "2:Talk Radio"}
                                     << Map{{"Rock", "Hard Rock"}, {"Talk", "Talk Radio"}};
        // Update is not pressed here. The text still in the field is taken over when the dialog is
        // accepted.
        QTest::newRow("typed, not confirmed") << QStringList{"type2:News"} << Map{{"Talk", "News"}};
        QTest::newRow("empty text changes nothing") << QStringList{"1:"} << Map{};
    }
    void folderRenames()
    {
        QFETCH(QStringList, steps);
        FoldersDlg dlg;
        QCOMPARE(dlg.objectName(), QStringLiteral("FoldersDlg"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Folders"));
        dlg.setFolders({"Rock", "Jazz", "Talk"});
        for (const QString &step : steps) {
            const bool typedOnly = step.startsWith(QLatin1String("type"));
            // "type2:News" loses its first four characters and becomes "2:News", which gives row 2
            // and the text "News". A step such as "0:Hard Rock" is split as it stands.
            const QString rest = typedOnly ? step.mid(4) : step;
            dlg.list()->setCurrentRow(rest.section(QLatin1Char(':'), 0, 0).toInt());
            // Choosing a row brings its name into the field. In a second step on the same row this
            // also shows that the field follows the name just given, "Jazzy" before "Smooth" is
            // typed.
            QCOMPARE(dlg.edit()->text(), dlg.list()->currentItem()->text());
            dlg.edit()->clear();
            QTest::keyClicks(dlg.edit(), rest.section(QLatin1Char(':'), 1));
            if (!typedOnly)
                QTest::mouseClick(dlg.updateButton(), Qt::LeftButton);
        }
        dlg.show();
        // Pressed in every row, as confirming is what takes over a text that was only typed.
        QTest::mouseClick(dlg.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QTEST(dlg.folderChanges(), "changes");
    }

    void folderTextWithoutCurrentRow()
    {
        FoldersDlg dlg;
        dlg.setFolders({"Rock", "Jazz"});
        // Filling the list selects nothing, so the typed "Pop" belongs to no folder. Neither
        // Update nor the check before closing may then record a change or add a row, and the
        // dialog can still be accepted.
        QVERIFY(!dlg.list()->currentItem());
        QTest::keyClicks(dlg.edit(), QStringLiteral("Pop"));
        QTest::mouseClick(dlg.updateButton(), Qt::LeftButton);
        QVERIFY(dlg.canAccept());
        QVERIFY(dlg.folderChanges().isEmpty());
        QCOMPARE(rows(dlg.list()), (QStringList{"Rock", "Jazz"}));
    }

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    // Held by value, so changes to the global configuration during a test do not reach the saved
    // one.
    BASS::WebServiceConfig m_savedConfig;
};

QTEST_MAIN(TestFilterDialogs)
#include "tst_filterdialogs.moc"
