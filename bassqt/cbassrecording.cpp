// Recording control: starting a recording of the open stream, naming its
// file, raw copy or re-encoding, the bytes that arrive, splitting at track
// changes, stopping, and recording from an input device.
#include "bassevents.h"
#include "logcategories.h"
#include "cbass.h"
#include "enginelocks.h"
#include "recordingnames.h"
#include "stringhelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace BASS {

namespace {

// Whether BASS_RecordInit succeeded; shared by every engine object.
std::atomic<bool> g_recordDeviceReady{false};

bool isWmaCodec(DWORD ctype)
{
    return ctype == BASS_CTYPE_STREAM_WMA || ctype == BASS_CTYPE_STREAM_WMA_MP3;
}

bool isFlacCodec(DWORD ctype)
{
    return ctype == BASS_CTYPE_STREAM_FLAC || ctype == BASS_CTYPE_STREAM_FLAC_OGG;
}

} // namespace

// ---------------------------------------------------------------- state

QString CBass::GetRecordingPath()
{
    // A split on an audio thread names the next file.
    const RecordMutexLock lock(&m_recordMutex);
    return QDir::toNativeSeparators(m_recordingPath);
}

QString CBass::GetRecordingFileName()
{
    const RecordMutexLock lock(&m_recordMutex);
    return m_recordingFileName;
}

bool CBass::IsRecording()
{
    return m_record.IsActive() || m_hInputRecord != 0;
}

bool CBass::IsRecordingOk()
{
    return m_record.HasBufferedAudio() && !m_record.IsEncoding();
}

bool CBass::CanCopyStream(int streamType, int format)
{
    return (streamType == 1 && format == 1) || m_copyTypes.contains(streamType);
}

int CBass::CheckEncoder()
{
    const HENCODE encoder = m_record.GetEncoder();
    if (!encoder)
        return 0;
    const DWORD active = BASS_Encode_IsActive(encoder);
    if (active != 0)
        return int(active);
    ReportError(EngineErrorEncoderStopped, m_encoderCommandLine);
    StopRecording();
    return 0;
}

// ---------------------------------------------------------------- names

void CBass::MakeRecordingFileName(QString &path, int recordMode)
{
    const QDateTime now = QDateTime::currentDateTime();
    QString station = GetDisplayName(50);
    if (station.isEmpty())
        station = tr("Unknown Station");
    // Station, artist and title come from the stream: the name routine keeps
    // them to one file-name part inside the folder.
    // At a track change this runs in the metadata handler: the engine's song.
    const Song song = GetEngineSong();
    path += RecordingNames::fileName(station, song.artist(), song.title(), recordMode, now);
}

void CBass::MakeUniqueFileName(QString &path)
{
    path = RecordingNames::uniquePath(path, GetFileExtension(true));
}

// ---------------------------------------------------------------- starts

bool CBass::StartRecording(const QString &folder, int format)
{
    const RecordMutexLock lock(&m_recordMutex);
    m_recordFolder = QDir::toNativeSeparators(folder);
    QString path = folder;
    QT_EXT::addTrailingSlash(path);
    path = QDir::toNativeSeparators(path);
    MakeRecordingFileName(path, m_recordMode);
    return StartRecordingFile(path, m_recordMode, format);
}

bool CBass::StartRecordingWithSplitting(const QString &folder, int format)
{
    m_recordMode = 1;
    return StartRecording(folder, format);
}

bool CBass::StartRecordingWithoutSplitting(const QString &folder, int format)
{
    m_recordMode = 2;
    return StartRecording(folder, format);
}

bool CBass::RestartRecording()
{
    return StartRecording(m_recordFolder, m_recordFormat);
}

bool CBass::StartRecordingFile(QString &path, int recordMode, int format)
{
    const RecordMutexLock lock(&m_recordMutex);
    m_recordMode = recordMode;
    m_recordFormat = format;
    const int streamType = GetStreamType();
    const bool copy = CanCopyStream(streamType, format);
    if (copy)
        m_recordFormat = streamType; // a raw copy is named after what it copies
    // ... as its frames show it: a station may send another codec than its
    // headers said, or change codec mid-way (MP3, then AAC).
    m_rawFileCodec = (format == 0 || copy) ? m_rawCodec.load() : 0;

    QString candidate = path + GetFileExtension(true);
    MakeUniqueFileName(candidate);
    path = candidate;
    m_recordingFileName = QFileInfo(candidate).fileName();
    m_recordingPath = candidate;

    bool ok = false;
    if (!GetEncoderHandle() && !m_hInputRecord) {
        // Nothing is open that a recording could take its audio from.
        qCWarning(lcEngine) << "StartRecordingFile: no stream to record";
        format = -1;
    }
    switch (format) {
    case -1:
        break;
    case 0:
        ok = SaveStreamAs(m_recordingPath, recordMode);
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 8:
        if (copy) {
            ok = SaveStreamAs(m_recordingPath, recordMode);
            break;
        }
        switch (format) {
        case 1: ok = StartLameEncoder(m_recordingPath); break;
        case 2: ok = StartWmaEncoder(m_recordingPath); break;
        case 3: ok = StartAacPlusEncoder(m_recordingPath); break;
        case 4: ok = StartOggEncoder(m_recordingPath); break;
        case 6: ok = StartFlacEncoder(m_recordingPath); break;
        case 8: ok = StartFaacEncoder(m_recordingPath); break;
        }
        break;
    default:
        qCWarning(lcEngine) << "StartRecordingFile: no such recording format" << format;
        break;
    }
    if (ok) {
        // A split's file counts towards the split limits; a first file
        // starts them over.
        if (m_splitting)
            m_splitPacer.split(SplitPacer::nowMs());
        else
            m_splitPacer.started(SplitPacer::nowMs());
        OnRecordingStarted();
    } else {
        StopRecording();
    }
    return ok;
}

