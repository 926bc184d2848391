/*
 * Turns audio library error codes into English texts and symbolic names by walking a constant
 * table, and words some connection failures more exactly when the library gives a detail. A caller
 * passes a code alone, or first fetches the detail on the thread where the call failed and passes
 * both. The detailed text falls back to the plain one, which itself falls back to the table's
 * unknown row, so a lookup ends in a text. Nothing here changes after start-up; the only outside
 * state is the library's own last error.
 */
#include "basserrors.h"

#include <audio/bass.h>

namespace BASS {

namespace {

// Searched from the top; ends at the row with code 0.
const BassErrorEntry kBassErrors[] = {
    {1, "BASS_ERROR_MEM", "Memory error"},
    {2, "BASS_ERROR_FILEOPEN", "Can't open the file"},
    {3, "BASS_ERROR_DRIVER", "Can't find a free/valid driver"},
    {4, "BASS_ERROR_BUFLOST", "The sample buffer was lost"},
    {5, "BASS_ERROR_HANDLE", "Invalid handle"},
    {6, "BASS_ERROR_FORMAT", "Unsupported sample format"},
    {7, "BASS_ERROR_POSITION", "Invalid playback position"},
    {8, "BASS_ERROR_INIT", "BASS_Init was not successfully called"},
    {9, "BASS_ERROR_START", "BASS_Start was not successfully called"},
    {14, "BASS_ERROR_ALREADY", "Already initialized/paused/etc"},
    {18, "BASS_ERROR_NOCHAN", "Can't get a free channel"},
    {19, "BASS_ERROR_ILLTYPE", "An illegal type was specified"},
    {20, "BASS_ERROR_ILLPARAM", "An illegal parameter was specified"},
    {21, "BASS_ERROR_NO3D", "No 3D support"},
    {22, "BASS_ERROR_NOEAX", "No EAX support"},
    {23, "BASS_ERROR_DEVICE", "Illegal device number"},
    {24, "BASS_ERROR_NOPLAY", "Not playing"},
    {25, "BASS_ERROR_FREQ", "Illegal sample rate"},
    {27, "BASS_ERROR_NOTFILE", "The stream is not a file stream"},
    {29, "BASS_ERROR_NOHW", "No hardware voices available"},
    {31, "BASS_ERROR_EMPTY", "The MOD music has no sequence data"},
    {32, "BASS_ERROR_NONET", "No internet connection could be opened"},
    {33, "BASS_ERROR_CREATE", "Couldn't create the file"},
    {34, "BASS_ERROR_NOFX", "Effects are not available"},
    {37, "BASS_ERROR_NOTAVAIL", "Requested data is not available"},
    {38, "BASS_ERROR_DECODE", "The channel is a decoding channel"},
    {39, "BASS_ERROR_DX", "Sufficient DirectX version is not installed"},
    {40, "BASS_ERROR_TIMEOUT", "Connection timed out"},
    {41, "BASS_ERROR_FILEFORM", "Unsupported file format"},
    {42, "BASS_ERROR_SPEAKER", "Unavailable speaker"},
    {43, "BASS_ERROR_VERSION", "Invalid BASS version (used by add-ons)"},
    {44, "BASS_ERROR_CODEC", "Codec is not available/supported"},
    {1001, "BASS_ERROR_WMA", "The Windows Media modules (v9 or above) are not installed."},
    {12, "BASS_ERROR_NOCD", "No CD fouind in the drive"},
    {BassErrorUnknown, "BASS_ERROR_UNKNOWN", "Unknown Library Error"},
    {0, nullptr, nullptr},
};

// Texts of a code that depend on why the connection failed; %1 is the
// address.
struct BassErrorDetailEntry
{
    int code;
    // Tells apart failures that share one code; a row applies only when both numbers match.
    int reason;
    const char *text;
};

const BassErrorDetailEntry kBassErrorDetails[] = {
    {BASS_ERROR_NONET, BASS_NETFAIL_REFUSED, "Connection refused by %1"},
    {BASS_ERROR_NONET, BASS_NETFAIL_HOSTNOTFOUND, "Host not found: %1"},
};

// Walks the rows in order, so codes need not be sorted: 12 stands after 1001 and is still found.
// Code 0 ends the loop before it can match, and so gets the unknown row.
const BassErrorEntry &entryFor(int code)
{
    const BassErrorEntry *unknown = nullptr;
    for (const BassErrorEntry *row = kBassErrors; row->code != 0; ++row) {
        if (row->code == code)
            return *row;
        // Remembered in passing, so that a miss needs no second walk.
        if (row->code == BassErrorUnknown)
            unknown = row;
    }
    // Relies on the table holding a BassErrorUnknown row ahead of its 0 row; without it this would
    // dereference null.
    return *unknown;
}

} // namespace

QString bassErrorText(int code)
{
    return QString::fromLatin1(entryFor(code).text);
}

QString bassErrorName(int code)
{
    return QString::fromLatin1(entryFor(code).name);
}

BassErrorDetail lastBassErrorDetail()
{
    BassErrorDetail detail;
    BASS_ERRORDETAIL info {};
    // With no detail to be had, the defaults go back: reason 0 and an empty address, which lead
    // bassErrorText to the plain text.
    if (!BASS_ErrorGetDetail(&info))
        return detail;
    detail.reason = int(info.reason);
    // The bytes are copied into a QString, so the result does not depend on the library's
    // pointers; a null pointer becomes an empty text.
    detail.address = QString::fromUtf8(info.address ? info.address : "");
    detail.systemText = QString::fromUtf8(info.text ? info.text : "");
    return detail;
}

QString bassErrorText(int code, const BassErrorDetail &detail)
{
    // The detailed texts are built around the address, so without one they are passed over.
    if (!detail.address.isEmpty()) {
        for (const BassErrorDetailEntry &row : kBassErrorDetails) {
            // For example, BASS_ERROR_NONET with BASS_NETFAIL_REFUSED and the address "radio:8000"
            // gives "Connection refused by radio:8000".
            if (row.code == code && row.reason == detail.reason)
                return QString::fromLatin1(row.text).arg(detail.address);
        }
    }
    return bassErrorText(code);
}

} // namespace BASS
