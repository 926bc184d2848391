#pragma once

#include "browser/treebaseframe.h"

class StationPanel;

// The station details pane beside or below a station list: a frame without
// header holding one station panel.
class TreeStationPanelFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeStationPanelFrame(QWidget *parent = nullptr, int orientation = 0);

    StationPanel *view() const { return m_panel; }

private:
    StationPanel *m_panel = nullptr;
};
