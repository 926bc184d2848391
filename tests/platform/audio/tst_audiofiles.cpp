// File streams on the untimed no-sound device: creators and formats, length,
// position and END, decoding channels, FFT, DSP, tags, bad input, handles.
#include <QFile>
#include <QtTest>

#include <thread>

#include "audio/bass.h"
#include "audiofixtures.h"
#include "audiotesthelpers.h"
#include "requirements.h"

using namespace AudioTest;

namespace {

using Creator = HSTREAM (*)(BOOL, const void *, QWORD, QWORD, DWORD);

// The five creators share one signature, so a data row can name its creator as text and the tests
// call it through a plain pointer.
Creator creatorByName(const QString &name)
{
    if (name == QLatin1String("native"))
        return &BASS_StreamCreateFile;
    if (name == QLatin1String("wma"))
        return &BASS_WMA_StreamCreateFile;
    if (name == QLatin1String("aac"))
        return &BASS_AAC_StreamCreateFile;
    if (name == QLatin1String("mp4"))
        return &BASS_MP4_StreamCreateFile;
    // Reached for "flac" and for any name not listed above; there is no error result for an
    // unknown name.
    return &BASS_FLAC_StreamCreateFile;
}

// Adds BASS_UNICODE to the caller's flags, so callers pass only the flags they test. Returns 0 on
// failure, with the reason left in BASS_ErrorGetCode for the calling thread.
HSTREAM open(const QString &creator, const QString &path, DWORD flags)
{
    // The UTF-16 copy needs a name of its own: it has to stay alive until the creator call has
    // returned.
    std::u16string name = wide(path);
    return creatorByName(creator)(FALSE, name.c_str(), 0, 0, flags | BASS_UNICODE);
}

// The result depends on the sample format of h, so the handle must still be valid. At 44100 Hz
// stereo, 529200 bytes are 3.0 s on a 16-bit channel but 1.5 s on a float one.
double seconds(HSTREAM h, QWORD bytes)
{
    return BASS_ChannelBytes2Seconds(h, bytes);
}

// FFmpeg's WMA encoder and decoder lose the last partial 2048-sample
// block (ffmpeg -i x.wma gives 2.972 s of a 3 s sine as well).
double tolerance(const QString &format)
{
    // One 2048-sample block at 44100 Hz lasts 0.046 s, so 0.05 s covers the loss of a whole block.
    // The other formats get 0.02 s, or 882 frames.
    return format == QLatin1String("wma") ? 0.05 : 0.02;
}

// Splits a block of zero-terminated strings that ends with an empty string. "A=1\0B=2\0\0" gives
// two entries; a null pointer gives an empty list, so a missing tag shows up as a failed
// contains() and not as a crash.
QStringList tagList(const char *block)
{
    QStringList out;
    while (block && *block) {
        out << QString::fromUtf8(block);
        // Steps over the text and its terminator. If the next byte is zero as well, the loop ends.
        block += strlen(block) + 1;
    }
    return out;
}

// A DSP callback with its findings. The caller passes the probe's address as the user pointer, so
// the probe must outlive the DSP. The two flags are only ever set, so one bad block stays visible
// after many good ones.
struct DspProbe
{
    std::atomic<int> calls{0};
    std::atomic<bool> sawOutOfRange{false};
    std::atomic<bool> badLength{false};
    // Not atomic, unlike the findings: set it before the DSP is attached.
    float gain = 1.0f;
    static void proc(HDSP, DWORD, void *buffer, DWORD length, void *user)
    {
        auto *self = static_cast<DspProbe *>(user);
        // One stereo float frame is 8 bytes; any remainder means the block ends inside a frame.
        if (length % (2 * sizeof(float)))
            self->badLength = true;
        auto *s = static_cast<float *>(buffer);
        for (DWORD i = 0; i < length / sizeof(float); ++i) {
            // Written as a negated <= so that NaN counts as out of range too; a plain > 0.6f would
            // be false for NaN. The fixture sine has amplitude 0.5, which leaves some room for
            // decoder ripple. 16-bit data misread as float would be likely to fall outside.
            if (!(std::fabs(s[i]) <= 0.6f))
                self->sawOutOfRange = true;
            s[i] *= self->gain;
        }
        self->calls.fetch_add(1);
    }
};

} // namespace

