// The stream's effects: the band and preset tables, the compressor presets,
// the equaliser's centres and value texts, the preamp's scale, and tones
// measured after the effects while the stream plays on the no-sound device.
#include "signaltesthelpers.h"
#include "stream.h"

#include <QtTest>

#include <audio/effectpresets.h>

#include <functional>
#include <mutex>

using namespace SignalTest;

namespace {

// The default sample rate of the test files and the rate playedLevel() uses to turn seconds into
// samples, so tones measured there have to be written at this rate.
constexpr int kRate = 44100;
// The peak that counts as 0 dB in playedLevel(). A tone written at another amplitude is offset by
// their ratio, which the caller has to take out again.
constexpr double kAmplitude = 0.5;

// The stream with its effect handles in view.
class EffectsStream : public BASS::Stream
{
public:
    // The handles are protected members of the stream. A value of 0 means that the effect isn't
    // set.
    HFX eqHandle(int band) const { return m_hEQ[band]; }
    HFX dampHandle() const { return m_hDynamicAmp; }
};

// What a DSP after every effect of the stream hears.
struct Capture
{
    // The library calls dsp() from its own thread while the test polls size(), and the vector may
    // move its storage as it grows, so each access takes this lock.
    std::mutex lock;
    std::vector<float> samples;
    // Static, because the library takes a plain function pointer; the object comes back through
    // the user argument. The length is in bytes, so it is divided by the size of a float to find
    // the end of the block.
    static void dsp(HDSP, DWORD, void *buffer, DWORD length, void *user)
    {
        auto *self = static_cast<Capture *>(user);
        const auto *s = static_cast<const float *>(buffer);
        std::lock_guard<std::mutex> l(self->lock);
        self->samples.insert(self->samples.end(), s, s + length / sizeof(float));
    }
    size_t size()
    {
        std::lock_guard<std::mutex> l(lock);
        return samples.size();
    }
    // Returns a copy made under the lock, so the caller can work on it without holding up the
    // audio thread.
    std::vector<float> take()
    {
        std::lock_guard<std::mutex> l(lock);
        return samples;
    }
};

BASS_DX8_PARAMEQ bandParams(const EffectsStream &stream, int band)
{
    BASS_DX8_PARAMEQ p{};
    // A band without a live effect is marked by a centre of -1, which no real band has; its gain
    // then reads 0.
    if (!BASS_FXGetParameters(stream.eqHandle(band), &p))
        p.fCenter = -1;
    return p;
}

bool effectAlive(HFX fx)
{
    // Plain aligned bytes, because the handle may belong to effects with different parameter
    // structures. Only the success of the call matters, as it fails for a handle that has been
    // freed.
    alignas(8) unsigned char params[64];
    return fx && BASS_FXGetParameters(fx, params);
}

// A 1000 Hz tone of the test amplitude at the given rate.
QString tone(int rate = kRate, double frequency = 1000.0, double seconds = 3.0, double amplitude = kAmplitude)
{
    // Each parameter is part of the file name, so two different tones never share a file. The
    // signal description takes seconds first, unlike the argument order of this function.
    return writeSignal(QStringLiteral("tone-%1-%2-%3-%4.wav").arg(rate).arg(frequency).arg(seconds).arg(amplitude),
                       {{seconds, frequency, amplitude}}, rate);
}

// Opens the file on the stream, lets setup switch effects, plays it on the
// no-sound device and returns the level after the effects in dB relative to
// the tone as written (0 dB: unchanged).
double playedLevel(EffectsStream &stream, const QString &path, const std::function<void()> &setup)
{
    // -1000 stands for a failed step. It lies so far below any level expected here that the
    // caller's check fails and prints it.
    if (!stream.OpenFile(path, 0, false))
        return -1000;
    // Runs after the file is open, because the effects attach to an existing channel, and before
    // playback, so the first captured sample has already passed through them.
    setup();
    Capture heard;
    // A lower priority is called later, so -100 places the capture behind the effects and the
    // preamp.
    if (!BASS_ChannelSetDSP(stream.GetStreamHandle(), &Capture::dsp, &heard, -100))
        return -1000;
    if (!stream.Play(0))
        return -1000;
    // One second of stereo: 44100 * 2 = 88200 samples. The measurement ends at 1.0 s, so anything
    // shorter is rejected below.
    const size_t wanted = size_t(kRate) * 2 * 1;
    AudioTest::waitFor([&] { return heard.size() >= wanted; }, 20000);
    // Stopped before the samples are taken, and it also drops the stream's effects: whatever a
    // caller checks after playedLevel() is the state of a stopped stream.
    stream.Stop(0);
    // A sine has an RMS of its peak divided by the square root of 2. With a peak of 0.5 the
    // reference is about 0.354, and a tone at that level measures 0 dB.
    const auto s = heard.take();
    if (s.size() < wanted)
        return -1000;
    // The first 0.3 s let the filters settle.
    return dB(rms(s, 2, kRate, 0.3, 1.0) / (kAmplitude / std::sqrt(2.0)));
}

} // namespace

