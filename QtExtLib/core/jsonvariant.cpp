/*
 * Reads JSON text into QVariant trees and writes such trees back as text. JsonReader moves one
 * cursor, m_i, over the text: peek names the next token without taking it, the read methods step
 * past it, and a failure clears m_ok, on which the enclosing containers give up. The writer
 * appends to a single QString, with write and writeMap calling each other for nested values.
 * Numbers are kept as their digits in a QString, so a number that is read and written again comes
 * out in quotes.
 */
#include "jsonvariant.h"

#include <QHash>
#include <QLocale>
#include <QMap>
#include <QStringList>

#include <cmath>

namespace QT_EXT {

namespace {

// Deeper nesting than this is taken as a broken text, so that hostile input
// cannot exhaust the stack.
constexpr int kMaxDepth = 512;

// Commas are skipped wherever an entry may start and are not required, so [1,,2,] and [1 2] both
// read as two items.
class JsonReader
{
public:
    explicit JsonReader(const QString &text) : m_s(text), m_n(text.size()) {}

    QVariant readTop()
    {
        const QVariant v = readValue(0);
        return v;
    }
    bool ok() const { return m_ok; }

    // The keys point into the text given to the reader, so that QString must outlive members
    // unchanged. Entries keep the order of the text, duplicates included: {"a":1,"b":null} gives a
    // with 1 and b with a null string. A nested object or list gives false, and entries appended
    // before it stay in members.
    bool readFlatObject(QVector<QPair<QStringRef, QString>> *members)
    {
        if (peek() != ObjectOpen)
            return false;
        ++m_i;
        for (;;) {
            const Token t = peek();
            if (t == None)
                return false;
            if (t == Comma) {
                ++m_i;
                continue;
            }
            if (t == ObjectClose) {
                ++m_i;
                return true;
            }
            // The key as readString takes it, when it has no escape.
            ++m_i;
            const int from = m_i;
            skipPlainRun();
            // Stopping at a backslash means the key has an escape; a reference into the text
            // cannot hold the decoded form, so the object is refused.
            if (m_i >= m_n || m_s.at(m_i) != QLatin1Char('"'))
                return false;
            const QStringRef key = m_s.midRef(from, m_i - from);
            ++m_i;
            if (peek() != Colon)
                return false;
            ++m_i;
            QString value;
            switch (peek()) {
            case String:
                value = readString().toString();
                if (!m_ok)
                    return false;
                break;
            case Number: value = readNumber().toString(); break;
            case True: m_i += 4; value = QStringLiteral("true"); break;
            case False: m_i += 5; value = QStringLiteral("false"); break;
            case Null: m_i += 4; break;
            default: return false;
            }
            members->append(qMakePair(key, value));
        }
    }

private:
    enum Token { None, ObjectOpen, ObjectClose, ArrayOpen, ArrayClose, Colon, Comma, String, Number, True, False, Null };

    void skipWhite()
    {
        while (m_i < m_n) {
            const ushort c = m_s.at(m_i).unicode();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_i;
        }
    }

    // Past the characters of a string up to its closing quote or an escape.
    void skipPlainRun()
    {
        const QChar *const data = m_s.constData();
        while (m_i < m_n && data[m_i] != QLatin1Char('"') && data[m_i] != QLatin1Char('\\'))
            ++m_i;
    }

    // Compares only the given length; what follows the word is left for the next peek.
    bool wordAt(const char *word, int length) const
    {
        return m_n - m_i >= length && m_s.midRef(m_i, length) == QLatin1String(word, length);
    }

