// What the main window does with the engine events of the streams it plays:
// a station whose title never holds still (a new title after every audio
// byte) neither floods the window's event loop nor leaves it showing
// anything but the station's last title.
#include "requirements.h"
#include "bassevents.h"
#include "streams/appstream.h"
#include "fakeicyserver.h"
#include "hangwatch.h"
#include "messageboxes.h"
#include "mainwindow/vantrelo.h"
#include "scrollinglabel.h"
#include "settingsfixture.h"
#include "windowplaytesthelpers.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

class PlayWindow : public Vantrelo
{
public:
    PlayWindow() { g_mainWindow = this; }
    ~PlayWindow() override { g_mainWindow = nullptr; }
};

// Titles of the fast station (two seconds of them), and where they start:
// after the burst and four seconds of audio, so that the station plays in
// the window first.
constexpr int FastTitles = 32000;
constexpr qint64 FastTitlesFrom = 32000 + 4 * 16000;

} // namespace

class TestVantreloEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fastTitlesLeaveTheWindowAnswering();
    void recordingStopsAtAnyTitleChange();

private:
    FakeIcyServer m_icy;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestVantreloEngine::initTestCase()
{
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    FakeIcyServer::Stream fast;
    fast.audio = m_audio;
    fast.loop = true;
    fast.metaint = 1;
    fast.fastTitles = FastTitles;
    fast.fastTitlesFrom = FastTitlesFrom;
    fast.headers = {{"icy-name", "Fast FM"}, {"icy-br", "128"}};
    fast.bytesPerSecond = 16000;
    fast.burstBytes = 32000;
    m_icy.stream("/fast", fast);
    // Titles for longer than any test plays it.
    FakeIcyServer::Stream endless = fast;
    endless.fastTitles = 16000 * 120;
    endless.fastTitlesFrom = 32000;
    m_icy.stream("/endless", endless);
}

void TestVantreloEngine::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    // No cover look-ups: there is no network.
    m_settings->settings().SetDownloadCoverArt(false);
}

void TestVantreloEngine::cleanup()
{
    m_settings.reset();
}

void TestVantreloEngine::fastTitlesLeaveTheWindowAnswering()
{
    PlayWindow window;
    AppStream *stream = startAndWaitPlaying(
        window, stationFor(QStringLiteral("FT1"), QStringLiteral("Fast FM"), m_icy.url(QStringLiteral("/fast"))));
    QVERIFY(stream);
    auto *track = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    QVERIFY(track);
    int metaDataEvents = 0;
    // The count ends before the window does (its stop at the end posts
    // events too).
    QObject counting;
    QObject::connect(stream, &BASS::BassQt::sig_bassEvent, &counting, [&](BASS::BassQt *, uint code, uint) {
        metaDataEvents += code == BASS::WM_BASS_METADATA ? 1 : 0;
    });

    // While the titles flow, a probe queued to the window's loop again and
    // again: each one is handled soon after it was posted.
    QElapsedTimer flow;
    flow.start();
    qint64 slowest = 0;
    int probesWhileFlowing = 0;
    int sent = 0;
    while ((sent = m_icy.metaTexts("/fast").size()) < FastTitles && flow.elapsed() < 10000) {
        QElapsedTimer wait;
        wait.start();
        bool handled = false;
        QTimer::singleShot(0, &window, [&handled] { handled = true; });
        while (!handled && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QVERIFY2(handled, "a queued probe waited 5 s");
        slowest = std::max(slowest, wait.elapsed());
        if (sent > 0 && m_icy.metaTexts("/fast").size() < FastTitles)
            ++probesWhileFlowing;
    }
    const qint64 flowMs = flow.elapsed();
    QCOMPARE(sent, FastTitles);
    QVERIFY2(probesWhileFlowing >= 3, qPrintable(QString::number(probesWhileFlowing)));
    const qint64 bound = TestSupport::sanitizedBuild() ? 4000 : 500;
    QVERIFY2(slowest < bound, qPrintable(QStringLiteral("a probe waited %1 ms").arg(slowest)));
    // The window took the titles folded, at most one every 100 ms.
    QVERIFY2(metaDataEvents <= flowMs / 100 + 3,
             qPrintable(QStringLiteral("%1 title events in %2 ms").arg(metaDataEvents).arg(flowMs)));

    // The station holds its last title: the window shows that one.
    QCOMPARE(m_icy.metaTexts("/fast").last(), FakeIcyServer::fastTitle(FastTitles));
    const QString last = QStringLiteral("Fast Artist %1 - Fast Title %1").arg(FastTitles);
    // (The reader may still be behind the server: far behind in a sanitized build.)
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), last, TestSupport::sanitizedBuild() ? 30000 : 5000);
    QCOMPARE(window.shownTitle(), last);
    QVERIFY2(window.windowTitle().endsWith(QStringLiteral(" - ") + last), qPrintable(window.windowTitle()));
    QCOMPARE(stream->GetCurrentSong().artistTitle(), last);
    QCOMPARE(stream->GetPlayState(), AppStream::PlayStatePlaying);

    window.stopStream(stream, true, false);
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Ondavia 1.85"), 5000);
}

// The record button on a station whose title changes after every byte: each
// recording is split at the next title and stopped with the button while
// the titles go on changing. No stop waits for ever for the title that
// splits the file (the window's stream reads the song when its file ends).
void TestVantreloEngine::recordingStopsAtAnyTitleChange()
{
    AppSettings &settings = m_settings->settings();
    settings.SetSplitRecordings(true);
    settings.SetRecordingType(0);
    settings.SetMusicRecordingsFolder(m_settings->home() + QStringLiteral("/Recordings"));
    ProgramWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    AppStream *stream = startAndWaitPlaying(
        window, stationFor(QStringLiteral("FT2"), QStringLiteral("Endless FM"), m_icy.url(QStringLiteral("/endless"))));
    QVERIFY(stream);
    auto *record = window.findChild<QAbstractButton *>(QStringLiteral("btRecord"));
    QVERIFY(record);
    QTRY_VERIFY_WITH_TIMEOUT(stream->GetEngineSong().artist().startsWith(QLatin1String("Fast Artist")), 10000);
    const int rounds = 20;
    int split = 0;
    {
        TestSupport::HangWatch watch(90000, "stopping a recording with the record button while the titles change");
        QT_EXT::ScopedMessageBoxAnswers answers(QT_EXT::MsgYes);
        // The waits allow for the sanitized build beside other suites: a
        // start there once took a little over 5 s while the titles flooded.
        for (int round = 0; round < rounds; ++round) {
            QTest::mouseClick(record, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(stream->isRecording(), 20000);
            const QString first = stream->recordingPath();
            split += QTest::qWaitFor([&] { return stream->recordingPath() != first; }, 10000) ? 1 : 0;
            QTest::mouseClick(record, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!stream->isRecording(), 20000);
        }
    }
    QCOMPARE(split, rounds);
    // The station plays on (a slow build may have to connect it again
    // after the flood of titles).
    QTRY_COMPARE_WITH_TIMEOUT(stream->GetPlayState(), AppStream::PlayStatePlaying, 20000);
    window.stopStream(stream, true, false);
}

QTEST_MAIN(TestVantreloEngine)
#include "tst_vantreloengine.moc"
