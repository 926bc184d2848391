#pragma once

#include "settings/downloadvideo.h"
#include "qhttpext.h"

#include <QObject>
#include <QTimer>

#include <memory>

// Fetches one online video into the video recordings folder, in two steps:
// start asks the video site's oEmbed page about an id and fills the record
// (title, thumbnail, file, download address); startDownload fetches the
// address. The bytes go to "<file>.part" first and take the file's name
// only when the download ends well, so a failed or stopped download never
// replaces a finished file. Progress is reported once a second after the
// first byte.
class HttpVideo : public QObject
{
    Q_OBJECT

public:
    struct Progress
    {
        qint64 previousBytes = 0;
        qint64 receivedBytes = 0;
        qint64 totalBytes = 0;
        qint32 percent = 0;
        qint32 seconds = 0;
        qint32 bytesPerSecond = 0;
        void *userData = nullptr;
    };

    explicit HttpVideo(QObject *parent = nullptr);
    ~HttpVideo() override;

    // Video ids hold only letters, digits, "_" and "-".
    static bool isValidVideoId(const QString &videoId);
    // The id in a watch address (after the marker, up to the next "&");
    // empty without the marker.
    static QString videoIdFromUrl(const QString &url, const QString &marker = QStringLiteral("v="));
    // The part file beside a video file.
    static QString partFile(const QString &file);

    // False for an id that is not valid, without "VideoSiteUrl", or when the
    // information did not arrive; the record is unchanged then.
    bool start(const QString &videoId);
    const DownloadVideo &video() const { return m_video; }
    // The request id, 0 when the download did not start. Resume position 0
    // starts the part file anew; otherwise the download goes on from that
    // byte of the part file.
    int startDownload(const DownloadVideo &record, void *userData, qint64 resumeAt);
    void cancel(bool pause);
    bool isDownloading() const { return m_downloading; }
    bool isPaused() const { return m_paused; }
    void setUserData(void *data) { m_userData = data; }
    void *userData() const { return m_userData; }
    void setPending(const DownloadVideo &record);
    DownloadVideo *pending() const { return m_pending.get(); }
    bool hasPending() const { return m_pending && !m_pending->videoId.isEmpty(); }
    void dropPending() { m_pending.reset(); }
    QT_EXT::QHttpExt &http() { return m_http; }

signals:
    void signal_DownloadStarted(HttpVideo *video);
    void signal_DownloadFinished(HttpVideo *video, bool error, bool aborted);
    void signal_DownloadProgress(HttpVideo::Progress progress);

private slots:
    void slot_requestStarted(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_requestFinished(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_readProgress(qint64 received, qint64 total);
    void slot_speedTimer();

private:
    void *m_userData = nullptr;
    QT_EXT::QHttpExt m_http;
    Progress m_progress;
    bool m_downloading = false;
    bool m_paused = false;
    bool m_cancelling = false;
    std::unique_ptr<DownloadVideo> m_pending;
    DownloadVideo m_video;
    QTimer m_speedTimer;
};

Q_DECLARE_METATYPE(HttpVideo::Progress)
