// Input recording on the no-input device: the requested format at the
// real-time rate, the test signal, input switches and volume, stopping
// from the callback and from outside, pausing, freeing, and a WMA file
// written from the recorded samples.
#include <QMutex>
#include <QtTest>

#include "audio/bass.h"
#include "audiotesthelpers.h"
#include "signaltesthelpers.h"

using namespace AudioTest;
using namespace SignalTest;

namespace {

// Collects what one recording delivers. The callback fills it away from the test's thread, so the
// bytes sit behind the mutex and the counters are atomic. It goes to BASS_RecordStart by pointer
// and must therefore outlive the recording.
struct Recorded
{
    QMutex lock;
    QByteArray bytes;
    std::atomic<int> calls{0};
    // A negative value lets the recording run on. Otherwise the call with this number returns
    // FALSE and ends it.
    std::atomic<int> stopAfter{-1};
    std::atomic<bool> stopped{false};
    // Callbacks that arrived after the test raised stopped, which it does only once the stop or
    // free has returned.
    std::atomic<int> late{0};
    // A plain handle read without the lock, so it has to be set before the recording starts.
    HWMENCODE wma = 0;
    static BOOL proc(HRECORD, const void *buffer, DWORD length, void *user)
    {
        auto *self = static_cast<Recorded *>(user);
        if (self->stopped)
            self->late.fetch_add(1);
        {
            QMutexLocker l(&self->lock);
            self->bytes.append(static_cast<const char *>(buffer), int(length));
        }
        if (self->wma)
            BASS_WMA_EncodeWrite(self->wma, buffer, length);
        // fetch_add returns the old count, so n is the number of this call. With stopAfter at 3,
        // calls 1 and 2 return TRUE and call 3 returns FALSE. The bytes of that last call are
        // already stored by then.
        const int n = self->calls.fetch_add(1) + 1;
        return self->stopAfter < 0 || n < self->stopAfter;
    }
    // Returns the bytes so far without emptying the queue. A later call therefore holds the
    // earlier bytes too, and a test that wants only the new ones remembers the old size.
    QByteArray take()
    {
        QMutexLocker l(&lock);
        return bytes;
    }
};

std::vector<float> asFloats(const QByteArray &b)
{
    const auto *f = reinterpret_cast<const float *>(b.constData());
    return std::vector<float>(f, f + b.size() / 4);
}

} // namespace

class TestAudioRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void listsTheNoInputDevice();
    void deliversTheFormatInRealTime_data();
    void deliversTheFormatInRealTime();
    void testSignalInputSwitchAndVolume();
    void callbackStopsTheRecording();
    void noCallbackAfterStopReturns();
    void startsPausedWhenAsked();
    void freeEndsEveryRecording();
    void recordsIntoAWmaFile();
};

// Picks the device through the environment, which has to happen before init() first opens the
// input.
void TestAudioRecord::initTestCase()
{
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
}

void TestAudioRecord::cleanupTestCase()
{
    BASS_RecordFree();
}

// Each test starts with the input open and silent. The variable is cleared because an earlier test
// may have left a sine in it. Tests that want a signal set it after this has run, just before they
// start recording.
void TestAudioRecord::init()
{
    qunsetenv("ONDAVIA_AUDIO_INPUT");
    QVERIFY(BASS_RecordInit(-1));
}

void TestAudioRecord::cleanup()
{
    BASS_RecordFree();
}

void TestAudioRecord::listsTheNoInputDevice()
{
    BASS_DEVICEINFO info{};
    QVERIFY(BASS_RecordGetDeviceInfo(0, &info));
    QCOMPARE(QByteArray(info.name), QByteArray("No input"));
    QVERIFY(info.flags & BASS_DEVICE_ENABLED);
    QVERIFY(info.flags & BASS_DEVICE_INIT);
    QCOMPARE(BASS_RecordGetDevice(), DWORD(0));
    // init() has already opened the device, so a second open must be refused. The error code is
    // read straight away, before another call can replace it.
    QVERIFY(!BASS_RecordInit(-1));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
    BASS_RECORDINFO ri{};
    QVERIFY(BASS_RecordGetInfo(&ri));
    QCOMPARE(ri.freq, DWORD(44100));
    QCOMPARE(ri.inputs, DWORD(1));
    QCOMPARE(QByteArray(BASS_RecordGetInputName(0)), QByteArray("No input"));
    QVERIFY(!BASS_RecordGetInputName(3));
    QVERIFY(!BASS_RecordGetDeviceInfo(1000, &info));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
}

