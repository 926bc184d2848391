// A crash of the real program on the X server of xvfb-run. A run of its own
// (this suite started again) shows the window, plays a video in the video
// player, which links the player, and then reads through a null pointer.
// The suite, standing in for the player, gets "3|abc" and then the crash's
// "2|"; the crash log is there, readable by its user only; the report
// program's question is answered "y" through xdotool as the user answers it,
// and the program started again (the same suite, a second run on the same
// home) says so at the suite's own endpoint.
#include "core/crashhandler.h"
#include "fakecompanion.h"
#include "ipcsocket.h"
#include "messageboxes.h"
#include "programstarts.h"
#include "requirements.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using TestSupport::FakeCompanion;
using TestSupport::ScopedProgramStarts;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

namespace {

// What the suite hands the run it starts.
const char *const RunRoot = "ONDAVIA_CRASH_RUN_ROOT";
// The suite's own endpoint, where the program started again reports.
const char *const SuiteEndpoint = "CrashTestSuite";

int readNull()
{
    // A pointer the compiler cannot see through, so the read stays.
    static volatile int *volatile nowhere = nullptr;
    return *nowhere;
}

} // namespace

class TestVantreloCrashEndToEnd : public QObject
{
    Q_OBJECT

    // The suite's own folder of endpoints; a run keeps the one it inherits.
    std::unique_ptr<TestSupport::ScopedSocketFolder> m_sockets;

    bool isRun() const { return qEnvironmentVariableIsSet(RunRoot); }

private slots:
    void initTestCase()
    {
        ONDAVIA_NEEDS_XDOTOOL();
        if (!isRun())
            m_sockets = std::make_unique<TestSupport::ScopedSocketFolder>();
    }

    void crashTellsThePlayerLeavesTheLogAndRestartsOnYes()
    {
        if (isRun())
            QSKIP("the test itself, not its run");
        if (!QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/OndaviaCrashReport")).isExecutable())
            ONDAVIA_MISSING("the crash-report program beside the suite");
        FakeCompanion player(QStringLiteral("MiniVideoPlayerOD"));
        FakeCompanion suite(QString::fromLatin1(SuiteEndpoint));
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString log = CrashHandler::logPath();
        QVERIFY(!log.isEmpty());
        QFile::remove(log);

        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(RunRoot), root.path());
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("crashRun")});
        QVERIFY(run.waitForStarted(10000));

        // The video, then the crash's close command.
        QVERIFY(player.waitForMessages(2, 60000));
        QCOMPARE(player.messages(), (QStringList{"3|abc", "2|"}));
        QTRY_VERIFY_WITH_TIMEOUT(run.state() == QProcess::NotRunning, 30000);
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);

        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("caused an Access Violation (signal 11, SIGSEGV)"), text.left(300).constData());
        QVERIFY(text.endsWith("===== [end of ERRORLOG.TXT] =====\r\n"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(log).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);

        // The report program's question, answered as the user answers it.
        QVERIFY(XdoTool::run({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QString::fromLatin1(Vantrelo::AppTitle),
                              QStringLiteral("windowfocus"), QStringLiteral("--sync"), QStringLiteral("key"),
                              QStringLiteral("y")}));
        // The program started again, from the same home.
        QVERIFY(suite.waitForMessages(1, 90000));
        QCOMPARE(suite.messages(), QStringList{"98|restarted"});
    }

    // The run the test starts, and the program started again after the
    // crash (which runs every function of the suite: only this one acts).
    void crashRun()
    {
        if (!isRun())
            QSKIP("a run of the program that the crash test starts");
        const QString root = qEnvironmentVariable(RunRoot);
        const QString marker = root + QStringLiteral("/crashed");
        SettingsFixture fixture(root);
        installDatabaseTemplates(fixture);
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
        ScopedProgramStarts starts;
        ProgramWindow window;
        window.move(0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        if (QFileInfo::exists(marker)) {
            QT_EXT::IPCSocket sender(nullptr, QString());
            QVERIFY(sender.sendCommand(98, QStringLiteral("restarted"), QString::fromLatin1(SuiteEndpoint)));
            return;
        }
        QFile(marker).open(QIODevice::WriteOnly);
        QVERIFY(window.openVideoUrl(QStringLiteral("abc"), 2));
        QCOMPARE(starts.programNames(), QStringList{"MiniVideoPlayerOD"});
        QVERIFY(QTest::qWaitFor([&window]() { return window.pendingLinkSends() == 0; }, 20000));
        readNull();
        QFAIL("the null pointer was read");
    }
};

QTEST_MAIN(TestVantreloCrashEndToEnd)
#include "tst_vantrelocrashendtoend.moc"
