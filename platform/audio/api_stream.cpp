// Stream creators, freeing and file positions.
#include "audio/bass.h"
#include "audio/channelaccess.h"
#include "audio/streamfactory.h"

using namespace ondaudio;

namespace ondaudio {

// Takes the channel out of the handle table and then shuts it down. It returns false for an
// unknown handle and records no error itself, so the caller has to do that.
bool freeChannel(DWORD handle)
{
    auto obj = HandleTable::instance().findAs<Channel>(handle, HandleKind::Channel);
    if (!obj)
        return false;
    // Lookup and removal are separate steps, and two threads may both pass the first. Only the one
    // whose removal succeeds goes on, so shutdown() runs once. obj keeps the channel alive
    // although the table has let go of it.
    auto removed = HandleTable::instance().remove(handle);
    if (!removed)
        return false; // another thread freed it first
    obj->shutdown();
    return true;
}

} // namespace ondaudio

HSTREAM BASS_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags)
{
    // The file creators differ only in the CreatorKind they pass; the rest of the arguments go
    // through unchanged.
    return createFileStream(CreatorKind::Native, mem, file, offset, length, flags);
}

HSTREAM BASS_WMA_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags)
{
    return createFileStream(CreatorKind::Wma, mem, file, offset, length, flags);
}

HSTREAM BASS_AAC_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags)
{
    return createFileStream(CreatorKind::Aac, mem, file, offset, length, flags);
}

HSTREAM BASS_MP4_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags)
{
    return createFileStream(CreatorKind::Mp4, mem, file, offset, length, flags);
}

HSTREAM BASS_FLAC_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags)
{
    return createFileStream(CreatorKind::Flac, mem, file, offset, length, flags);
}

HSTREAM BASS_StreamCreateURL(const char *url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user)
{
    // The URL creators share one function in the same way, with the kind telling which of them was
    // called.
    return createUrlStream(CreatorKind::Native, url, offset, flags, proc, user);
}

HSTREAM BASS_AAC_StreamCreateURL(const char *url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user)
{
    return createUrlStream(CreatorKind::Aac, url, offset, flags, proc, user);
}

HSTREAM BASS_FLAC_StreamCreateURL(const char *url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user)
{
    return createUrlStream(CreatorKind::Flac, url, offset, flags, proc, user);
}

BOOL BASS_StreamFree(HSTREAM handle)
{
    return freeChannel(handle) ? ok() : fail(BASS_ERROR_HANDLE);
}

QWORD BASS_StreamGetFilePosition(HSTREAM handle, DWORD mode)
{
    auto ch = findChannel(handle);
    if (!ch)
        return ~QWORD(0);
    // The decoder answers in terms of the file, not of the decoded sound. All bits set means that
    // it has no position for this mode, while 0 is a valid answer.
    QWORD v = ch->decoder()->filePosition(mode);
    if (v == ~QWORD(0))
        return fail(BASS_ERROR_NOTAVAIL, v);
    setError(BASS_OK);
    return v;
}
