// The audio layer's interface as one table of functions, so that a program
// can load the layer (and the FFmpeg libraries it links) when it first needs
// it instead of before main(): see audiofront.cpp, which defines every
// function of bass.h as a call through this table.
#pragma once

#include "audio/bass.h"

#include <string>

namespace ondaudio {

// What FFmpeg reads of a media file: whether it opened, its bitrate (kbit/s),
// its whole seconds and the container's tags.
struct StreamFacts
{
    // Set as soon as the container opens. It stays true when the stream information cannot be
    // read; bitrate and duration are then 0, but the tags are still filled in. A null path or a
    // file that does not open leaves the whole struct at its defaults.
    bool opened = false;
    // FFmpeg gives bits per second, and the division drops the rest: 128500 becomes 128. The value
    // is 0 when FFmpeg reports no rate, so test for 0 before dividing by it.
    int bitrate = 0;
    // Converted from FFmpeg's AV_TIME_BASE units, which are microseconds, and rounded down:
    // 187900000 becomes 187. Both an unknown length and a file shorter than a second give 0.
    int duration = 0;
    // Copies of the container's own metadata, made before the context is closed, so they stay
    // valid afterwards. Tags that exist only on a single stream inside the container are not
    // looked at. A missing tag and an empty one both give an empty string.
    std::string artist, album, title, comment;
};
// Has two definitions. The layer's own opens the file with FFmpeg, reads it and closes it again
// before returning; the front's passes the call through the table and so loads the layer if
// needed. The result crosses the library boundary by value, strings included, so both sides must
// be built with the same struct layout and the same std::string.
StreamFacts probeStreamFacts(const char *path);

} // namespace ondaudio

