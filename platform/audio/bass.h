// Ondavia audio layer: the public calls, constants, records and callbacks.
//
// The engine talks to audio only through this header. Everything is
// implemented in this folder over FFmpeg (decoding) and PulseAudio or the
// no-sound device (output). Every call may be made from any thread; the code
// of the last call on the calling thread is read with BASS_ErrorGetCode().
#pragma once

#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint64_t QWORD;
typedef int BOOL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles: 32-bit ids, 0 means none.
typedef DWORD HSTREAM;
typedef DWORD HCHANNEL;
typedef DWORD HSAMPLE;
typedef DWORD HMUSIC;
typedef DWORD HRECORD;
typedef DWORD HSYNC;
typedef DWORD HDSP;
typedef DWORD HFX;
typedef DWORD HPLUGIN;
typedef DWORD HENCODE;
typedef DWORD HWMENCODE;

// ---- Version ------------------------------------------------------------
#define BASSVERSION 0x0204
#define BASS_LAYER_VERSION 0x02040a00

// ---- Error codes --------------------------------------------------------
#define BASS_OK 0
#define BASS_ERROR_MEM 1
#define BASS_ERROR_FILEOPEN 2
#define BASS_ERROR_DRIVER 3
#define BASS_ERROR_BUFLOST 4
#define BASS_ERROR_HANDLE 5
#define BASS_ERROR_FORMAT 6
#define BASS_ERROR_POSITION 7
#define BASS_ERROR_INIT 8
#define BASS_ERROR_START 9
#define BASS_ERROR_NOCD 12
#define BASS_ERROR_ALREADY 14
#define BASS_ERROR_NOCHAN 18
#define BASS_ERROR_ILLTYPE 19
#define BASS_ERROR_ILLPARAM 20
#define BASS_ERROR_NO3D 21
#define BASS_ERROR_NOEAX 22
#define BASS_ERROR_DEVICE 23
#define BASS_ERROR_NOPLAY 24
#define BASS_ERROR_FREQ 25
#define BASS_ERROR_NOTFILE 27
#define BASS_ERROR_NOHW 29
#define BASS_ERROR_EMPTY 31
#define BASS_ERROR_NONET 32
#define BASS_ERROR_CREATE 33
#define BASS_ERROR_NOFX 34
#define BASS_ERROR_NOTAVAIL 37
#define BASS_ERROR_DECODE 38
#define BASS_ERROR_DX 39
#define BASS_ERROR_TIMEOUT 40
#define BASS_ERROR_FILEFORM 41
#define BASS_ERROR_SPEAKER 42
#define BASS_ERROR_VERSION 43
#define BASS_ERROR_CODEC 44
#define BASS_ERROR_ENDED 45
#define BASS_ERROR_WMA 1001
#define BASS_ERROR_UNKNOWN -1

// ---- Configuration options ----------------------------------------------
#define BASS_CONFIG_BUFFER 0          // playback buffer of a stream, ms
#define BASS_CONFIG_UPDATEPERIOD 1    // mixer period, ms
#define BASS_CONFIG_GVOL_STREAM 5     // 0..10000
#define BASS_CONFIG_FLOATDSP 9
#define BASS_CONFIG_NET_TIMEOUT 11
#define BASS_CONFIG_NET_BUFFER 12
#define BASS_CONFIG_NET_PREBUF 15
#define BASS_CONFIG_NET_AGENT 16
#define BASS_CONFIG_NET_PROXY 17
#define BASS_CONFIG_NET_PLAYLIST 21
#define BASS_CONFIG_WMA_PREBUF 0x10101
// Options of this layer only.
// 1: the no-sound device mixes as fast as the streams decode, not in real
// time (whole-file tests and benchmarks). Read by BASS_Init.
#define BASS_CONFIG_NOSOUND_UNTIMED 0x10f00
// Number of mixer periods in which a playing channel had too little data.
#define BASS_CONFIG_UNDERRUNS 0x10f01

