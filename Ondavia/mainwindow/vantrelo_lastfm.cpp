// The window's side of the Last.fm tree: playing a tree row, the Last.fm
// stations the tree lists beside its own, the flag that a Last.fm login is
// stored, and the first show of the Last.fm page.
#include "mainwindow/vantrelo.h"

#include "presets/favoritestations.h"
#include "online/treelastfm.h"

void Vantrelo::playTreeRow(QTreeWidgetItem *row)
{
    playTreeItem(row);
}

QList<QSharedPointer<Preset>> Vantrelo::lastFMStations() const
{
    QList<QSharedPointer<Preset>> out;
    const FavoriteStations *store = favoriteStore();
    if (!store)
        return out;
    for (const QSharedPointer<Preset> &station : store->stations()) {
        if (station && station->currentUrl().contains(QLatin1String("lastfm://")))
            out << station;
    }
    return out;
}

void Vantrelo::setLastFMLoginStored(bool stored)
{
    m_hasLastFMLogin = stored;
}

void Vantrelo::showLastFMCategory(QWidget *panel)
{
    auto *tree = qobject_cast<TreeLastFM *>(panel);
    if (tree && !tree->isLoaded())
        tree->loadStations();
}
