#pragma once

#include "audioframes.h"
#include "cencoderparams.h"
#include "channelinfo.h"
#include "cmetadata.h"
#include "crecord.h"
#include "outputdevice.h"
#include "song.h"
#include "splitpacer.h"
#include "station.h"
#include "streamheaders.h"

#include <audio/bass.h>

#include <QMap>
#include <QMutex>
#include <QRecursiveMutex>
#include <QStringList>
#include <QWaitCondition>
#include <QObject>
#include <QString>
#include <atomic>

namespace BASS {

// Which creator made the open stream (also the parameter of the connecting event).
enum StreamKind {
    StreamKindNone = 0,
    StreamKindNative = 1,
    StreamKindWma = 2,
    StreamKindAac = 3,
    StreamKindFlac = 5,
    StreamKindMp4 = 6,
};

// Engine error codes (recording and encoders).
enum EngineError {
    EngineErrorInternal = 0,
    EngineErrorLibrary = 1,
    EngineErrorMissingEncoder = 2,
    EngineErrorCreateFile = 3,
    EngineErrorWriteFile = 4,
    EngineErrorEncoderStopped = 5,
};

// One audio stream of the program: the library stream handle with the
// station, songs, headers, metadata and engine state that belong to it.
// Almost every operation is virtual: the Qt layer, the effects stream and the
// application's stream change the engine by overriding.
class CBass : public QObject
{
    Q_OBJECT

public:
    CBass();
    ~CBass() override;

    // ---- library set-up (process-wide) ----
    static bool InitBass(int device, QString *errorText = nullptr, int netTimeoutSeconds = 30,
                         bool processPlaylists = true, int netBufferMs = 0,
                         const QString &userAgent = QString(), const QString &proxy = QString());
    static void SetConfig(DWORD option, DWORD value);
    static void SetConfigPtr(DWORD option, const QByteArray &value);
    static DWORD GetConfig(DWORD option);
    static int GetVolume();
    static void SetVolume(int percent);
    static bool SetWaveVolume(float volume);
    static QString GetVersionText();
    static QString VersionText(DWORD version);
    static int GetErrorCode();
    static HPLUGIN LoadPlugin(const QString &fileName, DWORD flags);
    static void ListOutputDevices(OutputDeviceList &devices);
    static QString GetBassErrorText(int code = 0);
    static QString &GetAppDir();
    static bool IsUtf8(const char *text);

    // Process-wide mute.
    static void SetGlobalMute(bool on);
    static bool IsGlobalMuted();
    static int GetMuteState();
    static void ToggleGlobalMute();

    // ---- virtual operations, in slot order ----
    virtual void Reset();
    virtual QString GetErrorText();
    virtual bool IsConnectCanceled() const { return m_connectCanceled.load(); }
    virtual void ClearConnectCancel();
    // Also ends the network wait the connect is in at once (its socket's
    // poll wakes), and the wait before a retry.
    virtual void CancelConnect();
    virtual void ShowError(const QString &text, bool show);
    virtual void ReportError(int code, const QString &detail);
    virtual bool OpenFile(const QString &path, DWORD flags = 0, bool connectNow = true);
    virtual bool ConnectURL(const QString &url, DWORD flags = 0);
    virtual bool ConnectURLs(const QStringList &urls, bool backwards = false, int unused = 0);
    virtual bool OpenDecodeFile(const QString &path);
    virtual bool IsNativeStream() const { return m_streamKind == StreamKindNative; }
    virtual bool IsWmaStream() const { return m_streamKind == StreamKindWma; }
    virtual bool IsAacStream() const { return m_streamKind == StreamKindAac; }
    virtual void SetMarker() { m_marker = true; }
    virtual bool IsMarked() const { return m_marker; }
    virtual void ClearSplitMode() { m_splitMode = 0; }
    virtual int GetSplitMode() const { return m_splitMode; }
    virtual void SetSplitMode(int mode) { m_splitMode = mode; }
    virtual bool HasSplitMode() const { return m_splitMode != 0; }
    virtual QString GetCodecName();
    virtual QString GetChannelsText();
    virtual bool IsPlaying() { return GetActiveState() == BASS_ACTIVE_PLAYING; }
    virtual bool IsPaused() { return GetActiveState() == BASS_ACTIVE_PAUSED; }
    virtual bool IsStalled() { return GetActiveState() == BASS_ACTIVE_STALLED; }
    virtual bool IsFading() const { return m_hStream != 0 && m_fadedDown; }
    virtual DWORD GetActiveState();
    virtual DWORD ChannelIsActive() { return GetActiveState(); }
    virtual bool IsActive() { return GetActiveState() != BASS_ACTIVE_STOPPED; }
    virtual DWORD GetVersion() const { return BASS_GetVersion(); }
    virtual quint64 GetDownloadedBytes() const { return m_downloadedBytes; }
    virtual bool SetDevice(DWORD device) { return BASS_SetDevice(device); }
    virtual DWORD GetDevice() { return BASS_GetDevice(); }
    virtual bool GetInfo(BASS_INFO *info) { return BASS_GetInfo(info); }
    virtual bool Update(DWORD length) { return BASS_Update(length); }
    virtual float GetCPU() { return BASS_GetCPU(); }
    virtual bool Start() { return BASS_Start(); }
    virtual bool StopOutput() { return BASS_Stop(); }
    virtual bool TogglePause();
    virtual HDSP InstallDSP();
    virtual bool RemoveDSP();
    virtual bool RemoveEffect();
    virtual int CalcBitrate(quint64 bytes);
    virtual int BytesPerMillisecond();
    virtual int LocalBytesToSeconds(quint64 position);
    virtual int CalcBitrate2(DWORD low, DWORD high);

