// What the main window shows about its streams: the buffering read-out, the
// titles in the window title and the now-playing lines (also after a start
// with "/play"), the scheduled stop and the time-out of a stream, the count of
// the open streams, and the time and size read-outs of the display timer.
#include "requirements.h"
#include "audiofixtures.h"
#include "bassevents.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "fakeappstream.h"
#include "fakeicyserver.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "presets/recentstationlist.h"
#include "settingsfixture.h"
#include "windowplaytesthelpers.h"

#include "scrollinglabel.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

class PlayWindow : public Vantrelo
{
public:
    PlayWindow() { g_mainWindow = this; }
    ~PlayWindow() override { g_mainWindow = nullptr; }
};

// A stream whose recording file and encoder check the test controls.
class RecordingStream : public FakeAppStream
{
public:
    using FakeAppStream::FakeAppStream;
    QString GetRecordingPath() override { return file; }
    int CheckEncoder() override
    {
        ++encoderChecks;
        return 0;
    }
    QString file;
    int encoderChecks = 0;
};

class RecordingStreamManager : public StreamManager
{
protected:
    AppStream *newStream() override { return new RecordingStream(count() + 1); }
};

// A window over fake streams whose restarts and stops are watched.
class FakeWindow : public Vantrelo
{
public:
    FakeWindow() : Vantrelo(std::make_unique<RecordingStreamManager>(), nullptr) { g_mainWindow = this; }
    ~FakeWindow() override { g_mainWindow = nullptr; }

    RecordingStream *addStream(const QString &id, bool open)
    {
        auto *stream = static_cast<RecordingStream *>(streamManager().createStream(QString()));
        connectStreamSignals(stream);
        stream->setStation(id, QStringLiteral("http://127.0.0.1:1/") + id);
        stream->GetStation().setName(QStringLiteral("Station ") + id);
        stream->setOpen(open);
        return stream;
    }

    AppStream *connectPreset(const Preset &preset, bool, bool, BASS::Song *, bool, bool selectWhenCurrent,
                             bool *) override
    {
        restarted << preset;
        restartSelects << selectWhenCurrent;
        return nullptr;
    }
    void scheduledStart(const Schedule &schedule) override { schedules << schedule; }
    bool stopStream(AppStream *stream, bool byUser, bool fade) override
    {
        stopped << stream;
        return Vantrelo::stopStream(stream, byUser, fade);
    }

    QList<Preset> restarted;
    QList<bool> restartSelects;
    QList<Schedule> schedules;
    QList<AppStream *> stopped;
};

// A song of 3,899 characters: with its artist and the block's keys, nearly
// the largest metadata block (4,080 bytes).
QString longSong()
{
    return QStringLiteral("La ").repeated(1300).trimmed();
}

} // namespace

class TestVantreloDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void bufferingIsReportedUntilPlaying();
    void newTitleShowsInTitleAndNowPlaying();
    void firstTitleShowsAfterPlayStart();
    void longestTitleStaysPlainAndInsideItsLine();
    void garbageMetadataNeverReachesTheWindowTitle();
    void scheduledStopEndsPlayAndRecording();
    void timedOutStationIsStartedAgain();
    void timedOutScheduleComesBackForItsRest();
    void timedOutStreamOfNoWindowIsIgnored();
    void streamCountShowsPositionAndNeighbours();
    void stationTimeOfTheCurrentStreamOnly();
    void timeTexts_data();
    void timeTexts();
    void sizeTexts();
    void recordingReadOutsFollowTheFile();
    void recordingTrackFollowsThePosition();

