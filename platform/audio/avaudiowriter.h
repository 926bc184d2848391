// Encodes interleaved float samples with a libavcodec encoder into a
// libavformat container, written to a file or handed to a callback (for
// the in-process AAC and WMA writers).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVAudioFifo;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace ondaudio {

class AvAudioWriter
{
public:
    using Sink = std::function<void(const uint8_t *data, int length)>;

    AvAudioWriter() = default;
    ~AvAudioWriter();
    AvAudioWriter(const AvAudioWriter &) = delete;
    AvAudioWriter &operator=(const AvAudioWriter &) = delete;

    // Opens the encoder and the container. The output is the file at path,
    // or, with an empty path, the sink. Returns 0 or a layer error code.
    int open(const char *codec, const char *container, int rate, int chans, int64_t bitrate,
             const std::string &path, Sink sink = Sink());
    // Encodes the samples; false once writing has failed (then nothing more
    // is written, and what was written stays).
    bool write(const float *samples, int frames);
    // Encodes what is left, ends the container and closes the output.
    bool finish();
    bool failed() const { return m_failed; }
    bool isOpen() const { return m_format != nullptr; }
    const std::string &error() const { return m_error; }

    // Does the encoder accept these settings?
    static bool accepts(const char *codec, int rate, int chans, int64_t bitrate);

private:
    bool encodeFrame(AVFrame *frame);
    void close();
    static int writePacket(void *opaque, uint8_t *buf, int size);

    AVCodecContext *m_codec = nullptr;
    AVFormatContext *m_format = nullptr;
    AVStream *m_stream = nullptr;
    AVAudioFifo *m_fifo = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    uint8_t *m_ioBuffer = nullptr;
    Sink m_sink;
    int m_chans = 0;
    int m_frameSize = 1024;
    int64_t m_pts = 0;
    bool m_failed = false;
    bool m_customIo = false;
    std::vector<float> m_planar;
    std::string m_error;
};

} // namespace ondaudio
