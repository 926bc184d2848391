/*
 * Tests a dialog that lets the user pick a start date and reports it as a number of days back from
 * now. Each test that opens the dialog first sets up the settings fixture and pins the clock to 31
 * August 2012, 14:30, because the dialog takes its starting moment from that clock. The day counts
 * are checked by a table of picked moments, set directly on the dialog. The last test goes the
 * whole way through a modal run, with the pick and the click on OK made from a timer.
 */
#include "stationservice/datetimedlg.h"

#include "environment.h"
#include "settingsfixture.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestDateTimeDlg : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void daysFrom_data();
    void daysFrom();
    void okGivesThePickedDay();
};

void TestDateTimeDlg::form()
{
    SettingsFixture fx;
    QT_EXT::ScopedClock clock(QDateTime(QDate(2012, 8, 31), QTime(14, 30)));
    DateTimeDlg dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("DateTimeDlgClass"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("New Stations"));
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("lblDateFrom"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Date From"));
    auto *edit = dialog.findChild<QDateTimeEdit *>(QStringLiteral("dtFrom"));
    QVERIFY(edit);
    QVERIFY(edit->calendarPopup());
    QCOMPARE(edit->displayFormat(), QStringLiteral("dd-MMM-yy"));
    // It starts at the moment it was opened.
    QCOMPARE(edit->dateTime(), QDateTime(QDate(2012, 8, 31), QTime(14, 30)));
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(box);
    QVERIFY(box->button(QDialogButtonBox::Ok));
    QVERIFY(box->button(QDialogButtonBox::Cancel));
}

void TestDateTimeDlg::daysFrom_data()
{
    QTest::addColumn<QDateTime>("picked");
    QTest::addColumn<int>("days");
    const QDate today(2012, 8, 31);
    QTest::newRow("unchanged") << QDateTime(today, QTime(14, 30)) << 0;
    QTest::newRow("earlier today") << QDateTime(today, QTime(0, 1)) << 0;
    // Calendar days count, not elapsed hours: 23:59 on the 30th is under 15 hours before the
    // pinned 14:30, yet gives 1.
    QTest::newRow("yesterday, late") << QDateTime(today.addDays(-1), QTime(23, 59)) << 1;
    QTest::newRow("a week back") << QDateTime(today.addDays(-7), QTime(14, 30)) << 7;
    QTest::newRow("ten days back") << QDateTime(today.addDays(-10), QTime(9, 0)) << 10;
    QTest::newRow("tomorrow") << QDateTime(today.addDays(1), QTime(8, 0)) << -1;
    // Days ahead of the clock are negative: 30 September lies 30 days after 31 August.
    QTest::newRow("next month") << QDateTime(QDate(2012, 9, 30), QTime(8, 0)) << -30;
}

void TestDateTimeDlg::daysFrom()
{
    QFETCH(QDateTime, picked);
    QFETCH(int, days);
    SettingsFixture fx;
    QT_EXT::ScopedClock clock(QDateTime(QDate(2012, 8, 31), QTime(14, 30)));
    DateTimeDlg dialog;
    dialog.setDateTime(picked);
    QCOMPARE(dialog.daysFrom(), days);
}

void TestDateTimeDlg::okGivesThePickedDay()
{
    SettingsFixture fx;
    QT_EXT::ScopedClock clock(QDateTime(QDate(2012, 8, 31), QTime(14, 30)));
    DateTimeDlg dialog;
    // exec() blocks in its own event loop, so the pick and the click are queued beforehand and run
    // once that loop starts.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.dateEdit()->setDateTime(QDateTime(QDate(2012, 8, 27), QTime(10, 0)));
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // The answer outlives the closed dialog: from 27 to 31 August is 4 days, whatever the times.
    QCOMPARE(dialog.daysFrom(), 4);
}

QTEST_MAIN(TestDateTimeDlg)
#include "tst_datetimedlg.moc"
