#pragma once

#include <QString>

namespace BASS {

// One row of the audio library's error table.
struct BassErrorEntry
{
    int code;
    const char *name;
    const char *text;
};

// Code given to texts that the table does not know.
constexpr int BassErrorUnknown = -1;

// The English text of an audio library error code: the first row with the
// code wins; unknown codes (and 0) give "Unknown Library Error", never an
// empty text.
QString bassErrorText(int code);
// The symbolic name of the code ("BASS_ERROR_UNKNOWN" when unknown).
QString bassErrorName(int code);

} // namespace BASS
