/*
 * Copies the audio and video wish lists to two files or through TrackAPI, and brings them back, in
 * one of four modes set by the constructor's flags. Export and import do their work in one call.
 * An upload sends one item at a time: slot_trackFinished() takes the answer and sends the next,
 * tracks before videos. A download stores the tracks when they arrive, then asks for the videos.
 * m_phase, both indexes and m_stopped tell a slot where the run stands; an index of -1 means
 * nothing of that kind is being uploaded.
 */
#include "dialogs/backupdlg.h"
#include "ui_backupdlg.h"

#include "core/mainwindowapi.h"
#include "services/trackapi.h"
#include "settings/video.h"
#include "settings/appdatabase.h"
#include "settings/appsettings.h"
#include "trackinfo.h"

#include "core/desktophelpers.h"
#include "core/messageboxes.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace {

// The wish lists as the window keeps them; empty without a window.
MainWindowApi::TrackWishList windowTracks()
{
    MainWindowApi *window = mainWindowApi();
    return window ? window->trackWishList() : MainWindowApi::TrackWishList();
}

MainWindowApi::VideoWishList windowVideos()
{
    MainWindowApi *window = mainWindowApi();
    return window ? window->videoWishList() : MainWindowApi::VideoWishList();
}

// Whether the window or the database holds the bookmark already: the
// database also has what an earlier run of this dialog added and the window
// has not loaded yet.
bool trackKnown(const BASS::TrackInfo &track)
{
    MainWindowApi *window = mainWindowApi();
    if (window && window->isTrackInWishList(track))
        return true;
    return AppDatabase::instance()->isWishListTrack(track);
}

bool videoKnown(const QString &videoId)
{
    MainWindowApi *window = mainWindowApi();
    if (window && window->isVideoInWishList(videoId))
        return true;
    return AppDatabase::instance()->isWishListVideo(videoId);
}

// The ending of a download row: " - Added", or why the database refused.
QString addedText(bool added)
{
    // Call this straight after the add, since the reason is read from the database's last error.
    // An empty error is taken to mean a bookmark without an id. The texts use BackupDlg::tr()
    // because a free function has no translation context of its own.
    if (added)
        return QStringLiteral(" - ") + BackupDlg::tr("Added");
    QString error = AppDatabase::instance()->lastError();
    if (error.isEmpty())
        error = BackupDlg::tr("the bookmark has no id");
    return BackupDlg::tr("Failed") + QStringLiteral(": ") + error;
}

} // namespace

// The two flags give the mode: backup and local is Export, backup alone Upload, local alone
// Import, neither Download. The start button is wired to one direction here and cannot change it
// later; m_local is read when the button is pressed.
BackupDlg::BackupDlg(QWidget *parent, bool backup, bool local)
    : QDialog(parent)
    , m_backup(backup)
    , m_local(local)
{
    m_client = new TrackAPI(this);
    m_form = new Ui::BackupDlgClass;
    m_form->setupUi(this);

    QString mode;
    if (backup)
        mode = local ? tr("Export") : tr("Upload");
    else
        mode = local ? tr("Import") : tr("Download");
    m_form->btStart->setText(mode);
    if (backup)
        connect(m_form->btStart, &QPushButton::clicked, this, &BackupDlg::slot_startBackup);
    else
        connect(m_form->btStart, &QPushButton::clicked, this, &BackupDlg::slot_startRestore);
    m_form->progressBar->setValue(0);
    setWindowTitle(mode);

    // Answers for uploaded tracks and for uploaded videos both arrive through this one signal;
    // slot_trackFinished() tells them apart by m_phase.
    connect(m_client, &TrackAPI::signal_trackFinished, this, &BackupDlg::slot_trackFinished);
    connect(m_client, &TrackAPI::signal_audioTracksFinished, this, &BackupDlg::slot_audioTracksFinished);
    connect(m_client, &TrackAPI::signal_videoTracksFinished, this, &BackupDlg::slot_videoTracksFinished);
    connect(m_form->btClose, &QPushButton::clicked, this, &BackupDlg::slot_Close);
    connect(m_form->lvStatus, &QListWidget::itemActivated, this, &BackupDlg::slot_itemActivated);
    m_form->progressBar->hide();
}

BackupDlg::~BackupDlg()
{
    // The form object is no QObject and has no parent, so it is freed by hand. The widgets it
    // points to belong to the dialog.
    delete m_form;
}