// ---- Error detail (this layer only) ------------------------------------
// Why the calling thread's last network call failed, beside its code: the
// code stays what callers test (32 for every connection that could not be
// made), the detail tells a refusing host and an unknown host name from a
// network that cannot be reached.
#define BASS_NETFAIL_NONE 0         // no detail: the code says it all
#define BASS_NETFAIL_REFUSED 1      // the host answered and refused the connection
#define BASS_NETFAIL_HOSTNOTFOUND 2 // the host name has no address
#define BASS_NETFAIL_TIMEOUT 3      // the host did not answer in time
#define BASS_NETFAIL_UNREACHABLE 4  // no network, or no route to the host
#define BASS_NETFAIL_OTHER 5        // another failure of the system's network calls

typedef struct {
    DWORD reason;        // BASS_NETFAIL_*
    const char *address; // "host:port" asked for (just the host when its name was not found), "" for none
    const char *text;    // the system's own reason ("Connection refused"), "" for none
} BASS_ERRORDETAIL;

// ---- Init flags and device information ----------------------------------
#define BASS_DEVICE_8BITS 1
#define BASS_DEVICE_MONO 2
#define BASS_DEVICE_ENABLED 1
#define BASS_DEVICE_DEFAULT 2
#define BASS_DEVICE_INIT 4

typedef struct {
    const char *name;    // description
    const char *driver;  // driver / sink name
    DWORD flags;         // BASS_DEVICE_ENABLED, _DEFAULT, _INIT
} BASS_DEVICEINFO;

typedef struct {
    DWORD flags;
    DWORD hwsize;
    DWORD hwfree;
    DWORD freesam;
    DWORD free3d;
    DWORD minrate;
    DWORD maxrate;
    BOOL eax;
    DWORD minbuf;    // ms
    DWORD dsver;
    DWORD latency;   // ms
    DWORD initflags;
    DWORD speakers;
    DWORD freq;      // output rate
} BASS_INFO;

typedef struct {
    DWORD flags;
    DWORD formats;
    DWORD inputs;
    BOOL singlein;
    DWORD freq;
} BASS_RECORDINFO;

typedef struct {
    float x, y, z;
} BASS_3DVECTOR;

// ---- Sample and stream flags --------------------------------------------
#define BASS_SAMPLE_8BITS 1
#define BASS_SAMPLE_MONO 2
#define BASS_SAMPLE_LOOP 4
#define BASS_SAMPLE_3D 8
#define BASS_SAMPLE_SOFTWARE 0x10
#define BASS_SAMPLE_MUTEMAX 0x20
#define BASS_SAMPLE_VAM 0x40
#define BASS_SAMPLE_FX 0x80
#define BASS_SAMPLE_FLOAT 0x100
#define BASS_STREAM_PRESCAN 0x20000
#define BASS_STREAM_AUTOFREE 0x40000
#define BASS_STREAM_RESTRATE 0x80000
#define BASS_STREAM_BLOCK 0x100000
#define BASS_STREAM_DECODE 0x200000
#define BASS_STREAM_STATUS 0x800000
#define BASS_UNICODE 0x80000000

// ---- Channel information ------------------------------------------------
typedef struct {
    DWORD freq;
    DWORD chans;
    DWORD flags;
    DWORD ctype;
    DWORD origres;
    HPLUGIN plugin;
} BASS_CHANNELINFO;

#define BASS_CTYPE_SAMPLE 1
#define BASS_CTYPE_RECORD 2
#define BASS_CTYPE_STREAM 0x10000
#define BASS_CTYPE_STREAM_OGG 0x10002
#define BASS_CTYPE_STREAM_MP1 0x10003
#define BASS_CTYPE_STREAM_MP2 0x10004
#define BASS_CTYPE_STREAM_MP3 0x10005
#define BASS_CTYPE_STREAM_AIFF 0x10006
#define BASS_CTYPE_STREAM_WMA 0x10300
#define BASS_CTYPE_STREAM_WMA_MP3 0x10301
#define BASS_CTYPE_STREAM_FLAC 0x10900
#define BASS_CTYPE_STREAM_FLAC_OGG 0x10901
#define BASS_CTYPE_STREAM_AAC 0x10b00
#define BASS_CTYPE_STREAM_MP4 0x10b01
#define BASS_CTYPE_STREAM_WAV 0x40000
#define BASS_CTYPE_STREAM_WAV_PCM 0x50001
#define BASS_CTYPE_STREAM_WAV_FLOAT 0x50003
#define BASS_CTYPE_MUSIC_MO3 0x100
#define BASS_CTYPE_MUSIC_MOD 0x20000
#define BASS_CTYPE_MUSIC_MTM 0x20001
#define BASS_CTYPE_MUSIC_S3M 0x20002
#define BASS_CTYPE_MUSIC_XM 0x20003
#define BASS_CTYPE_MUSIC_IT 0x20004

