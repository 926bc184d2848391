// The recordings page on its own (a recording double for the window): its
// buttons and menus, the commands on the selected files, and the folders
// dialog it shares the recordings folders with.
#include "dialogs/changerecordingfolderdlg.h"
#include "fakemainwindow.h"
#include "messageboxes.h"
#include "recordings/saveaudiofiledlg.h"
#include "recordings/treemusicrecordings.h"
#include "recordings/treerecordingsframe.h"
#include "settingsfixture.h"
#include "urlcapture.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Creates the parent folders and a file of one byte, replacing any earlier content. A failed open
// is not reported here; the file is then simply absent from the list.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("x");
}

// Separators become "-", so one comparison covers the texts, their order and the grouping.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

// Tests that look at calls to the main window put a FakeMainWindow on the stack before the page,
// so it exists first and is destroyed last. It logs each call by name with its arguments, and the
// tests compare that log.
class TestTreeRecordingsFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void optionsFollowTheCleanUpSetting_data();
    void optionsFollowTheCleanUpSetting();
    void deleteOlderThanNowStartsOrStops();
    void videoButtonSwitchesTheList();
    void commandsActOnTheSelectedFiles();
    void playSelectedRecordingPlaysTheRow();
    void foldersDialogStoresWhatIsShown();
    void foldersDialogProposesDefaults();

private:
    // A page over the two folders, listed and shown.
    std::unique_ptr<TreeRecordingsFrame> makePage();
    // Makes the path the only selected row, waiting until the model knows it.
    void selectPath(TreeMusicRecordings *list, const QString &path);

    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QT_EXT::ScopedMessageBoxAnswers> m_boxes;
    // The two folders as stored in the settings; the pages and dialogs are compared against these
    // strings.
    QString m_audio;
    QString m_video;
};

// The settings fixture comes first because the folders are stored in the settings at the end. The
// files exist before a page is made: one.mp3 and Station/two.ogg for audio, clip.mp4 for video.
void TestTreeRecordingsFrame::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_boxes = std::make_unique<QT_EXT::ScopedMessageBoxAnswers>();
    m_audio = m_dir->filePath(QStringLiteral("Audio"));
    m_video = m_dir->filePath(QStringLiteral("Video"));
    touch(m_audio + QStringLiteral("/one.mp3"));
    touch(m_audio + QStringLiteral("/Station/two.ogg"));
    touch(m_video + QStringLiteral("/clip.mp4"));
    AppSettings::instance().SetMusicRecordingsFolder(m_audio);
    AppSettings::instance().SetVideoRecordingsFolder(m_video);
}

// The pages are locals of the tests and already gone here, so none is still showing the folder
// when it is deleted.
void TestTreeRecordingsFrame::cleanup()
{
    m_boxes.reset();
    m_dir.reset();
    m_settings.reset();
}

// The caller owns the page. reload() comes last, when the panel is set up and visible; the listing
// may still be incomplete on return, so callers wait for what they need.
std::unique_ptr<TreeRecordingsFrame> TestTreeRecordingsFrame::makePage()
{
    auto page = std::make_unique<TreeRecordingsFrame>();
    page->initPanel();
    page->resize(600, 400);
    page->show();
    page->reload();
    return page;
}

void TestTreeRecordingsFrame::selectPath(TreeMusicRecordings *list, const QString &path)
{
    // The file system model lists folders in the background, so a path may not be known at once.
    // If the wait fails, only this helper returns and the caller carries on.
    QTRY_VERIFY(list->fileModel()->index(path).isValid());
    const QModelIndex index = list->fileModel()->index(path);
    list->setCurrentIndex(index);
    // ClearAndSelect drops the earlier selection: after "Station", choosing one.mp3 leaves that
    // row alone selected.
    list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Zero and -3 both mean off and leave one entry; 7 adds a separator and "Delete older than now".
void TestTreeRecordingsFrame::optionsFollowTheCleanUpSetting_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("off") << 0 << QStringList{"Clean up..."};
    QTest::newRow("negative is off") << -3 << QStringList{"Clean up..."};
    QTest::newRow("seven days") << 7 << QStringList{"Clean up...", "-", "Delete older than now"};
}

