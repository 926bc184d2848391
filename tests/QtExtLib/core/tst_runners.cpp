// The seams tests drive the program through: pop-up menus, input and file
// dialogs, the modifier keys and the clock.
#include "desktophelpers.h"
#include "environment.h"
#include "inputdialogs.h"
#include "menurunner.h"
#include "urlcapture.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using namespace QT_EXT;

// Each scoped object replaces one seam while it lives, so the production calls run unchanged and
// no real menu or dialog waits for a user.
class TestRunners : public QObject
{
    Q_OBJECT

private slots:
    void menuPicksByTextPathAndTriggers();
    void menuEntriesShowStateAndDisabledIsNotChosen();
    void menuClosedWithoutChoice();
    void menuAtCursorGoesThroughTheRunner();
    void inputDialogsAnswerInOrder();
    void fileDialogsAnswerAndCancel();
    void modifiersAndClockOverridesEndWithTheirScope();
    void urlCaptureRecordsOpenedAddresses();
};

void TestRunners::menuPicksByTextPathAndTriggers()
{
    QMenu menu;
    menu.addAction("&Play");
    QMenu *columns = menu.addMenu("&Columns");
    QAction *genre = columns->addAction("Genre");
    genre->setCheckable(true);
    genre->setChecked(true);
    // Created after setChecked, so that the preparation is not counted and the one toggle comes
    // from the pick.
    QSignalSpy toggled(genre, &QAction::toggled);
    QSignalSpy topTriggered(&menu, &QMenu::triggered);
    QSignalSpy subTriggered(columns, &QMenu::triggered);

    ScopedMenuPicks picks;
    // The path names the visible texts from the outer menu inwards, without the & that marks the
    // shortcut letter.
    picks.pick({"Columns", "Genre"});
    QAction *chosen = execMenu(&menu, QPoint(10, 10));
    QCOMPARE(chosen, genre);
    QVERIFY(!genre->isChecked());       // a click on a checked entry unticks it
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(subTriggered.count(), 1);
    // QMenu passes an action triggered in a submenu on to its parent menus, so both spies must see
    // it once.
    QCOMPARE(topTriggered.count(), 1);
    QCOMPARE(picks.count(), 1);
    QVERIFY(picks.missed().isEmpty());
}

void TestRunners::menuEntriesShowStateAndDisabledIsNotChosen()
{
    QMenu menu;
    // In a menu text && stands for a single &, and what follows the tab is the shortcut column;
    // the recorded entry is therefore just A & B.
    QAction *a = menu.addAction("A && B\tCtrl+A");
    menu.addSeparator();
    QAction *off = menu.addAction("Off");
    off->setEnabled(false);
    QAction *hidden = menu.addAction("Hidden");
    hidden->setVisible(false);
    QSignalSpy offTriggered(off, &QAction::triggered);

    ScopedMenuPicks picks;
    picks.pick({"Off"});
    // The entry exists but is disabled, so the menu closes without a choice and its action does
    // not fire.
    QCOMPARE(execMenu(&menu, QPoint()), static_cast<QAction *>(nullptr));
    QCOMPARE(offTriggered.count(), 0);
    const QList<MenuEntry> entries = picks.last().entries;
    // The first action, the separator and the disabled entry are recorded; the invisible one is
    // left out and so cannot be found by its text either.
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].text, QString("A & B"));
    QVERIFY(entries[1].separator);
    QVERIFY(!entries[2].enabled);
    QVERIFY(findMenuEntry(entries, {"Hidden"}) == nullptr);
    QCOMPARE(findMenuAction(&menu, {"A & B"}), a);
}

void TestRunners::menuClosedWithoutChoice()
{
    QMenu menu;
    QAction *a = menu.addAction("A");
    QSignalSpy triggered(a, &QAction::triggered);
    ScopedMenuPicks picks;
    picks.pick({"Nope"});
    QVERIFY(!execMenu(&menu, QPoint()));
    // A pick that matches no entry is kept in a list, so a test can tell a misspelled path from a
    // menu closed on purpose.
    QCOMPARE(picks.missed().size(), 1);
    QVERIFY(!execMenu(&menu, QPoint()));   // no pick left: closed
    QCOMPARE(triggered.count(), 0);
    // Counts the menus shown, not the choices made: both closed without one.
    QCOMPARE(picks.count(), 2);
}

void TestRunners::menuAtCursorGoesThroughTheRunner()
{
    QAction one("One"), two("Two");
    ScopedMenuPicks picks;
    picks.pick({"Two"});
    QCOMPARE(execMenuAtCursor({&one, &two}, false, 5, 6), &two);
    QCOMPARE(picks.last().pos, QPoint(5, 6));
}

