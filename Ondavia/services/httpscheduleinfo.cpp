/*
 * Works out a station's programme text by a chain of web requests in which each answer decides the
 * next step. A chain starts with a description or a search whose id is filed in m_pending, and its
 * answer comes through slot_Ready to firstStage. An HTML answer there yields a TuneIn id or a
 * suggested link and leads to another request. A JSON answer becomes a fragment or, in the full
 * form, leads to the station's own page, which is filed in m_pendingPages and read by secondStage.
 * Chain records travel by value, so the request count goes along from step to step.
 */
#include "services/httpscheduleinfo.h"
#include "logcategories.h"

#include "environment.h"
#include "jsonvariant.h"
#include "presets/preset.h"
#include "qtextparse.h"
#include "settings/sqliteexception.h"
#include "presets/stationfavoritesdatabase.h"
#include "stationservice/lumetraapi.h"
#include "webserviceconfig.h"

#include <QDebug>
#include <QTime>
#include <QUrl>
#include <QVariantMap>

namespace {

// These two words are kept in the station's on-next text as the mode of the running chain.
// firstStage compares that text with MiniMode, so it must be stored and read back unchanged.
const QString FullMode = QStringLiteral("Full");
const QString MiniMode = QStringLiteral("Mini");

// A forward scanner over a page: markers are found without regard to case.
class Scanner
{
public:
    // Only a reference to the text is kept, so the string must outlive the scanner: pass a named
    // variable, not a temporary.
    explicit Scanner(const QString &text) : m_text(text) {}
    bool atEnd() const { return m_pos >= m_text.length(); }
    bool hasAhead(const QString &marker) const { return m_text.indexOf(marker, m_pos, Qt::CaseInsensitive) >= 0; }
    void rewind() { m_pos = 0; }
    // A missing marker leaves the position where it was. Where progress matters, as in a loop,
    // hasAhead tells beforehand whether the marker is there.
    void skipPast(const QString &marker)
    {
        const int at = m_text.indexOf(marker, m_pos, Qt::CaseInsensitive);
        if (at >= 0)
            m_pos = at + marker.length();
    }
    // Returns the text before the marker and steps over the marker itself: on "12:00|News" with
    // the marker "|" it gives "12:00" and leaves "News". Without the marker the whole remainder
    // comes back and the scanner stands at its end.
    QString readUpTo(const QString &marker)
    {
        const int at = m_text.indexOf(marker, m_pos, Qt::CaseInsensitive);
        QString out;
        if (at < 0) {
            out = m_text.mid(m_pos);
            m_pos = m_text.length();
        } else {
            out = m_text.mid(m_pos, at - m_pos);
            m_pos = at + marker.length();
        }
        return out;
    }
    QString rest()
    {
        const QString out = m_text.mid(m_pos);
        m_pos = m_text.length();
        return out;
    }

private:
    const QString &m_text;
    int m_pos = 0;
};

bool contains(const QString &text, const QString &marker)
{
    return text.contains(marker, Qt::CaseInsensitive);
}

// Outside text as the page shows it: entities decoded, then escaped.
QString shown(QString text)
{
    // Decoding comes first so that an entity in the page is not escaped twice: "Tom &amp; Jerry"
    // becomes "Tom & Jerry" and then "Tom &amp; Jerry" again, not "Tom &amp;amp; Jerry".
    QT_EXT::decodeXmlEntities(text);
    return text.toHtmlEscaped();
}

// Cuts the configured search address down to its front part by emptying path, query and fragment,
// so that a link relative to the site can be appended. The result is empty when the address does
// not parse or has no host, and no link may be built then.
QString directoryRoot()
{
    QUrl root(BASS::WebServiceConfig::global().tuneInSearchUrl.trimmed());
    if (!root.isValid() || root.host().isEmpty())
        return QString();
    root.setPath(QString());
    root.setQuery(QString());
    root.setFragment(QString());
    return root.toString();
}

} // namespace

// m_api is made without a parent, so the destructor has to delete it. Answers to requests that
// others made through api() arrive at slot_Ready too and are dropped there by their id.
HttpScheduleInfo::HttpScheduleInfo(QObject *parent)
    : QObject(parent)
    , m_api(new LumetraAPI)
{
    connect(m_api, &LumetraAPI::signal_httpReady, this, &HttpScheduleInfo::slot_Ready);
}

