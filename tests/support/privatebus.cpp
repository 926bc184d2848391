/*
 * Runs dbus-daemon as a child process and takes the bus address from the line it prints on
 * standard output. The address is there only after start() has returned true, and the bus lives as
 * long as the object.
 */
#include "privatebus.h"

#include <QStandardPaths>

namespace TestSupport {

// ---- the daemon ---------------------------------------------------------------

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        // Asks politely first and kills after three seconds.
        if (!m_daemon.waitForFinished(3000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }
}

bool PrivateBus::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
}

bool PrivateBus::start()
{
    if (!available()) {
        m_error = QStringLiteral("the dbus-daemon program is not installed");
        return false;
    }
    // Standard error stays apart, so warnings cannot mix into the address and remain readable for
    // the error text.
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted(5000)) {
        m_error = QStringLiteral("dbus-daemon did not start: %1").arg(m_daemon.errorString());
        return false;
    }
    QByteArray line;
    // The line may come in pieces, so reading goes on until its newline.
    while (!line.contains('\n') && m_daemon.waitForReadyRead(5000))
        line += m_daemon.readAllStandardOutput();
    m_address = QString::fromUtf8(line).trimmed();
    if (m_address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon gave no address: %1")
                          .arg(QString::fromLocal8Bit(m_daemon.readAllStandardError()));
        return false;
    }
    return true;
}

} // namespace TestSupport
