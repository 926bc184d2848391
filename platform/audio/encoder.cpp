#include "audio/encoder.h"

#include <algorithm>
#include <cstring>

#include "audio/channel.h"
#include "audio/mixer.h"
#include "audio/sampleconvert.h"
#include "audio/threadname.h"

namespace ondaudio {

namespace {

void putLe(std::vector<uint8_t> &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

std::atomic<int> g_stallTimeoutMs{10000};
// The most frames queued in one piece (blocks from the chain are at most a
// few thousand frames).
constexpr size_t kBlockFrames = 8192;
std::atomic<int> g_queueSeconds{8};

} // namespace

void Encoder::setStallTimeoutMs(int ms)
{
    g_stallTimeoutMs = ms;
}

void Encoder::setQueueSeconds(int seconds)
{
    g_queueSeconds = std::max(1, seconds);
}

QWORD Encoder::count(DWORD which) const
{
    switch (which) {
    case BASS_ENCODE_COUNT_IN: return m_taken.load();
    case BASS_ENCODE_COUNT_OUT: return m_delivered.load();
    case BASS_ENCODE_COUNT_QUEUE: return m_ring.available();
    case BASS_ENCODE_COUNT_DROPPED: return m_dropped.load();
    default: return ~QWORD(0);
    }
}

EncoderInput EncoderInput::from(DWORD encodeFlags, DWORD channelFlags, int rate, int chans)
{
    EncoderInput in;
    in.rate = rate;
    in.chans = chans;
    in.wavHeader = !(encodeFlags & BASS_ENCODE_NOHEAD);
    if (channelFlags & BASS_SAMPLE_FLOAT) {
        switch (encodeFlags & 0xe) {
        case BASS_ENCODE_FP_8BIT: in.bytesPerSample = 1; break;
        case BASS_ENCODE_FP_16BIT: in.bytesPerSample = 2; break;
        case BASS_ENCODE_FP_24BIT: in.bytesPerSample = 3; break;
        case BASS_ENCODE_FP_32BIT: in.bytesPerSample = 4; break;
        default:
            in.bytesPerSample = 4;
            in.isFloat = true;
        }
    } else {
        in.bytesPerSample = (channelFlags & BASS_SAMPLE_8BITS) ? 1 : 2;
    }
    return in;
}

std::vector<uint8_t> EncoderInput::wavHeaderBytes() const
{
    // The length is not known while the stream runs: the sizes say "as much
    // as there is", which the encoder programs read to the end of the pipe.
    std::vector<uint8_t> h;
    const uint32_t unknown = 0xffffffffu;
    h.insert(h.end(), {'R', 'I', 'F', 'F'});
    putLe(h, unknown, 4);
    h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(h, 16, 4);
    putLe(h, isFloat ? 3 : 1, 2);
    putLe(h, uint32_t(chans), 2);
    putLe(h, uint32_t(rate), 4);
    putLe(h, uint32_t(rate * frameBytes()), 4);
    putLe(h, uint32_t(frameBytes()), 2);
    putLe(h, uint32_t(bytesPerSample * 8), 2);
    h.insert(h.end(), {'d', 'a', 't', 'a'});
    putLe(h, unknown - 36, 4);
    return h;
}

Encoder::Encoder(const std::shared_ptr<Channel> &channel, DWORD flags, ENCODEPROC *proc, void *user)
    : m_flags(flags)
    , m_proc(proc)
    , m_user(user)
    , m_channelHandle(channel->handle())
    , m_channel(channel)
    , m_waitForRoom(channel->isDecode())
{
}

Encoder::~Encoder()
{
    m_inputEnded = true;
    m_ring.close();
    if (m_thread.joinable()) {
        if (onOwnThread())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void Encoder::setInput(const EncoderInput &input)
{
    m_input = input;
    const size_t perSecond = size_t(input.rate) * size_t(input.frameBytes());
    m_ring.reset(std::max<size_t>(perSecond * size_t(g_queueSeconds.load()), 1 << 16));
}

void Encoder::launch()
{
    m_running = true;
    std::shared_ptr<Encoder> self = shared_from_this();
    m_thread = std::thread([self] {
        self->m_threadId = std::this_thread::get_id();
        nameThisThread("ond-encode");
        self->run();
        self->m_running = false;
        self->m_ring.close();
    });
}

// Converts count samples into the queue's room (one run or two); a sample
// that the end of the buffer splits is converted on its own and written in
// two parts.
void Encoder::storeInto(const float *samples, size_t count, uint8_t *first, size_t firstLength, uint8_t *second)
{
    const int width = m_input.bytesPerSample;
    const bool intWide = !m_input.isFloat;
    const size_t whole = firstLength / size_t(width);
    storeSamples(samples, std::min(whole, count), width, first, intWide);
    if (whole >= count)
        return;
    const size_t split = firstLength - whole * size_t(width);
    const float *rest = samples + whole;
    size_t left = count - whole;
    uint8_t *out = second;
    if (split > 0) {
        uint8_t piece[4];
        storeSamples(rest, 1, width, piece, intWide);
        std::memcpy(first + whole * size_t(width), piece, split);
        std::memcpy(out, piece + split, size_t(width) - split);
        out += size_t(width) - split;
        ++rest;
        --left;
    }
    storeSamples(rest, left, width, out, intWide);
}

void Encoder::write(const float *samples, int frames, int chans, int)
{
    if (!m_running || m_inputEnded || chans != m_input.chans)
        return;
    const size_t perFrame = size_t(m_input.frameBytes());
    const size_t maxFrames = kBlockFrames;
    while (frames > 0) {
        const size_t n = std::min(size_t(frames), maxFrames);
        const size_t bytes = n * perFrame;
        // The samples are converted straight into the queue's room.
        uint8_t *first = nullptr, *second = nullptr;
        size_t firstLength = 0;
        bool taken;
        if (m_waitForRoom && !Mixer::onAnyMixerThread()) {
            // The caller of a decoding channel waits for the encoder, as long
            // as it runs.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_stallTimeoutMs.load());
            do
                taken = m_ring.reserve(bytes, &first, &firstLength, &second, std::chrono::milliseconds(50));
            while (!taken && m_running && !m_ring.closed() && std::chrono::steady_clock::now() < giveUp);
            if (!taken && m_running && !m_ring.closed()) {
                // The encoder takes nothing any more (a program that hangs):
                // it has stopped working; the caller goes on.
                m_inputEnded = true;
                m_running = false;
                m_ring.close();
            }
        } else {
            taken = m_ring.reserve(bytes, &first, &firstLength, &second);
        }
        if (taken) {
            storeInto(samples, n * size_t(chans), first, firstLength, second);
            m_ring.commit(bytes);
            m_taken += bytes;
        } else {
            m_dropped += bytes;
        }
        samples += n * size_t(chans);
        frames -= int(n);
    }
}

void Encoder::channelFreed()
{
    m_attached = false;
    m_inputEnded = true;
    if (m_flags & BASS_ENCODE_AUTOFREE) {
        // Freed with its channel: finish the file and leave the table.
        stop();
        HandleTable::instance().remove(handle());
    }
}

void Encoder::detach()
{
    if (!m_attached.exchange(false))
        return;
    if (auto ch = m_channel.lock())
        ch->removeTap(this); // after it returns no write() runs
}

void Encoder::stop()
{
    detach();
    m_inputEnded = true;
    if (onOwnThread()) {
        // From ENCODEPROC: the thread finishes without further output.
        m_abandoned = true;
        m_silenced = true;
        m_ring.close();
        return;
    }
    {
        std::lock_guard<std::mutex> stopping(m_stopLock);
        if (m_thread.joinable())
            m_thread.join();
    }
    m_ring.close();
    std::lock_guard<std::mutex> lock(m_deliverLock);
    m_silenced = true;
}

void Encoder::deliver(const void *data, size_t length)
{
    if (!m_proc || length == 0)
        return;
    std::lock_guard<std::mutex> lock(m_deliverLock);
    if (m_silenced)
        return;
    m_delivered += length;
    m_proc(handle(), m_channelHandle, data, DWORD(length), m_user);
}

} // namespace ondaudio
