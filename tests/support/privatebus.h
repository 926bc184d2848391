#pragma once

// A D-Bus daemon of the test's own: the session bus of the suites that talk
// to desktop services (logind's power calls, the media controls).
//
//     TestSupport::PrivateBus bus;
//     if (!bus.start()) ONDAVIA_MISSING("dbus-daemon (package dbus)");
//     ... QDBusConnection::connectToBus(bus.address(), "name")

#include <QProcess>
#include <QString>

namespace TestSupport {

// `dbus-daemon --session` on a socket of its own; stopped by the destructor.
class PrivateBus
{
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // False when the daemon cannot be started (errorText says why).
    bool start();
    QString address() const { return m_address; }
    QString errorText() const { return m_error; }
    static bool available();

private:
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};

} // namespace TestSupport
