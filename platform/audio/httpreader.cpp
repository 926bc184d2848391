/*
 * Fetches a resource over HTTP or HTTPS, directly or through a proxy, and hands out its body as
 * plain bytes. open parses the address and calls request once per hop until a 2xx answer comes;
 * request makes a fresh connection, sends a GET and parses the headers, leaving early body bytes
 * in m_pending. read then goes through readRaw, which empties m_pending before it touches the
 * socket, and strips chunk framing with the help of m_left. The sockets are non-blocking and wait
 * against an absolute deadline, and an eventfd lent to the connection lets cancel wake them.
 */
#include "audio/httpreader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "audio/bass.h"

namespace ondaudio {

namespace {

// Bounds both the proxy's answer to CONNECT and the response headers, so a peer that sends no
// empty line cannot grow them without end.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kReadChunk = 16 * 1024;

// The steady clock does not jump when the wall clock is set, so deadlines made from it stay valid.
int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int msUntil(int64_t deadlineNs)
{
    // Rounds down, so less than a millisecond left counts as 0. The cap below keeps the value
    // within the int that poll takes.
    int64_t left = (deadlineNs - nowNs()) / 1000000;
    if (left < 0)
        return 0;
    return left > 1000000 ? 1000000 : int(left);
}

std::string base64(const std::string &in)
{
    static const char *chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Three bytes become four characters of six bits each: "Man" is 0x4D616E, which splits into
    // 19, 22, 5, 46 and gives "TWFu".
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        out += chars[(v >> 18) & 63];
        out += chars[(v >> 12) & 63];
        out += chars[(v >> 6) & 63];
        out += chars[v & 63];
    }
    // One byte left over fills two characters and two pads, so "a" gives "YQ=="; two bytes left
    // over fill three characters and one pad.
    if (i + 1 == in.size()) {
        uint32_t v = uint8_t(in[i]) << 16;
        out += chars[(v >> 18) & 63];
        out += chars[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
        out += chars[(v >> 18) & 63];
        out += chars[(v >> 12) & 63];
        out += chars[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Splits "[user:pass@]host[:port]" (a scheme in front is allowed and ignored).
bool parseHostPort(std::string text, std::string &user, std::string &host, int &port, int defaultPort)
{
    // Used for proxy settings as well as for URL authorities. A false return may leave user, host
    // and port partly filled, so callers must not use them then.
    size_t scheme = text.find("://");
    if (scheme != std::string::npos)
        text = text.substr(scheme + 3);
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    // The last '@' divides, so a password may contain one: "me:p@ss@host:81" gives user "me:p@ss",
    // host "host" and port 81. Without an '@' user is left as it came in.
    size_t at = text.rfind('@');
    if (at != std::string::npos) {
        user = text.substr(0, at);
        text = text.substr(at + 1);
    }
    port = defaultPort;
    // An IPv6 address needs brackets because its own colons would be taken for the port separator:
    // "[::1]:8080" gives host "::1" and port 8080.
    if (!text.empty() && text[0] == '[') {
        size_t close = text.find(']');
        if (close == std::string::npos)
            return false;
        host = text.substr(1, close - 1);
        text = text.substr(close + 1);
        // Only a port may follow the bracketed address.
        if (!text.empty() && text[0] != ':')
            return false;
        if (!text.empty())
            text = text.substr(1);
    } else {
        size_t colon = text.find(':');
        host = text.substr(0, colon);
        text = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    }
    // Nothing after the colon, as in "host:", keeps the default port. Otherwise the number must
    // run to the end of the text and lie in 1 to 65535.
    if (!text.empty()) {
        char *end = nullptr;
        long p = std::strtol(text.c_str(), &end, 10);
        if (*end || p <= 0 || p > 65535)
            return false;
        port = int(p);
    }
    if (host.empty())
        return false;
    // The host is copied into the Host and CONNECT lines, where a blank or a line break would
    // alter the request.
    for (char c : host)
        if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '?' || c == '#' || c == '[' || c == ']')
            return false;
    return true;
}

} // namespace

std::string lowerAscii(std::string s)
{
    // tolower is undefined for negative values, and char may be signed, hence the cast.
    for (auto &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimBlanks(const std::string &s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    // A non-blank character was found above, so the search from the end finds one too and the
    // length is at least 1.
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// ------------------------------------------------------------------ URL

bool HttpUrl::parse(const std::string &text, HttpUrl &out)
{
    // Works on a local copy, so out stays as it was unless the whole address is accepted.
    size_t sep = text.find("://");
    if (sep == std::string::npos)
        return false;
    HttpUrl url;
    url.scheme = lowerAscii(text.substr(0, sep));
    if (url.scheme != "http" && url.scheme != "https")
        return false;
    std::string rest = text.substr(sep + 3);
    size_t pathAt = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, pathAt);
    url.target = pathAt == std::string::npos ? "/" : rest.substr(pathAt);
    size_t hash = url.target.find('#');
    if (hash != std::string::npos)
        url.target.resize(hash);
    if (url.target.empty() || url.target[0] != '/')
        url.target.insert(0, "/");
    for (char c : url.target)
        if (static_cast<unsigned char>(c) < ' ' || c == ' ')
            return false; // would break the request line
    if (!parseHostPort(authority, url.userInfo, url.host, url.port, url.tls() ? 443 : 80))
        return false;
    out = url;
    return true;
}

bool HttpUrl::resolve(const std::string &locationIn, HttpUrl &out) const
{
    // With the current target "/a/b.mp3?x=1", the location "c.mp3" gives "/a/c.mp3", "?y=2" gives
    // "/a/b.mp3?y=2" and "/d" gives "/d". Whichever form comes in, the result passes through parse
    // and its checks.
    std::string location = trimBlanks(locationIn);
    if (location.empty())
        return false;
    if (location.find("://") != std::string::npos)
        return parse(location, out);
    // Tested before the single slash below, which would otherwise take the host name for a path.
    if (location.rfind("//", 0) == 0)
        return parse(scheme + ":" + location, out);
    HttpUrl url = *this;
    // Credentials are not carried over to a relative redirect; text() leaves them out as well.
    url.userInfo.clear();
    if (location[0] == '/') {
        url.target = location;
    } else if (location[0] == '?') {
        url.target = target.substr(0, target.find('?')) + location;
    } else {
        // The query goes first, since a slash inside it would be mistaken for the last directory.
        std::string path = target.substr(0, target.find('?'));
        url.target = path.substr(0, path.rfind('/') + 1) + location;
    }
    return parse(url.text(), out);
}

std::string HttpUrl::hostHeader() const
{
    // Puts the brackets back that parseHostPort removed, and leaves out the scheme's default port:
    // "::1" with port 8080 gives "[::1]:8080", while "h" with 80 over http gives "h".
    std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port != (tls() ? 443 : 80))
        h += ":" + std::to_string(port);
    return h;
}

std::string HttpUrl::text() const
{
    // User info is left out, so the address stored in the response and the one sent to a proxy
    // hold no password.
    return scheme + "://" + hostHeader() + target;
}

// ------------------------------------------------------------- response

std::string HttpResponse::header(const std::string &name) const
{
    const std::string want = lowerAscii(name);
    // Index 0 is the status line. The first matching line wins, and a missing header and an empty
    // one both give an empty string; hasHeader tells them apart.
    for (size_t i = 1; i < lines.size(); ++i) {
        size_t colon = lines[i].find(':');
        if (colon == std::string::npos)
            continue;
        if (lowerAscii(trimBlanks(lines[i].substr(0, colon))) == want)
            return trimBlanks(lines[i].substr(colon + 1));
    }
    return std::string();
}

bool HttpResponse::hasHeader(const std::string &name) const
{
    const std::string want = lowerAscii(name);
    for (size_t i = 1; i < lines.size(); ++i) {
        size_t colon = lines[i].find(':');
        if (colon != std::string::npos && lowerAscii(trimBlanks(lines[i].substr(0, colon))) == want)
            return true;
    }
    return false;
}

std::string HttpResponse::tagBlock() const
{
    // Each line ends in a NUL and one more NUL ends the list, so "A" and "B" become A, NUL, B,
    // NUL, NUL.
    std::string block;
    for (const auto &line : lines) {
        // A NUL inside a line would cut the block short: never let one in.
        for (char c : line)
            block.push_back(c ? c : ' ');
        block.push_back('\0');
    }
    block.push_back('\0');
    return block;
}

// ----------------------------------------------------------- connection

// One TCP connection, optionally wrapped in TLS. Every wait polls the cancel
// descriptor too, so cancel() ends any of them.
class HttpConnection
{
public:
    // The descriptor is borrowed: HttpReader owns it and must keep it open for as long as the
    // connection exists.
    explicit HttpConnection(int cancelFd)
        : m_cancelFd(cancelFd)
    {
    }
    ~HttpConnection()
    {
        // TLS goes before the socket it runs on. SSL_set_fd does not pass on ownership of the
        // descriptor, so it is closed here by hand.
        if (m_ssl) {
            SSL_free(m_ssl);
        }
        if (m_ctx)
            SSL_CTX_free(m_ctx);
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // A layer error code; on a failure, why stands in failure.
    int connect(const std::string &host, int port, int64_t deadline, ErrorDetail &failure)
    {
        failure = ErrorDetail();
        failure.address = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":"
            + std::to_string(port);
        addrinfo hints {};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // Asks only for address families this machine has configured. That can turn up nothing
        // when just loopback is up, so a failed look-up is repeated without the flag.
        hints.ai_flags = AI_ADDRCONFIG;
        addrinfo *list = nullptr;
        std::string service = std::to_string(port);
        if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0 || !list) {
            hints.ai_flags = 0;
            const int looked = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
            if (looked != 0 || !list) {
                nameFailure(host, looked, failure);
                return BASS_ERROR_NONET;
            }
        }
        int result = BASS_ERROR_NONET;
        int lastErrno = 0;
        // The addresses are tried in the resolver's order, and all share one deadline. The first
        // that connects is kept; a refused one leads on to the next.
        for (addrinfo *ai = list; ai; ai = ai->ai_next) {
            int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
            if (fd < 0) {
                lastErrno = errno;
                continue;
            }
            int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
            if (r != 0)
                lastErrno = errno;
            if (r != 0 && errno == EINPROGRESS) {
                int w = wait(fd, POLLOUT, deadline);
                if (w == 0) {
                    // Writable only means that the attempt has ended. SO_ERROR tells whether it
                    // succeeded.
                    int err = 0;
                    socklen_t len = sizeof(err);
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                    r = err == 0 ? 0 : -1;
                    lastErrno = err;
                } else {
                    ::close(fd);
                    result = w;
                    lastErrno = w == BASS_ERROR_TIMEOUT ? ETIMEDOUT : errno;
                    // The shared deadline has passed or a cancel has come in, so the remaining
                    // addresses would fail the same way.
                    if (w == BASS_ERROR_TIMEOUT)
                        break;
                    continue;
                }
            }
            if (r == 0) {
                // Sends small writes at once instead of holding them back to be merged with later
                // ones.
                int one = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
                // From here the destructor closes the socket.
                m_fd = fd;
                result = BASS_OK;
                break;
            }
            ::close(fd);
        }
        freeaddrinfo(list);
        if (result != BASS_OK)
            socketFailure(lastErrno, failure);
        return result;
    }

    int startTls(const std::string &host, int64_t deadline)
    {
        // A context per connection: the certificate store is read now, so
        // SSL_CERT_FILE set by the caller takes effect.
        m_ctx = SSL_CTX_new(TLS_client_method());
        if (!m_ctx)
            return BASS_ERROR_MEM;
        // Peers that offer nothing newer than TLS 1.1 fail the handshake.
        SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
        SSL_CTX_set_default_verify_paths(m_ctx);
        // With no callback the library's own verdict stands, and a certificate chain that does not
        // verify ends the handshake.
        SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
        m_ssl = SSL_new(m_ctx);
        if (!m_ssl)
            return BASS_ERROR_MEM;
        SSL_set_fd(m_ssl, m_fd);
        in6_addr addr6;
        in_addr addr4;
        bool isIp = inet_pton(AF_INET, host.c_str(), &addr4) == 1 || inet_pton(AF_INET6, host.c_str(), &addr6) == 1;
        // An address is matched against the certificate's IP entries. A name is also sent as SNI,
        // which does not allow address literals, so that a server with many hosts can pick its
        // certificate.
        if (isIp) {
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), host.c_str());
        } else {
            SSL_set_tlsext_host_name(m_ssl, host.c_str());
            SSL_set1_host(m_ssl, host.c_str());
        }
        // On a non-blocking socket SSL_connect stops whenever it needs the network and has to be
        // called again once the socket is ready in the direction it asked for.
        for (;;) {
            int r = SSL_connect(m_ssl);
            if (r == 1)
                return BASS_OK;
            int e = SSL_get_error(m_ssl, r);
            int w;
            if (e == SSL_ERROR_WANT_READ)
                w = wait(m_fd, POLLIN, deadline);
            else if (e == SSL_ERROR_WANT_WRITE)
                w = wait(m_fd, POLLOUT, deadline);
            else {
                // SSL_get_error looks at the thread's error queue, so entries left there could
                // distort the result of a later TLS call.
                ERR_clear_error();
                return BASS_ERROR_NONET; // handshake or certificate failure
            }
            if (w != BASS_OK)
                return w;
        }
    }

    int writeAll(const std::string &data, int64_t deadline)
    {
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n;
            if (m_ssl) {
                // After a WANT result OpenSSL expects the same data again. done moves only on
                // success, so the retry passes the same pointer and length.
                int r = SSL_write(m_ssl, data.data() + done, int(data.size() - done));
                if (r > 0) {
                    done += size_t(r);
                    continue;
                }
                int e = SSL_get_error(m_ssl, r);
                // TLS may need to read before it can go on writing, so the wait follows the
                // direction asked for and not the kind of call.
                int w = e == SSL_ERROR_WANT_READ ? wait(m_fd, POLLIN, deadline)
                    : e == SSL_ERROR_WANT_WRITE ? wait(m_fd, POLLOUT, deadline) : BASS_ERROR_NONET;
                if (w != BASS_OK)
                    return w;
                continue;
            }
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
            // SIGPIPE would by default end the process.
            n = ::send(m_fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += size_t(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                int w = wait(m_fd, POLLOUT, deadline);
                if (w != BASS_OK)
                    return w;
            } else {
                return BASS_ERROR_NONET;
            }
        }
        return BASS_OK;
    }

    // > 0 bytes, 0 end, < 0 negated error code.
    int readSome(uint8_t *buffer, int size, int64_t deadline)
    {
        for (;;) {
            if (m_ssl) {
                // Reads before it polls: OpenSSL may already hold decrypted bytes, which poll on
                // the socket would not show.
                int r = SSL_read(m_ssl, buffer, size);
                if (r > 0)
                    return r;
                int e = SSL_get_error(m_ssl, r);
                if (e == SSL_ERROR_ZERO_RETURN)
                    return 0;
                // -1 marks a result that waiting cannot help. wait itself does not return that
                // value, so the two cannot be confused.
                int w = e == SSL_ERROR_WANT_READ ? wait(m_fd, POLLIN, deadline)
                    : e == SSL_ERROR_WANT_WRITE ? wait(m_fd, POLLOUT, deadline) : -1;
                if (w == -1) {
                    ERR_clear_error();
                    // A peer that closes without close_notify: the end.
                    return e == SSL_ERROR_SYSCALL ? 0 : -BASS_ERROR_NONET;
                }
                if (w != BASS_OK)
                    return -w;
                continue;
            }
            ssize_t n = ::recv(m_fd, buffer, size_t(size), 0);
            if (n >= 0)
                return int(n);
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                int w = wait(m_fd, POLLIN, deadline);
                if (w != BASS_OK)
                    return -w;
                continue;
            }
            // A reset by the peer counts as the end of the data, like a TLS connection closed
            // without notice.
            return errno == ECONNRESET ? 0 : -BASS_ERROR_NONET;
        }
    }

private:
    // A host name without an address; a look-up that could not be made at
    // all (no name server within reach) is a network that cannot be reached.
    static void nameFailure(const std::string &host, int looked, ErrorDetail &failure)
    {
        // EAI_NODATA is not defined on every platform, hence the guard.
        const bool unknown = looked == EAI_NONAME || looked == EAI_FAIL
#ifdef EAI_NODATA
            || looked == EAI_NODATA
#endif
            ;
        failure.reason = unknown ? BASS_NETFAIL_HOSTNOTFOUND : BASS_NETFAIL_UNREACHABLE;
        // The port has no part in a failed look-up, so only the name is reported.
        if (unknown)
            failure.address = host;
        // EAI_SYSTEM means that the actual cause stands in errno.
        if (looked == EAI_SYSTEM)
            failure.text = std::strerror(errno);
        else if (looked != 0)
            failure.text = gai_strerror(looked);
    }

