// The tray icon and its menu (the most used commands, the icon's look, the
// favourites and recent stations), and the pop-up menu of the open streams
// on top of it.
#include "mainwindow/vantrelo.h"

#include "streams/appstream.h"
#include "core/sharedicons.h"
#include "desktophelpers.h"
#include "formatting.h"
#include "messageboxes.h"
#include "menurunner.h"
#include "settings/appsettings.h"
#include "presets/favoritesindex.h"
#include "ui_vantrelo.h"
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "categories/treewrapper.h"
#include "htmlviews/treestationview.h"
#include "panels/treefavoritesframe.h"
#include "widgets/appaction.h"
#include "widgets/minipanel.h"
#include "widgets/submenuside.h"
#include "widgets/traymenu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWheelEvent>

namespace {

struct TrayIconLook
{
    int kind;
    const char *entryText;
    const char *entryIcon;
};

// The looks the user can choose; the entry texts stay untranslated.
constexpr TrayIconLook TrayIconLooks[] = {
    {1, "Icon1", "Application.ico"},
    {2, "Icon2", "Speaker.ico"},
    {3, "Icon3", "Vantrelo.ico"},
    {4, "Icon4", "TrayIcon1.ico"},
};

constexpr int OpenStreamNameLength = 50;

void checkEntryOfKind(QMenu *menu, int kind)
{
    if (!menu)
        return;
    for (QAction *action : menu->actions())
        action->setChecked(action->data().toInt() == kind);
}

} // namespace

