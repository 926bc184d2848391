/*
 * Asks a video feed for search results or related videos and turns the reply into records by plain
 * text search. search and related store their text first, since requestUrl gets only a kind and
 * builds the address from the stored member. When a request finishes, parseFeed cuts the reply
 * into entries, readEntry fills a record from each, and one signal goes out per entry before the
 * closing one.
 */
#include "youtubeapi.h"

#include "jsonvariant.h"
#include "settings/appsettings.h"
#include "stringhelpers.h"

#include <QUrl>

namespace {

// The text after `marker` (past the next ">" when `pastTag`), up to
// `end`; a missing marker leaves the start where it was, a missing end
// reads to the end of the text. Letter case is ignored.
QString readAfter(const QString &text, const QString &marker, bool pastTag, const QString &end)
{
    int from = text.indexOf(marker, 0, Qt::CaseInsensitive);
    from = from < 0 ? 0 : from + marker.size();
    if (pastTag) {
        const int close = text.indexOf(QLatin1Char('>'), from);
        if (close >= 0)
            from = close + 1;
    }
    int to = text.indexOf(end, from, Qt::CaseInsensitive);
    if (to < 0)
        to = text.size();
    return text.mid(from, to - from);
}

// A single-quoted attribute of the first such element.
QString attributeOf(const QString &entry, const QString &element, const QString &attribute)
{
    int at = entry.indexOf(element, 0, Qt::CaseInsensitive);
    if (at < 0)
        at = 0;
    int name = entry.indexOf(attribute + QLatin1Char('='), at, Qt::CaseInsensitive);
    if (name < 0)
        return QString();
    int open = entry.indexOf(QLatin1Char('\''), name);
    if (open < 0)
        return QString();
    int close = entry.indexOf(QLatin1Char('\''), open + 1);
    if (close < 0)
        close = entry.size();
    // For seconds='213', open is the quote before the 2 and close the one after the 3, so the
    // length is 3 and the quotes stay out.
    return entry.mid(open + 1, close - open - 1);
}

// The opening tag must match whole, so an element that carries attributes is not found and gives
// an empty text. Entities are decoded last, so an encoded "<" in the text cannot be taken for the
// closing tag.
QString elementText(const QString &entry, const QString &name)
{
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    int from = entry.indexOf(open, 0, Qt::CaseInsensitive);
    if (from < 0)
        return QString();
    from += open.size();
    int to = entry.indexOf(QStringLiteral("</") + name + QLatin1Char('>'), from, Qt::CaseInsensitive);
    if (to < 0)
        to = entry.size();
    QString text = entry.mid(from, to - from);
    QT_EXT::htmlUnescape(text);
    return text;
}

QString feedHost()
{
    return QT_EXT::serviceBase(AppSettings::instance().GetVideoFeedUrl());
}

} // namespace

YouTubeAPI::YouTubeAPI() = default;
YouTubeAPI::~YouTubeAPI() = default;

int YouTubeAPI::search(const QString &text)
{
    m_searchText = text;
    const QString url = requestUrl(KindSearch);
    return url.isEmpty() ? 0 : asyncRequest(url, KindSearch);
}

int YouTubeAPI::related(const QString &videoId)
{
    m_relatedId = videoId;
    const QString url = requestUrl(KindRelated);
    return url.isEmpty() ? 0 : asyncRequest(url, KindRelated);
}

QString YouTubeAPI::requestUrl(int kind)
{
    const QString host = feedHost();
    if (host.isEmpty())
        return QString();
    // The texts go in encoded: an "&" or "#" of a title cannot cut the
    // address or add parameters.
    if (kind == KindSearch)
        return host + QStringLiteral("/feeds/api/videos?q=") + QT_EXT::toPercentEncoding(m_searchText)
            + QStringLiteral("&orderby=relevance&start-index=1&max-results=25&v=2");
    if (kind == KindRelated)
        return host + QStringLiteral("/feeds/api/videos/") + QT_EXT::toPercentEncoding(m_relatedId) + QStringLiteral("/related?v=2");
    return QString();
}

bool YouTubeAPI::parseReply(BASS::BaseRadioXmlRequest *request)
{
    // The feed is scanned as text once it is complete.
    Q_UNUSED(request)
    return false;
}

bool YouTubeAPI::isErrorReply(BASS::BaseRadioXmlRequest *request)
{
    Q_UNUSED(request)
    return false;
}

// The single key 1 makes overlapping requests share one busy cursor instead of stacking several.
void YouTubeAPI::onRequestStarted(int id)
{
    Q_UNUSED(id)
    if (!m_busyCursors.count(1))
        m_busyCursors[1] = std::make_unique<QT_EXT::BusyCursor>();
}

// Entries are read even when error is set, so listeners may get videos before the closing signal
// that carries the flag. A request that is not found, or is of another kind, sends no signal.
void YouTubeAPI::onRequestFinished(int id, bool error)
{
    m_busyCursors.erase(1);
    const auto request = findRequest(id);
    if (!request || (request->kind() != KindSearch && request->kind() != KindRelated))
        return;
    parseFeed(*request);
    emit signal_VideosReady(id, error);
}

// The record may still hold the previous entry, so each field read here is assigned even when its
// element is missing. Its status and file are left as they are.
void YouTubeAPI::readEntry(const QString &entry, DownloadVideo &record)
{
    record.title = elementText(entry, QStringLiteral("title"));
    record.description = readAfter(entry, QStringLiteral("<media:description"), true,
                                   QStringLiteral("</media:description>"));
    record.url = attributeOf(entry, QStringLiteral("<media:player"), QStringLiteral("url"));
    record.thumbnailUrl = attributeOf(entry, QStringLiteral("<media:thumbnail"), QStringLiteral("url"));
    record.duration = attributeOf(entry, QStringLiteral("<yt:duration"), QStringLiteral("seconds"));
    QString uploaded = elementText(entry, QStringLiteral("yt:uploaded"));
    // "2012-05-03T10:15:00Z" is cut at the T to "2012-05-03" and stored as midnight of that day. A
    // text without a T is used whole, and one that is no such date gives a null QDateTime.
    uploaded = uploaded.left(uploaded.indexOf(QLatin1Char('T')) < 0 ? uploaded.size() : uploaded.indexOf(QLatin1Char('T')));
    const QDate date = QDate::fromString(uploaded, QStringLiteral("yyyy-MM-dd"));
    record.published = date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
    record.videoId = elementText(entry, QStringLiteral("yt:videoid"));
}

void YouTubeAPI::parseFeed(const BASS::BaseRadioXmlRequest &request)
{
    const QString text = request.data();
    DownloadVideo record;
    int at = 0;
    while (at < text.size()) {
        const int start = text.indexOf(QStringLiteral("<entry"), at, Qt::CaseInsensitive);
        if (start < 0)
            break;
        const int open = text.indexOf(QLatin1Char('>'), start);
        if (open < 0)
            break;
        int end = text.indexOf(QStringLiteral("</entry>"), open, Qt::CaseInsensitive);
        if (end < 0)
            end = text.size();
        const QString entry = text.mid(open + 1, end - open - 1);
        if (entry.isEmpty())
            break;
        readEntry(entry, record);
        emit signal_VideoFound(record);
        // The scan goes on at the closing tag, which "<entry" cannot match because of the slash.
        // Without a closing tag, end is the text's length and the loop stops.
        at = end;
    }
}
