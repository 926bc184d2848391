// The "No sound" device: a real-time clock drives the mixer, so positions,
// syncs, slides and levels behave as on a sound card; the untimed variant
// mixes as fast as the decoders deliver.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/outputdriver.h"

namespace ondaudio {

class NullOutput : public OutputDriver
{
public:
    explicit NullOutput(bool untimed);
    ~NullOutput() override;

    const char *id() const override { return "nosound"; }
    bool listDevices(std::vector<OutputDeviceDesc> &out) override;
    int open(const std::string &device, int rate, MixSource *source) override;
    bool start() override;
    bool pause() override;
    void close() override;
    int periodMs() const override { return m_periodMs; }
    float load() const override { return m_load; }

private:
    void run();

    const bool m_untimed;
    int m_rate = 44100;
    int m_periodMs = 40;
    MixSource *m_source = nullptr;
    std::vector<float> m_buffer;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_running = false;
    bool m_quit = false;
    std::atomic<float> m_load{0.0f};
    std::thread m_thread;
};

} // namespace ondaudio
