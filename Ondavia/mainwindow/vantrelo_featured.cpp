// The featured, new stations and recently played pages and the "Playing"
// list of open streams: the featured-station requests of the window
// (showFeaturedStations, showSimilarStations, showPopularStations), the
// stream switching the playing list asks for, the favourites requests of
// the result lists and the station whose chosen stream changed.
//
// Until the station browser's category list is part of the window, the
// three pages and the playing list sit on one page of the library area
// (the browser page): a short category list on the left, the page of the
// chosen category in the middle, the playing list on the right.

#include "mainwindow/vantrelo.h"

#include "browser/treelibrary.h"
#include "core/appstream.h"
#include "core/programobjects.h"
#include "environment.h"
#include "messageboxes.h"
#include "panels/treefeaturedframe.h"
#include "panels/treefeaturedview.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "presets/presetstream.h"
#include "presets/recentstationlist.h"
#include "settings/appsettings.h"
#include "settings/stationfavoritesdatabase.h"
#include "ui_vantrelo.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>
#include <QUrl>

namespace {

struct PageEntry
{
    int category;
    const char *title;
    const char *icon;
};

// The categories of the browser page, in the browser's order.
const PageEntry BrowserPages[] = {
    {Vantrelo::CategoryNewStations, QT_TRANSLATE_NOOP("TreeTabsFrame", "New Stations"),
     ":/Vantrelo/Resources/new_stations.png"},
    {Vantrelo::CategoryFeatured, QT_TRANSLATE_NOOP("TreeTabsFrame", "Featured Stations"),
     ":/Vantrelo/Resources/Genre.png"},
    {Vantrelo::CategoryRecent, QT_TRANSLATE_NOOP("TreeTabsFrame", "Recently Played"),
     ":/Vantrelo/Resources/Back.png"},
};

} // namespace

void Vantrelo::setupFeaturedPages()
{
    auto *page = new QSplitter(Qt::Horizontal, ui->swLibrary);
    page->setObjectName(QStringLiteral("browserPage"));
    m_browserList = new QListWidget(page);
    m_browserList->setObjectName(QStringLiteral("browserCategories"));
    m_browserList->setIconSize(QSize(22, 22));
    m_browserStack = new QStackedWidget(page);
    m_library = new TreeLibrary(page);
    m_library->setObjectName(QStringLiteral("TreeLibrary"));
    page->addWidget(m_browserList);
    page->addWidget(m_browserStack);
    page->addWidget(m_library);
    page->setSizes({140, 500, 140});
    ui->swLibrary->addWidget(page);
    m_browserPage = page;
    m_playingList = m_library;

    connect(m_browserList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { showBrowserCategory(item->data(Qt::UserRole).toInt(), false); });
    connect(m_library, &TreeLibrary::signal_selectionChanged, this, &Vantrelo::slot_playingCardChosen);
}

void Vantrelo::createFeaturedPages()
{
    if (!m_browserStack || m_featuredFrame)
        return;
    m_newStationsFrame = new TreeNewStationsFrame(m_browserStack);
    m_featuredFrame = new TreeFeaturedFrame(m_browserStack);
    m_recentFrame = new TreeRecentFrame(m_browserStack);
    for (const PageEntry &entry : BrowserPages) {
        auto *item = new QListWidgetItem(QIcon(QLatin1String(entry.icon)),
                                         QCoreApplication::translate("TreeTabsFrame", entry.title), m_browserList);
        item->setData(Qt::UserRole, entry.category);
        m_browserStack->addWidget(browserPageOf(entry.category));
    }
    connect(m_newStationsFrame->newStationsView(), &TreeStationView::signal_streamUpdated, this,
            &Vantrelo::slot_streamUpdated);
    connect(m_featuredFrame->featuredView(), &TreeStationView::signal_streamUpdated, this,
            &Vantrelo::slot_streamUpdated);
}

QWidget *Vantrelo::browserPageOf(int category) const
{
    switch (category) {
    case CategoryNewStations: return m_newStationsFrame;
    case CategoryFeatured: return m_featuredFrame;
    case CategoryRecent: return m_recentFrame;
    default: return nullptr;
    }
}

int Vantrelo::shownBrowserCategory() const
{
    if (!m_browserPage || ui->swLibrary->currentWidget() != m_browserPage || !m_browserStack)
        return -1;
    for (const PageEntry &entry : BrowserPages) {
        if (browserPageOf(entry.category) == m_browserStack->currentWidget())
            return entry.category;
    }
    return -1;
}

bool Vantrelo::showBrowserCategory(int category, bool force)
{
    QWidget *page = browserPageOf(category);
    if (!page)
        return false;
    ui->swLibrary->setCurrentWidget(m_browserPage);
    m_browserStack->setCurrentWidget(page);
    for (int row = 0; row < m_browserList->count(); ++row) {
        if (m_browserList->item(row)->data(Qt::UserRole).toInt() == category)
            m_browserList->setCurrentRow(row);
    }
    if (auto *frame = qobject_cast<TreeBaseFrame *>(page))
        frame->initPanel();
    if (category == CategoryRecent) {
        if (g_recentStations.list().isEmpty())
            g_recentStations.load(true);
        m_recentFrame->loadRecentStations(favoriteStations(), &g_recentStations, force);
    }
    page->setFocus();
    return true;
}

