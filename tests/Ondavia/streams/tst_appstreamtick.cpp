// The once-a-second tick of an open stream, driven one tick at a time: the
// time-out of a stream that does not play, the scheduled stop counted on
// playing ticks only, the station's local time, and, on a real stream of the
// loopback ICY server played on the no-sound device, the stop after the
// current title, a stop by hand before the scheduled second, and a connect
// result that comes after the stream was stopped.
#include "requirements.h"
#include "audiofixtures.h"
#include "fakeappstream.h"
#include "fakeicyserver.h"
#include "fakemainwindow.h"
#include "presets/preset.h"
#include "services/live365metadata.h"
#include "streams/schedule.h"
#include "presets/presetstream.h"
#include "settingsfixture.h"
#include "threads.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using TestSupport::FakeIcyServer;

namespace {

// A stream whose channel state the test sets: 'P' playing, 'p' paused,
// 's' stopped (no channel sound), for each tick.
class TickStream : public FakeAppStream
{
public:
    TickStream() { setOpen(true); }
    bool IsPlaying() override { return m_playing; }
    int CheckEncoder() override
    {
        ++encoderChecks;
        return 0;
    }
    void setPlaying(bool on) { m_playing = on; }
    void queueTags(const QString &path, const QString &artist, const QString &title)
    {
        BASS::Song song;
        song.setArtist(artist);
        song.setTitle(title);
        finishRecordedFile(path, song);
    }
    // Runs one tick per letter; the ticks (counted from 1) at which the
    // signal came.
    QList<int> run(const QString &pattern, QSignalSpy &spy)
    {
        QList<int> at;
        for (int i = 0; i < pattern.size(); ++i) {
            m_playing = pattern.at(i) == QLatin1Char('P');
            const int before = spy.count();
            onSecondTick();
            if (spy.count() != before)
                at.append(i + 1);
        }
        return at;
    }
    // A title change as the audio library's thread reports it.
    void newTrack(const BASS::Song &previous) { OnNewTrack(previous); }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            onSecondTick();
    }
    int encoderChecks = 0;

private:
    bool m_playing = false;
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString repeat(QChar c, int n)
{
    return QString(n, c);
}

} // namespace

class TestAppStreamTick : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { m_settings = std::make_unique<SettingsFixture>(); }
    void cleanup() { m_settings.reset(); }

    void timedOutAfterMoreThanThirtyTicksWithoutPlaying_data();
    void timedOutAfterMoreThanThirtyTicksWithoutPlaying();
    void scheduledStopCountsPlayingTicksOnly_data();
    void scheduledStopCountsPlayingTicksOnly();
    void resetOrStopEndsTheScheduledStop();
    void stationTimeMovesOnEveryFiftyNineTicks_data();
    void stationTimeMovesOnEveryFiftyNineTicks();
    void nullStationTimeNeverMoves();
    void encoderCheckedOnlyWhilePlaying();
    void queuedTagsWrittenOnTheSixthTick();
    void shortRecordingsJudgedByTheirWholeLength_data();
    void shortRecordingsJudgedByTheirWholeLength();
    void titleChangeMarksTheWindowsRecordControls();
    void registryTicksEveryOpenStream();
    void lastFMAddressNeverReachesTheEngine();
    void scheduleRecordEndsWithTheStop();
    void reusedStreamStartsClean_data();
    void reusedStreamStartsClean();

    void realStream_scheduledStopAndStopByHand();
    void realStream_stopAfterTheCurrentTitle();
    void realStream_stopAfterTheTitleOfAFastStation();
    void realStream_connectResultAfterStopIsDropped();

private:
    bool startPlaying(AppStream &stream, const QString &path);
    // Plays the station, its recordings made raw and kept whatever their
    // length; false when the folder for them is not there.
    bool playingOnItsTitles(AppStream &stream, const QString &path, const QTemporaryDir &folder);

    std::unique_ptr<SettingsFixture> m_settings;
    FakeIcyServer m_icy;
    bool m_audio = false;
};