void Vantrelo::createTray()
{
    // 1. The old icon, menu and actions go ("Minimize to tray" stays).
    delete m_trayIcon;
    m_trayIcon = nullptr;
    if (m_trayMenu) {
        // The favourites and recent menus belong to the window, not to the tray.
        for (QAction *action : m_trayMenu->actions())
            m_trayMenu->removeAction(action);
        delete m_trayMenu;
        m_trayMenu = nullptr;
    }
    qDeleteAll(m_trayActions);
    m_trayActions.clear();
    delete m_chooseTrayIconMenu;
    m_chooseTrayIconMenu = nullptr;

    // 2. The tray actions.
    auto makeAction = [this](const QString &text, const QIcon &icon, bool enabled) {
        auto *action = new QAction(icon, text, this);
        action->setEnabled(enabled);
        m_trayActions.append(action);
        return action;
    };
    m_trayBookmarkAction = makeAction(tr("Bookmark Song"), resourceIcon("Add_Bookmark.png"), false);
    connect(m_trayBookmarkAction, &QAction::triggered, this, &Vantrelo::slot_addNowPlayingToWishList);
    m_trayStopAction = makeAction(tr("Stop playing"), resourceIcon("stop_small.png"), false);
    connect(m_trayStopAction, &QAction::triggered, this, &Vantrelo::slot_stopStation);
    m_trayRecordAction = makeAction(tr("Start recording"), g_iconRecordingMini, false);
    connect(m_trayRecordAction, &QAction::triggered, this, &Vantrelo::slot_Record);
    m_trayNextAction = makeAction(tr("Next track"), resourceIcon("forward.png"), false);
    connect(m_trayNextAction, &QAction::triggered, this, &Vantrelo::slot_NextTrack);
    m_trayVolumeAction = new AppAction(tr("Toggle volume mute"), this);
    m_trayVolumeAction->setIcon(g_iconSpeaker.isNull() ? resourceIcon("speaker_medium_16.png") : g_iconSpeaker);
    m_trayVolumeAction->setEnabled(false);
    m_trayActions.append(m_trayVolumeAction);
    connect(m_trayVolumeAction, &AppAction::signal_mouseWheelUp, this, &Vantrelo::slot_incVolume);
    connect(m_trayVolumeAction, &AppAction::signal_mouseWheelDown, this, &Vantrelo::slot_decVolume);
    connect(m_trayVolumeAction, &QAction::triggered, this, &Vantrelo::slot_volumeMute);
    m_shownMuteState = -1;
    m_trayRestoreAction = makeAction(tr("Restore"), QIcon(), true);
    connect(m_trayRestoreAction, &QAction::triggered, this, &Vantrelo::slot_messageClicked);
    m_trayAddFavoriteAction = makeAction(tr("Add to Favorites"), resourceIcon("Add_Favorite.png"), false);
    connect(m_trayAddFavoriteAction, &QAction::triggered, this, &Vantrelo::slot_addToFavs);
    m_trayRemoveFavoriteAction = makeAction(tr("Remove from favorites"), resourceIcon("Remove_Favorite.png"), false);
    connect(m_trayRemoveFavoriteAction, &QAction::triggered, this, &Vantrelo::slot_removeFromFavs);
    m_trayExitAction = makeAction(tr("Exit"), QIcon(), true);
    connect(m_trayExitAction, &QAction::triggered, this, &Vantrelo::slot_doExit);

    // 3. "Choose tray icon".
    m_chooseTrayIconMenu = new QMenu(tr("Choose tray icon"), this);
    m_chooseTrayIconMenu->setObjectName(QStringLiteral("menuChooseTrayIcon"));
    for (const TrayIconLook &look : TrayIconLooks) {
        QAction *entry = m_chooseTrayIconMenu->addAction(resourceIcon(look.entryIcon), QLatin1String(look.entryText));
        entry->setCheckable(true);
        entry->setData(look.kind);
    }
    checkEntryOfKind(m_chooseTrayIconMenu, AppSettings::instance().GetTrayIconID());
    connect(m_chooseTrayIconMenu, &QMenu::triggered, this, &Vantrelo::slot_chooseTrayIcon);

    // 4 and 5. "Favorites" and "Recently played" are the window's own menus
    // (made with the favourites, also in the Configure menu), shown here too.

    // 6. The menu.
    m_trayMenu = new TrayMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("trayMenu"));
    connect(m_trayMenu, &TrayMenu::signal_mouseWheelUp, this, &Vantrelo::slot_incVolume);
    connect(m_trayMenu, &TrayMenu::signal_mouseWheelDown, this, &Vantrelo::slot_decVolume);
    // The commands that need a playing stream follow the current one;
    // "Bookmark Song" stays as the song made it (on until it is bookmarked),
    // and the favourite entries ask the favourites.
    connect(m_trayMenu, &QMenu::aboutToShow, this, [this] {
        AppStream *current = currentStream();
        const bool open = current && current->isOpen();
        for (QAction *action : {m_trayStopAction, m_trayRecordAction, static_cast<QAction *>(m_trayVolumeAction)})
            action->setEnabled(open);
        if (open)
            m_trayRecordAction->setText(current->isRecording() ? tr("Stop recording") : tr("Start recording"));
        // A radio station has no next track; the next open station is one.
        QList<AppStream *> streams;
        m_streams->collectOpen(streams, false);
        m_trayNextAction->setEnabled(open
                                     && (current->isPlaylist() || current->isTrackList() || current->isLastFM()
                                         || streams.size() > 1));
        // The icon can be chosen only where a notification area shows it.
        m_chooseTrayIconMenu->menuAction()->setEnabled(m_trayIcon && QSystemTrayIcon::isSystemTrayAvailable());
        updateFavoriteButtons(current);
    });
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(m_trayRestoreAction);
    m_trayMenu->addAction(m_trayVolumeAction);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(m_trayStopAction);
    m_trayMenu->addAction(m_trayRecordAction);
    m_trayMenu->addAction(m_trayBookmarkAction);
    m_trayMenu->addAction(m_trayNextAction);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(m_trayAddFavoriteAction);
    m_trayMenu->addAction(m_trayRemoveFavoriteAction);
    m_trayMenu->addSeparator();
    if (m_quickPresetsMenu)
        m_trayMenu->addMenu(m_quickPresetsMenu);
    if (QMenu *setMenu = setPresetMenu()) {
        // The entry is shared with the Configure menu, where it works.
        m_trayMenu->addMenu(setMenu);
        connect(setMenu, &QMenu::triggered, this, &Vantrelo::slot_presetSetActionTriggered, Qt::UniqueConnection);
    }
    m_trayMenu->addSeparator();
    // The tray's menu opens at the screen's edge: the sub-menus of these two
    // open on the side their menu had room on.
    if (m_favoritesMenu) {
        m_trayMenu->addMenu(m_favoritesMenu);
        SubmenuSide::keep(m_favoritesMenu);
    }
    if (m_recentMenu) {
        m_trayMenu->addMenu(m_recentMenu);
        SubmenuSide::keep(m_recentMenu);
    }
    m_trayMenu->addMenu(m_chooseTrayIconMenu);
    m_trayMenu->addSeparator();

    // 7. "Minimize to tray", once.
    if (!m_minimizeToTrayAction) {
        m_minimizeToTrayAction = new QAction(tr("Minimize to tray"), ui->menuFile);
        m_minimizeToTrayAction->setObjectName(QStringLiteral("actionMinimizeToTray"));
        m_minimizeToTrayAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
        m_minimizeToTrayAction->setShortcutContext(Qt::ApplicationShortcut);
        connect(m_minimizeToTrayAction, &QAction::triggered, this, &Vantrelo::slot_minimizeToTray);
        ui->menuFile->addAction(m_minimizeToTrayAction);
    }
    m_trayMenu->addAction(m_minimizeToTrayAction);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(m_trayExitAction);

    // 8. The icon.
    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setContextMenu(m_trayMenu);
    m_trayIcon->setIcon(g_iconTray);
    m_trayIcon->setToolTip(QString::fromLatin1(AppTitle));
    connect(m_trayIcon, &QSystemTrayIcon::messageClicked, this, &Vantrelo::slot_messageClicked);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &Vantrelo::slot_iconActivated);
    m_trayMenu->watchTrayIcon(m_trayIcon);
    updateMuteDisplay();

    // 9. Shown: a notification area that starts later (a panel after the
    // program, or one that restarts) gets the icon when it comes, as Qt
    // watches for the desktop's tray. Without one now the user is told
    // once: a desktop without it (GNOME's own) stays so, and a box at every
    // start would only be in the way.
    setMenuAccelerators(m_trayMenu);
    m_trayIcon->show();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (m_constructed) {
        showTrayNotice();
    } else {
        // The window being made is not on screen yet: the notice comes
        // when it first shows.
        m_trayNoticePending = true;
    }
}

