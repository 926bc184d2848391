// What reaches the window from outside its own widgets: the global hot
// keys' actions, the media keys (Qt's key codes while the window has the
// focus, the desktop's media controls over D-Bus otherwise), the stations the
// browser program sends to the station endpoint, the monitor's power and the
// now-playing panel's edge.
#include "mainwindow/vantrelo.h"
#include "logcategories.h"

#include "cbass.h"
#include "streams/appstream.h"
#include "streams/stationlocation.h"
#include "ipcsocket.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"
#include "song.h"
#include "stationtext.h"
#include "ui_vantrelo.h"

#include "../platform/desktop/monitorpower.h"
#include "../platform/desktop/mprisservice.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QUrl>
#include <QDebug>
#include <QTimer>

namespace {

// Bounds how late the desktop learns of a change: updateMediaPlayerState polls the current stream
// at this rate, so a new title or a pause shows up to about half a second after it happens.
constexpr int MediaStateIntervalMs = 500;
// "100|" and the station text.
constexpr int StationMessageLimit = QT_EXT::StationText::MaxMessageBytes + 8;

} // namespace

// Makes the three helpers as children of the window, which deletes them with itself. The signals
// are connected before the media controls start, so a request that arrives right after the start
// finds its receiver. The members are overwritten without a check, so this is to be called once.
void Vantrelo::setupNativeServices()
{
    // The browser program's stations, from the start on.
    m_stationEndpoint = new QT_EXT::IPCSocket(this, QString::fromLatin1(StationEndpointName));
    // The prefix takes four of the eight extra bytes, so a station text of the greatest permitted
    // length still fits with its command.
    m_stationEndpoint->setReceiveLimit(StationMessageLimit);
    connect(m_stationEndpoint, &QT_EXT::IPCSocket::signal_commandReceived, this, &Vantrelo::slot_stationCommand);

    // The desktop's media controls; without a session bus there are none.
    m_mpris = new PlatformDesktop::MprisService(this);
    using PlatformDesktop::MprisService;
    // Play from the desktop goes to mediaPlay and not to runMediaKey, because the Play key there
    // toggles and would pause a file that is already playing.
    connect(m_mpris, &MprisService::playRequested, this, [this] { mediaPlay(); });
    connect(m_mpris, &MprisService::pauseRequested, this, [this] { runMediaKey(Qt::Key_MediaPause); });
    connect(m_mpris, &MprisService::playPauseRequested, this, [this] { runMediaKey(Qt::Key_MediaTogglePlayPause); });
    connect(m_mpris, &MprisService::stopRequested, this, [this] { runMediaKey(Qt::Key_MediaStop); });
    connect(m_mpris, &MprisService::nextRequested, this, [this] { runMediaKey(Qt::Key_MediaNext); });
    connect(m_mpris, &MprisService::previousRequested, this, [this] { runMediaKey(Qt::Key_MediaPrevious); });
    // The desktop counts volume as a fraction, the window in percent: 0.35 becomes 35. Rounding
    // matters, since 0.29 * 100.0 is slightly below 29 as a double and would be cut to 28.
    // updateMediaPlayerState divides by 100 for the way back.
    connect(m_mpris, &MprisService::volumeRequested, this,
            [this](double volume) { setVolumeChanged(qRound(volume * 100.0), true); });
    connect(m_mpris, &MprisService::raiseRequested, this, [this] { restoreMainWindow(); });
    connect(m_mpris, &MprisService::quitRequested, this, [this] { quit(); });
    connect(m_mpris, &MprisService::openUriRequested, this, [this](const QString &uri) { openMediaUri(uri); });
    // The bus the environment names now (the library keeps the first one
    // it read).
    if (!m_mpris->start(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")))
        qCDebug(lcWindow) << "Vantrelo: no media controls on the desktop:" << m_mpris->errorText();

    m_mediaStateTimer = new QTimer(this);
    m_mediaStateTimer->setInterval(MediaStateIntervalMs);
    connect(m_mediaStateTimer, &QTimer::timeout, this, &Vantrelo::updateMediaPlayerState);
    // The timer exists in either case but runs only when there is a registered service to report
    // to.
    if (m_mpris->isRegistered())
        m_mediaStateTimer->start();
}

// ---- the now-playing panel's edge ---------------------------------------------

void Vantrelo::setMainPanelBottom(bool bottom)
{
    // The setting is written first and read back, so the member holds what the settings now
    // answer; the layout and the checks are refreshed only after that.
    AppSettings::instance().SetShowMainPanelBottom(bottom);
    m_bottomPanelShown = AppSettings::instance().GetShowMainPanelBottom();
    adjustLayout(1, 1);
    updateControlPanelChecks();
}

// ---- global hot keys --------------------------------------------------------------

bool Vantrelo::runHotKeyAction(int id)
{
    // The media ids are turned into Qt key codes, so a global hot key behaves just like the same
    // key pressed in the window. The result tells whether the id is known, not whether the action
    // had an effect.
    switch (id) {
    case MediaNextHotkeyId:
        return runMediaKey(Qt::Key_MediaNext);
    case MediaPreviousHotkeyId:
        return runMediaKey(Qt::Key_MediaPrevious);
    case MediaStopHotkeyId:
        return runMediaKey(Qt::Key_MediaStop);
    case MediaPlayHotkeyId:
        return runMediaKey(Qt::Key_MediaPlay);
    case 100:
        slot_volumeMute();
        return true;
    case 101:
        selectNextStream();
        return true;
    case 102:
        stepVolumeWithin(5);
        return true;
    case 103:
        stepVolumeWithin(-5);
        return true;
    case 104:
        selectPreviousStream();
        return true;
    case 105:
        nextTrack();
        return true;
    case 106:
        slot_popupMenu();
        return true;
    case 107:
        setMonitorPower(false);
        return true;
    case 108:
        setMonitorPower(true);
        return true;
    default:
        return false;
    }
}

// Nothing is returned, so runHotKeyAction counts the key as handled even when the switch fails;
// the user learns the reason from the status message.
void Vantrelo::setMonitorPower(bool on)
{
    QString error;
    if (!PlatformDesktop::MonitorPower::setOn(on, &error))
        showStatusMessage(tr("The monitor cannot be switched: %1").arg(error), 5000);
}

// ---- media keys ----------------------------------------------------------------------

bool Vantrelo::runMediaKey(int key)
{
    // There may be no current stream, hence the null test ahead of the others. "running" is wider
    // than "fileStream": with no current stream but another one open, Stop still reaches
    // stopCurrent. A known key returns true even when there was nothing to do.
    AppStream *current = currentStream();
    const bool fileStream = current && current->isFileStream() && current->isOpen();
    const bool running = m_streams->anyOpen() || isStreamBusy();
    switch (key) {
    case Qt::Key_MediaPlay:
        // XF86AudioPlay: the one play/pause key of most keyboards.
        return runMediaKey(Qt::Key_MediaTogglePlayPause);
    case Qt::Key_MediaPause:
        if (fileStream) {
            // slot_Pause also resumes, as mediaPlay uses it, so without this test a second Pause
            // would start the file again.
            if (current->IsPlaying())
                slot_Pause();
        } else if (running) {
            // A station has no pause: it stops.
            stopCurrent(true);
        }
        return true;
    case Qt::Key_MediaTogglePlayPause:
        if (fileStream)
            slot_Pause();
        else
            togglePlay(false);
        return true;
    case Qt::Key_MediaStop:
        // Stop only stops.
        if (running)
            stopCurrent(true);
        return true;
    case Qt::Key_MediaRecord:
        slot_Record();
        return true;
    case Qt::Key_VolumeMute:
        slot_volumeMute();
        return true;
    case Qt::Key_VolumeDown:
        // The volume keys borrow the rows of F8 and F9 without modifiers; changing what those rows
        // do changes these keys as well.
        runKeyRow(Qt::Key_F8, Qt::NoModifier);
        return true;
    case Qt::Key_VolumeUp:
        runKeyRow(Qt::Key_F9, Qt::NoModifier);
        return true;
    case Qt::Key_MediaNext:
        selectNextStream();
        return true;
    case Qt::Key_MediaPrevious:
        selectPreviousStream();
        return true;
    default:
        return false;
    }
}

// A paused file resumes, and with nothing open or busy playback starts. In the remaining cases,
// such as a station already open, the request is ignored.
void Vantrelo::mediaPlay()
{
    AppStream *current = currentStream();
    const bool fileStream = current && current->isFileStream() && current->isOpen();
    // Play only starts (or resumes a paused file).
    if (fileStream && current->IsPaused())
        slot_Pause();
    else if (!m_streams->anyOpen() && !isStreamBusy())
        play(true);
}

void Vantrelo::openMediaUri(const QString &uri)
{
    const QUrl url(uri);
    if (url.isLocalFile()) {
        openStartTarget(url.toLocalFile());
        return;
    }
    if (!PlatformDesktop::MprisService::supportedUriSchemes().contains(url.scheme().toLower()))
        return;
    openStartTarget(uri);
}

// Looks for a picture in order: the stream's cover art, then its logo. Returns an empty text when
// neither gives one. The stream must not be null.
QString Vantrelo::mediaArtUrl(AppStream *stream)
{
    QPixmap picture = stream->coverArt();
    const QString logo = logoFileFor(stream);
    if (picture.isNull() && !logo.isEmpty()) {
        // A logo file of its own is shown as it is; a built-in picture goes
        // to the cache as a file the desktop can read.
        if (!logo.startsWith(QLatin1Char(':')) && QFileInfo(logo).isFile())
            return QUrl::fromLocalFile(QFileInfo(logo).absoluteFilePath()).toString();
        picture = QPixmap(logo);
    }
    if (picture.isNull())
        return QString();
    // This runs on each poll while a stream plays or is paused, so the file is written only when
    // the picture's key changes; otherwise the stored address is returned.
    if (picture.cacheKey() != m_mediaArtKey) {
        // A file per picture, so that the desktop reads the new one; the
        // one before goes.
        if (!m_mediaArtUrl.isEmpty())
            QFile::remove(QUrl(m_mediaArtUrl).toLocalFile());
        // The key is kept even if saving fails. The address is then empty and the same picture is
        // not tried again until another one has taken its place.
        m_mediaArtKey = picture.cacheKey();
        const QString file = AppSettings::instance().GetCacheFilePath(
            QStringLiteral("media-art-%1.png").arg(quint64(m_mediaArtKey), 0, 16));
        // Saving a pixmap does not create missing folders, so the folder has to exist first.
        QDir().mkpath(QFileInfo(file).absolutePath());
        m_mediaArtUrl = picture.save(file, "PNG") ? QUrl::fromLocalFile(file).toString() : QString();
    }
    return m_mediaArtUrl;
}

void Vantrelo::updateMediaPlayerState()
{
    if (!m_mpris || !m_mpris->isRegistered())
        return;
    using Status = PlatformDesktop::MprisService::Status;
    AppStream *stream = currentStream();
    // Stopped stands for no stream, a closed one, and an open one that is neither playing nor a
    // paused file. The track details are then cleared below.
    Status status = Status::Stopped;
    if (stream && stream->isOpen()) {
        if (stream->isFileStream() && stream->IsPaused())
            status = Status::Paused;
        else if (isPlaying(stream))
            status = Status::Playing;
    }
    m_mpris->setStatus(status);
    if (stream && status != Status::Stopped) {
        const BASS::Song &song = stream->GetCurrentSong();
        const QString address = stream->isFileStream() ? QUrl::fromLocalFile(stream->GetConnectURL()).toString()
                                                       : stream->GetConnectURL();
        m_mpris->setTrack(song.title(), song.artist(), stream->GetDisplayName(), address, mediaArtUrl(stream));
    } else {
        m_mpris->setTrack(QString(), QString(), QString());
    }
    m_mpris->setVolume(BASS::CBass::GetVolume() / 100.0);
    // Next switches between streams, so one open stream gives false and two give true.
    m_mpris->setCanGoNext(m_streams->countOpen(false) > 1);
}

// ---- the browser program's stations ------------------------------------------------------

void Vantrelo::slot_stationCommand(uint command, const QString &data)
{
    if (command == StationCommand)
        playStationMessage(data);
}

// The text is decoded completely before a preset is built, so a refused message leaves playback
// untouched.
bool Vantrelo::playStationMessage(const QString &data)
{
    QT_EXT::StationText::Station station;
    if (!QT_EXT::StationText::decode(data, &station)) {
        qCDebug(lcWindow) << "Vantrelo: a station message was refused," << data.size() << "characters";
        return false;
    }
    Preset preset;
    preset.setStationName(station.name);
    preset.setGenre(station.genre);
    preset.setLogo(station.logoUrl);
    const StationLocation place = StationLocation::fromText(station.location);
    preset.setCity(place.city);
    preset.setCountry(place.country);
    preset.setCountryState(place.state);
    // Marks the first address alone: three addresses are added with true, false, false.
    bool first = true;
    for (const QString &url : qAsConst(station.streamUrls)) {
        PresetStream stream;
        stream.setUrl(url);
        preset.addStream(stream, first);
        first = false;
    }
    connectPreset(preset, true, true, nullptr, false);
    // True means the message was accepted and handed to connectPreset, not that the station plays.
    return true;
}
