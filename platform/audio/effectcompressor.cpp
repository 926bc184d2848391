/*
 * Lowers the level of loud passages, with one gain shared by all channels of a frame. process()
 * follows the peak with an envelope, turns the excess over the threshold into a gain and applies
 * it to the delayed signal. derive() must run after each parameter change, since process() uses
 * its results.
 */
#include "audio/effectcompressor.h"

#include <algorithm>
#include <cmath>

namespace ondaudio {

namespace {

constexpr float kMaxPredelayMs = 4.0f;

// One-pole smoothing factor for a time constant: 10 ms at 44100 Hz is 441 samples, giving
// exp(-1/441), about 0.9977.
float coefficient(float ms, int rate)
{
    const float samples = ms * 0.001f * float(rate);
    return samples <= 0.0f ? 0.0f : std::exp(-1.0f / samples);
}

} // namespace

EffectCompressor::EffectCompressor(int rate, int chans)
    : m_rate(rate)
    , m_chans(chans)
{
    // One slot more than the longest delay keeps the read and write positions apart: 4 ms at 44100
    // Hz is 176.4 frames, rounded up to 177, so 178 slots.
    m_delayCapacity = int(std::ceil(kMaxPredelayMs * 0.001f * float(rate))) + 1;
    m_delay.assign(size_t(m_delayCapacity) * size_t(chans), 0.0f);
    derive();
}

bool EffectCompressor::setParameters(const void *params)
{
    const auto *p = static_cast<const BASS_DX8_COMPRESSOR *>(params);
    // Written as negated ranges so that a NaN fails too; a refused record leaves the old
    // parameters in force.
    if (!(p->fGain >= -60.0f && p->fGain <= 60.0f) || !(p->fAttack >= 0.01f && p->fAttack <= 500.0f)
        || !(p->fRelease >= 50.0f && p->fRelease <= 3000.0f) || !(p->fThreshold >= -60.0f && p->fThreshold <= 0.0f)
        || !(p->fRatio >= 1.0f && p->fRatio <= 100.0f) || !(p->fPredelay >= 0.0f && p->fPredelay <= kMaxPredelayMs))
        return false;
    m_params = *p;
    derive();
    return true;
}

bool EffectCompressor::getParameters(void *params) const
{
    *static_cast<BASS_DX8_COMPRESSOR *>(params) = m_params;
    return true;
}

void EffectCompressor::reset()
{
    m_envelope = 0;
    std::fill(m_delay.begin(), m_delay.end(), 0.0f);
    m_delayPos = 0;
}

void EffectCompressor::derive()
{
    m_attackCoef = coefficient(m_params.fAttack, m_rate);
    m_releaseCoef = coefficient(m_params.fRelease, m_rate);
    m_slope = 1.0f - 1.0f / m_params.fRatio;
    m_makeup = std::pow(10.0f, m_params.fGain / 20.0f);
    m_delayFrames = std::min(m_delayCapacity - 1, int(std::lrint(m_params.fPredelay * 0.001f * float(m_rate))));
}

void EffectCompressor::process(float *samples, int frames)
{
    const float threshold = m_params.fThreshold;
    const size_t chans = size_t(m_chans);
    for (int f = 0; f < frames; ++f) {
        float *frame = samples + size_t(f) * chans;
        float peak = 0.0f;
        for (size_t c = 0; c < chans; ++c)
            peak = std::max(peak, std::fabs(frame[c]));
        const float coef = peak > m_envelope ? m_attackCoef : m_releaseCoef;
        m_envelope = coef * m_envelope + (1.0f - coef) * peak;
        // Ends the decay at exact zero, which avoids denormals and skips the logarithm below.
        if (m_envelope < 1e-12f)
            m_envelope = 0.0f;

        float gain = m_makeup;
        if (m_envelope > 0.0f) {
            const float levelDb = 20.0f * std::log10(m_envelope);
            // With threshold -20 dB and ratio 4 the slope is 0.75: a level of -8 dB is 12 over and
            // is cut by 9, leaving -17 dB before make-up gain.
            if (levelDb > threshold)
                gain *= std::pow(10.0f, -(levelDb - threshold) * m_slope / 20.0f);
        }

        if (m_delayFrames > 0) {
            float *slot = &m_delay[size_t(m_delayPos) * chans];
            int readPos = m_delayPos - m_delayFrames;
            if (readPos < 0)
                readPos += m_delayCapacity;
            const float *late = &m_delay[size_t(readPos) * chans];
            for (size_t c = 0; c < chans; ++c) {
                slot[c] = frame[c];
                // The gain comes from the newest frame but acts on an older one, so the reduction
                // starts before the peak is heard.
                frame[c] = late[c] * gain;
            }
            if (++m_delayPos == m_delayCapacity)
                m_delayPos = 0;
        } else {
            for (size_t c = 0; c < chans; ++c)
                frame[c] *= gain;
        }
    }
}

} // namespace ondaudio