void Vantrelo::showTrayNotice()
{
    AppSettings &settings = AppSettings::instance();
    if (settings.GetTrayNoticeShown())
        return;
    // Marked first: the box waits for the user, and a start meanwhile
    // must not show it again.
    settings.SetTrayNoticeShown(true);
    // The desktop runs no notification area (a panel without one, a bare
    // window manager): the program's icon has nowhere to go until one runs.
    QT_EXT::msgInformation(tr("The desktop shows no notification area: the tray icon appears once one runs, "
                              "and until then \"Minimize to tray\" minimizes the window to the task bar"));
}

void Vantrelo::showPendingTrayNotice()
{
    if (!m_trayNoticePending)
        return;
    m_trayNoticePending = false;
    if (!isTrayIconShown())
        showTrayNotice();
}

bool Vantrelo::isTrayIconShown() const
{
    // Shown in a notification area, not only waiting for one.
    return m_trayIcon && m_trayIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void Vantrelo::setTrayIconKind(int kind)
{
    if (kind < 2 || kind > 4)
        kind = 1;
    m_trayIconKind = kind;
    setTrayIconFiles(kind);
    updateTrayIcon(currentStream());
    checkEntryOfKind(m_chooseTrayIconMenu, AppSettings::instance().GetTrayIconID());
}

void Vantrelo::updateTrayIcon(AppStream *stream)
{
    if (!m_trayIcon)
        return;
    const bool recording = stream && m_streams->contains(stream) && stream->isRecording();
    m_trayIcon->setIcon(recording ? g_iconTrayRecording : g_iconTray);
}

void Vantrelo::updateTrayToolTip(AppStream *stream)
{
    if (!m_trayIcon || !stream)
        return;
    QString text = QStringLiteral("Ondavia");
    if (stream->isOpen()) {
        text += QLatin1Char('\n') + stream->GetDisplayName();
        const QString song = stream->GetCurrentSong().artistTitle();
        if (!song.isEmpty())
            text += QLatin1Char('\n') + song;
    }
    m_trayIcon->setToolTip(text);
}

void Vantrelo::showTrayMenu(const QPoint &globalPos)
{
    showTrayMenu(globalPos, false);
}

void Vantrelo::showTrayMenu(const QPoint &globalPos, bool forMiniPlayer)
{
    if (!m_trayMenu)
        return;
    m_trayMenuForMiniPlayer = forMiniPlayer;
    if (AppStream *current = currentStream())
        m_trayVolumeAction->setEnabled(current->isOpen());
    QT_EXT::execMenu(m_trayMenu, globalPos);
    m_trayMenuForMiniPlayer = false;
}

void Vantrelo::slot_chooseTrayIcon(QAction *action)
{
    if (!action)
        return;
    AppSettings::instance().SetTrayIconID(action->data().toInt());
    setTrayIconKind(action->data().toInt());
}

// ---- the open streams ---------------------------------------------------------------

quint64 Vantrelo::streamKey(const AppStream *stream)
{
    return static_cast<quint64>(reinterpret_cast<quintptr>(stream));
}

AppStream *Vantrelo::streamForKey(quint64 key, bool openOnly) const
{
    if (key == 0)
        return nullptr;
    // The key is compared, never followed: only a stream the registry still
    // holds is handed out.
    QList<AppStream *> streams;
    if (openOnly)
        m_streams->collectOpen(streams, false);
    else
        m_streams->allStreams(streams);
    for (AppStream *stream : qAsConst(streams)) {
        if (streamKey(stream) == key)
            return stream;
    }
    return nullptr;
}

void Vantrelo::slot_popupMenu()
{
    runOpenStreamsMenu(-1, -1);
}

void Vantrelo::showOpenStreamsMenu(const QPoint &globalPos)
{
    runOpenStreamsMenu(globalPos.x(), globalPos.y());
}

void Vantrelo::runOpenStreamsMenu(int x, int y)
{
    if (!m_trayMenu)
        return;
    AppStream *current = currentStream();
    if (current && m_trayVolumeAction)
        m_trayVolumeAction->setEnabled(current->isOpen());

    QList<AppStream *> open;
    m_streams->collectOpen(open, false);
    QList<QAction *> entries;
    QFont bold = *appFont();
    bold.setBold(true);
    for (AppStream *stream : qAsConst(open)) {
        auto *action = new QAction(this);
        const PresetPtr favorite = findFavoriteStation(stream->GetStationID());
        if (favorite)
            setStationActionIcon(action, *favorite);
        else
            action->setIcon(resourceIcon("RadioStation.ico"));
        action->setText(streamMenuText(stream->GetDisplayName(OpenStreamNameLength).left(OpenStreamNameLength)));
        action->setData(streamKey(stream));
        if (stream == current)
            action->setFont(bold);
        entries.append(action);
    }
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    entries.append(separator);
    QT_EXT::setMenuAccelerators(entries, false);

    QList<QAction *> all = entries;
    all += m_trayMenu->actions();
    QAction *chosen = QT_EXT::execMenuAtCursor(all, false, x, y);

    // The streams may have changed while the menu was open: only the key of
    // the chosen entry is read, and it is looked up again.
    quint64 key = 0;
    if (chosen && entries.contains(chosen))
        key = chosen->data().toULongLong();
    qDeleteAll(entries);
    if (AppStream *stream = streamForKey(key, true))
        setCurrentStream(stream, false);
}

void Vantrelo::slot_stopAllMenu(QAction *action)
{
    if (!action || !action->data().isValid())
        return;
    if (AppStream *stream = streamForKey(action->data().toULongLong(), true))
        stopStream(stream, false, true);
}

void Vantrelo::slot_popupActivated(AppStream *stream, QSystemTrayIcon::ActivationReason reason)
{
    // A click on the notice: its stream becomes current; with Shift held the
    // window comes back as well. The notice may outlive its stream.
    if (reason != QSystemTrayIcon::DoubleClick && reason != QSystemTrayIcon::Trigger)
        return;
    AppStream *live = streamForKey(streamKey(stream), true);
    if (live && live != currentStream())
        setCurrentStream(live, false);
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
        if (live)
            setCurrentStream(live, false);
        restoreMainWindow();
    }
}

