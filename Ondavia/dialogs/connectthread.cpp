/*
 * Connects to the streams of a station list on a worker thread, reports each step by signal and
 * saves the streams that failed as a report. The caller fills the inputs with setup and then
 * starts the thread; run owns the network manager and hands control to testStations. A playlist
 * address goes through downloadPlaylist and slot_downloadFinished, which leave what they find in
 * m_urls. m_stop is set from outside through requestStop and polled between the steps. setup has
 * to precede each start, because run drops the stations when it ends and a set m_stop stays set.
 */
#include "dialogs/connectthread.h"
#include "boundedreply.h"

#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace nsConnectLog {

namespace {

// A playlist address: ".m3u" or ".php" somewhere after the first character.
bool isPlaylistUrl(const QString &url)
{
    // A match at index 0 does not count, and the case has to fit: "list.m3u?id=1" is a playlist
    // address, "list.M3U" is not.
    return url.indexOf(QLatin1String(".m3u")) > 0 || url.indexOf(QLatin1String(".php")) > 0;
}

} // namespace

ConnectThread::ConnectThread(QObject *parent)
    : QThread(parent)
    , m_parser(std::make_unique<AppStream>())
    , m_checker(std::make_unique<CheckStream>())
{
}

ConnectThread::~ConnectThread()
{
    // A running test is never destroyed under its own feet.
    if (isRunning()) {
        // Destroying a QThread that still runs aborts the program, so this blocks until run has
        // returned; the stop request shortens that wait.
        requestStop();
        wait();
    }
}

void ConnectThread::setup(const StationList &stations, bool reverse, bool ignoreCountryOnly)
{
    // These are plain members that run reads without a lock, so they may be written only while the
    // thread is not running.
    m_stations = stations;
    m_reverse = reverse;
    m_ignoreCountryOnly = ignoreCountryOnly;
    // Clears the stop of an earlier run, which would otherwise end the next one at once. A stop
    // asked for before setup is therefore lost, one between setup and start still counts.
    m_stop.store(false);
}

void ConnectThread::requestStop()
{
    // The flag first: a connection that begins after the check still sees
    // the cancel, one that began before it is cancelled.
    m_stop.store(true);
    m_checker->CancelConnect();
}

void ConnectThread::run()
{
    // An empty list sends no signal_setFinished; the receiver sees only QThread's own finished
    // signal.
    if (m_stations.isEmpty())
        return;
    m_busy.store(true);
    // The network manager belongs to this thread for the whole run, so its
    // replies are handled here.
    QT_EXT::BoundedNetworkAccessManager network;
    // Points at a local object, so it has to be null again before run returns; downloadPlaylist
    // tests it before use.
    m_network = &network;
    testStations();
    m_network = nullptr;
    // The stations go with the run; the panel that gave them may be gone.
    m_stations.clear();
    // isTesting turns false slightly before the thread has ended, so it does not replace isRunning
    // or wait.
    m_busy.store(false);
}

