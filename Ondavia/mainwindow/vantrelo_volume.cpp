// Volume, tray menu and file slider: the volume of the playing stream (the
// slider, the mute action and the wheel over them and over the tray icon),
// the volume each kind of stream starts with and keeps across runs, and the
// position slider of a played local file.
#include "mainwindow/vantrelo.h"
#include "logcategories.h"
#include "widgets/minipanel.h"

#include "streams/appstream.h"
#include "streams/eventstream.h"
#include "core/sharedicons.h"
#include "settings/appsettings.h"
#include "ui_vantrelo.h"
#include "widgets/appaction.h"
#include "widgets/appvolume.h"
#include "widgets/audiofileslider.h"
#include "widgets/traymenu.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QWidgetAction>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QAbstractButton>
#include <QWheelEvent>

namespace {

constexpr int MutedState = 2;
// Ticks of the display timer between two savings of a changed volume.
constexpr int VolumeSaveTicks = 5;

QIcon speakerIcon(bool muted)
{
    return QIcon(iconResourcePath(muted ? QStringLiteral("speaker_mute_16.png")
                                        : QStringLiteral("speaker_medium_16.png")));
}

} // namespace

void Vantrelo::setupVolumeControls()
{
    // The mute button and the slider reach their slots through the wiring;
    // the menu's mute entry and application volume come with it.
    if (m_btVolumeMute)
        m_btVolumeMute->setToolTip(tr("Toggle volume mute"));
    if (m_sldVolume) {
        m_sldVolume->setRange(0, 100);
        m_sldVolume->setSingleStep(1);
        m_sldVolume->setPageStep(5);
        m_sldVolume->setTracking(true);
    }

    // The tray icon and its menu come once the window's menus are made.

    // The position of a played local file; hidden until one plays.
    m_sldPosition->reset();
    setPositionWidgetsVisible(false);

    if (m_displayTimer)
        connect(m_displayTimer, &QTimer::timeout, this, &Vantrelo::slot_volumeTick);
    // A volume changed just before the end of the run is kept.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Vantrelo::saveVolumes);

    // The stored volume; applying it is no change by the user.
    setVolumeChanged(AppSettings::instance().GetVolume(), true);
    m_stationVolumeChanged = false;
    updateMuteDisplay();
}

int Vantrelo::setVolumeChanged(int volume, bool moveSlider)
{
    const int muteState = BASS::CBass::GetMuteState();
    if (muteState == MutedState || volume < 0)
        return muteState;
    volume = qMin(volume, 100);
    qCDebug(lcWindow).noquote() << "Vantrelo::setVolumeChanged" << volume;
    BASS::CBass::SetVolume(volume);

    const QString text = QStringLiteral("%1: %2%").arg(tr("Volume")).arg(volume);
    if (m_sldVolume)
        m_sldVolume->setToolTip(text);
    statusBar()->showMessage(text, 2000);

    m_stationVolumeChanged = true;
    if (moveSlider && m_sldVolume) {
        const QSignalBlocker quiet(m_sldVolume);
        m_sldVolume->setValue(volume);
    }
    updateMuteDisplay();
    showMiniVolume();
    if (AppStream *current = currentStream())
        current->setOwnVolume(BASS::CBass::GetVolume());

    // The application-volume slider of the settings menu follows while
    // stations keep no volume of their own.
    if (m_appVolumeSlider && !AppSettings::instance().GetStationVolume()) {
        const QSignalBlocker quiet(m_appVolumeSlider);
        m_appVolumeSlider->setValue(volume);
        updateAppVolumeText();
    }
    return muteState;
}

bool Vantrelo::keepsOwnVolume(AppStream *stream) const
{
    // Only a favourite has a record its volume is kept in; every other
    // station shares the program's volume.
    return stream && !stream->isFileStream() && !isListStream(stream) && isFavoriteStation(stream->stationID());
}

bool Vantrelo::isListStream(AppStream *stream)
{
    return stream->isTrackList() || stream->isTrackFile() || stream->isPlaylist();
}

int Vantrelo::startVolumeFor(AppStream *stream) const
{
    AppSettings &settings = AppSettings::instance();
    if (!stream || !settings.GetStationVolume())
        return 0;
    if (stream->isFileStream())
        return settings.GetLocalFileVolume();
    if (isListStream(stream))
        return settings.GetPlaylistVolume();
    // A station's own volume: a favourite's, or the one set while it is open;
    // else the last volume set for a station without one.
    if (stream->ownVolume() > 0)
        return stream->ownVolume();
    return settings.GetVolume();
}

void Vantrelo::applyStartVolume(AppStream *stream)
{
    if (!stream)
        return;
    const int volume = startVolumeFor(stream);
    if (volume > 0)
        setVolumeChanged(volume, true);
}

