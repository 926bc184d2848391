/*
 * Keeps a record of each added taskbar button's icon, tooltip and enabled state and passes changes
 * on to the taskbar. The button setters go through updateButton() and enableButton(), which change
 * the record in m_buttons first and then call the base class. The records exist from construction,
 * so button() answers even when addButtons() finds no taskbar. Clicks go the other way:
 * onThumbnailButtonClicked() hands the id to onButtonClicked(), which just emits a signal and
 * leaves the look of the buttons to the setters.
 */
#include "widgets/taskbarwinapp.h"

namespace {
// MuteIcon is the picture while the sound is on, MutedIcon the one while it is muted. RecordIcon
// also serves as the recording overlay.
const char *const MuteIcon = ":/Vantrelo/Resources/speaker_medium_16.png";
const char *const MutedIcon = ":/Vantrelo/Resources/speaker_mute_16.png";
const char *const PlayIcon = ":/Vantrelo/Resources/play_large.png";
const char *const StopIcon = ":/Vantrelo/Resources/stop_large.png";
const char *const RecordIcon = ":/Vantrelo/Resources/Recording_Mini.png";
const char *const RecordingIcon = ":/Vantrelo/Resources/PlayerRecord.png";
const char *const NextIcon = ":/Vantrelo/Resources/forward.png";
const char *const PlayingOverlay = ":/Vantrelo/Resources/Play_Mini.png";

QSharedPointer<QT_EXT::ThumbButton> makeButton(int id, const char *icon, const QString &tip, bool enabled)
{
    auto button = QSharedPointer<QT_EXT::ThumbButton>::create();
    button->id = id;
    button->iconPath = QString::fromLatin1(icon);
    button->tooltip = tip;
    button->enabled = enabled;
    return button;
}
} // namespace

TaskBarWinApp::TaskBarWinApp(QObject *parent)
    : QT_EXT::TaskBarWin(parent)
    , m_buttons(initialButtons())
{
}

QList<QSharedPointer<QT_EXT::ThumbButton>> TaskBarWinApp::initialButtons()
{
    // Record and next start disabled: setPlaying(true) enables the first, setNextEnabled(true) the
    // second.
    return {makeButton(MuteButton, MuteIcon, tr("Toggle volume mute"), true),
            makeButton(PlayButton, PlayIcon, tr("Start playing"), true),
            makeButton(RecordButton, RecordIcon, tr("Start recording"), false),
            makeButton(NextButton, NextIcon, tr("Next track"), false)};
}

const QT_EXT::ThumbButton *TaskBarWinApp::button(int id) const
{
    for (const QSharedPointer<QT_EXT::ThumbButton> &b : m_buttons) {
        if (b->id == id)
            return b.data();
    }
    return nullptr;
}

void TaskBarWinApp::addButtons()
{
    if (!isInitialized() || !hasTaskbarList())
        return;
    // The records are made anew, so a state set earlier, such as playing, falls back to the first
    // look and has to be set again. A pointer got from button() should not be kept across this
    // call.
    m_buttons = initialButtons();
    addThumbnailButtons(m_buttons);
}

void TaskBarWinApp::updateButton(int id, const QString &iconPath, const QString &tooltip)
{
    for (const QSharedPointer<QT_EXT::ThumbButton> &b : m_buttons) {
        if (b->id == id) {
            b->iconPath = iconPath;
            b->tooltip = tooltip;
        }
    }
    updateThumbnailButton(id, iconPath, tooltip);
}

// The wish list and purchase ids have no record in m_buttons, so for them the loop changes nothing
// and just the base class call is made.
void TaskBarWinApp::enableButton(int id, bool enabled)
{
    for (const QSharedPointer<QT_EXT::ThumbButton> &b : m_buttons) {
        if (b->id == id)
            b->enabled = enabled;
    }
    setThumbnailButtonEnabled(id, enabled);
}

void TaskBarWinApp::setPlaying(bool playing)
{
    enableButton(RecordButton, playing);
    if (playing)
        updateButton(PlayButton, QString::fromLatin1(StopIcon), tr("Stop playing"));
    else
        updateButton(PlayButton, QString::fromLatin1(PlayIcon), tr("Start playing"));
}

void TaskBarWinApp::setRecording(bool recording)
{
    // Before initialisation the record is left alone too, unlike in setPlaying().
    if (!isInitialized())
        return;
    if (recording)
        updateButton(RecordButton, QString::fromLatin1(RecordingIcon), tr("Stop recording"));
    else
        updateButton(RecordButton, QString::fromLatin1(RecordIcon), tr("Start recording"));
}

void TaskBarWinApp::setMuted(bool muted)
{
    updateButton(MuteButton, QString::fromLatin1(muted ? MutedIcon : MuteIcon), tr("Toggle volume mute"));
}

void TaskBarWinApp::setNextEnabled(bool enabled)
{
    enableButton(NextButton, enabled);
}

void TaskBarWinApp::setTrackActionsEnabled(bool enabled)
{
    enableButton(PurchaseButton, enabled);
    enableButton(WishListButton, enabled);
}

void TaskBarWinApp::setWishListEnabled(bool enabled)
{
    enableButton(WishListButton, enabled);
}

// There is one overlay, shared by playing, recording and muted, and the last call wins:
// setMutedOverlay(true) followed by setPlayingOverlay(false) leaves none. Path and description are
// stored even without a taskbar list.
void TaskBarWinApp::setOverlay(const QString &path, const QString &description)
{
    m_overlayPath = path;
    m_overlayDescription = description;
    if (QT_EXT::TaskbarList *list = taskbarList())
        list->SetOverlayIcon(0, path.isEmpty() ? QIcon() : iconFromFile(path), description);
}

void TaskBarWinApp::setPlayingOverlay(bool on)
{
    setOverlay(on ? QString::fromLatin1(PlayingOverlay) : QString(), QString());
}

void TaskBarWinApp::setRecordingOverlay(bool on)
{
    setOverlay(on ? QString::fromLatin1(RecordIcon) : QString(), on ? tr("Stop recording") : QString());
}

void TaskBarWinApp::setMutedOverlay(bool on)
{
    setOverlay(on ? QString::fromLatin1(MutedIcon) : QString(), on ? tr("Toggle volume mute") : QString());
}

void TaskBarWinApp::onThumbnailButtonClicked(int id)
{
    onButtonClicked(id);
}

void TaskBarWinApp::onButtonClicked(int id)
{
    switch (id) {
    case MuteButton: emit signal_VolumeMute(); break;
    case PlayButton: emit signal_Play(); break;
    case RecordButton: emit signal_Record(); break;
    case WishListButton: emit signal_AddToWishList(); break;
    case PurchaseButton: emit signal_PurchaseTrack(); break;
    case NextButton: emit signal_NextTrack(); break;
    default: break;
    }
}
