/*
 * Drives the toolbar configuration dialog through its child widgets, found by object name, and
 * compares what it lists with the toolbars of a main window. Apart from the check of the window
 * position, tests build a Fixture, call open(), then select entries and click buttons. Changes to
 * a toolbar's contents wait in the dialog until Apply or OK, so items() reads the pending list and
 * shown() the live toolbar. Icon size and label style reach an existing toolbar at once, and
 * Cancel puts them back.
 */
#include "qttoolbardialog.h"
#include "qttoolbarmanager.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using QT_EXT::QtToolBarDialog;
using QT_EXT::QtToolBarManager;

namespace {

// Reads the live toolbar, where texts keep their "&" and a separator becomes "|". The dialog's own
// list drops the "&", so the two results differ even when the contents agree.
QStringList shown(QToolBar *bar)
{
    QStringList names;
    for (QAction *a : bar->actions())
        names << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return names;
}

// A window whose application toolbar "Main Toolbar" holds Play, a separator
// and Stop, with Mute registered but on no toolbar, and the dialog on it.
struct Fixture
{
    Fixture()
    {
        bar = new QToolBar(QStringLiteral("Main Toolbar"), &window);
        bar->setObjectName(QStringLiteral("mainToolBar"));
        bar->setIconSize(QSize(24, 24));
        window.addToolBar(bar);
        play = bar->addAction(QStringLiteral("&Play"));
        play->setObjectName(QStringLiteral("actionPlay"));
        bar->addSeparator();
        stop = bar->addAction(QStringLiteral("Stop"));
        stop->setObjectName(QStringLiteral("actionStop"));
        // Parented to the window because no toolbar owns it; the manager offers it in the dialog
        // through the registration below.
        mute = new QAction(QStringLiteral("Mute"), &window);
        mute->setObjectName(QStringLiteral("actionMute"));
        manager.setMainWindow(&window);
        manager.addToolBar(bar, QStringLiteral("Playback"));
        manager.addAction(mute, QStringLiteral("Playback"));
    }

    // The dialog receives the manager here, not in the constructor, so a test can still change the
    // registered toolbars and actions first.
    void open()
    {
        dialog.setToolBarManager(&manager);
        dialog.show();
    }

    // findChild() gives null unless both the object name and the type match, so the dialog's
    // object names are part of what these tests depend on.
    template<typename T> T *child(const char *name) { return dialog.findChild<T *>(QLatin1String(name)); }

    void click(const char *name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }

    void selectToolBar(const QString &title)
    {
        auto *list = child<QListWidget>("toolBarList");
        const auto found = list->findItems(title, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        list->setCurrentItem(found.first());
    }

    void selectAction(const QString &text)
    {
        auto *tree = child<QTreeWidget>("actionTree");
        // Actions sit below their category, so the search has to be recursive. The text must be
        // given as the dialog shows it, without "&".
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        tree->setCurrentItem(found.first());
    }

    void selectItem(int row) { child<QListWidget>("currentToolBarList")->setCurrentRow(row); }

    QStringList items()
    {
        QStringList texts;
        auto *list = child<QListWidget>("currentToolBarList");
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    // Takes the application's own toolbar out of the manager's list; what remains are the toolbars
    // made in the dialog and applied.
    QList<QToolBar *> userBars() const
    {
        QList<QToolBar *> result = manager.toolBars();
        result.removeAll(bar);
        return result;
    }

    // Members are destroyed in reverse order: first the dialog, then the manager, then the window,
    // which deletes the toolbar and the actions. Declaring the window later would delete the
    // toolbars while manager and dialog still exist.
    QMainWindow window;
    QToolBar *bar = nullptr;
    QAction *play = nullptr;
    QAction *stop = nullptr;
    QAction *mute = nullptr;
    QtToolBarManager manager;
    QtToolBarDialog dialog;
};

const QString Separator = QStringLiteral("< S E P A R A T O R >");

} // namespace

class TestQtToolBarDialog : public QObject
{
    Q_OBJECT

private slots:
    void fillsActionsAndToolBars()
    {
        Fixture f;
        f.open();
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Configure Toolbars"));
        auto *tree = f.child<QTreeWidget>("actionTree");
        QCOMPARE(tree->topLevelItem(0)->text(0), Separator);
        QTreeWidgetItem *category = tree->topLevelItem(1);
        QCOMPARE(category->text(0), QStringLiteral("Playback"));
        QCOMPARE(category->child(0)->text(0), QStringLiteral("Play")); // "&" dropped
        // No toolbar was selected by the test, so this also shows that opening the dialog selects
        // the first one.
        QCOMPARE(f.items(), QStringList({"Play", Separator, "Stop"}));
        QVERIFY(!f.child<QPushButton>("defaultButton")->isVisibleTo(&f.dialog));
    }

