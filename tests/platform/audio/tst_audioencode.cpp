// Encoders on channels: the encoder programs (lame, oggenc, flac) fed from
// a played stream and from decoding channels, the in-process AAC encoder,
// the WMA writer, and programs that end early, hang or are missing. Every
// file made is read back with the layer.
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <QtTest>

#include <atomic>
#include <thread>

#include "audio/bass.h"
#include "audio/encoder.h"
#include "audio/programencoder.h"
#include "audio/sampleconvert.h"
#include "audiotesthelpers.h"
#include "signaltesthelpers.h"
#include "requirements.h"

using namespace AudioTest;
using namespace SignalTest;

namespace {

constexpr int kRate = 44100;
// The usual set for programs that read bare samples: the float data is converted to 16 bits, no
// WAV header goes ahead of it, and the encoder is freed along with its channel.
constexpr DWORD kRawFlags = BASS_UNICODE | BASS_ENCODE_AUTOFREE | BASS_ENCODE_FP_16BIT | BASS_ENCODE_NOHEAD;

// Collects an encoder's output.
struct Output
{
    // Guards the bytes, which the callback may append from another thread while the test reads
    // them. The two atomics can be read without it.
    QMutex lock;
    QByteArray bytes;
    std::atomic<int> calls{0};
    std::atomic<DWORD> channel{0};
    static void proc(HENCODE, DWORD channel, const void *buffer, DWORD length, void *user)
    {
        // The user pointer is the Output given to start(), so that object must outlive the
        // encoder.
        auto *self = static_cast<Output *>(user);
        QMutexLocker l(&self->lock);
        self->bytes.append(static_cast<const char *>(buffer), int(length));
        self->channel = channel;
        self->calls.fetch_add(1);
    }
    QByteArray take()
    {
        // Hands out a copy and leaves the bytes in place, so it can be called while the encoder is
        // still writing.
        QMutexLocker l(&lock);
        return bytes;
    }
};

struct Decoded
{
    BASS_CHANNELINFO info{};
    std::vector<float> samples;
    // The samples are interleaved: 176400 of them in two channels at 44100 Hz are 2 seconds. A
    // file that did not open has zero channels and gives 0 instead of a division by zero.
    double seconds() const { return info.chans ? double(samples.size()) / info.chans / info.freq : 0.0; }
};

Decoded decode(const QString &path, const QString &kind)
{
    // A failed open returns this as it stands, with a rate of 0 and no samples, so the callers'
    // checks on rate or length fail.
    Decoded d;
    std::u16string name = wide(path);
    const DWORD flags = BASS_UNICODE | BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT;
    HSTREAM h = 0;
    // FLAC, AAC and WMA each have an open call of their own; other kinds, here mp3 and ogg, go
    // through the general one.
    if (kind == "flac")
        h = BASS_FLAC_StreamCreateFile(FALSE, name.c_str(), 0, 0, flags);
    else if (kind == "aac")
        h = BASS_AAC_StreamCreateFile(FALSE, name.c_str(), 0, 0, flags);
    else if (kind == "wma")
        h = BASS_WMA_StreamCreateFile(FALSE, name.c_str(), 0, 0, flags);
    else
        h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, flags);
    if (!h)
        return d;
    BASS_ChannelGetInfo(h, &d.info);
    d.samples = pullAll(h);
    BASS_StreamFree(h);
    return d;
}

QString save(const QString &name, const QByteArray &bytes)
{
    return AudioFixtures::writeFile(name, bytes);
}

std::u16string command(const QString &line)
{
    return wide(line);
}

HENCODE start(DWORD channel, const QString &line, DWORD flags, Output *out)
{
    // The text is held in a local variable so that the pointer stays valid through the call. The
    // parameter is a char pointer, and BASS_UNICODE tells the layer that 16-bit characters lie
    // behind it.
    std::u16string cmd = command(line);
    return BASS_Encode_Start(channel, reinterpret_cast<const char *>(cmd.c_str()), flags | BASS_UNICODE,
                             out ? &Output::proc : nullptr, out);
}

bool havePrograms()
{
    // All three programs have to be found, as findExecutable() answers an empty string for one
    // that is not there.
    return !QStandardPaths::findExecutable("lame").isEmpty() && !QStandardPaths::findExecutable("oggenc").isEmpty()
        && !QStandardPaths::findExecutable("flac").isEmpty();
}

// Feeds a DSP's float samples to a WMA writer, as the player does.
struct WmaFeed
{
    // This must be set before the DSP is attached. While it is 0 the blocks are passed over and
    // not counted as failures.
    HWMENCODE writer = 0;
    // Counted on the thread that runs the DSP and read by the test, hence atomic. A failed check
    // there could not end the test properly.
    std::atomic<int> failures{0};
    static void dsp(HDSP, DWORD, void *buffer, DWORD length, void *user)
    {
        auto *self = static_cast<WmaFeed *>(user);
        if (self->writer && !BASS_WMA_EncodeWrite(self->writer, buffer, length))
            self->failures.fetch_add(1);
    }
};

