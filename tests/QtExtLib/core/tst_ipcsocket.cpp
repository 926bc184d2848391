/*
 * Sends messages of the form "command|data" between local socket endpoints and checks what the
 * receiver reports. initTestCase points the runtime folder at a private temporary one before any
 * endpoint exists, so the sockets stay apart from those of running programs. Tests take fresh
 * names from a counter, so that a leftover endpoint of one does not disturb the next. Receivers
 * read only while the event loop runs, which is why results are awaited with the QTRY macros. Some
 * messages come from a separate peer process, others from a blocking or queued send within the
 * test itself.
 */
#include "ipcsocket.h"
#include "desktop/localsocketpath.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using QT_EXT::IPCSocket;
using PlatformDesktop::LocalSocketPath;

class TestIpcSocket : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void splitting_data();
    void splitting();
    void roundTrip_data();
    void roundTrip();
    void zeroByteEndsMessage();
    void silentConnectionGivesEmptyMessage();
    void sendCommandWithinOneProcess();
    void backToBackKeepOrder();
    void noListenerFailsQuickly();
    void staleSocketIsTakenOver();
    void liveEndpointIsNotTaken();
    void namesArePerUser();
    void sendsWithoutWaitingInOrder();
    void sendWithoutListenerFailsLaterAfterItsRetry();

private:
    // Holds the socket files of the run and deletes them, with the folder, when the test object is
    // destroyed.
    QTemporaryDir m_runtime;
    int m_counter = 0;
    // Counts up before use, giving tst-ipc-1, tst-ipc-2 and so on without repeats in a run.
    QString uniqueName() { return QStringLiteral("tst-ipc-%1").arg(++m_counter); }
};

void TestIpcSocket::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
    // Set after the folder's mode was made 0700, because a runtime folder that others can enter is
    // passed over for a fallback.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QCOMPARE(LocalSocketPath::userSocketDir(), m_runtime.path());
}

void TestIpcSocket::splitting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isCommand");
    QTest::addColumn<uint>("command");
    QTest::addColumn<QString>("data");

    QTest::newRow("command and data") << "7|yes" << true << 7u << "yes";
    QTest::newRow("empty data") << "7|" << true << 7u << "";
    // Nothing before the bar counts as command 0, as do letters; the bar alone makes the text a
    // command.
    QTest::newRow("leading bar") << "|after" << true << 0u << "after";
    QTest::newRow("letters as command") << "abc|x" << true << 0u << "x";
    // Without a bar the text is a plain message, even if it is a number.
    QTest::newRow("digits alone") << "12345" << false << 0u << "";
    // Only the first bar separates; later ones are part of the data.
    QTest::newRow("bar in data kept") << "1|a|b||" << true << 1u << "a|b||";
    // The largest value that fits an unsigned 32-bit number.
    QTest::newRow("largest command") << "4294967295|z" << true << 4294967295u << "z";
    // The sign makes the conversion to an unsigned number fail, which gives 0, not a wrapped
    // value.
    QTest::newRow("negative is no number") << "-3|z" << true << 0u << "z";
}

void TestIpcSocket::splitting()
{
    QFETCH(QString, text);
    QFETCH(bool, isCommand);
    QFETCH(uint, command);
    QFETCH(QString, data);
    // No row expects 99, so an output that splitMessage failed to set would show up.
    uint gotCommand = 99;
    QString gotData;
    QCOMPARE(IPCSocket::splitMessage(text, &gotCommand, &gotData), isCommand);
    // The outputs are left unchecked for plain messages, so callers should look at the return
    // value first.
    if (isCommand) {
        QCOMPARE(gotCommand, command);
        QCOMPARE(gotData, data);
    }
}

