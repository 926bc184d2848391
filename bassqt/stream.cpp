#include "stream.h"

#include "playlistparser.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcStream, "ondavia.engine.stream", QtInfoMsg)

using QT_EXT::QHttpExt;

namespace BASS {

namespace {

int levelPercent(DWORD level)
{
    const int percent = int(double(level & 0xffff) / 32768.0 * 100.0);
    return qBound(0, percent, 100);
}

} // namespace

Stream::Stream()
{
    // A playlist or a station page is read up to its cap and no further:
    // its first entries (the most it gives) lie well within.
    m_stationClient.setReplyBounds(QT_EXT::ReplyBounds::playlists());
    m_eventClient.setReplyBounds(QT_EXT::ReplyBounds::playlists());
    connect(&m_stationClient, &QHttpExt::sig_Finished, this, &Stream::slot_Ready);
    connect(&m_eventClient, &QHttpExt::sig_Finished, this, &Stream::slot_Ready);
}

Stream::~Stream()
{
    // The clients abort their requests as they go: none of that reaches a
    // stream that is half destroyed.
    m_stationClient.disconnect(this);
    m_eventClient.disconnect(this);
}

void Stream::Reset()
{
    AbortDownloads();
    m_playState = PlayStateStopped;
    BassQt::Reset();
}

// ---------------------------------------------------------------- downloads

int Stream::sendStopEvent(const QString &url)
{
    qCDebug(lcStream).noquote() << "Stream::sendStopEvent " + url;
    return RequestURL(m_eventClient, url);
}

void Stream::scheduleDownload(const QString &url, void (Stream::*slot)())
{
    if (url.trimmed().isEmpty()) {
        qCWarning(lcStream) << "download of an empty URL ignored";
        return;
    }
    m_downloadURL = url;
    // Each request keeps its own URL, also when another one is asked for
    // within the delay.
    QTimer::singleShot(DownloadDelayMs, this, [this, url, slot]() {
        m_downloadURL = url;
        (this->*slot)();
    });
}

void Stream::DownloadStationURL(const QString &url)
{
    scheduleDownload(url, &Stream::slot_downloadStationURL);
}

void Stream::DownloadPlaylistFile(const QString &url)
{
    scheduleDownload(url, &Stream::slot_downloadPlaylistFile);
}

void Stream::slot_downloadPlaylistFile()
{
    if (!m_downloadURL.isEmpty())
        m_playlistRequestId = GetURLs(m_downloadURL);
}

void Stream::slot_downloadStationURL()
{
    if (!m_downloadURL.isEmpty())
        m_stationRequestId = GetURLs(m_downloadURL);
}

int Stream::GetURLs(const QString &url)
{
    qCDebug(lcStream).noquote() << "Stream::GetURLs " + url;
    return RequestURL(m_stationClient, url);
}

int Stream::RequestURL(QHttpExt &client, const QString &url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return 0;
    // Station addresses and playlist links come from the network: only web
    // addresses are fetched, never a local file or another scheme.
    const QString scheme = QUrl(trimmed).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qCWarning(lcStream).noquote() << "not a web address, not downloaded:" << trimmed.left(200);
        return 0;
    }
    // The station's server sees the one program: the playlist is asked for
    // under the name its stream is asked for under.
    if (const auto *agent = static_cast<const char *>(BASS_GetConfigPtr(BASS_CONFIG_NET_AGENT)))
        client.setUserAgent(QString::fromUtf8(agent));
    return client.get(trimmed, false);
}

void Stream::AbortDownloads()
{
    // Forget the pending ids first: the replies the abort finishes are then
    // no longer waited for, and a stopped stream is not left "downloading".
    m_stationRequestId = 0;
    m_playlistRequestId = 0;
    m_stationClient.abortAll();
    m_eventClient.abortAll();
}

bool Stream::IsDownloading() const
{
    return m_stationRequestId != 0 || m_playlistRequestId != 0;
}

void Stream::slot_Ready(const QHttpExt::httpInfo *info)
{
    if (!info)
        return;
    const int id = info->id;
    qCDebug(lcStream).noquote() << "Stream::requestFinished: " << id << info->error;

    // Only the pending playlist or station download is handed on: a stop
    // event's answer, or a reply that came too late (aborted, replaced by a
    // newer request), is not a playlist.
    if (sender() == &m_eventClient) {
        qCDebug(lcStream) << "stop event answered" << id << info->error;
        return;
    }
    const bool station = id != 0 && id == m_stationRequestId;
    const bool playlist = id != 0 && id == m_playlistRequestId;
    if (!station && !playlist) {
        qCDebug(lcStream) << "reply" << id << "is no pending download; ignored";
        return;
    }

    m_lastRequestId = id;
    if (info->error) {
        const QString text = info->errorText;
        QTimer::singleShot(DownloadDelayMs, this, [this, id, text]() {
            m_lastRequestId = id;
            m_errorText = text;
            slot_StreamError();
        });
        return;
    }

    QString body;
    if (!info->data.isEmpty())
        body = station ? QString::fromUtf8(info->data) : PlaylistParser::DecodeText(info->data);
    const QString from = info->url;
    QTimer::singleShot(DownloadDelayMs, this, [this, id, body, from]() {
        m_lastRequestId = id;
        m_downloadedText = body;
        m_downloadedUrl = from;
        slot_StreamReady();
    });
}

void Stream::slot_StreamReady()
{
    const int id = m_lastRequestId;
    Q_EMIT sig_StreamReady(this, id, m_downloadedText);
    // Cleared after the signal, so receivers can still compare the ids.
    if (m_playlistRequestId == id)
        m_playlistRequestId = 0;
    if (m_stationRequestId == id)
        m_stationRequestId = 0;
}

void Stream::slot_StreamError()
{
    const int id = m_lastRequestId;
    Q_EMIT sig_StreamError(this, id, m_errorText);
    // A failed download is over as well.
    if (m_playlistRequestId == id)
        m_playlistRequestId = 0;
    if (m_stationRequestId == id)
        m_stationRequestId = 0;
}

// ---------------------------------------------------------------- station, levels, bitrate

QString Stream::GetStationID() const
{
    const QString &id = GetStation().stationID();
    if (!id.isEmpty())
        return id;
    return ParseStationID(GetConnectURL());
}

QString Stream::ParseStationID(const QString &url)
{
    return PlaylistParser::ParseStationID(url);
}

void Stream::GetLevels(int &left, int &right)
{
    const DWORD level = ChannelGetLevel();
    left = levelPercent(level);
    right = levelPercent(level >> 16);
    if (m_levelIndex >= LevelHistorySize || m_levelIndex < 0)
        m_levelIndex = 0;
    m_levelHistoryLeft[m_levelIndex] = left;
    m_levelHistoryRight[m_levelIndex] = right;
    ++m_levelIndex;
}

int Stream::levelHistoryLeft(int index) const
{
    return index >= 0 && index < LevelHistorySize ? m_levelHistoryLeft[index] : 0;
}

int Stream::GetLocalFileBitrate()
{
    if (!IsLocalFile()) {
        qCWarning(lcStream) << "GetLocalFileBitrate: the stream is no local file";
        return 0;
    }
    if (!GetStreamHandle())
        return 0;
    const quint64 size = GetFilePosition(BASS_FILEPOS_END);
    const double seconds = ChannelBytes2Seconds(ChannelGetLength(BASS_POS_BYTE));
    if (size == quint64(-1) || !(seconds > 0))
        return 0;
    return int(double(size) / (seconds * 125.0) + 0.5);
}

} // namespace BASS
