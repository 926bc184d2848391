/*
 * Puts an object on a D-Bus connection that logs power calls and answers them as the test chose,
 * without carrying anything out. attach() opens the connection, starts a thread, moves a
 * FakeLogindObject to it and only then registers path and name. From there each known Manager call
 * is recorded in the owning FakeLogind and answered according to its current answer. The log, the
 * answer and the scheduled flag are shared between that thread and the test's, and m_lock guards
 * them.
 */
#include "fakelogind.h"

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QStandardPaths>
#include <QThread>

namespace TestSupport {

namespace {

constexpr const char *logindService = "org.freedesktop.login1";
constexpr const char *logindPath = "/org/freedesktop/login1";
constexpr const char *managerInterface = "org.freedesktop.login1.Manager";

} // namespace

// ---- the logind stand-in ------------------------------------------------------

class FakeLogindObject : public QDBusVirtualObject
{
public:
    // The owner is used on every Manager call it accepts, so it must outlive this object;
    // FakeLogind's destructor sees to that.
    explicit FakeLogindObject(FakeLogind *owner) : m_owner(owner) {}

    QString introspect(const QString &path) const override
    {
        Q_UNUSED(path);
        // An empty string offers callers no description of the interface; they have to know the
        // methods.
        return QString();
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Returning false makes Qt send the caller a generic error. Calls to other interfaces,
        // such as property reads, end here and are not logged.
        if (message.interface() != QLatin1String(managerInterface))
            return false;
        static const QStringList known = {
            QStringLiteral("Suspend"),          QStringLiteral("Hibernate"),
            QStringLiteral("PowerOff"),         QStringLiteral("Reboot"),
            QStringLiteral("ScheduleShutdown"), QStringLiteral("SetWallMessage"),
            QStringLiteral("CancelScheduledShutdown")};
        const QString method = message.member();
        // Unknown methods get an error whatever answer is set, and do not enter the log.
        if (!known.contains(method)) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("No method %1").arg(method)));
            return true;
        }
        FakeLogind::Call call;
        call.method = method;
        call.arguments = message.arguments();
        call.interactiveAllowed = message.isInteractiveAuthorizationAllowed();
        // Recorded before any reply goes out, so a caller that has its answer already finds the
        // call in the log, and an unanswered call is logged too. record() locks by itself and has
        // to stay outside the locked block below.
        m_owner->record(call);

        FakeLogind::Answer answer;
        bool wasScheduled;
        {
            // Answer and flag are taken under one lock, and the reply is sent after its release.
            // The flag is read before it changes: after one ScheduleShutdown, a first cancel
            // replies true and a second false. A refused call leaves it unchanged.
            QMutexLocker locker(&m_owner->m_lock);
            answer = m_owner->m_answer;
            wasScheduled = m_owner->m_scheduled;
            if (answer == FakeLogind::Success) {
                if (method == QLatin1String("ScheduleShutdown"))
                    m_owner->m_scheduled = true;
                else if (method == QLatin1String("CancelScheduledShutdown"))
                    m_owner->m_scheduled = false;
            }
        }
        switch (answer) {
        case FakeLogind::Never:
            // True tells Qt the message was handled, so no error is sent in its place and the
            // caller really waits.
            return true;
        case FakeLogind::AccessDenied:
            connection.send(message.createErrorReply(QLatin1String(FakeLogind::errorAccessDenied),
                                                     QLatin1String(FakeLogind::accessDeniedText)));
            return true;
        case FakeLogind::InteractiveAuthorizationRequired:
            connection.send(message.createErrorReply(QLatin1String(FakeLogind::errorInteractive),
                                                     QLatin1String(FakeLogind::interactiveText)));
            return true;
        case FakeLogind::Success:
            break;
        }
        // Cancelling is the one method that returns a value, a boolean; the others get an empty
        // reply.
        if (method == QLatin1String("CancelScheduledShutdown"))
            connection.send(message.createReply(QVariant(wasScheduled)));
        else
            connection.send(message.createReply());
        return true;
    }

private:
    FakeLogind *m_owner;
};

FakeLogind::FakeLogind() = default;

// Copes with an attach() that failed halfway or never ran. The order matters: path and name are
// given up first, then the thread is stopped and waited for, and only then is the object deleted,
// so no handler can still be running in it.
FakeLogind::~FakeLogind()
{
    if (!m_connectionName.isEmpty()) {
        QDBusConnection bus(m_connectionName);
        bus.unregisterObject(QLatin1String(logindPath));
        bus.unregisterService(QLatin1String(logindService));
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
    delete m_object;
}

bool FakeLogind::attach(const QString &busAddress)
{
    // Qt keeps connections by name for the whole process, and connecting under a name in use
    // returns the old connection. The counter gives each attach its own: "fake-logind-0", then
    // "fake-logind-1".
    static QAtomicInt serial;
    m_connectionName = QStringLiteral("fake-logind-%1").arg(serial.fetchAndAddRelaxed(1));
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    if (!bus.isConnected()) {
        m_error = QStringLiteral("no connection to %1: %2").arg(busAddress, bus.lastError().message());
        return false;
    }
    // Answered on a thread of its own: the caller may block the test's.
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("fake-logind"));
    m_thread->start();
    m_object = new FakeLogindObject(this);
    // Moved before it is registered, so that even the first call is handled on the new thread.
    m_object->moveToThread(m_thread.get());
    if (!bus.registerVirtualObject(QLatin1String(logindPath), m_object)) {
        m_error = QStringLiteral("could not register %1: %2").arg(logindPath, bus.lastError().message());
        return false;
    }
    // The name is taken last: a client that waits for it to appear finds the object already in
    // place.
    if (!bus.registerService(QLatin1String(logindService))) {
        m_error = QStringLiteral("could not take the name %1: %2").arg(logindService, bus.lastError().message());
        return false;
    }
    return true;
}

// Applies to calls handled from now on; one that has already read its answer keeps it.
void FakeLogind::setAnswer(Answer answer)
{
    QMutexLocker locker(&m_lock);
    m_answer = answer;
}

FakeLogind::Answer FakeLogind::answer() const
{
    QMutexLocker locker(&m_lock);
    return m_answer;
}

QList<FakeLogind::Call> FakeLogind::calls() const
{
    QMutexLocker locker(&m_lock);
    return m_calls;
}

// Names are in order of arrival, with repeated calls listed each time.
QStringList FakeLogind::methods() const
{
    QMutexLocker locker(&m_lock);
    QStringList out;
    for (const Call &call : m_calls)
        out << call.method;
    return out;
}

// Empties the log only; the answer and a scheduled shutdown stay as they are.
void FakeLogind::clearCalls()
{
    QMutexLocker locker(&m_lock);
    m_calls.clear();
}

void FakeLogind::record(const Call &call)
{
    QMutexLocker locker(&m_lock);
    m_calls.append(call);
}

} // namespace TestSupport
