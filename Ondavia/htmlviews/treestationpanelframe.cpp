/*
 * Wraps a single station panel, a child of the frame, as its main pane.
 */
#include "htmlviews/treestationpanelframe.h"

#include "htmlviews/stationpanel.h"

TreeStationPanelFrame::TreeStationPanelFrame(QWidget *parent, int orientation)
    : TreeBaseFrame(parent, false)
{
    setObjectName(QStringLiteral("TreeStationPanelFrame"));
    m_panel = new StationPanel(this, orientation);
    setMainWidget(m_panel);
}
