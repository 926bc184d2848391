/*
 * Owns the program's streams and hands them out for playing. m_streams holds the owning pointers;
 * the current stream, the waiting ones and the list of open ones are plain pointers to the same
 * objects. getStream puts the stream it returns on the waiting list, which it leaves when it
 * becomes current or is removed. A stream that is neither open nor busy stays in m_streams and is
 * reused before a new one is made.
 */
#include "streammanager.h"
#include "logcategories.h"

#include "streams/appstream.h"
#include "messageboxes.h"

#include <QDebug>

StreamManager::StreamManager() = default;

// The plain pointers go first, so none is left pointing to a deleted stream while
// m_streams.clear() runs.
StreamManager::~StreamManager()
{
    qCDebug(lcEngine) << "~StreamManager() stream count" << m_streams.size();
    m_pending.clear();
    m_active.clear();
    m_current = nullptr;
    m_streams.clear();
}

AppStream *StreamManager::newStream()
{
    return new AppStream;
}

bool StreamManager::isLastFMUrl(const QString &url)
{
    return url.contains(QLatin1String("lastfm://")) || url.contains(QLatin1String("last.fm"));
}

// Returns null with a message at MaxStreams, where closed streams count too, and null without one
// for a Last.fm address while a Last.fm stream is open. Callers must expect both.
AppStream *StreamManager::createStream(const QString &url)
{
    if (m_streams.size() >= MaxStreams) {
        QT_EXT::msgInformation(QObject::tr("You have reached the maximum number of open streams"));
        return nullptr;
    }
    if (firstOpenLastFM() && isLastFMUrl(url))
        return nullptr;
    AppStream *stream = newStream();
    m_streams.append(QSharedPointer<AppStream>(stream));
    return stream;
}

AppStream *StreamManager::getStream(const QString &url, bool reuseOpen)
{
    // Without reuseOpen the current stream comes first, open or not; an idle one and then a new
    // one are the fallbacks.
    AppStream *stream = reuseOpen ? findByUrl(url) : m_current;
    if (!stream)
        stream = idleStream();
    if (!stream)
        stream = createStream(url);
    if (stream && !m_pending.contains(stream))
        m_pending.append(stream);
    return stream;
}

AppStream *StreamManager::firstStream() const
{
    return m_pending.isEmpty() ? nullptr : m_pending.first();
}

// Returns 0 after a removal, but the number of waiting streams when the given one was not among
// them.
int StreamManager::removePending(AppStream *stream, bool reset)
{
    const int at = m_pending.indexOf(stream);
    if (at < 0)
        return m_pending.size();
    m_pending.removeAt(at);
    if (!reset)
        return 0;
    stream->Reset();
    return 0;
}

void StreamManager::clearPending(bool reset)
{
    // The loop runs over a copy, so it holds even if one of these calls changes m_pending.
    const QList<AppStream *> pending = m_pending;
    for (AppStream *stream : pending) {
        stream->stopConnecting(2000);
        stream->AbortDownloads();
        if (reset)
            stream->Reset();
    }
    m_pending.clear();
}

void StreamManager::setCurrentStream(AppStream *stream)
{
    m_current = stream;
    m_pending.removeOne(stream);
}

// Null stands for whichever stream is current; a given stream that is not the current one changes
// nothing.
void StreamManager::resetCurrent(AppStream *stream)
{
    if (stream && stream != m_current)
        return;
    if (m_current)
        m_current->Reset();
    m_current = nullptr;
}

AppStream *StreamManager::findByUrl(const QString &url) const
{
    for (const auto &stream : m_streams) {
        if (stream->isOpen() && stream->currentUrl() == url)
            return stream.data();
    }
    return nullptr;
}

AppStream *StreamManager::findById(const QString &id) const
{
    for (const auto &stream : m_streams) {
        if (stream->stationID() == id)
            return stream.data();
    }
    return nullptr;
}

bool StreamManager::isStationActive(const QString &id) const
{
    // An address played without a station record has no id: it is no
    // station's stream.
    if (id.isEmpty())
        return false;
    for (const auto &stream : m_streams) {
        if (stream->isOpen() && stream->stationID() == id)
            return true;
    }
    return false;
}

// A stream may be busy without being open yet, as collectOpen also allows for; without the second
// test it could be given out twice.
AppStream *StreamManager::idleStream() const
{
    for (const auto &stream : m_streams) {
        if (!stream->isOpen() && !stream->isBusy())
            return stream.data();
    }
    return nullptr;
}