private:
    FakeIcyServer m_icy;
    QByteArray m_audio;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestVantreloDisplay::initTestCase()
{
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    qRegisterMetaType<QTime>("QTime");
    QVERIFY(m_icy.listen());
    FakeIcyServer::Stream slow = threeTitleStation(m_audio, 320000);
    m_icy.stream("/titles", slow);
    m_icy.stream("/again", slow);
    // Real time after a short burst, then a gap in the sending: the player
    // runs dry and waits for its buffer.
    FakeIcyServer::Stream gap = slow;
    gap.pauseAtByte = 64000;
    gap.pauseMs = 6000;
    m_icy.stream("/gap", gap);
    m_icy.stream("/record", slow);
    // The longest title a stream can send (a whole metadata block of 4080
    // bytes), full of markup and control bytes.
    FakeIcyServer::Stream noisy = slow;
    QByteArray title = "Noisy <b>Bold</b> - <script>alert-1</script> <i>x</i>\x01\x07\x1b\x7f|";
    const QByteArray head = "StreamTitle='";
    const QByteArray tail = "';";
    while (head.size() + title.size() + tail.size() < 4080)
        title += "Gamma <i>Delta</i>\x02 ";
    title.truncate(4080 - head.size() - tail.size());
    noisy.titles = {{0, head + title + tail}};
    m_icy.stream("/long", noisy);
    // Between two good titles: a whole block of random bytes, a title of
    // random bytes, a title of 4 KB, then a last good title.
    FakeIcyServer::Stream hostile = slow;
    const qint64 step = 48000;
    hostile.titles = {{0, FakeIcyServer::streamTitle("Alpha - First Song")},
                      {step, FakeIcyServer::randomMetaBlock(255, 1), true},
                      {2 * step, FakeIcyServer::streamTitle(FakeIcyServer::randomMetaBlock(200, 2).mid(1))},
                      {3 * step, FakeIcyServer::streamTitle("Beta - " + longSong().toUtf8())},
                      {4 * step, FakeIcyServer::streamTitle("Gamma - Third Song")}};
    m_icy.stream("/hostile", hostile);
}

void TestVantreloDisplay::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    AppSettings &settings = m_settings->settings();
    settings.SetMultipleStreams(true);
    settings.SetMusicRecordingsFolder(m_settings->home() + QStringLiteral("/Recordings"));
    settings.SetRecordingType(0);
    settings.SetCleanUpSmallRecordingsSecs(0);
    // No cover look-ups: there is no network.
    settings.SetDownloadCoverArt(false);
    g_recentStations.list().clear();
}

void TestVantreloDisplay::cleanup()
{
    g_recentStations.list().clear();
    m_settings.reset();
}

