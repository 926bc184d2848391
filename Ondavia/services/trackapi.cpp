/*
 * Loads, adds and removes a user's audio and video bookmarks through a web service. Lists and
 * uploads are plain GET requests built by requestUrl(), with one client for audio lists, one for
 * video lists and one for uploads. A list reply is parsed as JSON and walked; the walker reports
 * key by key to signal_trackFound or signal_videoFound, which build the entries. m_listRequests
 * and m_uploads hold the open request ids, and a reply whose id is not there is dropped. A method
 * that returns false has sent nothing.
 */
#include "services/trackapi.h"
#include "stringhelpers.h"

#include "settings/userinfo.h"
#include "settings/appsettings.h"
#include "trackinfo.h"

#include "core/inputdialogs.h"
#include "core/jsonparser.h"
#include "core/jsonvariant.h"
#include "core/messageboxes.h"

#include <QUrl>

namespace {

const QString kListPage = QStringLiteral("bookmarks.php");
const QString kAddPage = QStringLiteral("add_bookmark.php");
const QString kRemovePage = QStringLiteral("remove_bookmark.php");

QString typeText(int type)
{
    // Requests here use 0 for audio bookmarks and 1 for video ones.
    return QString::number(type);
}

} // namespace

TrackAPI::TrackAPI(QObject *parent)
    : QObject(parent)
    , m_audioClient(new QT_EXT::QHttpExt(this))
    , m_videoClient(new QT_EXT::QHttpExt(this))
    , m_uploadClient(new QT_EXT::QHttpExt(this))
    , m_audioWalker(new QT_EXT::JsonParser(this))
    , m_videoWalker(new QT_EXT::JsonParser(this))
{
    connect(m_uploadClient, &QT_EXT::QHttpExt::signal_Finished, this, &TrackAPI::slot_httpUploadReady);
    connect(m_audioClient, &QT_EXT::QHttpExt::signal_Finished, this, &TrackAPI::slot_httpDownloadTracksReady);
    connect(m_videoClient, &QT_EXT::QHttpExt::signal_Finished, this, &TrackAPI::slot_httpDownloadVideosReady);
    // Despite their names, signal_trackFound and signal_videoFound are receivers with bodies
    // below; each walker feeds just one of them, so the two lists stay apart.
    connect(m_audioWalker, &QT_EXT::JsonParser::signal_itemFound, this, &TrackAPI::signal_trackFound);
    connect(m_videoWalker, &QT_EXT::JsonParser::signal_itemFound, this, &TrackAPI::signal_videoFound);
}

// The clients are children, deleted by QObject's destructor after the lists and request maps are
// gone, so no slot may be reached from them by then.
TrackAPI::~TrackAPI()
{
    // Nothing is reported from here on: the aborted replies go unanswered.
    disconnect(m_uploadClient, nullptr, this, nullptr);
    disconnect(m_audioClient, nullptr, this, nullptr);
    disconnect(m_videoClient, nullptr, this, nullptr);
    abortUploads();
}

QString TrackAPI::serviceUrl() const
{
    if (!m_serviceUrl.isEmpty())
        return m_serviceUrl;
    return AppSettings::instance().GetBookmarksServiceUrl();
}

