#pragma once

#include "bassqt.h"
#include "qhttpext.h"

#include <QString>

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
    const QString &downloadedText() const { return m_downloadedText; }
    const QString &downloadErrorText() const { return m_errorText; }

    int GetPlayState() const { return m_playState; }
    void SetPlayState(int state) { m_playState = state; }

    QString GetStationID() const;
    static QString ParseStationID(const QString &url);

    // Left and right level, 0 to 100, also kept in the level history.
    void GetLevels(int &left, int &right);
    void ResetLevelHistory() { m_levelIndex = 0; }
    int levelHistoryLeft(int index) const;
    int levelHistoryRight(int index) const;

    // Bitrate of an open local file in kbit/s from its size and length (0
    // without a stream or without a length).
    int GetLocalFileBitrate();

    QT_EXT::QHttpExt &stationClient() { return m_stationClient; }
    QT_EXT::QHttpExt &eventClient() { return m_eventClient; }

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
    float m_preampGain = 0.0f;
    bool m_preampOn = false;
    HFX m_hDynamicAmp = 0;
    HFX m_hEQ[EQ_MAX_BANDS] = {};

private:
    // Runs slot after the download delay with m_downloadURL := url.
    void scheduleDownload(const QString &url, void (Stream::*slot)());
};

} // namespace BASS
