// The station browser in the window: making it, showing a category with a
// history to go back through, and the work a category switch starts.
//
// The history keeps category ids, not page indexes: hiding a category moves
// the pages after it, and an index kept from before would go back to a
// neighbour.
#include "mainwindow/vantrelo.h"
#include "ui_vantrelo.h"

#include "browser/browsercategory.h"
#include "browser/treebaseframe.h"
#include "browser/treelibrary.h"
#include "categories/treetabsframe.h"
#include "categories/treewrapper.h"
#include "panels/treefavoritesframe.h"
#include "panels/treefeaturedframe.h"
#include "panels/treestations.h"
#include "tracks/treeartistplaylistframe.h"
#include "presets/presetstream.h"
#include "presets/treestationitem.h"
#include "browser/treebase.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "desktophelpers.h"
#include "htmlviews/treestationview.h"
#include "messageboxes.h"
#include "presets/presets.h"
#include "presets/recentstationlist.h"
#include "settings/appsettings.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/favoritesindex.h"
#include "presets/stationhistorydatabase.h"
#include "stationservice/lumetraapi.h"
#include "widgets/apptabwidget.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextDocument>
#include <QStatusBar>
#include <QTreeWidgetItem>

#include <memory>

void Vantrelo::createBrowser()
{
    if (m_treeTabsFrame)
        return;
    m_treeTabsFrame = new TreeTabsFrame(this);
    ui->swLibrary->addWidget(m_treeTabsFrame);
    wireBrowser();
    // The library pane's cards are the window's list of open streams.
    m_playingList = m_treeTabsFrame->library();
    // F5 refreshes the page shown (the action's key works from anywhere in
    // the window, menu or not); Ctrl+Z goes back as the back button does.
    addAction(ui->action_Refresh);
    auto *backKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Z")), this);
    connect(backKey, &QShortcut::activated, this, &Vantrelo::panelBack);
}

void Vantrelo::createBrowserPanels()
{
    if (m_browserPanelsMade || !m_treeTabsFrame)
        return;
    m_browserPanelsMade = true;
    m_treeTabsFrame->createPanels();
    setupBrowsePanelPage();
}

TreeWrapper *Vantrelo::categoryWrapper(int category) const
{
    return m_treeTabsFrame ? m_treeTabsFrame->wrapper(category) : nullptr;
}

QWidget *Vantrelo::categoryPanel(int category) const
{
    return m_treeTabsFrame ? m_treeTabsFrame->panelWidget(category) : nullptr;
}

TreeRecentFrame *Vantrelo::recentPanel() const
{
    return qobject_cast<TreeRecentFrame *>(categoryPanel(BrowserCategory::Recent));
}

static void moveToEnd(QList<int> &history, int category)
{
    history.removeAll(category);
    history.append(category);
}

int Vantrelo::showPanel(int category, bool flag)
{
    if (!m_treeTabsFrame)
        return -1;
    m_panelSwitchFlag = flag ? 1 : 0;
    const int shown = m_treeTabsFrame->currentCategoryId();
    if (shown >= 0)
        moveToEnd(m_panelHistory, shown);
    const int index = m_treeTabsFrame->indexOfCategory(category);
    m_panelSwitchFlag = 0;
    return index;
}

void Vantrelo::panelBack()
{
    if (m_treeTabsFrame && m_panelHistory.size() >= 2) {
        m_panelHistory.removeLast();
        // A category hidden since it was shown has no page to go back to.
        while (m_panelHistory.size() > 1 && !m_treeTabsFrame->panelWidget(m_panelHistory.last()))
            m_panelHistory.removeLast();
        const int target = m_panelHistory.last();
        if (target >= 0 && target != m_treeTabsFrame->currentCategoryId())
            m_treeTabsFrame->indexOfCategory(target);
    }
    focusCurrentPanel();
}

void Vantrelo::focusCurrentPanel()
{
    if (!m_treeTabsFrame)
        return;
    if (QWidget *panel = m_treeTabsFrame->currentPanel())
        panel->setFocus();
    else
        m_treeTabsFrame->setFocus();
}

void Vantrelo::slot_searchReturnPressed()
{
    focusCurrentPanel();
}

bool Vantrelo::isPlayingStation(const QString &stationId) const
{
    AppStream *stream = currentStream();
    return stream && stream->GetStreamHandle() != 0 && stream->GetStationID() == stationId;
}