// Short encoder limits for one test, put back however the test ends.
struct ShortLimits
{
    explicit ShortLimits(int queueSeconds = 8)
    {
        // The limits are static and hold for all encoders, so a test makes this object before it
        // starts one. The queue length in particular has to be in place by then.
        ondaudio::ProgramEncoder::setFinishTimeoutMs(500);
        ondaudio::Encoder::setStallTimeoutMs(500);
        ondaudio::Encoder::setQueueSeconds(queueSeconds);
    }
    ~ShortLimits()
    {
        // Fixed values are put back, not the ones found at the start, so two of these objects must
        // not be nested. As a destructor this also runs when a failed QVERIFY returns from the
        // test early.
        ondaudio::ProgramEncoder::setFinishTimeoutMs(20000);
        ondaudio::Encoder::setStallTimeoutMs(10000);
        ondaudio::Encoder::setQueueSeconds(8);
    }
};

bool haveSleep()
{
    return !QStandardPaths::findExecutable("sleep").isEmpty();
}

} // namespace

// The tests share the device and the one sine file made in initTestCase(); encoders and channels
// are made anew in each test. Slots ending in _data supply the rows for the test of the same name.
class TestAudioEncode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void encodesAPlayedStream_data();
    void encodesAPlayedStream();
    void convertsThroughADecodingChannel_data();
    void convertsThroughADecodingChannel();
    void rawDataReachesTheProgramExactly_data();
    void rawDataReachesTheProgramExactly();
    void programWritingItsOwnFileGetsEverySample_data();
    void programWritingItsOwnFileGetsEverySample();
    void sixteenBitSamplesRoundAndClip();
    void missingProgramFailsClearly();
    void programEndingEarlyMakesTheEncoderInactive();
    void hangingProgramDoesNotBlock();
    void fallingBehindDropsButNeverStalls();
    void stopMidStreamKeepsWhatWasEncoded();
    void encoderIsFreedWithItsChannel();
    void encoderStoppedWhileItsChannelIsFreed();
    void wmaRatesAreOffered();
    void wmaWriterMakesAFile_data();
    void wmaWriterMakesAFile();
    void wmaWriterStopsOnAFullDisk();

private:
    QString m_sine;      // 2 s, 440 Hz, 0.5, float WAV
};

void TestAudioEncode::initTestCase()
{
    BASS_SetConfig(BASS_CONFIG_FLOATDSP, 1);
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    QVERIFY(BASS_Init(-1, kRate, 0, nullptr, nullptr) || BASS_ErrorGetCode() == BASS_ERROR_ALREADY);
    // Written once and then just read, so the order of the tests does not matter to it.
    m_sine = writeSignal("encode-sine.wav", {{2.0, 440.0, 0.5}});
    QVERIFY(!m_sine.isEmpty());
}

void TestAudioEncode::cleanupTestCase()
{
    BASS_Free();
}

void TestAudioEncode::encodesAPlayedStream_data()
{
    QTest::addColumn<QString>("commandLine");
    // The flags are cast to uint in the rows because QFETCH needs the very type the column was
    // declared with.
    QTest::addColumn<uint>("flags");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<uint>("streamFlags");
    const uint fl = BASS_SAMPLE_FLOAT;
    // The player's command lines (its program names; the layer runs what
    // this system ships).
    QTest::newRow("mp3 lame") << "/opt/ondavia/lame.exe -V 4 -t -r -s 44.1  -" << uint(kRawFlags) << "mp3" << fl;
    // Stream flags of 0 make a 16-bit stream, while the encoder is still asked for 16-bit samples.
    QTest::newRow("mp3 16-bit stream") << "lame --cbr -b128 -r -s 44.1  -" << uint(kRawFlags) << "mp3" << 0u;
    // 32-bit samples are asked for here to match -B32, and NOHEAD is left out.
    QTest::newRow("ogg oggenc2") << "oggenc2.exe -B32 -C2 -R44100 -q5 - -r"
                                 << uint(BASS_UNICODE | BASS_ENCODE_AUTOFREE | BASS_ENCODE_FP_32BIT) << "ogg" << fl;
    QTest::newRow("ogg raw 16-bit") << "oggenc -B16 -C2 -R44100 -q3 - -r" << uint(kRawFlags) << "ogg" << fl;
    QTest::newRow("flac") << "flac.exe -c --force-raw-format --endian=little --sample-rate=44100 --channels=2 "
                             "--bps=16 --sign=signed -"
                          << uint(kRawFlags) << "flac" << fl;
    QTest::newRow("aac faac") << "faac.exe -b64 -P -X -R44100 -C2 - -" << uint(kRawFlags) << "aac" << fl;
    QTest::newRow("aac enc_aacplus") << "enc_aacplus.exe  - - --cbr 96000 --silent --rawpcm 44100 2 16"
                                     << uint(BASS_UNICODE | BASS_ENCODE_AUTOFREE | BASS_ENCODE_FP_16BIT) << "aac"
                                     << fl;
}

