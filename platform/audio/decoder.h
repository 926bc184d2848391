// Demuxes and decodes one source into interleaved float frames at the
// stream's own rate (libavformat + libavcodec + libswresample).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/bass.h"
#include "audio/bytesource.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace ondaudio {

// Which creator is asking: each accepts only its own formats.
enum class CreatorKind { Native, Wma, Aac, Mp4, Flac, Any };

struct StreamFormat
{
    int freq = 0;
    int chans = 0;
    DWORD ctype = 0;
    int origres = 0;
    int bitrate = 0;          // bit/s, 0 when unknown
    double duration = -1.0;   // seconds, < 0 when unknown
};

class Decoder
{
public:
    Decoder();
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // Opens the source for the creator; mono folds the output to 1 channel.
    // Returns BASS_OK or an error code (41 for a format of another creator).
    int open(std::unique_ptr<ByteSource> source, CreatorKind kind, bool mono);

    const StreamFormat &format() const { return m_format; }
    ByteSource *source() const { return m_source.get(); }

    // Up to maxFrames interleaved float frames; 0 at the end of the stream.
    int read(float *out, int maxFrames);
    bool atEnd() const { return m_ended; }
    // Total frames handed out by read() since the last seek or open.
    int64_t framesRead() const { return m_framesRead; }
    // Seeks so that the next read starts at the given frame.
    bool seek(int64_t frame);
    bool seekable() const;

    // Tag blocks (NUL-separated, ended by an empty string), null when none.
    // A pointer stays valid for the life of the decoder.
    const char *oggTags() const;
    const char *wmaTags() const;
    const char *wmaMetaTag() const;
    // What happened in the stream since the last call, as syncs to fire:
    // the comments of a chained Ogg stream changed (META), a script command
    // came in an ASF broadcast (WMA_META), the ASF header changed (WMA_CHANGE).
    enum Event : unsigned { MetaChanged = 1, WmaMeta = 2, WmaChange = 4 };
    unsigned takeEvents() { return m_events.exchange(0); }

    // BASS_StreamGetFilePosition: CURRENT is the end of the last packet
    // handed to the codec (the decoding position); the rest is the source's.
    QWORD filePosition(DWORD mode) const;

    // Makes a blocked read of a network source return.
    void interrupt();

private:
    static int readPacket(void *opaque, uint8_t *buf, int size);
    static int64_t seekPacket(void *opaque, int64_t offset, int whence);
    static int interruptCallback(void *opaque);
    int accept(CreatorKind kind);
    void classify();
    bool refreshTags(); // true when a block changed
    int openSource(CreatorKind kind);
    int openUrlItself();
    void commandPacket(const AVPacket *packet);
    void pruneTagBlocks(); // with m_tagLock held
    bool setupResampler(const AVFrame *frame);
    int convert(const AVFrame *frame);

    std::unique_ptr<ByteSource> m_source;
    AVIOContext *m_avio = nullptr;
    AVFormatContext *m_fmt = nullptr;
    AVCodecContext *m_codec = nullptr;
    SwrContext *m_swr = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    int m_streamIndex = -1;
    StreamFormat m_format;
    bool m_mono = false;

    // Resampler input signature, to rebuild it when the stream changes.
    int m_swrInRate = 0;
    int m_swrInFormat = -1;
    uint64_t m_swrInLayout = 0;
    int m_swrInChans = 0;

    std::vector<float> m_pending; // converted frames not yet handed out
    size_t m_pendingPos = 0;      // in frames
    size_t m_pendingCount = 0;    // in frames
    bool m_draining = false;
    bool m_ended = false;
    int m_badPackets = 0;
    int64_t m_framesRead = 0;
    int64_t m_skipTo = -1;        // exact seek target, in frames

    std::atomic<int64_t> m_packetEnd{0};
    std::atomic<bool> m_abort{false};
    std::atomic<unsigned> m_events{0};
    int m_commandStream = -1;     // an ASF command (script) stream, or -1
    bool m_urlItself = false;     // the demuxer opened the URL (rtsp)
    std::atomic<int64_t> m_packetBytes{0};
    std::atomic<int64_t> m_openDeadlineNs{0};
    mutable std::mutex m_tagLock;
    // Every block ever handed out stays alive until the decoder goes.
    std::vector<std::unique_ptr<std::string>> m_tagBlocks;
    const std::string *m_ogg = nullptr;
    const std::string *m_wma = nullptr;
    const std::string *m_wmaMeta = nullptr;
};

} // namespace ondaudio
