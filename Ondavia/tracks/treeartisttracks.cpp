/*
 * Gives the track list a context menu that hands tracks to the main window. The view's
 * context-menu signal stores the row's record in m_menuTrack and runs the menu, whose triggered
 * signal leads to slot_Action; that picks the tracks and sends them to the track panel or the wish
 * list. The stored record has to stay set until the menu closes, because slot_Action falls back on
 * it.
 */
#include "tracks/treeartisttracks.h"

#include "core/mainwindowapi.h"

#include "formatting.h"
#include "menurunner.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

TreeArtistTracks::TreeArtistTracks(QWidget *parent, bool showPlayIcon, bool showMenu)
    : TreeWishListView(parent, showPlayIcon), m_showMenu(showMenu)
{
    connect(this, &TreeWishListView::signal_trackContextMenu, this, &TreeArtistTracks::slot_trackContextMenu);
}

void TreeArtistTracks::slot_trackContextMenu(const TrackInfo *track)
{
    if (m_showMenu)
        showContextMenu(track);
}

void TreeArtistTracks::showContextMenu(const TrackInfo *track)
{
    // The row's own record, shared with the list: the menu's action works on
    // it whatever happens to the list while the menu is open.
    m_menuTrack = sharedTrack(track);
    if (!m_menuTrack)
        return;
    QMenu menu(this);
    auto add = [&menu](const QString &text, const char *icon, int code) {
        QAction *action = menu.addAction(QIcon(QString::fromLatin1(icon)), text);
        action->setData(code);
        return action;
    };
    add(tr("Add to playlist"), ":/Vantrelo/Resources/song.png", AddToPlaylist);
    add(tr("Add to playlist as video"), ":/Vantrelo/Resources/Video.ico", AddToPlaylistAsVideo);
    menu.addSeparator();
    add(tr("Add all to playlist"), ":/Vantrelo/Resources/song.png", AddAll);
    add(tr("Add all to playlist as video"), ":/Vantrelo/Resources/Video.ico", AddAllAsVideo);
    menu.addSeparator();
    QAction *bookmark = add(tr("Bookmark"), ":/Vantrelo/Resources/Add_Bookmark.png", Bookmark);
    // Greyed out only when there is a main window and it already lists this track. With no window
    // the entry stays enabled, and slot_Action then merely clears the check marks.
    bookmark->setEnabled(!(mainWindowApi() && mainWindowApi()->isTrackInWishList(*m_menuTrack)));
    connect(&menu, &QMenu::triggered, this, &TreeArtistTracks::slot_Action);
    QT_EXT::execMenu(&menu, QCursor::pos());
    m_menuTrack.reset();
}

// Check marks win over the row under the mouse: with three rows checked and the menu opened on a
// fourth, the three are returned and the fourth is not.
QList<const TrackInfo *> TreeArtistTracks::chosenTracks() const
{
    QList<TrackInfo *> checked;
    checkedTracks(checked);
    QList<const TrackInfo *> chosen(checked.cbegin(), checked.cend());
    if (chosen.isEmpty() && m_menuTrack)
        chosen.append(m_menuTrack.data());
    return chosen;
}

void TreeArtistTracks::slot_Action(QAction *action)
{
    if (!action)
        return;
    const int code = action->data().toInt();
    MainWindowApi *window = mainWindowApi();
    if (code == Bookmark) {
        const QList<const TrackInfo *> chosen = chosenTracks();
        for (const TrackInfo *track : chosen) {
            if (window)
                window->addTrackToWishList(*track);
        }
        uncheckAll();
        return;
    }
    // An action without data reads as code 0, which is none of the enum's values 1 to 5, so it
    // ends here.
    if (code != AddToPlaylist && code != AddToPlaylistAsVideo && code != AddAll && code != AddAllAsVideo)
        return;
    QList<const TrackInfo *> chosen;
    if (code == AddAll || code == AddAllAsVideo) {
        QList<TrackInfo *> all;
        tracks(all);
        chosen = QList<const TrackInfo *>(all.cbegin(), all.cend());
    } else {
        chosen = chosenTracks();
    }
    const bool asVideo = code == AddToPlaylistAsVideo || code == AddAllAsVideo;
    TrackHash hash;
    for (const TrackInfo *track : qAsConst(chosen)) {
        if (!track)
            continue;
        // Each new record is filled from the name and the video choice alone, so the panel does
        // not share the list's own records. The id is the key: two rows with the same id go over
        // as one entry.
        auto record = QSharedPointer<TrackInfo>::create();
        record->setName(track->name(), asVideo);
        hash.insert(track->trackID(), record);
    }
    if (hash.isEmpty())
        return;
    if (window)
        window->showInTrackPanel(hash, 0, asVideo);
    uncheckAll();
}
