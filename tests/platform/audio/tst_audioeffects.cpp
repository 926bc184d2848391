// The effects of the layer measured on generated tones: an equaliser band,
// the compressor and the dynamic amplification, on decoding channels (whole
// signal, exact) and on a stream playing on the no-sound device.
#include <QtTest>

#include <mutex>

#include "audio/bass.h"
#include "audio/effectdamp.h"
#include "audio/effectpresets.h"
#include "audiotesthelpers.h"
#include "signaltesthelpers.h"

using namespace AudioTest;
using namespace SignalTest;

namespace {

constexpr int kRate = 44100;

// The signal of a file after one effect with its parameters.
template <typename Params>
std::vector<float> processed(const QString &path, DWORD type, const Params &params)
{
    // Each call opens a channel of its own, so no filter state or gain passes from one measurement
    // to the next. An empty vector stands for a file that did not open, an effect that was refused
    // or parameters that were refused, which is why the callers check the result before they
    // measure it.
    HSTREAM h = openDecoding(path);
    if (!h)
        return {};
    HFX fx = BASS_ChannelSetFX(h, type, 0);
    // The parameters go in before the first pull; otherwise the start of the signal would be
    // shaped by the settings a new effect begins with. They travel as an untyped pointer, so the
    // compiler cannot notice a Params that does not fit the effect type.
    if (!fx || !BASS_FXSetParameters(fx, &params)) {
        BASS_StreamFree(h);
        return {};
    }
    auto out = pullAll(h);
    BASS_StreamFree(h);
    return out;
}

} // namespace

// Qt Test runs initTestCase first, then the test slots in the order they are declared, and
// cleanupTestCase last. A slot whose name ends in _data fills the table for the slot of the same
// name, which then runs once per row.
class TestAudioEffects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void eqBandRaisesItsCentre_data();
    void eqBandRaisesItsCentre();
    void eqBandCentreFollowsTheRateLimit();
    void compressorFollowsItsRatio_data();
    void compressorFollowsItsRatio();
    void compressorPresetsAreAccepted();
    void parametersOutOfRangeAreRefused();
    void dynamicAmpRaisesQuietPassages();
    void dynamicAmpLeavesNoiseAndLimitsPeaks();
    void dynamicAmpIsTheSameInAnyBlockSize();
    void effectsRunInPriorityOrder();
    void removingAnEffectRestoresTheSignal();
    void effectsChangeWhatIsPlayed();
    void effectsEndWithTheStream();
};

void TestAudioEffects::initTestCase()
{
    // This comes before any channel is made: it has DSP functions and effects work on float
    // samples whatever format a channel has.
    BASS_SetConfig(BASS_CONFIG_FLOATDSP, 1);
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    // A device that is already initialised serves just as well, so that error counts as success.
    QVERIFY(BASS_Init(-1, kRate, 0, nullptr, nullptr) || BASS_ErrorGetCode() == BASS_ERROR_ALREADY);
}

void TestAudioEffects::cleanupTestCase()
{
    BASS_Free();
}

void TestAudioEffects::eqBandRaisesItsCentre_data()
{
    QTest::addColumn<double>("toneHz");
    QTest::addColumn<double>("centreHz");
    QTest::addColumn<double>("gainDb");
    QTest::addColumn<double>("expectDb");
    QTest::addColumn<double>("tolerance");
    // The tolerance is set per row: half a decibel where the band should reach its full gain, a
    // whole one where a little of the bell's skirt may remain.
    QTest::newRow("+6 dB at the centre") << 1000.0 << 1000.0 << 6.0 << 6.0 << 0.5;
    QTest::newRow("-6 dB at the centre") << 1000.0 << 1000.0 << -6.0 << -6.0 << 0.5;
    // 15 dB is a factor of 5.62, so the 0.2 tone comes out near 1.12. That is past full scale,
    // which float samples can still carry.
    QTest::newRow("+15 dB at 80 Hz") << 80.0 << 80.0 << 15.0 << 15.0 << 0.5;
    QTest::newRow("two octaves above") << 4000.0 << 1000.0 << 6.0 << 0.0 << 1.0;
    QTest::newRow("two octaves below") << 250.0 << 1000.0 << 6.0 << 0.0 << 1.0;
    // 0.01 dB is a change of about 0.1 per cent, so a flat band must leave the tone practically as
    // it was.
    QTest::newRow("0 dB leaves the tone") << 1000.0 << 1000.0 << 0.0 << 0.0 << 0.01;
}

