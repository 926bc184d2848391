#include "audio/output_pulse.h"
#include "audio/pulsewait.h"

#include <chrono>
#include <algorithm>
#include <cstring>

#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include "audio/bass.h"
#include "audio/threadname.h"

namespace ondaudio {

namespace {

constexpr const char *kClientName = "Ondavia";

struct ListState
{
    std::vector<OutputDeviceDesc> *out = nullptr;
    std::string defaultSink;
    int pending = 0;
    bool failed = false;
};

void onServerInfo(pa_context *, const pa_server_info *info, void *userdata)
{
    auto *st = static_cast<ListState *>(userdata);
    if (info && info->default_sink_name)
        st->defaultSink = info->default_sink_name;
    --st->pending;
}

void onSinkInfo(pa_context *, const pa_sink_info *info, int eol, void *userdata)
{
    auto *st = static_cast<ListState *>(userdata);
    if (eol) {
        --st->pending;
        return;
    }
    if (info && info->name)
        st->out->push_back(OutputDeviceDesc{info->description ? info->description : info->name, info->name, false});
}

} // namespace

PulseOutput::PulseOutput() = default;

PulseOutput::~PulseOutput()
{
    close();
}

bool PulseOutput::listDevices(std::vector<OutputDeviceDesc> &out)
{
    pa_mainloop *loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context *ctx = pa_context_new(pa_mainloop_get_api(loop), kClientName);
    if (!ctx) {
        pa_mainloop_free(loop);
        return false;
    }
    std::vector<OutputDeviceDesc> found;
    ListState st;
    st.out = &found;
    bool ok = false;
    if (pa_context_connect(ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        bool asked = false;
        while (std::chrono::steady_clock::now() < deadline) {
            pa_context_state_t s = pa_context_get_state(ctx);
            if (s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED)
                break;
            if (s == PA_CONTEXT_READY && !asked) {
                asked = true;
                st.pending = 2;
                pa_operation_unref(pa_context_get_server_info(ctx, onServerInfo, &st));
                pa_operation_unref(pa_context_get_sink_info_list(ctx, onSinkInfo, &st));
            }
            if (asked && st.pending <= 0) {
                ok = true;
                break;
            }
            if (!iteratePulseUntil(loop, deadline))
                break;
        }
        pa_context_disconnect(ctx);
    }
    pa_context_unref(ctx);
    pa_mainloop_free(loop);
    if (!ok)
        return false;
    for (auto &d : found) {
        d.isDefault = d.driver == st.defaultSink;
        out.push_back(d);
    }
    return true;
}

bool PulseOutput::waitReady(int ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        pa_context_state_t cs = pa_context_get_state(m_context);
        if (cs == PA_CONTEXT_FAILED || cs == PA_CONTEXT_TERMINATED)
            return false;
        if (m_stream) {
            pa_stream_state_t ss = pa_stream_get_state(m_stream);
            if (ss == PA_STREAM_READY)
                return true;
            if (ss == PA_STREAM_FAILED || ss == PA_STREAM_TERMINATED)
                return false;
        } else if (cs == PA_CONTEXT_READY) {
            return true;
        }
        if (!iteratePulseUntil(m_loop, deadline))
            return false;
    }
    return false;
}

void PulseOutput::release()
{
    if (m_stream) {
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop) {
        pa_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

int PulseOutput::open(const std::string &device, int rate, MixSource *source)
{
    m_rate = rate;
    m_source = source;
    m_loop = pa_mainloop_new();
    if (!m_loop)
        return BASS_ERROR_DRIVER;
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), kClientName);
    if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || !waitReady(3000)) {
        release();
        return BASS_ERROR_DRIVER;
    }
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = uint32_t(rate);
    spec.channels = 2;
    const uint32_t frameBytes = 2 * sizeof(float);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    // The server holds up to kBufferMs and asks for more once a period of
    // it has played: the mixer then renders that much at a time.
    attr.tlength = uint32_t(rate * kBufferMs / 1000) * frameBytes;
    attr.prebuf = 0; // play at once and never stop on an underrun: the clock keeps going
    attr.minreq = uint32_t(rate * kPeriodMs / 1000) * frameBytes;
    attr.fragsize = uint32_t(-1);
    m_stream = pa_stream_new(m_context, "Playback", &spec, nullptr);
    if (!m_stream
        || pa_stream_connect_playback(m_stream, device.empty() ? nullptr : device.c_str(), &attr,
                                      pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE
                                                        | PA_STREAM_INTERPOLATE_TIMING),
                                      nullptr, nullptr)
            < 0
        || !waitReady(3000)) {
        release();
        return BASS_ERROR_DEVICE;
    }
    m_buffer.assign(size_t(rate * kBufferMs / 1000) * 2, 0.0f);
    m_quit = false;
    m_paused = false;
    m_thread = std::thread([this] {
        nameThisThread("ond-output");
        run();
    });
    return 0;
}

