#pragma once

#include "crecording.h"

#include <audio/bass.h>

#include <QtGlobal>

#include <atomic>

namespace BASS {

// The recorder of an engine object: the encoder handles of a running
// recording, the file writer with its pre-record buffer, the count of bytes
// written and the second counters.
class CRecord
{
public:
    CRecord();
    virtual ~CRecord();
    CRecord(const CRecord &) = delete;
    CRecord &operator=(const CRecord &) = delete;

    virtual void OnReserved(int, int) {}

    void Reset();
    bool Open(const QString &path);
    bool Write(const char *bytes, int length);
    void DropTail(qint64 length) { m_writer.DropTail(length); }
    void Close();
    bool IsEncoding() const { return m_encoder.load() != 0 || m_wmaEncoder.load() != 0; }
    bool IsActive() const { return IsEncoding() || m_writer.IsOpen(); }
    bool HasBufferedAudio() const { return m_writer.HasBufferedAudio(); }

    void SetEncoder(HENCODE handle);
    HENCODE GetEncoder() const { return m_encoder.load(); }
    void SetWmaEncoder(HWMENCODE handle);
    HWMENCODE GetWmaEncoder() const { return m_wmaEncoder.load(); }
    // Puts a WMA encoder in place and hands back the one held before, still open.
    HWMENCODE ExchangeWmaEncoder(HWMENCODE handle) { return m_wmaEncoder.exchange(handle); }

    void AddWrittenBytes(quint64 length) { m_writtenBytes += length; }
    quint64 GetWrittenBytes() const { return m_writtenBytes.load(); }

    void CountFileSecond() { ++m_fileSeconds; }
    void CountTrackSecond() { ++m_trackSeconds; }
    int GetFileSeconds() const { return m_fileSeconds.load(); }
    int GetTrackSeconds() const { return m_trackSeconds.load(); }
    void ResetTrackSeconds() { m_trackSeconds.store(0); }
    void CountBufferedSecond() { m_writer.CountBufferedSecond(); }
    int GetBufferedSeconds() const { return m_writer.GetBufferedSeconds(); }

    CRecording &GetWriter() { return m_writer; }
    const CRecording &GetWriter() const { return m_writer; }

private:
    CRecording m_writer;
    std::atomic<HWMENCODE> m_wmaEncoder{0};
    std::atomic<HENCODE> m_encoder{0};
    std::atomic<quint64> m_writtenBytes{0};
    std::atomic<int> m_fileSeconds{0};
    std::atomic<int> m_trackSeconds{0};
};

} // namespace BASS
