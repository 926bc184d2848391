/*
 * Writes a start script for the daemon, runs it as a child process and then points this process's
 * environment at its socket. start() goes through script, launch, environment, socket and a first
 * pactl answer in that order, and each later pactl call relies on the environment it set. stop(),
 * which the destructor also calls, ends the daemon and puts the environment back.
 */
#pragma once

// A private PulseAudio daemon for one suite: its own runtime folder, a
// native socket that only it serves (anonymous access), and null sinks the
// test adds and removes with pactl. The process's PULSE_SERVER,
// XDG_RUNTIME_DIR and HOME point at it while it runs, so our audio layer and
// parec/pactl reach this daemon only.
//
//     TestSupport::PulseServer pulse;
//     if (!PulseServer::available()) ONDAVIA_MISSING(...);
//     QVERIFY2(pulse.start({"first"}), qPrintable(pulse.errorText()));
//     const int module = pulse.addNullSink("second", "Second Sink");
//     pulse.removeModule(module);
//
// Header-only.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace TestSupport {

class PulseServer
{
public:
    PulseServer() = default;
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;
    ~PulseServer() { stop(); }

    // The daemon and pactl (packages pulseaudio, pulseaudio-utils).
    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty();
    }

    // Starts the daemon with null sinks of the given names (each its own
    // description, so devices list by these names), the first the default;
    // false with errorText() when it does not come up.
    bool start(const QStringList &sinks, int rate = 44100)
    {
        if (!m_runtime.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return false;
        }
        // XDG_RUNTIME_DIR has to be a folder that only its owner can enter.
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_socket = m_runtime.path() + QStringLiteral("/native");
        const QString script = m_runtime.path() + QStringLiteral("/default.pa");
        {
            // The inner block closes the file at its end, so the whole script is on disk before
            // the daemon reads it.
            QFile file(script);
            if (!file.open(QIODevice::WriteOnly)) {
                m_error = QStringLiteral("cannot write the daemon's script");
                return false;
            }
            QString text;
            // For the sink "first" at the default rate this gives "load-module module-null-sink
            // sink_name=first rate=44100 channels=2 sink_properties=device.description=first"; the
            // name fills both places of %1.
            for (const QString &sink : sinks)
                text += QStringLiteral("load-module module-null-sink sink_name=%1 rate=%2 channels=2 "
                                       "sink_properties=device.description=%1\n")
                            .arg(sink)
                            .arg(rate);
            if (!sinks.isEmpty())
                text += QStringLiteral("set-default-sink %1\n").arg(sinks.first());
            // The socket module comes last, so the sinks are loaded before the socket appears.
            // Anonymous access spares clients the authentication cookie.
            text += QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n").arg(m_socket);
            file.write(text.toUtf8());
        }
        for (const char *name : {"PULSE_SERVER", "XDG_RUNTIME_DIR", "HOME", "PULSE_RUNTIME_PATH"}) {
            // Only variables that were set are saved; a missing entry tells stop() to unset the
            // variable rather than leave it empty.
            if (qEnvironmentVariableIsSet(name))
                m_saved.insert(name, qgetenv(name));
        }
        // The daemon gets its own copy of the environment, made before this process's variables
        // change and without PULSE_SERVER, which is meant for clients.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("HOME"), m_runtime.path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_runtime.path());
        env.remove(QStringLiteral("PULSE_SERVER"));
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        // -n skips the default script and -F names ours. Without daemonizing, the daemon stays the
        // child that m_daemon controls; the idle time of -1 keeps it running with no client
        // connected. Its log goes to standard error and so into log().
        m_daemon.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("-F"), script, QStringLiteral("--daemonize=no"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                        QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-target=stderr")});
        if (!m_daemon.waitForStarted(5000)) {
            m_error = QStringLiteral("the PulseAudio daemon could not be started");
            return false;
        }
        // Set before the environment changes, so that stop() restores it even when a later step of
        // start() fails.
        m_started = true;
        qputenv("PULSE_SERVER", ("unix:" + m_socket).toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        qputenv("HOME", m_runtime.path().toUtf8());
        if (!waitFor([&] { return QFile::exists(m_socket) || m_daemon.state() != QProcess::Running; }, 8000)
            || m_daemon.state() != QProcess::Running) {
            m_error = QStringLiteral("the PulseAudio daemon did not start: ")
                + QString::fromLocal8Bit(m_daemon.readAll().right(600));
            return false;
        }
        // The daemon answers once its script has run.
        if (!waitFor([&] { return pactl({QStringLiteral("info")}); }, 5000)) {
            m_error = QStringLiteral("the PulseAudio daemon does not answer: ")
                + QString::fromLocal8Bit(m_daemon.readAll().right(600));
            return false;
        }
        return true;
    }

    void stop()
    {
        // Tests the flag, not the process state: the environment must be restored also when the
        // daemon has already ended by itself.
        if (m_started) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(3000))
                m_daemon.kill();
            // Collects the process after a kill; returns at once when it has already finished.
            m_daemon.waitForFinished(1000);
            m_started = false;
            for (const char *name : {"PULSE_SERVER", "XDG_RUNTIME_DIR", "HOME", "PULSE_RUNTIME_PATH"}) {
                if (m_saved.contains(name))
                    qputenv(name, m_saved.value(name));
                else
                    qunsetenv(name);
            }
        }
    }

    // A null sink more; its module number (to remove it), -1 on failure.
    int addNullSink(const QString &name, const QString &description = QString())
    {
        QStringList args = {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                            QStringLiteral("sink_name=%1").arg(name)};
        if (!description.isEmpty())
            args << QStringLiteral("sink_properties=device.description=%1").arg(description);
        QByteArray out;
        if (!pactl(args, &out))
            return -1;
        // pactl prints the number of the new module on a line of its own: "23" with a newline
        // becomes 23. Output that is not a number gives -1.
        bool ok = false;
        const int module = out.trimmed().toInt(&ok);
        return ok ? module : -1;
    }

    bool removeModule(int module)
    {
        // The -1 of a failed addNullSink is refused here without running pactl.
        return module >= 0 && pactl({QStringLiteral("unload-module"), QString::number(module)});
    }

    bool pactl(const QStringList &args, QByteArray *output = nullptr) const
    {
        QProcess tool;
        // The tool inherits this process's environment, so it reaches the private daemon only
        // between start() and stop().
        tool.start(QStringLiteral("pactl"), args);
        if (!tool.waitForFinished(5000))
            return false;
        // The output is handed over even when the tool then reports failure by its exit code.
        if (output)
            *output = tool.readAllStandardOutput();
        return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

    QString socketPath() const { return m_socket; }
    QString runtimePath() const { return m_runtime.path(); }
    QString errorText() const { return m_error; }
    // Reading empties the buffer, so a second call returns only what was logged since the first.
    QByteArray log() { return m_daemon.readAll(); }
    bool isRunning() const { return m_daemon.state() == QProcess::Running; }

    // Checks before looking at the clock, so the condition is tried at least once, then about
    // every 20 ms. It blocks the calling thread and runs no event loop.
    template <class Check>
    static bool waitFor(Check check, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (!check()) {
            if (timer.elapsed() > ms)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

private:
    // Declared before m_daemon and so destroyed after it.
    QTemporaryDir m_runtime;
    QProcess m_daemon;
    QString m_socket;
    QString m_error;
    QMap<const char *, QByteArray> m_saved;
    bool m_started = false;
};

} // namespace TestSupport
