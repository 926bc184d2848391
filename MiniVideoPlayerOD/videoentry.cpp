/*
 * Reads a video's fields from JSON and maintains the history list built of such videos. The list
 * is ordered oldest first, and its text form is written from the newest end, so a limit drops the
 * oldest entries. Searching and removing go by id and take the first match, which suffices while
 * callers remove an id before appending it again.
 */
#include "videoentry.h"

#include "jsonvariant.h"

#include <QVariantList>
#include <QVariantMap>

void VideoEntry::fromJson(const QString &text)
{
    const QVariantMap object = QT_EXT::parseJson(text).toMap();
    // Clearing first keeps values of an earlier text from surviving in a reused entry when the new
    // one lacks a member.
    m_id.clear();
    m_url.clear();
    m_title.clear();
    m_thumbnail.clear();
    m_duration.clear();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString value = it.value().toString();
        if (it.key() == QLatin1String("id"))
            m_id = value;
        else if (it.key() == QLatin1String("title"))
            m_title = value;
        else if (it.key() == QLatin1String("url"))
            m_url = value;
        else if (it.key() == QLatin1String("thumbnail"))
            m_thumbnail = value;
        else if (it.key() == QLatin1String("duration"))
            m_duration = value;
    }
}

namespace {

// Every member a string, also an empty one.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

void videoHistoryToJson(const VideoHistory &history, QString &out, int maximum)
{
    if (history.isEmpty())
        return;
    QVariantList entries;
    for (int i = history.size() - 1; i >= 0; --i) {
        // With 30 videos and a maximum of 20, indexes 29 down to 10 are written. A maximum of 0 or
        // less sets no limit.
        if (maximum > 0 && entries.size() >= maximum)
            break;
        const VideoEntry &entry = *history.at(i);
        QVariantMap object;
        object.insert(QStringLiteral("id"), text(entry.id()));
        object.insert(QStringLiteral("url"), text(entry.url()));
        object.insert(QStringLiteral("thumbnail"), text(entry.thumbnail()));
        object.insert(QStringLiteral("title"), text(entry.title()));
        object.insert(QStringLiteral("duration"), text(entry.duration()));
        entries.append(object);
    }
    QVariantMap root;
    root.insert(QStringLiteral("entry"), entries);
    out = QT_EXT::toJson(root);
}

// Returns the history's own shared entry, not a copy, or a null pointer for an unknown id, which
// the caller must test before use.
VideoEntryPtr findVideo(const VideoHistory &history, const QString &id)
{
    for (const VideoEntryPtr &entry : history) {
        if (entry->id() == id)
            return entry;
    }
    return VideoEntryPtr();
}

bool removeVideo(VideoHistory &history, const QString &id)
{
    for (int i = 0; i < history.size(); ++i) {
        if (history.at(i)->id() == id) {
            history.removeAt(i);
            // Leaving at once matters, since removeAt() has shifted the later entries down by one.
            return true;
        }
    }
    return false;
}
