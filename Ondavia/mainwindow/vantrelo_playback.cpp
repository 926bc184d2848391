// Play, stop and record core: playing the current or chosen station,
// stopping one stream or all of them, the question before a stop that ends
// a recording or a download, the recording actions and the play buttons.
#include "mainwindow/vantrelo.h"

#include "recordings/treerecordingsframe.h"
#include "widgets/minipanel.h"

#include "streams/appstream.h"
#include "core/programobjects.h"
#include "core/sharedicons.h"
#include "environment.h"
#include "htmlviews/currentlyplayingframe.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "presets/recentstationlist.h"
#include "settings/appsettings.h"
#include "station.h"
#include "ui_vantrelo.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Sets a flag for the rest of a scope.
class ScopedFlag
{
public:
    explicit ScopedFlag(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~ScopedFlag() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

} // namespace

Qt::KeyboardModifiers Vantrelo::heldModifiers() const
{
    // The keys of the input event being handled (a click with Ctrl held),
    // through the one provider the window reads them from.
    return QT_EXT::keyboardModifiers();
}

void Vantrelo::slot_stopAll()
{
    // With Ctrl the current stream keeps playing.
    if (heldModifiers().testFlag(Qt::ControlModifier)) {
        slot_stopOther();
        return;
    }
    const bool anyOpen = m_streams->anyOpen();
    stopAll(false, true);
    if (!anyOpen)
        showStatusMessage(tr("No station is playing"), 3000);
}

QSharedPointer<Preset> Vantrelo::selectedStation() const
{
    // The station lists of the browser mark their rows with the station id.
    if (m_activeStationTree && m_activeStationTree->currentItem()) {
        const QString id = m_activeStationTree->currentItem()->data(0, Qt::UserRole).toString();
        if (QSharedPointer<Preset> favorite = findFavorite(id))
            return favorite;
        if (QSharedPointer<Preset> recent = id.isEmpty() ? QSharedPointer<Preset>() : g_recentStations.find(id))
            return recent;
    }
    // Until a list has a selection, the list shows the last played station
    // as selected.
    return lastPlayedStation();
}

void Vantrelo::play(bool restart)
{
    if (!restart) {
        slot_connectSelectedStation();
        return;
    }
    // A stream that plays or connects is started again; one that was
    // stopped and reset has no station left to start.
    AppStream *current = currentStream();
    if (current && (current->isOpen() || current->isBusy())) {
        const QString url = current->GetConnectURL().isEmpty() ? current->currentUrl() : current->GetConnectURL();
        m_preset.clear();
        m_preset.setFromStation(current->GetStation());
        m_preset.setStreamUrl(url);
        m_preset.setStreamListenUrl(url);
        connectPreset(m_preset, true, true, nullptr);
        return;
    }
    // On the recordings page Play plays the selected recording.
    if (m_recordingsPanel && m_activeBrowserPanel == m_recordingsPanel) {
        slot_connectSelectedStation();
        return;
    }
    const QSharedPointer<Preset> selected = selectedStation();
    if (!selected) {
        slot_connectSelectedStation();
        return;
    }
    connectPreset(*selected, true, true, nullptr);
}

void Vantrelo::togglePlay(bool withModifiers)
{
    if (withModifiers && heldModifiers().testFlag(Qt::ControlModifier)) {
        slot_stopOther();
        return;
    }
    if (m_streams->anyOpen() || isStreamBusy()) {
        stopCurrent(true);
        return;
    }
    play(true);
}

bool Vantrelo::isStreamBusy() const
{
    QList<AppStream *> candidates;
    // The start at the head of the pending list, the first open stream and
    // the current one (a station that reconnects in place).
    candidates << m_streams->firstStream() << m_streams->firstActive() << currentStream();
    for (AppStream *stream : qAsConst(candidates)) {
        if (!stream)
            continue;
        const int state = stream->GetPlayState();
        if (stream->isBusy() || state == AppStream::PlayStateConnecting || state == AppStream::PlayStateDownloading)
            return true;
    }
    return false;
}

void Vantrelo::slot_TogglePlay()
{
    togglePlay(true);
    setFocus();
}

void Vantrelo::slot_Play()
{
    AppStream *current = currentStream();
    if (!current)
        return;
    play(!current->isOpen());
}

void Vantrelo::slot_stopStation()
{
    setFocus();
    stopStream(currentStream(), true, true);
    updatePlayButtons();
}

void Vantrelo::slot_connectSelectedStation()
{
    // The recordings panel plays its own selection.
    if (m_recordingsPanel && m_activeBrowserPanel == m_recordingsPanel) {
        m_recordingsPanel->playSelectedRecording();
        return;
    }
    if (m_activeStationTree && m_activeStationTree->currentItem()) {
        playTreeItem(m_activeStationTree->currentItem());
        return;
    }
    if (const QSharedPointer<Preset> station = selectedStation())
        connectPreset(*station, true, true, nullptr);
}

void Vantrelo::slot_stationActivated(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column);
    if (m_recordingsPanel && m_activeBrowserPanel == m_recordingsPanel) {
        m_recordingsPanel->playSelectedRecording();
        return;
    }
    playTreeItem(item);
}

