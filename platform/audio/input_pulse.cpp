// Capture from a PulseAudio source.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include "audio/bass.h"
#include "audio/inputsource.h"
#include "audio/pulsewait.h"

namespace ondaudio {

namespace {

constexpr const char *kClientName = "Ondavia";

// Collects the answers to the two queries of listPulseSources(); pending counts the queries that
// have not finished yet.
struct SourceList
{
    std::vector<InputDeviceDesc> found;
    std::string defaultSource;
    int pending = 0;
};

void onServerInfo(pa_context *, const pa_server_info *info, void *userdata)
{
    auto *st = static_cast<SourceList *>(userdata);
    if (info && info->default_source_name)
        st->defaultSource = info->default_source_name;
    // Counted down even when info is null, or a failed query would keep the caller waiting until
    // its time-out.
    --st->pending;
}

void onSourceInfo(pa_context *, const pa_source_info *info, int eol, void *userdata)
{
    auto *st = static_cast<SourceList *>(userdata);
    // PulseAudio calls this once per source and then a last time with eol set, at the end of the
    // list or on an error. That last call carries no source and finishes the query.
    if (eol) {
        --st->pending;
        return;
    }
    if (info && info->name)
        st->found.push_back(InputDeviceDesc{info->description ? info->description : info->name, info->name, false,
                                            int(info->sample_spec.rate)});
}

// Runs the loop until done() holds, the context fails or ms pass.
template <typename Done>
bool iterateUntil(pa_mainloop *loop, pa_context *ctx, int ms, Done done)
{
    // One fixed deadline covers the whole wait, so a steady trickle of events cannot prolong it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        pa_context_state_t s = pa_context_get_state(ctx);
        if (s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED)
            return false;
        // Tested before the loop may block, because the condition can already hold and no further
        // event might come.
        if (done())
            return true;
        if (!iteratePulseUntil(loop, deadline))
            return false;
    }
    return false;
}

// Records through a private, non-threaded PulseAudio main loop. Nothing moves unless open() or
// read() iterates that loop, so both belong to one thread at a time; interrupt() is the call meant
// for another thread. Each fragment stays with the stream until it is used up, and m_offset
// remembers how far read() got in it.
class PulseInput : public InputSource
{
public:
    ~PulseInput() override { close(); }

