#pragma once

#include <QString>

#include <sys/types.h>

namespace TestSupport {

// An X server of the test's own (Xvfb) on the first free display number,
// ready for clients when start() returns true. Stopped when destroyed.
class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    // False where Xvfb is missing or no display could be started.
    bool start();
    void stop();

    // ":N" once started.
    QString display() const { return m_display; }

private:
    pid_t m_pid = 0;
    QString m_display;
};

} // namespace TestSupport
