/*
 * Loads the attributes of one ASF stream through TagLib into a table, turning each value back into
 * little-endian bytes of its Windows Media type and those bytes into a display text.
 * loadAttributes drives this: for stream 0 it first writes eight entries from the audio properties
 * and the content description, then appends the matching entries of the attribute map, all through
 * storeAttribute. The name and key lookups read that table, so they find nothing before a load.
 * bitrateKbps and durationSeconds parse the texts valueText makes, so that format and the two
 * parsers must change together.
 */
#include "windowsmedialibrary.h"

#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/asftag.h>

#include <QFile>
#include <QtEndian>

namespace {

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// UTF-16 little endian with its terminating zero, as the header stores it.
QByteArray utf16Value(const TagLib::String &text)
{
    // Goes through UTF-8 so that characters outside Latin-1 survive. An empty text still yields
    // the two zero bytes of the terminator, which valueText shows as empty and not as "***** NULL
    // *****".
    const QString value = QString::fromUtf8(text.toCString(true));
    QByteArray bytes;
    bytes.reserve((value.size() + 1) * 2);
    for (const QChar c : value)
        bytes.append(le16(c.unicode()));
    bytes.append(le16(0));
    return bytes;
}

// Copies the bytes, so the result stays valid after the TagLib file object is gone.
QByteArray toBytes(const TagLib::ByteVector &data)
{
    return QByteArray(data.data(), int(data.size()));
}

// TagLib numbers its types differently (its 0 is Unicode text, here 0 is DWordType), so a plain
// cast would mislabel values. A type not listed gives -1, which loadAttributes skips.
int windowsMediaType(TagLib::ASF::Attribute::AttributeTypes type)
{
    using A = TagLib::ASF::Attribute;
    switch (type) {
    case A::UnicodeType: return CWindowsMediaLibrary::StringType;
    case A::BytesType: return CWindowsMediaLibrary::BinaryType;
    case A::BoolType: return CWindowsMediaLibrary::BoolType;
    case A::DWordType: return CWindowsMediaLibrary::DWordType;
    case A::QWordType: return CWindowsMediaLibrary::QWordType;
    case A::WordType: return CWindowsMediaLibrary::WordType;
    case A::GuidType: return CWindowsMediaLibrary::GuidType;
    }
    return -1;
}

QByteArray rawValue(const TagLib::ASF::Attribute &attribute)
{
    using A = TagLib::ASF::Attribute;
    switch (attribute.type()) {
    case A::UnicodeType: return utf16Value(attribute.toString());
    // A bool takes four bytes because valueText reads it as a 32-bit number and shows anything
    // shorter as False.
    case A::BoolType: return le32(attribute.toBool() ? 1u : 0u);
    case A::DWordType: return le32(attribute.toUInt());
    case A::QWordType: return le64(attribute.toULongLong());
    case A::WordType: return le16(attribute.toUShort());
    case A::BytesType:
    case A::GuidType: return toBytes(attribute.toByteVector());
    }
    return QByteArray();
}

// The decimal number at the start of a text (digits up to the first other
// character), 0 when there is none.
qint64 leadingNumber(const QString &text)
{
    int end = 0;
    // valueText prints a DWord as a signed number, so its text can start with a minus. A minus
    // with no digits after it converts to 0.
    if (end < text.size() && text.at(end) == QLatin1Char('-'))
        ++end;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return text.leftRef(end).toLongLong();
}

// Pads with zeros on the left to the given width: 500 at width 8 gives "000001f4".
QString hex(quint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0'));
}

} // namespace

// The names must match the table exactly. Author, Title, Description, Bitrate and Duration are
// also the names loadAttributes gives its stream 0 entries, so a change there has to be made here
// too. An unknown key gives an empty name, which attributeText takes as no attribute.
QString CWindowsMediaLibrary::attributeName(int key)
{
    switch (key) {
    case AlbumTitleKey: return QStringLiteral("WM/AlbumTitle");
    case AuthorKey: return QStringLiteral("Author");
    case TitleKey: return QStringLiteral("Title");
    case DescriptionKey: return QStringLiteral("Description");
    case LyricsKey: return QStringLiteral("WM/Lyrics");
    case BitrateKey: return QStringLiteral("Bitrate");
    case DurationKey: return QStringLiteral("Duration");
    case GenreKey: return QStringLiteral("WM/Genre");
    case YearKey: return QStringLiteral("WM/Year");
    case TrackKey: return QStringLiteral("WM/Track");
    default: return QString();
    }
}

