/*
 * Turns a parsed reply into a flat stream of signals: walk goes down lists and maps, and a map
 * entry holding a plain value is emitted with its key, its decoded text and the untouched value.
 * The signals are emitted inside parse, so directly connected slots have run when it returns.
 */
#include "jsonparser.h"

#include "jsonvariant.h"

#include <QVariantList>
#include <QVariantMap>

namespace QT_EXT {

namespace {

// Deeper nesting than any reply has; keeps a hostile reply off the stack.
constexpr int kMaxDepth = 256;

// The HTML entities a reply's texts carry, and JavaScript's escaped quote.
QString decodeEntities(QString text)
{
    htmlUnescape(text);
    text.replace(QLatin1String("\\'"), QLatin1String("'"));
    return text;
}

// Types outside this list go on to walk, which ignores what is neither list nor map, so a JSON
// null is passed over silently.
bool isText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

} // namespace

JsonParser::JsonParser(QObject *parent)
    : QObject(parent)
{
}

void JsonParser::parse(const QVariant &value)
{
    walk(value, 0);
}

void JsonParser::walk(const QVariant &value, int depth)
{
    if (depth > kMaxDepth)
        return;
    if (value.userType() == QMetaType::QVariantList || value.userType() == QMetaType::QStringList) {
        const QVariantList list = value.toList();
        for (const QVariant &item : list)
            walk(item, depth + 1);
        return;
    }
    // A bare text in a list has no key and ends here without a signal.
    if (value.userType() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = value.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (isText(it.value()))
            emit signal_itemFound(it.key(), decodeEntities(it.value().toString()), it.value());
        else
            walk(it.value(), depth + 1);
    }
}

} // namespace QT_EXT
