// The bookmarks backup in the real window: the station browser's library
// commands Import, Download, Export and Upload each run the backup dialog
// modally; the user presses its start button, reads its rows and closes it.
// Importing the same files twice into an empty profile adds each bookmark
// once, a download then reports what is there already, an export writes
// both files, and an upload without a signed-in user ends. Downloaded songs
// of one artist stay apart, each under the track id of its whole name, and a
// database that once keyed them by the artist alone is mended at start.
#include "browser/treelibrary.h"
#include "databaserows.h"
#include "categories/treetabsframe.h"
#include "dialogs/backupdlg.h"
#include "settings/video.h"
#include "settings/appdatabase.h"
#include "stringhash.h"
#include "trackinfo.h"
#include "useraccount.h"
#include "windowplaytesthelpers.h"
#include "wishlist/treewishlistaudioframe.h"
#include "wishlist/treewishlistframe.h"
#include "wishlist/treewishlistview.h"

#include "fakebookmarksservice.h"
#include "fakehttpserver.h"

#include "inputdialogs.h"
#include "menurunner.h"
#include "messageboxes.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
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

// The track id of a song's whole name, as a song bookmarked while it
// played gets it: the hash of the lower-cased "artist - title".
QString nameId(const QString &name)
{
    return hashHex(name.toLower());
}

// The track ids the wish-list table holds for a name, counted in the file.
QStringList idsOf(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ids-of"));
    QStringList ids;
    {
        db.setDatabaseName(AppDatabase::instance()->path());
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("select TrackID from WishListTracks where TrackName=?"));
            query.addBindValue(name);
            if (query.exec()) {
                while (query.next())
                    ids << query.value(0).toString();
            }
        }
        db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("ids-of"));
    return ids;
}

bool showBookmarksPage(Vantrelo &window)
{
    TreeListTabs *list = window.treeTabsFrame() ? window.treeTabsFrame()->listTabs() : nullptr;
    for (int i = 0; list && i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (item->text() != QLatin1String("Bookmarks"))
            continue;
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
        return window.wishListPanel() && window.wishListPanel()->isLoaded();
    }
    return false;
}

QStringList pageRows(Vantrelo &window)
{
    QStringList out;
    TreeWishListView *view = window.wishListPanel()->audioPage()->listView();
    for (int row = 0; view->model() && row < view->model()->rowCount(); ++row)
        out << view->model()->index(row, 0).data().toString();
    return out;
}

// "Remove from bookmarks" from the context menu of the page's row with
// that text.
bool removeFromPage(Vantrelo &window, const QString &text)
{
    TreeWishListView *view = window.wishListPanel()->audioPage()->listView();
    const int row = pageRows(window).indexOf(text);
    if (row < 0)
        return false;
    const QPoint pos = view->visualRect(view->model()->index(row, 0)).center();
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({QStringLiteral("Remove from bookmarks")});
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(view->viewport(), &event);
    return picks.missed().isEmpty();
}

void signIn(AppSettings &settings, const FakeBookmarksService &service)
{
    settings.SetBookmarksServiceUrl(service.baseUrl());
    UserInfo user;
    user.userName = QStringLiteral("ann");
    user.userId = QStringLiteral("4711");
    settings.SetUserInfo(user);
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

    void downloadedSongsOfOneArtistStayApart()
    {
        // Two songs of one artist on the service, uploaded under the ids
        // the program gave them when they were bookmarked.
        FakeBookmarksService service;
        QVERIFY(service.listenTls());
        signIn(m_settings->settings(), service);
        const QString first = nameId(QStringLiteral("Alpha - First Song"));
        const QString second = nameId(QStringLiteral("Alpha - Second Song"));
        service.setBookmarks("ann", FakeBookmarksService::Audio,
                             {{first, "Alpha", "First Song", ""}, {second, "Alpha", "Second Song", ""}});

        QT_EXT::ScopedMessageBoxAnswers boxes;
        {
            ProgramWindow window;
            window.show();
            QT_EXT::ScopedInputAnswers answers;
            answers.answerText(QStringLiteral("ann"));
            const DialogRun download = runBackup(libraryAction(window, QStringLiteral("Download")),
                                                 QStringLiteral("Finished"));
            QVERIFY(download.seen);
            QCOMPARE(download.rows, (QStringList{"Downloading...", "Alpha - First Song - Adding... - Added",
                                                 "Alpha - Second Song - Adding... - Added", "Finished"}));
        }
        QCOMPARE(idsOf(QStringLiteral("Alpha - First Song")), QStringList{first});
        QCOMPARE(idsOf(QStringLiteral("Alpha - Second Song")), QStringList{second});

        // The next start shows both; removing one leaves the other, and the
        // service forgets the one removed, so no download brings it back.
        ProgramWindow window;
        window.resize(1100, 750);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        QCOMPARE(window.trackWishList().keys().toSet(), (QSet<QString>{first, second}));
        QVERIFY(showBookmarksPage(window));
        QCOMPARE(pageRows(window).toSet(),
                 (QSet<QString>{"Alpha - First Song", "Alpha - Second Song"}));
        service.clearLog();
        QVERIFY(removeFromPage(window, QStringLiteral("Alpha - First Song")));
        QCOMPARE(pageRows(window), QStringList{"Alpha - Second Song"});
        QVERIFY(idsOf(QStringLiteral("Alpha - First Song")).isEmpty());
        QCOMPARE(idsOf(QStringLiteral("Alpha - Second Song")), QStringList{second});
        QVERIFY(service.waitForLog(1));
        QCOMPARE(service.changes().size(), 1);
        QVERIFY(service.changes().first().isRemove());
        QCOMPARE(service.changes().first().value(QStringLiteral("trackid")), first);
        const QList<FakeBookmarksService::Bookmark> left = service.bookmarks("ann", FakeBookmarksService::Audio);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().song, QStringLiteral("Second Song"));
    }

    void idsOfTheArtistAloneMendedAtStart()
    {
        // A database an earlier download left: two songs of one artist
        // under the artist's hash, beside an artist-only row and a row with
        // an id of its own, which keep theirs.
        const QString artistId = nameId(QStringLiteral("Alpha"));
        auto row = [](const QString &id, const QString &name) {
            BASS::TrackInfo track;
            track.setTrackID(id);
            track.setName(name);
            return track;
        };
        AppDatabase *database = AppDatabase::instance();
        QVERIFY(database->addWishListTrack(row(artistId, "Alpha - First Song")));
        QVERIFY(database->addWishListTrack(row(artistId, "Alpha - Second Song")));
        QVERIFY(database->addWishListTrack(row(nameId("Beta"), "Beta")));
        QVERIFY(database->addWishListTrack(row(QStringLiteral("lastfm-77"), "Gamma - Own Id")));

        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1100, 750);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        QCOMPARE(window.trackWishList().size(), 4);
        QCOMPARE(rowCount(QStringLiteral("WishListTracks")), 4);
        QCOMPARE(idsOf(QStringLiteral("Alpha - First Song")), QStringList{nameId("Alpha - First Song")});
        QCOMPARE(idsOf(QStringLiteral("Alpha - Second Song")), QStringList{nameId("Alpha - Second Song")});
        QCOMPARE(idsOf(QStringLiteral("Beta")), QStringList{nameId("Beta")});
        QCOMPARE(idsOf(QStringLiteral("Gamma - Own Id")), QStringList{"lastfm-77"});
        QVERIFY(showBookmarksPage(window));
        QCOMPARE(pageRows(window).toSet(),
                 (QSet<QString>{"Alpha - First Song", "Alpha - Second Song", "Beta", "Gamma - Own Id"}));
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
