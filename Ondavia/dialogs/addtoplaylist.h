#pragma once

#include "basedialog.h"

#include "lastfm.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Picks one of the user's Last.fm playlists and lets the track text be
// edited before it is added there. The playlists load shortly after the
// dialog opens.
class AddToPlaylist : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit AddToPlaylist(QWidget *parent = nullptr);
    ~AddToPlaylist() override;

    void setTrack(const QString &text);
    QString track() const;
    // The id of the chosen playlist; empty when none is chosen.
    QString playlistId() const;

    const BASS::LastFM::PlaylistList &playlists() const { return m_playlists; }

public slots:
    void slot_Init();

private:
    QLabel *m_lblPlaylists = nullptr;
    QComboBox *m_cbPlaylists = nullptr;
    QLabel *m_lblTrack = nullptr;
    QLineEdit *m_teTrack = nullptr;
    QLabel *m_lblHelp = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    BASS::LastFM::PlaylistList m_playlists;
};
