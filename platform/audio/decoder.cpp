/*
 * Turns an encoded byte source or URL into interleaved float frames at one fixed rate and channel
 * count, using FFmpeg. open() must succeed before read() or seek(): it picks the demuxer, audio
 * stream and codec and fills m_format. read() pulls packets through the codec and convert() into
 * m_pending, from which the caller's buffer is filled. seek() resets that pipeline and leaves
 * m_skipTo for convert() to trim to the exact frame. Tag texts live in blocks behind m_tagLock,
 * and changes to them are noted in m_events.
 */
#include "audio/decoder.h"
#include "audio/streamfactory.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace ondaudio {

namespace {

constexpr int kAvioBufferSize = 32768;
// Counted in read() since the last packet the codec accepted; going over it ends the stream.
constexpr int kMaxBadPackets = 200;
constexpr size_t kMaxTagBlocks = 16;

bool isOneOf(const char *name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (std::strcmp(name, n) == 0)
            return true;
    return false;
}

bool isPcm(AVCodecID id)
{
    // Relies on FFmpeg's numbering, where the PCM ids form one run that starts at PCM_S16LE and
    // the ADPCM ids come after it.
    return id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

bool isFloatPcm(AVCodecID id)
{
    return id == AV_CODEC_ID_PCM_F32LE || id == AV_CODEC_ID_PCM_F32BE || id == AV_CODEC_ID_PCM_F64LE
        || id == AV_CODEC_ID_PCM_F64BE;
}

bool isWma(AVCodecID id)
{
    return id == AV_CODEC_ID_WMAV1 || id == AV_CODEC_ID_WMAV2 || id == AV_CODEC_ID_WMAPRO
        || id == AV_CODEC_ID_WMALOSSLESS || id == AV_CODEC_ID_WMAVOICE;
}

bool isMpegAudio(AVCodecID id)
{
    return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}

// Demuxers each creator may use.
bool demuxerFits(CreatorKind kind, const char *name)
{
    switch (kind) {
    case CreatorKind::Native: return isOneOf(name, {"mp3", "ogg", "wav", "aiff", "w64"});
    case CreatorKind::Wma: return isOneOf(name, {"asf", "asf_o", "rtsp"});
    case CreatorKind::Aac: return isOneOf(name, {"aac"});
    // FFmpeg names this demuxer with a comma-separated list that starts with "mov", so a prefix is
    // compared instead of the whole name.
    case CreatorKind::Mp4: return std::strncmp(name, "mov", 3) == 0;
    case CreatorKind::Flac: return isOneOf(name, {"flac", "ogg"});
    case CreatorKind::Any: return true;
    }
    return false;
}

// Codecs each creator decodes, given the demuxer.
bool codecFits(CreatorKind kind, const char *demuxer, AVCodecID id)
{
    switch (kind) {
    case CreatorKind::Native:
        // FLAC inside Ogg is turned down here although the demuxer fits; the Flac kind accepts it.
        if (std::strcmp(demuxer, "ogg") == 0)
            return id == AV_CODEC_ID_VORBIS || id == AV_CODEC_ID_OPUS;
        if (std::strcmp(demuxer, "mp3") == 0)
            return isMpegAudio(id);
        // WAV and AIFF: PCM and the simple codecs a wave file may hold.
        return isPcm(id) || isMpegAudio(id) || id == AV_CODEC_ID_ADPCM_MS || id == AV_CODEC_ID_ADPCM_IMA_WAV
            || id == AV_CODEC_ID_GSM_MS;
    case CreatorKind::Wma:
        // Over rtsp the stream may be any of the codecs radio sends that way.
        if (std::strcmp(demuxer, "rtsp") == 0)
            return isWma(id) || isMpegAudio(id) || id == AV_CODEC_ID_AAC;
        return isWma(id) || id == AV_CODEC_ID_MP3;
    case CreatorKind::Aac: return id == AV_CODEC_ID_AAC;
    case CreatorKind::Mp4: return id == AV_CODEC_ID_AAC || id == AV_CODEC_ID_ALAC || id == AV_CODEC_ID_MP3;
    case CreatorKind::Flac: return id == AV_CODEC_ID_FLAC;
    case CreatorKind::Any: return true;
    }
    return false;
}

// The exact sample count of an MP3 written with a Xing/Info header and an
// encoder tag (LAME and FFmpeg write one): frames x samples per frame less
// the encoder delay and padding. -1 when the file has none.
int64_t mp3ExactFrames(ByteSource &src)
{
    // The demuxer reads the same source and counts on its position, so the place is saved here and
    // put back once the head has been read.
    int64_t saved = src.seek(0, SEEK_CUR);
    if (saved < 0 || src.seek(0, SEEK_SET) != 0)
        return -1;
    std::vector<uint8_t> head(16384);
    size_t have = 0;
    // One read may return less than asked, so it repeats until the buffer is full or the source
    // gives no more; a short file just leaves have smaller.
    while (have < head.size()) {
        int n = src.read(head.data() + have, int(head.size() - have));
        if (n <= 0)
            break;
        have += size_t(n);
    }
    src.seek(saved, SEEK_SET);
    head.resize(have);
    size_t at = 0;
    if (have >= 10 && std::memcmp(head.data(), "ID3", 3) == 0) {
        // The ID3 size holds 7 bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257. With the 10-byte
        // header the audio starts at 267, or at 277 when flag 0x10 announces a footer.
        size_t tagSize = (size_t(head[6] & 0x7f) << 21) | (size_t(head[7] & 0x7f) << 14)
            | (size_t(head[8] & 0x7f) << 7) | size_t(head[9] & 0x7f);
        at = 10 + tagSize + ((head[5] & 0x10) ? 10 : 0);
    }
    // The first frame header.
    while (at + 4 <= have && !(head[at] == 0xff && (head[at + 1] & 0xe0) == 0xe0))
        ++at;
    // Also reached when the ID3 tag is longer than the 16384 bytes read, since at then starts
    // beyond have.
    if (at + 4 > have)
        return -1;
    // Version bits 11 mean MPEG-1 and layer bits 01 mean Layer III. A second byte of 0xfb passes
    // both tests and gives 1152 samples per frame; the lower sample rate versions have 576.
    const bool mpeg1 = (head[at + 1] & 0x18) == 0x18;
    const bool layer3 = (head[at + 1] & 0x06) == 0x02;
    if (!layer3)
        return -1;
    const int samplesPerFrame = mpeg1 ? 1152 : 576;
    // The Xing/Info tag sits in the first frame, after the side information.
    size_t end = std::min(have, at + 2048);
    // The length of the side information depends on version and channel mode, so the tag is
    // searched for rather than computed.
    size_t tag = at + 4;
    while (tag + 8 <= end && std::memcmp(&head[tag], "Xing", 4) != 0 && std::memcmp(&head[tag], "Info", 4) != 0)
        ++tag;
    if (tag + 8 > end)
        return -1;
    auto be32 = [&](size_t p) { return (uint32_t(head[p]) << 24) | (uint32_t(head[p + 1]) << 16) | (uint32_t(head[p + 2]) << 8) | head[p + 3]; };
    uint32_t flags = be32(tag + 4);
    size_t p = tag + 8;
    // Bit 0 says that a frame count is present; without it there is nothing to multiply. The
    // fields behind it are optional too, so p moves only over those whose flag is set.
    if (!(flags & 1) || p + 4 > have)
        return -1;
    int64_t frames = be32(p);
    p += 4;
    if (flags & 2)
        p += 4;
    if (flags & 4)
        p += 100;
    if (flags & 8)
        p += 4;
    // Encoder tag: 9 bytes of name, then 12 bytes, then delay and padding.
    if (p + 24 > have)
        return -1;
    // Two 12-bit numbers share three bytes: 24 04 5c gives a delay of 0x240 = 576 and a padding of
    // 0x45c = 1116. With 1000 frames of 1152 samples the total is 1152000 - 576 - 1116 = 1150308.
    int delay = (head[p + 21] << 4) | (head[p + 22] >> 4);
    int padding = ((head[p + 22] & 0x0f) << 8) | head[p + 23];
    int64_t total = frames * samplesPerFrame - delay - padding;
    return total > 0 ? total : -1;
}

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A UTF-16LE string of an ASF payload, up to its NUL; at moves past it.
std::string utf16leString(const uint8_t *data, size_t size, size_t &at)
{
    std::string out;
    // Needs two bytes per unit, so an odd last byte is ignored and a string without a NUL ends
    // with the data.
    while (at + 1 < size) {
        uint32_t c = uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8);
        at += 2;
        if (c == 0)
            break;
        // A high surrogate joins the low one after it: d83d de00 gives 0x10000 + 0xf400 + 0x200 =
        // 0x1f600. If no low one follows, U+FFFD stands in and the next unit is left to be read by
        // itself.
        if (c >= 0xd800 && c < 0xdc00 && at + 1 < size) {
            uint32_t low = uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8);
            if (low >= 0xdc00 && low < 0xe000) {
                at += 2;
                c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            } else {
                c = 0xfffd;
            }
        } else if (c >= 0xd800 && c < 0xe000) {
            c = 0xfffd;
        }
        appendUtf8(out, c);
    }
    return out;
}

