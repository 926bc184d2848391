#pragma once

#include "powerbackend.h"

#include <QDBusConnection>
#include <QVariant>

namespace PlatformDesktop {

// The power services of systemd-logind (org.freedesktop.login1), asked
// without interaction: where polkit would have to ask the user, or says no,
// the call fails with logind's reason.
class LogindPowerBackend : public PowerBackend
{
public:
    // An empty address means the system bus.
    explicit LogindPowerBackend(const QString &busAddress = QString());
    ~LogindPowerBackend() override;

    QString kind() const override { return QStringLiteral("logind"); }
    bool suspend(QString *error) override;
    bool hibernate(QString *error) override;
    bool shutdown(const QString &message, int delaySeconds, bool reboot, QString *error) override;
    bool cancelShutdown(QString *error) override;

    // How long one call may wait for logind's answer.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    static constexpr const char *service = "org.freedesktop.login1";
    static constexpr const char *path = "/org/freedesktop/login1";
    static constexpr const char *interface = "org.freedesktop.login1.Manager";

private:
    bool call(const QString &method, const QList<QVariant> &arguments, QString *error,
              QVariant *answer = nullptr);

    QString m_connectionName;
    QDBusConnection m_bus;
    // logind answers a non-interactive call at once; a silent one must not
    // hold the window for long.
    int m_timeoutMs = 10000;
};

} // namespace PlatformDesktop
