#pragma once

#include <QString>

namespace BASS {

// Metadata parsed from one tag block of a stream: the title text (normally
// "Artist - Title"), stream and image URLs, album, the raw metadata text and
// a duration in seconds.
class CMetaData
{
public:
    CMetaData() = default;
    CMetaData(const CMetaData &other) = default;
    CMetaData &operator=(const CMetaData &other) = default;

    void Clear();

    bool isTitleEmpty() const { return m_title.isEmpty(); }

    const QString &title() const { return m_title; }
    void setTitle(const QString &text) { m_title = text; }
    const QString &streamUrl() const { return m_streamUrl; }
    void setStreamUrl(const QString &url) { m_streamUrl = url; }
    const QString &imageUrl() const { return m_imageUrl; }
    void setImageUrl(const QString &url) { m_imageUrl = url; }
    const QString &album() const { return m_album; }
    void setAlbum(const QString &album) { m_album = album; }
    const QString &rawText() const { return m_rawText; }
    void setRawText(const QString &text) { m_rawText = text; }
    int duration() const { return m_duration; }
    void setDuration(int seconds) { m_duration = seconds; }

private:
    QString m_title;
    QString m_streamUrl;
    QString m_imageUrl;
    QString m_album;
    QString m_rawText;
    int m_duration = 0;
};

} // namespace BASS
