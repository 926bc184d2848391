#include "audio/effectdamp.h"

#include <algorithm>
#include <cmath>

namespace ondaudio {

EffectDamp::EffectDamp(int rate, int chans)
    : m_rate(rate)
    , m_chans(chans)
    , m_window(std::max(1, rate / 100))
{
    // Upward changes glide over about 5 ms so the steps make no clicks.
    m_smooth = std::exp(-1.0f / (0.005f * float(rate)));
}

bool EffectDamp::setParameters(const void *params)
{
    const auto *p = static_cast<const BASS_BFX_DAMP *>(params);
    if (!(p->fTarget > 0.0f && p->fTarget <= 1.0f) || !(p->fQuiet >= 0.0f && p->fQuiet <= 1.0f)
        || !(p->fRate >= 0.0f && p->fRate <= 1.0f) || !(p->fGain >= 1.0f && p->fGain <= 1000.0f)
        || !(p->fDelay >= 0.0f && p->fDelay <= 3600.0f) || p->lChannel == 0)
        return false;
    m_params = *p;
    m_gain = std::min(m_gain, m_params.fGain);
    return true;
}

bool EffectDamp::getParameters(void *params) const
{
    *static_cast<BASS_BFX_DAMP *>(params) = m_params;
    return true;
}

void EffectDamp::reset()
{
    m_gain = m_applied = 1.0f;
    m_windowPeak = 0.0f;
    m_windowFill = 0;
    m_sinceLoud = 0;
}

bool EffectDamp::applies(int chan) const
{
    // The channel word is a bit set: bit 0 the first channel; -1 all.
    return m_params.lChannel == -1 || (chan < 31 && (m_params.lChannel & (1 << chan)) != 0);
}

void EffectDamp::process(float *samples, int frames)
{
    const float target = m_params.fTarget;
    const long long delayFrames = (long long)(double(m_params.fDelay) * m_rate);
    const float up = 1.0f + m_params.fRate;
    // Which channels the effect works on, asked once per block.
    bool use[64];
    const int chans = std::min(m_chans, 64);
    for (int c = 0; c < chans; ++c)
        use[c] = applies(c);
    for (int f = 0; f < frames; ++f) {
        float *frame = samples + size_t(f) * size_t(m_chans);
        float peak = 0.0f;
        for (int c = 0; c < chans; ++c)
            if (use[c])
                peak = std::max(peak, std::fabs(frame[c]));
        if (peak * m_gain > target) {
            m_gain = std::max(target / peak, 1e-3f);
            m_sinceLoud = 0;
        }
        if (m_gain < m_applied)
            m_applied = m_gain;
        else
            m_applied = m_smooth * m_applied + (1.0f - m_smooth) * m_gain;
        for (int c = 0; c < chans; ++c)
            if (use[c])
                frame[c] *= m_applied;

        m_windowPeak = std::max(m_windowPeak, peak);
        if (++m_windowFill < m_window)
            continue;
        m_sinceLoud += m_windowFill;
        if (m_windowPeak >= m_params.fQuiet && m_windowPeak > 0.0f) {
            if (m_sinceLoud >= delayFrames)
                m_gain = std::min({m_gain * up, m_params.fGain, target / m_windowPeak});
        } else if (m_gain > 1.0f) {
            m_gain = std::max(1.0f, m_gain / up);
        } else if (m_gain < 1.0f) {
            m_gain = std::min(1.0f, m_gain * up);
        }
        m_windowPeak = 0.0f;
        m_windowFill = 0;
    }
}

} // namespace ondaudio
