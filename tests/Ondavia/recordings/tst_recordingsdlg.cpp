// The recordings clean-up dialog: its searches by size and by age chosen
// from its menus, newest first, a second choice that stops a running
// search, and deleting the checked files.
#include "audiofixtures.h"
#include "treerows.h"
#include "cbass.h"
#include "fixturefile.h"
#include "requirements.h"
#include "stream.h"
#include "messageboxes.h"
#include "recordings/recordingsdlg.h"
#include "recordings/treerecordingfiles.h"
#include "settingsfixture.h"
#include "fakemainwindow.h"
#include "menurunner.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using TestSupport::rowNames;

namespace {

void writeFile(const QString &path, qint64 size, const QDateTime &modified)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    // Sparse: the size without the disk space.
    QVERIFY(file.resize(size));
    file.flush();
    // The time is set last, because resizing the file would otherwise move it to now.
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Noon by default, well away from midnight, where the day limits of the searches lie.
QDateTime daysAgo(int days, const QTime &at = QTime(12, 0))
{
    return QDateTime(QDate::currentDate().addDays(-days), at);
}

// The menu entry of a search button, as the user reads it.
QAction *entry(QToolButton *button, const QString &text)
{
    // The text must match exactly, including the trailing space in the date entries such as "Older
    // than 2 weeks ". Without a match the result is null.
    for (QAction *action : button->menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// The tests work the dialog through its own buttons and menu actions. The searches run inside
// trigger(), so the list can be read as soon as it returns.
class TestRecordingsDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Runs after the test function has returned, when its local dialog is already gone, so the
    // settings outlive the dialog.
    void cleanup() { m_settings.reset(); }
    void theMenusOffer();
    void searchBySize_data();
    void searchBySize();
    void searchByDateListsTheDayItselfNewestFirst();
    void aSecondChoiceStopsTheSearch();
    void deleteKeepsAFileThatCannotGo();
    void previewPlaysAndStops();
    void checkedFilesGoToThePlaylistFromTheListsMenu();

private:
    QString rec(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    std::unique_ptr<SettingsFixture> m_settings;
    QString m_folder;
};

void TestRecordingsDlg::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    m_folder = m_settings->root() + QStringLiteral("/Recordings");
    QDir().mkpath(m_folder);
    m_settings->settings().SetMusicRecordingsFolder(m_folder);
}

void TestRecordingsDlg::theMenusOffer()
{
    RecordingsDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Recordings"));
    // A new dialog has searched nothing yet: no status text and no rows until an entry is chosen.
    QVERIFY(dialog.statusLabel()->text().isEmpty());
    QCOMPARE(dialog.files()->topLevelItemCount(), 0);
    QStringList dates;
    for (QAction *action : dialog.searchByDateButton()->menu()->actions())
        dates << action->text();
    // The trailing spaces belong to the entries, and other tests find the entries by these exact
    // texts.
    QCOMPARE(dates, (QStringList{QStringLiteral("Older than 1 week "), QStringLiteral("Older than 2 weeks "),
                                 QStringLiteral("Older than 3 weeks "), QStringLiteral("Older than 4 weeks ")}));
    // Three "Less than" entries, a separator, then the "Greater than" entry. The separator is an
    // action too, so it counts towards the five.
    const QList<QAction *> sizes = dialog.searchBySizeButton()->menu()->actions();
    QCOMPARE(sizes.size(), 5);
    QVERIFY(sizes.at(3)->isSeparator());
    QCOMPARE(sizes.at(4)->text(), QStringLiteral("Greater than 50Mb"));
}

void TestRecordingsDlg::searchBySize_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("listed");
    // The limit is 500 * 1024 = 512000 bytes and is not itself included: small.mp3 with 511999 is
    // listed, bound.mp3 with 512000 is not.
    QTest::newRow("Less than 500k") << QStringLiteral("Less than 500k")
                                    << QStringList{QStringLiteral("small.mp3"), QStringLiteral("tiny.ogg")};
    QTest::newRow("Less than 1Mb") << QStringLiteral("Less than 1Mb")
                                   << QStringList{QStringLiteral("small.mp3"), QStringLiteral("bound.mp3"),
                                                  QStringLiteral("tiny.ogg")};
    // The limit is again left out: fifty.mp3 with 51200000 bytes stays off the list, and huge.mp3
    // with one byte more is on it.
    QTest::newRow("Greater than 50Mb") << QStringLiteral("Greater than 50Mb")
                                       << QStringList{QStringLiteral("huge.mp3")};
}

void TestRecordingsDlg::searchBySize()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, listed);
    // Newest first in each list.
    writeFile(rec(QStringLiteral("a/small.mp3")), 511999, daysAgo(1));
    writeFile(rec(QStringLiteral("b/bound.mp3")), 512000, daysAgo(2));
    // Each file is a day older than the one before, which fixes the order of the expected lists.
    // Size plays no part in it: tiny.ogg comes last though it is the smallest.
    writeFile(rec(QStringLiteral("a/tiny.ogg")), 1000, daysAgo(3));
    writeFile(rec(QStringLiteral("c/fifty.mp3")), 51200000, daysAgo(4));
    writeFile(rec(QStringLiteral("c/huge.mp3")), 51200001, daysAgo(5));
    RecordingsDlg dialog;
    QAction *action = entry(dialog.searchBySizeButton(), choice);
    // entry() gives null for an unknown text, so a renamed menu entry fails here and does not
    // crash in trigger().
    QVERIFY(action);
    action->trigger();
    QCOMPARE(rowNames(dialog.files()), listed);
}

