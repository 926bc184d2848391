// Playback control, fades, syncs and the library callbacks.
#include "bassevents.h"
#include "logcategories.h"
#include "cbass.h"
#include "enginelocks.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

namespace BASS {

// ---------------------------------------------------------------- play and stop

bool CBass::Play(int fadeInMs)
{
    Q_ASSERT_X(m_hStream, "CBass::Play", "m_hStream");
    if (!m_hStream)
        return false;
    {
        // The metadata handler reads and writes it on its own thread.
        const EngineSongLock lock(m_metaMutex, m_metaOwner);
        m_metaData.Clear();
    }
    float volume = 0;
    ChannelGetAttribute(BASS_ATTRIB_VOL, &volume);
    m_savedVolume = volume;
    if (fadeInMs != 0 || m_unmuteFadeMs != 0)
        ChannelSetAttribute(BASS_ATTRIB_VOL, 0);
    WaitForBuffer();
    if (!m_hStream)
        return false;
    const bool ok = BASS_ChannelPlay(m_hStream, FALSE);
    if (fadeInMs != 0) {
        ChannelSlideAttribute(BASS_ATTRIB_VOL, m_savedVolume, DWORD(fadeInMs));
        // The slide runs in the library; only a caller off the GUI thread
        // waits for it (the GUI thread is never held for a fade's length).
        if (m_localFile && QThread::currentThread() != thread())
            WaitMs(fadeInMs, true);
    }
    if (ok)
        OnPlayStarted();
    return ok;
}

bool CBass::Stop(int fadeOutMs)
{
    if (!m_hStream)
        return false;
    bool result = true;
    if (fadeOutMs > 0 && detachForFade(fadeOutMs)) {
        // The stream fades out on its own and is freed when the fade is over.
        m_record.Close();
        m_record.GetWriter().ResetBuffer();
    } else {
        if (fadeOutMs > 0)
            FadeOut(fadeOutMs);
        RemoveOwnDSP();
        RemoveOwnFX();
        result = BASS_ChannelStop(m_hStream);
        OnFreeStream();
        CloseStream();
    }
    PostEvent(WM_BASS_STOPPED, 0);
    OnStopped();
    return result;
}

bool CBass::detachForFade(int ms)
{
    // Only the object's own thread with a running event loop lets a fade run
    // on without waiting for it.
    if (!m_hStream || ms <= 0 || QThread::currentThread() != thread()
        || !QAbstractEventDispatcher::instance(thread()) || !QCoreApplication::instance())
        return false;
    RemoveOwnDSP();
    RemoveOwnFX();
    OnFreeStream();
    const DWORD handle = m_hStream.exchange(0);
    BASS_ChannelSlideAttribute(handle, BASS_ATTRIB_VOL, 0, DWORD(ms));
    {
        QMutexLocker lock(&m_fadeMutex);
        m_fadingStreams.append(handle);
    }
    QTimer::singleShot(ms, this, [this, handle]() {
        bool mine = false;
        {
            QMutexLocker lock(&m_fadeMutex);
            mine = m_fadingStreams.removeOne(handle);
        }
        if (mine) {
            BASS_ChannelStop(handle);
            BASS_StreamFree(handle);
        }
    });
    return true;
}

void CBass::releaseFadingStreams()
{
    QList<DWORD> handles;
    {
        QMutexLocker lock(&m_fadeMutex);
        handles.swap(m_fadingStreams);
    }
    for (DWORD handle : handles) {
        BASS_ChannelStop(handle);
        BASS_StreamFree(handle);
    }
}

bool CBass::TogglePause()
{
    if (!m_hStream)
        return false;
    if (IsPaused())
        BASS_ChannelPlay(m_hStream, FALSE);
    else
        ChannelPause();
    return true;
}

void CBass::FadeVolume(bool down, int ms)
{
    if (!m_hStream)
        return;
    if (ms < 0)
        ms = down ? m_muteFadeMs : m_unmuteFadeMs;
    if (down) {
        float volume = 0;
        ChannelGetAttribute(BASS_ATTRIB_VOL, &volume);
        if (ms > 0)
            ChannelSlideAttribute(BASS_ATTRIB_VOL, 0, DWORD(ms));
        else
            ChannelSetAttribute(BASS_ATTRIB_VOL, 0);
        if (volume != 0)
            m_savedVolume = volume;
    } else if (m_savedVolume != 0) {
        if (ms > 0) {
            // The slide runs in the library: nothing waits for it.
            ChannelSetAttribute(BASS_ATTRIB_VOL, 0);
            ChannelSlideAttribute(BASS_ATTRIB_VOL, m_savedVolume, DWORD(ms));
        } else {
            ChannelSetAttribute(BASS_ATTRIB_VOL, m_savedVolume);
        }
        m_savedVolume = 0;
    }
    m_fadedDown = down;
}

void CBass::FadeOut(int ms)
{
    if (!m_hStream)
        return;
    ChannelSlideAttribute(BASS_ATTRIB_VOL, 0, DWORD(qMax(0, ms)));
    QCoreApplication::processEvents();
    WaitMs(ms, true);
}

// ---------------------------------------------------------------- DSP and effects

HDSP CBass::SetDSP()
{
    if (!m_hStream)
        return 0;
    if (m_hDSP)
        RemoveOwnDSP();
    m_hDSP = ChannelSetDSP(&CBass::DspProcThunk, this, 0);
    return m_hDSP;
}

HDSP CBass::InstallDSP()
{
    if (m_hDSP == 0)
        SetDSP();
    return m_hDSP;
}

bool CBass::RemoveOwnDSP()
{
    const bool ok = ChannelRemoveDSP(m_hDSP);
    m_hDSP = 0;
    return ok;
}

bool CBass::RemoveDSP()
{
    return RemoveOwnDSP();
}

bool CBass::RemoveOwnFX()
{
    if (!m_hStream || !m_hFX)
        return false;
    const bool ok = BASS_ChannelRemoveFX(m_hStream, m_hFX);
    m_hFX = 0;
    return ok;
}

bool CBass::RemoveEffect()
{
    const bool ok = RemoveOwnFX();
    m_hFX = 0;
    return ok;
}

bool CBass::ApplyCompressor(const BASS_DX8_COMPRESSOR &params)
{
    if (!m_hFX)
        ChannelSetFX(BASS_FX_DX8_COMPRESSOR, 0);
    if (!m_hFX) {
        AddLog(QStringLiteral("ApplyCompressor: %1").arg(GetBassErrorText(BASS_ErrorGetCode())));
        return false;
    }
    return SetFXParameters(&params);
}

// ---------------------------------------------------------------- syncs

void CBass::SetMetaSyncs()
{
    ChannelSetSync(BASS_SYNC_META, 0, &CBass::MetaSyncProc, this);
    ChannelSetSync(BASS_SYNC_WMA_CHANGE, 0, &CBass::MetaSyncProc, this);
    ChannelSetSync(BASS_SYNC_WMA_META, 0, &CBass::MetaSyncProc, this);
}

void CBass::SetStallSync()
{
    ChannelSetSync(BASS_SYNC_STALL, 0, &CBass::StallSyncProc, this);
}

void CBass::SetEndSync()
{
    ChannelSetSync(BASS_SYNC_END, 0, &CBass::EndSyncProc, this);
}

void CBass::OnMetaData(HSYNC sync, DWORD channel, DWORD data)
{
    Q_UNUSED(sync)
    Q_UNUSED(channel)
    Q_UNUSED(data)
    Song previous;
    {
        const MetaMutexLock lock(&m_metaMutex);
        const MetaOwnerMark owner(m_metaOwner);
        if (!m_hStream)
            return;
        ProcessTags();
        m_previousSong.copy(m_engineSong);
        previous.copy(m_engineSong);
        if (!ProcessMetaData(m_metaData))
            return;
        if (m_messengerEnabled)
            UpdateMessengerNowPlaying(false);
    }
    // The recording's side of the new title, with the metadata lock given
    // back first: the recording lock comes before it (cbass.h).
    bool split = false;
    {
        const RecordMutexLock lock(&m_recordMutex);
        if (IsRecording() && m_recordMode == 1) {
            // A title that comes too soon after the last split, or once this
            // minute's files are made, goes on in the current file.
            if (m_splitPacer.allowsSplit(SplitPacer::nowMs())) {
                OnNewTrack(previous);
                m_record.ResetTrackSeconds();
                split = true;
            }
        } else if (!IsRecording() && IsRecordingOk()) {
            m_record.Reset();
        }
    }
    if (split) {
        const EngineSongLock lock(m_metaMutex, m_metaOwner);
        m_previousSong.clear();
    }
    // The window takes the engine's song when the event reaches it.
    PostEvent(WM_BASS_METADATA, 0);
}

Song CBass::GetEngineSong()
{
    const EngineSongLock lock(m_metaMutex, m_metaOwner);
    return Song(m_engineSong);
}

void CBass::SetCurrentSong(const Song &song)
{
    {
        const EngineSongLock lock(m_metaMutex, m_metaOwner);
        m_engineSong.copy(song);
    }
    if (QThread::currentThread() == thread())
        m_currentSong.copy(song);
}

void CBass::ClearCurrentSong()
{
    {
        const EngineSongLock lock(m_metaMutex, m_metaOwner);
        m_engineSong.clear();
    }
    if (QThread::currentThread() == thread())
        m_currentSong.clear();
}

void CBass::TakeEngineSong()
{
    const EngineSongLock lock(m_metaMutex, m_metaOwner);
    m_currentSong.copy(m_engineSong);
}

void CBass::ShareSongDetails()
{
    const EngineSongLock lock(m_metaMutex, m_metaOwner);
    if (!m_engineSong.sameTrack(m_currentSong))
        return;
    m_engineSong.setAlbum(m_currentSong.album());
    m_engineSong.setLyrics(m_currentSong.lyrics());
}

void CBass::OnStall(HSYNC sync, DWORD channel, DWORD data)
{
    Q_UNUSED(sync)
    Q_UNUSED(channel)
    PostEvent(WM_BASS_STALL, data);
}

void CBass::OnEnd(HSYNC sync, DWORD channel, DWORD data)
{
    Q_UNUSED(sync)
    Q_UNUSED(channel)
    PostEvent(WM_BASS_END, data);
}

void CBass::DSPProc(HDSP dsp, DWORD channel, void *buffer, DWORD length)
{
    Q_UNUSED(dsp)
    Q_UNUSED(channel)
    FeedWmaEncoder(buffer, length);
}

DWORD CBass::ReservedProc(HSTREAM stream, void *buffer, DWORD length)
{
    Q_UNUSED(stream)
    Q_UNUSED(buffer)
    Q_UNUSED(length)
    Q_ASSERT_X(false, "CBass::ReservedProc", "no user streams");
    return 0;
}

// ---------------------------------------------------------------- callbacks

namespace {

// A sync of a stream the engine no longer holds (one fading out after a
// stop) is not the engine's business any more.
bool ownsChannel(CBass *engine, DWORD channel)
{
    return engine && channel != 0 && channel == engine->GetStreamHandle();
}

} // namespace

void CBass::DownloadProc(const void *buffer, DWORD length, void *user)
{
    auto *engine = static_cast<CBass *>(user);
    if (!engine)
        return;
    if (length > 0 && buffer) {
        if (!engine->m_hStream)
            return; // still being created
        QMutexLocker lock(&engine->m_downloadMutex);
        engine->m_downloadedBytes += length;
        engine->WriteDirectData(static_cast<const char *>(buffer), int(length));
    } else if (length == 0 && buffer) {
        engine->m_headers.setRawText(QString::fromLocal8Bit(static_cast<const char *>(buffer)));
    }
}

void CBass::MetaSyncProc(HSYNC sync, DWORD channel, DWORD data, void *user)
{
    auto *engine = static_cast<CBass *>(user);
    if (ownsChannel(engine, channel))
        engine->OnMetaData(sync, channel, data);
}

void CBass::StallSyncProc(HSYNC sync, DWORD channel, DWORD data, void *user)
{
    auto *engine = static_cast<CBass *>(user);
    if (ownsChannel(engine, channel))
        engine->OnStall(sync, channel, data);
}

void CBass::EndSyncProc(HSYNC sync, DWORD channel, DWORD data, void *user)
{
    auto *engine = static_cast<CBass *>(user);
    if (ownsChannel(engine, channel))
        engine->OnEnd(sync, channel, data);
}

void CBass::DspProcThunk(HDSP dsp, DWORD channel, void *buffer, DWORD length, void *user)
{
    auto *engine = static_cast<CBass *>(user);
    if (engine)
        engine->DSPProc(dsp, channel, buffer, length);
}

DWORD CBass::StreamProcThunk(HSTREAM stream, void *buffer, DWORD length, void *user)
{
    auto *engine = static_cast<CBass *>(user);
    return engine ? engine->ReservedProc(stream, buffer, length) : 0;
}

// ---------------------------------------------------------------- bitrate

int CBass::CheckBitrate()
{
    // The estimate reads the network buffer: a local file has none (its
    // "buffer" is the whole file), and its bitrate is the file's own.
    if (!m_hStream || IsLocalFile())
        return 0;
    const quint64 tick = m_tickCount;
    if (m_lastBitrateTick != 0 && m_lastBitrateTick == tick)
        return 0;
    // One check a second: every piece the download reads comes here (about
    // ten a second), each check asks the audio layer for the stream's buffer,
    // and the bitrate it finds is shown every few seconds.
    if (m_bitrateCheckTick.exchange(tick + 1) == tick + 1)
        return 0;
    const quint64 end = GetFilePosition(BASS_FILEPOS_END);
    const DWORD buffer = BASS_GetConfig(BASS_CONFIG_NET_BUFFER);
    if (end == quint64(-1) || buffer == 0 || buffer == DWORD(-1))
        return 0;
    quint64 estimate = end * 8 / buffer;
    if (estimate == 0)
        return 0;
    if (estimate > 1000) {
        const quint64 played = ChannelGetPosition(BASS_POS_BYTE);
        const DWORD available = ChannelGetData(nullptr, BASS_DATA_AVAILABLE);
        const double seconds = ChannelBytes2Seconds(played + (available == DWORD(-1) ? 0 : available));
        const quint64 current = GetFilePosition(BASS_FILEPOS_CURRENT);
        if (!(seconds > 0) || current == quint64(-1))
            return 0;
        estimate = quint64(double(current) * 8.0 / seconds);
    }
    if (estimate > 1000)
        estimate /= 1000;
    const int value = int(qMin<quint64>(estimate, quint64(INT_MAX)));
    StationStream &stream = m_station.currentStream();
    if (stream.bitrate() == value)
        return value;
    qCDebug(lcEngine) << "CheckBitrate is" << value;
    stream.setBitrate(value);
    m_lastBitrateTick = tick;
    return value;
}

} // namespace BASS
