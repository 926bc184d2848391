// Encoding and input recording are built in the encoder part of the layer;
// until then these calls fail with "not available".
#include "audio/bass.h"
#include "audio/errorstate.h"

using namespace ondaudio;

// Returns the null handle, so a caller that tests the result never gets an encoder to use.
HENCODE BASS_Encode_Start(DWORD, const char *, DWORD, ENCODEPROC *, void *)
{
    return fail(BASS_ERROR_NOTAVAIL, HENCODE(0));
}

// Since BASS_Encode_Start hands out no handle here, whatever handle arrives is unknown: the error
// is a bad handle and the result 0, as for a stopped encoder.
DWORD BASS_Encode_IsActive(DWORD)
{
    return fail(BASS_ERROR_HANDLE, DWORD(0));
}

BOOL BASS_Encode_Stop(DWORD)
{
    return fail(BASS_ERROR_HANDLE);
}

const DWORD *BASS_WMA_EncodeGetRates(DWORD, DWORD, DWORD)
{
    return fail(BASS_ERROR_NOTAVAIL, static_cast<const DWORD *>(nullptr));
}

HWMENCODE BASS_WMA_EncodeOpenFile(DWORD, DWORD, DWORD, DWORD, const char *)
{
    return fail(BASS_ERROR_NOTAVAIL, HWMENCODE(0));
}

BOOL BASS_WMA_EncodeWrite(HWMENCODE, const void *, DWORD)
{
    // As no writer can be opened, the handle is rejected before buffer or length matter.
    return fail(BASS_ERROR_HANDLE);
}

BOOL BASS_WMA_EncodeClose(HWMENCODE)
{
    return fail(BASS_ERROR_HANDLE);
}

BOOL BASS_RecordInit(int)
{
    return fail(BASS_ERROR_NOTAVAIL);
}

BOOL BASS_RecordFree()
{
    // BASS_RecordInit always fails here, so the calls that need an initialised device report that
    // state.
    return fail(BASS_ERROR_INIT);
}

BOOL BASS_RecordGetDeviceInfo(DWORD, BASS_DEVICEINFO *)
{
    // No device index is valid, so a loop that counts devices ends at 0.
    return fail(BASS_ERROR_DEVICE);
}

BOOL BASS_RecordSetDevice(DWORD)
{
    return fail(BASS_ERROR_INIT);
}

DWORD BASS_RecordGetDevice()
{
    // All bits set, because 0 would read as the first device.
    return fail(BASS_ERROR_INIT, DWORD(0xFFFFFFFFu));
}

BOOL BASS_RecordGetInfo(BASS_RECORDINFO *)
{
    return fail(BASS_ERROR_INIT);
}

const char *BASS_RecordGetInputName(int)
{
    return fail(BASS_ERROR_INIT, static_cast<const char *>(nullptr));
}

BOOL BASS_RecordSetInput(int, DWORD, float)
{
    return fail(BASS_ERROR_INIT);
}

DWORD BASS_RecordGetInput(int, float *)
{
    return fail(BASS_ERROR_INIT, DWORD(0xFFFFFFFFu));
}

HRECORD BASS_RecordStart(DWORD, DWORD, DWORD, RECORDPROC *, void *)
{
    return fail(BASS_ERROR_INIT, HRECORD(0));
}
