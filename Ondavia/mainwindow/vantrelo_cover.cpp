// The cover art of the playing track, the station logos, the tray notice
// of a new track and the equaliser menu.
#include "mainwindow/vantrelo.h"

#include "core/sharedicons.h"
#include "logcategories.h"

#include "htmlviews/currentlyplayingframe.h"
#include "widgets/minipanel.h"

#include "streams/appstream.h"
#include "coverart.h"
#include "albuminfo.h"
#include "core/windowpanels.h"
#include "presets/preset.h"
#include "streams/httplogo.h"
#include "settings/appsettings.h"
#include "song.h"
#include "station.h"
#include "stream.h"
#include "streameffects.h"
#include "widgets/coverlabel.h"
#include "widgets/logolabel.h"
#include "widgets/popupinfo.h"
#include "menurunner.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QTimer>

namespace {

constexpr const char *BusyPicture = ":/Vantrelo/Resources/busy.gif";
constexpr const char *NoCoverPicture = ":/Vantrelo/Resources/nocover.png";
constexpr const char *StationPicture = ":/Vantrelo/Resources/RadioStation.png";
// The cover label's pending clean-up belongs to one busy period.
constexpr const char *BusySerialProperty = "ondavia_coverBusySerial";

} // namespace

// ---- logos --------------------------------------------------------------------

HttpLogo *Vantrelo::logoLookup()
{
    if (!m_logoLookup) {
        m_logoLookup = new HttpLogo(this);
        connect(m_logoLookup, &HttpLogo::signal_logoFound, this, &Vantrelo::slot_logoFound);
    }
    return m_logoLookup;
}

