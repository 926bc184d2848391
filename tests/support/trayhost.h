#pragma once

// A notification area of the test's own on the X server (the trayer
// program): the window's tray icon shows while it runs. Header-only.
//
//     if (!TestSupport::TrayHost::installed()) ONDAVIA_MISSING("trayer ...");
//     TestSupport::TrayHost host; QVERIFY(host.start());
//     host.start({"--edge", "top", "--align", "right"});   // where it sits
//     QVERIFY(host.stop());                                 // the area gone

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTest>

namespace TestSupport {

class TrayHost
{
public:
    TrayHost() = default;
    ~TrayHost() { stop(); }
    TrayHost(const TrayHost &) = delete;
    TrayHost &operator=(const TrayHost &) = delete;

    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("trayer")); }
    static bool installed() { return !program().isEmpty(); }
    // True once the desktop has a notification area.
    bool start(const QStringList &arguments = QStringList())
    {
        m_process.start(program(), arguments);
        return m_process.waitForStarted(5000)
            && QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
    }
    // True once the notification area is gone.
    bool stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(2000);
        }
        return QTest::qWaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
    }

private:
    QProcess m_process;
};

} // namespace TestSupport