// Export writes to this path and import reads from it, so a changed name would leave earlier
// exports unread. The same holds for the video file.
QString BackupDlg::audioFilePath()
{
    return AppSettings::instance().GetDataFilePath(QStringLiteral("bookmarks_audio.xml"));
}

QString BackupDlg::videoFilePath()
{
    return AppSettings::instance().GetDataFilePath(QStringLiteral("bookmarks_video.txt"));
}

void BackupDlg::addStatus(const QString &text)
{
    m_form->lvStatus->addItem(text);
    // Draws the row during a long loop, but also lets clicks and answers in. Other slots of this
    // dialog may therefore run before addStatus() returns, and callers must check the state again
    // afterwards.
    QCoreApplication::processEvents();
}

QStringList BackupDlg::statusRows() const
{
    QStringList rows;
    for (int i = 0; i < m_form->lvStatus->count(); ++i)
        rows << m_form->lvStatus->item(i)->text();
    return rows;
}

void BackupDlg::closeEvent(QCloseEvent *event)
{
    Q_UNUSED(event)
}

void BackupDlg::slot_Progress(QString text)
{
    addStatus(text);
}

void BackupDlg::slot_itemActivated(QListWidgetItem *item)
{
    if (item)
        QT_EXT::openLocalFile(item->text());
}

void BackupDlg::showBusy()
{
    // A range of 0 to 0 turns the bar into a busy indicator, as the number of bookmarks to come is
    // not known yet.
    m_form->progressBar->setRange(0, 0);
    m_form->progressBar->setValue(0);
    m_form->progressBar->show();
}

void BackupDlg::finishLater()
{
    // The delay lets the calling slot return before slot_Finished() opens its message box.
    QTimer::singleShot(100, this, &BackupDlg::slot_Finished);
}

// ---- export and upload -----------------------------------------------------------

void BackupDlg::slot_startBackup()
{
    if (m_local)
        exportFiles();
    else
        startUpload();
}

void BackupDlg::exportFiles()
{
    m_stopped = false;
    m_form->progressBar->show();
    const BASS::TrackList tracks = windowTracks().values();
    const QString audioPath = audioFilePath();
    if (BASS::TrackInfo::saveList(audioPath, tracks))
        addStatus(audioPath + QStringLiteral(" - ") + tr("saved"));

    const MainWindowApi::VideoWishList videos = windowVideos();
    QList<Video *> plain;
    // The plain pointers are borrowed; the local copy of the wish list keeps the videos alive
    // until saveList() is done.
    for (const QSharedPointer<Video> &video : videos)
        plain << video.data();
    const QString videoPath = videoFilePath();
    if (Video::saveList(plain, videoPath))
        addStatus(videoPath + QStringLiteral(" - ") + tr("saved"));
}

void BackupDlg::startUpload()
{
    m_stopped = false;
    m_form->progressBar->show();
    m_form->btClose->setText(tr("Stop"));
    // A copy of the list, so the indexes stay valid if the window's wish list changes during the
    // upload.
    m_tracks = windowTracks().values();
    // Without tracks no answer would come to start the videos, so they are started here.
    if (m_tracks.isEmpty()) {
        uploadVideos();
        return;
    }
    // The bar counts answers, not sendings: with three tracks it takes the values 1, 2 and 3.
    m_form->progressBar->setRange(1, m_tracks.size());
    // Phase and index are set before the first sending, because an answer can come in while
    // uploadTrackAt() adds its row, and slot_trackFinished() reads both.
    m_phase = 1;
    m_trackIndex = 0;
    uploadTrackAt(0);
}

void BackupDlg::uploadTrackAt(int index)
{
    if (index < 0 || index >= m_tracks.size())
        return;
    const BASS::TrackInfo &track = *m_tracks.at(index);
    if (m_client->addAudioBookmark(track)) {
        addStatus(tr("Uploading") + QStringLiteral(" - ") + track.name());
    } else {
        // A refused sending brings no answer, so the chain from one item to the next would stand
        // still; endUnsent() closes the run instead.
        addStatus(m_client->lastError());
        endUnsent();
    }
}

