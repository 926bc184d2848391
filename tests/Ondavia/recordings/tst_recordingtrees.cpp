// The recordings trees on a real folder tree: the clean-up result list's
// searches (every level, no hidden folders, no links out), its deletion,
// and the recordings page's file tree with its open, play and delete paths.
#include "environment.h"
#include "treerows.h"
#include "fakemainwindow.h"
#include "messageboxes.h"
#include "recordings/treemusicrecordings.h"
#include "recordings/treerecordingfiles.h"
#include "settingsfixture.h"
#include "urlcapture.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using TestSupport::rowNames;

namespace {

// A file of that many bytes, last modified daysOld days ago (at noon).
QString makeFile(const QString &path, int daysOld, qint64 size = 100)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Failure is reported by an empty path and not by a failed check, as the function returns a
    // value and QVERIFY cannot be used in it.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // Writes real bytes, unlike a resize. Very large files are therefore made small here and grown
    // by the caller.
    file.write(QByteArray(int(size), '\0'));
    file.flush();
    const QDateTime when(QDate::currentDate().addDays(-daysOld), QTime(12, 0));
    file.setFileTime(when, QFileDevice::FileModificationTime);
    // Returned so that a caller can go on working with the file, as sizeSearch() does for its
    // large one.
    return path;
}

} // namespace

class TestRecordingTrees : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dateSearchListsEveryLevelNewestFirst_data();
    void dateSearchListsEveryLevelNewestFirst();
    void sizeSearch_data();
    void sizeSearch();
    void secondRequestStopsTheSearch();
    void deleteCheckedKeepsWhatCannotGo();
    void toggleAndActivate();
    void fileTreeShowsRecordingsNewestFirst();
    void fileTreeSelectionHoldsNoFolders();
    void fileTreeOpensAndPlays();
    void fileTreeDeleteTrashesAndShiftDeletes();

private:
    // Sets up the tree of recordings under m_root; the names of the folder
    // the link leads to are outside it.
    void buildTree();

    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds the scripted answers and the record of the message boxes for one test. Counts and
    // positions in that record start from nothing in each test.
    std::unique_ptr<QT_EXT::ScopedMessageBoxAnswers> m_boxes;
    QString m_root;
};

void TestRecordingTrees::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    // The folder lies in the home directory and so on the same file system. Files deleted from it
    // therefore go to the home trash, where the delete test looks for them.
    m_dir = std::make_unique<QTemporaryDir>(QDir::home().filePath(QStringLiteral("work-XXXXXX")));
    m_boxes = std::make_unique<QT_EXT::ScopedMessageBoxAnswers>();
    m_root = m_dir->filePath(QStringLiteral("Recordings"));
    QDir().mkpath(m_root);
}

void TestRecordingTrees::cleanup()
{
    // Released in the reverse order of init(): the work folder lies in the home directory and goes
    // before the fixture.
    m_boxes.reset();
    m_dir.reset();
    m_settings.reset();
}

// Ages run from one to six days so that each listed file has a fixed place in a newest-first list.
// The .bin file, the hidden folder and the linked folder must stay out of the searches.
void TestRecordingTrees::buildTree()
{
    makeFile(m_root + QStringLiteral("/top.mp3"), 1);
    // These trees do list .flac files, although the worker's clean-up leaves them alone.
    makeFile(m_root + QStringLiteral("/top.flac"), 6);
    makeFile(m_root + QStringLiteral("/notes.bin"), 1);
    makeFile(m_root + QStringLiteral("/sub/sub.ogg"), 3);
    makeFile(m_root + QStringLiteral("/sub/A.MP3"), 4);
    makeFile(m_root + QStringLiteral("/sub/deeper/deep.wma"), 5);
    makeFile(m_root + QStringLiteral("/.x/hidden.mp3"), 2);
    // Beside m_root and not below it, so out.mp3 can be reached from the recordings only through
    // the link.
    const QString outside = m_dir->filePath(QStringLiteral("outside"));
    makeFile(outside + QStringLiteral("/out.mp3"), 2);
    QVERIFY(QFile::link(outside, m_root + QStringLiteral("/link")));
}

void TestRecordingTrees::dateSearchListsEveryLevelNewestFirst_data()
{
    QTest::addColumn<int>("daysBack");
    QTest::addColumn<QStringList>("names");
    // No file is younger than a day, so all five recordings are listed, in the order of their
    // ages: 1, 3, 4, 5 and 6 days.
    QTest::newRow("today") << 0
                           << QStringList{"top.mp3", "sub.ogg", "A.MP3", "deep.wma", "top.flac"};
    // A file changed on the day itself is listed, one a day later is not.
    QTest::newRow("four days") << 4 << QStringList{"A.MP3", "deep.wma", "top.flac"};
    // The oldest file is six days old, so a limit of seven days leaves the list empty.
    QTest::newRow("a week") << 7 << QStringList{};
}

