// Recording a station from the main window: one file per title with its
// tags and every byte the server sent, one continuous file, and a recording
// that goes on after the server dropped the station. Loopback ICY fake, raw
// copy, no-sound device.
#include "audiofixtures.h"
#include "bassevents.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "fakecompanion.h"
#include "fakeicyserver.h"
#include "ipcsocket.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "presets/presetstream.h"
#include "presets/recentstationlist.h"
#include "settingsfixture.h"
#include "windowplaytesthelpers.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QAbstractButton>
#include <QLabel>
#include <QStatusBar>
#include <QRegularExpression>
#include <QtTest>
#include "requirements.h"

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The audio of a recorded MP3: the bytes after its ID3v2 tag.
QByteArray audioOf(const QString &path)
{
    const QByteArray file = fileBytes(path);
    if (!file.startsWith("ID3") || file.size() < 10)
        return file;
    const int size = (file.at(6) & 0x7f) << 21 | (file.at(7) & 0x7f) << 14 | (file.at(8) & 0x7f) << 7
        | (file.at(9) & 0x7f);
    return file.mid(10 + size);
}

QString tagText(const TagLib::String &text)
{
    return QString::fromUtf8(text.toCString(true));
}

} // namespace

class TestVantreloRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void splitRecordingGivesOneTaggedFilePerTitle();
    void continuousRecordingIsOneFile();
    void stopAfterTheCurrentTitle();
    void recordingEndedByQuittingIsTagged();
    void recordingGoesOnAfterAReconnect();
    void shortRecordingIsRemoved_data();
    void shortRecordingIsRemoved();
    void shortSplitRecordingIsRemovedAndNamed();
    void titlePerByteLeavesOnlyFilesAPlayerOpens();
    void playedRecordingShowsItsOwnBitrate();
    void headerNameStaysInsideTheRecordingsFolder();
    void singleStreamAsksBeforeEndingARecording();
    void finishedFileGoesToARunningTagEditor();
    void closingTheWindowWhileRecordingAsksOnce_data();
    void closingTheWindowWhileRecordingAsksOnce();

private:
    FakeIcyServer::Stream station(qint64 titleGap) const;
    AppStream *playing(Vantrelo &window, const Preset &preset);
    QString folder() const { return m_settings->home() + QStringLiteral("/Recordings/Test Station"); }
    QStringList recordings() const
    {
        return QDir(folder()).entryList(QDir::Files, QDir::Name);
    }

    // Companion endpoints of this suite's own.
    TestSupport::ScopedSocketFolder m_sockets;
    FakeIcyServer m_icy;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
};

FakeIcyServer::Stream TestVantreloRecord::station(qint64 titleGap) const
{
    return threeTitleStation(m_audio, titleGap);
}

void TestVantreloRecord::initTestCase()
{
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    m_icy.stream("/split", station(160000));
    m_icy.stream("/one", station(64000));
    m_icy.stream("/short", station(1000000));
    FakeIcyServer::Stream dropping = station(1000000);
    dropping.loop = false;
    dropping.dropAtByte = 80000;
    m_icy.stream("/drop", dropping);
    FakeIcyServer::Stream evil = station(1000000);
    evil.headers = {{"icy-name", "../../../Evil/FM"}, {"icy-br", "128"}};
    evil.titles = {{0, FakeIcyServer::streamTitle("../../x - /etc/passwd")}};
    m_icy.stream("/evil", evil);
    // A new title after every byte, from a second in.
    FakeIcyServer::Stream fast = station(1000000);
    fast.titles.clear();
    fast.metaint = 1;
    fast.fastTitles = 16000 * 120;
    fast.fastTitlesFrom = 16000;
    m_icy.stream("/fast", fast);
}

void TestVantreloRecord::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    AppSettings &settings = m_settings->settings();
    settings.SetMultipleStreams(true);
    settings.SetMusicRecordingsFolder(m_settings->home() + QStringLiteral("/Recordings"));
    settings.SetRecordingType(0);
    settings.SetCleanUpSmallRecordingsSecs(0);
    g_recentStations.list().clear();
}

void TestVantreloRecord::cleanup()
{
    g_recentStations.list().clear();
    g_mainWindow = nullptr;
    m_settings.reset();
}

AppStream *TestVantreloRecord::playing(Vantrelo &window, const Preset &preset)
{
    g_mainWindow = &window;
    return startAndWaitPlaying(window, preset);
}

