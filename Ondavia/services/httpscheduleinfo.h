#pragma once

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

#include "qhttpext.h"

class LumetraAPI;
class Preset;

// What a station broadcasts now and next, read from TuneIn: the tune
// description of a station with a TuneIn id, else the directory's search
// page for its name, and in the full form the station's own page. The
// result, a short HTML fragment with every outside text escaped, goes into
// the station's on-now text; signal_Ready follows.
//
// The reader holds its stations weakly: a station its owner dropped while a
// request ran is left alone and never signalled. The Ctrl key (search by
// name) is read once when a request chain starts, and a chain makes at most
// MaxRequests requests before it ends with "No information found".
class HttpScheduleInfo : public QObject
{
    Q_OBJECT
public:
    explicit HttpScheduleInfo(QObject *parent = nullptr);
    ~HttpScheduleInfo() override;

    static constexpr int MaxRequests = 4;

    // The request id; 0 when nothing was asked (no signal follows).
    int requestFull(const QSharedPointer<Preset> &station);
    int requestMini(const QSharedPointer<Preset> &station);

    LumetraAPI *api() const { return m_api; }
    int pendingCount() const { return m_pending.size() + m_pendingPages.size(); }

    // "hh:mm:ss" of that many seconds after midnight (a day wraps).
    static QString timeOfDay(int seconds);
    // The TuneIn id in a directory result link ("/radio/Name-s12345/"), or
    // empty.
    static QString idFromLink(const QString &link);

signals:
    void signal_Ready(const QSharedPointer<Preset> &station);

public slots:
    void slot_Ready(const QT_EXT::QHttpExt::httpInfo *info);

private:
    struct Chain
    {
        QWeakPointer<Preset> station;
        bool searchByName = false;
        int requests = 0;
    };

    int startChain(const QSharedPointer<Preset> &station, const QString &mode);
    // The chain's next description or search; 0 when none could start.
    int requestStation(Chain chain, const QSharedPointer<Preset> &station);
    int requestPage(Chain chain, const QString &url, bool page);
    void firstStage(Chain chain, const QSharedPointer<Preset> &station, const QT_EXT::QHttpExt::httpInfo *info);
    void secondStage(const QSharedPointer<Preset> &station, const QT_EXT::QHttpExt::httpInfo *info);
    void finish(const QSharedPointer<Preset> &station, const QString &result);
    void storeTuneInId(Preset &station);

    QHash<int, Chain> m_pending;
    QHash<int, Chain> m_pendingPages;
    LumetraAPI *m_api = nullptr;
};
