/*
 * Mixes the listed channels into one stereo buffer per period and applies the master volume last.
 * A recursive mutex guards the list, so a callback running inside render() can call add() or
 * remove() on the same thread. Since render() is walking the list at that moment, such a removal
 * just clears the channel's in-mixer flag, and the list is compacted after the walk.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cstring>

#include "audio/channel.h"
#include "audio/layerconfig.h"

namespace ondaudio {

namespace {
constexpr size_t kMaxChannels = 1024;
// Set by render() and never cleared: it marks a thread that has rendered at some time, not one
// that is rendering now.
thread_local bool t_mixing = false;
}

bool Mixer::onAnyMixerThread()
{
    return t_mixing;
}

Mixer::Mixer(int rate, bool untimed)
    : m_rate(rate)
    , m_untimed(untimed)
{
    m_channels.reserve(kMaxChannels);
}

bool Mixer::onMixerThread() const
{
    // Compares with the thread of the latest render() on this mixer, whereas onAnyMixerThread()
    // covers every mixer.
    return m_mixerThread.load() == std::this_thread::get_id();
}

void Mixer::add(const std::shared_ptr<Channel> &channel)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (const auto &c : m_channels)
        if (c.get() == channel.get()) {
            // A channel removed earlier in this period is still listed; setting its flag again
            // cancels the pending removal.
            channel->setInMixer(true);
            return;
        }
    // When the list is full the channel's flag is left as it was. Growing past the reserve would
    // move the elements while render() walks them.
    if (m_channels.size() >= kMaxChannels)
        return;
    m_channels.push_back(channel); // capacity is reserved: no reallocation
    channel->setInMixer(true);
    m_count = int(m_channels.size());
}

void Mixer::remove(Channel *channel)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    channel->setInMixer(false);
    // Other threads wait at the lock during a period, so this is true just for calls made from
    // within render().
    if (m_rendering) {
        // A callback of this period: drop it when the period is over.
        m_compact = true;
        return;
    }
    m_channels.erase(std::remove_if(m_channels.begin(), m_channels.end(),
                                    [channel](const std::shared_ptr<Channel> &c) { return c.get() == channel; }),
                     m_channels.end());
    m_count = int(m_channels.size());
}

bool Mixer::render(float *out, int frames)
{
    std::memset(out, 0, sizeof(float) * size_t(frames) * 2);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_mixerThread = std::this_thread::get_id();
    t_mixing = true;
    m_rendering = true;
    bool complete = true;
    // The count is fixed up front, so a channel added by a callback is first mixed in the next
    // period.
    const size_t count = m_channels.size();
    for (size_t i = 0; i < count; ++i) {
        Channel *ch = m_channels[i].get();
        if (!ch) // dropped by a callback earlier in this period
            continue;
        Channel::MixResult r = ch->mixInto(out, frames, m_rate, m_untimed);
        if (r == Channel::MixResult::Starved) {
            complete = false;
            // Each starved channel adds one underrun per period, except in untimed mode, where
            // running short is not counted.
            if (!m_untimed)
                LayerConfig::instance().underruns.fetch_add(1);
        } else if (r == Channel::MixResult::Ended) {
            // An ended channel leaves by the same route as a removed one.
            ch->setInMixer(false);
            m_compact = true;
        }
    }
    m_rendering = false;
    if (m_compact) {
        // Only the list loses its references: the handle table (or the
        // caller that frees) still holds each channel, so nothing is
        // destroyed here.
        auto gone = [](const std::shared_ptr<Channel> &c) { return !c->inMixer(); };
        m_channels.erase(std::remove_if(m_channels.begin(), m_channels.end(), gone), m_channels.end());
        m_count = int(m_channels.size());
        m_compact = false;
    }
    // Read once, so the whole period gets the same gain.
    float master = masterVolume.load();
    if (master != 1.0f)
        for (int i = 0; i < frames * 2; ++i)
            out[i] *= master;
    return complete;
}

} // namespace ondaudio
