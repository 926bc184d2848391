// The stream's sound effects: the ten-band equaliser, the preamp in the
// engine's DSP, the dynamic boost and the compressor presets.
//
// Every effect lives on the open stream handle only: stopping the stream
// drops them (OnFreeStream), and the program applies them again after each
// connection.
#include "stream.h"

#include <audio/effectpresets.h>

#include <QLoggingCategory>

#include <cmath>
#include <cstdint>

Q_LOGGING_CATEGORY(lcStreamEffects, "ondavia.engine.effects", QtInfoMsg)

namespace BASS {

// ApplyEQPreset indexes a preset's gains with band numbers up to EQ_MAX_BANDS; a shorter gain
// array would be read past its end.
static_assert(Stream::EQ_MAX_BANDS == EQPreset::Bands, "one gain per band");

// ---------------------------------------------------------------- compressor presets

CBassCompressor::CBassCompressor()
    : BASS_DX8_COMPRESSOR{}
{
}

CBassCompressor::CBassCompressor(const BASS_DX8_COMPRESSOR &values)
    : BASS_DX8_COMPRESSOR(values)
{
}

CBassCompressor::~CBassCompressor() = default;

CBassCompressorLow::CBassCompressorLow()
    : CBassCompressor(ondaudio::kCompressorLow)
{
}

CBassCompressorMedium::CBassCompressorMedium()
    : CBassCompressor(ondaudio::kCompressorMedium)
{
}

CBassCompressorHigh::CBassCompressorHigh()
    : CBassCompressor(ondaudio::kCompressorHigh)
{
}

} // namespace BASS

// Only the starting values come from the preset: ApplyGainCompressor overwrites fGain on its own
// copy before use.
CCompressor::CCompressor()
    : BASS::CBassCompressor(ondaudio::kCompressorStream)
{
}

