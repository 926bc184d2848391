#pragma once

#include "dialogs/presetsdlg.h"

#include <QList>
#include <QMap>

class QToolBar;

// "Station Buttons": the station buttons of one toolbar at a time (the
// chooser picks the toolbar), to reorder, rename or remove. Every change
// waits for OK; the order the user gave a toolbar is kept while another one
// is shown. Stations of toolbars the chooser does not list stay as they are.
class ToolbarPresetsDlg : public PresetsDlg
{
    Q_OBJECT
public:
    explicit ToolbarPresetsDlg(QWidget *parent = nullptr);

    // The stations of every toolbar of the window, by toolbar.
    void fillList() override;
    void applyChanges() override;
    int applyTo(Presets &list) override;

    ComboBoxToolBars *toolbarChooser() const { return m_toolBars; }
    int currentToolBarIndex() const { return m_currentToolBarIndex; }

public slots:
    void slot_cbToolBarsIndexChanged(int index);

private:
    // The rows' records in row order, as the shown toolbar's stations.
    void keepShownOrder();

    QMap<QToolBar *, QList<Preset *>> m_toolbarPresetMap;
    int m_currentToolBarIndex = -1;
};
