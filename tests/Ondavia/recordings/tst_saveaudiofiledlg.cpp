// The conversion dialog on real files: every output type read back with
// ffprobe, failures reported per row while the batch goes on, Stop and
// closing in the middle of a batch.
#include "audiofixtures.h"
#include "messageboxes.h"
#include "recordings/saveaudiofiledlg.h"
#include "requirements.h"
#include "settingsfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Returns the path of the copy, or a null string when copying fails, so callers can test
// isEmpty(). QFile::copy never overwrites, which is why an older target is removed first; removing
// one that isn't there does no harm.
QString copyInto(const QString &source, const QString &folder, const QString &name)
{
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(name);
    QFile::remove(target);
    return QFile::copy(source, target) ? target : QString();
}

// The row must exist: topLevelItem gives null past the end, and the result is used unchecked.
QString statusOf(SaveAudioFileDlg &dialog, int row)
{
    return dialog.fileList()->topLevelItem(row)->text(SaveAudioFileDlg::StatusColumn);
}

bool isChecked(SaveAudioFileDlg &dialog, int row)
{
    return dialog.fileList()->topLevelItem(row)->checkState(SaveAudioFileDlg::NameColumn) == Qt::Checked;
}

// findText gives -1 for a name that isn't listed, and the combo box is then left with no current
// item. No error is raised here.
void chooseType(SaveAudioFileDlg &dialog, const QString &name)
{
    dialog.typeList()->setCurrentIndex(dialog.typeList()->findText(name));
}

} // namespace

// A click on Start returns only when the batch is over, so the tests compare statuses right after
// it without waiting. Whatever must happen during a batch (Stop, closing) is therefore queued from
// signal_fileStarted and runs while the click is still in progress.
class TestSaveAudioFileDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void convertsToEachType_data();
    void convertsToEachType();
    void failuresAreReportedAndTheBatchGoesOn();
    void stopEndsTheBatchAndLeavesNoFiles();
    void closingMidBatchStopsFirst();
    void checkAllTogglesAndFillsTheFolderSetting();
    void existingOutputAsksFirst();

private:
    // Made first and released last, so the settings outlive the folder and the message box
    // answers.
    std::unique_ptr<SettingsFixture> m_settings;
    // Deletes the folder with its contents when it is reset.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds the answers given in advance to message boxes, and records the count and the last text
    // for the tests to compare.
    std::unique_ptr<QT_EXT::ScopedMessageBoxAnswers> m_boxes;
};

// Looks for the external programs once, before the first test, so that a machine without them is
// told so here and not by a failed conversion. findExecutable searches PATH and gives an empty
// string when nothing is found.
void TestSaveAudioFileDlg::initTestCase()
{
    if (!AudioFixtures::ffmpegAvailable() || !AudioFixtures::ffprobeAvailable())
        ONDAVIA_MISSING("the ffmpeg and ffprobe programs are needed for the fixtures and to read the files");
    for (const char *program : {"lame", "oggenc"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            ONDAVIA_MISSING("the encoder programs lame and oggenc are needed");
    }
}

// Qt Test runs this before each test function and also before each data row, so all five rows of
// convertsToEachType start with an empty folder. The file counts compared there depend on it.
void TestSaveAudioFileDlg::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_boxes = std::make_unique<QT_EXT::ScopedMessageBoxAnswers>();
}

// Runs after a failed test as well. The order is the reverse of init().
void TestSaveAudioFileDlg::cleanup()
{
    m_boxes.reset();
    m_dir.reset();
    m_settings.reset();
}

