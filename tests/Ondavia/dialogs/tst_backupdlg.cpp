// The bookmarks backup dialog in its four modes: export to the data folder's
// files, import from them (twice, into an empty profile), upload to the
// loopback bookmarks service (without a user, stopped with Yes and No) and
// download from it (bookmarks already there are reported, not added again).
#include "fakebookmarksservice.h"
#include "databaserows.h"
#include "fakehttpserver.h"
#include "fakemainwindow.h"
#include "fixturefile.h"
#include "dialogs/backupdlg.h"
#include "services/trackapi.h"
#include "settings/video.h"
#include "settings/appdatabase.h"
#include "settingsfixture.h"
#include "trackinfo.h"
#include "useraccount.h"

#include "core/inputdialogs.h"
#include "core/messageboxes.h"

#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

#include <memory>

using TestSupport::FakeBookmarksService;
using TestSupport::FakeHttpServer;
using TestSupport::FakeMainWindow;

namespace {

QSharedPointer<BASS::TrackInfo> track(const QString &id, const QString &artist, const QString &title)
{
    QSharedPointer<BASS::TrackInfo> t(new BASS::TrackInfo);
    t->setTrackID(id);
    t->setArtist(artist);
    t->setTitle(title);
    t->setFile(QStringLiteral("https://img.test/%1.jpg").arg(id));
    return t;
}

// Goes through a DownloadVideo record, from which Video is constructed. The id ends up in the page
// address, which the export test compares after reading the file back.
QSharedPointer<Video> video(const QString &id, const QString &title)
{
    DownloadVideo record;
    record.videoId = id;
    record.title = title;
    record.url = QStringLiteral("https://www.youtube.com/watch?v=") + id;
    record.thumbnailUrl = QStringLiteral("https://img.test/%1.jpg").arg(id);
    record.duration = QStringLiteral("185");
    return QSharedPointer<Video>(new Video(record));
}

// The user lasts as long as the profile of the current test. uploadWithoutUserEndsFinished() runs
// after a test that signed "ann" in, and counts on init() having made a profile without a user.
void signIn(const QString &name)
{
    UserInfo user;
    user.userName = name;
    user.userId = QStringLiteral("id-") + name;
    AppSettings::instance().SetUserInfo(user);
}

// The buttons are found by object name. If a name changes in the dialog, this returns null and the
// callers, which use the pointer unchecked, crash.
QPushButton *startButton(BackupDlg &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("btStart"));
}

QPushButton *closeButton(BackupDlg &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("btClose"));
}

// Keeps the event loop running for up to five seconds, so the dialog's requests and timers go on
// meanwhile. The row has to match in full; a row that merely contains the text does not count.
bool waitForRow(BackupDlg &dialog, const QString &row)
{
    return QTest::qWaitFor([&] { return dialog.statusRows().contains(row); }, 5000);
}

// Rows of a table, counted beside the code under test (a load keyed by id
// would hide a second row of the same bookmark).
int rowCount(const QString &table)
{
    // The table name is joined into the statement because SQL cannot bind one as a value. Pass
    // fixed names only, as the two helpers below do.
    return TestSupport::countRows(AppDatabase::instance()->path(), QStringLiteral("select count(*) from ") + table);
}

int databaseTracks()
{
    return rowCount(QStringLiteral("WishListTracks"));
}

int databaseVideos()
{
    return rowCount(QStringLiteral("WishListVideos"));
}

} // namespace

// Each test gets its own profile, bookmarks service and main window from init(). Export and upload
// take their bookmarks from the window's wish lists, while import and download write to the
// database, so tests fill the former and count rows in the latter.
class TestBackupDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void modeNamesTheDialog_data();
    void modeNamesTheDialog();
    void exportWritesBothFiles();
    void importIntoAnEmptyProfileTwiceAddsOnce();
    void importWithoutAudioFileGoesOnWithVideos();
    void importAndDownloadEndTheirBusyBar_data();
    void importAndDownloadEndTheirBusyBar();
    void uploadSendsEveryBookmarkThenFinishes();
    void uploadWithoutUserEndsFinished();
    void stopDuringTrackUpload_data();
    void stopDuringTrackUpload();
    void downloadAddsOnlyWhatIsMissing();

