/*
 * Implements the engine object around one BASS stream: library set-up, volume and mute, guarded
 * channel calls, error texts, bitrate figures, tag parsing and the now-playing message. Library
 * settings and the mute state are shared by the whole process, while the stream handle, headers,
 * metadata, channel details, station and record belong to one object. ProcessTags pulls tag blocks
 * from the library, filling m_metaData with the changing title and m_headers with the station's
 * details; the name and bitrate getters combine those headers with the station's own data.
 * ShowError and ProcessMetaData are hooks for a subclass. FreeStream and CloseStream zero the
 * handle, after which the channel calls do nothing.
 */
#include "cbass.h"

#include "bassevents.h"
#include "basserrors.h"
#include "messageboxes.h"
#include "tagparser.h"
#include "wmatagparser.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>

#include <cerrno>
#include <cmath>

// The threshold is info, so the debug output below, AddLog included, stays silent until a logging
// rule enables this category.
Q_LOGGING_CATEGORY(lcBassEngine, "ondavia.engine", QtInfoMsg)

namespace BASS {

namespace {

// Mute state of the whole process, not of one stream: it works through the global stream volume.
bool g_globalMuted = false;
// Percent to restore on unmute; -1 means that nothing has been saved yet.
int g_savedMuteVolume = -1;

} // namespace

CBass::CBass()
{
    // The directory is shared by the engine objects, so it is looked up just while it is still
    // empty. applicationDirPath needs a running application object, hence the instance check;
    // without one the text stays empty and a later constructor tries again.
    QString &appDir = GetAppDir();
    if (appDir.isEmpty() && QCoreApplication::instance())
        appDir = QCoreApplication::applicationDirPath();
    // The plain resetState is used because a call to the virtual Reset would not reach a
    // subclass's override from inside a constructor.
    resetState();
}

CBass::~CBass()
{
    BASS_NetCancel(this, FALSE);
    releaseFadingStreams();
    // A BassQt has already freed its stream in its own destructor, while its overrides still
    // existed. Both calls then find a zero handle, which they accept, and they do the full release
    // for an object that still holds a stream.
    FreeStream();
    CloseStream();
}

// ---------------------------------------------------------------- set-up

bool CBass::InitBass(int device, QString *errorText, int netTimeoutSeconds, bool processPlaylists,
                     int netBufferMs, const QString &userAgent, const QString &proxy)
{
    BASS_SetConfig(BASS_CONFIG_FLOATDSP, 1);
    const bool ok = BASS_Init(device, 44100, 0, nullptr, nullptr);
    // The error code is read before the next library call can replace it. A failed start does not
    // end the method: the plug-ins and settings below are still applied, and the caller learns of
    // the failure from the return value.
    if (!ok && errorText)
        *errorText = GetBassErrorText(BASS_ErrorGetCode());

    // The plug-in formats are built into our layer; loading them is harmless.
    LoadPlugin(QStringLiteral("basswma.dll"), 0);
    LoadPlugin(QStringLiteral("bass_aac.dll"), 0);

    if (!proxy.isEmpty())
        SetConfigPtr(BASS_CONFIG_NET_PROXY, proxy.toUtf8());
    // Zero for the buffer or the timeout means that the library's present setting is kept. The
    // timeout arrives in seconds and is set in milliseconds, so 15 becomes 15000.
    if (netBufferMs != 0)
        BASS_SetConfig(BASS_CONFIG_NET_BUFFER, DWORD(netBufferMs));
    if (netTimeoutSeconds != 0)
        BASS_SetConfig(BASS_CONFIG_NET_TIMEOUT, DWORD(netTimeoutSeconds) * 1000);
    if (!userAgent.isEmpty())
        SetConfigPtr(BASS_CONFIG_NET_AGENT, userAgent.toUtf8());

    BASS_SetConfig(BASS_CONFIG_NET_PREBUF, 0);
    BASS_SetConfig(BASS_CONFIG_WMA_PREBUF, 1);
    BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, processPlaylists ? 2 : 0);
    return ok;
}

void CBass::SetConfig(DWORD option, DWORD value)
{
    if (option == BASS_CONFIG_NET_AGENT || option == BASS_CONFIG_NET_PROXY) {
        // The value is a text pointer for these two options.
        BASS_SetConfigPtr(option, reinterpret_cast<const void *>(quintptr(value)));
        return;
    }
    BASS_SetConfig(option, value);
}

void CBass::SetConfigPtr(DWORD option, const QByteArray &value)
{
    // A null array is passed on as a null pointer, which is different from an empty text.
    BASS_SetConfigPtr(option, value.isNull() ? nullptr : value.constData());
}

DWORD CBass::GetConfig(DWORD option)
{
    return BASS_GetConfig(option);
}