void TestVantreloDisplay::bufferingIsReportedUntilPlaying()
{
    PlayWindow window;
    AppStream *stream = startAndWaitPlaying(
        window, stationFor(QStringLiteral("BUF1"), QStringLiteral("Gap FM"), m_icy.url(QStringLiteral("/gap"))));
    QVERIFY(stream);

    // Every text the status line shows from here on.
    QStringList shown;
    QLabel *status = window.findChild<QLabel *>(QStringLiteral("lblStatus"));
    QVERIFY(status);
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (shown.isEmpty() || shown.last() != status->text())
            shown << status->text();
    });
    sampler.start(0);

    QTRY_VERIFY_WITH_TIMEOUT(stream->GetPlayState() == AppStream::PlayStateStalled
                                 || shown.filter(QStringLiteral("Buffering")).size() > 0,
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(stream->GetPlayState() == AppStream::PlayStatePlaying && stream->IsPlaying(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Playing"), 5000);
    sampler.stop();

    // "Buffering... (n%)" while the buffer fills, then "Playing".
    const QRegularExpression form(QStringLiteral("^Buffering\\.\\.\\. \\((\\d+)%\\)$"));
    QList<int> percents;
    for (const QString &text : qAsConst(shown)) {
        const QRegularExpressionMatch match = form.match(text);
        if (match.hasMatch())
            percents << match.captured(1).toInt();
    }
    QVERIFY2(!percents.isEmpty(), qPrintable(shown.join(QLatin1Char('|'))));
    for (int i = 0; i < percents.size(); ++i) {
        QVERIFY(percents.at(i) >= 0 && percents.at(i) <= 100);
        if (i > 0)
            QVERIFY(percents.at(i) >= percents.at(i - 1));
    }
    const int lastBuffering = shown.lastIndexOf(QRegularExpression(QStringLiteral("^Buffering")));
    QVERIFY(shown.indexOf(QStringLiteral("Playing"), lastBuffering) > lastBuffering);
    window.stopStream(stream, true, false);
}

void TestVantreloDisplay::newTitleShowsInTitleAndNowPlaying()
{
    PlayWindow window;
    AppStream *stream = startAndWaitPlaying(
        window, stationFor(QStringLiteral("TT1"), QStringLiteral("Titles FM"), m_icy.url(QStringLiteral("/titles"))));
    QVERIFY(stream);
    auto *track = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    QVERIFY(track);
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Alpha - First Song"), 15000);
    QVERIFY(window.windowTitle().startsWith(QStringLiteral("Ondavia 1.85 - ")));
    QVERIFY(window.windowTitle().endsWith(QStringLiteral(" - Alpha - First Song")));
    QCOMPARE(window.shownTitle(), QStringLiteral("Alpha - First Song"));
    // The stream line shows format, channels and bitrate.
    QLabel *type = window.displayLabel(QStringLiteral("lblStreamType"));
    QVERIFY(type);
    QVERIFY2(type->text().contains(QStringLiteral("kbps")), qPrintable(type->text()));
    QVERIFY(type->text().contains(QStringLiteral("Stereo")) || type->text().contains(QStringLiteral("Mono")));
    // The play time runs on the display timer's ticks while the window can
    // be seen; hidden, it stands, and it is right again once shown.
    QLabel *playTime = window.displayLabel(QStringLiteral("lblTime"));
    QVERIFY(playTime);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRegularExpression clock(QStringLiteral("^00:0[1-9]$"));
    QTRY_VERIFY_WITH_TIMEOUT(clock.match(playTime->text()).hasMatch(), 5000);
    window.hide();
    const QString standing = playTime->text();
    QTRY_VERIFY_WITH_TIMEOUT(stream->GetPlaySeconds() >= quint64(standing.right(2).toInt() + 2), 5000);
    QCOMPARE(playTime->text(), standing);
    const qint64 before = qint64(stream->GetPlaySeconds());
    window.show();
    const QString shown = playTime->text();
    const qint64 after = qint64(stream->GetPlaySeconds());
    QVERIFY2(shown != standing, qPrintable(shown));
    bool matches = false;
    for (qint64 s = before; s <= after; ++s)
        matches = matches || shown == Vantrelo::secondsToTimeText(s);
    QVERIFY2(matches, qPrintable(shown));
    // The second title replaces the first.
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Beta - Second Song"), 40000);
    QVERIFY(window.windowTitle().endsWith(QStringLiteral(" - Beta - Second Song")));

    // Stopped, the window title is the program's own again.
    window.stopStream(stream, true, false);
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Ondavia 1.85"), 5000);
}

void TestVantreloDisplay::firstTitleShowsAfterPlayStart()
{
    const Preset preset =
        stationFor(QStringLiteral("PA1"), QStringLiteral("Again FM"), m_icy.url(QStringLiteral("/again")));
    {
        PlayWindow window;
        AppStream *stream = startAndWaitPlaying(window, preset);
        QVERIFY(stream);
        QTRY_COMPARE_WITH_TIMEOUT(window.shownTitle(), QStringLiteral("Alpha - First Song"), 15000);
        window.stopStream(stream, true, false);
    }
    QCOMPARE(m_settings->settings().GetLastPlayedStation(), QStringLiteral("PA1"));
    g_recentStations.list().clear();
    m_settings->restart();

    // The next run with "/play": the same station with the same first
    // title, which is new to this window.
    PlayWindow window;
    window.setStartArguments({QStringLiteral("/play")});
    window.slot_selectFavs();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->IsPlaying(), 15000);
    auto *track = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Alpha - First Song"), 15000);
    QVERIFY2(window.windowTitle().endsWith(QStringLiteral(" - Alpha - First Song")), qPrintable(window.windowTitle()));
    QVERIFY(!window.windowTitle().endsWith(QStringLiteral(" - ")));
    window.stopStream(window.currentStream(), true, false);
}

void TestVantreloDisplay::longestTitleStaysPlainAndInsideItsLine()
{
    PlayWindow window;
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The deferred start-up makes the station browser's pages first, so that
    // only the title could change the window's measures.
    window.slot_selectFavs();
    QCoreApplication::processEvents();
    const QSize size = window.size();
    auto *track = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    QVERIFY(track);
    const QRect trackPlace = track->geometry();
    const QSize panelSize = window.nowPlayingPanel()->size();
    const QSize hint = window.sizeHint();
    const QSize minimumHint = window.minimumSizeHint();

    AppStream *stream = startAndWaitPlaying(
        window, stationFor(QStringLiteral("LT1"), QStringLiteral("Noisy FM"), m_icy.url(QStringLiteral("/long"))));
    QVERIFY(stream);
    QTRY_VERIFY_WITH_TIMEOUT(track->text().startsWith(QStringLiteral("Noisy")), 15000);
    QCoreApplication::processEvents();
    const QString shown = track->text();
    // Markup stays text; the control bytes are gone.
    QVERIFY2(shown.contains(QStringLiteral("<b>Bold</b>")), qPrintable(shown.left(80)));
    QVERIFY2(shown.contains(QStringLiteral("<script>alert-1</script>")), qPrintable(shown.left(120)));
    QVERIFY2(shown.size() > 3500, qPrintable(QString::number(shown.size()) + shown.right(60)));
    for (const QChar c : shown)
        QVERIFY2(c.category() != QChar::Other_Control, qPrintable(QString::number(c.unicode(), 16)));
    QVERIFY(!window.windowTitle().contains(QChar(0x07)));
    QVERIFY(!window.statusBar()->currentMessage().contains(QChar(0x01)));
    // It scrolls inside its line; nothing of the window moves or grows.
    QVERIFY(track->isScrolling());
    QCOMPARE(track->geometry(), trackPlace);
    QCOMPARE(window.nowPlayingPanel()->size(), panelSize);
    QCOMPARE(window.size(), size);
    QCOMPARE(window.minimumSizeHint(), minimumHint);
    QCOMPARE(window.sizeHint(), hint);

    // Hidden, the line stands still; shown again, it moves again.
    auto *ticker = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblInfo"));
    QVERIFY(ticker);
    window.hide();
    QVERIFY(!track->isScrolling());
    QVERIFY(track->isPaused());
    QVERIFY(ticker->isPaused());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(track->isScrolling());
    QVERIFY(!track->isPaused());
    QVERIFY(!ticker->isPaused());
    const int offset = track->offset();
    QTRY_VERIFY(track->offset() != offset);
    window.stopStream(stream, true, false);
}

void TestVantreloDisplay::garbageMetadataNeverReachesTheWindowTitle()
{
    PlayWindow window;
    QStringList titles;
    connect(&window, &QWidget::windowTitleChanged, this, [&titles](const QString &title) { titles << title; });
    AppStream *stream = startAndWaitPlaying(
        window, stationFor(QStringLiteral("HT1"), QStringLiteral("Hostile FM"), m_icy.url(QStringLiteral("/hostile"))));
    QVERIFY(stream);
    auto *track = window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"));
    QVERIFY(track);
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Alpha - First Song"), 15000);

    // The long title: whole in the now-playing line and in the song that
    // the track history and the tags take; the window title shows its
    // start, 256 characters and an ellipsis.
    const QString longTrack = QStringLiteral("Beta - ") + longSong();
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), longTrack, 40000);
    QCOMPARE(stream->GetCurrentSong().title(), longSong());
    QCOMPARE(window.windowTitle().size(), Vantrelo::TitleLength + 1);
    QVERIFY(window.windowTitle().endsWith(QChar(0x2026)));
    QVERIFY2(window.windowTitle().contains(QStringLiteral(" - Beta - La La")), qPrintable(window.windowTitle()));

    // The last title comes after both blocks of random bytes went out.
    QTRY_COMPARE_WITH_TIMEOUT(track->text(), QStringLiteral("Gamma - Third Song"), 40000);
    QCOMPARE(m_icy.metaTexts("/hostile").size(), 5);
    window.stopStream(stream, true, false);

    // Every window title shown was the program's, a good title or the cut
    // long one.
    QVERIFY(!titles.isEmpty());
    for (const QString &title : qAsConst(titles)) {
        const bool good = title == QLatin1String("Ondavia 1.85")
                          || (title.startsWith(QStringLiteral("Ondavia 1.85 - "))
                              && (title.endsWith(QStringLiteral(" - ")) || title.endsWith(QStringLiteral(" - Alpha - First Song"))
                                  || title.endsWith(QStringLiteral(" - Gamma - Third Song"))
                                  || (title.contains(QStringLiteral(" - Beta - La La")) && title.endsWith(QChar(0x2026))
                                      && title.size() == Vantrelo::TitleLength + 1)));
        QVERIFY2(good, qPrintable(title.left(300)));
    }
}

