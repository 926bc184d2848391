// Effects on a channel (BASS_ChannelSetFX): processed in the mixing thread,
// in float, in the channel's DSP chain.
#pragma once

#include <memory>

#include "audio/bass.h"

namespace ondaudio {

class Effect
{
public:
    virtual ~Effect() = default;
    // Parameter records as the effect type defines them.
    virtual bool setParameters(const void *params) = 0;
    virtual bool getParameters(void *params) const = 0;
    virtual void reset() {}
    // In place, interleaved; must not allocate or block.
    virtual void process(float *samples, int frames) = 0;
};

// A new effect of the type for a channel of that rate and channel count, or
// null when the type is not available.
std::unique_ptr<Effect> createEffect(DWORD type, int rate, int chans);

} // namespace ondaudio