// Qt Test runs initTestCase first and then the slots in the order declared here, calling each test
// once per row of its _data slot. All tests share the one device and the global configuration set
// at the start, so a test that changes a setting affects those after it.
class TestAudioFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void devicesAndConfig();
    void creators_data();
    void creators();
    void playToEnd_data();
    void playToEnd();
    void decodeChannelReadsWholeFile_data();
    void decodeChannelReadsWholeFile();
    void fftPeaksAtSine_data();
    void fftPeaksAtSine();
    void dspSeesFloatAndChangesData();
    void seekOnDecodeChannel();
    void tags();
    void filePositions();
    void badInput_data();
    void badInput();
    void truncatedMp3EndsCleanly();
    void fileVanishesWhilePlaying();
    void unicodeNameAndMemoryStream();
    void freedHandleAndPerThreadError();
    void autofreeOnStopAndEnd();

private:
    // The default mp3 sine, made once in initTestCase. Several tests read it, so a test that needs
    // to damage a file must work on a copy.
    QString m_mp3;
};

// A failed check here makes Qt Test skip all the other tests, which suits them: they need the
// fixtures, the configuration and device 0.
void TestAudioFiles::initTestCase()
{
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    // Configuration works before the device is set up.
    QVERIFY(BASS_SetConfig(BASS_CONFIG_FLOATDSP, 1));
    // Untimed output lets a 3 s file reach its end without 3 s of waiting, which keeps the playing
    // tests short.
    QVERIFY(BASS_SetConfig(BASS_CONFIG_NOSOUND_UNTIMED, 1));
    QVERIFY(BASS_Init(0, 44100, 0, nullptr, nullptr));
    // A second init of the same device must be refused and must leave the first one working, as
    // the rest of the tests go on using it.
    QCOMPARE(BASS_Init(0, 44100, 0, nullptr, nullptr), FALSE);
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
    m_mp3 = AudioFixtures::sine("mp3");
    QVERIFY(!m_mp3.isEmpty());
}

void TestAudioFiles::devicesAndConfig()
{
    BASS_DEVICEINFO info{};
    QVERIFY(BASS_GetDeviceInfo(0, &info));
    QCOMPARE(QString::fromUtf8(info.name), QStringLiteral("No sound"));
    QVERIFY(info.flags & BASS_DEVICE_ENABLED);
    // Holds only because initTestCase has already set up device 0.
    QVERIFY(info.flags & BASS_DEVICE_INIT);
    DWORD i = 1;
    // Walks the real devices, however many the machine has, until the first index that is refused.
    // The error code checked next comes from that last, failing call, so no other call may go in
    // between.
    while (BASS_GetDeviceInfo(i, &info))
        ++i;
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
    QCOMPARE(BASS_GetDevice(), DWORD(0));

    QCOMPARE(BASS_GetVersion(), DWORD(0x02040a00));
    QVERIFY(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 4201));
    QCOMPARE(BASS_GetConfig(BASS_CONFIG_GVOL_STREAM), DWORD(4201));
    // Puts back full volume. The setting is global, and 4201 of 10000 would otherwise stay in
    // force for the streams of the later tests.
    QVERIFY(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000));
    // NET_BUFFER is read back as a divisor: 0 never sticks.
    BASS_SetConfig(BASS_CONFIG_NET_BUFFER, 0);
    QVERIFY(BASS_GetConfig(BASS_CONFIG_NET_BUFFER) > 0);
    QVERIFY(BASS_SetConfigPtr(BASS_CONFIG_NET_AGENT, "Ondavia/1.85"));
    // Wrapping the pointer in a QByteArray compares the text; comparing the pointers would test
    // only where the string is stored.
    QCOMPARE(QByteArray(static_cast<const char *>(BASS_GetConfigPtr(BASS_CONFIG_NET_AGENT))), QByteArray("Ondavia/1.85"));
    QVERIFY(BASS_SetConfig(BASS_CONFIG_WMA_PREBUF, 1));
    QVERIFY(BASS_SetConfig(BASS_CONFIG_NET_PREBUF, 0));
    QVERIFY(BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 2));
    QVERIFY(BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, 30000));
    // An unknown option reads as all bits set, which sets it apart from an option whose value is
    // 0.
    QCOMPARE(BASS_GetConfig(0x7777), DWORD(0xFFFFFFFFu));
    QVERIFY(BASS_PluginLoad("basswma.dll", 0) != 0);
}

