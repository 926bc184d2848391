// The real main window on a real X server, driven as the user drives it:
// the pointer clicks the now-playing panel's status line, an address is
// typed and Return pressed (xdotool), and the panel shows the playing
// station: name, title, format, logo, cover art and moving level meters.
// A screen grab of the window is kept under the build folder's
// "test-artifacts" and read where the logo and the meters show; a second
// grab shows the window at its first-start size with a station playing, a
// third the "Currently Playing" page with the station's information.
#include "requirements.h"
#include "audiofixtures.h"
#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "core/programobjects.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "htmlviews/currentlyplayingframe.h"
#include "htmlviews/stationinfopanel.h"
#include "mainwindow/vantrelo.h"
#include "presets/presets.h"
#include "presets/recentstationlist.h"
#include "settingsfixture.h"
#include "widgets/lineeditlabel.h"
#include "widgets/logolabel.h"
#include "widgets/maininfopanel.h"
#include "widgets/peakmeter.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include "scrollinglabel.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QWebElement>
#include <QWindow>
#include <QtTest>

using TestSupport::XdoTool;
using namespace WindowPlayTest;
using TestSupport::FakeHttpServer;
using TestSupport::FakeIcyServer;

namespace {

constexpr QRgb LogoColour = 0xffe020c0;  // the fake's logo
constexpr QRgb CoverColour = 0xff20c8c8; // the fake's cover

QByteArray pngOf(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes;
}

bool near(QRgb a, QRgb b, int tolerance = 40)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The centre of a widget in the grab of the window.
QPoint centreIn(const QWidget *widget, const QWidget *window)
{
    return widget->mapTo(window, widget->rect().center());
}

} // namespace

namespace {

// A click a little inside the widget's left edge, half way down.
bool clickNearStart(const QWidget *widget)
{
    return TestSupport::XdoTool::clickAt(widget, QPoint(6, widget->height() / 2));
}

} // namespace

class TestVantreloEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typedAddressPlaysInTheFullWindow();
    void firstStartWindowGrab();
    void currentlyPlayingShowsTheStationInformation();

private:
    // Runs xdotool with the arguments; false when it failed.
    QImage grabWindow(const QWidget *window);

    FakeIcyServer m_icy;
    FakeHttpServer m_http;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestVantreloEndToEnd::initTestCase()
{
    // The test runs on the X server that xvfb-run starts for it.
    ONDAVIA_NEEDS_XDOTOOL();
    prepareWindowPlaying();
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    // A tone that swells and fades, so that the levels move; MP3, 128 kbps
    // stereo.
    const QString wave = QStringLiteral("0.6*sin(2*PI*440*t)*(0.55+0.45*sin(2*PI*0.8*t))");
    const QString file = AudioFixtures::make(
        QStringLiteral("swell.mp3"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("aevalsrc=%1|%1:s=44100:d=5").arg(wave), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
         QStringLiteral("-b:a"), QStringLiteral("128k")});
    QFile audio(file);
    QVERIFY(audio.open(QIODevice::ReadOnly));
    QVERIFY(m_icy.listen());
    m_icy.stream("/live", threeTitleStation(audio.readAll(), 640000));
    // The station's logo, from the web server (here the same loopback host).
    m_icy.page("/images/logos/LB1.jpg", 200, "image/png", pngOf(64, 64, LogoColour));

    // The cover-art service: the track's album with a 600 x 600 picture.
    QVERIFY(m_http.listen());
    const QByteArray album = "<albums><album><artist>Alpha</artist><image>@BASE@/img/cover.png</image>"
                             "<title>Loops</title></album></albums>";
    m_http.route("GET", "/store",
                 FakeHttpServer::Reply::text(200, QByteArray(album).replace("@BASE@", m_http.baseUrl().toUtf8()),
                                             "text/xml; charset=utf-8"));
    m_http.route("GET", "/img/cover.png", FakeHttpServer::Reply::text(200, pngOf(600, 600, CoverColour), "image/png"));
}

