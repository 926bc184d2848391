/*
 * A message box that repeats its plain text in its title and in a button's tooltip, then sends
 * accessibility events for that button. Showing the box only starts a one-second timer;
 * slot_showEvent does the work.
 */
#include "messageboxex.h"

#include "messageboxes.h"

#include <QAccessible>
#include <QPushButton>
#include <QTimer>

namespace QT_EXT {

MessageBoxEx::MessageBoxEx(QWidget *parent, bool announce) : QMessageBox(parent), announce(announce) {}

void MessageBoxEx::showEvent(QShowEvent *event)
{
    if (isVisible() && announce)
        QTimer::singleShot(1000, this, &MessageBoxEx::slot_showEvent);
    QMessageBox::showEvent(event);
}

void MessageBoxEx::slot_showEvent()
{
    if (!isVisible()) // closed within the first second
        return;
    // The default button comes first, then OK, then Yes. A box with none of them is left as it is.
    QAbstractButton *target = defaultButton();
    if (!target)
        target = button(QMessageBox::Ok);
    if (!target)
        target = button(QMessageBox::Yes);
    if (!target)
        return;
    QString plain = text();
    stripHtml(plain);
    target->setToolTip(plain);
    setWindowTitle(windowTitle() + " - " + QString(plain).replace('\n', ' '));
    QAccessibleEvent nameChanged(target, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleValueChangeEvent valueChanged(target, target->toolTip());
    QAccessible::updateAccessibility(&valueChanged);
}

} // namespace QT_EXT
