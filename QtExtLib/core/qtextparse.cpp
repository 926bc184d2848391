/*
 * Scans one text with a single cursor that searches, moves and reads share, and translates
 * character entities. A read remembers the cursor, moves it to a stop and returns the stretch in
 * between; the markup methods chain such moves and reads, and several of them decode entities in
 * the piece they cut out. As nearly all methods start from where the last one left the cursor, the
 * order of calls matters, and looking at earlier text again takes a rewind() or setPos(). There is
 * one mark for the whole object, which the counting of characters and strings also uses. The
 * entity functions at the end work on plain strings and need no cursor.
 */
#include "qtextparse.h"

#include "stringhelpers.h"


namespace QT_EXT {

namespace {


struct Entity
{
    const char *name; // without "&"
    // Must be one more than the characters in name, as entityAt() compares length - 1 characters:
    // "amp;" has 4, so 5. The decoders also use it to step over the whole entity.
    int length;       // with "&"
    QChar value;
};

// The names include the semicolon, so "&amp" without one is not recognised. Numeric references
// such as "&#39;" have no entry and stay as they are.
const Entity kEntities[] = {
    {"amp;", 5, QLatin1Char('&')},  {"quot;", 6, QLatin1Char('"')}, {"lt;", 4, QLatin1Char('<')},
    {"gt;", 4, QLatin1Char('>')},   {"nbsp;", 6, QLatin1Char(' ')}, {"apos;", 6, QLatin1Char('\'')},
};

// The entity starting at `at` (which holds "&"), or nullptr.
const Entity *entityAt(const QString &s, int at, Qt::CaseSensitivity cs)
{
    for (const Entity &e : kEntities) {
        // midRef() clips at the end of the text, so a cut-off "&am" merely compares unequal.
        if (s.midRef(at + 1, e.length - 1).compare(QLatin1String(e.name), cs) == 0)
            return &e;
    }
    return nullptr;
}

} // namespace

// --- construction and state -------------------------------------------------------

QtTextParse::QtTextParse(QObject *parent) : QObject(parent) {}

QtTextParse::QtTextParse(const QString &text, QObject *parent) : QObject(parent)
{
    setText(text);
}

QtTextParse::QtTextParse(const char16_t *text, QObject *parent) : QObject(parent)
{
    // A null pointer gives an empty text; otherwise fromUtf16() reads up to the terminating zero.
    setText(text ? QString::fromUtf16(text) : QString());
}

QtTextParse::~QtTextParse() = default;

// Copies the text with its cursor, end and mark, so scanning goes on at the same place. The
// QObject side, such as the parent, is untouched.
QtTextParse &QtTextParse::operator=(const QtTextParse &other)
{
    m_text = other.m_text;
    m_cursor = other.m_cursor;
    m_end = other.m_end;
    m_mark = other.m_mark;
    return *this;
}

QtTextParse &QtTextParse::setText(const QString &text)
{
    // Old positions mean nothing in the new text. m_end also has to be zeroed here, because the
    // line below sets it only for a text that is not empty, where length() - 1 cannot wrap around
    // as a uint.
    m_cursor = m_end = m_mark = 0;
    m_text = text;
    if (!m_text.isEmpty())
        m_end = uint(m_text.length() - 1);
    return *this;
}

// length() itself is a valid position, but anything beyond goes to the last character. With 5
// characters, setPos(5) gives 5 and setPos(6) gives 4.
void QtTextParse::setPos(uint n)
{
    if (n <= uint(m_text.length()))
        m_cursor = n;
    else
        toEnd();
}

// Stops on the last character, not past it, so atEnd() is still false for a text that is not
// empty. Backward seeks and skips can start from here; from length() their loops do not run at
// all.
void QtTextParse::toEnd()
{
    m_cursor = m_text.isEmpty() ? 0 : m_end;
}

// --- stepping ---------------------------------------------------------------------

void QtTextParse::next()
{
    if (!atEnd())
        ++m_cursor;
}

void QtTextParse::prev()
{
    if (m_cursor > 0)
        --m_cursor;
}

void QtTextParse::advance(int n)
{
    for (; n > 0 && !atEnd(); --n)
        next();
}

void QtTextParse::retreat(int n)
{
    for (; n > 0 && !atStart(); --n)
        prev();
}

// --- tests ------------------------------------------------------------------------

bool QtTextParse::isAt(const QString &s, bool cs) const
{
    // Near the end midRef() returns fewer characters than s has, which compares unequal. An empty
    // s matches nowhere.
    return !s.isEmpty() && m_text.midRef(int(m_cursor), s.length()).compare(s, sensitivity(cs)) == 0;
}

bool QtTextParse::startsWith(const QString &s, bool cs) const
{
    return !s.isEmpty() && m_text.startsWith(s, sensitivity(cs));
}

bool QtTextParse::contains(const QString &s, bool cs) const
{
    return !s.isEmpty() && m_text.contains(s, sensitivity(cs));
}

bool QtTextParse::containsAnyOf(const QString &set) const
{
    for (const QChar c : set)
        if (m_text.contains(c))
            return true;
    return false;
}

bool QtTextParse::containsAhead(const QString &s) const
{
    return !s.isEmpty() && m_text.indexOf(s, int(m_cursor)) >= 0;
}

bool QtTextParse::hasLetterAhead() const
{
    for (int i = int(m_cursor); i < m_text.length(); ++i)
        if (m_text.at(i).isLetter())
            return true;
    return false;
}

bool QtTextParse::hasDigitAhead() const
{
    for (int i = int(m_cursor); i < m_text.length(); ++i)
        if (m_text.at(i).isDigit())
            return true;
    return false;
}

// Judges by the first occurrence in the whole text, not the one nearest the cursor. In "a,b,c"
// with the cursor at 2, the comma at 1 decides: false with after, true without. A missing
// character counts as after, and one exactly under the cursor gives false either way.
bool QtTextParse::isCharAhead(QChar c, bool after) const
{
    const int at = m_text.indexOf(c);
    if (after)
        return at < 0 || at > int(m_cursor);
    return at >= 0 && at < int(m_cursor);
}

// --- moves ------------------------------------------------------------------------

void QtTextParse::find(const QString &s, bool forward, bool cs)
{
    if (s.isEmpty())
        return;
    if (forward) {
        const int at = m_text.indexOf(s, int(m_cursor), sensitivity(cs));
        if (at >= 0)
            m_cursor = uint(at);
    } else {
        // Backward also takes the first occurrence in the text rather than the nearest one, and
        // moves only if that is not beyond the cursor.
        const int at = m_text.indexOf(s, 0, sensitivity(cs));
        if (at >= 0 && uint(at) <= m_cursor)
            m_cursor = uint(at);
    }
}

// Skips every copy that follows directly: on "ababX" with "ab" the cursor ends on X. Going
// backward it expects to stand on the first character of a copy.
void QtTextParse::skipString(const QString &s, bool forward, bool cs)
{
    if (s.isEmpty())
        return;
    while (!atEnd() && isAt(s, cs)) {
        if (forward) {
            advance(s.length());
        } else {
            retreat(s.length());
            // retreat() cannot go below 0, so a match at the start would otherwise repeat this
            // loop forever.
            if (atStart())
                break;
        }
    }
}

void QtTextParse::skipPast(const QString &s, bool forward, bool cs)
{
    find(s, forward, cs);
    skipString(s, forward, cs);
}

// Without a match the cursor ends at length() going forward and at 0 going backward, so the caller
// has to test the character there. The other seeks and skips by character follow the same pattern.
void QtTextParse::seekChar(QChar c, bool forward)
{
    while (!atEnd() && currentChar() != c) {
        // prev() does nothing at 0, so without this exit a backward search would never end.
        if (!forward && atStart())
            break;
        step(forward);
    }
}

void QtTextParse::skipChar(QChar c, bool forward)
{
    while (!atEnd() && currentChar() == c) {
        if (!forward && atStart())
            break;
        step(forward);
    }
}

void QtTextParse::seekPastChar(QChar c, bool forward)
{
    seekChar(c, forward);
    skipChar(c, forward);
}

void QtTextParse::seekAnyOf(const QString &set, bool forward)
{
    while (!atEnd() && !set.contains(currentChar())) {
        if (!forward && atStart())
            break;
        step(forward);
    }
}

void QtTextParse::skipAnyOf(const QString &set, bool forward)
{
    while (!atEnd() && set.contains(currentChar())) {
        if (!forward && atStart())
            break;
        step(forward);
    }
}

void QtTextParse::skipLower(bool forward)
{
    while (!atEnd() && currentChar().isLower()) {
        if (!forward && atStart())
            break;
        step(forward);
    }
}

void QtTextParse::skipUpper(bool forward)
{
    while (!atEnd() && currentChar().isUpper()) {
        if (!forward && atStart())
            break;
        step(forward);
    }
}

// Passes a '>' first, so that a cursor on a '<' does not find its own tag: in "<a><b>" it goes
// from 0 to 3. From text in front of a tag, that tag is passed too.
bool QtTextParse::nextTag()
{
    seekChar(QLatin1Char('>'));
    seekChar(QLatin1Char('<'));
    return isChar('<');
}

bool QtTextParse::skipTag(bool skipWhite)
{
    if (isChar('&')) {
        // An entity counts as a tag here and ends after its semicolon; skipWhite has no effect on
        // it.
        seekPastChar(QLatin1Char(';'));
    } else {
        seekChar(QLatin1Char('<'));
        seekChar(QLatin1Char('>'));
        // Passes just one '>', so a second one directly behind it remains as text. At the end of
        // the text this does nothing.
        next();
        if (skipWhite)
            skipAnyOf(QStringLiteral("\r\n \t"));
    }
    return true;
}

// The first skipTag() runs whatever the cursor is on, so text in front of the next tag is passed
// as well: from the start of "x<b>y" the cursor reaches y. With skipWhite, tags separated by line
// breaks or blanks go in one call.
void QtTextParse::skipTags(bool skipWhite)
{
    do {
        skipTag(skipWhite);
    } while (isChar('<'));
}

// --- reads ------------------------------------------------------------------------

QString QtTextParse::readUpTo(const QString &s, bool cs)
{
    if (atEnd())
        return QString();
    const int from = int(m_cursor);
    // An empty marker counts as not found, so the rest of the text is read.
    const int at = s.isEmpty() ? -1 : m_text.indexOf(s, from, sensitivity(cs));
    const int to = at < 0 ? m_text.length() : at;
    m_cursor = uint(to);
    return take(from, to);
}

QString QtTextParse::readUntil(const QString &s, bool cs)
{
    const QString result = readUpTo(s, cs);
    // Skips a whole run of markers, so empty fields vanish: "a,,b" read with "," returns "a" and
    // leaves the cursor on b.
    skipString(s, true, false);
    return result;
}

QString QtTextParse::readUpToChar(QChar c, bool include)
{
    if (atEnd())
        return QString();
    const int from = int(m_cursor);
    const int at = m_text.indexOf(c, from);
    // On "key=val" with '=' at 3, include ends the read at 4 and returns "key="; otherwise it ends
    // at 3 and the cursor stays on '='.
    const int to = at < 0 ? m_text.length() : at + (include ? 1 : 0);
    m_cursor = uint(to);
    return take(from, to);
}

QString QtTextParse::readUntilChar(QChar c, bool include)
{
    const QString result = readUpToChar(c, include);
    // Even with include, only the first c is in the result; further copies behind it are dropped.
    skipChar(c);
    return result;
}

QString QtTextParse::readUpToAnyOf(const QString &set)
{
    const int from = int(m_cursor);
    seekAnyOf(set);
    return take(from, int(m_cursor));
}

QString QtTextParse::readUntilAnyOf(const QString &set)
{
    const QString result = readUpToAnyOf(set);
    skipAnyOf(set);
    return result;
}

QString QtTextParse::readWhileAnyOf(const QString &set)
{
    const int from = int(m_cursor);
    skipAnyOf(set);
    return take(from, int(m_cursor));
}

QString QtTextParse::readWhileChar(QChar c)
{
    const int from = int(m_cursor);
    skipChar(c);
    return take(from, int(m_cursor));
}

QString QtTextParse::readToEnd()
{
    if (atEnd())
        return QString();
    const int from = int(m_cursor);
    m_cursor = uint(m_text.length());
    return take(from, int(m_cursor));
}

// --- markup -----------------------------------------------------------------------

QString QtTextParse::getAttribute(const QString &name)
{
    // The leading space keeps "href" from matching inside "data-href=", but also means that an
    // attribute after a tab or line break is not found. The test covers the whole text while the
    // move starts at the cursor, so the cursor has to be in front of the attribute.
    const QString marker = QLatin1Char(' ') + name + QLatin1Char('=');
    if (!contains(marker, false))
        return QString();
    skipPast(marker, true, false);
    skipBlanks();
    if (isChar('='))
        next();
    skipBlanks();
    if (isChar('"'))
        next();
    // Expects a value in double quotes. Decoding comes after the cut, so that an encoded quote
    // does not end the value: "say &quot;hi&quot;" is read whole and then becomes say "hi".
    QString value = readUntilChar(QLatin1Char('"'), false);
    decodeXmlEntities(value);
    return value;
}

QString QtTextParse::getTagAttribute(const QString &tag, const QString &name)
{
    // Has no '>' because attributes follow the name. It therefore matches as a prefix: "a" also
    // finds "<abbr".
    const QString open = QLatin1Char('<') + tag;
    if (!contains(open, false))
        return QString();
    skipPast(open, true, false);
    return getAttribute(name);
}

QString QtTextParse::getElementText(const QString &tag, const QString &closeTag, bool outer)
{
    // Matches only an opening tag without attributes.
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + (closeTag.isEmpty() ? tag : closeTag) + QLatin1Char('>');
    if (!contains(open, false) || !contains(close, false))
        return QString();
    // For outer the cursor stays on the opening tag, so the read below includes it. The closing
    // tag is appended in the caller's spelling: "<B>x</B>" asked for as "b" gives "<B>x</b>".
    if (outer)
        find(open, true, false);
    else
        skipPast(open, true, false);
    skipBlanks();
    QString result = readUntil(close, false);
    if (outer)
        result += close;
    // Done after the cut, so an encoded "&lt;/b&gt;" inside the element is not taken for its end.
    decodeXmlEntities(result);
    return result;
}

// Searches from the cursor, so it has to stand in front of the title. Entities in the result stay
// encoded.
QString QtTextParse::getTitle()
{
    skipPast(QStringLiteral("<title>"), true, false);
    return readUpToAnyOf(QStringLiteral("<"));
}

QString QtTextParse::readHref()
{
    if (!isAt(QStringLiteral("href="), false))
        return QString();
    seekChar(QLatin1Char('='));
    skipAnyOf(QStringLiteral("'=\""));
    const QString value = readUpToAnyOf(QStringLiteral(">'\""));
    skipAnyOf(QStringLiteral("'>\""));
    if (!isChar('>'))
        seekPastChar(QLatin1Char('>'));
    return value;
}

QString QtTextParse::toPlainText()
{
    QString result;
    while (!atEnd()) {
        if (isChar('<')) {
            next();
            // Tests a prefix, so "<br>", "<br/>" and "<br />" all give a line break.
            if (isAt(QStringLiteral("br"), false))
                result += QLatin1Char('\n');
            seekChar(QLatin1Char('>'));
        } else if (const Entity *e = isChar('&') ? entityAt(m_text, int(m_cursor), Qt::CaseInsensitive) : nullptr) {
            result += e->value;
            // Stops on the semicolon, since the next() shared by all branches takes the last step:
            // for "&lt;" 3 here and 1 there.
            advance(e->length - 1);
        } else {
            result += currentChar();
        }
        next();
    }
    return result;
}

void QtTextParse::appendPlainText(QString &out)
{
    // Each piece is decoded once, as it is read; text already in `out` is left alone.
    while (!atEnd()) {
        QString piece = readUpToChar(QLatin1Char('<'), false);
        decodeXmlEntities(piece);
        out += piece;
        if (isChar('<'))
            skipTags(true);
    }
}

QString QtTextParse::decodedText() const
{
    return decodedXmlEntities(m_text);
}

// --- counting and numbers ---------------------------------------------------------

int QtTextParse::countChar(QChar c)
{
    // Replaces a mark the caller may have set.
    setMark();
    const int n = m_text.midRef(int(m_cursor)).count(c);
    gotoMark();
    return n;
}

int QtTextParse::countString(const QString &s)
{
    if (s.isEmpty())
        return 0;
    setMark();
    int n = 0;
    // Going on at + 1 counts overlapping copies: "aaa" holds "aa" twice.
    for (int at = m_text.indexOf(s, int(m_cursor)); at >= 0; at = m_text.indexOf(s, at + 1))
        ++n;
    gotoMark();
    return n;
}

// Covers the whole text and leaves the cursor at 0. Each round takes a word with the blanks behind
// it, so "one two " gives 2. Only spaces and tabs separate words; a line break does not.
int QtTextParse::countWords()
{
    rewind();
    int n = 0;
    while (!atEnd()) {
        seekBlank();
        skipBlanks();
        ++n;
    }
    rewind();
    return n;
}

// Reads from the cursor and expects a text without outer blanks, since any blank means a whole
// number comes first: "1 3/4" gives 1 + 3/4 = 1.75, "3/4" gives 0.75. A text without a slash gives
// 0, even if it is a number.
double QtTextParse::parseFraction()
{
    if (!m_text.contains(QLatin1Char('/')))
        return 0;
    int whole = 0;
    if (containsAnyOf(QStringLiteral(" \t"))) {
        whole = readUpToBlank().toInt();
        skipBlanks();
    }
    const int numerator = readUntilAnyOf(QStringLiteral("/")).toInt();
    const int denominator = readToEnd().toInt();
    // Also catches a denominator that is not a number, as toInt() then returns 0. The whole part
    // is dropped too.
    if (denominator == 0)
        return 0;
    if (numerator == 0)
        return whole;
    return whole + double(numerator) / double(denominator);
}

// --- static helpers ---------------------------------------------------------------

QString QtTextParse::urlDecode(const QString &s)
{
    return fromPercentEncoding(s);
}

QString QtTextParse::urlEncode(const QString &s)
{
    return toPercentEncoding(s);
}

void QtTextParse::addTrailingSlash(QString &s)
{
    // The qualifier is needed: the member hides the function of the same name, so a plain call
    // would recurse without end.
    QT_EXT::addTrailingSlash(s);
}

int QtTextParse::compareNoCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

void QtTextParse::makeSafeName(QString &s)
{
    makeNameSafe(s, false);
}

// --- entities ---------------------------------------------------------------------

void decodeXmlEntities(QString &s)
{
    int at = s.indexOf(QLatin1Char('&'));
    if (at < 0)
        return;
    QString out;
    out.reserve(s.size());
    int from = 0;
    // `from` marks where the text not yet copied begins, `at` where the search goes on. In
    // "a&x&lt;b" the first "&" is no entity, so only `at` moves; at 3 "a&x" and "<" are appended,
    // both go to 7, and the "b" follows after the loop.
    for (; at >= 0; at = s.indexOf(QLatin1Char('&'), at)) {
        // Case counts here, unlike in toPlainText(): "&AMP;" stays as it is.
        const Entity *e = entityAt(s, at, Qt::CaseSensitive);
        if (!e) {
            ++at;
            continue;
        }
        out += s.midRef(from, at - from);
        out += e->value;
        at += e->length;
        from = at;
    }
    out += s.midRef(from);
    s = out;
}

QString decodedXmlEntities(const QString &s)
{
    QString copy = s;
    decodeXmlEntities(copy);
    return copy;
}

void encodeXmlEntities(QString &s)
{
    // Text that is already encoded is encoded again: "&amp;" becomes "&amp;amp;".
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('\''), QLatin1String("&apos;"));
}

void encodeHtmlEntities(QString &s)
{
    // Has to come before the line breaks, or the "<br>" tags inserted below would be escaped
    // themselves.
    encodeXmlEntities(s);
    // Pairs go first, or the "\r" would be left in front of each "<br>". A lone "\r" is kept.
    s.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    s.replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

QString encodedHtmlEntities(const QString &s)
{
    QString copy = s;
    encodeHtmlEntities(copy);
    return copy;
}

} // namespace QT_EXT
