#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace QT_EXT {

// The link between copies of one program run by one user: the first copy
// takes a lock file and listens on a local socket; later copies find the lock
// taken and hand their start message to the first one through the socket.
//
// Both files live in the user's private socket folder, named after the
// identity, so copies of other users or of other installations never meet.
// A message travels as a 32-bit length and UTF-8 text; the first copy answers
// with "ack" once it has read the whole message.
class QtLocalPeer : public QObject
{
    Q_OBJECT

public:
    explicit QtLocalPeer(const QString &id, QObject *parent = nullptr);
    ~QtLocalPeer() override;

    // The identity of a program: its path (made absolute) and the user.
    static QString defaultId(const QString &programPath);

    // True when another copy holds the lock. The first call decides: when
    // the lock can be had, this copy keeps it and starts listening.
    bool isClient();
    // Hands the message to the first copy; false when this copy is the first
    // one or no answer came within the time-out.
    bool sendMessage(const QString &message, int timeoutMs);
    // Hands a message to whichever copy listens on the socket path, without
    // looking at the lock; false when none took it within the time-out.
    static bool sendTo(const QString &socketPath, const QString &message, int timeoutMs);

    QString id() const { return m_id; }
    QString socketPath() const { return m_socketPath; }
    QString lockPath() const;

signals:
    void messageReceived(const QString &message);

private:
    void receiveConnection();

    QString m_id;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_decided = false;
    bool m_client = false;
};

} // namespace QT_EXT