private:
    // Members are destroyed in reverse order, so even without cleanup() the window would go first
    // and the settings last.
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeBookmarksService> m_service;
    std::unique_ptr<FakeMainWindow> m_window;
};

void TestBackupDlg::initTestCase()
{
    // Done once for the whole run. The service listens with TLS, and its test certificate has to
    // be known as an authority before the first request, or the connections would be refused.
    QVERIFY(FakeHttpServer::ensureCertificate());
    QT_EXT::QHttpExt::addCaCertificate(FakeHttpServer::certificate());
}

void TestBackupDlg::init()
{
    // The order matters: the profile has to exist before the service's address can be stored in
    // it, and the service has to listen before its address is handed out.
    m_settings.reset(new SettingsFixture);
    m_settings->installDatabaseTemplates(databaseTemplateDir());
    m_service.reset(new FakeBookmarksService);
    QVERIFY(m_service->listenTls());
    AppSettings::instance().SetBookmarksServiceUrl(m_service->baseUrl());
    m_window.reset(new FakeMainWindow);
}

void TestBackupDlg::cleanup()
{
    // Taken down in the reverse order of init(), so that the window does not outlive the service
    // and the settings.
    m_window.reset();
    m_service.reset();
    m_settings.reset();
}

void TestBackupDlg::modeNamesTheDialog_data()
{
    QTest::addColumn<bool>("backup");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("mode");
    // The two flags span the four modes: backup tells whether bookmarks go out or come in, local
    // whether the other side is files or the service.
    QTest::newRow("export") << true << true << "Export";
    QTest::newRow("upload") << true << false << "Upload";
    QTest::newRow("import") << false << true << "Import";
    QTest::newRow("download") << false << false << "Download";
}

