#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

// One online video: its id, texts, addresses, local file and download state.
// Copyable, so it can travel by value.
class DownloadVideo : public QObject
{
    Q_OBJECT

public:
    explicit DownloadVideo(QObject *parent = nullptr);
    // A copy gets its own copy of the thumbnail bytes.
    DownloadVideo(const DownloadVideo &other);
    // Every field; the thumbnail bytes only when the source has some (a
    // source without them leaves the target's own).
    DownloadVideo &operator=(const DownloadVideo &other);
    ~DownloadVideo() override;

    void clearId() { videoId.clear(); }
    bool isEmpty() const { return videoId.isEmpty(); }

    // The publication date-time in Qt's text form ("Tue Mar 4 10:20:30 2014").
    QString publishedText() const;
    // The duration for display: "hh:mm:ss" from an hour on, else minutes
    // blank-padded to two places and zero-padded seconds (" 3:05"); empty for
    // an empty duration.
    QString durationText() const;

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
    // The thumbnail picture as JPG bytes; none until a picture is stored.
    std::unique_ptr<QByteArray> thumbnailData;

private:
    void copyFields(const DownloadVideo &other);
};