void TestVantreloDisplay::scheduledStopEndsPlayAndRecording()
{
    PlayWindow window;
    AppStream *stream = startAndWaitPlaying(
        window, stationFor(QStringLiteral("SS1"), QStringLiteral("Record FM"), m_icy.url(QStringLiteral("/record"))));
    QVERIFY(stream);
    stream->setScheduledStop(60, true);
    QVERIFY(window.startRecording(stream, false, false));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(stream->recordingPath()).size() > 0, 10000);
    const QString file = stream->recordingPath();
    // The display timer shows the recorded time and the file's size.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLabel *recorded = window.displayLabel(QStringLiteral("lblRecordTime"));
    QLabel *size = window.displayLabel(QStringLiteral("lblRecordSize"));
    QVERIFY(recorded && size);
    QTRY_VERIFY_WITH_TIMEOUT(!size->text().isEmpty(), 5000);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(recorded->text()).hasMatch());
    // One minute of the schedule is left to run.
    QVERIFY(!window.displayLabel(QStringLiteral("lblRemainTime"))->text().isEmpty());

    // The stream's own tick says the schedule is over.
    emit stream->signal_StopSchedule(stream);
    QTRY_VERIFY_WITH_TIMEOUT(!stream->isOpen(), 10000);
    QVERIFY(!stream->isRecording());
    QVERIFY(QFileInfo(file).size() > 0);
    QVERIFY(!stream->isScheduled());
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Ondavia 1.85"), 5000);
    QVERIFY(window.displayLabel(QStringLiteral("lblRecordTime"))->text().isEmpty());
    // No reconnect follows the end of a schedule: none is queued once the
    // steps the end posted have run.
    bool settled = false;
    QTimer::singleShot(0, &window, [&settled] { settled = true; });
    QTRY_VERIFY_WITH_TIMEOUT(settled, 5000);
    QCOMPARE(window.pendingReconnects(), 0);
    QVERIFY(!stream->isOpen());
}

