// The main program as a user meets it on a desktop: started from the menu
// or a file manager on the X server of xvfb-run, where nothing offers a
// notification area, each start a process of its own on a private home.
// The tray notice comes at the first start and never again; a playlist file
// given on the command line plays (a .pls), and a second start with another
// one (an .xspf) hands it to the running copy, which switches to it.
#include "audiofixtures.h"
#include "fakeicyserver.h"
#include "fakestationservice.h"
#include "qtlocalpeer.h"
#include "requirements.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::FakeIcyServer;
using TestSupport::FakeStationService;

namespace {

QString program()
{
    return QStringLiteral(ONDAVIA_EXE);
}

// A private home on the suite's X server: nothing of the user's settings is
// read or written, and no running copy of the user's is seen.
QProcessEnvironment privateEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("TMPDIR", home.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ONDAVIA_AUDIO_DEVICE", "nosound");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    return env;
}

QString settingsFile(const QTemporaryDir &home)
{
    return home.filePath("config/Ondavia/Quenvale/Ondavia.ini");
}

// Settings written before the program starts, as an earlier run leaves them.
bool presetSettings(const QTemporaryDir &home, const QVariantMap &values)
{
    const QString path = settingsFile(home);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSettings ini(path, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.setValue(it.key(), it.value());
    ini.sync();
    return ini.status() == QSettings::NoError;
}

// True once the running program takes a start message.
bool waitUntilAnswering(const QTemporaryDir &home, int timeoutMs)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    QT_EXT::QtLocalPeer peer(QT_EXT::QtLocalPeer::defaultId(program()));
    // A "scheduled" message changes nothing in the running copy.
    const bool answered = QT_EXT::QtLocalPeer::sendTo(peer.socketPath(), QStringLiteral("scheduled"), timeoutMs);
    qputenv("XDG_RUNTIME_DIR", saved);
    return answered;
}

// The visible windows of a process on the X server, and of them the
// dialogs (a message box is one).
QStringList visibleWindows(qint64 pid)
{
    QProcess search;
    search.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                  QString::number(pid)});
    if (!search.waitForFinished(10000))
        return {};
    return QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList dialogWindows(qint64 pid)
{
    QStringList dialogs;
    for (const QString &window : visibleWindows(pid)) {
        QProcess prop;
        prop.start(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                   {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_WINDOW_TYPE")});
        if (prop.waitForFinished(10000) && prop.readAllStandardOutput().contains("_NET_WM_WINDOW_TYPE_DIALOG"))
            dialogs << window;
    }
    return dialogs;
}

// Ends the program as the session does and waits for it.
bool endProgram(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return true;
    process.terminate();
    const bool ended = process.waitForFinished(15000);
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("the program ended with status %d, code %d", int(process.exitStatus()), process.exitCode());
        return false;
    }
    return true;
}

QByteArray plsText(const QString &url)
{
    return "[playlist]\nnumberofentries=1\nFile1=" + url.toUtf8() + "\nTitle1=Loopback\nLength1=-1\nVersion=2\n";
}

QByteArray xspfText(const QString &url)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n"
           "  <trackList>\n    <track><title>Loopback</title><location>"
        + url.toUtf8() + "</location></track>\n  </trackList>\n</playlist>\n";
}

} // namespace

class TestProgramsDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void trayNoticeOnlyAtTheFirstStart();
    void playlistArgumentsPlayAndGoToTheRunningCopy();
};

