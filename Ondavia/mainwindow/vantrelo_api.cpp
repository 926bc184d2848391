// What panels, labels and dialogs ask of the window through MainWindowApi,
// beyond the stream calls the other areas implement: the station searches,
// the featured stations, the weather and the status bar's messages.
#include "mainwindow/vantrelo.h"

#include "streams/appstream.h"
#include "htmlviews/treegoogle.h"
#include "websites/treesearchbrowserframe.h"
#include "streams/streammanager.h"
#include "core/windowpanels.h"
#include "settings/appsettings.h"
#include "streams/httplogo.h"
#include "station.h"
#include "widgets/logolabel.h"
#include "widgets/traymenu.h"

#include "menurunner.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include "qttoolbarmanager.h"

void Vantrelo::showStatusMessage(const QString &text, int ms)
{
    statusBar()->showMessage(text, ms > 0 ? ms : 0);
}

// ---- what the now-playing panel asks ------------------------------------

void Vantrelo::nextTrack()
{
    nextTrack(currentStream(), true);
}

void Vantrelo::cancelOperation()
{
    // The station still connecting (not one that plays already) shows as
    // stopped again in the window and in every station list.
    AppStream *connecting = m_streams->firstStream();
    const bool connected = connecting && connecting->GetStreamHandle();
    slot_Cancel();
    cancelSearch();
    cancelPendingConnect();
    if (connecting && !connected && m_streams->contains(connecting))
        setStreamState(connecting, AppStream::PlayStateStopped, true);
    updatePlayButtons();
}

void Vantrelo::stepVolume(int steps)
{
    for (int i = 0; i < qAbs(steps); ++i) {
        if (steps < 0)
            slot_decVolume();
        else
            slot_incVolume();
    }
}

void Vantrelo::selectStream(int step)
{
    if (step == 0)
        return;
    AppStream *next = step < 0 ? m_streams->previousStream() : m_streams->nextStream();
    if (!next || next == currentStream())
        return;
    setCurrentStream(next, false);
}

void Vantrelo::playFromClipboard()
{
    slot_playFromClipboard();
}

void Vantrelo::reloadLogo(bool clearFirst)
{
    // The station logo look-up loads the logo again from its address.
    AppStream *stream = currentStream();
    if (!stream || !stream->httpLogo())
        return;
    if (clearFirst) {
        stream->httpLogo()->clearLogo();
        if (m_lblLogo)
            m_lblLogo->clear();
    }
    stream->httpLogo()->getLogo(stream, stream->GetStation().logoUrl());
}

void Vantrelo::downloadCoverArt(int provider)
{
    AppStream *stream = currentStream();
    if (!stream || stream->GetCurrentSong().isEmpty())
        return;
    // The cover label's own requests (its refresh, the Last.fm cover) follow
    // the same settings as a new track's cover.
    lookUpCover(stream, false, provider);
}

QList<QToolBar *> Vantrelo::toolBars() const
{
    // The toolbars of the toolbar manager, in its order; before the manager
    // is made, the window's own.
    if (QT_EXT::QtToolBarManager *manager = toolBarManager())
        return manager->toolBars();
    return findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly);
}

void Vantrelo::clearSearchHistory()
{
    m_searchHistory.clear();
    AppSettings::instance().ClearSearchHistory();
}

// ---- what the bookmark pages ask --------------------------------------------

void Vantrelo::searchGoogle(const QString &text, bool show)
{
    // The Websites page's web search, run at once when asked.
    if (auto *page = qobject_cast<TreeGoogleFrame *>(showWebsitesPage(TreeSearchBrowserFrame::GooglePage)))
        page->search(text, show);
}

QString Vantrelo::trackSearchText(const BASS::TrackInfo *track) const
{
    if (track)
        return track->name();
    if (AppStream *stream = currentStream()) {
        const BASS::Song &song = stream->GetCurrentSong();
        return song.artist() + QStringLiteral(" - ") + song.title();
    }
    return QString();
}

void Vantrelo::searchGoogleForTrack(const BASS::TrackInfo *track, bool show)
{
    searchGoogle(trackSearchText(track), show);
}
