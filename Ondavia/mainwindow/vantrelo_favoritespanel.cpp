// The favourites page in the window: the station browser's Favorites
// category; the "Favorites" action shows it and loads the favourites into
// it.

#include "mainwindow/vantrelo.h"

#include "browser/browsercategory.h"
#include "panels/treefavoritesframe.h"

TreeFavoritesFrame *Vantrelo::favoritesPanel() const
{
    return qobject_cast<TreeFavoritesFrame *>(categoryPanel(BrowserCategory::Favorites));
}

TreeFavoritesFrame *Vantrelo::showFavoritesPanel()
{
    TreeFavoritesFrame *panel = favoritesPanel();
    if (!panel)
        return nullptr;
    showPanel(BrowserCategory::Favorites, false);
    panel->refreshFolderMenus();
    panel->reloadFavorites(false);
    return panel;
}