void TestAudioEncode::encodesAPlayedStream()
{
    QFETCH(QString, commandLine);
    QFETCH(uint, flags);
    QFETCH(QString, kind);
    QFETCH(uint, streamFlags);
    if (!havePrograms())
        ONDAVIA_MISSING("lame, oggenc and flac (packages lame, vorbis-tools, flac) are needed");
    std::u16string name = wide(m_sine);
    HSTREAM h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, BASS_UNICODE | streamFlags);
    QVERIFY(h);
    Output out;
    // The encoder is started before playback, so it gets the stream from its first sample.
    HENCODE enc = start(h, commandLine, flags, &out);
    QVERIFY2(enc, qPrintable(QString::number(BASS_ErrorGetCode())));
    QCOMPARE(BASS_Encode_IsActive(enc), DWORD(BASS_ACTIVE_PLAYING));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    // The two seconds play in real time, which is why the wait allows eight. A stream that has
    // stopped still exists, so AUTOFREE has not yet taken the encoder away.
    QVERIFY(waitFor([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 8000));
    QVERIFY(BASS_Encode_Stop(enc));
    // Stop waited for the last output; nothing comes after it.
    const int calls = out.calls;
    QByteArray bytes = out.take();
    QVERIFY(bytes.size() > 1000);
    QCOMPARE(out.channel.load(), h);
    QThread::msleep(50);
    QCOMPARE(out.calls.load(), calls);
    BASS_StreamFree(h);

    // The row's name becomes part of the file name with its spaces replaced: "mp3 lame" gives
    // played-mp3-lame.mp3.
    QString file = save(QStringLiteral("played-%1.%2").arg(QTest::currentDataTag()).arg(kind).replace(' ', '-'), bytes);
    Decoded d = decode(file, kind);
    QCOMPARE(d.info.freq, DWORD(kRate));
    QCOMPARE(d.info.chans, DWORD(2));
    // Encoders add a little delay and padding; nothing is lost.
    QVERIFY2(d.seconds() > 2.0 - 0.05 && d.seconds() < 2.0 + 0.08, qPrintable(QString::number(d.seconds())));
    // The level is taken from the middle second, away from the delay and padding at the ends. One
    // decibel allows about 12 per cent of change.
    const double level = toneLevel(d.samples, 2, kRate, 440.0, 0.5, 1.5);
    QVERIFY2(std::fabs(dB(level / 0.5)) < 1.0, qPrintable(QString::number(level)));
}

void TestAudioEncode::convertsThroughADecodingChannel_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<QString>("kind");
    QTest::newRow("mp3") << "lame -V 2 -r -s 44.1  -" << uint(kRawFlags) << "mp3";
    QTest::newRow("ogg") << "oggenc2 -B32 -C2 -R44100 -q5 - -r"
                         << uint(BASS_UNICODE | BASS_ENCODE_AUTOFREE | BASS_ENCODE_FP_32BIT) << "ogg";
    QTest::newRow("aac") << "faac -b64 -P -X -R44100 -C2 - -" << uint(kRawFlags) << "aac";
}

void TestAudioEncode::convertsThroughADecodingChannel()
{
    QFETCH(QString, commandLine);
    QFETCH(uint, flags);
    QFETCH(QString, kind);
    if (!havePrograms())
        ONDAVIA_MISSING("lame, oggenc and flac are needed");
    // A longer file, pulled as the conversion dialog does: FFT requests of
    // a 4096-byte buffer, each answering the sample bytes consumed.
    QString source = writeSignal("convert-source.wav", {{6.0, 1000.0, 0.4}});
    HSTREAM h = openDecoding(source);
    QVERIFY(h);
    Output out;
    HENCODE enc = start(h, commandLine, flags, &out);
    QVERIFY(enc);
    // Length and position are both in bytes of decoded samples, the unit in which the requests
    // below answer.
    const QWORD end = BASS_ChannelGetLength(h, BASS_POS_BYTE);
    QWORD pos = BASS_ChannelSeconds2Bytes(h, 0.0);
    QVERIFY(pos < end);
    QVERIFY(BASS_ChannelSetPosition(h, pos, BASS_POS_BYTE));
    // A 2048-point FFT answers 1024 floats, which are the 4096 bytes of the dialog's buffer.
    float fft[1024];
    while (pos < end) {
        DWORD got = BASS_ChannelGetData(h, fft, BASS_DATA_FFT2048);
        // 0xFFFFFFFF is the error answer. It has to be caught before it is added to the position,
        // and an answer of 0 would keep the loop going for ever.
        if (got == 0xFFFFFFFFu || got < 1)
            break;
        pos += got;
    }
    // The requests have to add up to the exact length, the last and shorter one included, or the
    // encoder would have missed the end.
    QCOMPARE(pos, end);
    QVERIFY(BASS_Encode_Stop(enc));
    QCOMPARE(BASS_Encode_IsActive(enc), DWORD(0));
    BASS_StreamFree(h);
    QString file = save(QStringLiteral("converted.%1").arg(kind), out.take());
    Decoded d = decode(file, kind);
    QCOMPARE(d.info.freq, DWORD(kRate));
    QVERIFY2(std::fabs(d.seconds() - 6.0) < 0.08, qPrintable(QString::number(d.seconds())));
    const double level = toneLevel(d.samples, 2, kRate, 1000.0, 1.0, 5.0);
    QVERIFY2(std::fabs(dB(level / 0.4)) < 1.0, qPrintable(QString::number(level)));
}

