#pragma once

#include <QObject>
#include <QString>

namespace BASS {

// One metadata exclusion rule as the station service sends it: stream
// metadata matching the rule is ignored. Type is "RegEx" (a regular
// expression found anywhere), "Chars" (any one of the characters), "Abs"
// (the whole text) or empty (contained, without regard to case).
// Reached in the engine as BASS::BassQt::MetaDataListItem.
class MetaDataListItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(QString Type READ Type WRITE setType)

public:
    explicit MetaDataListItem(QObject *parent = nullptr);
    MetaDataListItem(const QString &text, const QString &type, QObject *parent = nullptr);
    MetaDataListItem(const MetaDataListItem &other);
    MetaDataListItem &operator=(const MetaDataListItem &other);
    ~MetaDataListItem() override;

    const QString &Text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    const QString &Type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }

    bool operator==(const MetaDataListItem &other) const
    {
        return m_text == other.m_text && m_type == other.m_type;
    }

private:
    QString m_text;
    QString m_type;
};

} // namespace BASS
