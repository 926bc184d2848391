// The after-playback action and its countdown: ticks, the status text, the
// action names, and the power actions on a fake logind (refusals kept with
// their reason).
#include "services/systemshutdown.h"

#include "desktop/logindpowerbackend.h"

#include "fakelogind.h"
#include "requirements.h"
#include "settingsfixture.h"

#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeLogind;

class TestSystemShutdown : public QObject
{
    Q_OBJECT

private slots:
    void countdownFiresOnItsLastTick();
    void startingWithZeroStopsIt();
    void statusText_data();
    void statusText();
    void actionTexts_data();
    void actionTexts();
    void actionFromName_data();
    void actionFromName();
    void powerActionsReachLogind();
    void refusedActionKeepsItsReason();
};

// With a limit of 3 the first two ticks are silent and the third signals, not a fourth one after
// it.
void TestSystemShutdown::countdownFiresOnItsLastTick()
{
    SystemShutdown timer(nullptr);
    QSignalSpy fired(&timer, &SystemShutdown::signal_shutdownStarted);
    timer.start(3);
    timer.tick();
    timer.tick();
    QCOMPARE(fired.count(), 0);
    timer.tick();
    QCOMPARE(fired.count(), 1);
    // Not stopped by the receiver: it counts the same length again.
    for (int i = 0; i < 3; ++i)
        timer.tick();
    // The count went back to 0 when it fired, so three more ticks are again a full round. A
    // receiver that wants one action has to stop the timer itself.
    QCOMPARE(fired.count(), 2);
}

void TestSystemShutdown::startingWithZeroStopsIt()
{
    SystemShutdown timer(nullptr);
    QSignalSpy fired(&timer, &SystemShutdown::signal_shutdownStarted);
    timer.setAction(SystemShutdown::Sleep);
    timer.start(2);
    timer.tick();
    // One of two ticks is used up here, so a stop that merely paused the count would show below.
    timer.start(0);
    QCOMPARE(timer.limit(), 0);
    // A stopped timer has no status text at all, rather than one that reads 00:00.
    QVERIFY(timer.statusText().isEmpty());
    // More ticks than the old limit of 2, so a limit left in force would fire.
    for (int i = 0; i < 5; ++i)
        timer.tick();
    QCOMPARE(fired.count(), 0);
    // Starting again counts from 0.
    timer.start(2);
    // Had the tick from before the stop been kept, this one would already be the second and would
    // fire.
    timer.tick();
    QCOMPARE(fired.count(), 0);
    timer.tick();
    QCOMPARE(fired.count(), 1);
    // Stopping and restarting change the count and the limit but leave the chosen action alone.
    QCOMPARE(timer.action(), int(SystemShutdown::Sleep));
}

void TestSystemShutdown::statusText_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("text");
    // The text shows the time left, not the time passed: 100 - 10 = 90 seconds, which is 01:30.
    QTest::newRow("stop playing, 90 s left") << 0 << 100 << 10 << "Stop Playing in 01:30";
    // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds.
    QTest::newRow("three parts from an hour on") << 1 << 3725 << 0 << "Shutdown Computer in 01:02:05";
    QTest::newRow("half an hour") << 2 << 1800 << 0 << "Sleep Computer in 30:00";
    QTest::newRow("last second") << 3 << 60 << 59 << "Hibernate Computer in 00:01";
    // The form follows the time left and not the limit: 3600 - 1 = 3599 seconds is below an hour,
    // so the hours part is gone.
    QTest::newRow("exit") << 4 << 3600 << 1 << "Exit Application in 59:59";
    // Without a known action there is no text to put before "in", so that word is left out as
    // well.
    QTest::newRow("unknown action: the time alone") << 9 << 61 << 0 << "01:01";
}

void TestSystemShutdown::statusText()
{
    QFETCH(int, action);
    QFETCH(int, limit);
    QFETCH(int, ticks);
    QFETCH(QString, text);
    SystemShutdown timer(nullptr);
    timer.setAction(action);
    timer.start(limit);
    // Each row uses fewer ticks than its limit, so the countdown does not start over before the
    // text is read.
    for (int i = 0; i < ticks; ++i)
        timer.tick();
    QCOMPARE(timer.statusText(), text);
}

void TestSystemShutdown::actionTexts_data()
{
    // The numbers are written out rather than taken from the enum, so renumbering the actions
    // makes these rows fail.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menuText");
    QTest::addColumn<bool>("power");
    // Action 0 has a menu text but an empty name, which agrees with actionFromName() giving 0 for
    // an empty string.
    QTest::newRow("0") << 0 << "" << "Stop Playing" << false;
    QTest::newRow("1") << 1 << "Shutdown" << "Shutdown Computer" << true;
    QTest::newRow("2") << 2 << "Sleep" << "Sleep Computer" << true;
    QTest::newRow("3") << 3 << "Hibernate" << "Hibernate Computer" << true;
    QTest::newRow("4") << 4 << "Exit" << "Exit Application" << false;
}

