// The record button's two menus (how a recording starts, how it ends) with
// the timed recording and timed splitting, the captions of the play and
// record buttons, the busy indicator with the Cancel command and the running
// panel downloads, and the last touches on the menus.
#include "mainwindow/vantrelo.h"

#include "tracks/treeartisttracksframe.h"

#include "baseradioapi.h"
#include "browser/treebase.h"
#include "streams/appstream.h"
#include "core/sharedicons.h"
#include "formatting.h"
#include "inputdialogs.h"
#include "qhttpext.h"
#include "scrollinglabel.h"
#include "settings/appsettings.h"
#include "stationservice/stationsapi.h"
#include "ui_vantrelo.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

namespace {

// Builds the record button's two menus from lists of entries, each pairing an action with a kind
// number and a length in seconds. A picked action is looked up in those lists, and its kind
// decides how startRecording splits or what slot_stopRecording passes on. A duration pick first
// puts its time on the current stream and then reaches slot_startRecording, which takes it back if
// nothing starts. updateStreamButtons brings icon, caption, menu and ticks in line with a stream.
// The rest sets the play button's caption, cancels pending requests and tracks the panels'
// downloads.
void appendEntry(QList<Vantrelo::RecordingMenuEntryPtr> &list, QAction *action, int kind, int seconds)
{
    if (!action)
        return;
    // Separators skip the duplicate test, so one separator can stand at several places in a list.
    // For other actions the first entry wins, and a later one with another kind or length is
    // dropped.
    if (!action->isSeparator()) {
        for (const Vantrelo::RecordingMenuEntryPtr &entry : qAsConst(list)) {
            if (entry->action == action)
                return;
        }
    }
    auto entry = Vantrelo::RecordingMenuEntryPtr::create();
    entry->action = action;
    entry->kind = kind;
    entry->seconds = seconds;
    list.append(entry);
}

// Built on the first call and then reused. As a global, the icon would be constructed before the
// application object exists, which Qt does not support for pixmaps.
const QIcon &playIcon()
{
    static const QIcon icon(QStringLiteral(":/Vantrelo/Resources/play_large.png"));
    return icon;
}

const QIcon &stopIcon()
{
    static const QIcon icon(QStringLiteral(":/Vantrelo/Resources/stop_large.png"));
    return icon;
}

} // namespace

// ---- the menus -------------------------------------------------------------

void Vantrelo::addStopMenuEntry(QAction *action, int kind, int seconds)
{
    appendEntry(m_stopMenuEntries, action, kind, seconds);
}

void Vantrelo::addStartMenuEntry(QAction *action, int kind, int seconds)
{
    appendEntry(m_startMenuEntries, action, kind, seconds);
}

void Vantrelo::addTimedMenuEntry(QAction *action, int kind, int seconds)
{
    appendEntry(m_timedMenuEntries, action, kind, seconds);
}

// Matches by pointer through all three lists, so an action inside a duration submenu is found too.
// Null, or an action that was never added, gives an empty pointer that callers must test for.
Vantrelo::RecordingMenuEntryPtr Vantrelo::findRecordingMenuEntry(QAction *action) const
{
    if (!action)
        return {};
    for (const QList<RecordingMenuEntryPtr> *list : {&m_stopMenuEntries, &m_startMenuEntries, &m_timedMenuEntries}) {
        for (const RecordingMenuEntryPtr &entry : *list) {
            if (entry->action == action)
                return entry;
        }
    }
    return {};
}

// Kinds repeat between the lists and the stop list is searched first. Kind 2 gives "Stop recording
// after current song", not "No splitting"; kind 1 is absent from the stop list and gives "Split
// songs".
Vantrelo::RecordingMenuEntryPtr Vantrelo::findRecordingMenuEntryByKind(int kind) const
{
    for (const QList<RecordingMenuEntryPtr> *list : {&m_stopMenuEntries, &m_startMenuEntries, &m_timedMenuEntries}) {
        for (const RecordingMenuEntryPtr &entry : *list) {
            if (entry->kind == kind)
                return entry;
        }
    }
    return {};
}