void TestRecordingTrees::dateSearchListsEveryLevelNewestFirst()
{
    QFETCH(int, daysBack);
    buildTree();
    TreeRecordingFiles tree;
    tree.initHeader();
    // The date is the last day that still counts: with 4 days back, A.MP3 changed at noon on that
    // very day is listed.
    tree.findFilesOlderThan(m_root, QDate::currentDate().addDays(-daysBack));
    // Compares with the "names" column of the current row, so it needs no QFETCH of its own.
    QTEST(rowNames(tree), "names");
    QVERIFY(!tree.isBusy());
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QCOMPARE(tree.topLevelItem(i)->checkState(0), Qt::Checked);
        // The paths are full ones below the searched root, not relative to it.
        QVERIFY(tree.filePath(tree.topLevelItem(i)).startsWith(m_root + QLatin1Char('/')));
    }
}

void TestRecordingTrees::sizeSearch_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QStringList>("names");
    // A positive limit lists files smaller than it. 500 * 1024 is 512000, so the file of exactly
    // that size is left out and the one of 511999 is listed.
    QTest::newRow("less than 500k") << qint64(500 * 1024) << QStringList{"small.mp3"};
    // Zero does not mean "nothing": it stands for a built-in limit of 1024000 bytes, and big.mp3
    // with exactly that size is left out.
    QTest::newRow("0 means 1,024,000 bytes")
        << qint64(0) << QStringList{"small.mp3", "exact.mp3", "above.mp3"};
    // A negative limit turns the search round: files larger than its absolute value are listed.
    // Here that is 52428800 bytes, and huge.mp3 is one byte over it.
    QTest::newRow("greater than 50Mb") << -qint64(50) * 1024 * 1024 << QStringList{"huge.mp3"};
}

void TestRecordingTrees::sizeSearch()
{
    QFETCH(qint64, limit);
    makeFile(m_root + QStringLiteral("/a/small.mp3"), 1, 511999);
    makeFile(m_root + QStringLiteral("/a/exact.mp3"), 2, 512000);
    makeFile(m_root + QStringLiteral("/exact/above.mp3"), 3, 512001);
    makeFile(m_root + QStringLiteral("/big.mp3"), 4, 1024000);
    QFile huge(makeFile(m_root + QStringLiteral("/b/huge.mp3"), 5, 1));
    // Grows the one-byte file without writing 50 MB. This also renews its modification time, which
    // does no harm because it is the only row in its list.
    QVERIFY(huge.resize(qint64(50) * 1024 * 1024 + 1));
    TreeRecordingFiles tree;
    tree.findSmallFiles(m_root, limit);
    QTEST(rowNames(tree), "names");
}

void TestRecordingTrees::secondRequestStopsTheSearch()
{
    // The only file directly in the root. It is found before the timer fires, and the 30 others
    // sit in folders of their own.
    makeFile(m_root + QStringLiteral("/first.mp3"), 0);
    for (int i = 0; i < 30; ++i)
        makeFile(m_root + QStringLiteral("/f%1/r.mp3").arg(i), 1 + i);
    TreeRecordingFiles tree;
    // The user's second click arrives while the search lets events through.
    QTimer::singleShot(0, &tree, [&tree]() {
        // Runs inside the search below. A failed check would leave only this lambda, not the test.
        QVERIFY(tree.isBusy());
        tree.requestAbort();
    });
    // Today's date matches files of any age here, from 0 to 30 days, so only the stop request can
    // shorten the list.
    tree.findFilesOlderThan(m_root, QDate::currentDate());
    // What was found before the stop stays listed; no sub-folder is read after it.
    QCOMPARE(rowNames(tree), QStringList{QStringLiteral("first.mp3")});
    // The next search runs in full.
    tree.findFilesOlderThan(m_root, QDate::currentDate());
    // All 31 files, so the earlier stop request does not carry over into a new search.
    QCOMPARE(tree.topLevelItemCount(), 31);
}