QString TrackAPI::requestUrl(const QString &base, const QString &page, const QueryItems &items)
{
    const QString trimmed = base.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    // The page and its query are appended as text, so a base that already has a query or fragment
    // would put them in the wrong place. A refused base gives an empty string, which
    // addressUsable() turns into a message.
    if (trimmed.isEmpty() || !url.isValid() || url.scheme().toLower() != QLatin1String("https")
        || url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return QString();
    QString text = trimmed;
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    text += page;
    QChar separator = QLatin1Char('?');
    for (const auto &item : items) {
        // Only the values are encoded; the keys must be plain names. A base path "api" with type 0
        // gives "api/bookmarks.php?format=json&type=0" and so on.
        text += separator + item.first + QLatin1Char('=')
            + QT_EXT::toPercentEncoding(item.second);
        separator = QLatin1Char('&');
    }
    return text;
}

QString TrackAPI::serviceUser()
{
    UserInfo user;
    AppSettings::instance().GetUserInfo(user);
    return user.userName;
}

bool TrackAPI::addressUsable(QT_EXT::QHttpExt *client, const QString &url)
{
    if (!url.isEmpty())
        return true;
    // An empty url does not say why it was refused, so the base is looked at again to choose the
    // message. It is stored on the client as well as in m_error.
    const QString base = serviceUrl().trimmed();
    if (base.isEmpty())
        m_error = tr("The bookmarks service address (BookmarksServiceUrl) is not set");
    else
        m_error = tr("The bookmarks service address must be an https:// address: %1").arg(base);
    client->setErrorString(m_error);
    return false;
}

bool TrackAPI::requestList(QT_EXT::QHttpExt *client, const QString &user, int type)
{
    const QString url = requestUrl(serviceUrl(), kListPage,
                                   {{QStringLiteral("format"), QStringLiteral("json")},
                                    {QStringLiteral("type"), typeText(type)},
                                    {QStringLiteral("userid"), user}});
    if (!addressUsable(client, url))
        return false;
    const int id = client->get(url);
    // An id of 0 means that get() started nothing, so there is no reply to wait for.
    if (id == 0)
        return false;
    m_listRequests.insert(id, url);
    return true;
}

bool TrackAPI::sendUpload(const QString &page, const QueryItems &items, const QString &id)
{
    const QString url = requestUrl(serviceUrl(), page, items);
    if (!addressUsable(m_uploadClient, url))
        return false;
    const int requestId = m_uploadClient->get(url);
    if (requestId == 0)
        return false;
    // The reply carries just the request id; this entry leads back to the track or video that
    // signal_trackFinished has to name.
    m_uploads.insert(requestId, id);
    return true;
}

bool TrackAPI::requestAudioBookmarks()
{
    // Cleared first, so lastError() does not return the reason of an earlier call.
    m_error.clear();
    // Nobody is asked for a name while there is nowhere to send it.
    if (!addressUsable(m_audioClient, requestUrl(serviceUrl(), kListPage, {})))
        return false;
    // The stored user is only the suggestion: the name typed here decides whose list is loaded. An
    // empty answer ends the request.
    const QString user = QT_EXT::inputText(QT_EXT::mainWidget(), tr("Bookmarks"), tr("Username:"), serviceUser());
    if (user.isEmpty()) {
        m_error = tr("No user is currently signed in");
        return false;
    }
    return requestList(m_audioClient, user, 0);
}

bool TrackAPI::requestVideoBookmarks()
{
    m_error.clear();
    // No dialog here: the stored user is taken, and without one nothing is sent.
    const QString user = serviceUser();
    if (user.isEmpty())
        return false;
    return requestList(m_videoClient, user, 1);
}

bool TrackAPI::addAudioBookmark(const BASS::TrackInfo &track)
{
    const QString user = serviceUser();
    if (user.isEmpty()) {
        m_error = tr("No user is currently signed in");
        return false;
    }
    // The track's file travels as cover_art, and signal_trackFound puts CoverArt back into the
    // file when the list is read.
    return sendUpload(kAddPage,
                      {{QStringLiteral("userid"), user},
                       {QStringLiteral("trackid"), track.trackID()},
                       {QStringLiteral("artist"), track.artist()},
                       {QStringLiteral("song"), track.title()},
                       {QStringLiteral("cover_art"), track.file()},
                       {QStringLiteral("type"), typeText(0)}},
                      track.trackID());
}

bool TrackAPI::removeAudioBookmark(const BASS::TrackInfo &track)
{
    const QString user = serviceUser();
    if (user.isEmpty())
        return false;
    return sendUpload(kRemovePage,
                      {{QStringLiteral("userid"), user},
                       {QStringLiteral("trackid"), track.trackID()},
                       {QStringLiteral("type"), typeText(0)}},
                      track.trackID());
}

bool TrackAPI::addVideoBookmark(const Video &video)
{
    const QString user = serviceUser();
    if (user.isEmpty())
        return false;
    // A video has one title, sent as the artist with an empty song; signal_videoFound relies on
    // this to read the title back whole.
    return sendUpload(kAddPage,
                      {{QStringLiteral("userid"), user},
                       {QStringLiteral("trackid"), video.videoId()},
                       {QStringLiteral("artist"), video.title()},
                       {QStringLiteral("song"), QString()},
                       {QStringLiteral("cover_art"), video.thumbnailUrl()},
                       {QStringLiteral("type"), typeText(1)}},
                      video.videoId());
}

bool TrackAPI::removeVideoBookmark(const QString &videoId)
{
    const QString user = serviceUser();
    if (user.isEmpty())
        return false;
    return sendUpload(kRemovePage,
                      {{QStringLiteral("userid"), user},
                       {QStringLiteral("trackid"), videoId},
                       {QStringLiteral("type"), typeText(1)}},
                      videoId);
}

QString TrackAPI::lastError()
{
    // A text in m_error is handed out once and goes before the upload client's own error, which is
    // what a second call returns.
    if (!m_error.isEmpty()) {
        const QString text = m_error;
        m_error.clear();
        return text;
    }
    return m_uploadClient->errorString();
}

void TrackAPI::abortUploads()
{
    // Aborted requests are forgotten first, so their replies go unreported.
    m_uploads.clear();
    m_uploadClient->abortAll();
}

void TrackAPI::slot_httpUploadReady(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info)
        return;
    const auto found = m_uploads.find(info->id);
    if (found == m_uploads.end())
        return;
    // The id is copied because erase() ends the iterator. The entry goes before the signal, so a
    // receiver may start or abort uploads from its slot. An empty error text means success.
    const QString id = found.value();
    m_uploads.erase(found);
    const QString error = info->error ? tr("Failed") + QStringLiteral(" - ") + info->errorText : QString();
    emit signal_trackFinished(id, error);
}

