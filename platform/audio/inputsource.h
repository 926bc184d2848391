// A capture device behind the recording calls: the no-input device or a
// PulseAudio source. read() blocks at the pace of the device.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ondaudio {

struct InputDeviceDesc
{
    std::string name;    // shown to the user
    std::string driver;  // the driver's own id (source name)
    bool isDefault = false;
    int rate = 44100;
};

class InputSource
{
public:
    virtual ~InputSource() = default;
    // Opens the device for interleaved float at this rate and channel count
    // (the server converts). Returns 0 or a layer error code.
    virtual int open(const std::string &device, int rate, int chans) = 0;
    // Fills frames; returns the frames delivered (fewer only when
    // interrupted or the device failed: then < 0).
    virtual int read(float *out, int frames) = 0;
    // Makes a read in progress return (from another thread).
    virtual void interrupt() = 0;
    virtual void close() = 0;
};

// "No input": silence in real time, or with ONDAVIA_AUDIO_INPUT=sine (or
// sine:<Hz>) a sine of amplitude 0.5 (1000 Hz unless given), for tests.
std::unique_ptr<InputSource> makeNullInput();
std::unique_ptr<InputSource> makePulseInput();
// The PulseAudio sources (monitors included); false when no server answers.
bool listPulseSources(std::vector<InputDeviceDesc> &out);

} // namespace ondaudio
