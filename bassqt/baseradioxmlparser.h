#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QXmlStreamReader>

namespace BASS {

// Keeps track of where the XML reader of a directory reply stands: the open
// elements, the one that opened last, its parent and the one that closed
// last. The texts it gives back are as the XML reader decoded them, once: a
// name written "&amp;lt;b&amp;gt;" in the reply is "&lt;b&gt;".
class BaseRadioXmlParser
{
public:
    explicit BaseRadioXmlParser(QXmlStreamReader *reader);
    virtual ~BaseRadioXmlParser();

    virtual void onStartElement();
    virtual void onEndElement();
    virtual QString elementText();
    virtual QString currentText();
    virtual QString attribute(const QString &name);
    virtual QString readElementText();
    virtual QString readText();

    void clear();
    bool atEnd() const { return m_reader->atEnd(); }
    QXmlStreamReader::TokenType readNext() { return m_reader->readNext(); }
    bool isStartElement() const { return m_reader->isStartElement(); }
    bool isEndElement() const { return m_reader->isEndElement(); }
    bool isText() const { return m_reader->isCharacters() && !m_reader->isWhitespace(); }

    // The open elements, outermost first, and how many there are.
    QStringList elementStack() const;
    int depth() const { return m_stack.size(); }
    const QString &closedName() const { return m_closedName; }
    const QString &parentName() const { return m_parentName; }
    const QString &currentName() const { return m_currentName; }
    QXmlStreamReader *reader() const { return m_reader; }

private:
    static constexpr int SharedNameSlots = 128;
    const QString &sharedName(const QStringRef &name);

    QXmlStreamReader *m_reader;
    QString m_names[SharedNameSlots]; // element names met, two to a pair of slots
    QVarLengthArray<QString, 16> m_stack;
    QString m_closedName;
    QString m_parentName;
    QString m_currentName;
};

} // namespace BASS