void TestAudioEffects::eqBandRaisesItsCentre()
{
    QFETCH(double, toneHz);
    QFETCH(double, centreHz);
    QFETCH(double, gainDb);
    QFETCH(double, expectDb);
    QFETCH(double, tolerance);
    // A part of a signal is given as seconds, hertz and amplitude. Rows with the same tone share a
    // file name and simply write the file again.
    QString path = writeSignal(QStringLiteral("eq-%1.wav").arg(toneHz), {{2.0, toneHz, 0.2}});
    QVERIFY(!path.isEmpty());
    HSTREAM plain = openDecoding(path);
    QVERIFY(plain);
    auto before = pullAll(plain);
    BASS_StreamFree(plain);
    BASS_DX8_PARAMEQ eq{float(centreHz), ondaudio::kEqBandwidth, float(gainDb)};
    auto after = processed(path, BASS_FX_DX8_PARAMEQ, eq);
    // This also catches a failed call of processed(), whose empty result cannot match the
    // untouched signal.
    QCOMPARE(after.size(), before.size());
    // The filter settles within a few periods; measure the rest.
    double change = dB(rms(after, 2, kRate, 0.5, 2.0) / rms(before, 2, kRate, 0.5, 2.0));
    // For the +6 dB row the rms goes from 0.141 to 0.282; the ratio of 1.995 is 6.0 dB.
    QVERIFY2(std::fabs(change - expectDb) <= tolerance, qPrintable(QString::number(change)));
    // Both channels alike.
    QVERIFY(std::fabs(rms(after, 2, kRate, 0.5, 2.0, 0) - rms(after, 2, kRate, 0.5, 2.0, 1)) < 1e-6);
}

void TestAudioEffects::eqBandCentreFollowsTheRateLimit()
{
    // A 22050 Hz stream: the player puts its 12 kHz band at 7350 Hz (a third
    // of the rate); a tone there is raised.
    const int rate = 22050;
    // The rate is passed on to the file, because the limit under test follows the channel's rate:
    // 22050 / 3 = 7350.
    QString path = writeSignal(QStringLiteral("eq-22k.wav"), {{2.0, 7350.0, 0.2}}, rate);
    BASS_DX8_PARAMEQ eq{7350.0f, ondaudio::kEqBandwidth, 6.0f};
    auto after = processed(path, BASS_FX_DX8_PARAMEQ, eq);
    QVERIFY(!after.empty());
    // No untouched copy is pulled here. The rms of a sine is its amplitude divided by the square
    // root of two, so 0.2 gives 0.141 to compare with.
    double change = dB(rms(after, 2, rate, 0.5, 2.0) / (0.2 / std::sqrt(2.0)));
    QVERIFY2(std::fabs(change - 6.0) <= 0.5, qPrintable(QString::number(change)));
    // A centre above a third of the rate is not accepted.
    HSTREAM h = openDecoding(path);
    HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_PARAMEQ, 0);
    QVERIFY(fx);
    BASS_DX8_PARAMEQ back{};
    QVERIFY(BASS_FXGetParameters(fx, &back));
    // No parameters were set on this effect, so what is read back is the centre it starts with. On
    // this channel that may be at most 7350 Hz.
    QVERIFY(back.fCenter <= rate / 3.0f);
    BASS_StreamFree(h);
}

void TestAudioEffects::compressorFollowsItsRatio_data()
{
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("gain");
    // -6 dBFS peaks, threshold -20, ratio 4: 14 dB over become 3.5.
    QTest::newRow("ratio 4") << 0.5 << -20.0 << 4.0 << 0.0;
    // The peak at -6.02 dB is 3.98 dB over the threshold, which a ratio of 10 turns into 0.4; with
    // the gain the result is -10 + 0.4 + 5 = -4.6 dB.
    QTest::newRow("ratio 10 with 5 dB gain") << 0.5 << -10.0 << 10.0 << 5.0;
    // An amplitude of 0.05 is -26 dB, under the threshold, so the level must stay where it is.
    QTest::newRow("below the threshold") << 0.05 << -20.0 << 4.0 << 0.0;
}

