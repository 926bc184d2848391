#include "playlistparser.h"

#include "qtextparse.h"

#include <QSet>
#include <QTextCodec>
#include <QUrl>
#include <QVector>
#include <QXmlStreamReader>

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
bool hasSchemeSeparator(const QString &line)
{
    return line.indexOf(QLatin1String("://")) > 0;
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

class UrlList
{
public:
    UrlList(QStringList &urls, int limit, const QString &base = QString())
        : m_urls(urls)
        , m_base(base)
        , m_relative(isWebAddress(QUrl(base)))
        , m_limit(limit)
    {
        m_urls.clear();
    }
    bool append(const QString &candidate) { return appendUnder(candidate, m_base); }
    // The entry read against a base of its own (an XSPF element's xml:base).
    bool appendUnder(const QString &candidate, const QString &base)
    {
        if (full())
            return false;
        const QString url = PlaylistParser::ResolveEntry(candidate, base);
        if (url.isEmpty() || m_seen.contains(url))
            return false;
        m_seen.insert(url);
        m_urls.append(url);
        return true;
    }
    // Whether a line of an M3U file names an entry: one with a scheme, and
    // with the playlist's address any line that is no comment ("#EXTINF",
    // HLS "#EXT-X-..." tags).
    bool takesLine(const QString &line) const
    {
        if (hasSchemeSeparator(line))
            return true;
        const QString entry = line.trimmed();
        return m_relative && !entry.isEmpty() && !entry.startsWith(QLatin1Char('#'));
    }
    bool full() const { return m_urls.size() >= m_limit; }

private:
    QStringList &m_urls;
    QSet<QString> m_seen;
    QString m_base;
    bool m_relative;
    int m_limit;
};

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
        if (urls.takesLine(line))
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
        if (urls.takesLine(line))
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
    // The extension the address's path ends in decides first: "live.mp3.m3u"
    // is a playlist, and so are RealAudio (".ram") and XSPF lists. A name
    // that is only an extension names nothing.
    QString path = url;
    for (const QChar stop : {QLatin1Char('?'), QLatin1Char('#')}) {
        const int end = path.indexOf(stop);
        if (end >= 0)
            path.truncate(end);
    }
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString suffix = name.mid(dot + 1).toLower();
        static const QStringList lists = {QStringLiteral("pls"), QStringLiteral("m3u"),  QStringLiteral("m3u8"),
                                          QStringLiteral("asx"), QStringLiteral("wax"),  QStringLiteral("ram"),
                                          QStringLiteral("xspf"), QStringLiteral("wpl")};
        if (lists.contains(suffix))
            return true;
    }
    // Otherwise an audio extension anywhere says a stream, and a playlist
    // extension (or a server page) a playlist.
    static const char *const audio[] = {".mp3", ".ogg", ".aac", ".wma"};
    static const char *const listTexts[] = {".pls", ".m3u", ".asx", ".php", ".wax"};
    for (const char *ext : audio) {
        if (url.indexOf(QLatin1String(ext), 0, Qt::CaseInsensitive) > 0)
            return false;
    }
    for (const char *ext : listTexts) {
        if (url.indexOf(QLatin1String(ext), 0, Qt::CaseInsensitive) > 0)
            return true;
    }
    return false;
}

QString PlaylistParser::ResolveEntry(const QString &entry, const QString &base)
{
    const QString text = entry.trimmed();
    if (text.isEmpty())
        return QString();
    if (IsStreamURL(text))
        return text;
    // Another scheme, or a Windows path: never a stream of the network.
    if (hasSchemeSeparator(text) || text.contains(QLatin1Char('\\')))
        return QString();
    const QUrl baseUrl(base.trimmed());
    if (!isWebAddress(baseUrl))
        return QString();
    const QUrl relative(text);
    if (!relative.isValid() || !relative.scheme().isEmpty())
        return QString(); // "file:x", "javascript:x", "C:x"
    const QString resolved = baseUrl.resolved(relative).toString();
    return IsStreamURL(resolved) ? resolved : QString();
}