void TestIpcSocket::roundTrip_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("isCommand");
    QTest::addColumn<uint>("command");
    QTest::addColumn<QString>("data");

    QTest::newRow("7|yes") << "7|yes" << true << 7u << "yes";
    QTest::newRow("7|") << "7|" << true << 7u << "";
    QTest::newRow("data with bars") << "3|http://x/?a=1|b" << true << 3u << "http://x/?a=1|b";
    QTest::newRow("digits only") << "42" << false << 0u << "";
    // Here the text has more bytes than characters, so a length counted in characters would cut it
    // short.
    QTest::newRow("utf-8") << QString::fromUtf8("9|Grüße aus Köln ♫ 東京")
                           << true << 9u << QString::fromUtf8("Grüße aus Köln ♫ 東京");
    // Long enough that the receiver may have to put it together from several reads.
    QTest::newRow("large") << QStringLiteral("5|") + QString(100000, QLatin1Char('x'))
                           << true << 5u << QString(100000, QLatin1Char('x'));
}

void TestIpcSocket::roundTrip()
{
    QFETCH(QString, message);
    QFETCH(bool, isCommand);
    QFETCH(uint, command);
    QFETCH(QString, data);

    const QString name = uniqueName();
    IPCSocket receiver(nullptr, name);
    QVERIFY(receiver.isListening());
    // The spies are attached before the peer starts, so no early signal is missed.
    QSignalSpy messages(&receiver, &IPCSocket::signal_messageReceived);
    QSignalSpy commands(&receiver, &IPCSocket::signal_commandReceived);

    // The message comes from a second process.
    QProcess peer;
    // The peer takes the endpoint's name first and then the messages to send.
    peer.start(QStringLiteral(IPC_PEER), {name, message});
    QVERIFY(peer.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 5000);
    // The state is asked first because waitForFinished returns false for a process that has
    // already ended.
    QVERIFY(peer.state() == QProcess::NotRunning || peer.waitForFinished(5000));
    QCOMPARE(peer.exitCode(), 0);
    QCOMPARE(messages.at(0).at(0).toString(), message);
    if (isCommand) {
        QCOMPARE(commands.count(), 1);
        QCOMPARE(commands.at(0).at(0).toUInt(), command);
        QCOMPARE(commands.at(0).at(1).toString(), data);
    } else {
        // A message without a bar is reported as a message only, not as a command.
        QCOMPARE(commands.count(), 0);
    }
}

void TestIpcSocket::zeroByteEndsMessage()
{
    const QString name = uniqueName();
    IPCSocket receiver(nullptr, name);
    QSignalSpy commands(&receiver, &IPCSocket::signal_commandReceived);

    // A bare socket is used to put bytes on the connection exactly as given here.
    QLocalSocket raw;
    raw.connectToServer(LocalSocketPath::forName(name));
    QVERIFY(raw.waitForConnected(2000));
    // The length is given because the text holds a zero byte, where the one-argument constructor
    // would stop: 8 + 1 + 5 = 14 bytes.
    raw.write(QByteArray("4|before\0after", 14));
    raw.flush();
    raw.disconnectFromServer();
    QTRY_COMPARE_WITH_TIMEOUT(commands.count(), 1, 5000);
    // What follows the zero byte is dropped.
    QCOMPARE(commands.at(0).at(1).toString(), QStringLiteral("before"));
}

void TestIpcSocket::silentConnectionGivesEmptyMessage()
{
    const QString name = uniqueName();
    IPCSocket receiver(nullptr, name);
    QSignalSpy messages(&receiver, &IPCSocket::signal_messageReceived);
    QSignalSpy commands(&receiver, &IPCSocket::signal_commandReceived);

    QLocalSocket raw;
    raw.connectToServer(LocalSocketPath::forName(name));
    QVERIFY(raw.waitForConnected(2000));
    // Nothing is written and the connection stays open: the time-out ends it.
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 5000);
    QCOMPARE(messages.at(0).at(0).toString(), QString());
    // An empty text has no bar, so it does not count as command 0.
    QCOMPARE(commands.count(), 0);
}

