#include "baseradioxmlparser.h"

namespace BASS {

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
    if (!text.contains(QLatin1Char('&')))
        return;
    const auto &table = xmlEntities();
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        if (text.at(i) == QLatin1Char('&')) {
            bool matched = false;
            for (const auto &entry : table) {
                if (text.midRef(i, entry.first.size()) == entry.first) {
                    out += entry.second;
                    i += entry.first.size();
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        out += text.at(i++);
    }
    text = out;
}

BaseRadioXmlParser::BaseRadioXmlParser(QXmlStreamReader *reader)
    : m_reader(reader)
{
}

BaseRadioXmlParser::~BaseRadioXmlParser() = default;

// A list repeats the same few element names thousands of times: each is
// made once and shared. The names kept are bounded, so a reply of ever new
// names costs no more than one string each.
QString BaseRadioXmlParser::sharedName(const QStringRef &name)
{
    const uint key = qHash(name);
    const auto it = m_names.constFind(key);
    if (it != m_names.constEnd() && it.value() == name)
        return it.value();
    const QString made = name.toString();
    if (m_names.size() < MaxSharedNames)
        m_names.insert(key, made);
    return made;
}

void BaseRadioXmlParser::onStartElement()
{
    if (!m_reader->isStartElement())
        return;
    m_currentName = sharedName(m_reader->name());
    m_stack.append(m_currentName);
    if (m_stack.size() >= 2)
        m_parentName = m_stack.at(m_stack.size() - 2);
}

void BaseRadioXmlParser::onEndElement()
{
    if (!m_reader->isEndElement())
        return;
    // The element that closes is the one opened last.
    if (!m_stack.isEmpty() && m_stack.constLast() == m_reader->name())
        m_closedName = m_stack.takeLast();
    else {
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

void BaseRadioXmlParser::clear()
{
    m_stack.clear();
    m_closedName.clear();
    m_parentName.clear();
    m_currentName.clear();
}

} // namespace BASS