int CBass::GetVolume()
{
    DWORD value = BASS_GetConfig(BASS_CONFIG_GVOL_STREAM);
    if (value == 0)
        return 0;
    // The library counts the volume in hundredths of a percent. A value between two whole percents
    // is rounded up and written back, so 4550 becomes 4600 and reads as 46. Rounding up also keeps
    // a very low volume from reading as silent: 30 becomes 100, which is 1 percent. Reading the
    // volume can therefore change it.
    if (value % 100 != 0) {
        value = (value / 100 + 1) * 100;
        SetConfig(BASS_CONFIG_GVOL_STREAM, value);
    }
    return int(value / 100);
}

void CBass::SetVolume(int percent)
{
    qCDebug(lcBassEngine).noquote() << "CBass::SetVolume" << percent;
    // The percent is clamped first, so 150 sets 10000 and -5 sets 0. The setting applies to the
    // streams of the whole process.
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, DWORD(qBound(0, percent, 100)) * 100);
}

bool CBass::SetWaveVolume(float volume)
{
    qCDebug(lcBassEngine).noquote() << "CBass::SetWaveVolume" << volume;
    // This is the output device's volume on a scale from 0 to 1, separate from the stream volume
    // that SetVolume changes and that muting relies on.
    return BASS_SetVolume(volume);
}

QString CBass::VersionText(DWORD version)
{
    // The version is written in hexadecimal, without a leading zero, and its zero digits become
    // dots: 0x02040800 gives 2040800 and then 2.4.8.. with both closing dots kept.
    QString text = QString::number(version, 16);
    text.replace(QLatin1Char('0'), QLatin1Char('.'));
    return text;
}

QString CBass::GetVersionText()
{
    return VersionText(BASS_GetVersion());
}

int CBass::GetErrorCode()
{
    return BASS_ErrorGetCode();
}

HPLUGIN CBass::LoadPlugin(const QString &fileName, DWORD flags)
{
    return BASS_PluginLoad(fileName.toLatin1().constData(), flags);
}

void CBass::ListOutputDevices(OutputDeviceList &devices)
{
    BASS_DEVICEINFO info;
    // Devices are numbered from 0 without a known count, so the first index the library refuses
    // ends the loop. The list is appended to and not cleared, so a caller that reuses one gets the
    // devices twice.
    for (DWORD index = 0; BASS_GetDeviceInfo(index, &info); ++index) {
        OutputDevice device;
        device.fill(int(index), info);
        devices.append(device);
    }
}

QString CBass::GetBassErrorText(int code)
{
    // Zero stands for the calling thread's latest library error, so it has to be asked for on the
    // thread where the call failed and before another library call.
    if (code == 0)
        code = BASS_ErrorGetCode();
    return bassErrorText(code);
}

QString &CBass::GetAppDir()
{
    // A function-local static exists from its first use, whatever the order in which other globals
    // are set up. Callers get a reference and may change the shared text.
    static QString appDir;
    return appDir;
}

void CBass::SetGlobalMute(bool on)
{
    if (on) {
        // The volume is saved on the first mute alone. A second mute in a row would read the
        // volume 0 that the first one set, and unmuting would then stay silent.
        if (!g_globalMuted)
            g_savedMuteVolume = GetVolume();
        SetVolume(0);
        g_globalMuted = true;
    } else {
        if (g_savedMuteVolume >= 0)
            SetVolume(g_savedMuteVolume);
        g_globalMuted = false;
    }
}

bool CBass::IsGlobalMuted()
{
    return g_globalMuted;
}

int CBass::GetMuteState()
{
    // The state is coded as 2 for muted and 1 for not muted, so it must not be tested as a
    // boolean.
    return g_globalMuted ? 2 : 1;
}

void CBass::ToggleGlobalMute()
{
    SetGlobalMute(!g_globalMuted);
}

// ---------------------------------------------------------------- state

void CBass::resetState()
{
    // Puts the per-connection fields back to their starting values. The stream handle, the effect
    // handle and the messenger settings are left alone: releasing a stream is the work of
    // FreeStream and CloseStream, and the messenger text outlives a reconnect.
    m_recordFormat = 0;
    m_recordMode = 1;
    m_lastError = 0;
    m_savedVolume = 0;
    m_writeFailures = 0;
    m_downloadedBytes = 0;
    m_playSeconds = 0;
    m_tickCount = 0;
    m_lastBitrateTick = 0;
    m_bitrateCheckTick = 0;
    m_fadedDown = false;
    m_marker = false;
    m_localFile = false;
    ClearConnectCancel();
    m_stopAtTrackEnd = false;
    m_streamKind = StreamKindNone;
    m_rawFramesReset.store(true);
    m_rawCodec.store(0);
    m_rawFileCodec = 0;
    m_splitMode = 0;
    m_metaData.Clear();
    m_headers.Clear();
    // The remembered blocks have to go together with m_headers. If they stayed, a next connection
    // that sends the same block would count as already parsed, and the cleared headers would
    // remain empty.
    for (ParsedHeaderBlock &parsed : m_parsedHeaders)
        parsed = ParsedHeaderBlock();
    m_channelInfo.Clear();
    m_station.clear();
    m_record.Reset();
    ClearCurrentSong();
}

