#pragma once

#include "basedialog.h"

class QDialogButtonBox;
class QLabel;
namespace QT_EXT { class ComboBoxEx; }

// "Sleep timer": how long until the after-playback action runs, and which
// action it is. The delay list holds minutes ("Off" for none); the action
// list holds the action codes of SystemShutdown.
class ShutdownDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit ShutdownDlg(QWidget *parent = nullptr);

    // Selects the action's entry; an unknown code keeps the selection.
    void setAction(int action);
    int action() const;
    // Selects the first delay whose minutes make these seconds, else "Off".
    void setDelaySeconds(int seconds);
    // The chosen delay in seconds; 0 for "Off".
    int delaySeconds() const;

    QT_EXT::ComboBoxEx *timerBox() const { return m_timer; }
    QT_EXT::ComboBoxEx *actionBox() const { return m_action; }
    QDialogButtonBox *buttonBox() const { return m_buttons; }

private:
    QLabel *m_lblTime = nullptr;
    QT_EXT::ComboBoxEx *m_timer = nullptr;
    QLabel *m_lblComputer = nullptr;
    QT_EXT::ComboBoxEx *m_action = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