QString CWindowsMediaLibrary::valueText(int type, const QByteArray &raw)
{
    const auto *data = reinterpret_cast<const uchar *>(raw.constData());
    switch (type) {
    case DWordType: {
        const quint32 value = raw.size() >= 4 ? qFromLittleEndian<quint32>(data) : 0;
        // Signed in decimal but unsigned in hex: all bits set reads "-1, 0xffffffff". Data shorter
        // than the type counts as 0.
        return QStringLiteral("%1, 0x%2").arg(qint32(value)).arg(hex(value, 8));
    }
    case StringType: {
        if (raw.isEmpty())
            return QStringLiteral("***** NULL *****");
        QString text;
        text.reserve(raw.size() / 2);
        // Reads whole 16-bit units; an odd last byte is ignored.
        for (int i = 0; i + 1 < raw.size(); i += 2)
            text.append(QChar(qFromLittleEndian<quint16>(data + i)));
        const bool mark = !text.isEmpty() && (text.at(0) == QChar(0xFEFF) || text.at(0) == QChar(0xFFFE));
        if (raw.size() < (mark ? 4 : 2))
            return QString();
        if (mark)
            text.remove(0, 1);
        // Without its terminating zero (and whatever a writer padded after it).
        const int end = text.indexOf(QChar(0));
        if (end >= 0)
            text.truncate(end);
        return text;
    }
    case BinaryType:
        return QStringLiteral("[%1 bytes]").arg(raw.size());
    case BoolType:
        return raw.size() >= 4 && qFromLittleEndian<quint32>(data) != 0 ? QStringLiteral("True")
                                                                         : QStringLiteral("False");
    case QWordType: {
        const quint64 value = raw.size() >= 8 ? qFromLittleEndian<quint64>(data) : 0;
        // The two halves give 16 hex digits: 2400000000 reads "2400000000, 0x000000008f0d1800".
        // durationSeconds relies on the comma after the decimal number.
        return QStringLiteral("%1, 0x%2%3").arg(value).arg(hex(value >> 32, 8)).arg(hex(value & 0xffffffffu, 8));
    }
    case WordType: {
        const quint16 value = raw.size() >= 2 ? qFromLittleEndian<quint16>(data) : 0;
        return QStringLiteral("%1, 0x%2").arg(value).arg(hex(value, 4));
    }
    case GuidType: {
        // The loop and the fixed offsets below read all 16 bytes, so any other size has to stop
        // here.
        if (raw.size() != 16)
            return QStringLiteral("ERROR");
        QString tail;
        for (int i = 10; i < 16; ++i)
            tail += hex(data[i], 2);
        // The first three groups are little-endian numbers and get their bytes swapped; the last
        // eight bytes are printed in stored order, two of them before the final dash.
        return QStringLiteral("{%1-%2-%3-%4%5-%6}")
            .arg(hex(qFromLittleEndian<quint32>(data), 8), hex(qFromLittleEndian<quint16>(data + 4), 4),
                 hex(qFromLittleEndian<quint16>(data + 6), 4), hex(data[8], 2), hex(data[9], 2), tail)
            .toUpper();
    }
    default:
        return QStringLiteral("Bad data type (%1)").arg(quint16(type));
    }
}

void CWindowsMediaLibrary::storeAttribute(int index, int stream, const QString &name, int type, int language,
                                          const QByteArray &raw)
{
    if (index < 0)
        return;
    // Growing past the end leaves the entries in between with number 0, and findAttribute stops at
    // the first of those. Fill the table from 0 without gaps, or later entries can't be found.
    if (index >= m_table.size())
        m_table.resize(index + 1);
    Attribute &entry = m_table[index];
    entry.number = quint32(index + 1);
    entry.stream = quint16(stream);
    entry.language = quint16(language);
    entry.type = quint32(type);
    entry.name = name;
    entry.rawValue = raw;
    entry.valueText = valueText(type, raw);
}

