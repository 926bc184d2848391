/*
 * Sends power requests to logind over D-Bus and turns its replies into a result and a readable
 * reason. Each public action only picks a method and its arguments; call() does the sending,
 * blocks until the reply or the timeout, and passes failures through reasonOf(). The connection is
 * opened in the constructor, and a failure to connect only shows when an action is tried.
 */
#include "logindpowerbackend.h"

#include <QAtomicInt>
#include <QDBusError>
#include <QDBusMessage>
#include <QDateTime>

namespace PlatformDesktop {

namespace {

// Leaves the name empty for the shared system bus, which tells the destructor not to close it.
QDBusConnection openBus(const QString &address, QString *name)
{
    if (address.isEmpty())
        return QDBusConnection::systemBus();
    // Qt hands back the existing connection for a name already in use, so each private connection
    // needs its own number; otherwise destroying one backend would cut off another.
    static QAtomicInt serial;
    *name = QStringLiteral("ondavia-power-%1").arg(serial.fetchAndAddRelaxed(1));
    return QDBusConnection::connectToBus(address, *name);
}

QString reasonOf(const QString &method, const QDBusError &error)
{
    const QString detail = error.message().isEmpty() ? error.name() : error.message();
    switch (error.type()) {
    case QDBusError::AccessDenied:
        return QStringLiteral("%1 was refused: %2").arg(method, detail);
    case QDBusError::NoReply:
    case QDBusError::Timeout:
        return QStringLiteral("%1: logind did not answer (%2)").arg(method, detail);
    case QDBusError::ServiceUnknown:
        return QStringLiteral("%1: logind is not running on this bus (%2)").arg(method, detail);
    default:
        break;
    }
    // This error is recognised by its name, as the switch on the type has no case for it.
    if (error.name() == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"))
        return QStringLiteral("%1 needs an administrator's authorisation: %2").arg(method, detail);
    return QStringLiteral("%1 failed: %2").arg(method, detail);
}

} // namespace

// openBus() writes m_connectionName while m_bus is being initialised, so the name must stay
// declared before m_bus in the class.
LogindPowerBackend::LogindPowerBackend(const QString &busAddress)
    : m_bus(openBus(busAddress, &m_connectionName))
{
}

LogindPowerBackend::~LogindPowerBackend()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool LogindPowerBackend::call(const QString &method, const QList<QVariant> &arguments, QString *error,
                              QVariant *answer)
{
    if (!m_bus.isConnected()) {
        if (error) {
            const QString detail = m_bus.lastError().message();
            *error = QStringLiteral("%1: no connection to the bus%2")
                             .arg(method, detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail));
        }
        return false;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path),
                                                          QLatin1String(interface), method);
    message.setArguments(arguments);
    // Never let polkit put up a password question: the action runs
    // unattended, at the end of playback.
    message.setInteractiveAuthorizationAllowed(false);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, m_timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        // A reply without arguments stores an invalid QVariant, which reads as false.
        if (answer)
            *answer = reply.arguments().value(0);
        return true;
    }
    if (error)
        *error = reasonOf(method, QDBusError(reply));
    return false;
}

bool LogindPowerBackend::suspend(QString *error)
{
    // The false argument tells logind not to ask for authorisation interactively.
    return call(QStringLiteral("Suspend"), {false}, error);
}

bool LogindPowerBackend::hibernate(QString *error)
{
    return call(QStringLiteral("Hibernate"), {false}, error);
}

// With no delay the action is requested at once and the message is not used.
bool LogindPowerBackend::shutdown(const QString &message, int delaySeconds, bool reboot, QString *error)
{
    if (delaySeconds <= 0)
        return call(reboot ? QStringLiteral("Reboot") : QStringLiteral("PowerOff"), {false}, error);
    // The users are warned by logind's wall message until the time comes.
    QString wallError;
    // The warning is optional: its failure stays in wallError and the shutdown is still scheduled.
    if (!message.isEmpty())
        call(QStringLiteral("SetWallMessage"), {message, true}, &wallError);
    // logind expects an absolute time in microseconds since the epoch, so a delay of 60 adds
    // 60,000 ms, then everything is multiplied by 1000. Widening to qint64 first keeps long delays
    // from overflowing int.
    const quint64 at = quint64(QDateTime::currentMSecsSinceEpoch() + qint64(delaySeconds) * 1000) * 1000;
    const QString type = reboot ? QStringLiteral("reboot") : QStringLiteral("poweroff");
    // The time must remain a quint64 in the variant, because D-Bus checks the argument's type.
    return call(QStringLiteral("ScheduleShutdown"), {type, QVariant::fromValue<quint64>(at)}, error);
}

bool LogindPowerBackend::cancelShutdown(QString *error)
{
    QVariant cancelled;
    if (!call(QStringLiteral("CancelScheduledShutdown"), {}, error, &cancelled))
        return false;
    // A successful call can still answer false, when nothing was scheduled; that counts as a
    // failure here.
    if (cancelled.toBool())
        return true;
    if (error)
        *error = QStringLiteral("CancelScheduledShutdown: no shutdown was counting down");
    return false;
}

} // namespace PlatformDesktop
