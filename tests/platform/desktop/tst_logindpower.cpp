// The power calls to logind over D-Bus: each action's method and arguments,
// never interactive, and the refusals and silences that come back as false
// with their reason. Against a private dbus-daemon with a fake logind.
#include "desktop/logindpowerbackend.h"
#include "desktop/powerbackend.h"

#include "fakelogind.h"
#include "requirements.h"

#include <QDateTime>
#include <QtTest>

using PlatformDesktop::LogindPowerBackend;
using TestSupport::FakeLogind;

// Qt Test runs init() and cleanup() around every test function and every data row, so each one
// starts with a new bus and a fake that has recorded no calls.
class TestLogindPower : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void actionsCallLogindWithoutInteraction_data();
    void actionsCallLogindWithoutInteraction();
    void shutdownWithWarningSchedulesIt();
    void refusalsComeBackWithTheirReason_data();
    void refusalsComeBackWithTheirReason();
    void cancelWithNothingScheduledFails();
    void noLogindOnTheBus();
    void unreachableBus();
    void factoryWins();

private:
    std::unique_ptr<TestSupport::PrivateBus> m_bus;
    // Declared after the bus, so that even without cleanup() the fake is destroyed before the bus
    // it is attached to.
    std::unique_ptr<FakeLogind> m_logind;
};

void TestLogindPower::init()
{
    m_bus = std::make_unique<TestSupport::PrivateBus>();
    if (!m_bus->start())
        ONDAVIA_MISSING("the dbus-daemon program (package dbus) is needed for the power tests");
    m_logind = std::make_unique<FakeLogind>();
    QVERIFY2(m_logind->attach(m_bus->address()), qPrintable(m_logind->errorText()));
}

void TestLogindPower::cleanup()
{
    m_logind.reset();
    m_bus.reset();
}

// The action number picks the case in the test's switch, and the method is the one logind call
// that action may cause.
void TestLogindPower::actionsCallLogindWithoutInteraction_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("method");
    QTest::newRow("suspend") << 0 << "Suspend";
    QTest::newRow("hibernate") << 1 << "Hibernate";
    QTest::newRow("power off at once") << 2 << "PowerOff";
    QTest::newRow("reboot at once") << 3 << "Reboot";
}

void TestLogindPower::actionsCallLogindWithoutInteraction()
{
    QFETCH(int, action);
    QFETCH(QString, method);
    LogindPowerBackend backend(m_bus->address());
    // A marker text: success has to leave the caller's error string as it was, not clear it.
    QString error = QStringLiteral("untouched");
    bool ok = false;
    switch (action) {
    case 0:
        ok = backend.suspend(&error);
        break;
    case 1:
        ok = backend.hibernate(&error);
        break;
    case 2:
        // With a delay of 0 the shutdown is a plain PowerOff or Reboot. The text "bye" goes
        // nowhere, since the single recorded call has only the flag false as its argument.
        ok = backend.shutdown(QStringLiteral("bye"), 0, false, &error);
        break;
    default:
        ok = backend.shutdown(QStringLiteral("bye"), 0, true, &error);
        break;
    }
    QVERIFY(ok);
    QCOMPARE(error, QStringLiteral("untouched"));
    const QList<FakeLogind::Call> calls = m_logind->calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().method, method);
    // logind's own flag and the message's both say: do not ask the user.
    QCOMPARE(calls.first().arguments, QVariantList{false});
    QVERIFY(!calls.first().interactiveAllowed);
}

void TestLogindPower::shutdownWithWarningSchedulesIt()
{
    LogindPowerBackend backend(m_bus->address());
    QString error;
    // The two clock readings bracket the call, so the time the backend worked out must lie between
    // them, each moved on by 30 s.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(backend.shutdown(QStringLiteral("Shutting down the computer"), 30, false, &error), qPrintable(error));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QCOMPARE(m_logind->methods(), (QStringList{"SetWallMessage", "ScheduleShutdown"}));
    const QList<FakeLogind::Call> calls = m_logind->calls();
    QCOMPARE(calls.at(0).arguments, (QVariantList{QStringLiteral("Shutting down the computer"), true}));
    QCOMPARE(calls.at(1).arguments.at(0).toString(), QStringLiteral("poweroff"));
    // Microseconds of the wall clock, 30 s from the call.
    const qint64 at = qint64(calls.at(1).arguments.at(1).toULongLong() / 1000);
    // For a call made at 1000000 ms the backend sends 1030000000 microseconds, which the division
    // by 1000 turns back into 1030000 ms, exactly before + 30000.
    QVERIFY2(at >= before + 30000 && at <= after + 30000, qPrintable(QString::number(at - before)));

    // Called off while it counts down.
    QVERIFY2(backend.cancelShutdown(&error), qPrintable(error));
    QCOMPARE(m_logind->methods().last(), QStringLiteral("CancelScheduledShutdown"));
}