QAction *Vantrelo::currentSongOnlyAction() const
{
    // Looked up in the start list itself: by kind alone the stop list's
    // sleep timer entry would answer.
    for (const RecordingMenuEntryPtr &entry : m_startMenuEntries) {
        if (entry->kind == 3)
            return entry->action;
    }
    return nullptr;
}

QAction *Vantrelo::makeRecordingAction(const QString &text, const QString &statusTip, bool checkable)
{
    // The window is the parent because a QMenu does not take ownership of actions handed to
    // addActions.
    auto *action = new QAction(text, this);
    action->setStatusTip(statusTip);
    action->setCheckable(checkable);
    return action;
}

// Each entry carries the kind of the action the submenu hangs from, so startRecording treats a
// duration pick as that kind. Lengths are stored in seconds: "30 mins" gives 1800 and "2 hours"
// gives 7200.
QMenu *Vantrelo::makeDurationMenu(int kind)
{
    auto *menu = new QMenu(this);
    for (int minutes : {10, 20, 30, 40, 50})
        addTimedMenuEntry(menu->addAction(QStringLiteral("%1 %2").arg(minutes).arg(tr("mins"))), kind, minutes * 60);
    menu->addSeparator();
    for (int hours : {1, 2, 3, 4})
        addTimedMenuEntry(menu->addAction(QStringLiteral("%1 %2").arg(hours).arg(tr("hours"))), kind, hours * 3600);
    menu->addSeparator();
    // A length of 0 marks the entry whose value the duration slots ask the user for.
    addTimedMenuEntry(menu->addAction(tr("User defined") + QStringLiteral("...")), kind, 0);
    // Connected on the submenu itself: Qt emits triggered there before it does on the menu that
    // opened it, so the duration is already on the stream when slot_startRecording runs.
    if (kind == 4)
        connect(menu, &QMenu::triggered, this, &Vantrelo::slot_timedSplit);
    else
        connect(menu, &QMenu::triggered, this, &Vantrelo::slot_timedRecord);
    return menu;
}

