#include "audio/effectdamp.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ondaudio {

EffectDamp::EffectDamp(int rate, int chans)
    : m_rate(rate)
    , m_chans(chans)
    , m_window(std::max(1, rate / 100))
{
    // Upward changes glide over about 5 ms so the steps make no clicks.
    m_smooth = std::exp(-1.0f / (0.005f * float(rate)));
    // What is left of a glide after n samples, for up to one step.
    m_glide.resize(size_t(m_window) + 1);
    for (size_t n = 0; n < m_glide.size(); ++n)
        m_glide[n] = float(std::pow(double(m_smooth), double(n)));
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

namespace {

// The largest magnitude among the samples; a NaN among them counts for
// nothing (as std::max(peak, |x|) takes it, sample by sample).
float peakOf(const float *samples, size_t count)
{
    size_t i = 0;
    float peak = 0.0f;
#if defined(__SSE2__)
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 a = _mm_setzero_ps();
    __m128 b = _mm_setzero_ps();
    for (; i + 8 <= count; i += 8) {
        // maxps gives its second operand when the first is a NaN.
        a = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i), magnitude), a);
        b = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(samples + i + 4), magnitude), b);
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_max_ps(a, b));
    for (float lane : lanes)
        peak = std::max(peak, lane);
#endif
    for (; i < count; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

} // namespace

float EffectDamp::follow(float applied, float gain) const
{
    // Down at once, up smoothly.
    return gain < applied ? gain : m_smooth * applied + (1.0f - m_smooth) * gain;
}

void EffectDamp::endWindow(float up, long long delayFrames)
{
    m_sinceLoud += m_windowFill;
    if (m_windowPeak >= m_params.fQuiet && m_windowPeak > 0.0f) {
        if (m_sinceLoud >= delayFrames)
            m_gain = std::min({m_gain * up, m_params.fGain, m_params.fTarget / m_windowPeak});
    } else if (m_gain > 1.0f) {
        m_gain = std::max(1.0f, m_gain / up);
    } else if (m_gain < 1.0f) {
        m_gain = std::min(1.0f, m_gain * up);
    }
    m_windowPeak = 0.0f;
    m_windowFill = 0;
}

void EffectDamp::processFrames(float *samples, int frames, const bool *use, int chans)
{
    const float target = m_params.fTarget;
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
        m_applied = follow(m_applied, m_gain);
        for (int c = 0; c < chans; ++c)
            if (use[c])
                frame[c] *= m_applied;
        m_windowPeak = std::max(m_windowPeak, peak);
    }
}

void EffectDamp::process(float *samples, int frames)
{
    const long long delayFrames = (long long)(double(m_params.fDelay) * m_rate);
    const float up = 1.0f + m_params.fRate;
    // Which channels the effect works on, asked once per block.
    bool use[64];
    const int chans = std::min(m_chans, 64);
    bool all = chans == m_chans;
    for (int c = 0; c < chans; ++c) {
        use[c] = applies(c);
        all = all && use[c];
    }
    // A step (m_window frames) at a time. Within a step the gain aimed at
    // changes only when a peak reaches the target: a step whose loudest
    // sample stays below it takes the applied gain's glide, or its one
    // value once it has settled, without a look at each sample.
    const size_t count = size_t(m_chans);
    int done = 0;
    while (done < frames) {
        const int n = std::min(frames - done, m_window - m_windowFill);
        float *block = samples + size_t(done) * count;
        const float peak = all ? peakOf(block, size_t(n) * count) : 0.0f;
        if (!all || peak * m_gain > m_params.fTarget) {
            processFrames(block, n, use, chans);
        } else {
            const float gain = m_gain;
            if (gain < m_applied)
                m_applied = gain;
            const float left = gain - m_applied;
            if (left <= 0.0f || follow(m_applied, gain) == m_applied) {
                const float applied = m_applied;
                for (size_t i = 0, end = size_t(n) * count; i < end; ++i)
                    block[i] *= applied;
            } else {
                // The glide towards the gain, sample by sample, in closed form.
                const float *glide = m_glide.data();
                for (int f = 0; f < n; ++f) {
                    const float applied = gain - left * glide[f + 1];
                    float *frame = block + size_t(f) * count;
                    for (size_t c = 0; c < count; ++c)
                        frame[c] *= applied;
                }
                m_applied = gain - left * glide[n];
            }
            m_windowPeak = std::max(m_windowPeak, peak);
        }
        m_windowFill += n;
        done += n;
        if (m_windowFill >= m_window)
            endWindow(up, delayFrames);
    }
}

} // namespace ondaudio
