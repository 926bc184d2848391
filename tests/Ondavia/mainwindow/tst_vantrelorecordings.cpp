// The Recordings category in the real window, on an X server of its own,
// driven with xdotool:
// the recordings of every folder level listed newest first, a double click
// and the window's Play play one, two selected files converted to OGG, two
// added to the Playlist page from the list's menu, and the Recordings menu's
// folder and conversion commands. A recordings folder that is not there
// leaves both lists empty, says so in the page, and Delete there deletes
// nothing.
#include "audiofixtures.h"
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "dialogs/changerecordingfolderdlg.h"
#include "messageboxes.h"
#include "recordings/saveaudiofiledlg.h"
#include "recordings/treemusicrecordings.h"
#include "recordings/treerecordingsframe.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "tracks/treeartistplaylistframe.h"
#include "tracks/treeartisttracks.h"
#include "urlcapture.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace WindowPlayTest;

namespace {

QString placeRecording(const QString &source, const QString &path, int daysOld)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    if (!QFile::copy(source, path))
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return QString();
    file.setFileTime(QDateTime(QDate::currentDate().addDays(-daysOld), QTime(12, 0)),
                     QFileDevice::FileModificationTime);
    return path;
}

bool clickCategory(Vantrelo &window, const QString &title)
{
    QListWidget *list = window.treeTabsFrame() ? window.treeTabsFrame()->listTabs() : nullptr;
    for (int i = 0; list && i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (item->text() != title)
            continue;
        list->scrollToItem(item);
        return TestSupport::XdoTool::clickAt(list->viewport(), list->visualItemRect(item).center())
            && QTest::qWaitFor([&window, title]() {
                   return window.treeTabsFrame()->titleOf(window.treeTabsFrame()->currentPanel()) == title;
               });
    }
    return false;
}

// The file rows directly under a folder of the tree, top to bottom.
QStringList fileRows(TreeMusicRecordings *tree, const QModelIndex &parent)
{
    QStringList names;
    QFileSystemModel *model = tree->fileModel();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (!model->isDir(index))
            names << model->fileName(index);
    }
    return names;
}

// Where a click lands on the row of a file.
QPoint rowPoint(TreeMusicRecordings *tree, const QString &path)
{
    const QModelIndex index = tree->fileModel()->index(path);
    tree->scrollTo(index);
    const QRect rect = tree->visualRect(index);
    return QPoint(rect.left() + 30, rect.center().y());
}

// The paths of the selected rows, sorted.
QStringList selectedPaths(TreeMusicRecordings *tree)
{
    QStringList paths;
    for (const QModelIndex &index : tree->selectionModel()->selectedRows())
        paths << tree->fileModel()->filePath(index);
    paths.sort();
    return paths;
}

// Clicks the row of a file until it alone is selected: the model sorts the
// folder's rows after it listed them, so a row may move under the first
// click.
bool clickSelects(TreeMusicRecordings *tree, const QString &path)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!TestSupport::XdoTool::clickAt(tree->viewport(), rowPoint(tree, path)))
            return false;
        if (QTest::qWaitFor([tree, path] { return selectedPaths(tree) == QStringList{path}; }, 1000))
            return true;
    }
    return false;
}

bool playsFile(Vantrelo &window, const QString &name)
{
    AppStream *stream = window.currentStream();
    return stream && stream->isFileStream() && stream->GetStation().name() == name
        && stream->GetPlayState() == AppStream::PlayStatePlaying;
}

} // namespace

class TestVantreloRecordings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recordingsArePlayedAndConverted();
    void addToPlaylistFillsThePlaylistPage();
    void menuCommandsOpenTheirDialogs();
    void quittingStopsAConversion();
    void missingFolderListsAndDeletesNothing();

private:
    QTreeView *showRecordings(ProgramWindow &window);

    std::unique_ptr<SettingsFixture> m_settings;
    QString m_folder;
};

void TestVantreloRecordings::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    if (prepareWindowPlaying().isEmpty() || !AudioFixtures::ffprobeAvailable())
        ONDAVIA_MISSING("the ffmpeg and ffprobe programs are needed for the fixtures");
    if (QStandardPaths::findExecutable(QStringLiteral("oggenc")).isEmpty())
        ONDAVIA_MISSING("the encoder program oggenc is needed");
}

