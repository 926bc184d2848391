// The installed main program as a user starts it: from its install folder,
// on an X server (xvfb-run), with a home of its own. Its window opens, and
// "/play" plays the last played station, a loopback one, so the program
// found its libraries and the files it ships (the template databases among
// them). Traced with strace, it names no file under the source or build
// folder. The program gets a session bus of the test's own. Run by
// install-prefix.sh and install-package.sh, which install the
// program first and say where:
//   ONDAVIA_INSTALLED_PROGRAM  the installed Ondavia
//   ONDAVIA_INSTALLED_FILES    its share/ondavia folder
//   ONDAVIA_TRACE_FORBIDDEN    folders, ':' between them, that no file call may name
#include "audiofixtures.h"
#include "fakeicyserver.h"
#include "privatebus.h"
#include "requirements.h"
#include "presets/stationhistorydatabase.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using TestSupport::FakeIcyServer;

class TestInstalledProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowOpensAndPlaysLoopbackStation();

private:
    // The titles of the shown windows, with their ids.
    QMap<QString, QString> shownWindows() const;
    // The id of a shown window whose title contains the text; waits up to
    // timeoutMs (polling, since the window lives in another process).
    QString waitForWindow(const QString &text, int timeoutMs, const QProcess &process) const;
    QString xdotool(const QStringList &arguments) const;
    // The lines of the strace log that name a file in one of the folders.
    static QStringList fileCallsUnder(const QString &log, const QStringList &folders);

    QString m_program;
    QString m_files;
    QStringList m_forbidden;
    QString m_xdotool;
    QString m_strace;
    QByteArray m_audio;
};

void TestInstalledProgram::initTestCase()
{
    m_program = qEnvironmentVariable("ONDAVIA_INSTALLED_PROGRAM");
    m_files = qEnvironmentVariable("ONDAVIA_INSTALLED_FILES");
    if (m_program.isEmpty() || m_files.isEmpty())
        QSKIP("started by tests/packaging/install-*.sh, which install the program first");
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
    m_forbidden = qEnvironmentVariable("ONDAVIA_TRACE_FORBIDDEN").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (qEnvironmentVariable("DISPLAY").isEmpty())
        ONDAVIA_MISSING("an X server (the script starts the test under xvfb-run)");
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (m_xdotool.isEmpty())
        ONDAVIA_MISSING("the xdotool program finds the program's window");
    if (!m_forbidden.isEmpty()) {
        m_strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (m_strace.isEmpty())
            ONDAVIA_MISSING("the strace program lists the files the program opens");
    }
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program makes the station's audio");
    QFile mp3(AudioFixtures::sine(QStringLiteral("mp3"), 4.0));
    QVERIFY(mp3.open(QIODevice::ReadOnly));
    m_audio = mp3.readAll();
}