// F(return type, name, (parameters), (arguments)) for every function of
// bass.h but the configuration and error functions, which the front itself
// holds with the layer's configuration and error state (api_config.cpp).
#define ONDAUDIO_BASS_FUNCTIONS(F) \
    F(BOOL, BASS_Init, (int device, DWORD freq, DWORD flags, void *win, const void *clsid), (device, freq, flags, win, clsid)) \
    F(BOOL, BASS_Free, (), ()) \
    F(HPLUGIN, BASS_PluginLoad, (const char *file, DWORD flags), (file, flags)) \
    F(DWORD, BASS_GetVersion, (), ()) \
    F(BOOL, BASS_GetDeviceInfo, (DWORD device, BASS_DEVICEINFO *info), (device, info)) \
    F(BOOL, BASS_SetDevice, (DWORD device), (device)) \
    F(DWORD, BASS_GetDevice, (), ()) \
    F(BOOL, BASS_GetInfo, (BASS_INFO *info), (info)) \
    F(BOOL, BASS_Update, (DWORD length), (length)) \
    F(float, BASS_GetCPU, (), ()) \
    F(BOOL, BASS_Start, (), ()) \
    F(BOOL, BASS_Stop, (), ()) \
    F(BOOL, BASS_SetVolume, (float volume), (volume)) \
    F(HSTREAM, BASS_StreamCreateFile, (BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags), (mem, file, offset, length, flags)) \
    F(HSTREAM, BASS_StreamCreateURL, (const char *url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user), (url, offset, flags, proc, user)) \
    F(BOOL, BASS_StreamFree, (HSTREAM handle), (handle)) \
    F(BOOL, BASS_NetCancelScope, (const void *key), (key)) \
    F(BOOL, BASS_NetCancel, (const void *key, BOOL cancel), (key, cancel)) \
    F(QWORD, BASS_StreamGetFilePosition, (HSTREAM handle, DWORD mode), (handle, mode)) \
    F(HSTREAM, BASS_WMA_StreamCreateFile, (BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags), (mem, file, offset, length, flags)) \
    F(HSTREAM, BASS_AAC_StreamCreateFile, (BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags), (mem, file, offset, length, flags)) \
    F(HSTREAM, BASS_AAC_StreamCreateURL, (const char *url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user), (url, offset, flags, proc, user)) \
    F(HSTREAM, BASS_MP4_StreamCreateFile, (BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags), (mem, file, offset, length, flags)) \
    F(HSTREAM, BASS_FLAC_StreamCreateFile, (BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags), (mem, file, offset, length, flags)) \
    F(HSTREAM, BASS_FLAC_StreamCreateURL, (const char *url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user), (url, offset, flags, proc, user)) \
    F(const char *, BASS_ChannelGetTags, (DWORD handle, DWORD tags), (handle, tags)) \
    F(BOOL, BASS_ChannelGetInfo, (DWORD handle, BASS_CHANNELINFO *info), (handle, info)) \
    F(DWORD, BASS_ChannelIsActive, (DWORD handle), (handle)) \
    F(BOOL, BASS_ChannelPlay, (DWORD handle, BOOL restart), (handle, restart)) \
    F(BOOL, BASS_ChannelStop, (DWORD handle), (handle)) \
    F(BOOL, BASS_ChannelPause, (DWORD handle), (handle)) \
    F(BOOL, BASS_ChannelSetAttribute, (DWORD handle, DWORD attrib, float value), (handle, attrib, value)) \
    F(BOOL, BASS_ChannelGetAttribute, (DWORD handle, DWORD attrib, float *value), (handle, attrib, value)) \
    F(BOOL, BASS_ChannelSlideAttribute, (DWORD handle, DWORD attrib, float value, DWORD time), (handle, attrib, value, time)) \
    F(BOOL, BASS_ChannelIsSliding, (DWORD handle, DWORD attrib), (handle, attrib)) \
    F(double, BASS_ChannelBytes2Seconds, (DWORD handle, QWORD pos), (handle, pos)) \
    F(QWORD, BASS_ChannelSeconds2Bytes, (DWORD handle, double pos), (handle, pos)) \
    F(QWORD, BASS_ChannelGetLength, (DWORD handle, DWORD mode), (handle, mode)) \
    F(BOOL, BASS_ChannelSetPosition, (DWORD handle, QWORD pos, DWORD mode), (handle, pos, mode)) \
    F(QWORD, BASS_ChannelGetPosition, (DWORD handle, DWORD mode), (handle, mode)) \
    F(DWORD, BASS_ChannelGetDevice, (DWORD handle), (handle)) \
    F(BOOL, BASS_ChannelSetDevice, (DWORD handle, DWORD device), (handle, device)) \
    F(BOOL, BASS_ChannelSetLink, (DWORD handle, DWORD chan), (handle, chan)) \
    F(BOOL, BASS_ChannelRemoveLink, (DWORD handle, DWORD chan), (handle, chan)) \
    F(BOOL, BASS_ChannelSet3DAttributes, (DWORD handle, int mode, float min, float max, int iangle, int oangle, float outvol), (handle, mode, min, max, iangle, oangle, outvol)) \
    F(BOOL, BASS_ChannelGet3DAttributes, (DWORD handle, DWORD *mode, float *min, float *max, DWORD *iangle, DWORD *oangle, float *outvol), (handle, mode, min, max, iangle, oangle, outvol)) \
    F(BOOL, BASS_ChannelSet3DPosition, (DWORD handle, const BASS_3DVECTOR *pos, const BASS_3DVECTOR *orient, const BASS_3DVECTOR *vel), (handle, pos, orient, vel)) \
    F(BOOL, BASS_ChannelGet3DPosition, (DWORD handle, BASS_3DVECTOR *pos, BASS_3DVECTOR *orient, BASS_3DVECTOR *vel), (handle, pos, orient, vel)) \
    F(DWORD, BASS_ChannelGetLevel, (DWORD handle), (handle)) \
    F(DWORD, BASS_ChannelGetData, (DWORD handle, void *buffer, DWORD length), (handle, buffer, length)) \
    F(HSYNC, BASS_ChannelSetSync, (DWORD handle, DWORD type, QWORD param, SYNCPROC *proc, void *user), (handle, type, param, proc, user)) \
    F(BOOL, BASS_ChannelRemoveSync, (DWORD handle, HSYNC sync), (handle, sync)) \
    F(HDSP, BASS_ChannelSetDSP, (DWORD handle, DSPPROC *proc, void *user, int priority), (handle, proc, user, priority)) \
    F(BOOL, BASS_ChannelRemoveDSP, (DWORD handle, HDSP dsp), (handle, dsp)) \
    F(HFX, BASS_ChannelSetFX, (DWORD handle, DWORD type, int priority), (handle, type, priority)) \
    F(BOOL, BASS_ChannelRemoveFX, (DWORD handle, HFX fx), (handle, fx)) \
    F(BOOL, BASS_FXSetParameters, (HFX handle, const void *params), (handle, params)) \
    F(BOOL, BASS_FXGetParameters, (HFX handle, void *params), (handle, params)) \
    F(HENCODE, BASS_Encode_Start, (DWORD handle, const char *cmdline, DWORD flags, ENCODEPROC *proc, void *user), (handle, cmdline, flags, proc, user)) \
    F(DWORD, BASS_Encode_IsActive, (DWORD handle), (handle)) \
    F(BOOL, BASS_Encode_Stop, (DWORD handle), (handle)) \
    F(QWORD, BASS_Encode_GetCount, (DWORD handle, DWORD count), (handle, count)) \
    F(const DWORD *, BASS_WMA_EncodeGetRates, (DWORD freq, DWORD chans, DWORD flags), (freq, chans, flags)) \
    F(HWMENCODE, BASS_WMA_EncodeOpenFile, (DWORD freq, DWORD chans, DWORD flags, DWORD bitrate, const char *file), (freq, chans, flags, bitrate, file)) \
    F(BOOL, BASS_WMA_EncodeWrite, (HWMENCODE handle, const void *buffer, DWORD length), (handle, buffer, length)) \
    F(BOOL, BASS_WMA_EncodeClose, (HWMENCODE handle), (handle)) \
    F(BOOL, BASS_RecordInit, (int device), (device)) \
    F(BOOL, BASS_RecordFree, (), ()) \
    F(BOOL, BASS_RecordGetDeviceInfo, (DWORD device, BASS_DEVICEINFO *info), (device, info)) \
    F(BOOL, BASS_RecordSetDevice, (DWORD device), (device)) \
    F(DWORD, BASS_RecordGetDevice, (), ()) \
    F(BOOL, BASS_RecordGetInfo, (BASS_RECORDINFO *info), (info)) \
    F(const char *, BASS_RecordGetInputName, (int input), (input)) \
    F(BOOL, BASS_RecordSetInput, (int input, DWORD flags, float volume), (input, flags, volume)) \
    F(DWORD, BASS_RecordGetInput, (int input, float *volume), (input, volume)) \
    F(HRECORD, BASS_RecordStart, (DWORD freq, DWORD chans, DWORD flags, RECORDPROC *proc, void *user), (freq, chans, flags, proc, user))

