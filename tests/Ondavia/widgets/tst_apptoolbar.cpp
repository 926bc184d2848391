// The station button's mouse table (a click plays, two moves do nothing,
// three drag, a right press opens the menu), its drag bytes, the toolbar
// menu of every toolbar and the "Toolbars" chooser, against the fake
// window.
#include "fakemainwindow.h"
#include "menurunner.h"
#include "core/programobjects.h"
#include "presets/preset.h"
#include "presets/presets.h"
#include "presets/presetstream.h"
#include "settingsfixture.h"
#include "toolbarpresetsfile.h"
#include "widgets/apptoolbar.h"
#include "widgets/comboboxbase.h"
#include "dialogs/toolbarpresetsdlg.h"
#include "widgets/toolbarsdlg.h"

#include <QDialogButtonBox>
#include <QDrag>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

using TestSupport::FakeMainWindow;

namespace {

// A button whose drags are recorded instead of run; the drop target's
// answer is `answer`.
class RecordingButton : public AppToolBarButton
{
public:
    using AppToolBarButton::AppToolBarButton;
    // One entry for each drag started, so the size is the number of drags and an entry is the
    // payload of one.
    QList<QByteArray> drags;
    QStringList formats;
    Qt::DropAction answer = Qt::IgnoreAction;

protected:
    // Stands in for the blocking drag loop, so a test goes on at once. The formats are those of
    // the latest drag, while the payloads add up.
    Qt::DropAction execDrag(QDrag *drag) override
    {
        formats = drag->mimeData()->formats();
        drags << drag->mimeData()->data(QStringLiteral("text/station_id"));
        return answer;
    }
};

// Delivers one mouse event straight to the widget; its handlers have finished when this returns,
// so callers can check the result at once.
void send(QWidget *widget, QEvent::Type type, Qt::MouseButton button, const QPoint &at)
{
    // Follows Qt's convention for the two button values. For the left button, a press has it in
    // both, a move has no changed button but the left one held, and a release names the left
    // button with none held any more.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The id "S1" gives the name "Station S1", the text by which stationButtonsDialog() finds a
// station in the list.
QSharedPointer<Preset> station(const QString &id)
{
    QSharedPointer<Preset> preset(new Preset);
    preset->setStationId(id);
    preset->setStationName(QStringLiteral("Station ") + id);
    return preset;
}

int calls(const FakeMainWindow &window, const QString &name)
{
    return window.count(name);
}

// Reads the latest logged call whatever its name, so callers check with calls() first that the
// expected one was made. An empty log or an index past the end gives an invalid QVariant.
QVariant lastArg(const FakeMainWindow &window, int index)
{
    return window.log.isEmpty() ? QVariant() : window.log.last().second.value(index);
}

} // namespace

// Each test makes its own FakeMainWindow, whose log starts empty, so the call counts are absolute
// and do not depend on the order of the tests.
class TestAppToolBar : public QObject
{
    Q_OBJECT

private slots:
    void buttonTable_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("plays");
        QTest::addColumn<int>("drags");
        QTest::addColumn<int>("menus");
        QTest::newRow("click") << int(Qt::LeftButton) << 0 << 1 << 0 << 0;
        QTest::newRow("one move") << int(Qt::LeftButton) << 1 << 1 << 0 << 0;
        // The gap between the two gestures: too much movement for a click, too little for a drag.
        QTest::newRow("two moves") << int(Qt::LeftButton) << 2 << 0 << 0 << 0;
        QTest::newRow("three moves") << int(Qt::LeftButton) << 3 << 0 << 1 << 0;
        QTest::newRow("right press") << int(Qt::RightButton) << 0 << 0 << 0 << 1;
    }

    void buttonTable()
    {
        QFETCH(int, button);
        QFETCH(int, moves);
        QFETCH(int, plays);
        QFETCH(int, drags);
        QFETCH(int, menus);
        // The button is never handed this window, yet its calls end up in the log, so the window
        // has to exist before the events are sent.
        FakeMainWindow window;
        QToolBar bar;
        auto *b = new RecordingButton(&bar);
        b->setPreset(station(QStringLiteral("S1")));
        bar.addWidget(b);
        const auto mouse = Qt::MouseButton(button);
        const QPoint at(4, 4);
        send(b, QEvent::MouseButtonPress, mouse, at);
        // Each move goes one pixel to the right: three moves take x from 4 to 5, 6 and 7, and the
        // release comes at 7. With so short a way it is the number of moves that tells the rows
        // apart.
        for (int i = 0; i < moves; ++i)
            send(b, QEvent::MouseMove, mouse, at + QPoint(i + 1, 0));
        send(b, QEvent::MouseButtonRelease, mouse, at + QPoint(moves, 0));
        QCOMPARE(calls(window, QStringLiteral("playToolbarPreset")), plays);
        QCOMPARE(b->drags.size(), drags);
        QCOMPARE(calls(window, QStringLiteral("showStationButtonMenu")), menus);
        if (plays)
            QCOMPARE(lastArg(window, 0).toString(), QStringLiteral("S1"));
        if (menus)
            QCOMPARE(lastArg(window, 1).toPoint(), b->mapToGlobal(at));
        // A right press never reaches the tool button's own press (it would
        // show the button down).
        if (mouse == Qt::RightButton)
            QVERIFY(!b->isDown());
        // Whichever way the gesture ended, the button is back at its start, so moves of one
        // gesture cannot count towards the next.
        QCOMPARE(b->moveCount(), 0);
        QVERIFY(!b->isPressed());
    }