void TestAudioEffects::compressorFollowsItsRatio()
{
    QFETCH(double, amplitude);
    QFETCH(double, threshold);
    QFETCH(double, ratio);
    QFETCH(double, gain);
    QString path = writeSignal(QStringLiteral("comp-%1.wav").arg(amplitude), {{3.0, 1000.0, amplitude}});
    // The fields in order are gain, attack, release, threshold, ratio and predelay, with the times
    // in milliseconds.
    BASS_DX8_COMPRESSOR c{float(gain), 1.0f, 300.0f, float(threshold), float(ratio), 0.0f};
    auto out = processed(path, BASS_FX_DX8_COMPRESSOR, c);
    QVERIFY(!out.empty());
    const double inDb = dB(amplitude);
    const double over = std::max(0.0, inDb - threshold);
    // The part over the threshold is taken off and put back divided by the ratio. With ratio 4:
    // -6.02 - 13.98 + 3.5 = -16.5 dB. Below the threshold "over" is 0 and just the gain is left.
    const double expect = inDb - over + over / ratio + gain;
    // The first second is left out, so the peak is that of the settled gain and not of the moment
    // before the attack has taken hold.
    const double got = dB(peak(out, 2, kRate, 1.0, 3.0));
    QVERIFY2(std::fabs(got - expect) <= 1.0, qPrintable(QStringLiteral("%1 dB, expected %2").arg(got).arg(expect)));
}

void TestAudioEffects::compressorPresetsAreAccepted()
{
    QString path = writeSignal(QStringLiteral("comp-presets.wav"), {{1.0, 1000.0, 0.9}});
    HSTREAM h = openDecoding(path);
    QVERIFY(h);
    HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_COMPRESSOR, 0);
    QVERIFY(fx);
    for (const BASS_DX8_COMPRESSOR &p : {ondaudio::kCompressorLow, ondaudio::kCompressorMedium,
                                         ondaudio::kCompressorHigh, ondaudio::kCompressorStream}) {
        QVERIFY(BASS_FXSetParameters(fx, &p));
        BASS_DX8_COMPRESSOR back{};
        QVERIFY(BASS_FXGetParameters(fx, &back));
        // The structure is made of floats with no padding between them, so comparing the bytes
        // compares the values, and exactly: a preset may not be rounded or limited on its way
        // through.
        QCOMPARE(std::memcmp(&back, &p, sizeof p), 0);
    }
    // The high preset (10 dB gain, ratio 10 over -20 dB) on a loud tone.
    QVERIFY(BASS_FXSetParameters(fx, &ondaudio::kCompressorHigh));
    // The loop ended on the stream preset, so the high one had to be set again before this pull,
    // the first that runs samples through the effect.
    auto out = pullAll(h);
    double got = dB(peak(out, 2, kRate, 0.5, 1.0));
    // 0.9 is -0.9 dB, which is 19.1 dB over the threshold. A tenth of that is 1.9, so the result
    // is -20 + 1.9 + 10 = -8.1 dB.
    double expect = -20.0 + (dB(0.9) + 20.0) / 10.0 + 10.0;
    QVERIFY2(std::fabs(got - expect) <= 1.0, qPrintable(QString::number(got)));
    BASS_StreamFree(h);
}