void TestAppStreamTick::initTestCase()
{
    QVERIFY(m_icy.listen());
    m_audio = AudioFixtures::ffmpegAvailable();
    if (!m_audio)
        return;   // the real-stream cases fail or skip one by one
    QString error;
    QVERIFY2(startStreamEngine(&error), qPrintable(error));
    QFile f(AudioFixtures::sine(QStringLiteral("mp3"), 4.0));
    QVERIFY(f.open(QIODevice::ReadOnly));
    FakeIcyServer::Stream live;
    live.audio = f.readAll();
    live.loop = true;
    live.metaint = 8192;
    // The second title comes about five seconds in.
    live.titles = {{0, FakeIcyServer::streamTitle("Alpha - First Song")},
                   {80000, FakeIcyServer::streamTitle("Beta - Second Song")},
                   {160000, FakeIcyServer::streamTitle("Gamma - Third Song")}};
    live.headers = {{"icy-name", "Loopback FM"}, {"icy-br", "128"}};
    live.bytesPerSecond = 16000;
    live.burstBytes = 32000;
    m_icy.stream("/live", live);
    FakeIcyServer::Stream slow = live;
    slow.hangBeforeHeadersMs = 2500;
    m_icy.stream("/slow", slow);
    // A new title after every byte, from two seconds in.
    FakeIcyServer::Stream fast = live;
    fast.titles.clear();
    fast.metaint = 1;
    fast.fastTitles = 16000 * 60;
    fast.fastTitlesFrom = 32000;
    m_icy.stream("/fast", fast);
}

void TestAppStreamTick::timedOutAfterMoreThanThirtyTicksWithoutPlaying_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<int>>("timeOuts");
    QTest::newRow("stopped: after 31 ticks, then every 31") << repeat('s', 100) << QList<int>{31, 62, 93};
    QTest::newRow("paused counts as not playing") << repeat('p', 31) << QList<int>{31};
    QTest::newRow("30 ticks are not enough") << repeat('s', 30) << QList<int>{};
    QTest::newRow("playing starts the count again")
        << repeat('s', 30) + QStringLiteral("P") + repeat('s', 31) << QList<int>{62};
    QTest::newRow("playing never times out") << repeat('P', 100) << QList<int>{};
}

void TestAppStreamTick::timedOutAfterMoreThanThirtyTicksWithoutPlaying()
{
    QFETCH(QString, pattern);
    QFETCH(QList<int>, timeOuts);
    TickStream stream;
    QSignalSpy spy(&stream, &AppStream::signal_TimedOut);
    QCOMPARE(stream.run(pattern, spy), timeOuts);
    for (const QList<QVariant> &call : qAsConst(spy))
        QCOMPARE(call.first().value<AppStream *>(), &stream);
}

void TestAppStreamTick::scheduledStopCountsPlayingTicksOnly_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("firesAt");
    QTest::newRow("playing throughout") << 5 << QStringLiteral("PPPPPPPPPP") << 5;
    QTest::newRow("paused ticks do not count") << 5 << QStringLiteral("PPpppPPsP") << 9;
    QTest::newRow("not yet played long enough") << 5 << QStringLiteral("PPPPpppppp") << 0;
    QTest::newRow("one second") << 1 << QStringLiteral("pP") << 2;
}

void TestAppStreamTick::scheduledStopCountsPlayingTicksOnly()
{
    QFETCH(int, seconds);
    QFETCH(QString, pattern);
    QFETCH(int, firesAt);
    TickStream stream;
    stream.setScheduledStop(unsigned(seconds), true);
    QVERIFY(stream.isScheduled());
    QCOMPARE(stream.scheduledSecondsLeft(), seconds);
    QSignalSpy spy(&stream, &AppStream::signal_StopSchedule);
    const QList<int> fired = stream.run(pattern, spy);
    QCOMPARE(fired, firesAt ? QList<int>{firesAt} : QList<int>{});
    if (firesAt) {
        QCOMPARE(spy.first().first().value<AppStream *>(), &stream);
        // Fired once: the limit is off afterwards.
        QVERIFY(!stream.isScheduled());
        QVERIFY(stream.stopsAtLimit());
        stream.run(repeat('P', 2 * seconds), spy);
        QCOMPARE(spy.count(), 1);
    } else {
        QCOMPARE(stream.scheduledSecondsLeft(), seconds - int(pattern.count(QLatin1Char('P'))));
    }
}