void TestIpcSocket::sendCommandWithinOneProcess()
{
    const QString name = uniqueName();
    IPCSocket receiver(nullptr, name);
    QSignalSpy commands(&receiver, &IPCSocket::signal_commandReceived);
    // The sender gets a name of its own, since the receiver already holds the other one.
    IPCSocket sender(nullptr, uniqueName());

    // sendCommand blocks until the bytes are written; the receiver reads
    // them when the event loop runs again.
    QVERIFY(sender.sendCommand(7, QStringLiteral("yes"), name));
    QTRY_COMPARE_WITH_TIMEOUT(commands.count(), 1, 5000);
    QCOMPARE(commands.at(0).at(0).toUInt(), 7u);
    QCOMPARE(commands.at(0).at(1).toString(), QStringLiteral("yes"));
}

void TestIpcSocket::backToBackKeepOrder()
{
    const QString name = uniqueName();
    IPCSocket receiver(nullptr, name);
    QSignalSpy commands(&receiver, &IPCSocket::signal_commandReceived);

    QStringList sent;
    // arg replaces both markers at once, giving "1|message 1" to "6|message 6".
    for (int i = 1; i <= 6; ++i)
        sent << QStringLiteral("%1|message %1").arg(i);
    QProcess peer;
    // One peer process sends the whole list, so its order is known and can be compared.
    peer.start(QStringLiteral(IPC_PEER), QStringList{name} + sent);
    QVERIFY(peer.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(commands.count(), sent.size(), 10000);
    QVERIFY(peer.state() == QProcess::NotRunning || peer.waitForFinished(5000));
    QCOMPARE(peer.exitCode(), 0);
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(commands.at(i).at(0).toUInt(), uint(i + 1));
        QCOMPARE(commands.at(i).at(1).toString(), QStringLiteral("message %1").arg(i + 1));
    }
}

void TestIpcSocket::noListenerFailsQuickly()
{
    IPCSocket sender(nullptr, uniqueName());
    QElapsedTimer clock;
    clock.start();
    // This call blocks, so it must give up by itself when nobody listens. The limit below bounds
    // how long a caller can be held up.
    QVERIFY(!sender.sendCommand(1, QStringLiteral("x"), QStringLiteral("nobody-listens-here")));
    QVERIFY2(clock.elapsed() < 4500, qPrintable(QString::number(clock.elapsed())));
}

void TestIpcSocket::staleSocketIsTakenOver()
{
    // A socket file that nothing listens on, as a crashed program leaves it.
    const QString name = uniqueName();
    const QByteArray path = QFile::encodeName(LocalSocketPath::forName(name));
    // The plain socket calls are needed here because QLocalServer removes its file when it closes.
    // bind creates the file, and closing the descriptor leaves it behind.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // qstrncpy cuts a path that is too long and still ends it with a zero byte.
    qstrncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(path)));
    // Confirms the starting point: the file exists but nobody answers on it.
    QVERIFY(LocalSocketPath::isStale(QString::fromLocal8Bit(path)));

    IPCSocket receiver(nullptr, name);
    // The constructor has to replace the dead file by itself; otherwise a crash would block the
    // name for later starts.
    QVERIFY(receiver.isListening());
    QSignalSpy commands(&receiver, &IPCSocket::signal_commandReceived);
    IPCSocket sender(nullptr, uniqueName());
    QVERIFY(sender.sendCommand(2, QStringLiteral("again"), name));
    QTRY_COMPARE_WITH_TIMEOUT(commands.count(), 1, 5000);
}

void TestIpcSocket::liveEndpointIsNotTaken()
{
    const QString name = uniqueName();
    IPCSocket first(nullptr, name);
    QVERIFY(first.isListening());
    QSignalSpy firstCommands(&first, &IPCSocket::signal_commandReceived);
    IPCSocket second(nullptr, name);
    // A name in use is refused, and the loser stays without an endpoint. The first one must go on
    // receiving, which the send below proves.
    QVERIFY(!second.isListening());

    IPCSocket sender(nullptr, uniqueName());
    QVERIFY(sender.sendCommand(8, QStringLiteral("to the first"), name));
    // The first endpoint may also see the second's probe as an empty
    // message, which yields no command.
    QTRY_VERIFY_WITH_TIMEOUT(!firstCommands.isEmpty(), 5000);
    QCOMPARE(firstCommands.constLast().at(1).toString(), QStringLiteral("to the first"));
}

