// Playback on the real-time no-sound device: positions move with the clock,
// pause and resume, slides, levels, FFT and DSP while playing, syncs that
// call back into the layer, and frees that leave no callback behind.
#include <QtTest>

#include <random>
#include <thread>

#include "audio/bass.h"
#include "audiofixtures.h"
#include "audiotesthelpers.h"
#include "requirements.h"

using namespace AudioTest;

namespace {

// Returns 0 when the file can't be opened, and callers check for that. The UTF-16 copy in name
// must stay alive until the create call returns.
HSTREAM openFile(const QString &path, DWORD flags = 0)
{
    std::u16string name = wide(path);
    return BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, flags | BASS_UNICODE);
}

// Converts through the channel's own sample format, so the tests can compare positions with
// wall-clock seconds.
double positionSeconds(HSTREAM h)
{
    return BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h, BASS_POS_BYTE));
}

// Checks that no callback of a stream arrives once its free has returned.
struct LifeProbe
{
    // The test sets this only after BASS_StreamFree has returned, so a callback that sees it true
    // came too late. The flag and counters are atomic because playback callbacks and the test
    // thread both touch them.
    std::atomic<bool> freed{false};
    std::atomic<int> lateCalls{0};
    std::atomic<int> dspCalls{0};
    std::atomic<int> syncCalls{0};
    // Not atomic, so set it before the DSP is attached.
    float gain = 1.0f;

    // Scales the samples in place. The cast to float holds only because initTestCase turns on
    // BASS_CONFIG_FLOATDSP. The length is in bytes: 4096 bytes are 1024 samples.
    static void dsp(HDSP, DWORD, void *buffer, DWORD length, void *user)
    {
        auto *self = static_cast<LifeProbe *>(user);
        if (self->freed)
            self->lateCalls.fetch_add(1);
        self->dspCalls.fetch_add(1);
        auto *s = static_cast<float *>(buffer);
        for (DWORD i = 0; i < length / sizeof(float); ++i)
            s[i] *= self->gain;
    }
    static void sync(HSYNC, DWORD channel, DWORD, void *user)
    {
        auto *self = static_cast<LifeProbe *>(user);
        if (self->freed)
            self->lateCalls.fetch_add(1);
        self->syncCalls.fetch_add(1);
        // A sync may call back into the layer.
        BASS_ChannelGetPosition(channel, BASS_POS_BYTE);
        BASS_ChannelIsActive(channel);
        // Keeps the callback running a little longer, so a free or stop is more likely to meet it
        // halfway.
        QThread::usleep(500);
    }
};

} // namespace

// Qt Test runs initTestCase first and then the slots in declaration order. They share one device
// and its global settings, so a changed setting has to be put back.
class TestAudioPlayback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void positionFollowsTheClock();
    void pauseAndResumeContinue();
    void volumeSlideReachesItsValue();
    void levelsAndFftWhilePlaying();
    void dspChangesAreHeard();
    void globalStreamVolume();
    void endSyncMayFreeItsStream();
    void freeDuringPlayLeavesNoCallback();
    void stopWaitsForRunningSync();
    void severalChannelsAtOnce();

private:
    QString m_sine;
};

void TestAudioPlayback::initTestCase()
{
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    BASS_SetConfig(BASS_CONFIG_FLOATDSP, 1);
    // The default device: the test environment names the no-sound device.
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    // The environment variable has to be set before this call, because -1 asks for the default
    // device. Device 0 below confirms that the no-sound device was chosen.
    QVERIFY(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    QCOMPARE(BASS_GetDevice(), DWORD(0));
    // Ten seconds is far longer than the sleeps in the tests, so a stream of this file doesn't end
    // while it is being measured.
    m_sine = AudioFixtures::sine("ogg", 10.0);
    QVERIFY(!m_sine.isEmpty());
}

void TestAudioPlayback::positionFollowsTheClock()
{
    HSTREAM h = openFile(m_sine);
    QVERIFY(h);
    QElapsedTimer t;
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    t.start();
    QThread::msleep(500);
    // The position is read before the clock. It may lag by 0.2 s but lead by only 0.05 s: at 0.50
    // s elapsed, 0.30 to 0.55 passes.
    double pos = positionSeconds(h);
    double elapsed = t.elapsed() / 1000.0;
    // Loose bounds: the machine may be busy with other test suites.
    QVERIFY2(pos > elapsed - 0.2 && pos < elapsed + 0.05, qPrintable(QStringLiteral("%1 vs %2").arg(pos).arg(elapsed)));
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_PLAYING));
    // Data waits decoded ahead of the play position.
    QVERIFY(BASS_ChannelGetData(h, nullptr, BASS_DATA_AVAILABLE) > 0);
    QVERIFY(BASS_StreamFree(h));
}