    void twoSeparatorsAndAMovedAction()
    {
        Fixture f;
        f.open();
        f.selectToolBar(QStringLiteral("Main Toolbar"));

        // The separator entry may repeat.
        f.selectItem(2);
        f.selectAction(Separator);
        f.click("rightButton");
        f.click("rightButton");
        // Each click inserts behind the selection, which starts at "Stop" in row 2, and the
        // separator stays available in the tree.
        QCOMPARE(f.items(), QStringList({"Play", Separator, "Stop", Separator, Separator}));

        // Play is already there: it moves behind the selected entry.
        f.selectItem(2);
        f.selectAction(QStringLiteral("Play"));
        f.click("rightButton");
        // "Play" leaves row 0 and lands behind "Stop"; it is not listed twice.
        QCOMPARE(f.items(), QStringList({Separator, "Stop", "Play", Separator, Separator}));
        QCOMPARE(shown(f.bar), QStringList({"&Play", "|", "Stop"})); // not before Apply

        f.click("applyButton");
        QCOMPARE(shown(f.bar), QStringList({"|", "Stop", "&Play", "|", "|"}));

        // Taking entries off and moving them.
        f.selectItem(0);
        // Removing row 0 leaves Stop, Play and two separators. Row 1 is then Play, and moving it
        // up gives the order checked after OK.
        f.click("leftButton");
        f.selectItem(1);
        f.click("upButton");
        f.click("okButton");
        QCOMPARE(shown(f.bar), QStringList({"&Play", "Stop", "|", "|"}));
        QVERIFY(!f.dialog.isVisible());
    }

    void removeAndRenameFollowTheToolBarKind()
    {
        Fixture f;
        f.open();
        f.selectToolBar(QStringLiteral("Main Toolbar"));
        QVERIFY(!f.child<QToolButton>("removeButton")->isEnabled());
        QVERIFY(!f.child<QToolButton>("renameButton")->isEnabled());
        // A disabled button ignores clicks, so the slot is called directly: it must itself refuse
        // to remove an application toolbar.
        QMetaObject::invokeMethod(&f.dialog, "removeClicked");
        QCOMPARE(f.child<QListWidget>("toolBarList")->count(), 1);

        // A new toolbar: removable; named in place, that name is its title.
        f.click("newButton");
        QVERIFY(f.child<QToolButton>("removeButton")->isEnabled());
        auto *list = f.child<QListWidget>("toolBarList");
        // Changing the item's text has the same effect on the list as editing the name in place.
        list->currentItem()->setText(QStringLiteral("Favourites bar"));
        f.selectAction(QStringLiteral("Mute"));
        f.click("rightButton");
        f.click("applyButton");
        QCOMPARE(f.userBars().size(), 1);
        QToolBar *made = f.userBars().first();
        QCOMPARE(made->windowTitle(), QStringLiteral("Favourites bar"));
        QCOMPARE(made->objectName(), QStringLiteral("_Custom_Toolbar_1"));
        QCOMPARE(shown(made), QStringList({"Mute"}));

        // Removing an existing user toolbar deletes it on Apply only.
        QPointer<QToolBar> watch(made);
        f.selectToolBar(QStringLiteral("Favourites bar"));
        f.click("removeButton");
        // Until Apply the removal is only noted in the dialog and the toolbar still exists. Once
        // Apply returns it is already deleted, without a turn of the event loop.
        QVERIFY(!watch.isNull());
        f.click("applyButton");
        QVERIFY(watch.isNull());

        // A toolbar made with New and removed before Apply leaves nothing.
        f.click("newButton");
        f.click("removeButton");
        f.click("okButton");
        QVERIFY(f.userBars().isEmpty());
    }

