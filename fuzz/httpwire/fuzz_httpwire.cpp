// HttpWire's response parser over a loopback connection: a server on the
// same event loop answers the request with the input (cut in two writes
// where the first byte says) and closes. Nothing may crash and every request
// ends; a body never holds more than the reply, or more than a
// Content-Length announces, and a body that is not chunked is the reply's
// own bytes.
#include "../fuzzstart.h"
#include "httpwire.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <cstdlib>

namespace {

QTcpServer *g_server = nullptr;
QByteArray g_reply;
int g_cut = 0;

void answer(QTcpSocket *socket)
{
    // The second write goes out at once, not after the client's delayed ACK.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QByteArray *request = new QByteArray;
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, request]() {
        delete request;
        socket->deleteLater();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request]() {
        const bool started = request->contains("\r\n\r\n");
        *request += socket->readAll();
        if (started || !request->contains("\r\n\r\n"))
            return;
        const QByteArray reply = g_reply;
        const int cut = qMin(g_cut, reply.size());
        socket->write(reply.left(cut));
        socket->flush();
        QTimer::singleShot(0, socket, [socket, reply, cut]() {
            socket->write(reply.mid(cut));
            socket->disconnectFromHost();
        });
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzStart::startCoreApplication(argc, argv);
    g_server = new QTcpServer;
    check(g_server->listen(QHostAddress::LocalHost));
    QObject::connect(g_server, &QTcpServer::newConnection, g_server, []() {
        while (QTcpSocket *socket = g_server->nextPendingConnection())
            answer(socket);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    g_reply = QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1));
    g_cut = int(data[0]) * 4;

    BASS::HttpWire wire;
    wire.setTimeout(5000);
    wire.setMaxBodySize(200000);
    QByteArray body;
    bool finished = false;
    bool failed = false;
    QObject::connect(&wire, &BASS::HttpWire::readyRead, &wire, [&]() { body += wire.readAll(); });
    QObject::connect(&wire, &BASS::HttpWire::requestFinished, &wire, [&](int, bool error) {
        body += wire.readAll();
        failed = error;
        finished = true;
    });
    QEventLoop loop;
    QObject::connect(&wire, &BASS::HttpWire::done, &loop, &QEventLoop::quit);
    BASS::HttpWire::Request request;
    request.host = QStringLiteral("127.0.0.1");
    request.port = g_server->serverPort();
    request.target = "/info";
    check(wire.send(request) != 0);
    QTimer::singleShot(20000, &loop, []() { abort(); }); // a request that never ends
    loop.exec();
    check(finished);

    check(body.size() <= g_reply.size());
    const BASS::HttpWire::Response &response = wire.lastResponse();
    if (!failed) {
        check(response.valid && response.status >= 200 && response.status <= 999);
        if (!response.header("Transfer-Encoding").toLower().contains("chunked")) {
            check(g_reply.contains(body));
            bool ok = false;
            const qint64 announced = response.header("Content-Length").toLongLong(&ok);
            if (ok && response.status != 204 && response.status != 304)
                check(body.size() == announced);
        }
    }
    // Let the server's side of the connection go before the next input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