namespace BASS {

namespace {

// The position is the band number used by ApplyEqualizerBand. The padding blanks are part of the
// names and reach the caller of GetEQBandNames.
const char *const kBandNames[Stream::EQ_MAX_BANDS] = {
    "  80 Hz  ", " 170 Hz ", " 310 Hz ", " 600 Hz ", "  1 kHz ",
    "  3 kHz  ", "  6 kHz ", " 12 kHz ", " 14 kHz ", " 16 kHz ",
};

// The braces hold one gain in dB per band, lowest band first: Techno lowers the first by 6 and
// raises the last two by 5. The empty record ends the loops of GetEQPresets and FindEQPreset, so
// new presets go before it.
const EQPreset kPresets[] = {
    {"Custom", 12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Classical", 12, {0, 6, 6, 3, 0, 0, 0, 0, 2, 2}},
    {"Fullbass", 5, {-3, 4, 3, -1, -1, 3, 0, -4, -5, -2}},
    {"Pop", 6, {-2, -1, 0, 1, 3, 3, 1, 0, -1, -2}},
    {"Rock", 5, {-1, 1, 2, 3, -1, -1, 0, 0, 4, 4}},
    {"Soft", 5, {0, 1, 2, 0, 0, 0, 0, 0, 2, 2}},
    {"Techno", 5, {-6, 1, 4, -1, -1, -2, 0, 0, 5, 5}},
    {},
};

// The preamp's range: that of the equaliser's sliders.
constexpr float kPreampMinDb = -15.0f;
constexpr float kPreampMaxDb = 15.0f;

// An effect handle that still answers (its channel has not been freed).
bool effectAlive(HFX fx)
{
    if (!fx)
        return false;
    // Room for the largest parameter record of any effect.
    alignas(8) unsigned char params[64];
    // Reading the parameters is just a probe: the call fails for a handle that is gone, and the
    // values are thrown away.
    return BASS_FXGetParameters(fx, params);
}

// Bytes per sample of the blocks the DSP gets for the open channel.
int dspSampleBytes(Stream &stream)
{
    // With this setting BASS hands float blocks to every DSP, whatever the channel's own format,
    // so the channel flags no longer matter.
    if (BASS_GetConfig(BASS_CONFIG_FLOATDSP) == 1)
        return 4;
    BASS_CHANNELINFO info{};
    if (!stream.ChannelGetInfo(&info) || (info.flags & BASS_SAMPLE_FLOAT))
        return 4;
    // A channel with neither the float nor the 8-bit flag has 16-bit samples.
    return (info.flags & BASS_SAMPLE_8BITS) ? 1 : 2;
}

} // namespace

// ---------------------------------------------------------------- tables

void Stream::GetEQBandNames(QStringList &names)
{
    names.clear();
    for (const char *name : kBandNames)
        names.append(QString::fromLatin1(name));
}

void Stream::GetEQPresets(QList<EQPreset> &presets)
{
    presets.clear();
    // The empty end record is not copied into the list.
    for (const EQPreset *p = kPresets; !p->isEmpty(); ++p)
        presets.append(*p);
}

const EQPreset *Stream::GetEQPresetTable()
{
    // Points into the static table: the caller must not free it and has to stop at the empty
    // record.
    return kPresets;
}

const EQPreset *Stream::FindEQPreset(const QString &name)
{
    for (const EQPreset *p = kPresets; !p->isEmpty(); ++p) {
        // The case counts: "Rock" is found, "rock" is not.
        if (name == QLatin1String(p->name))
            return p;
    }
    return nullptr;
}

// ---------------------------------------------------------------- handles

bool Stream::adoptEffectsStream()
{
    // The callers already hold this mutex when they come here, which works only because it is
    // recursive.
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    const DWORD stream = GetStreamHandle();
    // Also true with no stream before and none now, as both are 0.
    if (stream == m_effectsStream)
        return false;
    // The stream the handles were made on went away without OnFreeStream
    // (freed directly): its effects went with it.
    for (HFX &fx : m_hEQ)
        fx = 0;
    m_hDynamicAmp = 0;
    // Probed instead of simply cleared, so a handle that still answers is kept.
    if (m_hFX && !effectAlive(m_hFX))
        m_hFX = 0;
    // The engine's DSP handle may be one of the old stream as well: put the
    // DSP on this one afresh (on no stream, forget it).
    if (m_hDSP) {
        if (stream)
            SetDSP();
        else
            RemoveOwnDSP();
    }
    // From here on the handles count as this stream's; GetEQBandGain compares against this value.
    m_effectsStream = stream;
    return true;
}

// ---------------------------------------------------------------- equaliser

void Stream::CreateEQ()
{
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    // Has to come before the loop: handles left from an earlier stream are not 0, and their bands
    // would be skipped.
    adoptEffectsStream();
    const DWORD stream = GetStreamHandle();
    if (!stream)
        return;
    for (HFX &fx : m_hEQ) {
        // Only bands without a filter get one, so a second call does not stack filters. A failed
        // call leaves 0, and the next CreateEQ tries that band again.
        if (fx == 0)
            fx = BASS_ChannelSetFX(stream, BASS_FX_DX8_PARAMEQ, 0);
    }
}

void Stream::RemoveEQ()
{
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    adoptEffectsStream();
    const DWORD stream = GetStreamHandle();
    for (HFX &fx : m_hEQ) {
        if (fx != 0 && stream)
            BASS_ChannelRemoveFX(stream, fx);
        // Forgotten without a stream too, so that CreateEQ starts afresh.
        fx = 0;
    }
}

void Stream::ApplyEqualizerBand(int band, float gain)
{
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    adoptEffectsStream();
    if (!GetStreamHandle())
        return;
    if (band < 0 || band >= EQ_MAX_BANDS) {
        qCWarning(lcStreamEffects) << "ApplyEqualizerBand: no band" << band
                                   << "(nBand >= 0 && nBand < Stream::EQ_MAX_BANDS)";
        return;
    }
    // One missing band is enough to have CreateEQ fill in all that are missing.
    if (m_hEQ[band] == 0)
        CreateEQ();

    float freq = 0;
    ChannelGetAttribute(BASS_ATTRIB_FREQ, &freq);
    // A band sits no higher than a third of the stream's rate.
    const int limit = int(freq / 3.0f);
    const float nominal = ondaudio::kEqCentres[band];

    BASS_DX8_PARAMEQ params{};
    params.fCenter = float(limit) < nominal ? float(limit) : nominal;
    params.fBandwidth = ondaudio::kEqBandwidth;
    params.fGain = gain;
    qCDebug(lcStreamEffects) << "Stream::ApplyEqualizerBand fBandwidth " << params.fBandwidth;
    qCDebug(lcStreamEffects) << "Stream::ApplyEqualizerBand fCenter " << params.fCenter;
    qCDebug(lcStreamEffects) << "Stream::ApplyEqualizerBand fGain " << params.fGain;
    // A refusal is only logged; the caller is not told.
    if (!BASS_FXSetParameters(m_hEQ[band], &params))
        qCDebug(lcStreamEffects) << "band" << band << "not set, error" << BASS_ErrorGetCode();
}

bool Stream::GetEQBandGain(int band, float *gain) const
{
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    // A const method cannot adopt the new stream, so it compares the handles instead: filters made
    // on another stream count as absent.
    if (band < 0 || band >= EQ_MAX_BANDS || m_hEQ[band] == 0 || m_effectsStream != GetStreamHandle())
        return false;
    BASS_DX8_PARAMEQ params{};
    if (!BASS_FXGetParameters(m_hEQ[band], &params))
        return false;
    // With a null pointer the call just tells whether the band has a working filter.
    if (gain)
        *gain = params.fGain;
    return true;
}

void Stream::ApplyEQValues(const QString &text)
{
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    // Empty parts are kept because the position is the band: "3,,5" gives band 0 3 dB, band 1 0 dB
    // and band 2 5 dB.
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    // A short list leaves the remaining bands as they are; values past the tenth are ignored.
    for (int band = 0; band < parts.size() && band < EQ_MAX_BANDS; ++band) {
        bool ok = false;
        const float gain = parts.at(band).trimmed().toFloat(&ok);
        ApplyEqualizerBand(band, ok ? gain : 0.0f);
    }
}

void Stream::ApplyEQPreset(const QString &name)
{
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    const EQPreset *preset = FindEQPreset(name);
    // An unknown name changes nothing, so the bands keep their present gains.
    if (!preset || !GetStreamHandle())
        return;
    CreateEQ();
    for (int band = 0; band < EQ_MAX_BANDS; ++band)
        ApplyEqualizerBand(band, preset->gains[band]);
}

// ---------------------------------------------------------------- preamp

void Stream::ApplyPreampText(const QString &text)
{
    bool ok = false;
    const float db = text.trimmed().toFloat(&ok);
    // A text that is 0 or no number leaves the preamp as it is, whether on or off.
    if (ok && db != 0.0f)
        ApplyPreamp(db);
}

void Stream::ApplyPreamp(float db)
{
    // NaN compares with nothing, so the clamp below could not be relied on to stop it, and it
    // would then be multiplied into every sample.
    if (!std::isfinite(db)) {
        qCWarning(lcStreamEffects) << "ApplyPreamp: not a level, preamp unchanged";
        return;
    }
    // A level in dB as an amplitude factor: 0 dB leaves the sound as it is,
    // each step up is louder than the one below.
    const float clamped = qBound(kPreampMinDb, db, kPreampMaxDb);
    // 6 dB gives about 2.0 and -15 dB about 0.18; a request for 20 dB is held at 15, about 5.6.
    const float gain = std::pow(10.0f, clamped / 20.0f);
    // Stored before the preamp is switched on, so the mixing thread does not start with an old
    // gain.
    m_preampGain.store(gain);
    qCDebug(lcStreamEffects) << "Stream::ApplyPreamp(float db)" << db << "gain" << gain;
    EnablePreamp(true);
}

void Stream::EnablePreamp(bool on)
{
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    adoptEffectsStream();
    if (on && GetStreamHandle()) {
        // The sample size is set before the DSP is installed, so that DSPProc splits this stream's
        // blocks at the right width.
        m_preampSampleBytes.store(dspSampleBytes(*this));
        InstallDSP();
    }
    // Switching off clears the flag, and DSPProc then leaves the samples alone. Switching on
    // without a stream sets the flag but installs no DSP.
    m_preampOn.store(on);
}

bool Stream::IsPreampActive() const
{
    // A gain of 0 is the initial value, meaning no level was applied yet: ApplyPreamp's factors
    // stay above 0.17. Without this test, EnablePreamp(true) on its own would mute the sound.
    return m_preampOn.load() && m_preampGain.load() != 0.0f;
}

void Stream::DSPProc(HDSP dsp, DWORD channel, void *buffer, DWORD length)
{
    // The base class gets the block first, before the gain changes it.
    CBass::DSPProc(dsp, channel, buffer, length);
    if (!buffer || !IsPreampActive())
        return;
    // Read once per block, so a level changed meanwhile takes effect from the next block. This
    // method runs on the mixing thread and takes no lock here, relying on the atomics instead.
    const float gain = m_preampGain.load();
    switch (m_preampSampleBytes.load()) {
    case 4: {
        auto *samples = static_cast<float *>(buffer);
        // The length is in bytes: 4096 bytes are 1024 float samples, or 2048 of 16 bits.
        const DWORD count = length / sizeof(float);
        // Float samples are not clamped here; louder ones may go beyond 1.0.
        for (DWORD i = 0; i < count; ++i)
            samples[i] *= gain;
        break;
    }
    case 2: {
        auto *samples = static_cast<int16_t *>(buffer);
        const DWORD count = length / sizeof(int16_t);
        for (DWORD i = 0; i < count; ++i) {
            const float v = float(samples[i]) * gain;
            // 30000 at a factor of 2 would be 60000 and is held at 32767; converting a value out
            // of range to int16_t is undefined.
            samples[i] = int16_t(qBound(-32768.0f, v, 32767.0f));
        }
        break;
    }
    case 1: {
        auto *samples = static_cast<uint8_t *>(buffer);
        for (DWORD i = 0; i < length; ++i) {
            // Unsigned 8-bit samples have their silence at 128, so the gain works on the distance
            // from it: 192 at a factor of 1.5 becomes 64 * 1.5 + 128 = 224. At a factor of 3 the
            // distance is held at 127, which gives 255.
            const float v = (float(samples[i]) - 128.0f) * gain;
            samples[i] = uint8_t(qBound(-128.0f, v, 127.0f) + 128.0f);
        }
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- dynamic boost

BOOL Stream::SetDynamicAmp(const BASS_BFX_DAMP &params)
{
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    adoptEffectsStream();
    const DWORD stream = GetStreamHandle();
    if (!stream)
        return FALSE;
    // The old effect is replaced; otherwise two boosts would work on the same channel.
    if (m_hDynamicAmp)
        RemoveDynamicAmp();
    qCDebug(lcStreamEffects) << "Stream::SetDynamicAmp";
    m_hDynamicAmp = BASS_ChannelSetFX(stream, BASS_FX_BFX_DAMP, 0);
    // If the effect could not be created, the handle is 0 and this call fails, so the caller gets
    // FALSE for either failure.
    return BASS_FXSetParameters(m_hDynamicAmp, &params);
}

void Stream::RemoveDynamicAmp()
{
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    // Clears a handle made on an earlier stream, so the code below does not try to remove it from
    // the present one.
    adoptEffectsStream();
    const DWORD stream = GetStreamHandle();
    if (!m_hDynamicAmp)
        return;
    if (stream) {
        qCDebug(lcStreamEffects) << "Stream::RemoveDynamicAmp";
        BASS_ChannelRemoveFX(stream, m_hDynamicAmp);
    }
    m_hDynamicAmp = 0;
}

void Stream::EnableDynamicAmp(bool on)
{
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    if (on)
        SetDynamicAmp(ondaudio::kDynamicAmpDefault);
    else
        RemoveDynamicAmp();
}

// ---------------------------------------------------------------- compressor

void Stream::ApplyGainCompressor(int gain)
{
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    adoptEffectsStream();
    if (!GetStreamHandle())
        return;
    CCompressor compressor;
    // 0 keeps the gain of the preset; other values replace it, and the remaining fields stay the
    // preset's.
    if (gain != 0)
        compressor.fGain = float(gain);
    ApplyCompressor(compressor);
}

void Stream::RemoveCompressor()
{
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    // The history restarts even when no stream is open.
    ResetLevelHistory();
    adoptEffectsStream();
    if (GetStreamHandle())
        RemoveOwnFX();
}

// ---------------------------------------------------------------- freeing

void Stream::OnFreeStream()
{
    const std::lock_guard<std::recursive_mutex> lock(m_effectsMutex);
    // The removals need the stream handle to take the effects off the channel, so they come before
    // the base class has its turn.
    RemoveEQ();
    DisablePreamp();
    RemoveDynamicAmp();
    // Only the write position goes back to 0; old levels stay readable until GetLevels overwrites
    // them.
    ResetLevelHistory();
    BassQt::OnFreeStream();
}

} // namespace BASS
