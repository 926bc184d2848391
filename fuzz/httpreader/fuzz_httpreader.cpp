// The stream reader's response head, chunked framing and Content-Length,
// over a loopback connection: a server thread answers every request with
// the input (after its first byte, which picks the size of the pieces the
// first bytes go out in) and closes. Nothing may crash or hang; a body never
// holds more than the reply, or more than a Content-Length announces, and an
// unframed body is the reply's own bytes.
#include "../fuzzstart.h"
#include "audio/httpreader.h"
#include "loopbacksocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex g_lock;
std::string g_reply;
size_t g_piece = 1;
int g_port = 0;

void serve(int listenFd)
{
    namespace lb = TestSupport::Loopback;
    for (;;) {
        const int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        lb::readHead(fd, 5000);
        std::string reply;
        size_t piece;
        {
            std::lock_guard<std::mutex> hold(g_lock);
            reply = g_reply;
            piece = g_piece;
        }
        // The first bytes in small pieces, so the head's end falls across
        // reads; the rest at once.
        size_t at = 0;
        bool ok = true;
        while (ok && at < reply.size() && at < 512) {
            const size_t n = std::min(piece, reply.size() - at);
            ok = lb::sendAll(fd, reply.data() + at, n);
            at += n;
        }
        if (ok && at < reply.size())
            lb::sendAll(fd, reply.data() + at, reply.size() - at);
        ::shutdown(fd, SHUT_WR);
        lb::readAll(fd, 5000);
        lb::closeSocket(fd);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::signal(SIGPIPE, SIG_IGN);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    check(fd >= 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    check(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0);
    check(::listen(fd, 16) == 0);
    socklen_t len = sizeof(addr);
    check(::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0);
    g_port = ntohs(addr.sin_port);
    std::thread(serve, fd).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string reply(reinterpret_cast<const char *>(data + 1), size - 1);
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_reply = reply;
        g_piece = size_t(data[0] % 16) + 1;
    }
    ondaudio::HttpReader reader;
    ondaudio::HttpOptions options;
    options.timeoutMs = 5000;
    options.maxRedirects = 0; // a Location is resolved, never followed
    const int result = reader.open("http://127.0.0.1:" + std::to_string(g_port) + "/stream", options);
    const ondaudio::HttpResponse &response = reader.response();
    if (result != 0)
        return 0;
    check(response.status >= 200 && response.status < 300 && !response.lines.empty());
    const std::string block = response.tagBlock();
    check(block.size() >= 1 && block.back() == '\0');

    std::string body;
    const int read = reader.readAll(body, 1 << 20, 5000);
    check(read != 40); // the server always closes
    check(body.size() <= reply.size());
    const bool chunked = ondaudio::lowerAscii(response.header("Transfer-Encoding")).find("chunked") != std::string::npos;
    if (!chunked) {
        check(reply.find(body) != std::string::npos);
        const std::string length = response.header("Content-Length");
        char *end = nullptr;
        const long long announced = std::strtoll(length.c_str(), &end, 10);
        if (!length.empty() && end != length.c_str() && announced >= 0)
            check(body.size() <= size_t(announced));
    }
    return 0;
}
