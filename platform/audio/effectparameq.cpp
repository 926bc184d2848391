#include "audio/effectparameq.h"

#include <algorithm>
#include <cmath>

namespace ondaudio {

EffectParamEq::EffectParamEq(int rate, int chans)
    : m_rate(rate)
    , m_chans(chans)
    , m_z1(size_t(chans), 0.0)
    , m_z2(size_t(chans), 0.0)
{
    m_params.fCenter = std::min(8000.0f, float(rate) / 3.0f);
    design();
}

bool EffectParamEq::setParameters(const void *params)
{
    const auto *p = static_cast<const BASS_DX8_PARAMEQ *>(params);
    if (!(p->fCenter >= 80.0f && p->fCenter <= 16000.0f) || !(p->fBandwidth >= 1.0f && p->fBandwidth <= 36.0f)
        || !(p->fGain >= -15.0f && p->fGain <= 15.0f))
        return false;
    m_params = *p;
    design();
    return true;
}

bool EffectParamEq::getParameters(void *params) const
{
    *static_cast<BASS_DX8_PARAMEQ *>(params) = m_params;
    return true;
}

void EffectParamEq::reset()
{
    std::fill(m_z1.begin(), m_z1.end(), 0.0);
    std::fill(m_z2.begin(), m_z2.end(), 0.0);
}

void EffectParamEq::design()
{
    // Peaking filter of the audio-EQ cookbook; the width is given in
    // octaves between the half-gain points.
    const double centre = std::min(double(m_params.fCenter), m_rate * 0.45);
    const double w0 = 2.0 * M_PI * centre / m_rate;
    const double octaves = m_params.fBandwidth / 12.0;
    const double sinW = std::sin(w0);
    const double alpha = sinW * std::sinh(std::log(2.0) / 2.0 * octaves * w0 / sinW);
    const double a = std::pow(10.0, m_params.fGain / 40.0);
    const double a0 = 1.0 + alpha / a;
    m_b0 = (1.0 + alpha * a) / a0;
    m_b1 = -2.0 * std::cos(w0) / a0;
    m_b2 = (1.0 - alpha * a) / a0;
    m_a1 = m_b1;
    m_a2 = (1.0 - alpha / a) / a0;
    m_flat = m_params.fGain == 0.0f;
}

void EffectParamEq::process(float *samples, int frames)
{
    if (m_flat) {
        // Let the state ring out rather than cut it: a band set back to 0 dB
        // then returns the signal untouched once its tail has passed.
        bool quiet = true;
        for (int c = 0; c < m_chans; ++c)
            quiet = quiet && std::fabs(m_z1[size_t(c)]) < 1e-12 && std::fabs(m_z2[size_t(c)]) < 1e-12;
        if (quiet)
            return;
    }
    for (int c = 0; c < m_chans; ++c) {
        double z1 = m_z1[size_t(c)], z2 = m_z2[size_t(c)];
        float *s = samples + c;
        for (int f = 0; f < frames; ++f, s += m_chans) {
            const double x = *s;
            const double y = m_b0 * x + z1;
            z1 = m_b1 * x - m_a1 * y + z2;
            z2 = m_b2 * x - m_a2 * y;
            *s = float(y);
        }
        // Denormals in long silences cost a lot of time.
        if (std::fabs(z1) < 1e-20)
            z1 = 0;
        if (std::fabs(z2) < 1e-20)
            z2 = 0;
        m_z1[size_t(c)] = z1;
        m_z2[size_t(c)] = z2;
    }
}

} // namespace ondaudio