bool StreamManager::anyOpen() const
{
    for (const auto &stream : m_streams) {
        if (stream->isOpen())
            return true;
    }
    return false;
}

int StreamManager::countOpen(bool includePending) const
{
    QList<AppStream *> open;
    collectOpen(open, includePending);
    return open.size();
}

// Appends without clearing the list. Two open streams and a waiting one that is busy but not open
// give 2 entries, or 3 with includePending.
void StreamManager::collectOpen(QList<AppStream *> &list, bool includePending) const
{
    for (const auto &stream : m_streams) {
        if (stream->isOpen())
            list.append(stream.data());
    }
    if (!includePending)
        return;
    for (AppStream *stream : m_pending) {
        if (!stream->isOpen() && stream->isBusy() && !list.contains(stream))
            list.append(stream);
    }
}

void StreamManager::allStreams(QList<AppStream *> &list) const
{
    for (const auto &stream : m_streams)
        list.append(stream.data());
}

QString StreamManager::openStreamNames() const
{
    QStringList names;
    for (const auto &stream : m_streams) {
        if (stream->isOpen())
            names.append(stream->GetDisplayName());
    }
    return names.join(QLatin1Char('\n'));
}

AppStream *StreamManager::firstOpenLastFM() const
{
    for (const auto &stream : m_streams) {
        if (stream->isOpen() && stream->isLastFM())
            return stream.data();
    }
    return nullptr;
}

AppStream *StreamManager::firstOpenTrackList() const
{
    for (const auto &stream : m_streams) {
        if (stream->isOpen() && stream->isTrackList())
            return stream.data();
    }
    return nullptr;
}

AppStream *StreamManager::firstFileStream() const
{
    for (const auto &stream : m_streams) {
        if (stream->isFileStream())
            return stream.data();
    }
    return nullptr;
}

int StreamManager::tickAll()
{
    // Every stream that holds a channel, whether it plays or not: a channel
    // that has stopped or stalled counts its seconds towards a time-out. A
    // copy of the list, as a tick's signals may start another stream.
    const QList<QSharedPointer<AppStream>> streams = m_streams;
    for (const auto &stream : streams) {
        if (stream->isOpen())
            stream->onSecondTick();
    }
    return streams.size();
}

int StreamManager::stopAll(bool fade)
{
    for (const auto &stream : m_streams)
        stream->stop(fade);
    return m_streams.size();
}

// The pointer is only compared, never followed, so it may belong to a stream that no longer
// exists.
bool StreamManager::contains(const AppStream *stream) const
{
    if (!stream)
        return false;
    for (const auto &entry : m_streams) {
        if (entry.data() == stream)
            return true;
    }
    return false;
}

// Lists the open streams in the order they were created. It is a snapshot that does not follow
// later opening or closing, so it is rebuilt before use.
int StreamManager::rebuildActive()
{
    m_active.clear();
    for (const auto &stream : m_streams) {
        if (stream->isOpen())
            m_active.append(stream.data());
    }
    return m_active.size();
}

// Gives -1 without a current stream, leaving m_active as it was, and also when the current one is
// not open.
int StreamManager::currentIndex()
{
    if (!m_current)
        return -1;
    rebuildActive();
    return m_active.indexOf(m_current);
}

AppStream *StreamManager::firstActive()
{
    rebuildActive();
    return m_active.isEmpty() ? nullptr : m_active.first();
}

AppStream *StreamManager::lastActive()
{
    rebuildActive();
    return m_active.isEmpty() ? nullptr : m_active.last();
}

// Wraps round: of three open streams, index 2 leads to index 0, and a single one leads to itself.
// Without an open current stream the last open one is taken, or null when there is none.
AppStream *StreamManager::nextStream()
{
    const int i = currentIndex();
    if (i < 0)
        return lastActive();
    return i + 1 < m_active.size() ? m_active.at(i + 1) : m_active.first();
}

// Index 0 leads to the last open stream; without an open current stream the first open one is
// taken.
AppStream *StreamManager::previousStream()
{
    const int i = currentIndex();
    if (i < 0)
        return firstActive();
    return i - 1 >= 0 ? m_active.at(i - 1) : m_active.last();
}

QString StreamManager::nextStreamName()
{
    AppStream *stream = nextStream();
    return stream ? stream->GetDisplayName() : m_noStreamName;
}

QString StreamManager::previousStreamName()
{
    AppStream *stream = previousStream();
    return stream ? stream->GetDisplayName() : m_noStreamName;
}
