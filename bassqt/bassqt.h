#pragma once

#include "bassevents.h"
#include "cbass.h"
#include "coverart.h"
#include "metadatalistitem.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <atomic>

class QTimer;

namespace BASS {

// The Qt layer of the engine: engine events as the signal sig_bassEvent,
// engine errors shown on the GUI thread, the one-second tick, the now-playing
// split of stream metadata with the program's exclusion rules, and the
// playlist URL list with its parsers.
class BassQt : public CBass
{
    Q_OBJECT

public:
    // One metadata exclusion rule (the station service sends them).
    using MetaDataListItem = BASS::MetaDataListItem;

    BassQt();
    ~BassQt() override;

    void Reset() override;
    void ShowError(const QString &text, bool show) override;
    void NotifyEvent(unsigned code, unsigned parameter) override;
    // Queued to the GUI thread from any other. WM_BASS_METADATA is folded:
    // one on its way at a time, at most one every 100 ms, and the window's
    // copy of the song takes the engine's latest song just before it is
    // emitted.
    void PostEvent(unsigned code, unsigned parameter) override;
    void OnStopped() override;
    bool ProcessMetaData(const CMetaData &metaData) override;

    // ---- added virtual operations, in slot order ----
    virtual void ParseM3U(const QString &text, QStringList &urls);
    virtual void ParseM3UList(const QString &text);
    virtual void ParseASX(const QString &text, QStringList &urls);
    virtual void ParseASXList(const QString &text);
    virtual void ParsePLS(const QString &text, QStringList &urls);
    virtual void ParsePLSList(const QString &text);
    virtual void ParseSMIL(const QString &text, QStringList &urls);
    virtual void ParseSMILList(const QString &text);
    virtual void CoverArtLookup(int unused);
    virtual void CoverArtLookupFor(const Song &song, int unused);
    virtual void CoverArtLookupFor2(const Song &song, int unused, bool alsoInfo);
    virtual void CoverArtLookup2(int unused, bool alsoInfo);
    virtual void InfoLookupFor(const Song &song);
    virtual void InfoLookup();
    virtual bool InfoLookupKind4For(const Song &song);
    virtual bool InfoLookupKind4();
    virtual void StopCoverArt();
    virtual void SplitArtistSong(const QString &input, const QString &pattern, QString &artist, QString &song);

    // The stream's cover-art fetcher (null once it is gone).
    CoverArt *GetCoverArt() const { return m_coverArt.data(); }

    static bool IsPlaylistURL(const QString &url);

    // The program-wide exclusion rules: a copy of the item is kept (null: nothing).
    static void AddMetaDataListItem(const MetaDataListItem *item);
    // The rules of one reply at once.
    static void AddMetaDataListItem(const QVector<MetaDataListItem> &items);
    static bool IsMetaDataExcluded(const QString &text);

    void ClearPlaylistURLs() { m_playlistURLs.clear(); }
    void SetPlaylistURLs(const QStringList &urls) { m_playlistURLs = urls; }
    const QStringList &playlistURLs() const { return m_playlistURLs; }

    // Whether the object is a live engine stream (receivers of queued events
    // that keep the pointer may check it later).
    static bool IsAlive(const BassQt *stream);

Q_SIGNALS:
    void sig_coverArtReady(BassQt *stream, CoverArt::coverArtType type);
    void sig_coverArtStatusChanged(BassQt *stream, CoverArt::status value);
    void sig_bassEvent(BassQt *stream, uint code, uint parameter);

public Q_SLOTS:
    void slot_coverArtProcess(CoverArt::coverArtType type);
    void slot_coverArtStatusChanged(CoverArt::status value);
    void slot_secondsTimerUpdate();
    void slot_showError();

private:
    // The metadata event on its way to the GUI thread (see PostEvent).
    void postMetaDataEvent();
    void metaDataEventArrived();
    void deliverMetaDataEvent();

    QPointer<CoverArt> m_coverArt;
    QTimer *m_secondsTimer = nullptr;
    QTimer *m_metaDataTimer = nullptr;
    std::atomic<bool> m_metaDataQueued{false};
    QElapsedTimer m_metaDataShown;
    QStringList m_playlistURLs;
    QStringList m_errorQueue;
    QMutex m_errorMutex;
};

} // namespace BASS
