// The real browser program on an X server, driven as a user drives it: the
// main program's stand-in names its endpoint and opens a directory page, a
// click on a playlist link and on a TuneIn play button (with a stream
// picked in "Select a Stream ") reach the stand-in as stations. The TuneIn
// addresses the main program hands over at the start are the ones used.
#include "browserdirectory.h"
#include "fakecompanion.h"
#include "fakehttpserver.h"
#include "ipcsocket.h"
#include "stationtext.h"
#include "xdotool.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::FakeHttpServer;
using TestSupport::XdoTool;

class TestBrowserProcess : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    FakeHttpServer m_server;

    // The program in the suite's home (or another), up once its endpoint
    // answers.
    bool startHelper(QProcess &helper, const QStringList &arguments = QStringList(), const QTemporaryDir *home = nullptr)
    {
        if (!home)
            home = &m_home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home->path());
        env.insert("XDG_CONFIG_HOME", home->filePath("config"));
        helper.setProcessEnvironment(env);
        helper.setProcessChannelMode(QProcess::ForwardedChannels);
        helper.start(QStringLiteral(ONDAVIABROWSER_EXE), arguments);
        return helper.waitForStarted(10000)
            && QTest::qWaitFor([] { return QT_EXT::IPCSocket::isAnswering("OndaviaBrowser"); }, 30000);
    }

    // Opens a page in the program and clicks the middle of its window.
    bool openAndClick(TestSupport::FakeCompanion &mainProgram, const QString &href)
    {
        const QString page = m_server.url("/whole-link.html?href=" + QUrl::toPercentEncoding(href)).toString();
        const int before = m_server.requests().size();
        if (!mainProgram.send(102, page, "OndaviaBrowser"))
            return false;
        // The engine asks for the site's icon once the page has loaded.
        auto loaded = [this, before] {
            const QList<FakeHttpServer::Request> all = m_server.requests();
            for (int i = before; i < all.size(); ++i)
                if (all.at(i).path == "/favicon.ico")
                    return true;
            return false;
        };
        if (!QTest::qWaitFor(loaded, 20000))
            return false;
        const qulonglong window = XdoTool::windowNamed("Ondavia Browser");
        if (!window)
            return false;
        return XdoTool::clickAt(XdoTool::windowGeometry(window).center());
    }

