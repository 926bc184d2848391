/*
 * Launches an Xvfb child process and reports success only after its Unix socket accepts a
 * connection. start() and stop() share m_pid, where 0 means that there is no child to end. The pid
 * is stored only once the server answers, so start() itself has to reap a child that never gets
 * that far.
 */
#include "xvfbserver.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace TestSupport {

namespace {

// The server answers once its listening socket takes a connection.
bool socketAnswers(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    const bool connected = socket.waitForConnected(200);
    socket.abort();
    return connected;
}

} // namespace

XvfbServer::~XvfbServer()
{
    stop();
}

bool XvfbServer::start()
{
    stop();
    // Numbers 87 to 139 are tried in order. A leftover socket or lock file is enough to skip one,
    // even if no server is behind it.
    for (int n = 87; n < 140; ++n) {
        const QString socketPath = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        if (QFileInfo::exists(socketPath) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        const QByteArray display = ":" + QByteArray::number(n);
        char *argv[] = {const_cast<char *>("Xvfb"), const_cast<char *>(display.constData()),
                        const_cast<char *>("-nolisten"), const_cast<char *>("tcp"),
                        const_cast<char *>("-screen"), const_cast<char *>("0"),
                        const_cast<char *>("1024x768x24"), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, argv, environ) != 0)
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            if (socketAnswers(socketPath)) {
                m_pid = pid;
                m_display = QString::fromLatin1(display);
                return true;
            }
            int status = 0;
            // WNOHANG keeps this a poll. A child that has exited is reaped here, and pid 0 then
            // keeps the code after the loop from signalling it.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0; // it ended (the display was taken meanwhile); try the next one
                break;
            }
            QThread::msleep(50);
        }
        // Still positive only when the 10 seconds ran out with the child alive.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    return false;
}

void XvfbServer::stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // Blocks until the child is gone, so no zombie stays behind.
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }
    m_display.clear();
}

} // namespace TestSupport
