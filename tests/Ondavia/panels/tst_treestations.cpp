// The model-based station tree: filtering as typed, keyboard, selection,
// the saved and default sorts, grouping, the hover button across filter
// passes (each pass replaces the model) and activation.
#include "panels/treestations.h"

#include "fakemainwindow.h"
#include "iconmenu.h"
#include "panels/stationsmodel.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using TestSupport::StationListFixture::Stations;

namespace {

// Sends the event straight to the widget and returns once it has been handled, so a check can
// follow at once. The position is in the widget's own coordinates; the global one is derived from
// it. For a move both button arguments are NoButton, for a press both name the left button.
void mouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// As a user double-clicks: press, release, then the double click.
void doubleClick(QWidget *viewport, const QPoint &pos)
{
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, pos);
}

// A tree set up as its frame sets it up, flat unless told otherwise.
struct Tree
{
    // The group setting lives in the AppSettings singleton, not in the tree, so it is written
    // before the tree gets its stations. A test that changes it later has to call reloadStations()
    // to see an effect.
    explicit Tree(int groupSetting = -1, const QString &name = QStringLiteral("stationsTree"))
    {
        AppSettings::instance().SetGroupColumnSearch(groupSetting);
        tree.setObjectName(name);
        // A fixed size, so that the rows the tests click and hover have a place in the viewport.
        tree.resize(700, 400);
    }
    // Tests that click into the viewport call this first, because row positions mean something
    // once the window is laid out and exposed.
    void show()
    {
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
    }
    // Fixture stations carry the id "ID_" plus their name, so "Talk" is found as "ID_Talk". The
    // model is asked anew on each call, which keeps the result right after a filter pass has
    // replaced it; an index kept from before the pass would belong to a deleted model.
    QModelIndex indexOf(const QString &name) const
    {
        return tree.stationsModel()->indexOfStation(QStringLiteral("ID_") + name);
    }
    // The point is in viewport coordinates, which is what clicks and mouse() on the viewport
    // expect.
    QPoint centreOf(const QString &name) const { return tree.visualRect(indexOf(name)).center(); }
    TreeStations tree;
};

// The figure 128 is spread over seven stations, each holding it in a different field: name, genre,
// bitrate, comment (inside 1280), tags, state and type. Talk and Studio 10 hold it nowhere. The
// sort and group tests use the same list, so a changed name, country or bitrate shifts their
// expected values as well.
QStringList fixture()
{
    return {
        "Radio 128;kbps=64;country=Spain",
        "Jazz One;genre=Smooth 128 jazz;kbps=32;country=France",
        "Rock Hits;kbps=128;country=Italy",
        "News Line;comment=Since 1280 on air;kbps=96;country=Spain",
        "Talk;kbps=320;country=Spain",
        "Studio 10;kbps=96;country=Chile",
        "Tagged;tags=top128;kbps=48;country=Peru",
        "Regional;state=Area 128;kbps=48;country=Peru",
        "Typed;type=AAC128+;kbps=48;country=Peru",
    };
}

} // namespace

// Each test builds its own settings, window, stations and tree, in that order. The tree works on
// the address of the station list, so it is declared after the list and thereby destroyed before
// it. initHeader() comes before setStations(), since there is no model until the header is set up.
class TestTreeStations : public QObject
{
    Q_OBJECT
private slots:
    // QSignalSpy can record a Preset pointer as a signal argument once the type is registered, so
    // this runs ahead of the tests.
    void initTestCase() { qRegisterMetaType<Preset *>(); }