void TestAppStreamTick::resetOrStopEndsTheScheduledStop()
{
    for (const bool byStop : {true, false}) {
        TickStream stream;
        stream.setScheduledStop(3, false);
        QVERIFY(!stream.stopsAtLimit());
        QSignalSpy spy(&stream, &AppStream::signal_StopSchedule);
        stream.run(QStringLiteral("PP"), spy);
        QCOMPARE(stream.scheduledSecondsLeft(), 1);
        if (byStop)
            stream.stop(false);
        else
            stream.Reset();
        stream.setOpen(true);
        QVERIFY(!stream.isScheduled());
        QCOMPARE(stream.scheduledSecondsLeft(), 0);
        // A reset stream stops at its next limit again.
        QCOMPARE(stream.stopsAtLimit(), !byStop);
        stream.run(repeat('P', 10), spy);
        QCOMPARE(spy.count(), 0);
    }
    // Cleared by the window: the same.
    TickStream stream;
    stream.setScheduledStop(2);
    stream.clearScheduledStop();
    QSignalSpy spy(&stream, &AppStream::signal_StopSchedule);
    stream.run(repeat('P', 5), spy);
    QCOMPARE(spy.count(), 0);
}

void TestAppStreamTick::stationTimeMovesOnEveryFiftyNineTicks_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstAfter");
    QTest::newRow("set at second 0") << 0 << 59;
    QTest::newRow("set at second 30") << 30 << 29;
    QTest::newRow("set at second 58") << 58 << 1;
}

void TestAppStreamTick::stationTimeMovesOnEveryFiftyNineTicks()
{
    QFETCH(int, count);
    QFETCH(int, firstAfter);
    TickStream stream;
    const QString text = QStringLiteral("Current Station Time (Germany)");
    stream.setStationTime(QTime(23, 59), text, count);
    QSignalSpy spy(&stream, &AppStream::signal_UpdateStationTime);
    stream.ticks(firstAfter - 1);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(stream.stationTime(), QTime(23, 59));
    stream.ticks(1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).value<AppStream *>(), &stream);
    QCOMPARE(spy.first().at(1).toTime(), QTime(0, 0));
    QCOMPARE(spy.first().at(2).toString(), text);
    QCOMPARE(stream.stationTime(), QTime(0, 0));
    QCOMPARE(stream.stationTimeText(), text);
    // Then every 59 ticks, one minute on.
    stream.ticks(58);
    QCOMPARE(spy.count(), 1);
    stream.ticks(1);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(stream.stationTime(), QTime(0, 1));
}

void TestAppStreamTick::nullStationTimeNeverMoves()
{
    TickStream stream;
    stream.setStationTime(QTime(), QStringLiteral("Time not found"), 0);
    QSignalSpy spy(&stream, &AppStream::signal_UpdateStationTime);
    stream.ticks(59 * 3 + 5);
    QCOMPARE(spy.count(), 0);
    QVERIFY(stream.stationTime().isNull());

    // A time read, then cleared: it stays cleared.
    stream.setStationTime(QTime(10, 0), QStringLiteral("x"), 0);
    stream.clearStationTime();
    stream.ticks(59 * 2);
    QCOMPARE(spy.count(), 0);
    QVERIFY(stream.stationTime().isNull());
    QVERIFY(stream.stationTimeText().isEmpty());
}

void TestAppStreamTick::encoderCheckedOnlyWhilePlaying()
{
    TickStream stream;
    QSignalSpy spy(&stream, &AppStream::signal_TimedOut);
    stream.run(QStringLiteral("PPspPs"), spy);
    QCOMPARE(stream.encoderChecks, 3);
}

