#include "crecording.h"
#include "logcategories.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <new>

namespace BASS {

namespace {

// Writes until everything is out: a short write (a nearly full disk, a
// signal) is followed by another for the rest. The bytes written.
qint64 writeFully(QFile &file, const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.write(data + done, size - done);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

CRecording::CRecording() = default;

CRecording::~CRecording()
{
    m_closing.store(true);
    const std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
    m_buffer.reset();
}

void CRecording::ResetBuffer()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    resetBufferLocked();
}

void CRecording::resetBufferLocked()
{
    m_used = 0;
    noteBufferLocked();
    ResetBufferedSeconds();
    qCDebug(lcEngine, "CRecording::ResetBuffer()");
}

bool CRecording::Open(const QString &path)
{
    Q_ASSERT_X(!path.isEmpty(), "CRecording::Open", "empty path");
    if (path.isEmpty())
        return false;
    const std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
    m_path.clear();
    if (openLocked(path))
        return true;
    // Once more with the file name in 8-bit form (a name the file system
    // refuses in full Unicode).
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        return false;
    QString narrow = path;
    narrow.replace(name, QString::fromLatin1(name.toLatin1()));
    return narrow != path && openLocked(narrow);
}

bool CRecording::openLocked(const QString &path)
{
    QFile probe(path);
    if (!probe.exists()) {
        // The file can be made (the folder is there and writable): it is
        // made with its first bytes.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        probe.close();
        probe.remove();
        m_pending = path;
        m_path = path;
        return true;
    }
    // A file the caller chose to write over is written over at once.
    auto file = std::make_unique<QFile>(path);
    // Unbuffered: a write that fails says so at once, and nothing that was
    // reported written waits in memory for a close that may fail.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    m_file = std::move(file);
    m_path = path;
    return true;
}

bool CRecording::createPendingLocked()
{
    if (m_file)
        return true;
    if (m_pending.isEmpty())
        return false;
    auto file = std::make_unique<QFile>(m_pending);
    // Unbuffered, as above. NewOnly: a file that took the name meanwhile is
    // never overwritten.
    if (!file->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        qWarning() << "CRecording: cannot create" << m_pending << file->errorString();
        return false;
    }
    m_file = std::move(file);
    m_pending.clear();
    return true;
}

void CRecording::Close()
{
    m_closing.store(true);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        closeLocked();
    }
    m_closing.store(false);
}

void CRecording::closeLocked()
{
    // Bytes kept for the start of a file that no write has made yet (the
    // station sent nothing more) are its whole content.
    if (m_used > 0 && !m_pending.isEmpty() && createPendingLocked()) {
        if (writeFully(*m_file, m_buffer.get(), m_used) == m_used)
            resetBufferLocked();
    }
    m_pending.clear();
    if (!m_file)
        return;
    m_file->close();
    m_file.reset();
}

bool CRecording::IsOpen() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_file != nullptr || !m_pending.isEmpty();
}

bool CRecording::HasBufferedAudio() const
{
    return m_hasBuffered.load();
}

int CRecording::BufferedBytes() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_used;
}

void CRecording::SetFileName(const QString &path)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_path = path;
}

QString CRecording::GetFileName() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

void CRecording::DropTail(qint64 length)
{
    if (length <= 0)
        return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The buffer's bytes come after the file's.
    const qint64 fromBuffer = qMin<qint64>(length, m_used);
    m_used -= int(fromBuffer);
    noteBufferLocked();
    const qint64 rest = length - fromBuffer;
    if (rest > 0 && m_file) {
        const qint64 size = m_file->size();
        if (!m_file->resize(qMax<qint64>(0, size - rest)) || !m_file->seek(m_file->size()))
            qWarning() << "CRecording: cannot take back the end of" << m_path << m_file->errorString();
    }
}

bool CRecording::Write(const char *bytes, int length, bool encoding)
{
    if (length < 0 || (length > 0 && !bytes))
        return false;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pending.isEmpty()) {
        // Nothing to write yet: the file waits for its first bytes.
        if (length == 0 && (m_used == 0 || encoding))
            return false;
        if (!createPendingLocked())
            return false;
    }
    if (m_file) {
        if (m_used > 0 && !encoding) {
            const qint64 done = writeFully(*m_file, m_buffer.get(), m_used);
            if (done < m_used) {
                // Keep what did not go out for the next write.
                if (done > 0) {
                    std::memmove(m_buffer.get(), m_buffer.get() + done, size_t(m_used - done));
                    m_used -= int(done);
                    noteBufferLocked();
                }
                return false;
            }
            resetBufferLocked();
        }
        return length > 0 && writeFully(*m_file, bytes, length) == length;
    }

    // No file open: keep the bytes for the start of a recording.
    if (!m_allocated) {
        m_buffer.reset(new (std::nothrow) char[BufferSize]);
        m_allocated = true;
    }
    if (!m_buffer)
        return true; // no buffering without memory; the write still counts as done
    if (qint64(m_used) + length > BufferSize - 1) {
        resetBufferLocked();
        return true;
    }
    if (length > 0)
        std::memcpy(m_buffer.get() + m_used, bytes, size_t(length));
    m_used += length;
    noteBufferLocked();
    return true;
}

} // namespace BASS