    // Channel wrappers: 0 (0.0, null) without an open stream.
    virtual double ChannelBytes2Seconds(quint64 position);
    virtual quint64 ChannelSeconds2Bytes(double seconds);
    virtual DWORD ChannelGetDevice();
    virtual bool ChannelSetDevice(DWORD device);
    virtual bool ChannelGetInfo(BASS_CHANNELINFO *info);
    virtual bool RefreshChannelInfo();
    virtual const char *ChannelGetTags(DWORD tagType);
    virtual bool ChannelSetAttribute(DWORD attribute, float value);
    virtual bool ChannelGetAttribute(DWORD attribute, float *value);
    virtual bool PlayWithFadeIn() { return Play(m_fadeInMs); }
    virtual bool Play(int fadeInMs);
    virtual bool StopWithFadeOut() { return Stop(m_fadeOutMs); }
    virtual bool Stop(int fadeOutMs);
    virtual bool ChannelPause();
    virtual void FadeVolume(bool down, int ms = -1);
    virtual bool ChannelSlideAttribute(DWORD attribute, float value, DWORD ms);
    virtual bool ChannelIsSliding(DWORD attribute);
    // 3D placement of the channel; the output devices here have no 3D
    // support, so these fail with BASS_ERROR_NO3D (ErrorGetCode).
    virtual bool ChannelSet3DAttributes(int mode, float min, float max, int iangle, int oangle, float outvol);
    virtual bool ChannelGet3DAttributes(DWORD *mode, float *min, float *max, DWORD *iangle, DWORD *oangle,
                                        float *outvol);
    virtual bool ChannelSet3DPosition(const BASS_3DVECTOR *pos, const BASS_3DVECTOR *orient,
                                      const BASS_3DVECTOR *vel);
    virtual bool ChannelGet3DPosition(BASS_3DVECTOR *pos, BASS_3DVECTOR *orient, BASS_3DVECTOR *vel);
    virtual quint64 ChannelGetLength(DWORD mode);
    virtual bool ChannelSetPosition(quint64 position, DWORD mode);
    virtual quint64 ChannelGetPosition(DWORD mode);
    virtual DWORD ChannelGetLevel();
    virtual DWORD ChannelGetData(void *buffer, DWORD length);
    virtual HSYNC ChannelSetSync(DWORD type, quint64 param, SYNCPROC *proc, void *user);
    virtual bool ChannelRemoveSync(HSYNC sync);
    virtual DWORD GetDSPHandle() const { return m_hDSP; }
    virtual HDSP ChannelSetDSP(DSPPROC *proc, void *user, int priority);
    virtual HDSP SetDSP();
    virtual bool ChannelRemoveDSP(HDSP dsp);
    virtual bool RemoveOwnDSP();
    virtual bool ChannelSetLink(DWORD channel);
    virtual bool ChannelRemoveLink(DWORD channel);
    virtual DWORD GetFXHandle() const { return m_hFX; }
    virtual HFX ChannelSetFX(DWORD type, int priority);
    virtual bool ChannelRemoveFX(HFX fx);
    virtual bool RemoveOwnFX();
    virtual DWORD GetStreamHandle() const { return m_hStream; }
    virtual void SetMetaSyncs();
    virtual void SetStallSync();
    virtual void SetEndSync();

