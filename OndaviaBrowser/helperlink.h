#pragma once
// The browser program's link with the main program, over the user's local
// command endpoints ("%1|%2" messages, one a connection).
//
// The program listens as "OndaviaBrowser":
//   101 data: the endpoint that receives stations (the window is raised);
//   102 data: a web page to open (http and https only);
//   2         close the window.
// A chosen station goes as 100 with the station text to the endpoint that
// the last 101 named, without waiting for the main program.

#include "streamitem.h"

#include <QObject>
#include <QString>

namespace QT_EXT {
class IPCSocket;
}

class HelperLink : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *EndpointName = "OndaviaBrowser";
    enum Command : uint { StationCommand = 100, ReplyEndpointCommand = 101, OpenPageCommand = 102, CloseCommand = 2 };

    explicit HelperLink(QObject *parent = nullptr, const QString &endpoint = QLatin1String(EndpointName));

    bool isListening() const;
    QString replyEndpoint() const { return m_replyEndpoint; }

    // Sends a station to the reply endpoint. False, with the reason in why,
    // when there is none yet or the text is over the main program's limit;
    // a message that does not arrive is told by signal_sendFailed.
    bool sendStation(const StreamItem &item, QString *why = nullptr);

    // Handles one received command (the endpoint's messages come here).
    void handleCommand(uint command, const QString &data);

signals:
    void signal_replyEndpointSet(const QString &endpoint);
    void signal_openPage(const QString &url);
    void signal_close();
    void signal_sendFailed(const QString &text);
    // A page address that was not opened, and why.
    void signal_pageRefused(const QString &text);

private:
    QT_EXT::IPCSocket *m_endpoint;
    QT_EXT::IPCSocket *m_sender;
    QString m_replyEndpoint;
};
