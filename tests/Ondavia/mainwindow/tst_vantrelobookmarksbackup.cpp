// The bookmarks backup in the real window: the station browser's library
// commands Import, Download, Export and Upload each run the backup dialog
// modally; the user presses its start button, reads its rows and closes it.
// Importing the same files twice into an empty profile adds each bookmark
// once, a download then reports what is there already, an export writes
// both files, and an upload without a signed-in user ends.
#include "browser/treelibrary.h"
#include "databaserows.h"
#include "categories/treetabsframe.h"
#include "dialogs/backupdlg.h"
#include "settings/video.h"
#include "settings/appdatabase.h"
#include "trackinfo.h"
#include "useraccount.h"
#include "windowplaytesthelpers.h"

#include "fakebookmarksservice.h"
#include "fakehttpserver.h"

#include "inputdialogs.h"
#include "messageboxes.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace WindowPlayTest;
using TestSupport::FakeBookmarksService;
using TestSupport::FakeHttpServer;

namespace {

QAction *libraryAction(Vantrelo &window, const QString &text)
{
    TreeLibrary *library = window.treeTabsFrame() ? window.treeTabsFrame()->library() : nullptr;
    if (!library)
        return nullptr;
    for (QAction *action : library->findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Triggers the command and, once its dialog is up, presses Start, waits for
// the row that ends the run (none: the rows as Start leaves them) and closes
// the dialog with its Close button. The rows the dialog showed, and whether
// it ended accepted.
struct DialogRun
{
    QStringList rows;
    QString title;
    bool accepted = false;
    bool seen = false;
};

DialogRun runBackup(QAction *action, const QString &lastRow = QString())
{
    DialogRun run;
    QTimer::singleShot(0, [&run, lastRow] {
        auto *dialog = qobject_cast<BackupDlg *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        run.seen = true;
        run.title = dialog->windowTitle();
        dialog->findChild<QPushButton *>(QStringLiteral("btStart"))->click();
        if (!lastRow.isEmpty())
            QTest::qWaitFor([&] { return dialog->statusRows().contains(lastRow); }, 5000);
        run.rows = dialog->statusRows();
        QObject::connect(dialog, &QDialog::finished, [&run](int result) { run.accepted = result == QDialog::Accepted; });
        dialog->findChild<QPushButton *>(QStringLiteral("btClose"))->click();
    });
    action->trigger();
    return run;
}

int rowCount(const QString &table)
{
    return TestSupport::countRows(AppDatabase::instance()->path(), QStringLiteral("select count(*) from ") + table);
}

QSharedPointer<BASS::TrackInfo> track(const QString &id, const QString &artist, const QString &title)
{
    QSharedPointer<BASS::TrackInfo> t(new BASS::TrackInfo);
    t->setTrackID(id);
    t->setArtist(artist);
    t->setTitle(title);
    return t;
}

} // namespace

class TestVantreloBookmarksBackup : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;

private slots:
    void initTestCase()
    {
        prepareWindowPlaying();
        QVERIFY(FakeHttpServer::ensureCertificate());
        QT_EXT::QHttpExt::addCaCertificate(FakeHttpServer::certificate());
    }

    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
    }

    void cleanup() { m_settings.reset(); }

    void importTwiceThenDownload()
    {
        // Signed in first: the user's name picks the profile whose files
        // and database the dialog works on.
        FakeBookmarksService service;
        QVERIFY(service.listenTls());
        m_settings->settings().SetBookmarksServiceUrl(service.baseUrl());
        UserInfo user;
        user.userName = QStringLiteral("ann");
        user.userId = QStringLiteral("4711");
        m_settings->settings().SetUserInfo(user);

        // Files another profile exported.
        QVERIFY(BASS::TrackInfo::saveList(BackupDlg::audioFilePath(),
                                          {track("t1", "Alpha", "First Song"), track("t2", "Beta", "Second Song")}));
        DownloadVideo record;
        record.videoId = QStringLiteral("v1");
        record.title = QStringLiteral("Live | Loud");
        record.url = QStringLiteral("https://www.youtube.com/watch?v=v1");
        Video video(record);
        QVERIFY(Video::saveList({&video}, BackupDlg::videoFilePath()));

        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.show();
        QAction *import = libraryAction(window, QStringLiteral("Import"));
        QVERIFY(import);
        const QStringList rows{"Importing audio bookmarks", "Audio bookmarks imported",
                               "Importing videos bookmarks", "Video bookmarks imported"};
        for (int run = 1; run <= 2; ++run) {
            const DialogRun result = runBackup(import);
            QVERIFY(result.seen);
            QCOMPARE(result.title, QStringLiteral("Import"));
            QCOMPARE(result.rows, rows);
            QVERIFY(result.accepted);
            QCOMPARE(rowCount(QStringLiteral("WishListTracks")), 2);
            QCOMPARE(rowCount(QStringLiteral("WishListVideos")), 1);
        }

        // The service holds one of them and one more.
        service.setBookmarks("ann", FakeBookmarksService::Audio,
                             {{"1", "Alpha", "First Song", ""}, {"2", "Gamma", "Third Song", ""}});
        QT_EXT::ScopedInputAnswers answers;
        answers.answerText(QStringLiteral("ann"));
        const DialogRun download = runBackup(libraryAction(window, QStringLiteral("Download")),
                                             QStringLiteral("Finished"));
        QVERIFY(download.seen);
        QCOMPARE(download.rows, (QStringList{"Downloading...", "Alpha - First Song - already exists",
                                             "Gamma - Third Song - Adding... - Added", "Finished"}));
        QVERIFY(download.accepted);
        QCOMPARE(rowCount(QStringLiteral("WishListTracks")), 3);
        QCOMPARE(answers.count(), 1);
        QCOMPARE(answers.last().label, QStringLiteral("Username:"));
    }

    void exportThenUploadWithoutUser()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.show();
        const DialogRun exported = runBackup(libraryAction(window, QStringLiteral("Export")));
        QVERIFY(exported.seen);
        QCOMPARE(exported.rows, (QStringList{BackupDlg::audioFilePath() + " - saved",
                                             BackupDlg::videoFilePath() + " - saved"}));
        QVERIFY(QFile::exists(BackupDlg::audioFilePath()));
        QVERIFY(QFile::exists(BackupDlg::videoFilePath()));

        // Nothing bookmarked in this profile: the upload ends at once.
        const DialogRun upload = runBackup(libraryAction(window, QStringLiteral("Upload")), QStringLiteral("Finished"));
        QVERIFY(upload.seen);
        QCOMPARE(upload.title, QStringLiteral("Upload"));
        QCOMPARE(upload.rows.last(), QStringLiteral("Finished"));
        QVERIFY(upload.accepted);
        QCOMPARE(boxes.last().text, QStringLiteral("Finished"));
    }
};

QTEST_MAIN(TestVantreloBookmarksBackup)
#include "tst_vantrelobookmarksbackup.moc"