    // Stream information texts.
    virtual QString GetDisplayName(int maxLength = 0);
    virtual QString GetHeaderName();
    virtual QString GetStreamInfoText();
    virtual QString GetStreamInfoText2();
    virtual QString GetBitrateText(QString &text);
    virtual QString FormatBitrate();
    virtual QString GetFormatName();
    virtual int GetBitrate();
    virtual int GetConnectErrorReport(bool askToReport);

    // Tag dispatchers and block readers; each reader answers false for a null block.
    virtual bool ProcessTags();
    virtual void ResetMetaSyncs() { SetMetaSyncs(); }
    virtual bool ProcessMetaTags();
    virtual bool ProcessMetaTag(const char *block);
    virtual bool ProcessHeaderTags();
    virtual bool ParseOggComments(const char *block);
    virtual bool ProcessOggHeader();
    virtual bool ParseHttpHeaders(const char *block);
    virtual bool ProcessHttpHeaders();
    virtual bool ParseWmaHeader(const char *block);
    virtual bool ProcessWmaHeader();
    virtual bool ParseWmaMeta(const char *block);
    virtual bool ParseShoutcastMeta(const char *block);
    virtual bool ParseOggMeta(const char *block);

    virtual void NotifyEvent(unsigned code, unsigned parameter) { Q_UNUSED(code) Q_UNUSED(parameter) }
    virtual void PostEvent(unsigned code, unsigned parameter) { Q_UNUSED(code) Q_UNUSED(parameter) }

    // Recording control (cbassrecording.cpp).
    virtual QString GetRecordingPath();
    virtual QString GetRecordingFileName();
    virtual int CheckEncoder();
    virtual bool CanCopyStream(int streamType, int format);
    virtual bool StartInputRecording(DWORD frequency, DWORD channels, DWORD flags, int device);
    virtual bool IsRecording();
    virtual bool IsRecordingOk();
    virtual bool RestartRecording();
    virtual void MakeUniqueFileName(QString &path);
    virtual void MakeRecordingFileName(QString &path, int recordMode);
    virtual bool StartRecording(const QString &folder, int format);
    virtual bool StartRecordingWithSplitting(const QString &folder, int format);
    virtual bool StartRecordingWithoutSplitting(const QString &folder, int format);
    virtual bool StartRecordingFile(QString &path, int recordMode, int format);
    virtual bool StartRecordingMode1(QString &path, int format) { return StartRecordingFile(path, 1, format); }
    virtual bool StartRecordingMode2(QString &path, int format) { return StartRecordingFile(path, 2, format); }
    virtual bool SaveStreamAs(const QString &path, int recordMode);
    virtual void StopRecording();
    virtual quint64 GetRecordedBytes() const { return m_record.GetWrittenBytes(); }
    virtual bool OnEncodedData(HENCODE encoder, const void *bytes, DWORD length);
    virtual bool WriteWmaData(HRECORD channel, const void *samples, DWORD length);
    virtual void OnRecordingStarted() {}
    virtual void OnNewTrack(const Song &previous);
    virtual bool SplitRecording();
    // A raw copy whose stream turned to another codec went on in a new file
    // named after it; `finished` is the file that holds the first codec.
    // Called on the download thread.
    virtual void OnCodecSplit(const QString &finished) { Q_UNUSED(finished) }
    // The codec of the stream's bytes as its frames show them (a stream type
    // code, 0 when not known).
    int GetRawCodec() const { return m_rawCodec.load(); }