void Vantrelo::createRecordingMenus()
{
    if (m_startRecordingMenu)
        return;
    m_startMenuEntries.clear();
    m_stopMenuEntries.clear();

    // One separator action serves both menus, as a QAction may belong to several widgets. It is
    // entered twice in the start list, though a menu can show the same action only once.
    auto *separator = new QAction(this);
    separator->setSeparator(true);

    // This entry has to stay first, because updateStreamButtons ticks the first stop entry. Kinds
    // in this list have their own meaning: 2 ends the recording with the song, 3 is the sleep
    // timer.
    addStopMenuEntry(makeRecordingAction(tr("Stop recording after current song"), QString(), true), 2);
    addStopMenuEntry(separator, 0);
    m_sleepTimerAction = makeRecordingAction(tr("Sleep timer") + QStringLiteral("..."), QString(), true);
    addStopMenuEntry(m_sleepTimerAction, 3);

    addStartMenuEntry(makeRecordingAction(tr("Split songs"), tr("Record and split songs into individual files"), false),
                      1);
    addStartMenuEntry(
        makeRecordingAction(tr("No splitting"), tr("Record without splitting and save everything to one file"), false),
        2);
    addStartMenuEntry(separator, 0);
    addStartMenuEntry(makeRecordingAction(tr("Current song only"),
                                          tr("Record just the current song (valid only if buffer available)"), false),
                      3);
    addStartMenuEntry(separator, 0);
    addStartMenuEntry(makeRecordingAction(tr("Timed split"), tr("Record and split with set intervals"), false), 4);
    addStartMenuEntry(makeRecordingAction(tr("Timed record"), tr("Record for a set period of time"), false), 5);

    // The default splitting mode first, then the rest in table order (the
    // separator listed once).
    QList<QAction *> startActions;
    // With splitting off, first is 2 and the menu reads "No splitting", "Split songs", separator,
    // "Current song only", "Timed split", "Timed record". The order is fixed here, since later
    // calls return at the top.
    const int first = AppSettings::instance().GetSplitRecordings() ? 1 : 2;
    for (const RecordingMenuEntryPtr &entry : qAsConst(m_startMenuEntries)) {
        if (entry->kind == first) {
            startActions.append(entry->action);
            break;
        }
    }
    for (const RecordingMenuEntryPtr &entry : qAsConst(m_startMenuEntries)) {
        entry->action->setEnabled(true);
        // makeDurationMenu appends to the timed list, not to the one walked here, so the loop's
        // iterators stay valid.
        if ((entry->kind == 4 || entry->kind == 5) && !entry->action->menu())
            entry->action->setMenu(makeDurationMenu(entry->kind));
        // Leaves out both the default mode already placed first and the second mention of the
        // separator.
        if (!startActions.contains(entry->action))
            startActions.append(entry->action);
    }
    QT_EXT::setMenuAccelerators(startActions, false);
    m_startRecordingMenu = new QMenu(this);
    m_startRecordingMenu->addActions(startActions);
    connect(m_startRecordingMenu, &QMenu::triggered, this, &Vantrelo::slot_startRecording);

    QList<QAction *> stopActions;
    for (const RecordingMenuEntryPtr &entry : qAsConst(m_stopMenuEntries)) {
        entry->action->setChecked(false);
        stopActions.append(entry->action);
    }
    QT_EXT::setMenuAccelerators(stopActions, false);
    m_stopRecordingMenu = new QMenu(this);
    m_stopRecordingMenu->addActions(stopActions);
    connect(m_stopRecordingMenu, &QMenu::triggered, this, &Vantrelo::slot_stopRecording);

    // The button begins with the start menu; updateRecordButtonIcon exchanges it for the stop menu
    // while the current stream records.
    if (auto *button = qobject_cast<QToolButton *>(m_btRecord))
        button->setMenu(m_startRecordingMenu);
}

// ---- starting and stopping from the menus ---------------------------------

bool Vantrelo::startRecording(AppStream *stream, bool interactive, bool splitPerTrack, QAction *action)
{
    // Null stands for the current stream, which slot_Record and slot_TB_Record rely on.
    if (!stream)
        stream = currentStream();
    if (!stream || !stream->isOpen())
        return false;
    bool stopAfterTrack = false;
    // Only a menu pick overrides the mode passed in. Without an action, or for a file stream, the
    // caller's splitPerTrack stands.
    if (interactive && action && !stream->isFileStream()) {
        const RecordingMenuEntryPtr entry = findRecordingMenuEntry(action);
        // The duration slots set cancelled when their prompt is dismissed, and they run before
        // this, so the refusal here is what keeps a dismissed prompt from starting a recording.
        if (!entry || entry->cancelled || !action->isEnabled())
            return false;
        switch (entry->kind) {
        case 1:
            splitPerTrack = true;
            break;
        case 2:
        // The timed kinds turn per-song splitting off; their interval or stop time was put on the
        // stream by the duration slots, so nothing about it is passed on here.
        case 4:
        case 5:
            splitPerTrack = false;
            break;
        case 3:
            // The engine ends a recording at a title change only while it
            // splits per song: the current song alone is recorded that way
            // whatever the default mode (in one-file mode it never ended).
            splitPerTrack = true;
            stopAfterTrack = true;
            break;
        // A separator's kind 0 ends here and starts nothing.
        default:
            return false;
        }
    }
    return beginRecording(stream, interactive, splitPerTrack, stopAfterTrack);
}