void TestRecordingTrees::deleteCheckedKeepsWhatCannotGo()
{
    makeFile(m_root + QStringLiteral("/s/one.mp3"), 1);
    makeFile(m_root + QStringLiteral("/s/two.mp3"), 2);
    makeFile(m_root + QStringLiteral("/s/three.mp3"), 3);
    TreeRecordingFiles tree;
    tree.findFilesOlderThan(m_root, QDate::currentDate());
    QCOMPARE(tree.topLevelItemCount(), 3);
    // Row 2 is three.mp3, the oldest. Unchecked, it must survive the deletion.
    tree.topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    // Gone under the list's feet: its removal fails.
    QVERIFY(QFile::remove(m_root + QStringLiteral("/s/one.mp3")));

    m_boxes->answer(QT_EXT::MsgNo);
    // Answering No removes nothing and leaves the rows as they are.
    QCOMPARE(tree.deleteChecked(), 0);
    QCOMPARE(tree.topLevelItemCount(), 3);

    m_boxes->answer(QT_EXT::MsgYes);
    // Two rows are checked, but one.mp3 is already gone from the disk and its removal fails, so
    // only two.mp3 counts.
    QCOMPARE(tree.deleteChecked(), 1);
    // One row stays because its removal failed, the other because it was not checked.
    QCOMPARE(rowNames(tree), (QStringList{"one.mp3", "three.mp3"}));
    QCOMPARE(tree.topLevelItem(0)->checkState(0), Qt::Checked);
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/s/two.mp3")));
    QVERIFY(QFileInfo::exists(m_root + QStringLiteral("/s/three.mp3")));
    // Request 0 is the question answered with No, 1 is the same question answered with Yes, and 2
    // is the closing notice. That makes the three boxes counted below.
    QCOMPARE(m_boxes->requests().at(1).text, QStringLiteral("Delete selected files?"));
    QCOMPARE(m_boxes->last().text, QStringLiteral("Files deleted"));
    QCOMPARE(m_boxes->count(), 3);
}

void TestRecordingTrees::toggleAndActivate()
{
    makeFile(m_root + QStringLiteral("/s/one.mp3"), 1);
    makeFile(m_root + QStringLiteral("/s/two.mp3"), 2);
    TreeRecordingFiles tree;
    tree.findFilesOlderThan(m_root, QDate::currentDate());
    tree.topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Each row is inverted by itself: the unchecked one becomes checked and the other way round,
    // and the rows are not all set to one state.
    tree.toggleChecks();
    QCOMPARE(tree.topLevelItem(0)->checkState(0), Qt::Checked);
    QCOMPARE(tree.topLevelItem(1)->checkState(0), Qt::Unchecked);

    QSignalSpy played(&tree, &TreeRecordingFiles::signal_fileActivated);
    tree.onStationActivated(tree.topLevelItem(1), 0);
    QCOMPARE(played.size(), 1);
    QCOMPARE(played.at(0).at(0).toString(), m_root + QStringLiteral("/s/two.mp3"));
    // An item that belongs to no list and has no file path must not send the signal, so the count
    // stays at 1.
    QTreeWidgetItem stray;
    tree.onStationActivated(&stray, 0);
    QCOMPARE(played.size(), 1);
}

void TestRecordingTrees::fileTreeShowsRecordingsNewestFirst()
{
    buildTree();
    TreeMusicRecordings tree;
    tree.setRootFolder(m_root, TreeMusicRecordings::audioFilters());
    QFileSystemModel *model = tree.fileModel();
    QVERIFY(model);
    const QModelIndex root = tree.rootIndex();
    QCOMPARE(model->filePath(root), m_root);
    // The model reads folders in the background, so the rows are waited for. The four are two
    // recordings and two folders; notes.bin and the hidden folder are filtered out.
    QTRY_COMPARE(model->rowCount(root), 4);
    QStringList files;
    QStringList folders;
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        (model->isDir(index) ? folders : files) << model->fileName(index);
    }
    QCOMPARE(files, (QStringList{"top.mp3", "top.flac"}));
    // The folders got their times while the tree was being built, so their order among themselves
    // is not fixed. The files were given dates and are compared in the order shown.
    folders.sort();
    // The link appears here as a folder, while the searches of the clean-up list do not enter it.
    QCOMPARE(folders, (QStringList{"link", "sub"}));
    // Sub-folders show their recordings, in any letter case.
    const QModelIndex sub = model->index(m_root + QStringLiteral("/sub"));
    // The model reads a folder only when asked, as a view does on expanding it. The three rows are
    // the two recordings and the folder "deeper".
    model->fetchMore(sub);
    QTRY_COMPARE(model->rowCount(sub), 3);
    QVERIFY(model->index(m_root + QStringLiteral("/sub/A.MP3")).isValid());
}

void TestRecordingTrees::fileTreeSelectionHoldsNoFolders()
{
    buildTree();
    TreeMusicRecordings tree;
    tree.initHeader();
    tree.setRootFolder(m_root, TreeMusicRecordings::audioFilters());
    QTRY_COMPARE(tree.fileModel()->rowCount(tree.rootIndex()), 4);
    QStringList files;
    tree.selectedFiles(files);
    QVERIFY(files.isEmpty());
    // Selects all four rows; the two folders are then left out of the list of files.
    tree.selectAll();
    tree.selectedFiles(files);
    files.sort();
    QCOMPARE(files, (QStringList{m_root + "/top.flac", m_root + "/top.mp3"}));
    // A path already listed is not added again.
    tree.selectedFiles(files);
    QCOMPARE(files.size(), 2);
}

