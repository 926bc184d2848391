/*
 * Counts ticks towards a limit, signals when it is reached, and passes power requests to a
 * backend. start() sets the limit, tick() advances the count and statusText() shows what is left;
 * the chosen action itself is left to the signal's receiver. The power calls end in finish(),
 * which keeps their outcome for lastError() and lastActionFailed().
 */
#include "services/systemshutdown.h"
#include "logcategories.h"

#include "settings/appsettings.h"

#include "formatting.h"
#include "desktop/powerbackend.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("", source);
}

} // namespace

SystemShutdown::SystemShutdown(QObject *parent) : QObject(parent) {}

SystemShutdown::~SystemShutdown() = default;

void SystemShutdown::start(int seconds)
{
    m_elapsed = 0;
    // A negative time counts as 0, the idle state in which tick() does nothing and statusText() is
    // empty.
    m_limit = qMax(0, seconds);
}

bool SystemShutdown::isPowerAction() const
{
    return m_action == Shutdown || m_action == Sleep || m_action == Hibernate;
}

void SystemShutdown::tick()
{
    if (m_limit == 0)
        return;
    // The count goes up before the test, so a limit of 3 signals on the third tick.
    if (++m_elapsed < m_limit)
        return;
    // Counts on from 0 unless the receiver stops it.
    m_elapsed = 0;
    emit signal_shutdownStarted();
}

QString SystemShutdown::statusText() const
{
    if (m_limit == 0)
        return QString();
    // An action without a menu text leaves just the time: with a limit of 90 and 30 elapsed, that
    // of 60 seconds.
    QString out = actionMenuText(m_action);
    if (!out.isEmpty())
        out += QLatin1Char(' ') + text("in") + QLatin1Char(' ');
    return out + QT_EXT::secondsToTimeText(m_limit - m_elapsed);
}

void SystemShutdown::setBackend(std::unique_ptr<PlatformDesktop::PowerBackend> backend)
{
    // This destroys the previous backend, so a pointer taken from backend() earlier is no longer
    // valid. After a null one, the next backend() call makes the default.
    m_backend = std::move(backend);
}

PlatformDesktop::PowerBackend *SystemShutdown::backend()
{
    if (!m_backend)
        m_backend = PlatformDesktop::PowerBackend::createDefault(AppSettings::instance().GetPowerBusAddress());
    return m_backend.get();
}

bool SystemShutdown::finish(bool ok, const QString &error)
{
    // Both fields are written on success too, so an earlier failure does not linger.
    m_lastFailed = !ok;
    m_lastError = ok ? QString() : error;
    if (!ok)
        qCWarning(lcServices) << "SystemShutdown:" << error;
    return ok;
}

bool SystemShutdown::sleep()
{
    QString error;
    const bool ok = backend()->suspend(&error);
    return finish(ok, error);
}

bool SystemShutdown::hibernate()
{
    QString error;
    const bool ok = backend()->hibernate(&error);
    return finish(ok, error);
}

bool SystemShutdown::shutdown(const QString &message, bool forceAppsClosed, bool reboot, int timeoutSeconds)
{
    Q_UNUSED(forceAppsClosed);
    const QString shown = message.isEmpty() ? text("Shutting down the computer") : message;
    QString error;
    const bool ok = backend()->shutdown(shown, timeoutSeconds, reboot, &error);
    return finish(ok, error);
}

bool SystemShutdown::abortShutdown()
{
    QString error;
    const bool ok = backend()->cancelShutdown(&error);
    return finish(ok, error);
}

// The short names are what schedule files store: never translated, so a
// file reads back the same under every interface language.
QString SystemShutdown::actionName(int action)
{
    switch (action) {
    case Shutdown:
        return QStringLiteral("Shutdown");
    case Sleep:
        return QStringLiteral("Sleep");
    case Hibernate:
        return QStringLiteral("Hibernate");
    case ExitProgram:
        return QStringLiteral("Exit");
    // StopPlaying has no stored name; actionFromName() reads any name it does not know as
    // StopPlaying, so the action still survives the round trip.
    default:
        return QString();
    }
}

QString SystemShutdown::actionMenuText(int action)
{
    switch (action) {
    case StopPlaying:
        return text("Stop Playing");
    case Shutdown:
        return text("Shutdown Computer");
    case Sleep:
        return text("Sleep Computer");
    case Hibernate:
        return text("Hibernate Computer");
    case ExitProgram:
        return text("Exit Application");
    default:
        return QString();
    }
}

int SystemShutdown::actionFromName(const QString &name)
{
    // The match is exact, case included: "sleep" gives StopPlaying. A new action needs its name
    // both here and in actionName().
    if (name == QLatin1String("Sleep"))
        return Sleep;
    if (name == QLatin1String("Hibernate"))
        return Hibernate;
    if (name == QLatin1String("Shutdown"))
        return Shutdown;
    if (name == QLatin1String("Exit"))
        return ExitProgram;
    return StopPlaying;
}