void TestIpcSocket::namesArePerUser()
{
    const QString path = LocalSocketPath::forName(QStringLiteral("Ondavia"));
    QCOMPARE(path, m_runtime.path() + QStringLiteral("/Ondavia"));
    // A slash in a name becomes an underscore, so the name stays a single file in the folder.
    QCOMPARE(LocalSocketPath::forName(QStringLiteral("a/b")), m_runtime.path() + QStringLiteral("/a_b"));

    // A runtime folder others can enter is not used; a private one under the
    // temporary folder serves instead.
    QTemporaryDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0755);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open.path()));
    const QString fallback = LocalSocketPath::userSocketDir();
    // Restored before the checks, since a failing one leaves the function and later slots would
    // then use the wrong folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QVERIFY(!fallback.isEmpty());
    QVERIFY(!fallback.startsWith(open.path()));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(fallback).constData(), &st), 0);
    // The mask strips the file type bits and leaves the permissions: the owner alone may enter.
    QCOMPARE(int(st.st_mode & 0777), 0700);
    QCOMPARE(st.st_uid, ::getuid());

}

void TestIpcSocket::sendsWithoutWaitingInOrder()
{
    const QString name = uniqueName();
    IPCSocket receiver(nullptr, name);
    QSignalSpy received(&receiver, &IPCSocket::signal_messageReceived);
    // An empty name makes a sender that opens no endpoint.
    IPCSocket sender(nullptr, QString());
    QVERIFY(!sender.isListening());
    QList<bool> outcomes;
    // Nothing goes out, and nobody is told, within the call itself.
    for (int i = 1; i <= 3; ++i)
        sender.sendCommandAsync(uint(i), QStringLiteral("data %1|with bar").arg(i), name,
                                [&outcomes](bool delivered) { outcomes << delivered; });
    // The event loop has not run since the calls, so the three messages are still queued.
    QCOMPARE(sender.pendingSends(), 3);
    QVERIFY(outcomes.isEmpty());
    // Waiting runs the event loop, which drives the sender and the receiver in this one process.
    QTRY_COMPARE(received.count(), 3);
    QCOMPARE(outcomes, (QList<bool>{true, true, true}));
    QCOMPARE(sender.pendingSends(), 0);
    // The data keeps its own bar; the command and the first bar are put in front of it.
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("1|data 1|with bar"));
    QCOMPARE(received.at(1).at(0).toString(), QStringLiteral("2|data 2|with bar"));
    QCOMPARE(received.at(2).at(0).toString(), QStringLiteral("3|data 3|with bar"));
    QVERIFY(IPCSocket::isAnswering(name));
}

void TestIpcSocket::sendWithoutListenerFailsLaterAfterItsRetry()
{
    const QString name = uniqueName();
    IPCSocket sender(nullptr, QString());
    QList<bool> outcomes;
    QElapsedTimer clock;
    clock.start();
    // The callback reports failure later, after the retry, not from within this call.
    sender.sendCommandAsync(2, QString(), name, [&outcomes](bool delivered) { outcomes << delivered; });
    QVERIFY(!IPCSocket::isAnswering(name));
    // The message after it still leaves once an endpoint is there.
    sender.sendCommandAsync(3, QStringLiteral("later"), name, [&outcomes](bool delivered) { outcomes << delivered; });
    // Waits for the first outcome alone. The second message is still pending then, and the
    // receiver below must appear before its attempts run out.
    QTRY_COMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes, QList<bool>{false});
    IPCSocket receiver(nullptr, name);
    QSignalSpy received(&receiver, &IPCSocket::signal_messageReceived);
    QTRY_COMPARE(outcomes.size(), 2);
    QCOMPARE(outcomes.last(), true);
    QTRY_COMPARE(received.count(), 1);
    // The failed message is not sent again once somebody listens; only the later one arrives.
    QCOMPARE(received.first().first().toString(), QStringLiteral("3|later"));
}

// No windows are used, so a core application is enough and no display is needed; its event loop
// still serves sockets and timers.
QTEST_GUILESS_MAIN(TestIpcSocket)
#include "tst_ipcsocket.moc"