void TestVantreloRecordings::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    AppSettings &settings = m_settings->settings();
    settings.SetDownloadCoverArt(false);
    settings.SetMultipleStreams(false);
    settings.SetCleanUpOldRecordingsDays(7);
    m_folder = m_settings->home() + QStringLiteral("/Recordings");
    settings.SetMusicRecordingsFolder(m_folder);
    settings.SetVideoRecordingsFolder(m_settings->home() + QStringLiteral("/Videos"));
    const QString mp3 = AudioFixtures::sine(QStringLiteral("mp3"), 3.0);
    const QString flac = AudioFixtures::sine(QStringLiteral("flac"), 3.0);
    QVERIFY(!placeRecording(mp3, m_folder + QStringLiteral("/Morning.mp3"), 1).isEmpty());
    QVERIFY(!placeRecording(mp3, m_folder + QStringLiteral("/Station/Noon.mp3"), 10).isEmpty());
    QVERIFY(!placeRecording(mp3, m_folder + QStringLiteral("/Station/2024/Night.mp3"), 20).isEmpty());
    QVERIFY(!placeRecording(flac, m_folder + QStringLiteral("/Evening.flac"), 5).isEmpty());
}

void TestVantreloRecordings::cleanup()
{
    m_settings.reset();
}

QTreeView *TestVantreloRecordings::showRecordings(ProgramWindow &window)
{
    window.resize(1100, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    window.slot_selectFavs();
    if (!clickCategory(window, QStringLiteral("Recordings")))
        return nullptr;
    auto *page = qobject_cast<TreeRecordingsFrame *>(window.treeTabsFrame()->currentPanel());
    return page ? page->audioList() : nullptr;
}

void TestVantreloRecordings::recordingsArePlayedAndConverted()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QTreeView *view = showRecordings(window);
    QVERIFY(view);
    auto *tree = qobject_cast<TreeMusicRecordings *>(view);
    QVERIFY(tree->isVisible());
    QCOMPARE(window.treeTabsFrame()->currentCategoryId(), int(BrowserCategory::Recordings));
    QFileSystemModel *model = tree->fileModel();
    QVERIFY(model);
    QCOMPARE(model->filePath(tree->rootIndex()), m_folder);

    // Newest first at every level the user opens.
    QTRY_COMPARE(fileRows(tree, tree->rootIndex()), (QStringList{"Morning.mp3", "Evening.flac"}));
    const QModelIndex station = model->index(m_folder + QStringLiteral("/Station"));
    tree->expand(station);
    QTRY_COMPARE(fileRows(tree, station), QStringList{QStringLiteral("Noon.mp3")});
    const QModelIndex year = model->index(m_folder + QStringLiteral("/Station/2024"));
    tree->expand(year);
    QTRY_COMPARE(fileRows(tree, year), QStringList{QStringLiteral("Night.mp3")});

    // A double click plays the recording.
    auto rowPoint = [tree, model](const QString &path) {
        const QModelIndex index = model->index(path);
        tree->scrollTo(index);
        QRect rect = tree->visualRect(index);
        return QPoint(rect.left() + 30, rect.center().y());
    };
    const QString noon = m_folder + QStringLiteral("/Station/Noon.mp3");
    QVERIFY(TestSupport::XdoTool::clickAt(tree->viewport(), rowPoint(noon), 2));
    QTRY_VERIFY_WITH_TIMEOUT(playsFile(window, QStringLiteral("Noon.mp3")), 15000);
    // The whole file is the recording's one track, named after the file.
    QCOMPARE(window.shownRecordingTrack().text, QStringLiteral("Noon"));
    QCOMPARE(window.shownRecordingTrack().start, qint64(0));
    // Picked again while it plays, it starts over without being opened
    // anew.
    AppStream *playing = window.currentStream();
    const quint64 serial = playing->connectionSerial();
    auto seconds = [playing] { return playing->ChannelBytes2Seconds(playing->ChannelGetPosition(BASS_POS_BYTE)); };
    QTRY_VERIFY_WITH_TIMEOUT(seconds() > 1.0, 10000);
    QVERIFY(TestSupport::XdoTool::clickAt(tree->viewport(), rowPoint(noon), 2));
    QTRY_VERIFY_WITH_TIMEOUT(seconds() < 1.0, 10000);
    QCOMPARE(window.currentStream(), playing);
    QCOMPARE(playing->connectionSerial(), serial);
    QVERIFY(playing->isOpen());
    window.stopStream(window.currentStream(), false, false);
    QTRY_VERIFY(!window.currentStream() || !window.currentStream()->isOpen());

    // The window's Play plays the selected row.
    const QString evening = m_folder + QStringLiteral("/Evening.flac");
    QVERIFY(TestSupport::XdoTool::clickAt(tree->viewport(), rowPoint(evening)));
    QTRY_VERIFY(tree->selectionModel()->isRowSelected(model->index(evening).row(), model->index(evening).parent()));
    auto *play = window.findChild<QPushButton *>(QStringLiteral("btPlay"));
    QVERIFY(play && play->isVisible());
    QVERIFY(TestSupport::XdoTool::clickAt(play, play->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(playsFile(window, QStringLiteral("Evening.flac")), 15000);
    window.stopStream(window.currentStream(), false, false);

    // Two selected (a click, then Ctrl and a click), Convert from the
    // list's menu, OGG, Start.
    const QString morning = m_folder + QStringLiteral("/Morning.mp3");
    QVERIFY(TestSupport::XdoTool::clickAt(tree->viewport(), rowPoint(morning)));
    QVERIFY(TestSupport::XdoTool::run({QStringLiteral("keydown"), QStringLiteral("ctrl")}));
    QVERIFY(TestSupport::XdoTool::clickAt(tree->viewport(), rowPoint(evening)));
    QVERIFY(TestSupport::XdoTool::run({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
    QTRY_COMPARE(tree->selectionModel()->selectedRows().size(), 2);
    // The list's menu runs its own loop, and so does the dialog: a timer
    // plays the user's part in both.
    QStringList statuses;
    bool menuShown = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, &answer, [&statuses, &answer, &menuShown]() {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *action : menu->actions()) {
                if (action->text() == QLatin1String("Convert") && !menuShown) {
                    menuShown = true;
                    TestSupport::XdoTool::clickAt(menu, menu->actionGeometry(action).center());
                }
            }
            return;
        }
        auto *dialog = qobject_cast<SaveAudioFileDlg *>(QApplication::activeModalWidget());
        if (!dialog || dialog->isBatchRunning())
            return;
        answer.stop();
        QComboBox *types = dialog->typeList();
        types->setCurrentIndex(types->findText(QStringLiteral("OGG")));
        QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
        for (int i = 0; i < dialog->fileList()->topLevelItemCount(); ++i)
            statuses << dialog->fileList()->topLevelItem(i)->text(SaveAudioFileDlg::StatusColumn);
        dialog->closeButton()->click();
    });
    answer.start(50);
    QVERIFY(TestSupport::XdoTool::clickAt(tree->viewport(), rowPoint(evening), 1, 3));
    QTRY_COMPARE_WITH_TIMEOUT(statuses, (QStringList{"Converted", "Converted"}), 30000);
    QVERIFY(menuShown);
    for (const QString &name : {QStringLiteral("Morning.ogg"), QStringLiteral("Evening.ogg")}) {
        const AudioFixtures::Probe probe = AudioFixtures::probe(m_folder + QLatin1Char('/') + name);
        QCOMPARE(probe.codec, QStringLiteral("vorbis"));
        QVERIFY2(qAbs(probe.seconds - 3.0) <= 0.1, qPrintable(QString::number(probe.seconds)));
    }
    QTRY_VERIFY(model->index(m_folder + QStringLiteral("/Morning.ogg")).isValid());
    QCOMPARE(boxes.count(), 0);
}

void TestVantreloRecordings::addToPlaylistFillsThePlaylistPage()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    auto *tree = qobject_cast<TreeMusicRecordings *>(showRecordings(window));
    QVERIFY(tree);
    QTRY_COMPARE(fileRows(tree, tree->rootIndex()), (QStringList{"Morning.mp3", "Evening.flac"}));

    // Two selected (a click, then Ctrl and a click), "Add to playlist" from
    // the list's menu.
    const QString morning = m_folder + QStringLiteral("/Morning.mp3");
    const QString evening = m_folder + QStringLiteral("/Evening.flac");
    QVERIFY(clickSelects(tree, morning));
    QVERIFY(TestSupport::XdoTool::run({QStringLiteral("keydown"), QStringLiteral("ctrl")}));
    QVERIFY(TestSupport::XdoTool::clickAt(tree->viewport(), rowPoint(tree, evening)));
    QVERIFY(TestSupport::XdoTool::run({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
    QTRY_COMPARE(selectedPaths(tree), (QStringList{evening, morning}));
    // The menu runs its own loop: a timer clicks the entry.
    bool picked = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, &answer, [&answer, &picked]() {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Add to playlist")) {
                answer.stop();
                picked = true;
                TestSupport::XdoTool::clickAt(menu, menu->actionGeometry(action).center());
            }
        }
    });
    answer.start(50);
    QVERIFY(TestSupport::XdoTool::clickAt(tree->viewport(), rowPoint(tree, evening), 1, 3));
    QTRY_VERIFY_WITH_TIMEOUT(picked && !QApplication::activePopupWidget(), 10000);

    // The Playlist page is shown with both recordings, each playing its
    // file, as sound (no video).
    QTRY_VERIFY_WITH_TIMEOUT(window.playlistPanel() && window.playlistPanel()->isVisible(), 5000);
    QCOMPARE(window.treeTabsFrame()->currentCategoryId(), int(BrowserCategory::Playlist));
    QList<TrackInfo *> listed;
    window.playlistPanel()->trackView()->tracks(listed);
    QMap<QString, QString> files;
    for (const TrackInfo *track : qAsConst(listed)) {
        QVERIFY(!track->isVideo());
        files.insert(track->name(), track->file());
    }
    QCOMPARE(files, (QMap<QString, QString>{{QStringLiteral("Evening.flac"), evening},
                                            {QStringLiteral("Morning.mp3"), morning}}));
    QCOMPARE(boxes.count(), 0);

    // A double click on the first row plays its file as the playlist's
    // stream; at its end the next row plays, then nothing more.
    TreeArtistTracks *view = window.playlistPanel()->trackView();
    const QModelIndex first = view->model()->index(0, 0);
    const QString firstName = listed.at(0)->name();
    const QString secondName = listed.at(1)->name();
    QVERIFY(TestSupport::XdoTool::clickAt(view->viewport(), view->visualRect(first).center(), 2));
    QTRY_VERIFY_WITH_TIMEOUT(playsFile(window, firstName), 15000);
    QVERIFY(window.currentStream()->isPlaylist());
    QTRY_VERIFY_WITH_TIMEOUT(playsFile(window, secondName), 15000);
    QVERIFY(window.currentStream()->isPlaylist());
    QTRY_VERIFY_WITH_TIMEOUT(!window.currentStream() || !window.currentStream()->isOpen(), 15000);
    // Nothing was played on demand (that asks first).
    for (const auto &box : boxes.requests())
        QVERIFY2(!box.text.contains(QStringLiteral("on demand")), qPrintable(box.text));
}

void TestVantreloRecordings::menuCommandsOpenTheirDialogs()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    TestSupport::UrlCapture urls;
    ProgramWindow window;
    QVERIFY(showRecordings(window));

    QStringList seen;
    auto closeNext = [this, &seen]() {
        QTimer::singleShot(0, this, [&seen]() {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            seen << modal->objectName();
            if (auto *dialog = qobject_cast<SaveAudioFileDlg *>(modal))
                seen << QString::number(dialog->fileList()->topLevelItemCount());
            if (auto *folders = qobject_cast<ChangeRecordingFolderDlg *>(modal))
                seen << folders->musicFolderEdit()->text();
            modal->close();
        });
    };
    auto text = [&window](const char *name) {
        QAction *action = window.findChild<QAction *>(QLatin1String(name));
        return action ? action->text().remove(QLatin1Char('&')) : QString();
    };
    closeNext();
    QVERIFY(pickFromMenuBar(window, {"File", text("actionConvert_file")}));
    closeNext();
    QVERIFY(pickFromMenuBar(window, {"Recordings", text("action_Change_recording_folder")}));
    QVERIFY(pickFromMenuBar(window, {"Recordings", text("actionOpen_Recording_folder")}));
    QCOMPARE(seen, (QStringList{"SaveAudioFileDlg", "0", "ChangeRecordingFolderDlgClass",
                                QDir::toNativeSeparators(m_folder)}));
    QCOMPARE(urls.urls(), QList<QUrl>{QUrl::fromLocalFile(m_folder)});

    // A finished recording: the page lists it the next time it is chosen.
    auto *page = qobject_cast<TreeRecordingsFrame *>(window.treeTabsFrame()->currentPanel());
    QVERIFY(page);
    QFileSystemModel *before = page->audioList()->fileModel();
    window.recordingFinished(nullptr);
    QVERIFY(window.isRecordingsPanelStale());
    QVERIFY(clickCategory(window, QStringLiteral("Favorites")));
    QVERIFY(clickCategory(window, QStringLiteral("Recordings")));
    QVERIFY(!window.isRecordingsPanelStale());
    QVERIFY(page->audioList()->fileModel() != before);
    QCOMPARE(page->audioList()->rootFolder(), m_folder);
}

