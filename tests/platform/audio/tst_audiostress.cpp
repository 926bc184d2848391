// Several threads create, play, change and free streams at once while DSPs
// and syncs run; no callback may arrive after its stream's free returned.
// Meant to run under ThreadSanitizer or AddressSanitizer
// (-DONDAVIA_TSAN=ON or -DONDAVIA_SANITIZE=ON); ONDAVIA_STRESS_SECONDS sets
// the length (default 8).
#include <QtTest>

#include <random>
#include <thread>

#include "audio/bass.h"
#include "audiofixtures.h"
#include "audiotesthelpers.h"
#include "requirements.h"

using namespace AudioTest;

namespace {

// Watches the callbacks of one stream. The worker raises freed once BASS_StreamFree has returned,
// and a DSP or sync that arrives later counts itself as late.
struct Probe
{
    std::atomic<bool> freed{false};
    std::atomic<int> late{0};
    std::atomic<int> calls{0};

    void touch()
    {
        if (freed)
            late.fetch_add(1);
        calls.fetch_add(1);
    }
    static void dsp(HDSP, DWORD, void *buffer, DWORD length, void *user)
    {
        static_cast<Probe *>(user)->touch();
        auto *s = static_cast<float *>(buffer);
        // The buffer holds floats even for streams created without BASS_SAMPLE_FLOAT, because the
        // test turns on BASS_CONFIG_FLOATDSP first.
        for (DWORD i = 0; i < length / sizeof(float); ++i)
            s[i] *= 0.9f;
    }
    static void sync(HSYNC, DWORD channel, DWORD, void *user)
    {
        static_cast<Probe *>(user)->touch();
        // Calls back into the library for the same channel from inside its sync, so a lock held
        // across the callback would show up as a deadlock.
        BASS_ChannelGetLevel(channel);
        BASS_ChannelGetPosition(channel, BASS_POS_BYTE);
    }
};

// Totals over all workers, added up once per finished round and read after the threads are joined.
std::atomic<int> g_lateCalls{0};
std::atomic<int> g_rounds{0};
std::atomic<int> g_callbacks{0};

// Runs rounds until the time is up: create a stream, hang callbacks on it, do up to five random
// operations, free it, then look for late callbacks. The seed fixes each thread's random numbers
// but not how the threads interleave. Results of the operations are ignored, since a random step
// need not suit the stream.
void worker(const QStringList &files, int seed, double seconds)
{
    std::mt19937 rng{unsigned(seed)};
    QElapsedTimer t;
    t.start();
    std::vector<float> fft(1024);
    std::vector<char> pcm(8192);
    while (t.elapsed() < seconds * 1000) {
        const QString &file = files[int(rng() % unsigned(files.size()))];
        std::u16string name = wide(file);
        bool decode = rng() % 4 == 0;
        DWORD flags = BASS_UNICODE | (decode ? BASS_STREAM_DECODE : 0) | (rng() % 2 ? BASS_SAMPLE_FLOAT : 0);
        HSTREAM h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, flags);
        // A refused file is expected here. The worker draws again, and the failed try does not
        // count as a round.
        if (!h)
            continue;
        auto probe = std::make_unique<Probe>();
        BASS_ChannelSetDSP(h, &Probe::dsp, probe.get(), int(rng() % 3));
        BASS_ChannelSetSync(h, BASS_SYNC_END, 0, &Probe::sync, probe.get());
        // 20 ms and 30 ms lie inside even the shortest file of 0.2 s, so both positions can be
        // reached.
        BASS_ChannelSetSync(h, BASS_SYNC_POS, BASS_ChannelSeconds2Bytes(h, 0.02), &Probe::sync, probe.get());
        BASS_ChannelSetSync(h, BASS_SYNC_POS | BASS_SYNC_MIXTIME, BASS_ChannelSeconds2Bytes(h, 0.03), &Probe::sync,
                            probe.get());
        if (!decode)
            BASS_ChannelPlay(h, FALSE);
        int steps = int(rng() % 6);
        for (int i = 0; i < steps; ++i) {
            switch (rng() % 7) {
            case 0: BASS_ChannelPause(h); break;
            case 1: BASS_ChannelPlay(h, rng() % 2); break;
            // Draws 0 to 0.99 s, which is past the end of the shorter files, so seeks that cannot
            // succeed are tried too.
            case 2: BASS_ChannelSetPosition(h, BASS_ChannelSeconds2Bytes(h, (rng() % 100) / 100.0), BASS_POS_BYTE); break;
            case 3: BASS_ChannelSlideAttribute(h, BASS_ATTRIB_VOL, (rng() % 100) / 100.0f, 30); break;
            // An FFT of 2048 samples returns 1024 floats, the size of the buffer.
            case 4: BASS_ChannelGetData(h, fft.data(), BASS_DATA_FFT2048); break;
            case 5: BASS_ChannelGetData(h, pcm.data(), DWORD(pcm.size())); break;
            default: BASS_ChannelGetLevel(h); break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 8));
        }
        if (rng() % 3 == 0)
            BASS_ChannelStop(h);
        BASS_StreamFree(h);
        // Has to follow the free directly: raised earlier, it would count callbacks that are still
        // allowed.
        probe->freed = true;
        // Gives a stray callback time to arrive before the counters are read and the probe is
        // destroyed at the end of the round.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        g_lateCalls += probe->late.load();
        g_callbacks += probe->calls.load();
        ++g_rounds;
    }
}

} // namespace

