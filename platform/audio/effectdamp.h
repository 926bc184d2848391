// Dynamic amplification (BASS_FX_BFX_DAMP): a slow automatic gain control.
// After the level has stayed below the target for the delay, the gain rises
// at the given rate (per 10 ms step) until peaks reach the target or the gain
// its maximum; a peak above the target lowers the gain at once. Passages
// quieter than the quiet level are not raised (the gain eases back to 1), so
// silence and noise stay where they are.
#pragma once

#include "audio/effect.h"

#include <vector>

namespace ondaudio {

class EffectDamp : public Effect
{
public:
    EffectDamp(int rate, int chans);

    bool setParameters(const void *params) override;
    bool getParameters(void *params) const override;
    void reset() override;
    void process(float *samples, int frames) override;

private:
    bool applies(int chan) const;
    // The applied gain one sample on, towards `gain`.
    float follow(float applied, float gain) const;
    // Frame by frame: a step in which a peak may reach the target.
    void processFrames(float *samples, int frames, const bool *use, int chans);
    // The end of a step: the gain aimed at rises, eases back or stays.
    void endWindow(float up, long long delayFrames);

    const int m_rate;
    const int m_chans;
    const int m_window;   // frames per step
    BASS_BFX_DAMP m_params{0.9f, 0.2f, 0.02f, 10.0f, 2.0f, -1};
    float m_gain = 1.0f;      // the gain aimed at
    float m_applied = 1.0f;   // the gain applied (follows m_gain smoothly upwards)
    float m_smooth = 0.0f;
    std::vector<float> m_glide; // m_smooth to the power n, n up to one step
    float m_windowPeak = 0.0f;
    int m_windowFill = 0;
    long long m_sinceLoud = 0; // frames since a peak reached the target
};

} // namespace ondaudio
