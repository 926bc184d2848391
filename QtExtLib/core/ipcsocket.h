#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace QT_EXT {

// The command link between the programs on one computer: a named local
// endpoint that receives numbered commands with a text argument, and sends
// them to other named endpoints.
//
// One message per connection: the text "%1|%2" (command number, data) in
// UTF-8, read whole until the sender closes. The command is split off at
// the first "|" only, so the data may hold "|" itself. Names belong to the
// current user: the socket files live in a folder only that user can enter.
class IPCSocket : public QObject
{
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 2000;

    // An empty name makes an object that only sends.
    IPCSocket(QObject *parent, const QString &serverName);
    ~IPCSocket() override;

    // True when the whole message reached the named endpoint.
    bool sendCommand(uint command, const QString &data, const QString &serverName);
    bool sendMessage(const QString &message, const QString &serverName, int timeoutMs = TimeoutMs);

    // Sends without waiting: the message leaves once the endpoint takes it
    // (the same two connection attempts and write time-out as above), and
    // done, when given, hears whether it arrived. A failed message is sent
    // once more when retry is set. Messages given to one object leave one
    // after the other in the order they were given.
    using SendDone = std::function<void(bool delivered)>;
    void sendCommandAsync(uint command, const QString &data, const QString &serverName, SendDone done = SendDone(),
                          bool retry = true);
    // Messages given to sendCommandAsync that have not finished yet.
    int pendingSends() const { return m_outgoing.size(); }

    // True when something listens on the named endpoint now. The probe
    // connection closes without a message.
    static bool isAnswering(const QString &serverName);

    bool isListening() const;

    // The most bytes one message may have here (0: no limit). A longer one
    // is not read on: its connection is closed and the message dropped.
    void setReceiveLimit(int bytes) { m_receiveLimit = bytes; }
    // Messages dropped for their size since the endpoint was made.
    int droppedMessages() const { return m_dropped; }
    QString serverName() const { return m_name; }

    // Splits a message text into command and data; false when it has no "|".
    static bool splitMessage(const QString &text, uint *command, QString *data);

    // A message for a crash handler: prepared now (the socket address and the
    // bytes copied into fixed storage), sent later by sendPreparedMessage,
    // which makes only async-signal-safe calls (socket, connect, write,
    // close) and sends once. False when the name gives no usable address.
    static bool prepareSignalSafeMessage(uint command, const QString &data, const QString &serverName);
    static void sendPreparedMessage();

signals:
    void signal_messageReceived(QString message);
    void signal_commandReceived(uint command, QString data);

public slots:
    void slot_IPC_NewConnection();
    void slot_processMessage();

private:
    struct Incoming
    {
        QLocalSocket *socket = nullptr;
        QTimer *timer = nullptr;
        QByteArray data;
        bool done = false;
        bool dropped = false;
    };

    struct Outgoing
    {
        QString path;
        QByteArray bytes;
        SendDone done;
        int sendsLeft = 1;
        int connectsLeft = 2;
    };

    void listen();
    void startNextSend();
    void connectFirstSend();
    void finishFirstSend(bool delivered);
    void readFrom(QLocalSocket *socket);
    void finish(QLocalSocket *socket);
    void deliverFinished();
    // False (the message dropped) when the data is over the limit.
    bool withinLimit(Incoming &in);

    QLocalServer *server = nullptr;
    QStringList pending;
    QList<Incoming> m_incoming; // in the order the connections were taken
    QString m_name;
    QList<Outgoing> m_outgoing; // the first one is on its way
    QLocalSocket *m_sendSocket = nullptr;
    QTimer *m_sendTimer = nullptr;
    int m_receiveLimit = 0;
    int m_dropped = 0;
};

} // namespace QT_EXT
