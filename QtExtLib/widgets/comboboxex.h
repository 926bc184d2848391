#pragma once

#include <QComboBox>

namespace QT_EXT {

// A combo box whose accessible name follows the shown entry and which, while
// spoken feedback is on, speaks its name and entry when it takes the focus.
class ComboBoxEx : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBoxEx(QWidget *parent = nullptr);

public slots:
    void slot_currentIndexChanged(const QString &text);

protected:
    void focusInEvent(QFocusEvent *event) override;
};

} // namespace QT_EXT
