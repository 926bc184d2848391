#pragma once

#include "browser/treebaseframe.h"
#include "tracks/trackimport.h"
#include "wishlist/wishlisttypes.h"

#include <QHash>
#include <QList>
#include <QSharedPointer>

class QAction;
class QStackedWidget;
class QPushButton;
class QToolButton;
class TagsLabel;
class TreeArtistTracks;

// The "Playlist" panel: the user's current artist playlist (tracks played
// on demand one after the other), its playlist files in the playlists
// folder listed as links at the bottom, and the readers of pasted and
// dropped song lists.
class TreeArtistPlaylistFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    using TrackList = TrackImport::TrackList;
    using TrackHash = TrackImport::TrackHash;

    enum Action { Play = 1, Remove = 2, Copy = 3, Paste = 4, Open = 5, Save = 6, ShowLyrics = 7 };

    explicit TreeArtistPlaylistFrame(QWidget *parent = nullptr);
    ~TreeArtistPlaylistFrame() override;

    QSharedPointer<TrackInfo> currentTrack() const { return m_currentTrack; }
    TreeArtistTracks *trackView() const { return m_view; }
    TagsLabel *savedPlaylists() const { return m_savedRow; }
    const TrackList &playlist() const { return m_playlist; }
    QString playlistName() const { return m_playlistName; }
    QString playlistPath() const { return m_playlistPath; }

    // The track the playlist moves on to (the first unplayed row after the
    // current one); with makeCurrent it becomes the current track.
    QSharedPointer<TrackInfo> nextTrack(bool makeCurrent);

    void loadPlaylist(const QString &path);
    void addTracks(const TrackList &tracks);
    void addTracks(const TrackHash &tracks, bool asVideo);
    void removeTracks(const QList<TrackInfo *> &tracks);
    // Writes the view's checked tracks (all when none is checked); true
    // when the file was written.
    bool savePlaylist(const QString &path, bool asVideo);

    virtual void parseTracks(const QString &text, TrackList &out);
    virtual void playTrack(const QSharedPointer<TrackInfo> &track);
    virtual void showContextMenu(bool withTrack);

public slots:
    // Song lists from the main window (drops, music-link look-ups, pastes);
    // each returns the number of tracks read. A text with tabs is a table.
    int addTracksFromText(const QString &text);
    int addTracksFromTable(const QString &text);
    int addTracksFromHtml(const QString &text);

    void slot_trackActivated(const TrackInfo *track);
    void slot_trackContextMenu(const TrackInfo *track);
    void slot_Remove();
    void slot_Open();
    void slot_Save();
    void slot_SaveAs();
    void slot_SaveAsVideo();
    void slot_Action(QAction *action);
    void slot_tagsLinkClicked(const QString &link);
    void slot_tagsItemSelected(const QString &entry);
    void slot_tagsItemDeleted(const QString &entry);

private:
    // True when the playlist was written; false when there was nothing to
    // write, a dialog was cancelled or the file could not be written.
    bool save(bool asVideo);
    void refill();
    void paste();
    void copyTracks() const;
    void openSaved(QString entry);
    void viewTracks(QList<TrackInfo *> &out, bool checkedFirst) const;
    // The playlist's own record behind a row's pointer (copies of one track
    // share its id, so the id alone does not tell them apart).
    QSharedPointer<TrackInfo> record(const TrackInfo *track) const;
    // An unplayed playlist entry equal to the track.
    static bool sameEntry(const TrackInfo &entry, const TrackInfo &track);
    static QString baseName(const QString &path);
    void showName();

    TrackList m_playlist;
    QStackedWidget *m_pages = nullptr;
    TreeArtistTracks *m_view = nullptr;
    TagsLabel *m_savedRow = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_openButton = nullptr;
    QToolButton *m_saveButton = nullptr;
    QSharedPointer<TrackInfo> m_currentTrack;
    QSharedPointer<TrackInfo> m_menuTrack;
    QString m_playlistName;
    QString m_playlistPath;
};
