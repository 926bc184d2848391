// Each program starts headless, stays up, and goes away when asked to.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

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

        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, QStringList());
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
        // Still up after a while: it did not fail while starting.
        QVERIFY2(!process.waitForFinished(1500),
                 qPrintable(QString("%1 ended early, exit code %2").arg(program).arg(process.exitCode())));
        process.terminate();
        QVERIFY2(process.waitForFinished(10000), "did not end when asked");
        // Ended by the request (or by itself after it), not by a crash of its own.
        QVERIFY2(process.exitStatus() == QProcess::NormalExit || process.exitCode() == SIGTERM,
                 qPrintable(QString("exit code %1").arg(process.exitCode())));
    }
};

QTEST_GUILESS_MAIN(TestProgramsStart)
#include "tst_programsstart.moc"
