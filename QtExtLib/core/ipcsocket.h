#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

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

    IPCSocket(QObject *parent, const QString &serverName);
    ~IPCSocket() override;

    // True when the whole message reached the named endpoint.
    bool sendCommand(uint command, const QString &data, const QString &serverName);
    bool sendMessage(const QString &message, const QString &serverName, int timeoutMs = TimeoutMs);

    bool isListening() const;
    QString serverName() const { return m_name; }

    // Splits a message text into command and data; false when it has no "|".
    static bool splitMessage(const QString &text, uint *command, QString *data);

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
    };

    void listen();
    void readFrom(QLocalSocket *socket);
    void finish(QLocalSocket *socket);
    void deliverFinished();

    QLocalServer *server = nullptr;
    QStringList pending;
    QList<Incoming> m_incoming; // in the order the connections were taken
    QString m_name;
};

} // namespace QT_EXT
