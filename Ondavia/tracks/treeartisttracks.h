#pragma once

#include "wishlist/treewishlistview.h"

#include <QSharedPointer>

class QAction;

// A list of an artist's tracks: the bookmark list with an optional menu of
// its own that adds the tracks under the mouse, the checked ones or all of
// them to the artist playlist (as audio or as video) and bookmarks them.
class TreeArtistTracks : public TreeWishListView
{
    Q_OBJECT
public:
    enum Action { AddToPlaylist = 1, AddToPlaylistAsVideo = 2, Bookmark = 3, AddAll = 4, AddAllAsVideo = 5 };

    TreeArtistTracks(QWidget *parent, bool showPlayIcon, bool showMenu);

    virtual void showContextMenu(const TrackInfo *track);

public slots:
    void slot_trackContextMenu(const TrackInfo *track);
    void slot_Action(QAction *action);

private:
    // The checked tracks, or the menu track alone when none is checked; read
    // at once (the list's records live until its next refill).
    QList<const TrackInfo *> chosenTracks() const;

    bool m_showMenu = false;
    // Held while its menu is open: a refill of the list meanwhile (a reply
    // that arrives) drops the list's own records, not this one.
    QSharedPointer<TrackInfo> m_menuTrack;
};