void TestAudioPlayback::pauseAndResumeContinue()
{
    HSTREAM h = openFile(m_sine);
    QVERIFY(h);
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QThread::msleep(300);
    QVERIFY(BASS_ChannelPause(h));
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_PAUSED));
    // A second pause must fail. The error code is read straight after it, before another call can
    // replace it.
    QCOMPARE(BASS_ChannelPause(h), FALSE);
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
    double paused = positionSeconds(h);
    QVERIFY(paused > 0.2);
    QThread::msleep(300);
    QCOMPARE(positionSeconds(h), paused);
    QElapsedTimer t;
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    t.start();
    QThread::msleep(200);
    // With a pause at 0.30 and 0.20 s elapsed, 0.35 to 0.55 passes. A restart from zero would read
    // about 0.20, and a position that ran on through the pause about 0.80.
    double resumed = positionSeconds(h);
    double elapsed = t.elapsed() / 1000.0;
    QVERIFY2(resumed > paused + 0.05 && resumed < paused + elapsed + 0.05,
             qPrintable(QStringLiteral("%1 -> %2").arg(paused).arg(resumed)));
    // Restart goes back to the beginning.
    QVERIFY(BASS_ChannelPlay(h, TRUE));
    QVERIFY(positionSeconds(h) < 0.1);
    QVERIFY(BASS_ChannelStop(h));
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
    QVERIFY(BASS_StreamFree(h));
}

void TestAudioPlayback::volumeSlideReachesItsValue()
{
    HSTREAM h = openFile(m_sine);
    QVERIFY(h);
    // Starting from zero makes the volume equal to the fraction of the slide that has passed.
    QVERIFY(BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 0.0f));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QElapsedTimer t;
    t.start();
    QVERIFY(BASS_ChannelSlideAttribute(h, BASS_ATTRIB_VOL, 1.0f, 600));
    QVERIFY(BASS_ChannelIsSliding(h, BASS_ATTRIB_VOL));
    QVERIFY(!BASS_ChannelIsSliding(h, BASS_ATTRIB_PAN));
    QThread::msleep(300);
    float mid = -1;
    QVERIFY(BASS_ChannelGetAttribute(h, BASS_ATTRIB_VOL, &mid));
    // The slide is linear: 300 of 600 ms gives 0.5. The cap covers a sleep that overruns the end
    // of the slide.
    double expected = std::min(1.0, t.elapsed() / 600.0);
    QVERIFY2(std::fabs(mid - expected) < 0.1, qPrintable(QStringLiteral("%1 vs %2").arg(mid).arg(expected)));
    // Attribute 0 asks whether anything at all is sliding.
    QVERIFY(waitFor([&] { return !BASS_ChannelIsSliding(h, 0); }, 2000));
    QVERIFY2(t.elapsed() >= 590 && t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
    float end = -1;
    QVERIFY(BASS_ChannelGetAttribute(h, BASS_ATTRIB_VOL, &end));
    QCOMPARE(end, 1.0f);
    // The level follows the slide down.
    QVERIFY(BASS_ChannelSlideAttribute(h, BASS_ATTRIB_VOL, 0.0f, 200));
    QVERIFY(waitFor([&] { return !BASS_ChannelIsSliding(h, BASS_ATTRIB_VOL); }, 1000));
    // The level is measured over a short stretch of sound, so the last audible samples need time
    // to pass before it can be exactly zero.
    QThread::msleep(60);
    QCOMPARE(BASS_ChannelGetLevel(h), DWORD(0));
    QCOMPARE(BASS_ChannelSetAttribute(h, 99, 1.0f), FALSE);
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
    QVERIFY(BASS_StreamFree(h));
}