void appendEntry(std::string &block, const std::string &entry)
{
    block += entry;
    block.push_back('\0');
}

} // namespace

Decoder::Decoder() = default;

Decoder::~Decoder()
{
    // These calls accept null members, so a decoder whose open() stopped halfway is released here
    // as well; the early error returns depend on that.
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    swr_free(&m_swr);
    avcodec_free_context(&m_codec);
    if (m_fmt)
        avformat_close_input(&m_fmt); // does not free our custom pb
    // Comes after the demuxer is closed, which may still use the context. The buffer is freed
    // through the context because FFmpeg may have replaced the one allocated in openSource(), and
    // avio_context_free() does not free it.
    if (m_avio) {
        av_freep(&m_avio->buffer);
        avio_context_free(&m_avio);
    }
}

int Decoder::readPacket(void *opaque, uint8_t *buf, int size)
{
    auto *self = static_cast<Decoder *>(opaque);
    int n = self->m_source->read(buf, size);
    // The source reports its end as 0, but FFmpeg expects AVERROR_EOF from a read callback.
    // Negative results pass through as errors.
    if (n == 0)
        return AVERROR_EOF;
    return n;
}

int64_t Decoder::seekPacket(void *opaque, int64_t offset, int whence)
{
    auto *self = static_cast<Decoder *>(opaque);
    // FFmpeg may also pass AVSEEK_SIZE as whence to ask for the size; it reaches the source
    // unchanged.
    return self->m_source->seek(offset, whence);
}