void TestVantreloRecord::splitRecordingGivesOneTaggedFilePerTitle()
{
    Vantrelo window;
    AppStream *stream = playing(window, stationFor(QStringLiteral("RS1"), QStringLiteral("Test Station"),
                                                   m_icy.url(QStringLiteral("/split"))));
    QVERIFY(stream);
    QVERIFY(window.startRecording(stream, false, true));
    QVERIFY(stream->isSplitByTrack());
    const QString first = folder() + QStringLiteral("/Alpha - First Song.mp3");
    QCOMPARE(QDir::cleanPath(stream->recordingPath()), first);
    QTRY_VERIFY_WITH_TIMEOUT(stream->recordingPath().endsWith(QStringLiteral("Gamma - Third Song.mp3")), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(stream->recordingPath()).size() > 16000, 10000);
    QCOMPARE(window.stopRecording(stream), 0);
    QVERIFY(!stream->isRecording());
    // The tags are written on the GUI thread right after.
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(folder() + QStringLiteral("/Gamma - Third Song.mp3")).startsWith("ID3"), 5000);
    QCOMPARE(recordings(),
             (QStringList{"Alpha - First Song.mp3", "Beta - Second Song.mp3", "Gamma - Third Song.mp3"}));

    // Every byte: each file is the stretch of the served audio between two
    // title changes, nothing lost or doubled at the splits.
    const QByteArray served = m_icy.servedAudio("/split");
    const QList<qint64> changes = m_icy.metaOffsets("/split");
    QVERIFY(changes.size() >= 3);
    const QByteArray alpha = audioOf(folder() + QStringLiteral("/Alpha - First Song.mp3"));
    const QByteArray beta = audioOf(folder() + QStringLiteral("/Beta - Second Song.mp3"));
    const QByteArray gamma = audioOf(folder() + QStringLiteral("/Gamma - Third Song.mp3"));
    QVERIFY(!alpha.isEmpty());
    QVERIFY(served.left(int(changes.at(1))).endsWith(alpha));
    QCOMPARE(beta, served.mid(int(changes.at(1)), int(changes.at(2) - changes.at(1))));
    QCOMPARE(gamma, served.mid(int(changes.at(2)), gamma.size()));

    const struct { const char *file; const char *artist; const char *title; } expected[] = {
        {"Alpha - First Song.mp3", "Alpha", "First Song"},
        {"Beta - Second Song.mp3", "Beta", "Second Song"},
        {"Gamma - Third Song.mp3", "Gamma", "Third Song"},
    };
    for (const auto &entry : expected) {
        const QString path = folder() + QLatin1Char('/') + QString::fromLatin1(entry.file);
        TagLib::FileRef file(QFile::encodeName(path).constData());
        QVERIFY2(!file.isNull() && file.tag(), entry.file);
        QCOMPARE(tagText(file.tag()->artist()), QString::fromLatin1(entry.artist));
        QCOMPARE(tagText(file.tag()->title()), QString::fromLatin1(entry.title));
        QCOMPARE(tagText(file.tag()->comment()), QStringLiteral("Test Station"));
    }
    window.stopStream(stream, false, false);
}

void TestVantreloRecord::continuousRecordingIsOneFile()
{
    Vantrelo window;
    AppStream *stream = playing(window, stationFor(QStringLiteral("RC1"), QStringLiteral("Test Station"),
                                                   m_icy.url(QStringLiteral("/one"))));
    QVERIFY(stream);
    QVERIFY(window.startRecording(stream, false, false));
    QVERIFY(!stream->isSplitByTrack());
    const QString path = stream->recordingPath();
    QVERIFY2(QFileInfo(path).fileName().startsWith(QStringLiteral("Test Station - ")), qPrintable(path));
    // The record button and the status line name the file.
    auto *record = window.findChild<QAbstractButton *>(QStringLiteral("btRecord"));
    QVERIFY(record);
    QCOMPARE(record->statusTip(), QStringLiteral("Recording to %1").arg(QDir::toNativeSeparators(path)));
    QVERIFY(window.statusBar()->currentMessage().contains(QFileInfo(path).fileName()));
    // Two title changes later, still the same file.
    QTRY_VERIFY_WITH_TIMEOUT(stream->GetCurrentSong().artist() == QStringLiteral("Gamma"), 30000);
    QCOMPARE(stream->recordingPath(), path);
    window.stopRecording(stream);
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(path).startsWith("ID3"), 5000);
    QCOMPARE(recordings().size(), 1);
    // Nothing beside it.
    QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    const QByteArray served = m_icy.servedAudio("/one");
    const QByteArray audio = audioOf(path);
    QVERIFY(audio.size() > 64000);
    QVERIFY(served.indexOf(audio) >= 0);
    window.stopStream(stream, false, false);
}

