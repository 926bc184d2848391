/*
 * Runs a real icecast2 process on a loopback port and feeds it with a test stream. IcecastServer
 * writes a config with fresh passwords into a temporary folder, starts the program and waits until
 * the port accepts a connection; its admin requests then set titles and count listeners.
 * IcecastSource needs such a running server: it logs in with the source password, then a thread of
 * its own sends the data, paced if asked, while keeping a copy of what it sent. The test's thread
 * and the sending thread share that copy, the byte count and the stop and finished flags.
 */
#include "icecastserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <chrono>

#include <sys/stat.h>
#include <unistd.h>

#include "loopbacksocket.h"

namespace TestSupport {

namespace {

// Letters and digits alone need no escaping in the XML config. The size is reduced by one so that
// the string's closing null byte is never picked.
QByteArray randomPassword()
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QByteArray out;
    for (int i = 0; i < 20; ++i)
        out.append(alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))]);
    return out;
}

// The PATH search comes first; the fixed folders are a second try, because an ordinary user's PATH
// often lacks /usr/sbin.
QString program()
{
    QString p = QStandardPaths::findExecutable(QStringLiteral("icecast2"));
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(QStringLiteral("icecast2"), {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
    return p;
}

// Falls back to the first path when none exists, so the list must not be empty.
QString firstExisting(const QStringList &paths)
{
    for (const QString &p : paths)
        if (QFileInfo::exists(p))
            return p;
    return paths.first();
}

QByteArray config(quint16 port, const QString &dir, const QByteArray &sourcePw, const QByteArray &adminPw)
{
    const QString share = firstExisting({QStringLiteral("/usr/share/icecast2"), QStringLiteral("/usr/share/icecast")});
    QByteArray xml;
    xml += "<icecast>\n"
           "  <location>Loopback</location><admin>test@localhost</admin>\n"
           "  <limits><clients>50</clients><sources>8</sources><queue-size>1048576</queue-size>\n"
           "    <client-timeout>30</client-timeout><header-timeout>15</header-timeout>\n"
           "    <source-timeout>10</source-timeout><burst-on-connect>1</burst-on-connect>\n"
           "    <burst-size>65535</burst-size></limits>\n";
    // The relay password is made up here and kept nowhere else, while the source and admin
    // passwords come from the caller, who needs them for later logins.
    xml += "  <authentication><source-password>" + sourcePw + "</source-password>"
           "<relay-password>" + randomPassword() + "</relay-password>"
           "<admin-user>admin</admin-user><admin-password>" + adminPw + "</admin-password></authentication>\n";
    xml += "  <hostname>127.0.0.1</hostname>\n"
           "  <listen-socket><port>" + QByteArray::number(port) + "</port><bind-address>127.0.0.1</bind-address></listen-socket>\n"
           "  <fileserve>0</fileserve>\n";
    xml += "  <paths><basedir>" + dir.toUtf8() + "</basedir><logdir>" + dir.toUtf8() + "/log</logdir>"
           "<webroot>" + share.toUtf8() + "/web</webroot><adminroot>" + share.toUtf8() + "/admin</adminroot></paths>\n";
    xml += "  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>3</loglevel></logging>\n"
           "  <security><chroot>0</chroot>";
    // Icecast will not run as root: it needs a user to change to.
    if (::geteuid() == 0)
        xml += "<changeowner><user>nobody</user><group>nogroup</group></changeowner>";
    xml += "</security>\n</icecast>\n";
    return xml;
}

// Takes the second word of the first line: "HTTP/1.0 200 OK" gives 200. An empty reply, as after a
// failed connection, has no second word and gives 0, which no caller accepts as success.
int statusCode(const QByteArray &head)
{
    const QList<QByteArray> parts = head.left(head.indexOf("\r\n")).split(' ');
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

} // namespace

IcecastServer::IcecastServer() = default;

IcecastServer::~IcecastServer()
{
    stop();
}

bool IcecastServer::available()
{
    return !program().isEmpty();
}

// The timeout holds for each attempt, so three failed attempts can take three times as long. A
// missing program, folder, config or process start fails at once; only a server that started but
// did not listen is tried again.
bool IcecastServer::start(int timeoutMs)
{
    const QString exe = program();
    if (exe.isEmpty()) {
        m_error = QStringLiteral("icecast2 is not installed");
        return false;
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ondavia-icecast-XXXXXX"));
    if (!m_dir->isValid() || !QDir(m_dir->path()).mkpath(QStringLiteral("log"))) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // The server may run as nobody: it must reach and write its log folder.
    ::chmod(QFile::encodeName(m_dir->path()).constData(), 0755);
    ::chmod(QFile::encodeName(m_dir->path() + QStringLiteral("/log")).constData(), 0777);
    m_sourcePassword = randomPassword();
    m_adminPassword = randomPassword();

    // The port may be taken between our look and the server's bind: retry.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = Loopback::freePort();
        const QString configPath = m_dir->filePath(QStringLiteral("icecast.xml"));
        QFile f(configPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = QStringLiteral("cannot write the config");
            return false;
        }
        f.write(config(m_port, m_dir->path(), m_sourcePassword, m_adminPassword));
        // Closing flushes the config to disk before the program reads it.
        f.close();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(exe, {QStringLiteral("-c"), configPath});
        if (!m_process->waitForStarted(5000)) {
            m_error = QStringLiteral("icecast2 did not start: ") + m_process->errorString();
            return false;
        }
        QElapsedTimer t;
        t.start();
        // An accepted connection is the sign that the server is ready. The loop also ends when the
        // process exits, for example because its port was taken, so a new attempt need not wait
        // for the full timeout; waitForFinished() both paces the loop and notices that exit.
        while (t.elapsed() < timeoutMs && m_process->state() == QProcess::Running) {
            int fd = Loopback::connectTo(m_port, 200);
            if (fd >= 0) {
                Loopback::closeSocket(fd);
                m_error.clear();
                return true;
            }
            m_process->waitForFinished(50);
        }
        // The message has to be put together before stop(), which drops the process and with it
        // the unread output.
        m_error = QStringLiteral("icecast2 did not listen on %1: %2 %3")
                      .arg(m_port)
                      .arg(QString::fromLocal8Bit(m_process->readAll()), QString::fromLocal8Bit(errorLog()));
        stop();
    }
    return false;
}

// Asks politely first and kills only after five seconds. The temporary folder stays, so errorLog()
// still works after a stop, and a second call does nothing.
void IcecastServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    m_process.reset();
}

QString IcecastServer::url(const QString &mount) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(mount);
}