void BackupDlg::uploadVideoAt(int index)
{
    if (index < 0 || index >= m_videos.size())
        return;
    const Video &video = *m_videos.at(index);
    if (m_client->addVideoBookmark(video)) {
        addStatus(tr("Uploading") + QStringLiteral(" - ") + video.title());
    } else {
        addStatus(m_client->lastError());
        endUnsent();
    }
}

void BackupDlg::endUnsent()
{
    // No answer follows; what comes after would fail for the same reason.
    m_stopped = true;
    m_client->abortUploads();
    // With both indexes at -1 the close button closes the dialog at once instead of asking about a
    // running upload.
    m_trackIndex = -1;
    m_videoIndex = -1;
    finishLater();
}

void BackupDlg::uploadVideos()
{
    m_form->btClose->setText(tr("Stop"));
    m_videos = windowVideos().values();
    // Keeps the upper end from falling below 1 when there are no videos.
    m_form->progressBar->setRange(1, qMax(1, m_videos.size()));
    if (m_videos.isEmpty()) {
        finishLater();
        return;
    }
    // From here on slot_trackFinished() counts answers as videos. As with the tracks, this must
    // stand before the first sending.
    m_phase = 2;
    m_videoIndex = 0;
    uploadVideoAt(0);
}

void BackupDlg::slot_trackFinished(const QString &id, const QString &message)
{
    Q_UNUSED(id)
    if (m_stopped)
        return;
    // Shown for a failed item too, as the message is the answer's own text; the run goes on with
    // the next item.
    addStatus(message);
    if (m_phase == 1) {
        // The Stop button may have been pressed while the row was added. The index is then -1, and
        // counting on would start the upload again from the first track.
        if (m_trackIndex == -1)
            return;
        ++m_trackIndex;
        m_form->progressBar->setValue(m_trackIndex);
        if (m_trackIndex < m_tracks.size()) {
            uploadTrackAt(m_trackIndex);
        } else {
            // The last track has been answered. The index is given up before the videos start, so
            // that slot_Close() sees which kind is running.
            m_trackIndex = -1;
            if (!m_stopped)
                uploadVideos();
        }
    } else if (m_phase == 2) {
        if (m_videoIndex == -1)
            return;
        ++m_videoIndex;
        m_form->progressBar->setValue(m_videoIndex);
        if (m_videoIndex < m_videos.size()) {
            uploadVideoAt(m_videoIndex);
        } else {
            m_videoIndex = -1;
            finishLater();
        }
    }
}

void BackupDlg::slot_Close()
{
    // Nothing is being uploaded, so the button means Close. Otherwise it means Stop, and the
    // dialog stays open to show the rows.
    if (m_trackIndex == -1 && m_videoIndex == -1) {
        accept();
        return;
    }
    // Set before the uploads are aborted, so an answer that still arrives is dropped by
    // slot_trackFinished().
    m_stopped = true;
    m_client->abortUploads();
    m_trackIndex = -1;
    // No video index means the tracks were being sent, so the videos can still be offered.
    // Stopping during the videos ends the run without a question.
    if (m_videoIndex == -1) {
        if (QT_EXT::msgQuestion(tr("Continue with videos?"), QString(), this) == QT_EXT::MsgYes) {
            // Must be taken back before the videos start, or slot_trackFinished() would drop their
            // answers.
            m_stopped = false;
            uploadVideos();
        }
    } else {
        m_videoIndex = -1;
    }
    if (m_stopped)
        finishLater();
}

// The common end of upload, download and import, reached through finishLater(). It turns the Stop
// button back into Close and clears both indexes, so the next press closes the dialog.
void BackupDlg::slot_Finished()
{
    m_form->btClose->setText(tr("Close"));
    addStatus(tr("Finished"));
    m_form->progressBar->hide();
    m_trackIndex = -1;
    m_videoIndex = -1;
    QT_EXT::msgInformation(tr("Finished"), QString(), this);
}

// ---- import and download -------------------------------------------------------

void BackupDlg::slot_startRestore()
{
    if (m_local)
        importFiles();
    else
        startDownload();
}