void TestAudioEffects::parametersOutOfRangeAreRefused()
{
    QString path = writeSignal(QStringLiteral("params.wav"), {{0.2, 1000.0, 0.5}});
    HSTREAM h = openDecoding(path);
    HFX eq = BASS_ChannelSetFX(h, BASS_FX_DX8_PARAMEQ, 0);
    HFX comp = BASS_ChannelSetFX(h, BASS_FX_DX8_COMPRESSOR, 0);
    HFX damp = BASS_ChannelSetFX(h, BASS_FX_BFX_DAMP, 0);
    QVERIFY(eq && comp && damp);
    // Centre and bandwidth are values other tests set with success; the gain of 20 dB is what must
    // be refused. The largest gain used elsewhere is 15 dB.
    BASS_DX8_PARAMEQ badEq{1000.0f, 11.4f, 20.0f};
    QVERIFY(!BASS_FXSetParameters(eq, &badEq));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    // Here the ratio of 0.5 is at fault: below 1 it would expand instead of compress.
    BASS_DX8_COMPRESSOR badComp{0.0f, 1.0f, 300.0f, -20.0f, 0.5f, 0.0f};
    QVERIFY(!BASS_FXSetParameters(comp, &badComp));
    // The target level, the first field, is 0. The next call shows that a refusal leaves the
    // effect usable, since the same handle then takes valid parameters.
    BASS_BFX_DAMP badDamp{0.0f, 0.2f, 0.02f, 10.0f, 2.0f, -1};
    QVERIFY(!BASS_FXSetParameters(damp, &badDamp));
    QVERIFY(BASS_FXSetParameters(damp, &ondaudio::kDynamicAmpDefault));
    // Effects the layer does not have.
    QCOMPARE(BASS_ChannelSetFX(h, BASS_FX_DX8_CHORUS, 0), HFX(0));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
    BASS_StreamFree(h);
}

void TestAudioEffects::dynamicAmpRaisesQuietPassages()
{
    // A quiet passage (0.3, above the quiet level 0.2) of 5 s.
    QString path = writeSignal(QStringLiteral("damp-quiet.wav"), {{5.0, 440.0, 0.3}});
    auto out = processed(path, BASS_FX_BFX_DAMP, ondaudio::kDynamicAmpDefault);
    QVERIFY(!out.empty());
    // Untouched during the delay, then raised towards the 0.9 target.
    const double early = peak(out, 2, kRate, 0.2, 1.8);
    const double late = peak(out, 2, kRate, 4.0, 5.0);
    QVERIFY2(std::fabs(early - 0.3) < 0.01, qPrintable(QString::number(early)));
    // A gain of 3 takes 0.3 exactly to 0.9. The small margin above the target covers float
    // rounding, not an overshoot.
    QVERIFY2(late > 0.8 && late <= 0.9 + 1e-4, qPrintable(QString::number(late)));
    // The gain rises gradually, not in one step.
    const double middle = peak(out, 2, kRate, 2.1, 2.2);
    QVERIFY2(middle > 0.3 && middle < 0.8, qPrintable(QString::number(middle)));
}

void TestAudioEffects::dynamicAmpLeavesNoiseAndLimitsPeaks()
{
    // Below the quiet level (0.1) nothing is raised; a full-scale tone is
    // brought down to the target.
    QString path = writeSignal(QStringLiteral("damp-noise.wav"), {{4.0, 440.0, 0.1}, {1.0, 440.0, 1.0}});
    auto out = processed(path, BASS_FX_BFX_DAMP, ondaudio::kDynamicAmpDefault);
    QVERIFY(!out.empty());
    QVERIFY(std::fabs(peak(out, 2, kRate, 0.1, 3.9) - 0.1) < 0.005);
    // The window begins with the first loud sample, so the limit has to act at once and not after
    // the peak has passed.
    QVERIFY(peak(out, 2, kRate, 4.0, 5.0) <= 0.9 + 1e-4);
    // From 0.2 s into the loud part the level must also stay near the target, so the limiter may
    // not push it far below.
    QVERIFY(peak(out, 2, kRate, 4.2, 5.0) > 0.85);
}

