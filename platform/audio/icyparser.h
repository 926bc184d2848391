// ICY framing of a Shoutcast/Icecast response body: metaint audio bytes, one
// length byte (x 16), that many metadata bytes, and again. A pure byte-level
// state machine: feed() it the body in pieces of any size and it calls back
// with audio runs and whole metadata blocks, in stream order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ondaudio {

class IcyFramer
{
public:
    // Audio bytes (a run of the payload; never empty).
    using AudioFn = std::function<void(const uint8_t *data, size_t size)>;
    // A complete metadata block, trailing NUL padding removed. Blocks of
    // length 0 (no change) and blocks that are empty after the padding is
    // removed are not reported.
    using MetaFn = std::function<void(const std::string &block)>;

    // metaint <= 0: no metadata, every byte is audio.
    IcyFramer(int metaint, AudioFn audio, MetaFn meta);

    void feed(const uint8_t *data, size_t size);

    // Audio bytes reported so far.
    uint64_t audioBytes() const { return m_audioBytes; }
    // Metadata blocks reported so far.
    uint64_t metaBlocks() const { return m_metaBlocks; }
    // True while a metadata block has been started but not completed: a
    // stream that ends now ended inside a block (its length byte pointed
    // past the data).
    bool inMetadata() const { return m_state != State::Audio; }

    static constexpr int kMaxMetaint = 1 << 20;

private:
    enum class State { Audio, Length, Meta };

    int m_metaint;
    AudioFn m_audio;
    MetaFn m_meta;
    State m_state = State::Audio;
    size_t m_audioLeft = 0;  // audio bytes until the next length byte
    size_t m_metaLeft = 0;   // metadata bytes still to come
    std::string m_block;
    uint64_t m_audioBytes = 0;
    uint64_t m_metaBlocks = 0;
};

} // namespace ondaudio
