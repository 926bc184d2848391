/*
 * Connects a station tree with a details pane through a delay. A selection change in the tree
 * restarts the timer; when it runs out, the slot without arguments asks the tree for its current
 * station, shows it in the pane if there is one, and emits signal_timerSelChanged. The pane exists
 * only between showDetailsPanel(true) and showDetailsPanel(false), so stationPanel() can be null
 * at other times.
 */
#include "panels/treestationsframe.h"

#include "htmlviews/stationpanel.h"
#include "htmlviews/treestationpanelframe.h"
#include "lineeditex.h"
#include "lineeditfilter.h"
#include "panels/treestations.h"
#include "presets/preset.h"
#include "settings/appsettings.h"
#include "presets/favoritesindex.h"

#include <QResizeEvent>

TreeStationsFrame::TreeStationsFrame(QWidget *parent, TreeStations *tree, const QString &objectName)
    : TreeBaseFavoritesFrame(parent, objectName)
{
    // The timer repeats, so the slot behind its timeout has to stop it; without that the same
    // selection would be reported every 500 ms.
    timer.setSingleShot(false);
    paneOrientation = AppSettings::instance().GetStationPanelOrientation();

    if (tree) {
        if (tree->objectName().isEmpty())
            tree->setObjectName(QStringLiteral("TreeStations"));
        // Replaces the name given to the base class: a tree called "Foo" makes
        // "TreeStationsFrame_Foo", one without a name "TreeStationsFrame_TreeStations".
        setObjectName(QStringLiteral("TreeStationsFrame_") + tree->objectName());
        tree->setParent(this);
        setMainWidget(tree);
        connect(tree, &TreeStations::signal_selChanged, this,
                static_cast<void (TreeStationsFrame::*)(Preset *)>(&TreeStationsFrame::slot_selChanged));
        connect(tree, &TreeStations::signal_startFiltering, this, &TreeStationsFrame::slot_startFiltering);
    }
    stationPane = nullptr;
    connect(&timer, &QTimer::timeout, this,
            static_cast<void (TreeStationsFrame::*)()>(&TreeStationsFrame::slot_selChanged));
}

TreeStationsFrame::~TreeStationsFrame()
{
    // The tree goes after this frame's part: its last selection change must
    // not reach the timer.
    timer.stop();
    if (QWidget *tree = mainWidget())
        tree->disconnect(this);
}

TreeStations *TreeStationsFrame::stationTree() const
{
    return qobject_cast<TreeStations *>(mainWidget());
}

StationPanel *TreeStationsFrame::stationPanel() const
{
    return stationPane ? stationPane->view() : nullptr;
}

StationPanel *TreeStationsFrame::showStationInPanel(Preset *station)
{
    StationPanel *panel = stationPanel();
    if (!panel || !station)
        return panel;
    // The panel wants a shared pointer, but the tree supplies a plain one. The favourites' pointer
    // is used only if it holds this very object; a different object with the same id does not
    // count. Otherwise the panel gets a copy, because wrapping the plain pointer would create a
    // second owner that deletes the station.
    PresetPtr shared = findFavoriteStation(station->stationId());
    if (!shared || shared.data() != station)
        shared = PresetPtr::create(*station);
    panel->showStation(shared, paneOrientation);
    return panel;
}

void TreeStationsFrame::initPanel()
{
    // The tree builds its header and model on the first show; the frame
    // itself is not marked set up.
    if (TreeStations *tree = stationTree())
        tree->initHeader();
}

void TreeStationsFrame::showDetailsPanel(bool show)
{
    if (!show) {
        // Uses the orientation the pane was created with, not the current setting, so that the
        // place being emptied is the one the pane occupies. The pane is taken out of the layout
        // before it is deleted.
        if (paneOrientation != 0)
            setBottomWidget(nullptr);
        else
            setRightWidget(nullptr);
        delete stationPane;
        stationPane = nullptr;
    } else if (!stationPane) {
        // A changed orientation setting takes effect only when a new pane is created; showing a
        // pane that already exists just lays the frame out again.
        paneOrientation = AppSettings::instance().GetStationPanelOrientation();
        stationPane = new TreeStationPanelFrame(this, paneOrientation);
        if (paneOrientation != 0)
            setBottomWidget(stationPane, 100);
        else
            setRightWidget(stationPane, 120);
        stationPane->view()->setStationList(mainWidget());
        connect(stationPane->view(), &StationPanel::signal_streamChanged, this, &TreeStationsFrame::slot_streamChanged);
    }
    relayout();
}

void TreeStationsFrame::slot_selChanged(Preset *)
{
    if (timer.isActive())
        timer.stop();
    // Each change starts the wait anew: selections at 0 and 300 ms lead to a single notice at 800
    // ms.
    timer.start(SelectionDelayMs);
}

void TreeStationsFrame::slot_selChanged()
{
    timer.stop();
    TreeStations *tree = stationTree();
    // The current station is read now rather than kept from the signal, since the selection may
    // have changed or vanished during the wait.
    Preset *station = tree ? tree->currentPreset() : nullptr;
    if (!station)
        return;
    // The logo is loaded before showStationInPanel(), which may hand the panel a copy taken at
    // that moment.
    station->loadLogo();
    showStationInPanel(station);
    // Emitted with or without a details pane.
    emit signal_timerSelChanged(station);
}

void TreeStationsFrame::slot_streamChanged(Preset *)
{
    if (QWidget *tree = mainWidget())
        tree->setFocus();
}

void TreeStationsFrame::slot_startFiltering(QChar character)
{
    if (!filterEdit)
        return;
    // Focus moves first so that the following keys land in the filter box. setText() replaces an
    // earlier filter and leaves the cursor behind the character, so typing continues after it.
    filterEdit->setFocus();
    filterEdit->lineEdit()->setText(QString(character));
}

void TreeStationsFrame::resizeEvent(QResizeEvent *event)
{
    TreeBaseFavoritesFrame::resizeEvent(event);
}

TreeStationFrame::TreeStationFrame(QWidget *parent)
    : TreeBaseFrame(parent, true)
{
    setHeaderText(tr("Stations"));
}
