/*
 * Encodes interleaved float samples with an FFmpeg encoder and writes them in a container, either
 * to a file or to a caller's sink. open() sets up codec, muxer, output and buffers, and undoes all
 * of it if a step fails. write() splits the samples into planes, queues them and sends full frames
 * through encodeFrame(). An encoding error sets m_failed, which makes later writes fail. finish()
 * must come last: it encodes the remainder and ends the container, whereas close() only releases.
 */
#include "audio/avaudiowriter.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include "audio/bass.h"

namespace ondaudio {

namespace {

// The samples are planar float, so an encoder that does not take that format fails when it is
// opened. The time base of 1/rate makes timestamps count samples per channel.
AVCodecContext *newContext(const AVCodec *codec, int rate, int chans, int64_t bitrate)
{
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    if (!ctx)
        return nullptr;
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx->sample_rate = rate;
    av_channel_layout_default(&ctx->ch_layout, chans);
    ctx->bit_rate = bitrate;
    ctx->time_base = AVRational{1, rate};
    return ctx;
}

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

AvAudioWriter::~AvAudioWriter()
{
    // Releases without writing a trailer; an output that should be complete needs finish() first.
    close();
}

// Finds out by really opening the encoder with these settings and throwing it away; no output is
// touched.
bool AvAudioWriter::accepts(const char *codecName, int rate, int chans, int64_t bitrate)
{
    const AVCodec *codec = avcodec_find_encoder_by_name(codecName);
    if (!codec)
        return false;
    AVCodecContext *ctx = newContext(codec, rate, chans, bitrate);
    if (!ctx)
        return false;
    bool ok = avcodec_open2(ctx, codec, nullptr) >= 0;
    avcodec_free_context(&ctx);
    return ok;
}

int AvAudioWriter::writePacket(void *opaque, uint8_t *buf, int size)
{
    auto *self = static_cast<AvAudioWriter *>(opaque);
    if (self->m_sink && size > 0)
        self->m_sink(buf, size);
    // Reports the full size even when there is no sink, so FFmpeg takes the data as written.
    return size;
}

int AvAudioWriter::open(const char *codecName, const char *container, int rate, int chans, int64_t bitrate,
                        const std::string &path, Sink sink)
{
    // Opening again drops an earlier output that was not finished.
    close();
    m_failed = false;
    m_error.clear();
    m_chans = chans;
    m_pts = 0;
    const AVCodec *codec = avcodec_find_encoder_by_name(codecName);
    if (!codec) {
        m_error = std::string("no encoder ") + codecName;
        return BASS_ERROR_CODEC;
    }
    m_codec = newContext(codec, rate, chans, bitrate);
    if (avformat_alloc_output_context2(&m_format, nullptr, container, path.empty() ? nullptr : path.c_str()) < 0
        || !m_format || !m_codec) {
        close();
        return BASS_ERROR_MEM;
    }
    // Has to be set before the encoder opens. Such containers store the codec's header once, not
    // in the packets.
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(m_codec, codec, nullptr);
    if (r < 0) {
        m_error = avError(r);
        close();
        return BASS_ERROR_FORMAT;
    }
    // An encoder that accepts frames of varying length reports 0; it is fed 1024 samples at a
    // time.
    m_frameSize = m_codec->frame_size > 0 ? m_codec->frame_size : 1024;
    m_stream = avformat_new_stream(m_format, nullptr);
    if (!m_stream || avcodec_parameters_from_context(m_stream->codecpar, m_codec) < 0) {
        close();
        return BASS_ERROR_MEM;
    }
    // Only a wish: writing the header may change it, so encodeFrame() rescales each packet.
    m_stream->time_base = m_codec->time_base;
    if (path.empty()) {
        m_sink = std::move(sink);
        const int size = 16384;
        m_ioBuffer = static_cast<uint8_t *>(av_malloc(size));
        // No seek function is given, so the muxer can only write forward to the sink.
        m_format->pb = avio_alloc_context(m_ioBuffer, size, 1, this, nullptr, &AvAudioWriter::writePacket, nullptr);
        if (!m_format->pb) {
            close();
            return BASS_ERROR_MEM;
        }
        m_ioBuffer = nullptr; // owned by the context now
        // Tells close() to free the buffer and context itself, not to close a file.
        m_customIo = true;
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    } else {
        r = avio_open(&m_format->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (r < 0) {
            m_error = avError(r);
            close();
            return BASS_ERROR_CREATE;
        }
    }
    r = avformat_write_header(m_format, nullptr);
    if (r < 0) {
        m_error = avError(r);
        close();
        return BASS_ERROR_CREATE;
    }
    m_fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, chans, m_frameSize * 4);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_fifo || !m_frame || !m_packet) {
        close();
        return BASS_ERROR_MEM;
    }
    m_frame->format = AV_SAMPLE_FMT_FLTP;
    m_frame->sample_rate = rate;
    av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout);
    m_frame->nb_samples = m_frameSize;
    if (av_frame_get_buffer(m_frame, 0) < 0) {
        close();
        return BASS_ERROR_MEM;
    }
    return BASS_OK;
}

