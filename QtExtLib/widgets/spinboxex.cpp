/*
 * Speaks value changes and passes them to accessibility tools while spoken feedback is on, and can
 * turn Enter into a signal.
 */
#include "spinboxex.h"

#include "messageboxes.h"
#include "texttospeech.h"

#include <QAccessible>
#include <QKeyEvent>

namespace QT_EXT {

SpinBoxEx::SpinBoxEx(QWidget *parent) : QSpinBox(parent)
{
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this, &SpinBoxEx::slot_valueChanged);
}

void SpinBoxEx::slot_valueChanged(int value)
{
    if (!speechFeedbackEnabled())
        return;
    const QString text = QStringLiteral("%1").arg(value);
    TextToSpeech::speak(text);
    // The description is set before the event goes out, so a listener that reads it finds the new
    // value.
    setAccessibleDescription(text);
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void SpinBoxEx::keyPressEvent(QKeyEvent *event)
{
    // Key_Enter is the keypad key and Key_Return the main one. The base class does not see either
    // here.
    if (enterFinishesEditing && (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return)) {
        emit signal_editingFinished();
        event->accept();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

} // namespace QT_EXT