void ConnectThread::testStations()
{
    QString name = QStringLiteral("badstationreport_{0}");
    name.replace(QLatin1String("{0}"), QDateTime::currentDateTime().toString(QStringLiteral("dd_MM_yyyy__hh_mm_ss")));
    validFileName(name);
    const QString path = AppSettings::instance().GetCacheFilePath(name);
    // failedCount reads this list, so clearing it starts the count of the new run at zero.
    m_badStations.clear(false);
    m_badStations.setName(path, false);
    m_badStations.setFileName(path + QStringLiteral(".xml"));
    m_reportPath = m_badStations.fileName();
    m_count = 0;

    const StationList stations = m_stations;
    const int total = stations.size();
    for (int n = 0; n < total; ++n) {
        if (m_stop.load())
            break;
        // Reversed, five stations are taken at 4, 3, 2, 1, 0.
        const QSharedPointer<Preset> station = stations.at(m_reverse ? total - 1 - n : n);
        if (!station)
            continue;
        const QString line = station->stationName() + QStringLiteral(" - ") + station->country();
        const QString comment = station->comment();
        const bool countryOnly = comment.contains(QLatin1String("USA Only"), Qt::CaseInsensitive)
            || comment.contains(QLatin1String("UK Only"), Qt::CaseInsensitive);
        // Only the country test depends on the option; the other three reasons skip a station in
        // either case. A skipped station does not reach m_count: with 10 stations and 3 skipped
        // the progress climbs to 7, and the signal after the loop lifts it to 10.
        if ((m_ignoreCountryOnly && countryOnly) || station->isBrowserOnly()
            || comment.contains(QLatin1String("To be deleted"), Qt::CaseSensitive) || station->isEmpty(true)) {
            emit signal_setLogMess(line + QStringLiteral(" Skipping..."), comment);
            continue;
        }

        const QList<PresetStreamPtr> streams = station->streams();
        for (int i = 0; i < streams.size() && !m_stop.load(); ++i) {
            const PresetStreamPtr stream = streams.at(i);
            // A null stream becomes an empty address and leaves by the continue below, so the copy
            // of *stream further down never meets null.
            QString url = stream ? stream->url() : QString();
            if (isPlaylistUrl(url)) {
                emit signal_setLogMess(QStringLiteral("Downloading playlist file"), url);
                downloadPlaylist(url);
                // Only the first address of a playlist is tried. An empty one is logged and passed
                // over without an entry in the report.
                url = m_urls.isEmpty() ? QString() : m_urls.first();
                if (url.isEmpty())
                    emit signal_setLogMess(QStringLiteral("No url found"), url);
                else
                    emit signal_setLogMess(QStringLiteral("Found url: "), url);
            }
            m_currentUrl = url;
            if (url.isEmpty()) {
                emit signal_setLogMess(QStringLiteral("No URL found"), QString());
                continue;
            }
            emit signal_setLogMess(line, tr("Connecting") + QStringLiteral("..."));
            emit signal_setLogMess(QStringLiteral("Stream (%1) %2").arg(i + 1).arg(url), QString());

            // A cancel left from an earlier attempt is cleared; a stop asked
            // for in between still counts.
            m_checker->ClearConnectCancel();
            if (m_stop.load())
                break;
            m_checker->ConnectURL(url, 0);
            // Leaves before a cancelled attempt could be entered as a failure. A handle that did
            // open is closed after the stream loop.
            if (m_stop.load())
                break;
            const bool open = m_checker->GetStreamHandle() != 0;
            if (open) {
                emit signal_setLogMess(line, tr("Connected"));
            } else {
                const QString error = m_checker->GetErrorText();
                // The entry is a new Preset built from the station, cut down to the failing stream
                // and with the error as its comment. It is made per stream, so a station with two
                // failing streams is inserted twice.
                auto entry = QSharedPointer<Preset>::create(*station);
                entry->clearStreams(true);
                entry->addStreamRecord(QSharedPointer<PresetStream>::create(*stream), false);
                entry->setComment(error);
                m_badStations.insert(entry);
                emit signal_setLogMess(line, error);
            }
            if (m_checker->GetStreamHandle() != 0)
                m_checker->stop(false);
        }
        // The checker never keeps a channel between stations.
        if (m_checker->GetStreamHandle() != 0)
            m_checker->stop(false);
        ++m_count;
        emit signal_setProgress(m_count);
        if (m_stop.load())
            break;
    }

    // Reached after a stop too, so the failures found so far are saved and the receiver still gets
    // its finished signal.
    m_badStations.save();
    emit signal_setProgress(total);
    emit signal_setFinished(failedCount());
}

void ConnectThread::downloadPlaylist(const QString &url)
{
    m_urls.clear();
    QString next = url;
    // With MaxRedirects at 5, the answers to requests 0 to 4 may redirect and the one to request 5
    // may not, so at most six requests go out.
    for (int redirects = 0; !next.isEmpty(); ++redirects) {
        if (m_stop.load() || !m_network)
            return;
        QNetworkRequest request{QUrl(next)};
        // Qt 6 follows redirections by itself unless told otherwise; they would then be neither
        // counted nor logged here.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = m_network->get(request);

        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QTimer stopCheck;
        bool timedOut = false;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&]() {
            timedOut = true;
            loop.quit();
        });
        QObject::connect(&stopCheck, &QTimer::timeout, &loop, [&]() {
            if (m_stop.load())
                loop.quit();
        });
        limit.start(m_downloadTimeoutMs);
        // The event loop cannot wait on an atomic flag, so this timer looks at it every 50 ms. The
        // time limit, in contrast, starts anew with each request.
        stopCheck.start(50);
        // A reply that has already finished would not quit the loop, which would then sit until
        // the time limit.
        if (!reply->isFinished())
            loop.exec();
        if (!reply->isFinished()) {
            // Timed out or stopped: the download is given up.
            reply->abort();
            reply->deleteLater();
            if (timedOut)
                emit signal_setLogMess(QStringLiteral("Playlist download timed out"), next);
            m_urls.clear();
            return;
        }
        next = slot_downloadFinished(reply, redirects < MaxRedirects);
    }
}

QString ConnectThread::slot_downloadFinished(QNetworkReply *reply, bool mayRedirect)
{
    // Deletion waits for an event loop, so the reply can still be read below, and every return
    // path is covered.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 301 || status == 303 || status == 307) {
        if (!mayRedirect) {
            // A redirection loop ends here, with nothing to connect to.
            emit signal_setLogMess(QStringLiteral("Too many redirections"), reply->url().toString());
            m_urls.clear();
            return QString();
        }
        // The target may be relative, so it is resolved against the address that answered.
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        const QString resolved = reply->url().resolved(target).toString();
        emit signal_setLogMess(QStringLiteral("Redirecting: "), resolved);
        return resolved;
    }
    const QString body = QString::fromUtf8(reply->readAll());
    m_urls.clear();
    m_parser->ParseM3U(body, m_urls);
    // A body in which the parser finds nothing is taken as one bare address, without the line
    // break that often ends it.
    if (m_urls.isEmpty() && !body.trimmed().isEmpty())
        m_urls.append(body.trimmed());
    return QString();
}

} // namespace nsConnectLog
