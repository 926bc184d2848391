/*
 * Gives dialogs a remembered geometry, a button box whose accept and reject can be refused, and
 * helpers for button and accessibility texts. Showing restores the stored geometry; closing saves
 * it at once, and hiding saves it a little later through slot_saveSize(). Subclasses change the
 * behaviour by overriding onSaveSize(), canAccept(), canReject() and onCheckClicked(), which the
 * slots here call.
 */
#include "basedialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QSettings>
#include <QTimer>

namespace QT_EXT {

namespace {
constexpr int kDeferredSaveMs = 500;
}

BaseDialog::BaseDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , buttonUtils(nullptr)
{
}

QString BaseDialog::geometryKey() const
{
    // Dialogs with the same object name share one entry, and the name must be set before the first
    // show, or the geometry is looked up under another key.
    return QStringLiteral("Window%1").arg(objectName());
}

void BaseDialog::onSaveSize()
{
    QSettings settings;
    settings.setValue(geometryKey(), QVariant(saveGeometry()));
}

void BaseDialog::restoreSize()
{
    QSettings settings;
    const QByteArray geometry = settings.value(geometryKey()).toByteArray();
    // Nothing is stored before the first save, so the dialog then keeps its own size.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

void BaseDialog::setRememberSize(bool remember)
{
    rememberSize = remember;
}

void BaseDialog::setCheckButtons(const QList<QAbstractButton *> &buttons)
{
    for (QAbstractButton *button : buttons) {
        // Null entries are skipped. Passing the same button in a second call connects it again,
        // and its clicks then reach onCheckClicked() twice.
        if (button)
            connect(button, &QAbstractButton::clicked, this, &BaseDialog::slot_checkClicked);
    }
    buttonUtils.assignMnemonics(buttons);
}

void BaseDialog::onCheckClicked(QObject *)
{
}

void BaseDialog::addEllipsis(QAbstractButton *button)
{
    if (!button)
        return;
    const QString text = button->text();
    // The dots may stand anywhere in the text, so a second call changes nothing.
    if (!text.contains(QLatin1String("...")))
        button->setText(text + QLatin1String("..."));
}

void BaseDialog::setAccessibleText(QWidget *widget, const QString &text)
{
    if (!widget)
        return;
    QString plain = text;
    // Mnemonic marks would show up in the tool tip and in the spoken name: "&Play" becomes "Play".
    plain.remove(QLatin1Char('&'));
    widget->setToolTip(plain);
    widget->setAccessibleName(plain);
    // Tells assistive tools about the new name while the widget is already on screen.
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void BaseDialog::setButtonBox(QDialogButtonBox *box, QWidget *focusWidget)
{
    buttonBox = box;
    if (box) {
        const QList<QAbstractButton *> buttons = box->buttons();
        for (QAbstractButton *button : buttons) {
            if (button->text() == QLatin1String("Cancel"))
                button->setText(tr("Cancel"));
        }
        connect(box, &QDialogButtonBox::accepted, this, &BaseDialog::slot_Accepted);
        connect(box, &QDialogButtonBox::rejected, this, &BaseDialog::slot_Rejected);
    }
    if (focusWidget)
        focusWidget->setFocus();
}

bool BaseDialog::canAccept()
{
    return true;
}

bool BaseDialog::canReject()
{
    return true;
}

void BaseDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
}

void BaseDialog::closeEvent(QCloseEvent *event)
{
    onSaveSize();
    QDialog::closeEvent(event);
}

void BaseDialog::showEvent(QShowEvent *event)
{
    if (rememberSize)
        restoreSize();
    QDialog::showEvent(event);
}

void BaseDialog::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The flag lets only one timer run, however often the dialog is hidden and shown within the
    // delay.
    if (rememberSize && !savePending) {
        savePending = true;
        // Bound to this object: a dialog destroyed before the timer fires
        // saves nothing.
        QTimer::singleShot(kDeferredSaveMs, this, &BaseDialog::slot_saveSize);
    }
}

void BaseDialog::slot_Accepted()
{
    // A false answer from canAccept() leaves the dialog open.
    if (canAccept())
        accept();
}

void BaseDialog::slot_Rejected()
{
    if (canReject())
        reject();
}

void BaseDialog::slot_checkClicked()
{
    // sender() is valid only while a signal is being delivered, so this slot must not be called
    // directly.
    onCheckClicked(sender());
}

void BaseDialog::slot_saveSize()
{
    onSaveSize();
    // From here on the next hide can schedule a save again.
    savePending = false;
}

} // namespace QT_EXT