class TestStreamEffects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bandNamesAndPresets();
    void compressorPresets();
    void bandCentreFollowsTheRate_data();
    void bandCentreFollowsTheRate();
    void valuesTexts_data();
    void valuesTexts();
    void presetsByExactName();
    void nothingWithoutAStream();
    void preampScale();
    void preampTexts_data();
    void preampTexts();
    void measuredThroughThePlayingStream_data();
    void measuredThroughThePlayingStream();
    void effectsAppliedTwiceAreThereOnce();
    void stoppingDropsEveryEffect();
    void streamFreedDirectlyLeavesNoStaleHandles();
    void dynamicAmpRaisesAQuietTone();
    void gainCompressor();
};

void TestStreamEffects::initTestCase()
{
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    QString error;
    QVERIFY2(BASS::CBass::InitBass(-1, &error), qPrintable(error));
}

void TestStreamEffects::bandNamesAndPresets()
{
    // Starts with a leftover entry to show that the call replaces the list's content and doesn't
    // append to it; the preset list below is tested the same way.
    QStringList names{QStringLiteral("stale")};
    BASS::Stream::GetEQBandNames(names);
    QCOMPARE(names, QStringList({"  80 Hz  ", " 170 Hz ", " 310 Hz ", " 600 Hz ", "  1 kHz ", "  3 kHz  ",
                                 "  6 kHz ", " 12 kHz ", " 14 kHz ", " 16 kHz "}));

    QList<BASS::EQPreset> presets;
    presets.append(BASS::EQPreset{});
    BASS::Stream::GetEQPresets(presets);
    QStringList presetNames;
    for (const BASS::EQPreset &p : presets)
        presetNames.append(QString::fromLatin1(p.name));
    QCOMPARE(presetNames, QStringList({"Custom", "Classical", "Fullbass", "Pop", "Rock", "Soft", "Techno"}));
    QCOMPARE(presets.at(0).preamp, 12.0f);
    QCOMPARE(presets.at(3).preamp, 6.0f);
    const float fullbass[10] = {-3, 4, 3, -1, -1, 3, 0, -4, -5, -2};
    for (int b = 0; b < 10; ++b)
        QCOMPARE(presets.at(2).gains[b], fullbass[b]);
    const float techno[10] = {-6, 1, 4, -1, -1, -2, 0, 0, 5, 5};
    for (int b = 0; b < 10; ++b)
        QCOMPARE(presets.at(6).gains[b], techno[b]);
    // The table ends with an empty record.
    QVERIFY(BASS::Stream::GetEQPresetTable()[7].isEmpty());
}

void TestStreamEffects::compressorPresets()
{
    // The six numbers are compared in the order gain, attack, release, threshold, ratio, predelay.
    // Exact comparison is fine because the values are stored, not calculated.
    const auto same = [](const BASS_DX8_COMPRESSOR &a, const std::array<float, 6> &b) {
        return a.fGain == b[0] && a.fAttack == b[1] && a.fRelease == b[2] && a.fThreshold == b[3] && a.fRatio == b[4]
            && a.fPredelay == b[5];
    };
    QVERIFY(same(BASS::CBassCompressorLow(), {2.0f, 2.2f, 800.0f, -16.0f, 4.0f, 4.0f}));
    QVERIFY(same(BASS::CBassCompressorMedium(), {5.0f, 1.6f, 600.0f, -20.0f, 6.0f, 3.0f}));
    QVERIFY(same(BASS::CBassCompressorHigh(), {10.0f, 1.2f, 400.0f, -20.0f, 10.0f, 2.0f}));
    QVERIFY(same(CCompressor(), {0.0f, 0.1f, 50.0f, -10.0f, 10.0f, 0.0f}));
    BASS::CBassCompressor chosen = BASS::CBassCompressorLow();
    // A high preset assigned over a low one has to replace all six parameters, with none of the
    // low ones left behind.
    chosen = BASS::CBassCompressorHigh();
    QVERIFY(same(chosen.params(), {10.0f, 1.2f, 400.0f, -20.0f, 10.0f, 2.0f}));
}

