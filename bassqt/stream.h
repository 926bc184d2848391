#pragma once

#include "bassqt.h"
#include "qhttpext.h"
#include "streameffects.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>

namespace BASS {

// The engine stream the program plays through: the Qt layer plus the
// downloads that come before a connection (a playlist file or a station
// address, fetched on the GUI thread and handed out as sig_StreamReady /
// sig_StreamError), the play-state code the main window keeps on it, the
// level history and, further down, the sound effects.
class Stream : public BassQt
{
    Q_OBJECT

public:
    // Play-state codes (set and shown by the main window).
    enum PlayState {
        PlayStateStopped = 0,
        PlayStatePlaying = 1,
        PlayStateStalled = 2,
        PlayStateConnecting = 3,
        PlayStateConnected = 4,
        PlayStateChecking = 5,
        PlayStateDownloading = 6,
        PlayStateStopping = 7,
        PlayStateCancelled = 8,
    };

    static constexpr int LevelHistorySize = 10;
    static constexpr int EQ_MAX_BANDS = 10;
    // Delay between a download request and its start, and between a reply
    // and its signal.
    static constexpr int DownloadDelayMs = 100;

    Stream();
    ~Stream() override;

    void Reset() override;

    // ---- added virtual operations, in slot order ----
    virtual int sendStopEvent(const QString &url);
    virtual void DownloadStationURL(const QString &url);
    virtual void DownloadPlaylistFile(const QString &url);
    virtual void AbortDownloads();
    virtual bool IsDownloading() const;
    virtual bool IsBusy() const { return IsDownloading(); }
    virtual int GetURLs(const QString &url);
    virtual int RequestURL(QT_EXT::QHttpExt &client, const QString &url);

    int playlistRequestId() const { return m_playlistRequestId; }
    int stationRequestId() const { return m_stationRequestId; }
    const QString &downloadErrorText() const { return m_errorText; }
    // Where the last downloaded text came from (after any redirects): the
    // address a playlist's relative entries are read against.
    const QString &downloadedUrl() const { return m_downloadedUrl; }

    int GetPlayState() const { return m_playState; }
    void SetPlayState(int state) { m_playState = state; }

    QString GetStationID() const;
    static QString ParseStationID(const QString &url);

    // Left and right level, 0 to 100, also kept in the level history.
    void GetLevels(int &left, int &right);
    void ResetLevelHistory() { m_levelIndex = 0; }
    int levelHistoryLeft(int index) const;

    // Bitrate of an open local file in kbit/s from its size and length (0
    // without a stream or without a length).
    int GetLocalFileBitrate();

    QT_EXT::QHttpExt &stationClient() { return m_stationClient; }
    QT_EXT::QHttpExt &eventClient() { return m_eventClient; }

    // ---- sound effects (streameffects.cpp) ----
    static void GetEQBandNames(QStringList &names);
    static void GetEQPresets(QList<EQPreset> &presets);
    // The built-in presets, ended by an empty record.
    static const EQPreset *GetEQPresetTable();
    // The preset of that exact name, or null.
    static const EQPreset *FindEQPreset(const QString &name);
    virtual void CreateEQ();
    virtual void RemoveEQ();
    virtual void ApplyEqualizerBand(int band, float gain);
    virtual void ApplyEQValues(const QString &text);
    // The gain (dB) one band of the equaliser has on the open stream; false
    // when no equaliser is on the band.
    bool GetEQBandGain(int band, float *gain) const;
    void SetEqualizerValues(const QString &text) { ApplyEQValues(text); }
    virtual void ApplyEQPreset(const QString &name);
    virtual void ApplyPreampText(const QString &text);
    virtual void ApplyPreamp(float db);
    virtual void EnablePreamp(bool on);
    void DisablePreamp() { EnablePreamp(false); }
    bool IsPreampActive() const;
    float GetPreampGain() const { return m_preampGain.load(); }
    virtual BOOL SetDynamicAmp(const BASS_BFX_DAMP &params);
    virtual void RemoveDynamicAmp();
    virtual void EnableDynamicAmp(bool on);
    bool IsDynamicAmpOn() const { return m_hDynamicAmp != 0; }
    virtual void ApplyGainCompressor(int gain);
    virtual void RemoveCompressor();
    void RemoveGainCompressor() { RemoveCompressor(); }
    void DSPProc(HDSP dsp, DWORD channel, void *buffer, DWORD length) override;
    void OnFreeStream() override;

Q_SIGNALS:
    void sig_StreamReady(BASS::Stream *stream, int requestId, QString text);
    void sig_StreamError(BASS::Stream *stream, int requestId, QString text);

public Q_SLOTS:
    void slot_Ready(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_StreamReady();
    void slot_StreamError();
    void slot_downloadPlaylistFile();
    void slot_downloadStationURL();

protected:
    QString m_downloadedText;
    QString m_downloadedUrl;
    QT_EXT::QHttpExt m_stationClient;
    QT_EXT::QHttpExt m_eventClient;
    QString m_errorText;
    int m_playState = PlayStateStopped;
    int m_lastRequestId = 0;
    int m_stationRequestId = 0;
    int m_playlistRequestId = 0;
    QString m_downloadURL;
    int m_levelHistoryLeft[LevelHistorySize] = {};
    int m_levelHistoryRight[LevelHistorySize] = {};
    int m_levelIndex = 0;

    // ---- sound effects (equaliser, preamp, dynamic boost, compressor) ----
    // Written on the GUI thread, read by the DSP on the mixing thread.
    std::atomic<float> m_preampGain{0.0f};
    std::atomic<bool> m_preampOn{false};
    std::atomic<int> m_preampSampleBytes{4}; // sample size of the DSP blocks
    HFX m_hDynamicAmp = 0;
    HFX m_hEQ[EQ_MAX_BANDS] = {};
    DWORD m_effectsStream = 0; // the stream handle the effect handles belong to
    // The connect thread puts the effects on a new channel while the window
    // may already set them on its own: the handles above change under this.
    mutable std::recursive_mutex m_effectsMutex;

private:
    // Forgets effect handles of a stream freed without OnFreeStream; true
    // when the open stream is another one than at the last call.
    bool adoptEffectsStream();

    // Runs slot after the download delay with m_downloadURL := url.
    void scheduleDownload(const QString &url, void (Stream::*slot)());
};

} // namespace BASS