void Vantrelo::slot_startRecording(QAction *action)
{
    AppStream *stream = currentStream();
    const RecordingMenuEntryPtr entry = findRecordingMenuEntry(action);
    const bool started = startRecording(stream, true, AppSettings::instance().GetSplitRecordings(), action);
    // Without this, "2 hours" picked for a start that failed would stay set on the stream. Nothing
    // is undone while the stream records, as the time may then belong to the running recording.
    if (!started && stream && entry && (entry->kind == 4 || entry->kind == 5) && !stream->isRecording()) {
        // The duration chosen for this start goes with it.
        if (entry->kind == 4)
            stream->setSplitSeconds(0);
        else if (!stream->stopsAtLimit())
            stream->clearScheduledStop();
    }
    if (stream)
        updateStreamButtons(stream);
}

void Vantrelo::slot_stopRecording(QAction *action)
{
    AppStream *stream = currentStream();
    if (!stream)
        return;
    const RecordingMenuEntryPtr entry = findRecordingMenuEntry(action);
    // An action without an entry counts as kind 0 and still reaches stopRecording.
    const int kind = entry ? entry->kind : 0;
    // Qt toggles a checkable action before it emits triggered, so isChecked() is the new state:
    // false means the tick was there until this click.
    if (kind == 2 && action && !action->isChecked()) {
        // The check taken off again: the recording goes on past the song.
        stream->setStopAfterTrack(false);
        return;
    }
    // Kind 3 opens the sleep timer.
    stopRecording(stream, true, kind);
}

void Vantrelo::slot_Record()
{
    // A plain start has no duration, so a stop time left from an earlier choice is dropped before
    // recording begins.
    if (AppStream *stream = currentStream())
        stream->clearScheduledStop();
    startRecording(nullptr, true, AppSettings::instance().GetSplitRecordings(), 0);
    setFocus();
}

// Differs from slot_Record in passing interactive as false and in leaving the keyboard focus where
// it is.
void Vantrelo::slot_TB_Record()
{
    if (AppStream *stream = currentStream())
        stream->clearScheduledStop();
    startRecording(nullptr, false, AppSettings::instance().GetSplitRecordings(), 0);
}

// Sets only the stop time on the current stream; the recording itself begins in
// slot_startRecording, which gets the same pick next.
void Vantrelo::slot_timedRecord(QAction *action)
{
    const RecordingMenuEntryPtr entry = findRecordingMenuEntry(action);
    if (!entry)
        return;
    int seconds = entry->seconds;
    AppStream *stream = currentStream();
    if (!stream)
        return;
    if (seconds == 0) {
        int minutes = 0;
        // Asks again until the value is above 0 or the prompt is dismissed. The largest input,
        // 3600 minutes, becomes 216000 seconds and fits an int.
        do {
            // The entry outlives the pick, so a flag left from an earlier dismissal would block
            // each later start from it.
            entry->cancelled = false;
            bool ok = false;
            minutes = QT_EXT::inputInt(this, tr("Enter value"), QStringLiteral("%1:").arg(tr("Minutes")), 0, 0, 3600, 1,
                                       &ok);
            if (!ok) {
                entry->cancelled = true;
                return;
            }
        } while (minutes == 0);
        seconds = minutes * 60;
    }
    // The recording stops then; the station plays on.
    stream->setScheduledStop(unsigned(seconds), false);
}

// The counterpart of slot_timedRecord for kind 4: it sets the interval between splits and leaves
// the stop time alone.
void Vantrelo::slot_timedSplit(QAction *action)
{
    const RecordingMenuEntryPtr entry = findRecordingMenuEntry(action);
    if (!entry)
        return;
    int seconds = entry->seconds;
    AppStream *stream = currentStream();
    if (!stream)
        return;
    if (seconds == 0) {
        // The prompt itself takes 0 to 3600, but less than a minute is refused here: 59 brings it
        // back, 60 passes.
        do {
            entry->cancelled = false;
            bool ok = false;
            seconds = QT_EXT::inputInt(this, tr("Enter value"), QStringLiteral("%1:").arg(tr("Seconds")), 60, 0, 3600, 1,
                                       &ok);
            if (!ok) {
                entry->cancelled = true;
                return;
            }
        } while (seconds < 60);
    }
    stream->setSplitSeconds(seconds);
}

