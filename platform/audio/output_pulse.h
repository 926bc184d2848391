// PulseAudio output: one playback stream per initialised device. Its own
// thread sleeps in a PulseAudio main loop and renders whenever the server has
// room for at least a period, so the server's clock paces the mixer.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/outputdriver.h"

struct pa_mainloop;
struct pa_context;
struct pa_stream;

namespace ondaudio {

class PulseOutput : public OutputDriver
{
public:
    PulseOutput();
    ~PulseOutput() override;

    const char *id() const override { return "pulse"; }
    bool listDevices(std::vector<OutputDeviceDesc> &out) override;
    int open(const std::string &device, int rate, MixSource *source) override;
    bool start() override;
    bool pause() override;
    void close() override;
    double latency() const override { return m_latency.load(); }
    int periodMs() const override { return kPeriodMs; }
    float load() const override { return m_load; }
    void soundStarts() override;

private:
    static constexpr int kPeriodMs = 25;
    static constexpr int kBufferMs = 100;
    void run();

    bool waitReady(int ms);
    void release();

    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    bool m_corked = false;
    bool m_queuedSilence = true; // what the server holds of ours is silence
    int m_rate = 44100;
    MixSource *m_source = nullptr;
    std::vector<float> m_buffer;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_soundStarts{false}; // a channel started: write at once
    std::atomic<double> m_latency{0.0};
    std::atomic<float> m_load{0.0f};
    std::thread m_thread;
};

} // namespace ondaudio