void TestAudioFiles::creators_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<DWORD>("ctype");
    // Creators that must turn the format down with BASS_ERROR_FILEFORM. A pair left out of the
    // list is not checked: the wav row omits "wma", and the aiff row omits "aac" and "mp4".
    QTest::addColumn<QStringList>("refusing");

    QTest::newRow("mp3") << "mp3" << "native" << DWORD(BASS_CTYPE_STREAM_MP3) << QStringList{"flac", "aac", "mp4", "wma"};
    QTest::newRow("ogg") << "ogg" << "native" << DWORD(BASS_CTYPE_STREAM_OGG) << QStringList{"flac", "aac", "mp4", "wma"};
    QTest::newRow("wav") << "wav" << "native" << DWORD(BASS_CTYPE_STREAM_WAV_PCM) << QStringList{"flac", "aac", "mp4"};
    QTest::newRow("aiff") << "aiff" << "native" << DWORD(BASS_CTYPE_STREAM_AIFF) << QStringList{"flac", "wma"};
    QTest::newRow("flac") << "flac" << "flac" << DWORD(BASS_CTYPE_STREAM_FLAC) << QStringList{"native", "aac", "mp4", "wma"};
    QTest::newRow("m4a") << "m4a" << "mp4" << DWORD(BASS_CTYPE_STREAM_MP4) << QStringList{"native", "aac", "flac", "wma"};
    QTest::newRow("aac") << "aac" << "aac" << DWORD(BASS_CTYPE_STREAM_AAC) << QStringList{"native", "mp4", "flac", "wma"};
    QTest::newRow("wma") << "wma" << "wma" << DWORD(BASS_CTYPE_STREAM_WMA) << QStringList{"native", "aac", "mp4", "flac"};
}

void TestAudioFiles::creators()
{
    QFETCH(QString, format);
    QFETCH(QString, creator);
    QFETCH(DWORD, ctype);
    QFETCH(QStringList, refusing);
    QString path = AudioFixtures::sine(format);
    QVERIFY(!path.isEmpty());

    // The refusals come first, so the successful open below also shows that it resets the error
    // code to BASS_OK.
    for (const QString &other : refusing) {
        HSTREAM h = open(other, path, 0);
        QVERIFY2(h == 0, qPrintable(other));
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    }
    HSTREAM h = open(creator, path, BASS_SAMPLE_FLOAT);
    QVERIFY2(h != 0, qPrintable(QString::number(BASS_ErrorGetCode())));
    QCOMPARE(BASS_ErrorGetCode(), BASS_OK);
    BASS_CHANNELINFO info{};
    QVERIFY(BASS_ChannelGetInfo(h, &info));
    QCOMPARE(info.freq, DWORD(44100));
    QCOMPARE(info.chans, DWORD(2));
    QCOMPARE(info.ctype, ctype);
    QVERIFY(info.flags & BASS_SAMPLE_FLOAT);
    // open() adds BASS_UNICODE for the file name only; it must not turn up among the flags of the
    // channel.
    QVERIFY(!(info.flags & BASS_UNICODE));
    // A new playable channel is stopped until it is played, whereas a decoding channel counts as
    // playing from the start.
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
    float vol = 0;
    QVERIFY(BASS_ChannelGetAttribute(h, BASS_ATTRIB_VOL, &vol));
    QCOMPARE(vol, 1.0f);
    float freq = 0;
    QVERIFY(BASS_ChannelGetAttribute(h, BASS_ATTRIB_FREQ, &freq));
    QCOMPARE(freq, 44100.0f);
    QVERIFY(BASS_StreamFree(h));
}

// These rows also feed decodeChannelReadsWholeFile, so a format added here is tested both by
// playing and by decoding.
void TestAudioFiles::playToEnd_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("creator");
    QTest::newRow("mp3") << "mp3" << "native";
    QTest::newRow("ogg") << "ogg" << "native";
    QTest::newRow("wav") << "wav" << "native";
    QTest::newRow("flac") << "flac" << "flac";
    QTest::newRow("m4a") << "m4a" << "mp4";
    QTest::newRow("wma") << "wma" << "wma";
}

