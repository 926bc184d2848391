#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace BASS {

// The frames of compressed audio as a station sends them and a raw copy
// keeps them: MPEG audio (MP3) and ADTS (AAC) frames, found by their
// headers and the lengths the headers give.
class AudioFrames
{
public:
    // Stream type codes of the codecs told apart.
    enum Codec { Unknown = 0, Mp3 = 1, Aac = 3 };

    struct Header
    {
        Codec codec = Unknown;
        int length = 0;      // of the whole frame, header included
        quint32 fixed = 0;   // what stays the same from frame to frame
        int samples = 0;     // per channel
        int rate = 0;        // Hz
        bool isValid() const { return codec != Unknown; }
        bool follows(const Header &first) const { return codec == first.codec && fixed == first.fixed; }
    };

    // Bytes a header needs to be read.
    static constexpr int HeaderBytes = 7;

    // The frame header at data (with `available` bytes readable), or an
    // invalid one.
    static Header headerAt(const uchar *data, qint64 available);

    // The playing time of the frames in a row from the first whole one, in
    // seconds; 0 without a whole frame. A whole frame is a header whose
    // frame lies within the bytes and is followed by their end or by another
    // frame of the same stream: what a decoder opens holds one.
    static double framesSeconds(const QByteArray &bytes);
};

// Follows the frames of a stream's bytes as they arrive, and tells where
// they turn to another codec (a station that sends MP3, then AAC): three
// frames of the other codec in a row after the frames of the first. Bytes
// that are neither (silence, a tag, a cut) are skipped until frames are
// found again. Not thread-safe: one writer feeds it.
class FrameTracker
{
public:
    // Takes the next bytes of the stream. Where frames of another codec
    // begin, counted from the stream's first byte fed (it may lie in bytes
    // fed before: a codec is known after three of its frames), -1 when the
    // codec did not change.
    qint64 feed(const char *bytes, qint64 length);
    // Bytes of the stream from that position on, as far as they are kept:
    // from a change's position they all are.
    QByteArray bytesFrom(qint64 position) const;
    qint64 received() const { return m_received; }
    // The codec of the frames read last; Unknown before three frames in a
    // row were found.
    AudioFrames::Codec codec() const { return m_codec; }
    void reset();

    // Frames in a row that confirm a codec.
    static constexpr int ConfirmFrames = 3;
    // Bytes searched for frames before the oldest are let go.
    static constexpr int MaxSearchBytes = 64 * 1024;

private:
    // The header at an absolute stream position, read from the window.
    AudioFrames::Header headerAtPosition(qint64 position) const;

    QByteArray m_window;   // bytes from m_windowStart on
    qint64 m_windowStart = 0;
    qint64 m_received = 0; // stream bytes fed so far
    bool m_synced = false;
    qint64 m_frameStart = 0; // synced: where the last frame read began
    qint64 m_next = 0;     // synced: where the next frame's header is
    qint64 m_searchFrom = 0;
    AudioFrames::Codec m_codec = AudioFrames::Unknown;
    AudioFrames::Header m_frame;
};

} // namespace BASS