    void dragBytes()
    {
        FakeMainWindow window;
        QToolBar bar;
        // A QPointer turns null when its object is deleted, which is how the test sees whether the
        // button is still there.
        QPointer<RecordingButton> b = new RecordingButton(&bar);
        b->setPreset(station(QStringLiteral("AB12")));
        bar.addWidget(b);
        b->slot_startDrag();
        // The payload is the word StationButton, a bar and the station id, offered in a single
        // format.
        QCOMPARE(b->drags, QList<QByteArray>{QByteArray("StationButton|AB12")});
        QCOMPARE(b->formats, QStringList{QStringLiteral("text/station_id")});
        // No target took it: the button stays; further moves without a
        // press start nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Pending deferred deletions have just been delivered, so a live button means that the
        // refused drag scheduled none.
        QVERIFY(b);
        // Four moves are more than the three that make a drag after a press, so only the missing
        // press can hold it back.
        for (int i = 0; i < 4; ++i)
            send(b, QEvent::MouseMove, Qt::NoButton, QPoint(i, i));
        QCOMPARE(b->drags.size(), 1);
        // A target that took the drop: the button goes.
        b->answer = Qt::MoveAction;
        b->slot_startDrag();
        // The button is deleted through a posted event, and this test runs no event loop that
        // would deliver it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!b);
    }

    void buttonWithoutStation()
    {
        FakeMainWindow window;
        RecordingButton b;
        // The same gestures that open the menu and start a drag in buttonTable(), now on a button
        // that was given no preset.
        send(&b, QEvent::MouseButtonPress, Qt::RightButton, QPoint(2, 2));
        send(&b, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(2, 2));
        for (int i = 0; i < 3; ++i)
            send(&b, QEvent::MouseMove, Qt::LeftButton, QPoint(3 + i, 2));
        send(&b, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(2, 2));
        // The empty log covers playing and the menu together; drags are recorded in the button
        // itself.
        QVERIFY(window.log.isEmpty());
        QVERIFY(b.drags.isEmpty());
    }

    void toolbarMenu()
    {
        FakeMainWindow window;
        QMainWindow host;
        auto *first = new AppToolBar(&host);
        first->setWindowTitle(QStringLiteral("Main Toolbar"));
        // A plain QToolBar, to show that the menu also lists toolbars that are not an AppToolBar.
        auto *second = new QToolBar(QStringLiteral("Custom Toolbar"), &host);
        host.addToolBar(first);
        host.addToolBar(second);
        window.bars = {first, second};
        host.show();
        // Hidden by itself while the host stays shown, so the menu has one checked and one
        // unchecked entry.
        second->hide();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QT_EXT::ScopedMenuPicks picks;
        // The choice has to be set before the menu opens, because the entry has already taken
        // effect when showContextMenu() returns.
        picks.pick({QStringLiteral("Main Toolbar")});
        first->showContextMenu(QPoint(10, 10));
        QCOMPARE(picks.count(), 1);
        const QList<QT_EXT::MenuEntry> entries = picks.last().entries;
        // One entry for each of the two toolbars in window.bars, then the separator and the
        // configure entry.
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(0).text, QStringLiteral("Main Toolbar"));
        QVERIFY(entries.at(0).checkable && entries.at(0).checked);
        QCOMPARE(entries.at(1).text, QStringLiteral("Custom Toolbar"));
        QVERIFY(entries.at(1).checkable && !entries.at(1).checked);
        QVERIFY(entries.at(2).separator);
        QCOMPARE(entries.at(3).text, QStringLiteral("Configure toolbars..."));
        // The visible toolbar chosen: hidden.
        QVERIFY(!first->isVisible());