// ---- Stream file positions ------------------------------------------------
#define BASS_FILEPOS_CURRENT 0
#define BASS_FILEPOS_DOWNLOAD 1
#define BASS_FILEPOS_END 2
#define BASS_FILEPOS_START 3
#define BASS_FILEPOS_CONNECTED 4
#define BASS_FILEPOS_BUFFER 5

// ---- Tags -----------------------------------------------------------------
#define BASS_TAG_ID3 0
#define BASS_TAG_ID3V2 1
#define BASS_TAG_OGG 2
#define BASS_TAG_HTTP 3
#define BASS_TAG_ICY 4
#define BASS_TAG_META 5
#define BASS_TAG_WMA 8
#define BASS_TAG_WMA_META 11

// ---- Channel state, attributes, positions -----------------------------------
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2
#define BASS_ACTIVE_PAUSED 3

#define BASS_ATTRIB_FREQ 1
#define BASS_ATTRIB_VOL 2
#define BASS_ATTRIB_PAN 3

#define BASS_POS_BYTE 0

// ---- Syncs --------------------------------------------------------------
#define BASS_SYNC_POS 0
#define BASS_SYNC_END 2
#define BASS_SYNC_META 4
#define BASS_SYNC_STALL 6
#define BASS_SYNC_FREE 8
#define BASS_SYNC_WMA_CHANGE 0x10100
#define BASS_SYNC_WMA_META 0x10101
#define BASS_SYNC_MIXTIME 0x40000000  // call in the mixing thread, at once
#define BASS_SYNC_ONETIME 0x80000000  // remove after the first call

// ---- Data requests --------------------------------------------------------
#define BASS_DATA_AVAILABLE 0
#define BASS_DATA_FLOAT 0x40000000
#define BASS_DATA_FFT256 0x80000000
#define BASS_DATA_FFT512 0x80000001
#define BASS_DATA_FFT1024 0x80000002
#define BASS_DATA_FFT2048 0x80000003
#define BASS_DATA_FFT4096 0x80000004
#define BASS_DATA_FFT8192 0x80000005
#define BASS_DATA_FFT16384 0x80000006
#define BASS_DATA_FFT_INDIVIDUAL 0x10
#define BASS_DATA_FFT_NOWINDOW 0x20
#define BASS_DATA_FFT_REMOVEDC 0x40

// ---- Effects ----------------------------------------------------------------
#define BASS_FX_DX8_CHORUS 0
#define BASS_FX_DX8_COMPRESSOR 1
#define BASS_FX_DX8_DISTORTION 2
#define BASS_FX_DX8_ECHO 3
#define BASS_FX_DX8_FLANGER 4
#define BASS_FX_DX8_GARGLE 5
#define BASS_FX_DX8_I3DL2REVERB 6
#define BASS_FX_DX8_PARAMEQ 7
#define BASS_FX_DX8_REVERB 8
#define BASS_FX_BFX_DAMP 0x10008

typedef struct {
    float fGain;       // dB
    float fAttack;     // ms
    float fRelease;    // ms
    float fThreshold;  // dB
    float fRatio;
    float fPredelay;   // ms
} BASS_DX8_COMPRESSOR;

typedef struct {
    float fCenter;     // Hz
    float fBandwidth;  // semitones
    float fGain;       // dB
} BASS_DX8_PARAMEQ;

typedef struct {
    float fTarget;
    float fQuiet;
    float fRate;
    float fGain;
    float fDelay;      // s
    int lChannel;      // -1 = all channels
} BASS_BFX_DAMP;