void TestAudioFiles::playToEnd()
{
    QFETCH(QString, format);
    QFETCH(QString, creator);
    HSTREAM h = open(creator, AudioFixtures::sine(format), 0);
    QVERIFY(h);
    QWORD length = BASS_ChannelGetLength(h, BASS_POS_BYTE);
    QVERIFY(length != ~QWORD(0));
    // The length uses 0.02 s for every format, wma included: before decoding it describes the full
    // 3 s. Only the position reached at the end, checked further down, gets the wider tolerance.
    QVERIFY2(std::fabs(seconds(h, length) - 3.0) < 0.02, qPrintable(QString::number(seconds(h, length))));

    // The sync holds a pointer to this local counter, so the stream is freed before the function
    // returns.
    SyncCounter end;
    QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_END, 0, &SyncCounter::proc, &end));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QVERIFY(waitFor([&] { return end.calls.load() > 0; }, 10000));
    QCOMPARE(end.lastData.load(), DWORD(0));
    // Gives a wrongly repeated END time to arrive; without the pause the count of 1 could be
    // checked too early.
    QThread::msleep(50);
    QCOMPARE(end.calls.load(), 1);
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
    QWORD pos = BASS_ChannelGetPosition(h, BASS_POS_BYTE);
    QVERIFY2(std::fabs(seconds(h, pos) - 3.0) < tolerance(format), qPrintable(QString::number(seconds(h, pos))));
    // Playing again after the end starts from the beginning, and ends once more.
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    // The sync was set once and is still attached, so the same counter goes from 1 to 2.
    QVERIFY(waitFor([&] { return end.calls.load() == 2; }, 10000));
    QVERIFY(BASS_StreamFree(h));
}

void TestAudioFiles::decodeChannelReadsWholeFile_data()
{
    playToEnd_data();
}

void TestAudioFiles::decodeChannelReadsWholeFile()
{
    QFETCH(QString, format);
    QFETCH(QString, creator);
    HSTREAM h = open(creator, AudioFixtures::sine(format), BASS_STREAM_DECODE);
    QVERIFY(h);
    // A decoding channel has no output to play on. Its data moves only when the caller pulls it
    // with BASS_ChannelGetData.
    QCOMPARE(BASS_ChannelPlay(h, FALSE), FALSE);
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_DECODE);
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_PLAYING));
    SyncCounter end;
    QVERIFY(BASS_ChannelSetSync(h, BASS_SYNC_END, 0, &SyncCounter::proc, &end));
    std::vector<char> buf(4096);
    QWORD total = 0;
    for (;;) {
        DWORD n = BASS_ChannelGetData(h, buf.data(), DWORD(buf.size()));
        // Only the all-ones value ends the loop. A short read is still data and has to be added to
        // the total.
        if (n == 0xFFFFFFFFu)
            break;
        total += n;
    }
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ENDED);
    // Checked without waiting, because on a decoding channel END is raised from within the reads
    // of this thread.
    QCOMPARE(end.calls.load(), 1);
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
    QVERIFY2(std::fabs(seconds(h, total) - 3.0) < tolerance(format), qPrintable(QString::number(seconds(h, total))));
    QCOMPARE(BASS_ChannelGetPosition(h, BASS_POS_BYTE), total);
    // Must match to the byte, not just within the tolerance: once the end is reached, the length
    // is what was really decoded. For wma that may be less than the 3 s reported at first.
    QCOMPARE(BASS_ChannelGetLength(h, BASS_POS_BYTE), total);
    // One more read past the end fails again and must not raise a second END, as the next check
    // shows.
    QCOMPARE(BASS_ChannelGetData(h, buf.data(), DWORD(buf.size())), DWORD(0xFFFFFFFFu));
    QCOMPARE(end.calls.load(), 1);
    QVERIFY(BASS_StreamFree(h));
}

void TestAudioFiles::fftPeaksAtSine_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("frequency");
    QTest::newRow("mp3 440") << "mp3" << 440;
    QTest::newRow("ogg 440") << "ogg" << 440;
    QTest::newRow("wav 1000") << "wav" << 1000;
}

