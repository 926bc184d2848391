/*
 * Turns two kinds of Windows Media text into fields: header lines into stream properties and
 * script commands into a now-playing title. parseHeader splits each line into name and value and
 * stores the names it knows. parseMeta walks the command with a cursor; the first matching keyword
 * picks the branch, which builds the title in a local string. Title and raw text are stored only
 * at the end, so a rejected command returns before the metadata is touched.
 */
#include "wmatagparser.h"

#include "stringhelpers.h"
#include "tagparser.h"

namespace BASS {

namespace {

bool isName(const QString &name, const char *key)
{
    return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

// A cursor over a script command; searches ignore case.
class Cursor
{
public:
    explicit Cursor(const QString &text) : m_text(text) {}

    bool contains(const char *s) const { return m_text.contains(QLatin1String(s), Qt::CaseInsensitive); }
    bool beginsWith(const char *s) const { return m_text.startsWith(QLatin1String(s), Qt::CaseInsensitive); }
    bool atEnd() const { return m_pos >= m_text.size(); }
    bool on(QChar c) const { return !atEnd() && m_text.at(m_pos) == c; }
    bool on(char c) const { return on(QLatin1Char(c)); }
    void step() { if (!atEnd()) ++m_pos; }
    void rewind() { m_pos = 0; }
    void skipBlanks()
    {
        while (on(' ') || on('\t'))
            ++m_pos;
    }
    // Moves past the next occurrence of s; stays when there is none.
    bool skipPast(const char *s)
    {
        const int at = m_text.indexOf(QLatin1String(s), m_pos, Qt::CaseInsensitive);
        if (at < 0)
            return false;
        m_pos = at + int(qstrlen(s));
        return true;
    }
    // Moves onto the next occurrence of c; stays when there is none.
    void seek(QChar c)
    {
        const int at = m_text.indexOf(c, m_pos);
        if (at >= 0)
            m_pos = at;
    }
    // The text up to the first of the characters (or the end); the cursor
    // stays on that character.
    QString readUpToAnyOf(const QString &set)
    {
        int end = m_pos;
        while (end < m_text.size() && !set.contains(m_text.at(end)))
            ++end;
        const QString out = m_text.mid(m_pos, end - m_pos);
        m_pos = end;
        return out;
    }
    QString readUpTo(char c) { return readUpToAnyOf(QString(QLatin1Char(c))); }
    QString readUpTo(const char *s)
    {
        int end = m_text.indexOf(QLatin1String(s), m_pos, Qt::CaseInsensitive);
        if (end < 0)
            end = m_text.size();
        const QString out = m_text.mid(m_pos, end - m_pos);
        m_pos = end;
        return out;
    }
    QString rest()
    {
        const QString out = m_text.mid(m_pos);
        m_pos = m_text.size();
        return out;
    }
    // The text after the first occurrence of key up to the next "&", read
    // from the start of the text.
    QString valueAfter(const char *key)
    {
        // Rewinding lets the keys come in any order: from "title=B&artist=A" the key "artist="
        // gives "A". The key must be present; without it skipPast() stays at the start and the
        // result is the text up to the first "&".
        rewind();
        skipPast(key);
        return readUpTo('&');
    }

private:
    // A reference, not a copy: the string must outlive the cursor, so a temporary must not be
    // passed to the constructor.
    const QString &m_text;
    int m_pos = 0;
};

void appendPart(QString &result, const QString &part)
{
    // An empty result takes the part without a separator: "" and "B" give "B", while "A" and "B"
    // give "A - B".
    if (!result.isEmpty())
        result += QStringLiteral(" - ");
    result += part;
}

QString decoded(const QString &text)
{
    return QT_EXT::fromPercentEncoding(text);
}

} // namespace

bool WmaTagParser::parseHeader(const QList<QByteArray> &lines, StreamHeaders &headers)
{
    QString raw;
    for (const QByteArray &bytes : lines) {
        const QString line = QString::fromUtf8(bytes);
        raw += line + QLatin1Char('\n');
        QString name, value;
        // An "=" anywhere in the line makes it the separator, so the colon in "title=Live: Part 1"
        // is not taken for one; ":" serves only lines without "=".
        TagParser::splitNameValue(line, line.contains(QLatin1Char('=')) ? QLatin1Char('=') : QLatin1Char(':'), name,
                                  value);
        // Names are compared without regard to case, and unknown ones only reach the raw text.
        // Bitrates are divided by 1000 in whole numbers: 128016 becomes 128, and text that is not
        // a number becomes 0.
        if (isName(name, "WMA_Duration"))
            headers.setDuration(value);
        else if (isName(name, "Bitrate") || isName(name, "CurrentBitrate"))
            headers.setBitrate(QString::number(value.trimmed().toLongLong() / 1000));
        else if (isName(name, "WM/Genre"))
            headers.setGenre(value);
        else if (isName(name, "copyright"))
            headers.setCopyright(value);
        else if (isName(name, "title")) {
            headers.setTitle(value);
            headers.setStationName(value);
        } else if (isName(name, "author"))
            headers.setAuthor(value);
        else if (isName(name, "Seekable"))
            headers.setSeekable(value);
        else if (isName(name, "Stridable"))
            headers.setStridable(value);
        else if (isName(name, "Broadcast"))
            headers.setBroadcast(value);
        else if (isName(name, "Is_Protected"))
            headers.setProtected(value);
        else if (isName(name, "Is_Trusted"))
            headers.setTrusted(value);
    }
    headers.setRawText(raw);
    return true;
}

bool WmaTagParser::parseMeta(const QByteArray &block, CMetaData &metaData)
{
    const QString text = QString::fromUtf8(block);
    Cursor c(text);
    QString result;

    if (c.contains("CAPTION :") || c.contains("CAPTION=")) {
        c.skipPast("CAPTION");
        c.skipBlanks();
        if (c.on('=') || c.on(':'))
            c.step();
        c.skipBlanks();
        // The caption ends at "(" or a line break: "CAPTION : A - B (live)" gives "A - B". One
        // that holds a web address is dropped, which leaves an empty title.
        result = c.readUpToAnyOf(QStringLiteral("(\n\r")).trimmed();
        if (result.contains(QLatin1String("http://"), Qt::CaseInsensitive))
            result.clear();
    } else if (c.beginsWith("data :") || c.beginsWith("data=") || c.beginsWith("artist=")) {
        if (c.contains("artist=")) {
            result = c.valueAfter("artist=");
            if (c.contains("title="))
                appendPart(result, c.valueAfter("title="));
            if (c.contains("duration=")) {
                c.rewind();
                c.skipPast("duration=");
                // Blanks and a second "=" are allowed before the number: "duration= = 200" gives
                // 200. Anything that is not a whole number stores 0.
                c.skipBlanks();
                if (c.on('=')) {
                    c.step();
                    c.skipBlanks();
                }
                bool ok = false;
                const int seconds = c.readUpTo('&').trimmed().toInt(&ok, 10);
                metaData.setDuration(ok ? seconds : 0);
            }
        } else {
            if (c.contains("title=")) {
                c.skipPast("title=");
                result = decoded(c.readUpTo('&'));
                c.step();
            }
            if (c.on('&')) {
                // Reached when two "&" follow the title: "data=1&title=A&&x=B%28live" ends with
                // "B", as "%28" is the encoded opening bracket.
                c.seek(QLatin1Char('='));
                c.step();
                result = decoded(c.readUpTo("%28"));
            } else if (text.contains(QLatin1Char('&'))) {
                result = decoded(c.readUpTo('&'));
                c.step();
                c.skipPast("title=");
                appendPart(result, decoded(c.readUpTo('&')));
                if (c.on('&'))
                    c.step();
            }
        }
    } else if (c.beginsWith("TUNER=")) {
        // "TUNER=1||A|B" gives "A - B": the run of bars is skipped as one, then two fields are
        // read.
        c.seek(QLatin1Char('|'));
        while (c.on('|'))
            c.step();
        result = decoded(c.readUpTo('|'));
        if (c.on('|')) {
            c.step();
            c.skipBlanks();
        }
        appendPart(result, decoded(c.readUpTo('|')));
    } else if (c.beginsWith("XML=")) {
        // nothing to show
    } else if (c.beginsWith("igimptext :")) {
        c.skipPast("igimptext :");
        c.skipBlanks();
        result = c.readUpTo('~');
        c.step();
        // An empty second field rejects the command. Otherwise the second field is skipped and the
        // third added: "igimptext : A~1~B~" gives "A - B".
        if (c.on('~'))
            return false;
        c.seek(QLatin1Char('~'));
        c.step();
        appendPart(result, c.readUpTo('~'));
    } else if (c.beginsWith("text :")) {
        c.skipPast("text :");
        c.skipBlanks();
        result = c.readUpTo('&');
        c.step();
        // Two "&" in a row reject the command.
        if (c.on('&'))
            return false;
        // The named fields replace the leading text: "text : X&currentArtist=A&currentSong=B"
        // gives "A - B".
        if (c.contains("currentArtist="))
            result = c.valueAfter("currentArtist=");
        if (!result.isEmpty())
            result += QStringLiteral(" - ");
        if (c.contains("currentSong="))
            result += c.valueAfter("currentSong=");
    } else {
        // Other commands are read as "name: value" or, only without a colon anywhere, as
        // "name=value"; "a=b:c" gives "c". With neither sign the command is rejected.
        c.readUpTo(':');
        if (!c.on(':')) {
            c.rewind();
            c.readUpTo('=');
            if (!c.on('='))
                return false;
        }
        c.step();
        c.skipBlanks();
        result = c.rest();
    }

    // A branch that found nothing still stores its empty title and the raw text, as for "XML=".
    if (result.contains(QLatin1String("XML:"), Qt::CaseInsensitive) || result.contains(QLatin1Char('%')))
        metaData.setTitle(decoded(result));
    else
        metaData.setTitle(result);
    metaData.setRawText(text);
    return true;
}

} // namespace BASS