void TestAppStreamTick::queuedTagsWrittenOnTheSixthTick()
{
    if (!m_audio)
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    m_settings->settings().SetSaveAudioTags(true);
    m_settings->settings().SetCleanUpSmallRecordingsSecs(0);
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/Alpha - First Song.mp3");
    QVERIFY(QFile::copy(AudioFixtures::sine(QStringLiteral("mp3"), 4.0), path));
    auto title = [&] {
        TagLib::FileRef file(QFile::encodeName(path).constData());
        return file.isNull() || !file.tag() ? QString() : QString::fromUtf8(file.tag()->title().toCString(true));
    };
    QVERIFY(title().isEmpty());

    TickStream stream;
    stream.ticks(3);
    // Queued: the count starts again, so the tags go in six ticks later.
    stream.queueTags(path, QStringLiteral("Alpha"), QStringLiteral("First Song"));
    QCOMPARE(stream.queuedTagCount(), 1);
    stream.ticks(5);
    QVERIFY(title().isEmpty());
    QCOMPARE(stream.queuedTagCount(), 1);
    stream.ticks(1);
    QCOMPARE(stream.queuedTagCount(), 0);
    QCOMPARE(title(), QStringLiteral("First Song"));
}

void TestAppStreamTick::shortRecordingsJudgedByTheirWholeLength_data()
{
    // The file that ends a recording and the rule "less than 20 seconds".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("kept");
    QTest::newRow("19.97 s is 20 s") << "wav" << 19.97 << true;
    QTest::newRow("19.4 s") << "wav" << 19.4 << false;
    QTest::newRow("4 s") << "mp3" << 4.0 << false;
    QTest::newRow("25 s") << "mp3" << 25.0 << true;
    // Nothing says these are short: their length cannot be read.
    QTest::newRow("no decoder reads it") << "unreadable" << 0.0 << true;
    QTest::newRow("empty") << "empty" << 0.0 << false;
    // A title that lasted a moment: bytes of a stream that hold no whole
    // frame, which no player opens; and a file of a single frame.
    QTest::newRow("part of an mp3 frame") << "mp3 part" << 0.0 << false;
    QTest::newRow("part of an aac frame") << "aac part" << 0.0 << false;
    QTest::newRow("no frame in an mp3 file") << "mp3 garbage" << 0.0 << false;
    QTest::newRow("one mp3 frame") << "mp3 frame" << 0.0 << false;
}

void TestAppStreamTick::shortRecordingsJudgedByTheirWholeLength()
{
    if (!m_audio)
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QFETCH(QString, kind);
    QFETCH(double, seconds);
    QFETCH(bool, kept);
    m_settings->settings().SetSaveAudioTags(false);
    m_settings->settings().SetCleanUpSmallRecordingsSecs(20);
    QTemporaryDir folder;
    const QString suffix = kind.startsWith(QLatin1String("mp3")) ? QStringLiteral("mp3")
        : kind.startsWith(QLatin1String("aac"))                  ? QStringLiteral("aac")
                                                                 : QStringLiteral("wav");
    const QString path = folder.filePath(QStringLiteral("Alpha - First Song.") + suffix);
    if (kind == "wav" || kind == "mp3") {
        QVERIFY(QFile::copy(AudioFixtures::sine(kind, seconds), path));
    } else if (kind == "mp3 part" || kind == "aac part" || kind == "mp3 frame") {
        // One frame of the codec alone, as ffmpeg writes it without tags;
        // its first half is what a split right after a frame began leaves.
        const QStringList codec = suffix == "mp3"
            ? QStringList{"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0"}
            : QStringList{"-c:a", "aac", "-b:a", "128k", "-f", "adts"};
        const QString one = AudioFixtures::make(
            QStringLiteral("one-frame.") + suffix,
            QStringList{"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=44100:d=1",
                        "-frames:a", "1"}
                + codec);
        QVERIFY(!one.isEmpty());
        const QByteArray frame = fileBytes(one);
        QVERIFY(frame.size() > 100);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kind == "mp3 frame" ? frame : frame.left(frame.size() / 2));
    } else if (kind == "mp3 garbage") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1113, '\x5a'));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Bytes of a stream without its headers, as no decoder opens them.
        if (kind == "unreadable")
            file.write(QByteArray(64000, '\x5a'));
    }
    TickStream stream;
    stream.queueTags(path, QStringLiteral("Alpha"), QStringLiteral("First Song"));
    stream.ticks(6);
    QCOMPARE(stream.queuedTagCount(), 0);
    QCOMPARE(QFile::exists(path), kept);
}

