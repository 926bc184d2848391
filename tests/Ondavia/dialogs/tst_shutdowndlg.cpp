// The sleep timer dialog: its delays (minutes, "Off" for none) and actions,
// and how a delay in seconds finds its entry.
#include "dialogs/shutdowndlg.h"

#include "comboboxex.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Each test builds its own dialog and uses no shared state. The timer list keeps its values in
// minutes while setDelaySeconds() and delaySeconds() speak in seconds, so the tests check the
// conversion both ways; actions are passed as plain numbers.
class TestShutdownDlg : public QObject
{
    Q_OBJECT

private slots:
    void listsHoldTheDelaysAndActions();
    void delaySecondsSelectEntry_data();
    void delaySecondsSelectEntry();
    void unknownActionKeepsTheSelection();
    void offMeansNoTimerWhateverTheAction();
};

void TestShutdownDlg::listsHoldTheDelaysAndActions()
{
    ShutdownDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Sleep timer"));
    QCOMPARE(dialog.objectName(), QStringLiteral("ShutdownDlgClass"));
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("lblTime"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Stop after (hours and minutes)"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblComputer"))->text(), QStringLiteral("Action"));

    QComboBox *timer = dialog.timerBox();
    QCOMPARE(timer->objectName(), QStringLiteral("cbTimer"));
    const QStringList texts = {"Off",        "5 minutes",  "10 minutes", "15 minutes", "20 minutes",
                               "25 minutes", "30 minutes", "60 minutes", "90 minutes", "120 minutes"};
    // Runs parallel to the texts above: the entry at position i shows texts[i] and carries
    // minutes[i], so a new delay needs a line in both lists.
    const QList<int> minutes = {0, 5, 10, 15, 20, 25, 30, 60, 90, 120};
    // Compared before the loop, because the loop runs to the combo box's count and reads both
    // lists at that position.
    QCOMPARE(timer->count(), texts.size());
    for (int i = 0; i < timer->count(); ++i) {
        QCOMPARE(timer->itemText(i), texts.at(i));
        QCOMPARE(timer->itemData(i).toInt(), minutes.at(i));
    }

    QComboBox *actions = dialog.actionBox();
    QCOMPARE(actions->objectName(), QStringLiteral("cbShutdown"));
    QCOMPARE(actions->accessibleName(), QStringLiteral("Computer"));
    const QStringList actionTexts = {"Stop Playing", "Shutdown Computer", "Sleep Computer", "Hibernate Computer",
                                     "Exit Application"};
    QCOMPARE(actions->count(), actionTexts.size());
    for (int i = 0; i < actions->count(); ++i) {
        QCOMPARE(actions->itemText(i), actionTexts.at(i));
        // An action's number is its position in the list, which is why setAction(3) shows
        // "Hibernate Computer" in a later test.
        QCOMPARE(actions->itemData(i).toInt(), i);
    }
    QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Ok));
    QVERIFY(dialog.buttonBox()->button(QDialogButtonBox::Cancel));
}

// Seconds select an entry only when they are exactly its minutes times 60. So 1800 gives "30
// minutes", while 2700 is 45 minutes, which is not in the list, and falls to "Off" with 0 read
// back.
void TestShutdownDlg::delaySecondsSelectEntry_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("read");
    QTest::newRow("no timer") << 0 << "Off" << 0;
    QTest::newRow("five minutes") << 300 << "5 minutes" << 300;
    QTest::newRow("half an hour") << 1800 << "30 minutes" << 1800;
    QTest::newRow("longest") << 7200 << "120 minutes" << 7200;
    QTest::newRow("45 minutes: no such entry") << 2700 << "Off" << 0;
    QTest::newRow("a schedule's minute") << 60 << "Off" << 0;
    // One second over five minutes. Dividing without looking at the remainder would pick "5
    // minutes".
    QTest::newRow("not whole minutes") << 301 << "Off" << 0;
}

void TestShutdownDlg::delaySecondsSelectEntry()
{
    QFETCH(int, seconds);
    QFETCH(QString, shown);
    QFETCH(int, read);
    ShutdownDlg dialog;
    // Moves the selection to "30 minutes" first, so that an expected "Off" must come from the
    // second call and is not just the state the dialog began with.
    dialog.setDelaySeconds(1800);
    dialog.setDelaySeconds(seconds);
    QCOMPARE(dialog.timerBox()->currentText(), shown);
    QCOMPARE(dialog.delaySeconds(), read);
}

void TestShutdownDlg::unknownActionKeepsTheSelection()
{
    ShutdownDlg dialog;
    dialog.setAction(3);
    QCOMPARE(dialog.action(), 3);
    QCOMPARE(dialog.actionBox()->currentText(), QStringLiteral("Hibernate Computer"));
    // The list holds the actions 0 to 4, so 7 lies above it and -1 below it. Both leave the 3
    // chosen before.
    dialog.setAction(7);
    QCOMPARE(dialog.action(), 3);
    dialog.setAction(-1);
    QCOMPARE(dialog.action(), 3);
}

void TestShutdownDlg::offMeansNoTimerWhateverTheAction()
{
    ShutdownDlg dialog;
    dialog.setAction(2);
    // Selects "10 minutes", so the key press below has to move the selection to reach "Off".
    dialog.setDelaySeconds(600);
    // The user picks "Off" from the list with the keyboard.
    dialog.timerBox()->setFocus();
    // Home jumps to the first entry, and "Off" is at position 0.
    QTest::keyClick(dialog.timerBox(), Qt::Key_Home);
    QCOMPARE(dialog.timerBox()->currentText(), QStringLiteral("Off"));
    QCOMPARE(dialog.delaySeconds(), 0);
    // The action stays chosen although no timer is set, so a caller has to look at the delay
    // before acting on it.
    QCOMPARE(dialog.action(), 2);
}

QTEST_MAIN(TestShutdownDlg)
#include "tst_shutdowndlg.moc"