void TestAudioEncode::rawDataReachesTheProgramExactly_data()
{
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("headerBytes");
    QTest::addColumn<int>("sampleBytes");
    QTest::newRow("16-bit, no header") << uint(kRawFlags) << 0 << 2;
    QTest::newRow("16-bit after a header") << uint(BASS_ENCODE_FP_16BIT) << 44 << 2;
    // With no conversion flag the floats are passed on as they are; the header then names format
    // 3.
    QTest::newRow("float after a header") << 0u << 44 << 4;
    QTest::newRow("32-bit, no header") << uint(BASS_ENCODE_FP_32BIT | BASS_ENCODE_NOHEAD) << 0 << 4;
}

void TestAudioEncode::rawDataReachesTheProgramExactly()
{
    QFETCH(uint, flags);
    QFETCH(int, headerBytes);
    QFETCH(int, sampleBytes);
    if (QStandardPaths::findExecutable("cat").isEmpty())
        ONDAVIA_MISSING("cat is needed");
    // "cat" as the encoder: its output is exactly what it was fed.
    HSTREAM h = openDecoding(m_sine);
    Output out;
    HENCODE enc = start(h, "cat", flags, &out);
    QVERIFY(enc);
    // The pull is what feeds the encoder, and the samples it returns are the reference for the
    // bytes that come out of "cat".
    auto samples = pullAll(h);
    // The count covers the samples and not the header: 176400 samples of 2 bytes are 352800 in the
    // rows with a header too.
    QCOMPARE(BASS_Encode_GetCount(enc, BASS_ENCODE_COUNT_IN), QWORD(samples.size() * size_t(sampleBytes)));
    QCOMPARE(BASS_Encode_GetCount(enc, BASS_ENCODE_COUNT_DROPPED), QWORD(0));
    // Stop comes before the output is taken, because it waits until the program has delivered the
    // last of it.
    QVERIFY(BASS_Encode_Stop(enc));
    BASS_StreamFree(h);
    QByteArray bytes = out.take();
    QCOMPARE(bytes.size(), headerBytes + int(samples.size()) * sampleBytes);
    if (headerBytes) {
        QVERIFY(bytes.startsWith("RIFF"));
        QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
        // The format fields begin at byte 20 of the header. As 16-bit words, 0 is the format (1
        // for integers, 3 for float), 1 the number of channels, and 7, at byte 34, the bits per
        // sample.
        const auto *fmt = reinterpret_cast<const quint16 *>(bytes.constData() + 20);
        QCOMPARE(int(fmt[0]), sampleBytes == 4 ? 3 : 1);
        QCOMPARE(int(fmt[1]), 2);
        QCOMPARE(int(fmt[7]), sampleBytes * 8);
    }
    const char *data = bytes.constData() + headerBytes;
    // A sample of the data is enough here. The step is odd, so the checks fall on the left and the
    // right channel in turn.
    for (size_t i = 0; i < samples.size(); i += 997) {
        double v;
        if (sampleBytes == 2)
            v = reinterpret_cast<const qint16 *>(data)[i] / 32768.0;
        else if (headerBytes)
            v = reinterpret_cast<const float *>(data)[i];
        else
            v = reinterpret_cast<const qint32 *>(data)[i] / 2147483648.0;
        // The limit is slightly more than one 16-bit step, 1/32768, and so leaves room for the
        // rounding of the narrowest format.
        QVERIFY(std::fabs(v - samples[i]) < 1.0 / 32000);
    }
}

void TestAudioEncode::programWritingItsOwnFileGetsEverySample_data()
{
    QTest::addColumn<int>("queueSeconds");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<int>("headerBytes");
    QTest::addColumn<int>("sampleBytes");
    QTest::newRow("the usual queue") << 8 << uint(kRawFlags) << 0 << 2;
    QTest::newRow("a one-second queue") << 1 << uint(kRawFlags) << 0 << 2;
    // A 44-byte header before 3-byte samples: the end of the queue's buffer
    // falls inside a sample on many turns.
    QTest::newRow("24-bit after a header, a one-second queue")
        << 1 << uint(BASS_ENCODE_AUTOFREE | BASS_ENCODE_FP_24BIT) << 44 << 3;
}