void TestVantreloDisplay::timedOutStationIsStartedAgain()
{
    FakeWindow window;
    RecordingStream *first = window.addStream(QStringLiteral("T1"), true);
    RecordingStream *second = window.addStream(QStringLiteral("T2"), true);
    window.streamManager().setCurrentStream(first);
    second->setRecording(true);
    second->SetSplitMode(2);

    emit second->signal_TimedOut(second);
    // Queued: nothing happens inside the stream's tick.
    QVERIFY(window.stopped.isEmpty());
    QTRY_COMPARE(window.restarted.size(), 1);
    QCOMPARE(window.stopped, QList<AppStream *>{second});
    QVERIFY(!second->isOpen());
    QVERIFY(first->isOpen());
    QCOMPARE(window.restarted.first().stationId(), QStringLiteral("T2"));
    // The recording goes on in the new connection, one file for the whole
    // (mode 2); the restarted stream was not the current one.
    QCOMPARE(window.restarted.first().recordMode(), 2);
    QCOMPARE(window.restartSelects.first(), true);
    QVERIFY(window.connectionLog().filter(QStringLiteral("Station timed out!")).size() == 1);
    QVERIFY(window.connectionLog().filter(QStringLiteral("Posting reconnect")).size() == 1);
}

void TestVantreloDisplay::timedOutScheduleComesBackForItsRest()
{
    FakeWindow window;
    RecordingStream *stream = window.addStream(QStringLiteral("S1"), true);
    window.streamManager().setCurrentStream(stream);
    stream->setScheduledStop(30 * 60, true);

    emit stream->signal_TimedOut(stream);
    QTRY_COMPARE(window.stopped.size(), 1);
    QVERIFY(window.restarted.isEmpty());
    QVERIFY(window.connectionLog().filter(QStringLiteral("Posting reconnect for schedule")).size() == 1);
    // The timer's work, driven at once.
    window.slot_connectSchedule();
    QTRY_COMPARE(window.schedules.size(), 1);
    QCOMPARE(window.schedules.first().station().stationId(), QStringLiteral("S1"));
    QCOMPARE(window.schedules.first().duration(), 30 * 60);
    QVERIFY(!window.schedules.first().startRecording());

    // A schedule whose time is up is not started again.
    RecordingStream *over = window.addStream(QStringLiteral("S2"), true);
    over->setScheduledStop(0, true);
    emit over->signal_TimedOut(over);
    QTRY_COMPARE(window.stopped.size(), 2);
    window.slot_connectSchedule();
    // A later schedule with time left is the marker: it comes back, and it
    // is the only one after the first.
    RecordingStream *later = window.addStream(QStringLiteral("S3"), true);
    later->setScheduledStop(10 * 60, true);
    emit later->signal_TimedOut(later);
    QTRY_COMPARE(window.stopped.size(), 3);
    window.slot_connectSchedule();
    QTRY_COMPARE(window.schedules.size(), 2);
    QCOMPARE(window.schedules.last().station().stationId(), QStringLiteral("S3"));
    QCOMPARE(window.schedules.last().duration(), 10 * 60);
    QCOMPARE(window.restarted.size(), 1); // an unscheduled stream restarts at once

    // A stream started by a schedule comes back from its own copy of it:
    // the same prefix and end action, for the seconds it has left.
    RecordingStream *own = window.addStream(QStringLiteral("S3"), true);
    Schedule schedule;
    Preset ownStation;
    ownStation.setFromStation(own->GetStation());
    schedule.setStation(ownStation);
    schedule.setFilePrefix(QStringLiteral("Morning"));
    schedule.setDuration(3600);
    schedule.setEndAction(2);
    schedule.setStartRecording(false);
    own->setSchedule(schedule);
    own->setScheduledStop(3600, true);
    own->setEndAction(2);
    emit own->signal_TimedOut(own);
    QTRY_COMPARE(window.stopped.size(), 4);
    window.slot_connectSchedule();
    QTRY_COMPARE(window.schedules.size(), 3);
    QCOMPARE(window.schedules.last().station().stationId(), QStringLiteral("S3"));
    QCOMPARE(window.schedules.last().filePrefix(), QStringLiteral("Morning"));
    QCOMPARE(window.schedules.last().duration(), 3600);
    QCOMPARE(window.schedules.last().endAction(), 2);
}

