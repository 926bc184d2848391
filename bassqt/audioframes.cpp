#include "audioframes.h"

namespace BASS {

namespace {

// kbit/s by bitrate index 1..14: MPEG-1 layers I, II, III, then MPEG-2 and
// 2.5 layer I, and layers II and III.
const int kBitrates[5][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
// Hz by sample-rate index, for MPEG-1, MPEG-2 and MPEG-2.5.
const int kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

AudioFrames::Header mpegHeader(const uchar *b)
{
    AudioFrames::Header h;
    const int version = (b[1] >> 3) & 3; // 0: 2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
    const int layer = (b[1] >> 1) & 3;   // 1: III, 2: II, 3: I
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return h;
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const int bitrate = kBitrates[table][bitrateIndex - 1] * 1000;
    const int rate = kSampleRates[version == 3 ? 0 : (version == 2 ? 1 : 2)][rateIndex];
    const int padding = (b[2] >> 1) & 1;
    if (layer == 3)
        h.length = (12 * bitrate / rate + padding) * 4;
    else if (layer == 1 && !mpeg1)
        h.length = 72 * bitrate / rate + padding;
    else
        h.length = 144 * bitrate / rate + padding;
    if (h.length < 4)
        return AudioFrames::Header();
    h.codec = AudioFrames::Mp3;
    h.fixed = (quint32(b[1] & 0xFE) << 8) | quint32(b[2] & 0x0C);
    h.samples = layer == 3 ? 384 : (layer == 1 && !mpeg1 ? 576 : 1152);
    h.rate = rate;
    return h;
}

AudioFrames::Header adtsHeader(const uchar *b)
{
    AudioFrames::Header h;
    const int rateIndex = (b[2] >> 2) & 0x0F;
    if (rateIndex >= 13)
        return h;
    const bool crc = (b[1] & 1) == 0;
    const int length = ((b[3] & 3) << 11) | (b[4] << 3) | (b[5] >> 5);
    if (length < (crc ? 9 : 7))
        return h;
    static const int rates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                  22050, 16000, 12000, 11025, 8000,  7350};
    h.codec = AudioFrames::Aac;
    h.length = length;
    h.samples = 1024 * ((b[6] & 3) + 1);
    h.rate = rates[rateIndex];
    h.fixed = (quint32(b[1] & 0x08) << 16) | (quint32(b[2] & 0xFD) << 8) | quint32(b[3] & 0xC0);
    return h;
}

} // namespace

AudioFrames::Header AudioFrames::headerAt(const uchar *data, qint64 available)
{
    if (!data || available < HeaderBytes || data[0] != 0xFF)
        return Header();
    if ((data[1] & 0xF6) == 0xF0)
        return adtsHeader(data);
    if ((data[1] & 0xE0) == 0xE0)
        return mpegHeader(data);
    return Header();
}

namespace {

// The first frame of the bytes that is whole: its header, or an invalid one;
// `position` gets where it begins.
AudioFrames::Header firstWholeFrame(const QByteArray &bytes, qint64 *position)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    for (qint64 at = 0; at + AudioFrames::HeaderBytes <= size; ++at) {
        if (data[at] != 0xFF)
            continue;
        const AudioFrames::Header h = AudioFrames::headerAt(data + at, size - at);
        if (!h.isValid() || at + h.length > size)
            continue;
        const qint64 next = at + h.length;
        const qint64 left = size - next;
        // A frame that ends the bytes, or one whose next frame starts (a
        // frame cut off at the end still shows its header).
        const bool whole = left == 0 || (left < AudioFrames::HeaderBytes ? data[next] == 0xFF
                                                                          : AudioFrames::headerAt(data + next, left).follows(h));
        if (whole) {
            *position = at;
            return h;
        }
    }
    return AudioFrames::Header();
}

} // namespace

double AudioFrames::framesSeconds(const QByteArray &bytes)
{
    qint64 at = 0;
    const Header first = firstWholeFrame(bytes, &at);
    if (!first.isValid())
        return 0;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    double seconds = 0;
    for (Header h = first; h.follows(first) && at + h.length <= bytes.size();
         at += h.length, h = headerAt(data + at, bytes.size() - at))
        seconds += double(h.samples) / h.rate;
    return seconds;
}

// ---------------------------------------------------------------- tracker

void FrameTracker::reset()
{
    *this = FrameTracker();
}

AudioFrames::Header FrameTracker::headerAtPosition(qint64 position) const
{
    const qint64 at = position - m_windowStart;
    if (at < 0 || at >= m_window.size())
        return AudioFrames::Header();
    return AudioFrames::headerAt(reinterpret_cast<const uchar *>(m_window.constData()) + at, m_window.size() - at);
}

qint64 FrameTracker::feed(const char *bytes, qint64 length)
{
    if (!bytes || length <= 0)
        return -1;
    m_window.append(bytes, int(length));
    m_received += length;
    qint64 changedAt = -1;

    for (;;) {
        if (m_synced) {
            // Frame by frame while each header follows the one before.
            if (m_next + AudioFrames::HeaderBytes > m_received)
                break;
            const AudioFrames::Header h = headerAtPosition(m_next);
            if (h.follows(m_frame)) {
                m_frameStart = m_next;
                m_next += h.length;
                continue;
            }
            // The frame before was cut short (the station changed codec
            // inside it): the search starts within it.
            m_synced = false;
            m_searchFrom = m_frameStart + 1;
            continue;
        }
        // Searching: a header followed by ConfirmFrames - 1 more of its kind.
        bool waiting = false;
        bool found = false;
        while (m_searchFrom + AudioFrames::HeaderBytes <= m_received) {
            const AudioFrames::Header first = headerAtPosition(m_searchFrom);
            if (!first.isValid()) {
                ++m_searchFrom;
                continue;
            }
            qint64 at = m_searchFrom + first.length;
            int frames = 1;
            bool broken = false;
            while (frames < FrameTracker::ConfirmFrames) {
                if (at + AudioFrames::HeaderBytes > m_received) {
                    waiting = true;
                    break;
                }
                const AudioFrames::Header h = headerAtPosition(at);
                if (!h.follows(first)) {
                    broken = true;
                    break;
                }
                at += h.length;
                ++frames;
            }
            if (waiting)
                break;
            if (broken) {
                ++m_searchFrom;
                continue;
            }
            found = true;
            if (m_codec != AudioFrames::Unknown && first.codec != m_codec)
                changedAt = m_searchFrom;
            m_codec = first.codec;
            m_frame = first;
            m_synced = true;
            m_frameStart = m_searchFrom;
            m_next = m_searchFrom + first.length;
            break;
        }
        if (!found)
            break;
    }

    // Let go of what is behind: in step, all but the last frame; while
    // searching, all but what a search may still need.
    qint64 keepFrom = m_synced ? m_frameStart : m_searchFrom;
    keepFrom = qMax(keepFrom, m_received - MaxSearchBytes);
    if (!m_synced && m_searchFrom < keepFrom)
        m_searchFrom = keepFrom;
    // A change's bytes stay until the next bytes come (bytesFrom).
    if (changedAt >= 0)
        keepFrom = qMin(keepFrom, changedAt);
    const qint64 drop = qMin<qint64>(keepFrom - m_windowStart, m_window.size());
    if (drop > 0) {
        m_window.remove(0, int(drop));
        m_windowStart += drop;
    }
    return changedAt;
}

QByteArray FrameTracker::bytesFrom(qint64 position) const
{
    const qint64 at = qMax<qint64>(0, position - m_windowStart);
    return at >= m_window.size() ? QByteArray() : m_window.mid(int(at));
}

} // namespace BASS
