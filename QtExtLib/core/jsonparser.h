#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace QT_EXT {

// Walks a reply read by parseJson and announces every text value (numbers
// and booleans included) with its key: lists element by element, maps in key
// order, nested containers depth first. Entities in the texts are decoded.
class JsonParser : public QObject
{
    Q_OBJECT
public:
    explicit JsonParser(QObject *parent = nullptr);

    void parse(const QVariant &value);

signals:
    void signal_itemFound(QString key, QString text, QVariant value);

private:
    void walk(const QVariant &value, int depth);
};

} // namespace QT_EXT
