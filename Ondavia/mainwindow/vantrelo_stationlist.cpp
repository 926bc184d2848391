// The station list page: an HTML station list (TreeStationView) shown as a
// page of the library area, the stacked pages below the tool bars. Until
// the station browser's pages hold every list of stations, this is the
// window's own HTML station list (the "Favorites" action shows the
// favourites page of its own).

#include "mainwindow/vantrelo.h"

#include "htmlviews/treestationview.h"
#include "settings/appsettings.h"
#include "ui_vantrelo.h"

#include <QStackedWidget>

void Vantrelo::setupStationList()
{
}

TreeStationView *Vantrelo::stationListView()
{
    if (!m_stationView) {
        m_stationView = new TreeStationView(ui->swLibrary);
        m_stationView->setObjectName(QStringLiteral("stationListView"));
        ui->swLibrary->addWidget(m_stationView);
        // Hovered links reach the view, as a panel frame routes them for its
        // web-view panes: the station tooltips depend on it.
        m_stationView->enableStatusMessages();
    }
    return m_stationView;
}

namespace {

// The stations as the view's list, from its first page on.
void fillStationList(TreeStationView *view, const QList<QSharedPointer<Preset>> &stations)
{
    view->clearStations();
    view->readShowLogosSetting();
    view->setItemsPerPage(AppSettings::instance().GetMaxStationsPerPage(), false);
    // The view keeps copies of its own: the caller's records stay as they are.
    for (const QSharedPointer<Preset> &preset : stations) {
        if (preset)
            view->addStationEntry(PresetPtr::create(*preset), true);
    }
    view->showFirstPage(true);
}

} // namespace

TreeStationView *Vantrelo::showStationList(const QList<QSharedPointer<Preset>> &stations)
{
    TreeStationView *view = stationListView();
    view->setFavoritesMode(false);
    view->setShowFavoriteMarks(true);
    ui->swLibrary->setCurrentWidget(view);
    fillStationList(view, stations);
    return view;
}