void CBass::Reset()
{
    resetState();
    ClearMessengerNowPlaying();
}

void CBass::AddLog(const QString &text)
{
    qCDebug(lcBassEngine).noquote() << "CBass::AddLog" << text;
}

// ---------------------------------------------------------------- errors

void CBass::UpdateErrorText()
{
    const int code = BASS_ErrorGetCode();
    // No error and a bad handle say nothing about why a connection failed, so they leave the last
    // recorded error and its text in place.
    if (code == BASS_OK || code == BASS_ERROR_HANDLE)
        return;
    // The code's detail is read on the same thread as the code: a refused
    // connection and an unknown host name are told apart from no network.
    m_bassErrorText = bassErrorText(code, lastBassErrorDetail());
    m_lastError = code;
    AddLog(QStringLiteral("%1: %2").arg(tr("Error"), m_bassErrorText));
}

QString CBass::GetErrorText()
{
    UpdateErrorText();
    return QCoreApplication::translate("CBass", m_bassErrorText.toUtf8().constData());
}

void CBass::ShowError(const QString &text, bool show)
{
    // The base version merely asserts. In a build without assertions it does nothing, so a
    // subclass that forgets the override loses its messages silently.
    Q_UNUSED(text)
    Q_UNUSED(show)
    Q_ASSERT_X(false, "CBass::ShowError", "must be overridden");
}

void CBass::ReportError(int code, const QString &detail)
{
    QString text = GetRecordingErrorText(code);
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    // A silent station still has its text built, but the flag tells ShowError not to display it.
    ShowError(text, !m_station.isSilent());
}

QString CBass::GetRecordingErrorText(int code)
{
    const QString failed = tr("Recording failed");
    const QString dash = QStringLiteral(" - ");
    switch (code) {
    case EngineErrorInternal:
        return tr("Internal Error");
    case EngineErrorLibrary:
        return GetErrorText();
    case EngineErrorMissingEncoder:
        return failed + dash + tr("Missing encoder");
    case EngineErrorCreateFile:
        // errno holds the reason for the latest failed system call, so the text has to be
        // requested straight after the file operation, before another call overwrites it. The same
        // goes for the write error below.
        return tr("Recording failed: Unable to create output file") + QLatin1Char('\n') + qt_error_string(errno);
    case EngineErrorWriteFile:
        return failed + dash + tr("Unable to write to disk") + QLatin1Char('\n') + qt_error_string(errno);
    case EngineErrorEncoderStopped:
        return failed + dash + tr("Encoder has stopped working");
    default:
        qCWarning(lcBassEngine) << "unknown engine error code" << code;
        return tr("Unknown Error");
    }
}

int CBass::GetConnectErrorReport(bool askToReport)
{
    // Everything from the server or the station goes into HTML escaped.
    QString html = QStringLiteral("<html><b>") + tr("Error") + QStringLiteral("</b>: ")
                   + tr("Failed to connect at this time");
    html += QStringLiteral("<br><b>") + tr("Reason") + QStringLiteral("</b>: ") + GetErrorText().toHtmlEscaped();
    html += QStringLiteral("<br><b>") + tr("Station") + QStringLiteral("</b>: ") + GetDisplayName(0).toHtmlEscaped();
    html += QStringLiteral("<br><b>") + tr("URL") + QStringLiteral("</b>: ") + GetConnectURL().toHtmlEscaped();
    html += QStringLiteral("<br><b>") + tr("Tags") + QStringLiteral("</b>: ") + m_headers.rawText().toHtmlEscaped();
    html += QStringLiteral("<br>");
    if (askToReport)
        html += QStringLiteral("<br>Would you like to report it?");
    html += QStringLiteral("</html>");
    // With a question the user's answer is the result; the plain notice below returns 0.
    if (askToReport)
        return QT_EXT::msgQuestionYesNo(html);
    QT_EXT::msgInformation(html);
    return 0;
}

bool CBass::ProcessMetaData(const CMetaData &metaData)
{
    Q_UNUSED(metaData)
    Q_ASSERT_X(false, "CBass::ProcessMetaData", "must be overridden");
    return false;
}

// ---------------------------------------------------------------- channel

