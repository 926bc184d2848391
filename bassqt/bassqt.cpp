#include "bassqt.h"

#include "messageboxes.h"
#include "metadataexclusionlist.h"
#include "metadatasplitter.h"
#include "playlistparser.h"

#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QTimer>

namespace BASS {

namespace {

// The window shows at most one new title in this time: a station that
// changes its title after every byte would keep it busy with nothing else.
constexpr int MetaDataEventSpacingMs = 100;

QMutex g_liveMutex;
QSet<const BassQt *> &liveStreams()
{
    static QSet<const BassQt *> streams;
    return streams;
}

} // namespace

BassQt::BassQt()
{
    {
        QMutexLocker lock(&g_liveMutex);
        liveStreams().insert(this);
    }
    m_secondsTimer = new QTimer(this);
    // On whole seconds, as the window's display tick: one wake-up serves
    // every stream's tick and the window's.
    m_secondsTimer->setTimerType(Qt::VeryCoarseTimer);
    connect(m_secondsTimer, &QTimer::timeout, this, &BassQt::slot_secondsTimerUpdate);
    m_secondsTimer->start(1000);
    m_metaDataTimer = new QTimer(this);
    m_metaDataTimer->setSingleShot(true);
    connect(m_metaDataTimer, &QTimer::timeout, this, [this]() {
        m_metaDataQueued.store(false);
        // A stream that stopped meanwhile has no title to show any more.
        if (GetStreamHandle())
            deliverMetaDataEvent();
    });

    // The cover-art fetcher has no parent: it is released with the stream
    // (see the destructor), on the thread it lives on.
    m_coverArt = new CoverArt();
    connect(m_coverArt.data(), &CoverArt::sig_coverArtProcess, this, &BassQt::slot_coverArtProcess);
    connect(m_coverArt.data(), &CoverArt::sig_statusChanged, this, &BassQt::slot_coverArtStatusChanged);
}

BassQt::~BassQt()
{
    {
        QMutexLocker lock(&g_liveMutex);
        liveStreams().remove(this);
    }
    // Free the stream while this layer still exists: after this no sync or
    // download callback of it runs, so nothing posts to a half-gone object.
    FreeStream();
    CloseStream();
    if (m_coverArt) {
        m_coverArt->disconnect(this);
        m_coverArt->Stop();
        if (m_coverArt->thread() == QThread::currentThread())
            delete m_coverArt.data();
        else
            m_coverArt->deleteLater();
    }
    delete m_secondsTimer;
    m_secondsTimer = nullptr;
    delete m_metaDataTimer;
    m_metaDataTimer = nullptr;
}

bool BassQt::IsAlive(const BassQt *stream)
{
    QMutexLocker lock(&g_liveMutex);
    return stream && liveStreams().contains(stream);
}

void BassQt::Reset()
{
    CBass::Reset();
    m_playlistURLs.clear();
    // The first title of the next connection shows at once.
    m_metaDataShown.invalidate();
}

void BassQt::ShowError(const QString &text, bool show)
{
    if (!show)
        return;
    {
        QMutexLocker lock(&m_errorMutex);
        m_errorQueue.append(text);
    }
    // The box is shown on this object's (GUI) thread, 100 ms later. A
    // library or connect thread may have no event loop for a timer, so the
    // timer itself is started on the object's thread.
    QMetaObject::invokeMethod(
        this, [this]() { QTimer::singleShot(100, this, &BassQt::slot_showError); }, Qt::QueuedConnection);
}

void BassQt::slot_showError()
{
    QString text;
    {
        QMutexLocker lock(&m_errorMutex);
        if (m_errorQueue.isEmpty())
            return;
        text = m_errorQueue.takeFirst();
    }
    QT_EXT::msgCritical(text, QString(), nullptr);
}

void BassQt::NotifyEvent(unsigned code, unsigned parameter)
{
    PostEvent(code, parameter);
}

void BassQt::PostEvent(unsigned code, unsigned parameter)
{
    if (code == WM_BASS_METADATA) {
        postMetaDataEvent();
        return;
    }
    if (QThread::currentThread() == thread()) {
        Q_EMIT sig_bassEvent(this, code, parameter);
        return;
    }
    // From a library or connect thread the event is queued to this object:
    // Qt drops it when the object is deleted first, so a receiver never gets
    // a stream pointer that is already gone. Receivers on the GUI thread
    // then get the signal from the event loop, as with a queued connection.
    QMetaObject::invokeMethod(
        this, [this, code, parameter]() { Q_EMIT sig_bassEvent(this, code, parameter); }, Qt::QueuedConnection);
}

void BassQt::postMetaDataEvent()
{
    if (QThread::currentThread() == thread()) {
        deliverMetaDataEvent();
        return;
    }
    // One metadata event on its way at a time: it takes the engine's latest
    // song when it arrives, so titles that came meanwhile fold into it.
    if (m_metaDataQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this]() { metaDataEventArrived(); }, Qt::QueuedConnection);
}

