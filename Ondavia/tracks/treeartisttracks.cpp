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
    m_menuTrack = track;
    if (m_showMenu)
        showContextMenu(track);
}

void TreeArtistTracks::showContextMenu(const TrackInfo *track)
{
    if (!track)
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
    bookmark->setEnabled(!(mainWindowApi() && mainWindowApi()->isTrackInWishList(*track)));
    connect(&menu, &QMenu::triggered, this, &TreeArtistTracks::slot_Action);
    QT_EXT::execMenu(&menu, QCursor::pos());
}

QList<TrackInfo *> TreeArtistTracks::chosenTracks() const
{
    QList<TrackInfo *> chosen;
    checkedTracks(chosen);
    if (chosen.isEmpty() && m_menuTrack) {
        // The menu track is a record of the shown model; take it from there.
        const QModelIndex index = indexOfTrack(m_menuTrack);
        if (index.isValid())
            chosen.append(trackAt(index.row()));
    }
    return chosen;
}

void TreeArtistTracks::slot_Action(QAction *action)
{
    if (!action)
        return;
    const int code = action->data().toInt();
    MainWindowApi *window = mainWindowApi();
    if (code == Bookmark) {
        const QList<TrackInfo *> chosen = chosenTracks();
        for (TrackInfo *track : chosen) {
            if (window)
                window->addTrackToWishList(*track);
        }
        uncheckAll();
        return;
    }
    if (code != AddToPlaylist && code != AddToPlaylistAsVideo && code != AddAll && code != AddAllAsVideo)
        return;
    QList<TrackInfo *> chosen;
    if (code == AddAll || code == AddAllAsVideo)
        tracks(chosen);
    else
        chosen = chosenTracks();
    const bool asVideo = code == AddToPlaylistAsVideo || code == AddAllAsVideo;
    TrackHash hash;
    for (TrackInfo *track : qAsConst(chosen)) {
        if (!track)
            continue;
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