void PlaylistParser::ParsePLS(const QString &text, QStringList &urls, const QString &base)
{
    UrlList list(urls, MaxPlsEntries, base);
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

void PlaylistParser::ParseM3U(const QString &text, QStringList &urls, const QString &base)
{
    UrlList list(urls, MaxM3uEntries, base);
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

void PlaylistParser::ParseASX(const QString &text, QStringList &urls, const QString &base)
{
    UrlList list(urls, MaxAsxUrls, base);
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

void PlaylistParser::ParseSMIL(const QString &text, QStringList &urls, const QString &base)
{
    QtTextParse p(text);
    if (!p.contains(QStringLiteral("media src=")))
        return;
    UrlList list(urls, 1, base);
    p.skipPast(QStringLiteral("media src="));
    p.skipBlanks();
    if (p.isChar(QLatin1Char('"')))
        p.next();
    p.skipBlanks();
    list.append(percentDecoded(p.readUpToChar(QLatin1Char('"'))));
}

bool PlaylistParser::IsXSPF(const QString &text)
{
    return text.contains(QLatin1String("<playlist")) && text.contains(QLatin1String("<trackList"));
}

void PlaylistParser::ParseXSPF(const QString &text, QStringList &urls, const QString &base)
{
    UrlList list(urls, MaxM3uEntries, base);
    static const QString xmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");
    QXmlStreamReader xml(text);
    // The base of each open element: the playlist's address, then each
    // element's xml:base read against its parent's.
    QVector<QString> bases{base};
    int trackDepth = 0;
    while (!xml.atEnd() && !list.full()) {
        xml.readNext();
        if (xml.isStartElement()) {
            QString elementBase = bases.last();
            const QString own = xml.attributes().value(xmlNamespace, QStringLiteral("base")).toString().trimmed();
            if (!own.isEmpty()) {
                const QUrl parent(elementBase);
                const QUrl ownUrl(own);
                elementBase = ownUrl.isRelative() && isWebAddress(parent) ? parent.resolved(ownUrl).toString() : own;
            }
            if (xml.name() == QLatin1String("track")) {
                ++trackDepth;
            } else if (trackDepth > 0 && xml.name() == QLatin1String("location")) {
                // The element is read whole here: its end is not seen below.
                list.appendUnder(xml.readElementText(QXmlStreamReader::SkipChildElements), elementBase);
                continue;
            }
            bases.append(elementBase);
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("track") && trackDepth > 0)
                --trackDepth;
            if (bases.size() > 1)
                bases.removeLast();
        }
    }
}

QString PlaylistParser::DecodeText(const QByteArray &data)
{
    auto codecText = [&data](const char *name, int skip) {
        QTextCodec *codec = QTextCodec::codecForName(name);
        const QByteArray body = data.mid(skip);
        return codec ? codec->toUnicode(body) : QString::fromLatin1(body);
    };
    const auto byteAt = [&data](int i) { return uchar(data.at(i)); };
    if (data.size() >= 2) {
        if (byteAt(0) == 0xFF && byteAt(1) == 0xFE)
            return codecText("UTF-16LE", 2);
        if (byteAt(0) == 0xFE && byteAt(1) == 0xFF)
            return codecText("UTF-16BE", 2);
        // Without a mark: the addresses and tags of a playlist are ASCII, so
        // UTF-16 text has a zero in every second byte and none between.
        const int probe = qMin(int(data.size()) & ~1, 512);
        int evenZeros = 0;
        int oddZeros = 0;
        for (int i = 0; i < probe; i += 2) {
            evenZeros += byteAt(i) == 0;
            oddZeros += byteAt(i + 1) == 0;
        }
        const int pairs = probe / 2;
        if (pairs >= 4 && oddZeros * 10 >= pairs * 9 && evenZeros == 0)
            return codecText("UTF-16LE", 0);
        if (pairs >= 4 && evenZeros * 10 >= pairs * 9 && oddZeros == 0)
            return codecText("UTF-16BE", 0);
    }
    const int mark = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString utf8 =
        QTextCodec::codecForName("UTF-8")->toUnicode(data.constData() + mark, data.size() - mark, &state);
    if (state.invalidChars == 0)
        return utf8;
    if (QTextCodec *codec = QTextCodec::codecForName("Windows-1252"))
        return codec->toUnicode(data);
    return QString::fromLatin1(data);
}

QStringList PlaylistParser::ParseAny(const QString &text, const QString &base)
{
    QStringList urls;
    if (IsXSPF(text)) {
        ParseXSPF(text, urls, base);
        return urls;
    }
    ParsePLS(text, urls, base);
    if (urls.isEmpty())
        ParseASX(text, urls, base);
    if (urls.isEmpty())
        ParseM3U(text, urls, base);
    if (urls.isEmpty())
        ParseSMIL(text, urls, base);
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