void TestRecordingsDlg::searchByDateListsTheDayItselfNewestFirst()
{
    // Both times lie close to the midnight that ends the fourteenth day back: 23:59 on that day is
    // listed, 00:01 on the next is not. The day itself counts here, while the worker's clean-up
    // spares its cutoff day.
    writeFile(rec(QStringLiteral("a/onTheDay.mp3")), 100, daysAgo(14, QTime(23, 59)));
    writeFile(rec(QStringLiteral("b/dayAfter.mp3")), 100, daysAgo(13, QTime(0, 1)));
    writeFile(rec(QStringLiteral("b/older.ogg")), 100, daysAgo(30));
    writeFile(rec(QStringLiteral("c/oldest.aac")), 100, daysAgo(60));
    // Written last but 20 days old, so it belongs between the files of 14 and 30 days. The order
    // of the list cannot come from the order of writing.
    writeFile(rec(QStringLiteral("c/between.wma")), 100, daysAgo(20));
    RecordingsDlg dialog;
    entry(dialog.searchByDateButton(), QStringLiteral("Older than 2 weeks "))->trigger();
    QCOMPARE(rowNames(dialog.files()),
             (QStringList{QStringLiteral("onTheDay.mp3"), QStringLiteral("between.wma"), QStringLiteral("older.ogg"),
                          QStringLiteral("oldest.aac")}));
    // Found files start out checked, so a delete straight after a search takes them all unless the
    // user unchecks some.
    for (int i = 0; i < dialog.files()->topLevelItemCount(); ++i)
        QCOMPARE(dialog.files()->topLevelItem(i)->checkState(0), Qt::Checked);
}

void TestRecordingsDlg::aSecondChoiceStopsTheSearch()
{
    // Each file is 40 days old and 100 bytes long, so both entries used below would list all 50 if
    // their searches ran in full.
    for (int i = 0; i < 50; ++i)
        writeFile(rec(QStringLiteral("f%1/r%1.mp3").arg(i)), 100, daysAgo(40));
    RecordingsDlg dialog;
    QAction *month = entry(dialog.searchByDateButton(), QStringLiteral("Older than 4 weeks "));
    QAction *small = entry(dialog.searchBySizeButton(), QStringLiteral("Less than 250k"));
    bool busyAtSecondChoice = false;
    // The second choice arrives while the search lets the events run.
    QTimer::singleShot(0, &dialog, [&] {
        // Read before the second trigger, while the first search is still on the stack.
        busyAtSecondChoice = dialog.files()->isBusy();
        small->trigger();
    });
    // Returns only once the search has stopped; the timer above fires inside this call.
    month->trigger();
    QVERIFY(busyAtSecondChoice);
    const int found = dialog.files()->topLevelItemCount();
    // Fewer than 50 rows also shows that the second choice only stopped the search. Had it started
    // its own, all 50 small files would be listed.
    QVERIFY2(found < 50, qPrintable(QString::number(found)));
    QVERIFY(!dialog.files()->isBusy());
    // The next search runs in full.
    month->trigger();
    QCOMPARE(dialog.files()->topLevelItemCount(), 50);
}

void TestRecordingsDlg::deleteKeepsAFileThatCannotGo()
{
    writeFile(rec(QStringLiteral("held/kept.mp3")), 100, daysAgo(30));
    writeFile(rec(QStringLiteral("free/one.mp3")), 100, daysAgo(31));
    writeFile(rec(QStringLiteral("free/two.mp3")), 100, daysAgo(32));
    RecordingsDlg dialog;
    entry(dialog.searchByDateButton(), QStringLiteral("Older than 1 week "))->trigger();
    QCOMPARE(dialog.files()->topLevelItemCount(), 3);
    // Locked after the search, so the file is listed as usual and only its removal fails.
    ScopedRemovalLock lock(rec(QStringLiteral("held")));
    if (!lock.isEffective())
        QSKIP("this user can remove files from a read-only folder and cannot mark them immutable");
    QT_EXT::ScopedMessageBoxAnswers boxes;
    // Only the question is given an answer. The closing "Files deleted" notice is a second box,
    // which is why first() and last() are different requests.
    boxes.answer(QT_EXT::MsgYes);
    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
    QCOMPARE(boxes.requests().first().text, QStringLiteral("Delete selected files?"));
    QCOMPARE(boxes.last().text, QStringLiteral("Files deleted"));
    QCOMPARE(rowNames(dialog.files()), QStringList{QStringLiteral("kept.mp3")});
    // The file that could not be removed stays listed and checked, so it can be tried again
    // without another search.
    QCOMPARE(dialog.files()->topLevelItem(0)->checkState(0), Qt::Checked);
    QVERIFY(QFile::exists(rec(QStringLiteral("held/kept.mp3"))));
    QVERIFY(!QFile::exists(rec(QStringLiteral("free/one.mp3"))));
}