void TestAppStreamTick::titleChangeMarksTheWindowsRecordControls()
{
    TestSupport::FakeMainWindow window;
    TickStream stream;
    BASS::Song previous;
    previous.setArtist(QStringLiteral("Alpha"));
    previous.setTitle(QStringLiteral("First Song"));
    // Handled after everything queued before it on the GUI thread.
    auto settled = [] {
        bool done = false;
        QMetaObject::invokeMethod(qApp, [&done] { done = true; }, Qt::QueuedConnection);
        return QTest::qWaitFor([&done] { return done; }, 5000);
    };

    // From the audio library's thread: the window hears of it on its own
    // thread, later, never from the library's thread.
    std::thread library([&] { stream.newTrack(previous); });
    library.join();
    QCOMPARE(window.count("markRecordControls"), 0);
    QVERIFY(settled());
    QCOMPARE(window.count("markRecordControls"), 1);

    // A recording that stops with the title that ended marks nothing: the
    // window stops it.
    stream.setStopAfterTrack(true);
    QSignalSpy stop(&stream, &AppStream::signal_StopRecording);
    std::thread last([&] { stream.newTrack(previous); });
    last.join();
    QVERIFY(settled());
    QCOMPARE(stop.count(), 1);
    QCOMPARE(window.count("markRecordControls"), 1);
}

void TestAppStreamTick::registryTicksEveryOpenStream()
{
    // Two open streams that do not play and one without a channel.
    FakeStreamManager manager;
    for (int i = 0; i < 3; ++i)
        QVERIFY(manager.createStream(QStringLiteral("http://x/%1").arg(i)));
    manager.fake(0)->setOpen(true);
    manager.fake(2)->setOpen(true);
    QSignalSpy first(manager.fake(0), &AppStream::signal_TimedOut);
    QSignalSpy second(manager.fake(1), &AppStream::signal_TimedOut);
    QSignalSpy third(manager.fake(2), &AppStream::signal_TimedOut);
    for (int i = 0; i < 31; ++i)
        QCOMPARE(manager.tickAll(), 3);
    QCOMPARE(first.count(), 1);
    QCOMPARE(second.count(), 0);
    QCOMPARE(third.count(), 1);
}

void TestAppStreamTick::lastFMAddressNeverReachesTheEngine()
{
    AppStream stream;
    QSignalSpy lastFM(&stream, &AppStream::signal_LastFMConnect);
    const QString url = QStringLiteral("lastfm://globaltags/jazz");
    QVERIFY(stream.ConnectURL(url));
    QCOMPARE(lastFM.count(), 1);
    QCOMPARE(stream.lastFMStationUrl(), url);
    QVERIFY(stream.GetConnectURL().isEmpty());
    QVERIFY(!stream.GetStreamHandle());
    stream.stop(false);
    QVERIFY(stream.lastFMStationUrl().isEmpty());
}

void TestAppStreamTick::scheduleRecordEndsWithTheStop()
{
    TickStream stream;
    QVERIFY(!stream.isScheduled());
    Schedule schedule;
    schedule.setId(41);
    schedule.setDuration(1800);
    stream.setSchedule(schedule);
    QVERIFY(stream.isScheduled());
    QCOMPARE(stream.schedule().duration(), 1800);
    stream.stop(false);
    QVERIFY(!stream.isScheduled());
    QVERIFY(stream.schedule().isNew());
}

void TestAppStreamTick::reusedStreamStartsClean_data()
{
    QTest::addColumn<QString>("url");
    // What is left after the stream object was reset for its next use.
    QTest::addColumn<bool>("boostKept");
    QTest::addColumn<bool>("scheduleKept");
    QTest::newRow("radio station") << "http://127.0.0.1:1/live" << false << false;
    QTest::newRow("Last.fm station") << "lastfm://artist/Lanterns" << true << true;
}

