#include "settingsvariants.h"

#include <QDataStream>
#include <QFile>
#include <QLoggingCategory>
#include <QMetaType>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcSettingsFile, "ondavia.settings.file", QtInfoMsg)

namespace QT_EXT {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// One logical line of an INI file read the way the settings reader reads
// it: a line break inside quotes or after a backslash does not end it, a
// ";" outside quotes does (and a ";" that opens a line makes it a comment).
struct IniLine
{
    int start = 0;  // first byte of the line's text
    int end = 0;    // byte after its text
    int equals = -1; // the "=" between key and value, or -1
};

bool readIniLine(const QByteArray &data, int &pos, IniLine &line)
{
    const int size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    line.start = pos;
    while (line.start < size && isBlank(data.at(line.start)))
        ++line.start;
    int i = line.start;
    while (i < size) {
        const char ch = data.at(i++);
        if (ch == '=') {
            if (!inQuotes && line.equals < 0)
                line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == line.start + 1) {
                ++line.start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            if (i == line.start + 1) {
                // A comment: the line after it is the next one.
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && isBlank(data.at(i)))
                    ++i;
                line.start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.end = i;
    return line.end > line.start;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends one character of a value as the settings reader makes it and as
// the variant reader gets it back (one byte per character; what does not
// fit a byte becomes "?").
void appendUnit(QByteArray &out, uint unit)
{
    out.append(unit <= 0xff ? char(unit) : '?');
}

// The texts of one value with the file's escapes and quotes undone: one
// text, or the items of a list (commas outside quotes).
QList<QByteArray> valueTexts(const QByteArray &data, int from, int to)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                      {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QList<QByteArray> items;
    QByteArray current;
    bool inQuotes = false;
    int i = from;
    const auto skipBlanks = [&] {
        while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
            ++i;
    };
    skipBlanks();
    while (i < to) {
        const char ch = data.at(i);
        if (ch == '\\') {
            ++i;
            if (i >= to)
                break;
            const char code = data.at(i++);
            bool named = false;
            for (const auto &escape : escapes) {
                if (code == escape[0]) {
                    current.append(escape[1]);
                    named = true;
                    break;
                }
            }
            if (named)
                continue;
            if (code == 'x' || (code >= '0' && code <= '7')) {
                // Every digit that follows belongs to the escape.
                const bool hex = code == 'x';
                if (hex && (i >= to || hexValue(data.at(i)) < 0))
                    continue;
                uint value = hex ? 0 : uint(code - '0');
                while (i < to) {
                    const int digit = hex ? hexValue(data.at(i)) : (data.at(i) >= '0' && data.at(i) <= '7' ? data.at(i) - '0' : -1);
                    if (digit < 0)
                        break;
                    value = ((value << (hex ? 4 : 3)) + uint(digit)) & 0xffff;
                    ++i;
                }
                appendUnit(current, value);
            } else if (code == '\n' || code == '\r') {
                if (i < to && (data.at(i) == '\n' || data.at(i) == '\r') && data.at(i) != code)
                    ++i;
            }
            // Any other escaped character is left out.
        } else if (ch == '"') {
            ++i;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (ch == ',' && !inQuotes) {
            items << current;
            current.clear();
            ++i;
            skipBlanks();
        } else {
            current.append(ch);
            ++i;
        }
    }
    items << current;
    return items;
}

// The variant stream's type ids as this version of the reader knows them
// (the settings reader reads variants as the oldest stream version does).
int currentTypeId(quint32 stored)
{
    if (stored == 127)
        return QMetaType::User;
    if (stored >= 128)
        return int(stored - 97);
    if (stored == 75)
        return QMetaType::QSizePolicy;
    if (stored > 75 && stored <= 86)
        return int(stored - 1);
    return int(stored);
}

bool readHead(const QByteArray &bytes, SettingsVariantHead *head)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 stored = 0;
    stream >> stored;
    if (stream.status() != QDataStream::Ok)
        return false;
    head->type = currentTypeId(stored);
    head->typeName.clear();
    if (head->type != QMetaType::User)
        return true;
    quint32 length = 0;
    stream >> length;
    if (stream.status() != QDataStream::Ok || length == 0xffffffffu || length > quint32(bytes.size() - 8))
        return false;
    head->typeName = bytes.mid(8, int(length));
    if (head->typeName.endsWith('\0'))
        head->typeName.chop(1);
    return true;
}

const QByteArray &variantMarker()
{
    static const QByteArray marker = QByteArrayLiteral("@Variant(");
    return marker;
}

} // namespace

bool isBoundedVariantType(int type)
{
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QUuid:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QColor:
    case QMetaType::QFont:
        return true;
    default:
        return false;
    }
}

QVector<QPair<int, int>> refusedVariantLines(const QByteArray &text, const SettingsVariantFilter &accept)
{
    QVector<QPair<int, int>> refused;
    // Most files hold no variant at all.
    if (!text.contains('@'))
        return refused;
    int pos = 0;
    IniLine line;
    while (pos < text.size()) {
        if (!readIniLine(text, pos, line)) {
            if (pos >= text.size())
                break;
            ++pos;
            continue;
        }
        if (line.equals < 0 || text.at(line.start) == '[')
            continue;
        bool refuse = false;
        for (const QByteArray &item : valueTexts(text, line.equals + 1, line.end)) {
            // What the settings reader hands to the variant reader.
            if (!item.startsWith(variantMarker()) || !item.endsWith(')'))
                continue;
            SettingsVariantHead head;
            const QByteArray inside = item.mid(variantMarker().size(), item.size() - variantMarker().size() - 1);
            if (!readHead(inside, &head) || !accept(head)) {
                refuse = true;
                break;
            }
        }
        if (!refuse)
            continue;
        // The line goes with its line break.
        int end = line.end;
        if (end < text.size() && text.at(end) == '\r')
            ++end;
        if (end < text.size() && text.at(end) == '\n')
            ++end;
        refused.append(qMakePair(line.start, end));
    }
    return refused;
}

bool removeRefusedVariants(const QString &path, const SettingsVariantFilter &accept)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // nothing to read
    const QByteArray text = file.readAll();
    file.close();
    const QVector<QPair<int, int>> refused = refusedVariantLines(text, accept);
    if (refused.isEmpty())
        return true;

    // The file as it was stays beside the one that is read.
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    if (!QFile::copy(path, aside)) {
        qCWarning(lcSettingsFile).noquote() << "The settings file" << path
                                            << "holds values that cannot be read safely and cannot be set aside";
        return false;
    }
    QByteArray kept;
    kept.reserve(text.size());
    int at = 0;
    for (const auto &range : refused) {
        kept.append(text.constData() + at, range.first - at);
        at = range.second;
    }
    kept.append(text.constData() + at, text.size() - at);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(kept) != kept.size() || !out.commit()) {
        qCWarning(lcSettingsFile).noquote() << "The settings file" << path
                                            << "holds values that cannot be read safely and cannot be written";
        return false;
    }
    qCWarning(lcSettingsFile).noquote() << "The settings file" << path << "held" << refused.size()
                                        << "values that cannot be read safely; they were taken out, the file as it was is kept as"
                                        << aside;
    return true;
}

bool removeUnboundedVariants(const QString &path)
{
    return removeRefusedVariants(path, [](const SettingsVariantHead &head) { return isBoundedVariantType(head.type); });
}

} // namespace QT_EXT
