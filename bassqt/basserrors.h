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

// What a failed connection ran into, beside its code, as the audio library
// tells it (BASS_ErrorGetDetail): a reason (BASS_NETFAIL_*), the address
// asked for and the system's own words.
struct BassErrorDetail
{
    int reason = 0;
    QString address;
    QString systemText;
};

// The detail of the calling thread's last audio library error.
BassErrorDetail lastBassErrorDetail();

// The text of a code with its detail: a refused connection and a host name
// without an address say so and name the address; every other failure
// (no network at all among them) is bassErrorText of the code.
QString bassErrorText(int code, const BassErrorDetail &detail);

} // namespace BASS