    // Encoders and their command lines (cbassencoders.cpp).
    virtual QString GetEncoderExe(int format);
    virtual DWORD GetEncoderFlags(int format);
    virtual ENCODEPROC *GetEncoderProc(int format);
    virtual bool StartFlacEncoder(const QString &path);
    virtual bool StartWmaEncoder(const QString &path);
    virtual bool StartLameEncoder(const QString &path);
    virtual bool StartAacPlusEncoder(const QString &path);
    virtual bool StartFaacEncoder(const QString &path);
    virtual bool StartOggEncoder(const QString &path);
    virtual bool StartEncoder(const QString &commandLine, const QString &path, DWORD flags, int format);
    virtual bool FindEncoder(const QString &program);
    virtual QString GetFileExtension(bool withDot);
    virtual void OnEncoderOptions(QString &options, int format) { Q_UNUSED(options) Q_UNUSED(format) }
    virtual void OnWmaEncoderParams(CEncoderParams &params) { Q_UNUSED(params) }
    virtual DWORD GetEncoderHandle() { return m_hStream; }

    virtual void SetStationURL(const QString &url);
    virtual QString GetConnectURL() const { return m_connectURL; }
    virtual void UpdateMessengerNowPlaying(bool clear);
    virtual QByteArray GetCodecForCountry();
    virtual QString GetRecordingErrorText(int code);
    virtual void FadeOut(int ms);
    virtual void OnConnected();

    virtual bool ProcessMetaData(const CMetaData &metaData);
    virtual void OnFreeStream() {}
    virtual void OnStopped() {}
    virtual void OnPlayStarted() {}
    virtual void OnConnectCanceled();
    virtual void AfterConnected();
    virtual void WriteDirectData(const char *bytes, int length);
    virtual void OnMetaData(HSYNC sync, DWORD channel, DWORD data);
    virtual void OnStall(HSYNC sync, DWORD channel, DWORD data);
    virtual void OnEnd(HSYNC sync, DWORD channel, DWORD data);
    virtual void DSPProc(HDSP dsp, DWORD channel, void *buffer, DWORD length);
    virtual DWORD ReservedProc(HSTREAM stream, void *buffer, DWORD length);
    virtual void OnReserved1(int, int) {}
    virtual void OnReserved2(int, int) {}
    virtual void OnRecordingStopping() {}
    virtual void OnRecordingStopped() {}
    virtual void AddLog(const QString &text);
    virtual void UpdateErrorText();
    virtual void WaitForBuffer();
    // Whether ConnectURL may open a URL without a network scheme as a local
    // file: only a regular file (never a device, pipe or folder), and never
    // for the entries of a playlist the network sent.
    virtual bool IsLocalUrlAllowed(const QString &url);

    // ---- stream creators: post the connecting event, create, keep the handle ----
    HSTREAM CreateFileStream(const QString &file, quint64 offset, quint64 length, DWORD flags);
    HSTREAM CreateURLStream(const QString &url, DWORD offset, DWORD flags);
    HSTREAM CreateURLStreamEx(const QString &url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user);
    HSTREAM CreateWmaStream(const QString &name, quint64 offset, quint64 length, DWORD flags);
    HSTREAM CreateAacFileStream(const QString &file, quint64 offset, quint64 length, DWORD flags);
    HSTREAM CreateAacURLStream(const QString &url, DWORD offset, DWORD flags);
    HSTREAM CreateMp4FileStream(const QString &file, quint64 offset, quint64 length, DWORD flags);
    HSTREAM CreateMp4URLStream(const QString &url, DWORD offset, DWORD flags);
    HSTREAM CreateFlacFileStream(const QString &file, quint64 offset, quint64 length, DWORD flags);
    HSTREAM CreateFlacURLStream(const QString &url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user);