void Vantrelo::slot_treeTabsFrameSelectionChanged(uint category, bool force)
{
    if (m_changingCategory || !m_treeTabsFrame)
        return;
    force = force || m_panelSwitchFlag != 0;
    const int shown = m_treeTabsFrame->currentCategoryId();
    if (shown >= 0)
        moveToEnd(m_panelHistory, shown);
    m_currentCategory = category;
    focusCurrentPanel();

    QWidget *panel = m_treeTabsFrame->panelWidget(int(category));
    auto *frame = qobject_cast<TreeBaseFrame *>(panel);
    // Every page is set up on its first show.
    if (frame && !frame->isInitialized())
        frame->initPanel();

    m_activeBrowserPanel = panel;
    switch (int(category)) {
    case BrowserCategory::Recordings:
        showRecordingsCategory(panel, force);
        break;
    case BrowserCategory::Favorites:
        // The favourites page reloads itself (its second page is handed the
        // favourites again); a page that stands in for it loads through its
        // wrapper.
        if (TreeWrapper *wrapper = categoryWrapper(BrowserCategory::Favorites)) {
            if (!wrapper->isLoaded() || force) {
                if (auto *favorites = qobject_cast<TreeFavoritesFrame *>(panel))
                    favorites->reloadFavorites(force);
                else
                    wrapper->load(force);
            }
        }
        break;
    case BrowserCategory::Recent:
        // The recently played page loads from the recent list, which is
        // read from the history database when empty.
        if (g_recentStations.list().isEmpty())
            g_recentStations.load(true);
        if (TreeRecentFrame *recent = recentPanel())
            recent->loadRecentStations(force);
        break;
    case BrowserCategory::Schedules:
        // Set up above on its first show; every stored schedule, each time.
        fillSchedulesPanel();
        break;
    case BrowserCategory::Bookmarks:
        loadWishListPanel(force);
        break;
    case BrowserCategory::LastFm:
        showLastFMCategory(panel);
        break;
    case BrowserCategory::TrackHistory:
        showTrackHistoryCategory(force);
        break;
    case BrowserCategory::CurrentlyPlaying:
        showTrackInfoCategory();
        break;
    case 7:
        if (TreeWrapper *wrapper = categoryWrapper(7)) {
            if (!wrapper->isLoaded() || force)
                wrapper->load(force);
        }
        break;
    default:
        break;
    }
}

// ---- pages shown on request --------------------------------------------------

static void toggleCategory(Vantrelo &window, TreeTabsFrame *browser, int category, bool toggle, int &from)
{
    if (!browser)
        return;
    const int shown = browser->currentCategoryId();
    if (toggle && shown == category) {
        if (from > 0)
            window.showPanel(from, false);
        return;
    }
    from = shown;
    window.showPanel(category, false);
}

void Vantrelo::toggleArtistInfo(bool toggle)
{
    toggleCategory(*this, m_treeTabsFrame, BrowserCategory::Music, toggle, m_toggledFromCategory);
}

void Vantrelo::toggleLyrics(bool toggle)
{
    toggleCategory(*this, m_treeTabsFrame, 8, toggle, m_toggledFromCategory);
}

bool Vantrelo::isGooglePageShown() const
{
    auto *websites = qobject_cast<QTabWidget *>(categoryPanel(BrowserCategory::Websites));
    return m_treeTabsFrame && m_treeTabsFrame->currentCategoryId() == BrowserCategory::Websites && websites
        && websites->currentIndex() == 0;
}

bool Vantrelo::isMusicShown() const
{
    return m_treeTabsFrame && m_treeTabsFrame->currentCategoryId() == BrowserCategory::Music;
}

// ---- favourite controls ----------------------------------------------------------

void Vantrelo::setFavoriteButtons(bool isFavorite, bool hasStation)
{
    // The form's entry and the tray menu's (the tray menu asks again when it
    // opens); "Remove from favorites" needs a station that is one.
    ui->actionAdd_Favorite->setEnabled(!isFavorite);
    if (m_trayAddFavoriteAction)
        m_trayAddFavoriteAction->setEnabled(!isFavorite);
    if (m_trayRemoveFavoriteAction)
        m_trayRemoveFavoriteAction->setEnabled(isFavorite && hasStation);
}

void Vantrelo::updateFavoriteButtons(AppStream *stream)
{
    if (!stream)
        stream = currentStream();
    if (!stream || !stream->isOpen() || stream->isTrackList() || stream->isTrackFile() || stream->isFileStream()) {
        setFavoriteButtons(true, false);
        return;
    }
    // A station without an id of the directory is known by the id its
    // address gives it.
    Preset station;
    station.setFromStation(stream->GetStation());
    station.ensureIds();
    setFavoriteButtons(!findFavorite(station.stationId()).isNull());
}