    // Moves past blanks but not past the token, so it can be called repeatedly. None stands both
    // for the end of the text and for a character that starts no token.
    Token peek()
    {
        skipWhite();
        if (m_i >= m_n)
            return None;
        const ushort c = m_s.at(m_i).unicode();
        switch (c) {
        case '{': return ObjectOpen;
        case '}': return ObjectClose;
        case '[': return ArrayOpen;
        case ']': return ArrayClose;
        case ':': return Colon;
        case ',': return Comma;
        case '"': return String;
        default: break;
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return Number;
        if (wordAt("true", 4))
            return True;
        if (wordAt("false", 5))
            return False;
        if (wordAt("null", 4))
            return Null;
        return None;
    }

    QVariant fail()
    {
        m_ok = false;
        return QVariant();
    }

    // Depth grows by one per container: in [[1]] the outer list is read at 0, the inner one at 1
    // and the number at 2. A value deeper than 512 fails.
    QVariant readValue(int depth)
    {
        if (depth > kMaxDepth)
            return fail();
        switch (peek()) {
        case ObjectOpen: return readObject(depth + 1);
        case ArrayOpen: return readArray(depth + 1);
        case String: return readString();
        case Number: return readNumber();
        case True: m_i += 4; return true;
        case False: m_i += 5; return false;
        case Null: m_i += 4; return QVariant();
        default: return fail();
        }
    }

    // A repeated key replaces the earlier value, and QVariantMap sorts by key, so the order of the
    // text is lost. A failure returns an empty map, which only m_ok tells apart from a real {}.
    QVariant readObject(int depth)
    {
        ++m_i; // "{"
        QVariantMap map;
        for (;;) {
            const Token t = peek();
            if (t == None) {
                fail();
                return QVariantMap();
            }
            if (t == Comma) {
                ++m_i;
                continue;
            }
            if (t == ObjectClose) {
                ++m_i;
                return map;
            }
            const QVariant key = readString();
            if (!m_ok || peek() != Colon) {
                fail();
                return QVariantMap();
            }
            ++m_i;
            const QVariant value = readValue(depth);
            if (!m_ok)
                return QVariantMap();
            map.insert(key.toString(), value);
        }
    }

    QVariant readArray(int depth)
    {
        ++m_i; // "["
        QVariantList list;
        for (;;) {
            const Token t = peek();
            if (t == None) {
                fail();
                return QVariantList();
            }
            if (t == Comma) {
                ++m_i;
                continue;
            }
            if (t == ArrayClose) {
                ++m_i;
                return list;
            }
            // One unreadable item discards the whole list, including the items already read.
            const QVariant value = readValue(depth);
            if (!m_ok)
                return QVariantList();
            list.append(value);
        }
    }

    QVariant readString()
    {
        skipWhite();
        ++m_i; // the opening quote, whatever it is
        QString out;
        while (m_i < m_n) {
            // A run of plain characters is taken in one piece.
            const int from = m_i;
            skipPlainRun();
            if (m_i > from)
                out += m_s.midRef(from, m_i - from);
            if (m_i >= m_n)
                break;
            // skipPlainRun stopped before the end, so this is either the closing quote or the
            // backslash of an escape.
            const QChar c = m_s.at(m_i++);
            if (c == QLatin1Char('"'))
                return out;
            if (m_i >= m_n)
                break;
            const QChar e = m_s.at(m_i++);
            switch (e.unicode()) {
            case '"': case '\\': case '/': out += e; break;
            case 'b': out += QChar(8); break;
            case 'f': out += QChar(12); break;
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            case 'u':
                if (m_n - m_i < 4)
                    return fail();
                out += QChar(ushort(m_s.midRef(m_i, 4).toInt(nullptr, 16)));
                m_i += 4;
                break;
            default: break; // an unknown escape is dropped
            }
        }
        return fail(); // unterminated
    }

    // The run of characters is neither converted nor checked, so 12345678901234567890 keeps its
    // digits, which a double would not.
    QVariant readNumber()
    {
        skipWhite();
        const int from = m_i;
        static const QString chars = QStringLiteral("0123456789+-.eE");
        while (m_i < m_n && chars.contains(m_s.at(m_i)))
            ++m_i;
        return m_s.mid(from, m_i - from);
    }

    // A reference, not a copy: the text must live as long as the reader.
    const QString &m_s;
    const int m_n;
    int m_i = 0;
    bool m_ok = true;
};

void writeString(QString &out, const QString &s)
{
    out += QLatin1Char('"');
    out += jsonEscape(s);
    out += QLatin1Char('"');
}

// Declared ahead because writeMap and write call each other.
void write(QString &out, const QVariant &v);

template<typename Map>
void writeMap(QString &out, const Map &map)
{
    out += QLatin1Char('{');
    bool first = true;
    // A QVariantMap gives its keys sorted; a QVariantHash promises no order, so its text may
    // differ between runs.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        writeString(out, it.key());
        out += QLatin1Char(':');
        write(out, it.value());
    }
    out += QLatin1Char('}');
}

void write(QString &out, const QVariant &v)
{
    // A null QString inside the variant counts as null too and is written as null, not as an empty
    // pair of quotes.
    if (v.isNull()) {
        out += QLatin1String("null");
        return;
    }
    switch (int(v.userType())) {
    case QMetaType::QString:
        writeString(out, v.toString());
        return;
    case QMetaType::Bool:
        out += v.toBool() ? QLatin1String("true") : QLatin1String("false");
        return;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Long: case QMetaType::LongLong:
    case QMetaType::SChar:
        out += QString::number(v.toLongLong());
        return;
    case QMetaType::UInt: case QMetaType::UShort: case QMetaType::ULong: case QMetaType::ULongLong:
    case QMetaType::UChar:
        out += QString::number(v.toULongLong());
        return;
    case QMetaType::Double: case QMetaType::Float: {
        const double d = v.toDouble();
        // JSON has no infinity or NaN, hence null. Other values get the fewest digits that read
        // back as the same double, so 0.1 is written as 0.1.
        if (!std::isfinite(d))
            out += QLatin1String("null");
        else
            out += QString::number(d, 'g', QLocale::FloatingPointShortest);
        return;
    }
    case QMetaType::QVariantMap:
        writeMap(out, v.toMap());
        return;
    case QMetaType::QVariantHash:
        writeMap(out, v.toHash());
        return;
    case QMetaType::QStringList: {
        out += QLatin1Char('[');
        const QStringList list = v.toStringList();
        for (int i = 0; i < list.size(); ++i) {
            if (i)
                out += QLatin1Char(',');
            writeString(out, list.at(i));
        }
        out += QLatin1Char(']');
        return;
    }
    case QMetaType::QVariantList: {
        out += QLatin1Char('[');
        const QVariantList list = v.toList();
        for (int i = 0; i < list.size(); ++i) {
            if (i)
                out += QLatin1Char(',');
            write(out, list.at(i));
        }
        out += QLatin1Char(']');
        return;
    }
    // Types without a case above, QByteArray among them, end here.
    default:
        out += QLatin1String("null"); // no JSON form; keeps the text readable
        return;
    }
}

} // namespace

// Callers should test ok, not the value: {"a": gives an empty map with ok false, while a JSON null
// gives an invalid QVariant with ok true. Text after the first value is not looked at.
QVariant parseJson(const QString &text, bool *ok)
{
    if (text.isNull()) {
        if (ok)
            *ok = false;
        return QVariant();
    }
    JsonReader reader(text);
    const QVariant value = reader.readTop();
    if (ok)
        *ok = reader.ok();
    return value;
}

bool readFlatJsonObject(const QString &text, QVector<QPair<QStringRef, QString>> *members)
{
    if (!members || text.isNull())
        return false;
    JsonReader reader(text);
    return reader.readFlatObject(members);
}

QString toJson(const QVariant &value)
{
    QString out;
    write(out, value);
    return out;
}

QString jsonEscape(const QString &s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == '\\' || u == '\'' || u == '"')
            out += QLatin1String("\\u") + QStringLiteral("%1").arg(u, 4, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

void htmlEscape(QString &s)
{
    // The ampersand goes first: done later, it would also change the entities made here, turning <
    // into &amp;lt; instead of &lt;.
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

void htmlUnescape(QString &s)
{
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // The order shows on doubly escaped text: &amp;lt; becomes &lt; here and < below, while
    // &amp;#39; stops at &#39; because that entity was handled before.
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
}

} // namespace QT_EXT
