// A recording split by title on a station whose title never holds still
// (a new title after every audio byte): stopping it at a title change never
// waits forever, the files it leaves are bounded by the split limits (at
// least two seconds between splits, at most ten files a minute), and those
// limits themselves.
#include "audiofixtures.h"
#include "fakeicyserver.h"
#include "hangwatch.h"
#include "recordingtesthelpers.h"
#include "requirements.h"
#include "splitpacer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>

using EngineTest::EventLog;
using EngineTest::waitFor;
using RecordingTest::RecordingStream;
using TestSupport::FakeIcyServer;

namespace {

// A stream that tags a finished file with the engine's song, as the
// program's own stream does when a recording stops.
class TaggingStream : public RecordingStream
{
public:
    void OnRecordingStopped() override
    {
        RecordingStream::OnRecordingStopped();
        const BASS::Song song = GetEngineSong();
        m_lastTagged = song.artistTitle();
    }
    // Every file opened: a start's and each split's.
    void OnRecordingStarted() override { ++m_filesOpened; }
    QString m_lastTagged;
    std::atomic<int> m_filesOpened{0};
};

} // namespace

class TestCBassTitleSplits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void stopAtTitleChangesNeverWaitsForever();
    void titlePerByteLeavesBoundedFiles();
    void splitLimits();

private:
    FakeIcyServer::Stream fastStation(int titles, qint64 from) const;
    QByteArray m_mp3;
    FakeIcyServer m_server;
};

void TestCBassTitleSplits::initTestCase()
{
    qRegisterMetaType<BASS::BassQt *>("BassQt*");
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QString error;
    QVERIFY2(BASS::CBass::InitBass(-1, &error, 5, true, 1000), qPrintable(error));
    QFile f(AudioFixtures::sine(QStringLiteral("mp3"), 8.0));
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_mp3 = f.readAll();
    QVERIFY(!m_mp3.isEmpty());
    QVERIFY(m_server.listen());
}

void TestCBassTitleSplits::init()
{
    BASS_SetConfig(BASS_CONFIG_NET_BUFFER, 1000);
}

FakeIcyServer::Stream TestCBassTitleSplits::fastStation(int titles, qint64 from) const
{
    FakeIcyServer::Stream s;
    s.audio = m_mp3;
    s.loop = true;
    s.metaint = 1;
    s.fastTitles = titles;
    s.fastTitlesFrom = from;
    s.headers = {{"icy-name", "Fast FM"}, {"icy-br", "128"}};
    s.bytesPerSecond = 16000;
    s.burstBytes = 16000;
    return s;
}

void TestCBassTitleSplits::stopAtTitleChangesNeverWaitsForever()
{
    // Titles for longer than the test runs.
    m_server.stream("/stops", fastStation(16000 * 120, 16000));
    TaggingStream stream;
    EventLog log(&stream);
    QVERIFY(RecordingTest::connectStream(stream, m_server.url(QStringLiteral("/stops"))));
    QVERIFY(waitFor([&] { return stream.GetEngineSong().artist().startsWith(QLatin1String("Fast Artist")); }, 10000));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // Each round starts a recording, waits for the split at the next title
    // (the handler is at work on the titles then) and stops it at once: a
    // stop that reads the song while the handler splits at the next title.
    const int rounds = 40;
    int split = 0;
    {
        TestSupport::HangWatch watch(60000, "stopping a recording split by title while the titles change");
        for (int round = 0; round < rounds; ++round) {
            // The split may come before the start has returned: the files
            // opened are counted, not the paths seen.
            const int opened = stream.m_filesOpened.load();
            QVERIFY(stream.StartRecordingWithSplitting(dir.path(), 0));
            split += waitFor([&] { return stream.m_filesOpened.load() >= opened + 2; }, 3000) ? 1 : 0;
            stream.StopRecording();
            QVERIFY(!stream.IsRecording());
        }
    }
    // Every round reached the handler's split before its stop.
    QCOMPARE(split, rounds);
    QVERIFY(waitFor([&] { return log.count(BASS::WM_BASS_RECORDING_STOPPED) >= rounds; }, 5000));
    QVERIFY(stream.m_lastTagged.startsWith(QLatin1String("Fast Artist")));
    stream.Stop(0);
}

void TestCBassTitleSplits::titlePerByteLeavesBoundedFiles()
{
    // Three seconds of a title after every byte, from one second in; then
    // the last title stays.
    const int titles = 3 * 16000;
    m_server.stream("/perbyte", fastStation(titles, 32000));
    RecordingStream stream;
    QVERIFY(RecordingTest::connectStream(stream, m_server.url(QStringLiteral("/perbyte"))));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(stream.StartRecordingWithSplitting(dir.path(), 0));
    QElapsedTimer clock;
    clock.start();

    const QString last = QStringLiteral("Fast Artist %1 - Fast Title %1").arg(titles);
    QVERIFY(waitFor([&] { return m_server.metaTexts("/perbyte").size() >= titles; }, 30000));
    QVERIFY(waitFor([&] { return stream.GetEngineSong().artistTitle() == last; }, 30000));
    const qint64 elapsedMs = clock.elapsed();
    stream.StopRecording();
    stream.Stop(0);

    // The first file, the split at the first title, then at most one split
    // every two seconds, and never more than ten files in a minute.
    const QStringList files = RecordingTest::filesIn(dir.path());
    const qint64 bound = qMin<qint64>(10, 2 + elapsedMs / 2000);
    QVERIFY2(files.size() >= 2 && files.size() <= bound,
             qPrintable(QStringLiteral("%1 files in %2 ms: %3").arg(files.size()).arg(elapsedMs).arg(files.mid(0, 12).join(", "))));
    // No file of a byte or two: every file but the one the stop ended holds
    // what came in the two seconds since the split before it.
    int tiny = 0;
    for (const QString &name : files)
        tiny += QFileInfo(dir.filePath(name)).size() < 1024 ? 1 : 0;
    QVERIFY2(tiny <= 1, qPrintable(QString::number(tiny)));
}

void TestCBassTitleSplits::splitLimits()
{
    // Times in milliseconds of one recording: started at 0.
    BASS::SplitPacer pacer;
    pacer.started(0);
    // The first title change splits at once; the next one within two
    // seconds of that split goes on in the same file.
    QVERIFY(pacer.allowsSplit(300));
    pacer.split(300);
    QVERIFY(!pacer.allowsSplit(1200));
    QVERIFY(!pacer.allowsSplit(2299));
    QVERIFY(pacer.allowsSplit(2300));
    pacer.split(2300);
    // Ten files in a minute: the first, the two splits and seven more.
    for (qint64 at = 4300; at <= 16300; at += 2000) {
        QVERIFY2(pacer.allowsSplit(at), qPrintable(QString::number(at)));
        pacer.split(at);
    }
    QVERIFY(!pacer.allowsSplit(18300));
    QVERIFY(!pacer.allowsSplit(59999));
    // A minute after the first file there is room for one more.
    QVERIFY(pacer.allowsSplit(60000));
    // A new recording starts the limits over.
    pacer.started(70000);
    QVERIFY(pacer.allowsSplit(70001));
}

QTEST_GUILESS_MAIN(TestCBassTitleSplits)
#include "tst_cbasstitlesplits.moc"
