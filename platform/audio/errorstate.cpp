/*
 * Keeps the last code and its failure detail in thread-local storage, so threads never see each
 * other's errors; setting a code without detail clears a leftover one.
 */
#include "audio/errorstate.h"

namespace ondaudio {

namespace {
thread_local int t_lastError = BASS_OK;
thread_local ErrorDetail t_lastDetail;
}

void setError(int code)
{
    t_lastError = code;
    if (t_lastDetail.reason != BASS_NETFAIL_NONE || !t_lastDetail.address.empty())
        t_lastDetail = ErrorDetail();
}

void setError(int code, const ErrorDetail &detail)
{
    t_lastError = code;
    t_lastDetail = detail;
}

int lastError()
{
    return t_lastError;
}

const ErrorDetail &lastErrorDetail()
{
    return t_lastDetail;
}

} // namespace ondaudio