// The input holds FLAC data in every row, also where its name has no suffix. For the last row,
// cutting the whole path at its last dot would turn "rec.d/take" into "rec.ogg"; the expected file
// is "rec.d/take.ogg".
void TestSaveAudioFileDlg::convertsToEachType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("output");
    // The name ffprobe gives the codec, which can differ from the type shown in the dialog: WMA is
    // read back as wmav2 and OGG as vorbis.
    QTest::addColumn<QString>("codec");
    QTest::newRow("MP3") << "MP3" << "rec" << "Station - 01.flac" << "Station - 01.mp3" << "mp3";
    QTest::newRow("AAC") << "AAC" << "rec" << "Station - 01.flac" << "Station - 01.aac" << "aac";
    QTest::newRow("WMA") << "WMA" << "rec" << "Station - 01.flac" << "Station - 01.wma" << "wmav2";
    QTest::newRow("OGG") << "OGG" << "rec" << "Station - 01.flac" << "Station - 01.ogg" << "vorbis";
    // The suffix is the file name's: a dot in the folder's name is not one.
    QTest::newRow("dotted folder, no suffix") << "OGG" << "rec.d" << "take" << "take.ogg" << "vorbis";
}

void TestSaveAudioFileDlg::convertsToEachType()
{
    QFETCH(QString, type);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, output);
    QFETCH(QString, codec);
    const double seconds = 2.0;
    const QString dir = m_dir->filePath(folder);
    const QString input = copyInto(AudioFixtures::sine(QStringLiteral("flac"), seconds), dir, name);
    QVERIFY(!input.isEmpty());

    SaveAudioFileDlg dialog;
    dialog.addFiles({input});
    chooseType(dialog, type);
    QTest::mouseClick(dialog.startButton(), Qt::LeftButton);

    QCOMPARE(statusOf(dialog, 0), QStringLiteral("Converted"));
    // A converted row loses its check mark, while a failed one keeps it and can be started again
    // in the same dialog.
    QVERIFY(!isChecked(dialog, 0));
    QCOMPARE(dialog.startButton()->text(), QStringLiteral("&Start"));
    QVERIFY(dialog.closeButton()->isEnabled());
    const QString written = QDir(dir).filePath(output);
    QVERIFY2(QFileInfo::exists(written), qPrintable(written));
    const AudioFixtures::Probe probe = AudioFixtures::probe(written);
    QCOMPARE(probe.codec, codec);
    // Lossy encoders work in whole frames and may pad the ends, so the length is not exact: for
    // 2.0 seconds, 1.9 to 2.1 passes.
    QVERIFY2(qAbs(probe.seconds - seconds) <= 0.1, qPrintable(QString::number(probe.seconds)));
    // The input and the result, so a temporary file left behind would make it three.
    QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 2);
    // The output name was free, so there was nothing to ask.
    QCOMPARE(m_boxes->count(), 0);
}

// The two bad files stand before the good one: good.mp3 can only reach "Converted" if the batch
// goes on after both failures.
void TestSaveAudioFileDlg::failuresAreReportedAndTheBatchGoesOn()
{
    const QString dir = m_dir->filePath(QStringLiteral("batch"));
    QDir().mkpath(dir);
    const QString junk = QDir(dir).filePath(QStringLiteral("junk.mp3"));
    {
        // The inner block closes the file, so its bytes are on disk before the dialog reads it.
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // No audio at all behind an .mp3 name, so the failure has to come from reading the
        // content.
        file.write(QByteArray(4096, 'x'));
    }
    // A WAV file whose data chunk holds no samples.
    const QString empty = copyInto(
        AudioFixtures::make(QStringLiteral("empty.wav"),
                            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("anullsrc=r=44100:cl=stereo"), QStringLiteral("-frames:a"),
                             QStringLiteral("0"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}),
        dir, QStringLiteral("empty.wav"));
    QVERIFY(!empty.isEmpty());
    const QString good = copyInto(AudioFixtures::sine(QStringLiteral("mp3"), 1.0), dir, QStringLiteral("good.mp3"));

    SaveAudioFileDlg dialog;
    dialog.addFiles({junk, empty, good});
    chooseType(dialog, QStringLiteral("OGG"));
    QTest::mouseClick(dialog.startButton(), Qt::LeftButton);

    // Both spaces before the dash belong to the status text.
    const QString prefix = QStringLiteral("Failed to save  - ");
    QVERIFY2(statusOf(dialog, 0).startsWith(prefix), qPrintable(statusOf(dialog, 0)));
    // For junk data only the presence of a reason is checked, not its wording; the empty WAV below
    // has a fixed text.
    QVERIFY2(statusOf(dialog, 0).size() > prefix.size(), "the engine says why");
    QVERIFY(isChecked(dialog, 0));
    QCOMPARE(statusOf(dialog, 1), prefix + QStringLiteral("Start time is invalid"));
    QVERIFY(isChecked(dialog, 1));
    QCOMPARE(statusOf(dialog, 2), QStringLiteral("Converted"));
    QCOMPARE(AudioFixtures::probe(QDir(dir).filePath(QStringLiteral("good.ogg"))).codec, QStringLiteral("vorbis"));
    // Nothing was started for the files that failed before encoding.
    QVERIFY(!QFileInfo::exists(QDir(dir).filePath(QStringLiteral("junk.ogg"))));
    QVERIFY(!QFileInfo::exists(QDir(dir).filePath(QStringLiteral("empty.ogg"))));
}

