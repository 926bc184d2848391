#pragma once

#include "wishlist/treewishlistview.h"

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
    // The checked tracks, or the menu track alone when none is checked.
    QList<TrackInfo *> chosenTracks() const;

    bool m_showMenu = false;
    const TrackInfo *m_menuTrack = nullptr;
};
