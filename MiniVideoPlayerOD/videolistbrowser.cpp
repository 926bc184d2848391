/*
 * Drives the list page by script calls and links the search menu to it. Each request first makes
 * sure that the page has been asked for, then drops empty or repeated input, and then runs one
 * function of the page. The last related id, the last search text and the current JSON text are
 * remembered for that comparison. MainSlots brings the search page to the front and passes it the
 * list kind stored in the chosen menu action.
 */
#include "videolistbrowser.h"

#include "appsettings.h"
#include "environment.h"
#include "mainwindow.h"
#include "scriptstring.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>

VideoListBrowser::VideoListBrowser(QWidget *parent) : AppBrowser(parent)
{
    m_showLoadProgress = false;
}

void VideoListBrowser::onLoadFinished(bool ok)
{
    slot_connectEvents();
    AppBrowser::onLoadFinished(ok);
}

void VideoListBrowser::ensureListPage()
{
    if (isUrlSet())
        return;
    // Set before the address is looked up, so an empty address is not tried again on each later
    // call.
    markUrlSet();
    // Without the player site nothing loads; the window's status says so.
    const QString page = AppSettings::playerSitePage(QStringLiteral("ondavia/yt_videos.html"));
    if (!page.isEmpty())
        openUrl(page);
}

void VideoListBrowser::ensureListPageWhileLoading()
{
    if (!isPageLoaded())
        ensureListPage();
}

void VideoListBrowser::loadVideos(const QString &json)
{
    ensureListPageWhileLoading();
    // The same text again leaves the list as drawn, without another script call.
    if (json.isEmpty() || json == jsonText())
        return;
    // The page's loadVideos() takes no argument and reads the text from the property, so the text
    // must be in place before the script runs.
    setJsonText(json);
    runScript(QStringLiteral("loadVideos()"));
}

void VideoListBrowser::showTopList(int kind)
{
    ensureListPageWhileLoading();
    switch (kind) {
    case MostPopular:
        runScript(QStringLiteral("mostPopularVideos()"));
        break;
    case MostViewed:
        runScript(QStringLiteral("mostViewedVideos()"));
        break;
    case MostRecent:
        runScript(QStringLiteral("mostRecentVideos()"));
        break;
    case TopRated:
        runScript(QStringLiteral("topRatedVideos()"));
        break;
    case TopFavourites:
        runScript(QStringLiteral("topFavVideos()"));
        break;
    // An unknown kind, such as the 0 that non-numeric action data converts to, runs no script.
    default:
        break;
    }
}

void VideoListBrowser::relatedVideos(const QString &videoId)
{
    ensureListPageWhileLoading();
    if (videoId.isEmpty())
        return;
    // Asking again for the same id does nothing unless Ctrl is held, which forces the list to be
    // fetched anew.
    if (videoId == m_lastRelatedId && !(QT_EXT::keyboardModifiers() & Qt::ControlModifier))
        return;
    runScript(QStringLiteral("relatedVideos(%1)").arg(QT_EXT::scriptLiteral(videoId)));
    m_lastRelatedId = videoId;
}

void VideoListBrowser::searchVideos(const QString &text)
{
    ensureListPageWhileLoading();
    if (text.isEmpty() || text == m_lastSearch)
        return;
    if (QT_EXT::keyboardModifiers() & Qt::ControlModifier)
        runScript(QStringLiteral("mostPopularVideos()"));
    else
        runScript(QStringLiteral("searchVideos(%1)").arg(QT_EXT::scriptLiteral(text)));
    m_lastSearch = text;
}

void VideoListBrowser::slot_videoClicked(QString videoId)
{
    emit signal_videoClicked(videoId);
}

// The window is kept as a plain pointer and not owned, so it must outlive the use of this object.
// A window without a search menu is accepted and leaves the menu unconnected.
void MainSlots::attach(MainWindow *window)
{
    m_window = window;
    if (window && window->searchMenu())
        connect(window->searchMenu(), &QMenu::triggered, this, &MainSlots::slot_menuSearch);
}

void MainSlots::slot_menuSearch(QAction *action)
{
    // Menu entries that carry no data are not list kinds and are ignored.
    if (!m_window || !action || !action->data().isValid())
        return;
    const int kind = action->data().toInt();
    VideoListBrowser *page = m_window->searchPage();
    m_window->pageStack()->setCurrentWidget(page);
    QLineEdit *box = m_window->searchBox();
    box->setText(action->text());
    box->setToolTip(action->text());
    // Puts the cursor at the start so that a long title shows its beginning.
    box->setCursorPosition(0);
    page->showTopList(kind);
}
