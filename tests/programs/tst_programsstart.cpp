// Each program starts headless, stays up, and goes away when asked to, also
// while it reads a large reply of the station service.
#include "fakehttpserver.h"
#include "fakestationservice.h"
#include "ipcsocket.h"
#include "qtlocalpeer.h"
#include "xvfbserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include <csignal>
#include "requirements.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class TestProgramsStart : public QObject
{
    Q_OBJECT

private slots:
    void startsAndCloses_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("Ondavia") << QStringLiteral(ONDAVIA_EXE);
        QTest::newRow("MiniVideoPlayerOD") << QStringLiteral(MINIVIDEOPLAYER_EXE);
        QTest::newRow("OndaviaBrowser") << QStringLiteral(ONDAVIABROWSER_EXE);
    }
    void startsAndCloses()
    {
        QFETCH(QString, program);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QProcessEnvironment env = privateEnvironment(home);

        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, QStringList());
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
        // Still up after a while: it did not fail while starting.
        QVERIFY2(!process.waitForFinished(1500),
                 qPrintable(QString("%1 ended early, exit code %2").arg(program).arg(process.exitCode())));
        if (program == QStringLiteral(ONDAVIA_EXE))
            QVERIFY2(waitUntilAnswering(home, 30000), "the program's event loop did not run");
        process.terminate();
        QVERIFY2(process.waitForFinished(10000), "did not end when asked");
        // Ended by the request (or by itself after it), not by a crash of its own.
        QVERIFY2(process.exitStatus() == QProcess::NormalExit || process.exitCode() == SIGTERM,
                 qPrintable(QString("exit code %1").arg(process.exitCode())));
        // The main program finishes its work and ends normally when asked.
        if (program == QStringLiteral(ONDAVIA_EXE)) {
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), 0);
        }
    }

    // The main program on a real X server (Xvfb, the xcb platform) builds its
    // window, runs and ends cleanly, as under xvfb-run.
    void startsUnderX()
    {
        TestSupport::XvfbServer xvfb;
        if (!xvfb.start())
            ONDAVIA_MISSING("no Xvfb here");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = privateEnvironment(home);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", xvfb.display());

        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(ONDAVIA_EXE), QStringList());
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
        QVERIFY2(!process.waitForFinished(1500), qPrintable(QString("ended early, exit code %1").arg(process.exitCode())));
        QVERIFY2(waitUntilAnswering(home, 30000), "the program's event loop did not run");
        process.terminate();
        QVERIFY2(process.waitForFinished(10000), "did not end when asked");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // A second start hands its message to the running copy and ends with 0;
    // the first copy goes on running.
    void secondStartHandsOver_data()
    {
        QTest::addColumn<QStringList>("firstArguments");
        QTest::addColumn<QStringList>("secondArguments");
        QTest::newRow("ordinary") << QStringList() << QStringList();
        QTest::newRow("scheduled second") << QStringList() << QStringList{"/scheduled"};
        QTest::newRow("hidden scheduled first") << QStringList{"/scheduled"} << QStringList{"/play"};
    }
    void secondStartHandsOver()
    {
        QFETCH(QStringList, firstArguments);
        QFETCH(QStringList, secondArguments);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QProcessEnvironment env = privateEnvironment(home);

        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(QStringLiteral(ONDAVIA_EXE), firstArguments);
        QVERIFY(first.waitForStarted(10000));
        QVERIFY(!first.waitForFinished(1500));
        // However slow the machine, the first copy has built its window and
        // runs its event loop before the second one starts.
        QVERIFY2(waitUntilAnswering(home, 30000), "the first copy's event loop did not run");

        QProcess second;
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        second.start(QStringLiteral(ONDAVIA_EXE), secondArguments);
        QVERIFY(second.waitForStarted(10000));
        QVERIFY2(second.waitForFinished(10000), "the second copy did not end");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(clock.elapsed() < 5000 + 3000, "the hand-over took longer than its time-out");
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitCode(), 0);
    }

    // SIGTERM while the program reads a large reply (the title exclusion
    // list it asks for at start, one text that does not end): it ends within
    // 5 s, normally, with its settings written.
    void termWhileReadingALargeReply()
    {
        using TestSupport::FakeStationService;
        FakeStationService service;
        service.setOwnThread(true);
        QVERIFY(service.listen());
        FakeStationService::Reply reply = FakeStationService::longTextReply(qint64(200) * 1024 * 1024);
        reply.chunkDelayMs = 5; // about 12 MB a second: still coming when the signal does
        service.answer(FakeStationService::ExcludeFile, reply);

        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString iniFile = home.filePath("config/Ondavia/Quenvale/Ondavia.ini");
        QVERIFY(QDir().mkpath(QFileInfo(iniFile).path()));
        {
            QSettings ini(iniFile, QSettings::IniFormat);
            ini.setValue("StationServiceUrl", service.baseUrl());
        }
        QProcess process;
        process.setProcessEnvironment(privateEnvironment(home));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(ONDAVIA_EXE), QStringList());
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
        QVERIFY2(service.waitForHits(FakeStationService::ExcludeFile, 1, 30000), "the list was not asked for");
        QElapsedTimer reading;
        reading.start();
        while (service.server().bodyBytesSent() < 4 * 1024 * 1024 && reading.elapsed() < 30000)
            QThread::msleep(20);
        QVERIFY2(service.server().bodyBytesSent() < 30 * 1024 * 1024, "the reply was read before the signal");

        QElapsedTimer clock;
        clock.start();
        process.terminate();
        QVERIFY2(process.waitForFinished(10000), "did not end when asked");
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString("ended after %1 ms").arg(clock.elapsed())));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // What the window writes as it closes is there, beside what was set.
        QSettings ini(iniFile, QSettings::IniFormat);
        QVERIFY2(ini.contains("WindowVantreloClass"), qPrintable(ini.allKeys().join(' ')));
        QCOMPARE(ini.value("StationServiceUrl").toString(), service.baseUrl());
    }

    // The build puts the programs where each finds the others, as the
    // installation does: the main program's companions and its crash report
    // beside it (it starts them from its own folder), its files in the
    // folders beside it.
    void programsShareOneFolder()
    {
        const QDir folder = QFileInfo(QStringLiteral(ONDAVIA_EXE)).dir();
        for (const QString &program : {QStringLiteral(MINIVIDEOPLAYER_EXE), QStringLiteral(ONDAVIABROWSER_EXE)})
            QCOMPARE(QFileInfo(program).dir(), folder);
        for (const char *program : {"MiniVideoPlayerOD", "OndaviaBrowser", "OndaviaCrashReport"})
            QVERIFY2(QFileInfo(folder.filePath(QLatin1String(program))).isExecutable(), program);
        for (const char *file : {"html", "Languages", "Database/Application.sqlite", "Database/stationfavorites.sqlite"})
            QVERIFY2(QFileInfo::exists(folder.filePath(QLatin1String(file))), file);
    }

    // The built main program, started from the build folder on an X server,
    // starts the browser helper beside it when the user opens an outside
    // directory of the Featured Stations page (keys typed with xdotool: the
    // category picked by its name in the library, Alt+E for the page's
    // "External Radio Directories", B for "BBC Podcasts"), and the helper
    // shows that directory's page. (The video player has no such road that
    // keys alone reach.)
    void builtProgramStartsTheBrowserHelper()
    {
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty())
            ONDAVIA_MISSING("the xdotool program types the user's keys");
        TestSupport::XvfbServer xvfb;
        if (!xvfb.start())
            ONDAVIA_MISSING("no Xvfb here");
        TestSupport::FakeHttpServer web;
        QVERIFY(web.listen());
        web.route("GET", "/podcasts.html",
                  TestSupport::FakeHttpServer::Reply::text(
                      200, "<html><head><title>Podcasts</title></head><body>podcasts</body></html>", "text/html"));
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString iniFile = home.filePath("config/Ondavia/Quenvale/Ondavia.ini");
        QVERIFY(QDir().mkpath(QFileInfo(iniFile).path()));
        {
            // The outside directories are offered to the program's admins.
            QSettings ini(iniFile, QSettings::IniFormat);
            ini.setValue("BBCPodcastsUrl", web.url("/podcasts.html").toString());
            ini.setValue("username", "boss");
            ini.setValue("AdminUsers", QStringList{"boss"});
            // Told once already that there is no tray.
            ini.setValue("TrayNoticeShown", true);
        }
        QProcessEnvironment env = privateEnvironment(home);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", xvfb.display());
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        const auto run = [&xvfb, &xdotool](const QStringList &arguments, QByteArray *out = nullptr) {
            QProcess tool;
            QProcessEnvironment toolEnv = QProcessEnvironment::systemEnvironment();
            toolEnv.insert("DISPLAY", xvfb.display());
            tool.setProcessEnvironment(toolEnv);
            tool.start(xdotool, arguments);
            const bool ok = tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit;
            if (out)
                *out = tool.readAllStandardOutput();
            return ok && tool.exitCode() == 0;
        };

        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(ONDAVIA_EXE), QStringList());
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        QVERIFY2(waitUntilAnswering(home, 30000), "the program's event loop did not run");
        // The window, and any notice box in front of it (answered with Return).
        QString window;
        QRect geometry;
        QVERIFY(QTest::qWaitFor(
            [&] {
                QByteArray ids;
                run({"search", "--onlyvisible", "--name", "^Ondavia 1\\.85$"}, &ids);
                for (const QByteArray &id : ids.split('\n')) {
                    QByteArray shape;
                    if (id.isEmpty() || !run({"getwindowgeometry", "--shell", QString::fromLatin1(id)}, &shape))
                        continue;
                    QRect rect;
                    for (const QByteArray &line : shape.split('\n')) {
                        if (line.startsWith("WIDTH="))
                            rect.setWidth(line.mid(6).toInt());
                        else if (line.startsWith("HEIGHT="))
                            rect.setHeight(line.mid(7).toInt());
                    }
                    if (rect.width() >= 600) {
                        window = QString::fromLatin1(id);
                        geometry = rect;
                    } else {
                        run({"windowfocus", "--sync", QString::fromLatin1(id), "key", "Return"});
                    }
                }
                return !window.isEmpty();
            },
            30000));
        // The library fills once the window has started up: until the
        // directories' menu is there (one more window of the program's),
        // into the library's empty lower part (its rows end well above),
        // the category by its name, Alt+E for the page's button.
        QVERIFY(run({"windowfocus", "--sync", window}));
        const QString pid = QString::number(program.processId());
        const auto windows = [&] {
            QByteArray ids;
            run({"search", "--onlyvisible", "--pid", pid, "--name", ""}, &ids);
            return ids.split('\n').size();
        };
        const int before = windows();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         run({"mousemove", "--window", window, "60", QString::number(geometry.height() - 150), "click",
                              "1"});
                         run({"type", "--delay", "60", "Fe"});
                         run({"key", "alt+e"});
                         return QTest::qWaitFor([&] { return windows() > before; }, 1500);
                     },
                     60000),
                 "the directories' menu did not open");
        const int pageRequests = web.requests().size();
        QVERIFY(run({"key", "b"}));
        QVERIFY2(QTest::qWaitFor([&] { return web.requests().size() > pageRequests; }, 30000),
                 "the directory's page was not asked for");
        QCOMPARE(web.requests().at(pageRequests).path, QByteArray("/podcasts.html"));
        // The helper answers on its endpoint in the program's private folder;
        // its close command ends it.
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
        const auto restore = qScopeGuard([saved] { qputenv("XDG_RUNTIME_DIR", saved); });
        QVERIFY(QT_EXT::IPCSocket::isAnswering(QStringLiteral("OndaviaBrowser")));
        QT_EXT::IPCSocket sender(nullptr, QString());
        QVERIFY(sender.sendCommand(2, QString(), QStringLiteral("OndaviaBrowser")));
        QVERIFY(QTest::qWaitFor([] { return !QT_EXT::IPCSocket::isAnswering(QStringLiteral("OndaviaBrowser")); }, 15000));
        program.terminate();
        QVERIFY(program.waitForFinished(15000));
    }

    // SIGSEGV sent to the running program from outside: it leaves its crash
    // log, whose list of modules gives the program file's own version
    // block, and starts the crash-report program that lies beside it.
    void crashSentFromOutsideLogsTheVersion()
    {
        // The report program outlives the crashed program: it becomes this
        // suite's child, to be found and ended.
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess process;
        process.setProcessEnvironment(privateEnvironment(home));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(ONDAVIA_EXE), QStringList());
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
        QVERIFY2(waitUntilAnswering(home, 30000), "the program's event loop did not run");
        const QString program = QFileInfo(QStringLiteral(ONDAVIA_EXE)).canonicalFilePath();
        const QString reportProgram = QFileInfo(program).dir().filePath(QStringLiteral("OndaviaCrashReport"));
        // However the test ends, no report program is left waiting.
        const auto endReport = qScopeGuard([reportProgram] {
            if (const pid_t report = childRunning(reportProgram)) {
                ::kill(report, SIGTERM);
                ::waitpid(report, nullptr, 0);
            }
            ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        });

        QCOMPARE(::kill(pid_t(process.processId()), SIGSEGV), 0);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);

        const QString logPath = home.filePath(QStringLiteral("ERRORLOG.TXT"));
        QFile file(logPath);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(logPath));
        const QByteArray log = file.readAll();
        QVERIFY2(log.startsWith("Ondavia (1.85   ) caused "), log.left(200).constData());
        QVERIFY(log.contains("(signal 11, SIGSEGV)"));
        QVERIFY(log.endsWith("\r\n===== [end of ERRORLOG.TXT] =====\r\n"));
        // The program's own module: its path, then its version block.
        const int module = log.indexOf("\r\n" + QFile::encodeName(program) + "\r\n");
        QVERIFY2(module > 0, qPrintable(program));
        const QByteArray block = log.mid(module, log.indexOf("\r\n\r\n", module + 2) - module);
        QVERIFY2(block.contains("   Company:    Quenvale\r\n"), block.constData());
        QVERIFY(block.contains("   Product:    Ondavia\r\n"));
        QVERIFY(block.contains("   FileDesc:   Ondavia internet radio\r\n"));
        QVERIFY(block.contains("   FileVer:    1.85.0.0\r\n"));
        QVERIFY(block.contains("   ProdVer:    1.85.0.0"));

        // The report program beside the program, with the program, the log
        // and the title (ended unanswered, by the guard above).
        pid_t report = 0;
        QTRY_VERIFY_WITH_TIMEOUT((report = childRunning(reportProgram)) != 0, 10000);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(report));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        QCOMPARE(cmdline.readAll().split('\0').mid(1, 3),
                 (QList<QByteArray>{QFile::encodeName(program), QFile::encodeName(logPath), "Ondavia 1.85"}));
    }

    // Each program file carries its version block for the crash log.
    void programsCarryTheirVersion_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<QByteArray>("description");
        QTest::newRow("Ondavia") << QStringLiteral(ONDAVIA_EXE) << QByteArray("1.85.0.0") << QByteArray("Ondavia")
                                 << QByteArray("Ondavia internet radio");
        QTest::newRow("MiniVideoPlayerOD") << QStringLiteral(MINIVIDEOPLAYER_EXE) << QByteArray("1.85.0.0")
                                           << QByteArray("Ondavia") << QByteArray("Ondavia video player");
        QTest::newRow("OndaviaBrowser") << QStringLiteral(ONDAVIABROWSER_EXE) << QByteArray("1.0.0.1")
                                        << QByteArray("Ondavia Browser") << QByteArray("OndaviaBrowser");
    }
    void programsCarryTheirVersion()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, product);
        QFETCH(QByteArray, description);
        // The note as the crash log's reader finds it: owner "Ondavia",
        // type 1, four version words and three texts of 64 bytes.
        QFile file(program);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QByteArray owner("Ondavia\0", 8);
        int at = -1;
        while ((at = bytes.indexOf(owner, at + 1)) >= 12) {
            quint32 header[3];
            std::memcpy(header, bytes.constData() + at - 12, sizeof header);
            if (header[0] == 8 && header[2] == 1 && header[1] >= 16 + 3 * 64)
                break;
        }
        QVERIFY2(at >= 12, "no version note in the program file");
        const char *note = bytes.constData() + at + 8;
        quint32 words[2];
        std::memcpy(words, note, sizeof words);
        const QByteArray fileVersion = QByteArray::number(words[0] >> 16) + '.' + QByteArray::number(words[0] & 0xffff)
            + '.' + QByteArray::number(words[1] >> 16) + '.' + QByteArray::number(words[1] & 0xffff);
        QCOMPARE(fileVersion, version);
        QCOMPARE(QByteArray(note + 16), QByteArray("Quenvale"));
        QCOMPARE(QByteArray(note + 16 + 64), product);
        QCOMPARE(QByteArray(note + 16 + 128), description);
    }

