/*
 * Each socket here carries a plain blocking file descriptor that the caller owns and hands back to
 * closeSocket. Connecting and reading are bounded by poll with a time limit. readHead and readAll
 * share one loop, readUntil, and differ only in the condition that ends it. Sending has no time
 * limit, but can watch a stop flag set from another thread.
 */
#include "loopbacksocket.h"

#include <chrono>
#include <cerrno>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {
namespace Loopback {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(quint16 port)
{
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    return addr;
}

int msLeft(Clock::time_point until)
{
    // The cast cuts off fractions, so less than one millisecond left counts as 0, which readUntil
    // takes as time out.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Reads into out until stop(out) holds, the peer closes, or time runs out.
template <typename Stop>
bool readUntil(int fd, QByteArray &out, int timeoutMs, int maxBytes, Stop stop)
{
    // One deadline covers the whole read: a peer that trickles bytes cannot stretch it, since each
    // poll gets only the time still left.
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    while (out.size() < maxBytes) {
        pollfd p{fd, POLLIN, 0};
        int left = msLeft(until);
        if (left == 0)
            return false;
        int r = ::poll(&p, 1, left);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // A receive error ends the loop like an orderly close, so true does not prove that the
        // stop condition held.
        if (n <= 0)
            return true; // closed
        out.append(buf, int(n));
        if (stop(out))
            return true;
    }
    return false;
}

} // namespace

int connectTo(quint16 port, int timeoutMs)
{
    // Non-blocking only for the connect, so that poll can limit the wait; the flag is cleared
    // again before the descriptor is returned.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr = loopback(port);
    int r = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    if (r != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof(err);
        // A socket turns writable after a failed connect too, so SO_ERROR decides whether it
        // succeeded.
        if (::poll(&p, 1, timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
            r = 0;
    }
    if (r != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool sendAll(int fd, const char *data, size_t size, const std::atomic<bool> *stop)
{
    while (size > 0) {
        // The flag is looked at between sends only; a send that is already blocked does not notice
        // it.
        if (stop && stop->load())
            return false;
        // MSG_NOSIGNAL turns a vanished peer into an error return; without it SIGPIPE would end
        // the process.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

QByteArray readHead(int fd, int timeoutMs, int maxBytes)
{
    QByteArray out;
    bool ok = readUntil(fd, out, timeoutMs, maxBytes, [](const QByteArray &b) { return b.contains("\r\n\r\n"); });
    // The blank line is checked again because a close also ends the read with true.
    if (!ok || !out.contains("\r\n\r\n"))
        return QByteArray();
    // For "HTTP/1.0 200 OK" and a blank line the index is 15, so 19 bytes are returned. Body bytes
    // that arrived in the same read are dropped.
    return out.left(out.indexOf("\r\n\r\n") + 4);
}

QByteArray readAll(int fd, int timeoutMs, int maxBytes)
{
    QByteArray out;
    readUntil(fd, out, timeoutMs, maxBytes, [](const QByteArray &) { return false; });
    return out;
}

quint16 freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back.
    sockaddr_in addr = loopback(0);
    quint16 port = 0;
    socklen_t len = sizeof(addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0
        && getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

void closeSocket(int fd)
{
    // Accepts the -1 of a failed connectTo. The shutdown wakes a thread still blocked on this
    // socket, which close alone does not do on Linux.
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

} // namespace Loopback
} // namespace TestSupport