QByteArray IcecastServer::errorLog() const
{
    if (!m_dir)
        return QByteArray();
    QFile f(m_dir->filePath(QStringLiteral("log/error.log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns status line, headers and body together, or nothing when the connection or the sending
// fails. HTTP/1.0 with Connection: close lets the end of the connection mark the end of the reply.
QByteArray IcecastServer::adminRequest(const QByteArray &pathAndQuery)
{
    int fd = Loopback::connectTo(m_port);
    if (fd < 0)
        return QByteArray();
    const QByteArray request = "GET " + pathAndQuery + " HTTP/1.0\r\nHost: 127.0.0.1:" + QByteArray::number(m_port)
        + "\r\nAuthorization: Basic " + ("admin:" + m_adminPassword).toBase64()
        + "\r\nUser-Agent: Ondavia tests\r\nConnection: close\r\n\r\n";
    QByteArray reply;
    if (Loopback::sendAll(fd, request.constData(), size_t(request.size())))
        reply = Loopback::readAll(fd, 5000);
    Loopback::closeSocket(fd);
    return reply;
}

// Percent-encoding keeps a song such as "A & B" from being split at the ampersand into another
// parameter. Status 200 is not enough: the body must also report a return value of 1.
bool IcecastServer::updateMetadata(const QByteArray &mount, const QByteArray &song)
{
    const QByteArray reply = adminRequest("/admin/metadata?mount=" + QUrl::toPercentEncoding(QString::fromUtf8(mount))
                                          + "&mode=updinfo&song=" + QUrl::toPercentEncoding(QString::fromUtf8(song)));
    return statusCode(reply) == 200 && reply.contains("<return>1</return>");
}

// Returns -1 when the request fails or the element is missing, so 0 does mean that nobody listens.
int IcecastServer::listeners(const QByteArray &mount)
{
    const QByteArray reply = adminRequest("/admin/stats?mount=" + QUrl::toPercentEncoding(QString::fromUtf8(mount)));
    const int at = reply.indexOf("<listeners>");
    if (statusCode(reply) != 200 || at < 0)
        return -1;
    // The number lies between the end of the opening tag and the next angle bracket. If the tag
    // starts at 100, its 11 characters put from at 111.
    const int from = at + int(qstrlen("<listeners>"));
    return reply.mid(from, reply.indexOf('<', from) - from).toInt();
}

IcecastSource::IcecastSource() = default;

IcecastSource::~IcecastSource()
{
    stop();
}

bool IcecastSource::start(const IcecastServer &server, const QByteArray &mount, const Options &options)
{
    m_fd = Loopback::connectTo(server.port());
    if (m_fd < 0) {
        m_error = QStringLiteral("cannot connect to the server");
        return false;
    }
    QByteArray head = "PUT " + mount + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port())
        + "\r\nAuthorization: Basic " + ("source:" + server.sourcePassword()).toBase64()
        + "\r\nUser-Agent: Ondavia test source\r\nContent-Type: " + options.contentType + "\r\nIce-Public: 0\r\n";
    for (const auto &h : options.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "Expect: 100-continue\r\n\r\n";
    QByteArray reply;
    if (Loopback::sendAll(m_fd, head.constData(), size_t(head.size())))
        reply = Loopback::readHead(m_fd, 5000);
    const int status = statusCode(reply);
    // The source asked for 100-continue, so 100 means it may send; a plain 200 is taken as consent
    // too. Anything else, including no reply (0), closes the socket and starts no thread.
    if (status != 100 && status != 200) {
        m_error = QStringLiteral("the server refused the source: ") + QString::fromLatin1(reply.left(200));
        Loopback::closeSocket(m_fd);
        m_fd = -1;
        return false;
    }
    // The options are copied into the thread, so the caller's own object may go while the stream
    // runs.
    m_thread = std::thread([this, options] { run(options); });
    return true;
}

void IcecastSource::run(Options options)
{
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    qint64 total = 0;
    qint64 at = 0;
    const qint64 size = options.data.size();
    while (!m_stop && size > 0) {
        if (at >= size) {
            if (!options.loop)
                break;
            at = 0;
        }
        // In pieces of about 20 ms of sound when paced.
        qint64 piece = options.bytesPerSecond > 0 ? qMax<qint64>(qint64(options.bytesPerSecond / 50), 256) : 16384;
        if (total < options.burstBytes)
            piece = options.burstBytes - total;
        // A burst can be longer than the data: with 40000 bytes looped and a burst of 65536, the
        // first piece is cut to 40000 and the next carries the remaining 25536.
        piece = qMin(piece, size - at);
        // Noted before it goes: the server may pass it on to a listener
        // before the send returns here.
        {
            QMutexLocker g(&m_mutex);
            m_sent.append(options.data.constData() + at, int(piece));
        }
        if (!Loopback::sendAll(m_fd, options.data.constData() + at, size_t(piece), &m_stop))
            break;
        at += piece;
        total += piece;
        m_sentCount = total;
        if (options.bytesPerSecond > 0 && total > options.burstBytes) {
            // The due time is counted from the start, not from the last piece, so late wake-ups do
            // not add up. Bytes of the burst are free: at 16000 a second, 16000 bytes past the
            // burst are due one second after the start. Sleeping at most 10 ms at a time lets a
            // stop be noticed soon.
            const auto due = started + std::chrono::microseconds(
                                 qint64(double(total - options.burstBytes) * 1e6 / options.bytesPerSecond));
            while (!m_stop && Clock::now() < due)
                std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(10), due - Clock::now()));
        }
    }
    // Set on each way out of the loop, so waitForBytes() does not wait for bytes that will not
    // come.
    m_finished = true;
}

// The flag comes first so that the loop can end, and the socket is closed only after the join,
// because the thread uses it until then.
void IcecastSource::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    Loopback::closeSocket(m_fd);
    m_fd = -1;
}

// Can be ahead of the count waitForBytes() looks at, since a piece is noted before it is sent and
// counted afterwards.
QByteArray IcecastSource::sent() const
{
    QMutexLocker g(&m_mutex);
    return m_sent;
}

bool IcecastSource::waitForBytes(qint64 count, int timeoutMs) const
{
    QElapsedTimer t;
    t.start();
    while (m_sentCount < count) {
        // The count is read again because the last piece may have been counted after the loop's
        // test but before the finished flag was seen.
        if (m_finished || t.elapsed() > timeoutMs)
            return m_sentCount >= count;
        QThread::msleep(5);
    }
    return true;
}

} // namespace TestSupport
