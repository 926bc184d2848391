#pragma once

#include "qhttpext.h"
#include "videohtmlinfo.h"

#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

class QProgressBar;

namespace Ui {
class VideoDownloadPanel;
}

// What the download panel fetches.
struct DownloadRequest
{
    QString videoId;
    QString folder;
    QString fileBaseName;
    QString thumbnail;
    VideoFormat format;
};

// Downloads a video's file in a chosen format and lists what it downloaded.
// A format without its own address is first sent (the watch page's text) to
// the player site's download address service.
class VideoDownloadPanel : public QWidget
{
    Q_OBJECT
public:
    enum RequestKind { FileDownload = 1, AddressQuery = 2 };
    static constexpr int AddressDelayMs = 500;

    explicit VideoDownloadPanel(QWidget *parent = nullptr);
    ~VideoDownloadPanel() override;

    bool download(const DownloadRequest &request, QProgressBar *outsideBar, bool ask);
    void stopDownload();
    bool isDownloading() const { return !m_running.isEmpty(); }

    // The path a request saves to before the question and the name dialog:
    // its folder (else the movies folder), its name (else the date and the
    // id) made safe, its extension; a taken name gets " (1)", " (2)", ...
    // before the extension until one is free. exists is set when the first
    // choice was taken.
    static QString targetPath(const DownloadRequest &request, bool *exists = nullptr);
    // The files listed: their full paths.
    QStringList files() const;
    QString statusText() const;

signals:
    void signal_downloadStopped(QString videoId);
    void signal_downloadStarted();
    void signal_downloadFinished(bool error);
    void signal_downloadProgress(QString text);

public slots:
    void slot_readProgress(qint64 received, qint64 total);
    void slot_Finished(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_Started(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_getFile();
    void slot_downloadButton();
    void slot_fileDoubleClicked(QModelIndex index);

private:
    bool start(bool ask);
    bool fileDownload(const QString &url, const QString &path);
    void readAddressAnswer(const QString &answer);
    // No file download comes of the request (the address query failed or
    // found no address, the client refused the file): back to idle, the
    // reason on the status lines.
    void giveUp(const QString &why);

    Ui::VideoDownloadPanel *ui;
    QT_EXT::QHttpExt *m_http;
    QMap<int, int> m_running;
    QString m_progressText;
    QString m_address;
    QString m_target;
    DownloadRequest m_request;
    QPointer<QProgressBar> m_outsideBar;
    struct FileEntry
    {
        QString path;
        DownloadRequest request;
    };
    QList<FileEntry> m_files;
};
