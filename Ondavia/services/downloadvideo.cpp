/*
 * Adds value copying to a QObject, which cannot be copied by itself. The copy constructor and the
 * assignment share copyFields, so a field missing there is lost in both.
 */
#include "downloadvideo.h"

DownloadVideo::DownloadVideo(QObject *parent)
    : QObject(parent)
{
}

// The copy has no parent, so its creator has to manage its lifetime.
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
}
