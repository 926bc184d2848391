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
    return m_reader->attributes().value(name).toString();
}

QString BaseRadioXmlParser::readElementText()
{
    if (!m_reader->isStartElement())
        return QString();
    return m_reader->readElementText(QXmlStreamReader::IncludeChildElements);
}

QString BaseRadioXmlParser::readText()
{
    return m_reader->text().toString();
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