void BackupDlg::importFiles()
{
    m_stopped = false;
    AppDatabase *database = AppDatabase::instance();

    addStatus(tr("Importing audio bookmarks"));
    BASS::TrackHash tracks;
    const QString audioPath = audioFilePath();
    if (QFile::exists(audioPath) && BASS::TrackInfo::loadList(audioPath, tracks)) {
        // Taken once before the loop; the bookmarks added meanwhile are found through the database
        // test.
        const MainWindowApi::TrackWishList known = windowTracks();
        m_form->progressBar->setRange(1, qMax(1, tracks.size()));
        m_form->progressBar->setValue(0);
        int done = 0;
        for (const QSharedPointer<BASS::TrackInfo> &track : qAsConst(tracks)) {
            // Rows an earlier import added are in the database even before
            // the window loads them again.
            if (!known.contains(track->trackID()) && !database->isWishListTrack(*track))
                database->addWishListTrack(*track);
            // Skipped bookmarks count as well, so the bar reaches its end even when all of them
            // were known.
            m_form->progressBar->setValue(++done);
            QCoreApplication::processEvents();
        }
        addStatus(tr("Audio bookmarks imported"));
    }

    QList<Video *> videos;
    const QString videoPath = videoFilePath();
    if (QFile::exists(videoPath) && Video::loadList(videos, videoPath)) {
        addStatus(tr("Importing videos bookmarks"));
        const MainWindowApi::VideoWishList known = windowVideos();
        m_form->progressBar->setRange(1, qMax(1, videos.size()));
        m_form->progressBar->setValue(0);
        int done = 0;
        for (Video *video : qAsConst(videos)) {
            if (!known.contains(video->videoId()) && !database->isWishListVideo(video->videoId()))
                database->addWishListVideo(*video);
            m_form->progressBar->setValue(++done);
            QCoreApplication::processEvents();
        }
        // loadList() hands over plain pointers, which this method owns. They are freed after the
        // loop, when the database has read them.
        qDeleteAll(videos);
        videos.clear();
        addStatus(tr("Video bookmarks imported"));
    }
    if (!QFile::exists(audioPath) && !QFile::exists(videoPath))
        addStatus(tr("Nothing to import: neither %1 nor %2 is there").arg(audioPath, videoPath));
    // The import is done here: no answer is awaited.
    finishLater();
}

void BackupDlg::startDownload()
{
    m_stopped = false;
    addStatus(tr("Downloading") + QStringLiteral("..."));
    // This asks for the tracks alone. The videos are requested in slot_audioTracksFinished(),
    // after the tracks are stored, so the two answers do not mix.
    if (!m_client->requestAudioBookmarks()) {
        // No answer will come: the dialog ends here.
        const QString error = m_client->lastError();
        addStatus(error);
        QT_EXT::msgInformation(error, QString(), this);
        finishLater();
        return;
    }
    showBusy();
}

void BackupDlg::slot_audioTracksFinished()
{
    AppDatabase *database = AppDatabase::instance();
    for (const QSharedPointer<BASS::TrackInfo> &track : m_client->audioBookmarks()) {
        if (m_stopped) {
            addStatus(tr("Aborted"));
            break;
        }
        QString row = track->name() + QStringLiteral(" - ");
        if (trackKnown(*track)) {
            row += tr("already exists");
        } else {
            row += tr("Adding") + QStringLiteral("...");
            // Clears an error left by an earlier row, so that addedText() names the reason this
            // bookmark was refused and not an old one.
            database->clearLastError();
            row += addedText(database->addWishListTrack(*track));
        }
        addStatus(row);
    }
    // The second half of the download: the answer goes to slot_videoTracksFinished(), which ends
    // the run.
    if (!m_client->requestVideoBookmarks()) {
        // No answer would come: say why and end here.
        QString error = m_client->lastError();
        if (error.isEmpty())
            error = tr("No user is currently signed in");
        addStatus(error);
        finishLater();
    }
}

void BackupDlg::slot_videoTracksFinished()
{
    AppDatabase *database = AppDatabase::instance();
    for (const QSharedPointer<Video> &video : m_client->videoBookmarks()) {
        if (m_stopped) {
            addStatus(tr("Aborted"));
            break;
        }
        QString row = video->title() + QStringLiteral(" - ");
        // A video without an id cannot be looked up, so it goes on to the add, and addedText()
        // tells in its row how that ended.
        if (!video->videoId().isEmpty() && videoKnown(video->videoId())) {
            row += tr("already exists");
        } else {
            row += tr("Adding") + QStringLiteral("...");
            database->clearLastError();
            row += addedText(database->addWishListVideo(*video));
        }
        addStatus(row);
    }
    // The videos are the last step, so the end is set here even when the list was empty.
    finishLater();
}
