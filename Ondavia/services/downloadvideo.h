#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// One online video: its id, texts, addresses, local file and download state.
// Copyable, so it can travel by value.
class DownloadVideo : public QObject
{
    Q_OBJECT

public:
    explicit DownloadVideo(QObject *parent = nullptr);
    DownloadVideo(const DownloadVideo &other);
    DownloadVideo &operator=(const DownloadVideo &other);
    ~DownloadVideo() override;

    void clearId() { videoId.clear(); }
    bool isEmpty() const { return videoId.isEmpty(); }

    QString videoId;
    QDateTime published;
    QString title;
    QString url;
    QString file;
    QString thumbnailUrl;
    QString description;
    QString duration;
    QString author;
    qint32 viewCount = 0;
    qint32 status = 0;
    bool embedAllowed = false;

private:
    void copyFields(const DownloadVideo &other);
};
