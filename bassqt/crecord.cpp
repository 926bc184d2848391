/*
 * Ties the lifetime of two encoder handles to one file writer. Each handle is swapped out
 * atomically, so whoever takes it is the one that stops it, and two closing threads cannot stop it
 * twice.
 */
#include "crecord.h"

namespace BASS {

CRecord::CRecord()
{
    Reset();
}

CRecord::~CRecord()
{
    Close();
}

void CRecord::Reset()
{
    m_writtenBytes.store(0);
    m_fileSeconds.store(0);
    m_trackSeconds.store(0);
    m_writer.ResetBuffer();
}

bool CRecord::Open(const QString &path)
{
    if (!m_writer.Open(path))
        return false;
    // Reached only on success, so a failed open leaves both counters alone. The byte count runs on
    // until Reset.
    m_fileSeconds.store(0);
    m_trackSeconds.store(0);
    return true;
}

bool CRecord::Write(const char *bytes, int length)
{
    return m_writer.Write(bytes, length, IsEncoding());
}

void CRecord::Close()
{
    if (const HENCODE encoder = m_encoder.exchange(0))
        BASS_Encode_Stop(encoder);
    if (const HWMENCODE wma = m_wmaEncoder.exchange(0))
        BASS_WMA_EncodeClose(wma);
    m_writer.Close();
}

void CRecord::SetEncoder(HENCODE handle)
{
    const HENCODE previous = m_encoder.exchange(handle);
    // Setting the same handle again must not stop it.
    if (previous && previous != handle)
        BASS_Encode_Stop(previous);
}

void CRecord::SetWmaEncoder(HWMENCODE handle)
{
    const HWMENCODE previous = m_wmaEncoder.exchange(handle);
    if (previous && previous != handle)
        BASS_WMA_EncodeClose(previous);
}

} // namespace BASS
