#pragma once

// A D-Bus daemon of the test's own, and a stand-in for systemd-logind's
// power calls on it.
//
//     TestSupport::PrivateBus bus;
//     if (!bus.start()) ONDAVIA_MISSING("the dbus-daemon program is needed");
//     TestSupport::FakeLogind logind;
//     QVERIFY2(logind.attach(bus.address()), qPrintable(logind.errorText()));
//     logind.setAnswer(TestSupport::FakeLogind::AccessDenied);
//     ... QTRY_COMPARE(logind.calls().size(), 1);
//
// FakeLogind registers "org.freedesktop.login1" at "/org/freedesktop/login1"
// and answers the Manager methods Suspend, Hibernate, PowerOff, Reboot,
// ScheduleShutdown, SetWallMessage and CancelScheduledShutdown from a thread
// of its own, so that a caller blocking on the GUI thread is answered. Every
// call is logged with its arguments. Needs Qt5::DBus.

#include "privatebus.h"

#include <QList>
#include <QMutex>
#include <QProcess>
#include <QString>
#include <QVariantList>

#include <memory>

class QThread;

namespace TestSupport {

class FakeLogindObject;

class FakeLogind
{
public:
    enum Answer {
        Success,
        AccessDenied,
        InteractiveAuthorizationRequired,
        // No reply at all: the caller waits until its own time-out.
        Never,
    };

    struct Call
    {
        QString method;
        QVariantList arguments;
        // Whether the caller let polkit ask the user.
        bool interactiveAllowed = false;
    };

    FakeLogind();
    ~FakeLogind();
    FakeLogind(const FakeLogind &) = delete;
    FakeLogind &operator=(const FakeLogind &) = delete;

    // Connects to the bus and takes the logind name.
    bool attach(const QString &busAddress);
    QString errorText() const { return m_error; }

    void setAnswer(Answer answer);
    Answer answer() const;
    QList<Call> calls() const;
    QStringList methods() const;
    void clearCalls();

    static constexpr const char *errorAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";
    static constexpr const char *errorInteractive = "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired";
    static constexpr const char *accessDeniedText = "Access denied by the test's polkit";
    static constexpr const char *interactiveText = "Interactive authentication required.";

private:
    friend class FakeLogindObject;
    void record(const Call &call);

    mutable QMutex m_lock;
    QList<Call> m_calls;
    Answer m_answer = Success;
    bool m_scheduled = false;
    QString m_connectionName;
    QString m_error;
    std::unique_ptr<QThread> m_thread;
    FakeLogindObject *m_object = nullptr;
};

} // namespace TestSupport