class TestAudioStress : public QObject
{
    Q_OBJECT

private slots:
    void freeWhilePlayingFromManyThreads();
};

void TestAudioStress::freeWhilePlayingFromManyThreads()
{
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    // Must be set before the streams exist, as Probe::dsp treats its buffer as floats.
    BASS_SetConfig(BASS_CONFIG_FLOATDSP, 1);
    // Device 0 is the silent one, so the test needs no sound hardware.
    QVERIFY(BASS_Init(0, 44100, 0, nullptr, nullptr));
    QStringList files{AudioFixtures::sine("mp3", 0.3), AudioFixtures::sine("ogg", 1.0),
                      AudioFixtures::sine("wav", 0.2), AudioFixtures::sine("flac", 0.5)};
    for (const QString &f : files)
        QVERIFY(!f.isEmpty());
    // The native creator refuses the FLAC file: a failing create now and then.
    double seconds = qEnvironmentVariableIsSet("ONDAVIA_STRESS_SECONDS")
        ? qEnvironmentVariable("ONDAVIA_STRESS_SECONDS").toDouble()
        : 8.0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(worker, files, i + 1, seconds);
    // Meanwhile another thread pokes at handles that come and go.
    std::atomic<bool> stop{false};
    std::thread poker([&] {
        DWORD h = 0x10000;
        while (!stop) {
            // Each pass polls 64 handles and then moves on by 16, so neighbouring passes overlap
            // and a handle is usually tried four times. Most belong to no stream, and the calls
            // must cope with that as well as with a stream being freed meanwhile.
            for (DWORD i = 0; i < 64; ++i) {
                BASS_ChannelGetLevel(h + i);
                BASS_ChannelIsActive(h + i);
            }
            h += 16;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The workers are joined before stop is raised, so the poker keeps running for as long as
    // streams are made and freed.
    for (auto &t : threads)
        t.join();
    stop = true;
    poker.join();
    qInfo("%d rounds, %d callbacks", g_rounds.load(), g_callbacks.load());
    // Without enough rounds and at least one callback, a late count of zero would prove nothing.
    QVERIFY(g_rounds.load() > 20);
    QVERIFY(g_callbacks.load() > 0);
    QCOMPARE(g_lateCalls.load(), 0);
}

QTEST_GUILESS_MAIN(TestAudioStress)
#include "tst_audiostress.moc"
