#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>

// One video: what the player page reports of it and what the history keeps.
class VideoEntry
{
public:
    // The video object's members "id", "title", "url", "thumbnail",
    // "duration"; other members are left alone, a text that is not a JSON
    // object gives an entry of empty fields.
    void fromJson(const QString &text);

    QString id() const { return m_id; }
    QString url() const { return m_url; }
    QString title() const { return m_title; }
    QString thumbnail() const { return m_thumbnail; }
    QString duration() const { return m_duration; }

private:
    QString m_id;
    QString m_url;
    QString m_title;
    QString m_thumbnail;
    QString m_duration;
};

using VideoEntryPtr = QSharedPointer<VideoEntry>;
using VideoHistory = QList<VideoEntryPtr>; // oldest first

// The history text {"entry":[...]}, newest first, at most maximum entries
// when maximum > 0; an empty history leaves out as it was.
void videoHistoryToJson(const VideoHistory &history, QString &out, int maximum);
VideoEntryPtr findVideo(const VideoHistory &history, const QString &id);
bool removeVideo(VideoHistory &history, const QString &id);
