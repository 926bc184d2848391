// The PulseAudio output against a real PulseAudio daemon that the test starts
// itself (a null sink as the default, under a private runtime folder): the
// sine played on the default device is recorded from the sink's monitor with
// parec and must peak at 440 Hz.
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>

#include "audio/bass.h"
#include "audio/output_pulse.h"
#include "audiofixtures.h"
#include "audiotesthelpers.h"
#include "pulseserver.h"
#include "requirements.h"

using namespace AudioTest;
using TestSupport::PulseServer;

namespace {

const char kSink[] = "ondavia_test";

// Power of one frequency in mono float samples (Goertzel).
double tonePower(const std::vector<float> &mono, double freq, int rate)
{
    double k = 2.0 * std::cos(2.0 * M_PI * freq / rate);
    double s1 = 0, s2 = 0;
    for (float x : mono) {
        double s = x + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / double(mono.size() * mono.size());
}

// Float samples of an input recording.
struct Captured
{
    QMutex lock;
    std::vector<float> samples;
    static BOOL proc(HRECORD, const void *buffer, DWORD length, void *user)
    {
        auto *self = static_cast<Captured *>(user);
        const auto *f = static_cast<const float *>(buffer);
        QMutexLocker l(&self->lock);
        self->samples.insert(self->samples.end(), f, f + length / sizeof(float));
        return TRUE;
    }
    int loudFrames()
    {
        QMutexLocker l(&lock);
        int n = 0;
        for (size_t i = 0; i + 1 < samples.size(); i += 2)
            n += std::fabs(samples[i]) > 0.05f;
        return n;
    }
};

// A mixer stand-in: silence until told to sound, then a constant level.
// Notes the size of every render and of the first one with sound.
class SwitchedSource : public ondaudio::MixSource
{
public:
    bool render(float *out, int frames) override
    {
        const bool loud = m_loud.load();
        std::fill(out, out + 2 * frames, loud ? 0.25f : 0.0f);
        // The output measures its queue after each write: here, what the
        // server held right after the first sound went in.
        if (m_firstLoudFrames.load() > 0 && m_latencyAfterFirstLoud.load() < 0)
            m_latencyAfterFirstLoud = m_output->latency();
        if (loud && m_firstLoudFrames.load() == 0)
            m_firstLoudFrames = frames;
        ++m_renders;
        m_lastFrames = frames;
        return true;
    }
    bool busy() const override { return m_loud.load(); }

    std::atomic<bool> m_loud{false};
    std::atomic<int> m_renders{0};
    std::atomic<int> m_lastFrames{0};
    std::atomic<int> m_firstLoudFrames{0};
    std::atomic<double> m_latencyAfterFirstLoud{-1.0};
    const ondaudio::OutputDriver *m_output = nullptr;
};

} // namespace

class TestAudioPulse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listsTheServersSinks();
    void playsOnTheDefaultSink();
    void recordsTheSinkMonitor();
    void startingSoundReplacesTheQueuedSilence();

private:
    PulseServer m_pulse;
};

void TestAudioPulse::initTestCase()
{
    if (!PulseServer::available() || QStandardPaths::findExecutable("parec").isEmpty())
        ONDAVIA_MISSING("pulseaudio, pactl and parec (packages pulseaudio, pulseaudio-utils) are not installed");
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    qunsetenv("ONDAVIA_AUDIO_DEVICE");
    if (!m_pulse.start({QString::fromLatin1(kSink)}))
        QSKIP(qPrintable(m_pulse.errorText()));
    // The sink appears once the daemon has run its script.
    bool listed = waitFor(
        [&] {
            BASS_DEVICEINFO info;
            // A listing starts at 0: the layer asks the server again then.
            return BASS_GetDeviceInfo(0, &info) && BASS_GetDeviceInfo(1, &info);
        },
        5000);
    if (!listed)
        QSKIP(qPrintable("PulseAudio answers no sink: " + QString::fromLocal8Bit(m_pulse.log().right(600))));
}

void TestAudioPulse::cleanupTestCase()
{
    BASS_Free();
    m_pulse.stop();
}