    // ---- library callbacks (the user data is the engine) ----
    static void DownloadProc(const void *buffer, DWORD length, void *user);
    static void MetaSyncProc(HSYNC sync, DWORD channel, DWORD data, void *user);
    static void StallSyncProc(HSYNC sync, DWORD channel, DWORD data, void *user);
    static void EndSyncProc(HSYNC sync, DWORD channel, DWORD data, void *user);
    static void DspProcThunk(HDSP dsp, DWORD channel, void *buffer, DWORD length, void *user);
    static DWORD StreamProcThunk(HSTREAM stream, void *buffer, DWORD length, void *user);
    static BOOL RecordProcThunk(HRECORD channel, const void *buffer, DWORD length, void *user);
    static void EncodeProcThunk(HENCODE encoder, DWORD channel, const void *buffer, DWORD length, void *user);

    static int GetFileDuration(const QString &path);
    // The same in seconds and their fractions; 0 when no creator accepts the
    // file or its length is not known.
    static double GetFileLength(const QString &path);

    // ---- non-virtual members ----
    Station &GetStation() { return m_station; }
    const Station &GetStation() const { return m_station; }
    // The now-playing song is kept twice. The engine's own song is written
    // by the metadata handler on a library sync thread (or the connect
    // thread) under m_metaMutex; the window's copy belongs to the GUI thread
    // alone and takes the engine's song when the metadata event reaches
    // that thread (TakeEngineSong), so no reference to the engine's song
    // ever crosses threads.
    //
    // The window's copy: GUI thread only.
    Song &GetCurrentSong() { return m_currentSong; }
    bool IsCurrentSongEmpty() const { return m_currentSong.isEmpty(); }
    // Any thread: a copy of the engine's song, read under the metadata lock
    // (also from inside the metadata handler, which holds it already).
    Song GetEngineSong();
    // Any thread: the engine's song becomes this one; on the object's own
    // thread the window's copy too.
    void SetCurrentSong(const Song &song);
    void ClearCurrentSong();
    // GUI thread: the window's copy becomes the engine's latest song.
    void TakeEngineSong();
    // GUI thread: the album and lyrics the window found for the song it
    // shows go to the engine's song while that still names the same track,
    // so the recording of the track gets them in its tags.
    void ShareSongDetails();
    // The song that ended at the last track change: the metadata handler's
    // (under the metadata lock).
    Song &GetPreviousSong() { return m_previousSong; }
    void SetPreviousSong(const Song &song) { m_previousSong.copy(song); }
    void ClearPreviousSong() { m_previousSong.clear(); }
    bool IsPreviousSongEmpty() const { return m_previousSong.isEmpty(); }
    StreamHeaders &GetStreamHeaders() { return m_headers; }
    CMetaData &GetMetaData() { return m_metaData; }
    const ChannelInfo &GetChannelInfo();
    bool IsLocalFile() const { return m_localFile; }
    int GetLastErrorCode() const { return m_lastError; }
    int GetStreamKind() const { return m_streamKind.load(); }
    int GetStreamType();
    int GetBufferPercent();
    quint64 GetFilePosition(DWORD mode);
    quint64 GetPlaySeconds() const { return m_playSeconds; }
    void TickSecond();
    void RecordingTick();
    void RecorderTick();
    // Closes the recorder's output (encoders and file); the pre-record buffer stays.
    void CloseRecorderOutput() { m_record.Close(); }
    CRecord &GetRecord() { return m_record; }
    int GetLocalDuration();
    int GetLocalBitrate();
    void SetConnectAttempts(int attempts) { m_connectAttempts = attempts; }
    int GetConnectAttempts() const { return m_connectAttempts < 1 ? 1 : m_connectAttempts; }
    void SetFadeInTime(int ms) { m_fadeInMs = ms; }
    void SetUnmuteFadeTime(int ms) { m_unmuteFadeMs = ms; }
    void SetFloatSamples(bool on) { m_floatSamples = on; }
    void SetStopAtTrackEnd(bool on) { m_stopAtTrackEnd = on; }
    bool IsStopAtTrackEnd() const { return m_stopAtTrackEnd; }
    DWORD GetInputRecordHandle() const { return m_hInputRecord; }
    void ClearInputRecordHandle() { m_hInputRecord = 0; }
    bool FreeStream();
    void CloseStream();
    bool SetFXParameters(const void *params);
    // The engine's compressor with the given parameters; false when the
    // audio layer has no compressor (the stream plays on without it).
    bool ApplyCompressor(const BASS_DX8_COMPRESSOR &params);
    // Corrects the station stream's bitrate from the bytes held for the
    // network buffer; the new value, or 0.
    int CheckBitrate();
    // Waits in 100 ms steps, processing the calling thread's events when asked.
    void WaitMs(int ms, bool processEvents);

