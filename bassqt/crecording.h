#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class QFile;

namespace BASS {

// The recorder's file writer with its pre-record buffer: while no file is
// open, stream bytes are kept in memory, and the first raw write after a file
// opens puts them in front, so the recording starts with the part of the
// track that had already arrived.
//
// Writes come from audio threads, opens and closes from the GUI or the sync
// thread: the file is only touched under the writer's own lock, which is
// never held across a call into the audio library. A write that arrives while
// a file is being closed waits for the close and then goes to the buffer, so
// a file switch loses no bytes.
class CRecording
{
public:
    static constexpr int BufferSize = 5120000;

    CRecording();
    virtual ~CRecording();
    CRecording(const CRecording &) = delete;
    CRecording &operator=(const CRecording &) = delete;

    virtual void ResetBufferedSeconds() { m_bufferedSeconds.store(0); }
    virtual void ResetBuffer();

    bool Open(const QString &path);
    void Close();
    bool IsOpen() const;
    bool IsClosing() const { return m_closing.load(); }
    bool HasBufferedAudio() const;
    bool Write(const char *bytes, int length, bool encoding);
    // Takes back the last bytes written (to the file, else to the buffer):
    // those of a stream that turned out to belong to the next file.
    void DropTail(qint64 length);

    void CountBufferedSecond() { ++m_bufferedSeconds; }
    int GetBufferedSeconds() const { return m_bufferedSeconds.load(); }
    void SetFileName(const QString &path);
    QString GetFileName() const;
    int BufferedBytes() const;

private:
    bool openLocked(const QString &path);
    // Makes the file Open chose, when it has not been made yet; never
    // over another file of that name.
    bool createPendingLocked();
    void closeLocked();
    void resetBufferLocked();

    // Records the buffer's state for HasBufferedAudio; under m_mutex.
    void noteBufferLocked() { m_hasBuffered.store(m_allocated && m_used != 0); }

    // A pthread mutex, not a QMutex: a contended QMutex waits inside the Qt
    // library, where the thread sanitizer does not see the hand-over.
    mutable std::mutex m_mutex;
    QString m_path;
    std::unique_ptr<QFile> m_file;
    // The file Open chose, made with its first bytes.
    QString m_pending;
    std::unique_ptr<char[]> m_buffer;
    int m_used = 0;
    bool m_allocated = false;
    std::atomic<bool> m_closing{false};
    std::atomic<int> m_bufferedSeconds{0};
    // Whether the buffer holds bytes: written under m_mutex with the buffer,
    // read without it by the GUI's tick, which so never waits for a write
    // to the disk and takes no lock after the engine's recording mutex.
    std::atomic<bool> m_hasBuffered{false};
};

} // namespace BASS