// ---- captions and icons ------------------------------------------------------

void Vantrelo::updateRecordButtonText(AppStream *stream)
{
    const QString text = stream && stream->isRecording() ? tr("Stop recording") : tr("Start recording");
    if (m_btRecord) {
        m_btRecord->setToolTip(QStringLiteral("%1 (%2)").arg(text, QStringLiteral("Ctrl+R")));
        m_btRecord->setStatusTip(text);
    }
    // The taskbar's record button (102) has no counterpart on this desktop.
}

void Vantrelo::updateRecordButtonIcon(AppStream *stream)
{
    const bool recording = stream && stream->isRecording() && stream == currentStream();
    if (!m_btRecord)
        return;
    m_btRecord->setIcon(recording ? g_iconPlayerRecord : g_iconRecordingMini);
    if (auto *button = qobject_cast<QToolButton *>(m_btRecord)) {
        // The menu changes together with the icon. It is null until createRecordingMenus has run,
        // and the button then keeps what it has.
        QMenu *menu = recording ? m_stopRecordingMenu : m_startRecordingMenu;
        if (menu && button->menu() != menu)
            button->setMenu(menu);
    }
}

// Null is allowed: the button goes idle, "Current song only" is disabled and the after-song tick
// is cleared.
void Vantrelo::updateStreamButtons(AppStream *stream)
{
    updateRecordButtonIcon(stream);
    updateRecordButtonText(stream);
    // Only a station's stream keeps audio ahead of the recording; a local
    // file has nothing buffered to start the song with.
    if (QAction *currentSong = currentSongOnlyAction())
        currentSong->setEnabled(stream && stream->isOpen() && !stream->isFileStream());
    // The stop menu shows whether the recording ends with the song.
    if (!m_stopMenuEntries.isEmpty()) {
        QAction *afterSong = m_stopMenuEntries.first()->action;
        // setChecked emits toggled but not triggered, so this refresh does not run
        // slot_stopRecording.
        afterSong->setChecked(stream && stream->isRecording() && stream->stopAfterTrack());
    }
}

void Vantrelo::updatePlayButtonText()
{
    // Busy counts as playing, so the button can offer to stop while no stream is open yet.
    const bool playing = m_streams->anyOpen() || isStreamBusy();
    QString text;
    if (playing) {
        text = tr("Stop playing");
        if (m_btPlay)
            m_btPlay->setIcon(stopIcon());
    } else {
        text = tr("Start playing");
        QString name;
        if (const QSharedPointer<Preset> last = lastPlayedStation())
            name = last->stationName();
        // A station name that is the path of an existing file is cut to its file name:
        // "/music/song.mp3" shows as "song.mp3".
        if (!name.isEmpty() && QFileInfo(name).isFile())
            name = QFileInfo(name).fileName();
        // Emptying the name leaves "Start playing" as the caption and the info label untouched.
        // The match is case-sensitive.
        if (name.contains(QLatin1String("vkontakte")) || name.contains(QLatin1String("lastfm")))
            name.clear();
        if (!name.isEmpty()) {
            text = name;
            if (m_lblInfo)
                m_lblInfo->setText(displayText(name));
        }
        if (m_btPlay)
            m_btPlay->setIcon(playIcon());
    }
    if (m_btPlay) {
        m_btPlay->setToolTip(QStringLiteral("%1 (%2)").arg(displayText(text), QStringLiteral("Ctrl+P")));
        m_btPlay->setStatusTip(displayText(text));
    }
    // The taskbar buttons and overlay follow the play, record and mute state.
    updateTaskBar();
}

// ---- busy indicator, Cancel and the panels' downloads ---------------------