void TestVantreloDisplay::timedOutStreamOfNoWindowIsIgnored()
{
    FakeWindow window;
    window.addStream(QStringLiteral("F1"), true);
    // A stream the window does not hold is not touched.
    FakeAppStream stranger(9);
    stranger.setOpen(true);
    window.slot_stream_TimedOut(&stranger);
    QVERIFY(window.stopped.isEmpty());
    QVERIFY(window.restarted.isEmpty());
}

void TestVantreloDisplay::streamCountShowsPositionAndNeighbours()
{
    FakeWindow window;
    RecordingStream *a = window.addStream(QStringLiteral("A"), true);
    RecordingStream *b = window.addStream(QStringLiteral("B"), true);
    window.streamManager().setCurrentStream(a);
    window.updateStreamCount(true);
    QLabel *count = window.displayLabel(QStringLiteral("lblActiveStations"));
    QLabel *prev = window.displayLabel(QStringLiteral("lblPrevStation"));
    QLabel *next = window.displayLabel(QStringLiteral("lblNextStation"));
    QVERIFY(count && prev && next);
    QCOMPARE(count->text(), QStringLiteral("1/2"));

    RecordingStream *c = window.addStream(QStringLiteral("C"), true);
    window.streamManager().setCurrentStream(b);
    window.updateStreamCount(false);
    QCOMPARE(count->text(), QStringLiteral("2/3"));
    QCOMPARE(prev->toolTip(), a->GetDisplayName());
    QCOMPARE(next->toolTip(), c->GetDisplayName());
    QVERIFY(!count->isHidden());

    b->setOpen(false);
    c->setOpen(false);
    window.updateStreamCount(false);
    QVERIFY(count->text().isEmpty());
    QVERIFY(prev->toolTip().isEmpty());
    QVERIFY(count->isHidden());
}

