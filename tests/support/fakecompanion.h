#pragma once
// A stand-in for a companion program (the video player, the browser helper,
// the tag editor): a named local endpoint of the current user that keeps
// every message it gets, in order. Header only: suites that use it link
// OndaviaCore (the extension library's IPCSocket).
//
//     TestSupport::FakeCompanion player("MiniVideoPlayerOD");
//     window.playYouTubeUrl("abc", 2);
//     QVERIFY(player.waitForMessages(1));
//     QCOMPARE(player.messages(), QStringList{"3|abc"});
//
// Probes (a connection closed without a message) are not kept.
//
// Endpoint names are the user's, shared by every suite that runs at the same
// time: a suite that listens on a companion's name first gives itself a
// socket folder of its own (ScopedSocketFolder, before the first endpoint).

#include "ipcsocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTest>

namespace TestSupport {

class ScopedSocketFolder
{
public:
    ScopedSocketFolder() : m_saved(qgetenv("XDG_RUNTIME_DIR")), m_hadValue(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    }
    ~ScopedSocketFolder()
    {
        if (m_hadValue)
            qputenv("XDG_RUNTIME_DIR", m_saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
    bool m_hadValue;
};

// No meta-object of its own: the support library compiles without the
// extension library.
class FakeCompanion : public QObject
{
public:
    explicit FakeCompanion(const QString &name, QObject *parent = nullptr)
        : QObject(parent), m_endpoint(new QT_EXT::IPCSocket(this, name))
    {
        connect(m_endpoint, &QT_EXT::IPCSocket::signal_messageReceived, this, [this](const QString &message) {
            if (!message.isEmpty())
                m_messages.append(message);
        });
    }

    bool isListening() const { return m_endpoint->isListening(); }
    QStringList messages() const { return m_messages; }
    void clear() { m_messages.clear(); }
    // Spins the event loop until that many messages arrived.
    bool waitForMessages(int count, int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_messages.size() < count && clock.elapsed() < timeoutMs)
            QTest::qWait(20);
        return m_messages.size() >= count;
    }
    // A command back to the program's endpoint, waiting until it is there.
    bool send(uint command, const QString &data, const QString &to)
    {
        return m_endpoint->sendCommand(command, data, to);
    }
    // A command to the program's endpoint as the video player sends its
    // own: without waiting, each after the one before.
    void sendAsync(uint command, const QString &data, const QString &to = QStringLiteral("Ondavia"))
    {
        m_endpoint->sendCommandAsync(command, data, to);
    }

private:
    QT_EXT::IPCSocket *m_endpoint;
    QStringList m_messages;
};

} // namespace TestSupport