    static void socketFailure(int error, ErrorDetail &failure)
    {
        switch (error) {
        case ECONNREFUSED:
            failure.reason = BASS_NETFAIL_REFUSED;
            break;
        case ETIMEDOUT:
            failure.reason = BASS_NETFAIL_TIMEOUT;
            break;
        case ENETUNREACH:
        case ENETDOWN:
        case EHOSTUNREACH:
        case EADDRNOTAVAIL:
            failure.reason = BASS_NETFAIL_UNREACHABLE;
            break;
        default:
            failure.reason = BASS_NETFAIL_OTHER;
            break;
        }
        // With no error number the reason is still set, but the text stays empty.
        if (error != 0)
            failure.text = std::strerror(error);
    }

    // BASS_OK when fd is ready, 40 on the deadline or a cancel.
    int wait(int fd, short events, int64_t deadline)
    {
        // The deadline is absolute, so a poll restarted after a signal waits only for the time
        // left. Once it has passed, poll gets 0 and a descriptor that is ready at that moment
        // still counts.
        for (;;) {
            pollfd fds[2] = {{fd, events, 0}, {m_cancelFd, POLLIN, 0}};
            int r = ::poll(fds, m_cancelFd >= 0 ? 2 : 1, msUntil(deadline));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                return BASS_ERROR_NONET;
            // A cancel wins over data that is ready. An error or hang-up on fd does not end here:
            // it returns BASS_OK, and the socket call that follows reports it.
            if (r == 0 || (m_cancelFd >= 0 && (fds[1].revents & POLLIN)))
                return BASS_ERROR_TIMEOUT;
            return BASS_OK;
        }
    }

