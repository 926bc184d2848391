/*
 * Carries command texts between processes over local sockets, one message per connection, with the
 * close marking its end. Receiving runs on signals: slot_IPC_NewConnection adds an entry to
 * m_incoming, readFrom gathers bytes, finish closes the entry, and deliverFinished moves complete
 * texts to pending, from which slot_processMessage emits them. Sending is either blocking, in
 * sendMessage, or queued in m_outgoing, where the first entry is worked on until finishFirstSend
 * removes it. Receiving and queued sending need a running event loop.
 */
#include "ipcsocket.h"

#include "desktop/localsocketpath.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace QT_EXT {

IPCSocket::IPCSocket(QObject *parent, const QString &serverName)
    : QObject(parent), server(new QLocalServer(this)), m_name(serverName)
{
    connect(server, &QLocalServer::newConnection, this, &IPCSocket::slot_IPC_NewConnection);
    // Without a name the object only sends.
    if (!m_name.isEmpty())
        listen();
}

IPCSocket::~IPCSocket()
{
    // abort can emit disconnected, which would run finish on an object being destroyed, so the
    // connections to this object are cut first.
    for (const Incoming &in : qAsConst(m_incoming)) {
        in.socket->disconnect(this);
        in.socket->abort();
    }
}

void IPCSocket::listen()
{
    const QString path = PlatformDesktop::LocalSocketPath::forName(m_name);
    if (path.isEmpty())
        return;
    // No socket options: with them the server binds elsewhere and renames
    // the socket over the name, which would take a live endpoint's name.
    // The folder is closed to other users, which guards the socket.
    if (server->listen(path))
        return;
    // A socket file left by a program that ended without removing it is
    // taken over; a live endpoint of that name is left alone.
    if (server->serverError() == QAbstractSocket::AddressInUseError
        && PlatformDesktop::LocalSocketPath::isStale(path)) {
        QLocalServer::removeServer(path);
        // The outcome of this second try shows only through isListening.
        server->listen(path);
    }
}

bool IPCSocket::isListening() const
{
    return server->isListening();
}

bool IPCSocket::sendCommand(uint command, const QString &data, const QString &serverName)
{
    // The number is filled in before the data, so a %1 inside the data is not taken for a
    // placeholder. Command 7 with a|b travels as 7|a|b.
    return sendMessage(QStringLiteral("%1|%2").arg(command).arg(data), serverName, TimeoutMs);
}

// Blocks the caller: with the default 2000 ms, two connection attempts, the write and the close
// can each use up the time-out, about 8 seconds at worst. True means the bytes were handed to the
// connection, not that the receiver has acted on them.
bool IPCSocket::sendMessage(const QString &message, const QString &serverName, int timeoutMs)
{
    const QString path = PlatformDesktop::LocalSocketPath::forName(serverName);
    if (path.isEmpty())
        return false;

    QLocalSocket socket;
    bool connected = false;
    for (int attempt = 0; attempt < 2 && !connected; ++attempt) {
        socket.connectToServer(path, QIODevice::ReadWrite);
        connected = socket.waitForConnected(timeoutMs);
        if (!connected)
            socket.abort();
    }
    if (!connected)
        return false;

    const QByteArray bytes = message.toUtf8();
    if (socket.write(bytes) != bytes.size()) {
        socket.abort();
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    while (socket.bytesToWrite() > 0) {
        // Waits at least 1 ms even past the deadline; the inner test then lets a write that
        // finished at the last moment count as sent.
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))
            || deadline.hasExpired()) {
            if (socket.bytesToWrite() > 0) {
                socket.abort();
                return false;
            }
        }
    }
    // Closing tells the receiver the message is complete.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

// Only a message that finds the queue empty schedules a start; later ones are started by
// finishFirstSend as their predecessor leaves. With retry there are 2 sends of 2 connection
// attempts, so a path nobody listens on is tried 4 times before done hears false.
void IPCSocket::sendCommandAsync(uint command, const QString &data, const QString &serverName, SendDone done,
                                 bool retry)
{
    Outgoing out;
    out.path = PlatformDesktop::LocalSocketPath::forName(serverName);
    out.bytes = QStringLiteral("%1|%2").arg(command).arg(data).toUtf8();
    out.done = std::move(done);
    out.sendsLeft = retry ? 2 : 1;
    m_outgoing.append(out);
    // The caller hears the outcome later, never from inside this call.
    if (m_outgoing.size() == 1)
        QTimer::singleShot(0, this, &IPCSocket::startNextSend);
}