void TestRecordingTrees::fileTreeOpensAndPlays()
{
    buildTree();
    TestSupport::FakeMainWindow window;
    TestSupport::UrlCapture urls;
    TreeMusicRecordings tree;
    tree.initHeader();
    tree.resize(600, 400);
    tree.show();
    // The clicks below are aimed at positions on screen, so the view has to be shown and laid out
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    // Nothing to open before a folder is shown.
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QVERIFY(window.log.isEmpty() && urls.urls().isEmpty());

    tree.setRootFolder(m_root, TreeMusicRecordings::audioFilters());
    QTRY_COMPARE(tree.fileModel()->rowCount(tree.rootIndex()), 4);
    const QString file = m_root + QStringLiteral("/top.mp3");
    // Selects the row first and then double-clicks its middle, so the current row, the selection
    // and the mouse position agree as they would for a user.
    auto dclick = [&tree](const QString &path) {
        const QModelIndex index = tree.fileModel()->index(path);
        tree.setCurrentIndex(index);
        tree.selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(index).center());
    };

    dclick(file);
    // A plain double click on a recording goes to the main window's player and opens nothing
    // outside the program.
    QCOMPARE(window.calls("playRecording"), (QList<QVariantList>{{file}}));
    QVERIFY(urls.urls().isEmpty());
    {
        // The modifier is held only within this block, so the next double click is a plain one
        // again.
        QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
        dclick(file);
    }
    // With Ctrl held, the file is opened through its address instead, and the count of plays stays
    // at 1.
    QCOMPARE(urls.urls(), QList<QUrl>{QUrl::fromLocalFile(file)});
    QCOMPARE(window.count("playRecording"), 1);
    dclick(m_root + QStringLiteral("/sub"));
    // A folder needs no modifier to be opened. With Ctrl held, as in the next block, it does
    // nothing, so the totals stay at two addresses and one play.
    QCOMPARE(urls.urls().last(), QUrl::fromLocalFile(m_root + QStringLiteral("/sub")));
    {
        QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
        dclick(m_root + QStringLiteral("/sub"));
    }
    QCOMPARE(urls.urls().size(), 2);
    QCOMPARE(window.count("playRecording"), 1);
}

void TestRecordingTrees::fileTreeDeleteTrashesAndShiftDeletes()
{
    buildTree();
    TreeMusicRecordings tree;
    tree.initHeader();
    tree.setRootFolder(m_root, TreeMusicRecordings::audioFilters());
    QTRY_COMPARE(tree.fileModel()->rowCount(tree.rootIndex()), 4);
    // The trash lies below XDG_DATA_HOME, as the freedesktop rules have it.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
    auto select = [&tree](const QString &path) {
        tree.selectionModel()->select(tree.fileModel()->index(path),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };

    select(m_root + QStringLiteral("/top.mp3"));
    m_boxes->answer(QT_EXT::MsgNo);
    QTest::keyClick(&tree, Qt::Key_Delete);
    // Answered with No, the file stays, and it is still selected for the next key press.
    QVERIFY(QFileInfo::exists(m_root + QStringLiteral("/top.mp3")));
    QCOMPARE(m_boxes->last().text, QStringLiteral("Delete selected files?"));

    m_boxes->answer(QT_EXT::MsgYes);
    QTest::keyClick(&tree, Qt::Key_Delete);
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/top.mp3")));
    // The plain Delete key moves the file to the trash, with its content in "files" and its record
    // in "info".
    QVERIFY(QFileInfo::exists(trash + QStringLiteral("/files/top.mp3")));
    QVERIFY(QFileInfo::exists(trash + QStringLiteral("/info/top.mp3.trashinfo")));

    // Selected anew, since the row selected before has gone with its file.
    select(m_root + QStringLiteral("/top.flac"));
    m_boxes->answer(QT_EXT::MsgYes);
    QTest::keyClick(&tree, Qt::Key_Delete, Qt::ShiftModifier);
    // Shift asks a different question, because the file does not go to the trash and cannot be
    // brought back from it.
    QVERIFY(m_boxes->last().text != QStringLiteral("Delete selected files?"));
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/top.flac")));
    QVERIFY(!QFileInfo::exists(trash + QStringLiteral("/files/top.flac")));
    // One question for each of the three key presses. Unlike the clean-up list, this tree shows no
    // closing notice after a deletion.
    QCOMPARE(m_boxes->count(), 3);
}

QTEST_MAIN(TestRecordingTrees)
#include "tst_recordingtrees.moc"
