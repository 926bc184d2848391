// The keyboard menu: letters step through the entries that start with them
// and wrap around, never open a sub-menu, Backspace closes the menu, the
// arrows move as in any menu, and the scrolling clause of the style sheet
// stays single.
#include "menuaccessible.h"

#include <QAction>
#include <QtTest>

using QT_EXT::MenuAccessible;

// Each test builds its own menu and shows it with popup, which returns at once, where exec would
// block until the menu closes. The keys are then sent to the menu itself.
class TestMenuAccessible : public QObject
{
    Q_OBJECT

private slots:
    void lettersCycleThroughTheirEntries_data();
    void lettersCycleThroughTheirEntries();
    void letterChoosingASubMenuLeavesItClosed();
    void backspaceCloses();
    void arrowsMoveAsInAnyMenu();
    void scrollClauseStaysSingle();

private:
    // Presses a key on the shown menu and lets the chosen entry become
    // active, as the short pause after a letter does.
    static void press(MenuAccessible &menu, Qt::Key key)
    {
        // A letter only marks an entry as pending. Calling the slot directly makes it active
        // without waiting for the pause, so the tests do not depend on timing.
        QTest::keyClick(&menu, key);
        menu.slot_selectAction();
    }
    // Gives -1 when no entry is active, since a null action is not in the list.
    static int activeRow(const QMenu &menu) { return menu.actions().indexOf(menu.activeAction()); }
};

void TestMenuAccessible::lettersCycleThroughTheirEntries_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("startRow");       // active before the presses, -1 none
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("rows");    // active row after each press

    // Rows 0, 2 and 3 start with A when case is ignored. Five presses from no active entry
    // therefore give 0, 2, 3 and, after the wrap, 0 and 2.
    const QStringList abaa{"Alpha", "Bravo", "apple", "Acorn"};
    QTest::newRow("A from nothing, wrapping") << abaa << -1 << int(Qt::Key_A) << QList<int>{0, 2, 3, 0, 2};
    // The only match is already active: the search wraps around and comes back to row 1 instead of
    // losing the entry.
    QTest::newRow("B only once, active") << abaa << 1 << int(Qt::Key_B) << QList<int>{1, 1};
    QTest::newRow("B from the first") << abaa << 0 << int(Qt::Key_B) << QList<int>{1, 1};
    QTest::newRow("no match keeps the entry") << abaa << 2 << int(Qt::Key_Z) << QList<int>{2};
    QTest::newRow("empty texts never match")
        << QStringList{"", "Echo", ""} << -1 << int(Qt::Key_E) << QList<int>{1, 1};
    // Digits work like letters: "90s" and "9 Live" match, so three presses give 0, 2 and 0 again.
    QTest::newRow("digits and lower-case text") << QStringList{"90s", "jazz", "9 Live"} << -1 << int(Qt::Key_9)
                                               << QList<int>{0, 2, 0};
}

void TestMenuAccessible::lettersCycleThroughTheirEntries()
{
    QFETCH(QStringList, entries);
    QFETCH(int, startRow);
    QFETCH(int, key);
    QFETCH(QList<int>, rows);

    MenuAccessible menu(nullptr, false);
    for (const QString &text : entries)
        menu.addAction(text);
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // The guard keeps -1 away from at(), which needs a valid index, and leaves the menu without an
    // active entry.
    if (startRow >= 0)
        menu.setActiveAction(menu.actions().at(startRow));
    for (int i = 0; i < rows.size(); ++i) {
        press(menu, Qt::Key(key));
        QVERIFY2(activeRow(menu) == rows.at(i),
                 qPrintable(QStringLiteral("press %1: row %2").arg(i + 1).arg(activeRow(menu))));
        // A letter only moves the selection; it must neither trigger the entry nor close the menu.
        QVERIFY(menu.isVisible());
    }
}

void TestMenuAccessible::letterChoosingASubMenuLeavesItClosed()
{
    MenuAccessible menu(nullptr, false);
    menu.addAction(QStringLiteral("Alpha"));
    QMenu *countries = menu.addMenu(QStringLiteral("Countries"));
    countries->addAction(QStringLiteral("France"));
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    press(menu, Qt::Key_C);
    // A sub-menu is represented in its parent by its menuAction, so that is what becomes active
    // while the sub-menu stays hidden.
    QCOMPARE(menu.activeAction(), countries->menuAction());
    QVERIFY(!countries->isVisible());
    // Once the slot has run, nothing may stay pending.
    QVERIFY(!menu.pendingEntry());
}

void TestMenuAccessible::backspaceCloses()
{
    MenuAccessible menu(nullptr, false);
    menu.addAction(QStringLiteral("Alpha"));
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // Sent without the press helper, as Backspace chooses no entry and has to close the menu at
    // once.
    QTest::keyClick(&menu, Qt::Key_Backspace);
    QVERIFY(!menu.isVisible());
}

void TestMenuAccessible::arrowsMoveAsInAnyMenu()
{
    MenuAccessible menu(nullptr, false);
    for (const char *text : {"Alpha", "Bravo", "Charlie"})
        menu.addAction(QLatin1String(text));
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.setActiveAction(menu.actions().at(0));
    // Also sent without the helper: an arrow moves the active entry immediately and must leave no
    // pending entry that could move it again later.
    QTest::keyClick(&menu, Qt::Key_Down);
    QCOMPARE(activeRow(menu), 1);
    QVERIFY(!menu.pendingEntry());
    QTest::keyClick(&menu, Qt::Key_Down);
    QCOMPARE(activeRow(menu), 2);
    QTest::keyClick(&menu, Qt::Key_Up);
    QCOMPARE(activeRow(menu), 1);
    QVERIFY(!menu.pendingEntry());
}

void TestMenuAccessible::scrollClauseStaysSingle()
{
    // The leading space is part of the clause, because it is appended directly to whatever sheet
    // the menu has.
    const QString on = QStringLiteral(" QMenu { menu-scrollable: 1; }");
    const QString off = QStringLiteral(" QMenu { menu-scrollable: 0; }");
    MenuAccessible scrolling(nullptr, true);
    scrolling.addAction(QStringLiteral("Alpha"));
    QVERIFY(scrolling.styleSheet().endsWith(on));
    // Shown several times, since a clause added at each showing would pile up; the count below
    // must still be one.
    for (int round = 0; round < 3; ++round) {
        scrolling.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&scrolling));
        scrolling.hide();
    }
    QVERIFY(scrolling.styleSheet().endsWith(on));
    QCOMPARE(scrolling.styleSheet().count(QStringLiteral("menu-scrollable")), 1);

    // A sheet of its own stays in front; switching replaces the clause.
    MenuAccessible fixed(nullptr, false);
    // This replaces the whole sheet, including what the constructor put there, so the two calls
    // that follow start from a sheet without the clause.
    fixed.setStyleSheet(QStringLiteral("QMenu { color: red; }"));
    fixed.setScrollable(true);
    fixed.setScrollable(false);
    QCOMPARE(fixed.styleSheet(), QStringLiteral("QMenu { color: red; }") + off);
    QVERIFY(!fixed.isScrollable());
}

QTEST_MAIN(TestMenuAccessible)
#include "tst_menuaccessible.moc"
