// Mixes the playing channels of one output device into stereo float.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/outputdriver.h"

namespace ondaudio {

class Channel;

class Mixer : public MixSource
{
public:
    Mixer(int rate, bool untimed);

    bool render(float *out, int frames) override;
    bool busy() const override { return m_count.load() > 0; }

    void add(const std::shared_ptr<Channel> &channel);
    // After it returns the mixer does not touch the channel (unless called
    // from the mixing thread itself, where it is dropped after the period).
    void remove(Channel *channel);
    int rate() const { return m_rate; }
    bool untimed() const { return m_untimed; }
    bool onMixerThread() const;
    // The calling thread renders some device (it must not wait).
    static bool onAnyMixerThread();

    std::atomic<float> masterVolume{1.0f};

private:
    const int m_rate;
    const bool m_untimed;
    mutable std::recursive_mutex m_lock;
    std::vector<std::shared_ptr<Channel>> m_channels;
    std::atomic<int> m_count{0};
    std::atomic<std::thread::id> m_mixerThread{};
    bool m_rendering = false;
    bool m_compact = false;
};

} // namespace ondaudio
