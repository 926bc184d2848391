#pragma once

#include <QDialog>
#include <QList>
#include <QSharedPointer>
#include <QString>

namespace BASS { class TrackInfo; }
namespace Ui { class BackupDlgClass; }
class QCloseEvent;
class QListWidgetItem;
class TrackAPI;
class Video;

// Copies the bookmarked tracks and videos out and back in: to and from two
// files in the data folder ("bookmarks_audio.xml", "bookmarks_video.txt") or
// through the bookmarks service. The two flags pick the mode:
//
//   backup  local   mode
//   true    true    Export    write both files
//   true    false   Upload    add every bookmark on the service, one at a time
//   false   true    Import    read both files, add what is missing
//   false   false   Download  fetch both lists, add what is missing
//
// Import and Download write into the application database only; a caller
// whose dialog ends accepted reloads its wish lists. Every step adds a row to
// the status list. Run modally: the "Close" button accepts while nothing is
// uploading (during an upload it reads "Stop").
class BackupDlg : public QDialog
{
    Q_OBJECT

public:
    BackupDlg(QWidget *parent, bool backup, bool local);
    ~BackupDlg() override;

    // Appends a status row and lets pending events run.
    void addStatus(const QString &text);
    QStringList statusRows() const;
    TrackAPI *client() const { return m_client; }

    // The two files in the data folder.
    static QString audioFilePath();
    static QString videoFilePath();

protected:
    virtual void uploadVideoAt(int index);
    virtual void uploadTrackAt(int index);
    void closeEvent(QCloseEvent *event) override;

public slots:
    void slot_Finished();
    void slot_Progress(QString text);
    void slot_Close();
    void slot_startBackup();
    void slot_startRestore();
    void slot_audioTracksFinished();
    void slot_videoTracksFinished();
    void slot_trackFinished(const QString &id, const QString &message);
    void slot_itemActivated(QListWidgetItem *item);

private:
    void exportFiles();
    void importFiles();
    void startUpload();
    void uploadVideos();
    void startDownload();
    // A bookmark request that could not be sent: its reason is logged and
    // the upload ends, as no answer will come for it.
    void endUnsent();
    void finishLater();
    void showBusy();

    Ui::BackupDlgClass *m_form = nullptr;
    bool m_backup = true;
    bool m_local = true;
    TrackAPI *m_client = nullptr;
    QList<QSharedPointer<BASS::TrackInfo>> m_tracks;
    QList<QSharedPointer<Video>> m_videos;
    int m_trackIndex = -1;
    int m_videoIndex = -1;
    bool m_stopped = false;
    int m_phase = 0;
};
