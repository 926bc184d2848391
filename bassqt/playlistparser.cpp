#include "playlistparser.h"

#include "qtextparse.h"

#include <QSet>
#include <QTextCodec>
#include <QUrl>

using QT_EXT::QtTextParse;

namespace BASS {

namespace {

const QString kLineBreaks = QStringLiteral("\r\n");

// Percent escapes replaced by their bytes, the result read as UTF-8.
QString percentDecoded(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// The URLs a parser takes: trimmed network stream URLs, each once (so that
// one entry is never connected twice), at most `limit` of them. The URLs
// taken are kept in a set beside the list, so a list of any length is read
// in time that grows with its length alone.
class UrlList
{
public:
    UrlList(QStringList &urls, int limit)
        : m_urls(urls)
        , m_limit(limit)
    {
        m_urls.clear();
    }
    bool append(const QString &candidate)
    {
        if (full())
            return false;
        const QString url = candidate.trimmed();
        if (!PlaylistParser::IsStreamURL(url) || m_seen.contains(url))
            return false;
        m_seen.insert(url);
        m_urls.append(url);
        return true;
    }
    bool full() const { return m_urls.size() >= m_limit; }

private:
    QStringList &m_urls;
    QSet<QString> m_seen;
    int m_limit;
};

bool hasSchemeSeparator(const QString &line)
{
    return line.indexOf(QLatin1String("://")) > 0;
}

// Reads "Key = value" from the cursor: the key itself is skipped by the
// caller; blanks, one "=", blanks, then the value up to the line end (the
// cursor moves over the run of line breaks).
QString readPlsValue(QtTextParse &p)
{
    p.skipBlanks();
    if (p.isChar(QLatin1Char('=')))
        p.next();
    p.skipBlanks();
    return p.readUntilAnyOf(kLineBreaks);
}

// The #EXTINF / #EXTM3U forms: the line after each marker line, and after
// the last marker every further line.
void parseM3UMarked(const QString &text, const QString &marker, UrlList &urls)
{
    QtTextParse p(text);
    const bool hasCR = text.contains(QLatin1Char('\r'));
    const bool hasLF = text.contains(QLatin1Char('\n'));
    // Once no marker is ahead none is looked for again: a list that ends
    // in many lines without one is read in one pass.
    bool markerAhead = true;
    while (!p.atEnd() && !urls.full()) {
        const auto before = p.pos();
        if (markerAhead) {
            p.skipPast(marker);
            markerAhead = p.pos() != before;
        }
        if (hasCR) {
            p.seekChar(QLatin1Char('\r'));
            p.skipChar(QLatin1Char('\r'));
        }
        if (hasLF) {
            p.seekChar(QLatin1Char('\n'));
            p.skipChar(QLatin1Char('\n'));
        }
        p.skipBlanks();
        if (p.isChar(QLatin1Char('\r')))
            p.next();
        if (p.isChar(QLatin1Char('\n')))
            p.next();
        const QString line = p.readUpToAnyOf(kLineBreaks);
        p.skipBlanks();
        if (hasSchemeSeparator(line))
            urls.append(line);
        if (p.pos() == before)
            break;
    }
}

// The JSON-like form: the value of each quoted "file" key, and after the
// last key every further stretch between double quotes.
void parseM3UQuotedFile(const QString &text, UrlList &urls)
{
    const QString key = QStringLiteral("\"file\"");
    const QChar quote(QLatin1Char('"'));
    QtTextParse p(text);
    bool keyAhead = true;
    while (!p.atEnd() && !urls.full()) {
        const auto before = p.pos();
        if (keyAhead) {
            p.skipPast(key);
            keyAhead = p.pos() != before;
        }
        p.skipBlanks();
        p.seekChar(quote);
        p.skipChar(quote);
        const QString value = p.readUpToChar(quote);
        p.skipBlanks();
        if (hasSchemeSeparator(value))
            urls.append(value);
        if (p.pos() == before)
            break;
    }
}

void parseM3UPlain(const QString &text, UrlList &urls)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return;
    QtTextParse p(text);
    while (!p.atEnd() && !urls.full()) {
        const auto before = p.pos();
        const QString line = p.readUpToAnyOf(kLineBreaks);
        p.skipAnyOf(kLineBreaks);
        if (hasSchemeSeparator(line))
            urls.append(line);
        if (p.pos() == before)
            break;
    }
}

// One line of an ASX block.
void parseAsxLine(const QString &line, UrlList &urls)
{
    QtTextParse lp(line);
    if (lp.contains(QStringLiteral("<!--")))
        return;
    QString key;
    if (lp.contains(QStringLiteral("<ref href")))
        key = QStringLiteral("<ref href");
    else if (lp.contains(QStringLiteral("<entryref href")))
        key = QStringLiteral("<entryref href");

    if (!key.isEmpty()) {
        lp.skipPast(key);
        lp.skipBlanks();
        if (lp.isChar(QLatin1Char('=')))
            lp.next();
        lp.skipBlanks();
        if (lp.isChar(QLatin1Char('"')))
            lp.next();
        const QString url = percentDecoded(lp.readUpToChar(QLatin1Char('"')));
        if (lp.contains(QStringLiteral("clientskip")) && !url.contains(QLatin1String("mms://"), Qt::CaseInsensitive))
            return;
        urls.append(url);
        return;
    }
    if (lp.contains(QStringLiteral("mms://"))) {
        lp.find(QStringLiteral("mms://"));
        urls.append(percentDecoded(lp.readUpToChar(QLatin1Char('"'))));
    }
}

} // namespace

bool PlaylistParser::IsStreamURL(const QString &url)
{
    const int sep = url.indexOf(QLatin1String("://"));
    if (sep <= 0)
        return false;
    const QString scheme = url.left(sep).toLower();
    static const QStringList allowed = {
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mms"), QStringLiteral("mmsh"),
        QStringLiteral("rtsp"), QStringLiteral("icy"),   QStringLiteral("icyx"),
    };
    return allowed.contains(scheme) && url.size() > sep + 3;
}

bool PlaylistParser::IsPlaylistURL(const QString &url)
{
    static const char *const audio[] = {".mp3", ".ogg", ".aac", ".wma"};
    static const char *const lists[] = {".pls", ".m3u", ".asx", ".php", ".wax"};
    for (const char *ext : audio) {
        if (url.indexOf(QLatin1String(ext), 0, Qt::CaseInsensitive) > 0)
            return false;
    }
    for (const char *ext : lists) {
        if (url.indexOf(QLatin1String(ext), 0, Qt::CaseInsensitive) > 0)
            return true;
    }
    return false;
}

void PlaylistParser::ParsePLS(const QString &text, QStringList &urls)
{
    UrlList list(urls, MaxPlsEntries);
    QtTextParse p(text);
    if (p.contains(QStringLiteral("[playlist]")))
        p.skipPast(QStringLiteral("[playlist]"));
    else if (p.contains(QStringLiteral("numberofentries=")))
        p.skipPast(QStringLiteral("numberofentries="));
    else
        return;
    p.skipAnyOf(kLineBreaks);

    int fileNo = 1;
    int titleNo = 1;
    int taken = 0;
    while (!p.atEnd() && taken < MaxPlsEntries) {
        const QString fileKey = QStringLiteral("File%1").arg(fileNo);
        if (!p.isAt(fileKey)) {
            const auto before = p.pos();
            p.seekAnyOf(kLineBreaks);
            p.skipAnyOf(kLineBreaks);
            if (p.pos() == before)
                break;
            continue;
        }
        ++fileNo;
        p.skipString(fileKey);
        const QString url = percentDecoded(readPlsValue(p));

        const QString titleKey = QStringLiteral("Title%1").arg(titleNo);
        if (p.isAt(titleKey)) {
            ++titleNo;
            p.skipString(titleKey);
            readPlsValue(p);
        }
        p.skipAnyOf(kLineBreaks);
        list.append(url);
        ++taken;
    }
}

void PlaylistParser::ParseM3U(const QString &text, QStringList &urls)
{
    UrlList list(urls, MaxM3uEntries);
    QtTextParse p(text);
    if (p.contains(QStringLiteral("#EXTINF:")))
        parseM3UMarked(text, QStringLiteral("#EXTINF:"), list);
    else if (p.contains(QStringLiteral("#EXTM3U")))
        parseM3UMarked(text, QStringLiteral("#EXTM3U"), list);
    else if (p.contains(QStringLiteral("\"file\"")))
        parseM3UQuotedFile(text, list);
    else
        parseM3UPlain(text, list);
}

void PlaylistParser::ParseASX(const QString &text, QStringList &urls)
{
    UrlList list(urls, MaxAsxUrls);
    QtTextParse p(text);
    // A line gives a URL only with one of these in it: a text without any
    // (an .m3u of 100,000 lines) is not read line by line.
    if (!p.contains(QStringLiteral("<ref href")) && !p.contains(QStringLiteral("<entryref href"))
        && !p.contains(QStringLiteral("mms://")))
        return;
    const bool hasEntries = p.contains(QStringLiteral("<entry"));
    QString block;
    for (int pass = 0; pass < 10 && !p.atEnd(); ++pass) {
        const QString previous = block;
        if (hasEntries) {
            p.find(QStringLiteral("<entry"));
            p.readUpTo(QStringLiteral(">"));
            block = p.readUntil(QStringLiteral("</entry"));
        }
        QtTextParse prev(previous);
        if (!prev.contains(QStringLiteral("<ref href")) && !prev.contains(QStringLiteral("<entryref href")))
            block = text;
        if (block.isEmpty())
            break;

        QtTextParse bp(block);
        bp.skipAnyOf(kLineBreaks);
        while (!bp.atEnd() && !list.full()) {
            const QString line = bp.readUntilAnyOf(QStringLiteral("\n\r"));
            if (line.isEmpty())
                break;
            parseAsxLine(line, list);
        }
        if (list.full())
            break;
        // Without entry blocks every pass would read the same text again.
        if (!hasEntries)
            break;
    }
}

void PlaylistParser::ParseSMIL(const QString &text, QStringList &urls)
{
    QtTextParse p(text);
    if (!p.contains(QStringLiteral("media src=")))
        return;
    UrlList list(urls, 1);
    p.skipPast(QStringLiteral("media src="));
    p.skipBlanks();
    if (p.isChar(QLatin1Char('"')))
        p.next();
    p.skipBlanks();
    list.append(percentDecoded(p.readUpToChar(QLatin1Char('"'))));
}

QString PlaylistParser::DecodeText(const QByteArray &data)
{
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &state);
    if (state.invalidChars == 0)
        return utf8;
    if (QTextCodec *codec = QTextCodec::codecForName("Windows-1252"))
        return codec->toUnicode(data);
    return QString::fromLatin1(data);
}

QStringList PlaylistParser::ParseAny(const QString &text)
{
    QStringList urls;
    ParsePLS(text, urls);
    if (urls.isEmpty())
        ParseASX(text, urls);
    if (urls.isEmpty())
        ParseM3U(text, urls);
    if (urls.isEmpty())
        ParseSMIL(text, urls);
    return urls;
}

QString PlaylistParser::ParseStationID(const QString &url)
{
    if (url.isEmpty())
        return QString();
    QtTextParse p(url);
    p.skipPast(QStringLiteral("station_id="));
    return p.readUpToChar(QLatin1Char('&'));
}

} // namespace BASS
