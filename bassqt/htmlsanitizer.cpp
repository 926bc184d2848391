/*
 * Rebuilds HTML from a whitelist in one forward pass. sanitizeHtml() copies the text runs through
 * appendText(), has readTag() take each tag apart, and writes permitted tags anew from the parsed
 * name and attributes instead of copying their source. Attribute values are decoded, checked and
 * escaped again on the way out. Names are lowered while parsing, so the tag and attribute sets
 * must hold lower-case entries.
 */
#include "htmlsanitizer.h"

#include <QSet>
#include <QStringList>

namespace BASS {

namespace {

// A tag found neither here nor in droppedTags() loses its markup but keeps its content.
const QSet<QString> &allowedTags()
{
    static const QSet<QString> tags = {
        QStringLiteral("a"),      QStringLiteral("abbr"),  QStringLiteral("b"),   QStringLiteral("blockquote"),
        QStringLiteral("br"),     QStringLiteral("cite"),  QStringLiteral("code"), QStringLiteral("dd"),
        QStringLiteral("div"),    QStringLiteral("dl"),    QStringLiteral("dt"),  QStringLiteral("em"),
        QStringLiteral("h1"),     QStringLiteral("h2"),    QStringLiteral("h3"),  QStringLiteral("h4"),
        QStringLiteral("h5"),     QStringLiteral("h6"),    QStringLiteral("hr"),  QStringLiteral("i"),
        QStringLiteral("img"),    QStringLiteral("li"),    QStringLiteral("ol"),  QStringLiteral("p"),
        QStringLiteral("pre"),    QStringLiteral("q"),     QStringLiteral("s"),   QStringLiteral("small"),
        QStringLiteral("span"),   QStringLiteral("strong"), QStringLiteral("sub"), QStringLiteral("sup"),
        QStringLiteral("table"),  QStringLiteral("tbody"), QStringLiteral("td"),  QStringLiteral("th"),
        QStringLiteral("thead"),  QStringLiteral("tr"),    QStringLiteral("u"),   QStringLiteral("ul"),
        QStringLiteral("html"),   QStringLiteral("font"),  QStringLiteral("center"),
    };
    return tags;
}

// Elements whose whole content goes with them.
const QSet<QString> &droppedTags()
{
    static const QSet<QString> tags = {
        QStringLiteral("script"), QStringLiteral("style"),  QStringLiteral("iframe"),
        QStringLiteral("frame"),  QStringLiteral("frameset"), QStringLiteral("object"),
        QStringLiteral("embed"),  QStringLiteral("applet"), QStringLiteral("noscript"),
        QStringLiteral("template"), QStringLiteral("form"), QStringLiteral("textarea"),
        QStringLiteral("select"), QStringLiteral("svg"),    QStringLiteral("math"),
        QStringLiteral("head"),   QStringLiteral("title"),
    };
    return tags;
}

// Passing here is not enough for href and src; sanitizeHtml() also puts their values through
// safeUrl().
bool allowedAttribute(const QString &name)
{
    static const QSet<QString> names = {
        QStringLiteral("href"),  QStringLiteral("src"),    QStringLiteral("alt"),  QStringLiteral("title"),
        QStringLiteral("class"), QStringLiteral("width"),  QStringLiteral("height"), QStringLiteral("colspan"),
        QStringLiteral("rowspan"), QStringLiteral("align"), QStringLiteral("color"), QStringLiteral("size"),
    };
    return names.contains(name);
}

bool safeUrl(const QString &value)
{
    // Blanks and control characters are removed and letters lowered before the comparison, so a
    // scheme split by a tab or written in mixed case is still recognised: "Java<tab>Script:x" is
    // compared as "javascript" and refused.
    QString compact;
    for (const QChar c : value) {
        if (c.unicode() > 0x20)
            compact += c.toLower();
    }
    const int colon = compact.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return true; // relative
    const int slash = compact.indexOf(QLatin1Char('/'));
    const int query = compact.indexOf(QLatin1Char('?'));
    const int hash = compact.indexOf(QLatin1Char('#'));
    // A missing character has index -1 and must not count as standing before the colon. In
    // "page?t=1:30" the "?" at 4 precedes the colon at 8, so the value is relative; "host:80/x"
    // has its colon first, so "host" is taken as a scheme and refused.
    auto before = [colon](int at) { return at >= 0 && at < colon; };
    if (before(slash) || before(query) || before(hash))
        return true; // the colon is not a scheme separator
    const QString scheme = compact.left(colon);
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto");
}

// Reads the text from i up to the end of a tag; false when it has no end.
bool readTag(const QString &html, int &i, QString &name, bool &closing, QStringList &attributes,
             bool &selfClosing)
{
    const int n = html.size();
    // Works on a local position; i is moved past the ">" only on success.
    int p = i + 1;
    closing = p < n && html.at(p) == QLatin1Char('/');
    if (closing)
        ++p;
    const int nameStart = p;
    // The name stays empty for "<!DOCTYPE html>", as "!" is no name character. Its words are then
    // read as attributes, and the empty name is in neither tag set, so the whole declaration
    // disappears.
    while (p < n && (html.at(p).isLetterOrNumber() || html.at(p) == QLatin1Char('-') || html.at(p) == QLatin1Char(':')))
        ++p;
    name = html.mid(nameStart, p - nameStart).toLower();
    attributes.clear();
    selfClosing = false;
    for (;;) {
        // A slash marks the tag as self-closing only if no attribute follows it, since the flag is
        // reset below before each attribute. In an unquoted value, as in href=a/, the slash
        // belongs to the value.
        while (p < n && (html.at(p).isSpace() || html.at(p) == QLatin1Char('/'))) {
            if (html.at(p) == QLatin1Char('/'))
                selfClosing = true;
            ++p;
        }
        if (p >= n)
            return false;
        if (html.at(p) == QLatin1Char('>')) {
            i = p + 1;
            return true;
        }
        selfClosing = false;
        const int attrStart = p;
        // A stray "=" stops this loop at once and leaves the name empty. The "=" and its value are
        // still consumed below, so the outer loop moves on, but nothing is recorded.
        while (p < n && !html.at(p).isSpace() && html.at(p) != QLatin1Char('=') && html.at(p) != QLatin1Char('>'))
            ++p;
        const QString attrName = html.mid(attrStart, p - attrStart).toLower();
        while (p < n && html.at(p).isSpace())
            ++p;
        QString value;
        bool hasValue = false;
        if (p < n && html.at(p) == QLatin1Char('=')) {
            hasValue = true;
            ++p;
            while (p < n && html.at(p).isSpace())
                ++p;
            if (p < n && (html.at(p) == QLatin1Char('"') || html.at(p) == QLatin1Char('\''))) {
                const QChar quote = html.at(p++);
                // The search goes for the same quote character, so a ">" inside a quoted value
                // does not end the tag. Without a closing quote the tag counts as unfinished.
                const int end = html.indexOf(quote, p);
                if (end < 0)
                    return false;
                value = html.mid(p, end - p);
                p = end + 1;
            } else {
                const int valueStart = p;
                while (p < n && !html.at(p).isSpace() && html.at(p) != QLatin1Char('>'))
                    ++p;
                value = html.mid(valueStart, p - valueStart);
            }
        }
        if (!attrName.isEmpty()) {
            // Name and value go in as a pair, even without a value, because sanitizeHtml() walks
            // the list in steps of two.
            attributes << attrName << (hasValue ? value : QString());
        }
    }
}

QString decodeBasicEntities(QString value)
{
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&#39;"), QLatin1String("'"));
    value.replace(QLatin1String("&apos;"), QLatin1String("'"));
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // Must come last: "&amp;lt;" is to become "&lt;", but decoding "&amp;" first would turn it
    // into "<".
    value.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
}

// Text between tags: kept as written, except that a bare "<" or ">" and an
// "&" that starts no entity are escaped.
void appendText(QString &out, const QString &text)
{
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<')) {
            out += QLatin1String("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QLatin1String("&gt;");
        } else if (c == QLatin1Char('&')) {
            // Looks ahead for an optional "#", then one to ten letters or digits and a ";". So
            // "&nbsp;" keeps its "&", while "AT&T" becomes "AT&amp;T".
            int j = i + 1;
            if (j < n && text.at(j) == QLatin1Char('#'))
                ++j;
            const int start = j;
            while (j < n && j - start < 10 && text.at(j).isLetterOrNumber())
                ++j;
            if (j > start && j < n && text.at(j) == QLatin1Char(';'))
                out += c;
            else
                out += QLatin1String("&amp;");
        } else {
            out += c;
        }
    }
}

} // namespace