void Vantrelo::slot_selectStream()
{
    // The key is only compared: a stream closed within the second (its
    // record kept by the registry for the next start) is not selected.
    const quint64 key = m_selectLaterKey;
    m_selectLaterKey = 0;
    if (AppStream *stream = streamForKey(key, true))
        setCurrentStream(stream, false);
}

void Vantrelo::showMiniPlayerTrayMenu(const QPoint &globalPos)
{
    showTrayMenu(globalPos, true);
}

bool Vantrelo::isMinimizeToTrayActive() const
{
    return isTrayIconShown() && AppSettings::instance().GetMinimizeToTray();
}

void Vantrelo::miniPlayerMinimizedToTray()
{
    m_hidePending = true;
}

void Vantrelo::minimizedToTray()
{
    m_hidePending = true;
    // The mini player in use comes back once the windows have gone.
    if (m_miniPanel && m_miniPanel->isVisible()) {
        m_miniReturnPending = true;
        runDelayed(1000, [this] {
            // The hide comes first when the tick has not run yet: a tick
            // after the return would take the mini player away again.
            hideIfMinimizedToTray();
            m_miniReturnPending = false;
            slot_showMiniPanel();
        });
    }
}

void Vantrelo::hideIfMinimizedToTray()
{
    if (!m_hidePending)
        return;
    m_hidePending = false;
    // A mini player about to come back is left as it is.
    if (m_miniPanel && !m_miniReturnPending)
        m_miniPanel->hide();
    hide();
}

