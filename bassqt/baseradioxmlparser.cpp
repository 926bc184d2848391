#include "baseradioxmlparser.h"

#include <QHash>
#include <QMutex>

#include <cstdlib>
#include <cstring>

namespace BASS {

namespace {

// Element names are kept as strings of the static kind, made once for the
// whole run: their copies (the open elements, the current, parent and
// closed names, and whatever a reader keeps of them) take and drop no
// reference, where a list of thousands of records would otherwise count
// several references per element. Long names and names past the first
// few thousand are ordinary strings, so a reply of ever new names costs no
// lasting memory.
constexpr int MaxStaticNameLength = 64;
constexpr int MaxStaticNames = 4096;

struct StaticNames
{
    QMutex mutex;
    QHash<QString, QString> names;
};

QString staticName(const QChar *text, int size)
{
    if (size > MaxStaticNameLength)
        return QString(text, size);
    // Never freed: the strings handed out must outlive every copy.
    static StaticNames *const pool = new StaticNames;
    QMutexLocker lock(&pool->mutex);
    const auto found = pool->names.constFind(QString::fromRawData(text, size));
    if (found != pool->names.constEnd())
        return found.value();
    if (pool->names.size() >= MaxStaticNames)
        return QString(text, size);
    void *block = std::malloc(sizeof(QStringData) + size_t(size + 1) * sizeof(ushort));
    if (!block)
        return QString(text, size);
    auto *data = static_cast<QStringData *>(block);
    data->ref.atomic.storeRelaxed(-1); // static: never counted, never freed
    data->size = size;
    data->alloc = 0;
    data->capacityReserved = 0;
    data->offset = sizeof(QStringData);
    std::memcpy(data->data(), text, size_t(size) * sizeof(ushort));
    data->data()[size] = 0;
    const QString name(QStringDataPtr{data});
    pool->names.insert(QString(text, size), name);
    return name;
}

// Element names are short: compared in place, from the end (names of one
// list mostly differ there or in their length).
inline bool sameName(const QString &known, const QStringRef &name)
{
    int size = name.size();
    if (known.size() != size)
        return false;
    const QChar *a = known.constData();
    const QChar *b = name.unicode();
    while (size > 0) {
        --size;
        if (a[size] != b[size])
            return false;
    }
    return true;
}

} // namespace

const QList<QPair<QString, QString>> &xmlEntities()
{
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("&lt;"), QStringLiteral("<")},
        {QStringLiteral("&gt;"), QStringLiteral(">")},
        {QStringLiteral("&quot;"), QStringLiteral("\"")},
        {QStringLiteral("&apos;"), QStringLiteral("'")},
        {QStringLiteral("&amp;"), QStringLiteral("&")},
    };
    return table;
}

void decodeXmlEntities(QString &text)
{
    // Most texts hold no "&" at all; most are short, and looked at here.
    int first = -1;
    if (text.size() <= 64) {
        const QChar *chars = text.constData();
        for (int i = 0; i < text.size(); ++i) {
            if (chars[i] == QLatin1Char('&')) {
                first = i;
                break;
            }
        }
    } else {
        first = text.indexOf(QLatin1Char('&'));
    }
    if (first < 0)
        return;
    const auto &table = xmlEntities();
    // The entity at the position, or -1.
    const auto entityAt = [&](int at) {
        for (int e = 0; e < table.size(); ++e) {
            if (text.midRef(at, table.at(e).first.size()) == table.at(e).first)
                return e;
        }
        return -1;
    };
    // Text with no entity in it stays as it is, '&' or not.
    while (first >= 0 && entityAt(first) < 0)
        first = text.indexOf(QLatin1Char('&'), first + 1);
    if (first < 0)
        return;
    QString out;
    out.reserve(text.size());
    out.append(text.constData(), first);
    int i = first;
    while (i < text.size()) {
        // The text up to the next '&' is taken over as one run.
        int amp = text.indexOf(QLatin1Char('&'), i);
        if (amp < 0)
            amp = text.size();
        out.append(text.constData() + i, amp - i);
        i = amp;
        if (i >= text.size())
            break;
        const int entity = entityAt(i);
        if (entity >= 0) {
            out += table.at(entity).second;
            i += table.at(entity).first.size();
        } else {
            out += text.at(i++);
        }
    }
    text = out;
}

BaseRadioXmlParser::BaseRadioXmlParser(QXmlStreamReader *reader)
    : m_reader(reader)
{
}

BaseRadioXmlParser::~BaseRadioXmlParser() = default;

// A list repeats the same few element names thousands of times: each is
// made once and shared. The names are kept in a small table by a cheap
// hash of their length and a few of their letters, two to a pair of slots,
// the one met last first; a new name pushes out the older of the pair, so a
// reply of ever new names costs no more than one string each.
const QString &BaseRadioXmlParser::sharedName(const QStringRef &name)
{
    const int size = name.size();
    quint64 key = quint64(size);
    if (size > 0) {
        const QChar *text = name.unicode();
        for (const int at : {0, qMin(1, size - 1), size / 2, qMax(0, size - 2), size - 1})
            key = (key << 11) ^ text[at].unicode();
    }
    key ^= key >> 33;
    key *= Q_UINT64_C(0xff51afd7ed558ccd);
    key ^= key >> 33;
    QString *pair = m_names + (key % (SharedNameSlots / 2)) * 2;
    if (sameName(pair[0], name))
        return pair[0];
    if (sameName(pair[1], name))
        pair[0].swap(pair[1]);
    else {
        pair[1] = staticName(name.unicode(), size);
        pair[0].swap(pair[1]);
    }
    return pair[0];
}

void BaseRadioXmlParser::onStartElement()
{
    if (!m_reader->isStartElement())
        return;
    const QString &name = sharedName(m_reader->name());
    if (!m_currentName.isSharedWith(name))
        m_currentName = name;
    m_stack.append(name);
    if (m_stack.size() >= 2) {
        const QString &parent = m_stack.at(m_stack.size() - 2);
        if (!m_parentName.isSharedWith(parent))
            m_parentName = parent;
    }
}

void BaseRadioXmlParser::onEndElement()
{
    if (!m_reader->isEndElement())
        return;
    // The element that closes is the one opened last.
    if (!m_stack.isEmpty() && sameName(m_stack.last(), m_reader->name())) {
        m_closedName = std::move(m_stack.last());
        m_stack.removeLast();
    } else {
        m_closedName = sharedName(m_reader->name());
        if (!m_stack.isEmpty())
            m_stack.removeLast();
    }
}

QString BaseRadioXmlParser::elementText()
{
    return readElementText();
}

QString BaseRadioXmlParser::currentText()
{
    return readText();
}

QString BaseRadioXmlParser::attribute(const QString &name)
{
    QString value = m_reader->attributes().value(name).toString();
    decodeXmlEntities(value);
    return value;
}

QString BaseRadioXmlParser::readElementText()
{
    if (!m_reader->isStartElement())
        return QString();
    QString text = m_reader->readElementText(QXmlStreamReader::IncludeChildElements);
    decodeXmlEntities(text);
    return text;
}

QString BaseRadioXmlParser::readText()
{
    QString text = m_reader->text().toString();
    decodeXmlEntities(text);
    return text;
}

QStringList BaseRadioXmlParser::elementStack() const
{
    QStringList names;
    names.reserve(m_stack.size());
    for (const QString &name : m_stack)
        names << name;
    return names;
}

void BaseRadioXmlParser::clear()
{
    m_stack.clear();
    m_closedName.clear();
    m_parentName.clear();
    m_currentName.clear();
}

} // namespace BASS
