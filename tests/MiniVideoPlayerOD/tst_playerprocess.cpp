// The player program itself: a second start hands over to the running one
// (with the sites it was handed) and ends with 0; a crash tells the main program "1|" once; the sites the
// main program hands over at the start are the ones it loads from, and kept.
#include "fakecompanion.h"
#include "fakevideosite.h"
#include "ipcsocket.h"
#include "requirements.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using TestSupport::FakeCompanion;
using TestSupport::ScopedSocketFolder;

class TestPlayerProcess : public QObject
{
    Q_OBJECT

    // The program's own settings go to a home of this suite's; the sockets
    // to a folder of its own (inherited through XDG_RUNTIME_DIR).
    QProcessEnvironment environment(const QTemporaryDir &home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // The site was asked for the player page.
    static bool playerPageAsked(TestSupport::FakeVideoSite &site)
    {
        for (const auto &request : site.http().requests()) {
            if (request.path == "/ytplayer_simple.html")
                return true;
        }
        return false;
    }

    bool startPlayer(QProcess &process, const QTemporaryDir &home,
                     const QString &program = QStringLiteral(MINIVIDEOPLAYER_EXE))
    {
        process.setProcessEnvironment(environment(home));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, QStringList());
        if (!process.waitForStarted(10000))
            return false;
        // Its endpoint answers once the window is up.
        return QTest::qWaitFor([]() { return QT_EXT::IPCSocket::isAnswering(QStringLiteral("MiniVideoPlayerOD")); },
                               20000);
    }

private slots:
    void secondStartEnds()
    {
        ScopedSocketFolder sockets;
        QTemporaryDir home;
        FakeCompanion mainProgram(QStringLiteral("Ondavia"));
        QProcess first;
        QVERIFY(startPlayer(first, home));
        QProcess second;
        second.setProcessEnvironment(environment(home));
        second.start(QStringLiteral(MINIVIDEOPLAYER_EXE), QStringList());
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // Command 2 ends the first one, which says it closed.
        QVERIFY(mainProgram.send(2, QString(), QStringLiteral("MiniVideoPlayerOD")));
        QVERIFY(first.waitForFinished(15000));
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(mainProgram.waitForMessages(1));
        QVERIFY(mainProgram.messages().contains(QStringLiteral("2|")));
    }

    // Started by the main program with its sites' addresses, a copy that
    // has none of its own loads its player page from them, tells the main
    // program it is ready, and keeps them in its settings file: in the XDG
    // config folder for a copy in a folder of its own (as an installation
    // under ~/.local is), beside it only for a portable copy.
    void sitesFromTheMainProgram_data()
    {
        QTest::addColumn<bool>("portable");
        QTest::newRow("folder of its own") << false;
        QTest::newRow("portable") << true;
    }

    void sitesFromTheMainProgram()
    {
        QFETCH(bool, portable);
        ScopedSocketFolder sockets;
        TestSupport::FakeVideoSite site;
        QVERIFY(site.listen());
        QTemporaryDir home;
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("MiniVideoPlayerOD"));
        QVERIFY(QFile::copy(QStringLiteral(MINIVIDEOPLAYER_EXE), copy));
        if (portable) {
            QFile marker(folder.filePath(QStringLiteral("portable")));
            QVERIFY(marker.open(QIODevice::WriteOnly));
        }
        FakeCompanion mainProgram(QStringLiteral("Ondavia"));
        QProcess player;
        player.setProcessEnvironment(environment(home));
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.start(copy, {QStringLiteral("--setting"), QStringLiteral("PlayerSiteUrl=") + site.baseUrl() + '/',
                            QStringLiteral("--setting"), QStringLiteral("VideoSiteUrl=") + site.baseUrl()});
        QVERIFY(player.waitForStarted(10000));
        QVERIFY2(mainProgram.waitForMessages(1, 20000), "the player page did not load");
        QCOMPARE(mainProgram.messages().first(), QStringLiteral("23|"));
        QVERIFY(playerPageAsked(site));
        QVERIFY(mainProgram.send(2, QString(), QStringLiteral("MiniVideoPlayerOD")));
        QVERIFY(player.waitForFinished(15000));
        const QString beside = folder.filePath(QStringLiteral("Quenvale/MiniVideoPlayerOD.ini"));
        const QString config = home.filePath(QStringLiteral("config/Quenvale/MiniVideoPlayerOD.ini"));
        QCOMPARE(QFileInfo::exists(beside), portable);
        QCOMPARE(QFileInfo::exists(config), !portable);
        QSettings ini(portable ? beside : config, QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("PlayerSiteUrl")).toString(), site.baseUrl() + '/');
        QCOMPARE(ini.value(QStringLiteral("VideoSiteUrl")).toString(), site.baseUrl());
    }

    // A copy that runs already, with no site of its own, takes the sites a
    // second start was handed: it keeps them, loads its player page from the
    // player site and tells the main program it is ready; the second copy
    // ends.
    void secondStartHandsItsSitesToTheRunningCopy()
    {
        ScopedSocketFolder sockets;
        TestSupport::FakeVideoSite site;
        QVERIFY(site.listen());
        // Both starts are of one copy in a folder of its own, whose settings
        // file is in the XDG config folder.
        QTemporaryDir home;
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("MiniVideoPlayerOD"));
        QVERIFY(QFile::copy(QStringLiteral(MINIVIDEOPLAYER_EXE), copy));
        FakeCompanion mainProgram(QStringLiteral("Ondavia"));
        QProcess first;
        QVERIFY(startPlayer(first, home, copy));
        QVERIFY(!playerPageAsked(site));

        QProcess second;
        second.setProcessEnvironment(environment(home));
        second.start(copy, {QStringLiteral("--setting"), QStringLiteral("PlayerSiteUrl=") + site.baseUrl(),
                            QStringLiteral("--setting"), QStringLiteral("VideoSiteUrl=") + site.baseUrl()});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY2(mainProgram.waitForMessages(1, 20000), "the running copy loaded no player page");
        QCOMPARE(mainProgram.messages().first(), QStringLiteral("23|"));
        QVERIFY(playerPageAsked(site));

        QVERIFY(mainProgram.send(2, QString(), QStringLiteral("MiniVideoPlayerOD")));
        QVERIFY(first.waitForFinished(15000));
        QSettings ini(home.filePath(QStringLiteral("config/Quenvale/MiniVideoPlayerOD.ini")), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("PlayerSiteUrl")).toString(), site.baseUrl());
        QCOMPARE(ini.value(QStringLiteral("VideoSiteUrl")).toString(), site.baseUrl());
    }

    void crashTellsTheMainProgramOnce()
    {
        ScopedSocketFolder sockets;
        QTemporaryDir home;
        FakeCompanion mainProgram(QStringLiteral("Ondavia"));
        QProcess player;
        QVERIFY(startPlayer(player, home));
        ::kill(pid_t(player.processId()), SIGSEGV);
        QVERIFY(player.waitForFinished(15000));
        QCOMPARE(player.exitStatus(), QProcess::CrashExit);
        QVERIFY(mainProgram.waitForMessages(1));
        // A later marker: everything the player sent has arrived by then.
        QT_EXT::IPCSocket marker(nullptr, QString());
        QVERIFY(marker.sendCommand(99, QStringLiteral("marker"), QStringLiteral("Ondavia")));
        QVERIFY(mainProgram.waitForMessages(2));
        QCOMPARE(mainProgram.messages(), (QStringList{"1|", "99|marker"}));
    }
};

QTEST_MAIN(TestPlayerProcess)
#include "tst_playerprocess.moc"