void TestAudioPulse::listsTheServersSinks()
{
    BASS_DEVICEINFO info{};
    QVERIFY(BASS_GetDeviceInfo(0, &info));
    QCOMPARE(QByteArray(info.name), QByteArray("No sound"));
    QVERIFY(!(info.flags & BASS_DEVICE_DEFAULT));
    bool found = false;
    for (DWORD i = 1; BASS_GetDeviceInfo(i, &info); ++i) {
        if (QByteArray(info.driver) == kSink) {
            found = true;
            QVERIFY(info.flags & BASS_DEVICE_DEFAULT);
            QVERIFY(info.flags & BASS_DEVICE_ENABLED);
            QVERIFY(QByteArray(info.name).size() > 0);
        }
    }
    QVERIFY(found);
}

void TestAudioPulse::playsOnTheDefaultSink()
{
    QString path = AudioFixtures::sine("mp3", 3.0, 440);
    QVERIFY(!path.isEmpty());
    QVERIFY(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    DWORD dev = BASS_GetDevice();
    BASS_DEVICEINFO info{};
    QVERIFY(BASS_GetDeviceInfo(dev, &info));
    QCOMPARE(QByteArray(info.driver), QByteArray(kSink));
    QVERIFY(info.flags & BASS_DEVICE_INIT);
    BASS_INFO binfo{};
    QVERIFY(BASS_GetInfo(&binfo));
    QCOMPARE(binfo.freq, DWORD(44100));

    // A fresh null sink takes a moment before it runs on its clock.
    QThread::msleep(500);
    QProcess rec;
    rec.start("parec", {"--device=" + QString(kSink) + ".monitor", "--format=float32le", "--rate=44100",
                        "--channels=2", "--raw", "--latency-msec=20"});
    QVERIFY(rec.waitForStarted(3000));

    std::u16string name = wide(path);
    HSTREAM h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, BASS_UNICODE);
    QVERIFY(h);
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QElapsedTimer t;
    t.start();
    QByteArray recorded;
    // Record until the monitor has carried most of a second of sound (a fresh null
    // sink may take a moment to start on a busy machine).
    auto loudFrames = [&] {
        const auto *f = reinterpret_cast<const float *>(recorded.constData());
        int n = 0;
        for (int i = 0; i < recorded.size() / 8; ++i)
            n += std::fabs(f[2 * i]) > 0.05f;
        return n;
    };
    while (t.elapsed() < 8000 && (t.elapsed() < 1000 || loudFrames() < 44100 * 3 / 4)) {
        rec.waitForReadyRead(100);
        recorded += rec.readAllStandardOutput();
    }
    // The server's clock drives the position: it moves, and never ahead of
    // the wall clock.
    double pos = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h, BASS_POS_BYTE));
    QVERIFY2(pos > 0.3 && pos < t.elapsed() / 1000.0 + 0.05, qPrintable(QString::number(pos)));
    QVERIFY(BASS_StreamFree(h));
    rec.terminate();
    rec.waitForFinished(2000);
    recorded += rec.readAllStandardOutput();

    const int frames = int(recorded.size() / 8);
    QVERIFY2(frames > 44100 / 2, qPrintable(QString::number(frames)));
    const auto *s = reinterpret_cast<const float *>(recorded.constData());
    // The last half second of the recording that holds sound.
    std::vector<float> mono;
    float peak = 0;
    for (int i = 0; i < frames; ++i) {
        float v = 0.5f * (s[2 * i] + s[2 * i + 1]);
        peak = std::max(peak, std::fabs(v));
        mono.push_back(v);
    }
    QVERIFY2(peak > 0.4f && peak < 0.6f, qPrintable(QString::number(peak)));
    size_t last = mono.size();
    while (last > 0 && std::fabs(mono[last - 1]) < 0.01f)
        --last;
    QVERIFY(last > 22050);
    std::vector<float> window(mono.begin() + long(last - 22050), mono.begin() + long(last));
    double at440 = tonePower(window, 440, 44100);
    for (double other : {220.0, 330.0, 550.0, 880.0, 1000.0, 3000.0})
        QVERIFY2(at440 > 100 * tonePower(window, other, 44100), qPrintable(QString::number(other)));
}

