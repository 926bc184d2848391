// Opening files and connecting stream URLs.
#include "bassevents.h"
#include "cbass.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutexLocker>
#include <QUrl>

namespace BASS {

namespace {

// Stops the engine's stream when an open or connection ends without success.
class StopGuard
{
public:
    explicit StopGuard(CBass *engine) : m_engine(engine) {}
    ~StopGuard()
    {
        // Null after disarm(), so a successful return leaves the new stream alone.
        if (m_engine)
            m_engine->Stop(0);
    }
    void disarm() { m_engine = nullptr; }

private:
    CBass *m_engine;
};


bool containsNoCase(const QString &text, const char *what)
{
    return text.contains(QLatin1String(what), Qt::CaseInsensitive);
}

// The creator's name argument: UTF-16 with BASS_UNICODE, else 8-bit. The
// bytes live in holder for the length of the call.
const void *nameArgument(const QString &name, DWORD flags, QByteArray &holder)
{
    // This pointer goes into name itself and the one below into holder, so both must stay alive
    // and unchanged until the creator returns. The flags tell the library which form it got, even
    // where a URL creator casts the pointer to const char *.
    if (flags & BASS_UNICODE)
        return name.utf16();
    holder = name.toLatin1();
    return holder.constData();
}

// Schemes the stream creators connect over the network.
bool hasNetworkScheme(const QString &url)
{
    static const char *const schemes[] = {"http://", "https://", "mms://", "mmsh://", "mmst://", "rtsp://",
                                          "rtmp://", "icy://", "icyx://"};
    for (const char *scheme : schemes) {
        if (url.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

DWORD CBass::fileFlags() const
{
    return 0x80840000u | (m_floatSamples ? DWORD(BASS_SAMPLE_FLOAT) : 0u);
}

DWORD CBass::urlFlags() const
{
    // The same as fileFlags() with bit 0x100000 set as well. Both are only defaults: nonzero flags
    // from a caller replace the whole set, the float bit included.
    return 0x80940000u | (m_floatSamples ? DWORD(BASS_SAMPLE_FLOAT) : 0u);
}

// Runs before each library creation and is paired with finishCreate, which closes the cancel scope
// opened here. Every creator that is tried posts its own event, so an open that goes through five
// formats posts five.
void CBass::postConnecting(int kind, const QString &format, const QString &name, bool log)
{
    // The creation that follows on this thread is the one CancelConnect ends.
    BASS_NetCancelScope(this);
    if (log) {
        const QString connecting = tr("Connecting");
        // These forms of arg() fill their places in one pass, so a %1 or %20 inside the URL stays
        // text and is not taken for a place marker.
        AddLog(format.isEmpty() ? QStringLiteral("%1 %2").arg(connecting, name)
                                : QStringLiteral("%1 %2 %3").arg(connecting, format, name));
    }
    // A stream still fading out from an earlier stop ends now, so none of
    // its bytes or syncs can be taken for the new one's.
    releaseFadingStreams();
    PostEvent(WM_BASS_CONNECTING, unsigned(kind));
}

// The creators make the library call in the argument list, so it runs inside the cancel scope
// before this body closes it. A failed call gives 0, which is stored too: m_hStream stays 0 for
// the next creator, while m_streamKind holds the kind tried last.
HSTREAM CBass::finishCreate(HSTREAM handle, int kind)
{
    BASS_NetCancelScope(nullptr);
    m_hStream = handle;
    m_streamKind = kind;
    // The bytes of a new stream: their frames are read from nothing.
    m_rawFramesReset.store(true);
    m_rawCodec.store(0);
    return handle;
}

// ---------------------------------------------------------------- creators

HSTREAM CBass::CreateFileStream(const QString &file, quint64 offset, quint64 length, DWORD flags)
{
    // Debug builds stop here on a second stream. With asserts off, the open handle is returned
    // instead, so it is not overwritten and lost. The other creators that call the library begin
    // the same way.
    Q_ASSERT_X(m_hStream == 0, "CBass::CreateFileStream", "m_hStream==0");
    if (m_hStream)
        return m_hStream;
    postConnecting(StreamKindNative, QString(), file, false);
    QByteArray holder;
    return finishCreate(BASS_StreamCreateFile(FALSE, nameArgument(file, flags, holder), offset, length, flags),
                        StreamKindNative);
}

HSTREAM CBass::CreateURLStream(const QString &url, DWORD offset, DWORD flags)
{
    return CreateURLStreamEx(url, offset, flags, &CBass::DownloadProc, this);
}

HSTREAM CBass::CreateURLStreamEx(const QString &url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user)
{
    Q_ASSERT_X(m_hStream == 0, "CBass::CreateURLStreamEx", "m_hStream==0");
    if (m_hStream)
        return m_hStream;
    postConnecting(StreamKindNative, QString(), url, true);
    QByteArray holder;
    const char *name = static_cast<const char *>(nameArgument(url, flags, holder));
    return finishCreate(BASS_StreamCreateURL(name, offset, flags, proc, user), StreamKindNative);
}

HSTREAM CBass::CreateWmaStream(const QString &name, quint64 offset, quint64 length, DWORD flags)
{
    Q_ASSERT_X(m_hStream == 0, "CBass::CreateWmaStream", "m_hStream==0");
    if (m_hStream)
        return m_hStream;
    postConnecting(StreamKindWma, QStringLiteral("WMA"), name, true);
    QByteArray holder;
    return finishCreate(BASS_WMA_StreamCreateFile(FALSE, nameArgument(name, flags, holder), offset, length, flags),
                        StreamKindWma);
}

HSTREAM CBass::CreateAacFileStream(const QString &file, quint64 offset, quint64 length, DWORD flags)
{
    Q_ASSERT_X(m_hStream == 0, "CBass::CreateAacFileStream", "m_hStream==0");
    if (m_hStream)
        return m_hStream;
    postConnecting(StreamKindAac, QStringLiteral("AAC"), file, true);
    QByteArray holder;
    return finishCreate(BASS_AAC_StreamCreateFile(FALSE, nameArgument(file, flags, holder), offset, length, flags),
                        StreamKindAac);
}

HSTREAM CBass::CreateAacURLStream(const QString &url, DWORD offset, DWORD flags)
{
    Q_ASSERT_X(m_hStream == 0, "CBass::CreateAacURLStream", "m_hStream==0");
    if (m_hStream)
        return m_hStream;
    postConnecting(StreamKindAac, QStringLiteral("AAC"), url, true);
    QByteArray holder;
    const char *name = static_cast<const char *>(nameArgument(url, flags, holder));
    return finishCreate(BASS_AAC_StreamCreateURL(name, offset, flags, &CBass::DownloadProc, this), StreamKindAac);
}

HSTREAM CBass::CreateMp4FileStream(const QString &file, quint64 offset, quint64 length, DWORD flags)
{
    Q_ASSERT_X(m_hStream == 0, "CBass::CreateMp4FileStream", "m_hStream==0");
    if (m_hStream)
        return m_hStream;
    postConnecting(StreamKindMp4, QStringLiteral("MP4"), file, true);
    QByteArray holder;
    return finishCreate(BASS_MP4_StreamCreateFile(FALSE, nameArgument(file, flags, holder), offset, length, flags),
                        StreamKindMp4);
}

HSTREAM CBass::CreateMp4URLStream(const QString &url, DWORD offset, DWORD flags)
{
    // The URL goes through the file creator with length 0. That call takes no download callback,
    // so DownloadProc is not registered for these streams.
    return CreateMp4FileStream(url, offset, 0, flags);
}

HSTREAM CBass::CreateFlacFileStream(const QString &file, quint64 offset, quint64 length, DWORD flags)
{
    Q_ASSERT_X(m_hStream == 0, "CBass::CreateFlacFileStream", "m_hStream==0");
    if (m_hStream)
        return m_hStream;
    postConnecting(StreamKindFlac, QStringLiteral("FLAC"), file, true);
    QByteArray holder;
    return finishCreate(BASS_FLAC_StreamCreateFile(FALSE, nameArgument(file, flags, holder), offset, length, flags),
                        StreamKindFlac);
}

HSTREAM CBass::CreateFlacURLStream(const QString &url, DWORD offset, DWORD flags, DOWNLOADPROC *proc, void *user)
{
    Q_ASSERT_X(m_hStream == 0, "CBass::CreateFlacURLStream", "m_hStream==0");
    if (m_hStream)
        return m_hStream;
    postConnecting(StreamKindFlac, QStringLiteral("FLAC"), url, true);
    QByteArray holder;
    const char *name = static_cast<const char *>(nameArgument(url, flags, holder));
    // proc and user fall back separately, so a caller that passes its own proc but a null user
    // gets the engine pointer in it.
    return finishCreate(BASS_FLAC_StreamCreateURL(name, offset, flags, proc ? proc : &CBass::DownloadProc,
                                                  user ? user : this),
                        StreamKindFlac);
}

// ---------------------------------------------------------------- opening

bool CBass::OpenFile(const QString &path, DWORD flags, bool connectNow)
{
    m_localFile = true;
    ClearConnectCancel();
    // The creators refuse to work while m_hStream is set, so the old stream goes first: either
    // detached to fade on its own or, when that is declined, faded, stopped and freed here.
    if (m_hStream && !detachForFade(1000)) {
        FadeOut(1000);
        BASS_ChannelStop(m_hStream);
        FreeStream();
    }
    StopGuard guard(this);
    m_connectURL = path;
    const DWORD useFlags = flags ? flags : fileFlags();

    using Creator = HSTREAM (CBass::*)(const QString &, quint64, quint64, DWORD);
    // The order decides the format: the first creator to return a handle wins. If the first two
    // fail and the AAC one succeeds, MP4 and FLAC are not tried.
    static const Creator creators[] = {&CBass::CreateFileStream, &CBass::CreateWmaStream,
                                       &CBass::CreateAacFileStream, &CBass::CreateMp4FileStream,
                                       &CBass::CreateFlacFileStream};
    for (Creator create : creators) {
        if (!m_hStream)
            (this->*create)(path, 0, 0, useFlags);
        // Tested after a success as well, so a stream opened just as the cancel came in is still
        // stopped, by the guard.
        if (IsConnectCanceled()) {
            OnConnectCanceled();
            return false;
        }
    }
    if (!m_hStream) {
        UpdateErrorText();
        return false;
    }
    // Without connectNow the stream is only created: no syncs are set and Play is not called.
    if (connectNow) {
        OnConnected();
        if (IsConnectCanceled()) {
            // Cancelled while waiting for the buffer: the stream goes again.
            Stop(0);
            OnConnectCanceled();
            guard.disarm();
            return false;
        }
    }
    guard.disarm();
    return true;
}

bool CBass::OpenDecodeFile(const QString &path)
{
    // The nonzero flags replace fileFlags(), so m_floatSamples has no effect here. OnConnected is
    // skipped, which is why the result is posted below; after a cancel, WM_BASS_STOPPED follows
    // the WM_BASS_CANCELED from OpenFile.
    const bool ok = OpenFile(path, 0x80200100u, false);
    PostEvent(ok ? WM_BASS_CONNECTED : WM_BASS_STOPPED, 0);
    return ok;
}

bool CBass::IsLocalUrlAllowed(const QString &url)
{
    if (m_networkList)
        return false;
    QString path = url;
    const int schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        if (url.left(schemeEnd).compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            return false;
        path = QUrl(url).toLocalFile();
    }
    // A regular file only: never a device, a pipe or a folder.
    const QFileInfo info(path);
    // A relative path is refused, as its meaning would depend on the working directory. An address
    // that toLocalFile cannot turn into a path arrives here empty.
    return !path.isEmpty() && info.isAbsolute() && info.isFile();
}

// Picks the creators by the form of the URL and repeats failed rounds up to GetConnectAttempts()
// times. The call blocks but processes events in its pauses, so slots of the program can run, and
// call CancelConnect, before it returns.
bool CBass::ConnectURL(const QString &url, DWORD flags)
{
    QString rewritten = url;
    rewritten.replace(QLatin1String("icyx://"), QLatin1String("http://"));
    rewritten.replace(QLatin1String("icy://"), QLatin1String("http://"));
    const bool isHttp = containsNoCase(rewritten, "http://");
    const bool isMms = containsNoCase(rewritten, "mms://");
    const bool isNetwork = hasNetworkScheme(rewritten.trimmed());

    const int attempts = GetConnectAttempts();
    m_localFile = false;
    Stop(0);
    StopGuard guard(this);
    const DWORD useFlags = flags ? flags : urlFlags();

    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!isHttp && !isMms) {
            if (IsLocalUrlAllowed(url)) {
                if (OpenFile(url, 0, true)) {
                    guard.disarm();
                    return true; // OpenFile has run the whole connection
                }
                // OpenFile has set this to true, which does not hold for the network creators that
                // follow.
                m_localFile = false;
                if (IsConnectCanceled())
                    break;
            }
            if (!isNetwork) {
                // Neither a stream URL nor a file that may be played: no
                // creator gets it (they would open files and devices).
                m_lastError = BASS_ERROR_FILEOPEN;
                m_bassErrorText = GetBassErrorText(BASS_ERROR_FILEOPEN);
                AddLog(QStringLiteral("%1: %2 %3").arg(tr("Error"), m_bassErrorText, url));
                break;
            }
        }
        m_connectURL = rewritten;
        QString target = rewritten;
        target.replace(QLatin1Char('\\'), QLatin1Char('/'));
        AddLog(QStringLiteral("%1 %2").arg(tr("Attempting connection"), target));

        bool endAll = false;
        if (containsNoCase(target, "rtsp://")) {
            CreateWmaStream(target, 0, 0, useFlags);
            if (!m_hStream && !IsConnectCanceled()) {
                target.replace(QLatin1String("rtsp://"), QLatin1String("http://"));
                CreateWmaStream(target, 0, 0, useFlags);
            }
        } else if (url.endsWith(QLatin1String(".flac"), Qt::CaseInsensitive)) {
            // Only an address that ends in .flac comes here. One with a query behind the
            // extension, such as a.flac?x=1, takes a later branch.
            CreateFlacURLStream(target, 0, useFlags, nullptr, nullptr);
        } else if (isMms || url.endsWith(QLatin1String(".wma"), Qt::CaseInsensitive)) {
            CreateWmaStream(target, 0, 0, useFlags);
            if (IsConnectCanceled())
                break;
            // BASS_ERROR_FILEFORM means the data is in a format this creator cannot read, so a
            // repeat would not help. Other failures get one more try.
            if (!m_hStream && BASS_ErrorGetCode() != BASS_ERROR_FILEFORM) {
                CreateWmaStream(target, 0, 0, useFlags);
                if (IsConnectCanceled())
                    break;
            }
        } else {
            CreateURLStream(target, 0, useFlags);
            if (IsConnectCanceled())
                break;
            if (!m_hStream) {
                // The text is taken before the other creators run, since each of them can replace
                // the library's last error. After a timeout they are not tried at all, which would
                // only multiply the wait for a silent server.
                UpdateErrorText();
                if (BASS_ErrorGetCode() != BASS_ERROR_TIMEOUT) {
                    // Other formats, in turn, while nothing opened.
                    for (int step = 0; step < 4 && !m_hStream; ++step) {
                        // The code here belongs to the step before. A mere format mismatch does
                        // not replace the stored text, so the more telling error is the one that
                        // gets logged.
                        if (step > 0 && BASS_ErrorGetCode() != BASS_ERROR_FILEFORM)
                            UpdateErrorText();
                        switch (step) {
                        case 0: CreateAacURLStream(target, 0, useFlags); break;
                        case 1: CreateMp4URLStream(target, 0, useFlags); break;
                        case 2: CreateWmaStream(target, 0, 0, useFlags); break;
                        default: CreateFlacURLStream(target, 0, useFlags, nullptr, nullptr); break;
                        }
                        if (IsConnectCanceled() || (!m_hStream && BASS_ErrorGetCode() == BASS_ERROR_TIMEOUT)) {
                            // The break leaves only the loop over formats; endAll ends the retries
                            // too.
                            endAll = true;
                            break;
                        }
                    }
                }
            }
        }
        if (m_hStream || endAll || IsConnectCanceled())
            break;

        AddLog(QStringLiteral("%1: %2").arg(tr("Error"), GetErrorText()));
        AddLog(QStringLiteral("%1 %2").arg(tr("Retrying connection")).arg(attempt + 1));
        // A cancel ends the pause before the retry at once.
        for (int waited = 0; waited < 1000 && !IsConnectCanceled(); waited += 50) {
            // Twenty waits of 50 ms make up the second. CancelConnect wakes the condition, and the
            // loop test then sees the flag.
            m_waitMutex.lock();
            m_waitCondition.wait(&m_waitMutex, 50);
            m_waitMutex.unlock();
            QCoreApplication::processEvents();
        }
        if (IsConnectCanceled())
            break;
    }

    // A creator may have returned a handle although the cancel came, so the stream is stopped
    // before WM_BASS_CANCELED is posted.
    if (IsConnectCanceled()) {
        AddLog(tr("Connection canceled"));
        Stop(0);
        OnConnectCanceled();
        return false;
    }
    if (!m_hStream)
        return false;
    AddLog(tr("Connection succeeded"));
    OnConnected();
    if (IsConnectCanceled()) {
        // Cancelled while waiting for the buffer.
        AddLog(tr("Connection canceled"));
        Stop(0);
        OnConnectCanceled();
        return false;
    }
    guard.disarm();
    return m_hStream != 0;
}

bool CBass::ConnectURLs(const QStringList &urls, bool backwards, int unused)
{
    Q_UNUSED(unused)
    if (urls.isEmpty())
        return false;
    // The entries of a playlist come from the network: never local files.
    const bool wasNetworkList = m_networkList;
    // IsLocalUrlAllowed refuses every entry while this is set. The former value is restored at the
    // end, so a nested call does not lift the ban for an outer one.
    m_networkList = true;
    bool ok = false;
    // A stop, or a new station on this stream, ends the walk through the
    // list: no entry after it is tried.
    if (!backwards) {
        for (int i = 0; i < urls.size() && !ok && !IsConnectCanceled(); ++i) {
            const QString url = urls.at(i);
            if (url.indexOf(QLatin1String("adinjector")) > 0)
                continue;
            ok = ConnectURL(url, 0);
        }
    } else {
        for (int i = urls.size() - 1; i >= 0 && !ok && !IsConnectCanceled(); --i) {
            // ConnectURL processes events and urls is a reference to the caller's list, so the
            // list may have become shorter since the last entry. The entry is copied below so that
            // its text outlasts such a change.
            if (i >= urls.size())
                break;
            const QString url = urls.at(i);
            ok = ConnectURL(url, 0);
        }
    }
    m_networkList = wasNetworkList;
    return ok;
}

// ---------------------------------------------------------------- cancelling

void CBass::ClearConnectCancel()
{
    m_connectCanceled.store(false);
    BASS_NetCancel(this, FALSE);
}

void CBass::CancelConnect()
{
    // The flag is set first, so a waiter woken below already finds it. A wake that falls between
    // two waits is lost, but the connection loops wait at most 50 ms before they test the flag
    // again.
    m_connectCanceled.store(true);
    BASS_NetCancel(this, TRUE);
    m_waitCondition.wakeAll();
}

// ---------------------------------------------------------------- waiting

void CBass::WaitMs(int ms, bool processEvents)
{
    // WaitMs(250, true) waits 100, 100 and 50 ms. A wake from CancelConnect cuts one slice short,
    // but that slice counts in full and the next one still runs, because the cancel flag is not
    // tested here.
    while (ms > 0) {
        const int step = qMin(100, ms);
        m_waitMutex.lock();
        m_waitCondition.wait(&m_waitMutex, ulong(step));
        m_waitMutex.unlock();
        ms -= step;
        if (processEvents)
            QCoreApplication::processEvents();
    }
}

void CBass::WaitForBuffer()
{
    if (!m_hStream)
        return;
    // Eighty rounds of 50 ms limit the wait to about 4 seconds, however little has arrived.
    for (int round = 0; round < 80; ++round) {
        const quint64 end = GetFilePosition(BASS_FILEPOS_END);
        // The low half catches a -1 in 64 bits as well as one that was widened from 32 bits.
        // Returning on 0 also keeps end from being zero in the division below.
        const DWORD low = DWORD(end & 0xffffffffu);
        if (low == 0xffffffffu || low == 0)
            return;
        m_waitMutex.lock();
        m_waitCondition.wait(&m_waitMutex, 50);
        m_waitMutex.unlock();
        QCoreApplication::processEvents();
        if (IsConnectCanceled())
            return;
        const quint64 download = GetFilePosition(BASS_FILEPOS_DOWNLOAD);
        const quint64 current = GetFilePosition(BASS_FILEPOS_CURRENT);
        if (download == quint64(-1) || current == quint64(-1))
            return;
        // The share of the buffer that is downloaded but not yet read. With end 200000, download
        // 180000 and current 10000 this is 85, which is above 80 and ends the wait.
        const quint64 progress = (download - current) * 100 / end;
        if (progress > 80)
            return;
    }
}

// ---------------------------------------------------------------- completion

void CBass::OnConnected()
{
    // The syncs are set before Play, so that a title change, a stall or an end right after the
    // start is not missed.
    SetMetaSyncs();
    SetStallSync();
    SetEndSync();
    RefreshChannelInfo();
    OnMetaData(0, m_hStream, 0);
    Play(m_fadeInMs);
    UpdateMessengerNowPlaying(false);
    PostEvent(WM_BASS_CONNECTED, 0);
    AfterConnected();
}

void CBass::AfterConnected()
{
    // The new connection's buffer is looked at now, whatever the download
    // has checked in this second.
    m_bitrateCheckTick = 0;
    CheckBitrate();
}

void CBass::OnConnectCanceled()
{
    PostEvent(WM_BASS_CANCELED, 0);
}

int CBass::GetFileDuration(const QString &path)
{
    // The fraction is dropped: 215.9 seconds gives 215. A file that cannot be opened gives 0.
    return int(GetFileLength(path));
}

// Measures with a stream of its own and leaves m_hStream, m_streamKind and the cancel flag alone,
// so the engine's current stream is not replaced.
double CBass::GetFileLength(const QString &path)
{
    const DWORD flags = 0x80840000u;
    const ushort *name = path.utf16();
    HSTREAM stream = BASS_StreamCreateFile(FALSE, name, 0, 0, flags);
    if (!stream)
        stream = BASS_AAC_StreamCreateFile(FALSE, name, 0, 0, flags);
    if (!stream)
        stream = BASS_WMA_StreamCreateFile(FALSE, name, 0, 0, flags);
    if (!stream)
        return 0;
    const QWORD length = BASS_ChannelGetLength(stream, BASS_POS_BYTE);
    double seconds = 0;
    // QWORD(-1) is the library's error value, and the second test rejects whatever else would be
    // negative as a signed number. The result is then 0, as for a file that no creator opens.
    if (length != QWORD(-1) && qint64(length) >= 0)
        seconds = BASS_ChannelBytes2Seconds(stream, length);
    BASS_ChannelStop(stream);
    BASS_StreamFree(stream); // already gone when the stop freed it
    return seconds > 0 ? seconds : 0;
}

} // namespace BASS
