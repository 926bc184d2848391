#pragma once

#include "panels/treebasefavoritesframe.h"

#include <QChar>
#include <QTimer>

class Preset;
class StationPanel;
class TreeStationPanelFrame;
class TreeStations;

// The frame around a model-based station tree: the favourites frame's top
// bar above the tree, one delayed notice 500 ms after the last selection
// change, the selected station in the frame's own details pane, and the
// filter box taking over when the user starts typing in the tree.
class TreeStationsFrame : public TreeBaseFavoritesFrame
{
    Q_OBJECT
public:
    // How long a selection has to stay before it is reported.
    static constexpr int SelectionDelayMs = 500;

    TreeStationsFrame(QWidget *parent, TreeStations *tree, const QString &objectName = QString());
    ~TreeStationsFrame() override;

    TreeStations *stationTree() const;
    StationPanel *stationPanel() const;
    // The station in the details pane; the pane's panel, or null without one.
    StationPanel *showStationInPanel(Preset *station);

    void initPanel() override;
    void showDetailsPanel(bool show) override;

    const QTimer &selectionTimer() const { return timer; }

signals:
    void signal_timerSelChanged(Preset *station);

public slots:
    void slot_selChanged(Preset *station);
    void slot_selChanged();
    void slot_streamChanged(Preset *station) override;
    void slot_startFiltering(QChar character);

protected:
    void resizeEvent(QResizeEvent *event) override;

    TreeStationPanelFrame *stationPane = nullptr;
    QTimer timer;
    int paneOrientation = 0;
};

// A page frame with the header "Stations".
class TreeStationFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeStationFrame(QWidget *parent = nullptr);
};