int Decoder::interruptCallback(void *opaque)
{
    auto *self = static_cast<Decoder *>(opaque);
    if (self->m_abort)
        return 1;
    // A deadline of 0 means no limit. Returning 1 makes FFmpeg give up the blocking call it is in.
    const int64_t deadline = self->m_openDeadlineNs;
    return deadline > 0 && steadyNs() > deadline ? 1 : 0;
}

void Decoder::interrupt()
{
    // The flag is set before the source is woken, so a read that returns because of the wake-up
    // already finds m_abort set.
    m_abort = true;
    if (m_source)
        m_source->interrupt();
}

int Decoder::openSource(CreatorKind)
{
    auto *buffer = static_cast<unsigned char *>(av_malloc(kAvioBufferSize));
    if (!buffer)
        return BASS_ERROR_MEM;
    bool canSeek = m_source->seekable();
    // The context takes over the buffer, so it is freed by hand only when this call fails. Without
    // a seek callback the demuxer can only read forward.
    m_avio = avio_alloc_context(buffer, kAvioBufferSize, 0, this, &Decoder::readPacket, nullptr,
                                canSeek ? &Decoder::seekPacket : nullptr);
    if (!m_avio) {
        av_free(buffer);
        return BASS_ERROR_MEM;
    }
    m_avio->seekable = canSeek ? AVIO_SEEKABLE_NORMAL : 0;

    m_fmt = avformat_alloc_context();
    if (!m_fmt)
        return BASS_ERROR_MEM;
    m_fmt->pb = m_avio;
    m_fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_fmt->interrupt_callback.callback = &Decoder::interruptCallback;
    m_fmt->interrupt_callback.opaque = this;

    const AVInputFormat *hint = nullptr;
    std::string hintName = m_source->formatHint();
    // A null hint, from an empty or unknown name, leaves FFmpeg to probe the data for the format.
    if (!hintName.empty())
        hint = av_find_input_format(hintName.c_str());

    std::string name = m_source->name();
    int r = avformat_open_input(&m_fmt, name.c_str(), hint, nullptr);
    if (r < 0) {
        // avformat_open_input frees the context on failure.
        m_fmt = nullptr;
        // An interrupted open can fail with various codes, so m_abort is looked at before the
        // error itself.
        if (m_abort)
            return BASS_ERROR_TIMEOUT;
        if (r == AVERROR(EIO) || r == AVERROR(ETIMEDOUT))
            return r == AVERROR(ETIMEDOUT) ? BASS_ERROR_TIMEOUT : BASS_ERROR_FILEOPEN;
        return BASS_ERROR_FILEFORM;
    }
    return BASS_OK;
}

int Decoder::openUrlItself()
{
    // In this mode m_avio stays null because FFmpeg does its own input and output; filePosition()
    // then counts packet bytes instead of asking the source.
    m_urlItself = true;
    // Must be set before the open below, since interruptCallback() compares the clock with it
    // while FFmpeg waits.
    m_openDeadlineNs = m_source->openDeadlineNs();
    m_fmt = avformat_alloc_context();
    if (!m_fmt)
        return BASS_ERROR_MEM;
    m_fmt->interrupt_callback.callback = &Decoder::interruptCallback;
    m_fmt->interrupt_callback.opaque = this;
    AVDictionary *opts = nullptr;
    for (const auto &o : m_source->demuxerOptions())
        av_dict_set(&opts, o.first.c_str(), o.second.c_str(), 0);
    const std::string name = m_source->name();
    int r = avformat_open_input(&m_fmt, name.c_str(), nullptr, &opts);
    // avformat_open_input() leaves the options it did not use in opts, so they are freed on
    // success as well.
    av_dict_free(&opts);
    // Read right after the open: a wait cut off by the deadline may come back as some other error,
    // and late still turns it into a time-out.
    const bool late = m_openDeadlineNs > 0 && steadyNs() > m_openDeadlineNs;
    if (r < 0) {
        m_fmt = nullptr;
        if (late || r == AVERROR(ETIMEDOUT) || r == AVERROR_EXIT)
            return BASS_ERROR_TIMEOUT;
        if (r == AVERROR(ECONNREFUSED) || r == AVERROR(EHOSTUNREACH) || r == AVERROR(ENETUNREACH)
            || r == AVERROR(ECONNRESET) || r == AVERROR(EIO))
            return BASS_ERROR_NONET;
        if (r == AVERROR_INVALIDDATA || r == AVERROR_PATCHWELCOME || r == AVERROR_DEMUXER_NOT_FOUND)
            return BASS_ERROR_FILEFORM;
        return BASS_ERROR_FILEOPEN; // the server refused the request (4xx, 5xx)
    }
    return BASS_OK;
}