    // Recording settings and the encoder option sets, per recording format.
    int GetRecordMode() const { return m_recordMode; }
    void SetRecordMode(int mode) { m_recordMode = mode; }
    void AddCopyableType(int streamType) { m_copyTypes.insert(streamType, true); }
    void RemoveCopyableType(int streamType) { m_copyTypes.remove(streamType); }
    void ClearCopyableTypes() { m_copyTypes.clear(); }
    QString GetEncoderCommandLine() const { return m_encoderCommandLine; }
    void SetEncoderOptions(int format, const QString &options);
    void SetEncoderParams(int format, const CEncoderParams &params);
    CEncoderParams GetEncoderParams(int format) const;
    QString GetEncoderOptions(int format) const;
    // The input-recording device (process-wide).
    static bool RecordInit(int device);
    static bool RecordFree();
    static bool RecordSetDevice(DWORD device) { return BASS_RecordSetDevice(device); }
    static DWORD RecordGetDevice() { return BASS_RecordGetDevice(); }
    static bool RecordGetInfo(BASS_RECORDINFO *info) { return BASS_RecordGetInfo(info); }
    static const char *RecordGetInputName(int input) { return BASS_RecordGetInputName(input); }
    static bool RecordSetInput(int input, DWORD flags, float volume) { return BASS_RecordSetInput(input, flags, volume); }
    static DWORD RecordGetInput(int input, float *volume) { return BASS_RecordGetInput(input, volume); }
    bool RecordStart(DWORD frequency, DWORD channels, DWORD flags, RECORDPROC *proc, void *user);

    // Now-playing text for an instant messenger window.
    void SetMessengerNowPlaying(bool on);
    void SetMessengerFormat(const QString &format);
    void SetMessengerText(const QString &text);
    void ClearMessengerNowPlaying();
    // The message sent to the messenger window (no window on this desktop:
    // the text is kept for whoever wants to show it).
    const QString &LastMessengerMessage() const { return m_lastMessengerMessage; }


protected:
    // The engine's song itself, for ProcessMetaData: only while the metadata
    // handler holds m_metaMutex.
    Song &EngineSongLocked() { return m_engineSong; }

