// The favourites page in the window: a page of the library area until the
// station browser's category list holds it; the "Favorites" action shows
// it and loads the favourites into it.

#include "mainwindow/vantrelo.h"

#include "panels/treefavoritesframe.h"
#include "settings/appsettings.h"
#include "ui_vantrelo.h"

#include <QStackedWidget>

TreeFavoritesFrame *Vantrelo::favoritesPanel()
{
    if (!m_favoritesPanel) {
        m_favoritesPanel = new TreeFavoritesFrame(ui->swLibrary);
        ui->swLibrary->addWidget(m_favoritesPanel);
        m_favoritesPanel->showDetailsPanel(AppSettings::instance().GetShowFavoritesStationPanel());
    }
    return m_favoritesPanel;
}

TreeFavoritesFrame *Vantrelo::showFavoritesPanel()
{
    TreeFavoritesFrame *panel = favoritesPanel();
    ui->swLibrary->setCurrentWidget(panel);
    panel->refreshFolderMenus();
    panel->reloadFavorites(false);
    return panel;
}