// A band's centre is limited to a third of the sample rate. At 44100 Hz the limit is 14700, so the
// 16 kHz band moves down and the 14 kHz band stays; at 48000 Hz it is exactly 16000; at 22050 Hz
// it is 7350.
void TestStreamEffects::bandCentreFollowsTheRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("band");
    QTest::addColumn<float>("centre");
    QTest::newRow("44.1 kHz, 16 kHz band at a third of the rate") << 44100 << 9 << 14700.0f;
    QTest::newRow("44.1 kHz, 14 kHz band keeps its centre") << 44100 << 8 << 14000.0f;
    QTest::newRow("48 kHz, 16 kHz band keeps its centre") << 48000 << 9 << 16000.0f;
    QTest::newRow("22.05 kHz, 12 kHz band at 7350 Hz") << 22050 << 7 << 7350.0f;
    QTest::newRow("22.05 kHz, 6 kHz band keeps its centre") << 22050 << 6 << 6000.0f;
    QTest::newRow("22.05 kHz, 80 Hz band") << 22050 << 0 << 80.0f;
}

void TestStreamEffects::bandCentreFollowsTheRate()
{
    QFETCH(int, rate);
    QFETCH(int, band);
    QFETCH(float, centre);
    EffectsStream stream;
    QVERIFY(stream.OpenFile(tone(rate, 1000.0, 0.5), 0, false));
    stream.ApplyEqualizerBand(band, 3.0f);
    // Every band is made together with the first one set.
    for (int b = 0; b < BASS::Stream::EQ_MAX_BANDS; ++b)
        QVERIFY(stream.eqHandle(b) != 0);
    const BASS_DX8_PARAMEQ p = bandParams(stream, band);
    QCOMPARE(p.fCenter, centre);
    QCOMPARE(p.fBandwidth, 11.4f);
    QCOMPARE(p.fGain, 3.0f);
    stream.Stop(0);
}

void TestStreamEffects::valuesTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<float>>("gains");
    // The test first sets every band to -4, so a -4 in an expected list marks a band the text
    // didn't touch.
    QTest::newRow("three values, the rest unchanged")
        << "1,2,3" << QList<float>{1, 2, 3, -4, -4, -4, -4, -4, -4, -4};
    QTest::newRow("an empty part is 0") << "1,,3" << QList<float>{1, 0, 3, -4, -4, -4, -4, -4, -4, -4};
    QTest::newRow("twelve values, ten bands") << "1,2,3,4,5,6,7,8,9,10,11,12"
                                              << QList<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Blanks around a number are accepted and so is an exponent: -1e1 is -10.
    QTest::newRow("not a number is 0") << "x, 2.5 ,-1e1" << QList<float>{0, 2.5f, -10, -4, -4, -4, -4, -4, -4, -4};
    QTest::newRow("the dialog's own text") << "  0.0,-15.0, 15.0,  2.5, -0.1,  0.0,  0.0,  0.0,  0.0,  6.0"
                                           << QList<float>{0, -15, 15, 2.5f, -0.1f, 0, 0, 0, 0, 6};
    // An empty text acts like one empty part and sets the first band. The dialog's setValuesText()
    // differs here, as it leaves the sliders alone for an empty text.
    QTest::newRow("empty text sets band 0 to 0") << "" << QList<float>{0, -4, -4, -4, -4, -4, -4, -4, -4, -4};
}

void TestStreamEffects::valuesTexts()
{
    QFETCH(QString, text);
    QFETCH(QList<float>, gains);
    EffectsStream stream;
    QVERIFY(stream.OpenFile(tone(kRate, 1000.0, 0.5), 0, false));
    stream.ApplyEQValues(QStringLiteral("-4,-4,-4,-4,-4,-4,-4,-4,-4,-4"));
    stream.ApplyEQValues(text);
    for (int b = 0; b < 10; ++b)
        QCOMPARE(bandParams(stream, b).fGain, gains.at(b));
    stream.Stop(0);
}

