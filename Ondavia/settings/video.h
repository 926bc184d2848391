#pragma once

#include "downloadvideo.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>

class QPixmap;
class QXmlStreamReader;

// Holds one video record for the lists that keep videos by pointer, and
// reads and writes videos: the video site's Atom feed, the video list file
// (one video a line: id|page|thumbnail|title|duration) and the video JSON
// ({"entry": [{"id", "url", "thumbnail", "title", "duration"}, ...]}).
class Video : public QObject
{
    Q_OBJECT

public:
    using SharedList = QList<QSharedPointer<Video>>;

    explicit Video(QObject *parent = nullptr);
    explicit Video(const DownloadVideo &record);
    Video(const Video &other);
    // Takes the other's record, not its check flag.
    Video &operator=(const Video &other);
    ~Video() override;

    void setVideo(const DownloadVideo &record) { m_record = record; }
    DownloadVideo &record() { return m_record; }
    const DownloadVideo &record() const { return m_record; }

    bool isEmpty() const { return m_record.isEmpty(); }
    QString videoId() const { return m_record.videoId; }
    QDateTime published() const { return m_record.published; }
    QString title() const { return m_record.title; }
    QString url() const { return m_record.url; }
    QString file() const { return m_record.file; }
    QString thumbnailUrl() const { return m_record.thumbnailUrl; }
    QString description() const { return m_record.description; }
    QString duration() const { return m_record.duration; }
    QString author() const { return m_record.author; }
    qint32 viewCount() const { return m_record.viewCount; }
    int status() const { return m_record.status; }
    bool isEmbedAllowed() const { return m_record.embedAllowed; }

    void setTitle(const QString &title) { m_record.title = title; }
    void setStatus(int status) { m_record.status = status; }
    void clearId() { m_record.clearId(); }

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }

    // The thumbnail picture, kept as JPG bytes in the record.
    bool hasNoThumbnail() const;
    // Fills the picture from the stored bytes; leaves it as it is without any.
    void loadThumbnail(QPixmap &picture) const;
    void storeThumbnail(const QPixmap &picture);

    // One new video per feed entry, appended.
    static void readFeed(const QByteArray &feed, SharedList &videos);
    // Fills the record from an entry; the reader stands just after the
    // entry's start element and ends on its end element.
    static void readEntry(QXmlStreamReader &reader, DownloadVideo &record);

    // The video list file. A "%", "|" or line break inside a field is written
    // as %25, %7C, %0D or %0A, and only these are decoded on reading, so a
    // field reads back as it was written and older files read unchanged.
    // loadList appends videos the caller owns.
    static bool saveList(const QList<Video *> &videos, const QString &path);
    static bool loadList(QList<Video *> &videos, const QString &path);

    // Fills the record from one JSON video object; the whole text goes to
    // the record's file field.
    void fromJson(const QString &text);
    // The video JSON of the list (reversed: from the last; limit > 0: that
    // many at most); an empty list leaves the text as it is.
    static void toJson(const QList<Video *> &videos, QString &out, int limit = 0, bool reverse = false);
    static void historyToJson(const SharedList &videos, QString &out);

    // The namespaces the feed entry reader compares.
    static QString mediaNamespace();
    static QString gdataNamespace();

private:
    DownloadVideo m_record;
    bool m_checked = false;
};