void TestAudioRecord::deliversTheFormatInRealTime_data()
{
    QTest::addColumn<uint>("rate");
    QTest::addColumn<uint>("chans");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("sampleBytes");
    QTest::newRow("44100 stereo 16-bit") << 44100u << 2u << 0u << 2;
    QTest::newRow("22050 mono float") << 22050u << 1u << uint(BASS_SAMPLE_FLOAT) << 4;
    // The upper 16 bits of the flags hold the callback period in milliseconds, here 50. The lower
    // bits hold the sample format.
    QTest::newRow("48000 stereo 8-bit, 50 ms periods") << 48000u << 2u << uint(BASS_SAMPLE_8BITS | (50u << 16)) << 1;
}

// Compares the amount of audio with the wall clock. At 44100 Hz, stereo, 16-bit, one second is
// 44100 * 2 * 2 = 176400 bytes.
void TestAudioRecord::deliversTheFormatInRealTime()
{
    QFETCH(uint, rate);
    QFETCH(uint, chans);
    QFETCH(uint, flags);
    QFETCH(int, sampleBytes);
    Recorded rec;
    QElapsedTimer t;
    // Started before the recording and read after the stop, so the measured time covers the whole
    // recording and is an upper limit for the audio delivered.
    t.start();
    HRECORD h = BASS_RecordStart(rate, chans, flags, &Recorded::proc, &rec);
    QVERIFY(h);
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_PLAYING));
    BASS_CHANNELINFO info{};
    QVERIFY(BASS_ChannelGetInfo(h, &info));
    QCOMPARE(info.freq, DWORD(rate));
    QCOMPARE(info.chans, DWORD(chans));
    QCOMPARE(info.ctype, DWORD(BASS_CTYPE_RECORD));
    QThread::msleep(1000);
    QVERIFY(BASS_ChannelStop(h));
    const double seconds = t.elapsed() / 1000.0;
    const QByteArray bytes = rec.take();
    // Whole frames only: a callback never leaves half a stereo pair behind.
    QCOMPARE(bytes.size() % (int(chans) * sampleBytes), 0);
    const double delivered = double(bytes.size()) / (rate * chans * sampleBytes);
    // Real time: never ahead of the clock, and not far behind (one period).
    QVERIFY2(delivered <= seconds + 0.01 && delivered > seconds - 0.25,
             qPrintable(QStringLiteral("%1 s in %2 s").arg(delivered).arg(seconds)));
    // A period of 0 in the flags means the default of 100 ms. One second then gives about 10
    // calls, and about 20 calls at 50 ms, each with 3 to spare for scheduling.
    const int periodMs = (flags >> 16) ? int(flags >> 16) : 100;
    QVERIFY2(std::abs(rec.calls - int(seconds * 1000 / periodMs)) <= 3, qPrintable(QString::number(rec.calls)));
    // Silence by default (8-bit silence is 128).
    const char silence = sampleBytes == 1 ? char(128) : 0;
    // Silence is a run of equal bytes in all three formats, since 16-bit and float zeros are zero
    // bytes. Counting bytes is therefore enough.
    QVERIFY(bytes.count(silence) == bytes.size());
    // The stop also ended the handle: the query answers "stopped" and leaves a handle error.
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