void TestAppStreamTick::reusedStreamStartsClean()
{
    QFETCH(QString, url);
    QFETCH(bool, boostKept);
    QFETCH(bool, scheduleKept);
    TickStream stream;
    Preset preset;
    preset.setStationId(QStringLiteral("R1"));
    preset.setStationName(QStringLiteral("Reused"));
    PresetStream entry;
    entry.setUrl(url);
    preset.addStream(entry, true);
    preset.setDynamicBoost(true);
    stream.setPreset(preset);
    QVERIFY(stream.dynamicBoost());
    Schedule schedule;
    schedule.setId(7);
    stream.setSchedule(schedule);
    BASS::TrackInfo track;
    track.setName(QStringLiteral("Alpha - First Song"));
    stream.setTrackInfo(track);
    // The last station's now-playing poller runs (a Live365 station's).
    auto *poller = stream.findChild<Live365MetaData *>();
    QVERIFY(poller);
    poller->start(QStringLiteral("http://www.live365.com/play/station?stationid=jazz"));
    QCoreApplication::processEvents();
    QVERIFY(poller->timer()->isActive());

    stream.Reset();
    QCOMPARE(stream.dynamicBoost(), boostKept);
    QCOMPARE(stream.hasSchedule(), scheduleKept);
    QVERIFY(stream.trackInfo().isTrackIDEmpty());
    // Only a Last.fm station's next song goes on with what it had; any
    // other reuse leaves no poller of the last station running.
    QCOMPARE(poller->timer()->isActive(), scheduleKept);
}

bool TestAppStreamTick::playingOnItsTitles(AppStream &stream, const QString &path, const QTemporaryDir &folder)
{
    m_settings->settings().SetRecordingType(0);
    m_settings->settings().SetCleanUpSmallRecordingsSecs(0);
    return folder.isValid() && startPlaying(stream, path);
}

bool TestAppStreamTick::startPlaying(AppStream &stream, const QString &path)
{
    Preset preset;
    preset.setStationId(QStringLiteral("TICK1"));
    preset.setStationName(QStringLiteral("Test Station"));
    PresetStream entry;
    entry.setUrl(m_icy.url(path));
    preset.addStream(entry, true);
    stream.setPreset(preset);
    QSignalSpy finished(&stream, &AppStream::signal_ConnectFinished);
    stream.startConnectThread();
    if (!finished.wait(15000) && finished.isEmpty())
        return false;
    return QTest::qWaitFor([&] { return stream.IsPlaying(); }, 5000);
}

void TestAppStreamTick::realStream_scheduledStopAndStopByHand()
{
    if (!m_audio)
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    AppStream stream;
    QSignalSpy started(&stream, &AppStream::signal_Started);
    QVERIFY(startPlaying(stream, QStringLiteral("/live")));
    QCOMPARE(started.count(), 1);
    QSignalSpy stops(&stream, &AppStream::signal_StopSchedule);

    // Paused ticks do not count; playing ones do.
    stream.setScheduledStop(3, true);
    stream.onSecondTick();
    QVERIFY(stream.ChannelPause());
    QVERIFY(!stream.IsPlaying());
    for (int i = 0; i < 5; ++i)
        stream.onSecondTick();
    QCOMPARE(stream.scheduledSecondsLeft(), 2);
    QVERIFY(stream.Play(0));
    QVERIFY(QTest::qWaitFor([&] { return stream.IsPlaying(); }, 3000));
    stream.onSecondTick();
    QCOMPARE(stops.count(), 0);
    stream.onSecondTick();
    QCOMPARE(stops.count(), 1);

    // Stopped by hand before its second: nothing fires later.
    stream.setScheduledStop(3, true);
    stream.onSecondTick();
    stream.stop(false);
    QVERIFY(!stream.isOpen());
    for (int i = 0; i < 10; ++i)
        stream.onSecondTick();
    QCOMPARE(stops.count(), 1);
}

