#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace PlatformDesktop { class PowerBackend; }

// What happens after playback, and when: stop playing, shut the computer
// down, put it to sleep, hibernate it or exit the program, once a countdown
// of one-second ticks has run out. The main window ticks it from its display
// timer and carries the action out on signal_shutdownStarted; the power
// actions themselves go to the machine's power services.
class SystemShutdown : public QObject
{
    Q_OBJECT
public:
    enum Action { StopPlaying = 0, Shutdown = 1, Sleep = 2, Hibernate = 3, ExitProgram = 4 };

    explicit SystemShutdown(QObject *parent);
    ~SystemShutdown() override;

    void setAction(int action) { m_action = action; }
    int action() const { return m_action; }
    // Counts `seconds` from 0; 0 stops the countdown.
    void start(int seconds);
    int limit() const { return m_limit; }
    int elapsed() const { return m_elapsed; }
    bool isPowerAction() const;

    // One second has passed.
    void tick();
    // "<action> in mm:ss" while counting, else empty.
    QString statusText() const;

    bool sleep();
    bool hibernate();
    // An empty message becomes "Shutting down the computer". Closing other
    // programs is left to the system, so the force flag only travels along.
    bool shutdown(const QString &message, bool forceAppsClosed, bool reboot, int timeoutSeconds);
    bool abortShutdown();

    // Why the last power action failed; empty after one that succeeded.
    QString lastError() const { return m_lastError; }
    bool lastActionFailed() const { return m_lastFailed; }

    // The power services used; made on the first power action from the
    // setting of their bus when none was set.
    void setBackend(std::unique_ptr<PlatformDesktop::PowerBackend> backend);
    PlatformDesktop::PowerBackend *backend();

    static QString actionName(int action);
    static QString actionMenuText(int action);
    static int actionFromName(const QString &name);

signals:
    void signal_shutdownStarted();

private:
    bool finish(bool ok, const QString &error);

    std::unique_ptr<PlatformDesktop::PowerBackend> m_backend;
    int m_action = 0;
    int m_limit = 0;
    int m_elapsed = 0;
    QString m_lastError;
    bool m_lastFailed = false;
};