void TestAudioRecord::testSignalInputSwitchAndVolume()
{
    qputenv("ONDAVIA_AUDIO_INPUT", "sine:500");
    Recorded rec;
    // Periods of 20 ms let a switch or volume change show up in the samples soon after the call.
    HRECORD h = BASS_RecordStart(44100, 2, BASS_SAMPLE_FLOAT | (20u << 16), &Recorded::proc, &rec);
    QVERIFY(h);
    QThread::msleep(400);
    const int level = leftLevel(BASS_ChannelGetLevel(h));
    // The sine has an amplitude of 0.5, and levels run up to 32768, so 16384 is expected.
    QVERIFY2(std::abs(level - 16384) < 600, qPrintable(QString::number(level)));
    auto loud = asFloats(rec.take());
    QVERIFY(loud.size() > 44100 / 4);
    QVERIFY(std::fabs(toneLevel(loud, 2, 44100, 500.0, 0.0, 0.25) - 0.5) < 0.02);

    QVERIFY(BASS_RecordSetInput(0, BASS_INPUT_OFF, -1.0f));
    float volume = 0;
    QCOMPARE(BASS_RecordGetInput(0, &volume) & BASS_INPUT_OFF, DWORD(BASS_INPUT_OFF));
    // Lets the periods recorded before the switch drain, so that what follows the mark is only
    // switched-off input.
    QThread::msleep(100);
    // The mark counts floats, not bytes or frames, because it is an offset into the vector made by
    // asFloats().
    size_t mark = rec.take().size() / 4;
    QThread::msleep(200);
    auto off = asFloats(rec.take());
    QVERIFY(peak(std::vector<float>(off.begin() + long(mark), off.end()), 2, 44100, 0, 10) == 0.0);

    QVERIFY(BASS_RecordSetInput(0, BASS_INPUT_ON, 0.5f));
    QCOMPARE(BASS_RecordGetInput(0, &volume) & BASS_INPUT_OFF, DWORD(0));
    QCOMPARE(volume, 0.5f);
    QThread::msleep(100);
    mark = rec.take().size() / 4;
    QThread::msleep(300);
    auto half = asFloats(rec.take());
    std::vector<float> tail(half.begin() + long(mark), half.end());
    // The sine's 0.5 times the volume of 0.5 gives a peak of 0.25.
    QVERIFY2(std::fabs(peak(tail, 2, 44100, 0, 10) - 0.25) < 0.01, qPrintable(QString::number(peak(tail, 2, 44100, 0, 10))));
    QVERIFY(!BASS_RecordSetInput(7, 0, 1.0f));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    BASS_ChannelStop(h);
}

void TestAudioRecord::callbackStopsTheRecording()
{
    Recorded rec;
    rec.stopAfter = 3;
    HRECORD h = BASS_RecordStart(44100, 2, 20u << 16, &Recorded::proc, &rec);
    QVERIFY(h);
    QVERIFY(waitFor([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 2000));
    // Five more periods go by, enough for a fourth call to show if the FALSE had not been obeyed.
    QThread::msleep(100);
    QCOMPARE(rec.calls.load(), 3);
    // A recording ended by its callback keeps its handle until it is stopped, so this call still
    // succeeds.
    QVERIFY(BASS_ChannelStop(h));
}

void TestAudioRecord::noCallbackAfterStopReturns()
{
    Recorded rec;
    HRECORD h = BASS_RecordStart(44100, 2, 5u << 16, &Recorded::proc, &rec);
    QVERIFY(h);
    QVERIFY(waitFor([&] { return rec.calls > 3; }, 2000));
    QVERIFY(BASS_ChannelStop(h));
    // Raised only after the stop has returned. A callback that was running during the stop is
    // fine, but one that begins afterwards counts as late. The wait below spans about 20 periods
    // of 5 ms.
    rec.stopped = true;
    QThread::msleep(100);
    QCOMPARE(rec.late.load(), 0);
    // The first stop used up the handle, unlike in callbackStopsTheRecording(), where the callback
    // ended the recording.
    QVERIFY(!BASS_ChannelStop(h));
}

void TestAudioRecord::startsPausedWhenAsked()
{
    Recorded rec;
    HRECORD h = BASS_RecordStart(44100, 2, BASS_RECORD_PAUSE | (20u << 16), &Recorded::proc, &rec);
    QVERIFY(h);
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_PAUSED));
    // Ten periods pass without a call while paused; BASS_ChannelPlay then sets the recording
    // going.
    QThread::msleep(200);
    QCOMPARE(rec.calls.load(), 0);
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QVERIFY(waitFor([&] { return rec.calls > 2; }, 2000));
    QVERIFY(BASS_ChannelPause(h));
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_PAUSED));
    BASS_ChannelStop(h);
}

