#pragma once

#include "streams/appstream.h"
#include "presets/presets.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace nsConnectLog {

// The stream the station test connects with: the playing stream's code,
// except that an opened channel gets none of the connected handling (no
// syncs, no playback, no event for the window). The open handle is the
// test's measure of success.
class CheckStream : public AppStream
{
    Q_OBJECT
public:
    CheckStream() = default;
    void OnConnected() override {}
};

// Tries every stream of a list of stations on a thread of its own, one after
// the other, logs each step, and writes the stations that failed to the
// bad-station report in the cache folder ("badstationreport_<date>.xml").
//
// Everything it tells goes out through its three signals (queued to the
// receiver's thread); the checker's own status texts are posted to the
// window, never called into it from here.
class ConnectThread : public QThread
{
    Q_OBJECT
public:
    using StationList = QList<QSharedPointer<Preset>>;

    explicit ConnectThread(QObject *parent = nullptr);
    ~ConnectThread() override;

    // Before each start: the stations (kept alive until the run has ended),
    // the direction and whether stations for one country only are skipped.
    void setup(const StationList &stations, bool reverse, bool ignoreCountryOnly);
    // Asks the checker to give up its attempt and the run to end at its next
    // check (a playlist download is aborted too).
    void requestStop();
    bool isTesting() const { return m_busy.load(); }
    int failedCount() const { return m_badStations.count(); }

    // The report of the last run ("" before the first).
    QString reportPath() const { return m_reportPath; }
    // The longest wait for one playlist download (15 s unless set).
    void setDownloadTimeoutMs(int ms) { m_downloadTimeoutMs = ms; }
    int downloadTimeoutMs() const { return m_downloadTimeoutMs; }
    // Redirections (301, 303, 307) followed for one playlist at most.
    static constexpr int MaxRedirects = 5;

signals:
    void signal_setLogMess(const QString &first, const QString &second);
    void signal_setProgress(int count);
    void signal_setFinished(int failed);

protected:
    void run() override;

private:
    void testStations();
    // Fetches a playlist (following at most MaxRedirects redirections) into
    // the URL list; the list stays empty on a failure, a time-out or a stop.
    void downloadPlaylist(const QString &url);
    // One finished reply: a redirection's target (followed only while
    // mayRedirect), or "" when the body was parsed into the URL list.
    QString slot_downloadFinished(QNetworkReply *reply, bool mayRedirect);

    QNetworkAccessManager *m_network = nullptr; // the run's, on this thread
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_busy{false};
    std::unique_ptr<AppStream> m_parser;
    QStringList m_urls;
    Presets m_badStations;
    QString m_currentUrl;
    std::unique_ptr<CheckStream> m_checker;
    bool m_reverse = false;
    bool m_ignoreCountryOnly = false;
    int m_count = 0;
    StationList m_stations;
    QString m_reportPath;
    int m_downloadTimeoutMs = 15000;
};

} // namespace nsConnectLog