bool CBass::SaveStreamAs(const QString &path, int recordMode)
{
    m_recordMode = recordMode;
    // These channels decode to samples a raw copy cannot give (local files
    // have no download callback).
    const DWORD ctype = GetChannelInfo().ctype;
    if (isWmaCodec(ctype))
        return StartWmaEncoder(path);
    if (ctype == BASS_CTYPE_STREAM_OGG)
        return StartOggEncoder(path);
    if (isFlacCodec(ctype))
        return StartFlacEncoder(path);
    if (m_localFile) {
        // Nor does any other local file: it has no download callback, so a
        // raw copy would stay empty. It is encoded as what its name says.
        if (GetChannelInfo().isAac())
            return StartFaacEncoder(path);
        return StartLameEncoder(path);
    }

    if (m_record.Open(path))
        return true;
    const int error = errno;
    QString text = GetRecordingErrorText(EngineErrorCreateFile);
    text += QLatin1Char('\n') + QDir::toNativeSeparators(path) + QLatin1Char('\n') + qt_error_string(error);
    ShowError(text, !m_station.isSilent());
    return false;
}

// ---------------------------------------------------------------- stop and split

void CBass::CloseRecorder()
{
    SwapWmaEncoder(0);
    m_record.Close();
    ReleaseHeldOutput(false);
}

void CBass::StopRecording()
{
    const RecordMutexLock lock(&m_recordMutex);
    OnRecordingStopping();
    if (m_hInputRecord) {
        BASS_ChannelStop(m_hInputRecord);
        m_hInputRecord = 0;
        RecordFree();
    }
    CloseRecorder();
    OnRecordingStopped();
    m_writeFailures = 0;
    PostEvent(WM_BASS_RECORDING_STOPPED, 0);
}

void CBass::OnNewTrack(const Song &previous)
{
    Q_UNUSED(previous)
    if (m_stopAtTrackEnd) {
        m_stopAtTrackEnd = false;
        StopRecording();
    } else if (m_recordMode == 1) {
        SplitRecording();
    }
}

bool CBass::SplitRecording()
{
    const RecordMutexLock lock(&m_recordMutex);
    // A stop on another thread may have come first while this waited.
    if (!IsRecording())
        return false;
    // The next encoder starts while the running one still takes the audio;
    // it stops (and its file closes) once the next one is in place, so no
    // block of audio falls between the two files. A raw copy closes first:
    // what arrives from here on waits in the writer's buffer and opens the
    // next file.
    if (!m_record.IsEncoding())
        m_record.Close();
    m_splitting = true;
    const bool ok = RestartRecording();
    m_splitting = false;
    return ok;
}

// ---------------------------------------------------------------- data

void CBass::WriteDirectData(const char *bytes, int length)
{
    if (m_rawFramesReset.exchange(false))
        m_rawFrames.reset();
    const qint64 change = m_rawFrames.feed(bytes, length);
    m_rawCodec.store(m_rawFrames.codec());
    // An encoder takes the decoded audio instead of the stream's bytes.
    if (m_record.IsEncoding())
        return;
    if (change < 0) {
        WriteRawBytes(bytes, length);
        CheckBitrate();
        return;
    }
    // The stream turned to another codec at `change`, which may lie in the
    // bytes written before (the new codec is known after a few frames):
    // those are taken back, the file ends where the first codec ends, and
    // the rest starts the next one, named after the new codec.
    const qint64 chunkStart = m_rawFrames.received() - length;
    const QByteArray next = m_rawFrames.bytesFrom(change);
    if (change > chunkStart)
        WriteRawBytes(bytes, int(change - chunkStart));
    else
        m_record.DropTail(chunkStart - change);
    if (m_record.GetWriter().IsOpen()) {
        SplitAtCodecChange();
    } else {
        // Not recording: a recording started from here on begins with the
        // new codec alone.
        m_record.GetWriter().ResetBuffer();
    }
    WriteRawBytes(next.constData(), next.size());
    CheckBitrate();
}