void TestStreamEffects::presetsByExactName()
{
    EffectsStream stream;
    QVERIFY(stream.OpenFile(tone(kRate, 1000.0, 0.5), 0, false));
    stream.ApplyEQPreset(QStringLiteral("rock"));
    stream.ApplyEQPreset(QStringLiteral("Unknown"));
    // Zero handles show that an unknown name is turned down before any band is created, not merely
    // that the gains stay flat.
    for (int b = 0; b < 10; ++b)
        QCOMPARE(stream.eqHandle(b), HFX(0));

    stream.ApplyEQPreset(QStringLiteral("Rock"));
    const float rock[10] = {-1, 1, 2, 3, -1, -1, 0, 0, 4, 4};
    for (int b = 0; b < 10; ++b)
        QCOMPARE(bandParams(stream, b).fGain, rock[b]);
    // Another unknown name leaves the equaliser as it is.
    stream.ApplyEQPreset(QStringLiteral("ROCK"));
    for (int b = 0; b < 10; ++b)
        QCOMPARE(bandParams(stream, b).fGain, rock[b]);
    QVERIFY(BASS::Stream::FindEQPreset(QStringLiteral("Soft")));
    QVERIFY(!BASS::Stream::FindEQPreset(QStringLiteral("soft")));
    stream.Stop(0);
}

void TestStreamEffects::nothingWithoutAStream()
{
    EffectsStream stream;
    stream.CreateEQ();
    stream.ApplyEqualizerBand(3, 6.0f);
    stream.ApplyEQValues(QStringLiteral("1,2,3"));
    stream.ApplyEQPreset(QStringLiteral("Rock"));
    for (int b = 0; b < 10; ++b)
        QCOMPARE(stream.eqHandle(b), HFX(0));
    // With no file open the effect calls must do nothing and leave their handles at 0, and the
    // Remove calls further down must cope with effects that were never set.
    QCOMPARE(stream.SetDynamicAmp(ondaudio::kDynamicAmpDefault), BOOL(FALSE));
    stream.EnableDynamicAmp(true);
    QCOMPARE(stream.dampHandle(), HFX(0));
    stream.ApplyGainCompressor(5);
    QCOMPARE(stream.GetFXHandle(), DWORD(0));
    stream.RemoveEQ();
    stream.RemoveDynamicAmp();
    stream.RemoveCompressor();
    stream.ApplyPreamp(6.0f);
    // The preamp differs from the effects: without a stream it still remembers its level and that
    // it is on, and only the DSP handle is missing.
    QVERIFY(stream.IsPreampActive());
    QCOMPARE(stream.GetDSPHandle(), DWORD(0));
}

void TestStreamEffects::preampScale()
{
    EffectsStream stream;
    stream.ApplyPreamp(0.0f);
    QCOMPARE(stream.GetPreampGain(), 1.0f);
    // The gain is 10^(dB / 20). 20 * log10(2) is about 6.02 dB and gives a factor of 2, while -6
    // dB gives 0.501187. No file is needed, because this is pure state of the object.
    stream.ApplyPreamp(20.0f * std::log10(2.0f));
    QVERIFY(qAbs(stream.GetPreampGain() - 2.0f) < 1e-4f);
    stream.ApplyPreamp(-6.0f);
    QVERIFY(qAbs(stream.GetPreampGain() - 0.501187f) < 1e-4f);

    // Louder with every step up, over the whole range; +1 dB is above -1 dB.
    float last = 0;
    // Counts whole tenths and divides, so no rounding error builds up over the 301 steps from -15
    // to +15 dB. The gain must rise strictly, which also shows that the whole range is usable
    // without clamping.
    for (int tenth = -150; tenth <= 150; ++tenth) {
        stream.ApplyPreamp(float(tenth) / 10.0f);
        QVERIFY2(stream.GetPreampGain() > last, qPrintable(QString::number(tenth)));
        last = stream.GetPreampGain();
    }
    stream.ApplyPreamp(15.0f);
    const float top = stream.GetPreampGain();
    stream.ApplyPreamp(40.0f);
    // 40 dB is held at the upper end of the range and gives the same gain as 15 dB.
    QCOMPARE(stream.GetPreampGain(), top);
    // Each call covers one message, so the two values that are refused need two. An expected
    // message that never arrives fails the test.
    QTest::ignoreMessage(QtWarningMsg, "ApplyPreamp: not a level, preamp unchanged");
    QTest::ignoreMessage(QtWarningMsg, "ApplyPreamp: not a level, preamp unchanged");
    stream.ApplyPreamp(std::numeric_limits<float>::quiet_NaN());
    QCOMPARE(stream.GetPreampGain(), top);
    stream.ApplyPreamp(std::numeric_limits<float>::infinity());
    QCOMPARE(stream.GetPreampGain(), top);

    QVERIFY(stream.IsPreampActive());
    stream.DisablePreamp();
    QVERIFY(!stream.IsPreampActive());
    // Switching off keeps the level, which is what lets EnablePreamp(true) bring the preamp back
    // without a new value.
    QCOMPARE(stream.GetPreampGain(), top);
}

