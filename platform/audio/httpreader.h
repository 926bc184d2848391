// Our HTTP/ICY client for internet streams: one GET over a plain or TLS
// socket, with redirects, a proxy, time-outs and cancelling. It answers the
// "ICY 200 OK" status line of Shoutcast servers as well as HTTP/1.0 and 1.1,
// keeps the response header lines as the server sent them (raw bytes, for
// the tags) and reads the body, de-chunked when the server chunks it.
//
// No Qt here: the layer runs on its own threads and must not need an event
// loop. TLS is OpenSSL with the system's certificate store (SSL_CERT_FILE
// and SSL_CERT_DIR are honoured); certificate and host name errors fail
// the connection, they are never ignored.
#pragma once

#include "audio/errorstate.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ondaudio {

// ASCII lower case, and blanks (space, tab, CR, LF) cut from both ends:
// the header and playlist texts are bytes, not text of any code page.
std::string lowerAscii(std::string s);
std::string trimBlanks(const std::string &s);

struct HttpUrl
{
    std::string scheme; // "http" or "https", lower case
    std::string host;   // without brackets for IPv6
    int port = 0;
    std::string target; // path and query, at least "/"
    std::string userInfo;

    // Parses an absolute http(s) URL. False for anything else.
    static bool parse(const std::string &text, HttpUrl &out);
    // A Location header resolved against this URL (absolute, "//host/x",
    // "/x", "x", "?q").
    bool resolve(const std::string &location, HttpUrl &out) const;
    bool tls() const { return scheme == "https"; }
    std::string hostHeader() const;
    std::string text() const;
};

struct HttpOptions
{
    std::string userAgent;
    std::string proxy;        // "[user:pass@]host:port", empty for none
    int timeoutMs = 5000;     // connect + response headers, over every hop
    uint64_t offset = 0;      // Range start, 0 for none
    bool icyMetadata = true;  // ask for ICY metadata
    int maxRedirects = 8;
};

struct HttpResponse
{
    int status = 0;
    bool icy = false;                 // "ICY ..." status line
    std::vector<std::string> lines;   // status line first, raw bytes
    std::string url;                  // after redirects

    // First header of the name (case-insensitive), trimmed; "" when absent.
    std::string header(const std::string &name) const;
    bool hasHeader(const std::string &name) const;
    // The lines as a tag block: each NUL-terminated, then an empty string.
    std::string tagBlock() const;
};

class HttpConnection;

class HttpReader
{
public:
    HttpReader();
    ~HttpReader();
    HttpReader(const HttpReader &) = delete;
    HttpReader &operator=(const HttpReader &) = delete;

    // Connects, sends the request and reads the response headers,
    // following redirects. Returns a layer error code: 0 on a 2xx answer,
    // 40 on a time-out, 32 when the host is unknown or refuses, 2 for an
    // HTTP error status or too many redirects, 41 for a reply that is not
    // HTTP, 20 for a URL we cannot fetch.
    int open(const std::string &url, const HttpOptions &options);
    const HttpResponse &response() const { return m_response; }
    // Why the last open() could not connect (to the host, or to the proxy
    // when one is set): refused, host not found, timed out, unreachable,
    // with the address and the system's reason. Reason BASS_NETFAIL_NONE
    // when it connected, or failed after connecting.
    const ErrorDetail &failure() const { return m_failure; }

    // Body bytes: > 0 read, 0 at the end of the body, < 0 a negated layer
    // error code (40 when nothing came for timeoutMs, 32 on a broken
    // connection). Blocks up to timeoutMs; cancel() makes it return -40.
    int read(uint8_t *buffer, int size, int timeoutMs);
    // Reads the whole (short) body up to limit bytes, for playlists.
    int readAll(std::string &out, size_t limit, int timeoutMs);

    // Safe from any thread: makes a blocked open() or read() return soon.
    void cancel();
    bool cancelled() const { return m_cancelled.load(); }

private:
    int request(const HttpUrl &url, const HttpOptions &options, int64_t deadlineNs);
    int readRaw(uint8_t *buffer, int size, int64_t deadlineNs);

    std::unique_ptr<HttpConnection> m_conn;
    HttpResponse m_response;
    ErrorDetail m_failure;
    std::atomic<bool> m_cancelled{false};
    int m_cancelFd = -1;
    // Body framing.
    bool m_chunked = false;
    int64_t m_left = -1;        // body bytes left (Content-Length or chunk), -1 unknown
    bool m_bodyDone = false;
    std::string m_pending;      // bytes read past the headers
    size_t m_pendingPos = 0;
};

} // namespace ondaudio