DWORD CBass::GetActiveState()
{
    // A zero handle means that there is no stream. The channel calls in this section check it
    // first and answer 0, 0.0, false or null themselves, so a caller can use them after the stream
    // is gone.
    return m_hStream ? BASS_ChannelIsActive(m_hStream) : 0;
}

const ChannelInfo &CBass::GetChannelInfo()
{
    // The details are fetched on first use and kept until they are cleared. When the fetch fails
    // the empty record is returned, and the next call tries again.
    if (m_channelInfo.isEmpty())
        RefreshChannelInfo();
    return m_channelInfo;
}

QString CBass::GetCodecName()
{
    return GetChannelInfo().codecName();
}

QString CBass::GetChannelsText()
{
    return GetChannelInfo().channelsText();
}

double CBass::ChannelBytes2Seconds(quint64 position)
{
    return m_hStream ? BASS_ChannelBytes2Seconds(m_hStream, position) : 0.0;
}

quint64 CBass::ChannelSeconds2Bytes(double seconds)
{
    return m_hStream ? BASS_ChannelSeconds2Bytes(m_hStream, seconds) : 0;
}

DWORD CBass::ChannelGetDevice()
{
    return m_hStream ? BASS_ChannelGetDevice(m_hStream) : 0;
}

bool CBass::ChannelSetDevice(DWORD device)
{
    return m_hStream && BASS_ChannelSetDevice(m_hStream, device);
}

bool CBass::ChannelGetInfo(BASS_CHANNELINFO *info)
{
    return m_hStream && info && BASS_ChannelGetInfo(m_hStream, info);
}

bool CBass::RefreshChannelInfo()
{
    return m_hStream && BASS_ChannelGetInfo(m_hStream, &m_channelInfo);
}

const char *CBass::ChannelGetTags(DWORD tagType)
{
    return m_hStream ? BASS_ChannelGetTags(m_hStream, tagType) : nullptr;
}

bool CBass::ChannelSetAttribute(DWORD attribute, float value)
{
    return m_hStream && BASS_ChannelSetAttribute(m_hStream, attribute, value);
}

bool CBass::ChannelGetAttribute(DWORD attribute, float *value)
{
    if (!m_hStream)
        return false;
    const bool ok = BASS_ChannelGetAttribute(m_hStream, attribute, value);
    if (attribute == BASS_ATTRIB_VOL && value)
        qCDebug(lcBassEngine).noquote() << "ChannelGetAttribute Volume" << *value;
    return ok;
}

bool CBass::ChannelPause()
{
    return m_hStream && BASS_ChannelPause(m_hStream);
}

bool CBass::ChannelSlideAttribute(DWORD attribute, float value, DWORD ms)
{
    return m_hStream && BASS_ChannelSlideAttribute(m_hStream, attribute, value, ms);
}

bool CBass::ChannelIsSliding(DWORD attribute)
{
    return m_hStream && BASS_ChannelIsSliding(m_hStream, attribute);
}

bool CBass::ChannelSet3DAttributes(int mode, float min, float max, int iangle, int oangle, float outvol)
{
    return m_hStream && BASS_ChannelSet3DAttributes(m_hStream, mode, min, max, iangle, oangle, outvol);
}

bool CBass::ChannelGet3DAttributes(DWORD *mode, float *min, float *max, DWORD *iangle, DWORD *oangle,
                                   float *outvol)
{
    return m_hStream && BASS_ChannelGet3DAttributes(m_hStream, mode, min, max, iangle, oangle, outvol);
}

bool CBass::ChannelSet3DPosition(const BASS_3DVECTOR *pos, const BASS_3DVECTOR *orient, const BASS_3DVECTOR *vel)
{
    return m_hStream && BASS_ChannelSet3DPosition(m_hStream, pos, orient, vel);
}

bool CBass::ChannelGet3DPosition(BASS_3DVECTOR *pos, BASS_3DVECTOR *orient, BASS_3DVECTOR *vel)
{
    return m_hStream && BASS_ChannelGet3DPosition(m_hStream, pos, orient, vel);
}

quint64 CBass::ChannelGetLength(DWORD mode)
{
    return m_hStream ? BASS_ChannelGetLength(m_hStream, mode) : 0;
}

bool CBass::ChannelSetPosition(quint64 position, DWORD mode)
{
    return m_hStream && BASS_ChannelSetPosition(m_hStream, position, mode);
}

quint64 CBass::ChannelGetPosition(DWORD mode)
{
    return m_hStream ? BASS_ChannelGetPosition(m_hStream, mode) : 0;
}

DWORD CBass::ChannelGetLevel()
{
    return m_hStream ? BASS_ChannelGetLevel(m_hStream) : 0;
}

DWORD CBass::ChannelGetData(void *buffer, DWORD length)
{
    return m_hStream ? BASS_ChannelGetData(m_hStream, buffer, length) : 0;
}