void TestAudioFiles::fftPeaksAtSine()
{
    QFETCH(QString, format);
    QFETCH(int, frequency);
    QString path = AudioFixtures::sine(format, 3.0, frequency);
    HSTREAM h = open("native", path, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    QVERIFY(h);
    // One second in, the whole 2048-frame window (46 ms) lies in the steady sine, clear of the
    // file's start and end.
    QVERIFY(BASS_ChannelSetPosition(h, BASS_ChannelSeconds2Bytes(h, 1.0), BASS_POS_BYTE));
    // A 2048-point FFT of real samples gives 1024 useful magnitudes.
    float mags[1024];
    DWORD used = BASS_ChannelGetData(h, mags, BASS_DATA_FFT2048);
    // The FFT consumes the 2048 frames it analysed.
    QCOMPARE(used, DWORD(2048 * 2 * sizeof(float)));
    int bin = peakBin(mags, 1024);
    // A bin is 44100 / 2048 = 21.5 Hz wide. 440 Hz falls at 20.4 bins, so the peak may be bin 20
    // (430.7 Hz) or 21 (452.2 Hz); both are within one bin width.
    QVERIFY2(std::fabs(binFrequency(bin, 2048, 44100) - frequency) <= 44100.0 / 2048,
             qPrintable(QString::number(binFrequency(bin, 2048, 44100))));
    // Amplitude 0.5 with the Hann window: about a quarter in the peak bin
    // (a little less when the sine falls between two bins).
    QVERIFY2(mags[bin] > 0.12f && mags[bin] < 0.3f, qPrintable(QString::number(mags[bin])));
    // Away from the peak there must be next to nothing. For 440 Hz, 20 / 3 gives bin 6, about 129
    // Hz, which must stay below a fiftieth of the peak.
    QVERIFY(mags[bin / 3] < mags[bin] / 50);
    BASS_StreamFree(h);
}

void TestAudioFiles::dspSeesFloatAndChangesData()
{
    // A 16-bit channel: the DSP still gets float samples (FLOATDSP is on),
    // and what it writes is what the channel delivers.
    HSTREAM h = open("native", AudioFixtures::sine("wav"), BASS_STREAM_DECODE);
    QVERIFY(h);
    DspProbe probe;
    probe.gain = 0.5f;
    HDSP dsp = BASS_ChannelSetDSP(h, &DspProbe::proc, &probe, 0);
    QVERIFY(dsp);
    // One second of stereo: 88200 samples, or 176400 bytes. The file holds 3 s, so the read must
    // come back full.
    std::vector<int16_t> pcm(44100 * 2);
    DWORD n = BASS_ChannelGetData(h, pcm.data(), DWORD(pcm.size() * 2));
    QCOMPARE(n, DWORD(pcm.size() * 2));
    QVERIFY(probe.calls.load() > 0);
    QVERIFY(!probe.sawOutOfRange.load());
    QVERIFY(!probe.badLength.load());
    int peak = 0;
    for (int16_t s : pcm)
        peak = std::max(peak, std::abs(int(s)));
    // Amplitude 0.5 times gain 0.5 is 0.25 of full scale, or 8192 in 16 bits. Without the DSP the
    // peak would be near 16384.
    QVERIFY2(peak > 7800 && peak < 8600, qPrintable(QString::number(peak)));
    // The level follows what the DSP made of it.
    DWORD level = BASS_ChannelGetLevel(h);
    QVERIFY2(leftLevel(level) > 7800 && leftLevel(level) < 8600, qPrintable(QString::number(leftLevel(level))));
    QVERIFY(BASS_ChannelRemoveDSP(h, dsp));
    QCOMPARE(BASS_ChannelRemoveDSP(h, 0), FALSE);
    // Taken after the removal, since the level call may have run the DSP too. From here on the
    // count must stand still.
    int calls = probe.calls.load();
    n = BASS_ChannelGetData(h, pcm.data(), 4096);
    QCOMPARE(n, DWORD(4096));
    QCOMPARE(probe.calls.load(), calls);
    BASS_StreamFree(h);
}

void TestAudioFiles::seekOnDecodeChannel()
{
    HSTREAM h = open("native", m_mp3, BASS_STREAM_DECODE);
    QVERIFY(h);
    QWORD target = BASS_ChannelSeconds2Bytes(h, 1.5);
    // A 16-bit stereo frame is 4 bytes, and the position must lie on a frame boundary: 1.5 s is
    // 264600 bytes.
    QCOMPARE(target % 4, QWORD(0));
    QVERIFY(BASS_ChannelSetPosition(h, target, BASS_POS_BYTE));
    QCOMPARE(BASS_ChannelGetPosition(h, BASS_POS_BYTE), target);
    std::vector<char> buf(65536);
    QWORD total = 0;
    DWORD n;
    while ((n = BASS_ChannelGetData(h, buf.data(), DWORD(buf.size()))) != 0xFFFFFFFFu)
        total += n;
    // Counts what is left after the seek. This catches a seek that reports the new position but
    // goes on decoding from somewhere else.
    QVERIFY2(std::fabs(seconds(h, total) - 1.5) < 0.03, qPrintable(QString::number(seconds(h, total))));
    // 60 s lies past the end of the 3 s file.
    QCOMPARE(BASS_ChannelSetPosition(h, BASS_ChannelSeconds2Bytes(h, 60.0), BASS_POS_BYTE), FALSE);
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
    // Back to the start: data again.
    QVERIFY(BASS_ChannelSetPosition(h, 0, BASS_POS_BYTE));
    QVERIFY(BASS_ChannelGetData(h, buf.data(), 4096) == 4096);
    BASS_StreamFree(h);
}

void TestAudioFiles::tags()
{
    HSTREAM ogg = open("native", AudioFixtures::sine("ogg"), BASS_STREAM_DECODE);
    QVERIFY(ogg);
    QStringList comments = tagList(BASS_ChannelGetTags(ogg, BASS_TAG_OGG));
    QVERIFY2(comments.contains("TITLE=Sine"), qPrintable(comments.join('|')));
    QVERIFY(comments.contains("ARTIST=Ondavia"));
    // A tag type the stream does not have gives a null pointer, not an empty block.
    QVERIFY(BASS_ChannelGetTags(ogg, BASS_TAG_WMA) == nullptr);
    QVERIFY(BASS_ChannelGetTags(ogg, BASS_TAG_META) == nullptr);
    BASS_StreamFree(ogg);

    HSTREAM wma = open("wma", AudioFixtures::sine("wma"), BASS_STREAM_DECODE);
    QVERIFY(wma);
    QStringList attrs = tagList(BASS_ChannelGetTags(wma, BASS_TAG_WMA));
    // Names are matched exactly, case included: the wma attributes are in lower case, the Ogg
    // comments in upper case.
    QVERIFY2(attrs.contains("title=Sine"), qPrintable(attrs.join('|')));
    QVERIFY(attrs.contains("author=Ondavia"));
    QVERIFY(attrs.contains("Seekable=1"));
    // The bitrate depends on the encoder, so only the presence of the attribute is checked.
    QVERIFY(std::any_of(attrs.begin(), attrs.end(), [](const QString &a) { return a.startsWith("Bitrate="); }));
    BASS_StreamFree(wma);

    HSTREAM mp3 = open("native", m_mp3, BASS_STREAM_DECODE);
    QVERIFY(BASS_ChannelGetTags(mp3, BASS_TAG_OGG) == nullptr);
    QVERIFY(BASS_ChannelGetTags(mp3, BASS_TAG_HTTP) == nullptr);
    BASS_StreamFree(mp3);
}

void TestAudioFiles::filePositions()
{
    HSTREAM h = open("native", m_mp3, BASS_STREAM_DECODE);
    QVERIFY(h);
    QWORD size = QWORD(QFileInfo(m_mp3).size());
    QCOMPARE(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END), size);
    QCOMPARE(BASS_StreamGetFilePosition(h, BASS_FILEPOS_DOWNLOAD), size);
    QWORD current = BASS_StreamGetFilePosition(h, BASS_FILEPOS_CURRENT);
    QVERIFY(current <= size);
    // A local file is all there: the engine's buffer wait ends at once.
    QVERIFY((size - current) * 100 / size > 80);
    QCOMPARE(BASS_StreamGetFilePosition(h, 99), ~QWORD(0));
    BASS_StreamFree(h);
    // Only the low 32 bits are compared, so an error value of either 32 or 64 set bits passes.
    QCOMPARE(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END) & 0xFFFFFFFFu, QWORD(0xFFFFFFFFu));
}

