// Each program starts headless, stays up, and goes away when asked to, also
// while it reads a large reply of the station service.
#include "fakestationservice.h"
#include "qtlocalpeer.h"
#include "xvfbserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include "requirements.h"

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
        const QString iniFile = home.filePath("data/Ondavia/Data/Quenvale/Ondavia.ini");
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

private:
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