bool PulseOutput::start()
{
    m_paused = false;
    if (m_loop)
        pa_mainloop_wakeup(m_loop);
    return true;
}

bool PulseOutput::pause()
{
    m_paused = true;
    if (m_loop)
        pa_mainloop_wakeup(m_loop);
    return true;
}

void PulseOutput::soundStarts()
{
    m_soundStarts = true;
    if (m_loop)
        pa_mainloop_wakeup(m_loop);
}

void PulseOutput::close()
{
    m_quit = true;
    if (m_loop)
        pa_mainloop_wakeup(m_loop);
    if (m_thread.joinable())
        m_thread.join();
    release();
}

namespace {

// True when every sample is zero; stops at the first sound.
bool isSilence(const float *samples, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (samples[i] != 0.0f)
            return false;
    }
    return true;
}

} // namespace

void PulseOutput::run()
{
    using clock = std::chrono::steady_clock;
    const int frames = int(m_buffer.size() / 2);
    const size_t frameBytes = 2 * sizeof(float);
    const size_t period = size_t(m_rate * kPeriodMs / 1000) * frameBytes;
    while (!m_quit) {
        pa_stream_state_t ss = pa_stream_get_state(m_stream);
        if (ss != PA_STREAM_READY) {
            // The server went away: keep the clock going so that positions
            // and syncs still move, as on the no-sound device.
            auto begin = clock::now();
            if (!m_paused)
                m_source->render(m_buffer.data(), frames);
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(kBufferMs));
            continue;
        }
        if (m_paused != m_corked) {
            m_corked = m_paused;
            pa_operation *op = pa_stream_cork(m_stream, m_corked ? 1 : 0, nullptr, nullptr);
            if (op)
                pa_operation_unref(op);
        }
        size_t writable = m_corked ? 0 : pa_stream_writable_size(m_stream);
        // A channel that starts while the server holds only our silence is
        // written over that silence now, not once a period of it is played.
        const bool overSilence = m_soundStarts.exchange(false) && m_queuedSilence && !m_corked;
        if (overSilence && writable != size_t(-1))
            writable = m_buffer.size() * sizeof(float);
        if (writable == size_t(-1) || writable < period) {
            // Sleep until the server asks for more (its write request), a
            // timing update comes, or start, pause or close wake the loop.
            if (pa_mainloop_iterate(m_loop, 1, nullptr) < 0)
                break;
            continue;
        }
        // Fill all the room the server has in one go, up to the buffer.
        const int n = int(std::min(writable, m_buffer.size() * sizeof(float)) / frameBytes);
        auto begin = clock::now();
        m_source->render(m_buffer.data(), n);
        m_load = float(std::chrono::duration<double>(clock::now() - begin).count() * m_rate / n);
        // The first sound after silence replaces the silence the server
        // still holds (mixed while nothing played, or while a channel had
        // nothing to give yet), so a stream that starts is heard at once,
        // not after the buffer's worth of silence written before it.
        const bool silent = isSilence(m_buffer.data(), size_t(n) * 2);
        // (A write over the silence that found none yet replaces it with the
        // same, so the queue does not grow past the buffer.)
        const pa_seek_mode_t seek
            = m_queuedSilence && (!silent || overSilence) ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE;
        m_queuedSilence = silent;
        pa_stream_write(m_stream, m_buffer.data(), size_t(n) * frameBytes, nullptr, 0, seek);
        pa_usec_t usec = 0;
        int negative = 0;
        if (pa_stream_get_latency(m_stream, &usec, &negative) == 0)
            m_latency = negative ? 0.0 : double(usec) / 1e6;
        while (pa_mainloop_iterate(m_loop, 0, nullptr) > 0) {
        }
    }
}

} // namespace ondaudio
