#pragma once

#include "basedialog.h"

// One page of the settings panel. The panel fills it once (load), writes it
// on OK (save, after canAccept) and asks whether what it wrote needs a
// restart of the program. A tab is never shown on its own.
class BaseSettingsTab : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit BaseSettingsTab(QWidget *parent = nullptr);

    // Whether the tab may be closed with OK.
    bool canAccept() override;
    // Set by save() when a value it wrote takes effect only after a restart.
    virtual bool needsRestart();
    // Fills the controls from the settings.
    virtual void load();
    // Writes the controls to the settings.
    virtual void save();
    // Enables or disables controls that depend on stored values.
    virtual void updateControls();

protected:
    bool m_restart = false;
};
