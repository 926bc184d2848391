// The browser helper with the real main window on an X server: an
// administrator picks "Tunein" in the Featured page's external directories
// menu, the window starts the helper beside it on the (fake) TuneIn page, a
// click on the page's play button and Return in "Select a Stream " play the
// tune service's stream in the window, whose panel shows the reply's title.
#include "browserdirectory.h"
#include "streams/appstream.h"
#include "settings/userinfo.h"
#include "fakecompanion.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "ipcsocket.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "panels/treefeaturedframe.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "scrollinglabel.h"
#include "categories/treetabsframe.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

using TestSupport::FakeHttpServer;
using TestSupport::FakeIcyServer;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

namespace {


// Looks for the row whose text equals the title exactly and clicks the middle of it. The click
// goes to the list's viewport, because item views take mouse input there and visualItemRect()
// gives viewport coordinates. With no tree frame the list is null, the loop is not entered and the
// result is false, just as for a title that no row has.
bool clickCategory(Vantrelo &window, const QString &title)
{
    QListWidget *list = window.treeTabsFrame() ? window.treeTabsFrame()->listTabs() : nullptr;
    for (int row = 0; list && row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        if (item->text() == title) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
            return true;
        }
    }
    return false;
}

} // namespace

class TestBrowserOndavia : public QObject
{
    Q_OBJECT

private:
    QByteArray m_audio;
    // Has to outlive each test's window: the tune reply hands out this server's /jazz address, and
    // the window streams from it until stopAll().
    FakeIcyServer m_icy;

private slots:
    void initTestCase()
    {
        ONDAVIA_NEEDS_XDOTOOL();
        if (!QFileInfo(QCoreApplication::applicationDirPath() + "/OndaviaBrowser").isExecutable())
            ONDAVIA_MISSING("the browser helper beside the suite");
        m_audio = prepareWindowPlaying();
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        // A stream that names no station: the panel shows the station's own name.
        FakeIcyServer::Stream jazz = threeTitleStation(m_audio, 128000);
        // Assigning replaces the whole header list, so anything threeTitleStation() put there is
        // gone and only the bit rate is sent. The later title checks can then be met only by the
        // name in the tune reply.
        jazz.headers = {{"icy-br", "128"}};
        m_icy.stream("/jazz", jazz);
    }

    void tuneInPlayButtonPlaysInTheWindow()
    {
        // Declared first and so destroyed last: the destructor of closeHelper further down still
        // has to reach the helper's endpoint.
        TestSupport::ScopedSocketFolder sockets;
        SettingsFixture fixture;
        installDatabaseTemplates(fixture);
        AppSettings &settings = fixture.settings();
        settings.SetDownloadCoverArt(false);
        // The admin list and the current user must carry the same name, or the user is no
        // administrator.
        settings.SetAdminUsers({QStringLiteral("boss")});
        UserInfo user;
        user.userName = QStringLiteral("boss");
        settings.SetUserInfo(user);

        FakeHttpServer web;
        QVERIFY(web.listen());
        TestSupport::BrowserDirectory::addRoutes(web);
        // The path is the helper's TuneInTuneUrl setting, which ends in /tune/, followed by
        // 2.0/json/TuneJson.aspx. The only stream in the reply is the fake station's /jazz.
        web.route("GET", "/tune/2.0/json/TuneJson.aspx",
                  FakeHttpServer::Reply::text(200,
                                              TestSupport::BrowserDirectory::tuneReply(
                                                  "Jazz From The Tune Service", "Jazz", "Paris, France", "",
                                                  {{m_icy.url("/jazz"), "MP3", "128", "99"}}),
                                              "application/json"));
        // The link travels inside a query value, so its punctuation is encoded:
        // javascript:Play(12345,0,0,0) becomes javascript%3APlay%2812345%2C0%2C0%2C0%29.
        const QString directory =
            web.url("/whole-link.html?href=" + QUrl::toPercentEncoding("javascript:Play(12345,0,0,0)")).toString();
        settings.SetTuneInDirectoryUrl(directory);
        {
            // The helper's own settings, in the same private home.
            QSettings helper(QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) + "/Quenvale/OndaviaBrowser.ini",
                             QSettings::IniFormat);
            // The helper is a separate process that reads this file when it runs. The block ends
            // the QSettings object, which writes the values out before the window can start the
            // helper.
            helper.setValue("TuneInTuneUrl", web.baseUrl() + "/tune/");
            helper.setValue("TuneInDirectoryUrl", web.baseUrl());
            helper.setValue("OndaviaBrowserDlg/Main", "0,0,900,700,1,0");
        }

