/*
 * Turns the commands that arrive on a local endpoint into signals, and sends a chosen station the
 * other way. The two directions depend on each other: handleCommand stores the reply endpoint, and
 * sendStation refuses until one is stored. A later reply endpoint replaces the earlier one for the
 * stations that follow.
 */
#include "helperlink.h"

#include "ipcsocket.h"
#include "stationtext.h"

#include <QUrl>

namespace {
// The station text and the "100|" before it.
constexpr int ReceiveLimit = QT_EXT::StationText::MaxMessageBytes + 8;
} // namespace

HelperLink::HelperLink(QObject *parent, const QString &endpoint)
    : QObject(parent), m_endpoint(new QT_EXT::IPCSocket(this, endpoint)), m_sender(new QT_EXT::IPCSocket(this, QString()))
{
    m_endpoint->setReceiveLimit(ReceiveLimit);
    connect(m_endpoint, &QT_EXT::IPCSocket::signal_commandReceived, this, &HelperLink::handleCommand);
}

bool HelperLink::isListening() const
{
    return m_endpoint->isListening();
}

void HelperLink::handleCommand(uint command, const QString &data)
{
    switch (command) {
    case ReplyEndpointCommand:
        // Empty data clears the endpoint, after which sendStation refuses again.
        m_replyEndpoint = data.trimmed();
        emit signal_replyEndpointSet(m_replyEndpoint);
        break;
    case OpenPageCommand: {
        const QUrl url(data.trimmed(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            emit signal_openPage(url.toString());
        else
            emit signal_pageRefused(tr("Not opened (web addresses only): %1").arg(data.left(200)));
        break;
    }
    case CloseCommand:
        emit signal_close();
        break;
    default:
        break;
    }
}

bool HelperLink::sendStation(const StreamItem &item, QString *why)
{
    const QString text = item.toText();
    if (m_replyEndpoint.isEmpty()) {
        if (why)
            *why = tr("The station was not sent: Ondavia has not connected to this window.");
        return false;
    }
    // The limit counts UTF-8 bytes after escaping: an "é" takes two, and a "|" inside a title
    // takes three as "%7C".
    if (text.toUtf8().size() > QT_EXT::StationText::MaxMessageBytes) {
        if (why)
            *why = tr("The station was not sent: its details are too long.");
        return false;
    }
    m_sender->sendCommandAsync(StationCommand, text, m_replyEndpoint, [this](bool delivered) {
        if (!delivered)
            emit signal_sendFailed(tr("The station could not be sent to Ondavia."));
    });
    return true;
}
