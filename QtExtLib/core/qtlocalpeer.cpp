#include "qtlocalpeer.h"

#include "desktop/localsocketpath.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace QT_EXT {

namespace {

const char ackText[] = "ack";
// A message larger than this is not a start message; it is refused unread.
constexpr quint32 maxMessageBytes = 1 << 20;
// How long the first copy waits for a connected sender to finish writing.
constexpr int receiveTimeoutMs = 5000;

} // namespace

QtLocalPeer::QtLocalPeer(const QString &id, QObject *parent)
    : QObject(parent)
    , m_id(id)
{
    m_socketPath = PlatformDesktop::LocalSocketPath::forName(m_id);
}

QtLocalPeer::~QtLocalPeer()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

QString QtLocalPeer::defaultId(const QString &programPath)
{
    QString path = QFileInfo(programPath).absoluteFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        path = canonical;
    QString base = QFileInfo(path).fileName();
    base.replace(QRegExp(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("%1-%2-%3").arg(base, QString::fromLatin1(digest)).arg(::getuid());
}

QString QtLocalPeer::lockPath() const
{
    return m_socketPath.isEmpty() ? QString() : m_socketPath + QStringLiteral(".lock");
}

bool QtLocalPeer::isClient()
{
    if (m_decided)
        return m_client;
    m_decided = true;
    if (m_socketPath.isEmpty()) {
        // No private folder: nothing can be shared safely, so run alone.
        m_client = false;
        return false;
    }
    m_lock.reset(new QLockFile(lockPath()));
    // A running first copy keeps its lock however long it runs; a lock left
    // by a copy that died is found stale through its process id.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_client = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        return m_client;
    }

    m_client = false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // We hold the lock, so whatever sits on the path is left over.
        QLocalServer::removeServer(m_socketPath);
        m_server->listen(m_socketPath);
    }
    connect(m_server, &QLocalServer::newConnection, this, &QtLocalPeer::receiveConnection);
    return false;
}

bool QtLocalPeer::sendMessage(const QString &message, int timeoutMs)
{
    if (!isClient())
        return false;
    return sendTo(m_socketPath, message, timeoutMs);
}

bool QtLocalPeer::sendTo(const QString &socketPath, const QString &message, int timeoutMs)
{
    QDeadlineTimer deadline(qMax(0, timeoutMs));
    QLocalSocket socket;
    // The first copy may hold the lock before it listens: try until it does.
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(qMax<qint64>(1, qMin<qint64>(deadline.remainingTime(), 1000)))))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
        if (deadline.hasExpired())
            return false;
    }

    const QByteArray text = message.toUtf8();
    QByteArray packet;
    {
        QDataStream stream(&packet, QIODevice::WriteOnly);
        stream << quint32(text.size());
    }
    packet.append(text);
    socket.write(packet);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    QByteArray answer;
    while (answer.size() < int(sizeof(ackText) - 1)) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        answer.append(socket.readAll());
    }
    return answer.startsWith(ackText);
}

void QtLocalPeer::receiveConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Read without blocking the event loop: a sender that stalls is
        // dropped after a while; nothing it sent is delivered.
        auto *buffer = new QByteArray;
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, &QLocalSocket::abort);
        timer->start(receiveTimeoutMs);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Tied to the socket itself, so the buffer goes with it even while
        // the peer is being destroyed.
        connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
        auto readMore = [this, socket, buffer, timer] {
            buffer->append(socket->readAll());
            if (buffer->size() < 4)
                return;
            quint32 size = 0;
            {
                QDataStream stream(*buffer);
                stream >> size;
            }
            if (size > maxMessageBytes) {
                socket->abort();
                return;
            }
            if (quint32(buffer->size()) < 4 + size)
                return;
            if (!timer->isActive())
                return;
            timer->stop();
            const QString message = QString::fromUtf8(buffer->constData() + 4, int(size));
            buffer->clear();
            socket->write(ackText, sizeof(ackText) - 1);
            socket->flush();
            socket->disconnectFromServer();
            emit messageReceived(message);
        };
        connect(socket, &QLocalSocket::readyRead, this, readMore);
        if (socket->bytesAvailable() > 0)
            readMore();
    }
}

} // namespace QT_EXT
