// The video in the player and the video actions: Play, Next, Bookmark, Copy,
// Browser, Download (also automatic), History, search, related videos, list
// clicks and dropped links.

#include "mainwindow.h"

#include "commandlink.h"
#include "desktophelpers.h"
#include "environment.h"
#include "messageboxes.h"
#include "qtextparse.h"
#include "smalldialogs.h"
#include "ui_mainwindow.h"
#include "videodownloadpanel.h"
#include "videolistbrowser.h"
#include "videoplayerbrowser.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

namespace {

// Looks at the keyboard at the moment of the call. Several actions below use it to choose their
// second behaviour, so they should ask before showing a dialog, while the key is still down.
bool ctrlHeld()
{
    return QT_EXT::keyboardModifiers() & Qt::ControlModifier;
}

// The part of an address before its first "&" (empty when it holds none).
QString beforeFirstAmpersand(const QString &url)
{
    // split() gives at least one part, so two parts mean there was an "&": "watch?v=abc&t=5" gives
    // "watch?v=abc", while "watch?v=abc" gives an empty string.
    const QStringList parts = url.split(QLatin1Char('&'));
    return parts.size() >= 2 ? parts.first() : QString();
}

} // namespace

QString MainWindow::videoIdFromUrl(const QString &url)
{
    QT_EXT::QtTextParse parse(url);
    parse.skipPast(QStringLiteral("v="));
    return parse.readUpTo(QStringLiteral("&"));
}

void MainWindow::slot_videoChangedUrl(QString url)
{
    // A repeated report of the same address must stop here, or it would enable the bookmark action
    // that slot_Bookmark has just disabled and request the title and page again.
    if (url == m_currentVideoUrl)
        return;
    ui->actionBookmark->setEnabled(true);
    // Stored before the id is checked, so copyUrl and slot_Download work with this address even
    // when no id is found in it.
    m_currentVideoUrl = url;
    const QString id = videoIdFromUrl(url);
    if (id.isEmpty())
        return;
    // Two requests start for the id: the title from the player, and the watch page, whose formats
    // slot_videoHtmlInfoReady uses.
    m_playerView->requestVideoTitle(id);
    m_pageReader.requestVideoPage(id);
}

void MainWindow::slot_videoChanged(QString video)
{
    if (video == m_currentVideo)
        return;
    VideoEntry entry;
    entry.fromJson(video);
    // A report without an id changes just the window title; the previous video stays current and
    // stays in the history.
    if (entry.id().isEmpty()) {
        setWindowTitle(QStringLiteral("No video information found"));
        return;
    }
    // The text differs but the video is the same, for instance with another duration: the first
    // report is kept and nothing is sent again.
    if (entry.id() == m_currentVideoId)
        return;
    m_currentVideo = video;
    auto shared = VideoEntryPtr::create(entry);
    // Removing before appending keeps one entry per id and moves a video seen again to the newest
    // end: after A, B, A the history holds B, A.
    removeVideo(m_history, shared->id());
    m_history.append(shared);
    m_currentTitle = shared->title();
    setWindowTitle(m_currentTitle);
    m_currentVideoId = shared->id();
    if (QWidget *page = ui->stackedWidget->currentWidget())
        page->setFocus();
    // The saved volume is applied once, with the first video. A negative setting leaves the
    // player's volume alone, and the flag is set in that case too, so later changes by the user
    // are not overridden.
    if (!m_volumeRestored) {
        const int volume = m_settings.appVolume();
        if (volume >= 0)
            m_playerView->setVolume(volume);
        m_volumeRestored = true;
    }
    QTimer::singleShot(VideoChangedDelayMs, this, &MainWindow::slot_sendVideoChanged);
}

void MainWindow::slot_videoHtmlInfoReady()
{
    // The download action follows the page that was read: it is enabled only if that page offered
    // formats.
    ui->actionDownload->setEnabled(!m_pageReader.formats().isEmpty());
    if (m_autoDownload)
        automaticDownload();
}

