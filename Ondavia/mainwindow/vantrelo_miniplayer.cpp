// The mini player in place of the main window, its layouts, and the two
// display options it shares with the window: the spectrum bars and the
// messenger text.
#include "mainwindow/vantrelo.h"

#include <QDropEvent>
#include <QMimeData>

#include "cbass.h"
#include "core/programobjects.h"
#include "presets/presets.h"
#include "presets/stationdragdata.h"
#include "streams/appstream.h"
#include "dialogs/livemessenger.h"
#include "dialogs/spectrumbars.h"
#include "menurunner.h"
#include "settings/appsettings.h"
#include "ui_vantrelo.h"
#include "widgets/labelclick.h"
#include "widgets/minipanel.h"
#include "settings/spectrumsettings.h"

#include "scrollinglabel.h"

#include <QLabel>
#include <QMenu>

// Puts a small panel in place of the window and feeds it from the window's labels, the current
// stream and the settings. slot_miniPanel creates the panel when there is none, and showMiniPlayer
// hides the window and fills the panel. m_miniPanel may be null, so the methods here test it
// before use, and m_miniPlayer is set and cleared together with it. Closing keeps the panel hidden
// for reuse. A layout change replaces it at once, while an opacity change drops it until
// slot_miniPanel builds the next one.
void Vantrelo::setupMiniPlayer()
{
    // The display options' switches show their settings from the wiring.
    m_stretchCover = AppSettings::instance().GetScaleCoverArt();
}

// The check mark is read back from the settings after the change, so it shows what is stored and
// not what was asked for.
void Vantrelo::slot_alwaysOnTop()
{
    AppSettings &settings = AppSettings::instance();
    if (!m_miniPanel)
        settings.ToggleMiniStayOnTop();
    else
        m_miniPanel->setStayOnTop(!settings.GetMiniStayOnTop());
    ui->actionMini_player_always_on_top->setChecked(settings.GetMiniStayOnTop());
}

// The spectrum flag is taken over even without a panel; the rest needs one.
void Vantrelo::applyMiniPlayerSettings()
{
    AppSettings &settings = AppSettings::instance();
    m_showMiniSpectrum = settings.GetShowSpectrumBarsMP();
    if (!m_miniPanel)
        return;
    // A changed opacity is not applied to the existing panel: the panel is dropped, the window
    // comes back if the panel was on screen, and the next slot_miniPanel builds a new one.
    if (!qFuzzyCompare(m_miniPanel->restingOpacity(), settings.GetMiniPlayerOpacity())) {
        // Must be read before hide(), after which it would be false and the window would stay
        // hidden with no panel in its place.
        const bool wasShown = m_miniPanel->isVisible();
        m_miniPlayer = nullptr;
        m_miniPanel->hide();
        m_miniPanel->deleteLater();
        m_miniPanel = nullptr;
        // The pointer is already null here, so this call skips its own hide and just restores the
        // window.
        if (wasShown)
            restoreFromMiniPlayer();
        return;
    }
    if (m_showMiniSpectrum)
        m_miniPanel->showSpectrum();
    else
        m_miniPanel->hideSpectrum();
}

void Vantrelo::slot_miniPanel()
{
    if (!m_miniPanel) {
        m_miniPanel = new MiniPanel(AppSettings::instance().GetMiniPanelOrientation());
        m_miniPlayer = m_miniPanel;
    }
    showMiniPlayer();
}

void Vantrelo::showMiniVolume()
{
    if (m_miniPanel)
        m_miniPanel->setVolume(BASS::CBass::GetVolume(), BASS::CBass::GetMuteState());
}

