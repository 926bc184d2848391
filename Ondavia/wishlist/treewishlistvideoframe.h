#pragma once

#include "wishlist/treewishlistaudioframe.h"

class TreeWishListVideoView;

// The "Video" page of the bookmarks: the bookmarked videos sorted by title,
// the thumbnail of the current one below, and the audio page's menu made
// for videos. Retitling goes straight to the window; adding and removing go
// by signals.
class TreeWishListVideoFrame : public TreeWishListAudioFrame
{
    Q_OBJECT
public:
    explicit TreeWishListVideoFrame(QWidget *parent = nullptr);

    void initPanel() override;
    void runAction(int code) override;

    void addVideo(const Video *video);
    void removeVideo(const QString &videoId);
    void updateVideo(const Video *video);
    void setVideos(const WishListVideoMap &videos);

    TreeWishListVideoView *videoListView() const { return m_videoList; }
    void showVideoContextMenu(const Video *video);

signals:
    void signal_addToWishList(const Video *video);
    void signal_removeFromWishList(const Video *video);
    void signal_updateWishList(const Video *video);

public slots:
    void slot_videoActivated(const Video *video);
    void slot_videoContextMenu(const Video *video);
    void slot_videoSelected(const Video *video);
    void slot_setImageFinished(QString url);
    void slot_labelMouseButtonLeft(QWidget *widget, QPoint pos);

private:
    void refillVideos();

    TreeWishListVideoView *m_videoList = nullptr;
    // Thumbnail address -> the video id whose thumbnail it is.
    QMap<QString, QString> m_thumbnailMap;
    QSharedPointer<Video> m_currentVideo;
};