void Vantrelo::saveVolumes()
{
    if (!m_stationVolumeChanged)
        return;
    AppStream *stream = currentStream();
    if (!stream)
        return;
    const int volume = stream->ownVolume() >= 0 ? stream->ownVolume() : BASS::CBass::GetVolume();
    AppSettings &settings = AppSettings::instance();
    if (!settings.GetStationVolume()) {
        settings.SetVolume(volume);
    } else {
        if (isListStream(stream))
            settings.SetPlaylistVolume(volume);
        if (stream->isFileStream())
            settings.SetLocalFileVolume(volume);
        if (keepsOwnVolume(stream)) {
            EventSaveToDatabase record(EventSaveToDatabase::StationVolume);
            record.key = stream->stationID();
            record.value = volume;
            QCoreApplication::sendEvent(this, &record);
        } else if (!stream->isFileStream() && !isListStream(stream)) {
            // Kept as the program's volume, which the next such station
            // starts with, in this run and the next.
            settings.SetVolume(volume);
        }
    }
    m_stationVolumeChanged = false;
}

void Vantrelo::slot_volumeTick()
{
    if (m_startingUp)
        return;
    if (m_appVolumeChanged && m_appVolumeSlider) {
        AppSettings::instance().SetVolume(m_appVolumeSlider->value());
        m_appVolumeChanged = false;
    }
    updateFilePosition();
    if (!currentStream())
        return;
    if (++m_volumeTicks >= VolumeSaveTicks) {
        saveVolumes();
        m_volumeTicks = 0;
    }
}

void Vantrelo::updateMuteDisplay()
{
    const int state = BASS::CBass::GetMuteState();
    if (state == m_shownMuteState)
        return;
    const QIcon icon = speakerIcon(state == MutedState);
    if (m_volumeAction)
        m_volumeAction->setIcon(icon);
    if (m_trayVolumeAction)
        m_trayVolumeAction->setIcon(icon);
    if (m_btVolumeMute)
        m_btVolumeMute->setIcon(icon);
    m_shownMuteState = state;
}

void Vantrelo::slot_incVolume()
{
    setVolumeChanged(BASS::CBass::GetVolume() + 1, true);
}

void Vantrelo::slot_decVolume()
{
    setVolumeChanged(BASS::CBass::GetVolume() - 1, true);
}

void Vantrelo::slot_volumeMute()
{
    BASS::CBass::ToggleGlobalMute();
    updateMuteDisplay();
    setFocus();
}

void Vantrelo::slot_volumeChanged(int value)
{
    // A mute the program set (a muted schedule) ends when the user turns
    // the volume.
    if (m_muted && BASS::CBass::IsGlobalMuted()) {
        BASS::CBass::SetGlobalMute(false);
        m_muted = false;
    }
    setVolumeChanged(value, false);
}

void Vantrelo::slot_appVolumeChanged(int value)
{
    Q_UNUSED(value)
    m_appVolumeChanged = true;
    updateAppVolumeText();
}

void Vantrelo::updateAppVolumeText()
{
    if (m_appVolumeSlider)
        m_appVolumeSlider->setToolTip(
            QStringLiteral("%1 (%2%)").arg(tr("Set application volume")).arg(m_appVolumeSlider->value()));
}

void Vantrelo::setFileLength(int seconds)
{
    AudioFileSlider *slider = m_sldPosition;
    slider->setNotify(false);
    slider->setRange(0, qMax(0, seconds));
    slider->setValue(0);
    slider->setNotify(true);
    m_lblDuration->setText(secondsToTimeText(qMax(0, seconds)));
    m_lblPosition->setText(secondsToTimeText(0));
}

void Vantrelo::hideFilePosition()
{
    m_sldPosition->setNotify(false);
    m_sldPosition->reset();
    m_sldPosition->setNotify(true);
    m_lblPosition->clear();
    m_lblDuration->clear();
    setPositionWidgetsVisible(false);
}

QSlider *Vantrelo::positionSlider() const
{
    return m_sldPosition;
}

void Vantrelo::updateFilePosition()
{
    AppStream *stream = currentStream();
    if (!stream || !stream->isFileStream())
        stream = m_streams->firstFileStream();
    if (!stream || !stream->isOpen() || !stream->isFileStream()) {
        if (!m_sldPosition->isHidden())
            hideFilePosition();
        return;
    }
    if (!stream->IsPlaying())
        return;
    const quint64 position = stream->ChannelGetPosition(BASS_POS_BYTE);
    if (position == 0 || position == ~quint64(0))
        return;
    const int seconds = stream->LocalBytesToSeconds(position);
    // The handle the user holds stays where the user put it.
    if (!m_sldPosition->isSliderDown()) {
        m_sldPosition->setNotify(false);
        m_sldPosition->setValue(seconds);
        m_sldPosition->setNotify(true);
    }
    m_lblPosition->setText(secondsToTimeText(seconds));
}

void Vantrelo::slot_updateAudioSliderPos(int seconds)
{
    AppStream *stream = currentStream();
    if (!stream || !stream->isOpen() || !stream->isFileStream())
        return;
    // A position before the start is the start, one past the end the end.
    const int length = stream->GetLocalDuration();
    seconds = qBound(0, seconds, qMax(0, length));
    quint64 bytes = stream->ChannelSeconds2Bytes(double(seconds));
    const quint64 lengthBytes = stream->ChannelGetLength(BASS_POS_BYTE);
    if (lengthBytes != ~quint64(0) && lengthBytes > 0 && bytes > lengthBytes)
        bytes = lengthBytes;
    if (bytes == ~quint64(0))
        return;
    if (stream->ChannelSetPosition(bytes, BASS_POS_BYTE))
        m_lblPosition->setText(secondsToTimeText(seconds));
}