void TestAudioFiles::badInput_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << AudioFixtures::directory() + "/no-such-file.mp3" << BASS_ERROR_FILEOPEN;
    QTest::newRow("directory") << AudioFixtures::directory() << BASS_ERROR_FILEOPEN;
    QTest::newRow("empty") << AudioFixtures::writeFile("empty.mp3", QByteArray()) << BASS_ERROR_FILEFORM;
    QTest::newRow("text")
        << AudioFixtures::writeFile("notes.mp3", QByteArray("This is a text file, not audio.\n").repeated(200))
        << BASS_ERROR_FILEFORM;
    QByteArray noise;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated. The arithmetic
    // is unsigned and wraps at 32 bits, and the top byte is kept because the low bits of such a
    // generator repeat quickly.
    quint32 x = 12345;
    for (int i = 0; i < 65536; ++i) {
        x = x * 1103515245u + 12345u;
        noise.append(char(x >> 24));
    }
    QTest::newRow("noise") << AudioFixtures::writeFile("noise.ogg", noise) << BASS_ERROR_FILEFORM;
    QTest::newRow("playlist") << AudioFixtures::writeFile("list.m3u", "#EXTM3U\nhttp://example.invalid/x.mp3\n")
                              << BASS_ERROR_FILEFORM;
}