void Vantrelo::activateShownMiniPlayer()
{
    // The mini player shown since the last tick takes the keyboard: by now
    // the window it replaced has gone.
    if (!m_miniShownPending)
        return;
    m_miniShownPending = false;
    if (m_miniPanel && m_miniPanel->isVisible()) {
        m_miniPanel->setFocus();
        m_miniPanel->activateWindow();
    }
}

void Vantrelo::updateFavoritesLogo(const QString &stationId)
{
    if (stationId.isEmpty())
        return;
    // The favourites list of the browser and the favourites page's grid.
    if (TreeWrapper *wrapper = categoryWrapper(BrowserCategory::Favorites)) {
        if (TreeStationView *view = wrapper->view())
            view->updateLogo(stationId, false);
    }
    QWidget *page = categoryPanel(BrowserCategory::Favorites);
    auto *favorites = qobject_cast<TreeFavoritesFrame *>(page);
    if (!favorites && page)
        favorites = page->findChild<TreeFavoritesFrame *>();
    if (favorites)
        favorites->updateStationLogo(stationId, false);
}

void Vantrelo::slot_showNewTrackMessage()
{
    const bool on = AppSettings::instance().ToggleShowNewTrackMessage();
    ui->actionShow_New_Track_Message->setChecked(on);
    m_showNewTrackMessage = on;
}

void Vantrelo::slot_stretchCoverArt()
{
    const bool on = AppSettings::instance().ToggleScaleCoverArt();
    ui->actionStretch_cover_art->setChecked(on);
    m_stretchCover = on;
    if (QLabel *label = coverLabel()) {
        label->setScaledContents(on);
        // Unscaled, the picture shown is fitted into the label once more.
        if (!on)
            fitCoverPixmap(nullptr);
    }
}

void Vantrelo::slot_sendToLiveMessenger()
{
    const bool on = AppSettings::instance().ToggleSendToLiveMessenger();
    ui->actionSend_To_Live_Messenger->setChecked(on);
    if (AppStream *stream = currentStream())
        stream->SetMessengerNowPlaying(on);
}

void Vantrelo::slot_changeAppFont()
{
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        if (QT_EXT::msgQuestionYesNo(tr("Do you wish to reset the application font?"), QString(), this)
            != QT_EXT::MsgYes)
            return;
        AppSettings::instance().ClearAppFont();
        promptRestart(false, false);
        return;
    }
    QFontDialog dialog(*appFont(), this);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    AppSettings::instance().SetAppFont(chosen);
    *appFont() = chosen;
    QApplication::setFont(chosen);
    // The window's font change hands it on to the pages, toolbars and menus;
    // a window whose font was already the new one has no change to tell.
    const bool changes = font() != chosen;
    setFont(chosen);
    if (!changes)
        applyFontToChildren(chosen);
}

void Vantrelo::applyFontToChildren(const QFont &font)
{
    if (m_treeTabsFrame) {
        QList<QWidget *> pages;
        m_treeTabsFrame->allPanels(pages);
        for (QWidget *page : qAsConst(pages)) {
            if (page)
                page->setFont(font);
        }
        for (QWidget *own : m_treeTabsFrame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            own->setFont(font);
        m_treeTabsFrame->setFont(font);
    }
    for (QToolBar *bar : toolBars()) {
        if (bar)
            bar->setFont(font);
    }
    // Menus are windows of their own: the window's font does not reach them.
    for (QAction *action : menuBar()->actions()) {
        if (action->menu())
            action->menu()->setFont(font);
    }
    menuBar()->setFont(font);
}

void Vantrelo::slot_iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        if (m_trayMenu)
            m_trayMenu->activateWindow();
        break;
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::Trigger:
        restoreMainWindow();
        break;
    default:
        break;
    }
}

void Vantrelo::slot_messageClicked()
{
    restoreMainWindow();
}

void Vantrelo::slot_doExit()
{
    quit();
}

void Vantrelo::slot_minimizeToSystemTray()
{
    AppSettings &settings = AppSettings::instance();
    const bool on = !settings.GetMinimizeToTray();
    settings.SetMinimizeToTray(on);
    ui->actionMinimize_to_system_tray->setChecked(on);
    ui->actionShow_New_Track_Message->setEnabled(on);
    showTrayIconFor(on);
}

void Vantrelo::showTrayIconFor(bool minimizeToTray)
{
    if (!minimizeToTray) {
        if (m_trayIcon)
            m_trayIcon->hide();
        return;
    }
    if (m_trayIcon)
        m_trayIcon->show();
    else
        createTray();
}
