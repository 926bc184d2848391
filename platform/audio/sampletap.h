// A receiver of a channel's sample data as it is played, after the DSP
// chain and effects (encoders). Called in the mixing thread (or the thread
// of BASS_ChannelGetData for decoding channels); must not block.
#pragma once

#include <memory>

namespace ondaudio {

class SampleTap
{
public:
    virtual ~SampleTap() = default;
    virtual void write(const float *samples, int frames, int chans, int rate) = 0;
    // The channel is being freed; no write follows.
    virtual void channelFreed() {}
    // A reference that keeps the receiver alive while a freed channel
    // tells it so, taken while the channel still lists it; empty when the
    // receiver is already going.
    virtual std::shared_ptr<SampleTap> keepAlive() = 0;
};

} // namespace ondaudio