bool IPCSocket::isAnswering(const QString &serverName)
{
    const QString path = PlatformDesktop::LocalSocketPath::forName(serverName);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // An existing file does not prove a listener, so a connection is tried, blocking for about 100
    // ms at most.
    QLocalSocket probe;
    probe.connectToServer(path, QIODevice::WriteOnly);
    const bool live = probe.waitForConnected(100);
    probe.abort();
    return live;
}

void IPCSocket::startNextSend()
{
    // The socket handlers act on the first queue entry, so only one send may be under way.
    if (m_outgoing.isEmpty() || m_sendSocket)
        return;
    if (!m_sendTimer) {
        m_sendTimer = new QTimer(this);
        m_sendTimer->setSingleShot(true);
        m_sendTimer->setInterval(TimeoutMs);
        connect(m_sendTimer, &QTimer::timeout, this, [this]() {
            // A connection or a write that takes too long counts as failed.
            if (!m_sendSocket)
                return;
            // Read before abort resets it. A connection that never came up uses one connection
            // attempt; a stalled write ends this send and leaves the repeat to finishFirstSend.
            const bool wasConnected = m_sendSocket->state() == QLocalSocket::ConnectedState;
            m_sendSocket->disconnect(this);
            m_sendSocket->abort();
            m_sendSocket->deleteLater();
            m_sendSocket = nullptr;
            if (!wasConnected && --m_outgoing.first().connectsLeft > 0)
                connectFirstSend();
            else
                finishFirstSend(false);
        });
    }
    if (m_outgoing.first().path.isEmpty()) {
        finishFirstSend(false);
        return;
    }
    connectFirstSend();
}

// Handlers are attached and the timer is started before connectToServer, so an outcome reported
// during that call is not missed.
void IPCSocket::connectFirstSend()
{
    auto *socket = new QLocalSocket(this);
    m_sendSocket = socket;
    connect(socket, &QLocalSocket::connected, this, [this, socket]() {
        const QByteArray &bytes = m_outgoing.first().bytes;
        // Restarted, so the write gets a full time-out of its own rather than what the connection
        // left over.
        m_sendTimer->start();
        // A short write is left to the time-out, which tries again.
        if (socket->write(bytes) != bytes.size())
            socket->abort();
    });
    connect(socket, &QLocalSocket::bytesWritten, this, [this, socket]() {
        if (socket->bytesToWrite() > 0)
            return;
        // Closing tells the receiver the message is complete.
        m_sendTimer->stop();
        // From here the socket deletes itself once disconnected, and its later signals no longer
        // reach the send queue.
        socket->disconnect(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromServer();
        if (socket->state() == QLocalSocket::UnconnectedState)
            socket->deleteLater();
        m_sendSocket = nullptr;
        finishFirstSend(true);
    });
    connect(socket, &QLocalSocket::errorOccurred, this,
            [this, socket](QLocalSocket::LocalSocketError) {
                if (socket != m_sendSocket)
                    return;
                m_sendTimer->stop();
                socket->disconnect(this);
                socket->abort();
                socket->deleteLater();
                m_sendSocket = nullptr;
                // Nothing listens yet: the second connection attempt waits
                // out the rest of the time-out, as a blocking connect would.
                if (--m_outgoing.first().connectsLeft > 0)
                    QTimer::singleShot(100, this, &IPCSocket::connectFirstSend);
                else
                    finishFirstSend(false);
            });
    m_sendTimer->start();
    socket->connectToServer(m_outgoing.first().path, QIODevice::ReadWrite);
}

void IPCSocket::finishFirstSend(bool delivered)
{
    if (m_outgoing.isEmpty())
        return;
    Outgoing &first = m_outgoing.first();
    if (!delivered && --first.sendsLeft > 0) {
        // The entry stays first while it is repeated, which keeps the messages in order.
        first.connectsLeft = 2;
        QTimer::singleShot(0, this, &IPCSocket::connectFirstSend);
        return;
    }
    // The entry leaves the queue before done runs, so the callback sees pendingSends without it
    // and may queue another message.
    const Outgoing out = m_outgoing.takeFirst();
    if (!m_outgoing.isEmpty())
        QTimer::singleShot(0, this, &IPCSocket::startNextSend);
    if (out.done)
        out.done(delivered);
}

void IPCSocket::slot_IPC_NewConnection()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        Incoming in;
        in.socket = socket;
        // No data (or no end) within the time-out ends the message with what
        // has arrived.
        in.timer = new QTimer(socket);
        in.timer->setSingleShot(true);
        in.timer->setInterval(TimeoutMs);
        connect(in.timer, &QTimer::timeout, this, [this, socket]() { finish(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket]() { finish(socket); });
        m_incoming.append(in);
        in.timer->start();
        // Bytes or the close may have come before the handlers were attached, so both are checked
        // by hand. If finish has already run for this socket, a second call finds no open entry.
        readFrom(socket);
        if (socket->state() != QLocalSocket::ConnectedState)
            finish(socket);
    }
}

