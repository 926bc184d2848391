// The one message a crashing process still sends: everything it needs is
// made beforehand, so the handler only opens, connects, writes and closes.

#include "ipcsocket.h"

#include "desktop/localsocketpath.h"

#include <QFile>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace QT_EXT {

namespace {

struct PreparedMessage
{
    sockaddr_un address;
    socklen_t length = 0;
    char bytes[512] = {};
    size_t size = 0;
    // Set last and cleared first while preparing, so a handler that interrupts the preparation
    // finds it 0 and does not send a half-written message.
    volatile sig_atomic_t armed = 0;
};

PreparedMessage g_prepared;

} // namespace

bool IPCSocket::prepareSignalSafeMessage(uint command, const QString &data, const QString &serverName)
{
    g_prepared.armed = 0;
    const QByteArray path = QFile::encodeName(PlatformDesktop::LocalSocketPath::forName(serverName));
    const QByteArray message = QStringLiteral("%1|%2").arg(command).arg(data).toUtf8();
    // The path must be shorter than sun_path so that a zero byte follows it; the message may fill
    // all 512 bytes, as its size is kept apart. A refusal leaves any earlier message disarmed.
    if (serverName.isEmpty() || path.isEmpty() || size_t(path.size()) >= sizeof g_prepared.address.sun_path
        || size_t(message.size()) > sizeof g_prepared.bytes)
        return false;
    std::memset(&g_prepared.address, 0, sizeof g_prepared.address);
    g_prepared.address.sun_family = AF_UNIX;
    std::memcpy(g_prepared.address.sun_path, path.constData(), size_t(path.size()));
    // Family field, path and closing zero: on Linux a path of 20 bytes gives 2 + 20 + 1 = 23.
    g_prepared.length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()) + 1);
    std::memcpy(g_prepared.bytes, message.constData(), size_t(message.size()));
    g_prepared.size = size_t(message.size());
    g_prepared.armed = 1;
    return true;
}

void IPCSocket::sendPreparedMessage()
{
    if (!g_prepared.armed)
        return;
    // Cleared before sending, so a second call sends nothing, even when this attempt fails.
    g_prepared.armed = 0;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&g_prepared.address), g_prepared.length) == 0) {
        size_t sent = 0;
        while (sent < g_prepared.size) {
            // write may take only a part: if 200 of 300 bytes go out, the next round sends 100
            // from offset 200.
            const ssize_t n = ::write(fd, g_prepared.bytes + sent, g_prepared.size - sent);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
    }
    ::close(fd);
}

} // namespace QT_EXT