void Vantrelo::updateFavoriteButtonsForStation(const QString &stationId)
{
    setFavoriteButtons(isFavoriteStation(stationId), !stationId.isEmpty());
}

// ---- stations --------------------------------------------------------------------

void Vantrelo::updateStationEntry(Preset *station, bool clearSelection)
{
    if (!station)
        return;
    if (const QSharedPointer<Preset> favorite = findFavorite(station->stationId())) {
        if (favorite.data() != station)
            *favorite = *station;
        // The favourites index too: the station views refresh their rows
        // from it.
        if (const PresetPtr indexed = findFavoriteStation(station->stationId()))
            if (indexed.data() != station && indexed != favorite)
                *indexed = *station;
        StationFavoritesDatabase::instance()->saveStation(*favorite, 1);
    }
    if (!m_treeTabsFrame)
        return;
    if (clearSelection) {
        m_treeTabsFrame->filterViews(QString());
        return;
    }
    m_treeTabsFrame->filterViews(station->stationId());
    m_treeTabsFrame->updateStation(*station);
    if (TreeWrapper *favorites = categoryWrapper(BrowserCategory::Favorites))
        favorites->updateStation(*station);
}

void Vantrelo::collectCurrentListStations(QList<Preset *> &out)
{
    if (!m_treeTabsFrame)
        return;
    TreeWrapper *wrapper = categoryWrapper(m_treeTabsFrame->currentCategoryId());
    if (!wrapper)
        return;
    if (TreeStationView *view = wrapper->view()) {
        for (const PresetPtr &preset : view->presetList())
            out.append(preset.data());
    } else if (TreeStations *tree = wrapper->tree()) {
        tree->appendStationsTo(out);
    }
}

void Vantrelo::storeCurrentStream(Presets *list, Preset *station)
{
    if (!list || !station)
        return;
    const QSharedPointer<Preset> kept = list->find(station->stationId());
    if (!kept || kept.data() == station)
        return;
    if (const PresetStreamPtr stream = station->currentStream()) {
        kept->updateStream(*stream, true);
        list->save();
    }
}

// ---- questions, help, colours, accessors -------------------------------------------

int Vantrelo::timedQuestion(const QString &text, int timeout, bool withCancel, int defaultButton)
{
    const int timeoutMs = timeout < 1000 ? timeout * 1000 : timeout;
    return QT_EXT::msgTimedQuestion(this, text, timeoutMs, defaultButton, withCancel);
}

void Vantrelo::showHelp(bool local)
{
    if (local) {
        QT_EXT::openLocalFile(QDir(AppSettings::instance().GetHelpFolder()).filePath(QStringLiteral("Ondavia.pdf")));
        return;
    }
    slot_onlineHelp();
}

void Vantrelo::applyStationListColors(const ColorSet &colors)
{
    if (m_treeTabsFrame)
        m_treeTabsFrame->setViewColors(colors);
}

QString Vantrelo::appCountry() const
{
    return AppSettings::instance().GetAppCountry();
}

QString Vantrelo::productText() const
{
    const QString country = appCountry();
    QString text = QString::fromLatin1(AppTitle);
    if (!country.isEmpty())
        text += QStringLiteral(" (") + country + QLatin1Char(')');
    return text;
}

void Vantrelo::slot_downloadURLFinished(int id, bool error)
{
    // A download of the window's own client that it still knows: its answer
    // (or why it failed) in the information box.
    const QT_EXT::QHttpExt::httpInfo *info = m_http ? m_http->findRequest(id) : nullptr;
    if (!info)
        return;
    QString text = info->text.isEmpty() ? QString::fromUtf8(info->data) : info->text;
    if (error && !info->errorText.isEmpty())
        text = info->errorText;
    // Outside text: shown as it stands, never as markup.
    QT_EXT::msgInformation(Qt::convertFromPlainText(text));
}

// ---- the browser's signals -----------------------------------------------------------