// ---- featured stations ------------------------------------------------------------

void Vantrelo::showFeaturedStations(const QString &value, const QString &kind)
{
    if (!m_featuredFrame)
        return;
    TreeFeaturedView *view = m_featuredFrame->featuredView();
    view->setQuery(value, kind);
    view->loadList(true);
    showBrowserCategory(CategoryFeatured, false);
}

void Vantrelo::showFeaturedSearch(const QString &text, const QString &kind)
{
    showFeaturedStations(text, kind);
}

void Vantrelo::showSimilarStations()
{
    AppStream *stream = currentStream();
    if (!stream) {
        QT_EXT::msgInformation(tr("No active stream found"));
        return;
    }
    showFeaturedStations(stream->GetStation().genre(), QString());
}

void Vantrelo::showPopularStations()
{
    if (!m_featuredFrame)
        return;
    m_featuredFrame->featuredView()->loadTopStations(true);
    showBrowserCategory(CategoryFeatured, false);
}

void Vantrelo::startBrowserHelper(const QString &url)
{
    // Until the browser helper takes these, the desktop's browser opens
    // them; only web addresses are opened.
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    openInBrowser(address.toString());
}

// ---- the playing list ---------------------------------------------------------------

void Vantrelo::selectNextStream()
{
    AppStream *next = m_streams->nextStream();
    if (next && next != currentStream())
        setCurrentStream(next, false);
}

void Vantrelo::selectPreviousStream()
{
    AppStream *previous = m_streams->previousStream();
    if (previous && previous != currentStream())
        setCurrentStream(previous, false);
}

void Vantrelo::slot_playingCardChosen(QTreeWidgetItem *row, uint kind, bool)
{
    if (kind != 0 || !m_library)
        return;
    // The row's stream through the tree's registry, and only while the
    // window's registry still holds it.
    AppStream *stream = m_library->streamOf(row);
    if (!stream || !m_streams->contains(stream))
        return;
    if (QT_EXT::keyboardModifiers() & Qt::ControlModifier)
        stopStream(stream, true, true);
    else
        setCurrentStream(stream, false);
}

void Vantrelo::showRecentStationMenu(const QString &stationId, const QPoint &globalPos)
{
    // The station menu of a recent station is the favourites tree's; it
    // comes with the favourites panel.
    Q_UNUSED(stationId);
    Q_UNUSED(globalPos);
}

// ---- station lists' requests ----------------------------------------------------------

void Vantrelo::slot_searchAddFavorite(Preset *preset)
{
    if (preset)
        addToFavoritesPrompt(*preset, true);
}

void Vantrelo::slot_searchRemoveFavorite(Preset *preset)
{
    if (preset)
        removeFromFavoritesPrompt(*preset);
}

namespace {

// The entry's current stream becomes the given one (added when the entry
// does not have it yet).
void takeStream(Preset &entry, const PresetStream &current)
{
    if (entry.findStream(current.streamId()))
        entry.updateStream(current, true);
    else
        entry.addStream(current, true);
}

// The entries of a list for the station take its current stream; the list
// is saved when one did.
void takeCurrentStream(Presets &list, const Preset &station)
{
    const PresetStreamPtr current = station.currentStream();
    if (!current || station.stationId().isEmpty())
        return;
    bool changed = false;
    for (const PresetPtr &entry : list.list()) {
        if (!entry || entry->stationId() != station.stationId())
            continue;
        takeStream(*entry, *current);
        changed = true;
    }
    if (changed)
        list.save();
}

} // namespace

void Vantrelo::slot_streamUpdated(const Preset *preset)
{
    if (!preset)
        return;
    takeCurrentStream(g_quickPresets, *preset);
    takeCurrentStream(g_toolbarPresets, *preset);
    takeCurrentStream(g_recentStations, *preset);
    FavoriteStations *favorites = favoriteStations();
    const QSharedPointer<Preset> favorite = favorites ? favorites->find(preset->stationId()) : nullptr;
    if (favorite && favorite.data() != preset) {
        if (const PresetStreamPtr current = preset->currentStream())
            takeStream(*favorite, *current);
    }
    // Every list that shows the station.
    for (TreeStationView *view : featuredViews()) {
        if (view && view->containsStation(preset->stationId()))
            view->updateStreamInfo(*preset);
    }
    if (favorite) {
        if (StationFavoritesDatabase *database = StationFavoritesDatabase::instance())
            database->updateStation(*favorite);
    }
}

QList<TreeStationView *> Vantrelo::featuredViews() const
{
    QList<TreeStationView *> views;
    if (m_newStationsFrame)
        views << m_newStationsFrame->newStationsView();
    if (m_featuredFrame)
        views << m_featuredFrame->featuredView();
    return views;
}
