// Encoders on channels (encoder programs, in-process AAC) and WMA files.
#include "audio/aacencoder.h"
#include "audio/bass.h"
#include "audio/channelaccess.h"
#include "audio/commandline.h"
#include "audio/programencoder.h"
#include "audio/streamfactory.h"
#include "audio/wmawriter.h"

using namespace ondaudio;

namespace {

// Resolves a handle to an encoder and records BASS_ERROR_HANDLE when there is none, so callers
// only test for null and return their own failure value. The shared_ptr keeps the encoder alive
// for the whole call, even if another thread removes the handle meanwhile.
std::shared_ptr<Encoder> findEncoder(DWORD handle)
{
    auto enc = HandleTable::instance().findAs<Encoder>(handle, HandleKind::Encoder);
    if (!enc)
        setError(BASS_ERROR_HANDLE);
    return enc;
}

std::shared_ptr<WmaWriter> findWmaWriter(DWORD handle)
{
    auto w = HandleTable::instance().findAs<WmaWriter>(handle, HandleKind::WmaEncoder);
    if (!w)
        setError(BASS_ERROR_HANDLE);
    return w;
}

} // namespace

// Splits the command line into words and lets the first one choose the encoder class. The new
// object is registered, started and only then tapped into the channel, so a start that fails has
// just its handle to undo.
HENCODE BASS_Encode_Start(DWORD handle, const char *cmdline, DWORD flags, ENCODEPROC *proc, void *user)
{
    auto ch = findChannel(handle);
    if (!ch)
        return 0;
    if (!cmdline)
        return fail(BASS_ERROR_ILLPARAM, HENCODE(0));
    std::vector<std::string> args = splitCommandLine(nameFromArgument(cmdline, flags));
    if (args.empty())
        return fail(BASS_ERROR_ILLPARAM, HENCODE(0));
    std::shared_ptr<Encoder> encoder;
    // The base name decides: a name the AAC encoder handles runs in-process and is never searched
    // for on disk, while other names must resolve to a program.
    if (AacEncoder::handles(programBaseName(args[0]))) {
        encoder = std::make_shared<AacEncoder>(ch, flags, proc, user, args);
    } else {
        std::string program = resolveProgram(args[0]);
        if (program.empty())
            return fail(BASS_ERROR_FILEOPEN, HENCODE(0)); // no such encoder program
        args[0] = program;
        encoder = std::make_shared<ProgramEncoder>(ch, flags, proc, user, std::move(args));
    }
    HENCODE h = HandleTable::instance().add(encoder);
    int rc = encoder->start();
    if (rc != BASS_OK) {
        // The handle was handed out before start() ran, so it has to be withdrawn here or the
        // table would keep an encoder that never started.
        HandleTable::instance().remove(h);
        return fail(rc, HENCODE(0));
    }
    // Joined last, once start() has succeeded. The channel gets a plain pointer; the owning
    // reference is the one in the handle table.
    ch->addTap(encoder.get());
    setError(BASS_OK);
    return h;
}

DWORD BASS_Encode_IsActive(DWORD handle)
{
    auto enc = findEncoder(handle);
    if (!enc)
        return BASS_ACTIVE_STOPPED;
    setError(BASS_OK);
    return enc->isActive() ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED;
}

// All bits set marks failure, since 0 is a valid count. The error code tells a bad handle from a
// count type the encoder does not know.
QWORD BASS_Encode_GetCount(DWORD handle, DWORD count)
{
    auto enc = findEncoder(handle);
    if (!enc)
        return ~QWORD(0);
    QWORD value = enc->count(count);
    if (value == ~QWORD(0))
        return fail(BASS_ERROR_ILLTYPE, value);
    setError(BASS_OK);
    return value;
}

BOOL BASS_Encode_Stop(DWORD handle)
{
    auto enc = findEncoder(handle);
    if (!enc) {
        // A channel handle stops every encoder on that channel.
        if (!HandleTable::instance().findAs<Channel>(handle, HandleKind::Channel))
            return FALSE;
        // A channel without encoders passes through this loop untouched and still reports success.
        for (auto &obj : HandleTable::instance().all(HandleKind::Encoder)) {
            auto e = std::static_pointer_cast<Encoder>(obj);
            if (e->channelHandle() == handle) {
                HandleTable::instance().remove(e->handle());
                e->stop();
            }
        }
        return ok();
    }
    // Removed before stopping, so a later lookup no longer finds the encoder; enc holds it until
    // stop() returns.
    HandleTable::instance().remove(handle);
    enc->stop();
    return ok();
}

const DWORD *BASS_WMA_EncodeGetRates(DWORD freq, DWORD chans, DWORD flags)
{
    const DWORD *list = WmaWriter::rates(int(freq), int(chans), flags);
    if (!list)
        return fail(BASS_ERROR_FORMAT, static_cast<const DWORD *>(nullptr));
    setError(BASS_OK);
    return list;
}

HWMENCODE BASS_WMA_EncodeOpenFile(DWORD freq, DWORD chans, DWORD flags, DWORD bitrate, const char *file)
{
    if (!file)
        return fail(BASS_ERROR_ILLPARAM, HWMENCODE(0));
    std::string path = nameFromArgument(file, flags);
    if (path.empty())
        return fail(BASS_ERROR_ILLPARAM, HWMENCODE(0));
    auto writer = std::make_shared<WmaWriter>();
    int rc = writer->open(int(freq), int(chans), flags, bitrate, path);
    if (rc != BASS_OK)
        return fail(rc, HWMENCODE(0));
    // Unlike BASS_Encode_Start, registration waits until the file is open, so a failure needs no
    // clean-up in the table.
    HWMENCODE h = HandleTable::instance().add(writer);
    setError(BASS_OK);
    return h;
}

BOOL BASS_WMA_EncodeWrite(HWMENCODE handle, const void *buffer, DWORD length)
{
    auto w = findWmaWriter(handle);
    if (!w)
        return FALSE;
    // A null buffer is refused only when length is not zero.
    if (!buffer && length)
        return fail(BASS_ERROR_ILLPARAM);
    return w->write(buffer, length) ? ok() : fail(BASS_ERROR_ENDED);
}

BOOL BASS_WMA_EncodeClose(HWMENCODE handle)
{
    auto w = findWmaWriter(handle);
    if (!w)
        return FALSE;
    HandleTable::instance().remove(handle);
    return w->close() ? ok() : fail(BASS_ERROR_ENDED);
}