        picks.pick({QStringLiteral("Custom Toolbar")});
        first->showContextMenu(QPoint(10, 10));
        QVERIFY(second->isVisible());
        picks.pick({QStringLiteral("Configure toolbars...")});
        first->showContextMenu(QPoint(10, 10));
        QCOMPARE(calls(window, QStringLiteral("configureToolbars")), 1);
        // The toolbar menu passes 0 here, where the chooser passes its own address; see chooser().
        QCOMPARE(lastArg(window, 0).toULongLong(), 0ull);
        QVERIFY(picks.missed().isEmpty());
    }

    void chooser()
    {
        FakeMainWindow window;
        QToolBar one(QStringLiteral("Main Toolbar"));
        QToolBar two(QStringLiteral("Custom Toolbar"));
        window.bars = {&one};
        ToolbarsDlg dialog;
        dialog.setToolBars(window.bars);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Toolbars"));
        QCOMPARE(dialog.toolbarList()->count(), 1);

        // "New Toolbar" cancelled: the list stays; accepted: it shows the
        // window's toolbars again.
        dialog.newButton()->click();
        QCOMPARE(dialog.toolbarList()->count(), 1);
        window.configureAnswer = true;
        // Changed only in the window, not through setToolBars(): the second row can appear only if
        // the dialog asks the window again after the accepted answer.
        window.bars = {&one, &two};
        dialog.newButton()->click();
        QCOMPARE(calls(window, QStringLiteral("configureToolbars")), 2);
        // The dialog passes itself along as a plain number, so the comparison is made on the
        // address.
        QCOMPARE(lastArg(window, 0).toULongLong(), quintptr(&dialog));
        QCOMPARE(dialog.toolbarList()->count(), 2);
        QCOMPARE(dialog.toolbarList()->item(1)->text(), QStringLiteral("Custom Toolbar"));

        // OK without a row: no toolbar; with the second row: that toolbar.
        dialog.show();
        dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.selectedToolBar());
        // OK has closed the dialog, so it is shown again for the second choice.
        dialog.show();
        dialog.toolbarList()->setCurrentRow(1);
        dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.selectedToolBar(), &two);
        QVERIFY(!dialog.isVisible());
    }
    // "Station Buttons": the order given one toolbar survives a look at
    // another; OK numbers the shown toolbars' stations in that order and
    // keeps the station of a toolbar the chooser does not list.
    void stationButtonsDialog()
    {
        // Declared first and so destroyed last, after the dialog and the toolbars.
        SettingsFixture settings;
        FakeMainWindow window;
        QToolBar alpha(QStringLiteral("Alpha"));
        // The object name is what a station record stores, while the title is what the user sees.
        // Both differ here, so the test can tell which of them a record was matched by.
        alpha.setObjectName(QStringLiteral("barA"));
        QToolBar beta(QStringLiteral("Beta"));
        beta.setObjectName(QStringLiteral("barB"));
        window.bars = {&alpha, &beta};
        g_toolbarPresets.setName(QStringLiteral("toolbar"), false);
        // The preset list is global and outlives a test, so it is emptied here and again at the
        // end.
        g_toolbarPresets.clear(false);
        auto put = [](const QString &id, const QString &toolbar, int position) {
            QSharedPointer<Preset> preset = station(id);
            preset->setToolbar(toolbar);
            preset->setPosition(position);
            PresetStream stream;
            stream.setUrl(QStringLiteral("http://127.0.0.1:9/") + id);
            preset->addStream(stream, true);
            g_toolbarPresets.insert(preset);
        };
        put(QStringLiteral("A1"), QStringLiteral("barA"), 0);
        // No toolbar in window.bars is called "gone". Its position 1 lies between A1 at 0 and A2
        // at 2, so reordering those two has to work around a station that the dialog never shows.
        put(QStringLiteral("X1"), QStringLiteral("gone"), 1);
        put(QStringLiteral("A2"), QStringLiteral("barA"), 2);
        // Older records name the toolbar by its title.
        put(QStringLiteral("B1"), QStringLiteral("Beta"), 3);
        QVERIFY(g_toolbarPresets.save());

        ToolbarPresetsDlg dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Station Buttons"));
        QVERIFY(dialog.toolbarChooser()->isVisible());
        // Reads the list anew at each call, as its content changes with the chosen toolbar.
        auto rows = [&dialog] {
            QStringList texts;
            for (int i = 0; i < dialog.list()->count(); ++i)
                texts << dialog.list()->item(i)->text();
            return texts;
        };
        QCOMPARE(rows(), (QStringList{QStringLiteral("Station A1"), QStringLiteral("Station A2")}));
        dialog.list()->setCurrentRow(1);
        // Moves A2 from row 1 to row 0. Nothing is confirmed yet, so the dialog itself has to
        // remember this order while the other toolbar is shown.
        dialog.upButton()->click();
        dialog.toolbarChooser()->setCurrentIndex(1);
        QCOMPARE(dialog.currentToolBarIndex(), 1);
        // B1 is found although its record says "Beta" and not "barB".
        QCOMPARE(rows(), QStringList{QStringLiteral("Station B1")});
        dialog.toolbarChooser()->setCurrentIndex(0);
        QCOMPARE(rows(), (QStringList{QStringLiteral("Station A2"), QStringLiteral("Station A1")}));
        dialog.buttons()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.isVisible());

        const QStringList ids = TestSupport::savedToolbarPresetIds();
        // Four stations went in and four must come out. Beyond that only A2 before A1 is fixed;
        // where X1 and B1 stand among them is left open.
        QCOMPARE(ids.size(), 4);
        QVERIFY(ids.indexOf(QStringLiteral("A2")) < ids.indexOf(QStringLiteral("A1")));
        QVERIFY(ids.contains(QStringLiteral("X1")));
        QVERIFY(ids.contains(QStringLiteral("B1")));
        g_toolbarPresets.clear(false);
    }
};

QTEST_MAIN(TestAppToolBar)
#include "tst_apptoolbar.moc"
