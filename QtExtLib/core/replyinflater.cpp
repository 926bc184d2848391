#include "replyinflater.h"

#include <zlib.h>

namespace QT_EXT {

namespace {

// A zlib or a gzip stream, told apart by its header.
constexpr int AnyWrapper = 15 + 32;

} // namespace

std::unique_ptr<ReplyInflater> ReplyInflater::forEncoding(const QByteArray &encoding)
{
    const QByteArray name = encoding.trimmed().toLower();
    if (name.isEmpty() || name == "identity")
        return nullptr;
    std::unique_ptr<ReplyInflater> inflater(new ReplyInflater);
    // Another encoding ("br", "compress") cannot be read: the body fails.
    if (name != "gzip" && name != "x-gzip" && name != "deflate")
        inflater->m_failed = true;
    return inflater;
}

ReplyInflater::ReplyInflater()
    : m_zip(new z_stream_s{})
{
    m_failed = inflateInit2(m_zip.get(), AnyWrapper) != Z_OK;
}

ReplyInflater::~ReplyInflater()
{
    inflateEnd(m_zip.get());
}

void ReplyInflater::feed(const QByteArray &compressed)
{
    if (m_failed || m_discardRest || compressed.isEmpty())
        return;
    if (m_used > 0) {
        m_input.remove(0, m_used);
        m_used = 0;
    }
    m_input += compressed;
}

QByteArray ReplyInflater::take(int maxBytes)
{
    QByteArray out;
    if (m_failed || maxBytes <= 0)
        return out;
    out.resize(maxBytes);
    int produced = 0;
    while (produced < maxBytes && m_used < m_input.size()) {
        const bool nextMember = m_ended;
        const int before = produced;
        if (m_ended) {
            // Another gzip member follows the one that ended.
            if (inflateReset(m_zip.get()) != Z_OK) {
                m_failed = true;
                break;
            }
            m_ended = false;
        }
        m_zip->next_in = reinterpret_cast<Bytef *>(m_input.data() + m_used);
        m_zip->avail_in = uInt(m_input.size() - m_used);
        m_zip->next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        m_zip->avail_out = uInt(maxBytes - produced);
        const int result = inflate(m_zip.get(), Z_NO_FLUSH);
        m_used = m_input.size() - int(m_zip->avail_in);
        produced = maxBytes - int(m_zip->avail_out);
        if (result == Z_STREAM_END) {
            m_ended = true;
        } else if (result == Z_BUF_ERROR) {
            break; // needs more input, or more room
        } else if (result != Z_OK) {
            if (nextMember && produced == before) {
                // Something that is no member after a whole one (padding):
                // the body ended with that member.
                m_input.clear();
                m_used = 0;
                m_discardRest = true;
                break;
            }
            m_failed = true;
            break;
        }
    }
    out.truncate(m_failed ? 0 : produced);
    return out;
}

} // namespace QT_EXT
