// The small interface every output driver offers (no-sound, PulseAudio).
// A driver owns the thread that pulls mixed frames from its MixSource at
// the pace of its device.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ondaudio {

struct OutputDeviceDesc
{
    std::string name;    // shown to the user
    std::string driver;  // the driver's own id of the device (sink name)
    bool isDefault = false;
};

class MixSource
{
public:
    virtual ~MixSource() = default;
    // Fills frames interleaved stereo floats. Returns false when a playing
    // channel could not deliver all its data (an untimed device then waits
    // for the decoders instead of running ahead).
    virtual bool render(float *out, int frames) = 0;
    // True when some channel is playing (an idle untimed device sleeps).
    virtual bool busy() const = 0;
};

class OutputDriver
{
public:
    virtual ~OutputDriver() = default;
    virtual const char *id() const = 0;
    // Appends the devices of this driver; false when it is not usable here.
    virtual bool listDevices(std::vector<OutputDeviceDesc> &out) = 0;
    // Opens a device for rate Hz stereo and starts pulling from source.
    // Returns 0 or a layer error code.
    virtual int open(const std::string &device, int rate, MixSource *source) = 0;
    // Pauses or resumes pulling (BASS_Stop / BASS_Start).
    virtual bool start() = 0;
    virtual bool pause() = 0;
    // Stops the thread and closes the device; no render runs after it.
    virtual void close() = 0;
    // Seconds between a rendered frame and the moment it is heard.
    virtual double latency() const { return 0.0; }
    virtual int periodMs() const = 0;
    // Fraction of the period spent rendering, for BASS_GetCPU.
    virtual float load() const { return 0.0f; }
    // A channel has just started with sound ready: a driver that holds
    // silence ahead of the listener may put the sound in its place now
    // instead of after the silence (any thread).
    virtual void soundStarts() {}
};

// The drivers after the no-sound device, in order of preference.
std::vector<std::unique_ptr<OutputDriver>> makeOutputDrivers();
std::unique_ptr<OutputDriver> makeNullOutput(bool untimed);
// A new driver object of the given id (the one listDevices came from).
std::unique_ptr<OutputDriver> makeOutputDriver(const std::string &id);

} // namespace ondaudio
