// The layer's configuration values and its error codes: process-wide state
// without FFmpeg, so it lives in the front the programs link (audiofront.cpp)
// and a program sets its options before the rest of the layer is loaded.
#include "audio/bass.h"
#include "audio/errorstate.h"
#include "audio/layerconfig.h"

using namespace ondaudio;

BOOL BASS_SetConfig(DWORD option, DWORD value)
{
    return LayerConfig::instance().set(option, value) ? ok() : fail(BASS_ERROR_ILLPARAM);
}

DWORD BASS_GetConfig(DWORD option)
{
    DWORD value = 0;
    if (!LayerConfig::instance().get(option, &value))
        return fail(BASS_ERROR_ILLTYPE, DWORD(0xFFFFFFFFu));
    setError(BASS_OK);
    return value;
}

BOOL BASS_SetConfigPtr(DWORD option, const void *value)
{
    return LayerConfig::instance().setText(option, static_cast<const char *>(value)) ? ok()
                                                                                     : fail(BASS_ERROR_ILLTYPE);
}

const void *BASS_GetConfigPtr(DWORD option)
{
    if (option != BASS_CONFIG_NET_AGENT && option != BASS_CONFIG_NET_PROXY)
        return fail(BASS_ERROR_ILLTYPE, static_cast<const void *>(nullptr));
    setError(BASS_OK);
    return LayerConfig::instance().textPointer(option);
}

int BASS_ErrorGetCode()
{
    return lastError();
}

BOOL BASS_ErrorGetDetail(BASS_ERRORDETAIL *info)
{
    if (!info)
        return FALSE;
    const ErrorDetail &detail = lastErrorDetail();
    info->reason = detail.reason;
    info->address = detail.address.c_str();
    info->text = detail.text.c_str();
    return TRUE;
}