int Decoder::open(std::unique_ptr<ByteSource> source, CreatorKind kind, bool mono)
{
    // FFmpeg's own messages only with ONDAVIA_AUDIO_DEBUG set: failures are
    // reported through the error codes.
    static std::once_flag quiet;
    // The log level belongs to the whole process, so it is set once, by the first decoder opened.
    std::call_once(quiet, [] { av_log_set_level(std::getenv("ONDAVIA_AUDIO_DEBUG") ? AV_LOG_INFO : AV_LOG_FATAL); });
    m_source = std::move(source);
    m_mono = mono;
    int r = m_source->demuxerOpensUrl() ? openUrlItself() : openSource(kind);
    if (r != BASS_OK)
        return r;
    // The demuxer is known already, so a file for another creator is turned down before
    // avformat_find_stream_info() reads further into it.
    if (!demuxerFits(kind, m_fmt->iformat->name))
        return BASS_ERROR_FILEFORM;

    if (avformat_find_stream_info(m_fmt, nullptr) < 0) {
        const bool late = m_openDeadlineNs > 0 && steadyNs() > m_openDeadlineNs;
        return m_abort || late ? BASS_ERROR_TIMEOUT : BASS_ERROR_FILEFORM;
    }

    m_streamIndex = av_find_best_stream(m_fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_streamIndex < 0)
        return BASS_ERROR_FILEFORM;
    // An ASF broadcast may carry script commands (titles) in a command
    // stream: its packets are read, every other stream is dropped.
    if (std::strncmp(m_fmt->iformat->name, "asf", 3) == 0 || std::strcmp(m_fmt->iformat->name, "rtsp") == 0) {
        // The first data stream is taken; m_commandStream stays negative if there is none, and no
        // packet index matches it then.
        for (unsigned i = 0; i < m_fmt->nb_streams; ++i)
            if (m_fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_DATA && m_commandStream < 0)
                m_commandStream = int(i);
    }
    // Discarded streams cost no packet handling in read(), and for example cover art or video
    // never reaches the codec.
    for (unsigned i = 0; i < m_fmt->nb_streams; ++i)
        if (int(i) != m_streamIndex && int(i) != m_commandStream)
            m_fmt->streams[i]->discard = AVDISCARD_ALL;
    AVStream *st = m_fmt->streams[m_streamIndex];
    AVCodecParameters *par = st->codecpar;
    if (!codecFits(kind, m_fmt->iformat->name, par->codec_id))
        return BASS_ERROR_FILEFORM;

    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    if (!codec)
        return BASS_ERROR_CODEC;
    m_codec = avcodec_alloc_context3(codec);
    if (!m_codec)
        return BASS_ERROR_MEM;
    if (avcodec_parameters_to_context(m_codec, par) < 0)
        return BASS_ERROR_CODEC;
    // Gives the codec the unit of the packet timestamps; convert() relies on the frame timestamps
    // that result.
    m_codec->pkt_timebase = st->time_base;
    if (avcodec_open2(m_codec, codec, nullptr) < 0)
        return BASS_ERROR_CODEC;
    // Later code divides by the rate and sizes buffers by the channel count, so neither may be
    // zero.
    if (m_codec->sample_rate <= 0 || m_codec->ch_layout.nb_channels <= 0)
        return BASS_ERROR_FILEFORM;

    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_frame || !m_packet)
        return BASS_ERROR_MEM;

    m_format.freq = m_codec->sample_rate;
    // More than 8 channels are mixed down to 8, and mono asks for one; setupResampler() does the
    // mixing.
    m_format.chans = mono ? 1 : std::min(m_codec->ch_layout.nb_channels, 8);
    m_format.bitrate = int(par->bit_rate > 0 ? par->bit_rate : m_fmt->bit_rate);
    // The stream's own duration is preferred, in its time base; the container's is in AV_TIME_BASE
    // units. With neither, the duration keeps its earlier value.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        m_format.duration = double(st->duration) * av_q2d(st->time_base);
    else if (m_fmt->duration != AV_NOPTS_VALUE && m_fmt->duration > 0)
        m_format.duration = double(m_fmt->duration) / AV_TIME_BASE;
    if (std::strcmp(m_fmt->iformat->name, "mp3") == 0 && par->codec_id == AV_CODEC_ID_MP3 && m_source->seekable()
        && !m_source->isLive()) {
        // Replaces the demuxer's duration when the header gives an exact count: 1150308 frames at
        // 44100 Hz are about 26.084 seconds.
        int64_t exact = mp3ExactFrames(*m_source);
        if (exact > 0)
            m_format.duration = double(exact) / m_format.freq;
    }
    classify();
    refreshTags();
    // The tags found while opening were just taken in by refreshTags(), so the flags are cleared
    // to let read() react to later changes.
    m_fmt->event_flags &= ~AVFMT_EVENT_FLAG_METADATA_UPDATED;
    st->event_flags &= ~AVSTREAM_EVENT_FLAG_METADATA_UPDATED;
    m_openDeadlineNs = 0; // from now on the read time-outs bound the waits
    m_events = 0;
    return BASS_OK;
}