void TestAudioRecord::freeEndsEveryRecording()
{
    Recorded a, b;
    HRECORD ha = BASS_RecordStart(44100, 2, 0, &Recorded::proc, &a);
    HRECORD hb = BASS_RecordStart(22050, 1, 0, &Recorded::proc, &b);
    QVERIFY(ha && hb);
    // One free has to end both recordings, although they differ in rate and channels, and wait out
    // their callbacks.
    QVERIFY(BASS_RecordFree());
    a.stopped = b.stopped = true;
    QCOMPARE(BASS_ChannelIsActive(ha), DWORD(BASS_ACTIVE_STOPPED));
    // Without an open device a start gives no handle and reports BASS_ERROR_INIT.
    QCOMPARE(BASS_RecordStart(44100, 2, 0, &Recorded::proc, &a), HRECORD(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    QVERIFY(!BASS_RecordFree());
    // Longer than the default period of 100 ms, so a recording still alive would call back within
    // it.
    QThread::msleep(150);
    QCOMPARE(a.late + b.late, 0);
    // Started again after a free: no error.
    QVERIFY(BASS_RecordInit(-1));
}

void TestAudioRecord::recordsIntoAWmaFile()
{
    // The player's input recording: RECORDPROC hands the samples to the
    // WMA writer.
    qputenv("ONDAVIA_AUDIO_INPUT", "sine:440");
    const QString path = AudioFixtures::directory() + "/recorded.wma";
    std::u16string file = wide(path);
    Recorded rec;
    // Opened before the recording starts, because the callback writes to it from its first call.
    // The format matches the recording's: 44100 Hz, stereo, float. With BASS_UNICODE the name is
    // UTF-16, hence the cast.
    rec.wma = BASS_WMA_EncodeOpenFile(44100, 2, BASS_UNICODE | BASS_WMA_ENCODE_STANDARD | BASS_SAMPLE_FLOAT, 128000,
                                      reinterpret_cast<const char *>(file.c_str()));
    QVERIFY(rec.wma);
    HRECORD h = BASS_RecordStart(44100, 2, BASS_SAMPLE_FLOAT, &Recorded::proc, &rec);
    QVERIFY(h);
    QThread::msleep(1500);
    // The stop must come before the close, since the callback writes to the encoder until the stop
    // returns.
    QVERIFY(BASS_ChannelStop(h));
    QVERIFY(BASS_WMA_EncodeClose(rec.wma));
    // A stereo float frame is 8 bytes. The decoded size below counts floats, so there a frame is
    // 2.
    const double recorded = rec.take().size() / (44100.0 * 8);
    std::u16string name = wide(path);
    HSTREAM s = BASS_WMA_StreamCreateFile(FALSE, name.c_str(), 0, 0,
                                          BASS_UNICODE | BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    QVERIFY(s);
    auto decoded = pullAll(s);
    BASS_StreamFree(s);
    const double seconds = decoded.size() / (44100.0 * 2);
    QVERIFY2(std::fabs(seconds - recorded) < 0.08, qPrintable(QStringLiteral("%1 of %2").arg(seconds).arg(recorded)));
    // WMA is lossy, so the tolerance is wider than for the raw signal.
    QVERIFY(std::fabs(toneLevel(decoded, 2, 44100, 440.0, 0.3, 1.2) - 0.5) < 0.05);
}

QTEST_GUILESS_MAIN(TestAudioRecord)
#include "tst_audiorecord.moc"