void TestStreamEffects::preampTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<float>("gain");
    QTest::newRow("empty") << "" << false << 0.0f;
    QTest::newRow("not a number") << "loud" << false << 0.0f;
    // As a text, 0 means no preamp and changes nothing. ApplyPreamp(0.0f) called directly does set
    // a level, a gain of 1.
    QTest::newRow("zero") << "0" << false << 0.0f;
    QTest::newRow("zero with a decimal") << " 0.0" << false << 0.0f;
    // Qt reads "nan" as a valid number, so it passes the text check and is refused by
    // ApplyPreamp() with a warning.
    QTest::newRow("nan") << "nan" << false << 0.0f;
    QTest::newRow("six") << "6" << true << 1.995262f;
    QTest::newRow("minus six with blanks") << " -6.0 " << true << 0.501187f;
}

void TestStreamEffects::preampTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, changes);
    QFETCH(float, gain);
    EffectsStream stream;
    // Registered for this row only: the other texts cause no warning, and waiting for one in vain
    // would fail them.
    if (text == QLatin1String("nan"))
        QTest::ignoreMessage(QtWarningMsg, "ApplyPreamp: not a level, preamp unchanged");
    stream.ApplyPreampText(text);
    QCOMPARE(stream.IsPreampActive(), changes);
    // A preamp that was never set reports a gain of 0, which sets it apart from one set to 0 dB
    // with a gain of 1. The gain column isn't used for those rows.
    if (changes)
        QVERIFY2(qAbs(stream.GetPreampGain() - gain) < 1e-4f, qPrintable(QString::number(stream.GetPreampGain())));
    else
        QCOMPARE(stream.GetPreampGain(), 0.0f);

    // A text that is no level leaves an earlier preamp as it was.
    stream.ApplyPreamp(3.0f);
    const float before = stream.GetPreampGain();
    stream.ApplyPreampText(QStringLiteral("0"));
    stream.ApplyPreampText(QString());
    QCOMPARE(stream.GetPreampGain(), before);
    QVERIFY(stream.IsPreampActive());
}

// The first column is a list of steps separated by semicolons, each a kind and an argument split
// at the colon. In "eq:0,0,0,0,6" the fifth value is band 4, the 1 kHz band.
void TestStreamEffects::measuredThroughThePlayingStream_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<double>("toneHz");
    QTest::addColumn<double>("expectDb");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("nothing on") << "" << 1000.0 << 0.0 << 0.1;
    QTest::newRow("1 kHz band +6 dB") << "eq:0,0,0,0,6" << 1000.0 << 6.0 << 0.75;
    QTest::newRow("1 kHz band -9 dB") << "eq:0,0,0,0,-9" << 1000.0 << -9.0 << 0.75;
    QTest::newRow("80 Hz band +12 dB") << "eq:12" << 80.0 << 12.0 << 0.75;
    QTest::newRow("12 kHz band +6 dB at its centre") << "eq:0,0,0,0,0,0,0,6" << 12000.0 << 6.0 << 1.0;
    // 8000 Hz is 1000 Hz doubled three times. That far from the centre the band should hardly act,
    // which checks its width and not its gain.
    QTest::newRow("1 kHz band +6 dB, tone three octaves up") << "eq:0,0,0,0,6" << 8000.0 << 0.0 << 1.0;
    QTest::newRow("preamp +6 dB") << "preamp:6" << 1000.0 << 6.0 << 0.2;
    QTest::newRow("preamp -6 dB") << "preamp:-6" << 1000.0 << -6.0 << 0.2;
    QTest::newRow("preamp +1 dB") << "preamp:1" << 1000.0 << 1.0 << 0.2;
    QTest::newRow("preamp -1 dB") << "preamp:-1" << 1000.0 << -1.0 << 0.2;
    QTest::newRow("preamp 0 dB leaves the tone") << "preamp:0" << 1000.0 << 0.0 << 0.1;
    // Its own +6 dB and part of the +6 dB of the 310 Hz band next to it.
    QTest::newRow("Classical preset at 170 Hz") << "preset:Classical" << 170.0 << 7.5 << 1.0;
    // +6 dB from the band and -6 dB from the preamp cancel out. If either were missing, the result
    // would be 6 dB off and far outside the tolerance.
    QTest::newRow("band and preamp add up") << "eq:0,0,0,0,6;preamp:-6" << 1000.0 << 0.0 << 0.75;
}

