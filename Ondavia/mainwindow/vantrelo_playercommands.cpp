// What the window does with the commands of the video player and the tag
// editor: some at once (mute, unmute, next track), the others from a queue
// 200 or 500 ms later, in the order they came.

#include "mainwindow/vantrelo.h"
#include "logcategories.h"

#include "htmlviews/treebrowserframe.h"
#include "streams/appstream.h"
#include "tracks/treeartistplaylistframe.h"
#include "ipcsocket.h"
#include "jsonvariant.h"
#include "messageboxes.h"
#include "settings/video.h"
#include "settings/appdatabase.h"
#include "settings/appsettings.h"
#include "song.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

namespace {

constexpr int ShortDelayMs = 200;
constexpr int LongDelayMs = 500;

Video videoFromJson(const QString &text)
{
    Video video;
    if (!text.isEmpty())
        video.fromJson(text);
    return video;
}

} // namespace

void Vantrelo::handlePlayerCommand(uint command, const QString &text)
{
    const QString copy = text;
    processPlayerCommand(command, copy);
}

void Vantrelo::handleTagsCommand(uint command, const QString &text)
{
    const QString copy = text;
    processTagEditorCommand(command, copy);
}

void Vantrelo::processPlayerCommand(uint command, const QString &text)
{
    qCDebug(lcWindow) << "Vantrelo::processPlayerCommand " << command << text;
    switch (command) {
    case 3:
        if (isPlaying())
            setMuted(true);
        break;
    case 4: {
        // The artist playlist goes on by itself; without its next track the
        // sound comes back.
        // The playlist is asked without moving on; a missing page has none.
        TreeArtistPlaylistFrame *playlist = playlistPanel();
        if (!playlist || !playlist->nextTrack(false))
            setMuted(false);
        break;
    }
    case 8:
    case 24:
    case 26:
        // The player's own requests: the artist playlist moves on, whatever
        // stream plays beside it.
        nextTrack(nullptr, true);
        break;
    case 9:
    case 22:
    case 23:
        enqueuePlayerCommand(command, text, ShortDelayMs);
        break;
    case 5:
    case 6:
    case 12:
    case 13:
    case 14:
    case 20:
        enqueuePlayerCommand(command, text, LongDelayMs);
        break;
    default:
        break;
    }
}

void Vantrelo::processTagEditorCommand(uint command, const QString &text)
{
    Q_UNUSED(text)
    if (command != 1 || !m_tagsServer)
        return;
    // The tag editor has closed: its link goes.
    m_tagsServer->deleteLater();
    m_tagsServer = nullptr;
    updateCrashLinks();
}

void Vantrelo::enqueuePlayerCommand(uint command, const QString &text, int delayMs)
{
    auto entry = QSharedPointer<QueuedPlayerCommand>::create();
    entry->command = command;
    entry->text = text;
    m_playerCommandQueue.append(entry);
    QTimer::singleShot(delayMs, this, &Vantrelo::slot_YouTubeCommand);
}

void Vantrelo::slot_YouTubeCommand()
{
    if (m_playerCommandQueue.isEmpty())
        return;
    const QSharedPointer<QueuedPlayerCommand> entry = m_playerCommandQueue.takeFirst();
    runQueuedPlayerCommand(entry->command, entry->text);
}

void Vantrelo::runQueuedPlayerCommand(uint command, const QString &text)
{
    switch (command) {
    case 13:
        // The player keeps its own history: none is sent from here.
        sendVideoPlayerCommand(13, QString(), false);
        break;
    case 14:
        answerVideoChanged(text);
        break;
    case 12:
        playDownloadedVideo(text);
        break;
    case 9:
    case 22:
        bookmarkVideo(command, text);
        break;
    case 23:
        videoPlayerCommand(7, AppSettings::instance().GetVideoRecordingsFolder(), false);
        break;
    default:
        break;
    }
}

void Vantrelo::answerVideoChanged(const QString &json)
{
    Video video = videoFromJson(json);
    AppDatabase *database = AppDatabase::instance();
    if (!video.videoId().isEmpty() && database) {
        video.record().published = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        database->saveDownload(video);
    }
    const bool bookmarked = !video.videoId().isEmpty() && database && database->isWishListVideo(video.videoId());
    videoPlayerCommand(25, bookmarked ? QStringLiteral("yes") : QStringLiteral("no"), false);
    AppStream *stream = currentStream();
    if (!stream || stream->GetCurrentSong().isEmpty()) {
        // The video's picture is the cover of "Currently Playing"; without
        // that page there is nowhere to show it.
        if (TreeBrowserFrame *info = trackInfoFrame())
            info->showCoverImage(video.thumbnailUrl());
    }
}

bool Vantrelo::isPlayableVideoAddress(const QString &url)
{
    if (QDir::isAbsolutePath(url) && !url.contains(QLatin1String("://")))
        return true;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return parsed.isLocalFile();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
}

void Vantrelo::playDownloadedVideo(const QString &json)
{
    const QVariantMap object = QT_EXT::parseJson(json).toMap();
    const QString url = object.value(QStringLiteral("url")).toString();
    const QString title = object.value(QStringLiteral("title")).toString();
    const QString thumbnail = object.value(QStringLiteral("thumbnail")).toString();
    // Only a downloaded file or a web address: the player's text names
    // nothing else the window would connect to.
    if (url.isEmpty() || !isPlayableVideoAddress(url)) {
        QT_EXT::msgInformation(tr("Failed to find valid URL"));
        return;
    }
    BASS::Song song;
    const int dash = title.indexOf(QLatin1String(" - "));
    if (dash >= 0) {
        song.setArtist(title.left(dash));
        song.setTitle(title.mid(dash + 3));
    } else {
        song.setTitle(title);
    }
    song.setImageUrl(thumbnail);
    if (AppStream *stream = connectURL(url, &song))
        stream->setRecordingSplitMode(1);
}

void Vantrelo::bookmarkVideo(uint command, const QString &text)
{
    if (command == 22) {
        QString question = text;
        question += QStringLiteral("\n\nAdd to bookmarks?");
        // Shown as plain text: the player's text is not markup.
        if (QT_EXT::msgQuestion(question.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")))
            != QT_EXT::MsgYes)
            return;
    }
    if (text.contains(QLatin1Char('{'))) {
        const Video video = videoFromJson(text);
        if (video.videoId().isEmpty()) {
            QT_EXT::msgInformation(tr("Video not found"));
            return;
        }
        addVideoRecord(video);
        return;
    }
    // Without a video object the player sends the id it was asked to play.
    if (!text.contains(QLatin1String("://")) && !text.contains(QLatin1String("v="))) {
        const QString id = text.trimmed();
        if (isVideoInWishList(id))
            QT_EXT::msgInformation(tr("Video already exists in your wish list"));
        else
            addVideoById(id);
        return;
    }
    addVideoToWishList(text);
}
