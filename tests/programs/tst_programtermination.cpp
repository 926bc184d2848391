// The main program ended from outside (SIGTERM, as the session's end or a
// kill sends it): before it goes it tells the companions, as File > Exit
// does, and ends normally. The browser helper, which the program asks to
// close whenever it answers on its endpoint, is a fake endpoint here.
#include "fakecompanion.h"
#include "qtlocalpeer.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestProgramTermination : public QObject
{
    Q_OBJECT

private slots:
    void termTellsTheCompanionsFirst()
    {
        // The program's endpoints and this suite's in one private folder.
        TestSupport::ScopedSocketFolder sockets;
        TestSupport::FakeCompanion browser(QStringLiteral("OndaviaBrowser"));
        QVERIFY(browser.isListening());
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A private home, so that nothing of the user's settings is read or written.
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CACHE_HOME", home.filePath("cache"));
        env.insert("XDG_RUNTIME_DIR", sockets.path());
        env.insert("TMPDIR", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DBUS_SESSION_BUS_ADDRESS");

        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(ONDAVIA_EXE), QStringList());
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
        // Its event loop runs once it takes a start message.
        QT_EXT::QtLocalPeer peer(QT_EXT::QtLocalPeer::defaultId(QStringLiteral(ONDAVIA_EXE)));
        QVERIFY2(QT_EXT::QtLocalPeer::sendTo(peer.socketPath(), QStringLiteral("scheduled"), 30000),
                 "the program's event loop did not run");
        QVERIFY(browser.messages().isEmpty());

        process.terminate();
        QVERIFY2(process.waitForFinished(20000), "did not end when asked");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // Sent before the program ended: it is waiting on this endpoint.
        QVERIFY(browser.waitForMessages(1));
        QCOMPARE(browser.messages(), QStringList{"2|"});
    }
};

QTEST_MAIN(TestProgramTermination)
#include "tst_programtermination.moc"