// Answers are used up in the order given, one per dialog, whatever its kind. Once they run out a
// dialog counts as cancelled.
void TestRunners::inputDialogsAnswerInOrder()
{
    ScopedInputAnswers answers;
    answers.answerText("Jazz");
    answers.answerValue(500);
    answers.answer(InputAnswer::withText("b"));
    bool ok = false;
    QCOMPARE(inputText(nullptr, "Name", "Folder name:", "New", &ok), QString("Jazz"));
    QVERIFY(ok);
    // The answer 500 is held to the upper limit 120, as a real spin box would do, and still counts
    // as accepted.
    QCOMPARE(inputInt(nullptr, "Minutes", "Minutes:", 5, 1, 120, 1, &ok), 120);   // bounded as the box is
    QVERIFY(ok);
    QCOMPARE(inputItem(nullptr, "Pick", "Item:", {"a", "b"}, 0, false, &ok), QString("b"));
    // Cancelling gives an empty string and not the preset text keep, so a caller must look at ok.
    QCOMPARE(inputText(nullptr, "Again", "Text:", "keep", &ok), QString());    // cancelled
    QVERIFY(!ok);
    // The number dialog behaves differently when cancelled: it returns its starting value 7, so
    // again only ok tells.
    QCOMPARE(inputInt(nullptr, "Again", "Minutes:", 7, 1, 9, 1, &ok), 7);
    QVERIFY(!ok);
    // Cancelled requests are recorded as well: three answered and two cancelled.
    QCOMPARE(answers.count(), 5);
    QCOMPARE(answers.requests()[0].label, QString("Folder name:"));
    QCOMPARE(answers.requests()[2].items, QStringList({"a", "b"}));
}

void TestRunners::fileDialogsAnswerAndCancel()
{
    ScopedFileDialogAnswers files;
    files.answer("/tmp/a.xml");
    files.answer(QStringList{"/tmp/1.mp3", "/tmp/2.mp3"});
    QCOMPARE(getSaveFileName(nullptr, "Export", "/tmp", "XML (*.xml)", nullptr, "xml"),
             QString("/tmp/a.xml"));
    QCOMPARE(files.last().kind, FileDialogRequest::Save);
    QCOMPARE(files.last().defaultSuffix, QString("xml"));
    // One answer may hold several paths; this single call takes the whole list, which leaves
    // nothing for the next dialog.
    QCOMPARE(getOpenFileNames(nullptr, "Open", "/tmp", "*.mp3").size(), 2);
    QCOMPARE(getOpenFileName(nullptr, "Open", "/tmp", "*.mp3"), QString());
}

void TestRunners::modifiersAndClockOverridesEndWithTheirScope()
{
    // Read before any override as the value to return to, rather than assuming that no key is held
    // down.
    const Qt::KeyboardModifiers real = keyboardModifiers();
    {
        ScopedKeyboardModifiers mods(Qt::ControlModifier);
        QCOMPARE(keyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier));
        {
            ScopedKeyboardModifiers inner(Qt::ShiftModifier);
            QCOMPARE(keyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier));
        }
        // Overrides nest: the end of the inner one brings back the outer value, not the real keys.
        QCOMPARE(keyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier));
    }
    QCOMPARE(keyboardModifiers(), real);

    const QDateTime fixed(QDate(2026, 1, 2), QTime(3, 4, 5));
    {
        ScopedClock clockOverride(fixed);
        QCOMPARE(QT_EXT::clock(), fixed);
        // Moves the replaced clock by hand, so code that depends on time can be tested without
        // waiting.
        clockOverride.advanceSecs(60);
        QCOMPARE(QT_EXT::clock(), fixed.addSecs(60));
    }
    // The two readings are taken one after the other, so a few seconds of difference are allowed.
    QVERIFY(qAbs(QT_EXT::clock().secsTo(QDateTime::currentDateTime())) < 5);
}

void TestRunners::urlCaptureRecordsOpenedAddresses()
{
    TestSupport::UrlCapture urls;
    openUrl("https://example.org/a?b=c");
    openLocalFile("/tmp/x y.txt");
    QCOMPARE(urls.count(), 2);
    QCOMPARE(urls.urls()[0], QUrl("https://example.org/a?b=c"));
    // A local file is recorded as a file URL, built by fromLocalFile so that the blank in the name
    // is treated alike on both sides.
    QCOMPARE(urls.urls()[1], QUrl::fromLocalFile("/tmp/x y.txt"));
}

// Menus are widgets, so this program needs the full application object and not just an event loop.
QTEST_MAIN(TestRunners)
#include "tst_runners.moc"