// ---- Encoding ---------------------------------------------------------------
#define BASS_ENCODE_NOHEAD 1
#define BASS_ENCODE_FP_8BIT 2
#define BASS_ENCODE_FP_16BIT 4
#define BASS_ENCODE_FP_24BIT 6
#define BASS_ENCODE_FP_32BIT 8
#define BASS_ENCODE_AUTOFREE 0x40000

// BASS_Encode_GetCount: bytes taken in, bytes handed to ENCODEPROC, bytes
// queued for the encoder, and (this layer only) bytes dropped because the
// encoder fell behind the playing stream.
#define BASS_ENCODE_COUNT_IN 0
#define BASS_ENCODE_COUNT_OUT 1
#define BASS_ENCODE_COUNT_QUEUE 2
#define BASS_ENCODE_COUNT_DROPPED 0x10f00

#define BASS_WMA_ENCODE_STANDARD 0x2000
#define BASS_WMA_ENCODE_RATES_CBR 0x2000
#define BASS_WMA_ENCODE_RATES_VBR 0x10000

// ---- Recording input ----------------------------------------------------
#define BASS_RECORD_PAUSE 0x8000  // start paused (BASS_ChannelPlay starts)
#define BASS_INPUT_OFF 0x10000
#define BASS_INPUT_ON 0x20000

// ---- Callbacks ----------------------------------------------------------
// Downloaded stream bytes (length > 0), the response header text (length 0,
// buffer set) or the end of the download (length 0, buffer null).
typedef void(DOWNLOADPROC)(const void *buffer, DWORD length, void *user);
// A sync fired; called on a thread of the layer, outside its locks.
typedef void(SYNCPROC)(HSYNC handle, DWORD channel, DWORD data, void *user);
// Sample data in the mixing thread; may change it in place; must not block.
typedef void(DSPPROC)(HDSP handle, DWORD channel, void *buffer, DWORD length, void *user);
// Recorded input data; returning FALSE stops recording.
typedef BOOL(RECORDPROC)(HRECORD handle, const void *buffer, DWORD length, void *user);
// Sample data for a user stream.
typedef DWORD(STREAMPROC)(HSTREAM handle, void *buffer, DWORD length, void *user);
// Output of an encoder program.
typedef void(ENCODEPROC)(HENCODE handle, DWORD channel, const void *buffer, DWORD length, void *user);

#define BASS_STREAMPROC_END 0x80000000

// ---- Set-up, configuration, devices ---------------------------------------
BOOL BASS_Init(int device, DWORD freq, DWORD flags, void *win, const void *clsid);
BOOL BASS_Free();
BOOL BASS_SetConfig(DWORD option, DWORD value);
DWORD BASS_GetConfig(DWORD option);
BOOL BASS_SetConfigPtr(DWORD option, const void *value);
const void *BASS_GetConfigPtr(DWORD option);
int BASS_ErrorGetCode();
// The detail of the code BASS_ErrorGetCode gives, on the same thread; the
// texts stay valid until the thread's next call. Reason BASS_NETFAIL_NONE
// and empty texts when the last call left none. Changes neither.
BOOL BASS_ErrorGetDetail(BASS_ERRORDETAIL *info);
HPLUGIN BASS_PluginLoad(const char *file, DWORD flags);
DWORD BASS_GetVersion();
BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO *info);
BOOL BASS_SetDevice(DWORD device);
DWORD BASS_GetDevice();
BOOL BASS_GetInfo(BASS_INFO *info);
BOOL BASS_Update(DWORD length);
float BASS_GetCPU();
BOOL BASS_Start();
BOOL BASS_Stop();
BOOL BASS_SetVolume(float volume);

// ---- Streams ----------------------------------------------------------------
HSTREAM BASS_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags);
HSTREAM BASS_StreamCreateURL(const char *url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user);
BOOL BASS_StreamFree(HSTREAM handle);
// Of this layer: the stream creations the calling thread starts from now on
// run under key (null: none). BASS_NetCancel(key, TRUE), from any thread,
// ends the network waits of those running at once (they fail with
// BASS_ERROR_TIMEOUT) and makes later ones under key fail at once, until
// BASS_NetCancel(key, FALSE).
BOOL BASS_NetCancelScope(const void *key);
BOOL BASS_NetCancel(const void *key, BOOL cancel);
QWORD BASS_StreamGetFilePosition(HSTREAM handle, DWORD mode);