    // Each row gives a typed text and the names it must leave; the test reads both by column name.
    void filterByTextAndBitrate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Name, genre, tags, comment, stream type, state, or the bitrate of
        // the current stream for a number.
        QTest::newRow("128") << "128"
                             << QStringList{"Radio 128", "Jazz One", "Rock Hits", "News Line", "Tagged",
                                            "Regional", "Typed"};
        // 320 kbps holds a 0, but 0 matches by text only.
        QTest::newRow("0") << "0" << QStringList{"News Line", "Studio 10"};
        // The country is searched too, and upper and lower case count as equal: sPAIN finds the
        // three stations from Spain.
        QTest::newRow("country, any case") << "sPAIN" << QStringList{"Radio 128", "News Line", "Talk"};
        // No text in the fixture contains 320, so Talk can be found through its bitrate alone.
        QTest::newRow("320 by bitrate") << "320" << QStringList{"Talk"};
        // A filter without a match is still a filter: zero rows, and one signal that reports 0.
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void filterByTextAndBitrate()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Stations stations(fixture());
        Tree t;
        t.tree.initHeader();
        t.tree.setStations(&stations.list);
        // Created after setStations(), so the single signal expected below belongs to the filter
        // pass.
        QSignalSpy filteredSpy(&t.tree, &TreeStations::signal_Filtered);