// No callback takes the output: the program ("tee", writing the file it is
// given) is handed the queue's bytes without a copy. Over 20 s of tones that
// change every second the queue is reused many times; every sample of the
// file is the one sent at its place, none from an earlier turn of the queue.
void TestAudioEncode::programWritingItsOwnFileGetsEverySample()
{
    QFETCH(int, queueSeconds);
    QFETCH(uint, flags);
    QFETCH(int, headerBytes);
    QFETCH(int, sampleBytes);
    if (QStandardPaths::findExecutable("tee").isEmpty())
        ONDAVIA_MISSING("tee is needed");
    ShortLimits limits(queueSeconds);
    std::vector<Tone> parts;
    // The parts run from 300 Hz at 0.05 to 2143 Hz at 0.81. As no two seconds are alike, bytes
    // left over from an earlier turn show up as wrong samples.
    for (int i = 0; i < 20; ++i)
        parts.push_back({1.0, 300.0 + 97.0 * i, 0.05 + 0.04 * i});
    const QString source = writeSignal("encode-own-file.wav", parts);
    const QString target = QFileInfo(source).dir().filePath(QStringLiteral("encode-own-file.raw"));
    // A file from an earlier run could otherwise pass for the output of this one.
    QFile::remove(target);
    HSTREAM h = openDecoding(source);
    QVERIFY(h);
    HENCODE enc = start(h, "tee " + target, flags, nullptr);
    QVERIFY(enc);
    const std::vector<float> samples = pullAll(h);
    QCOMPARE(samples.size(), size_t(20 * kRate * 2));
    // The pull can outrun the program by far, and with the one-second queue it has to wait for
    // room. On a decoding channel nothing may be dropped instead.
    QCOMPARE(BASS_Encode_GetCount(enc, BASS_ENCODE_COUNT_DROPPED), QWORD(0));
    // The file is complete only after Stop, when "tee" has read the end of its input.
    QVERIFY(BASS_Encode_Stop(enc));
    BASS_StreamFree(h);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), headerBytes + int(samples.size()) * sampleBytes);
    // Unsigned bytes keep the shifts below from spreading a sign bit into the higher bytes.
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData()) + headerBytes;
    for (size_t i = 0; i < samples.size(); ++i) {
        const uchar *at = data + i * size_t(sampleBytes);
        // The bytes are little-endian. A 24-bit sample is put in the top three bytes of 32 so that
        // its sign lands in the sign bit: 00 00 40 becomes 0x40000000, which divided by 2^31 is
        // 0.5.
        const double written = sampleBytes == 2
            ? qint16(at[0] | at[1] << 8) / 32768.0
            : qint32(uint(at[0]) << 8 | uint(at[1]) << 16 | uint(at[2]) << 24) / 2147483648.0;
        if (std::fabs(written - samples[i]) >= 1.0 / 32000)
            QFAIL(qPrintable(QString("sample %1: %2 for %3").arg(i).arg(written).arg(samples[i])));
    }
}

void TestAudioEncode::sixteenBitSamplesRoundAndClip()
{
    // Each float becomes sample x 32768 rounded to the nearest (halves to
    // even) and limited to 16 bits.
    const std::vector<std::pair<float, int>> cases = {
        {0.0f, 0},           {0.5f / 32768, 0},  {1.5f / 32768, 2},    {-0.5f / 32768, 0}, {-1.5f / 32768, -2},
        {0.25f, 8192},       {-0.25f, -8192},    {1.0f, 32767},        {-1.0f, -32768},    {32767.4f / 32768, 32767},
        {1.5f, 32767},       {-7.0f, -32768},    {1e6f, 32767},        {-1e6f, -32768},    {3e9f, 32767},
        {100.3f / 32768, 100}, {-100.7f / 32768, -101}, {2.5f / 32768, 2}, {-2.5f / 32768, -2}};
    // Of the cases, 1.5 and 2.5 steps both give 2, as halves go to the even number. 1.0 would be
    // 32768 and is limited to 32767, and 3e9 x 32768 is far beyond a 32-bit integer, so the limit
    // must hold there too.
    std::vector<float> in;
    for (const auto &c : cases)
        in.push_back(c.first);
    // Every length: blocks of sixteen, of eight and the rest all convert.
    for (size_t n = 1; n <= in.size(); ++n) {
        // The output is always full length and filled with a marker, so a write past n lands in
        // memory the test owns and can be seen.
        std::vector<qint16> out(in.size(), 1234);
        // The 2 is the number of bytes per output sample.
        ondaudio::storeSamples(in.data(), n, 2, out.data());
        for (size_t i = 0; i < n; ++i)
            QVERIFY2(out[i] == cases[i].second, qPrintable(QStringLiteral("%1 of %2 samples: %3 gave %4")
                                                               .arg(i)
                                                               .arg(n)
                                                               .arg(double(cases[i].first), 0, 'g', 9)
                                                               .arg(out[i])));
        // At full length there is no element after the last one to look at.
        if (n < in.size())
            QCOMPARE(out[n], qint16(1234)); // nothing written past the samples
    }
}

