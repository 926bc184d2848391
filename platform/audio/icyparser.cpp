/*
 * Cuts a response body into audio runs and metadata blocks by counting bytes down. The state, both
 * countdowns and the partly gathered block live in members, so feed() resumes exactly where the
 * previous piece ended. The callbacks run inside feed(), on its caller's thread.
 */
#include "audio/icyparser.h"

#include <algorithm>

namespace ondaudio {

// A metaint outside 1 to kMaxMetaint becomes 0 rather than being clamped. The state then stays
// Audio and the whole body is passed on as sound.
IcyFramer::IcyFramer(int metaint, AudioFn audio, MetaFn meta)
    : m_metaint(metaint > 0 && metaint <= kMaxMetaint ? metaint : 0)
    , m_audio(std::move(audio))
    , m_meta(std::move(meta))
    , m_audioLeft(size_t(m_metaint))
{
}

void IcyFramer::feed(const uint8_t *data, size_t size)
{
    while (size > 0) {
        switch (m_state) {
        case State::Audio: {
            // With metaint 8192, a piece of 10000 bytes yields 8192 audio bytes, then a length
            // byte, and leaves 1807 bytes for the following states.
            size_t n = m_metaint ? std::min(size, m_audioLeft) : size;
            if (n > 0) {
                m_audioBytes += n;
                if (m_audio)
                    m_audio(data, n);
                data += n;
                size -= n;
            }
            if (m_metaint) {
                m_audioLeft -= n;
                if (m_audioLeft == 0)
                    m_state = State::Length;
            }
            break;
        }
        case State::Length:
            // One byte counts units of 16, so a block holds at most 255 * 16 = 4080 bytes.
            m_metaLeft = size_t(*data) * 16;
            ++data;
            --size;
            m_block.clear();
            if (m_metaLeft == 0) {
                m_state = State::Audio;
                m_audioLeft = size_t(m_metaint);
            } else {
                m_state = State::Meta;
            }
            break;
        case State::Meta: {
            size_t n = std::min(size, m_metaLeft);
            m_block.append(reinterpret_cast<const char *>(data), n);
            data += n;
            size -= n;
            m_metaLeft -= n;
            if (m_metaLeft == 0) {
                size_t end = m_block.find_last_not_of('\0');
                // A block of nothing but NULs finds no end and shrinks to empty, which skips the
                // callback below.
                m_block.resize(end == std::string::npos ? 0 : end + 1);
                m_state = State::Audio;
                m_audioLeft = size_t(m_metaint);
                if (!m_block.empty()) {
                    ++m_metaBlocks;
                    if (m_meta)
                        m_meta(m_block);
                }
            }
            break;
        }
        }
    }
}

} // namespace ondaudio
