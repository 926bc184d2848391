#include "ipcsocket.h"

#include "desktop/localsocketpath.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace QT_EXT {

IPCSocket::IPCSocket(QObject *parent, const QString &serverName)
    : QObject(parent), server(new QLocalServer(this)), m_name(serverName)
{
    connect(server, &QLocalServer::newConnection, this, &IPCSocket::slot_IPC_NewConnection);
    listen();
}

IPCSocket::~IPCSocket()
{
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
        server->listen(path);
    }
}

bool IPCSocket::isListening() const
{
    return server->isListening();
}

bool IPCSocket::sendCommand(uint command, const QString &data, const QString &serverName)
{
    return sendMessage(QStringLiteral("%1|%2").arg(command).arg(data), serverName, TimeoutMs);
}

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
            in.timer->start();
        }
        return;
    }
}

void IPCSocket::finish(QLocalSocket *socket)
{
    for (Incoming &in : m_incoming) {
        if (in.socket != socket || in.done)
            continue;
        in.data += socket->readAll();
        in.done = true;
        in.timer->stop();
        socket->disconnect(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->state() == QLocalSocket::UnconnectedState)
            socket->deleteLater();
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
        const Incoming in = m_incoming.takeFirst();
        QByteArray bytes = in.data;
        const int zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        pending.append(QString::fromUtf8(bytes));
        QTimer::singleShot(100, this, &IPCSocket::slot_processMessage);
    }
}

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
    emit signal_messageReceived(text);
    uint command = 0;
    QString data;
    if (splitMessage(text, &command, &data))
        emit signal_commandReceived(command, data);
}

} // namespace QT_EXT