private:
    // A child of this process (or an orphan it took in) running the
    // program; 0 when there is none.
    static pid_t childRunning(const QString &program)
    {
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            bool number = false;
            const pid_t pid = pid_t(entry.toInt(&number));
            if (!number)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() < 2 || fields.at(1).toInt() != ::getpid())
                continue;
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == program)
                return pid;
        }
        return 0;
    }

    // True once the running main program takes a start message.
    static bool waitUntilAnswering(const QTemporaryDir &home, int timeoutMs)
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
        QT_EXT::QtLocalPeer peer(QT_EXT::QtLocalPeer::defaultId(QStringLiteral(ONDAVIA_EXE)));
        // The probe must not take the lock itself, or it would stand in for
        // the program it is waiting for.
        const bool answered = QT_EXT::QtLocalPeer::sendTo(peer.socketPath(), QStringLiteral("scheduled"), timeoutMs);
        if (!answered)
            qWarning() << "no answer from the running program; its lock file is there:"
                       << QFile::exists(peer.lockPath()) << peer.lockPath()
                       << QDir(home.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
        qputenv("XDG_RUNTIME_DIR", saved);
        return answered;
    }

    static QProcessEnvironment privateEnvironment(const QTemporaryDir &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A private home, so that nothing of the user's settings is read or written.
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CACHE_HOME", home.filePath("cache"));
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("TMPDIR", home.path()); // local sockets of a running copy are not seen
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        return env;
    }
};

QTEST_GUILESS_MAIN(TestProgramsStart)
#include "tst_programsstart.moc"
