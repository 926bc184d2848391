// Hostile stations played in the main window: a logo of gigabytes once
// decoded and a station address that is a playlist of 100,000 dead entries;
// and the outside services a start asks without the user asking (the
// station's local time, the cover search) that never answer or cannot be
// reached. The window answers a posted event within a tenth of a second
// throughout, the memory stays bounded, a stop ends the walk through the
// playlist, and nothing on the road of a start waits for those services or
// asks them again.
#include "answerprobe.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "hangwatch.h"
#include "mainwindow/vantrelo.h"
#include "requirements.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"
#include "streams/appstream.h"
#include "streams/httplogo.h"
#include "windowplaytesthelpers.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeHttpServer;
using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;


namespace {

class PlayWindow : public Vantrelo
{
public:
    PlayWindow() { g_mainWindow = this; }
    ~PlayWindow() override { g_mainWindow = nullptr; }
};

// The longest the window may take to answer. An idle machine answers within
// a tenth of a second; the test command runs three suites a core, where a
// window that does nothing wrong takes up to about 120 ms, so the bound is
// half a second (more in a sanitized build). A decode of a giant picture or a
// walk through a huge playlist on the GUI thread freezes it for seconds.
qint64 answerBoundMs()
{
    return TestSupport::sanitizedBuild() ? 2000 : 500;
}

// The window shown and its first work done, before a probe starts.
bool shownAndSettled(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QTest::qWait(0);
    return true;
}

} // namespace

class TestVantreloHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hugeLogoOfAPlayingStation_data();
    void hugeLogoOfAPlayingStation();
    void playlistOfAHundredThousandEntries();
    void startNeverWaitsForTimeOrCoverServices_data();
    void startNeverWaitsForTimeOrCoverServices();

private:
    FakeIcyServer m_icy;
    FakeHttpServer m_http;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestVantreloHostile::initTestCase()
{
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    qRegisterMetaType<HttpLogo *>("HttpLogo*");
    QVERIFY(m_icy.listen());
    m_icy.stream("/live", threeTitleStation(m_audio, 320000));
    m_http.setOwnThread(true);
    QVERIFY(m_http.listen());
    // Every entry a path of its own on the ICY fake (none is a stream: 404),
    // so the fake tells which were tried.
    m_http.route("GET", "/big.m3u",
                 FakeHttpServer::Reply::bigPlaylist(100000, m_icy.url(QStringLiteral("/dead/")).toUtf8()));
}

void TestVantreloHostile::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetDownloadCoverArt(false);
}

void TestVantreloHostile::cleanup()
{
    m_settings.reset();
}

void TestVantreloHostile::hugeLogoOfAPlayingStation_data()
{
    QTest::addColumn<FakeHttpServer::Reply>("logo");
    QTest::newRow("30000 x 30000 PNG") << FakeHttpServer::Reply::hugePng(30000, 30000);
    QTest::newRow("JPEG claiming 20000 x 20000") << FakeHttpServer::Reply::jpegClaiming(20000, 20000);
}

void TestVantreloHostile::hugeLogoOfAPlayingStation()
{
    QFETCH(FakeHttpServer::Reply, logo);
    const QByteArray path = "/logo/" + QByteArray(QTest::currentDataTag()).toPercentEncoding();
    m_http.route("GET", path, logo);
    Preset preset = stationFor(QStringLiteral("HL1"), QStringLiteral("Huge Logo FM"), m_icy.url(QStringLiteral("/live")));
    preset.setLogo(m_http.url(QString::fromLatin1(path)).toString());

    PlayWindow window;
    QVERIFY(shownAndSettled(window));
    TestSupport::AnswerProbe probe(&window);
    AppStream *stream = startAndWaitPlaying(window, preset);
    QVERIFY(stream);
    // The logo's download was asked for and its look-up ended, with the
    // built-in picture.
    QTRY_VERIFY_WITH_TIMEOUT(m_http.requestCount(path) == 1 && stream->httpLogo()->runningDownloads() == 0, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!stream->httpLogo()->pendingStream(), 5000);
    probe.stop();
    QVERIFY(!stream->httpLogo()->hasLogo());
    QVERIFY(probe.answers() > 0);
    QVERIFY2(probe.longestWaitMs() < answerBoundMs(), qPrintable(QStringLiteral("%1 ms").arg(probe.longestWaitMs())));
    const qint64 grew = probe.mostMemory() - probe.memoryAtStart();
    QVERIFY2(grew < 200 * 1024 * 1024, qPrintable(QStringLiteral("%1 MB more").arg(grew >> 20)));
    window.stopStream(stream, true, false);
}