// Thirty seconds of sound give the first file enough work to be still converting when Stop is
// pressed.
void TestSaveAudioFileDlg::stopEndsTheBatchAndLeavesNoFiles()
{
    const QString dir = m_dir->filePath(QStringLiteral("stop"));
    const QString source = AudioFixtures::sine(QStringLiteral("flac"), 30.0);
    const QString first = copyInto(source, dir, QStringLiteral("first.flac"));
    const QString second = copyInto(source, dir, QStringLiteral("second.flac"));
    // Taken before the batch and compared after it. entryList sorts by name, so the two lists
    // match unless a file was added or lost.
    const QStringList before = QDir(dir).entryList(QDir::Files);

    SaveAudioFileDlg dialog;
    dialog.addFiles({first, second});
    chooseType(dialog, QStringLiteral("MP3"));
    // Stop is the same button, pressed while the first file converts.
    connect(&dialog, &SaveAudioFileDlg::signal_fileStarted, &dialog, [&dialog](int row) {
        // The zero timer lets the signal handler return first; the click then comes from the event
        // loop while the conversion runs.
        if (row == 0)
            QTimer::singleShot(0, dialog.startButton(), [&dialog]() {
                // A failed QCOMPARE leaves only this lambda. The test is still marked as failed,
                // but Stop is then not pressed and the batch runs to its end.
                QCOMPARE(dialog.startButton()->text(), QStringLiteral("Stop"));
                QVERIFY(!dialog.closeButton()->isEnabled());
                dialog.startButton()->click();
            });
    });
    QTest::mouseClick(dialog.startButton(), Qt::LeftButton);

    // Stopping counts as a failure of the row being converted, so it stays checked.
    QCOMPARE(statusOf(dialog, 0), QStringLiteral("Failed to save  - Operation canceled"));
    QVERIFY(isChecked(dialog, 0));
    // The row not reached is as it was.
    QCOMPARE(statusOf(dialog, 1), QString());
    QVERIFY(isChecked(dialog, 1));
    QCOMPARE(QDir(dir).entryList(QDir::Files), before);
    QCOMPARE(dialog.startButton()->text(), QStringLiteral("&Start"));
    QVERIFY(dialog.closeButton()->isEnabled());
}