HSTREAM BASS_WMA_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags);
HSTREAM BASS_AAC_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags);
HSTREAM BASS_AAC_StreamCreateURL(const char *url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user);
HSTREAM BASS_MP4_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags);
HSTREAM BASS_FLAC_StreamCreateFile(BOOL mem, const void *file, QWORD offset, QWORD length, DWORD flags);
HSTREAM BASS_FLAC_StreamCreateURL(const char *url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user);

// ---- Channels -----------------------------------------------------------
const char *BASS_ChannelGetTags(DWORD handle, DWORD tags);
BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO *info);
DWORD BASS_ChannelIsActive(DWORD handle);
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL BASS_ChannelStop(DWORD handle);
BOOL BASS_ChannelPause(DWORD handle);
BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float *value);
BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time);
BOOL BASS_ChannelIsSliding(DWORD handle, DWORD attrib);
double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos);
QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode);
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode);
DWORD BASS_ChannelGetDevice(DWORD handle);
BOOL BASS_ChannelSetDevice(DWORD handle, DWORD device);
BOOL BASS_ChannelSetLink(DWORD handle, DWORD chan);
BOOL BASS_ChannelRemoveLink(DWORD handle, DWORD chan);
BOOL BASS_ChannelSet3DAttributes(DWORD handle, int mode, float min, float max, int iangle, int oangle, float outvol);
BOOL BASS_ChannelGet3DAttributes(DWORD handle, DWORD *mode, float *min, float *max, DWORD *iangle, DWORD *oangle, float *outvol);
BOOL BASS_ChannelSet3DPosition(DWORD handle, const BASS_3DVECTOR *pos, const BASS_3DVECTOR *orient, const BASS_3DVECTOR *vel);
BOOL BASS_ChannelGet3DPosition(DWORD handle, BASS_3DVECTOR *pos, BASS_3DVECTOR *orient, BASS_3DVECTOR *vel);
DWORD BASS_ChannelGetLevel(DWORD handle);
DWORD BASS_ChannelGetData(DWORD handle, void *buffer, DWORD length);
HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC *proc, void *user);
BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync);
HDSP BASS_ChannelSetDSP(DWORD handle, DSPPROC *proc, void *user, int priority);
BOOL BASS_ChannelRemoveDSP(DWORD handle, HDSP dsp);
HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority);
BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx);
BOOL BASS_FXSetParameters(HFX handle, const void *params);
BOOL BASS_FXGetParameters(HFX handle, void *params);

// ---- Encoding (encoder programs and WMA files) ----------------------------
HENCODE BASS_Encode_Start(DWORD handle, const char *cmdline, DWORD flags, ENCODEPROC *proc, void *user);
DWORD BASS_Encode_IsActive(DWORD handle);
BOOL BASS_Encode_Stop(DWORD handle);
QWORD BASS_Encode_GetCount(DWORD handle, DWORD count);
const DWORD *BASS_WMA_EncodeGetRates(DWORD freq, DWORD chans, DWORD flags);
HWMENCODE BASS_WMA_EncodeOpenFile(DWORD freq, DWORD chans, DWORD flags, DWORD bitrate, const char *file);
BOOL BASS_WMA_EncodeWrite(HWMENCODE handle, const void *buffer, DWORD length);
BOOL BASS_WMA_EncodeClose(HWMENCODE handle);

// ---- Recording input --------------------------------------------------------
BOOL BASS_RecordInit(int device);
BOOL BASS_RecordFree();
BOOL BASS_RecordGetDeviceInfo(DWORD device, BASS_DEVICEINFO *info);
BOOL BASS_RecordSetDevice(DWORD device);
DWORD BASS_RecordGetDevice();
BOOL BASS_RecordGetInfo(BASS_RECORDINFO *info);
const char *BASS_RecordGetInputName(int input);
BOOL BASS_RecordSetInput(int input, DWORD flags, float volume);
DWORD BASS_RecordGetInput(int input, float *volume);
HRECORD BASS_RecordStart(DWORD freq, DWORD chans, DWORD flags, RECORDPROC *proc, void *user);