QString escapeHtml(const QString &text)
{
    QString out = text.toHtmlEscaped();
    // Done after toHtmlEscaped(), which would otherwise escape the "&" of "&#39;" again.
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

QString sanitizeHtml(const QString &html)
{
    QString out;
    out.reserve(html.size());
    const int n = html.size();
    int i = 0;
    // Start of the text not yet written. Branches that move i past markup must move textStart
    // along, or that markup would be written out as text.
    int textStart = 0;
    QString name;
    QStringList attributes;
    bool closing = false;
    bool selfClosing = false;
    while (i < n) {
        if (html.at(i) != QLatin1Char('<')) {
            ++i;
            continue;
        }
        appendText(out, html.mid(textStart, i - textStart));
        if (html.midRef(i, 4) == QLatin1String("<!--")) {
            // A comment that is never closed takes the rest of the input with it.
            const int end = html.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            textStart = i;
            continue;
        }
        const QChar next = i + 1 < n ? html.at(i + 1) : QChar();
        // A "<" that cannot begin a tag is text: "a < b" gives "a &lt; b". Scanning resumes right
        // after it.
        if (!(next.isLetter() || next == QLatin1Char('/') || next == QLatin1Char('!') || next == QLatin1Char('?'))) {
            out += QLatin1String("&lt;");
            textStart = ++i;
            continue;
        }
        int p = i;
        if (!readTag(html, p, name, closing, attributes, selfClosing)) {
            i = n; // an unfinished tag at the end is dropped
            textStart = n;
            break;
        }
        i = p;
        textStart = i;
        // A lone closing tag of a dropped element does not enter here; it is removed by the
        // allowedTags() test below.
        if (!closing && droppedTags().contains(name)) {
            if (selfClosing)
                continue;
            // Skip to the matching close tag (or the end).
            const QString close = QStringLiteral("</") + name;
            int end = html.indexOf(close, i, Qt::CaseInsensitive);
            // With no close tag, everything up to the end is dropped.
            if (end < 0) {
                i = textStart = n;
                break;
            }
            const int gt = html.indexOf(QLatin1Char('>'), end);
            i = textStart = gt < 0 ? n : gt + 1;
            continue;
        }
        if (!allowedTags().contains(name))
            continue;
        if (closing) {
            out += QStringLiteral("</") + name + QLatin1Char('>');
            continue;
        }
        out += QLatin1Char('<') + name;
        for (int a = 0; a + 1 < attributes.size(); a += 2) {
            const QString &attr = attributes.at(a);
            if (!allowedAttribute(attr))
                continue;
            // Decoding comes first so that safeUrl() sees the value as it will be written, and so
            // that "&amp;" is not escaped twice. Entities left undecoded get their "&" escaped:
            // "javascript&#58;x" has no colon, passes as relative and is written as
            // "javascript&amp;#58;x", which stays plain characters.
            const QString value = decodeBasicEntities(attributes.at(a + 1));
            if ((attr == QLatin1String("href") || attr == QLatin1String("src")) && !safeUrl(value))
                continue;
            out += QLatin1Char(' ') + attr + QStringLiteral("=\"") + escapeHtml(value) + QLatin1Char('"');
        }
        out += selfClosing ? QStringLiteral(" />") : QStringLiteral(">");
    }
    // Writes the text after the last tag; where the rest was dropped, textStart is at the end and
    // this adds nothing.
    appendText(out, html.mid(textStart));
    return out;
}

} // namespace BASS
