// Per-thread code of the last call.
#pragma once

#include "audio/bass.h"

namespace ondaudio {

void setError(int code);
int lastError();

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