void Vantrelo::stopAll(bool exceptCurrent, bool ask)
{
    ScopedFlag stopping(m_stopping);
    QList<AppStream *> open;
    m_streams->collectOpen(open, false);
    AppStream *current = currentStream();
    // A timed-out schedule waiting for its restart is stopped with the
    // rest: it is no open stream, and would come back a second later.
    const QString kept = exceptCurrent && current ? current->stationID() : QString();
    for (int i = m_timedOutSchedules.size() - 1; i >= 0; --i) {
        if (kept.isEmpty() || m_timedOutSchedules.at(i).station().stationId() != kept)
            m_timedOutSchedules.removeAt(i);
    }
    for (AppStream *stream : qAsConst(open)) {
        if (exceptCurrent && stream == current)
            continue;
        stopStream(stream, ask, false);
    }
    // The playing lists keep the streams left; the "Currently Playing"
    // page shows no station until the next one starts.
    refreshPlayingLists();
    if (CurrentlyPlayingFrame *frame = currentlyPlayingFrame())
        frame->clear();
    m_streams->clearPending(false);
    clearStatusMessage();
    updatePlayButtons();
    if (!m_streams->anyOpen())
        clearNowPlaying(currentStream());
}

bool Vantrelo::stopCurrent(bool ask)
{
    AppStream *stream = currentStream();
    // A current stream that was stopped already gives way to the first open
    // (or connecting) one.
    if (!stream || (!stream->isOpen() && !stream->isBusy()))
        stream = m_streams->firstActive();
    if (!stream)
        stream = m_streams->firstStream();
    if (!stream)
        return false;
    return stopStream(stream, ask, true);
}

bool Vantrelo::stopStationId(const QString &stationId, bool ask)
{
    if (stationId.isEmpty())
        return false;
    // Only an open or connecting stream of the station: a stopped object
    // that once played it has nothing to stop.
    QList<AppStream *> open;
    m_streams->collectOpen(open, true);
    for (AppStream *stream : qAsConst(open)) {
        if (stream->stationID() == stationId)
            return stopStream(stream, ask, true);
    }
    return false;
}

bool Vantrelo::stopPreset(const Preset &preset, bool ask)
{
    return stopStationId(preset.stationId(), ask);
}

bool Vantrelo::stopStation(const BASS::Station &station, bool ask)
{
    return stopStationId(station.stationID(), ask);
}

bool Vantrelo::confirmStop(bool ask, const QString &text, int timeoutSeconds)
{
    QString question = text;
    if (question.isEmpty()) {
        // Downloads run in the video player, which asks about its own.
        AppStream *current = currentStream();
        if (current && ask && current->isRecording())
            question = tr("You are currently recording. Are you sure you wish to stop playing the station?");
    }
    if (question.isEmpty() || !ask)
        return true;
    raise();
    activateWindow();
    return timedQuestion(question, timeoutSeconds, false, QT_EXT::MsgYes) == QT_EXT::MsgYes;
}

void Vantrelo::setRecordingAction(int action, int kind, bool disabled)
{
    RecordingActionEntry entry;
    entry.kind = kind;
    entry.disabled = disabled;
    m_recordingActions.insert(action, entry);
}

bool Vantrelo::recordingActionMode(int action, bool &splitPerTrack, bool &stopAfterTrack) const
{
    const auto found = m_recordingActions.constFind(action);
    if (found == m_recordingActions.constEnd() || found->disabled)
        return false;
    switch (found->kind) {
    case 1:
        splitPerTrack = true;
        break;
    case 2:
    case 4:
    case 5:
        splitPerTrack = false;
        break;
    case 3:
        stopAfterTrack = true;
        break;
    default:
        break;
    }
    return true;
}

void Vantrelo::updatePlayButtons(AppStream *stream)
{
    if (!stream)
        stream = currentStream();
    updatePlayButtonText();
    // Nothing to share while nothing plays; the next stream that starts
    // enables Share again.
    if (!m_streams->anyOpen())
        ui->actionShare->setEnabled(false);
    // The record button shows the current stream only.
    if (stream != currentStream())
        return;
    updateStreamButtons(stream);
    if (m_btRecord)
        m_btRecord->setChecked(stream && stream->isRecording());
    updateStreamDisplay(stream);
}
