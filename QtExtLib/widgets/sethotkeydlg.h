#pragma once

#include "basedialog.h"
#include "hotkey.h"

#include <memory>

namespace Ui {
class SetHotkeyDlg;
}

namespace QT_EXT {

// Lets the user choose one global hotkey: modifier keys ticked in a list and
// one key typed as a single character. Before it accepts a new combination
// it tries it with the desktop, so one that cannot be registered is refused
// on the spot.
class SetHotkeyDlg : public BaseDialog
{
    Q_OBJECT
public:
    explicit SetHotkeyDlg(QWidget *parent = nullptr);
    ~SetHotkeyDlg() override;

    void setHotkey(const Hotkey &hotkey);
    Hotkey hotkey() const;

    bool canAccept() override;

public slots:
    void slot_clear();
    void slot_textTextChanged(const QString &text);

private:
    std::unique_ptr<Ui::SetHotkeyDlg> ui;
    Hotkey m_hotkey;
    Hotkey m_given; // as handed to setHotkey, to tell an unchanged choice
};

} // namespace QT_EXT
