// The built main program started with "/play" on a hostile station (the
// last one played, a favourite), and ended with SIGTERM while it is at its
// worst: a title after every byte, a logo of gigabytes once decoded, an
// address that is a playlist of 100,000 dead entries, outside time and cover
// services that never answer, a compressed station-service reply that
// inflates to 512 MB, a station that never answers and one that sends a byte
// a second. In every case it ends within two seconds, normally.
#include "audiofixtures.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "fakestationservice.h"
#include "fixturefile.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/stationhistorydatabase.h"
#include "requirements.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

using TestSupport::FakeHttpServer;
using TestSupport::FakeIcyServer;
using TestSupport::FakeStationService;

class TestProgramsTerm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void termEndsAHostileStation_data();
    void termEndsAHostileStation();

private:
    QByteArray m_audio;
    FakeIcyServer m_icy;
    FakeHttpServer m_http;
    FakeStationService m_service;
};

void TestProgramsTerm::initTestCase()
{
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QFile sine(AudioFixtures::sine(QStringLiteral("mp3"), 4.0));
    QVERIFY(sine.open(QIODevice::ReadOnly));
    m_audio = sine.readAll();
    QVERIFY(m_icy.listen());
    FakeIcyServer::Stream fast;
    fast.audio = m_audio;
    fast.loop = true;
    fast.metaint = 1;
    fast.fastTitles = 16000 * 600;
    fast.fastTitlesFrom = 0;
    fast.bytesPerSecond = 16000;
    fast.burstBytes = 32000;
    m_icy.stream("/fast", fast);
    FakeIcyServer::Stream plain = fast;
    plain.metaint = 8192;
    plain.fastTitles = 0;
    plain.titles = {{0, FakeIcyServer::streamTitle("Artist - Title")}};
    m_icy.stream("/plain", plain);
    // Black holes: a station that takes the request and never answers, and
    // one that sends its headers and then a byte a second.
    FakeIcyServer::Stream hanging = plain;
    hanging.hangBeforeHeadersMs = -1;
    m_icy.stream("/blackhole", hanging);
    FakeIcyServer::Stream drip = plain;
    drip.titles.clear();
    drip.metaint = 0;
    drip.bytesPerSecond = 1;
    drip.burstBytes = 1;
    m_icy.stream("/drip", drip);

    m_http.setOwnThread(true);
    QVERIFY(m_http.listen());
    m_http.route("GET", "/big.m3u", FakeHttpServer::Reply::bigPlaylist(100000, m_icy.url(QStringLiteral("/dead/")).toUtf8()));
    m_http.route("GET", "/huge.png", FakeHttpServer::Reply::hugePng(30000, 30000));
    m_http.silent("/silent/*");

    m_service.setOwnThread(true);
    QVERIFY(m_service.listen());
    m_service.answer(FakeStationService::ExcludeFile, FakeStationService::gzipBombReply(qint64(512) << 20));
}

void TestProgramsTerm::termEndsAHostileStation_data()
{
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QString>("logo");
    QTest::addColumn<bool>("silentServices");
    QTest::addColumn<bool>("bomb");
    const QString fast = m_icy.url(QStringLiteral("/fast"));
    const QString plain = m_icy.url(QStringLiteral("/plain"));
    QTest::newRow("a title after every byte") << fast << QString() << false << false;
    QTest::newRow("a 30000 x 30000 logo") << plain << m_http.url(QStringLiteral("/huge.png")).toString() << false
                                          << false;
    QTest::newRow("a playlist of 100,000 entries") << m_http.url(QStringLiteral("/big.m3u")).toString() << QString()
                                                   << false << false;
    QTest::newRow("time and cover services that never answer") << plain << QString() << true << false;
    QTest::newRow("a gzip bomb from the station service") << plain << QString() << false << true;
    QTest::newRow("a station that never answers") << m_icy.url(QStringLiteral("/blackhole")) << QString() << false
                                                  << false;
    QTest::newRow("a station sending a byte a second") << m_icy.url(QStringLiteral("/drip")) << QString() << false
                                                       << false;
}

void TestProgramsTerm::termEndsAHostileStation()
{
    QFETCH(QString, stream);
    QFETCH(QString, logo);
    QFETCH(bool, silentServices);
    QFETCH(bool, bomb);
    const int exclusionHits = m_service.hits(FakeStationService::ExcludeFile);
    QProcess program;
    {
        // The program's own home: the station is a favourite and the last
        // one played, so "/play" starts it.
        SettingsFixture home;
        home.installDatabaseTemplates(databaseTemplateDir());
        AppSettings &settings = home.settings();
        Preset station;
        station.setStationId(QStringLiteral("HOSTILE1"));
        station.setStationName(QStringLiteral("Hostile FM"));
        station.setCountry(QStringLiteral("Germany"));
        station.setFavorite(true);
        if (!logo.isEmpty())
            station.setLogo(logo);
        PresetStream entry;
        entry.setUrl(stream);
        entry.setStreamType(1);
        entry.setBitrate(128);
        station.addStream(entry, true);
        station.ensureIds();
        station.setLastPlayedNow();
        QVERIFY(StationFavoritesDatabase::instance()->saveStation(station, 1));
        QVERIFY(StationHistoryDatabase::instance()->saveStation(station, 0));
        settings.SetLastPlayedStation(station.stationId());
        settings.SetSplitRecordings(true);
        settings.SetDownloadCoverArt(true);
        // The time and cover services: silent, or where nobody listens.
        const QString services = silentServices
            ? m_http.url(QStringLiteral("/silent")).toString()
            : QStringLiteral("http://127.0.0.1:%1").arg(FakeIcyServer::refusedPort());
        settings.SetWorldTimeUrl(services + QStringLiteral("/time"));
        settings.SetImageSearchUrl(services);
        if (bomb)
            settings.SetStationServiceUrl(m_service.baseUrl());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ONDAVIA_AUDIO_DEVICE", "nosound");
        env.insert("XDG_RUNTIME_DIR", home.root());
        env.insert("TMPDIR", home.root());
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(ONDAVIA_EXE), {QStringLiteral("/play")});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

        // The program is at its worst when the station's server is asked.
        if (bomb)
            QVERIFY(m_service.waitForHits(FakeStationService::ExcludeFile, exclusionHits + 1, 30000));
        else if (stream.endsWith(QLatin1String(".m3u")))
            QVERIFY(QTest::qWaitFor([&] { return m_icy.connections("/dead/2") > 0; }, 30000));
        else
            QVERIFY(QTest::qWaitFor([&] { return m_icy.connections(QUrl(stream).path().toUtf8()) > 0; }, 30000));
        if (!logo.isEmpty())
            QVERIFY(QTest::qWaitFor([&] { return m_http.requestCount("/huge.png") > 0; }, 30000));
        if (silentServices) {
            QVERIFY(QTest::qWaitFor(
                [&] {
                    for (const FakeHttpServer::Request &request : m_http.requests()) {
                        if (request.path.startsWith("/silent/time"))
                            return true;
                    }
                    return false;
                },
                30000));
        }
        QVERIFY(program.state() == QProcess::Running);

        QElapsedTimer clock;
        clock.start();
        program.terminate();
        QVERIFY2(program.waitForFinished(10000), "did not end when asked");
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("ended %1 ms after SIGTERM").arg(clock.elapsed())));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
}

QTEST_GUILESS_MAIN(TestProgramsTerm)
#include "tst_programsterm.moc"