void Vantrelo::requestStreamLogo(AppStream *stream)
{
    if (!stream)
        return;
    // Streams of their own kind show their kind's picture; a station shows
    // its logo, looked up by the stream.
    const bool ownKind = stream->isTrackList() || stream->isTrackFile() || stream->isLastFM()
        || stream->isFileStream()
        || stream->GetConnectURL().contains(QLatin1String("shoutcast"), Qt::CaseInsensitive)
        || stream->currentUrl().contains(QLatin1String("shoutcast"), Qt::CaseInsensitive);
    QPixmap picture;
    if (ownKind) {
        picture = QPixmap(logoFileFor(stream));
        if (stream->isFileStream() && picture.isNull())
            loadStreamTypePicture(stream, picture);
    } else {
        picture = stream->logo().isNull() ? QPixmap(QString::fromLatin1(StationPicture)) : stream->logo();
    }
    stream->setLogo(picture);
    if (QLabel *label = m_lblLogo) {
        if (picture.isNull() || label->hasScaledContents())
            label->setPixmap(picture);
        else
            label->setPixmap(picture.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        if (auto *logoLabel = qobject_cast<LogoLabel *>(label))
            logoLabel->setStream(stream);
    }
    // ==== currently-playing frame
    setPlayingFrameLogo(stream, picture);
    // ==== end of currently-playing frame
    // The look-up reports through slot_logoFound, at once when the logo is
    // in the logos folder.
    if (!ownKind && stream->httpLogo())
        stream->httpLogo()->getLogo(stream, stream->GetStation().logoUrl());
}

void Vantrelo::slot_logoFound(HttpLogo *logo, const QString &key, AppStream *stream, const QPixmap &picture)
{
    if (!stream) {
        // A toolbar station button's logo: the button's action gets it.
        auto *action = logo ? qobject_cast<QAction *>(logo->target()) : nullptr;
        showButtonLogo(action, picture);
        // The favourites lists show the station's new logo file.
        if (!picture.isNull())
            updateFavoritesLogo(key);
        return;
    }
    // Only streams of this window, and a logo that is a picture.
    if (!m_streams->contains(stream) || picture.isNull())
        return;
    stream->setLogo(picture);
    updatePlayingPanel(stream);
    if (stream != currentStream())
        return;
    if (QLabel *label = m_lblLogo) {
        if (label->hasScaledContents())
            label->setPixmap(picture);
        else
            label->setPixmap(picture.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        if (auto *logoLabel = qobject_cast<LogoLabel *>(label))
            logoLabel->setStream(stream);
    }
    if (m_miniPlayer)
        m_miniPlayer->setLogo(picture, stream->GetStation().website());
    // ==== currently-playing frame
    setPlayingFrameLogo(stream, picture);
    // ==== end of currently-playing frame
    updateFavoritesLogo(stream->stationID());
}

// ---- cover art ----------------------------------------------------------------

QLabel *Vantrelo::coverLabel() const
{
    return m_lblCoverArt;
}

QMovie *Vantrelo::coverBusyMovie()
{
    // The display resources make it; made here when they have not run.
    if (!m_busyMovie)
        m_busyMovie = new QMovie(QString::fromLatin1(BusyPicture), QByteArray(), this);
    return m_busyMovie;
}

const QPixmap &Vantrelo::noCoverPicture()
{
    if (m_noCoverPicture.isNull())
        m_noCoverPicture = QPixmap(QString::fromLatin1(NoCoverPicture));
    return m_noCoverPicture;
}

bool Vantrelo::isCoverBusy() const
{
    // Resting while the window cannot be seen still counts as busy.
    return m_coverBusy;
}

void Vantrelo::coverArtSearchStarted(AppStream *stream)
{
    if (stream && stream == currentStream())
        m_coverSearchArtist = stream->GetCurrentSong().artist();
}

void Vantrelo::showCoverBusy(AppStream *stream)
{
    if (!stream || stream != currentStream())
        return;
    QMovie *movie = coverBusyMovie();
    if (!m_coverBusy) {
        m_coverBusy = true;
        // The picture is read once; between searches it rests where it
        // stopped, and picks up from there.
        const bool seen = isWindowSeen();
        if (movie->state() == QMovie::NotRunning)
            movie->start();
        else if (seen)
            movie->setPaused(false);
        // The first frame is painted at once where somebody sees it; a
        // window nobody sees has nothing to paint.
        if (seen)
            QCoreApplication::processEvents();
        followVisibility(); // in a window nobody sees, the picture rests
    }
    m_coverSearchArtist.clear();
    if (QLabel *label = coverLabel()) {
        label->clear();
        label->setToolTip(QString());
        label->setAlignment(Qt::AlignCenter);
        label->setMovie(movie);
    }
    if (m_miniPlayer)
        m_miniPlayer->setLogoBusy(true);
    if (CurrentlyPlayingPanel *playing = currentlyPlayingFrame())
        playing->setCoverArt(stream, QPixmap());
    // A search that never reports must not leave the busy picture standing;
    // a later busy period has its own clean-up.
    const int serial = property(BusySerialProperty).toInt() + 1;
    setProperty(BusySerialProperty, serial);
    QTimer::singleShot(m_coverBusyClearMs, this, [this, serial] {
        if (property(BusySerialProperty).toInt() == serial)
            slot_clearCoverArt();
    });
}

void Vantrelo::stopCoverBusy()
{
    if (isCoverBusy()) {
        m_coverBusy = false;
        if (m_busyMovie->state() == QMovie::Running)
            m_busyMovie->setPaused(true);
        if (QLabel *label = coverLabel())
            label->clear();
    }
    if (m_miniPlayer)
        m_miniPlayer->setLogoBusy(false);
}

void Vantrelo::slot_clearCoverArt()
{
    const bool busy = isCoverBusy();
    stopCoverBusy();
    if (busy) {
        if (QLabel *label = coverLabel())
            label->clear();
        if (m_miniPlayer)
            m_miniPlayer->setCoverArt(QPixmap());
        if (CurrentlyPlayingPanel *playing = currentlyPlayingFrame())
            playing->endCoverSearch();
    }
}

void Vantrelo::lookUpCover(AppStream *stream, bool, int provider)
{
    if (!stream)
        return;
    AppSettings &settings = AppSettings::instance();
    if (!stream->isFileStream() && settings.GetDownloadCoverArtLyrics() && settings.GetDownloadCoverArt()) {
        m_coverPending = true;
        const BASS::Song &song = stream->GetCurrentSong();
        if (settings.GetCoverArtArtistOnly()) {
            BASS::Song artistOnly;
            artistOnly.setArtist(song.artist());
            stream->CoverArtLookupFor(artistOnly, provider);
        } else {
            stream->CoverArtLookupFor(song, provider);
        }
    } else if (!settings.GetDownloadCoverArt()) {
        showLogoAsCover(stream);
        if (stream == currentStream())
            requestStreamLogo(stream);
    }
}

void Vantrelo::showLogoAsCover(AppStream *stream)
{
    stopCoverBusy();
    if (!stream)
        return;
    stream->clearCoverArt();
    if (stream != currentStream())
        return;
    QPixmap noCover = noCoverPicture();
    fitCoverPixmap(&noCover);
    QPixmap picture;
    if (QLabel *logo = m_lblLogo) {
        picture = logo->pixmap(Qt::ReturnByValue);
    }
    if (picture.isNull())
        picture = noCover;
    // The track's picture is the logo: a bookmark of it shows the logo, in
    // this run from the picture, in a later one from the logo's file (a
    // station without one keeps the name the picture had).
    BASS::TrackInfo track = streamTrack(stream);
    const QString logoFile = stationLogoFile(stream->GetStation());
    track.setFile(logoFile.isEmpty() ? QStringLiteral("logo.jpg") : logoFile);
    track.setCoverArt(picture);
    stream->setTrackInfo(track);
    // The track information shows the logo in the cover's place too.
    if (CurrentlyPlayingPanel *playing = currentlyPlayingFrame())
        playing->setCoverArt(stream, picture);
    if (QLabel *label = coverLabel()) {
        if (auto *clickable = qobject_cast<LabelClick *>(label))
            clickable->setLink(QString());
        label->setToolTip(QString());
    }
    if (m_miniPlayer)
        m_miniPlayer->setLogo(picture, stream->GetStation().website());
}

void Vantrelo::setCoverArt(AppStream *stream, const QPixmap &picture, bool updateMiniPlayer)
{
    if (!stream || stream != currentStream())
        return;
    stopCoverBusy();
    if (QLabel *label = coverLabel()) {
        const bool stretch = m_stretchCover;
        label->setScaledContents(stretch);
        if (stretch)
            label->setPixmap(picture);
        else
            fitCoverPixmap(&picture);
        if (auto *cover = qobject_cast<CoverLabel *>(label))
            cover->setStream(stream);
    }
    if (updateMiniPlayer && m_miniPlayer)
        m_miniPlayer->setLogo(stream->logo().isNull() ? picture : stream->logo(), stream->GetStation().website());
    if (CurrentlyPlayingPanel *playing = currentlyPlayingFrame())
        playing->setCoverArt(stream, picture);
}

void Vantrelo::fitCoverPixmap(const QPixmap *picture)
{
    QLabel *label = coverLabel();
    if (!label)
        return;
    QPixmap shown;
    if (picture)
        shown = *picture;
    else
        shown = label->pixmap(Qt::ReturnByValue);
    if (shown.isNull())
        return;
    stopCoverBusy();
    const int side = qMin(label->width(), label->height());
    if (shown.width() > label->width() && shown.height() > label->height()) {
        // The same picture again (the no-cover picture or a logo, with every
        // new track) at the same size is scaled once.
        if (shown.cacheKey() != m_fittedFrom || side != m_fittedSide) {
            m_fittedFrom = shown.cacheKey();
            m_fittedSide = side;
            m_fittedCover = shown.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        shown = m_fittedCover;
    }
    label->setPixmap(shown);
}

QString Vantrelo::stationLogoFile(const BASS::Station &station)
{
    const QString location = station.logoUrl();
    if (location.isEmpty())
        return QString();
    const QFileInfo own(location);
    if (own.isAbsolute() && own.isFile())
        return location;
    const QString kept = HttpLogo::localLogoFile(location);
    return !kept.isEmpty() && QFileInfo(kept).isFile() ? kept : QString();
}

QString Vantrelo::albumLinkText(const BASS::Song &song)
{
    if (song.album().isEmpty())
        return displayText(song.artistTitle());
    return displayText(song.artist() + QStringLiteral(" - ") + song.album());
}

void Vantrelo::showCoverArt(AppStream *stream)
{
    if (!stream)
        return;
    BASS::CoverArt *lookUp = stream->GetCoverArt();
    const QSharedPointer<BASS::AlbumInfo> album = lookUp ? lookUp->albumInfo() : QSharedPointer<BASS::AlbumInfo>();
    if (album) {
        // The track's picture is the cover that was found.
        BASS::TrackInfo track = streamTrack(stream);
        track.setFile(album->bestImageUrl());
        stream->setTrackInfo(track);
        stream->GetCurrentSong().setAlbum(album->album());
        stream->ShareSongDetails();
    }

    if (stream == currentStream()) {
        if (!stream->coverArt().isNull()) {
            setCoverArt(stream, stream->coverArt(), true);
        } else if (album) {
            const QPixmap picture = album->picture();
            if (picture.isNull()) {
                showLogoAsCover(stream);
            } else {
                stream->setCoverArt(picture);
                setCoverArt(stream, picture, true);
                const BASS::Song &song = stream->GetCurrentSong();
                if (QLabel *label = coverLabel())
                    label->setToolTip(song.artistTitle());
                // The mini player names the album the cover belongs to.
                if (m_miniPlayer)
                    m_miniPlayer->setInfo(albumLinkText(song));
            }
        } else {
            showLogoAsCover(stream);
        }
        return;
    }
    if (album) {
        qCDebug(lcWindow) << "showCoverArt not current stream - setting cover image";
        stream->setCoverArt(album->picture());
    } else {
        stream->clearCoverArt();
    }
}

// ---- the track notice -----------------------------------------------------------

QString Vantrelo::trackNoticeText(const QString &stationName, const QString &track, bool current)
{
    // The name is cut first, so that no markup is cut in half; both texts
    // come from the stream and are shown as they are.
    const QString name = stationName.left(50).toHtmlEscaped();
    QString text = QStringLiteral("<b>");
    if (current)
        text += QStringLiteral("<i>");
    text += name;
    if (current)
        text += QStringLiteral("</i>");
    text += QStringLiteral("</b><br>") + boundedTitle(displayText(track)).toHtmlEscaped();
    return text;
}

void Vantrelo::showTrackNotice(AppStream *stream, const QPixmap *picture, bool force)
{
    if (!force) {
        if (!stream || !AppSettings::instance().GetShowNewTrackMessage() || !m_trayIcon)
            return;
        if (m_miniPanel && m_miniPanel->isVisible() && stream == currentStream())
            return;
        if (isActiveWindow())
            return;
    }
    if (!m_trackNotice) {
        m_trackNotice = new PopupInfo(this);
        m_trackNotice->setObjectName(QStringLiteral("trackNotice"));
        // A click on the notice makes its stream current and brings the
        // window forward.
        connect(m_trackNotice, &PopupInfo::signal_Activated, this, &Vantrelo::slot_popupActivated);
    }
    const QString name = stream ? stream->GetDisplayName() : QString();
    const QString track = stream ? stream->GetCurrentSong().artistTitle() : QString();
    m_trackNotice->showInfo(picture, trackNoticeText(name, track, stream && stream == currentStream()), stream);
}

// ---- the equaliser menu -----------------------------------------------------------

void Vantrelo::setEqualizerButton(QAbstractButton *button)
{
    m_equalizerButton = button;
    updateEqualizerDisplay();
}

QAbstractButton *Vantrelo::equalizerButton() const
{
    return m_equalizerButton;
}

void Vantrelo::createEqualizerMenu()
{
    if (m_equalizerMenu)
        return;
    AppSettings &settings = AppSettings::instance();
    const bool enabled = settings.GetEqualizerEnabled();
    const QString chosen = settings.GetEQPreset();
    m_equalizerMenu = new QMenu(tr("Equalizer"), this);
    m_equalizerMenu->setObjectName(QStringLiteral("equalizerMenu"));
    QAction *off = m_equalizerMenu->addAction(tr("Off"));
    off->setCheckable(true);
    off->setChecked(!enabled);
    off->setData(0);
    m_equalizerMenu->addSeparator();
    // Preset entries carry their preset's name; "Off" is 0, "Manual..." 1.
    const BASS::EQPreset *presets = BASS::Stream::GetEQPresetTable();
    for (int i = 0; presets && !presets[i].isEmpty(); ++i) {
        const QString name = QString::fromLatin1(presets[i].name);
        QAction *entry = m_equalizerMenu->addAction(name);
        entry->setCheckable(true);
        entry->setChecked(enabled && name == chosen);
        entry->setData(name);
    }
    m_equalizerMenu->addSeparator();
    QAction *manual = m_equalizerMenu->addAction(tr("Manual") + QStringLiteral("..."));
    manual->setData(1);
    wireSlot(m_equalizerMenu, &QMenu::triggered, &Vantrelo::slot_EQMenu, "slot_EQMenu");
}

void Vantrelo::updateEqualizerDisplay()
{
    AppSettings &settings = AppSettings::instance();
    const bool enabled = settings.GetEqualizerEnabled();
    const QString preset = settings.GetEQPreset();
    const QString tip = preset.isEmpty() ? QString() : tr("Equalizer") + QStringLiteral(" - ") + preset;
    if (m_equalizerButton) {
        if (enabled) {
            m_equalizerButton->setIcon(resourceIcon("Equalizer.ico"));
            m_equalizerButton->setToolTip(tip);
        } else {
            m_equalizerButton->setIcon(resourceIcon("equalizer_off.png"));
            m_equalizerButton->setToolTip(tr("Click here to set the equalizer"));
        }
    }
    if (!m_equalizerMenu)
        return;
    for (QAction *action : m_equalizerMenu->actions()) {
        if (action->isSeparator())
            continue;
        action->setChecked(false);
        const QVariant data = action->data();
        if (data.type() == QVariant::String)
            action->setChecked(enabled && data.toString() == preset);
        else if (data.toInt() == 0)
            action->setChecked(!enabled);
    }
}

// The menu's entries: vantrelo_options.cpp.

void Vantrelo::applyEqualizer(AppStream *stream, bool fromSettings)
{
    QList<AppStream *> streams;
    if (stream) {
        if (stream->GetStreamHandle())
            streams << stream;
    } else {
        m_streams->collectOpen(streams, false);
    }
    AppSettings &settings = AppSettings::instance();
    const QString name = settings.GetEQPreset();
    const QString values = name.isEmpty() ? QString() : settings.GetEQPresetValues(name);
    const QString preamp = settings.GetEQPreamp();
    for (AppStream *each : qAsConst(streams)) {
        if (!each->GetStreamHandle())
            continue;
        if (!fromSettings) {
            each->RemoveEQ();
            continue;
        }
        if (name.isEmpty() && values.isEmpty()) {
            // No preset chosen: the station's own band values, if it has any.
            const QString own = each->equalizerName();
            if (!own.isEmpty()) {
                each->CreateEQ();
                each->ApplyEQValues(own);
            }
        } else if (values.isEmpty()) {
            each->ApplyEQPreset(name);
        } else {
            each->CreateEQ();
            each->ApplyEQValues(values);
        }
        if (!preamp.isEmpty())
            each->ApplyPreampText(preamp);
    }
    updateEqualizerDisplay();
}

void Vantrelo::slot_equalizerClicked()
{
    QAbstractButton *button = m_equalizerButton;
    if (!button || !m_equalizerMenu)
        return;
    QT_EXT::execMenu(m_equalizerMenu, button->mapToGlobal(QPoint(0, 0)));
}

void Vantrelo::slot_equalizerClicked(QWidget *, const QPoint &globalPos)
{
    if (m_equalizerMenu)
        QT_EXT::execMenu(m_equalizerMenu, globalPos);
}
