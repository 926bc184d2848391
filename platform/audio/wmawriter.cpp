/*
 * Turns PCM blocks into a WMA file on a thread of its own. open sets the sample layout, sizes the
 * ring and starts the thread; write converts the caller's samples to float and queues them; run
 * takes them out in blocks and feeds the encoder. close raises m_closing and joins the thread,
 * which first empties the ring. open must succeed before write, since it sets up the buffers and
 * the sample size.
 */
#include "audio/wmawriter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "audio/mixer.h"
#include "audio/sampleconvert.h"

namespace ondaudio {

namespace {

constexpr const char *kCodec = "wmav2";
// Paired by index with the table below and kept ascending, as bitrateForQuality takes the last
// entry not above the quality.
constexpr DWORD kQualities[] = {10, 25, 50, 75, 90, 98, 100};
// Stereo bitrates (kbit/s) for the qualities above.
constexpr int kQualityKbps[] = {48, 64, 96, 128, 160, 192, 256};
constexpr int kCbrKbps[] = {320, 256, 192, 160, 128, 96, 80, 64, 48, 40, 32, 24};

} // namespace

// Quality 80 in stereo stops at the entry for 75 and gives 128000; mono takes half, 64000. Values
// below 10 keep the first bitrate.
int64_t WmaWriter::bitrateForQuality(int quality, int chans)
{
    quality = std::max(1, std::min(100, quality));
    int kbps = kQualityKbps[0];
    for (size_t i = 0; i < sizeof kQualities / sizeof kQualities[0]; ++i)
        if (quality >= int(kQualities[i]))
            kbps = kQualityKbps[i];
    if (chans == 1)
        kbps = std::max(24, kbps / 2);
    return int64_t(kbps) * 1000;
}

const DWORD *WmaWriter::rates(int rate, int chans, DWORD flags)
{
    static std::mutex lock;
    static std::map<std::tuple<int, int, bool>, std::vector<DWORD>> lists;
    const bool vbr = (flags & BASS_WMA_ENCODE_RATES_VBR) != 0;
    std::lock_guard<std::mutex> guard(lock);
    auto key = std::make_tuple(rate, chans, vbr);
    auto it = lists.find(key);
    if (it == lists.end()) {
        std::vector<DWORD> list;
        if (vbr) {
            for (DWORD q : kQualities)
                if (AvAudioWriter::accepts(kCodec, rate, chans, bitrateForQuality(int(q), chans)))
                    list.push_back(q);
        } else {
            for (int kbps : kCbrKbps)
                if (AvAudioWriter::accepts(kCodec, rate, chans, int64_t(kbps) * 1000))
                    list.push_back(DWORD(kbps) * 1000);
        }
        if (!list.empty())
            list.push_back(0);
        it = lists.emplace(key, std::move(list)).first;
    }
    // The pointer stays good after the lock is released: map nodes do not move on insertion and a
    // stored list is not changed again.
    return it->second.empty() ? nullptr : it->second.data();
}

WmaWriter::~WmaWriter()
{
    close();
}

int WmaWriter::open(int rate, int chans, DWORD flags, DWORD bitrate, const std::string &path)
{
    if (rate <= 0 || chans <= 0 || chans > 2)
        return BASS_ERROR_FORMAT;
    // Values up to 100 are read as a quality, so 0 is raised to 1 and gives the lowest bitrate.
    int64_t bps = bitrate <= 100 ? bitrateForQuality(int(bitrate), chans) : int64_t(bitrate);
    int rc = m_writer.open(kCodec, "asf", rate, chans, bps, path);
    if (rc != BASS_OK)
        return rc == BASS_ERROR_FORMAT ? BASS_ERROR_WMA : rc;
    m_chans = chans;
    m_inBytes = (flags & BASS_SAMPLE_FLOAT) ? 4 : ((flags & BASS_SAMPLE_8BITS) ? 1 : 2);
    // Room for 16 seconds of float samples: 44100 Hz stereo takes 5,644,800 bytes.
    m_ring.reset(size_t(rate) * size_t(chans) * sizeof(float) * 16);
    m_convert.assign(size_t(8192) * size_t(chans), 0.0f);
    m_thread = std::thread([this] { run(); });
    return BASS_OK;
}

bool WmaWriter::write(const void *buffer, DWORD length)
{
    if (m_failed || m_closing)
        return false;
    const auto *in = static_cast<const uint8_t *>(buffer);
    size_t count = length / size_t(m_inBytes);
    // Drops an incomplete last frame, which keeps the channels in step in the ring: 7 stereo
    // samples become 6.
    count -= count % size_t(m_chans);
    // In the mixing thread nothing waits; elsewhere (a decoding channel's
    // DSP, the input thread) the caller waits for room.
    const auto wait = Mixer::onAnyMixerThread() ? std::chrono::milliseconds(0) : std::chrono::milliseconds(5000);
    while (count > 0) {
        const size_t n = std::min(count, m_convert.size());
        loadSamples(in, n, m_inBytes, m_convert.data());
        if (!m_ring.push(m_convert.data(), n * sizeof(float), wait) && m_failed)
            return false;
        in += n * size_t(m_inBytes);
        count -= n;
    }
    return !m_failed;
}

void WmaWriter::run()
{
    std::vector<float> block(size_t(4096) * size_t(m_chans));
    const size_t frameBytes = size_t(m_chans) * sizeof(float);
    for (;;) {
        size_t got = m_ring.pop(block.data(), block.size() * sizeof(float), std::chrono::milliseconds(20));
        if (got >= frameBytes && !m_writer.write(block.data(), int(got / frameBytes))) {
            m_failed = true; // e.g. the disk is full: stop writing, keep the file
            m_ring.close();
        }
        // Closing ends the loop only after an empty pop, so what was queued before close is still
        // encoded.
        if (m_failed || (got == 0 && m_closing))
            break;
    }
    if (!m_writer.finish())
        m_failed = true;
}

bool WmaWriter::close()
{
    if (m_closed)
        return !m_failed;
    m_closed = true;
    m_closing = true;
    // The join comes before the ring is closed, so the thread can drain it. Without a successful
    // open there is no thread to join.
    if (m_thread.joinable())
        m_thread.join();
    m_ring.close();
    return !m_failed;
}

} // namespace ondaudio