void Vantrelo::slot_treeTabsFrameClearContents(uint category)
{
    const QString question = tr("This will erase all of your %1. Proceed?");
    if (category == uint(BrowserCategory::Recent)) {
        if (QT_EXT::msgQuestionYesNo(question.arg(tr("Station History"))) != QT_EXT::MsgYes)
            return;
        if (!StationHistoryDatabase::instance()->clear()) {
            QT_EXT::msgWarning(tr("The station history could not be cleared."));
            return;
        }
        // The list's own file is emptied too: a list read from it later
        // must not bring the cleared stations back.
        g_recentStations.clear(false);
        // The "Recently played" menu lists none of them any more, and is
        // filled again from the list the next time it opens.
        markRecentMenuStale();
        for (QMenu *day : qAsConst(m_recentDayMenus)) {
            day->clear();
            day->setEnabled(false);
        }
        if (!g_recentStations.save())
            QT_EXT::msgWarning(tr("The list of recent stations could not be emptied."),
                               QDir::toNativeSeparators(g_recentStations.filePath()));
        // The recently played page reloads itself from the emptied list.
        if (TreeRecentFrame *recent = recentPanel())
            recent->loadRecentStations(true);
    } else if (category == uint(BrowserCategory::Bookmarks)) {
        if (QT_EXT::msgQuestionYesNo(question.arg(tr("Bookmarks"))) != QT_EXT::MsgYes)
            return;
        clearWishLists();
    }
    if (m_treeTabsFrame) {
        QWidget *panel = m_treeTabsFrame->panelWidget(int(category));
        if (auto *tree = qobject_cast<TreeBase *>(m_treeTabsFrame->findStationTree(panel)))
            tree->clearTree();
    }
}

void Vantrelo::slot_treeLibraryMouseButtonLeft(QWidget *widget, const QPoint &pos)
{
    Q_UNUSED(widget);
    Q_UNUSED(pos);
}

void Vantrelo::slot_treeStationsSelectionChanged(QTreeWidgetItem *item, uint value, bool flag)
{
    Q_UNUSED(value);
    Q_UNUSED(flag);
    if (!item || !m_treeTabsFrame)
        return;
    auto *tree = qobject_cast<TreeBase *>(m_treeTabsFrame->findStationTree(m_treeTabsFrame->currentPanel()));
    if (!tree)
        return;
    // While a stream plays, the favourite controls follow that stream.
    AppStream *stream = currentStream();
    if (!stream || stream->GetStreamHandle() != 0)
        return;
    const auto *row = dynamic_cast<const TreeStationItem *>(tree->treeItem(item));
    if (row && row->preset())
        setFavoriteButtons(row->preset()->isFavorite());
}

void Vantrelo::slot_treeLibrarySelectionChanged(QTreeWidgetItem *item, uint value, bool flag)
{
    Q_UNUSED(flag);
    if (value != 0 || !item)
        return;
    // The row's stream through the list's own registry, and only while the
    // window's registry still holds it.
    TreeLibrary *library = m_treeTabsFrame ? m_treeTabsFrame->library() : nullptr;
    AppStream *stream = library ? library->streamOf(item) : nullptr;
    if (!stream || !m_streams->contains(stream))
        return;
    if (heldModifiers() & Qt::ControlModifier)
        stopStream(stream, true, true);
    else
        setCurrentStream(stream, true);
}

void Vantrelo::slot_groupStationsByStreamType()
{
    AppSettings &settings = AppSettings::instance();
    settings.SetGroupByStreamType(!settings.GetGroupByStreamType());
    ui->actionStations_Grouped_by_Stream_Type->setChecked(settings.GetGroupByStreamType());
    QT_EXT::msgInformation(restartRequiredText(ui->actionStations_Grouped_by_Stream_Type->text()));
}

void Vantrelo::slot_refreshFromServer()
{
    if (m_refreshClients.contains(10) || m_refreshClients.contains(1000)) {
        QT_EXT::msgInformation(tr("Refresh is currently in progress"));
        return;
    }
    setWorking(true);
    auto *client = new LumetraAPI;
    connect(client, &LumetraAPI::signal_refreshFinished, this, &Vantrelo::slot_refreshExcludeListFinished);
    connect(client, &LumetraAPI::signal_customFound, this, &Vantrelo::slot_CustomFound);
    m_refreshClients.insert(1000, client);
    // The refresh ends with its request (the client's own finished signal
    // is not sent for this list); a request that could not be sent ends it
    // at once.
    auto id = std::make_shared<int>(0);
    connect(client, &BASS::BaseRadioAPI::signal_requestFinished, this, [this, id](int finished, bool error) {
        Q_UNUSED(error);
        if (*id > 0 && finished == *id)
            slot_refreshExcludeListFinished();
    });
    *id = client->requestExcludeList(true);
    if (*id <= 0)
        refreshFinished(1000);
}

void Vantrelo::slot_refreshFavsFinished()
{
    refreshFinished(10);
}

void Vantrelo::slot_refreshExcludeListFinished()
{
    refreshFinished(1000);
}

void Vantrelo::refreshFinished(int kind)
{
    LumetraAPI *client = m_refreshClients.take(kind);
    if (!client)
        return;
    client->deleteLater();
    if (m_refreshClients.isEmpty()) {
        setWorking(false);
        QT_EXT::msgInformation(tr("Refresh finished"));
    }
}