void Vantrelo::showBusyIndicator(bool visible)
{
    // Showing and hiding both clear the flag, so a cancel from slot_Cancel holds only until the
    // next call here.
    m_cancelFlag = false;
    if (m_btCancel)
        m_btCancel->setVisible(visible);
}

void Vantrelo::slot_Cancel()
{
    m_cancelFlag = true;
    // The connection the working dialog waits for is given up; a stream
    // that plays already is left as it is.
    AppStream *first = m_streams->firstStream();
    if (!first || !first->GetStreamHandle())
        slot_workingDlgCanceled();
    if (m_stationsApi)
        m_stationsApi->cancel();
    if (m_stationService)
        m_stationService->stopAllRequests();
    if (m_http)
        m_http->abortAll();
    // The list queries' waits end with their aborted replies.
    if (m_lastFMTracks)
        m_lastFMTracks->abort();
    if (TreeArtistTracksFrame *music = musicPanel())
        music->stopAll();
}

void Vantrelo::slot_downloadStarted(int id, QWidget *panel)
{
    Q_UNUSED(panel);
    // Start and finish both pass over id 100, so the two tests have to stay alike; an id skipped
    // only at the finish would remain listed.
    if (id == 100)
        return;
    m_runningDownloads.append(id);
    QTimer::singleShot(30000, this, &Vantrelo::slot_cancelDownload);
    showBusyIndicator(true);
}

void Vantrelo::slot_downloadFinished(int id, QWidget *panel)
{
    Q_UNUSED(panel);
    if (id == 100)
        return;
    // Takes out one occurrence, since an id started twice is listed twice, and does nothing if a
    // timeout has already removed it.
    m_runningDownloads.removeOne(id);
    showBusyIndicator(false);
}

void Vantrelo::slot_cancelDownload()
{
    // The 30-second timers are not stopped when a download finishes, so this slot also fires with
    // nothing left to cancel.
    if (m_runningDownloads.isEmpty())
        return;
    m_runningDownloads.removeFirst();
    if (m_stationsApi)
        m_stationsApi->cancel();
}

// ---- the last touches on the menus -----------------------------------------

void Vantrelo::finishMenus()
{
    QT_EXT::setMenuAccelerators(menuBar()->actions(), false);
    static const char *const opensSomething[] = {
        "actionConnect_Log", "actionOpen_data_folder", "actionBackup", "actionRestore", "actionChangeAppFont",
        "actionLive_Messenger_string", "actionConfigure_Spectrumbars", "actionConfigure_Toolbars", "action_Colors",
        "action_Change_recording_folder", "action_Open_recording_folder", "actionAbout", "actionEdit_toolbar_stations",
        "action_Edit_Presets", "addNewStation_Action", "actionEditSchedules", "actionSettings",
        "actionSuggest_new_station", "actionReport_a_problem", "actionImport_favorites", "actionChangeDataFolder",
        "actionSearch", "actionSleep_timer", "actionConvert_file", "actionClean_up"};
    for (const char *name : opensSomething) {
        QAction *action = findChild<QAction *>(QLatin1String(name));
        // The test for existing dots keeps a second run from adding them again; a name with no
        // matching action is passed over.
        if (action && !action->text().endsWith(QLatin1String("...")))
            action->setText(action->text() + QStringLiteral("..."));
    }
    // The set-preset menu and its empty-slot accelerators come with the
    // quick presets' menu.
}

void Vantrelo::applyMiniToolbarSetting()
{
    const bool on = AppSettings::instance().GetShowMiniToolbarStationList();
    const QList<TreeBase *> trees = findChildren<TreeBase *>();
    for (TreeBase *tree : trees) {
        // Matches by prefix, so trees whose object names continue after it are included.
        if (tree->objectName().startsWith(QLatin1String("TreeBaseStations")))
            tree->setHoverMenus(on);
    }
    if (ui->actionShow_mini_toolbar_in_station_list)
        ui->actionShow_mini_toolbar_in_station_list->setChecked(on);
}