void TestAudioEncode::missingProgramFailsClearly()
{
    HSTREAM h = openDecoding(m_sine);
    QVERIFY(h);
    // A program that cannot be found has to be reported by the start itself, not later by an
    // encoder that never becomes active.
    QCOMPARE(start(h, "no-such-encoder-program -", kRawFlags, nullptr), HENCODE(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
    QCOMPARE(start(h, "/nonexistent/folder/no-such-encoder.exe -", kRawFlags, nullptr), HENCODE(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
    // A line of blanks names no program at all, so the parameter is at fault and not a file.
    QCOMPARE(start(h, "   ", kRawFlags, nullptr), HENCODE(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    // Here the program is not the matter: no channel has this number, and the handle error must
    // say so.
    QCOMPARE(start(12345, "lame -", kRawFlags, nullptr), HENCODE(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    QCOMPARE(BASS_Encode_IsActive(777), DWORD(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    QVERIFY(!BASS_Encode_Stop(777));
    BASS_StreamFree(h);
}

void TestAudioEncode::programEndingEarlyMakesTheEncoderInactive()
{
    if (QStandardPaths::findExecutable("head").isEmpty())
        ONDAVIA_MISSING("head is needed");
    // "head -c 20000" takes 20000 bytes, passes them on and ends: the write
    // after that meets a closed pipe. Playback goes on unharmed.
    QString longer = writeSignal("encode-long.wav", {{6.0, 440.0, 0.5}});
    std::u16string name = wide(longer);
    HSTREAM h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, BASS_UNICODE | BASS_SAMPLE_FLOAT);
    Output out;
    HENCODE enc = start(h, "head -c 20000", kRawFlags, &out);
    QVERIFY(enc);
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QVERIFY(waitFor([&] { return BASS_Encode_IsActive(enc) == 0; }, 4000));
    // Exactly what the program passed on arrives, although it ended while the stream was still
    // playing. 20000 bytes are 5000 frames of 16-bit stereo, about 0.11 s.
    QCOMPARE(out.take().size(), 20000);
    const double before = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h, BASS_POS_BYTE));
    QThread::msleep(300);
    const double after = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h, BASS_POS_BYTE));
    // In a pause of 300 ms the position must move on by at least 200 ms, which a playback thread
    // stuck on the closed pipe would not manage.
    QVERIFY2(after - before > 0.2, qPrintable(QString::number(after - before)));
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_PLAYING));
    // An encoder whose program has ended still has its handle, so it must still be stopped, and
    // that succeeds.
    QVERIFY(BASS_Encode_Stop(enc));
    BASS_StreamFree(h);

    // A program that ends at once, on a decoding channel: the pull goes on.
    HSTREAM d = openDecoding(m_sine);
    HENCODE gone = start(d, "true", kRawFlags, nullptr);
    QVERIFY(gone);
    // Nothing has been pulled yet, so the end of the program must be noticed without a write that
    // fails.
    QVERIFY(waitFor([&] { return BASS_Encode_IsActive(gone) == 0; }, 3000));
    QCOMPARE(pullAll(d).size(), size_t(2 * kRate * 2));
    QVERIFY(BASS_Encode_Stop(gone));
    BASS_StreamFree(d);
}

void TestAudioEncode::hangingProgramDoesNotBlock()
{
    if (!haveSleep())
        ONDAVIA_MISSING("sleep is needed");
    // "sleep" reads nothing and writes nothing. The decoding channel's caller
    // gives up on it; Stop ends it after the finishing time.
    ShortLimits limits;
    // 30 s are 5.3 MB of 16-bit stereo. The queue of 8 s holds 1.4 MB, so it is sure to fill and
    // the pull meets the stall timeout.
    QString longer = writeSignal("encode-hang.wav", {{30.0, 440.0, 0.5}});
    HSTREAM h = openDecoding(longer);
    HENCODE enc = start(h, "sleep 60", kRawFlags, nullptr);
    QVERIFY(enc);
    QElapsedTimer t;
    t.start();
    auto samples = pullAll(h);
    // Giving up on the encoder may not cost the caller samples: the pull still returns the whole
    // signal.
    QCOMPARE(samples.size(), size_t(30 * kRate * 2));
    QCOMPARE(BASS_Encode_IsActive(enc), DWORD(0));
    QVERIFY(BASS_Encode_Stop(enc));
    // Far below the 60 s the program would sleep, so neither the pull nor Stop can have waited for
    // it to end.
    QVERIFY2(t.elapsed() < 6000, qPrintable(QString::number(t.elapsed())));
    BASS_StreamFree(h);
}

void TestAudioEncode::fallingBehindDropsButNeverStalls()
{
    if (!haveSleep())
        ONDAVIA_MISSING("sleep is needed");
    // A program that takes nothing, on a playing stream with a one-second
    // queue: the queue fills, later blocks are dropped and counted, and the
    // stream plays on at its pace.
    ShortLimits limits(1);
    QString longer = writeSignal("encode-behind.wav", {{6.0, 440.0, 0.5}});
    std::u16string name = wide(longer);
    HSTREAM h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, BASS_UNICODE | BASS_SAMPLE_FLOAT);
    HENCODE enc = start(h, "sleep 60", kRawFlags, nullptr);
    QVERIFY(enc);
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    // One second of queue and the pipe's quarter megabyte (1.5 s) fill up.
    QThread::msleep(4000);
    const double pos = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h, BASS_POS_BYTE));
    QVERIFY2(pos > 3.5, qPrintable(QString::number(pos)));
    QCOMPARE(BASS_Encode_IsActive(enc), DWORD(BASS_ACTIVE_PLAYING));
    // Four seconds make 705600 bytes. Less 176400 in the queue and 262144 in the pipe, about
    // 267000 are dropped; half a second, 88200, is the least accepted.
    QVERIFY(BASS_Encode_GetCount(enc, BASS_ENCODE_COUNT_DROPPED) > QWORD(kRate) * 4 / 2);
    // The queue may never hold more than its one second, 44100 frames of 4 bytes.
    QVERIFY(BASS_Encode_GetCount(enc, BASS_ENCODE_COUNT_QUEUE) <= QWORD(kRate) * 4);
    // An unknown kind of count answers all bits set, since 0 is a valid count.
    QCOMPARE(BASS_Encode_GetCount(enc, 77), ~QWORD(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
    QElapsedTimer t;
    t.start();
    QVERIFY(BASS_Encode_Stop(enc));
    QVERIFY(t.elapsed() < 5000);
    BASS_StreamFree(h);
}

void TestAudioEncode::stopMidStreamKeepsWhatWasEncoded()
{
    if (!havePrograms())
        ONDAVIA_MISSING("lame, oggenc and flac are needed");
    QString longer = writeSignal("encode-mid.wav", {{10.0, 440.0, 0.5}});
    std::u16string name = wide(longer);
    HSTREAM h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, BASS_UNICODE | BASS_SAMPLE_FLOAT);
    Output out;
    HENCODE enc = start(h, "flac -c --force-raw-format --endian=little --sample-rate=44100 --channels=2 --bps=16 "
                           "--sign=signed -",
                        kRawFlags, &out);
    QVERIFY(enc);
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QThread::msleep(1200);
    // What had played when the stop was asked for (the channel plays on
    // while the encoder finishes) must all be in the file.
    const double played = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h, BASS_POS_BYTE));
    // Stop lets the encoder finish and takes time while the stream plays on, so the position had
    // to be read before it.
    QVERIFY(BASS_Encode_Stop(enc));
    BASS_StreamFree(h);
    Decoded d = decode(save("mid.flac", out.take()), "flac");
    // Everything that went through the chain until the stop is in the file.
    QVERIFY2(d.seconds() >= played - 0.05 && d.seconds() < played + 1.0,
             qPrintable(QStringLiteral("%1 of %2").arg(d.seconds()).arg(played)));
}