void TestAudioEffects::dynamicAmpIsTheSameInAnyBlockSize()
{
    // Quiet, loud and noisy passages, with peaks that reach the target in
    // the middle of a step: the output does not depend on how the samples
    // are cut into blocks (one sample at a time included), on all channels
    // or on one of them.
    std::vector<float> signal;
    // A fixed seed and a plain congruential step, with unsigned overflow wrapping, give the same
    // noise on every run.
    unsigned noise = 12345;
    for (int f = 0; f < kRate * 6; ++f) {
        const double t = double(f) / kRate;
        const double level = t < 2.5 ? 0.3 : t < 3.0 ? 1.0 : t < 4.5 ? 0.05 : 0.6;
        noise = noise * 1103515245u + 12345u;
        // Sixteen bits of the state, 0 to 65535, are mapped to -0.05 to 0.05.
        const double hiss = (double((noise >> 8) & 0xffff) / 65535.0 - 0.5) * 0.1;
        const double tone = std::sin(2 * M_PI * 440.0 * t) * level;
        signal.push_back(float(tone + hiss));
        // The right channel has half the tone and the noise inverted, so a mix-up of the two
        // channels would change the output.
        signal.push_back(float(tone * 0.5 - hiss));
    }
    BASS_BFX_DAMP leftOnly = ondaudio::kDynamicAmpDefault;
    // Channel 1 is the left one; the right one should then pass through.
    leftOnly.lChannel = 1;
    for (const BASS_BFX_DAMP &params : {ondaudio::kDynamicAmpDefault, leftOnly}) {
        std::vector<float> whole = signal;
        ondaudio::EffectDamp reference(kRate, 2);
        QVERIFY(reference.setParameters(&params));
        reference.process(whole.data(), int(whole.size() / 2));
        // Without this check an effect that did nothing would pass the comparisons below.
        QVERIFY(whole != signal);
        for (int block : {1, 7, 441, 1000, 4096}) {
            std::vector<float> cut = signal;
            // The gain and the delay carry over from block to block, so each block size needs a
            // new effect.
            ondaudio::EffectDamp effect(kRate, 2);
            QVERIFY(effect.setParameters(&params));
            const int frames = int(cut.size() / 2);
            // The last block is often shorter: the 264600 frames in blocks of 1000 end with one of
            // 600.
            for (int at = 0; at < frames; at += block)
                effect.process(cut.data() + size_t(at) * 2, std::min(block, frames - at));
            float worst = 0.0f;
            for (size_t i = 0; i < cut.size(); ++i)
                worst = std::max(worst, std::fabs(cut[i] - whole[i]));
            QVERIFY2(worst < 1e-5f, qPrintable(QStringLiteral("block %1: %2").arg(block).arg(double(worst))));
        }
    }
}

void TestAudioEffects::effectsRunInPriorityOrder()
{
    QString path = writeSignal(QStringLiteral("order.wav"), {{1.0, 1000.0, 0.2}});
    HSTREAM h = openDecoding(path);
    DspCapture before, after;
    QVERIFY(BASS_ChannelSetDSP(h, &DspCapture::dsp, &before, 10));
    QVERIFY(BASS_ChannelSetDSP(h, &DspCapture::dsp, &after, -10));
    // Higher priorities run first: the capture at 10 hears the signal before this effect at 0, the
    // capture at -10 after it.
    HFX eq = BASS_ChannelSetFX(h, BASS_FX_DX8_PARAMEQ, 0);
    BASS_DX8_PARAMEQ p{1000.0f, 11.4f, 12.0f};
    QVERIFY(BASS_FXSetParameters(eq, &p));
    pullAll(h);
    BASS_StreamFree(h);
    auto a = before.take(), b = after.take();
    QCOMPARE(a.size(), b.size());
    QVERIFY(std::fabs(dB(rms(a, 2, kRate, 0.3, 1.0)) - dB(0.2 / std::sqrt(2.0))) < 0.1);
    QVERIFY(std::fabs(dB(rms(b, 2, kRate, 0.3, 1.0) / rms(a, 2, kRate, 0.3, 1.0)) - 12.0) < 0.5);
}

