#pragma once

#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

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

    void CountBufferedSecond() { ++m_bufferedSeconds; }
    int GetBufferedSeconds() const { return m_bufferedSeconds.load(); }
    void SetFileName(const QString &path);
    QString GetFileName() const;
    int BufferedBytes() const;

private:
    bool openLocked(const QString &path);
    void closeLocked();
    void resetBufferLocked();

    mutable QMutex m_mutex;
    QString m_path;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<char[]> m_buffer;
    int m_used = 0;
    bool m_allocated = false;
    std::atomic<bool> m_closing{false};
    std::atomic<int> m_bufferedSeconds{0};
};

} // namespace BASS
