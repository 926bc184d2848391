// The real video player beside the real window on the X server of xvfb-run:
// a station plays, the user double-clicks a bookmarked video, the player
// program (from the build folder, its settings on the fake video site)
// shows the video's title and plays the clip while the station is muted; the
// sound comes back at the clip's end; closing the player's window ends the
// link.
#include "browser/browsercategory.h"
#include "fakecompanion.h"
#include "fakeicyserver.h"
#include "fakevideosite.h"
#include "programstarts.h"
#include "windowclosebox.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include "cbass.h"
#include "settings/video.h"
#include "wishlist/treewishlistframe.h"
#include "wishlist/treewishlistvideoframe.h"
#include "wishlist/treewishlistview.h"

#include "ui_mainwindow.h"

#include <QMenu>
#include <QProcess>
#include <QToolButton>
#include <QSettings>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using namespace WindowPlayTest;
using TestSupport::FakeIcyServer;
using TestSupport::FakeVideoSite;
using TestSupport::ScopedProgramStarts;
using TestSupport::XdoTool;

namespace {

// The ids of the windows whose title is exactly the text ("" when none).
QStringList windowsNamed(const QString &title)
{
    QProcess xdotool;
    xdotool.start(XdoTool::path(), {QStringLiteral("search"), QStringLiteral("--name"),
                                    QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
    if (!xdotool.waitForFinished(10000))
        return {};
    return QString::fromLatin1(xdotool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Where the player's Next button lies in its window of that size: the
// player's own form laid out the same way here, on the same X server.
QPoint nextButtonIn(const QSize &size)
{
    QMainWindow window;
    Ui::MainWindow form;
    form.setupUi(&window);
    window.addToolBar(Qt::RightToolBarArea, form.mainToolBar);
    form.progressBar->hide();
    form.btStop->hide();
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    for (QAction *action : {form.actionCopy, form.actionSearch, form.actionDownload}) {
        auto *button = qobject_cast<QToolButton *>(form.mainToolBar->widgetForAction(action));
        button->setMenu(&menu);
        button->setPopupMode(action == form.actionCopy ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    }
    window.resize(size);
    window.show();
    QTest::qWaitForWindowExposed(&window);
    return form.btNext->mapTo(&window, form.btNext->rect().center());
}

QSize windowSize(const QString &id)
{
    QProcess xdotool;
    xdotool.start(XdoTool::path(), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
    xdotool.waitForFinished(10000);
    int width = 0, height = 0;
    for (const QByteArray &line : xdotool.readAllStandardOutput().split('\n')) {
        if (line.startsWith("WIDTH="))
            width = line.mid(6).toInt();
        else if (line.startsWith("HEIGHT="))
            height = line.mid(7).toInt();
    }
    return QSize(width, height);
}

} // namespace

class TestVantreloPlayerEndToEnd : public QObject
{
    Q_OBJECT

    TestSupport::ScopedSocketFolder m_sockets;
    FakeIcyServer m_icy;
    FakeVideoSite m_site;
    QTemporaryDir m_playerFolder;
    QString m_player;
    std::unique_ptr<SettingsFixture> m_settings;

private slots:
    void initTestCase()
    {
        ONDAVIA_NEEDS_XDOTOOL();
        const QByteArray audio = prepareWindowPlaying();
        if (audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        m_icy.stream("/live", threeTitleStation(audio, 128000));
        QVERIFY(m_site.listen());
        const QByteArray clip = FakeVideoSite::makeClip(4);
        QVERIFY(!clip.isEmpty());
        m_site.setPlayerVideo(QStringLiteral("abc"), QStringLiteral("Alpha - Live"), clip);

        // A copy of the player in a folder of its own keeps its settings
        // file beside it (a copy outside the system's folders).
        m_player = m_playerFolder.filePath(QStringLiteral("MiniVideoPlayerOD"));
        QVERIFY(QFile::copy(QStringLiteral(MINIVIDEOPLAYER_EXE), m_player));
        QSettings ini(m_playerFolder.filePath(QStringLiteral("Quenvale/MiniVideoPlayerOD.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("PlayerSiteUrl"), m_site.baseUrl());
        ini.setValue(QStringLiteral("VideoSiteUrl"), m_site.baseUrl());
    }

    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
    }

    void cleanup()
    {
        if (BASS::CBass::IsGlobalMuted())
            BASS::CBass::SetGlobalMute(false);
        m_settings.reset();
    }

    void bookmarkedVideoPlaysInThePlayer()
    {
        ScopedProgramStarts starts;
        QProcess player;
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        starts.onStart = [&](const QT_EXT::ProgramStart &) { player.start(m_player, QStringList()); };
        ProgramWindow window;
        window.resize(1100, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(startAndWaitPlaying(window, stationFor(QStringLiteral("s1"), QStringLiteral("Loopback FM"),
                                                        m_icy.url("/live"))));
        window.slot_selectFavs();
        DownloadVideo record;
        record.videoId = QStringLiteral("abc");
        record.title = QStringLiteral("Alpha - Live");
        window.addVideoRecord(Video(record));
        QVERIFY(window.showPanel(BrowserCategory::Bookmarks) >= 0);
        window.slot_treeTabsFrameSelectionChanged(BrowserCategory::Bookmarks, false);
        TreeWishListFrame *panel = window.wishListPanel();
        QVERIFY(panel && panel->videoPage());
        panel->pages()->setCurrentWidget(panel->videoPage());
        TreeWishListVideoView *list = panel->videoPage()->videoListView();
        QTRY_VERIFY(list->isVisible() && list->model()->rowCount() == 1);
        const QPoint row = list->visualRect(list->model()->index(0, 0)).center();
        QVERIFY(XdoTool::clickAt(list->viewport(), row, 2));

        // The player's window with the video's title; the station muted.
        QTRY_VERIFY_WITH_TIMEOUT(player.state() == QProcess::Running, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!windowsNamed(QStringLiteral("Alpha - Live")).isEmpty(), 20000);
        QCOMPARE(starts.programNames(), QStringList{"MiniVideoPlayerOD"});
        QStringList ids = windowsNamed(QStringLiteral("Alpha - Live"));
        QVERIFY(!ids.isEmpty());
        const QPoint next = nextButtonIn(windowSize(ids.first()));
        QTRY_VERIFY_WITH_TIMEOUT(BASS::CBass::IsGlobalMuted(), 15000);

        // Next, clicked where the player shows it while the clip plays:
        // "Skipping..." in its title.
        QVERIFY(XdoTool::run({QStringLiteral("mousemove"), QStringLiteral("--window"), ids.first(),
                              QString::number(next.x()), QString::number(next.y()), QStringLiteral("click"),
                              QStringLiteral("1")}));
        QTRY_VERIFY_WITH_TIMEOUT(!windowsNamed(QStringLiteral("Skipping...")).isEmpty(), 10000);

        // The clip ends: the sound comes back.
        QTRY_VERIFY_WITH_TIMEOUT(!BASS::CBass::IsGlobalMuted(), 15000);

        // Closing the player's window ends the link and the program.
        QVERIFY(window.playerServer());
        QVERIFY(TestSupport::clickCloseBox(xcb_window_t(ids.first().toULong())));
        QTRY_VERIFY_WITH_TIMEOUT(window.playerServer() == nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player.state() == QProcess::NotRunning, 10000);
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
    }
};

QTEST_MAIN(TestVantreloPlayerEndToEnd)
#include "tst_vantreloplayerendtoend.moc"