// Closing during a batch acts like Stop: the row ends as canceled, the unfinished output is gone,
// and the dialog closes after that.
void TestSaveAudioFileDlg::closingMidBatchStopsFirst()
{
    const QString dir = m_dir->filePath(QStringLiteral("close"));
    const QString input = copyInto(AudioFixtures::sine(QStringLiteral("flac"), 30.0), dir, QStringLiteral("long.flac"));
    SaveAudioFileDlg dialog;
    dialog.addFiles({input});
    // Has to be visible first, or the check that it has disappeared would prove nothing.
    dialog.show();
    connect(&dialog, &SaveAudioFileDlg::signal_fileStarted, &dialog,
            [&dialog]() { QTimer::singleShot(0, &dialog, [&dialog]() { dialog.close(); }); });
    QTest::mouseClick(dialog.startButton(), Qt::LeftButton);

    QCOMPARE(statusOf(dialog, 0), QStringLiteral("Failed to save  - Operation canceled"));
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("long.flac")});
    // The batch is over once the click returns, but the dialog may close a little later, so this
    // is waited for.
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestSaveAudioFileDlg::checkAllTogglesAndFillsTheFolderSetting()
{
    SaveAudioFileDlg dialog;
    // These paths need not exist, because the rows are made from the names alone. The folder
    // setting takes the first file's folder, /music/a, and not /music/b.
    dialog.addFiles({QStringLiteral("/music/a/one.mp3"), QStringLiteral("/music/b/two.mp3")});
    QCOMPARE(AppSettings::readValue(QStringLiteral("ConvertFolder")).toString(), QStringLiteral("/music/a"));
    QCOMPARE(dialog.fileList()->topLevelItem(1)->text(0), QStringLiteral("two.mp3"));
    QVERIFY(isChecked(dialog, 0) && isChecked(dialog, 1));
    auto *checkAll = dialog.findChild<QPushButton *>(QStringLiteral("btCheckAll"));
    QVERIFY(checkAll);
    // Rows start out checked, so the first click clears them all and the second checks them again.
    checkAll->click();
    QVERIFY(!isChecked(dialog, 0) && !isChecked(dialog, 1));
    checkAll->click();
    QVERIFY(isChecked(dialog, 0) && isChecked(dialog, 1));
    QCOMPARE(dialog.typeList()->currentText(), QStringLiteral("MP3"));
    QCOMPARE(dialog.typeList()->count(), 4);
}

// The type is left at its default, MP3, so the output name for take.mp3 is the input file itself.
void TestSaveAudioFileDlg::existingOutputAsksFirst()
{
    const QString dir = m_dir->filePath(QStringLiteral("same"));
    const QString input = copyInto(AudioFixtures::sine(QStringLiteral("mp3"), 1.0), dir, QStringLiteral("take.mp3"));
    // Read before any conversion, to show later that the input kept every byte.
    const QByteArray original = [&input]() {
        QFile file(input);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    SaveAudioFileDlg dialog;
    dialog.addFiles({input});
    // Refused: nothing is written.
    m_boxes->answer(QT_EXT::MsgNo);
    QTest::mouseClick(dialog.startButton(), Qt::LeftButton);
    QCOMPARE(statusOf(dialog, 0), QStringLiteral("Failed to save  - Operation canceled"));
    QCOMPARE(m_boxes->last().text,
             QDir::toNativeSeparators(input) + QStringLiteral(" already exists.\n\nOverwrite?"));
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("take.mp3")});
    // Yes on its own name: the input stays and the result gets a free name.
    m_boxes->answer(QT_EXT::MsgYes);
    // The refused row is still checked, so the same dialog can start it a second time.
    QTest::mouseClick(dialog.startButton(), Qt::LeftButton);
    QCOMPARE(statusOf(dialog, 0), QStringLiteral("Converted"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), original);
    const QStringList files = QDir(dir).entryList(QDir::Files);
    QCOMPARE(files.size(), 2);
    // The free name is not fixed here, so the file that isn't take.mp3 is taken as the result.
    for (const QString &name : files) {
        if (name != QLatin1String("take.mp3"))
            QCOMPARE(AudioFixtures::probe(QDir(dir).filePath(name)).codec, QStringLiteral("mp3"));
    }
}

// Provides main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestSaveAudioFileDlg)
#include "tst_saveaudiofiledlg.moc"
