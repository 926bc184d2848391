// The user types the full path of a tagged MP3 file into the window's entry:
// the file plays, and the window shows the artist and title from its tags and
// its cover picture.
#include "audiofixtures.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "core/recordingtags.h"
#include "mainwindow/vantrelo.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "windowplaytesthelpers.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace WindowPlayTest;

namespace {

using TestWindow = ProgramWindow;

} // namespace

// Plays a tagged file end to end: a generated MP3 gets an artist, a title and a JPEG cover written
// into it, its path is typed into a real ProgramWindow's status line, and the window title and the
// stream are then checked for those tags. Qt Test runs initTestCase() first, so missing fixtures
// or a missing temporary directory end the run before any file is made.
class TestMediaTagsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typedFileShowsItsTags();

private:
    QTemporaryDir m_dir;
};

void TestMediaTagsWindow::initTestCase()
{
    if (prepareWindowPlaying().isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_dir.isValid());
}

void TestMediaTagsWindow::typedFileShowsItsTags()
{
    SettingsFixture settings;
    installDatabaseTemplates(settings);
    const QString path = m_dir.filePath(QStringLiteral("tagged.mp3"));
    // The tags are written into a copy, so the file that sine() returned stays untagged.
    QVERIFY(QFile::copy(AudioFixtures::sine(QStringLiteral("mp3"), 4.0), path));
    RecordingTags tags;
    tags.artist = QStringLiteral("File Artist");
    tags.title = QStringLiteral("File Title");
    QImage cover(40, 40, QImage::Format_RGB32);
    cover.fill(Qt::blue);
    // The buffer writes straight into tags.coverJpeg, so the cover must be saved before writeTo()
    // puts the tags into the file.
    QBuffer buffer(&tags.coverJpeg);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "JPEG");
    QVERIFY(tags.writeTo(path));

    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(typeIntoStatusLine(window, path));

    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->isFileStream(), 10000);
    AppStream *stream = window.currentStream();
    // The tags may arrive after the stream itself, so the title gets a wait of its own. The artist
    // and cover are read without waiting once it has appeared.
    QTRY_VERIFY_WITH_TIMEOUT(window.windowTitle().contains(QStringLiteral("File Artist - File Title")), 10000);
    QCOMPARE(stream->GetCurrentSong().artist(), QStringLiteral("File Artist"));
    QVERIFY(!stream->coverArt().isNull());
    QCOMPARE(stream->coverArt().size(), QSize(40, 40));
    window.stopStream(stream, true, false);
}

QTEST_MAIN(TestMediaTagsWindow)
#include "tst_mediatagswindow.moc"
