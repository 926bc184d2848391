/*
 * Downloads one video at a time through a part file and reports its course by signals. start fills
 * m_video from the site's reply but fetches no video; startDownload takes a record and hands its
 * address to m_http. From there the signals of m_http drive the rest: the start resets the
 * counters, read progress only stores numbers, the timer turns them into reports, and the finish
 * checks and renames the part file. cancel reports the end itself and keeps the finish handler
 * quiet through m_cancelling.
 */
#include "httpvideo.h"

#include "httpdownloaddlg.h"
#include "settings/appsettings.h"
#include "stringhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The least number of bytes a finished part file must have: 1023 fails, 1024 passes. A missing
// file has size 0 and fails the same check.
constexpr qint64 SmallestVideo = 1024;

QString siteAddress()
{
    return QT_EXT::serviceBase(AppSettings::instance().GetVideoSiteUrl());
}

// The text between two markers (letter case ignored); a missing start reads
// from the beginning, a missing end to the end.
QString between(const QString &text, const QString &open, const QString &close)
{
    // The closing marker is looked for only behind the opening one, so an earlier one does not
    // count: with "[" and "]" as markers, "]a[bc]d" gives "bc".
    int from = text.indexOf(open, 0, Qt::CaseInsensitive);
    from = from < 0 ? 0 : from + open.size();
    int to = text.indexOf(close, from, Qt::CaseInsensitive);
    if (to < 0)
        to = text.size();
    return text.mid(from, to - from);
}

} // namespace

HttpVideo::HttpVideo(QObject *parent) : QObject(parent)
{
    // Registered so that Progress can also pass through queued connections.
    qRegisterMetaType<HttpVideo::Progress>();
    // One tick a second is what makes the byte difference in slot_speedTimer a rate per second;
    // another interval would need another calculation there.
    m_speedTimer.setInterval(1000);
    connect(&m_http, &QT_EXT::QHttpExt::sig_Started, this, &HttpVideo::slot_requestStarted);
    connect(&m_http, &QT_EXT::QHttpExt::sig_Finished, this, &HttpVideo::slot_requestFinished);
    connect(&m_http, &QT_EXT::QHttpExt::sig_ReadProgress, this, &HttpVideo::slot_readProgress);
    connect(&m_speedTimer, &QTimer::timeout, this, &HttpVideo::slot_speedTimer);
}

HttpVideo::~HttpVideo() = default;

bool HttpVideo::isValidVideoId(const QString &videoId)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return valid.match(videoId).hasMatch();
}

// Reads from the first occurrence of the marker: "watch?v=abc_1&t=5" gives "abc_1". The id is not
// checked here; start and startDownload do that.
QString HttpVideo::videoIdFromUrl(const QString &url, const QString &marker)
{
    const int at = url.indexOf(marker);
    if (at < 0)
        return QString();
    const QString rest = url.mid(at + marker.size());
    const int amp = rest.indexOf(QLatin1Char('&'));
    return amp < 0 ? rest : rest.left(amp);
}

QString HttpVideo::partFile(const QString &file)
{
    return file + QStringLiteral(".part");
}

bool HttpVideo::start(const QString &videoId)
{
    // The id goes into a file name and into addresses: nothing else than
    // an id's characters may.
    if (!isValidVideoId(videoId))
        return false;
    const QString site = siteAddress();
    if (site.isEmpty())
        return false;
    const QString watch = site + QStringLiteral("/watch?v=") + videoId;
    // The watch address is itself a parameter value, so it is percent-encoded to keep its own "?"
    // and "=" apart from those of the outer address.
    const QString oembed = site + QStringLiteral("/oembed?url=")
        + QString::fromLatin1(QUrl::toPercentEncoding(watch)) + QStringLiteral("&format=xml");

    // A dialog result other than 1 or an empty reply ends the method before m_video is touched.
    QT_EXT::HttpDownloadDlg dialog;
    dialog.setHeading(tr("Downloading video information"));
    if (!dialog.setUrl(oembed) || dialog.execDownload(true) != 1)
        return false;
    const QString reply = dialog.responseText();
    if (reply.isEmpty())
        return false;

    QString folder = AppSettings::instance().GetVideoRecordingsFolder();
    QDir().mkpath(folder);
    QString title = between(reply, QStringLiteral("<title>"), QStringLiteral("</title>"));
    title.replace(QStringLiteral("&quot;"), QStringLiteral("'"));
    title.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    title = title.trimmed();
    if (title.isEmpty())
        title = videoId;
    validFileName(title);
    QT_EXT::addTrailingSlash(folder);

    m_video.videoId = videoId;
    m_video.url = site + QStringLiteral("/get_video?asv=&fmt=18&video_id=") + videoId + QStringLiteral("&t=");
    // The id in the name keeps two videos with the same title apart: "Song" and "abc_1" give
    // "Song_abc_1.mp4".
    m_video.file = folder + title + QLatin1Char('_') + videoId + QStringLiteral(".mp4");
    m_video.title = title;
    m_video.thumbnailUrl = between(reply, QStringLiteral("<thumbnail_url>"), QStringLiteral("</thumbnail_url>"));
    m_video.status = 1;
    return true;
}