HttpScheduleInfo::~HttpScheduleInfo()
{
    delete m_api;
}

// 150 gives "00:02:30", and 86400 wraps to "00:00:00".
QString HttpScheduleInfo::timeOfDay(int seconds)
{
    return QTime(0, 0).addSecs(seconds).toString(QStringLiteral("hh:mm:ss"));
}

// Slashes go first so that a trailing one does not spoil the number. "/radio/Name-s12345/" becomes
// "radioName-s12345", the part after the last hyphen is "s12345", and without its s "12345"
// remains. A last part that is no number, or is zero, gives an empty string, which firstStage
// takes as no match.
QString HttpScheduleInfo::idFromLink(const QString &link)
{
    QString text = link;
    text.remove(QLatin1Char('/'));
    QString last = text.split(QLatin1Char('-')).last();
    last.remove(QLatin1Char('s'));
    bool ok = false;
    const qlonglong id = last.toLongLong(&ok);
    return ok && id != 0 ? last : QString();
}

int HttpScheduleInfo::requestFull(const QSharedPointer<Preset> &station)
{
    return startChain(station, FullMode);
}

int HttpScheduleInfo::requestMini(const QSharedPointer<Preset> &station)
{
    return startChain(station, MiniMode);
}

int HttpScheduleInfo::startChain(const QSharedPointer<Preset> &station, const QString &mode)
{
    if (!station)
        return 0;
    // The mode is stored on the station and not in the chain, and firstStage reads it back when an
    // answer comes. Whatever writes the on-next text in between changes how the chain goes on.
    station->setOnNext(mode);
    Chain chain;
    chain.station = station;
    // Ctrl asks for the search by name; it counts for the whole chain.
    chain.searchByName = (QT_EXT::keyboardModifiers() & Qt::ControlModifier) != 0;
    return requestStation(chain, station);
}

// Tries the description first and falls back to the search; searchByName goes straight to the
// search. An id text such as "", "abc" or "0" counts as no usable id. The chain is a copy, so the
// count raised here lives on only in the entry put into the hash.
int HttpScheduleInfo::requestStation(Chain chain, const QSharedPointer<Preset> &station)
{
    // Answers can lead to further requests, so this limit is what makes a chain end.
    if (chain.requests >= MaxRequests)
        return 0;
    int id = 0;
    if (!chain.searchByName)
        id = m_api->requestTuneInDescription(*station);
    if (id == 0) {
        bool ok = false;
        const qlonglong tuneId = station->radiotimeId().trimmed().toLongLong(&ok);
        // A usable id the tune address could not take is not searched again.
        if (chain.searchByName || !ok || tuneId == 0)
            id = m_api->tuneInSearch(*station);
    }
    if (id != 0) {
        ++chain.requests;
        // Answers are matched by this id alone: one delivered before the insert would find no
        // entry and be ignored.
        m_pending.insert(id, chain);
    }
    return id;
}

// The page flag picks the hash and with it the reader of the answer: true leads to secondStage,
// false back to firstStage, as for a suggested link that is read like another search result. On 0
// nothing was started, and the caller has to finish the chain itself.
int HttpScheduleInfo::requestPage(Chain chain, const QString &url, bool page)
{
    if (chain.requests >= MaxRequests)
        return 0;
    const int id = m_api->getUrl(url);
    if (id != 0) {
        ++chain.requests;
        (page ? m_pendingPages : m_pending).insert(id, chain);
    }
    return id;
}

void HttpScheduleInfo::slot_Ready(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info)
        return;
    bool first = true;
    Chain chain;
    if (m_pending.contains(info->id)) {
        // Taking the entry out means that a second answer with the same id is ignored.
        chain = m_pending.take(info->id);
    } else if (m_pendingPages.contains(info->id)) {
        chain = m_pendingPages.take(info->id);
        first = false;
    } else {
        return;
    }
    // A station dropped meanwhile is not touched.
    const QSharedPointer<Preset> station = chain.station.toStrongRef();
    // The strong reference keeps the station alive until the stage has written its text and
    // signalled.
    if (!station)
        return;
    if (first)
        firstStage(chain, station, info);
    else
        secondStage(station, info);
}