bool CWindowsMediaLibrary::loadAttributes(const QString &path, int streamNumber)
{
    m_path = path;
    TagLib::ASF::File file(QFile::encodeName(path).constData());
    if (!file.isValid() || !file.tag()) {
        m_result = -1;
        m_failure = QStringLiteral("Failed to open file: %1").arg(path);
        return false;
    }
    TagLib::ASF::Tag *tag = file.tag();
    int index = 0;
    if (streamNumber == 0) {
        // The file's own properties and its content description come first,
        // as a Windows Media header lists them for stream 0.
        const TagLib::ASF::Properties *properties = file.audioProperties();
        const quint64 length = properties ? quint64(properties->lengthInMilliseconds()) : 0;
        const quint32 bitrate = properties ? quint32(properties->bitrate()) * 1000u : 0;
        // Milliseconds times 10000 are 100-nanosecond units: a four-minute file has 240000 ms,
        // stored as 2400000000, which durationSeconds turns back into 240.
        storeAttribute(index++, 0, QStringLiteral("Duration"), QWordType, 0, le64(length * 10000u));
        // TagLib gives kilobits per second, the table holds bits per second: 128 is stored as
        // 128000.
        storeAttribute(index++, 0, QStringLiteral("Bitrate"), DWordType, 0, le32(bitrate));
        // Looks at the whole map, so a picture that belongs to another stream also sets this flag.
        const bool pictures = tag->attributeListMap().contains("WM/Picture");
        storeAttribute(index++, 0, QStringLiteral("HasAttachedImages"), BoolType, 0, le32(pictures ? 1 : 0));
        storeAttribute(index++, 0, QStringLiteral("Title"), StringType, 0, utf16Value(tag->title()));
        storeAttribute(index++, 0, QStringLiteral("Author"), StringType, 0, utf16Value(tag->artist()));
        storeAttribute(index++, 0, QStringLiteral("Copyright"), StringType, 0, utf16Value(tag->copyright()));
        storeAttribute(index++, 0, QStringLiteral("Description"), StringType, 0, utf16Value(tag->comment()));
        storeAttribute(index++, 0, QStringLiteral("Rating"), StringType, 0, utf16Value(tag->rating()));
    }
    // Must be emptied before the loop, which takes a picture only while m_picture is empty.
    m_picture.clear();
    const TagLib::ASF::AttributeListMap &map = tag->attributeListMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString name = QString::fromUtf8(it->first.toCString(true));
        for (const TagLib::ASF::Attribute &attribute : it->second) {
            if (attribute.stream() != streamNumber)
                continue;
            const int type = windowsMediaType(attribute.type());
            if (type < 0)
                continue;
            // The first valid picture is kept as image bytes for pictureData. The attribute itself
            // still goes into the table below, where its text is just its size in bytes.
            if (attribute.type() == TagLib::ASF::Attribute::BytesType && name == QLatin1String("WM/Picture")) {
                const TagLib::ASF::Picture picture = attribute.toPicture();
                if (picture.isValid() && m_picture.isEmpty())
                    m_picture = toBytes(picture.picture());
            }
            // The index advances only for stored attributes, so skipped ones leave no gap.
            storeAttribute(index++, attribute.stream(), name, type, attribute.language(), rawValue(attribute));
        }
    }
    m_result = 0;
    m_failure.clear();
    return true;
}

// With several entries of one name the first wins, so for stream 0 the content description's
// entries come before those of the map. The pointer points into the table and is good only until
// the next storeAttribute or load.
const CWindowsMediaLibrary::Attribute *CWindowsMediaLibrary::findAttribute(const QString &name) const
{
    for (const Attribute &entry : m_table) {
        if (entry.number == 0)
            break;
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

QString CWindowsMediaLibrary::attributeText(int key) const
{
    const QString name = attributeName(key);
    if (name.isEmpty())
        return QString();
    const Attribute *entry = findAttribute(name);
    return entry ? entry->valueText : QString();
}

bool CWindowsMediaLibrary::hasPicture() const
{
    if (m_table.isEmpty())
        return false;
    if (findAttribute(QStringLiteral("WM/Picture")))
        return true;
    // This entry is written only when stream 0 is loaded; for other streams the attribute itself
    // has to be found above.
    const Attribute *images = findAttribute(QStringLiteral("HasAttachedImages"));
    return images && images->valueText == QLatin1String("True");
}

QByteArray CWindowsMediaLibrary::pictureData() const
{
    return m_picture;
}

int CWindowsMediaLibrary::bitrateKbps(const QString &text)
{
    // The blank after the comma marks a text made by valueText: a bare "128000" gives 0, as does
    // an empty text.
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank <= 0)
        return 0;
    return int(leadingNumber(text) / 1000);
}

qint64 CWindowsMediaLibrary::durationSeconds(const QString &text)
{
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma <= 0)
        return 0;
    // Whole seconds, the fraction is dropped: 2409999999 gives 240.
    return leadingNumber(text) / 10000000;
}