void TestBackupDlg::modeNamesTheDialog()
{
    QFETCH(bool, backup);
    QFETCH(bool, local);
    QFETCH(QString, mode);
    BackupDlg dialog(nullptr, backup, local);
    QCOMPARE(dialog.windowTitle(), mode);
    QCOMPARE(startButton(dialog)->text(), mode);
    QCOMPARE(closeButton(dialog)->text(), QStringLiteral("Close"));
    // isHidden() is asked because the dialog is not shown here: isVisible() would be false for any
    // of its widgets, whatever the dialog had done with the bar.
    QVERIFY(dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"))->isHidden());
    // Nothing runs: Close accepts.
    closeButton(dialog)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestBackupDlg::exportWritesBothFiles()
{
    m_window->trackWishes.insert("t1", track("t1", "Alpha", "First Song"));
    // The ampersand and angle brackets have a meaning in XML, and the bar and line break in the
    // video's title could be taken for separators in a text file. The round trip below has to
    // return them all unchanged.
    m_window->trackWishes.insert("t2", track("t2", "Beta & Co", "Second <Song>"));
    m_window->videoWishes.insert("v1", video("v1", "Live | Loud\nPart 2"));

    BackupDlg dialog(nullptr, true, true);
    // An export is complete when click() returns, so its rows are compared without waiting.
    startButton(dialog)->click();
    QCOMPARE(dialog.statusRows(), (QStringList{BackupDlg::audioFilePath() + " - saved",
                                               BackupDlg::videoFilePath() + " - saved"}));
    QCOMPARE(QFileInfo(BackupDlg::audioFilePath()).fileName(), QStringLiteral("bookmarks_audio.xml"));
    QCOMPARE(QFileInfo(BackupDlg::videoFilePath()).fileName(), QStringLiteral("bookmarks_video.txt"));

    BASS::TrackHash tracks;
    QVERIFY(BASS::TrackInfo::loadList(BackupDlg::audioFilePath(), tracks));
    QCOMPARE(tracks.size(), 2);
    QCOMPARE(tracks.value("t2")->name(), QStringLiteral("Beta & Co - Second <Song>"));
    // loadList() fills the list with plain pointers that belong to the caller, hence the
    // qDeleteAll() below.
    QList<Video *> videos;
    QVERIFY(Video::loadList(videos, BackupDlg::videoFilePath()));
    QCOMPARE(videos.size(), 1);
    QCOMPARE(videos.first()->title(), QStringLiteral("Live | Loud\nPart 2"));
    QCOMPARE(videos.first()->url(), QStringLiteral("https://www.youtube.com/watch?v=v1"));
    qDeleteAll(videos);

    // Empty wish lists still give both files, emptied.
    m_window->trackWishes.clear();
    m_window->videoWishes.clear();
    // The files of the first export are still there, so this one has to overwrite them. An export
    // that skipped empty lists would leave the old bookmarks to be imported later.
    BackupDlg again(nullptr, true, true);
    startButton(again)->click();
    QCOMPARE(again.statusRows().size(), 2);
    // A progress text becomes a status row of its own.
    again.slot_Progress(QStringLiteral("Halfway"));
    QCOMPARE(again.statusRows().size(), 3);
    QCOMPARE(again.statusRows().last(), QStringLiteral("Halfway"));
    // Emptied first, so that what is found afterwards comes from the file and not from the earlier
    // load.
    tracks.clear();
    QVERIFY(BASS::TrackInfo::loadList(BackupDlg::audioFilePath(), tracks));
    QVERIFY(tracks.isEmpty());
    QCOMPARE(QFileInfo(BackupDlg::videoFilePath()).size(), 0);
}

void TestBackupDlg::importIntoAnEmptyProfileTwiceAddsOnce()
{
    // Files exported by another profile.
    m_window->trackWishes.insert("t1", track("t1", "Alpha", "First Song"));
    m_window->trackWishes.insert("t2", track("t2", "Beta", "Second Song"));
    m_window->videoWishes.insert("v1", video("v1", "A video"));
    {
        BackupDlg exporter(nullptr, true, true);
        startButton(exporter)->click();
    }
    // The bookmarks now exist in the two files alone, as they would for a profile that has just
    // been set up.
    m_window->trackWishes.clear();
    m_window->videoWishes.clear();

    const QStringList rows{"Importing audio bookmarks", "Audio bookmarks imported", "Importing videos bookmarks",
                           "Video bookmarks imported"};
    for (int run = 1; run <= 2; ++run) {
        // The window's lists are not reloaded in between.
        BackupDlg dialog(nullptr, false, true);
        startButton(dialog)->click();
        QCOMPARE(dialog.statusRows(), rows);
        // The same numbers hold after both runs. In the second the window's lists are still empty,
        // so the duplicates have to be recognised from what the database holds.
        QCOMPARE(databaseTracks(), 2);
        QCOMPARE(databaseVideos(), 1);
    }
    AppDatabase::VideoMap videos;
    AppDatabase::instance()->loadWishListVideos(videos);
    QCOMPARE(videos.value("v1")->title(), QStringLiteral("A video"));
}

void TestBackupDlg::importWithoutAudioFileGoesOnWithVideos()
{
    // saveList() takes plain pointers, so a separate Video is made from the record; the shared one
    // is gone at the end of this line. The audio file is not written, and the fresh profile has
    // none.
    QList<Video *> videos{new Video(video("v7", "Only a video")->record())};
    QT_EXT::ScopedMessageBoxAnswers boxes;
    QVERIFY(Video::saveList(videos, BackupDlg::videoFilePath()));
    qDeleteAll(videos);

    BackupDlg dialog(nullptr, false, true);
    startButton(dialog)->click();
    QCOMPARE(dialog.statusRows(), (QStringList{"Importing audio bookmarks", "Importing videos bookmarks",
                                               "Video bookmarks imported"}));
    // The missing audio file shows in the absent "Audio bookmarks imported" row and is not
    // reported in a message box.
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(databaseVideos(), 1);
    QCOMPARE(databaseTracks(), 0);
}

void TestBackupDlg::importAndDownloadEndTheirBusyBar_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("says");
    // The text is the beginning of the expected row, which the test checks with startsWith().
    QTest::newRow("import with nothing to import") << true << QStringLiteral("Nothing to import: neither ");
    QTest::newRow("download without a user") << false << QStringLiteral("No user is currently signed in");
}

// Whatever the road, the dialog ends: the busy bar goes, "Close" closes.
void TestBackupDlg::importAndDownloadEndTheirBusyBar()
{
    QFETCH(bool, local);
    QFETCH(QString, says);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    // The user name is asked for, and not given.
    QT_EXT::ScopedInputAnswers inputs;
    // The answer has to be set before the click, as the question comes up while the dialog is
    // working.
    inputs.answerText(QString());
    BackupDlg dialog(nullptr, false, local);
    dialog.show();
    startButton(dialog)->click();
    QVERIFY2(waitForRow(dialog, "Finished"), qPrintable(dialog.statusRows().join(" / ")));
    const QStringList rows = dialog.statusRows();
    // Any position will do, so further rows before or after the message do not upset the test.
    QVERIFY2(std::any_of(rows.cbegin(), rows.cend(), [&says](const QString &row) { return row.startsWith(says); }),
             qPrintable(rows.join(" / ")));
    QVERIFY(dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"))->isHidden());
    QCOMPARE(closeButton(dialog)->text(), QStringLiteral("Close"));
    closeButton(dialog)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestBackupDlg::uploadSendsEveryBookmarkThenFinishes()
{
    signIn("ann");
    m_window->trackWishes.insert("t1", track("t1", "Alpha", "First Song"));
    m_window->trackWishes.insert("t2", track("t2", "Beta", "Second Song"));
    m_window->videoWishes.insert("v1", video("v1", "A video"));

    QT_EXT::ScopedMessageBoxAnswers boxes;
    BackupDlg dialog(nullptr, true, false);
    dialog.show();
    startButton(dialog)->click();
    // Unlike an export, an upload is still running when click() returns, and the button is a
    // "Stop" until it ends.
    QCOMPARE(closeButton(dialog)->text(), QStringLiteral("Stop"));
    QVERIFY(waitForRow(dialog, "Finished"));

    QCOMPARE(m_service->bookmarks("ann", FakeBookmarksService::Audio).size(), 2);
    QCOMPARE(m_service->bookmarks("ann", FakeBookmarksService::Video).size(), 1);
    const QStringList rows = dialog.statusRows();
    // Looks for each row by itself, so the test does not depend on the order in which the two
    // tracks go out.
    QVERIFY2(rows.contains("Uploading - Alpha - First Song") && rows.contains("Uploading - Beta - Second Song")
                 && rows.contains("Uploading - A video"),
             qPrintable(rows.join(" / ")));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Finished"));
    QCOMPARE(closeButton(dialog)->text(), QStringLiteral("Close"));
    QVERIFY(dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"))->isHidden());
    closeButton(dialog)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestBackupDlg::uploadWithoutUserEndsFinished()
{
    m_window->trackWishes.insert("t1", track("t1", "Alpha", "First Song"));
    m_window->trackWishes.insert("t2", track("t2", "Beta", "Second Song"));
    m_window->videoWishes.insert("v1", video("v1", "A video"));

    QT_EXT::ScopedMessageBoxAnswers boxes;
    BackupDlg dialog(nullptr, true, false);
    dialog.show();
    startButton(dialog)->click();
    QVERIFY(waitForRow(dialog, "Finished"));
    QCOMPARE(dialog.statusRows(), (QStringList{"No user is currently signed in", "Finished"}));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(closeButton(dialog)->text(), QStringLiteral("Close"));
    // Three bookmarks were waiting, yet no request may reach the service: the missing user has to
    // be noticed before the first one is sent.
    QCOMPARE(m_service->log().size(), 0);
    closeButton(dialog)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestBackupDlg::stopDuringTrackUpload_data()
{
    QTest::addColumn<bool>("continueWithVideos");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestBackupDlg::stopDuringTrackUpload()
{
    QFETCH(bool, continueWithVideos);
    signIn("ann");
    m_window->trackWishes.insert("t1", track("t1", "Alpha", "First Song"));
    m_window->trackWishes.insert("t2", track("t2", "Beta", "Second Song"));
    m_window->videoWishes.insert("v1", video("v1", "A video"));
    // The request arrives and is logged but gets no answer, which holds the upload at a known
    // point: the first track is out, the second is not.
    m_service->hangPage(FakeBookmarksService::AddPage);

    QT_EXT::ScopedMessageBoxAnswers boxes;
    // Set in advance, because the question is asked within the click on Stop and has to find its
    // answer there.
    boxes.answer(continueWithVideos ? QT_EXT::MsgYes : QT_EXT::MsgNo);
    BackupDlg dialog(nullptr, true, false);
    dialog.show();
    startButton(dialog)->click();
    QVERIFY(m_service->waitForLog(1)); // the first track's add hangs
    // Cleared before the stop, so that with Yes the video's request gets its answer and the upload
    // can end.
    m_service->clearFailures();
    closeButton(dialog)->click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.requests().first().text, QStringLiteral("Continue with videos?"));

    QVERIFY(waitForRow(dialog, "Finished"));
    // The service logs videos under "trackid" too, so this one list shows tracks and videos in the
    // order they came in.
    QStringList added;
    for (const auto &entry : m_service->changes())
        added << entry.value("trackid");
    if (continueWithVideos) {
        // The hung track, then the video; the second track never goes out.
        QCOMPARE(added, (QStringList{added.value(0), "v1"}));
        QVERIFY(dialog.statusRows().contains("Uploading - A video"));
    } else {
        // With No nothing follows the track that was already on its way.
        QCOMPARE(added.size(), 1);
        QVERIFY(!dialog.statusRows().contains("Uploading - A video"));
    }
    QCOMPARE(dialog.statusRows().last(), QStringLiteral("Finished"));
    QCOMPARE(closeButton(dialog)->text(), QStringLiteral("Close"));
}

void TestBackupDlg::downloadAddsOnlyWhatIsMissing()
{
    signIn("ann");
    // The first entry differs from the window's track in id (101 against t1) and in case, and
    // still has to count as the same song: artist and title decide, whatever their case.
    m_service->setBookmarks("ann", FakeBookmarksService::Audio,
                            {{"101", "alpha", "FIRST SONG", "https://img.test/a.jpg"},
                             {"102", "Gamma", "Third Song", "https://img.test/g.jpg"}});
    m_service->setBookmarks("ann", FakeBookmarksService::Video,
                            {{"v1", "A video", "", "https://img.test/v1.jpg"},
                             {"v9", "New video", "", "https://img.test/v9.jpg"}});
    m_window->trackWishes.insert("t1", track("t1", "Alpha", "First Song"));
    m_window->videoWishes.insert("v1", video("v1", "A video"));

    QT_EXT::ScopedInputAnswers answers;
    // The name is asked for even though "ann" is signed in; it says whose bookmarks to fetch.
    answers.answerText("ann");
    QT_EXT::ScopedMessageBoxAnswers boxes;
    BackupDlg dialog(nullptr, false, false);
    dialog.show();
    startButton(dialog)->click();
    QVERIFY(waitForRow(dialog, "Finished"));
    // The whole list is compared: tracks come before videos, and the outcome of an addition is
    // appended to its row instead of starting a new one.
    QCOMPARE(dialog.statusRows(), (QStringList{"Downloading...", "alpha - FIRST SONG - already exists",
                                               "Gamma - Third Song - Adding... - Added",
                                               "A video - already exists", "New video - Adding... - Added",
                                               "Finished"}));
    // One row in each table, not two. The bookmarks reported as existing are in the window's lists
    // alone, so the database holds just what this download added.
    QCOMPARE(databaseTracks(), 1);
    QCOMPARE(databaseVideos(), 1);
    AppDatabase::VideoMap videos;
    AppDatabase::instance()->loadWishListVideos(videos);
    QCOMPARE(videos.value("v9")->thumbnailUrl(), QStringLiteral("https://img.test/v9.jpg"));
    closeButton(dialog)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// The dialogs are widgets, so the tests need the full application object that QTEST_MAIN creates;
// the guiless variant would not do.
QTEST_MAIN(TestBackupDlg)
#include "tst_backupdlg.moc"