void Decoder::classify()
{
    const char *demuxer = m_fmt->iformat->name;
    AVCodecParameters *par = m_fmt->streams[m_streamIndex]->codecpar;
    AVCodecID id = par->codec_id;
    // The raw sample size is the real resolution; the coded size is the fallback for formats that
    // leave it at 0.
    int bits = par->bits_per_raw_sample > 0 ? par->bits_per_raw_sample : par->bits_per_coded_sample;
    m_format.origres = bits > 0 ? bits : 0;
    if (std::strcmp(demuxer, "ogg") == 0) {
        m_format.ctype = id == AV_CODEC_ID_FLAC ? BASS_CTYPE_STREAM_FLAC_OGG : BASS_CTYPE_STREAM_OGG;
    } else if (std::strcmp(demuxer, "flac") == 0) {
        m_format.ctype = BASS_CTYPE_STREAM_FLAC;
    } else if (std::strncmp(demuxer, "asf", 3) == 0) {
        m_format.ctype = id == AV_CODEC_ID_MP3 ? BASS_CTYPE_STREAM_WMA_MP3 : BASS_CTYPE_STREAM_WMA;
    } else if (std::strcmp(demuxer, "aac") == 0) {
        m_format.ctype = BASS_CTYPE_STREAM_AAC;
    } else if (std::strncmp(demuxer, "mov", 3) == 0) {
        m_format.ctype = BASS_CTYPE_STREAM_MP4;
    } else if (std::strcmp(demuxer, "aiff") == 0) {
        m_format.ctype = BASS_CTYPE_STREAM_AIFF;
    } else if (std::strcmp(demuxer, "wav") == 0 || std::strcmp(demuxer, "w64") == 0) {
        // Float is tested first because isPcm() is true for it too. Other codecs carry their wave
        // format tag in the low 16 bits: MS ADPCM, tag 2, gives BASS_CTYPE_STREAM_WAV | 2.
        if (isFloatPcm(id))
            m_format.ctype = BASS_CTYPE_STREAM_WAV_FLOAT;
        else if (isPcm(id))
            m_format.ctype = BASS_CTYPE_STREAM_WAV_PCM;
        else
            m_format.ctype = BASS_CTYPE_STREAM_WAV | (par->codec_tag & 0xffff);
    } else if (isWma(id)) {
        m_format.ctype = BASS_CTYPE_STREAM_WMA; // over rtsp
    } else if (id == AV_CODEC_ID_AAC) {
        m_format.ctype = BASS_CTYPE_STREAM_AAC;
    } else if (id == AV_CODEC_ID_MP1) {
        m_format.ctype = BASS_CTYPE_STREAM_MP1;
    } else if (id == AV_CODEC_ID_MP2) {
        m_format.ctype = BASS_CTYPE_STREAM_MP2;
    } else if (id == AV_CODEC_ID_MP3) {
        m_format.ctype = BASS_CTYPE_STREAM_MP3;
    } else {
        m_format.ctype = BASS_CTYPE_STREAM;
    }
    if (m_format.ctype == BASS_CTYPE_STREAM_MP3 || m_format.ctype == BASS_CTYPE_STREAM_MP2
        || m_format.ctype == BASS_CTYPE_STREAM_MP1 || m_format.ctype == BASS_CTYPE_STREAM_OGG
        || m_format.ctype == BASS_CTYPE_STREAM_AAC || m_format.ctype == BASS_CTYPE_STREAM_MP4
        || m_format.ctype == BASS_CTYPE_STREAM_WMA || m_format.ctype == BASS_CTYPE_STREAM_WMA_MP3)
        m_format.origres = 0; // lossy: no source resolution
}

// Builds fresh tag blocks from FFmpeg's metadata and swaps them in if their text differs from the
// current ones. Returns whether anything changed, which read() turns into an event; open() ignores
// the result. For demuxers other than Ogg, FLAC and ASF nothing is built and the result is false.
bool Decoder::refreshTags()
{
    const char *demuxer = m_fmt->iformat->name;
    AVStream *st = m_fmt->streams[m_streamIndex];
    std::unique_ptr<std::string> ogg;
    std::unique_ptr<std::string> wma;
    if (std::strcmp(demuxer, "ogg") == 0 || std::strcmp(demuxer, "flac") == 0) {
        // Ogg keeps the comments of the current logical stream on the
        // stream; FLAC keeps them on the file.
        AVDictionary *dict = st->metadata && av_dict_count(st->metadata) ? st->metadata : m_fmt->metadata;
        ogg = std::make_unique<std::string>();
        const AVDictionaryEntry *e = nullptr;
        // An empty key with AV_DICT_IGNORE_SUFFIX matches each entry in turn, e being the place to
        // go on from.
        while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX)))
            appendEntry(*ogg, std::string(e->key) + "=" + e->value);
        // The extra NUL ends the list: two entries read A=1 NUL B=2 NUL NUL. With no entries the
        // block still reads as an empty list.
        ogg->push_back('\0');
    } else if (std::strncmp(demuxer, "asf", 3) == 0) {
        static const struct { const char *ours; const char *theirs; } names[] = {
            {"title", "title"}, {"author", "artist"}, {"copyright", "copyright"},
            {"WM/Genre", "genre"}, {"WM/AlbumTitle", "album"}, {"Description", "comment"},
        };
        wma = std::make_unique<std::string>();
        for (const auto &n : names) {
            const AVDictionaryEntry *e = av_dict_get(m_fmt->metadata, n.theirs, nullptr, 0);
            if (e && *e->value)
                appendEntry(*wma, std::string(n.ours) + "=" + e->value);
        }
        // Given in milliseconds: 12.5 seconds become "WMA_Duration=12500". An unknown duration
        // adds no entry.
        if (m_format.duration > 0)
            appendEntry(*wma, "WMA_Duration=" + std::to_string(int64_t(m_format.duration * 1000)));
        if (m_format.bitrate > 0) {
            appendEntry(*wma, "Bitrate=" + std::to_string(m_format.bitrate));
            appendEntry(*wma, "CurrentBitrate=" + std::to_string(m_format.bitrate));
        }
        bool canSeek = m_source->seekable() && !m_source->isLive();
        appendEntry(*wma, std::string("Seekable=") + (canSeek ? "1" : "0"));
        appendEntry(*wma, std::string("Stridable=") + (canSeek ? "1" : "0"));
        appendEntry(*wma, std::string("Broadcast=") + (m_source->isLive() ? "1" : "0"));
        appendEntry(*wma, "Is_Protected=0");
        appendEntry(*wma, "Is_Trusted=0");
        wma->push_back('\0');
    }
    // The blocks are built before this point, so tag readers wait just for the compare and swap.
    std::lock_guard<std::mutex> lock(m_tagLock);
    bool changed = false;
    // The strings are compared with their inner NULs, so the whole list counts. An equal block is
    // thrown away and the old pointer stays current.
    if (ogg && !(m_ogg && *m_ogg == *ogg)) {
        changed = true;
        // m_ogg points to the string itself, which stays where it is when its unique_ptr moves
        // into the list and when the list grows.
        m_ogg = ogg.get();
        m_tagBlocks.push_back(std::move(ogg));
    }
    if (wma && !(m_wma && *m_wma == *wma)) {
        changed = true;
        m_wma = wma.get();
        m_tagBlocks.push_back(std::move(wma));
    }
    pruneTagBlocks();
    return changed;
}

