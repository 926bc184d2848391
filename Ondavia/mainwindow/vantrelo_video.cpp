// Videos in the window: played in the video player, the desktop's browser or
// VLC, found for a track by a feed search, searched, and added to the video
// wish list.

#include "mainwindow/vantrelo.h"

#include "browser/browsercategory.h"
#include "htmlviews/treegoogle.h"
#include "websites/treesearchbrowserframe.h"
#include "streams/appstream.h"
#include "desktophelpers.h"
#include "environment.h"
#include "httpdownloaddlg.h"
#include "jsonvariant.h"
#include "messageboxes.h"
#include "services/httpvideo.h"
#include "settings/video.h"
#include "settings/appsettings.h"
#include "settings/serviceaddresses.h"
#include "stringhelpers.h"

#include <QUrl>

namespace {

// The Websites category's video page, where the window has one (the user
// may have hidden the category or turned the video site off).
TreeYouTubeFrame *videoSearchPage(const Vantrelo &window)
{
    // A hidden category gives a null panel, and qobject_cast turns null or a panel of another type
    // into null, so callers need only test the returned pointer.
    auto *websites = qobject_cast<TreeSearchBrowserFrame *>(window.categoryPanel(BrowserCategory::Websites));
    return websites ? qobject_cast<TreeYouTubeFrame *>(websites->pageById(TreeSearchBrowserFrame::YouTubePage))
                    : nullptr;
}

} // namespace

// Gives an empty string when no site address is set. openVideoUrl() refuses an empty address, so
// playYouTubeUrl() then opens nothing for the kinds that need a watch page.
QString Vantrelo::videoWatchUrl(const QString &videoId)
{
    const QString site = QT_EXT::serviceBase(AppSettings::instance().GetVideoSiteUrl());
    if (site.isEmpty())
        return QString();
    return site + QStringLiteral("/watch?v=") + videoId;
}

QString Vantrelo::videoIdFromUrl(const QString &url)
{
    return HttpVideo::videoIdFromUrl(url);
}

// ---- playing -----------------------------------------------------------------------

void Vantrelo::playYouTubeUrl(const QString &videoId, int kind)
{
    if (videoId.isEmpty())
        return;
    // The player takes the bare id, so this kind works without a site address. The return also
    // matters for openVideoUrl(): its mode 2 comes back here with kind 2, and falling through
    // would have the two call each other endlessly.
    if (kind == 2) {
        queueVideoPlayerCommand(3, videoId, 100);
        sendVideoPlayerCommand(3, videoId, true);
        return;
    }
    openVideoUrl(videoWatchUrl(videoId), kind);
}

// The result only tells that the address was not empty: a mode outside 1 to 3 opens nothing and
// still gives true.
bool Vantrelo::openVideoUrl(const QString &url, int mode)
{
    if (url.isEmpty())
        return false;
    switch (mode) {
    case 1:
        QT_EXT::openUrl(url);
        break;
    case 3:
        startVlcPlayer(url);
        break;
    case 2:
        // A watch-page address gives its id; a bare id stands for itself.
        playYouTubeUrl(url.contains(QStringLiteral("v=")) ? videoIdFromUrl(url) : url, 2);
        break;
    default:
        break;
    }
    return true;
}

bool Vantrelo::askOnDemandOnce()
{
    AppSettings &settings = AppSettings::instance();
    // The flag is stored before the question opens, so the answer counts only for the call that
    // asked. Every later call passes here without a question.
    if (settings.GetVideoYouTubeMessShown())
        return true;
    // Asked once only, whatever the answer.
    settings.SetVideoYouTubeMessShown(true);
    return QT_EXT::msgQuestionYesNo(tr("Only YouTube videos are now supported when playing on demand audio tracks. "
                                       "Do You wish to continue?"))
        == QT_EXT::MsgYes;
}

void Vantrelo::playOnDemand(const QString &text, int kind)
{
    Q_UNUSED(kind)
    playOnDemand(text);
}

// The result is 0 on both paths and says nothing about playback. playPlaylistTrack() makes the
// same check again, but the flag is set by then, so the user sees one question at most.
int Vantrelo::playOnDemand(const QString &text)
{
    if (!askOnDemandOnce())
        return 0;
    playPlaylistTrack(text, QString(), true, false);
    return 0;
}

void Vantrelo::playTrackOnDemand(const QString &artist, const QString &title)
{
    QString name = title;
    const int bracket = name.indexOf(QLatin1Char('('));
    // Cuts a suffix in brackets to widen the search: "Song (Live)" has its bracket at 5 and
    // becomes "Song". A title that starts with a bracket, such as "(Intro) Song", has it at 0 and
    // stays whole, as cutting there would leave no name.
    if (bracket > 0)
        name = name.left(bracket).trimmed();
    playOnDemand(artist + QStringLiteral(" - ") + name);
}

