// A Live365 station in the real window on a real X server: its address is
// typed into the now-playing panel's status line (xdotool), the loopback
// directory tells what plays, and the panel shows that artist and title with
// the cover the directory names. "Split songs" records; when the directory's
// refresh time of two seconds has run out, its next entry shows and the
// recording goes on in a new file.
#include "streams/appstream.h"
#include "fakestationservice.h"
#include "requirements.h"
#include "scrollinglabel.h"
#include "settingsfixture.h"
#include "webserviceconfig.h"
#include "widgets/maininfopanel.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QDir>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using TestSupport::FakeHttpServer;
using TestSupport::FakeStationService;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

namespace {

constexpr QRgb CoverColour = 0xd02030;

bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A click a little inside the widget's left edge, half way down.
bool clickNearStart(const QWidget *widget)
{
    return XdoTool::clickAt(widget, QPoint(6, widget->height() / 2));
}

} // namespace

class TestVantreloLive365EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typedLive365StationShowsWhatPlays();

private:
    QString folder() const { return m_settings->home() + QStringLiteral("/Recordings"); }
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeStationService> m_service;
    BASS::WebServiceConfig m_savedConfig;
    QByteArray m_mp3;
};

void TestVantreloLive365EndToEnd::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    m_mp3 = prepareWindowPlaying();
    if (m_mp3.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
}

void TestVantreloLive365EndToEnd::init()
{
    m_savedConfig = BASS::WebServiceConfig::global();
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_service = std::make_unique<FakeStationService>();
    // The engine connects the station on a thread of its own; the poller
    // and the cover on the window's.
    m_service->setOwnThread(true);
    QVERIFY(m_service->listen());
    m_service->applyTo(BASS::WebServiceConfig::global());
    AppSettings &settings = m_settings->settings();
    settings.SetLive365Url(m_service->live365Base());
    settings.SetDownloadCoverArtLyrics(true);
    settings.SetDownloadCoverArt(true);
    settings.SetShowCoverArt(true);
    settings.SetSplitRecordings(true);
    // The songs here last a few seconds: none is too short to keep.
    settings.SetCleanUpSmallRecordingsSecs(0);
    settings.SetMusicRecordingsFolder(folder());
    // The station's sound: an MP3 that goes on and on, at about 128 kbps.
    FakeHttpServer::Reply sound = FakeHttpServer::Reply::text(200, m_mp3, "audio/mpeg");
    sound.repeat = 0;
    sound.chunkSize = 4000;
    sound.chunkDelayMs = 250;
    m_service->server().route("GET", "/live365/play/*", sound);
    m_service->server().route("GET", "/img/cover.png", FakeHttpServer::Reply::png(300, 300, CoverColour));
    m_service->answer(FakeStationService::Live365Playlist,
                      FakeStationService::xmlReply(FakeStationService::live365NowPlayingXml(
                          {{"Miles Davis", "So What", "Kind of Blue", "560",
                            "x|Img=" + m_service->server().baseUrl() + "/img/cover.png", "so-what.mp3"},
                           {"Next", "One", "", "100", "", ""}},
                          QStringLiteral("2"))));
}

void TestVantreloLive365EndToEnd::cleanup()
{
    m_service.reset();
    m_settings.reset();
    BASS::WebServiceConfig::global() = m_savedConfig;
    g_mainWindow = nullptr;
}

void TestVantreloLive365EndToEnd::typedLive365StationShowsWhatPlays()
{
    Vantrelo window;
    g_mainWindow = &window;
    const ScopedMainWindowApi api(&window);
    QVERIFY(TestSupport::showAtOrigin(window, QSize(900, 640)));

    MainInfoPanel *panel = window.nowPlayingPanel();
    auto *status = window.findChild<QLabel *>(QStringLiteral("lblStatus"));
    auto *track = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    auto *cover = window.findChild<QLabel *>(QStringLiteral("lblCoverArt"));
    auto *record = window.findChild<QToolButton *>(QStringLiteral("btRecord"));
    QVERIFY(panel && status && track && cover && record);

    // The pointer clicks the status line; the keys type the address and
    // Return.
    QVERIFY(clickNearStart(status));
    QTRY_VERIFY_WITH_TIMEOUT(panel->quickSearch() && panel->quickSearch()->lineEdit()->hasFocus(), 5000);
    // The address carries the station's handle encoded, as directory links do.
    const QString address = m_service->live365Base() + QStringLiteral("play/jazz?stationid=jazz%20cafe");
    QVERIFY(XdoTool::run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), address}));
    QTRY_COMPARE_WITH_TIMEOUT(panel->quickSearch()->lineEdit()->text(), address, 10000);
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("Return")}));

    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->IsPlaying(), 20000);
    AppStream *stream = window.currentStream();
    QVERIFY(stream->isLive365());
    // A station has no next track to skip to.
    auto *next = window.findChild<QAbstractButton *>(QStringLiteral("btForward"));
    QVERIFY(next);
    QVERIFY(!next->isVisible());
    // What the directory says plays, with its cover.
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Miles Davis - So What"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(cover->pixmap() && !cover->pixmap()->isNull()
                                 && near(cover->pixmap()->toImage().pixel(cover->pixmap()->width() / 2,
                                                                          cover->pixmap()->height() / 2),
                                         CoverColour, 8),
                             15000);
    const auto asked = m_service->requestsTo(FakeStationService::Live365Playlist);
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.first().fields.value(QStringLiteral("handle")), QStringLiteral("jazz cafe"));

    // "Split songs" records the song into a file of its own.
    QVERIFY(pickFromButtonMenu(record, {"Split songs"}));
    QVERIFY(stream->isRecording());
    const QString first = stream->recordingPath();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(first).size() > 8000, 10000);

    // The directory moves on; two seconds later the poller asks again.
    m_service->answer(FakeStationService::Live365Playlist,
                      FakeStationService::xmlReply(FakeStationService::live365NowPlayingXml(
                          {{"Bill Evans", "Peace Piece", "", "400", "noimage", ""}}, QStringLiteral("30"))));
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Bill Evans - Peace Piece"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(stream->recordingPath() != first, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(stream->recordingPath()).size() > 8000, 10000);
    QVERIFY(QFileInfo(stream->recordingPath()).fileName().contains(QLatin1String("Peace Piece")));
    const QString second = stream->recordingPath();
    window.stopRecording(stream, false);
    // Both files stay, side by side.
    QVERIFY(QFileInfo::exists(first));
    QVERIFY(QFileInfo::exists(second));
    QCOMPARE(QFileInfo(first).dir(), QFileInfo(second).dir());
    window.stopStream(stream, false, false);
}

QTEST_MAIN(TestVantreloLive365EndToEnd)
#include "tst_vantrelolive365endtoend.moc"