void TestVantreloRecord::stopAfterTheCurrentTitle()
{
    Vantrelo window;
    AppStream *stream = playing(window, stationFor(QStringLiteral("SA1"), QStringLiteral("Test Station"),
                                                   m_icy.url(QStringLiteral("/split"))));
    QVERIFY(stream);
    QVERIFY(window.startRecording(stream, false, true));
    stream->setStopAfterTrack(true);
    const QString path = stream->recordingPath();
    QVERIFY(path.endsWith(QStringLiteral("Alpha - First Song.mp3")));
    // The next title ends the recording; the file keeps the title it holds.
    QTRY_VERIFY_WITH_TIMEOUT(!stream->isRecording(), 45000);
    QVERIFY(stream->isOpen());
    QCOMPARE(recordings(), QStringList{"Alpha - First Song.mp3"});
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(path).startsWith("ID3"), 5000);
    TagLib::FileRef file(QFile::encodeName(path).constData());
    QVERIFY(!file.isNull() && file.tag());
    QCOMPARE(tagText(file.tag()->title()), QStringLiteral("First Song"));
    window.stopStream(stream, false, false);
}

void TestVantreloRecord::recordingEndedByQuittingIsTagged()
{
    QString path;
    {
        Vantrelo window;
        AppStream *stream = playing(window, stationFor(QStringLiteral("QT1"), QStringLiteral("Test Station"),
                                                       m_icy.url(QStringLiteral("/short"))));
        QVERIFY(stream);
        QVERIFY(window.startRecording(stream, false, true));
        path = stream->recordingPath();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 0, 10000);
    }
    // No event loop ran after the window went: the tags are in already.
    QVERIFY(fileBytes(path).startsWith("ID3"));
}

void TestVantreloRecord::recordingGoesOnAfterAReconnect()
{
    Vantrelo window;
    AppStream *stream = playing(window, stationFor(QStringLiteral("RD1"), QStringLiteral("Test Station"),
                                                   m_icy.url(QStringLiteral("/drop"))));
    QVERIFY(stream);
    QVERIFY(window.startRecording(stream, false, true));
    const QString first = stream->recordingPath();
    // The server drops the station; half a second after its end it is
    // called again, and the recording starts again on the new connection.
    QTRY_COMPARE_WITH_TIMEOUT(m_icy.connections("/drop"), 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->isRecording(), 20000);
    AppStream *again = window.currentStream();
    QCOMPARE(again->stationID(), QStringLiteral("RD1"));
    QVERIFY(again->isSplitByTrack());
    QVERIFY(QFileInfo(first).size() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(again->recordingPath()).size() > 0, 10000);
    window.stopRecording(again);
    window.stopStream(again, false, false);
    QVERIFY(recordings().size() >= 2);
}

void TestVantreloRecord::shortRecordingIsRemoved_data()
{
    // The length decides, whether tags are saved or not.
    QTest::addColumn<bool>("saveTags");
    QTest::newRow("tags saved") << true;
    QTest::newRow("no tags") << false;
}

void TestVantreloRecord::shortRecordingIsRemoved()
{
    QFETCH(bool, saveTags);
    m_settings->settings().SetSaveAudioTags(saveTags);
    m_settings->settings().SetCleanUpSmallRecordingsSecs(30);
    Vantrelo window;
    AppStream *stream = playing(window, stationFor(QStringLiteral("SR1"), QStringLiteral("Test Station"),
                                                   m_icy.url(QStringLiteral("/short"))));
    QVERIFY(stream);
    QVERIFY(window.startRecording(stream, false, false));
    const QString path = stream->recordingPath();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 32000, 10000);
    window.stopRecording(stream);
    // A few seconds of audio, well above any size limit, below 30 s.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(path), 5000);
    window.stopStream(stream, false, false);
}

