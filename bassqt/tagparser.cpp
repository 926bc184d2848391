/*
 * Turns raw tag bytes into text and picks the known fields out of it. splitBlock cuts a
 * NUL-separated block into lines, decodeLine gives a line its text form, splitNameValue parts it
 * into name and value, and the parse functions store what they recognise in a StreamHeaders or
 * CMetaData object. Nothing is remembered between calls, so the result depends on the arguments
 * and, for text that is not UTF-8, on the code pages the system offers.
 */
#include "tagparser.h"

#include <QTextCodec>

namespace BASS {

namespace {

// Well-formed multi-byte sequences: lead byte range, range of the second
// byte, total length; the bytes after the second are always 80..BF.
struct Utf8Lead
{
    // Both ranges include their ends, and length counts the lead byte too.
    unsigned char first, last, secondMin, secondMax;
    int length;
};

// The narrowed second-byte ranges shut out overlong forms (E0, F0), surrogates (ED) and values
// above U+10FFFF (F4). C0, C1 and F5..FF have no row, so they can never start a sequence.
const Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

// Walks to end or to the first NUL, whichever comes first; empty input passes. C3 A9 matches the
// first row and moves p by 2, while a lone E9, as Latin-1 text has it, fails because its row asks
// for 3 bytes.
bool utf8Bytes(const unsigned char *p, const unsigned char *end)
{
    while (p < end && *p) {
        const unsigned char c = *p;
        // Other control bytes and 7F find no row in the table below, so one of them fails the
        // whole text.
        if (c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E)) {
            ++p;
            continue;
        }
        const Utf8Lead *lead = nullptr;
        for (const Utf8Lead &row : kUtf8Leads) {
            if (c >= row.first && c <= row.last) {
                lead = &row;
                break;
            }
        }
        // The length test has to stand before the reads of p[1]: it keeps them, and the loop
        // below, inside the buffer.
        if (!lead || end - p < lead->length || p[1] < lead->secondMin || p[1] > lead->secondMax)
            return false;
        for (int i = 2; i < lead->length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += lead->length;
    }
    return true;
}

bool isName(const QString &name, const char *a, const char *b = nullptr)
{
    return name.compare(QLatin1String(a), Qt::CaseInsensitive) == 0
           || (b && name.compare(QLatin1String(b), Qt::CaseInsensitive) == 0);
}

} // namespace

bool TagParser::isUtf8(const char *text)
{
    if (!text)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    return utf8Bytes(p, p + qstrlen(text));
}

bool TagParser::isUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    // Bytes behind an embedded NUL take no part in the check.
    const int len = bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0');
    return utf8Bytes(p, p + len);
}

QString TagParser::decodeLine(const QByteArray &bytes, const QByteArray &codePage)
{
    // UTF-8 is tried before the named code page, so a stream that sends UTF-8 reads correctly even
    // when another code page is set for it.
    if (isUtf8(bytes))
        return QString::fromUtf8(bytes);
    if (!codePage.isEmpty()) {
        // A codec object is shared but converting with it is thread-safe;
        // the process-wide default codec is never changed.
        if (QTextCodec *codec = QTextCodec::codecForName(codePage))
            return codec->toUnicode(bytes);
    }
    return QString::fromLocal8Bit(bytes);
}

QList<QByteArray> TagParser::splitBlock(const char *block, int maxBytes)
{
    QList<QByteArray> lines;
    if (!block)
        return lines;
    int offset = 0;
    // The bytes "a=1", NUL, "b=2", NUL, NUL give two lines: offset goes 0, 4, 8, and the empty
    // string at 8 ends the walk. With maxBytes 6 the second line is cut to "b=".
    while (maxBytes <= 0 || offset < maxBytes) {
        const char *line = block + offset;
        int len = 0;
        // The bound is tested before the byte is read, so a block without its final NUL is not
        // read past maxBytes. Without a bound the block must end in an empty string.
        while ((maxBytes <= 0 || offset + len < maxBytes) && line[len])
            ++len;
        if (len == 0)
            break;
        // Copies the bytes, so the lines outlive the block.
        lines.append(QByteArray(line, len));
        offset += len + 1;
    }
    return lines;
}

void TagParser::splitNameValue(const QString &line, QChar separator, QString &name, QString &value)
{
    // The first separator counts: "icy-name:  Jazz: Live" gives "icy-name" and "Jazz: Live".
    // Blanks at the end of the value stay.
    const int at = line.indexOf(separator);
    if (at < 0) {
        name = line.trimmed();
        value.clear();
        return;
    }
    name = line.left(at).trimmed();
    int start = at + 1;
    while (start < line.size() && (line.at(start) == QLatin1Char(' ') || line.at(start) == QLatin1Char('\t')))
        ++start;
    value = line.mid(start);
}