    CMetaData m_metaData;
    ChannelInfo m_channelInfo;
    StreamHeaders m_headers;
    CRecord m_record;
    Song m_currentSong;  // the window's copy (GUI thread)
    Song m_engineSong;   // the metadata handler's (under m_metaMutex)
    Song m_previousSong;
    // The engine's locks, in the only order in which one thread may hold
    // several of them:
    //   m_downloadMutex -> m_recordMutex -> m_metaMutex
    // m_downloadMutex keeps the download callback's writes apart from a
    // split; m_recordMutex (below) covers the starts, stops and splits of a
    // recording and the hooks they call; m_metaMutex guards the engine's song
    // and is the last one taken: what runs under it (the tag and title
    // parsing of the metadata handler, a copy of the song) takes no other
    // engine lock and never waits for another thread. So the metadata handler
    // gives it back before it splits or stops a recording at a new title,
    // and a stop on the GUI thread, which reads the song under the recording
    // lock, cannot wait for a handler that waits for it.
    QMutex m_downloadMutex;
    QMutex m_metaMutex;
    // The thread that holds m_metaMutex inside the metadata handler (null
    // when none), so that what the handler calls may read the engine's song.
    std::atomic<Qt::HANDLE> m_metaOwner{nullptr};
    std::atomic<bool> m_connectCanceled{false};
    bool m_fadedDown = false;
    bool m_marker = false;
    // Written by the connection (on the connect thread), read by the window.
    std::atomic<bool> m_localFile{false};
    bool m_messengerEnabled = false;
    int m_splitMode = 0;
    bool m_stopAtTrackEnd = false;
    bool m_floatSamples = true;
    int m_fadeInMs = 0;
    int m_fadeOutMs = 1000;
    int m_unmuteFadeMs = 0;
    int m_muteFadeMs = 0;
    int m_recordBitrate = 0;
    int m_connectAttempts = 0;
    int m_recordMode = 1;
    DWORD m_hInputRecord = 0;
    std::atomic<DWORD> m_hStream{0};
    DWORD m_hDSP = 0;
    DWORD m_hFX = 0;
    std::atomic<int> m_writeFailures{0};
    float m_savedVolume = 0;
    // Set by the creators on the connect thread, cleared by a reset on the
    // GUI thread while a cancelled connect may still be ending.
    std::atomic<int> m_streamKind{StreamKindNone};
    int m_lastError = 0;
    QString m_messengerFormat;
    QString m_messengerText;
    QString m_connectURL;
    QString m_bassErrorText;
    QString m_recordingPath;
    QString m_recordingFileName;
    QString m_recordFolder;
    QString m_encoderCommandLine;
    Station m_station;
    int m_recordFormat = 0;
    std::atomic<quint64> m_downloadedBytes{0};
    quint64 m_playSeconds = 0;
    // The one-second count is kept on the GUI thread and read by the bitrate
    // check on the download thread.
    std::atomic<quint64> m_tickCount{0};
    std::atomic<quint64> m_lastBitrateTick{0};
    // The count (plus one, 0 for none) at the last bitrate check.
    std::atomic<quint64> m_bitrateCheckTick{0};
    QMap<int, bool> m_copyTypes;
    QString m_lastMessengerMessage;
    QMap<int, CEncoderParams> m_encoderOptions;
    // Starts, stops and splits of a recording, from whichever thread (the
    // lock order is written at m_downloadMutex).
    QRecursiveMutex m_recordMutex;
    // When title splits may come (under m_recordMutex); m_splitting is set
    // while a split opens the next file.
    SplitPacer m_splitPacer;
    bool m_splitting = false;
    // The frames of the stream's bytes (under m_downloadMutex): a raw copy
    // is named after what it holds, and starts a new file when the codec
    // changes. A reset asks the download thread to start over.
    FrameTracker m_rawFrames;
    std::atomic<int> m_rawCodec{0};
    std::atomic<bool> m_rawFramesReset{false};
    // The codec the running raw copy's file is named after (0: none).
    std::atomic<int> m_rawFileCodec{0};

private:
    // A header block as last parsed (see ProcessHeaderTags).
    struct ParsedHeaderBlock
    {
        bool valid = false;
        bool result = false;
        QList<QByteArray> lines;
    };
    enum { HttpHeaderBlock, WmaHeaderBlock, OggHeaderBlock, HeaderBlockKinds };
    template <typename Parse>
    bool parseHeaderBlockOnce(int kind, const char *block, Parse parse);

    void resetState();
    ParsedHeaderBlock m_parsedHeaders[HeaderBlockKinds];
    HSTREAM finishCreate(HSTREAM handle, int kind);
    void postConnecting(int kind, const QString &format, const QString &name, bool log);
    DWORD fileFlags() const;
    DWORD urlFlags() const;
    bool detachForFade(int ms);
    void releaseFadingStreams();
    // Recording internals (cbassrecording.cpp, cbassencoders.cpp).
    void FeedWmaEncoder(const void *samples, DWORD length);
    void SwapWmaEncoder(HWMENCODE handle);
    void CloseRecorder();
    // The download callback's write of stream bytes to the recorder.
    void WriteRawBytes(const char *bytes, int length);
    void SplitAtCodecChange();
    void ReleaseHeldOutput(bool write);
    QString EncoderProgramPath(int format);
    bool StartProgramEncoder(int format, const QString &options, const QString &path);

    QMutex m_waitMutex;
    QMutex m_fadeMutex;
    QWaitCondition m_waitCondition;
    bool m_networkList = false;
    QList<DWORD> m_fadingStreams;
    // The WMA encoder is fed from the mixing thread: swapped under this lock.
    QMutex m_wmaMutex;
    // Output of an encoder whose file is not open yet (a start or a split).
    QMutex m_heldOutputMutex;
    HENCODE m_heldEncoder = 0;
    QByteArray m_heldOutput;
};

} // namespace BASS