    void buttonLookActsAtOnceAndCancelUndoesIt_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Cancel") << true;
        QTest::newRow("OK") << false;
    }

    void buttonLookActsAtOnceAndCancelUndoesIt()
    {
        QFETCH(bool, cancel);
        Fixture f;
        f.open();
        f.selectToolBar(QStringLiteral("Main Toolbar"));
        auto *size = f.child<QComboBox>("cbButtonSize");
        auto *labels = f.child<QComboBox>("cbButtonLabels");
        // The toolbar's icon size of 24 is shown as "Medium".
        QCOMPARE(size->currentText(), QStringLiteral("Medium"));

        size->setCurrentIndex(size->findText(QStringLiteral("Largest")));
        labels->setCurrentIndex(labels->findText(QStringLiteral("Text below icon")));
        QCOMPARE(f.bar->iconSize(), QSize(48, 48));
        QCOMPARE(f.bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

        f.click(cancel ? "cancelButton" : "okButton");
        // Both ways start from the same changed look: Cancel returns to the values from before the
        // dialog was opened, OK keeps the new ones.
        QCOMPARE(f.bar->iconSize(), cancel ? QSize(24, 24) : QSize(48, 48));
        QCOMPARE(f.bar->toolButtonStyle(), cancel ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    }

    void widgetActionLeavesItsFirstToolBar()
    {
        Fixture f;
        auto *box = new QWidget;
        // addWidget() wraps the widget in an action. A widget has only one parent, so such an
        // action cannot be on two toolbars at once.
        QAction *volume = f.bar->addWidget(box);
        volume->setText(QStringLiteral("Volume"));
        // The toolbar is registered again so that the manager also learns of the action added
        // after the fixture was built.
        f.manager.removeToolBar(f.bar);
        f.manager.addToolBar(f.bar, QStringLiteral("Playback"));
        f.open();
        f.click("newButton");
        // Applying creates the real toolbar, which the checks after OK need.
        f.click("applyButton");
        QToolBar *second = f.userBars().first();

        f.selectToolBar(QStringLiteral("Custom Toolbar"));
        f.selectAction(QStringLiteral("Volume"));
        f.click("rightButton");
        f.selectToolBar(QStringLiteral("Main Toolbar"));
        // The dialog takes "Volume" off the first toolbar's pending list as soon as it is added to
        // the other.
        QCOMPARE(f.items(), QStringList({"Play", Separator, "Stop"}));
        f.click("okButton");
        QCOMPARE(shown(f.bar), QStringList({"&Play", "|", "Stop"}));
        QCOMPARE(shown(second), QStringList({"Volume"}));
        // The widget itself has moved to the second toolbar, not just the action.
        QCOMPARE(box->parentWidget(), second);
    }

    void lookOfAnUnappliedToolBarIsNotTouched()
    {
        Fixture f;
        f.open();
        f.click("newButton");
        // The selected toolbar exists only in the dialog, so the change has no live toolbar to act
        // on and must not fall through to the main one.
        f.child<QComboBox>("cbButtonSize")->setCurrentIndex(0);
        QCOMPARE(f.bar->iconSize(), QSize(24, 24));
        f.click("cancelButton");
        QVERIFY(f.userBars().isEmpty());
    }

    void centredOnTheDesktopWithoutParent()
    {
        QtToolBarDialog dialog;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect g = dialog.geometry();
        // Uses the integer division the position needs to match: a width of 401 on an area of 1920
        // leaves 1519, so the left edge is 759 from the area's edge. The area's own offset counts
        // too, as a panel may cover part of the screen.
        QCOMPARE(g.left(), area.left() + (area.width() - g.width()) / 2);
        QCOMPARE(g.top(), area.top() + (area.height() - g.height()) / 2);
    }
};

QTEST_MAIN(TestQtToolBarDialog)
#include "tst_qttoolbardialog.moc"
