// One copy per user and program: later copies hand over their message.
#include "qtlocalpeer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using QT_EXT::QtLocalPeer;

// Each test plays the first copy inside this process and starts a separate helper program as the
// later copy, because two copies must be two processes to compete for one identity.
class TestQtSingleApplication : public QObject
{
    Q_OBJECT

private:
    // Removed together with the test object, and with it whatever the peers left there.
    QTemporaryDir m_runtime;
    int m_serial = 0;

    // The process id keeps parallel test runs apart, and the serial number keeps the tests within
    // one run apart.
    QString freshId() { return QStringLiteral("singleapp-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_serial); }

    // Starts the peer; it runs while the caller keeps the event loop going.
    void startPeer(QProcess &process, const QString &id, const QString &message, int timeoutMs)
    {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(SINGLEAPP_PEER), {id, message, QString::number(timeoutMs)});
        QVERIFY(process.waitForStarted(5000));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        // Must be set before the first peer is made; the helper processes inherit it and so look
        // in the same place.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void firstCopyListensAndLaterCopyHandsOver()
    {
        const QString id = freshId();
        QtLocalPeer first(id);
        QVERIFY(!first.isClient());
        QVERIFY(QFile::exists(first.lockPath()));
        // The first copy has nobody to send to.
        QVERIFY(!first.sendMessage(QStringLiteral("x"), 100));

        QSignalSpy received(&first, &QtLocalPeer::messageReceived);
        QProcess peer;
        startPeer(peer, id, QStringLiteral("scheduled \u00e9|x"), 5000);
        // Waits with the event loop running, which the first copy needs to receive and answer. A
        // blocking waitForFinished would starve it, as the next test does on purpose.
        QTRY_VERIFY_WITH_TIMEOUT(peer.state() == QProcess::NotRunning, 10000);
        QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(peer.exitCode(), 0);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("scheduled \u00e9|x"));
    }

    void busyFirstCopyLetsTheSenderGiveUp()
    {
        const QString id = freshId();
        QtLocalPeer first(id);
        QVERIFY(!first.isClient());
        QSignalSpy received(&first, &QtLocalPeer::messageReceived);
        QProcess peer;
        startPeer(peer, id, QStringLiteral("Ondavia"), 400);
        // No event loop here: the first copy cannot answer.
        QElapsedTimer clock;
        clock.start();
        // Blocks without running this process's event loop, so the helper has to end by its own
        // limit of 400 ms.
        QVERIFY(peer.waitForFinished(10000));
        QCOMPARE(peer.exitCode(), 1);
        QVERIFY2(clock.elapsed() < 5000, "the sender did not keep to its time-out");
        // Delivers whatever is still queued, so that a message arriving late would be counted
        // before the check for zero.
        QCoreApplication::processEvents();
        QCOMPARE(received.count(), 0);
    }

    void withoutFirstCopyTheSenderRunsAlone()
    {
        QProcess peer;
        startPeer(peer, freshId(), QStringLiteral("Ondavia"), 2000);
        QVERIFY(peer.waitForFinished(10000));
        // Exit code 1 again means that the message was not handed over, here because no other copy
        // holds the fresh identity.
        QCOMPARE(peer.exitCode(), 1);
    }

    void lockOfADeadCopyIsTakenOver()
    {
        const QString id = freshId();
        QString lockPath;
        {
            // Serves only to learn the path; the block ends its life before the lock file is
            // written by hand.
            QtLocalPeer probe(id);
            lockPath = probe.lockPath();
        }
        // A process that has ended leaves its id in a lock file.
        QProcess dead;
        dead.start(QStringLiteral("true"), QStringList());
        QVERIFY(dead.waitForFinished(5000));
        const qint64 deadPid = dead.processId() ? dead.processId() : 999999;
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // Process id, program name and host name, one per line. The host matters because a process
        // id says something only on its own machine.
        lock.write(QByteArray::number(deadPid) + "\nsingleapp_peer\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();

        QtLocalPeer next(id);
        QVERIFY(!next.isClient());
    }

    void identityFollowsPathAndUser()
    {
        const QString a = QtLocalPeer::defaultId(QStringLiteral("/opt/one/Ondavia"));
        // Same program name in another directory: the identity must differ, so two installations
        // can run side by side.
        const QString b = QtLocalPeer::defaultId(QStringLiteral("/opt/two/Ondavia"));
        QVERIFY(a != b);
        QCOMPARE(QtLocalPeer::defaultId(QStringLiteral("/opt/one/Ondavia")), a);
        QVERIFY(a.startsWith(QStringLiteral("Ondavia-")));
        QVERIFY(!a.contains(QLatin1Char('/')));
        // The user id at the end lets different users run the same program independently.
        QVERIFY(a.endsWith(QStringLiteral("-%1").arg(::getuid())));
    }

    void differentIdentitiesDoNotMeet()
    {
        QtLocalPeer one(freshId());
        QtLocalPeer two(freshId());
        QVERIFY(!one.isClient());
        QVERIFY(!two.isClient());
    }
};

// No windows are involved, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestQtSingleApplication)
#include "tst_qtsingleapplication.moc"