void TestInstalledProgram::windowOpensAndPlaysLoopbackStation()
{
    FakeIcyServer icy;
    QVERIFY(icy.listen());
    FakeIcyServer::Stream live;
    live.audio = m_audio;
    live.loop = true;
    live.metaint = 8192;
    live.titles = {{0, FakeIcyServer::streamTitle("Alpha - First Song")}};
    live.headers = {{"icy-name", "Install FM"}, {"icy-br", "128"}};
    live.bytesPerSecond = 16000;
    live.burstBytes = 32000;
    icy.stream("/live", live);

    // A home in which the loopback station was the last one played: its
    // record in the station history, its id as the last played station.
    // The template databases are the installed ones.
    SettingsFixture fx;
    fx.installDatabaseTemplates(QDir(m_files).filePath(QStringLiteral("Database")));
    {
        std::unique_ptr<Preset> station = TestSupport::StationListFixture::record(
            QStringLiteral("Install FM;id=INST1;url=") + icy.url(QStringLiteral("/live")));
        station->setLastPlayedNow();
        QVERIFY(StationHistoryDatabase::instance()->saveStation(*station, 0));
        fx.settings().SetLastPlayedStation(QStringLiteral("INST1"));
    }
    const QString favorites =
        QDir(AppSettings::GetUserDataFolder()).filePath(QStringLiteral("Database/stationfavorites.sqlite"));
    QVERIFY(!QFile::exists(favorites));

    // A session bus of the test's own, there until the program has ended.
    // Without one, Qt's D-Bus client has a bus daemon started through
    // dbus-launch (where the desktop's dbus-x11 is installed), which outlives
    // the program, and strace waits for it.
    TestSupport::PrivateBus bus;
    if (!bus.start())
        ONDAVIA_MISSING(QStringLiteral("a session bus of the test's own: %1").arg(bus.errorText()).toUtf8());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString runtime = fx.root() + QStringLiteral("/run");
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("TMPDIR", runtime);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ONDAVIA_AUDIO_DEVICE", "nosound");
    for (const char *name : {"LD_LIBRARY_PATH", "QT_PLUGIN_PATH", "ONDAVIA_SOURCE_DIR", "ONDAVIA_DATABASE_TEMPLATE_DIR"})
        env.remove(name);
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());

    const QString trace = fx.root() + QStringLiteral("/files.trace");
    QString command = m_program;
    QStringList arguments{QStringLiteral("/play")};
    if (!m_strace.isEmpty()) {
        command = m_strace;
        arguments = QStringList{"-f", "-qq", "-e", "trace=%file", "-o", trace, m_program} + arguments;
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(fx.home());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(command, arguments);
    QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
    auto stop = qScopeGuard([&] {
        if (process.state() == QProcess::NotRunning)
            return;
        // The traced program first: strace, killed, would leave it running.
        const QString self = QString::number(process.processId());
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(self));
        if (children.open(QIODevice::ReadOnly)) {
            for (const QByteArray &child : children.readAll().split(' ')) {
                if (child.trimmed().toLongLong() > 0)
                    ::kill(pid_t(child.trimmed().toLongLong()), SIGKILL);
            }
        }
        process.kill();
        process.waitForFinished(10000);
    });

    // The window opens ...
    QVERIFY2(!waitForWindow(QStringLiteral("Ondavia"), 60000, process).isEmpty(),
             qPrintable(QStringLiteral("no window; shown: ") + QStringList(shownWindows().values()).join(", ")));
    // ... and the station plays: the title it sends shows in the window's title.
    const QString window = waitForWindow(QStringLiteral(" - Alpha - First Song"), 60000, process);
    QVERIFY2(!window.isEmpty(),
             qPrintable(QStringLiteral("not playing; shown: ") + QStringList(shownWindows().values()).join(", ")));
    QCOMPARE(icy.connections("/live"), 1);
    QVERIFY(QFileInfo(favorites).size() > 0);

    // Ended from outside, it stops the stream and ends normally.
    const pid_t pid = pid_t(xdotool({QStringLiteral("getwindowpid"), window}).toLongLong());
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid, SIGTERM), 0);
    QVERIFY2(process.waitForFinished(30000), "did not end when asked");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    if (!m_strace.isEmpty()) {
        const QStringList calls = fileCallsUnder(trace, m_forbidden);
        QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("files under the source or build folder:\n")
                                             + calls.mid(0, 20).join(QLatin1Char('\n'))));
        // The trace did see the program read its own files.
        QVERIFY2(!fileCallsUnder(trace, {m_files}).isEmpty(), qPrintable(trace));
    }
}

QString TestInstalledProgram::xdotool(const QStringList &arguments) const
{
    QProcess run;
    run.start(m_xdotool, arguments);
    if (!run.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

QMap<QString, QString> TestInstalledProgram::shownWindows() const
{
    QMap<QString, QString> titles;
    const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 QStringLiteral(".")});
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        titles.insert(id, xdotool({QStringLiteral("getwindowname"), id}));
    return titles;
}

QString TestInstalledProgram::waitForWindow(const QString &text, int timeoutMs, const QProcess &process) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (process.state() == QProcess::Running) {
        const QMap<QString, QString> windows = shownWindows();
        for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
            if (it.value().contains(text))
                return it.key();
        }
        if (deadline.hasExpired())
            break;
        QTest::qWait(200);
    }
    return QString();
}

QStringList TestInstalledProgram::fileCallsUnder(const QString &log, const QStringList &folders)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no trace in ") + log};
    QStringList hits;
    while (!file.atEnd()) {
        const QString line = QString::fromLocal8Bit(file.readLine()).trimmed();
        for (const QString &folder : folders) {
            const QString clean = QDir::cleanPath(folder);
            if (line.contains(QLatin1Char('"') + clean + QLatin1Char('"'))
                || line.contains(QLatin1Char('"') + clean + QLatin1Char('/'))) {
                hits << line;
                break;
            }
        }
    }
    return hits;
}

QTEST_MAIN(TestInstalledProgram)
#include "tst_installedprogram.moc"