// Each line goes into the raw text, known or not. When a header is repeated, the last one wins.
bool TagParser::parseHttpHeaders(const QList<QByteArray> &lines, const QByteArray &codePage, StreamHeaders &headers)
{
    QString raw;
    for (const QByteArray &bytes : lines) {
        const QString line = decodeLine(bytes, codePage);
        raw += line + QLatin1Char('\n');
        if (!line.contains(QLatin1Char(':')))
            continue; // status line or junk: raw text only
        QString name, value;
        splitNameValue(line, QLatin1Char(':'), name, value);
        if (isName(name, "icy-name", "ice-name")) {
            // The station name also serves as the title.
            headers.setStationName(value);
            headers.setTitle(value);
        } else if (isName(name, "icy-genre", "ice-genre")) {
            headers.setGenre(value);
        } else if (isName(name, "icy-url", "ice-url")) {
            headers.setStationUrl(value);
        } else if (isName(name, "icy-audio-info", "ice-audio-info")) {
            const int at = value.indexOf(QLatin1String("bitrate="), 0, Qt::CaseInsensitive);
            if (at >= 0) {
                // 8 is the length of "bitrate=". In
                // "ice-samplerate=44100;ice-bitrate=128;ice-channels=2" the key is found at 25, so
                // start is 33, end is 36 and "128" is stored. Without a later ";" the length -1
                // takes the rest.
                const int start = at + 8;
                const int end = value.indexOf(QLatin1Char(';'), start);
                headers.setBitrate(value.mid(start, end < 0 ? -1 : end - start));
            }
        } else if (isName(name, "icy-br", "ice-br")) {
            headers.setBitrate(value);
        }
    }
    headers.setRawText(raw);
    return true;
}

bool TagParser::parseOggComments(const QList<QByteArray> &comments, const QByteArray &codePage,
                                 StreamHeaders &headers)
{
    QString raw;
    for (const QByteArray &bytes : comments) {
        const QString line = decodeLine(bytes, codePage);
        raw += line + QLatin1Char('\n');
        QString name, value;
        splitNameValue(line, QLatin1Char('='), name, value);
        if (isName(name, "TITLE")) {
            headers.setStationName(value);
            headers.setTitle(value);
        }
    }
    headers.setRawText(raw);
    return true;
}

// Without a "StreamTitle=" key it returns false and leaves metaData untouched. Otherwise it sets
// title, URL and raw text together, the URL empty when the block has none, so no URL of an earlier
// track remains.
bool TagParser::parseShoutcastMeta(const QByteArray &block, const QByteArray &codePage, CMetaData &metaData)
{
    const QString text = decodeLine(block, codePage);
    const QLatin1String key("StreamTitle=");
    int at = text.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    int cursor = at + key.size();
    QString title;
    if (cursor < text.size() && text.at(cursor) == QLatin1Char('\'')) {
        // Quoted: the value ends at "';", so a ";" inside the title survives.
        ++cursor;
        // For StreamTitle='A; B'; the cursor is 13 and end is 17, which gives "A; B". An
        // apostrophe inside the title survives as well, unless a ";" follows it directly.
        int end = text.indexOf(QLatin1String("';"), cursor);
        if (end < 0) {
            end = text.size();
            title = text.mid(cursor);
            // A block cut off before "';" yields the rest of the text, less one closing quote.
            if (title.endsWith(QLatin1Char('\'')))
                title.chop(1);
            cursor = end;
        } else {
            title = text.mid(cursor, end - cursor);
            cursor = end + 2;
        }
    } else {
        int end = text.indexOf(QLatin1Char(';'), cursor);
        if (end < 0)
            end = text.size();
        title = text.mid(cursor, end - cursor);
        cursor = end;
    }
    while (cursor < text.size() && text.at(cursor) == QLatin1Char(';'))
        ++cursor;

    QString url;
    const QLatin1String urlKey("StreamURL=");
    // The search starts behind the title, so the same key inside a title is not taken for the real
    // one.
    at = text.indexOf(urlKey, cursor, Qt::CaseInsensitive);
    if (at >= 0) {
        cursor = at + urlKey.size();
        if (cursor < text.size() && text.at(cursor) == QLatin1Char('\''))
            ++cursor;
        int end = cursor;
        while (end < text.size() && text.at(end) != QLatin1Char('\'') && text.at(end) != QLatin1Char(';'))
            ++end;
        url = text.mid(cursor, end - cursor);
    }
    metaData.setTitle(title);
    metaData.setStreamUrl(url);
    metaData.setRawText(text);
    return true;
}

// Collects artist and title first and joins them after the loop, so their order in the comments
// does not matter.
bool TagParser::parseOggMeta(const QList<QByteArray> &comments, const QByteArray &codePage, CMetaData &metaData)
{
    QString raw, artist, title;
    for (const QByteArray &bytes : comments) {
        const QString line = decodeLine(bytes, codePage);
        raw += line + QLatin1Char('\n');
        QString name, value;
        splitNameValue(line, QLatin1Char('='), name, value);
        if (isName(name, "TITLE")) {
            // A "::" makes the title end at its first colon or line break: "Song :: Show" is cut
            // at 5 and trimmed to "Song". A single ":" alone leaves the title whole.
            if (value.contains(QLatin1String("::"))) {
                int end = value.size();
                for (int i = 0; i < value.size(); ++i) {
                    const QChar c = value.at(i);
                    if (c == QLatin1Char(':') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                        end = i;
                        break;
                    }
                }
                title = value.left(end).trimmed();
            } else {
                title = value;
            }
        } else if (isName(name, "ARTIST")) {
            artist = value;
        }
    }
    metaData.setRawText(raw);
    // A stream that sends only one of the two gets that one alone, not " - B".
    if (artist.isEmpty() || title.isEmpty())
        metaData.setTitle(artist.isEmpty() ? title : artist);
    else
        metaData.setTitle(artist + QStringLiteral(" - ") + title);
    return true;
}

} // namespace BASS