void TestAudioPlayback::levelsAndFftWhilePlaying()
{
    HSTREAM h = openFile(m_sine);
    QVERIFY(h);
    QCOMPARE(BASS_ChannelGetLevel(h), DWORD(0)); // not playing yet
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QThread::msleep(200);
    DWORD level = BASS_ChannelGetLevel(h);
    // Amplitude 0.5 is 16384 of 32768.
    QVERIFY2(std::abs(leftLevel(level) - 16384) < 1200, qPrintable(QString::number(leftLevel(level))));
    QVERIFY2(std::abs(rightLevel(level) - 16384) < 1200, qPrintable(QString::number(rightLevel(level))));
    // A 2048-sample FFT yields 1024 magnitudes, which sets the array size.
    float mags[1024];
    DWORD n = BASS_ChannelGetData(h, mags, BASS_DATA_FFT2048);
    QVERIFY(n != 0xFFFFFFFFu);
    // One bin is 44100 / 2048, about 21.5 Hz wide, so 440 Hz falls between bins 20 (430.7 Hz) and
    // 21 (452.2 Hz). Either passes.
    int bin = peakBin(mags, 1024);
    QVERIFY2(std::fabs(binFrequency(bin, 2048, 44100) - 440.0) <= 44100.0 / 2048,
             qPrintable(QString::number(binFrequency(bin, 2048, 44100))));
    // Reading the FFT of a playing channel does not take its data.
    double before = positionSeconds(h);
    BASS_ChannelGetData(h, mags, BASS_DATA_FFT2048);
    QVERIFY(positionSeconds(h) - before < 0.05);
    QVERIFY(BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 0.5f));
    QThread::msleep(100);
    level = BASS_ChannelGetLevel(h);
    // The level includes the channel volume, so half volume turns 16384 into 8192.
    QVERIFY2(std::abs(leftLevel(level) - 8192) < 800, qPrintable(QString::number(leftLevel(level))));
    QVERIFY(BASS_StreamFree(h));
}

void TestAudioPlayback::dspChangesAreHeard()
{
    HSTREAM h = openFile(m_sine);
    QVERIFY(h);
    LifeProbe probe;
    // A gain of zero makes the callback's effect plain: the level must be exactly zero while it is
    // attached.
    probe.gain = 0.0f;
    HDSP dsp = BASS_ChannelSetDSP(h, &LifeProbe::dsp, &probe, 0);
    QVERIFY(dsp);
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QThread::msleep(150);
    // Shows that the callback really ran, so the silence below isn't just a stream that never
    // started.
    QVERIFY(probe.dspCalls.load() > 0);
    QCOMPARE(BASS_ChannelGetLevel(h), DWORD(0));
    QVERIFY(BASS_ChannelRemoveDSP(h, dsp));
    QThread::msleep(100);
    QVERIFY(leftLevel(BASS_ChannelGetLevel(h)) > 10000);
    QVERIFY(BASS_StreamFree(h));
}

void TestAudioPlayback::globalStreamVolume()
{
    HSTREAM h = openFile(m_sine);
    QVERIFY(h);
    // The scale runs to 10000, so 2500 is a quarter: 16384 becomes 4096.
    QVERIFY(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 2500));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QThread::msleep(150);
    int left = leftLevel(BASS_ChannelGetLevel(h));
    // Restored before the level is checked, because a failing QVERIFY2 returns at once and would
    // leave later tests at quarter volume.
    QVERIFY(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000));
    QVERIFY2(std::abs(left - 4096) < 500, qPrintable(QString::number(left)));
    QVERIFY(BASS_StreamFree(h));
}

void TestAudioPlayback::endSyncMayFreeItsStream()
{
    QString shortFile = AudioFixtures::sine("mp3", 0.3);
    HSTREAM h = openFile(shortFile);
    QVERIFY(h);
    struct Ctx
    {
        std::atomic<int> calls{0};
        std::atomic<BOOL> freed{FALSE};
    } ctx;
    // A lambda without captures converts to the plain function pointer the sync needs, so its
    // state travels through the user pointer.
    auto proc = [](HSYNC, DWORD channel, DWORD, void *user) {
        auto *c = static_cast<Ctx *>(user);
        c->calls.fetch_add(1);
        c->freed = BASS_StreamFree(channel);
    };
    QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_END, 0, proc, &ctx));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QVERIFY(waitFor([&] { return ctx.calls.load() == 1; }, 3000));
    // The count goes up before the free is called, so the result needs a wait of its own. It also
    // keeps ctx alive until the callback has stored it.
    QVERIFY(waitFor([&] { return ctx.freed.load() == TRUE; }, 1000));
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
    // A stream that merely ended would report stopped too. The handle error shows that it is gone.
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

