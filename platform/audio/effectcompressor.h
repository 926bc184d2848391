// The dynamics compressor (BASS_FX_DX8_COMPRESSOR): feed-forward, a peak
// envelope with attack and release, the gain lowered above the threshold by
// the ratio, output gain, and a pre-delay that lets the gain act before the
// peak is heard.
#pragma once

#include <vector>

#include "audio/effect.h"

namespace ondaudio {

class EffectCompressor : public Effect
{
public:
    EffectCompressor(int rate, int chans);

    bool setParameters(const void *params) override;
    bool getParameters(void *params) const override;
    void reset() override;
    void process(float *samples, int frames) override;

private:
    void derive();

    const int m_rate;
    const int m_chans;
    BASS_DX8_COMPRESSOR m_params{0.0f, 10.0f, 200.0f, -20.0f, 3.0f, 4.0f};
    float m_attackCoef = 0, m_releaseCoef = 0, m_slope = 0, m_makeup = 1;
    float m_envelope = 0;
    // Pre-delay line, interleaved, sized for the longest pre-delay.
    std::vector<float> m_delay;
    int m_delayFrames = 0;
    int m_delayCapacity = 0;
    int m_delayPos = 0;
};

} // namespace ondaudio
