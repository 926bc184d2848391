/*
 * Declares the frame that stands between the window and the two bookmark pages. Calls for tracks
 * and for videos run in parallel, and the signals and slots for both share their names and differ
 * only in the argument type, so a connect has to choose with qOverload. The widgets are set up in
 * the constructor and stay the same afterwards; the search timer alone is made later.
 */
#pragma once

#include "browser/treebaseframe.h"
#include "wishlist/wishlisttypes.h"

#include <QFont>
#include <QHash>

// Forward declarations are enough, because the header only stores and returns pointers to these
// types.
class QAction;
class QPushButton;
class QStackedWidget;
class QTimer;
class TreeWishListAudioFrame;
class TreeWishListVideoFrame;

// The "Bookmarks" page of the station browser: the buttons "Audio", "Video"
// and "Options" over the audio and the video wish-list pages. The window
// reaches the pages only through it, and it passes the pages' add, remove
// and update requests on as its own signals.
class TreeWishListFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    using TrackHash = QHash<QString, QSharedPointer<BASS::TrackInfo>>;

    explicit TreeWishListFrame(QWidget *parent = nullptr);
    ~TreeWishListFrame() override;

    // The audio page does not use what the track add, remove and update calls pass; it reads the
    // window's wish list again. The window must change that list before calling.
    void addTrack(const TrackInfo *track);
    void removeTrack(const QString &uniqueId);
    void updateTrack(const TrackInfo *track);
    // Shows exactly the tracks passed in, without asking the window.
    void setTracks(const TrackHash &tracks);
    void addVideo(const Video *video);
    void removeVideo(const QString &videoId);
    void updateVideo(const Video *video);
    void setVideos(const WishListVideoMap &videos);
    // Both lists shown, and the page marked loaded.
    void loadWishLists(const TrackHash &tracks, const WishListVideoMap &videos);

    // The frame owns what these getters return through Qt's parent chain; callers must not delete
    // it.
    TreeWishListAudioFrame *audioPage() const { return m_audioPage; }
    TreeWishListVideoFrame *videoPage() const { return m_videoPage; }
    QStackedWidget *pages() const { return m_pages; }
    QPushButton *audioButton() const { return m_audioButton; }
    QPushButton *videoButton() const { return m_videoButton; }
    QPushButton *optionsButton() const { return m_optionsButton; }
    QAction *checkAllAction() const { return m_checkAllAction; }
    QAction *addCheckedAction() const { return m_addCheckedAction; }

signals:
    // The pointer is meant for use during the emission; a receiver that needs the record later has
    // to copy it.
    void signal_addToWishList(const TrackInfo *track);
    void signal_removeFromWishList(const TrackInfo *track);
    void signal_updateWishList(const TrackInfo *track);
    void signal_addToWishList(const Video *video);
    void signal_removeFromWishList(const Video *video);
    void signal_updateWishList(const Video *video);

public slots:
    void slot_addToWishList(const TrackInfo *track);
    void slot_removeFromWishList(const TrackInfo *track);
    void slot_updateWishList(const TrackInfo *track);
    void slot_addToWishList(const Video *video);
    void slot_removeFromWishList(const Video *video);
    void slot_updateWishList(const Video *video);
    void slot_buttonAudioClicked();
    void slot_buttonVideoClicked();
    void slot_swCurrentChanged(int index);
    void slot_buttonOptions();
    void slot_checkAllAction();
    void slot_addCheckedAction();
    void slot_exportAction();
    void slot_importAction();
    void slot_buttonPlaylistClicked();
    void slot_buttonSelPlaylistClicked();
    void slot_textTextChanged(QString text);
    void slot_searchTimerUpdate();
    void slot_Search();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFont m_normalFont;
    QFont m_boldFont;
    QStackedWidget *m_pages = nullptr;
    TreeWishListAudioFrame *m_audioPage = nullptr;
    TreeWishListVideoFrame *m_videoPage = nullptr;
    QPushButton *m_audioButton = nullptr;
    QPushButton *m_videoButton = nullptr;
    QPushButton *m_optionsButton = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_importAction = nullptr;
    QAction *m_checkAllAction = nullptr;
    QAction *m_addCheckedAction = nullptr;
    // Null until the first text change.
    QTimer *m_searchTimer = nullptr;
    // The state last given to setAllChecked; each call of slot_buttonPlaylistClicked flips it.
    bool m_checkAll = false;
    // Set by a text change, cleared by the next timer tick.
    bool m_searchPending = false;
};