void MainWindow::slot_Play()
{
    // States -1, 2 and 5 start the player; 1 and 3 pause it, or stop it with Ctrl held. Other
    // states are ignored.
    switch (m_playerView->playerState()) {
    case -1:
    case 2:
    case 5:
        m_playerView->startPlayer();
        break;
    case 1:
    case 3:
        if (ctrlHeld())
            m_playerView->stopPlayer();
        else
            m_playerView->pausePlayer();
        break;
    default:
        break;
    }
}

void MainWindow::slot_Next()
{
    setWindowTitle(tr("Skipping") + QStringLiteral("..."));
    sendToMainProgram(24, QString());
}

void MainWindow::slot_Bookmark()
{
    // The main program gets the whole video text once the player has reported one, and until then
    // the bare requested id.
    const QString text = m_currentVideo.isEmpty() ? m_requestedVideoId : m_currentVideo;
    if (text.isEmpty())
        return;
    // With Ctrl the text is shown and sent as command 22, and the action stays enabled.
    if (ctrlHeld()) {
        QT_EXT::msgInformation(text, QString(), this);
        sendToMainProgram(22, text);
        return;
    }
    sendToMainProgram(9, text);
    // Stays disabled until the address changes or a command 25 with other data than "yes" arrives.
    ui->actionBookmark->setEnabled(false);
}

void MainWindow::copyUrl()
{
    if (ctrlHeld()) {
        slot_Download();
        return;
    }
    const QString first = beforeFirstAmpersand(m_currentVideoUrl);
    if (first.isEmpty())
        return;
    QApplication::clipboard()->setText(first);
    QT_EXT::msgInformation(m_currentVideoUrl + QLatin1Char('\n') + QStringLiteral("URL copied to clipboard"),
                           QString(), this);
}

void MainWindow::copyTitle()
{
    QApplication::clipboard()->setText(m_currentTitle);
    QT_EXT::msgInformation(m_currentTitle + QLatin1Char('\n') + QStringLiteral("Title copied to clipboard"),
                           QString(), this);
}

void MainWindow::slot_Browser()
{
    ui->stackedWidget->setCurrentWidget(m_playerView);
    const QString site = AppSettings::videoSiteUrl();
    if (site.isEmpty()) {
        showSiteNotice();
        return;
    }
    QT_EXT::openUrl(site + QStringLiteral("/watch?v=") + m_currentVideoId);
}

bool MainWindow::makeRequest(const VideoFormat &format, DownloadRequest &request) const
{
    // The request is filled from the history, so it can be made only for a video slot_videoChanged
    // has recorded. On false the request is left untouched.
    const VideoEntryPtr entry = findVideo(m_history, m_currentVideoId);
    if (!entry)
        return false;
    request.videoId = entry->id();
    request.fileBaseName = entry->title();
    request.thumbnail = entry->thumbnail();
    request.format = format;
    request.folder = m_recordingFolder;
    return true;
}

void MainWindow::slot_Download()
{
    if (m_currentVideoId.isEmpty()) {
        QT_EXT::msgInformation(QStringLiteral("No valid URL found"), QString(), this);
        return;
    }
    // While a download runs, the panel is brought forward instead of offering the formats.
    if (m_downloadPanel->isDownloading()) {
        ui->stackedWidget->setCurrentWidget(m_downloadPanel);
        return;
    }
    VideoFormatDlg chooser(this);
    chooser.setFormats(m_pageReader.formats());
    if (chooser.exec() != QDialog::Accepted)
        return;
    // A null format means a row without one, such as "MP3", was chosen; the code then goes on to
    // open the conversion page in the browser.
    if (const VideoFormatPtr format = chooser.selectedFormat()) {
        DownloadRequest request;
        if (!makeRequest(*format, request))
            return;
        // The last argument lets the panel ask about a taken name and offer the path for change.
        m_downloadPanel->download(request, ui->progressBar, true);
        return;
    }
    const QString first = beforeFirstAmpersand(m_currentVideoUrl);
    const QString site = AppSettings::playerSiteUrl();
    if (first.isEmpty() || site.isEmpty())
        return;
    QT_EXT::openUrl(site + QStringLiteral("/video2mp3.php?url=%1").arg(first));
}