HSYNC CBass::ChannelSetSync(DWORD type, quint64 param, SYNCPROC *proc, void *user)
{
    return m_hStream ? BASS_ChannelSetSync(m_hStream, type, param, proc, user) : 0;
}

bool CBass::ChannelRemoveSync(HSYNC sync)
{
    return m_hStream && BASS_ChannelRemoveSync(m_hStream, sync);
}

HDSP CBass::ChannelSetDSP(DSPPROC *proc, void *user, int priority)
{
    return m_hStream ? BASS_ChannelSetDSP(m_hStream, proc, user, priority) : 0;
}

bool CBass::ChannelRemoveDSP(HDSP dsp)
{
    return m_hStream && dsp && BASS_ChannelRemoveDSP(m_hStream, dsp);
}

bool CBass::ChannelSetLink(DWORD channel)
{
    return m_hStream && BASS_ChannelSetLink(m_hStream, channel);
}

bool CBass::ChannelRemoveLink(DWORD channel)
{
    return m_hStream && BASS_ChannelRemoveLink(m_hStream, channel);
}

HFX CBass::ChannelSetFX(DWORD type, int priority)
{
    if (!m_hStream)
        return 0;
    // The object keeps one effect at a time, so the previous one is taken off before the new one
    // is set. If setting fails m_hFX is 0, and SetFXParameters then refuses.
    if (m_hFX) {
        ChannelRemoveFX(m_hFX);
        m_hFX = 0;
    }
    m_hFX = BASS_ChannelSetFX(m_hStream, type, priority);
    return m_hFX;
}

bool CBass::ChannelRemoveFX(HFX fx)
{
    return m_hStream && BASS_ChannelRemoveFX(m_hStream, fx);
}

bool CBass::SetFXParameters(const void *params)
{
    return m_hFX && BASS_FXSetParameters(m_hFX, params);
}

int CBass::GetBufferPercent()
{
    // The fill level is given just while playback is stalled; otherwise the result is -1, which a
    // caller must tell apart from 0 percent.
    if (!IsStalled())
        return -1;
    const quint64 end = BASS_StreamGetFilePosition(m_hStream, BASS_FILEPOS_END);
    // The library reports failure as the largest 64-bit value. That and a zero size give no base
    // for a percentage, and zero would divide by zero.
    if (end == 0 || end == quint64(-1))
        return -1;
    const quint64 buffered = BASS_StreamGetFilePosition(m_hStream, BASS_FILEPOS_BUFFER);
    // With 16384 bytes buffered out of 65536 the result is 25; fractions are cut off.
    return int(double(buffered) * 100.0 / double(end));
}

quint64 CBass::GetFilePosition(DWORD mode)
{
    // Without a stream the result is the library's own failure value, not 0, because 0 is a valid
    // position. GetLocalBitrate relies on this.
    return m_hStream ? BASS_StreamGetFilePosition(m_hStream, mode) : quint64(-1);
}

void CBass::TickSecond()
{
    // The one-second slot of the Qt layer calls this after the recording counters and skips it
    // while nothing plays, so these are seconds of playback, not of wall-clock time.
    ++m_playSeconds;
    ++m_tickCount;
}

void CBass::RecordingTick()
{
    // Runs for a second in which a recording is under way. RecorderTick is its counterpart for a
    // second in which recording is possible but not started; the slot calls one or the other, so
    // no second is counted in both.
    m_record.CountFileSecond();
    m_record.CountTrackSecond();
}

void CBass::RecorderTick()
{
    m_record.CountBufferedSecond();
}

bool CBass::FreeStream()
{
    if (!m_hStream)
        return false;
    BASS_ChannelStop(m_hStream);
    BASS_StreamFree(m_hStream);
    // Zeroing the handle makes a repeated call harmless: it returns false, and the library is not
    // given a freed handle.
    m_hStream = 0;
    return true;
}

void CBass::CloseStream()
{
    // The effect is removed while its channel still exists. When FreeStream has already run, the
    // effect went with the channel and just the stored handle is cleared.
    if (m_hFX) {
        if (m_hStream)
            BASS_ChannelRemoveFX(m_hStream, m_hFX);
        m_hFX = 0;
    }
    // The record is closed before this method frees the stream, and also when no stream is left,
    // so closing does not depend on a valid handle.
    m_record.Close();
    m_record.GetWriter().ResetBuffer();
    FreeStream();
    m_hStream = 0;
}

// ---------------------------------------------------------------- information

QString CBass::GetHeaderName()
{
    // The order is title, station name, author; the last may be empty, and then so is the result.
    if (!m_headers.title().isEmpty())
        return m_headers.title();
    if (!m_headers.stationName().isEmpty())
        return m_headers.stationName();
    return m_headers.author();
}

