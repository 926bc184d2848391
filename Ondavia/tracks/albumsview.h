#pragma once

#include "browser/treebaseframe.h"

class QLabel;
class QListWidget;
class QStackedWidget;
class TreeArtistTracks;
class TreeWidgetView;

namespace QT_EXT { class PictureFlow; }

// The artist panel's content: the albums as a cover flow along the bottom,
// the similar artists on the left and, in the middle, the top-tracks page
// and the playlist page, one shown at a time. Where the albums go, a notice
// stands while there are none: what to do first, or why nothing came (an
// address that is not set or did not answer).
class AlbumsView : public TreeBaseFrame
{
    Q_OBJECT
public:
    // At most this many similar artists are listed.
    static constexpr int MaxSimilarArtists = 30;

    explicit AlbumsView(QWidget *parent = nullptr);

    QT_EXT::PictureFlow *coverFlow() const { return m_coverFlow; }
    QListWidget *similarList() const { return m_similarList; }
    TreeArtistTracks *topTracksView() const { return m_topTracks; }
    TreeArtistTracks *playlistView() const { return m_playlist; }
    TreeArtistTracks *currentTracksView() const;
    bool isPlaylistShown() const;
    QString pageTitle() const;
    QString albumsTitle() const;

    void showTopTracks();
    void showPlaylist();
    void updatePageTitle();
    void setPageTitle(const QString &text);
    void setAlbumsTitle(const QString &name);
    void setSimilarToolTip(const QString &text);
    void showDownloading();
    // The notice in place of the cover flow; the cover flow again.
    void showNotice(const QString &text);
    void showCoverFlow();
    // The notice shown; empty while the cover flow is shown.
    QString noticeText() const;
    void setSimilarArtists(const QStringList &names);
    // Fetches the artist's similar artists from Last.fm and lists them;
    // returns when the list is filled.
    void loadSimilarArtists(const QString &artist);

private:
    TreeWidgetView *m_albumsPane = nullptr;
    TreeWidgetView *m_similarPane = nullptr;
    TreeWidgetView *m_topTracksPane = nullptr;
    TreeWidgetView *m_playlistPane = nullptr;
    QT_EXT::PictureFlow *m_coverFlow = nullptr;
    QStackedWidget *m_albumsStack = nullptr;
    QLabel *m_notice = nullptr;
    QListWidget *m_similarList = nullptr;
    TreeArtistTracks *m_topTracks = nullptr;
    TreeArtistTracks *m_playlist = nullptr;
    QStackedWidget *m_pages = nullptr;
    QString m_pageTitle;
    QString m_albumsTitle;
};