void TestAudioPulse::recordsTheSinkMonitor()
{
    // The capture devices are the server's sources; the null sink's monitor
    // receives what is played.
    const QByteArray monitor = QByteArray(kSink) + ".monitor";
    int index = -1;
    BASS_DEVICEINFO info{};
    QVERIFY(BASS_RecordGetDeviceInfo(0, &info));
    QCOMPARE(QByteArray(info.name), QByteArray("No input"));
    for (DWORD i = 1; BASS_RecordGetDeviceInfo(i, &info); ++i)
        if (QByteArray(info.driver) == monitor)
            index = int(i);
    QVERIFY(index > 0);
    QVERIFY(BASS_RecordInit(index));
    QCOMPARE(BASS_RecordGetDevice(), DWORD(index));
    BASS_Init(-1, 44100, 0, nullptr, nullptr);

    Captured cap;
    HRECORD rec = BASS_RecordStart(44100, 2, BASS_SAMPLE_FLOAT, &Captured::proc, &cap);
    QVERIFY2(rec, qPrintable(QString::number(BASS_ErrorGetCode())));
    QString path = AudioFixtures::sine("mp3", 3.0, 440);
    std::u16string name = wide(path);
    HSTREAM h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, BASS_UNICODE);
    QVERIFY(h);
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    waitFor([&] { return cap.loudFrames() > 44100 * 3 / 4; }, 8000);
    QVERIFY(BASS_ChannelStop(rec));
    BASS_StreamFree(h);
    QVERIFY(BASS_RecordFree());
    QVERIFY2(cap.loudFrames() > 44100 / 2, qPrintable(QString::number(cap.loudFrames())));
    std::vector<float> mono;
    float peak = 0;
    for (size_t i = 0; i + 1 < cap.samples.size(); i += 2) {
        peak = std::max(peak, std::fabs(cap.samples[i]));
        if (std::fabs(cap.samples[i]) > 0.0f || !mono.empty())
            mono.push_back(cap.samples[i]);
    }
    QVERIFY2(peak > 0.4f && peak < 0.6f, qPrintable(QString::number(peak)));
    std::vector<float> window(mono.begin(), mono.begin() + long(std::min<size_t>(mono.size(), 22050)));
    double at440 = tonePower(window, 440, 44100);
    for (double other : {220.0, 880.0, 1000.0})
        QVERIFY2(at440 > 100 * tonePower(window, other, 44100), qPrintable(QString::number(other)));
}

void TestAudioPulse::startingSoundReplacesTheQueuedSilence()
{
    // The device plays silence while no channel plays; a channel that starts
    // goes in place of that silence at once, the whole buffer in one write,
    // instead of after the silence the server still holds, and the server
    // holds no more than its buffer afterwards.
    SwitchedSource source;
    ondaudio::PulseOutput output;
    source.m_output = &output;
    QCOMPARE(output.open(kSink, 44100, &source), 0);
    // Settled: the server asks for a period at a time.
    QVERIFY(waitFor([&] { return source.m_renders.load() > 8; }, 5000));
    const int period = 44100 * output.periodMs() / 1000;
    QVERIFY2(source.m_lastFrames.load() < 44100 / 10, qPrintable(QString::number(source.m_lastFrames.load())));

    source.m_loud = true;
    output.soundStarts();
    QVERIFY(waitFor([&] { return source.m_firstLoudFrames.load() > 0; }, 5000));
    const int first = source.m_firstLoudFrames.load();
    QVERIFY2(first > 2 * period, qPrintable(QString::number(first)));
    // Written over the silence: the queue is the buffer, not silence plus it.
    QVERIFY(waitFor([&] { return source.m_latencyAfterFirstLoud.load() >= 0; }, 5000));
    const double queued = source.m_latencyAfterFirstLoud.load();
    output.close();
    QVERIFY2(queued < 0.1 + 2 * output.periodMs() / 1000.0, qPrintable(QString::number(queued)));
}

QTEST_GUILESS_MAIN(TestAudioPulse)
#include "tst_audiopulse.moc"
