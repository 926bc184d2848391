// Per-thread code of the last call.
#pragma once

#include "audio/bass.h"

#include <string>

namespace ondaudio {

// What a failed network call ran into (BASS_ERRORDETAIL).
struct ErrorDetail
{
    DWORD reason = BASS_NETFAIL_NONE;
    std::string address;
    std::string text;
};

// Sets the code; the detail of an earlier failure goes with it.
void setError(int code);
// Sets the code with the detail of its failure.
void setError(int code, const ErrorDetail &detail);
int lastError();
const ErrorDetail &lastErrorDetail();

// Sets the code and returns the value, for one-line failure returns.
template <typename T>
inline T fail(int code, T value)
{
    setError(code);
    return value;
}
inline BOOL fail(int code)
{
    setError(code);
    return FALSE;
}
inline BOOL ok()
{
    setError(BASS_OK);
    return TRUE;
}

} // namespace ondaudio