QString CBass::GetDisplayName(int maxLength)
{
    // The station's own name wins over what the server sent. A maxLength of 0 or less means no
    // limit.
    QString name = m_station.name();
    if (name.isEmpty())
        name = GetHeaderName();
    if (maxLength > 0 && maxLength < name.length())
        name.truncate(maxLength);
    return name;
}

int CBass::GetBitrate()
{
    int value = m_headers.bitrate();
    // A header rate outside 1 to 1024 is not usable as kbps, so the figure of the station's
    // current stream replaces it. A header value of 0 or 128000 ends up here.
    if (value <= 0 || value > 1024)
        value = m_station.currentStream().bitrate();
    return value <= 1000 ? value : value / 1000;
}

QString CBass::FormatBitrate()
{
    // A negative rate is shown as 0 kbps.
    return QStringLiteral("%1 kbps").arg(qMax(0, GetBitrate()));
}

QString CBass::GetBitrateText(QString &text)
{
    text = FormatBitrate();
    return text;
}

QString CBass::GetStreamInfoText()
{
    QString bitrate;
    GetBitrateText(bitrate);
    const ChannelInfo &info = GetChannelInfo();
    return bitrate + QStringLiteral(", ") + info.channelsText() + QStringLiteral(", ") + info.frequencyText()
           + QStringLiteral(", ") + info.codecName();
}

QString CBass::GetStreamInfoText2()
{
    QString bitrate;
    GetBitrateText(bitrate);
    const ChannelInfo &info = GetChannelInfo();
    return bitrate + QStringLiteral(", ") + info.channelsText() + QStringLiteral(", ") + info.codecName();
}

QString CBass::GetFormatName()
{
    // The codec of the playing channel is preferred to the type the station lists, which may be
    // out of date; the listed type serves while the channel has no codec name. GetStreamType
    // chooses in the same way.
    const QString name = GetCodecName();
    if (!name.isEmpty())
        return name;
    return m_station.currentStream().streamTypeName();
}

int CBass::GetStreamType()
{
    const QString name = GetCodecName();
    if (name.isEmpty())
        return m_station.currentStream().streamType();
    return Station::streamTypeFromName(name);
}

int CBass::CalcBitrate(quint64 bytes)
{
    if (bytes == 0)
        return 0;
    const double seconds = ChannelBytes2Seconds(ChannelGetLength(BASS_POS_BYTE));
    // Written as a negated comparison so that it also catches a value that is not a number,
    // besides zero and the negative result of a failed conversion.
    if (!(seconds > 0))
        return 0; // no length known: no rate rather than a division by zero
    // One kbps is 125 bytes a second. A file of 2880000 bytes lasting 180 seconds gives 2880000 /
    // 22500 = 128, and the added half rounds to the nearest whole number.
    return int(double(bytes) / (seconds * 125.0) + 0.5);
}

int CBass::CalcBitrate2(DWORD low, DWORD high)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 bits is
    // undefined. A high half of 1 with a low half of 0 gives 4294967296.
    return CalcBitrate((quint64(high) << 32) | low);
}

int CBass::LocalBytesToSeconds(quint64 position)
{
    Q_ASSERT_X(IsLocalFile() || !m_hStream, "CBass::LocalBytesToSeconds", "IsLocalFile()");
    if (position == 0)
        return 0;
    // The fraction is dropped, so 59.9 seconds count as 59.
    return int(ChannelBytes2Seconds(position));
}

int CBass::GetLocalDuration()
{
    return LocalBytesToSeconds(ChannelGetLength(BASS_POS_BYTE));
}

int CBass::GetLocalBitrate()
{
    const quint64 end = GetFilePosition(BASS_FILEPOS_END);
    if (end == quint64(-1))
        return 0;
    return CalcBitrate2(DWORD(end & 0xffffffffu), DWORD(end >> 32));
}

int CBass::BytesPerMillisecond()
{
    if (GetChannelInfo().isWma())
        return 0;
    // These are bytes of decoded sound, not of the compressed stream: 16-bit stereo at 44100 Hz
    // gives 176. WMA yields 0 above, so a caller must not divide by the result unchecked.
    return int(ChannelSeconds2Bytes(0.001));
}