void TestVantreloRecord::shortSplitRecordingIsRemovedAndNamed()
{
    // Titles 10 s apart, recordings kept from 30 s on: the first title's
    // file is too short and goes at the split, and the status bar says so.
    m_settings->settings().SetCleanUpSmallRecordingsSecs(30);
    Vantrelo window;
    const ScopedMainWindowApi api(&window);
    QStringList messages;
    connect(window.statusBar(), &QStatusBar::messageChanged, this,
            [&messages](const QString &text) { messages << text; });
    AppStream *stream = playing(window, stationFor(QStringLiteral("SS1"), QStringLiteral("Test Station"),
                                                   m_icy.url(QStringLiteral("/split"))));
    QVERIFY(stream);
    QVERIFY(window.startRecording(stream, false, true));
    const QString first = stream->recordingPath();
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Alpha - First Song.mp3"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(first).size() > 0, 10000);
    auto *sizeLabel = window.findChild<QLabel *>(QStringLiteral("lblRecordSize"));
    QVERIFY(sizeLabel);
    QCOMPARE(sizeLabel->toolTip(), QDir::toNativeSeparators(first));
    // The next title starts the next file, and the recording size's tip
    // names it from the next display tick on.
    QTRY_VERIFY_WITH_TIMEOUT(stream->recordingPath() != first, 30000);
    const QString second = stream->recordingPath();
    QTRY_COMPARE_WITH_TIMEOUT(sizeLabel->toolTip(), QDir::toNativeSeparators(second), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(first), 10000);
    // The notice names the file and the limit (the start of the recording
    // named the file too, with its folder).
    auto notices = [&messages] {
        QStringList found;
        for (const QString &text : qAsConst(messages)) {
            if (text.contains(QStringLiteral("Alpha - First Song.mp3")) && text.contains(QStringLiteral(" 30 ")))
                found << text;
        }
        return found;
    };
    QTRY_COMPARE_WITH_TIMEOUT(notices().size(), 1, 10000);
    // The recording goes on into the next title's file.
    QVERIFY(stream->isRecording());
    window.stopRecording(stream);
    window.stopStream(stream, false, false);
}

void TestVantreloRecord::titlePerByteLeavesOnlyFilesAPlayerOpens()
{
    // Recordings kept from one second on, split at most every two seconds
    // while the title changes with every byte. Stopped right after a split,
    // the last file holds the bytes of a moment: it goes like a short one,
    // and every file that stays opens as MP3.
    m_settings->settings().SetCleanUpSmallRecordingsSecs(1);
    Vantrelo window;
    const ScopedMainWindowApi api(&window);
    AppStream *stream = playing(window, stationFor(QStringLiteral("FT1"), QStringLiteral("Test Station"),
                                                   m_icy.url(QStringLiteral("/fast"))));
    QVERIFY(stream);
    QTRY_VERIFY_WITH_TIMEOUT(stream->GetEngineSong().artist().startsWith(QLatin1String("Fast Artist")), 10000);
    QVERIFY(window.startRecording(stream, false, true));
    QStringList files{stream->recordingPath()};
    for (int split = 0; split < 3; ++split) {
        QVERIFY(QTest::qWaitFor([&] { return stream->recordingPath() != files.last(); }, 10000));
        files << stream->recordingPath();
    }
    window.stopRecording(stream);
    const QString last = files.last();
    QTRY_COMPARE_WITH_TIMEOUT(stream->queuedTagCount(), 0, 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(!QFile::exists(last),
                              qPrintable(QStringLiteral("%1 of %2 bytes").arg(last).arg(QFileInfo(last).size())),
                              10000);
    const QStringList kept = recordings();
    QVERIFY2(kept.size() >= 2, qPrintable(kept.join(", ")));
    for (const QString &name : kept) {
        const QString path = folder() + QLatin1Char('/') + name;
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(name));
        QCOMPARE(AudioFixtures::probe(path).codec, QStringLiteral("mp3"));
    }
    window.stopStream(stream, false, false);
}

