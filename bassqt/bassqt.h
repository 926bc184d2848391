#pragma once

#include "bassevents.h"
#include "cbass.h"

#include <QMutex>
#include <QObject>
#include <QStringList>

class QTimer;

namespace BASS {

// The Qt layer of the engine: engine events as the signal sig_bassEvent,
// engine errors shown on the GUI thread, and the one-second tick.
class BassQt : public CBass
{
    Q_OBJECT

public:
    BassQt();
    ~BassQt() override;

    void Reset() override;
    void ShowError(const QString &text, bool show) override;
    void NotifyEvent(unsigned code, unsigned parameter) override;
    void PostEvent(unsigned code, unsigned parameter) override;
    void OnStopped() override;

    void ClearPlaylistURLs() { m_playlistURLs.clear(); }
    void SetPlaylistURLs(const QStringList &urls) { m_playlistURLs = urls; }
    const QStringList &playlistURLs() const { return m_playlistURLs; }

    // Whether the object is a live engine stream (receivers of queued events
    // that keep the pointer may check it later).
    static bool IsAlive(const BassQt *stream);

Q_SIGNALS:
    void sig_bassEvent(BassQt *stream, uint code, uint parameter);

public Q_SLOTS:
    void slot_secondsTimerUpdate();
    void slot_showError();

private:
    QTimer *m_secondsTimer = nullptr;
    QStringList m_playlistURLs;
    QStringList m_errorQueue;
    QMutex m_errorMutex;
};

} // namespace BASS