void MainWindow::slot_autoDownload()
{
    m_autoDownload = !m_autoDownload;
    // Keeps the check mark in step with the field, which is what decides.
    m_autoDownloadAction->setChecked(m_autoDownload);
    // Switching it on also fetches the video already playing, whose page may have been read
    // before.
    if (m_autoDownload)
        automaticDownload();
}

void MainWindow::automaticDownload()
{
    // Automatic download takes format 18 and no other; if the page lacks it, or the video is not
    // in the history, nothing happens.
    const VideoFormatPtr format = m_pageReader.format(18);
    DownloadRequest request;
    if (!format || !makeRequest(*format, request))
        return;
    // Without questions the panel declines a file whose name is taken, so a video met again is not
    // saved twice under a numbered name.
    m_downloadPanel->download(request, ui->progressBar, false);
}

void MainWindow::slot_showHistory()
{
    // The typed text is kept before the box is disabled, but only when leaving the search page.
    if (ui->stackedWidget->currentWidget() == m_searchPage)
        m_searchText = ui->teSearch->text();
    ui->teSearch->setEnabled(false);
    ui->stackedWidget->setCurrentWidget(m_historyPage);
    // With Ctrl the window's own history is shown, at most 50 videos. Otherwise command 13 asks
    // the main program, and processCommand fills the page when a command 13 comes in.
    if (ctrlHeld()) {
        QString history;
        videoHistoryToJson(m_history, history, 50);
        m_historyPage->loadVideos(history);
    } else {
        sendToMainProgram(13, QStringLiteral("25"));
    }
    m_historyPage->setFocus();
}

void MainWindow::slot_searchReturn()
{
    search();
}

void MainWindow::search()
{
    const QString text = ui->teSearch->text();
    ui->stackedWidget->setCurrentWidget(m_searchPage);
    // An empty text still switches to the search page but starts no search, so earlier results are
    // not replaced.
    if (!text.isEmpty())
        m_searchPage->searchVideos(text);
    m_searchText = text;
    ui->teSearch->setFocus();
}

void MainWindow::slot_searchButton()
{
    if (ui->stackedWidget->currentWidget() != m_relatedPage) {
        slot_Search();
        return;
    }
    if (m_currentVideoId.isEmpty())
        QT_EXT::msgInformation(QStringLiteral("No video found"), QString(), this);
    else
        m_relatedPage->relatedVideos(m_currentVideoId);
    ui->lblHeading->setText(m_currentTitle);
    ui->lblHeading->setToolTip(m_currentTitle);
    m_relatedPage->setFocus();
}

void MainWindow::slot_videoClicked(QString videoId)
{
    ui->stackedWidget->setCurrentWidget(m_playerView);
    // The current video's fields are not touched here; they follow when slot_videoChanged gets the
    // player's report.
    m_playerView->loadPlayer(videoId);
}

void MainWindow::slot_showPlayer()
{
    ui->stackedWidget->setCurrentWidget(m_playerView);
    if (ctrlHeld())
        m_playerView->loadPlayer(m_currentVideoId);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers no drop to a widget that did not accept the drag, so dropEvent depends on this.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    // Only the first dropped address counts, and it needs a "v=" id.
    const QString id = videoIdFromUrl(urls.first().toString());
    if (!id.isEmpty())
        m_playerView->loadPlayer(id);
    else
        QT_EXT::msgInformation(QStringLiteral("Not video found"), QString(), this);
    event->acceptProposedAction();
}
