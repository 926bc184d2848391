#pragma once

#include "browser/treebaseframe.h"
#include "streams/lastfmtracks.h"
#include "wishlist/wishlisttypes.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QSharedPointer>

class AlbumsView;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class TagsLabel;
class TagsLabelScroll;

namespace QT_EXT { class LineEditFilter; }

// The "Music" panel: the user types an artist (with suggestions) or a tag,
// or picks a saved artist, and sees the artist's top tracks, albums as a
// cover flow, an album's tracks, similar artists (a tag's top artists) and,
// with Backspace, an artist-radio playlist. Tracks play on demand, go to the
// artist playlist or into the bookmarks.
class TreeArtistTracksFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    // The top tracks (0) or the artist-radio playlist (2) as requestTracks kinds.
    enum Request { TopTracks = 0, ArtistRadio = 2 };
    enum PageState { TopTracksPage = 0, PlaylistPage = 2 };

    explicit TreeArtistTracksFrame(QWidget *parent = nullptr);
    ~TreeArtistTracksFrame() override;

    void showArtist(const QString &artist);
    void showAlbums(const QString &artist);
    void initPanel() override;

    // What the panel shows and keeps (the tests and the window read them).
    AlbumsView *albumsView() const { return m_albums; }
    QT_EXT::LineEditFilter *artistBox() const { return m_artistBox; }
    QT_EXT::LineEditFilter *tagBox() const { return m_tagBox; }
    QPushButton *optionsButton() const { return m_optionsButton; }
    TagsLabel *savedArtists() const;
    LastFMTracks *albumsClient() const { return m_albumsClient; }
    QString currentArtist() const { return m_currentArtist; }
    QString albumsArtist() const { return m_albumsArtist; }
    QString albumTitle() const { return m_albumTitle; }
    bool isDownloading() const { return m_downloading; }
    int pageState() const { return m_pageState; }

    // An album's tracks: by its MusicBrainz id, else by its artist and
    // name (never split from one text); while downloading, stops instead.
    virtual void searchAlbum(const LastFMTracks::Album &album);
    virtual void playTrack(const TrackInfo *track);
    virtual void requestTracks(int kind);
    virtual void togglePlaylistPage();

public slots:
    void slot_Search(const QString &text);
    void slot_buttonAlbumsClicked();
    void slot_tagSearch(const QString &tag);
    void slot_similarTrackActivated(QListWidgetItem *item);
    void slot_albumClicked(int index);
    void slot_trackActivated(const TrackInfo *track);
    void slot_lastFMStarted(int kind);
    void slot_lastFMPlaylistStarted(int kind);
    void slot_lastFMReady(int kind);
    void slot_lastFMPlaylistReady(int kind);
    // A request sent nothing or got no answer: the panel says why.
    void slot_lastFMFailed(int kind, const QString &text);
    void slot_tagsLinkClicked(const QString &link);
    void slot_tagsItemSelected(const QString &entry);
    void slot_buttonAddToPlaylistClicked();
    void slot_buttonAddSelToPlaylistClicked();
    // Stops the running downloads of the panel's clients (the window's
    // Cancel).
    void stopAll();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void startDownloading();
    void stopDownloading();
    void addToPlaylist(bool checkedOnly);
    void searchSaved(QString entry);
    void showTopAlbums();
    void showTrackResults();

    QT_EXT::LineEditFilter *m_artistBox = nullptr;
    QT_EXT::LineEditFilter *m_tagBox = nullptr;
    QPushButton *m_optionsButton = nullptr;
    TagsLabelScroll *m_savedRow = nullptr;
    QString m_albumsArtist;
    QString m_albumTitle;
    QString m_currentArtist;
    QString m_radioArtist;
    QStackedWidget *m_pages = nullptr;
    AlbumsView *m_albums = nullptr;
    bool m_downloading = false;
    bool m_busy = false;
    bool m_typedSearch = false;
    QFont m_boldFont;
    QFont m_normalFont;
    int m_pageState = TopTracksPage;
    QList<QSharedPointer<TrackInfo>> m_trackList;
    QHash<QString, QSharedPointer<TrackInfo>> m_playlistHash;
    LastFMTracks *m_tracksClient = nullptr;
    LastFMTracks *m_playlistClient = nullptr;
    LastFMTracks *m_albumsClient = nullptr;
};
