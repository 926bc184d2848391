/*
 * Moves a Hotkey into the dialog's widgets and back. setHotkey() fills the modifier list and the
 * key field and keeps the value; canAccept() builds a candidate from the widgets and stores it in
 * m_hotkey once it has passed. Until then hotkey() returns the last value set or accepted, not
 * what the widgets show.
 */
#include "sethotkeydlg.h"

#include "messageboxes.h"
#include "ui_sethotkeydlg.h"

#include <QListWidgetItem>

namespace QT_EXT {

SetHotkeyDlg::SetHotkeyDlg(QWidget *parent) : BaseDialog(parent), ui(new Ui::SetHotkeyDlg)
{
    ui->setupUi(this);
    setWindowTitle(tr("Hotkey"));
    setButtonBox(ui->buttonBox, ui->lwModifiers);

    const struct { qint32 key; quint32 flag; } modifiers[] = {
        {Hotkey::KeyMenu, Hotkey::Alt},
        {Hotkey::KeyControl, Hotkey::Control},
        {Hotkey::KeyShift, Hotkey::Shift},
        {Hotkey::KeyLeftWin, Hotkey::Win},
    };
    for (const auto &m : modifiers) {
        auto *item = new QListWidgetItem(Hotkey::keyName(m.key), ui->lwModifiers);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The flag travels with the row, so setHotkey() and canAccept() do not depend on the order
        // of the rows.
        item->setData(Qt::UserRole, m.flag);
    }

    // textEdited is sent for the user's typing and not for setText(), so the slot can rewrite the
    // field without calling itself.
    connect(ui->teKey, &QLineEdit::textEdited, this, &SetHotkeyDlg::slot_textTextChanged);
    connect(ui->btClear, &QPushButton::clicked, this, &SetHotkeyDlg::slot_clear);
    ui->teKey->setMaxLength(1);
    ui->teKey->clear();
    ui->teKey->setFocus();
}

SetHotkeyDlg::~SetHotkeyDlg() = default;

void SetHotkeyDlg::setHotkey(const Hotkey &hotkey)
{
    m_hotkey = hotkey;
    m_given = hotkey;
    for (int i = 0; i < ui->lwModifiers->count(); ++i) {
        QListWidgetItem *item = ui->lwModifiers->item(i);
        const quint32 flag = item->data(Qt::UserRole).toUInt();
        item->setCheckState((hotkey.modifiers() & flag) == flag ? Qt::Checked : Qt::Unchecked);
    }
    ui->teKey->setText(Hotkey::keyText(hotkey.key()));
}

Hotkey SetHotkeyDlg::hotkey() const
{
    return m_hotkey;
}

void SetHotkeyDlg::slot_clear()
{
    // This replaces m_hotkey and m_given at once, without waiting for the dialog to be accepted.
    setHotkey(Hotkey());
}

void SetHotkeyDlg::slot_textTextChanged(const QString &text)
{
    // setText() moves the cursor to the end, so its position is saved and put back.
    const int cursor = ui->teKey->cursorPosition();
    ui->teKey->setText(text.toUpper());
    ui->teKey->setCursorPosition(cursor);
}

bool SetHotkeyDlg::canAccept()
{
    Hotkey candidate;
    quint32 modifiers = 0;
    for (int i = 0; i < ui->lwModifiers->count(); ++i) {
        const QListWidgetItem *item = ui->lwModifiers->item(i);
        if (item->checkState() == Qt::Checked)
            modifiers |= item->data(Qt::UserRole).toUInt();
    }
    candidate.setModifiers(modifiers);
    if (candidate.isEmpty())
        return true; // nothing ticked: the hotkey stays as it was

    candidate.setKeyFromText(ui->teKey->text());
    // The new combination keeps the id of the hotkey handed in, so the caller gets the same id
    // back.
    candidate.setId(m_given.id());

    // The combination the dialog was opened with is normally the one this
    // program holds already, so trying it again would always fail.
    const bool unchanged = !m_given.isUnset() && candidate.modifiers() == m_given.modifiers()
            && candidate.key() == m_given.key();
    if (unchanged) {
        m_hotkey = candidate;
        return true;
    }

    // The trial runs on a copy with id 0, which leaves the candidate's own id alone. It is
    // released at once: the dialog tests the combination but does not hold it, so registering the
    // result is left to the caller.
    Hotkey probe(candidate);
    probe.setId(0);
    if (probe.registerHotkey(this)) {
        probe.unregisterHotkey(this);
        m_hotkey = candidate;
        return true;
    }
    msgInformation(tr("Failed to register hotkey (probably registered by another application)"));
    // m_hotkey is not touched on this path, so a refused combination does not reach hotkey().
    return false;
}

} // namespace QT_EXT