void TestStreamEffects::measuredThroughThePlayingStream()
{
    QFETCH(QString, what);
    QFETCH(double, toneHz);
    QFETCH(double, expectDb);
    QFETCH(double, tolerance);
    EffectsStream stream;
    // A quarter of the reference amplitude, a peak of 0.125, leaves headroom: even +12 dB brings
    // it only to about 0.5, so nothing clips and distorts the measurement.
    const double level = playedLevel(stream, tone(kRate, toneHz, 1.5, kAmplitude / 4), [&] {
        // Empty parts are skipped, so the row with an empty text applies no step and measures the
        // bare playback path.
        for (const QString &step : what.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString kind = step.section(QLatin1Char(':'), 0, 0), arg = step.section(QLatin1Char(':'), 1);
            if (kind == QLatin1String("eq"))
                stream.ApplyEQValues(arg);
            else if (kind == QLatin1String("preamp"))
                stream.ApplyPreampText(arg);
            else if (kind == QLatin1String("preset"))
                stream.ApplyEQPreset(arg);
        }
    });
    // The tone was written at a quarter of the reference amplitude.
    const double change = level - dB(0.25);
    // An unchanged tone measures about -12.04 dB against the reference. Subtracting dB(0.25),
    // which is the same number, leaves only what the effects added.
    QVERIFY2(std::fabs(change - expectDb) <= tolerance, qPrintable(QString::number(change)));
}

void TestStreamEffects::effectsAppliedTwiceAreThereOnce()
{
    EffectsStream stream;
    HFX firstDamp = 0;
    HFX bands[10] = {};
    DWORD dsp = 0;
    const double level = playedLevel(stream, tone(kRate, 1000.0, 1.5, kAmplitude / 4), [&] {
        stream.ApplyEQValues(QStringLiteral("0,0,0,0,6"));
        for (int b = 0; b < 10; ++b)
            bands[b] = stream.eqHandle(b);
        stream.ApplyEQValues(QStringLiteral("0,0,0,0,6"));
        // Custom is flat and sets the bands back to 0 dB. The values are applied once more
        // afterwards, so that the measurement sees +6 dB again.
        stream.ApplyEQPreset(QStringLiteral("Custom"));
        stream.ApplyEQValues(QStringLiteral("0,0,0,0,6"));
        stream.CreateEQ();
        // Unchanged handles show that later calls adjust the existing bands and don't stack a
        // second set on top of them.
        for (int b = 0; b < 10; ++b)
            QCOMPARE(stream.eqHandle(b), bands[b]);

        stream.ApplyPreamp(6.0f);
        dsp = stream.GetDSPHandle();
        stream.ApplyPreamp(6.0f);
        stream.EnablePreamp(true);
        QCOMPARE(stream.GetDSPHandle(), dsp);

        stream.EnableDynamicAmp(true);
        firstDamp = stream.dampHandle();
        stream.EnableDynamicAmp(true);
        QVERIFY(stream.dampHandle() != 0);
        // Unlike the bands and the preamp, this effect is replaced on a second call: there is a
        // new handle, and the old one has to be freed or both would act.
        QVERIFY(stream.dampHandle() != firstDamp);
        QVERIFY(!effectAlive(firstDamp));
        QVERIFY(effectAlive(stream.dampHandle()));
        // Switched off before playback, as its own boost would spoil the level measured below.
        stream.EnableDynamicAmp(false);
        QCOMPARE(stream.dampHandle(), HFX(0));
    });
    // Once the band and once the preamp: 12 dB, not 24.
    const double change = level - dB(0.25);
    QVERIFY2(std::fabs(change - 12.0) <= 1.0, qPrintable(QString::number(change)));
}

