#pragma once

#include "basedialog.h"

#include <QList>
#include <QString>

class ComboBoxToolBars;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// "Edit preset": the name of one quick preset and the toolbar it belongs
// to. Its shortcut number goes through a hidden number chooser, so it comes
// back as it was given.
class EditPresetDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT

public:
    // usedShortcuts: the numbers the quick presets use (the edited one's
    // own among them); toolbar: the preset's toolbar name.
    EditPresetDlg(const QList<int> &usedShortcuts, const QString &toolbar, QWidget *parent = nullptr);

    void setName(const QString &name);
    QString name() const;
    // Selects the entry of the number, appending one when there is none.
    void setShortcut(int number);
    // The selected number; 0 without a selection or for the empty entry.
    int shortcut() const;
    // The title of the selected toolbar; empty without one.
    QString toolbar() const;

    bool canAccept() override;

    QLineEdit *nameEdit() const { return m_name; }
    QComboBox *numberBox() const { return m_number; }
    QDialogButtonBox *buttons() const { return m_buttonBox; }

private:
    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_numberLabel = nullptr;
    QComboBox *m_number = nullptr;
    QLabel *m_toolBarsLabel = nullptr;
    ComboBoxToolBars *m_toolBars = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