// One pointer for each function of the list, in list order, and the file probe last. The layer
// fills a single static table on the first call of ondaudio_api(), and the front keeps the pointer
// to it, never unloading the layer. Callers reach an entry by its offset, and the loader checks
// only that ondaudio_api can be found. Adding, removing or moving a line of the list, or changing
// its parameters, therefore means rebuilding the layer and the front together.
struct OndAudioApi
{
// Turns a list line into a member that is a function pointer: the line for BASS_SetDevice becomes
// BOOL(*BASS_SetDevice) (DWORD device). The params argument brings its own parentheses, which is
// why none are written here. args is not used in this expansion; the front needs it to pass the
// parameters on.
#define ONDAUDIO_TABLE_ENTRY(ret, name, params, args) ret(*name) params;
    // The same list is expanded in two other places: audioapi.cpp stores the address of each
    // function, and audiofront.cpp defines each function as a call through its pointer. A new line
    // in the list thus reaches all three at once, but the layer still has to define the function.
    // The probe is not in the list, so its member, its assignment and its forwarding function are
    // written by hand.
    ONDAUDIO_BASS_FUNCTIONS(ONDAUDIO_TABLE_ENTRY)
#undef ONDAUDIO_TABLE_ENTRY
    ondaudio::StreamFacts (*probeStreamFacts)(const char *path);
};

// The layer's table; the loader looks it up by this name.
extern "C" const OndAudioApi *ondaudio_api();