void TestVantreloDisplay::stationTimeOfTheCurrentStreamOnly()
{
    FakeWindow window;
    RecordingStream *a = window.addStream(QStringLiteral("A"), true);
    RecordingStream *b = window.addStream(QStringLiteral("B"), true);
    window.streamManager().setCurrentStream(a);
    QLabel *clock = window.displayLabel(QStringLiteral("lblStationTime"));
    QVERIFY(clock);
    emit b->signal_UpdateStationTime(b, QTime(9, 5), QStringLiteral("Current Station Time (Peru)"));
    QVERIFY(clock->text().isEmpty());
    emit a->signal_UpdateStationTime(a, QTime(21, 7), QStringLiteral("Current Station Time (Chile)"));
    QCOMPARE(clock->text(), QStringLiteral("9:07 PM"));
    QCOMPARE(clock->toolTip(), QStringLiteral("Current Station Time (Chile)"));
}

void TestVantreloDisplay::timeTexts_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("65 s") << qint64(65) << QStringLiteral("01:05");
    QTest::newRow("3725 s") << qint64(3725) << QStringLiteral("01:02:05");
    QTest::newRow("an hour") << qint64(3600) << QStringLiteral("01:00:00");
    QTest::newRow("nothing") << qint64(0) << QStringLiteral("00:00");
}

void TestVantreloDisplay::timeTexts()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(Vantrelo::secondsToTimeText(seconds), text);
}

void TestVantreloDisplay::sizeTexts()
{
    QLabel label;
    Vantrelo::setSizeText(&label, 2048, 0);
    const QString alone = label.text();
    QVERIFY(!alone.isEmpty());
    QVERIFY(!alone.contains(QLatin1Char('(')));
    Vantrelo::setSizeText(&label, 2048, 1024);
    QVERIFY(label.text().startsWith(alone + QStringLiteral(" (")));
    QVERIFY(label.text().endsWith(QStringLiteral(" )")));
    Vantrelo::setSizeText(nullptr, 1, 1); // no label: nothing happens
}