void TestAudioPlayback::freeDuringPlayLeavesNoCallback()
{
    QString shortFile = AudioFixtures::sine("mp3", 0.5);
    // The fixed seed gives the same sequence of delays on every run.
    std::mt19937 rng(7);
    int totalDsp = 0;
    // Odd rounds use the short file and every third round stops before freeing, so both files are
    // freed with and without a stop.
    for (int round = 0; round < 24; ++round) {
        LifeProbe probe;
        HSTREAM h = openFile(round % 2 ? shortFile : m_sine);
        QVERIFY(h);
        QVERIFY(BASS_ChannelSetDSP(h, &LifeProbe::dsp, &probe, 0));
        QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_END, 0, &LifeProbe::sync, &probe));
        // Seven syncs from 0.05 to 0.35 s. With a delay of 0 to 59 ms below, the free can land
        // before the first one or close to it.
        for (int p = 1; p < 8; ++p)
            BASS_ChannelSetSync(h, BASS_SYNC_POS, BASS_ChannelSeconds2Bytes(h, 0.05 * p), &LifeProbe::sync, &probe);
        QVERIFY(BASS_ChannelPlay(h, FALSE));
        QThread::msleep(rng() % 60);
        if (round % 3 == 0)
            QVERIFY(BASS_ChannelStop(h));
        QVERIFY(BASS_StreamFree(h));
        probe.freed = true;
        // Gives a stray callback time to arrive while probe still exists to count it.
        QThread::msleep(15);
        QCOMPARE(probe.lateCalls.load(), 0);
        totalDsp += probe.dspCalls.load();
    }
    // Without this the test would also pass if no DSP callback ever ran.
    QVERIFY(totalDsp > 0);
}

void TestAudioPlayback::stopWaitsForRunningSync()
{
    // A position sync that takes a while: Stop returns only after it.
    HSTREAM h = openFile(m_sine);
    QVERIFY(h);
    struct Ctx
    {
        std::atomic<bool> inside{false};
        std::atomic<bool> done{false};
    } ctx;
    auto slow = [](HSYNC, DWORD, DWORD, void *user) {
        auto *c = static_cast<Ctx *>(user);
        c->inside = true;
        QThread::msleep(200);
        c->done = true;
    };
    QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_POS, BASS_ChannelSeconds2Bytes(h, 0.05), slow, &ctx));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    // Stop must be called while the callback is in its 200 ms sleep, so wait until it has entered.
    QVERIFY(waitFor([&] { return ctx.inside.load(); }, 2000));
    QVERIFY(BASS_ChannelStop(h));
    // Checked without waiting: done can be true here only if the callback finished before Stop
    // returned.
    QVERIFY(ctx.done.load());
    QVERIFY(BASS_StreamFree(h));
}

void TestAudioPlayback::severalChannelsAtOnce()
{
    // The counter may already hold underruns from earlier tests, so only a change counts.
    DWORD underruns = BASS_GetConfig(BASS_CONFIG_UNDERRUNS);
    std::vector<HSTREAM> streams;
    for (int i = 0; i < 8; ++i) {
        // Alternates two formats, so different decoders run side by side.
        HSTREAM h = openFile(i % 2 ? m_sine : AudioFixtures::sine("mp3", 10.0));
        QVERIFY(h);
        QVERIFY(BASS_ChannelPlay(h, FALSE));
        streams.push_back(h);
    }
    QThread::msleep(600);
    for (HSTREAM h : streams) {
        QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_PLAYING));
        QVERIFY(positionSeconds(h) > 0.4);
        QVERIFY(BASS_StreamFree(h));
    }
    QCOMPARE(BASS_GetConfig(BASS_CONFIG_UNDERRUNS), underruns);
}

// No GUI application is needed. The moc output is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestAudioPlayback)
#include "tst_audioplayback.moc"
