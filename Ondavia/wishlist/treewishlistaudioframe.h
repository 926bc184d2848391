#pragma once

#include "browser/treebaseframe.h"
#include "wishlist/wishlisttypes.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QSharedPointer>

class QAction;
class QMenu;
class TreeImageFrame;
class TreeWishListView;
namespace QT_EXT { class LabelEx; }

// The "Audio" page of the bookmarks: the bookmarked tracks sorted by name,
// the cover of the current one below, and a menu to play, search, add to the
// artist playlist, remove or edit a bookmark. It never writes the wish list:
// additions, removals and edits go to the window by signals, and the window
// refills the page.
class TreeWishListAudioFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    using TrackHash = QHash<QString, QSharedPointer<BASS::TrackInfo>>;

    // The menu actions' codes (the action's data).
    enum ActionCode {
        ActionGoogle = 2,
        ActionYoutube = 3,
        ActionArtistTracks = 4,
        ActionPlay = 5,
        ActionBookmark = 6,
        ActionRemove = 7,
        ActionProperties = 8,
        ActionAddToPlaylist = 10,
        ActionAddToPlaylistAsVideo = 11,
    };

    explicit TreeWishListAudioFrame(QWidget *parent = nullptr);
    ~TreeWishListAudioFrame() override;

    void initPanel() override;
    // Runs a menu action on the current track, which is cleared afterwards.
    virtual void runAction(int code);

    // The window's calls after it changed its track wish list.
    void addTrack(const TrackInfo *track);
    void removeTrack(const QString &uniqueId);
    void updateTrack(const TrackInfo *track);
    void setTracks(const TrackHash &tracks);

    TreeWishListView *listView() const { return m_list; }
    QT_EXT::LabelEx *imageLabel() const;
    QAction *action(int code) const;
    const QList<QAction *> &menuActions() const { return m_actions; }
    // Picture locations waiting for their picture.
    int pendingPictures() const { return m_pictureMap.size(); }

    void showContextMenu(const TrackInfo *track);

signals:
    void signal_addToWishList(const TrackInfo *track);
    void signal_removeFromWishList(const TrackInfo *track);
    void signal_updateWishList(const TrackInfo *track);

public slots:
    void slot_Action(QAction *action);
    void slot_trackActivated(const TrackInfo *track);
    void slot_trackContextMenu(const TrackInfo *track);
    void slot_trackSelected(const TrackInfo *track);
    void slot_setImageFinished(QString url);
    // The picture did not come: the frame says from where and why.
    void slot_setImageError(QString message);
    void slot_labelMouseButtonLeft(QWidget *widget, QPoint pos);

protected:
    // The window's bookmarks refilled into the list, sorted by name.
    void refillTracks();
    // A menu of the page's actions less the ones named, with its separators.
    QMenu *buildMenu(const QList<int> &leftOut);
    TreeImageFrame *makeImageFrame(int pictureWidth, int height, bool appFontFirst);

    TreeImageFrame *m_imageFrame = nullptr;
    QList<QAction *> m_actions;

private:
    TreeWishListView *m_list = nullptr;
    // Picture location -> the track id whose cover it is; the record is
    // looked up in the list when the picture arrives.
    QMap<QString, QString> m_pictureMap;
    // The picture location last asked for.
    QString m_shownPicture;
    QSharedPointer<TrackInfo> m_currentTrack;
};