void TestVantreloRecord::playedRecordingShowsItsOwnBitrate()
{
    if (!AudioFixtures::ffprobeAvailable())
        ONDAVIA_MISSING("the ffprobe program (package ffmpeg) reads the recording's bitrate");
    // A few seconds of the 128 kbps station, as it comes.
    ProgramWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    AppStream *stream = playing(window, stationFor(QStringLiteral("SR1"), QStringLiteral("Test Station"),
                                                   m_icy.url(QStringLiteral("/short"))));
    QVERIFY(stream);
    QVERIFY(window.startRecording(stream, false, false));
    const QString path = stream->recordingPath();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 96000, 15000);
    QCOMPARE(window.stopRecording(stream), 0);
    window.stopStream(stream, false, false);
    const AudioFixtures::Probe probe = AudioFixtures::probe(path);
    QCOMPARE(probe.codec, QStringLiteral("mp3"));
    const int fileKbps = int(probe.bitRate / 1000);
    QVERIFY2(fileKbps >= 120 && fileKbps <= 136, qPrintable(QString::number(fileKbps)));

    // Played back from the status line: the bitrate shown is the file's,
    // not a rate the read-ahead of a local file makes up.
    QVERIFY(typeIntoStatusLine(window, path));
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->isFileStream()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             10000);
    auto *type = window.findChild<QLabel *>(QStringLiteral("lblStreamType"));
    QVERIFY(type);
    QTRY_VERIFY_WITH_TIMEOUT(type->text().contains(QStringLiteral("kbps")), 5000);
    const QRegularExpression number(QStringLiteral("(\\d+) kbps"));
    const QRegularExpressionMatch shown = number.match(type->text());
    QVERIFY2(shown.hasMatch(), qPrintable(type->text()));
    QVERIFY2(qAbs(shown.captured(1).toInt() - fileKbps) <= 4,
             qPrintable(QStringLiteral("%1 for a file of %2 kbps").arg(type->text()).arg(fileKbps)));
    QVERIFY(type->text().startsWith(QStringLiteral("MP3 Stereo ")));
    window.stopStream(window.currentStream(), false, false);
}

void TestVantreloRecord::headerNameStaysInsideTheRecordingsFolder()
{
    Vantrelo window;
    g_mainWindow = &window;
    // A typed address: the station is named after the stream's headers.
    window.playText(m_icy.url(QStringLiteral("/evil")), QString(), true);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             15000);
    AppStream *stream = window.currentStream();
    QVERIFY(window.startRecording(stream, false, true));
    const QString recordings = QDir::cleanPath(m_settings->home() + QStringLiteral("/Recordings"));
    const QString path = QDir::cleanPath(stream->recordingPath());
    QVERIFY2(path.startsWith(recordings + QLatin1Char('/')), qPrintable(path));
    // One folder below the recordings folder, one file in it.
    QCOMPARE(path.mid(recordings.size() + 1).count(QLatin1Char('/')), 1);
    QVERIFY(QFileInfo(path).dir().dirName().contains(QStringLiteral("Evil")));
    window.stopRecording(stream);
    window.stopStream(stream, false, false);
}

void TestVantreloRecord::singleStreamAsksBeforeEndingARecording()
{
    m_settings->settings().SetMultipleStreams(false);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    Vantrelo window;
    AppStream *stream = playing(window, stationFor(QStringLiteral("Q1"), QStringLiteral("Test Station"),
                                                   m_icy.url(QStringLiteral("/one"))));
    QVERIFY(stream);
    QVERIFY(window.startRecording(stream, false, false));
    const Preset other = stationFor(QStringLiteral("Q2"), QStringLiteral("Other"), m_icy.url(QStringLiteral("/short")));
    const int before = m_icy.connections("/short");

    // Declined: the recording station plays on, nothing else starts.
    boxes.answer(QT_EXT::MsgNo);
    QCOMPARE(window.connectPreset(other, true, true), nullptr);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::TimedQuestion);
    QCOMPARE(boxes.last().timeoutMs, 10000);
    QCOMPARE(boxes.last().defaultButton, int(QT_EXT::MsgYes));
    QVERIFY(stream->isOpen());
    QVERIFY(stream->isRecording());
    QCOMPARE(m_icy.connections("/short"), before);

    // No answer in time is a Yes: the old station stops, the new one starts.
    boxes.answer(QT_EXT::MsgYes);
    AppStream *next = window.connectPreset(other, true, true);
    QVERIFY(next);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() == next && next->GetPlayState() == AppStream::PlayStatePlaying,
                             15000);
    QCOMPARE(next->stationID(), QStringLiteral("Q2"));
    QCOMPARE(window.streamManager().countOpen(false), 1);
    QCOMPARE(recordings().size(), 1);
    window.stopStream(next, false, false);
}