        t.tree.filterStations(text);
        // In the list's order (sorted by location); compared as a set.
        QStringList names = Stations::names(t.tree.filteredList());
        // Both sides are sorted by name, as the expected names stand in fixture order.
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
        QVERIFY(t.tree.isFiltered());
        // The row count equals the number of matches because this tree is flat; in a grouped one
        // the top rows would be the groups.
        QCOMPARE(t.tree.stationsModel()->rowCount(), expected.size());
        QCOMPARE(filteredSpy.count(), 1);
        // The signal carries the number of matches first and the typed text second.
        QCOMPARE(filteredSpy.first().at(0).toInt(), expected.size());
        QCOMPARE(filteredSpy.first().at(1).toString(), text);
        // The owner's list is untouched.
        QCOMPARE(stations.list.size(), fixture().size());
    }

    // An empty filter text matches every station but still puts the tree into the filtered state,
    // with a model of its own. Escape has to leave that state although the list on screen looks
    // the same before and after.
    void escapeAfterAnEmptyFilterRebuildsTheList()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Stations stations(fixture());
        Tree t;
        t.tree.initHeader();
        t.tree.setStations(&stations.list);
        QSignalSpy cleared(&t.tree, &TreeStations::signal_filterCleared);
        QSignalSpy filteredSpy(&t.tree, &TreeStations::signal_Filtered);

        // Escape without a filter changes nothing.
        QTest::keyClick(&t.tree, Qt::Key_Escape);
        // The unfiltered tree must not report a cleared filter, or the counts below would be one
        // too high.
        QCOMPARE(cleared.count(), 0);

        t.tree.filterStations(QString());
        QVERIFY(t.tree.isFiltered());
        QCOMPARE(t.tree.filteredList().size(), stations.list.size());
        // QPointer turns null when its object is deleted, which lets the test see that the
        // filter's model is really gone and not just replaced in the view.
        QPointer<StationsModel> filteredModel = t.tree.stationsModel();

        QTest::keyClick(&t.tree, Qt::Key_Escape);
        QVERIFY(!t.tree.isFiltered());
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(cleared.first().at(0).toInt(), stations.list.size());
        // Two signals: one for the empty filter pass and one for clearing it. The second reports
        // the full list size with an empty text.
        QCOMPARE(filteredSpy.count(), 2);
        QCOMPARE(filteredSpy.last().at(0).toInt(), stations.list.size());
        QCOMPARE(filteredSpy.last().at(1).toString(), QString());
        // The filter's model went once the whole list was shown.
        QVERIFY(filteredModel.isNull());
        // The model works on the owner's list again, by address, and not on a list of matches.
        QCOMPARE(t.tree.stationsModel()->source(), &stations.list);

        // Backspace clears a filter too.
        t.tree.filterStations(QStringLiteral("Rock"));
        QTest::keyClick(&t.tree, Qt::Key_Backspace);
        QVERIFY(!t.tree.isFiltered());
        // One for Escape and one for Backspace; the first Escape, pressed without a filter, added
        // nothing.
        QCOMPARE(cleared.count(), 2);
    }

    // A plain letter or digit is passed on through signal_startFiltering so that the filter can
    // begin with it. Keys with Ctrl, function keys and arrows must not be reported.
    void typedLettersStartTheFilterButCtrlKeepsItsMeaning()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Stations stations(fixture());
        Tree t;
        t.tree.initHeader();
        t.tree.setStations(&stations.list);
        t.show();
        QSignalSpy typed(&t.tree, &TreeStations::signal_startFiltering);

        QTest::keyClick(&t.tree, Qt::Key_A);
        QTest::keyClick(&t.tree, Qt::Key_7);
        QCOMPARE(typed.count(), 2);
        // The letter arrives as a capital although no Shift was pressed.
        QCOMPARE(typed.at(0).at(0).value<QChar>(), QChar('A'));
        QCOMPARE(typed.at(1).at(0).value<QChar>(), QChar('7'));

        QTest::keyClick(&t.tree, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(typed.count(), 2);
        // Rows are selected whole and selectedIndexes() lists every cell, so Ctrl+A gives stations
        // times columns: nine stations make 9 x columnCount() indexes.
        const int cells = stations.list.size() * t.tree.stationsModel()->columnCount();
        QCOMPARE(t.tree.selectionModel()->selectedIndexes().size(), cells);
        // F keys and arrows are the tree's own.
        QTest::keyClick(&t.tree, Qt::Key_F5);
        QTest::keyClick(&t.tree, Qt::Key_Down);
        QCOMPARE(typed.count(), 2);
    }

    // currentPreset() answers with a station while one row is selected and with null as soon as
    // there are two. signal_selChanged carries the same answer, so a receiver has to expect a null
    // pointer.
    void currentStationNeedsExactlyOneRow()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Stations stations(fixture());
        Tree t;
        t.tree.initHeader();
        t.tree.setStations(&stations.list);
        t.show();
        QSignalSpy changed(&t.tree, &TreeStations::signal_selChanged);

        QTest::mouseClick(t.tree.viewport(), Qt::LeftButton, Qt::NoModifier, t.centreOf("Talk"));
        // Pointers are compared: the tree hands out the owner's record itself, not a copy.
        QCOMPARE(t.tree.currentPreset(), stations.byName(QStringLiteral("Talk")));
        QCOMPARE(changed.last().at(0).value<Preset *>(), stations.byName(QStringLiteral("Talk")));

        // Ctrl adds the row to the selection where a plain click would replace it, giving two
        // selected rows.
        QTest::mouseClick(t.tree.viewport(), Qt::LeftButton, Qt::ControlModifier, t.centreOf("Rock Hits"));
        QCOMPARE(t.tree.selectionModel()->selectedRows().size(), 2);
        QVERIFY(!t.tree.currentPreset());
        QVERIFY(!changed.last().at(0).value<Preset *>());
    }

    void savedSortIsKeptAndTheDefaultIsLocation()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Stations stations(fixture());
        {
            // This tree has its own name and scope, so it is gone before the one with the saved
            // sort is made.
            Tree t(-1, QStringLiteral("defaultSortTree"));
            t.tree.initHeader();
            t.tree.setStations(&stations.list);
            // The column id is not the header section; viewColumnOf() translates it to the section
            // the view uses.
            const int location = t.tree.stationsModel()->viewColumnOf(StationsModel::ColumnLocation);
            QCOMPARE(t.tree.header()->sortIndicatorSection(), location);
            QCOMPARE(t.tree.header()->sortIndicatorOrder(), Qt::AscendingOrder);
            QCOMPARE(t.tree.sortColumn(), location);
        }
        // A saved sort: names, descending.
        QSettings settings;
        Tree t(-1, QStringLiteral("savedSortTree"));
        // The keys come from the tree itself, and the values must be stored before initHeader()
        // and setStations() run. Section 0 is the name column, and the order is stored as a plain
        // int.
        settings.setValue(t.tree.sortColumnKey(), 0);
        settings.setValue(t.tree.sortOrderKey(), int(Qt::DescendingOrder));
        settings.sync();
        t.tree.initHeader();
        t.tree.setStations(&stations.list);
        QCOMPARE(t.tree.header()->sortIndicatorSection(), 0);
        QCOMPARE(t.tree.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        // Descending by name puts Typed ahead of Talk and Tagged, and leaves Jazz One in the last
        // of the nine rows.
        QCOMPARE(t.tree.stationsModel()->index(0, 0).data().toString(), QStringLiteral("Typed"));
        QCOMPARE(t.tree.stationsModel()->index(stations.list.size() - 1, 0).data().toString(),
                 QStringLiteral("Jazz One"));
        // A filter pass keeps the order.
        t.tree.filterStations(QStringLiteral("128"));
        // Typed matches 128 through its stream type AAC128+, so it has to be first among the seven
        // matches too.
        QCOMPARE(t.tree.stationsModel()->index(0, 0).data().toString(), QStringLiteral("Typed"));
    }

    void groupSettingAboveTwoStaysFlat()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Stations stations(fixture());
        // Any group setting above 2 is expected to mean no grouping; 5 stands for those values.
        Tree t(5);
        t.tree.initHeader();
        t.tree.setStations(&stations.list);
        QVERIFY(!t.tree.stationsModel()->isGrouped());
        QCOMPARE(t.tree.groupColumnId(), -1);
        QCOMPARE(t.tree.indentation(), 2);

        // By country: group rows and a wider indentation, which a later flat
        // list keeps.
        AppSettings::instance().SetGroupColumnSearch(2);
        // Changing the setting leaves the present model as it is; the reload builds the rows by
        // the new value.
        t.tree.reloadStations();
        QVERIFY(t.tree.stationsModel()->isGrouped());
        QCOMPARE(t.tree.indentation(), 12);
        // rowCount() without a parent counts the groups: the nine stations come from five
        // countries.
        QVERIFY(t.tree.stationsModel()->rowCount() < stations.list.size());
        // Groups start expanded. The tests that click or hover a station in a grouped tree rely on
        // that, since a row in a collapsed group has no place on screen.
        QVERIFY(t.tree.isExpanded(t.tree.stationsModel()->index(0, 0)));
        AppSettings::instance().SetGroupColumnSearch(5);
        t.tree.reloadStations();
        QVERIFY(!t.tree.stationsModel()->isGrouped());
        QCOMPARE(t.tree.indentation(), 12);
    }

    // The button belongs to a hovered row, and that row's index dies with its model on each filter
    // pass. The test checks that nothing of the old row survives a pass, then that hovering anew
    // brings the button back with the right station and the right state.
    void hoverButtonAcrossFilterPasses()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Stations stations(fixture());
        Tree t(2);
        t.tree.initHeader();
        t.tree.setStations(&stations.list);
        t.show();
        QT_EXT::IconMenu *strip = t.tree.iconMenu();
        QVERIFY(strip->toolbar());

        // The tree is grouped by country here, so the y of the row is looked up; x = 10 just has
        // to lie inside the viewport.
        mouse(t.tree.viewport(), QEvent::MouseMove, QPoint(10, t.centreOf("Talk").y()), Qt::NoButton, Qt::NoButton);
        QVERIFY(strip->toolbar()->isVisible());
        QCOMPARE(t.tree.stationOfIndex(t.tree.hoverIndex()), stations.byName(QStringLiteral("Talk")));
        QCOMPARE(strip->itemAt(0)->toolTip, QStringLiteral("Start playing"));
        QPointer<StationsModel> oldModel = t.tree.stationsModel();
        QPointer<QItemSelectionModel> oldSelection = t.tree.selectionModel();

        // A filter pass: the old model and its selection model go, the
        // hovered row with them; the button does nothing until a new row is
        // hovered.
        t.tree.filterStations(QStringLiteral("Spain"));
        // No event loop runs between the filter call and this check, so the old model and its
        // selection model must be deleted by the time the call returns.
        QVERIFY(oldModel.isNull());
        QVERIFY(oldSelection.isNull());
        QVERIFY(!t.tree.hoverIndex().isValid());
        QVERIFY(!strip->toolbar()->isVisible());
        // The actions can be triggered even with the button hidden. With no valid hover index
        // neither may reach the window, hence a sum of 0 calls.
        t.tree.hoverPlayAction()->trigger();
        t.tree.hoverStopAction()->trigger();
        QCOMPARE(window.count("connectPreset") + window.count("stopStationId"), 0);

        // Several passes in a row, the mouse over the rows in between.
        for (const QString &text : {QStringLiteral("a"), QStringLiteral("Spain"), QString()}) {
            mouse(t.tree.viewport(), QEvent::MouseMove, QPoint(10, 5), Qt::NoButton, Qt::NoButton);
            t.tree.filterStations(text);
        }
        // The last pass used an empty text, which counts as a filter, so there is still one to
        // clear.
        t.tree.clearFilter();

        mouse(t.tree.viewport(), QEvent::MouseMove, QPoint(10, t.centreOf("News Line").y()), Qt::NoButton,
              Qt::NoButton);
        QCOMPARE(t.tree.stationOfIndex(t.tree.hoverIndex()), stations.byName(QStringLiteral("News Line")));
        QVERIFY(strip->toolbar()->isVisible());
        // The button's click plays the hovered station.
        mouse(strip->toolbar(), QEvent::MouseButtonPress, QPoint(8, 8), Qt::LeftButton, Qt::LeftButton);
        // A press without a release was sent, so the button has to act on the press.
        QCOMPARE(window.calls("connectPreset").size(), 1);
        // The first three arguments are compared: the station id and two flags.
        QCOMPARE(window.calls("connectPreset").first().mid(0, 3),
                 (QVariantList{QStringLiteral("ID_News Line"), true, true}));

        // An active station shows the stop state, whose click stops its own
        // stream.
        stations.byName(QStringLiteral("News Line"))->setState(1);
        // The mouse goes to another row and back, so that News Line is hovered afresh after its
        // state has changed.
        mouse(t.tree.viewport(), QEvent::MouseMove, QPoint(10, t.centreOf("Talk").y()), Qt::NoButton, Qt::NoButton);
        mouse(t.tree.viewport(), QEvent::MouseMove, QPoint(10, t.centreOf("News Line").y()), Qt::NoButton,
              Qt::NoButton);
        QCOMPARE(strip->itemAt(0)->toolTip, QStringLiteral("Stop playing"));
        QVERIFY(strip->itemAt(0)->alternate);
        mouse(strip->toolbar(), QEvent::MouseButtonPress, QPoint(8, 8), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(window.calls("stopStationId"), (QList<QVariantList>{{QStringLiteral("ID_News Line"), true}}));

        // A wheel turn hides it.
        QWheelEvent wheel(QPointF(10, 10), QPointF(t.tree.viewport()->mapToGlobal(QPoint(10, 10))), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // The wheel event carries an angle delta of -120, one ordinary notch downwards, and goes
        // to the viewport as a real one would.
        QApplication::sendEvent(t.tree.viewport(), &wheel);
        QVERIFY(!strip->toolbar()->isVisible());
    }

    void activationPlaysTheRowsStation()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Stations stations(fixture());
        Tree t(2);
        t.tree.initHeader();
        t.tree.setStations(&stations.list);
        t.show();
        // The clicks that lead up to the double click must not start the station as well: one
        // connectPreset call in all.
        doubleClick(t.tree.viewport(), t.centreOf("Rock Hits"));
        QCOMPARE(window.calls("connectPreset").size(), 1);
        QCOMPARE(window.calls("connectPreset").first().mid(0, 3),
                 (QVariantList{QStringLiteral("ID_Rock Hits"), true, true}));
        // A group row starts nothing.
        const QModelIndex group = t.tree.stationsModel()->index(0, 0);
        // A group row has no station, so stationOfIndex() gives null, and the call count stays at
        // 1 after the double click.
        QVERIFY(!t.tree.stationOfIndex(group));
        doubleClick(t.tree.viewport(), t.tree.visualRect(group).center());
        QCOMPARE(window.calls("connectPreset").size(), 1);
    }

    void headerAndOwnerOperations()
    {
        SettingsFixture fx;
        TestSupport::FakeMainWindow window;
        Stations stations(fixture());
        Tree t;
        // Before the header is set up there is no model.
        QVERIFY(!t.tree.currentPreset());
        QVERIFY(!t.tree.stationById(QStringLiteral("ID_Talk")));
        // With no model there is nothing to filter; the call just has to return without harm.
        t.tree.filterStations(QStringLiteral("x"));
        t.tree.initHeader();
        QCOMPARE(t.tree.header()->sectionSize(0), 200);
        QCOMPARE(t.tree.header()->sectionSize(2), 150);
        t.tree.setStations(&stations.list);
        QVERIFY(t.tree.hasStations());

        // Both sections start from the same width, so the double clicks show the difference:
        // section 4 goes back to 60, section 3 stays at 90.
        t.tree.header()->resizeSection(4, 90);
        t.tree.header()->resizeSection(3, 90);
        t.tree.onHeaderDoubleClicked(4);
        t.tree.onHeaderDoubleClicked(3);
        QCOMPARE(t.tree.header()->sectionSize(4), 60);
        QCOMPARE(t.tree.header()->sectionSize(3), 90);

        QCOMPARE(t.tree.stationById(QStringLiteral("ID_Talk")), stations.byName(QStringLiteral("Talk")));
        QCOMPARE(t.tree.stationByUrl(stations.byName(QStringLiteral("Rock Hits"))->currentUrl()), stations.byName(QStringLiteral("Rock Hits")));

        // A copy of the fixture's record, since addStation() is given a Preset and not a pointer.
        Preset extra = *TestSupport::StationListFixture::record(QStringLiteral("Extra;kbps=64"));
        t.tree.addStation(extra);
        // Adding and removing through the tree changes the owner's list itself, from nine to ten
        // stations and back.
        QCOMPARE(stations.list.size(), fixture().size() + 1);
        QVERIFY(t.tree.stationById(QStringLiteral("ID_Extra")));
        t.tree.removeStationById(QStringLiteral("ID_Extra"));
        QCOMPARE(stations.list.size(), fixture().size());
        QVERIFY(!t.tree.stationById(QStringLiteral("ID_Extra")));

        // The state is set by station id and must arrive in the owner's record.
        t.tree.setRowState(QStringLiteral("ID_Talk"), 3);
        QCOMPARE(stations.byName(QStringLiteral("Talk"))->state(), 3);

        t.tree.selectStationRow(stations.byName(QStringLiteral("Studio 10")), false);
        QCOMPARE(t.tree.currentPreset(), stations.byName(QStringLiteral("Studio 10")));

        QList<Preset *> all;
        t.tree.appendStationsTo(all);
        QCOMPARE(all.size(), stations.list.size());

        // Afterwards the tree answers as it did before initHeader(): no model, no stations and a
        // null current station.
        t.tree.dropModel();
        QVERIFY(!t.tree.stationsModel());
        QVERIFY(!t.tree.hasStations());
        QVERIFY(!t.tree.currentPreset());
    }
};

QTEST_MAIN(TestTreeStations)
#include "tst_treestations.moc"