void Vantrelo::showMiniPlayer()
{
    if (!m_miniPanel)
        return;
    // The panel survives being closed, so this line runs again at the next show. Without
    // UniqueConnection a second show would connect twice and one drop would be handled twice.
    connect(m_miniPanel, &MiniPanel::signal_drop, this, &Vantrelo::slot_miniPlayerDrop, Qt::UniqueConnection);
    m_miniPanel->show();
    m_miniPanel->setSpectrumSettings(AppSettings::instance().GetSpectrumSettingsMP());
    m_miniPanel->activateWindow();
    showMiniVolume();
    // The mini player stands in for the window, which it brings back.
    if (isVisible())
        hide();
    followVisibility();

    AppStream *stream = currentStream();
    updateStreamDisplay(stream);
    updateStreamCount(false);
    m_miniShownPending = true;
    // Without an open stream handle the method ends here, and the panel's texts, logo and cover
    // link are left as they are.
    if (!stream || stream->GetStreamHandle() == 0)
        return;

    const int state = stream->GetPlayState();
    // While the stream connects or downloads, the window's own labels are copied; in other states
    // updateNowPlaying supplies the texts.
    if (state == AppStream::PlayStateConnecting || state == AppStream::PlayStateDownloading) {
        m_miniPanel->setInfoText(m_lblInfo ? m_lblInfo->text() : QString());
        m_miniPanel->setStatusText(m_lblTrack ? m_lblTrack->text() : QString());
    } else {
        updateNowPlaying(stream);
    }

    QPixmap logo;
    // The window's logo is the fallback. Cover art replaces it unless the song comes from the
    // feed, and with neither an empty pixmap is passed on.
    if (m_lblLogo && m_lblLogo->pixmap())
        logo = *m_lblLogo->pixmap();
    if (!stream->coverArt().isNull() && !stream->isSongFromFeed())
        logo = stream->coverArt();
    m_miniPanel->setStationLogo(logo);
    const auto *cover = qobject_cast<const LabelClick *>(coverLabel());
    const auto *logoLabel = qobject_cast<const LabelClick *>(m_lblLogo);
    // The cover's link wins over the logo's. A label that is missing or is no LabelClick casts to
    // null and counts as having no link.
    QString link = cover ? cover->link() : QString();
    if (link.isEmpty() && logoLabel)
        link = logoLabel->link();
    m_miniPanel->setCoverLink(link);
}

// A null stream changes nothing, so the panel keeps showing the previous state.
void Vantrelo::updateStreamDisplay(AppStream *stream)
{
    if (!stream || !m_miniPanel)
        return;
    m_miniPanel->setSpectrumSettings(AppSettings::instance().GetSpectrumSettingsMP());
    showMiniPlayerTitle();
    m_miniPanel->setRecording(isRecording(stream));
    m_miniPanel->setPlaying(isPlaying(stream));
    updateFavoriteButtons(stream);
}

void Vantrelo::toggleMiniPanelOrientation()
{
    AppSettings &settings = AppSettings::instance();
    if (m_miniPanel) {
        // Saved while the old panel still exists, since the pointer is cleared below.
        settings.SaveWindowGeometry(m_miniPanel);
        m_miniPlayer = nullptr;
        // The slot that asked may still be on the stack of the old window.
        m_miniPanel->hide();
        m_miniPanel->deleteLater();
        m_miniPanel = nullptr;
    }
    // The two layouts swap; a stored value that is neither of them is kept unchanged.
    int orientation = settings.GetMiniPanelOrientation();
    if (orientation == MiniPanel::Vertical)
        orientation = MiniPanel::Horizontal;
    else if (orientation == MiniPanel::Horizontal)
        orientation = MiniPanel::Vertical;
    // Stored as well as used, so a panel built later by slot_miniPanel gets the same layout.
    settings.SetMiniPanelOrientation(orientation);
    m_miniPanel = new MiniPanel(orientation);
    m_miniPlayer = m_miniPanel;
    showMiniPlayer();
}

void Vantrelo::setMiniPlayerVolume(int volume)
{
    setVolumeChanged(volume, true);
}

void Vantrelo::toggleVolumeMute()
{
    // The mute state changes first, then the panel is told, because showMiniVolume reads the state
    // from CBass.
    slot_volumeMute();
    showMiniVolume();
}