// A finished recording file is tagged, and a tag editor that runs gets its
// tags too: the introduction, then command 4 with the seven tags as JSON.
void TestVantreloRecord::finishedFileGoesToARunningTagEditor()
{
    TestSupport::FakeCompanion editor(QStringLiteral("Nimbrel"));
    QVERIFY(editor.isListening());
    ProgramWindow window;
    AppStream *stream = playing(window, stationFor(QStringLiteral("TE1"), QStringLiteral("Test Station"),
                                                   m_icy.url(QStringLiteral("/short"))));
    QVERIFY(stream);
    QVERIFY(window.startRecording(stream, false, true));
    const QString path = stream->recordingPath();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 0, 10000);
    window.stopRecording(stream);
    // The stop of the stream sends what waits.
    window.stopStream(stream, false, false);
    QTRY_VERIFY_WITH_TIMEOUT(editor.messages().size() >= 2, 10000);
    QCOMPARE(editor.messages().first(), QStringLiteral("2|NimbrelServer"));
    const QString tags = editor.messages().at(1);
    QVERIFY2(tags.startsWith(QStringLiteral("4|{")), qPrintable(tags));
    const QByteArray json = tags.mid(2).toUtf8();
    QCOMPARE(QString::fromUtf8(json).indexOf(QStringLiteral("\"Album\"")), 1);
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    QCOMPARE(object.keys(), (QStringList{"Album", "Artist", "Comment", "CoverArt", "File", "Lyrics", "SongTitle"}));
    QCOMPARE(object.value(QStringLiteral("File")).toString(), path);
    QCOMPARE(object.value(QStringLiteral("Artist")).toString(), QStringLiteral("Alpha"));
    QCOMPARE(object.value(QStringLiteral("SongTitle")).toString(), QStringLiteral("First Song"));
    QTRY_VERIFY_WITH_TIMEOUT(fileBytes(path).startsWith("ID3"), 5000);
}

void TestVantreloRecord::closingTheWindowWhileRecordingAsksOnce_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No keeps the program") << int(QT_EXT::MsgNo);
    QTest::newRow("Yes ends it") << int(QT_EXT::MsgYes);
}

// The window closed while it records, as its close box does it with the
// program's event loop running: one question. No keeps the window, the
// recording and the program; Yes ends the program and tells the linked tag
// editor first.
void TestVantreloRecord::closingTheWindowWhileRecordingAsksOnce()
{
    QFETCH(int, answer);
    TestSupport::FakeCompanion editor(QStringLiteral("Nimbrel"));
    QVERIFY(editor.isListening());
    QT_EXT::ScopedMessageBoxAnswers boxes;
    boxes.answer(answer);
    // A second question, were one asked, would be declined.
    boxes.answer(QT_EXT::MsgNo);
    Vantrelo window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    AppStream *stream = playing(window, stationFor(QStringLiteral("CL1"), QStringLiteral("Test Station"),
                                                   m_icy.url(QStringLiteral("/short"))));
    QVERIFY(stream);
    QVERIFY(window.startRecording(stream, false, true));
    window.editTags(QStringLiteral("{\"Artist\":\"Alpha\"}"));
    QVERIFY(editor.waitForMessages(2));

    QEventLoop loop;
    QTimer::singleShot(0, &window, [&] {
        window.close();
        // Comes after whatever the close leaves waiting.
        QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
    });
    const int code = loop.exec();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text,
             QStringLiteral("You are currently recording. Are you sure you wish to stop playing the station?"));
    if (answer == QT_EXT::MsgNo) {
        QCOMPARE(code, 7);
        QVERIFY(window.isVisible());
        QVERIFY(stream->isOpen());
        QVERIFY(stream->isRecording());
        // The editor was told nothing: a message sent now comes next.
        QVERIFY(QTest::qWaitFor([&window] { return window.pendingLinkSends() == 0; }, 10000));
        QT_EXT::IPCSocket sender(nullptr, QString());
        QVERIFY(sender.sendCommand(99, QStringLiteral("marker"), QStringLiteral("Nimbrel")));
        QVERIFY(editor.waitForMessages(3));
        QCOMPARE(editor.messages().last(), QStringLiteral("99|marker"));
        window.stopRecording(stream);
        window.stopStream(stream, false, false);
    } else {
        QCOMPARE(code, 0);
        QVERIFY(!window.isVisible());
        QVERIFY(editor.waitForMessages(3));
        QCOMPARE(editor.messages().last(), QStringLiteral("1|"));
    }
}

QTEST_MAIN(TestVantreloRecord)
#include "tst_vantrelorecord.moc"
