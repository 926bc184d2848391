// Encoders of recordings: the programs and their command lines, the WMA
// writer, and the option sets per recording format.
#include "cbass.h"
#include "logcategories.h"
#include "encodercommand.h"
#include "stringhelpers.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>

#include <exception>

namespace BASS {

// ---------------------------------------------------------------- option sets

void CBass::SetEncoderOptions(int format, const QString &options)
{
    CEncoderParams params;
    params.ParseOptions(format, options);
    // Inserting replaces the whole set stored for this format, so options missing from the new
    // text do not survive from the old one.
    m_encoderOptions.insert(format, params);
}

void CBass::SetEncoderParams(int format, const CEncoderParams &params)
{
    m_encoderOptions.insert(format, params);
}

// Returns a copy, and a default-constructed set for a format that has none. StartWmaEncoder relies
// on the copy: it clears and refills its set without touching the stored one.
CEncoderParams CBass::GetEncoderParams(int format) const
{
    return m_encoderOptions.value(format);
}

// The text is rebuilt from the parsed set, so it can differ in form from what SetEncoderOptions
// was given.
QString CBass::GetEncoderOptions(int format) const
{
    const auto it = m_encoderOptions.constFind(format);
    return it == m_encoderOptions.constEnd() ? QString() : it->BuildOptions(format);
}

// ---------------------------------------------------------------- tables

QString CBass::GetEncoderExe(int format)
{
    return EncoderCommand::programName(format);
}

DWORD CBass::GetEncoderFlags(int format)
{
    return EncoderCommand::flags(format);
}

// One callback serves every format. It needs the engine as its user pointer, which StartEncoder
// passes as `this`.
ENCODEPROC *CBass::GetEncoderProc(int format)
{
    Q_UNUSED(format)
    return &CBass::EncodeProcThunk;
}

void CBass::EncodeProcThunk(HENCODE encoder, DWORD channel, const void *buffer, DWORD length, void *user)
{
    Q_UNUSED(channel)
    auto *engine = static_cast<CBass *>(user);
    if (engine && buffer && length)
        engine->OnEncodedData(encoder, buffer, length);
}

QString CBass::GetFileExtension(bool withDot)
{
    QString extension;
    // A raw copy is named after what its frames are: the codes of the codecs
    // told apart (MP3, AAC) are those of their formats.
    const int raw = m_rawFileCodec.load();
    // A known raw codec wins over the chosen format: with m_recordFormat 1 and a raw codec of 8
    // the file becomes "aac". Without one, format 0 asks the open channel for its extension.
    switch (raw != AudioFrames::Unknown ? raw : m_recordFormat) {
    case 0: extension = GetChannelInfo().codecExtension(); break;
    case 1: extension = QStringLiteral("mp3"); break;
    case 2: extension = QStringLiteral("wma"); break;
    case 3:
    case 8: extension = QStringLiteral("aac"); break;
    case 4: extension = QStringLiteral("ogg"); break;
    case 6: extension = QStringLiteral("flac"); break;
    default: extension = QStringLiteral("mp3"); break;
    }
    return withDot ? QLatin1Char('.') + extension : extension;
}

// ---------------------------------------------------------------- programs

QString CBass::EncoderProgramPath(int format)
{
    const QString name = GetEncoderExe(format);
    if (name.isEmpty())
        return QString();
    // The AAC encoders live inside the audio layer, under these names.
    if (EncoderCommand::isBuiltIn(format))
        return name;
    // A program beside the application first, else the one on PATH.
    QString local = GetAppDir();
    QT_EXT::addTrailingSlash(local);
    local += name;
    const QFileInfo info(local);
    // A file that exists but cannot be executed does not count, and the search goes on to PATH.
    if (info.isFile() && info.isExecutable())
        return local;
    const QString found = QStandardPaths::findExecutable(name);
    // When nothing is found the local path is returned all the same, so that FindEncoder fails on
    // it and its error names a full path.
    return found.isEmpty() ? local : found;
}

bool CBass::FindEncoder(const QString &program)
{
    if (program.isEmpty()) {
        ReportError(EngineErrorMissingEncoder, program);
        return false;
    }
    // The built-in encoders are bare names with no file behind them, so they have to pass before
    // the file test below, which would reject them.
    for (int format : {3, 8}) {
        if (program == EncoderCommand::programName(format))
            return true;
    }
    const QFileInfo info(program);
    if (info.isFile() && info.isExecutable())
        return true;
    ReportError(EngineErrorMissingEncoder, program);
    return false;
}

bool CBass::StartProgramEncoder(int format, const QString &options, const QString &path)
{
    const QString program = EncoderProgramPath(format);
    if (!FindEncoder(program))
        return false;
    QString finished = options;
    // The hook works on a copy of the options and has the last word on them. Text that is empty
    // afterwards ends the start quietly, with no error reported here.
    OnEncoderOptions(finished, format);
    if (finished.isEmpty())
        return false;
    return StartEncoder(EncoderCommand::commandLine(program, finished), path, GetEncoderFlags(format), format);
}

bool CBass::StartLameEncoder(const QString &path)
{
    const ChannelInfo &info = GetChannelInfo();
    const QString options
        = EncoderCommand::mp3Options(GetEncoderOptions(1), m_recordBitrate, int(info.freq), int(info.chans));
    return StartProgramEncoder(1, options, path);
}

bool CBass::StartFaacEncoder(const QString &path)
{
    const ChannelInfo &info = GetChannelInfo();
    return StartProgramEncoder(8, EncoderCommand::aacOptions(GetEncoderOptions(8), int(info.freq), int(info.chans)),
                               path);
}

bool CBass::StartAacPlusEncoder(const QString &path)
{
    const ChannelInfo &info = GetChannelInfo();
    return StartProgramEncoder(
        3, EncoderCommand::aacPlusOptions(GetEncoderParams(3), int(info.freq), int(info.chans)), path);
}

bool CBass::StartOggEncoder(const QString &path)
{
    const ChannelInfo &info = GetChannelInfo();
    // A negative bitrate is passed on as 0.
    const int bitrate = qMax(0, m_station.currentStream().bitrate());
    return StartProgramEncoder(
        4, EncoderCommand::oggOptions(GetEncoderOptions(4), bitrate, int(info.freq), int(info.chans)), path);
}

bool CBass::StartFlacEncoder(const QString &path)
{
    const ChannelInfo &info = GetChannelInfo();
    return StartProgramEncoder(6, EncoderCommand::flacOptions(GetEncoderOptions(6), int(info.freq), int(info.chans)),
                               path);
}

// Ends the holding that StartEncoder began, writing the held bytes or dropping them. The lock
// stays held through the write, so newer output, which takes the same lock in OnEncodedData,
// cannot get into the file ahead of them. A failed write adds to the same failure count that
// OnEncodedData checks.
void CBass::ReleaseHeldOutput(bool write)
{
    QMutexLocker held(&m_heldOutputMutex);
    if (write && !m_heldOutput.isEmpty()) {
        if (m_record.Write(m_heldOutput.constData(), m_heldOutput.size()))
            m_record.AddWrittenBytes(quint64(m_heldOutput.size()));
        else
            ++m_writeFailures;
    }
    m_heldOutput.clear();
    // With no held encoder, OnEncodedData writes straight to the file from here on.
    m_heldEncoder = 0;
}

bool CBass::StartEncoder(const QString &commandLine, const QString &path, DWORD flags, int format)
{
    Q_ASSERT_X(flags != 0, "CBass::StartEncoder", "flags");
    Q_ASSERT_X(!commandLine.isEmpty(), "CBass::StartEncoder", "command line");
    const DWORD channel = GetEncoderHandle();
    Q_ASSERT_X(channel != 0, "CBass::StartEncoder", "GetEncoderHandle()");
    // Repeats the asserts above, which vanish in release builds.
    if (flags == 0 || commandLine.isEmpty() || channel == 0)
        return false;
    // The command line is handed over as UTF-16 behind a char pointer cast; this flag tells the
    // library to read it that way.
    flags |= BASS_UNICODE;
    const QString native = QDir::toNativeSeparators(commandLine);

    HENCODE handle;
    {
        // The new encoder's first output (headers) waits until its file is
        // open; the lock keeps it from arriving before the handle is known.
        QMutexLocker held(&m_heldOutputMutex);
        handle = BASS_Encode_Start(channel, reinterpret_cast<const char *>(native.utf16()), flags,
                                   GetEncoderProc(format), this);
        m_heldOutput.clear();
        m_heldEncoder = handle;
    }
    // The running encoder (of the file before a split) stops now and
    // delivers the rest of its output into its own file.
    m_record.SetEncoder(handle);
    // A failed start stored 0 as the held encoder, so nothing is being held. The false result
    // makes StartRecordingFile call StopRecording, which closes what is left.
    if (!handle) {
        qCWarning(lcEngine) << "StartEncoder: the encoder did not start:" << native << BASS_ErrorGetCode();
        ReleaseHeldOutput(false);
        return false;
    }
    // Opened only after SetEncoder has let go of the running encoder; opening earlier would send
    // the last output of that encoder into the new file.
    if (!m_record.Open(path)) {
        ReleaseHeldOutput(false);
        ReportError(EngineErrorCreateFile, native);
        return false;
    }
    // Encoders take the audio from the playing position, never buffered bytes.
    m_record.GetWriter().ResetBuffer();
    // Must follow Open: the held headers become the first encoder output in the new file, ahead of
    // what the encoder delivers next.
    ReleaseHeldOutput(true);
    m_encoderCommandLine = native;
    return true;
}

// ---------------------------------------------------------------- WMA

bool CBass::StartWmaEncoder(const QString &path)
{
    // The audio comes either from the open stream or from the input device; the stream wins when
    // both are there.
    if (!m_hStream && !m_hInputRecord)
        return false;
    try {
        // The WMA encoder starts from its defaults; only the hook sets values.
        CEncoderParams params = GetEncoderParams(2);
        params.Clear();
        int rate = 0;
        int chans = 0;
        if (m_hStream) {
            const ChannelInfo &info = GetChannelInfo();
            rate = int(info.freq);
            chans = int(info.chans);
        } else {
            BASS_CHANNELINFO info;
            if (BASS_ChannelGetInfo(m_hInputRecord, &info)) {
                rate = int(info.freq);
                chans = int(info.chans);
            }
        }
        params.sampleRate = params.sampleRate ? params.sampleRate : (rate ? rate : 44100);
        params.channels = chans ? chans : 2;
        int fallback = 128000;
        if (params.mode == CEncoderParams::ModeNone) {
            params.mode = CEncoderParams::ModeVariable;
            if (params.bitrate == 0) {
                int bitrate = GetBitrate();
                // Values below 1000 are taken as kilobits: 128 becomes 128000, while 128000 stays
                // as it is.
                if (bitrate < 1000)
                    bitrate *= 1000;
                params.bitrate = bitrate;
            }
        }
        if (params.mode == CEncoderParams::ModeVariable) {
            const DWORD *list = BASS_WMA_EncodeGetRates(DWORD(params.sampleRate), DWORD(params.channels),
                                                        BASS_WMA_ENCODE_RATES_VBR);
            // The rate lists end with a 0, so a first entry of 0 means there are no variable rates
            // for this format. The mode then turns constant and the next block picks the rate.
            if (!list || !list[0]) {
                params.mode = CEncoderParams::ModeConstant;
            } else {
                fallback = 90;
                DWORD last = 0;
                for (const DWORD *p = list; *p; ++p)
                    last = *p;
                // Caps the number at the last entry of the list. If the list ends in 98, a bitrate
                // of 128000 becomes 98; a bitrate of 0 stays 0 and gets the fallback of 90 below.
                if (int(last) < params.bitrate)
                    params.bitrate = int(last);
            }
        }
        // A separate test and not an else, because the block above may just have switched the mode
        // to constant.
        if (params.mode != CEncoderParams::ModeVariable) {
            const int target = params.bitrate;
            const DWORD *list = BASS_WMA_EncodeGetRates(DWORD(params.sampleRate), DWORD(params.channels),
                                                        BASS_WMA_ENCODE_RATES_CBR);
            int taken = 0;
            if (list && list[0]) {
                const int limit = target == 0 ? 128000 : target;
                DWORD last = 0;
                for (const DWORD *p = list; *p; ++p) {
                    last = *p;
                    // Takes the first entry within the limit. From 192000, 128000, 64000 a limit
                    // of 160000 gives 128000, and a limit of 32000 fits none, so the last entry,
                    // 64000, is used. This finds the nearest lower rate only while the list runs
                    // from high to low.
                    if (int(*p) <= limit) {
                        taken = int(*p);
                        break;
                    }
                }
                if (taken == 0)
                    taken = int(last);
            }
            params.bitrate = taken;
        }
        // Still 0 when the bitrate was unknown in variable mode (fallback 90) or when there was no
        // constant rate to choose from (fallback 128000).
        if (params.bitrate == 0)
            params.bitrate = fallback;

        // Stream audio reaches the WMA encoder through the DSP callback and FeedWmaEncoder, so
        // without it the file would get no samples. Input recordings deliver theirs through
        // RecordProcThunk instead.
        if (m_hStream)
            InstallDSP();
        // Runs after the defaults are settled, so the hook sees the final values and what it
        // changes is not checked against the rate lists again. A set that is empty afterwards
        // cancels the start.
        OnWmaEncoderParams(params);
        if (params.IsEmpty())
            return false;
        // The option text as the settings write it: a variable rate's number is its quality.
        CEncoderParams shown = params;
        // Changed only in the copy made for the text; the encoder below still gets the values in
        // params.
        if (shown.mode == CEncoderParams::ModeVariable && shown.quality == 0)
            shown.quality = shown.bitrate;
        m_encoderCommandLine = shown.BuildOptions(2);
        const QString native = QDir::toNativeSeparators(path);
        // The path is passed as UTF-16, so the flags for format 2 must already contain
        // BASS_UNICODE; nothing adds it here as StartEncoder does.
        const HWMENCODE handle
            = BASS_WMA_EncodeOpenFile(DWORD(params.sampleRate), DWORD(params.channels), GetEncoderFlags(2),
                                      DWORD(params.bitrate), reinterpret_cast<const char *>(native.utf16()));
        // A split: the encoder of the file before closes once this one is in place.
        SwapWmaEncoder(handle);
        // The swap has already happened with a handle of 0, so after a failed split the previous
        // encoder is closed too and no WMA encoder remains.
        if (!handle) {
            ReportError(EngineErrorLibrary, GetDisplayName(0));
            return false;
        }
        // The WMA library writes the file itself; the writer is only told its name and does not
        // open it.
        m_record.GetWriter().SetFileName(path);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcEngine) << "StartWmaEncoder:" << e.what();
        ReportError(EngineErrorInternal, QString());
        return false;
    }
}

} // namespace BASS
