#pragma once
// Blocking loopback sockets for the test servers and clients that run on
// threads of their own (no event loop).

#include <QByteArray>

#include <atomic>
#include <cstddef>

namespace TestSupport {
namespace Loopback {

// A socket connected to 127.0.0.1:port, or -1 (refused, or no answer
// within timeoutMs).
int connectTo(quint16 port, int timeoutMs = 2000);
// Sends every byte; false when the peer went or stop was set.
bool sendAll(int fd, const char *data, size_t size, const std::atomic<bool> *stop = nullptr);
// Reads up to and with the blank line ending a response or request head
// (at most maxBytes, within timeoutMs). Empty on failure.
QByteArray readHead(int fd, int timeoutMs, int maxBytes = 16384);
// Reads until the peer closes (at most maxBytes, within timeoutMs).
QByteArray readAll(int fd, int timeoutMs, int maxBytes = 1 << 20);
// A loopback port that was free a moment ago.
quint16 freePort();
void closeSocket(int fd);

} // namespace Loopback
} // namespace TestSupport