void Vantrelo::playPlaylistTrack(const QString &name, const QString &videoId, bool first, bool second)
{
    Q_UNUSED(first) Q_UNUSED(second)
    if (videoId.isEmpty() && !askOnDemandOnce())
        return;
    if (!videoId.isEmpty()) {
        playYouTubeUrl(videoId, 2);
        return;
    }
    // The track's video: the first feed entry with a watch-page id. A
    // look-up that finds none leaves every stream as it was and says why.
    const QString feed = QT_EXT::serviceBase(AppSettings::instance().GetVideoFeedUrl());
    if (feed.isEmpty()) {
        ServiceAddresses::reportMissing(QStringLiteral("VideoFeedUrl"));
        return;
    }
    bool played = false;
    // Made on first use and kept for later look-ups, with the window as its parent, which deletes
    // it.
    if (!m_videoDownloadBox)
        m_videoDownloadBox = new QT_EXT::HttpDownloadDlg(this);
    // The box stays quiet because this method reports a failure itself, in the status message at
    // its end.
    m_videoDownloadBox->setShowErrors(false);
    m_videoDownloadBox->setUrl(feed
                               + QStringLiteral("/feeds/api/videos/?max-results=5&start-index=1&orderby=relevance&v=2&q=")
                               + QT_EXT::toPercentEncoding(name));
    showBusyIndicator(true);
    if (m_videoDownloadBox->execDownload(false) == 1) {
        Video::SharedList videos;
        Video::readFeed(m_videoDownloadBox->responseData(), videos);
        for (const auto &video : qAsConst(videos)) {
            if (!video)
                continue;
            // Decoded before the test, because an encoded address hides the mark:
            // "watch%3Fv%3Dabc" holds no "v=" until it becomes "watch?v=abc".
            const QString address = QUrl::fromPercentEncoding(video->url().toUtf8());
            const QString id = videoIdFromUrl(address);
            if (address.contains(QStringLiteral("v=")) && !id.isEmpty()) {
                playYouTubeUrl(id, 2);
                played = true;
                break;
            }
        }
    }
    // Stands before the return for a played video, so the indicator goes off whether the look-up
    // played something, found nothing or failed.
    showBusyIndicator(false);
    if (played)
        return;
    const QString errorText = m_videoDownloadBox->errorText();
    QString text = tr("No video found for %1").arg(name);
    if (!errorText.isEmpty())
        text += QStringLiteral(": ") + errorText;
    showStatusMessage(text, 0);
}

// ---- searching -----------------------------------------------------------------------

void Vantrelo::searchVideos(const QString &text, bool usePlayer)
{
    // The window's own page comes first and gets usePlayer passed on; the player and the browser
    // are used only where that page is absent.
    if (TreeYouTubeFrame *page = videoSearchPage(*this)) {
        page->search(text, usePlayer);
        return;
    }
    if (usePlayer) {
        if (m_playerServer) {
            QVariantMap command;
            command.insert(QStringLiteral("Command"), QStringLiteral("Search"));
            command.insert(QStringLiteral("Title"), text);
            sendVideoPlayerCommand(20, QT_EXT::toJson(command), true);
        } else {
            m_currentVideoId.clear();
            sendVideoPlayerCommand(3, QString(), true);
        }
        return;
    }
    const QString site = QT_EXT::serviceBase(AppSettings::instance().GetVideoSiteUrl());
    if (!site.isEmpty())
        QT_EXT::openUrl(site + QStringLiteral("/results?search_query=") + QT_EXT::toPercentEncoding(text));
}

void Vantrelo::searchYouTubeForTrack(const BASS::TrackInfo *track, int kind)
{
    const QString text = trackSearchText(track);
    if (text.isEmpty())
        return;
    // Any kind but 0 asks for the player, and a held Ctrl key overrides that.
    bool usePlayer = kind != 0;
    if (QT_EXT::keyboardModifiers() & Qt::ControlModifier)
        usePlayer = false;
    searchVideos(text, usePlayer);
    // The same look-up that searchVideos() makes: the page is brought forward only if it took the
    // search, not when the player or browser did.
    if (videoSearchPage(*this))
        showWebsitesPage(1);
}

// ---- the video wish list ------------------------------------------------------------

void Vantrelo::addVideoToWishList(const QString &url)
{
    if (url.isEmpty())
        return;
    // A watch-page address is known by its id; a bare id stands for itself.
    const QString id = url.contains(QStringLiteral("v=")) ? videoIdFromUrl(url) : url;
    // Compared by id, so a watch-page address and its bare id count as the same video.
    if (isVideoInWishList(id)) {
        QT_EXT::msgInformation(tr("Video already exists in your wish list"));
        return;
    }
    // Holds the address while its look-up runs, so a repeated request for it in that time is
    // dropped instead of starting a second one.
    if (m_videoLookupUrl == url)
        return;
    m_videoLookupUrl = url;
    HttpVideo lookUp;
    if (lookUp.start(id)) {
        // A look-up can succeed and still bring no record, so that is tested apart from the result
        // of start().
        if (lookUp.video().isEmpty())
            QT_EXT::msgInformation(tr("No video information found"));
        else
            addVideoRecord(Video(lookUp.video()));
    }
    // Cleared after success and failure alike; left set, it would block the next request for this
    // address.
    m_videoLookupUrl.clear();
}

void Vantrelo::addVideoById(const QString &videoId)
{
    HttpVideo lookUp;
    // The record is read only after start() succeeds; a failed look-up and an empty record share
    // one message.
    if (!lookUp.start(videoId) || lookUp.video().isEmpty()) {
        QT_EXT::msgInformation(tr("Video not found"));
        return;
    }
    addVideoRecord(Video(lookUp.video()));
}