void TestVantreloHostile::playlistOfAHundredThousandEntries()
{
    PlayWindow window;
    QVERIFY(shownAndSettled(window));
    const Preset preset =
        stationFor(QStringLiteral("BP1"), QStringLiteral("Big Playlist FM"), m_http.url(QStringLiteral("/big.m3u")).toString());
    AppStream *stream = nullptr;
    {
        TestSupport::AnswerProbe probe(&window);
        TestSupport::HangWatch watch(60000, "a station whose address is a playlist of 100,000 entries");
        stream = window.connectPreset(preset, true, true);
        QVERIFY(stream);
        // The window reads the list and the entries are tried in turn.
        QTRY_VERIFY_WITH_TIMEOUT(m_icy.connections("/dead/3") > 0, 30000);
        probe.stop();
        QVERIFY(probe.answers() > 0);
        QVERIFY2(probe.longestWaitMs() < answerBoundMs(),
                 qPrintable(QStringLiteral("%1 ms").arg(probe.longestWaitMs())));
        QVERIFY(stream->playlistUrls().size() <= 64);

        // The user stops the station: its connection ends at once and no
        // entry after the one being tried is tried.
        window.stopStream(stream, true, false);
        QTRY_VERIFY_WITH_TIMEOUT(!stream->isConnectThreadRunning(), 5000);
    }
    int tried = 0;
    for (int n = 1; n <= 100; ++n)
        tried += m_icy.connections("/dead/" + QByteArray::number(n)) > 0 ? 1 : 0;
    // A later marker: another station starts and plays; still no entry more.
    AppStream *next = startAndWaitPlaying(window, stationFor(QStringLiteral("LV1"), QStringLiteral("Live FM"),
                                                             m_icy.url(QStringLiteral("/live"))));
    QVERIFY(next);
    int triedLater = 0;
    for (int n = 1; n <= 100; ++n)
        triedLater += m_icy.connections("/dead/" + QByteArray::number(n)) > 0 ? 1 : 0;
    QCOMPARE(triedLater, tried);
    QVERIFY2(tried <= 6, qPrintable(QString::number(tried)));
    window.stopStream(next, true, false);
}

void TestVantreloHostile::startNeverWaitsForTimeOrCoverServices_data()
{
    QTest::addColumn<int>("service");
    QTest::newRow("never answer") << 0;
    QTest::newRow("refused") << 1;
    QTest::newRow("host not found") << 2;
}

void TestVantreloHostile::startNeverWaitsForTimeOrCoverServices()
{
    QFETCH(int, service);
    // Both services on one server that reads every request and answers none,
    // on a port where nobody listens, or on a host no name server knows.
    FakeHttpServer services;
    services.setOwnThread(true);
    QVERIFY(services.listen());
    services.silent("/*");
    const bool reachable = service == 0;
    const QString base = service == 0 ? services.baseUrl()
        : service == 1              ? QStringLiteral("http://127.0.0.1:%1").arg(FakeIcyServer::refusedPort())
                                    : QStringLiteral("http://time-and-covers.invalid");
    AppSettings &settings = m_settings->settings();
    settings.SetWorldTimeUrl(base + QStringLiteral("/worldclock"));
    settings.SetImageSearchUrl(base);
    settings.SetDownloadCoverArt(true);
    // Three titles a second apart.
    m_icy.stream("/titles", threeTitleStation(m_audio, 16000));

    PlayWindow window;
    QVERIFY(shownAndSettled(window));
    Preset preset = stationFor(QStringLiteral("TS1"), QStringLiteral("Timed FM"), m_icy.url(QStringLiteral("/titles")));
    preset.setCountry(QStringLiteral("Germany"));
    TestSupport::AnswerProbe probe(&window);
    AppStream *stream = startAndWaitPlaying(window, preset);
    QVERIFY(stream);
    QTRY_COMPARE_WITH_TIMEOUT(window.shownTitle(), QStringLiteral("Gamma - Third Song"), 15000);
    probe.stop();
    QVERIFY2(probe.longestWaitMs() < answerBoundMs(), qPrintable(QStringLiteral("%1 ms").arg(probe.longestWaitMs())));
    // The stop does not wait for them either.
    QElapsedTimer stopping;
    stopping.start();
    window.stopStream(stream, true, false);
    QVERIFY2(stopping.elapsed() < 1000, qPrintable(QString::number(stopping.elapsed())));
    if (reachable) {
        // Asked once for the start's local time and at most once for each
        // title's cover, never again while they stay silent.
        int times = 0;
        int covers = 0;
        for (const FakeHttpServer::Request &request : services.requests()) {
            times += request.path.startsWith("/worldclock") ? 1 : 0;
            covers += request.path == FakeHttpServer::imageSearchPath() ? 1 : 0;
        }
        QVERIFY2(times <= 1, qPrintable(QString::number(times)));
        QVERIFY2(covers <= 3, qPrintable(QString::number(covers)));
    }
}

QTEST_MAIN(TestVantreloHostile)
#include "tst_vantrelohostile.moc"