    // May be -1 when no eventfd could be made; wait then polls the socket alone and ends only on
    // readiness, failure or the deadline.
    int m_cancelFd;
    int m_fd = -1;
    SSL_CTX *m_ctx = nullptr;
    // Null means plain TCP; writeAll and readSome choose their path by it.
    SSL *m_ssl = nullptr;
};

// --------------------------------------------------------------- reader

HttpReader::HttpReader()
{
    // Non-blocking, so the write in cancel cannot stall the thread that calls it.
    m_cancelFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

HttpReader::~HttpReader()
{
    // The connection polls m_cancelFd, so it goes before the descriptor is closed and its number
    // can be given to something else.
    m_conn.reset();
    if (m_cancelFd >= 0)
        ::close(m_cancelFd);
}

void HttpReader::cancel()
{
    // The flag stops a request or read that starts later, while the eventfd wakes one that is
    // already waiting. The code here does not drain the eventfd, so it stays readable and later
    // waits end at once too.
    m_cancelled = true;
    if (m_cancelFd >= 0) {
        uint64_t one = 1;
        ssize_t ignored = ::write(m_cancelFd, &one, sizeof(one));
        (void)ignored;
    }
}

int HttpReader::open(const std::string &text, const HttpOptions &options)
{
    m_failure = ErrorDetail();
    HttpUrl url;
    if (!HttpUrl::parse(text, url))
        return BASS_ERROR_FILEOPEN;
    // One deadline covers all redirects together. A timeout of 0 or less is taken as one
    // millisecond.
    const int64_t deadline = nowNs() + int64_t(std::max(1, options.timeoutMs)) * 1000000;
    // The first request is not a redirect, so maxRedirects of 5 allows six requests.
    for (int hop = 0; hop <= options.maxRedirects; ++hop) {
        int r = request(url, options, deadline);
        if (r != BASS_OK)
            return r;
        const int status = m_response.status;
        if (status >= 200 && status < 300)
            return BASS_OK;
        if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
            HttpUrl next;
            // A missing Location comes back as an empty string, which resolve turns down.
            if (!url.resolve(m_response.header("Location"), next))
                return BASS_ERROR_FILEOPEN;
            url = next;
            continue;
        }
        return BASS_ERROR_FILEOPEN;
    }
    return BASS_ERROR_FILEOPEN; // too many redirects
}

int HttpReader::request(const HttpUrl &url, const HttpOptions &options, int64_t deadline)
{
    if (m_cancelled)
        return BASS_ERROR_TIMEOUT;
    // Replaces the connection of the previous hop, which closes it. The body state below is reset
    // with it, so bytes left over from a redirect's answer cannot reach the next body.
    m_conn = std::make_unique<HttpConnection>(m_cancelFd);
    m_response = HttpResponse();
    m_response.url = url.text();
    m_pending.clear();
    m_pendingPos = 0;
    m_chunked = false;
    // -1 means length unknown: the body runs until the peer closes. Above 0 it is the number of
    // bytes left in the body or, when chunked, in the current chunk.
    m_left = -1;
    m_bodyDone = false;

    std::string proxyUser, proxyHost;
    int proxyPort = 0;
    // A proxy given without a port uses 8080.
    const bool viaProxy = !options.proxy.empty()
        && parseHostPort(options.proxy, proxyUser, proxyHost, proxyPort, 8080);
    int r = viaProxy ? m_conn->connect(proxyHost, proxyPort, deadline, m_failure)
                     : m_conn->connect(url.host, url.port, deadline, m_failure);
    if (r != BASS_OK)
        return r;
    // connect fills in the address even when it succeeds, so the detail is cleared again.
    m_failure = ErrorDetail();
    const std::string proxyAuth = proxyUser.empty() ? std::string()
                                                    : "Proxy-Authorization: Basic " + base64(proxyUser) + "\r\n";
    // For https the proxy only opens a tunnel, and TLS then runs through it to the target host, so
    // the certificate is checked against url.host and not against the proxy.
    if (viaProxy && url.tls()) {
        std::string hostPort = (url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host) + ":"
            + std::to_string(url.port);
        r = m_conn->writeAll("CONNECT " + hostPort + " HTTP/1.1\r\nHost: " + hostPort + "\r\n" + proxyAuth + "\r\n",
                             deadline);
        if (r != BASS_OK)
            return r;
        // The proxy's answer, up to its empty line.
        std::string answer;
        // Read one byte at a time: TLS takes over the socket right after the empty line, and
        // anything read beyond it would be lost to the handshake.
        uint8_t c;
        while (answer.size() < kMaxHeaderBytes && answer.find("\r\n\r\n") == std::string::npos
               && answer.find("\n\n") == std::string::npos) {
            int n = m_conn->readSome(&c, 1, deadline);
            if (n <= 0)
                return n == 0 ? BASS_ERROR_NONET : -n;
            answer.push_back(char(c));
        }
        // The 200 has to stand in the first line, as in "HTTP/1.1 200 Connection established"; one
        // further down in a header does not count.
        if (answer.compare(0, 5, "HTTP/") != 0 || answer.find(" 200") == std::string::npos
            || answer.find(" 200") > answer.find('\n'))
            return BASS_ERROR_NONET;
    }
    if (url.tls()) {
        r = m_conn->startTls(url.host, deadline);
        if (r != BASS_OK)
            return r;
    }

    // A proxy needs the full address to know where to forward a plain request; a server, or a
    // tunnel's far end, gets only the path and query.
    std::string req = "GET " + ((viaProxy && !url.tls()) ? url.text() : url.target) + " HTTP/1.1\r\n";
    req += "Host: " + url.hostHeader() + "\r\n";
    if (!options.userAgent.empty())
        req += "User-Agent: " + options.userAgent + "\r\n";
    req += "Accept: */*\r\n";
    if (options.icyMetadata)
        req += "Icy-MetaData: 1\r\n";
    // Asks for everything from the offset on: 1000 gives "bytes=1000-". A server that ignores this
    // answers 200, which open accepts just as it does 206.
    if (options.offset > 0)
        req += "Range: bytes=" + std::to_string(options.offset) + "-\r\n";
    if (!url.userInfo.empty())
        req += "Authorization: Basic " + base64(url.userInfo) + "\r\n";
    // For https these credentials already went out with CONNECT and must not reach the target
    // server.
    if (viaProxy && !url.tls())
        req += proxyAuth;
    // A connection serves one request, so a body without a length can end with the close.
    req += "Connection: close\r\n\r\n";
    for (char &c : req)
        if (c == '\0')
            c = ' ';
    r = m_conn->writeAll(req, deadline);
    if (r != BASS_OK)
        return r;

    // The response headers, up to the empty line.
    std::string head;
    size_t end = std::string::npos;
    size_t bodyAt = 0;
    uint8_t buf[4096];
    while (end == std::string::npos) {
        // Tested before the read, so the headers may pass the limit by up to one buffer.
        if (head.size() > kMaxHeaderBytes)
            return BASS_ERROR_FILEFORM;
        int n = m_conn->readSome(buf, sizeof(buf), deadline);
        if (n < 0)
            return -n;
        // A close before the first byte counts as a network failure, one in the middle of the
        // headers as a malformed answer.
        if (n == 0)
            return head.empty() ? BASS_ERROR_NONET : BASS_ERROR_FILEFORM;
        // The end mark may be split over two reads, so the scan steps back three bytes. If 100
        // bytes end in "\n\r" and the next read begins with "\n", the scan starts at 97 and finds
        // the mark at 98.
        size_t from = head.size() > 3 ? head.size() - 3 : 0;
        head.append(reinterpret_cast<const char *>(buf), size_t(n));
        // The first bytes tell whether this is HTTP at all.
        if (head.size() >= 4 && head.compare(0, 4, "HTTP") != 0 && head.compare(0, 4, "ICY ") != 0)
            return BASS_ERROR_FILEFORM;
        for (size_t i = from; i < head.size(); ++i) {
            if (head[i] != '\n')
                continue;
            // Bare line feeds are accepted as well as CRLF. end is the line feed that closes the
            // last header, and bodyAt is the first byte after the empty line.
            if (i + 1 < head.size() && head[i + 1] == '\n') {
                end = i;
                bodyAt = i + 2;
                break;
            }
            if (i + 2 < head.size() && head[i + 1] == '\r' && head[i + 2] == '\n') {
                end = i;
                bodyAt = i + 3;
                break;
            }
        }
    }
    // The last read may have gone past the headers. These bytes are the start of the body and have
    // to be copied out before head is cut.
    m_pending = head.substr(bodyAt);
    head.resize(end);
    size_t at = 0;
    // The last line has no line feed, because head was cut at it. The loop runs at least once, so
    // lines.front() below exists.
    while (at <= head.size()) {
        size_t nl = head.find('\n', at);
        std::string line = head.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_response.lines.push_back(line);
        if (nl == std::string::npos)
            break;
        at = nl + 1;
    }
    const std::string &status = m_response.lines.front();
    m_response.icy = status.compare(0, 4, "ICY ") == 0;
    size_t sp = status.find(' ');
    if (sp == std::string::npos)
        return BASS_ERROR_FILEFORM;
    // For "HTTP/1.1 200 OK" the number starts after the first blank. An unmoved numEnd means that
    // there were no digits.
    char *numEnd = nullptr;
    long code = std::strtol(status.c_str() + sp + 1, &numEnd, 10);
    if (numEnd == status.c_str() + sp + 1 || code < 100 || code > 999)
        return BASS_ERROR_FILEFORM;
    m_response.status = int(code);

    // Chunked framing takes precedence, and a Content-Length sent beside it is ignored. A length
    // that does not parse leaves m_left at -1.
    m_chunked = lowerAscii(m_response.header("Transfer-Encoding")).find("chunked") != std::string::npos;
    if (!m_chunked && m_response.hasHeader("Content-Length")) {
        std::string len = m_response.header("Content-Length");
        char *e = nullptr;
        long long v = std::strtoll(len.c_str(), &e, 10);
        if (e != len.c_str() && v >= 0)
            m_left = v;
    }
    if (m_chunked)
        m_left = 0; // a size line comes first
    return BASS_OK;
}

int HttpReader::readRaw(uint8_t *buffer, int size, int64_t deadline)
{
    // Buffered bytes are returned without waiting, even when they are fewer than asked for; the
    // socket's turn comes with the next call.
    if (m_pendingPos < m_pending.size()) {
        size_t n = std::min(size_t(size), m_pending.size() - m_pendingPos);
        std::memcpy(buffer, m_pending.data() + m_pendingPos, n);
        m_pendingPos += n;
        if (m_pendingPos == m_pending.size()) {
            m_pending.clear();
            m_pendingPos = 0;
        }
        return int(n);
    }
    if (!m_conn)
        return 0;
    return m_conn->readSome(buffer, size, deadline);
}

int HttpReader::read(uint8_t *buffer, int size, int timeoutMs)
{
    if (size <= 0)
        return 0;
    // Returns the byte count, 0 at the end of the body, or a negated error code. Once m_bodyDone
    // is set, further calls give 0 without touching the network.
    if (m_cancelled)
        return -BASS_ERROR_TIMEOUT;
    if (m_bodyDone)
        return 0;
    const int64_t deadline = nowNs() + int64_t(std::max(1, timeoutMs)) * 1000000;
    if (!m_chunked) {
        // Covers both a Content-Length of 0 and a body delivered in full, without waiting for the
        // peer to close.
        if (m_left == 0) {
            m_bodyDone = true;
            return 0;
        }
        // Never asks for more than the announced length, so bytes sent beyond it are not handed
        // out as body.
        int want = m_left > 0 ? int(std::min<int64_t>(size, m_left)) : size;
        int n = readRaw(buffer, want, deadline);
        if (n == 0)
            m_bodyDone = true;
        if (n > 0 && m_left > 0)
            m_left -= n;
        return n;
    }
    // Chunked: "<hex size>[;ext]\r\n<data>\r\n" ..., ended by a 0 size.
    while (m_left == 0) {
        std::string line;
        uint8_t c;
        for (;;) {
            int n = readRaw(&c, 1, deadline);
            if (n < 0)
                return n;
            if (n == 0) {
                m_bodyDone = true;
                return 0;
            }
            if (c == '\n')
                break;
            // Bounds a size line that has no line feed.
            if (line.size() > 256)
                return -BASS_ERROR_FILEFORM;
            line.push_back(char(c));
        }
        line = trimBlanks(line);
        if (line.empty())
            continue; // the CRLF after the previous chunk's data
        char *e = nullptr;
        // Parsing stops at the first character that is not hexadecimal, so "1a;x" gives 26. Reads
        // of 16 bytes then return at most 16 and 10 before the next size line is due.
        long long v = std::strtoll(line.c_str(), &e, 16);
        if (e == line.c_str() || v < 0)
            return -BASS_ERROR_FILEFORM;
        // Trailer lines after the last chunk are left unread, which does no harm because the
        // connection is not used again.
        if (v == 0) {
            m_bodyDone = true;
            return 0;
        }
        m_left = v;
    }
    // One call stays within a chunk, so callers have to expect fewer bytes than they asked for.
    int n = readRaw(buffer, int(std::min<int64_t>(size, m_left)), deadline);
    if (n == 0)
        m_bodyDone = true;
    if (n > 0)
        m_left -= n;
    return n;
}

int HttpReader::readAll(std::string &out, size_t limit, int timeoutMs)
{
    out.clear();
    // The timeout is for the whole body: every read gets only what is left of it, so a slow
    // trickle cannot extend it.
    const int64_t deadline = nowNs() + int64_t(std::max(1, timeoutMs)) * 1000000;
    uint8_t buf[kReadChunk];
    // Reaching the limit ends with BASS_OK and a shortened body. On an error out keeps what had
    // arrived by then.
    while (out.size() < limit) {
        int left = msUntil(deadline);
        if (left <= 0)
            return BASS_ERROR_TIMEOUT;
        int n = read(buf, int(std::min(sizeof(buf), limit - out.size())), left);
        if (n < 0)
            return -n;
        if (n == 0)
            break;
        out.append(reinterpret_cast<const char *>(buf), size_t(n));
    }
    return BASS_OK;
}

} // namespace ondaudio