void Vantrelo::showQuickPresetsMenu(const QPoint &globalPos)
{
    bool presets = false;
    if (m_quickPresetsMenu) {
        // One action with a name other than the placeholder's is enough. A missing menu, an empty
        // one or one holding just the placeholder leaves this false.
        for (QAction *action : m_quickPresetsMenu->actions())
            presets = presets || action->objectName() != QLatin1String("actionPresetsNothingFound");
    }
    if (presets) {
        m_quickPresetsMenu->popup(globalPos);
        return;
    }
    // No quick preset is set (as for a new user): the stations to choose
    // from are the favourites and the recently played ones.
    QMenu stations(m_miniPanel ? static_cast<QWidget *>(m_miniPanel) : this);
    stations.setObjectName(QStringLiteral("menuMiniPlayerStations"));
    // addMenu does not take ownership, so the window's shared submenus outlive this local menu.
    if (m_favoritesMenu)
        stations.addMenu(m_favoritesMenu);
    if (m_recentMenu)
        stations.addMenu(m_recentMenu);
    // With neither submenu added there is nothing to choose, and no menu opens.
    if (!stations.isEmpty())
        QT_EXT::execMenu(&stations, globalPos);
}

void Vantrelo::showMiniPlayerTitle()
{
    if (!m_miniPanel)
        return;
    // The window's title, which follows the station and its track.
    const QString product = QString::fromLatin1(AppTitle);
    QString title = windowTitle();
    // If the product text were P, "P - Jazz" would become "P (Mini) - Jazz"; a title without it
    // passes through unchanged.
    title.replace(product, product + QStringLiteral(" (Mini)"));
    m_miniPanel->setWindowTitle(title);
}

void Vantrelo::restoreFromMiniPlayer()
{
    // The mini player closed: it stays hidden and the window comes back as
    // it was.
    if (m_miniPanel)
        m_miniPanel->hide();
    restoreMainWindow();
    followVisibility();
}

void Vantrelo::slot_setSpectrumBars()
{
    SpectrumBars dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SpectrumSettings main;
    SpectrumSettings mini;
    dialog.mainSettings(main);
    dialog.miniPlayerSettings(mini);
    AppSettings &settings = AppSettings::instance();
    settings.SetSpectrumSettings(main);
    settings.SetSpectrumSettingsMP(mini);
    // The panel takes its new bars at once; the window's own are just stored here.
    if (m_miniPanel)
        m_miniPanel->setSpectrumSettings(mini);
}

void Vantrelo::slot_configureLiveMessengerString()
{
    LiveMessenger dialog(this);
    AppSettings &settings = AppSettings::instance();
    dialog.setString(settings.GetLiveMessengerString());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString text = dialog.string();
    settings.SetLiveMessengerString(text);
    if (AppStream *stream = currentStream()) {
        // A brace marks the text as a format: "Listening" is set as plain text, "Listening to {a}"
        // as a format. Without a current stream the text is just stored.
        if (text.contains(QLatin1Char('{')))
            stream->SetMessengerFormat(text);
        else
            stream->SetMessengerText(text);
    }
}

void Vantrelo::slot_miniPlayerDrop(QDropEvent *event)
{
    // A station plays at once: the mini player has no toolbar to take it as
    // a button. The preset manager's rows carry only their id, so the quick
    // presets are asked first.
    const QMimeData *data = event->mimeData();
    if (data && data->hasFormat(QStringLiteral("text/station_id"))) {
        // Of several dragged stations the first is taken; no ids at all give an empty string,
        // which skips the quick preset lookup.
        const QString stationId =
            StationDragData::decode(data->data(QStringLiteral("text/station_id"))).ids.value(0);
        Preset station;
        bool found = false;
        if (const PresetPtr preset = stationId.isEmpty() ? PresetPtr() : g_quickPresets.find(stationId)) {
            station = *preset;
            found = true;
        } else {
            // Fills station when it succeeds; otherwise the drop falls through to the window's
            // handling below.
            found = findDroppedStation(stationId, dropSource(event), station);
        }
        if (found) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            connectPreset(station, true, true);
            return;
        }
    }
    // Anything else as dropped on the window, away from its toolbars.
    QDropEvent copy(QPoint(-1, -1), event->possibleActions(), event->mimeData(), event->mouseButtons(),
                    event->keyboardModifiers());
    // Starts as not accepted, so isAccepted() afterwards tells whether dropEvent took it.
    copy.ignore();
    dropEvent(&copy);
    if (copy.isAccepted()) {
        // The drag source sees the original event, so the outcome is copied back to it.
        event->setDropAction(copy.dropAction());
        event->accept();
    }
}