// Sends one frame and writes out the packets that are ready. A null frame tells the encoder to
// drain what it still holds.
bool AvAudioWriter::encodeFrame(AVFrame *frame)
{
    int r = avcodec_send_frame(m_codec, frame);
    if (r < 0 && r != AVERROR_EOF) {
        m_error = avError(r);
        m_failed = true;
        return false;
    }
    for (;;) {
        r = avcodec_receive_packet(m_codec, m_packet);
        // EAGAIN means that it wants more input, EOF that it is drained; both are a normal end.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0) {
            m_error = avError(r);
            m_failed = true;
            return false;
        }
        // From 1/44100 to a stream base of 1/1000, for example, timestamp 1024 becomes 23.
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        r = av_interleaved_write_frame(m_format, m_packet);
        // Output is buffered, so a failed write may show only in the error field of the I/O
        // context.
        if (r < 0 || (m_format->pb && m_format->pb->error < 0)) {
            m_error = avError(r < 0 ? r : m_format->pb->error);
            m_failed = true;
            return false;
        }
    }
}

bool AvAudioWriter::write(const float *samples, int frames)
{
    if (!m_format || m_failed)
        return false;
    while (frames > 0) {
        const int n = std::min(frames, m_frameSize);
        m_planar.resize(size_t(n) * size_t(m_chans));
        void *planes[8];
        for (int c = 0; c < m_chans && c < 8; ++c) {
            float *plane = m_planar.data() + size_t(c) * size_t(n);
            for (int f = 0; f < n; ++f)
                plane[f] = samples[size_t(f) * size_t(m_chans) + size_t(c)];
            planes[c] = plane;
        }
        if (av_audio_fifo_write(m_fifo, planes, n) < n) {
            m_failed = true;
            return false;
        }
        samples += size_t(n) * size_t(m_chans);
        frames -= n;
        while (av_audio_fifo_size(m_fifo) >= m_frameSize) {
            // The encoder may still refer to the buffer of the previous frame; this gives the
            // frame a buffer of its own before it is overwritten.
            if (av_frame_make_writable(m_frame) < 0)
                return m_failed = true, false;
            av_audio_fifo_read(m_fifo, reinterpret_cast<void **>(m_frame->data), m_frameSize);
            m_frame->nb_samples = m_frameSize;
            m_frame->pts = m_pts;
            // Frames of 1024 samples get the timestamps 0, 1024, 2048 and so on.
            m_pts += m_frameSize;
            if (!encodeFrame(m_frame))
                return false;
        }
    }
    return true;
}

bool AvAudioWriter::finish()
{
    if (!m_format)
        return false;
    bool ok = !m_failed;
    if (ok) {
        const int left = av_audio_fifo_size(m_fifo);
        if (left > 0 && av_frame_make_writable(m_frame) >= 0) {
            const bool small = (m_codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
            av_audio_fifo_read(m_fifo, reinterpret_cast<void **>(m_frame->data), left);
            int n = left;
            if (!small) {
                // The encoder takes whole frames only: pad the last with silence.
                for (int c = 0; c < m_chans; ++c)
                    std::fill(reinterpret_cast<float *>(m_frame->data[c]) + left,
                              reinterpret_cast<float *>(m_frame->data[c]) + m_frameSize, 0.0f);
                // With 300 samples left and frames of 1024, 724 silent ones are added to each
                // channel.
                n = m_frameSize;
            }
            m_frame->nb_samples = n;
            m_frame->pts = m_pts;
            m_pts += n;
            ok = encodeFrame(m_frame);
        }
        // Drains the encoder, without which its delayed packets would be missing from the end.
        ok = ok && encodeFrame(nullptr);
    }
    // The container is ended even after a failure: what was written stays
    // readable as far as it goes.
    if (av_write_trailer(m_format) < 0)
        ok = false;
    if (m_format->pb) {
        avio_flush(m_format->pb);
        if (m_format->pb->error < 0)
            ok = false;
    }
    close();
    return ok;
}

// Can be called at any stage of open() and more than once, since each pointer is cleared after it
// is freed.
void AvAudioWriter::close()
{
    if (m_format) {
        if (m_customIo) {
            if (m_format->pb) {
                // Freed through the context, because FFmpeg may have replaced the buffer that
                // open() allocated.
                av_freep(&m_format->pb->buffer);
                avio_context_free(&m_format->pb);
            }
        } else if (m_format->pb) {
            avio_closep(&m_format->pb);
        }
        avformat_free_context(m_format);
        m_format = nullptr;
    }
    m_customIo = false;
    // The stream belonged to the format context and went with it, so the pointer is only cleared.
    m_stream = nullptr;
    avcodec_free_context(&m_codec);
    if (m_fifo) {
        av_audio_fifo_free(m_fifo);
        m_fifo = nullptr;
    }
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    if (m_ioBuffer)
        av_freep(&m_ioBuffer);
}

} // namespace ondaudio