void TestAudioFiles::badInput()
{
    QFETCH(QString, path);
    QFETCH(int, error);
    // All five creators must agree on the error code, so a caller that tries them in turn gets the
    // same reason from the last as from the first.
    for (const char *creator : {"native", "wma", "aac", "mp4", "flac"}) {
        HSTREAM h = open(creator, path, 0);
        QVERIFY2(h == 0, creator);
        QCOMPARE(BASS_ErrorGetCode(), error);
    }
}

void TestAudioFiles::truncatedMp3EndsCleanly()
{
    QFile f(m_mp3);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray head = f.read(f.size() / 3);
    // Cut in the middle of a frame.
    head.chop(77);
    QString cut = AudioFixtures::writeFile("cut.mp3", head);
    HSTREAM h = open("native", cut, 0);
    // Refusing the cut file is accepted as well, provided the error says that the format was not
    // recognised.
    if (!h) {
        QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
        return;
    }
    SyncCounter end;
    BASS_ChannelSetSync(h, BASS_SYNC_END, 0, &SyncCounter::proc, &end);
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QVERIFY(waitFor([&] { return end.calls.load() == 1; }, 10000));
    double played = seconds(h, BASS_ChannelGetPosition(h, BASS_POS_BYTE));
    // A third of the 3 s file is about 1 s. The range allows for the broken last frame and for
    // headers, but not for the full length.
    QVERIFY2(played > 0.7 && played < 1.1, qPrintable(QString::number(played)));
    BASS_StreamFree(h);
}

void TestAudioFiles::fileVanishesWhilePlaying()
{
    QString long10 = AudioFixtures::sine("mp3", 10.0);
    QString copy = AudioFixtures::directory() + "/vanishing.mp3";
    // QFile::copy does not overwrite, so a copy left over from an earlier run would make it fail.
    QFile::remove(copy);
    QVERIFY(QFile::copy(long10, copy));
    HSTREAM h = open("native", copy, BASS_STREAM_DECODE);
    QVERIFY(h);
    std::vector<char> buf(16384);
    // Reads 16384 bytes, about 0.09 s of sound, so decoding is under way before the file is cut.
    QVERIFY(BASS_ChannelGetData(h, buf.data(), DWORD(buf.size())) == buf.size());
    // Cut the file to nothing, then delete it.
    {
        QFile f(copy);
        QVERIFY(f.resize(0));
    }
    QVERIFY(QFile::remove(copy));
    QElapsedTimer t;
    t.start();
    QWORD total = 0;
    DWORD n;
    while ((n = BASS_ChannelGetData(h, buf.data(), DWORD(buf.size()))) != 0xFFFFFFFFu)
        total += n;
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ENDED);
    // Data already buffered may still come out, but clearly less than the 10 s of the whole file;
    // otherwise the file was not being read as it went.
    QVERIFY(seconds(h, total) < 9.0);
    // Together with the loop above, this shows that the reader reaches an end instead of waiting
    // for data that will not come.
    QVERIFY(t.elapsed() < 5000);
    BASS_StreamFree(h);

    // The same while playing on the device.
    QVERIFY(QFile::copy(long10, copy));
    h = open("native", copy, 0);
    QVERIFY(h);
    SyncCounter end;
    BASS_ChannelSetSync(h, BASS_SYNC_END, 0, &SyncCounter::proc, &end);
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    {
        QFile f(copy);
        QVERIFY(f.resize(0));
    }
    QVERIFY(QFile::remove(copy));
    // Only END is awaited here. How much was played before the cut depends on timing and is not
    // checked.
    QVERIFY(waitFor([&] { return end.calls.load() == 1; }, 10000));
    QVERIFY(BASS_StreamFree(h));
}

