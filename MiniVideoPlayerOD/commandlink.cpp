/*
 * Keeps one guarded pointer to the window's socket, through which the sends go. Once the socket is
 * deleted the pointer reads null, and sending or draining does nothing.
 */
#include "commandlink.h"

#include "ipcsocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

namespace {
QPointer<QT_EXT::IPCSocket> g_channel;
}

namespace CommandLink {

void setChannel(QT_EXT::IPCSocket *channel)
{
    g_channel = channel;
}

QT_EXT::IPCSocket *channel()
{
    return g_channel;
}

void drain(int maxMs)
{
    QElapsedTimer clock;
    clock.start();
    // Processed events may delete the socket, so it is tested on each round.
    while (g_channel && g_channel->pendingSends() > 0 && clock.elapsed() < maxMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace CommandLink

void sendToMainProgram(uint command, const QString &data)
{
    if (g_channel)
        g_channel->sendCommandAsync(command, data, QLatin1String(CommandLink::MainProgramName));
}
