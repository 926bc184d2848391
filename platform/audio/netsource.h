// An internet stream over our HTTP/ICY reader as a byte source.
//
// A download thread reads the response body, splits the ICY framing off
// (IcyFramer) and, in stream order: hands every audio byte to DOWNLOADPROC
// and then to the download buffer the decoder reads; keeps each new
// metadata block as the META tag and calls the META syncs right there, on
// the download thread, after DOWNLOADPROC has had every audio byte before
// the block and before it gets any byte after it. A raw recording split on
// that sync therefore cuts the stream exactly at the block.
//
// The buffer is a ring of fixed size, allocated once (again at most once,
// when the decoder finds the bitrate the headers did not give), filled and
// read in bulk copies. With BASS_STREAM_BLOCK it holds NET_BUFFER ms at the
// stream's bitrate, and FILEPOS_END is its length. Without it, it holds a
// few seconds more, and END is the length the server gave. A server that
// sends faster than the decoder reads waits on a full buffer, and is read
// again in slices as the decoder makes room.
#pragma once

#include <memory>
#include <string>

#include "audio/bytesource.h"
#include "audio/httpreader.h"

namespace ondaudio {

struct NetCore;

struct NetSourceOptions
{
    std::string url;
    DWORD flags = 0;
    DOWNLOADPROC *proc = nullptr;
    void *user = nullptr;
    int timeoutMs = 5000;        // reads before the stream is made, and idle reads after
    int64_t creationDeadlineNs = 0;
    DWORD netBufferMs = 5000;
};

class NetSource : public ByteSource
{
public:
    // Takes a reader whose response headers have been read.
    NetSource(std::unique_ptr<HttpReader> reader, const NetSourceOptions &options);
    ~NetSource() override;

    int read(uint8_t *buffer, int size) override;
    int64_t seek(int64_t offset, int whence) override;
    bool seekable() const override { return false; }
    QWORD filePosition(DWORD mode) const override;
    std::string name() const override;
    std::string formatHint() const override;
    const char *tags(DWORD type) const override;
    bool isLive() const override { return true; }
    void interrupt() override;
    void close() override;
    void attach(int bitrate, SourceEventFn events) override;
    int errorCode() const override;

    // The buffer length for NET_BUFFER ms at a bitrate (bit/s).
    static size_t blockBufferSize(int bitrate, DWORD netBufferMs);

private:
    std::shared_ptr<NetCore> m_core;
};

// The content type of a response without parameters, lower case.
std::string contentType(const HttpResponse &response);

} // namespace ondaudio
