// The Browse panel of the window (category 4): where the station searches
// end, the search commands that show it, the encyclopedia article of a
// picked place and the answer of a random-station request.
#include "mainwindow/vantrelo.h"
#include "widgets/minipanel.h"

#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "panels/treequicksearchframe.h"
#include "presets/preset.h"
#include "settings/appsettings.h"
#include "station.h"
#include "stationservice/lumetraapi.h"
#include "settings/searchhistory.h"
#include "tracks/treeartisttracksframe.h"
#include "ui_vantrelo.h"
#include "streams/appstream.h"
#include "streams/eventstream.h"
#include "streams/streammanager.h"
#include "widgets/flaglabel.h"
#include "artistinfo.h"

#include <QAction>
#include <QCoreApplication>
#include <QStackedWidget>
#include <QUrl>

void Vantrelo::setupBrowsePanel()
{
    if (m_stationService) {
        connect(m_stationService, &BASS::BaseRadioAPI::signal_stationFound, this, &Vantrelo::slot_stationFound);
        connect(m_stationService, &BASS::BaseRadioAPI::signal_requestFinished, this,
                &Vantrelo::slot_lumetraAPI_requestFinished);
    }
}

TreeQuickSearchFrame *Vantrelo::browsePanel() const
{
    // The category list's page; null before the pages are made or while the
    // user has taken the category off the list.
    return qobject_cast<TreeQuickSearchFrame *>(categoryPanel(BrowserCategory::Browse));
}

void Vantrelo::setupBrowsePanelPage()
{
    // The page is built with its search box shown.
    TreeQuickSearchFrame *panel = browsePanel();
    if (panel && !AppSettings::instance().GetShowSearchBox())
        panel->setSearchBoxExpanded(false);
    showPendingSearch();
}

void Vantrelo::showBrowsePanel()
{
    showPanel(BrowserCategory::Browse);
}

QString Vantrelo::encyclopediaArticleUrl(const QString &text) const
{
    AppSettings &settings = AppSettings::instance();
    const QString lang = FlagLabel::languageCode(settings.GetLangFile());
    // The title is one path segment: whatever it holds stays inside it.
    return QStringLiteral("http://") + lang + QLatin1Char('.') + settings.GetEncyclopediaDomain().trimmed()
           + QStringLiteral("/wiki/") + QString::fromLatin1(QUrl::toPercentEncoding(text));
}

void Vantrelo::openEncyclopediaArticle(const QString &text)
{
    if (text.isEmpty())
        return;
    openInBrowser(encyclopediaArticleUrl(text));
}

void Vantrelo::slot_searchResultsPanel()
{
    showBrowsePanel();
}

void Vantrelo::slot_showQuickSearch()
{
    showBrowsePanel();
}

void Vantrelo::slot_Refresh()
{
    if (TreeTabsFrame *browser = treeTabsFrame())
        browser->refreshCurrent();
}

void Vantrelo::slot_artistInfo()
{
    toggleArtistInfo(true);
}

void Vantrelo::slot_showLyrics()
{
    // The lyrics category has no page: the page shown stays, and is the
    // one the Music toggle goes back to.
    if (TreeTabsFrame *browser = treeTabsFrame())
        m_toggledFromCategory = browser->currentCategoryId();
    showPanel(8);
}

void Vantrelo::slot_showFavorites()
{
    // The favourites page with its folder menus and list read again.
    if (!showFavoritesPanel())
        showPanel(BrowserCategory::Favorites);
}

void Vantrelo::slot_ArtistInfoRefreshClicked()
{
    // The artist panel of "Music" takes the current song's artist again.
    showPanel(BrowserCategory::Music);
    AppStream *stream = currentStream();
    if (!stream || stream->GetCurrentSong().artist().isEmpty())
        return;
    if (TreeArtistTracksFrame *music = musicPanel())
        music->showArtist(stream->GetCurrentSong().artist());
    refreshArtistInfo(true);
}

bool Vantrelo::refreshArtistInfo(bool force)
{
    AppStream *stream = currentStream();
    if (!stream)
        return false;
    const QString artist = stream->GetCurrentSong().artist();
    if (!force && artist == m_lastInfoArtist)
        return true;
    if (artist.isEmpty())
        return false;
    m_lastInfoArtist = artist;
    stream->artistInfo()->requestInfo(artist, force);
    return true;
}

void Vantrelo::slot_searchGo()
{
    focusCurrentPanel();
}

void Vantrelo::slot_cbSearchIndexChanged(const QString &text)
{
    Q_UNUSED(text)
    showBrowsePanel();
    // "No list": the panel keeps the tab it shows.
    if (TreeQuickSearchFrame *panel = browsePanel())
        panel->setCurrentList(-1);
}

void Vantrelo::slot_searchMenuTriggered(QAction *action)
{
    if (!action)
        return;
    if (const SearchHistoryPtr entry = searchHistoryEntry(m_searchHistory, action)) {
        replaySearch(entry.data(), false);
        return;
    }
    playText(action->text(), QString(), true);
}

void Vantrelo::slot_stationFound(const BASS::Station *station)
{
    showBusyIndicator(false);
    if (!m_randomStationRequested || !station)
        return;
    m_randomStationRequested = false;
    if (station->isEmpty()) {
        setStreamStatus(tr("Failed to find random station"));
        return;
    }
    Preset preset;
    preset.setFromStation(*station);
    connectPreset(preset, true, true);
}

void Vantrelo::slot_lumetraAPI_requestFinished(int id, bool error)
{
    Q_UNUSED(id)
    Q_UNUSED(error)
    showBusyIndicator(false);
    m_randomStationRequested = false;
}

void Vantrelo::slot_showMiniPanel()
{
    if (m_miniPanel)
        m_miniPanel->show();
}

void Vantrelo::slot_lyricsFound(const QString &text)
{
    if (AppStream *stream = currentStream()) {
        stream->GetCurrentSong().setLyrics(text);
        stream->ShareSongDetails();
    }
}

void Vantrelo::slot_trackActivated(const LastFMTracks::Track *track)
{
    AppStream *listStream = nullptr;
    QList<AppStream *> open;
    m_streams->collectOpen(open, false);
    for (AppStream *stream : qAsConst(open)) {
        if (stream && stream->isTrackList()) {
            listStream = stream;
            break;
        }
    }
    if (listStream)
        stopStream(listStream, true, true);
    QCoreApplication::postEvent(this, new EventTrack(listStream, track));
}