QByteArray CBass::GetCodecForCountry()
{
    struct Group
    {
        const char *codec;
        std::initializer_list<const char *> countries;
    };
    static const Group groups[] = {
        {"Windows-1251", {"Bulgaria", "Russia", "Belarus", "Serbia", "Macedonia", "Ukraine"}},
        {"Windows-1250", {"Albania", "Croatia", "Czech", "Hungary", "Poland", "Romania", "Slovakia", "Slovenia"}},
        {"Windows-1253", {"Greece"}},
        {"Windows-1256", {"Arabia", "Libya", "Egypt", "Iran", "Iraq", "Jordan"}},
        {"Windows-1254", {"Turkey"}},
        {"Windows-1258", {"Vietnam"}},
        {"", {"Thailand"}},
        {"Windows-1257", {"Estonia", "Latvia", "Lithuania"}},
        {"Shift-JIS", {"Japan"}},
        {"EUC-KR", {"Korea"}},
        {"big5", {"China", "Hong Kong", "Taiwan"}},
    };
    const QString &country = m_station.country();
    for (const Group &group : groups) {
        for (const char *name : group.countries) {
            // The name is searched for inside the country text, so Czech also finds Czech Republic
            // and Korea finds South Korea. Case matters, and the first match in table order
            // decides. A country that is not listed gives a null array.
            if (country.contains(QLatin1String(name), Qt::CaseSensitive))
                return QByteArray(group.codec, int(qstrlen(group.codec)));
        }
    }
    return QByteArray();
}

void CBass::SetStationURL(const QString &url)
{
    m_station.currentStream().setUrl(url);
}

// ---------------------------------------------------------------- tags

bool CBass::IsUtf8(const char *text)
{
    return TagParser::isUtf8(text);
}

bool CBass::ParseHttpHeaders(const char *block)
{
    if (!block)
        return false;
    return TagParser::parseHttpHeaders(TagParser::splitBlock(block), GetCodecForCountry(), m_headers);
}

bool CBass::ParseOggComments(const char *block)
{
    if (!block)
        return false;
    return TagParser::parseOggComments(TagParser::splitBlock(block), GetCodecForCountry(), m_headers);
}

bool CBass::ParseShoutcastMeta(const char *block)
{
    if (!block)
        return false;
    // Stream metadata is one null-terminated string and is copied whole, whereas the HTTP, OGG and
    // WMA header blocks are runs of such strings and go through splitBlock first.
    return TagParser::parseShoutcastMeta(QByteArray(block), GetCodecForCountry(), m_metaData);
}

bool CBass::ParseWmaHeader(const char *block)
{
    if (!block)
        return false;
    return WmaTagParser::parseHeader(TagParser::splitBlock(block), m_headers);
}

bool CBass::ParseWmaMeta(const char *block)
{
    if (!block)
        return false;
    return WmaTagParser::parseMeta(QByteArray(block), m_metaData);
}

bool CBass::ProcessTags()
{
    Q_ASSERT_X(m_hStream, "CBass::ProcessTags", "m_hStream");
    if (!m_hStream)
        return false;
    // Both results are taken before they are combined. Joining the two calls directly with ||
    // would skip the headers whenever the metadata was parsed.
    const bool meta = ProcessMetaTags();
    const bool headers = ProcessHeaderTags();
    return meta || headers;
}

bool CBass::ProcessMetaTags()
{
    // The first kind of tag the stream offers decides, even if parsing it fails; the later kinds
    // are not tried then.
    if (const char *block = ChannelGetTags(BASS_TAG_META))
        return ProcessMetaTag(block);
    if (const char *block = ChannelGetTags(BASS_TAG_WMA_META))
        return ParseWmaMeta(block);
    return ParseOggMeta(ChannelGetTags(BASS_TAG_OGG));
}

bool CBass::ProcessMetaTag(const char *block)
{
    // The old title is dropped first, so a block that no parser accepts leaves the metadata empty.
    m_metaData.Clear();
    // With no block given, the tags are read from the channel. ProcessMetaTags calls back here
    // just with a block it has found, so the two methods cannot call each other endlessly.
    if (!block)
        return ProcessMetaTags();
    return ParseShoutcastMeta(block) || ParseWmaMeta(block) || ParseOggMeta(block);
}

bool CBass::ProcessHeaderTags()
{
    // The first kind that parses ends the search, so OGG comments are read as headers just when
    // the HTTP and WMA blocks gave nothing.
    return ProcessHttpHeaders() || ProcessWmaHeader() || ProcessOggHeader();
}

// The header tags are read again at every new title, yet they change only
// when the station sends new ones (a chained OGG stream's comments at a
// track change). The same block again is not parsed again: the headers,
// which the window reads on its own thread meanwhile, are written only when
// there is something new in them.
template <typename Parse>
bool CBass::parseHeaderBlockOnce(int kind, const char *block, Parse parse)
{
    if (!block)
        return false;
    ParsedHeaderBlock &parsed = m_parsedHeaders[kind];
    QList<QByteArray> lines = TagParser::splitBlock(block);
    // The text itself is compared, because the same address can hold new content. Returning the
    // remembered result, failure included, lets ProcessHeaderTags make the same choice as at the
    // first reading. The valid flag keeps an untouched slot from matching a block without lines.
    if (parsed.valid && parsed.lines == lines)
        return parsed.result;
    parsed.result = parse(block);
    parsed.lines = std::move(lines);
    parsed.valid = true;
    return parsed.result;
}

