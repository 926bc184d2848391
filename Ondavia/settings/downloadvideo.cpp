/*
 * Copies the record of an online video and words its date and duration for display. The copy
 * constructor and the assignment both go through copyFields, so a field added to the class must be
 * added there too, or copies lose it.
 */
#include "downloadvideo.h"

DownloadVideo::DownloadVideo(QObject *parent)
    : QObject(parent)
{
}

// The copy has no parent, so its owner must delete it.
DownloadVideo::DownloadVideo(const DownloadVideo &other)
    : QObject(nullptr)
{
    copyFields(other);
}

DownloadVideo &DownloadVideo::operator=(const DownloadVideo &other)
{
    if (this != &other)
        copyFields(other);
    return *this;
}

DownloadVideo::~DownloadVideo() = default;

void DownloadVideo::copyFields(const DownloadVideo &other)
{
    videoId = other.videoId;
    published = other.published;
    title = other.title;
    url = other.url;
    file = other.file;
    thumbnailUrl = other.thumbnailUrl;
    description = other.description;
    duration = other.duration;
    author = other.author;
    viewCount = other.viewCount;
    status = other.status;
    embedAllowed = other.embedAllowed;
    if (other.thumbnailData)
        thumbnailData.reset(new QByteArray(*other.thumbnailData));
}

QString DownloadVideo::publishedText() const
{
    return published.toString(Qt::TextDate);
}

// Reads the duration as a whole number of seconds. "3725" is 1 hour, 2 minutes and 5 seconds and
// gives "01:02:05"; text that isn't such a number counts as 0 and gives " 0:00".
QString DownloadVideo::durationText() const
{
    if (duration.isEmpty())
        return QString();
    bool ok = false;
    qulonglong seconds = duration.toULongLong(&ok);
    if (!ok)
        seconds = 0;
    if (seconds >= 3600) {
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
            .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char(' '))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