void TestStreamEffects::stoppingDropsEveryEffect()
{
    EffectsStream stream;
    const QString path = tone(kRate, 1000.0, 1.5, kAmplitude / 4);
    HFX band = 0, damp = 0;
    const double boosted = playedLevel(stream, path, [&] {
        stream.ApplyEQValues(QStringLiteral("0,0,0,0,6"));
        stream.ApplyPreamp(6.0f);
        stream.EnableDynamicAmp(true);
        stream.ApplyGainCompressor(5);
        // Copies of the handles, because the stream sets its own to 0 when it stops. They are
        // needed to ask the library whether the effects themselves are gone.
        band = stream.eqHandle(4);
        damp = stream.dampHandle();
    });
    QVERIFY2(boosted - dB(0.25) > 9.0, qPrintable(QString::number(boosted)));
    // Stopped: the handles are gone, the preamp is off and keeps its level.
    for (int b = 0; b < 10; ++b)
        QCOMPARE(stream.eqHandle(b), HFX(0));
    QCOMPARE(stream.dampHandle(), HFX(0));
    QCOMPARE(stream.GetFXHandle(), DWORD(0));
    QVERIFY(!stream.IsPreampActive());
    QVERIFY(qAbs(stream.GetPreampGain() - 1.995262f) < 1e-4f);
    QVERIFY(!effectAlive(band));
    QVERIFY(!effectAlive(damp));

    // Played again without applying them: the tone as written.
    const double plain = playedLevel(stream, path, [] {});
    QVERIFY2(std::fabs(plain - dB(0.25)) < 0.1, qPrintable(QString::number(plain)));

    // Applied again after the new connection: as before, once.
    const double again = playedLevel(stream, path, [&] {
        stream.ApplyEQValues(QStringLiteral("0,0,0,0,6"));
        // No level is given: the preamp returns with the +6 dB it kept through the stop, which
        // together with the band makes 12 dB.
        stream.EnablePreamp(true);
    });
    QVERIFY2(std::fabs(again - dB(0.25) - 12.0) <= 1.0, qPrintable(QString::number(again)));
}

void TestStreamEffects::streamFreedDirectlyLeavesNoStaleHandles()
{
    EffectsStream stream;
    const QString path = tone(kRate, 1000.0, 1.5, kAmplitude / 4);
    QVERIFY(stream.OpenFile(path, 0, false));
    stream.ApplyEQValues(QStringLiteral("0,0,0,0,6"));
    stream.ApplyPreamp(6.0f);
    stream.EnableDynamicAmp(true);
    stream.ApplyGainCompressor(5);
    // Kept for comparison with the next stream. A stream that went on using this number would set
    // the gain of an effect that no longer exists.
    const HFX oldBand = stream.eqHandle(4);
    // Freed without the engine's stop (as a reset or a new file does).
    QVERIFY(stream.FreeStream());
    QVERIFY(!effectAlive(oldBand));

    const double level = playedLevel(stream, path, [&] {
        stream.ApplyEQValues(QStringLiteral("0,0,0,0,6"));
        // A different, live handle shows that the band was created anew for the new channel and
        // that the old number wasn't taken for an existing effect.
        QVERIFY(stream.eqHandle(4) != oldBand);
        QVERIFY(effectAlive(stream.eqHandle(4)));
        stream.EnablePreamp(true);
        stream.ApplyGainCompressor(5);
        QVERIFY(effectAlive(stream.GetFXHandle()));
    });
    // Band and preamp both act on the new stream; the compressor (threshold
    // -10 dB, the tone peaks at -18 dB before the effects) holds the rest.
    QVERIFY2(level - dB(0.25) > 9.0, qPrintable(QString::number(level)));
}