    int open(const std::string &device, int rate, int chans) override
    {
        // Reopening starts from a clean slate: the old stream, context and loop are released and
        // m_offset returns to 0.
        close();
        m_chans = chans;
        m_quit = false;
        m_loop = pa_mainloop_new();
        if (!m_loop)
            return BASS_ERROR_DRIVER;
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), kClientName);
        // PA_CONTEXT_NOAUTOSPAWN keeps the library from starting a server of its own, so without a
        // running one this fails. The tests run in order: the wait of up to 3 seconds begins after
        // the context exists and its connect was accepted.
        if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
            || !iterateUntil(m_loop, m_context, 3000,
                             [this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; })) {
            close();
            return BASS_ERROR_DRIVER;
        }
        pa_sample_spec spec;
        spec.format = PA_SAMPLE_FLOAT32LE;
        spec.rate = uint32_t(rate);
        spec.channels = uint8_t(chans);
        pa_buffer_attr attr;
        // All bits set is PulseAudio's mark for "let the server choose"; fragsize is the one field
        // given a value.
        std::memset(&attr, 0xff, sizeof attr);
        // At 44100 Hz stereo this is 882 frames * 2 channels * 4 bytes = 7056 bytes.
        attr.fragsize = uint32_t(rate / 50) * uint32_t(chans) * sizeof(float); // 20 ms
        m_stream = pa_stream_new(m_context, "Recording", &spec, nullptr);
        // An empty device name is passed as null, which selects the server's default source. The
        // wait also ends on a failed or terminated stream, so a refusal is reported at once
        // instead of after 3 seconds; the last test then tells ready from failed.
        if (!m_stream
            || pa_stream_connect_record(m_stream, device.empty() ? nullptr : device.c_str(), &attr,
                                        PA_STREAM_ADJUST_LATENCY)
                < 0
            || !iterateUntil(m_loop, m_context, 3000, [this] {
                   pa_stream_state_t s = pa_stream_get_state(m_stream);
                   return s == PA_STREAM_READY || s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED;
               })
            || pa_stream_get_state(m_stream) != PA_STREAM_READY) {
            close();
            return BASS_ERROR_DEVICE;
        }
        return BASS_OK;
    }

    int read(float *out, int frames) override
    {
        const size_t want = size_t(frames) * size_t(m_chans) * sizeof(float);
        size_t filled = 0;
        auto *dst = reinterpret_cast<uint8_t *>(out);
        while (filled < want) {
            // An interrupted read reports the whole frames copied so far, which may be 0.
            if (m_quit)
                return int(filled / (size_t(m_chans) * sizeof(float)));
            if (pa_stream_get_state(m_stream) != PA_STREAM_READY)
                return -1;
            const void *data = nullptr;
            size_t length = 0;
            // Peeking does not consume: the same fragment comes back until pa_stream_drop(), which
            // is what makes m_offset valid across calls.
            if (pa_stream_peek(m_stream, &data, &length) < 0)
                return -1;
            // Nothing is buffered yet, so the loop blocks until an event arrives or interrupt()
            // wakes it, and m_quit is tested again.
            if (length == 0) {
                if (pa_mainloop_iterate(m_loop, 1, nullptr) < 0)
                    return -1;
                continue;
            }
            // Null data with a length above zero marks missing audio. It is dropped without
            // writing silence, so the sound after it follows directly on the sound before.
            if (!data) { // a hole in the stream
                pa_stream_drop(m_stream);
                m_offset = 0;
                continue;
            }
            // A fragment may outlast the request. If 4000 of 7056 bytes are wanted, m_offset
            // becomes 4000, and the next read takes the other 3056 before the fragment is dropped.
            size_t n = std::min(length - m_offset, want - filled);
            std::memcpy(dst + filled, static_cast<const uint8_t *>(data) + m_offset, n);
            filled += n;
            m_offset += n;
            if (m_offset >= length) {
                pa_stream_drop(m_stream);
                m_offset = 0;
            }
        }
        return frames;
    }

    void interrupt() override
    {
        // The flag is set before the wake-up, so the read finds it when its iteration returns.
        m_quit = true;
        if (m_loop)
            pa_mainloop_wakeup(m_loop);
    }

    void close() override
    {
        // Released in order of dependence: the stream uses the context, and the context uses the
        // loop. The null tests let this run after a half-finished open() and more than once.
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
        m_offset = 0;
    }

private:
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    int m_chans = 2;
    size_t m_offset = 0; // bytes of the current fragment already taken
    std::atomic<bool> m_quit{false};
};

} // namespace

std::unique_ptr<InputSource> makePulseInput()
{
    return std::make_unique<PulseInput>();
}

// Asks the server for its default source and its source list over a short-lived connection.
// Results are appended to out, which stays untouched on failure.
bool listPulseSources(std::vector<InputDeviceDesc> &out)
{
    pa_mainloop *loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context *ctx = pa_context_new(pa_mainloop_get_api(loop), kClientName);
    bool ok = false;
    SourceList st;
    if (ctx && pa_context_connect(ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        bool asked = false;
        // The condition also does the work: on the first pass with a ready context it sends both
        // queries, and later passes wait for pending to fall from 2 to 0. The callbacks write to
        // st, which outlives the loop that runs them.
        ok = iterateUntil(loop, ctx, 2000, [&] {
            if (!asked && pa_context_get_state(ctx) == PA_CONTEXT_READY) {
                asked = true;
                st.pending = 2;
                pa_operation_unref(pa_context_get_server_info(ctx, onServerInfo, &st));
                pa_operation_unref(pa_context_get_source_info_list(ctx, onSourceInfo, &st));
            }
            return asked && st.pending <= 0;
        });
        pa_context_disconnect(ctx);
    }
    if (ctx)
        pa_context_unref(ctx);
    pa_mainloop_free(loop);
    if (!ok)
        return false;
    for (auto &d : st.found) {
        // Matched here because the two answers may arrive in either order, and the default's name
        // is certain to be known when both are in.
        d.isDefault = d.driver == st.defaultSource;
        out.push_back(d);
    }
    return true;
}

} // namespace ondaudio
