// Stream creation shared by every creator: a byte source -> decoder -> channel.
#pragma once

#include <memory>
#include <string>

#include "audio/bass.h"
#include "audio/bytesource.h"
#include "audio/decoder.h"
#include "audio/errorstate.h"

namespace ondaudio {

// Appends a code point as UTF-8.
void appendUtf8(std::string &out, uint32_t cp);
// The name argument of a creator as UTF-8 (UTF-16 with BASS_UNICODE).
std::string nameFromArgument(const void *name, DWORD flags);
// True for "scheme://..." names other than file://.
bool looksLikeUrl(const std::string &name);

// Opens the decoder over the source and makes the channel. Sets the thread's
// error code; returns 0 on failure.
HSTREAM createStream(std::unique_ptr<ByteSource> source, CreatorKind kind, DWORD flags);
// The file creators (mem, name, offset, length, flags). A URL as the name goes
// to the network source.
HSTREAM createFileStream(CreatorKind kind, BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags);

// The network reader of the internet-stream part: opens url and hands back a
// byte source (DOWNLOADPROC, STATUS, BLOCK, ICY metadata are its business).
// Returns BASS_OK or an error code (40 time-out, 41 no audio, 32 no network);
// failure tells why a connection could not be made (BASS_ErrorGetDetail).
struct UrlRequest
{
    std::string url;
    DWORD offset = 0;
    DWORD flags = 0;
    DOWNLOADPROC *proc = nullptr;
    void *user = nullptr;
    CreatorKind kind = CreatorKind::Native;
};
int openNetworkSource(const UrlRequest &request, std::unique_ptr<ByteSource> &out, ErrorDetail &failure);
// The URL creators' common path.
HSTREAM createUrlStream(CreatorKind kind, const char *url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user);

} // namespace ondaudio