void TestVantreloEndToEnd::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    AppSettings &settings = m_settings->settings();
    AppSettings::SetWebServerUrl(m_icy.url(QStringLiteral("/")));
    settings.SetCoverArtStoreUrl(m_http.baseUrl() + QStringLiteral("/store?a={1}&t={2}&c={3}"));
    settings.SetDownloadCoverArtLyrics(true);
    settings.SetDownloadCoverArt(true);
    settings.SetShowSpectrumBars(true);
    settings.SetShowCoverArt(true);
    settings.SetVolume(100);
    g_quickPresets.clear(false);
    g_toolbarPresets.clear(false);
    g_recentStations.list().clear();
}

void TestVantreloEndToEnd::cleanup()
{
    g_recentStations.list().clear();
    m_settings.reset();
}

QImage TestVantreloEndToEnd::grabWindow(const QWidget *window)
{
    QScreen *screen = window->windowHandle() ? window->windowHandle()->screen() : QGuiApplication::primaryScreen();
    return screen->grabWindow(window->winId()).toImage();
}

void TestVantreloEndToEnd::typedAddressPlaysInTheFullWindow()
{
    Vantrelo window;
    g_mainWindow = &window;
    const ScopedMainWindowApi api(&window);
    QVERIFY(TestSupport::showAtOrigin(window, QSize(900, 640)));
    QTest::qWait(200);

    MainInfoPanel *panel = window.nowPlayingPanel();
    QVERIFY(panel && panel->isVisible());
    auto *status = window.findChild<QLabel *>(QStringLiteral("lblStatus"));
    auto *info = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblInfo"));
    auto *track = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    auto *type = window.findChild<QLabel *>(QStringLiteral("lblStreamType"));
    auto *logo = window.findChild<QLabel *>(QStringLiteral("lblLogo"));
    auto *cover = window.findChild<QLabel *>(QStringLiteral("lblCoverArt"));
    auto *play = window.findChild<QPushButton *>(QStringLiteral("btPlay"));
    PeakMeter *left = window.levelMeter(0);
    PeakMeter *right = window.levelMeter(1);
    QVERIFY(status && info && track && type && logo && cover && play && left && right);
    // The panel spans the window above the status bar.
    QCOMPARE(panel->height(), Vantrelo::PanelHeight);
    QCOMPARE(panel->width(), window.centralWidget()->width());
    QCOMPARE(panel->geometry().bottom() + 1, window.statusBar()->geometry().top());

    // The pointer clicks the status line, the keys type the address and
    // Return.
    QVERIFY(clickNearStart(status));
    QTRY_VERIFY_WITH_TIMEOUT(panel->quickSearch() && panel->quickSearch()->isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(panel->quickSearch()->lineEdit()->hasFocus(), 5000);
    const QString address = m_icy.url(QStringLiteral("/live?station_id=LB1"));
    QVERIFY(XdoTool::run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), address}));
    QTRY_COMPARE_WITH_TIMEOUT(panel->quickSearch()->lineEdit()->text(), address, 10000);
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("Return")}));

    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->IsPlaying()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             20000);
    AppStream *stream = window.currentStream();
    QCOMPARE(stream->stationID(), QStringLiteral("LB1"));
    QTRY_COMPARE_WITH_TIMEOUT(info->text(), QStringLiteral("Loopback FM"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Alpha - First Song"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(type->text(), QStringLiteral("MP3 Stereo 128 kbps"), 10000);

    // The logo from the web server, the cover from the cover service.
    QTRY_VERIFY_WITH_TIMEOUT(logo->pixmap() && !logo->pixmap()->isNull()
                                 && near(logo->pixmap()->toImage().pixel(logo->pixmap()->width() / 2,
                                                                          logo->pixmap()->height() / 2),
                                         LogoColour, 8),
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT(cover->pixmap() && !cover->pixmap()->isNull()
                                 && near(cover->pixmap()->toImage().pixel(cover->pixmap()->width() / 2,
                                                                           cover->pixmap()->height() / 2),
                                         CoverColour, 8),
                             15000);
    QVERIFY(m_http.requestCount("/img/cover.png") >= 1);

    // The meters move with the music.
    QTRY_VERIFY_WITH_TIMEOUT(left->isLevelShown() && left->level() > 0 && right->level() > 0, 5000);
    // Two readings 300 ms apart differ (the tone swells and fades; a pair
    // that happens to meet on the same level is followed by the next).
    QList<int> readings{left->level()};
    bool moved = false;
    for (int pair = 0; pair < 3 && !moved; ++pair) {
        QTest::qWait(300);
        QVERIFY(left->level() > 0 && right->level() > 0);
        readings << left->level();
        moved = readings.at(readings.size() - 1) != readings.at(readings.size() - 2);
    }
    QVERIFY2(moved, qPrintable(QStringLiteral("left levels %1").arg(QStringList(
        [&] { QStringList t; for (int r : readings) t << QString::number(r); return t; }()).join(QLatin1Char(' ')))));

    // The screen as the user sees it, kept for the run's artifacts.
    QTest::qWait(100);
    const QImage screen = grabWindow(&window);
    QVERIFY(!screen.isNull());
    const QString folder = QStringLiteral(ONDAVIA_TEST_ARTIFACTS_DIR);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(screen.save(folder + QStringLiteral("/mainwindow-playing.png")));
    const qreal scale = screen.width() / qreal(window.width());
    auto pixelAt = [&](const QPoint &p) { return screen.pixel(int(p.x() * scale), int(p.y() * scale)); };
    QVERIFY2(near(pixelAt(centreIn(logo, &window)), LogoColour),
             qPrintable(QString::number(pixelAt(centreIn(logo, &window)), 16)));
    QVERIFY2(near(pixelAt(centreIn(cover, &window)), CoverColour),
             qPrintable(QString::number(pixelAt(centreIn(cover, &window)), 16)));
    // A meter column shows a bar: from its foot up, not all of it the
    // meter's background. The tone fades now and then, so the screen is
    // taken again until a bar stands.
    const QColor background = left->backgroundColor();
    const QPoint foot = left->mapTo(&window, QPoint(left->width() / 2, left->height() - 3));
    int barPixels = 0;
    const auto barShown = [&] {
        const QImage now = grabWindow(&window);
        barPixels = 0;
        for (int y = 0; y < left->height() - 4; ++y) {
            const QPoint p = foot - QPoint(0, y);
            if (!near(now.pixel(int(p.x() * scale), int(p.y() * scale)), background.rgb(), 12))
                ++barPixels;
        }
        return barPixels > 2;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(barShown(), qPrintable(QString::number(barPixels)), 5000);

    // A click on the play button stops: the panel empties, the meters rest.
    QVERIFY(clickNearStart(play));
    QTRY_VERIFY_WITH_TIMEOUT(!stream->isOpen(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(info->text().isEmpty(), 5000);
    QVERIFY(track->text().isEmpty());
    QVERIFY(type->text().isEmpty());
    QVERIFY(!left->isLevelShown());
    QVERIFY(!right->isLevelShown());
    QCOMPARE(window.windowTitle(), QStringLiteral("Ondavia 1.85"));
    g_mainWindow = nullptr;
}

void TestVantreloEndToEnd::firstStartWindowGrab()
{
    // Nothing saved: the window opens at its first-start size.
    Vantrelo window;
    g_mainWindow = &window;
    const ScopedMainWindowApi api(&window);
    window.move(0, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), window.firstStartSize());
    MainInfoPanel *panel = window.nowPlayingPanel();
    QVERIFY(panel);
    auto *place = window.findChild<QLabel *>(QStringLiteral("lblFlag"));
    QVERIFY(place);

    Preset station = stationFor(QStringLiteral("LB1"), QStringLiteral("Loopback FM"),
                                m_icy.url(QStringLiteral("/live?station_id=LB1")));
    station.setCountry(QStringLiteral("United States"));
    AppStream *stream = startAndWaitPlaying(window, station);
    QVERIFY(stream);
    QTRY_COMPARE_WITH_TIMEOUT(place->text(), QStringLiteral("United States"), 10000);
    PeakMeter *left = window.levelMeter(0);
    QVERIFY(left);
    QTRY_VERIFY_WITH_TIMEOUT(left->isLevelShown() && left->level() > 0, 10000);
    QVERIFY(panel->sizeHint().width() <= window.centralWidget()->width());

    QTest::qWait(100);
    const QImage screen = grabWindow(&window);
    QVERIFY(!screen.isNull());
    const QString folder = QStringLiteral(ONDAVIA_TEST_ARTIFACTS_DIR);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(screen.save(folder + QStringLiteral("/mainwindow-first-start.png")));
    // The grab is the whole window, the panel inside it.
    const qreal scale = screen.width() / qreal(window.width());
    QCOMPARE(qRound(screen.height() / scale), window.height());
    QVERIFY(window.rect().contains(panel->geometry()));
    window.stopStream(stream, false, false);
    g_mainWindow = nullptr;
}

void TestVantreloEndToEnd::currentlyPlayingShowsTheStationInformation()
{
    Vantrelo window;
    g_mainWindow = &window;
    const ScopedMainWindowApi api(&window);
    window.move(0, 0);
    window.show();
    window.raise();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), window.firstStartSize());
    // The start-up that the program schedules with its window makes the
    // browser's pages.
    window.scheduleDeferredStart();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentlyPlayingFrame(), 10000);

    // A station of the station lists, with its name, plays.
    AppStream *stream = startAndWaitPlaying(
        window, stationFor(QStringLiteral("LB1"), QStringLiteral("Loopback FM"),
                           m_icy.url(QStringLiteral("/live?station_id=LB1"))));
    QVERIFY(stream);

    // "Currently Playing" on the toolbar, clicked.
    auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    auto *action = window.findChild<QAction *>(QStringLiteral("actionCurrently_Playing"));
    QVERIFY(toolBar && action && toolBar->widgetForAction(action));
    QVERIFY(clickNearStart(toolBar->widgetForAction(action)));
    CurrentlyPlayingFrame *frame = window.currentlyPlayingFrame();
    QVERIFY(frame);
    QTRY_VERIFY_WITH_TIMEOUT(frame->isVisible(), 5000);
    StationInfoPanel *info = frame->stationInfoPanel();
    QVERIFY(info->isVisible());
    // On screen inside the window, beside the track information pane.
    const QRect shown(info->mapTo(&window, QPoint(0, 0)), info->size());
    QVERIFY2(window.rect().contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y())
                                                         .arg(shown.width()).arg(shown.height())));
    QVERIFY(info->width() >= 150 && info->height() >= 150);
    QVERIFY(frame->trackPane() && frame->trackPane()->isVisible());

    // The station's name, linked, and its logo from the web server.
    WeatherBrowserPage *page = info->infoFrame()->infoPage();
    QVERIFY(page->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(page->documentElement().findFirst(QStringLiteral("a")).toPlainText(),
                              QStringLiteral("Loopback FM"), 10000);
    LogoLabel *logo = info->logoLabel();
    QTRY_VERIFY_WITH_TIMEOUT(!logo->pixmap(Qt::ReturnByValue).isNull()
                                 && near(logo->pixmap(Qt::ReturnByValue).toImage().pixel(8, 8), LogoColour, 8),
                             10000);

    // The X server shows the painted logo a moment after the widget has it.
    const QPoint logoCentre = centreIn(logo, &window);
    QImage screen;
    QRgb seen = 0;
    const auto logoOnScreen = [&] {
        screen = grabWindow(&window);
        if (screen.isNull())
            return false;
        const qreal scale = screen.width() / qreal(window.width());
        seen = screen.pixel(int(logoCentre.x() * scale), int(logoCentre.y() * scale));
        return near(seen, LogoColour);
    };
    QTest::qWaitFor([&] { return logoOnScreen() || screen.isNull(); }, 5000);
    QVERIFY(!screen.isNull());
    const QString folder = QStringLiteral(ONDAVIA_TEST_ARTIFACTS_DIR);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(screen.save(folder + QStringLiteral("/mainwindow-station-info.png")));
    QVERIFY2(near(seen, LogoColour), qPrintable(QString::number(seen, 16)));
    window.stopStream(stream, false, false);
    g_mainWindow = nullptr;
}

QTEST_MAIN(TestVantreloEndToEnd)
#include "tst_vantreloendtoend.moc"