void CBass::WriteRawBytes(const char *bytes, int length)
{
    if (length <= 0)
        return;
    if (m_record.Write(bytes, length)) {
        m_record.AddWrittenBytes(quint64(length));
    } else if (++m_writeFailures > 2) {
        const RecordMutexLock lock(&m_recordMutex);
        qCWarning(lcEngine) << "WriteDirectData: writing failed three times:" << m_recordingPath;
        PostEvent(WM_BASS_WRITE_ERROR, 0);
        StopRecording();
        m_writeFailures = 0;
    }
}

void CBass::SplitAtCodecChange()
{
    QString finished;
    {
        const RecordMutexLock lock(&m_recordMutex);
        // A stop, or an encoder put in place, may have come first.
        if (!IsRecording() || m_record.IsEncoding())
            return;
        finished = m_recordingPath;
        qDebug() << "the stream changed codec; recording goes on in a new file after" << finished;
        if (!SplitRecording())
            return;
    }
    OnCodecSplit(finished);
}

bool CBass::OnEncodedData(HENCODE encoder, const void *bytes, DWORD length)
{
    {
        // Output of an encoder whose file is not open yet waits here.
        QMutexLocker held(&m_heldOutputMutex);
        if (m_heldEncoder != 0 && encoder == m_heldEncoder) {
            m_heldOutput.append(static_cast<const char *>(bytes), int(length));
            return true;
        }
    }
    if (m_record.Write(static_cast<const char *>(bytes), int(length))) {
        m_record.AddWrittenBytes(length);
        return true;
    }
    if (++m_writeFailures <= 2)
        return true;
    m_writeFailures = 0;
    // This runs on the encoder's own thread. A start, stop or split that
    // holds the recording lock is closing this encoder already (and waits
    // for this call to return), so only a free lock means stopping here.
    bool stopped = false;
    {
        const RecordMutexLock lock = RecordMutexLock::tryLock(&m_recordMutex);
        if (lock.ownsLock()) {
            qCWarning(lcEngine) << "OnEncodedData: writing failed three times:" << m_recordingPath;
            StopRecording();
            stopped = true;
        }
    }
    if (stopped)
        ReportError(EngineErrorWriteFile, QString());
    return false;
}

bool CBass::WriteWmaData(HRECORD channel, const void *samples, DWORD length)
{
    Q_UNUSED(channel)
    if (!m_record.IsActive())
        return false;
    if (const HWMENCODE wma = m_record.GetWmaEncoder()) {
        if (length != 0)
            BASS_WMA_EncodeWrite(wma, samples, length);
    } else if (!m_record.GetEncoder()) {
        if (m_record.Write(static_cast<const char *>(samples), int(length))) {
            m_record.AddWrittenBytes(length);
        } else if (++m_writeFailures > 2) {
            m_writeFailures = 0;
            // The input thread: a stop that holds the lock waits for this
            // call to return, and false ends the input anyway.
            bool stopped = false;
            {
                const RecordMutexLock lock = RecordMutexLock::tryLock(&m_recordMutex);
                if (lock.ownsLock()) {
                    StopRecording();
                    stopped = true;
                }
            }
            if (stopped)
                ReportError(EngineErrorWriteFile, QString());
            return false;
        }
    }
    return true;
}

void CBass::FeedWmaEncoder(const void *samples, DWORD length)
{
    if (!length || !m_record.GetWmaEncoder())
        return;
    // Held only for the queueing write; a split swaps the encoder under it,
    // so a block goes to one of the two files and never to a closed one.
    QMutexLocker lock(&m_wmaMutex);
    if (const HWMENCODE wma = m_record.GetWmaEncoder())
        BASS_WMA_EncodeWrite(wma, samples, length);
}

void CBass::SwapWmaEncoder(HWMENCODE handle)
{
    HWMENCODE previous;
    {
        QMutexLocker lock(&m_wmaMutex);
        previous = m_record.ExchangeWmaEncoder(handle);
    }
    if (previous && previous != handle)
        BASS_WMA_EncodeClose(previous);
}

// ---------------------------------------------------------------- input recording

bool CBass::RecordInit(int device)
{
    const bool ok = BASS_RecordInit(device);
    if (ok)
        g_recordDeviceReady.store(true);
    return ok;
}

bool CBass::RecordFree()
{
    if (!g_recordDeviceReady.exchange(false))
        return false;
    return BASS_RecordFree();
}

bool CBass::RecordStart(DWORD frequency, DWORD channels, DWORD flags, RECORDPROC *proc, void *user)
{
    m_hInputRecord = BASS_RecordStart(frequency, channels, flags, proc, user);
    return m_hInputRecord != 0;
}

bool CBass::StartInputRecording(DWORD frequency, DWORD channels, DWORD flags, int device)
{
    if (m_hInputRecord)
        return true;
    if (!g_recordDeviceReady.load() && !RecordInit(device))
        ShowError(GetBassErrorText(BASS_ErrorGetCode()), !m_station.isSilent());
    return RecordStart(frequency, channels, flags, &CBass::RecordProcThunk, this);
}

BOOL CBass::RecordProcThunk(HRECORD channel, const void *buffer, DWORD length, void *user)
{
    auto *engine = static_cast<CBass *>(user);
    return engine && engine->WriteWmaData(channel, buffer, length);
}

} // namespace BASS