void TestLogindPower::refusalsComeBackWithTheirReason_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("reason");
    QTest::newRow("polkit says no") << int(FakeLogind::AccessDenied) << FakeLogind::accessDeniedText;
    QTest::newRow("polkit would ask") << int(FakeLogind::InteractiveAuthorizationRequired)
                                      << FakeLogind::interactiveText;
    QTest::newRow("no answer") << int(FakeLogind::Never) << "did not answer";
}

void TestLogindPower::refusalsComeBackWithTheirReason()
{
    QFETCH(int, answer);
    QFETCH(QString, reason);
    m_logind->setAnswer(FakeLogind::Answer(answer));
    LogindPowerBackend backend(m_bus->address());
    // Bounds the wait in the row without an answer, where the actions run into the timeout one
    // after another.
    backend.setTimeoutMs(500);
    // Suspend and hibernate are direct calls, while the 30 s of warning send the third action down
    // the scheduling path. The error string is new in each round, so no reason is left over from
    // the round before.
    for (int action = 0; action < 3; ++action) {
        QString error;
        // Starts as true, so that false can only come from the backend.
        bool ok = true;
        if (action == 0)
            ok = backend.suspend(&error);
        else if (action == 1)
            ok = backend.hibernate(&error);
        else
            ok = backend.shutdown(QString(), 30, false, &error);
        QVERIFY(!ok);
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
}

void TestLogindPower::cancelWithNothingScheduledFails()
{
    LogindPowerBackend backend(m_bus->address());
    QString error;
    QVERIFY(!backend.cancelShutdown(&error));
    QVERIFY2(error.contains(QLatin1String("no shutdown")), qPrintable(error));
}

void TestLogindPower::noLogindOnTheBus()
{
    // The bus stays up but nobody owns logind's name on it, so connecting works and the call
    // itself fails. The error must name the method.
    m_logind.reset();
    LogindPowerBackend backend(m_bus->address());
    QString error;
    QVERIFY(!backend.suspend(&error));
    QVERIFY2(error.contains(QLatin1String("Suspend")), qPrintable(error));
}

void TestLogindPower::unreachableBus()
{
    LogindPowerBackend backend(QStringLiteral("unix:path=/nonexistent/ondavia-bus"));
    QString error;
    QVERIFY(!backend.hibernate(&error));
    QVERIFY2(error.contains(QLatin1String("no connection")), qPrintable(error));
    // The fake is reachable at another address and must not be called in place of the bus asked
    // for.
    QVERIFY(m_logind->calls().isEmpty());
}

void TestLogindPower::factoryWins()
{
    QString seen;
    // The lambda holds a reference to the local seen, so it must not stay installed after this
    // function.
    PlatformDesktop::PowerBackend::setFactory([&seen](const QString &address) {
        seen = address;
        return std::make_unique<LogindPowerBackend>(address);
    });
    auto backend = PlatformDesktop::PowerBackend::createDefault(m_bus->address());
    // Taken out before the first check, because a failing QCOMPARE returns at once and would leave
    // the factory in place for later code.
    PlatformDesktop::PowerBackend::setFactory(nullptr);
    QCOMPARE(seen, m_bus->address());
    QCOMPARE(backend->kind(), QStringLiteral("logind"));
    // Without a factory: logind, here on the private bus.
    auto plain = PlatformDesktop::PowerBackend::createDefault(m_bus->address());
    QString error;
    QVERIFY2(plain->suspend(&error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestLogindPower)
#include "tst_logindpower.moc"