private slots:
    void initTestCase()
    {
        ONDAVIA_NEEDS_XDOTOOL();
        QVERIFY(m_home.isValid());
        QVERIFY(m_server.listen());
        TestSupport::BrowserDirectory::addRoutes(m_server);
        m_server.route("GET", "/tune/2.0/json/TuneJson.aspx",
                       FakeHttpServer::Reply::text(200,
                                                   TestSupport::BrowserDirectory::tuneReply(
                                                       "Jazz FM", "Jazz", "Paris, France", "http://l.test/logo.png",
                                                       {{"http://s.test/u1", "AAC", "64", "98"},
                                                        {"http://s.test/u2", "MP3", "128", "99"},
                                                        {"http://s.test/u3", "WMA", "32", "97"}}),
                                                   "application/json"));
        QSettings settings(m_home.filePath("config/Quenvale/OndaviaBrowser.ini"), QSettings::IniFormat);
        settings.setValue("TuneInTuneUrl", m_server.baseUrl() + "/tune/");
        settings.setValue("TuneInDirectoryUrl", m_server.baseUrl());
        settings.setValue("OndaviaBrowserDlg/Main", "0,0,900,700,1,0");
    }

    void stationsReachTheMainProgram()
    {
        TestSupport::ScopedSocketFolder sockets;
        TestSupport::FakeCompanion mainProgram("OndaviaStation");
        QVERIFY(mainProgram.isListening());

        QProcess helper;
        QVERIFY2(startHelper(helper), "the helper did not start or its endpoint did not answer");
        QVERIFY(mainProgram.send(101, "OndaviaStation", "OndaviaBrowser"));

        QVERIFY(openAndClick(mainProgram, "/stations/station.pls"));
        QVERIFY(mainProgram.waitForMessages(1, 20000));
        QCOMPARE(mainProgram.messages().at(0), "100|||||" + m_server.baseUrl() + "/stations/station.pls");

        QVERIFY(openAndClick(mainProgram, "javascript:Play(12345,0,0,0)"));
        qulonglong chooser = 0;
        QVERIFY(QTest::qWaitFor([&chooser] { return (chooser = XdoTool::windowNamed("Select a Stream ")) != 0; }, 20000));
        // The keys go to the chooser, not to whichever window had the focus.
        QVERIFY(XdoTool::run({"windowfocus", "--sync", QString::number(chooser)}));
        QVERIFY(XdoTool::run({"key", "Down"}));
        QVERIFY(XdoTool::run({"key", "Return"}));
        QVERIFY(mainProgram.waitForMessages(2, 20000));
        QCOMPARE(mainProgram.messages().at(1),
                 QStringLiteral("100|Jazz FM|Jazz|Paris, France|http://l.test/logo.png|"
                                "http://s.test/u2|http://s.test/u1|http://s.test/u3"));
        QVERIFY(m_server.lastRequest().target.endsWith("?StationId=12345&&open=true"));

        // The main program's close command ends the program, which keeps its place.
        QVERIFY(mainProgram.send(2, QString(), "OndaviaBrowser"));
        QVERIFY(helper.waitForFinished(15000));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 0);
    }

    // Started by the main program with its TuneIn addresses, a helper that
    // has none of its own asks that tune service for a station page of that
    // directory, and keeps them in its settings file.
    void tuneInAddressesFromTheMainProgram()
    {
        TestSupport::ScopedSocketFolder sockets;
        TestSupport::FakeCompanion mainProgram("OndaviaStation");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess helper;
        QVERIFY2(startHelper(helper,
                             {"--setting", "TuneInTuneUrl=" + m_server.baseUrl() + "/tune/", "--setting",
                              "TuneInDirectoryUrl=" + m_server.baseUrl()},
                             &home),
                 "the helper did not start or its endpoint did not answer");
        QVERIFY(mainProgram.send(101, "OndaviaStation", "OndaviaBrowser"));
        const int before = m_server.requests().size();
        QVERIFY(mainProgram.send(102, m_server.url("/radio/Jazz-Radio-s4321/").toString(), "OndaviaBrowser"));
        auto tuned = [this, before] {
            const QList<FakeHttpServer::Request> all = m_server.requests();
            for (int i = before; i < all.size(); ++i)
                if (all.at(i).path == "/tune/2.0/json/TuneJson.aspx")
                    return all.at(i).target.contains("StationId=4321");
            return false;
        };
        QVERIFY2(QTest::qWaitFor(tuned, 20000), "the tune service was not asked");
        // Its streams to choose from: the look-up went through.
        QVERIFY(QTest::qWaitFor([] { return XdoTool::windowNamed("Select a Stream ") != 0; }, 20000));
        helper.terminate();
        QVERIFY(helper.waitForFinished(15000));
        QSettings ini(home.filePath("config/Quenvale/OndaviaBrowser.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("TuneInTuneUrl").toString(), m_server.baseUrl() + "/tune/");
        QCOMPARE(ini.value("TuneInDirectoryUrl").toString(), m_server.baseUrl());
    }

    // SIGTERM (the session ending) closes the window the same way: the
    // program ends normally and its placement is kept.
    void terminationKeepsThePlacement()
    {
        TestSupport::ScopedSocketFolder sockets;
        const QString ini = m_home.filePath("config/Quenvale/OndaviaBrowser.ini");
        QSettings(ini, QSettings::IniFormat).setValue("OndaviaBrowserDlg/Main", "10,20,910,720,1,0");
        QProcess helper;
        QVERIFY2(startHelper(helper), "the helper did not start or its endpoint did not answer");
        QVERIFY(QTest::qWaitFor([] { return XdoTool::windowNamed("Ondavia Browser") != 0; }, 20000));
        QSettings(ini, QSettings::IniFormat).remove("OndaviaBrowserDlg");
        helper.terminate();
        QVERIFY(helper.waitForFinished(15000));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value("OndaviaBrowserDlg/Main").toString(),
                 QStringLiteral("10,20,910,720,1,0"));
    }
};

QTEST_MAIN(TestBrowserProcess)
#include "tst_browserprocess.moc"