// User data and record are taken over before the checks, so they are replaced even when 0 is
// returned. The file name in m_video must then stay the same until the end, because cancel and
// slot_requestFinished derive the part file from it.
int HttpVideo::startDownload(const DownloadVideo &record, void *userData, qint64 resumeAt)
{
    m_userData = userData;
    m_video = record;
    if (!isValidVideoId(m_video.videoId) || m_video.file.isEmpty())
        return 0;
    const QString part = partFile(m_video.file);
    if (resumeAt <= 0)
        QFile::remove(part);
    return m_http.download(m_video.url, part, true, true, resumeAt);
}

void HttpVideo::cancel(bool pause)
{
    m_paused = pause;
    // Set only around abortAll: a finish reported during that call returns early in
    // slot_requestFinished, so listeners get the one end signal below.
    m_cancelling = true;
    // The user's own stop is no error to show; a stopped download's part
    // goes, a paused one's stays.
    m_http.abortAll(true);
    m_cancelling = false;
    if (!pause)
        QFile::remove(partFile(m_video.file));
    m_speedTimer.stop();
    m_downloading = false;
    emit signal_DownloadFinished(this, false, true);
}

// Keeps its own copy and destroys the one set before, so a pointer got earlier from pending() is
// no longer valid.
void HttpVideo::setPending(const DownloadVideo &record)
{
    m_pending = std::make_unique<DownloadVideo>(record);
}

void HttpVideo::slot_requestStarted(const QT_EXT::QHttpExt::httpInfo *info)
{
    Q_UNUSED(info)
    m_progress.previousBytes = 0;
    // Figures left from the previous download would otherwise show up in the first report and
    // spoil its speed.
    m_progress.receivedBytes = 0;
    m_progress.totalBytes = 0;
    m_progress.percent = 0;
    m_progress.seconds = 0;
    m_progress.bytesPerSecond = 0;
    if (!m_speedTimer.isActive())
        m_speedTimer.start();
    m_paused = false;
    m_downloading = true;
    emit signal_DownloadStarted(this);
}

void HttpVideo::slot_readProgress(qint64 received, qint64 total)
{
    m_progress.receivedBytes = received;
    m_progress.totalBytes = total;
}

// With 3000000 of 12000000 bytes received and 2500000 at the last tick, the report says 25 percent
// and 500000 bytes per second. A total of 0 gives 0 percent instead of a division by zero.
void HttpVideo::slot_speedTimer()
{
    if (m_progress.receivedBytes <= 0)
        return;
    ++m_progress.seconds;
    m_progress.percent = m_progress.totalBytes > 0 ? qint32(m_progress.receivedBytes * 100 / m_progress.totalBytes) : 0;
    m_progress.bytesPerSecond = qint32(quint32(m_progress.receivedBytes - m_progress.previousBytes));
    // Must come after the speed is worked out; before it, the difference would be 0 each time.
    m_progress.previousBytes = m_progress.receivedBytes;
    m_progress.userData = m_userData;
    emit signal_DownloadProgress(m_progress);
}

void HttpVideo::slot_requestFinished(const QT_EXT::QHttpExt::httpInfo *info)
{
    m_downloading = false;
    m_speedTimer.stop();
    // An error status, a stop or a reply too small to be a video leaves no
    // file; a paused download keeps its part file to go on from.
    if (m_cancelling)
        return; // cancel reports the end itself
    const bool error = !info || info->error;
    const QString part = partFile(m_video.file);
    const bool tooSmall = QFileInfo(part).size() < SmallestVideo;
    if (error || tooSmall) {
        if (!m_paused)
            QFile::remove(part);
        emit signal_DownloadFinished(this, true, false);
        return;
    }
    // QFile::rename does not overwrite, so an earlier file of that name has to go first. Only a
    // part file that passed the checks above gets this far.
    QFile::remove(m_video.file);
    if (!QFile::rename(part, m_video.file)) {
        QFile::remove(part);
        emit signal_DownloadFinished(this, true, false);
        return;
    }
    emit signal_DownloadFinished(this, false, false);
}
