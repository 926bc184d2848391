// Last.fm radio recorded song by song in the real window on a real X server:
// an artist's radio address typed into the status line plays the loopback
// radio's first song; "Split songs" records it; the Next button (the pointer,
// through xdotool) plays the second song, which goes into a file of its own.
#include "streams/appstream.h"
#include "fakehttpserver.h"
#include "fakelastfmradio.h"
#include "messageboxes.h"
#include "requirements.h"
#include "scrollinglabel.h"
#include "settings/md5.h"
#include "settingsfixture.h"
#include "webserviceconfig.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QDir>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using TestSupport::FakeHttpServer;
using TestSupport::FakeLastFMRadio;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

namespace {

const QString User = QStringLiteral("lanternfan");
const QString Password = QStringLiteral("secret");

} // namespace

class TestVantreloLastFmRecording : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void splitSongsGiveEachSongItsFile();

private:
    QString folder() const { return m_settings->home() + QStringLiteral("/Recordings"); }
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeLastFMRadio> m_radio;
};

void TestVantreloLastFmRecording::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
}

void TestVantreloLastFmRecording::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    AppSettings &settings = m_settings->settings();
    settings.SetDownloadCoverArt(false);
    settings.SetSplitRecordings(true);
    settings.SetCleanUpSmallRecordingsSecs(0);
    settings.SetMusicRecordingsFolder(folder());

    m_radio = std::make_unique<FakeLastFMRadio>();
    // The songs are connected on the window's thread, which waits for them.
    m_radio->setOwnThread(true);
    QVERIFY(m_radio->listen());
    m_radio->setLogin(User, md5Hex(Password));
    m_radio->setTracks({{"Lanterns", "Tide", 60000, "t1"}, {"Lanterns", "Shore", 60000, "t2"},
                        {"Lanterns", "Sand", 60000, "t3"}});
    // Each song goes on and on, at about 128 kbps, until the window moves on.
    FakeHttpServer::Reply sound = FakeHttpServer::Reply::text(200, m_audio, "audio/mpeg");
    sound.repeat = 0;
    sound.chunkSize = 4000;
    sound.chunkDelayMs = 250;
    m_radio->server().route("GET", "/audio/*", sound);
    settings.SetLastFMRadioUrl(m_radio->radioBase());
    settings.SetAudioscrobblerUrl(m_radio->scrobblerBase());
    settings.SetUseLastFMSessionAuth(false);
    settings.SetLastFMLogin(User, md5Hex(Password));
}

void TestVantreloLastFmRecording::cleanup()
{
    m_radio.reset();
    m_settings.reset();
    g_mainWindow = nullptr;
}

void TestVantreloLastFmRecording::splitSongsGiveEachSongItsFile()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    Vantrelo window;
    g_mainWindow = &window;
    const ScopedMainWindowApi api(&window);
    QVERIFY(TestSupport::showAtOrigin(window, QSize(900, 640)));

    auto *track = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    auto *record = window.findChild<QToolButton *>(QStringLiteral("btRecord"));
    auto *next = window.findChild<QPushButton *>(QStringLiteral("btForward"));
    QVERIFY(track && record && next);

    QVERIFY(typeIntoStatusLine(window, QStringLiteral("lastfm://artist/Lanterns")));
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->isLastFM(), 10000);
    AppStream *stream = window.currentStream();
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Lanterns - Tide"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(stream->GetPlayState() == AppStream::PlayStatePlaying, 20000);
    QCOMPARE(stream->GetConnectURL(), m_radio->trackTarget(0));
    QTRY_VERIFY_WITH_TIMEOUT(next->isVisible(), 5000);

    // "Split songs" records the first song.
    QVERIFY(pickFromButtonMenu(record, {"Split songs"}));
    QVERIFY(stream->isRecording());
    const QString first = stream->recordingPath();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(first).size() > 8000, 10000);

    // Next: the second song, recorded into a file of its own.
    QVERIFY(XdoTool::clickAt(next, next->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Lanterns - Shore"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(stream->GetConnectURL(), m_radio->trackTarget(1), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(stream->isRecording() && stream->recordingPath() != first, 10000);
    const QString second = stream->recordingPath();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(second).size() > 8000, 10000);

    // A recording set to stop with the song ends there: the next song
    // plays and is not recorded.
    stream->setStopAfterTrack(true);
    QVERIFY(XdoTool::clickAt(next, next->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Lanterns - Sand"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(stream->GetConnectURL(), m_radio->trackTarget(2), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(stream->GetPlayState() == AppStream::PlayStatePlaying, 20000);
    QCoreApplication::processEvents();
    QVERIFY(!stream->isRecording());
    QVERIFY(!stream->isLastFMRecording());
    window.stopRecording(stream, false);
    QVERIFY(QFileInfo::exists(first));
    QVERIFY(QFileInfo::exists(second));
    QCOMPARE(QFileInfo(first).dir(), QFileInfo(second).dir());
    QVERIFY(QFileInfo(first).fileName().contains(QLatin1String("Tide")));
    QVERIFY(QFileInfo(second).fileName().contains(QLatin1String("Shore")));
    window.stopStream(stream, false, false);
    QStringList shown;
    for (const QT_EXT::MessageBoxRequest &box : boxes.requests())
        shown << box.text;
    QCOMPARE(shown, QStringList());
}

QTEST_MAIN(TestVantreloLastFmRecording)
#include "tst_vantrelolastfmrecording.moc"