// A database error is only logged and does not stop the chain, because the id is already set on
// the station in memory.
void HttpScheduleInfo::storeTuneInId(Preset &station)
{
    // Only a stored favourite has a row to take the id.
    if (!station.isFavorite())
        return;
    StationFavoritesDatabase *favourites = StationFavoritesDatabase::instance();
    if (!favourites)
        return;
    try {
        favourites->updateStation(station);
    } catch (const SqliteException &error) {
        qCWarning(lcServices) << "TuneIn id not stored:" << error.text();
    }
}

// Reads a search page or a JSON description. Each branch either starts another request and returns
// without a signal, or falls through to finish with what it has gathered, which may be nothing.
void HttpScheduleInfo::firstStage(Chain chain, const QSharedPointer<Preset> &station,
                                  const QT_EXT::QHttpExt::httpInfo *info)
{
    if (info->error) {
        station->setOnNow(tr("Failed to download station information."));
        emit signal_Ready(station);
        return;
    }
    const QString &text = info->text;
    QString result;
    if (text.contains(QLatin1String("<html"))) {
        Scanner scan(text);
        // The first playable entry is taken. When a marker is missing the scanner reads on from
        // where it stands, and idFromLink turns away text that yields no number.
        scan.skipPast(QStringLiteral("<li class=\"clearfix play\">"));
        scan.skipPast(QStringLiteral("<a href=\""));
        const QString tuneId = idFromLink(scan.readUpTo(QStringLiteral("\"")));
        if (!tuneId.isEmpty()) {
            station->setRadiotimeId(tuneId);
            storeTuneInId(*station);
            // The chain goes on in the compact form with the id just found:
            // the search Ctrl asked for has been made.
            station->setOnNext(MiniMode);
            // If this stayed set, requestStation would search again instead of asking for the
            // description.
            chain.searchByName = false;
            if (requestStation(chain, station) != 0)
                return;
        } else {
            // Looking for a playable entry may have moved the scanner past the suggestion, so it
            // starts over.
            scan.rewind();
            if (contains(text, QStringLiteral("You might have been looking for"))) {
                scan.skipPast(QStringLiteral("You might have been looking for"));
                scan.skipPast(QStringLiteral("a href=\""));
                const QString link = scan.readUpTo(QStringLiteral("\""));
                const QString root = directoryRoot();
                // If the link, the root or the request is missing, the code drops through to
                // finish with an empty result.
                if (!link.isEmpty() && !root.isEmpty() && requestPage(chain, root + link, false) != 0)
                    return;
            }
        }
    } else {
        // A JSON value that is not an object becomes an empty map, and the result then stays
        // empty.
        const QVariantMap map = QT_EXT::parseJson(text).toMap();
        const QVariant purchase = map.value(QStringLiteral("SongPurchaseUrl"));
        const QVariant schedule = map.value(QStringLiteral("Schedule"));
        // The purchase address wins over the schedule: once it is present and not null, the
        // schedule is not looked at, even if the address is empty.
        if (map.contains(QStringLiteral("SongPurchaseUrl")) && !purchase.isNull()) {
            const QString url = purchase.toString();
            if (!url.isEmpty()) {
                Scanner scan(url);
                scan.skipPast(QStringLiteral("keywords="));
                QString keywords = scan.rest();
                // Plus signs become spaces before the percent decoding, so that an encoded plus
                // survives: "A+B%2BC" gives "A B+C".
                keywords.replace(QLatin1Char('+'), QLatin1Char(' '));
                keywords = QUrl::fromPercentEncoding(keywords.toUtf8());
                // Passing the strings in one arg call fills the places in a single pass, so a "%1"
                // inside the keywords is not taken for a place.
                result += QStringLiteral("<tr><td><b>%1</b>: </td></tr><tr><td><i>%2</i></td></tr>")
                              .arg(tr("On Now"), shown(keywords));
            }
        } else if (map.contains(QStringLiteral("Schedule")) && !schedule.isNull()) {
            const QVariantList entries = schedule.toList();
            result = QStringLiteral("<table class=\"tblDefault\">");
            // Position 0 is the running programme with its remaining time, position 1 the next
            // one. A shorter list just ends the loop earlier.
            for (int position = 0; position < 2 && position < entries.size(); ++position) {
                const QVariantMap entry = entries.at(position).toMap();
                const QString title = shown(entry.value(QStringLiteral("Title")).toString());
                const QString time = timeOfDay(entry.value(QStringLiteral("SecondsRemaining")).toInt());
                if (position == 0)
                    result += QStringLiteral("<tr><td><b>%1</b>: </td></tr><tr><td><i>%2</i></td></tr>"
                                             "<tr><td><i>%3 %4</i></td></tr>")
                                  .arg(tr("On Now"), title, time, tr("remaining"));
                else
                    result += QStringLiteral("<tr><td><b>%1</b>: </td></tr><tr><td><i>%2 %3</i></td></tr>")
                                  .arg(tr("Next"), title, time);
            }
            result += QStringLiteral("</table>");
        }
        const QString url = map.value(QStringLiteral("Url")).toString();
        // A started page request discards the fragment built above, since secondStage builds its
        // own. With another scheme than http or https, or when no request could start, that
        // fragment goes to finish instead.
        if (!map.isEmpty() && !url.isEmpty() && station->onNext() != MiniMode) {
            const QString scheme = QUrl(url).scheme().toLower();
            if ((scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                && requestPage(chain, url, true) != 0)
                return;
        }
    }
    finish(station, result);
}

// Last step of a full chain: it starts no request, so each path ends in a signal. Two page layouts
// are told apart by their markers, and another page leaves the result empty.
void HttpScheduleInfo::secondStage(const QSharedPointer<Preset> &station, const QT_EXT::QHttpExt::httpInfo *info)
{
    if (info->error) {
        station->setOnNow(info->errorText.toHtmlEscaped());
        emit signal_Ready(station);
        return;
    }
    const QString &text = info->text;
    QString result;
    if (text.contains(QLatin1String("<div class=\"topics_list\">"))) {
        result = QStringLiteral("<table>");
        Scanner scan(text);
        while (!scan.atEnd()) {
            scan.skipPast(QStringLiteral("<div class=\"topics_list\">"));
            scan.skipPast(QStringLiteral("class=\"start_time\""));
            scan.skipPast(QStringLiteral(">"));
            const QString start = scan.readUpTo(QStringLiteral("<"));
            // An empty start time ends the list before a row is added for it.
            if (start.isEmpty())
                break;
            scan.skipPast(QStringLiteral("class=\"show_name\""));
            scan.skipPast(QStringLiteral("\">"));
            const QString show = scan.readUpTo(QStringLiteral("<"));
            result += QStringLiteral("<tr><td>") + shown(start) + QStringLiteral("</td><td>") + shown(show)
                + QStringLiteral("</td></tr>");
        }
        result += QStringLiteral("</table>");
    } else if (text.contains(QLatin1String("<div class=\"card\">"))) {
        result = QStringLiteral("<table>");
        Scanner scan(text);
        // Rows end with the last card, not with the end of the page.
        while (!scan.atEnd() && scan.hasAhead(QStringLiteral("<div class=\"card\">"))) {
            // The hasAhead check guarantees that this skip moves forward, so each pass uses up a
            // card and the loop ends.
            scan.skipPast(QStringLiteral("<div class=\"card\">"));
            scan.skipPast(QStringLiteral("class=\"artistCol\""));
            scan.skipPast(QStringLiteral("\">"));
            QString artist = scan.readUpTo(QStringLiteral("<"));
            artist.replace(QLatin1String("&#39;"), QLatin1String("'"));
            scan.skipPast(QStringLiteral("class=\"songCol\">"));
            QString song = scan.readUpTo(QStringLiteral("<"));
            song.replace(QLatin1String("&#39;"), QLatin1String("'"));
            result += QStringLiteral("<tr><td>") + shown(artist) + QStringLiteral("</td><td>") + shown(song)
                + QStringLiteral("</td></tr>");
        }
        result += QStringLiteral("</table>");
    }
    finish(station, result);
}

// The text must be set before the signal, because receivers get only the station and read the
// result from it.
void HttpScheduleInfo::finish(const QSharedPointer<Preset> &station, const QString &result)
{
    station->setOnNow(result.isEmpty() ? tr("No information found") : result);
    emit signal_Ready(station);
}
