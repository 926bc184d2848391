#pragma once

#include "streams/lastfmtracks.h"

#include "basedialog.h"
#include "qhttpext.h"

#include <QMap>
#include <QSharedPointer>

#include <memory>

class QListWidgetItem;

namespace Ui { class TracksDlgClass; }

// A small list dialog of tracks. In file-choice mode it lists the files a
// track-file search found and hands back the one picked; in track-search
// mode the user types an artist, picks one of the artist's albums from the
// cover server and a track of it, which is searched and offered as files.
class TracksDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    TracksDlg(QWidget *parent, bool fileMode);
    ~TracksDlg() override;

    void fillTrackFiles(const LastFMTracks &tracks);
    const LastFMTracks::TrackFile *chosenFile() const { return m_chosenFile; }
    void search(const QString &artist, const QString &album);
    void requestTracks(const QString &artist, const QString &album);

    Ui::TracksDlgClass *form() const { return ui.get(); }

signals:
    void signal_trackFileActivated(const LastFMTracks::TrackFile *file);
    void signal_trackActivated(const LastFMTracks::Track *track);

public slots:
    void slot_trackItemActivated(QListWidgetItem *item);
    void slot_Play();
    void slot_albumsCurrentIndexChanged(const QString &album);
    void slot_httpFinished(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_Search();
    void slot_trackActivated(const LastFMTracks::Track *track);

private:
    int startCoverRequest(const QString &pathAndQuery, const QString &loadingText);
    void showOnlyRow(const QString &text);
    void readAlbums(const QString &text);
    void readTracks(const QString &text);

    std::unique_ptr<Ui::TracksDlgClass> ui;
    const LastFMTracks::TrackFile *m_chosenFile = nullptr;
    int m_tracksRequestId = 0;
    int m_albumsRequestId = 0;
    QString m_artist;
    QT_EXT::QHttpExt *m_downloader = nullptr;
    bool m_fileMode = false;
    bool m_filling = false;
    QMap<int, QSharedPointer<LastFMTracks::Track>> m_tracks;
    LastFMTracks *m_lastFm = nullptr;
};