// The returned pointer is used after the lock is gone. That works because a block's text does not
// change once it is listed, and the block stays until pruneTagBlocks() drops it; the two WMA
// getters work the same way.
const char *Decoder::oggTags() const
{
    std::lock_guard<std::mutex> lock(m_tagLock);
    return m_ogg ? m_ogg->data() : nullptr;
}

// The caller must hold m_tagLock. With 17 blocks, the first one that is not current goes and the
// loop stops; at most three can be current, so the limit can be met.
void Decoder::pruneTagBlocks()
{
    // The oldest blocks go, never a current one: a caller may still hold
    // a pointer it got a while ago, but not one from many changes back.
    for (auto it = m_tagBlocks.begin(); m_tagBlocks.size() > kMaxTagBlocks && it != m_tagBlocks.end();) {
        const std::string *b = it->get();
        if (b == m_ogg || b == m_wma || b == m_wmaMeta)
            ++it;
        else
            it = m_tagBlocks.erase(it);
    }
}

void Decoder::commandPacket(const AVPacket *packet)
{
    // A script command: the type, then the command, each a NUL-terminated
    // UTF-16LE string. It becomes "TYPE=command" (e.g. "CAPTION=A - B").
    size_t at = 0;
    // The two calls share at: the first leaves it behind the type's NUL, where the command begins.
    const std::string type = utf16leString(packet->data, size_t(packet->size), at);
    const std::string command = utf16leString(packet->data, size_t(packet->size), at);
    if (type.empty() && command.empty())
        return;
    auto block = std::make_unique<std::string>(type + "=" + command);
    {
        std::lock_guard<std::mutex> lock(m_tagLock);
        m_wmaMeta = block.get();
        m_tagBlocks.push_back(std::move(block));
        pruneTagBlocks();
    }
    // Set after the new text is in place, so whoever acts on the event finds it.
    m_events |= WmaMeta;
}

const char *Decoder::wmaMetaTag() const
{
    std::lock_guard<std::mutex> lock(m_tagLock);
    return m_wmaMeta ? m_wmaMeta->data() : nullptr;
}

const char *Decoder::wmaTags() const
{
    std::lock_guard<std::mutex> lock(m_tagLock);
    return m_wma ? m_wma->data() : nullptr;
}

