#pragma once
// QtTextParse: a cursor over one text, for reading HTML pages, XML fragments,
// stream headers, playlists and plain-text replies.
//
// The cursor runs from 0 to length() inclusive; it may stand one past the last
// character after reads and steps, and no move leaves that range. A missing
// marker either leaves the cursor where it was (find, skipPast, getAttribute,
// getElementText, getTagAttribute) or lets a read run to the end of the text
// (readUpTo, readUntil and the character and set reads). Reads return what
// they pass over; the text itself is never changed. "Set" arguments are
// strings whose characters form a set (" \t" is space and tab). Searches go
// forward and without regard to case unless told otherwise.

#include <QObject>
#include <QString>

namespace QT_EXT {

class QtTextParse : public QObject
{
    Q_OBJECT
public:
    explicit QtTextParse(QObject *parent = nullptr);
    explicit QtTextParse(const QString &text, QObject *parent = nullptr);
    explicit QtTextParse(const char16_t *text, QObject *parent = nullptr); // zero-terminated UTF-16
    ~QtTextParse() override;
    QtTextParse &operator=(const QtTextParse &other);

    QtTextParse &setText(const QString &text);
    const QString &text() const { return m_text; }
    int length() const { return m_text.length(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    // Cursor.
    uint pos() const { return m_cursor; }
    void setPos(uint n);
    void rewind() { m_cursor = 0; }
    void toEnd();
    uint setMark() { m_mark = m_cursor; return m_mark; }
    void gotoMark() { setPos(m_mark); }
    bool atEnd() const { return m_text.isEmpty() || int(m_cursor) >= m_text.length(); }
    bool atStart() const { return m_cursor == 0; }
    QChar currentChar() const { return int(m_cursor) < m_text.length() ? m_text.at(int(m_cursor)) : QChar(); }

    // Stepping.
    void next();
    void prev();
    void step(bool forward = true) { forward ? next() : prev(); }
    uint nextPos() { next(); return m_cursor; }
    uint posThenNext() { const uint p = m_cursor; next(); return p; }
    uint prevPos() { prev(); return m_cursor; }
    uint posThenPrev() { const uint p = m_cursor; prev(); return p; }
    void advance(int n);
    void retreat(int n);

    // Tests; none moves the cursor.
    bool isChar(QChar c) const { return currentChar() == c; }
    bool isChar(char c) const { return currentChar() == QLatin1Char(c); }
    bool isBlank() const { return isChar(' ') || isChar('\t'); }
    bool isOneOf(const QString &set) const { return !atEnd() && set.contains(currentChar()); }
    bool isAt(const QString &s, bool cs = false) const;
    bool isAtLink() const { return isAt(QStringLiteral("<a href"), false); }
    bool startsWith(const QString &s, bool cs = false) const;
    bool contains(const QString &s, bool cs = false) const;
    bool containsChar(QChar c) const { return m_text.contains(c); }
    bool containsAnyOf(const QString &set) const;
    bool containsAhead(const QString &s) const;
    bool hasLetterAhead() const;
    bool hasDigitAhead() const;
    bool isCharAhead(QChar c, bool after = true) const;
    int indexOf(const QString &s) const { return m_text.indexOf(s, int(m_cursor)); }
    int indexOf(const QString &s, int from) const { return m_text.indexOf(s, from); }
    int indexOf(QChar c) const { return m_text.indexOf(c, int(m_cursor)); }
    int indexOf(QChar c, int from) const { return m_text.indexOf(c, from); }

    // Moves.
    void find(const QString &s, bool forward = true, bool cs = false);
    void skipString(const QString &s, bool forward = true, bool cs = false);
    void skipPast(const QString &s, bool forward = true, bool cs = false);
    void seekChar(QChar c, bool forward = true);
    void skipChar(QChar c, bool forward = true);
    void seekPastChar(QChar c, bool forward = true);
    void seekAnyOf(const QString &set, bool forward = true);
    void skipAnyOf(const QString &set, bool forward = true);
    void seekBlank(bool forward = true) { seekAnyOf(QStringLiteral(" \t"), forward); }
    void skipBlanks(bool forward = true) { skipAnyOf(QStringLiteral(" \t"), forward); }
    void skipLower(bool forward = true);
    void skipUpper(bool forward = true);
    bool nextTag();
    bool skipTag(bool skipWhite = false);
    void skipTags(bool skipWhite = false);

    // Reads, from the character under the cursor.
    QString readUpTo(const QString &s, bool cs = false);
    QString readUntil(const QString &s, bool cs = false);
    QString readUpToChar(QChar c, bool include = false);
    QString readUntilChar(QChar c, bool include = false);
    QString readUpToAnyOf(const QString &set);
    QString readUntilAnyOf(const QString &set);
    QString readWhileAnyOf(const QString &set);
    QString readWhileChar(QChar c);
    QString readUpToBlank() { return readUpToAnyOf(QStringLiteral(" \t")); }
    QString readBlanks() { return readWhileAnyOf(QStringLiteral(" \t")); }
    QString readToEnd();

    // Markup.
    QString getAttribute(const QString &name);
    QString getTagAttribute(const QString &tag, const QString &name);
    QString getElementText(const QString &tag, const QString &closeTag = QString(), bool outer = false);
    QString getTitle();
    QString readHref();
    QString toPlainText();
    void appendPlainText(QString &out);
    QString decodedText() const;

    // Counting and numbers.
    int countChar(QChar c);
    int countString(const QString &s);
    int countWords();
    double parseFraction();

    static QString urlDecode(const QString &s);
    static QString urlEncode(const QString &s);
    static void addTrailingSlash(QString &s);
    static int compareNoCase(const QString &a, const QString &b);
    static void makeSafeName(QString &s);

private:
    Qt::CaseSensitivity sensitivity(bool cs) const { return cs ? Qt::CaseSensitive : Qt::CaseInsensitive; }
    QString take(int from, int to) const { return m_text.mid(from, to - from); }

    uint m_cursor = 0;
    uint m_end = 0;
    uint m_mark = 0;
    QString m_text;
};

// Entities. Decoding goes once from left to right, so "&amp;lt;" becomes
// "&lt;"; encoding replaces "&" first, so it never escapes its own output.
void decodeXmlEntities(QString &s);
QString decodedXmlEntities(const QString &s);
void encodeXmlEntities(QString &s);
void encodeHtmlEntities(QString &s);
QString encodedHtmlEntities(const QString &s);

} // namespace QT_EXT