void TestAudioFiles::unicodeNameAndMemoryStream()
{
    QString odd = AudioFixtures::directory() + QString::fromUtf8("/Sinus – Grüße ♪.mp3");
    QFile::remove(odd);
    QVERIFY(QFile::copy(m_mp3, odd));
    HSTREAM h = open("native", odd, BASS_STREAM_DECODE);
    QVERIFY2(h, qPrintable(QString::number(BASS_ErrorGetCode())));
    BASS_StreamFree(h);
    // The same name as 8-bit (UTF-8) text without BASS_UNICODE.
    QByteArray utf8 = odd.toUtf8();
    // Calls the creator directly, because open() would add BASS_UNICODE and have these bytes read
    // as UTF-16.
    h = BASS_StreamCreateFile(FALSE, utf8.constData(), 0, 0, BASS_STREAM_DECODE);
    QVERIFY(h);
    BASS_StreamFree(h);

    QFile f(m_mp3);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    // With TRUE the second argument is the data itself and the length must be given. The stream
    // reads from this memory, so the byte array stays in scope until the stream is freed.
    h = BASS_StreamCreateFile(TRUE, bytes.constData(), 0, QWORD(bytes.size()), BASS_STREAM_DECODE);
    QVERIFY(h);
    BASS_CHANNELINFO info{};
    QVERIFY(BASS_ChannelGetInfo(h, &info));
    QCOMPARE(info.ctype, DWORD(BASS_CTYPE_STREAM_MP3));
    QVERIFY(std::fabs(seconds(h, BASS_ChannelGetLength(h, BASS_POS_BYTE)) - 3.0) < 0.02);
    BASS_StreamFree(h);
}

void TestAudioFiles::freedHandleAndPerThreadError()
{
    HSTREAM h = open("native", m_mp3, 0);
    QVERIFY(h);
    QVERIFY(BASS_StreamFree(h));
    QCOMPARE(BASS_StreamFree(h), FALSE);
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    QCOMPARE(BASS_ChannelPlay(h, FALSE), FALSE);
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    // A freed handle reads as stopped, the same as a live channel that is not playing; only the
    // error code tells them apart.
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
    QCOMPARE(BASS_ChannelGetLength(h, BASS_POS_BYTE), ~QWORD(0));
    QCOMPARE(BASS_ChannelGetData(h, nullptr, BASS_DATA_AVAILABLE), DWORD(0xFFFFFFFFu));
    QCOMPARE(BASS_ChannelSetSync(h, BASS_SYNC_END, 0, &SyncCounter::proc, nullptr), HSYNC(0));
    QCOMPARE(BASS_ChannelGetTags(0, BASS_TAG_OGG), static_cast<const char *>(nullptr));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);

    // The code belongs to the thread that made the call.
    int other = -2;
    std::thread t([&] {
        BASS_GetVersion();
        other = BASS_ErrorGetCode();
        // Fails on purpose after the code was stored. The main thread must still see its own
        // BASS_ERROR_HANDLE and not this failure.
        BASS_StreamCreateFile(FALSE, "/no/such/file.mp3", 0, 0, 0);
    });
    t.join();
    QCOMPARE(other, BASS_OK);
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

void TestAudioFiles::autofreeOnStopAndEnd()
{
    // As the engine measures a file's duration: create, read, stop frees it.
    HSTREAM h = open("native", m_mp3, BASS_STREAM_AUTOFREE | BASS_STREAM_STATUS);
    QVERIFY(h);
    QVERIFY(BASS_ChannelGetLength(h, BASS_POS_BYTE) > 0);
    QVERIFY(BASS_ChannelStop(h));
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
    // The stopped state alone would also fit a live channel. The error left by the state query
    // shows that the handle is gone.
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);

    h = open("native", m_mp3, BASS_STREAM_AUTOFREE);
    QVERIFY(h);
    SyncCounter end;
    BASS_ChannelSetSync(h, BASS_SYNC_END, 0, &SyncCounter::proc, &end);
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QVERIFY(waitFor([&] { return end.calls.load() == 1; }, 10000));
    // The stream may be freed a little after the END callback, so the handle is asked for
    // repeatedly until it is unknown.
    QVERIFY(waitFor([&] {
                BASS_CHANNELINFO info;
                return !BASS_ChannelGetInfo(h, &info) && BASS_ErrorGetCode() == BASS_ERROR_HANDLE;
            },
                    2000));
}

QTEST_GUILESS_MAIN(TestAudioFiles)
#include "tst_audiofiles.moc"
