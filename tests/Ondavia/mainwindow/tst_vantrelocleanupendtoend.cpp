// Old recordings cleared out in the real window on an X server of its own
// (xvfb-run): the Recordings menu's "Clean up" dialog finds and deletes what
// is older than two weeks, then the Recordings page's "Delete older than
// now" trashes what is older than the set days, with the status-bar link
// while it runs and the count at its end.
#include "environment.h"
#include "treerows.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "recordings/cleanuprecordings.h"
#include "recordings/recordingsdlg.h"
#include "recordings/treerecordingfiles.h"
#include "recordings/treerecordingsframe.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "windowplaytesthelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "categories/treetabsframe.h"

using namespace WindowPlayTest;

using TestSupport::rowNames;

namespace {

// Leaves a file whose modification time is noon of the day ageDays before today, the age both
// clean-ups go by. A failed QVERIFY in here returns from this helper only, not from the test that
// called it.
void writeFile(const QString &path, int ageDays)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(QByteArray(4096, 'x'));
    // The buffered bytes must reach the disk before the time is set, since a later write on close
    // would move the modification time back to now.
    file.flush();
    QVERIFY(file.setFileTime(QDateTime(QDate::currentDate().addDays(-ageDays), QTime(12, 0)),
                             QFileDevice::FileModificationTime));
}

// Clicks the first row whose text equals the title. False means that the window has no category
// list yet or that no row matches.
bool clickCategory(Vantrelo &window, const QString &title)
{
    TreeListTabs *list = window.treeTabsFrame() ? window.treeTabsFrame()->listTabs() : nullptr;
    if (!list)
        return false;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        if (item->text() != title)
            continue;
        // The row has to be inside the viewport first, because visualItemRect gives viewport
        // coordinates and a click outside them would miss the item.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
        return true;
    }
    return false;
}

} // namespace

class TestVantreloCleanupEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanUpByDialogThenByDays();
};

void TestVantreloCleanupEndToEnd::initTestCase()
{
    // Checked before the test function runs, so that no program window is created ahead of it.
    if (qEnvironmentVariableIsSet("ONDAVIA_MISSING_XVFB"))
        ONDAVIA_MISSING("the xvfb-run program gives the window its X server");
}

// Both clean-ups work on the same five files in turn. The dialog's two-week limit takes those aged
// 20 and 21 days; the seven-day limit then takes the 10-day MP3 and leaves the 1-day one.
void TestVantreloCleanupEndToEnd::cleanUpByDialogThenByDays()
{
    // Declared ahead of the window, so it is destroyed after it and the settings and folders
    // outlast everything the window does with them.
    SettingsFixture fixture;
    installDatabaseTemplates(fixture);
    AppSettings &settings = fixture.settings();
    settings.SetDownloadCoverArt(false);
    const QString folder = fixture.root() + QStringLiteral("/Recordings");
    settings.SetMusicRecordingsFolder(folder);
    settings.SetCleanUpOldRecordingsDays(7);
    writeFile(folder + QStringLiteral("/Radio One/new.mp3"), 1);
    writeFile(folder + QStringLiteral("/Radio One/2026/middle.mp3"), 10);
    writeFile(folder + QStringLiteral("/Radio Two/2026/12/old.mp3"), 20);
    writeFile(folder + QStringLiteral("/Radio Two/lossless.flac"), 21);
    // Same age as middle.mp3, so only the file type can explain why one goes and the other stays
    // in the second run.
    writeFile(folder + QStringLiteral("/Radio One/recent.flac"), 10);

    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    window.resize(1100, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.slot_selectFavs();

    // Recordings → "Clean up..." → Search by date → "Older than 2 weeks", then
    // Delete Files, answered Yes.
    QStringList listed;
    bool dialogSeen = false;
    // Queued before the menu is picked, because the modal dialog keeps pickFromMenuBar from
    // returning until it is closed. The lambda therefore runs inside the dialog's event loop, and
    // without a dialog dialogSeen stays false.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<RecordingsDlg *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialogSeen = true;
        // The names are read before the deletion. If the menu entry is not found, listed stays
        // empty and the comparison below fails.
        if (pickFromButtonMenu(dialog->searchByDateButton(), {QStringLiteral("Older than 2 weeks ")}))
            listed = rowNames(dialog->files());
        // The answer has to be in place before the click, as the question comes up while the click
        // is still being handled.
        boxes.answer(QT_EXT::MsgYes);
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        // Closing the dialog ends its modal loop and lets the test go on after pickFromMenuBar.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btClose")), Qt::LeftButton);
    });
    QVERIFY(pickFromMenuBar(window, {QStringLiteral("Recordings"), QStringLiteral("Clean up...")}));
    QVERIFY(dialogSeen);
    QCOMPARE(listed, (QStringList{QStringLiteral("old.mp3"), QStringLiteral("lossless.flac")}));
    QCOMPARE(boxes.last().text, QStringLiteral("Files deleted"));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/Radio Two/2026/12/old.mp3")));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/Radio Two/lossless.flac")));
    QVERIFY(!QApplication::activeModalWidget());

    // The Recordings page's Options → "Delete older than now".
    QVERIFY(clickCategory(window, QStringLiteral("Recordings")));
    TreeRecordingsFrame *page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = window.findChild<TreeRecordingsFrame *>()) && page->isVisible(), 5000);
    QVERIFY(window.cleanupRecordings());
    // The spy is connected before the run is started, so the signal cannot slip by unrecorded.
    QSignalSpy finished(window.cleanupRecordings(), &CleanupRecordings::signal_finished);
    // Drops the dialog's boxes, so that last() below can only be one from the second clean-up.
    boxes.clear();
    QTest::mouseClick(page->optionsButton(), Qt::LeftButton);
    QMenu *options = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((options = qobject_cast<QMenu *>(QApplication::activePopupWidget())), 5000);
    QAction *now = shownMenuAction(options, QStringLiteral("Delete older than now"));
    QVERIFY(now);
    options->setActiveAction(now);
    QTest::keyClick(options, Qt::Key_Return);
    // The status bar offers the cancel link while the run goes on.
    QLabel *notice = window.cleanUpLabel();
    QVERIFY(notice);
    QVERIFY(window.statusBar()->isAncestorOf(notice));
    QVERIFY(notice->text().contains(QStringLiteral("<a href=\"local://cancel_cleanup\">Click to cancel</a>")));
    // wait() returns true only for a signal that arrives while it is waiting, so the run must
    // still be under way at this point.
    QVERIFY(finished.wait(10000));
    QVERIFY(boxes.count() >= 1);
    // The one recording is middle.mp3, 10 days old against a limit of 7.
    QCOMPARE(boxes.last().text, QStringLiteral("1 recordings deleted"));
    QVERIFY(notice->isHidden());
    const QString trash = fixture.home() + QStringLiteral("/.local/share/Trash");
    // A trashed file has two parts on a freedesktop system: the file itself under files and its
    // .trashinfo record under info. Checking both tells trashing from plain deletion.
    QVERIFY(QFile::exists(trash + QStringLiteral("/files/middle.mp3")));
    QVERIFY(QFile::exists(trash + QStringLiteral("/info/middle.mp3.trashinfo")));
    QVERIFY(QFile::exists(folder + QStringLiteral("/Radio One/new.mp3")));
    // The automatic clean-up leaves FLAC recordings alone.
    QVERIFY(QFile::exists(folder + QStringLiteral("/Radio One/recent.flac")));
}

QTEST_MAIN(TestVantreloCleanupEndToEnd)
#include "tst_vantrelocleanupendtoend.moc"
