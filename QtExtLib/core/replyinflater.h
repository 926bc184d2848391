#pragma once

#include <QByteArray>

#include <memory>

struct z_stream_s;

namespace QT_EXT {

// Inflates a compressed reply body (Content-Encoding gzip or deflate) a
// piece at a time: the compressed bytes go in as they arrive and at most the
// asked number of inflated bytes come out of each call, so a body that
// inflates a thousandfold is never held whole. Concatenated gzip members are
// read one after another.
class ReplyInflater
{
public:
    // The inflater of a Content-Encoding header's value; null for a body
    // that is not compressed (no header, or "identity").
    static std::unique_ptr<ReplyInflater> forEncoding(const QByteArray &encoding);
    ~ReplyInflater();
    ReplyInflater(const ReplyInflater &) = delete;
    ReplyInflater &operator=(const ReplyInflater &) = delete;

    void feed(const QByteArray &compressed);
    // Up to maxBytes of inflated body; empty once all that was fed is
    // inflated (or after a failure).
    QByteArray take(int maxBytes);
    // Compressed bytes fed and not inflated yet.
    bool hasPending() const { return !m_failed && m_used < m_input.size(); }
    // The body is no compressed data of the kind its header named.
    bool failed() const { return m_failed; }

private:
    ReplyInflater();

    std::unique_ptr<z_stream_s> m_zip;
    QByteArray m_input;
    int m_used = 0;
    bool m_failed = false;
    bool m_ended = false;        // a member ended; another may follow
    bool m_discardRest = false;  // what follows the last member is not read
};

} // namespace QT_EXT