void TestAudioEffects::removingAnEffectRestoresTheSignal()
{
    QString path = writeSignal(QStringLiteral("remove.wav"), {{2.0, 1000.0, 0.5}});
    HSTREAM plain = openDecoding(path);
    auto reference = pullAll(plain);
    BASS_StreamFree(plain);

    HSTREAM h = openDecoding(path);
    HFX comp = BASS_ChannelSetFX(h, BASS_FX_DX8_COMPRESSOR, 1);
    HFX eq = BASS_ChannelSetFX(h, BASS_FX_DX8_PARAMEQ, 0);
    QVERIFY(BASS_FXSetParameters(comp, &ondaudio::kCompressorMedium));
    BASS_DX8_PARAMEQ p{1000.0f, 11.4f, -6.0f};
    QVERIFY(BASS_FXSetParameters(eq, &p));
    // One second of stereo. The request below counts in bytes, four per sample, with the float
    // flag added to the length.
    std::vector<float> block(44100 * 2);
    DWORD got = BASS_ChannelGetData(h, block.data(), DWORD(block.size() * 4) | BASS_DATA_FLOAT);
    QCOMPARE(got, DWORD(block.size() * 4));
    // First make sure the effects were at work; otherwise the comparison after their removal would
    // prove nothing.
    QVERIFY(std::fabs(dB(rms(block, 2, kRate, 0.5, 1.0) / rms(reference, 2, kRate, 0.5, 1.0))) > 3.0);
    QVERIFY(BASS_ChannelRemoveFX(h, comp));
    QVERIFY(BASS_ChannelRemoveFX(h, eq));
    QVERIFY(!BASS_ChannelRemoveFX(h, eq));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    auto rest = pullAll(h);
    BASS_StreamFree(h);
    QCOMPARE(rest.size() + block.size(), reference.size());
    // The match is exact from the first sample after the removal, so neither the filter nor the
    // compressor may leave a tail.
    for (size_t i = 0; i < rest.size(); ++i)
        QCOMPARE(rest[i], reference[block.size() + i]);
}

void TestAudioEffects::effectsChangeWhatIsPlayed()
{
    // On the real-time no-sound device: a DSP after the effects hears the
    // band raised, and the level meter follows.
    QString path = writeSignal(QStringLiteral("played.wav"), {{3.0, 1000.0, 0.2}});
    std::u16string name = wide(path);
    HSTREAM h = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, BASS_UNICODE | BASS_SAMPLE_FLOAT);
    QVERIFY(h);
    DspCapture heard;
    QVERIFY(BASS_ChannelSetDSP(h, &DspCapture::dsp, &heard, -100));
    HFX eq = BASS_ChannelSetFX(h, BASS_FX_DX8_PARAMEQ, 0);
    BASS_DX8_PARAMEQ p{1000.0f, 11.4f, 6.0f};
    QVERIFY(BASS_FXSetParameters(eq, &p));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    // Two samples per frame, so this waits for one second of sound; the measurement below uses the
    // part from 0.3 s to 1.0 s.
    QVERIFY(waitFor([&] { return heard.take().size() >= size_t(kRate) * 2; }, 5000));
    // The level is read while the stream still exists, since its handle is gone after the free.
    const int level = leftLevel(BASS_ChannelGetLevel(h));
    BASS_StreamFree(h);
    auto s = heard.take();
    const double change = dB(rms(s, 2, kRate, 0.3, 1.0) / (0.2 / std::sqrt(2.0)));
    QVERIFY2(std::fabs(change - 6.0) < 0.5, qPrintable(QString::number(change)));
    // Peak 0.2 raised by 6 dB is about 0.4 of full scale.
    QVERIFY2(level > 32768 * 0.35 && level < 32768 * 0.45, qPrintable(QString::number(level)));
}

void TestAudioEffects::effectsEndWithTheStream()
{
    QString path = writeSignal(QStringLiteral("end.wav"), {{0.5, 1000.0, 0.5}});
    HSTREAM h = openDecoding(path);
    HFX eq = BASS_ChannelSetFX(h, BASS_FX_DX8_PARAMEQ, 0);
    HFX damp = BASS_ChannelSetFX(h, BASS_FX_BFX_DAMP, 0);
    QVERIFY(eq && damp && eq != damp);
    QVERIFY(BASS_StreamFree(h));
    BASS_DX8_PARAMEQ p{1000.0f, 11.4f, 3.0f};
    // The effects' handles end with their channel, so a late change of parameters must fail on the
    // handle and not reach a freed effect.
    QVERIFY(!BASS_FXSetParameters(eq, &p));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    QVERIFY(!BASS_FXSetParameters(damp, &ondaudio::kDynamicAmpDefault));
}

QTEST_GUILESS_MAIN(TestAudioEffects)
#include "tst_audioeffects.moc"
