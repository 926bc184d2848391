// Where a stream's bytes come from: a local file here, a network reader in
// the internet-stream part. The decoder reads a source through a custom
// AVIOContext, so any source that can deliver bytes can be played.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "audio/bass.h"

namespace ondaudio {

// Fires the syncs of a type on the calling thread (given to a live source
// once its channel exists).
using SourceEventFn = std::function<void(DWORD syncType, DWORD data)>;

class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // Reads up to size bytes. Returns the count, 0 at the end of the data,
    // or a negative AVERROR code. May block (network); interrupt() makes a
    // blocked read return.
    virtual int read(uint8_t *buffer, int size) = 0;
    // Seeks as avio does (SEEK_SET, SEEK_CUR, SEEK_END, AVSEEK_SIZE).
    // Returns the new position (or the size) or a negative value.
    virtual int64_t seek(int64_t offset, int whence) = 0;
    virtual bool seekable() const = 0;
    // BASS_StreamGetFilePosition: all ones when the mode is not known.
    virtual QWORD filePosition(DWORD mode) const = 0;
    // Name handed to the demuxer's probe (a path or URL; its extension helps).
    virtual std::string name() const = 0;
    // A demuxer to try first (from a server's content type), or "".
    virtual std::string formatHint() const { return std::string(); }
    // A tag block this source owns (HTTP, ICY, META), or null.
    virtual const char *tags(DWORD /*type*/) const { return nullptr; }
    // True for internet streams: an empty buffer then means a stall.
    virtual bool isLive() const { return false; }
    // Make blocking reads return soon (the stream is being freed).
    virtual void interrupt() {}
    // Called once when the stream is freed. After it returns the source
    // must call no callback of the stream any more (DOWNLOADPROC).
    virtual void close() {}
    // Called once the channel exists: the decoded stream's bitrate (bit/s,
    // 0 when unknown) and where the source fires its syncs (META).
    virtual void attach(int /*bitrate*/, SourceEventFn /*events*/) {}
    // True when the demuxer opens name() itself (rtsp): the source then
    // delivers no bytes, and the open must be done by openDeadlineNs()
    // (steady clock, ns; 0: no limit) with the given demuxer options.
    virtual bool demuxerOpensUrl() const { return false; }
    virtual int64_t openDeadlineNs() const { return 0; }
    virtual std::vector<std::pair<std::string, std::string>> demuxerOptions() const { return {}; }
    // A failure of the source that explains a failed open (40 when the
    // data did not come in time), or BASS_OK.
    virtual int errorCode() const { return BASS_OK; }
};

} // namespace ondaudio