void TestAudioEncode::encoderIsFreedWithItsChannel()
{
    if (!havePrograms())
        ONDAVIA_MISSING("lame, oggenc and flac are needed");
    HSTREAM h = openDecoding(m_sine);
    Output out;
    HENCODE enc = start(h, "lame -V 4 -r -s 44.1 -", kRawFlags, &out);
    QVERIFY(enc);
    // One second of stereo, half of the file, so the result can be told from a file encoded to its
    // end.
    std::vector<float> block(kRate * 2);
    QVERIFY(BASS_ChannelGetData(h, block.data(), DWORD(block.size() * 4) | BASS_DATA_FLOAT) != 0xFFFFFFFFu);
    // Stop is not called here: the free alone has to finish the encoder and wait for its output,
    // or the decoded file would be short.
    QVERIFY(BASS_StreamFree(h));
    // Freed with the stream (AUTOFREE), its output complete.
    QCOMPARE(BASS_Encode_IsActive(enc), DWORD(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    Decoded d = decode(save("autofree.mp3", out.take()), "mp3");
    QVERIFY2(std::fabs(d.seconds() - 1.0) < 0.08, qPrintable(QString::number(d.seconds())));
}

void TestAudioEncode::encoderStoppedWhileItsChannelIsFreed()
{
    // The stop on one thread and the channel's free on another meet in
    // many ways; none of them may leave the channel telling an encoder
    // that is gone (a crash, or a report under the address sanitizer).
    for (int round = 0; round < 60; ++round) {
        HSTREAM h = openDecoding(m_sine);
        QVERIFY(h);
        Output out;
        HENCODE enc = start(h, "faac -b64 -P -X -R44100 -C2 - -", kRawFlags, &out);
        QVERIFY(enc);
        // A tenth of a second, 8820 samples, is enough to have the encoder at work when the two
        // threads meet.
        std::vector<float> block(kRate / 10 * 2);
        QVERIFY(BASS_ChannelGetData(h, block.data(), DWORD(block.size() * 4) | BASS_DATA_FLOAT) != 0xFFFFFFFFu);
        // Both threads count themselves in and spin until the other has done so, which brings the
        // stop and the free as close together as possible.
        std::atomic<int> ready{0};
        std::thread stopper([&] {
            ++ready;
            while (ready.load() < 2) {
            }
            // The result is not checked, because the free may have taken the encoder first; either
            // order is right.
            BASS_Encode_Stop(enc);
        });
        ++ready;
        while (ready.load() < 2) {
        }
        QVERIFY(BASS_StreamFree(h));
        // The thread uses variables of this round, so it has to end before they do.
        stopper.join();
        QCOMPARE(BASS_Encode_IsActive(enc), DWORD(0));
    }
}

void TestAudioEncode::wmaRatesAreOffered()
{
    const DWORD *cbr = BASS_WMA_EncodeGetRates(44100, 2, BASS_WMA_ENCODE_RATES_CBR);
    QVERIFY(cbr);
    bool has128 = false;
    int count = 0;
    // The list ends with a 0. The strict comparison also rules out a rate that is listed twice.
    for (const DWORD *p = cbr; *p; ++p, ++count) {
        has128 = has128 || *p == 128000;
        if (p != cbr)
            QVERIFY(*p < p[-1]); // highest first
    }
    QVERIFY(has128 && count >= 5);
    const DWORD *vbr = BASS_WMA_EncodeGetRates(44100, 2, BASS_WMA_ENCODE_RATES_VBR);
    QVERIFY(vbr);
    bool has90 = false;
    // The VBR list holds qualities, not bits per second, so the value to look for is 90.
    for (const DWORD *p = vbr; *p; ++p)
        has90 = has90 || *p == 90;
    QVERIFY(has90);
    // The same pointer is compared, not just the same contents: flags of 0 mean the CBR list,
    // which belongs to the layer and is not freed by the caller.
    QCOMPARE(BASS_WMA_EncodeGetRates(44100, 2, 0), cbr);
    // More than the encoder takes.
    QVERIFY(!BASS_WMA_EncodeGetRates(96000, 2, 0));
}

void TestAudioEncode::wmaWriterMakesAFile_data()
{
    QTest::addColumn<uint>("bitrate");
    QTest::newRow("128 kbit/s") << 128000u;
    QTest::newRow("quality 90") << 90u;
}

void TestAudioEncode::wmaWriterMakesAFile()
{
    QFETCH(uint, bitrate);
    // The player's way: a DSP of the playing stream writes its float samples.
    const QString path = AudioFixtures::directory() + QStringLiteral("/written-%1.wma").arg(bitrate);
    std::u16string file = wide(path);
    WmaFeed feed;
    // One argument serves both rows: 128000 is a bit rate, 90 a quality.
    feed.writer = BASS_WMA_EncodeOpenFile(kRate, 2, BASS_UNICODE | BASS_WMA_ENCODE_STANDARD | BASS_SAMPLE_FLOAT,
                                          bitrate, reinterpret_cast<const char *>(file.c_str()));
    QVERIFY(feed.writer);
    std::u16string name = wide(m_sine);
    HSTREAM h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, BASS_UNICODE | BASS_SAMPLE_FLOAT);
    // Attached before playback, so the writer gets the stream from its first sample.
    QVERIFY(BASS_ChannelSetDSP(h, &WmaFeed::dsp, &feed, 0));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QVERIFY(waitFor([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 8000));
    // The stream goes first: once it is freed the DSP is no longer called, and no block can reach
    // a writer that is closed.
    BASS_StreamFree(h);
    QVERIFY(BASS_WMA_EncodeClose(feed.writer));
    QCOMPARE(feed.failures.load(), 0);
    // After the close the handle must be refused, even for a write of no bytes.
    QVERIFY(!BASS_WMA_EncodeWrite(feed.writer, nullptr, 0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    Decoded d = decode(path, "wma");
    QCOMPARE(d.info.freq, DWORD(kRate));
    QCOMPARE(d.info.chans, DWORD(2));
    QVERIFY2(std::fabs(d.seconds() - 2.0) < 0.08, qPrintable(QString::number(d.seconds())));
    const double level = toneLevel(d.samples, 2, kRate, 440.0, 0.5, 1.5);
    QVERIFY2(std::fabs(dB(level / 0.5)) < 1.0, qPrintable(QString::number(level)));
}

void TestAudioEncode::wmaWriterStopsOnAFullDisk()
{
    if (!QFile::exists("/dev/full"))
        ONDAVIA_MISSING("/dev/full is needed");
    // /dev/full can be opened, but every write to it reports a full disk. The path is plain 8-bit
    // text here, so BASS_UNICODE is left out.
    HWMENCODE w = BASS_WMA_EncodeOpenFile(kRate, 2, BASS_WMA_ENCODE_STANDARD | BASS_SAMPLE_FLOAT, 128000, "/dev/full");
    QVERIFY(w);
    auto samples = tones({{1.0, 440.0, 0.5}});
    bool refused = false;
    QElapsedTimer t;
    t.start();
    // The writer fails on its thread; the writes after that are refused.
    while (!refused && t.elapsed() < 5000) {
        // The first writes may still be accepted, as they are handed to the writer's thread. The
        // same second of sound is sent again until the failure has come back, and the pause gives
        // that thread time to run.
        refused = !BASS_WMA_EncodeWrite(w, samples.data(), DWORD(samples.size() * 4));
        QThread::msleep(5);
    }
    QVERIFY(refused);
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ENDED);
    // Close has to report the failure as well, so that a caller who did not look at the writes
    // still learns that the file is not complete.
    QVERIFY(!BASS_WMA_EncodeClose(w));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ENDED);
    // A file that cannot be created.
    QCOMPARE(BASS_WMA_EncodeOpenFile(kRate, 2, 0, 128000, "/nonexistent/folder/x.wma"), HWMENCODE(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_CREATE);
}

QTEST_GUILESS_MAIN(TestAudioEncode)
#include "tst_audioencode.moc"