void TestVantreloRecordings::quittingStopsAConversion()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QVERIFY(showRecordings(window));
    const QString input = m_folder + QStringLiteral("/Long.flac");
    QVERIFY(!placeRecording(AudioFixtures::sine(QStringLiteral("flac"), 30.0), input, 0).isEmpty());
    QString status;
    QTimer answer;
    connect(&answer, &QTimer::timeout, &answer, [&]() {
        auto *dialog = qobject_cast<SaveAudioFileDlg *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        dialog->addFiles({input});
        // File > Exit while the file converts.
        connect(dialog, &SaveAudioFileDlg::signal_fileStarted, dialog,
                [&window]() { QTimer::singleShot(0, &window, [&window]() { window.slot_Quit(); }); });
        dialog->startButton()->click();
        status = dialog->fileList()->topLevelItem(0)->text(SaveAudioFileDlg::StatusColumn);
    });
    answer.start(20);
    window.slot_convertFile();
    QCOMPARE(status, QStringLiteral("Failed to save  - Operation canceled"));
    // Nothing half written is left.
    QCOMPARE(QDir(m_folder).entryList({QStringLiteral("Long.*")}, QDir::Files),
             QStringList{QStringLiteral("Long.flac")});
}

void TestVantreloRecordings::missingFolderListsAndDeletesNothing()
{
    // The folders the settings name are not there and cannot be made (a
    // file stands where their parent would be, as a drive that is not
    // plugged in leaves them); the user's files lie beside.
    const QString blocker = m_settings->home() + QStringLiteral("/Unplugged");
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString gone = blocker + QStringLiteral("/Recordings");
    const QString videos = blocker + QStringLiteral("/Videos");
    m_settings->settings().SetMusicRecordingsFolder(gone);
    m_settings->settings().SetVideoRecordingsFolder(videos);
    // A question would be answered No: nothing may be deleted here.
    QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
    ProgramWindow window;
    auto *tree = qobject_cast<TreeMusicRecordings *>(showRecordings(window));
    QVERIFY(tree && tree->isVisible());
    auto *page = qobject_cast<TreeRecordingsFrame *>(window.treeTabsFrame()->currentPanel());
    QVERIFY(page);

    auto *audio = page->findChild<QPushButton *>(QStringLiteral("btAudio"));
    auto *video = page->findChild<QPushButton *>(QStringLiteral("btVideo"));
    QVERIFY(audio && video);
    const struct {
        TreeMusicRecordings *list;
        QString folder;
        QPushButton *button;
        TreeMusicRecordings *other;
        QPushButton *otherButton;
    } lists[] = {{page->audioList(), gone, audio, page->videoList(), video},
                 {page->videoList(), videos, video, page->audioList(), audio}};
    for (const auto &entry : lists) {
        QVERIFY(TestSupport::XdoTool::clickAt(entry.button, entry.button->rect().center()));
        QTRY_VERIFY(entry.list->isVisible());
        // The page says why it is empty, naming the folder.
        auto *notice = entry.list->findChild<QLabel *>(QStringLiteral("lblMissingFolder"));
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().contains(QDir::toNativeSeparators(entry.folder)), qPrintable(notice->text()));
        QVERIFY(!entry.list->model() || entry.list->model()->rowCount(entry.list->rootIndex()) == 0);
        // A click where the first row would be, then Delete and
        // Shift+Delete: nothing is asked.
        QVERIFY(TestSupport::XdoTool::clickAt(entry.list->viewport(), QPoint(40, 12)));
        QTRY_VERIFY(entry.list->hasFocus());
        QVERIFY(TestSupport::XdoTool::run({QStringLiteral("key"), QStringLiteral("shift+End")}));
        QVERIFY(TestSupport::XdoTool::run({QStringLiteral("key"), QStringLiteral("Delete")}));
        QVERIFY(TestSupport::XdoTool::run({QStringLiteral("key"), QStringLiteral("shift+Delete")}));
        // The click on the other page's button comes after the keys: once
        // that page shows, the keys were handled.
        QVERIFY(TestSupport::XdoTool::clickAt(entry.otherButton, entry.otherButton->rect().center()));
        QTRY_VERIFY(entry.other->isVisible());
        QCOMPARE(boxes.count(), 0);
    }
    QVERIFY(QFile::exists(m_folder + QStringLiteral("/Morning.mp3")));
}

QTEST_MAIN(TestVantreloRecordings)
#include "tst_vantrelorecordings.moc"
