#pragma once

#include "qhttpext.h"

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

// One downloadable format of a video. Formats read from a watch page carry
// the page's whole text (the download address service reads it) and no
// address of their own.
struct VideoFormat
{
    int itag = 0;
    QString page;
    QString name;
    QString extension;
    QString url;
    QSharedPointer<VideoFormat> catalogueEntry;
    QString label; // catalogue entries only
};

using VideoFormatPtr = QSharedPointer<VideoFormat>;
using VideoFormats = QMap<int, VideoFormatPtr>; // by ascending itag

// Fetches the video site's watch page of a video and reads the formats its
// stream map offers.
class VideoHtmlInfo : public QObject
{
    Q_OBJECT
public:
    explicit VideoHtmlInfo(QObject *parent = nullptr);
    ~VideoHtmlInfo() override;

    virtual QString formatExtension(int itag) const;
    virtual QString formatName(int itag) const;

    void requestVideoPage(const QString &videoId);
    const VideoFormats &formats() const { return m_found; }
    VideoFormatPtr format(int itag) const { return m_found.value(itag); }
    const VideoFormats &catalogue() const { return m_catalogue; }
    int requestId() const { return m_requestId; }

    // Reads the formats of a page text (what a finished request does).
    void readPage(const QString &page);
    // The stream map's text of a page ("" when it has none).
    static QString streamMapText(const QString &page);
    // "\u" and four decimal digits become the character of that hexadecimal
    // code; other escapes stay. One pass.
    static QString decodeEscapes(const QString &text);

signals:
    void signal_Ready();

public slots:
    void slot_readProgress(qint64 received, qint64 total);
    void slot_Finished(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_Started(const QT_EXT::QHttpExt::httpInfo *info);

private:
    QT_EXT::QHttpExt *m_http;
    int m_requestId = 0;
    QString m_videoId;
    VideoFormats m_catalogue;
    VideoFormats m_found;
};