bool CBass::ProcessHttpHeaders()
{
    const char *block = ChannelGetTags(BASS_TAG_ICY);
    if (!block)
        block = ChannelGetTags(BASS_TAG_HTTP);
    return parseHeaderBlockOnce(HttpHeaderBlock, block, [this](const char *b) { return ParseHttpHeaders(b); });
}

bool CBass::ProcessWmaHeader()
{
    return parseHeaderBlockOnce(WmaHeaderBlock, ChannelGetTags(BASS_TAG_WMA),
                                [this](const char *b) { return ParseWmaHeader(b); });
}

bool CBass::ProcessOggHeader()
{
    return parseHeaderBlockOnce(OggHeaderBlock, ChannelGetTags(BASS_TAG_OGG),
                                [this](const char *b) { return ParseOggComments(b); });
}

bool CBass::ParseOggMeta(const char *block)
{
    if (!block)
        return false;
    // This reads the same OGG comments as ParseOggComments but stores them as the current title in
    // m_metaData, not as headers.
    return TagParser::parseOggMeta(TagParser::splitBlock(block), GetCodecForCountry(), m_metaData);
}

// ---------------------------------------------------------------- messenger

void CBass::SetMessengerNowPlaying(bool on)
{
    // Switching off merely stops further updates; the last message built is kept.
    m_messengerEnabled = on;
    if (m_hStream)
        UpdateMessengerNowPlaying(false);
}

void CBass::SetMessengerFormat(const QString &format)
{
    // A new format enables the messages but does not rebuild the current one; it shows from the
    // next update on.
    m_messengerFormat = format;
    m_messengerEnabled = true;
}

void CBass::SetMessengerText(const QString &text)
{
    m_messengerText = text;
    m_messengerEnabled = true;
    if (m_hStream)
        UpdateMessengerNowPlaying(false);
}

void CBass::ClearMessengerNowPlaying()
{
    if (m_messengerEnabled)
        UpdateMessengerNowPlaying(true);
}

void CBass::UpdateMessengerNowPlaying(bool clear)
{
    // Without a text nothing is built, not even the cleared message, and m_lastMessengerMessage
    // keeps its value.
    if (!m_messengerEnabled || m_messengerText.isEmpty())
        return;
    // No messenger window exists on this desktop: the message is built the
    // same way and kept, so a desktop integration can pick it up.
    const QString full = QStringLiteral("\\0Music\\01\\0{0}\\0\\0\\0");
    QString message = QStringLiteral("\\0Music\\01\\0{0}\\0");
    if (!m_messengerFormat.isEmpty())
        message.replace(QStringLiteral("{0}"), m_messengerFormat);
    // The opening braces tell how many values the format expects. Without a format the built-in
    // {0} counts as one; a format of {0} - {1} counts as two.
    const int count = message.count(QLatin1Char('{'));
    if (!clear) {
        // Appends one numbered marker for each expected value. In %%1 just the second percent sign
        // belongs to the argument, so for i = 2 the result is %2, which the replacements below
        // fill in.
        for (int i = 1; i <= count; ++i)
            message += QStringLiteral("%%1").arg(i) + QStringLiteral("\\0");
    }
    message += QStringLiteral("\\0");

    QString station = GetDisplayName(0);
    if (station.isEmpty())
        station = tr("Unknown Station");
    // The name is cut before it is trimmed, so a cut that lands just after a space leaves no blank
    // at the end.
    if (station.length() > 50)
        station.truncate(50);
    station = station.trimmed();

    // The engine's song: this runs in the metadata handler too.
    const Song song = GetEngineSong();
    const QString track = song.isEmpty() ? QString() : song.artistTitle();
    // Clearing discards the message built so far for the fixed one with empty fields. With a
    // single value the user's text fills it, after its own placeholders are replaced; with another
    // count the format places station, track and URL, and m_messengerText is not used.
    if (clear) {
        message = full;
    } else if (count == 1) {
        QString text = m_messengerText;
        text.replace(QStringLiteral("%station%"), station);
        text.replace(QStringLiteral("%track%"), track);
        text.replace(QStringLiteral("%url%"), GetConnectURL());
        message.replace(QStringLiteral("%1"), text);
    } else {
        message.replace(QStringLiteral("%1"), station);
        message.replace(QStringLiteral("%2"), track);
        message.replace(QStringLiteral("%3"), GetConnectURL());
    }
    m_lastMessengerMessage = message;
}

} // namespace BASS
