// One band of a parametric equaliser (BASS_FX_DX8_PARAMEQ): a peaking
// biquad around a centre frequency, its width in semitones, its gain in dB.
#pragma once

#include <vector>

#include "audio/effect.h"

namespace ondaudio {

class EffectParamEq : public Effect
{
public:
    EffectParamEq(int rate, int chans);

    bool setParameters(const void *params) override;
    bool getParameters(void *params) const override;
    void reset() override;
    void process(float *samples, int frames) override;

private:
    void design();

    const int m_rate;
    const int m_chans;
    BASS_DX8_PARAMEQ m_params{8000.0f, 12.0f, 0.0f};
    // Normalised coefficients (a0 = 1) and per-channel state (direct form II
    // transposed), in double: narrow low bands need the precision.
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    bool m_flat = true;
    std::vector<double> m_z1, m_z2;
};

} // namespace ondaudio