void TestStreamEffects::dynamicAmpRaisesAQuietTone()
{
    // A steady tone at a peak of 0.3: below the boost's target, above its
    // quiet level. After the delay the boost raises it; without it the tone
    // stays as it is.
    const QString path = tone(kRate, 1000.0, 5.0, 0.3);
    // Decodes the file without playing it, so five seconds of sound don't take five seconds, and
    // both runs see identical input. Each call has its own stream, so no state of the boost
    // carries over.
    const auto decoded = [&path](bool boost) {
        EffectsStream stream;
        std::vector<float> out;
        if (!stream.OpenDecodeFile(path))
            return out;
        stream.EnableDynamicAmp(boost);
        std::vector<float> block(4096);
        for (;;) {
            // The size is given in bytes, 4096 * 4 = 16384, with the float flag combined into the
            // same argument. The return value is in bytes too and is divided again below.
            const DWORD got = stream.ChannelGetData(block.data(), DWORD(block.size() * sizeof(float)) | BASS_DATA_FLOAT);
            // 0xFFFFFFFF is the library's error value, which it also returns at the end of the
            // data. It has to be caught before it is used as a length.
            if (got == 0 || got == 0xFFFFFFFFu)
                break;
            out.insert(out.end(), block.begin(), block.begin() + got / sizeof(float));
        }
        return out;
    };
    const std::vector<float> plain = decoded(false);
    const std::vector<float> boosted = decoded(true);
    // At least 4 of the 5 seconds in stereo, 352800 samples, so that the late window below lies
    // well after the boost has set in.
    QVERIFY(plain.size() >= size_t(kRate) * 2 * 4);
    QCOMPARE(boosted.size(), plain.size());
    // Both runs are compared over the same window, so the tone's own level cancels out and only
    // the boost remains: close to 0 dB in the first second, more than 3 dB in the last.
    const double start = dB(rms(boosted, 2, kRate, 0.2, 1.0) / rms(plain, 2, kRate, 0.2, 1.0));
    const double end = dB(rms(boosted, 2, kRate, 4.0, 4.9) / rms(plain, 2, kRate, 4.0, 4.9));
    QVERIFY2(std::fabs(start) < 0.5, qPrintable(QString::number(start)));
    QVERIFY2(end > 3.0, qPrintable(QString::number(end)));
    // Never above the target level.
    QVERIFY(peak(boosted, 2, kRate, 0.0, 4.9) <= 0.95);
}

void TestStreamEffects::gainCompressor()
{
    EffectsStream stream;
    QVERIFY(stream.OpenFile(tone(kRate, 1000.0, 0.5), 0, false));
    BASS_DX8_COMPRESSOR p{};
    // The argument is the gain in dB. The other five parameters are the defaults that
    // compressorPresets() checks for CCompressor.
    stream.ApplyGainCompressor(0);
    const DWORD fx = stream.GetFXHandle();
    QVERIFY(fx);
    QVERIFY(BASS_FXGetParameters(fx, &p));
    QCOMPARE(p.fGain, 0.0f);
    QCOMPARE(p.fAttack, 0.1f);
    QCOMPARE(p.fRelease, 50.0f);
    QCOMPARE(p.fThreshold, -10.0f);
    QCOMPARE(p.fRatio, 10.0f);
    QCOMPARE(p.fPredelay, 0.0f);
    stream.ApplyGainCompressor(5);
    // The same handle means the second call changed the gain in place, so there is one compressor
    // and not two in a row.
    QCOMPARE(stream.GetFXHandle(), fx);
    QVERIFY(BASS_FXGetParameters(fx, &p));
    QCOMPARE(p.fGain, 5.0f);
    QCOMPARE(p.fThreshold, -10.0f);
    // The compressor sits beside the equaliser, neither replaces the other.
    stream.ApplyEQValues(QStringLiteral("3"));
    QCOMPARE(stream.GetFXHandle(), fx);
    QVERIFY(effectAlive(fx));
    stream.RemoveGainCompressor();
    QCOMPARE(stream.GetFXHandle(), DWORD(0));
    QVERIFY(!effectAlive(fx));
    // Removing the compressor must leave the equaliser alone, so the band set just before is still
    // alive.
    QVERIFY(effectAlive(stream.eqHandle(0)));
    stream.Stop(0);
}

// Starts a core application without a display: nothing here uses widgets, but the event loop is
// available.
QTEST_GUILESS_MAIN(TestStreamEffects)
#include "tst_streameffects.moc"
