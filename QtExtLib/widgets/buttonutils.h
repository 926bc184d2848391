#pragma once

#include <QList>
#include <QObject>

class QAbstractButton;

namespace QT_EXT {

// Gives every button of a list a keyboard mnemonic that no other button of
// the same list uses.
class ButtonUtils : public QObject
{
    Q_OBJECT
public:
    explicit ButtonUtils(QObject *parent = nullptr);

    virtual void assignMnemonics(const QList<QAbstractButton *> &buttons);
};

} // namespace QT_EXT