void TestVantreloDisplay::recordingReadOutsFollowTheFile()
{
    FakeWindow window;
    RecordingStream *stream = window.addStream(QStringLiteral("R1"), true);
    window.streamManager().setCurrentStream(stream);
    stream->setRecording(true);
    const QString path = m_settings->home() + QStringLiteral("/growing.mp3");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'x'));
    file.flush();
    stream->file = path;
    QLabel *size = window.displayLabel(QStringLiteral("lblRecordSize"));
    QLabel *left = window.displayLabel(QStringLiteral("lblRemainTime"));
    QVERIFY(size && left);

    // A growing file: no encoder check.
    window.updateRecordingTimes(stream);
    QVERIFY(!size->text().isEmpty());
    const QString first = size->text();
    file.write(QByteArray(5000, 'x'));
    file.flush();
    window.updateRecordingTimes(stream);
    QCOMPARE(stream->encoderChecks, 0);
    QVERIFY(size->text() != first);

    // A file that stopped growing: one check for each such tick.
    window.updateRecordingTimes(stream);
    QCOMPARE(stream->encoderChecks, 1);
    window.updateRecordingTimes(stream);
    QCOMPARE(stream->encoderChecks, 2);

    // A timed recording shows the time it has left; none left, nothing shown.
    file.write(QByteArray(10, 'x'));
    file.flush();
    stream->setScheduledStop(2 * 60, true);
    window.updateRecordingTimes(stream);
    QCOMPARE(left->text(), QStringLiteral("02:00"));
    file.write(QByteArray(10, 'x'));
    file.flush();
    stream->setScheduledStop(0, true);
    window.updateRecordingTimes(stream);
    QVERIFY(left->text().isEmpty());
    QCOMPARE(stream->encoderChecks, 2);

    // The recording ends: the read-outs go.
    stream->setRecording(false);
    window.recordingFinished(stream);
    QVERIFY(size->text().isEmpty());
    QVERIFY(window.displayLabel(QStringLiteral("lblRecordTime"))->text().isEmpty());
    window.updateRecordingTimes(stream);
    QCOMPARE(stream->encoderChecks, 2);
}

void TestVantreloDisplay::recordingTrackFollowsThePosition()
{
    PlayWindow window;
    // Nothing to follow without a played recording.
    window.followRecordingTrack(1);
    QVERIFY(window.shownRecordingTrack().isNull());

    // A recording of two tracks, two seconds each, played from the second.
    const QString path = m_settings->home() + QStringLiteral("/recording.mp3");
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(m_audio);
    }
    const Vantrelo::RecordingTrack one{0, 2, QStringLiteral("One - First"), QPixmap()};
    const Vantrelo::RecordingTrack two{2, 2, QStringLiteral("Two - Second"), QPixmap()};
    QVERIFY(window.playRecordingTrack(path, QStringLiteral("recording.mp3"), {one, two}, two));
    QCOMPARE(window.shownRecordingTrack().text, two.text);
    QSlider *slider = window.positionSlider();
    QVERIFY(slider);
    QCOMPARE(slider->maximum(), 2);
    QCOMPARE(window.displayLabel(QStringLiteral("lblDuration"))->text(), QStringLiteral("00:02"));
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->isFileStream(), 10000);
    AppStream *stream = window.currentStream();
    QCOMPARE(stream->GetCurrentSong().artist(), QStringLiteral("Two"));

    // The position decides the track; the end of one is the start of the next.
    window.followRecordingTrack(1);
    QCOMPARE(window.shownRecordingTrack().text, one.text);
    QCOMPARE(stream->GetCurrentSong().title(), QStringLiteral("First"));
    window.followRecordingTrack(2);
    QCOMPARE(window.shownRecordingTrack().text, two.text);
    QCOMPARE(stream->GetCurrentSong().title(), QStringLiteral("Second"));
    QVERIFY(window.findChild<QT_EXT::ScrollingLabel *>(QStringLiteral("lblTrack"))->text().contains(QStringLiteral("Second")));
    // Past the last track nothing changes.
    window.followRecordingTrack(10);
    QCOMPARE(window.shownRecordingTrack().text, two.text);

    // Picking a track of the recording that plays seeks without a new start.
    const quint64 serial = stream->connectionSerial();
    QVERIFY(window.playRecordingTrack(path, QStringLiteral("recording.mp3"), {one, two}, one));
    QCOMPARE(stream->connectionSerial(), serial);
    QVERIFY(stream->isOpen());
    window.stopStream(stream, true, false);
}

QTEST_MAIN(TestVantreloDisplay)
#include "tst_vantrelodisplay.moc"