void TestRecordingsDlg::previewPlaysAndStops()
{
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixture");
    // Device -1 is the default output device in BASS. The library is initialised once per process,
    // so "already initialised" is as good as success.
    QVERIFY(BASS::CBass::InitBass(-1) || BASS_ErrorGetCode() == BASS_ERROR_ALREADY);
    const QString sine = AudioFixtures::sine(QStringLiteral("mp3"), 2.0);
    QVERIFY(!sine.isEmpty());
    QDir().mkpath(rec(QStringLiteral("Station")));
    QVERIFY(QFile::copy(sine, rec(QStringLiteral("Station/tone.mp3"))));
    QFile tone(rec(QStringLiteral("Station/tone.mp3")));
    // ReadWrite, because WriteOnly alone would empty the copied sound file. It has to be open for
    // its time to be set, and 30 days puts it within the one-week search.
    QVERIFY(tone.open(QIODevice::ReadWrite));
    QVERIFY(tone.setFileTime(daysAgo(30), QFileDevice::FileModificationTime));
    tone.close();

    RecordingsDlg dialog;
    // No row: Play does nothing.
    QTest::mouseClick(dialog.playButton(), Qt::LeftButton);
    QCOMPARE(dialog.playButton()->text(), QStringLiteral("Play"));
    // A handle of 0 means that no stream is loaded.
    QCOMPARE(dialog.previewStream()->GetStreamHandle(), DWORD(0));

    entry(dialog.searchByDateButton(), QStringLiteral("Older than 1 week "))->trigger();
    QCOMPARE(dialog.files()->topLevelItemCount(), 1);
    // Play works on the current row. The first click above had none and so did nothing.
    dialog.files()->setCurrentItem(dialog.files()->topLevelItem(0));
    QTest::mouseClick(dialog.playButton(), Qt::LeftButton);
    QVERIFY(dialog.previewStream()->GetStreamHandle() != 0);
    QCOMPARE(dialog.playButton()->text(), QStringLiteral("Stop"));
    // A second click on a playing preview stops it.
    QTest::mouseClick(dialog.playButton(), Qt::LeftButton);
    // The button text changes at once, but the stream may take a moment to be released. The handle
    // is therefore polled until it is 0 before the third click, which has to start a new preview.
    QCOMPARE(dialog.playButton()->text(), QStringLiteral("Play"));
    // Played again, the end of the file gives the button back.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.previewStream()->GetStreamHandle(), DWORD(0), 5000);
    QTest::mouseClick(dialog.playButton(), Qt::LeftButton);
    QCOMPARE(dialog.playButton()->text(), QStringLiteral("Stop"));
    // Nobody clicks this time: the text returns when the sound ends. Polling stops as soon as it
    // does, so the 15 seconds are only an upper limit.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.playButton()->text(), QStringLiteral("Play"), 15000);
}

// The list's menu: "Add to playlist" hands the checked files (by name, with
// their paths) to the window's playlist; an unchecked one stays out.
void TestRecordingsDlg::checkedFilesGoToThePlaylistFromTheListsMenu()
{
    writeFile(rec(QStringLiteral("a/first.mp3")), 100, daysAgo(30));
    writeFile(rec(QStringLiteral("b/second.ogg")), 100, daysAgo(31));
    writeFile(rec(QStringLiteral("b/third.mp3")), 100, daysAgo(32));
    TestSupport::FakeMainWindow window;
    RecordingsDlg dialog;
    entry(dialog.searchByDateButton(), QStringLiteral("Older than 1 week "))->trigger();
    QCOMPARE(dialog.files()->topLevelItemCount(), 3);
    // Rows are newest first, so row 2 is third.mp3, the oldest at 32 days.
    dialog.files()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    QT_EXT::ScopedMenuPicks picks;
    // The pick is set before the event is sent, because sendEvent() delivers it at once and the
    // menu opens and closes inside that call.
    picks.pick({QStringLiteral("Add to playlist")});
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
    // Sent to the viewport, as a real mouse event would be; the scroll area passes it on to the
    // list's own handler.
    QApplication::sendEvent(dialog.files()->viewport(), &event);
    // Checked first: if the entry was not found in the menu, the calls below would be missing for
    // that reason alone.
    QVERIFY(picks.missed().isEmpty());
    const QList<QVariantList> calls = window.calls("showInTrackPanel");
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().value(0).toInt(), 2);
    // The map goes from file name to full path and is sorted by name, so this says nothing about
    // the order in which the files were handed over.
    QCOMPARE(window.lastRecordingTracks, (QMap<QString, QString>{{QStringLiteral("first.mp3"), rec("a/first.mp3")},
                                                                   {QStringLiteral("second.ogg"), rec("b/second.ogg")}}));
}

QTEST_MAIN(TestRecordingsDlg)
#include "tst_recordingsdlg.moc"