void TestTreeRecordingsFrame::optionsFollowTheCleanUpSetting()
{
    QFETCH(int, days);
    // Stored before the page is built, so the menu reflects it however early the page reads the
    // setting.
    AppSettings::instance().SetCleanUpOldRecordingsDays(days);
    TestSupport::FakeMainWindow window;
    TreeRecordingsFrame page;
    QTEST(actionTexts(page.optionsMenu()), "options");
    QCOMPARE(page.headerText(), QStringLiteral("Recordings"));
    QStringList lists;
    for (QAction *action : page.audioList()->menuActions())
        lists << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // The extra parentheses keep the macro from splitting the list at its commas. Only the audio
    // list offers "Add to playlist".
    QCOMPARE(lists, (QStringList{"Convert", "Add to playlist", "-", "Delete"}));
    lists.clear();
    for (QAction *action : page.videoList()->menuActions())
        lists << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(lists, (QStringList{"Convert", "-", "Delete"}));
    // "Clean up" opens the clean-up dialog over the page.
    page.optionsMenu()->actions().first()->trigger();
    QCOMPARE(window.count("showRecordingsCleanUp"), 1);
}

// Cleaning up must be on, here 7 days, for the action to be the last entry of the menu. The same
// action starts a clean-up when none is running and stops one that is.
void TestTreeRecordingsFrame::deleteOlderThanNowStartsOrStops()
{
    AppSettings::instance().SetCleanUpOldRecordingsDays(7);
    TestSupport::FakeMainWindow window;
    TreeRecordingsFrame page;
    QAction *now = page.optionsMenu()->actions().last();
    QCOMPARE(now->text(), QStringLiteral("Delete older than now"));
    now->trigger();
    QCOMPARE(window.names(), QStringList{QStringLiteral("startCleanUp")});
    window.cleanUpRunning = true;
    now->trigger();
    QCOMPARE(window.names(), (QStringList{"startCleanUp", "stopCleanUp"}));
    // The first call's first argument: stopCleanUp is called with false.
    QCOMPARE(window.calls("stopCleanUp").first().first().toBool(), false);
}

// Bold type marks the button of the list being shown, and exactly one of the two has it before and
// after the click.
void TestTreeRecordingsFrame::videoButtonSwitchesTheList()
{
    auto page = makePage();
    // The list can only take the keyboard focus in a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    QVERIFY(page->audioButton()->font().bold());
    QVERIFY(!page->videoButton()->font().bold());
    QTest::mouseClick(page->videoButton(), Qt::LeftButton);
    QCOMPARE(page->currentList(), page->videoList());
    QVERIFY(page->videoButton()->font().bold());
    QVERIFY(!page->audioButton()->font().bold());
    // Focus arrives through the event loop, so it is waited for.
    QTRY_VERIFY(page->videoList()->hasFocus());
    QCOMPARE(page->videoList()->rootFolder(), m_video);
    QCOMPARE(page->audioList()->rootFolder(), m_audio);
    QVERIFY(page->isLoaded());
    QString path;
    // Starts out filled to show that nextFile clears it even when it finds nothing and returns
    // false.
    QString name = QStringLiteral("x");
    QVERIFY(!page->nextFile(path, name));
    QVERIFY(path.isEmpty() && name.isEmpty());
}

// The steps build on each other: one.mp3, selected for converting, is still selected for the
// playlist and for deleting, so deleting has to come last.
void TestTreeRecordingsFrame::commandsActOnTheSelectedFiles()
{
    TestSupport::FakeMainWindow window;
    auto page = makePage();
    // Waits for the listing: one.mp3 and the folder Station make two rows, as two.ogg lies one
    // level down.
    QTRY_COMPARE(page->audioList()->fileModel()->rowCount(page->audioList()->rootIndex()), 2);
    // Nothing selected: no dialog.
    page->convertAction()->trigger();
    QVERIFY(!page->findChild<SaveAudioFileDlg *>());

    // A folder alone is no file to convert either.
    selectPath(page->audioList(), m_audio + QStringLiteral("/Station"));
    page->convertAction()->trigger();
    QVERIFY(!page->findChild<SaveAudioFileDlg *>());

    selectPath(page->audioList(), m_audio + QStringLiteral("/one.mp3"));
    QStringList listed;
    // Queued before the action is triggered, because the dialog is modal and trigger() does not
    // return until it closes. The timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, this, [&listed]() {
        auto *dialog = qobject_cast<SaveAudioFileDlg *>(QApplication::activeModalWidget());
        // Without the dialog the list stays empty, and the comparison below fails.
        if (!dialog)
            return;
        // The column shows only the file name; the full path is in the user data.
        for (int i = 0; i < dialog->fileList()->topLevelItemCount(); ++i)
            listed << dialog->fileList()->topLevelItem(i)->data(0, Qt::UserRole).toString();
        // Ends the modal dialog, or trigger() would wait forever.
        dialog->closeButton()->click();
    });
    page->convertAction()->trigger();
    QCOMPARE(listed, QStringList{m_audio + QStringLiteral("/one.mp3")});

    for (QAction *action : page->audioList()->menuActions()) {
        if (action->text() == QLatin1String("Add to playlist"))
            action->trigger();
    }
    QCOMPARE(window.calls("showInTrackPanel"), (QList<QVariantList>{{1, 0, 0}}));

    // The answer has to be ready beforehand, since the question comes up within trigger().
    m_boxes->answer(QT_EXT::MsgYes);
    page->deleteAction()->trigger();
    QCOMPARE(m_boxes->last().text, QStringLiteral("Delete selected files?"));
    QVERIFY(!QFileInfo::exists(m_audio + QStringLiteral("/one.mp3")));
    // Deleting moves the file to the desktop's trash, which lies under XDG_DATA_HOME, so it has
    // left its folder but can still be found there.
    QVERIFY(QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/one.mp3")));
}