template <class List, class Item>
bool TrackAPI::readListReply(const QT_EXT::QHttpExt::httpInfo *info, List &list, Item *&current,
                             QT_EXT::JsonParser *walker)
{
    // remove() returns how many entries it took out, so 0 means that the reply belongs to no open
    // list request.
    if (!info || !m_listRequests.remove(info->id))
        return false;
    // A failed request leaves the old list in place and still returns true, so the finished signal
    // follows in both cases.
    if (info->error) {
        QT_EXT::msgInformation(info->errorText);
    } else {
        const QVariant value = QT_EXT::parseJson(info->text);
        list.clear();
        // current is a bare pointer into an entry the list owns, so it must be reset once the list
        // is cleared. The second reset relies on parse() reporting its items before it returns;
        // later keys then find no entry to change.
        current = nullptr;
        walker->parse(value);
        current = nullptr;
    }
    return true;
}

void TrackAPI::slot_httpDownloadTracksReady(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (readListReply(info, m_audio, m_currentTrack, m_audioWalker))
        emit signal_audioTracksFinished();
}

void TrackAPI::slot_httpDownloadVideosReady(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (readListReply(info, m_videos, m_currentVideo, m_videoWalker))
        emit signal_videoTracksFinished();
}

void TrackAPI::signal_trackFound(QString key, QString text, QVariant value)
{
    Q_UNUSED(value)
    if (key == QLatin1String("Artist")) {
        // "Artist" opens a new entry, so it has to come before the entry's other keys; until the
        // first one arrives they are skipped. The list owns the track, and m_currentTrack only
        // points at it.
        QSharedPointer<BASS::TrackInfo> track(new BASS::TrackInfo);
        m_audio.append(track);
        m_currentTrack = track.data();
        m_currentTrack->setName(text);
        return;
    }
    if (!m_currentTrack)
        return;
    if (key == QLatin1String("SongTitle")) {
        // A bookmark without a title (a video's) keeps its name as it is.
        if (text.isEmpty())
            return;
        // Artist "A" and title "B" give "A - B"; with an empty artist the name is just "B".
        QString name = m_currentTrack->name();
        if (!name.isEmpty())
            name += QStringLiteral(" - ");
        // The artist alone gave the entry its first track id; the id is the
        // one of the whole name, as for a song bookmarked while it played,
        // so two songs of one artist stay two bookmarks.
        m_currentTrack->setTrackID(QString());
        m_currentTrack->setName(name + text);
    } else if (key == QLatin1String("CoverArt")) {
        m_currentTrack->setFile(text);
    } else if (key == QLatin1String("TrackID")) {
        m_currentTrack->setUniqueID(text);
    }
}

void TrackAPI::signal_videoFound(QString key, QString text, QVariant value)
{
    Q_UNUSED(value)
    if (key == QLatin1String("Artist")) {
        QSharedPointer<Video> video(new Video);
        m_videos.append(video);
        m_currentVideo = video.data();
        // The fields are gathered in m_videoRecord, not in the new entry, which stays unfilled
        // until its "TrackID" arrives.
        m_videoRecord.title = text;
    } else if (key == QLatin1String("SongTitle")) {
        // Videos are bookmarked without a song title: the title stays whole.
        if (text.isEmpty())
            return;
        if (!m_videoRecord.title.isEmpty())
            m_videoRecord.title += QStringLiteral(" - ");
        m_videoRecord.title += text;
    } else if (key == QLatin1String("CoverArt")) {
        m_videoRecord.thumbnailUrl = text;
    } else if (key == QLatin1String("TrackID")) {
        m_videoRecord.videoId = text;
        // "TrackID" completes the entry by handing over the whole record, so it has to come after
        // the title and cover keys: what follows it does not reach this video.
        if (m_currentVideo)
            m_currentVideo->setVideo(m_videoRecord);
    }
}
