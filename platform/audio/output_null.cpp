/*
 * Runs a thread that pulls stereo float periods from the mix source and discards them, paced by
 * the steady clock or, when untimed, by the rendering alone. The control calls set flags under the
 * lock, and the thread reads them between periods. The source must stay valid until close() has
 * joined the thread.
 */
#include "audio/output_null.h"

#include <chrono>

#include "audio/layerconfig.h"
#include "audio/threadname.h"

namespace ondaudio {

NullOutput::NullOutput(bool untimed)
    : m_untimed(untimed)
{
}

NullOutput::~NullOutput()
{
    close();
}

bool NullOutput::listDevices(std::vector<OutputDeviceDesc> &out)
{
    out.push_back(OutputDeviceDesc{"No sound", "", false});
    return true;
}

int NullOutput::open(const std::string &, int rate, MixSource *source)
{
    m_rate = rate;
    m_source = source;
    m_periodMs = int(LayerConfig::instance().updatePeriodMs.load());
    // Two floats a frame: 44100 Hz and 40 ms give 1764 frames, 3528 floats.
    m_buffer.assign(size_t(m_rate * m_periodMs / 1000) * 2, 0.0f);
    m_running = true;
    m_quit = false;
    m_thread = std::thread([this] {
        nameThisThread("ond-output");
        run();
    });
    return 0;
}

bool NullOutput::start()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_running = true;
    }
    m_wake.notify_all();
    return true;
}

bool NullOutput::pause()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_running = false;
    return true;
}

void NullOutput::close()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    // False on a repeated close, such as the destructor's after an explicit one.
    if (m_thread.joinable())
        m_thread.join();
}

void NullOutput::run()
{
    using clock = std::chrono::steady_clock;
    const int frames = int(m_buffer.size() / 2);
    // Taken from the rounded-down frame count, so the clock matches the frames really rendered.
    const auto period = std::chrono::microseconds(int64_t(frames) * 1000000 / m_rate);
    auto next = clock::now();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            if (!m_running && !m_quit) {
                m_wake.wait(lock, [this] { return m_running || m_quit; });
                // Without this, a short pause would be made up by rendering periods without sleep.
                next = clock::now();
            }
            if (m_quit)
                return;
        }
        if (m_untimed) {
            if (!m_source->busy()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (!m_source->render(m_buffer.data(), frames))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        auto begin = clock::now();
        m_source->render(m_buffer.data(), frames);
        auto spent = clock::now() - begin;
        m_load = float(std::chrono::duration<double>(spent).count() / std::chrono::duration<double>(period).count());
        // Advancing the schedule, not the current time, keeps late wake-ups from adding up.
        next += period;
        auto now = clock::now();
        if (next < now - period * 10)
            next = now; // fell far behind (suspended machine): do not race
        std::this_thread::sleep_until(next);
    }
}

} // namespace ondaudio
