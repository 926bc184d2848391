#pragma once
// IcecastServer: Debian's icecast2 on a free loopback port, with a config
// written to a temporary folder, for tests against a real streaming server.
// IcecastSource: our own source client for it (HTTP PUT with the source
// password, as Icecast 2.4 takes it), sending a file in real time or faster
// on a thread of its own.
//
//   if (!IcecastServer::available()) ONDAVIA_MISSING("the icecast2 program is needed");  // requirements.h
//   IcecastServer server;
//   QVERIFY2(server.start(), qPrintable(server.errorText()));
//   IcecastSource source;
//   IcecastSource::Options o;
//   o.contentType = "audio/mpeg";
//   o.data = mp3Bytes;
//   o.bytesPerSecond = 16000;          // 128 kbit/s in real time; 0: flat out
//   o.headers = {{"Ice-Name", "Loopback FM"}, {"Ice-Genre", "Test"}, {"Ice-Bitrate", "128"}};
//   QVERIFY2(source.start(server, "/live.mp3", o), qPrintable(source.errorText()));
//   QVERIFY(source.waitForBytes(32000));
//   ... BASS_StreamCreateURL(server.url("/live.mp3") ...)
//   QVERIFY(server.updateMetadata("/live.mp3", "Artist - Title"));
//   source.sent()                       // every byte the server was sent
//
// Icecast answers listeners with "HTTP/1.0 200 OK" and icy-name, icy-genre,
// icy-br, and frames MP3 and AAC with icy-metaint when asked; an Ogg Vorbis
// mount gets a new comment header (a new chain) on a metadata update.
// As root the server changes to nobody/nogroup, so the folder is opened up.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class QProcess;
class QTemporaryDir;

namespace TestSupport {

class IcecastServer
{
public:
    IcecastServer();
    ~IcecastServer();
    IcecastServer(const IcecastServer &) = delete;
    IcecastServer &operator=(const IcecastServer &) = delete;

    // True when the icecast2 program is installed.
    static bool available();

    // Starts the server and waits until it accepts connections.
    bool start(int timeoutMs = 10000);
    void stop();
    QString errorText() const { return m_error; }

    quint16 port() const { return m_port; }
    QString url(const QString &mount) const;
    QByteArray sourcePassword() const { return m_sourcePassword; }
    QByteArray adminPassword() const { return m_adminPassword; }
    // The server's error log so far (for failure messages).
    QByteArray errorLog() const;

    // Sets the title of a mount through the admin metadata request
    // (mode=updinfo&song=...). True when the server took it.
    bool updateMetadata(const QByteArray &mount, const QByteArray &song);
    // The listener count of a mount from the admin stats, -1 when unknown.
    int listeners(const QByteArray &mount);

private:
    QByteArray adminRequest(const QByteArray &pathAndQuery);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QByteArray m_sourcePassword;
    QByteArray m_adminPassword;
    QString m_error;
};

class IcecastSource
{
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    struct Options
    {
        QByteArray contentType = "audio/mpeg";
        QByteArray data;
        double bytesPerSecond = 0; // 0: as fast as the server reads
        int burstBytes = 0;        // sent at once before the pacing starts
        bool loop = false;         // send the data again and again until stopped
        HeaderList headers;        // e.g. Ice-Name, Ice-Genre, Ice-Bitrate
    };

    IcecastSource();
    ~IcecastSource();
    IcecastSource(const IcecastSource &) = delete;
    IcecastSource &operator=(const IcecastSource &) = delete;

    // Logs in to the mount and starts sending. False (errorText()) when the
    // server refused the source.
    bool start(const IcecastServer &server, const QByteArray &mount, const Options &options);
    // Hangs up (the mount goes away).
    void stop();
    QString errorText() const { return m_error; }

    // The bytes sent so far, in order (with the loops; a piece is noted
    // just before it is sent).
    QByteArray sent() const;
    qint64 sentCount() const { return m_sentCount; }
    bool finished() const { return m_finished; }
    // Waits until at least count bytes went out (false on time-out or end).
    bool waitForBytes(qint64 count, int timeoutMs = 10000) const;

private:
    void run(Options options);

    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<qint64> m_sentCount{0};
    mutable QMutex m_mutex;
    QByteArray m_sent;
    QString m_error;
};

} // namespace TestSupport