// With no row selected nothing reaches the window; with one, a single call carries the full path.
void TestTreeRecordingsFrame::playSelectedRecordingPlaysTheRow()
{
    TestSupport::FakeMainWindow window;
    auto page = makePage();
    page->playSelectedRecording();
    QVERIFY(window.log.isEmpty());
    selectPath(page->audioList(), m_audio + QStringLiteral("/one.mp3"));
    page->playSelectedRecording();
    QCOMPARE(window.calls("playRecording"), (QList<QVariantList>{{m_audio + QStringLiteral("/one.mp3")}}));
}

void TestTreeRecordingsFrame::foldersDialogStoresWhatIsShown()
{
    // Catches the opened URLs for the whole test. The single entry expected at the end also shows
    // that the first dialog opened none.
    TestSupport::UrlCapture urls;
    {
        ChangeRecordingFolderDlg dialog(false);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Recording Folders"));
        QCOMPARE(dialog.musicFolderEdit()->text(), QDir::toNativeSeparators(m_audio));
        QCOMPARE(dialog.videoFolderEdit()->text(), QDir::toNativeSeparators(m_video));
        // An empty field keeps its folder; a missing folder is stored all
        // the same.
        dialog.musicFolderEdit()->clear();
        // With music cleared and video changed, OK stores only the new video folder, though
        // nothing exists at that path.
        dialog.videoFolderEdit()->setText(m_dir->filePath(QStringLiteral("Not there")));
        dialog.buttons()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(AppSettings::instance().GetMusicRecordingsFolder(), m_audio);
    QCOMPARE(AppSettings::instance().GetVideoRecordingsFolder(), m_dir->filePath(QStringLiteral("Not there")));
    {
        // Open shows the stored folder and drops what was typed.
        ChangeRecordingFolderDlg dialog(false);
        dialog.musicFolderEdit()->setText(QStringLiteral("/elsewhere"));
        // Open ends the dialog as rejected, so "/elsewhere" reaches neither the settings nor the
        // opened URL.
        dialog.findChild<QPushButton *>(QStringLiteral("btOpenMusicFolder"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QCOMPARE(urls.urls(), QList<QUrl>{QUrl::fromLocalFile(m_audio)});
    QCOMPARE(AppSettings::instance().GetMusicRecordingsFolder(), m_audio);
}

// Passing true fills the fields with the default folders in place of the stored ones.
void TestTreeRecordingsFrame::foldersDialogProposesDefaults()
{
    const QString music = AppSettings::instance().GetDefaultMusicFolder(false);
    const QString video = AppSettings::instance().GetDefaultVideoFolder(false);
    // Removed beforehand, so a folder found afterwards must have been made by the dialog.
    QDir(music).removeRecursively();
    ChangeRecordingFolderDlg dialog(true);
    QCOMPARE(dialog.musicFolderEdit()->text(), QDir::toNativeSeparators(music));
    QCOMPARE(dialog.videoFolderEdit()->text(), QDir::toNativeSeparators(video));
    // Made at once, also when the user then cancels.
    QVERIFY(QFileInfo(music).isDir());
    dialog.buttons()->button(QDialogButtonBox::Cancel)->click();
    // Cancel leaves the stored folder alone, even though the default one now exists on disk.
    QCOMPARE(AppSettings::instance().GetMusicRecordingsFolder(), m_audio);
}

QTEST_MAIN(TestTreeRecordingsFrame)
#include "tst_treerecordingsframe.moc"