        // However the test ends, the helper it started is closed.
        struct CloseHelper
        {
            // A failing QVERIFY or QCOMPARE returns from the test function, so only a destructor
            // is sure to run. Asking first whether the endpoint answers skips the close command
            // when the helper has already gone, as at the normal end of the test.
            ~CloseHelper()
            {
                QT_EXT::IPCSocket sender(nullptr, QString());
                if (QT_EXT::IPCSocket::isAnswering("OndaviaBrowser"))
                    sender.sendCommand(2, QString(), "OndaviaBrowser");
            }
        } closeHelper;
        QT_EXT::ScopedMessageBoxAnswers boxes;
        QT_EXT::ScopedMenuPicks menus;
        // The pick has to be in place before the click on the directories button, which opens the
        // menu. The count of 1 checked after that click shows that the pick was used.
        menus.pick({"Tunein"});
        ProgramWindow window;
        window.move(300, 200);
        window.resize(960, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.initSoundSystem());
        window.slot_selectFavs();
        QVERIFY(clickCategory(window, "Featured Stations"));
        auto *page = qobject_cast<TreeFeaturedFrame *>(window.categoryPanel(BrowserCategory::Featured));
        QVERIFY(page);
        // The button may be missing or hidden at first, so the null check comes before isVisible()
        // in each poll.
        QTRY_VERIFY_WITH_TIMEOUT(page->directoriesButton() && page->directoriesButton()->isVisible(), 5000);
        QTest::mouseClick(page->directoriesButton(), Qt::LeftButton);
        QCOMPARE(menus.count(), 1);

        // The helper comes up beside the program and shows the directory.
        QVERIFY2(QTest::qWaitFor([] { return QT_EXT::IPCSocket::isAnswering("OndaviaBrowser"); }, 30000),
                 "the browser helper did not start");
        // The page loads in another process, so the test can only watch what reaches the web
        // server. The request for the site's icon follows the loaded page. The server is new in
        // this test, so any such request counts and no starting index is needed.
        auto loaded = [&web] {
            for (const FakeHttpServer::Request &request : web.requests())
                if (request.path == "/favicon.ico")
                    return true;
            return false;
        };
        QVERIFY(QTest::qWaitFor(loaded, 20000));
        const qulonglong helperWindow = XdoTool::windowNamed("Ondavia Browser");
        QVERIFY(helperWindow);
        QVERIFY(XdoTool::clickAt(XdoTool::windowGeometry(helperWindow).center()));
        qulonglong chooser = 0;
        // The lambda both stores and tests the window id, so chooser holds the id that the focus
        // command needs once the wait succeeds.
        QVERIFY(QTest::qWaitFor([&chooser] { return (chooser = XdoTool::windowNamed("Select a Stream ")) != 0; }, 20000));
        // The key goes to the chooser, not to whichever window had the focus.
        QVERIFY(XdoTool::run({"windowfocus", "--sync", QString::number(chooser)}));
        QVERIFY(XdoTool::run({"key", "Return"}));

        // There is no current stream until the helper's station has come back to the window, hence
        // the null check before the play state.
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                     && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                                 20000);
        QCOMPARE(window.currentStream()->GetDisplayName(), QStringLiteral("Jazz From The Tune Service"));
        auto *info = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblInfo"));
        QVERIFY(info);
        QTRY_VERIFY2_WITH_TIMEOUT(info->text().contains("Jazz From The Tune Service"), qPrintable(info->text()), 10000);

        // The helper ends in its own time, so its endpoint is polled until it stops answering.
        // After that closeHelper has nothing left to close.
        window.closeBrowserHelper();
        QVERIFY(QTest::qWaitFor([] { return !QT_EXT::IPCSocket::isAnswering("OndaviaBrowser"); }, 15000));
        window.stopAll(false, false);
    }
};

QTEST_MAIN(TestBrowserOndavia)
#include "tst_browserondavia.moc"