void TestAppStreamTick::realStream_stopAfterTheCurrentTitle()
{
    if (!m_audio)
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QTemporaryDir folder;
    AppStream stream;
    QVERIFY(playingOnItsTitles(stream, QStringLiteral("/live"), folder));
    QVERIFY(QTest::qWaitFor([&] { return stream.GetCurrentSong().artist() == QLatin1String("Alpha"); }, 5000));
    QVERIFY(stream.startRecordingIn(folder.path(), true, 0));
    stream.setStopAfterTrack(true);
    QVERIFY(stream.stopAfterTrack());
    // The signal comes on the engine's thread; it is counted on this one,
    // as the window takes it.
    QList<AppStream *> stops;
    connect(&stream, &AppStream::signal_StopRecording, this, [&stops](AppStream *s) { stops << s; },
            Qt::QueuedConnection);
    // The next title change asks for the end of the recording.
    QTRY_VERIFY_WITH_TIMEOUT(!stops.isEmpty(), 20000);
    QCOMPARE(stops.first(), &stream);
    // The stop comes from the engine with the new title; the window's own
    // copy of the song follows with the title's event.
    QCOMPARE(stream.GetEngineSong().artist(), QStringLiteral("Beta"));
    QTRY_COMPARE_WITH_TIMEOUT(stream.GetCurrentSong().artist(), QStringLiteral("Beta"), 5000);
    stream.stopRecordingFile();
    QVERIFY(!stream.isRecording());
    QVERIFY(!stream.stopAfterTrack());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
    QCOMPARE(stream.queuedTagCount(), 0);
    stream.stop(false);
}

void TestAppStreamTick::realStream_stopAfterTheTitleOfAFastStation()
{
    // The window asks for the stop after the title while the engine's
    // thread takes a new title with every byte: the first title change ends
    // the recording, whichever thread comes first.
    if (!m_audio)
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QTemporaryDir folder;
    AppStream stream;
    QVERIFY(playingOnItsTitles(stream, QStringLiteral("/fast"), folder));
    QVERIFY(QTest::qWaitFor([&] { return stream.GetEngineSong().artist().startsWith(QLatin1String("Fast Artist")); },
                            10000));
    int stops = 0;
    connect(&stream, &AppStream::signal_StopRecording, this, [&stops] { ++stops; }, Qt::QueuedConnection);
    QVERIFY(stream.startRecordingIn(folder.path(), true, 0));
    stream.setStopAfterTrack(true);
    QTRY_VERIFY_WITH_TIMEOUT(stops > 0, 10000);
    // Asked once, though titles go on coming until the stop: a call queued
    // now runs after any stop the engine queued before it.
    bool settled = false;
    QTimer::singleShot(0, this, [&settled] { settled = true; });
    QTRY_VERIFY_WITH_TIMEOUT(settled, 5000);
    QCOMPARE(stops, 1);
    stream.stopRecordingFile();
    QVERIFY(!stream.isRecording());
    QVERIFY(!stream.stopAfterTrack());
    // One file, or two when a title came between the start and the request
    // (that title's split comes first, the stop at the next split's time).
    const int files = QDir(folder.path()).entryList(QDir::Files).size();
    QVERIFY2(files == 1 || files == 2, qPrintable(QString::number(files)));
    stream.stop(false);
}

void TestAppStreamTick::realStream_connectResultAfterStopIsDropped()
{
    if (!m_audio)
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    AppStream stream;
    Preset preset;
    preset.setStationId(QStringLiteral("SLOW1"));
    PresetStream entry;
    entry.setUrl(m_icy.url(QStringLiteral("/slow")));
    preset.addStream(entry, true);
    stream.setPreset(preset);
    QSignalSpy finished(&stream, &AppStream::signal_ConnectFinished);
    stream.startConnectThread();
    QVERIFY(stream.isConnectThreadRunning());
    // Stopped while the server has not answered yet, then reset for another
    // station: the old attempt's end reaches nobody.
    stream.stop(false);
    stream.Reset();
    QVERIFY(QTest::qWaitFor([&] { return !stream.isConnectThreadRunning(); }, 10000));
    // Whatever the attempt posted before its thread ended has been handled
    // once a step queued now has run.
    bool settled = false;
    QTimer::singleShot(0, &stream, [&settled] { settled = true; });
    QTRY_VERIFY_WITH_TIMEOUT(settled, 5000);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!stream.isBusy());
    // Nor does it leave a channel playing on the reset stream.
    QVERIFY(!stream.isOpen());

    // A connection of its own is reported.
    QVERIFY(startPlaying(stream, QStringLiteral("/live")));
    QCOMPARE(finished.count(), 1);
    stream.stop(false);
}

QTEST_MAIN(TestAppStreamTick)
#include "tst_appstreamtick.moc"