void IPCSocket::readFrom(QLocalSocket *socket)
{
    for (Incoming &in : m_incoming) {
        if (in.socket != socket || in.done)
            continue;
        const QByteArray chunk = socket->readAll();
        if (!chunk.isEmpty()) {
            in.data += chunk;
            // Each chunk restarts the timer, so the limit is 2000 ms of silence, not the length of
            // the whole transfer.
            in.timer->start();
        }
        if (!withinLimit(in))
            finish(socket);
        // finish may have removed this entry from the list, so the loop must not go on.
        return;
    }
}

void IPCSocket::finish(QLocalSocket *socket)
{
    for (Incoming &in : m_incoming) {
        if (in.socket != socket || in.done)
            continue;
        if (!in.dropped)
            in.data += socket->readAll();
        withinLimit(in);
        in.done = true;
        in.timer->stop();
        socket->disconnect(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->state() == QLocalSocket::UnconnectedState)
            socket->deleteLater();
        else if (in.dropped) {
            socket->abort();
            socket->deleteLater();
        }
        else
            socket->disconnectFromServer();
        break;
    }
    deliverFinished();
}

void IPCSocket::deliverFinished()
{
    // Messages are handed on in the order their connections were taken.
    while (!m_incoming.isEmpty() && m_incoming.constFirst().done) {
        // An unfinished connection holds back later ones: if A connected before B and B closes
        // first, B waits until A closes or times out.
        const Incoming in = m_incoming.takeFirst();
        if (in.dropped)
            continue;
        QByteArray bytes = in.data;
        // The text ends at the first zero byte. A connection closed without bytes, such as the
        // isAnswering probe, still gives an empty text.
        const int zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        pending.append(QString::fromUtf8(bytes));
        QTimer::singleShot(100, this, &IPCSocket::slot_processMessage);
    }
}

bool IPCSocket::withinLimit(Incoming &in)
{
    if (in.dropped)
        return false;
    if (m_receiveLimit <= 0 || in.data.size() <= m_receiveLimit)
        return true;
    // The flag makes later calls return early, so a message is counted as dropped only once.
    in.dropped = true;
    in.data.clear();
    ++m_dropped;
    return false;
}

// 12|a|b gives 12 and a|b. x|a gives 0 and a and still returns true, so command 0 can also mean an
// unreadable number. Without a bar the outputs keep their values.
bool IPCSocket::splitMessage(const QString &text, uint *command, QString *data)
{
    const int bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return false;
    bool ok = false;
    const uint number = text.left(bar).toUInt(&ok, 10);
    *command = ok ? number : 0;
    *data = text.mid(bar + 1);
    return true;
}

void IPCSocket::slot_processMessage()
{
    if (pending.isEmpty())
        return;
    const QString text = pending.takeFirst();
    // The raw text is announced even when it has no bar and so gives no command.
    emit signal_messageReceived(text);
    uint command = 0;
    QString data;
    if (splitMessage(text, &command, &data))
        emit signal_commandReceived(command, data);
}

} // namespace QT_EXT
