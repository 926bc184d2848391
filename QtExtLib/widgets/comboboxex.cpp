/*
 * Keeps the accessible name equal to the chosen entry and speaks name and entry on focus while
 * spoken feedback is on.
 */
#include "comboboxex.h"

#include "messageboxes.h"
#include "texttospeech.h"

#include <QAccessible>
#include <QLineEdit>

namespace QT_EXT {

ComboBoxEx::ComboBoxEx(QWidget *parent) : QComboBox(parent)
{
    // Index -1 has an empty item text, so clearing the choice clears the name too.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { slot_currentIndexChanged(itemText(index)); });
}

void ComboBoxEx::slot_currentIndexChanged(const QString &text)
{
    // In an editable box the line edit is a widget of its own, so it needs its own name and its
    // own change event.
    if (isEditable() && lineEdit()) {
        lineEdit()->setAccessibleName(text);
        QAccessibleEvent editChanged(lineEdit(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&editChanged);
    }
    setAccessibleName(text);
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void ComboBoxEx::focusInEvent(QFocusEvent *event)
{
    if (speechFeedbackEnabled()) {
        if (!accessibleName().isEmpty())
            TextToSpeech::speak(accessibleName());
        if (!currentText().isEmpty())
            TextToSpeech::speak(currentText());
    }
    QComboBox::focusInEvent(event);
}

} // namespace QT_EXT