void TestProgramsDesktop::initTestCase()
{
    if (qEnvironmentVariableIsSet("ONDAVIA_MISSING_XVFB") || qEnvironmentVariableIsEmpty("DISPLAY"))
        ONDAVIA_MISSING("the xvfb-run program gives the suite its X server (package xvfb)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        ONDAVIA_MISSING("the xdotool program finds the program's windows (package xdotool)");
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        ONDAVIA_MISSING("the xprop program tells a dialog from a window (package x11-utils)");
    QVERIFY2(QFileInfo::exists(program()), "the program is built beside the suite");
}

void TestProgramsDesktop::trayNoticeOnlyAtTheFirstStart()
{
    // The station service the start-up asks for its title exclusions: its
    // request comes after the moment the tray notice shows.
    FakeStationService service;
    service.setOwnThread(true);
    QVERIFY(service.listen());
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(presetSettings(home, {{QStringLiteral("StationServiceUrl"), service.baseUrl()}}));

    // The first start: the notice, answered with Return as the user does.
    {
        QProcess first;
        first.setProcessEnvironment(privateEnvironment(home));
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(program(), QStringList());
        QVERIFY2(first.waitForStarted(10000), qPrintable(first.errorString()));
        QStringList dialogs;
        QVERIFY2(QTest::qWaitFor([&] { return !(dialogs = dialogWindows(first.processId())).isEmpty(); }, 30000),
                 "no notice at the first start without a notification area");
        QCOMPARE(dialogs.size(), 1);
        QProcess key;
        key.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
                  {QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialogs.first(), QStringLiteral("key"),
                   QStringLiteral("Return")});
        QVERIFY(key.waitForFinished(10000));
        QVERIFY2(QTest::qWaitFor([&] { return dialogWindows(first.processId()).isEmpty(); }, 10000),
                 "the notice did not close on Return");
        QVERIFY(waitUntilAnswering(home, 30000));
        QVERIFY(endProgram(first));
    }
    QCOMPARE(QSettings(settingsFile(home), QSettings::IniFormat).value("TrayNoticeShown").toString(),
             QStringLiteral("true"));

    // The second start on the same settings: the start-up runs on past the
    // notice's moment (it asks the station service) and no box is there.
    const int asked = service.hits(FakeStationService::ExcludeFile);
    QProcess second;
    second.setProcessEnvironment(privateEnvironment(home));
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(program(), QStringList());
    QVERIFY2(second.waitForStarted(10000), qPrintable(second.errorString()));
    QVERIFY2(QTest::qWaitFor([&] { return !visibleWindows(second.processId()).isEmpty(); }, 30000),
             "the window did not show");
    QVERIFY2(service.waitForHits(FakeStationService::ExcludeFile, asked + 1, 30000), "the start-up did not run");
    QVERIFY(waitUntilAnswering(home, 30000));
    QCOMPARE(dialogWindows(second.processId()), QStringList());
    QCOMPARE(visibleWindows(second.processId()).size(), 1);
    QVERIFY(endProgram(second));
}

void TestProgramsDesktop::playlistArgumentsPlayAndGoToTheRunningCopy()
{
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QFile sine(AudioFixtures::sine(QStringLiteral("mp3"), 4.0));
    QVERIFY(sine.open(QIODevice::ReadOnly));
    FakeIcyServer icy;
    QVERIFY(icy.listen());
    FakeIcyServer::Stream stream;
    stream.audio = sine.readAll();
    stream.loop = true;
    stream.bytesPerSecond = 16000;
    stream.burstBytes = 32000;
    stream.headers = {{"icy-name", "Loopback One"}, {"icy-br", "128"}};
    icy.stream("/one", stream);
    stream.headers = {{"icy-name", "Loopback Two"}, {"icy-br", "128"}};
    icy.stream("/two", stream);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    // One station at a time: a new one takes the place of the playing one.
    QVERIFY(presetSettings(home, {{QStringLiteral("TrayNoticeShown"), true},
                                  {QStringLiteral("MultipleStreams"), false}}));
    QTemporaryDir downloads;
    QVERIFY(downloads.isValid());
    const QString station = downloads.filePath("station.pls");
    const QString other = downloads.filePath("other.xspf");
    for (const auto &file :
         {qMakePair(station, plsText(icy.url("/one"))), qMakePair(other, xspfText(icy.url("/two")))}) {
        QFile playlist(file.first);
        QVERIFY(playlist.open(QIODevice::WriteOnly));
        playlist.write(file.second);
    }

    // "Ondavia station.pls", as the menu entry's "%f" gives it.
    QProcess first;
    first.setProcessEnvironment(privateEnvironment(home));
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.setWorkingDirectory(home.path());
    first.start(program(), {station});
    QVERIFY2(first.waitForStarted(10000), qPrintable(first.errorString()));
    QVERIFY2(QTest::qWaitFor([&] { return icy.connections("/one") >= 1; }, 30000), "station.pls did not play");
    QVERIFY(waitUntilAnswering(home, 30000));
    QVERIFY(!icy.finished("/one"));

    // A second start from the playlist's folder with its name alone: the
    // running copy plays it in place of the first, and the second copy ends.
    QProcess second;
    second.setProcessEnvironment(privateEnvironment(home));
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.setWorkingDirectory(downloads.path());
    second.start(program(), {QStringLiteral("other.xspf")});
    QVERIFY(second.waitForStarted(10000));
    QVERIFY2(second.waitForFinished(15000), "the second copy did not end");
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(QTest::qWaitFor([&] { return icy.connections("/two") >= 1; }, 30000),
             "the running copy did not play other.xspf");
    QVERIFY2(QTest::qWaitFor([&] { return icy.finished("/one"); }, 15000), "the first station kept playing");
    QCOMPARE(icy.connections("/one"), 1);
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(endProgram(first));
}

QTEST_GUILESS_MAIN(TestProgramsDesktop)
#include "tst_programsdesktop.moc"