// Keeps one converter for as long as the frames look alike, and builds a new one when the rate,
// sample format or channels change mid-stream. The output stays at m_format's rate and channel
// count as float, so callers notice nothing.
bool Decoder::setupResampler(const AVFrame *frame)
{
    if (m_swr && frame->sample_rate == m_swrInRate && frame->format == m_swrInFormat
        && frame->ch_layout.nb_channels == m_swrInChans
        && (frame->ch_layout.order != AV_CHANNEL_ORDER_NATIVE || frame->ch_layout.u.mask == m_swrInLayout))
        return true;
    swr_free(&m_swr);
    AVChannelLayout inLayout;
    // The converter needs a concrete layout: an unspecified one becomes the default for its
    // channel count, and a missing count becomes stereo.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&inLayout, frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels : 2);
    else
        av_channel_layout_copy(&inLayout, &frame->ch_layout);
    AVChannelLayout outLayout;
    // With equal counts the input layout is kept, so no channel is remixed or moved.
    if (m_format.chans == inLayout.nb_channels)
        av_channel_layout_copy(&outLayout, &inLayout);
    else
        av_channel_layout_default(&outLayout, m_format.chans);
    int r = swr_alloc_set_opts2(&m_swr, &outLayout, AV_SAMPLE_FMT_FLT, m_format.freq, &inLayout,
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (r < 0 || swr_init(m_swr) < 0) {
        swr_free(&m_swr);
        return false;
    }
    m_swrInRate = frame->sample_rate;
    m_swrInFormat = frame->format;
    m_swrInChans = frame->ch_layout.nb_channels;
    // The mask is valid in the native order alone, because other orders use that union
    // differently; 0 stands for those.
    m_swrInLayout = frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
    return true;
}

// Fills m_pending from its start, so it must run only when the last block has been used up, which
// read() sees to. Returns a negative number on failure; 0 or more does not tell how many frames
// remain after the trimming below.
int Decoder::convert(const AVFrame *frame)
{
    if (!setupResampler(frame))
        return -1;
    // An upper bound that includes what the converter still holds from before; swr_convert()
    // reports the real count.
    int outMax = swr_get_out_samples(m_swr, frame->nb_samples);
    if (outMax <= 0)
        return 0;
    size_t need = size_t(outMax) * size_t(m_format.chans);
    if (m_pending.size() < need)
        m_pending.resize(need);
    auto *out = reinterpret_cast<uint8_t *>(m_pending.data());
    int n = swr_convert(m_swr, &out, outMax, const_cast<const uint8_t **>(frame->extended_data),
                        frame->nb_samples);
    if (n < 0)
        return -1;
    m_pendingPos = 0;
    m_pendingCount = size_t(n);

    // Exact seeks: drop the frames before the target.
    if (m_skipTo >= 0) {
        AVStream *st = m_fmt->streams[m_streamIndex];
        // m_skipTo is the target frame set by seek(), or negative when nothing is to be skipped.
        int64_t pts = frame->best_effort_timestamp;
        // Without a timestamp the distance to the target is unknown, so skipping ends and playback
        // goes on from here.
        if (pts == AV_NOPTS_VALUE) {
            m_skipTo = -1;
        } else {
            // Frame 0 is the stream's first frame, while timestamps may begin elsewhere; seek()
            // adds the same offset back.
            if (st->start_time != AV_NOPTS_VALUE)
                pts -= st->start_time;
            int64_t first = av_rescale_q(pts, st->time_base, AVRational{1, m_format.freq});
            // For target 44100 with blocks of 1152 frames, the block at 42624 gives 1476 and is
            // dropped whole. The one at 43776 gives 324, so it starts at 324 with 828 frames left,
            // and the skip is over.
            int64_t drop = m_skipTo - first;
            if (drop <= 0) {
                m_skipTo = -1;
            } else if (drop >= int64_t(m_pendingCount)) {
                m_pendingCount = 0;
            } else {
                m_pendingPos = size_t(drop);
                m_pendingCount -= size_t(drop);
                m_skipTo = -1;
            }
        }
    }
    return n;
}

// Each round of the loop does one step: hand out pending frames, take a frame from the codec, or
// feed it a packet. Returns fewer than maxFrames once the stream has ended, or after interrupt().
int Decoder::read(float *out, int maxFrames)
{
    int produced = 0;
    const int chans = m_format.chans;
    while (produced < maxFrames) {
        // Comes before the m_ended test so that the frames left by the final flush are still
        // delivered. Positions and counts are in frames, hence the factor chans.
        if (m_pendingCount > 0) {
            size_t take = std::min(m_pendingCount, size_t(maxFrames - produced));
            std::memcpy(out + size_t(produced) * chans, m_pending.data() + m_pendingPos * chans,
                        take * chans * sizeof(float));
            m_pendingPos += take;
            m_pendingCount -= take;
            produced += int(take);
            continue;
        }
        if (m_ended || m_abort)
            break;
        int r = avcodec_receive_frame(m_codec, m_frame);
        if (r == 0) {
            int n = convert(m_frame);
            av_frame_unref(m_frame);
            // A failed conversion would fail again for the frames after it, so the stream ends
            // here.
            if (n < 0)
                m_ended = true;
            continue;
        }
        if (r == AVERROR_EOF) {
            // Flush what the resampler still holds.
            if (m_swr) {
                // m_pending is empty at this point, so the tail may overwrite it.
                int outMax = swr_get_out_samples(m_swr, 0);
                if (outMax > 0) {
                    size_t need = size_t(outMax) * chans;
                    if (m_pending.size() < need)
                        m_pending.resize(need);
                    auto *o = reinterpret_cast<uint8_t *>(m_pending.data());
                    int n = swr_convert(m_swr, &o, outMax, nullptr, 0);
                    m_pendingPos = 0;
                    m_pendingCount = n > 0 ? size_t(n) : 0;
                }
            }
            // Set together with a possibly filled m_pending: the next rounds hand out the tail,
            // and then the loop stops.
            m_ended = true;
            continue;
        }
        if (r != AVERROR(EAGAIN)) {
            // A decoding error: go on with the next packet.
            if (++m_badPackets > kMaxBadPackets)
                m_ended = true;
        }
        if (m_draining) {
            // A draining codec gets no more packets. After an error the next receive may still
            // give frames, but EAGAIN would repeat forever, so it ends the stream.
            if (r != AVERROR(EAGAIN))
                continue;
            m_ended = true;
            continue;
        }
        r = av_read_frame(m_fmt, m_packet);
        if (r < 0) {
            // The end of the file and a read error are handled alike: the null packet tells the
            // codec to give out the frames it still holds.
            avcodec_send_packet(m_codec, nullptr);
            m_draining = true;
            continue;
        }
        if (m_packet->stream_index != m_streamIndex) {
            // Script commands are handled as they are met in the file, which is ahead of the sound
            // by what is still buffered.
            if (m_packet->stream_index == m_commandStream)
                commandPacket(m_packet);
            av_packet_unref(m_packet);
            continue;
        }
        // Serves as the file position for URLs that FFmpeg opens itself.
        m_packetBytes += m_packet->size;
        // FFmpeg raises this flag while reading and leaves clearing it to the caller; if it stayed
        // set, the tags would be rebuilt for each packet.
        if ((m_fmt->event_flags & AVFMT_EVENT_FLAG_METADATA_UPDATED) && std::strncmp(m_fmt->iformat->name, "asf", 3) == 0) {
            m_fmt->event_flags &= ~AVFMT_EVENT_FLAG_METADATA_UPDATED;
            if (refreshTags())
                m_events |= WmaChange;
        }
        AVStream *st = m_fmt->streams[m_streamIndex];
        if (st->event_flags & AVSTREAM_EVENT_FLAG_METADATA_UPDATED) {
            st->event_flags &= ~AVSTREAM_EVENT_FLAG_METADATA_UPDATED;
            // A repeated comment set (the first chain's own, seen again
            // after the open) is no change.
            if (refreshTags())
                m_events |= MetaChanged;
        }
        // A negative pos means the offset is unknown, and the last known end is kept. A packet at
        // 4096 with 417 bytes sets 4513.
        if (m_packet->pos >= 0)
            m_packetEnd = m_packet->pos + m_packet->size;
        r = avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
        if (r < 0 && r != AVERROR(EAGAIN)) {
            if (++m_badPackets > kMaxBadPackets)
                m_ended = true;
        } else if (r == 0) {
            // An accepted packet starts the count again, so scattered damage does not end a long
            // stream.
            m_badPackets = 0;
        }
    }
    // Counts frames handed to the caller, not frames decoded; seek() sets it to the target.
    m_framesRead += produced;
    return produced;
}

// Gives byte positions, with all bits set as the answer when there is none.
QWORD Decoder::filePosition(DWORD mode) const
{
    if (!m_source)
        return ~QWORD(0);
    if (m_urlItself) {
        // No byte stream of our own: the packets' bytes are the position;
        // there is no download buffer to measure.
        switch (mode) {
        case BASS_FILEPOS_CURRENT:
        case BASS_FILEPOS_DOWNLOAD: return QWORD(m_packetBytes.load());
        case BASS_FILEPOS_START: return 0;
        case BASS_FILEPOS_CONNECTED: return m_ended ? 0 : 1;
        default: return ~QWORD(0);
        }
    }
    // The I/O context reads ahead in blocks of up to 32768 bytes, so the end of the last packet is
    // closer to what is being decoded than the source's own position.
    if (mode == BASS_FILEPOS_CURRENT)
        return QWORD(m_packetEnd.load());
    return m_source->filePosition(mode);
}

bool Decoder::seekable() const
{
    return m_source && m_source->seekable() && !m_source->isLive();
}

// Moves to an exact frame in two steps: FFmpeg jumps to a point before it, then convert() drops
// what lies in between. On failure it returns false before any decoder state is reset.
bool Decoder::seek(int64_t frame)
{
    if (!seekable())
        return false;
    AVStream *st = m_fmt->streams[m_streamIndex];
    // Start a little earlier: decoders with a bit reservoir (MP3) or
    // overlapping windows need a frame or two before the target sounds right.
    int64_t preroll = frame > 0 ? std::min<int64_t>(frame, m_format.freq / 10) : 0;
    // At 44100 Hz, frame 44100 has a preroll of 4410, so the jump aims at 39690, which is 900 in a
    // time base of 1/1000. Frame 1000 has less than that before it and aims at 0.
    int64_t ts = av_rescale_q(frame - preroll, AVRational{1, m_format.freq}, st->time_base);
    if (st->start_time != AV_NOPTS_VALUE)
        ts += st->start_time;
    // AVSEEK_FLAG_BACKWARD asks for a point at or before ts; landing after the target would lose
    // frames that skipping cannot bring back.
    int r = av_seek_frame(m_fmt, m_streamIndex, ts, AVSEEK_FLAG_BACKWARD);
    // For a return to the start there is a second try that accepts any timestamp near 0 and leaves
    // the choice of stream to FFmpeg.
    if (r < 0 && frame == 0)
        r = avformat_seek_file(m_fmt, -1, INT64_MIN, 0, INT64_MAX, 0);
    if (r < 0)
        return false;
    // The codec and the resampler still hold sound from the old place, which would be heard first
    // if they were kept; setupResampler() builds a new converter at the next frame.
    avcodec_flush_buffers(m_codec);
    swr_free(&m_swr);
    m_pendingCount = 0;
    m_pendingPos = 0;
    // Clearing both flags lets a decoder that had reached its end be read again.
    m_draining = false;
    m_ended = false;
    m_badPackets = 0;
    // Set for frame 0 as well: the first timed block then gives no positive drop, and the skip is
    // cleared.
    m_skipTo = frame;
    m_framesRead = frame;
    return true;
}

} // namespace ondaudio