void TestSystemShutdown::actionTexts()
{
    QFETCH(int, action);
    QFETCH(QString, name);
    QFETCH(QString, menuText);
    QFETCH(bool, power);
    QCOMPARE(SystemShutdown::actionName(action), name);
    QCOMPARE(SystemShutdown::actionMenuText(action), menuText);
    SystemShutdown timer(nullptr);
    timer.setAction(action);
    // Shutdown, sleep and hibernate count as power actions; stopping playback and leaving the
    // program do not, as they concern the program alone.
    QCOMPARE(timer.isPowerAction(), power);
}

void TestSystemShutdown::actionFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("action");
    QTest::newRow("Sleep") << "Sleep" << 2;
    QTest::newRow("Hibernate") << "Hibernate" << 3;
    QTest::newRow("Shutdown") << "Shutdown" << 1;
    QTest::newRow("Exit") << "Exit" << 4;
    // Names are matched exactly, case included. Whatever does not match falls back to 0, stop
    // playing, so an unreadable name cannot lead to a power action.
    QTest::newRow("small first letter") << "sleep" << 0;
    QTest::newRow("menu text") << "Sleep Computer" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestSystemShutdown::actionFromName()
{
    QFETCH(QString, name);
    QFETCH(int, action);
    QCOMPARE(SystemShutdown::actionFromName(name), action);
}

void TestSystemShutdown::powerActionsReachLogind()
{
    // A bus of its own keeps the calls away from the system's real logind.
    TestSupport::PrivateBus bus;
    if (!bus.start())
        ONDAVIA_MISSING("the dbus-daemon program (package dbus) is needed for the power tests");
    FakeLogind logind;
    QVERIFY2(logind.attach(bus.address()), qPrintable(logind.errorText()));
    // The bus comes from the settings, as in the program.
    SettingsFixture settings;
    // Set before the timer is made and used, so its first action already goes to the private bus.
    settings.settings().SetPowerBusAddress(bus.address());

    SystemShutdown timer(nullptr);
    QVERIFY(timer.sleep());
    QVERIFY(timer.hibernate());
    // An empty message becomes the standard warning.
    QVERIFY(timer.shutdown(QString(), false, false, 30));
    QVERIFY(timer.abortShutdown());
    // Order matters as well as content: one shutdown() makes two calls, and the warning text has
    // to be in place before the shutdown is scheduled. sleep() appears under logind's name for it,
    // Suspend.
    QCOMPARE(logind.methods(), (QStringList{"Suspend", "Hibernate", "SetWallMessage", "ScheduleShutdown",
                                            "CancelScheduledShutdown"}));
    // Index 2 is the SetWallMessage call in the list above; its first argument is the message
    // text.
    QCOMPARE(logind.calls().at(2).arguments.first().toString(), QStringLiteral("Shutting down the computer"));
    QVERIFY(!timer.lastActionFailed());
    QVERIFY(timer.lastError().isEmpty());
}

void TestSystemShutdown::refusedActionKeepsItsReason()
{
    TestSupport::PrivateBus bus;
    if (!bus.start())
        ONDAVIA_MISSING("the dbus-daemon program (package dbus) is needed for the power tests");
    FakeLogind logind;
    QVERIFY2(logind.attach(bus.address()), qPrintable(logind.errorText()));
    logind.setAnswer(FakeLogind::InteractiveAuthorizationRequired);

    SystemShutdown timer(nullptr);
    // Here the backend is handed in directly, so this test needs no settings for the bus address.
    timer.setBackend(std::make_unique<PlatformDesktop::LogindPowerBackend>(bus.address()));
    QVERIFY(!timer.sleep());
    QVERIFY(timer.lastActionFailed());
    // Looks for logind's own text within the error, which leaves room for words the program puts
    // around it.
    QVERIFY2(timer.lastError().contains(QLatin1String(FakeLogind::interactiveText)), qPrintable(timer.lastError()));
    // The next one that goes through clears it.
    logind.setAnswer(FakeLogind::Success);
    QVERIFY(timer.hibernate());
    QVERIFY(!timer.lastActionFailed());
    // Both the flag and the text describe the latest action, so a success must reset them
    // together.
    QVERIFY(timer.lastError().isEmpty());
}

// Nothing here needs a window, so the test runs without a display.
QTEST_GUILESS_MAIN(TestSystemShutdown)
#include "tst_systemshutdown.moc"
