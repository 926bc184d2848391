#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class AppStream;

// Every stream object the main window has created, which one is current,
// which ones are handed out for a start and not yet current, and the open
// streams in creation order for next and previous (both wrap around).
//
// The registry is the streams' only owner and keeps them while it lives: a
// stopped stream object is reused by a later start rather than deleted, so
// the plain pointers below stay valid as long as the registry does.
class StreamManager : public QObject
{
public:
    static constexpr int MaxStreams = 32;

    StreamManager();
    ~StreamManager() override;

    // A new stream object; null at the cap (with a notice) or for a second
    // Last.fm stream (silently).
    AppStream *createStream(const QString &url);
    // Chooses a stream for a start and adds it to the pending streams (once);
    // the stream chosen, or null.
    AppStream *getStream(const QString &url, bool reuseOpen);
    AppStream *firstStream() const;
    int removePending(AppStream *stream, bool reset);
    void clearPending(bool reset);
    const QList<AppStream *> &pendingStreams() const { return m_pending; }

    AppStream *currentStream() const { return m_current; }
    void setCurrentStream(AppStream *stream);
    void resetCurrent(AppStream *stream);

    AppStream *findByUrl(const QString &url) const;
    AppStream *findById(const QString &id) const;
    bool isStationActive(const QString &id) const;
    AppStream *idleStream() const;
    bool anyOpen() const;
    int countOpen(bool includePending) const;
    void collectOpen(QList<AppStream *> &list, bool includePending) const;
    void allStreams(QList<AppStream *> &list) const;
    QString openStreamNames() const;
    AppStream *firstOpenLastFM() const;
    AppStream *firstOpenTrackList() const;
    AppStream *firstFileStream() const;
    // The once-a-second update of every open stream (one that holds a
    // channel, playing or not); the number of stream objects.
    int tickAll();
    int stopAll(bool fade);

    // True while the stream object belongs to this registry.
    bool contains(const AppStream *stream) const;
    int count() const { return m_streams.size(); }
    const QList<QSharedPointer<AppStream>> &streams() const { return m_streams; }

    int rebuildActive();
    int currentIndex();
    AppStream *firstActive();
    AppStream *lastActive();
    AppStream *nextStream();
    AppStream *previousStream();
    QString nextStreamName();
    QString previousStreamName();

    static bool isLastFMUrl(const QString &url);

protected:
    // Makes one stream object; tests put their own kind in.
    virtual AppStream *newStream();

private:
    QList<QSharedPointer<AppStream>> m_streams;
    AppStream *m_current = nullptr;
    QList<AppStream *> m_active;
    QList<AppStream *> m_pending;
    QString m_noStreamName;
};