void BassQt::metaDataEventArrived()
{
    const qint64 wait =
        m_metaDataShown.isValid() ? MetaDataEventSpacingMs - m_metaDataShown.elapsed() : qint64(0);
    if (wait > 0) {
        // Still marked as on its way: the timer delivers the latest song.
        m_metaDataTimer->start(int(wait));
        return;
    }
    m_metaDataQueued.store(false);
    deliverMetaDataEvent();
}

void BassQt::deliverMetaDataEvent()
{
    TakeEngineSong();
    m_metaDataShown.start();
    Q_EMIT sig_bassEvent(this, WM_BASS_METADATA, 0);
}

void BassQt::OnStopped()
{
    CBass::OnStopped();
    CloseRecorderOutput();
    StopCoverArt();
}

// ---------------------------------------------------------------- cover art

void BassQt::StopCoverArt()
{
    if (m_coverArt)
        m_coverArt->Stop();
}

void BassQt::CoverArtLookupFor(const Song &song, int unused)
{
    Q_UNUSED(unused)
    if (m_coverArt)
        m_coverArt->StartCoverArt(CDownloadInfo(song));
}

void BassQt::CoverArtLookup(int unused)
{
    CoverArtLookupFor(GetCurrentSong(), unused);
}

void BassQt::CoverArtLookupFor2(const Song &song, int unused, bool alsoInfo)
{
    Q_UNUSED(unused)
    if (m_coverArt)
        m_coverArt->StartCoverArt(CDownloadInfo(song), alsoInfo);
}

void BassQt::CoverArtLookup2(int unused, bool alsoInfo)
{
    CoverArtLookupFor2(GetCurrentSong(), unused, alsoInfo);
}

void BassQt::InfoLookupFor(const Song &song)
{
    if (m_coverArt)
        m_coverArt->GetArtistInfo(CDownloadInfo(song));
}

void BassQt::InfoLookup()
{
    InfoLookupFor(GetCurrentSong());
}

bool BassQt::InfoLookupKind4For(const Song &song)
{
    // Kind 4 is the artist information; false when none could start (no
    // fetcher, or the same look-up already runs).
    if (!m_coverArt)
        return false;
    const CDownloadInfo info(song);
    if (m_coverArt->IsDownloading(CDownloadInfo::KindArtistInfo, info))
        return false;
    m_coverArt->GetArtistInfo(info);
    return true;
}

bool BassQt::InfoLookupKind4()
{
    return InfoLookupKind4For(GetCurrentSong());
}

void BassQt::slot_coverArtProcess(CoverArt::coverArtType type)
{
    Q_EMIT sig_coverArtReady(this, type);
}

void BassQt::slot_coverArtStatusChanged(CoverArt::status value)
{
    Q_EMIT sig_coverArtStatusChanged(this, value);
}

// ---------------------------------------------------------------- metadata

bool BassQt::ProcessMetaData(const CMetaData &metaData)
{
    // Runs on a library sync thread under the engine's metadata mutex.
    return MetaDataSplitter::Process(
        metaData, m_station.customMetaDataTag(), MetaDataExclusionList::global(), EngineSongLocked(),
        [this](const QString &input, const QString &pattern, QString &artist, QString &song) {
            SplitArtistSong(input, pattern, artist, song);
        });
}

void BassQt::SplitArtistSong(const QString &input, const QString &pattern, QString &artist, QString &song)
{
    MetaDataSplitter::SplitArtistSong(input, pattern, artist, song);
}

void BassQt::AddMetaDataListItem(const MetaDataListItem *item)
{
    if (item)
        MetaDataExclusionList::global().add(*item);
}

void BassQt::AddMetaDataListItem(const QVector<MetaDataListItem> &items)
{
    MetaDataExclusionList::global().add(items);
}

bool BassQt::IsMetaDataExcluded(const QString &text)
{
    return MetaDataExclusionList::global().matches(text);
}

// ---------------------------------------------------------------- playlists

bool BassQt::IsPlaylistURL(const QString &url)
{
    return PlaylistParser::IsPlaylistURL(url);
}

void BassQt::ParseM3U(const QString &text, QStringList &urls)
{
    PlaylistParser::ParseM3U(text, urls);
}

void BassQt::ParseM3UList(const QString &text)
{
    ParseM3U(text, m_playlistURLs);
}

void BassQt::ParseASX(const QString &text, QStringList &urls)
{
    PlaylistParser::ParseASX(text, urls);
}

void BassQt::ParseASXList(const QString &text)
{
    ParseASX(text, m_playlistURLs);
}

void BassQt::ParsePLS(const QString &text, QStringList &urls)
{
    PlaylistParser::ParsePLS(text, urls);
}

void BassQt::ParsePLSList(const QString &text)
{
    ParsePLS(text, m_playlistURLs);
}

void BassQt::ParseSMIL(const QString &text, QStringList &urls)
{
    PlaylistParser::ParseSMIL(text, urls);
}

void BassQt::ParseSMILList(const QString &text)
{
    ParseSMIL(text, m_playlistURLs);
}

// ---------------------------------------------------------------- tick

void BassQt::slot_secondsTimerUpdate()
{
    if (!IsPlaying())
        return;
    if (IsRecording())
        RecordingTick();
    else if (IsRecordingOk())
        RecorderTick();
    TickSecond();
}

} // namespace BASS
