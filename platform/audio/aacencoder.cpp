/*
 * Turns a channel's float samples into ADTS AAC frames for command lines written for external
 * encoder programs. The constructor fixes the input format and picks a bitrate, start() opens the
 * writer before it launches the encoder, and run() moves samples from the ring into the writer.
 * Encoded frames come back through a callback, which passes them to deliver() until the encoder is
 * abandoned.
 */
#include "audio/aacencoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "audio/channel.h"

namespace ondaudio {

AacEncoder::AacEncoder(const std::shared_ptr<Channel> &channel, DWORD flags, ENCODEPROC *proc, void *user,
                       const std::vector<std::string> &arguments)
    : Encoder(channel, flags, proc, user)
{
    const StreamFormat &f = channel->format();
    EncoderInput in;
    in.rate = f.freq;
    in.chans = f.chans;
    in.bytesPerSample = 4;
    in.isFloat = true;
    in.wavHeader = false;
    setInput(in);
    m_bitrate = bitrateFromArguments(arguments);
    // The default is 64000 bit/s per channel, counting at most two, so stereo and six channels
    // both get 128000.
    if (m_bitrate <= 0)
        m_bitrate = 64000LL * std::min(f.chans, 2);
}

bool AacEncoder::handles(const std::string &name)
{
    return name == "faac" || name == "enc_aacplus" || name == "aacplus";
}

// The -b value is in kbit/s and may be joined or separate, so "-b96" and "-b 96" both give 96000;
// --cbr is taken as bit/s, unchanged.
long long AacEncoder::bitrateFromArguments(const std::vector<std::string> &args)
{
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--cbr" && i + 1 < args.size())
            return std::atoll(args[i + 1].c_str());
        if (a.rfind("-b", 0) == 0 && a.rfind("--", 0) != 0) {
            const std::string number = a.size() > 2 ? a.substr(2) : (i + 1 < args.size() ? args[i + 1] : "");
            long long kbps = std::atoll(number.c_str());
            if (kbps > 0)
                return kbps * 1000;
        }
    }
    return 0;
}

int AacEncoder::start()
{
    int rc = m_writer.open("aac", "adts", m_input.rate, m_input.chans, m_bitrate, std::string(),
                           [this](const uint8_t *data, int length) {
                               if (!m_abandoned)
                                   deliver(data, size_t(length));
                           });
    if (rc != BASS_OK)
        return BASS_ERROR_CODEC;
    launch();
    return BASS_OK;
}

void AacEncoder::run()
{
    std::vector<float> block(size_t(4096) * size_t(m_input.chans));
    const size_t frameBytes = size_t(m_input.frameBytes());
    size_t carry = 0; // bytes of a partial frame at the front of block
    auto *bytes = reinterpret_cast<uint8_t *>(block.data());
    for (;;) {
        size_t got = m_ring.pop(bytes + carry, block.size() * sizeof(float) - carry, std::chrono::milliseconds(20));
        size_t have = carry + got;
        const size_t frames = have / frameBytes;
        if (frames > 0 && !m_abandoned && !m_writer.write(block.data(), int(frames))) {
            m_running = false; // the encoding failed; the input is refused from now on
            m_ring.close();
        }
        // A pop need not end on a frame boundary: with 8-byte frames, 20 bytes write two frames
        // and the last 4 move to the front for the next pop.
        carry = have - frames * frameBytes;
        if (carry)
            std::memmove(bytes, bytes + frames * frameBytes, carry);
        if (m_abandoned || !m_running || (got == 0 && inputDone()))
            break;
    }
    m_writer.finish();
}

} // namespace ondaudio
