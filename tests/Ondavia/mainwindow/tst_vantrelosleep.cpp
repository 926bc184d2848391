// The window's stream time-outs and restarts, the current stream handed to
// a station dialog, and the sleep timer with its after-playback actions on a
// fake logind (a private D-Bus daemon per test). The streams are fakes; the
// countdown runs on the display timer's ticks, driven by the test.
#include "audiofixtures.h"
#include "bassevents.h"
#include "streams/appstream.h"
#include "fakeappstream.h"
#include "fakeicyserver.h"
#include "fakelogind.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "dialogs/shutdowndlg.h"
#include "presets/presetstream.h"
#include "requirements.h"
#include "streams/schedule.h"
#include "settingsfixture.h"
#include "streamheaders.h"
#include "windowplaytesthelpers.h"
#include "services/systemshutdown.h"

#include "comboboxex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

using TestSupport::FakeLogind;

namespace {

// A stream whose connected address the test sets.
class SleepStream : public FakeAppStream
{
public:
    using FakeAppStream::FakeAppStream;
    QString GetConnectURL() const override { return connected; }
    // A fixed value that the station record must show again as its bitrate in
    // currentStreamFillsTheStationRecord().
    int GetBitrate() override { return 128; }
    QString connected;
};

// Makes the window create SleepStream objects wherever it asks its manager for a stream;
// addStream() depends on this for its cast.
class SleepStreamManager : public StreamManager
{
protected:
    // The number is one more than the streams already held, so the first stream gets 1.
    AppStream *newStream() override { return new SleepStream(count() + 1); }
};

// A window over fake streams whose restarts and stops are watched, with the
// modal steps of the sleep timer answered by the test.
class SleepWindow : public Vantrelo
{
public:
    // The base class takes over the manager. The global window pointer is set here and cleared in
    // the destructor, so it is valid for just as long as the window, even when a failed check
    // leaves a test early.
    SleepWindow() : Vantrelo(std::make_unique<SleepStreamManager>(), nullptr)
    {
        g_mainWindow = this;
        // With the timer stopped, a second of countdown passes only when a test calls the slot,
        // and 30 minutes take no real waiting.
        displayTimer()->stop();
    }
    ~SleepWindow() override { g_mainWindow = nullptr; }

    // Gives the window a stream that counts as open although nothing was connected. The signals
    // are wired as for a real stream, so a time-out emitted by a test reaches the window's own
    // handling.
    SleepStream *addStream(const QString &id)
    {
        // The static_cast holds because SleepStreamManager::newStream() makes nothing but
        // SleepStream objects.
        auto *stream = static_cast<SleepStream *>(streamManager().createStream(QString()));
        connectStreamSignals(stream);
        stream->setStation(id, QStringLiteral("http://127.0.0.1:1/") + id);
        stream->GetStation().setName(QStringLiteral("Station ") + id);
        stream->setName(QStringLiteral("Station ") + id);
        stream->setOpen(true);
        return stream;
    }

    // Plain restarts end here and are only noted; no stream is opened. Restarts of scheduled
    // streams go to scheduledStart() instead, so the two lists show which way the window took.
    AppStream *connectPreset(const Preset &preset, bool, bool, BASS::Song *, bool, bool, bool *) override
    {
        restarted << preset;
        return nullptr;
    }
    // Notes the schedule together with its arrival time, so that equal positions in the two lists
    // belong together.
    void scheduledStart(const Schedule &schedule) override
    {
        schedules << schedule;
        scheduleTimes << clock.elapsed();
    }
    // The attempt is noted before the stubborn stream is refused, so "stopped" holds the streams
    // the window tried to stop, not only those that closed. Other streams go through the real
    // stopStream().
    bool stopStream(AppStream *stream, bool byUser, bool fade) override
    {
        stopped << stream;
        if (stream == stubborn)
            return false;
        return Vantrelo::stopStream(stream, byUser, fade);
    }
    // Keeps the question and its time limit as "text|seconds" and answers no, so the action that
    // was asked about is not carried out.
    bool confirmStop(bool, const QString &text, int timeoutSeconds) override
    {
        questions << QStringLiteral("%1|%2").arg(text).arg(timeoutSeconds);
        return false;
    }

    // Stands in for the modal dialog. What the dialog opened with is read before anything is
    // picked, so tests can check the preset values even when the dialog is then rejected.
    int runSleepTimerDialog(ShutdownDlg &dialog) override
    {
        ++dialogs;
        shownDelay = dialog.delaySeconds();
        shownAction = dialog.action();
        if (!acceptDialog)
            return QDialog::Rejected;
        // As the user does: the entries picked from the two lists.
        dialog.timerBox()->setCurrentIndex(dialog.timerBox()->findText(delayText));
        dialog.actionBox()->setCurrentIndex(dialog.actionBox()->findText(actionText));
        return QDialog::Accepted;
    }
    // Returns the first entry as the user's choice, or null for a menu closed without one.
    // QList::value() also gives null for an empty menu, so that case does not crash.
    QAction *runSleepTimerMenu(QMenu &menu, const QPoint &) override
    {
        menuEntries.clear();
        for (QAction *action : menu.actions())
            menuEntries << action->text();
        return chooseFromMenu ? menu.actions().value(0) : nullptr;
    }

    void tickSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            slot_displayTimerUpdate();
    }

    QElapsedTimer clock;
    QList<Preset> restarted;
    QList<Schedule> schedules;
    // Milliseconds since clock was started; timeOutRestart() is the test that starts the clock and
    // reads them.
    QList<qint64> scheduleTimes;
    QList<AppStream *> stopped;
    QStringList questions;
    // The one stream that stopStream() refuses to stop; null means that every stop goes through.
    AppStream *stubborn = nullptr;
    int dialogs = 0;
    // Stays at -1 until a dialog has been shown, which keeps "never shown" apart from 0, the value
    // for "Off".
    int shownDelay = -1;
    int shownAction = -1;
    bool acceptDialog = true;
    // This and actionText must match entries of the dialog word for word, because they are looked
    // up with findText().
    QString delayText = QStringLiteral("30 minutes");
    QString actionText = QStringLiteral("Sleep Computer");
    bool chooseFromMenu = true;
    QStringList menuEntries;
};

// The recording flag is off here; a duration of 0 stands for a schedule without an end.
Schedule scheduleFor(const QString &id, int seconds)
{
    Schedule schedule;
    Preset station;
    station.setStationId(id);
    station.setStationName(QStringLiteral("Station ") + id);
    station.setStreamUrl(QStringLiteral("http://127.0.0.1:1/") + id);
    schedule.setStation(station);
    schedule.setDuration(seconds);
    schedule.setStartRecording(false);
    return schedule;
}

// The stream as a scheduled start leaves it.
void makeScheduled(AppStream *stream, int seconds)
{
    // The schedule takes its id from the stream, so the stream needs its station first, as
    // addStream() leaves it. The schedule and the stop time are set from the same number, because
    // the time that is left is worked out later.
    stream->setSchedule(scheduleFor(stream->stationID(), seconds));
    stream->setScheduledStop(unsigned(seconds), true);
}

// Each TickSecond() counts as one second played, so 3000 seconds pass at once.
void play(AppStream *stream, int seconds)
{
    for (int i = 0; i < seconds; ++i)
        stream->TickSecond();
}

QImage iconImage(const QIcon &icon)
{
    // QIcon has no comparison of its own, so two icons are compared by the pixels they draw at one
    // size.
    return icon.pixmap(16, 16).toImage();
}

} // namespace

// Most tests use a SleepWindow, whose overrides note what the window wanted to do, and move time
// on with its ticks. The last test uses a plain Vantrelo and a real connection to a local server.
// Tests that reach a power action call startLogind() first, so that the request lands on the
// private bus.
class TestVantreloSleep : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void timeOutRestart_data();
    void timeOutRestart();
    void timeOutsOfAStationThatNeverPlaysAreGivenUp();
    void endedScheduleComesBack_data();
    void endedScheduleComesBack();
    void currentStreamFillsTheStationRecord();
    void noCurrentStreamLeavesTheRecord();
    void sleepTimerStopsEverythingThenSuspends();
    void cancelFromTheStatusButtonKeepsTheAction();
    void cancelledDialogChangesNothing();
    void streamThatStaysCurrentKeepsTheComputerOn();
    void refusedPowerActionIsShownAndMarked();
    void finishedScheduleRunsItsEndActionAMinuteLater();
    void exitAsksFirst();
    void stalledScheduledRecordingRecordsAnew();

private:
    bool startLogind();

    // Declared first and so destroyed last. The fake logind comes after the bus it is attached to,
    // which gives the same order of teardown as cleanup().
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<TestSupport::PrivateBus> m_bus;
    std::unique_ptr<FakeLogind> m_logind;
};

void TestVantreloSleep::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    WindowPlayTest::installDatabaseTemplates(*m_settings);
    m_settings->settings().SetMultipleStreams(true);
    m_settings->settings().SetDownloadCoverArt(false);
}

void TestVantreloSleep::cleanup()
{
    // Taken down in reverse order of setup: the service leaves the bus before the bus ends, and
    // the settings that name the bus go last.
    m_logind.reset();
    m_bus.reset();
    m_settings.reset();
}

bool TestVantreloSleep::startLogind()
{
    // The bus has to run before the service can attach, because its address is known only then.
    // The address goes into the settings last, so they never name a bus on which nobody answers.
    m_bus = std::make_unique<TestSupport::PrivateBus>();
    if (!m_bus->start())
        return false;
    m_logind = std::make_unique<FakeLogind>();
    if (!m_logind->attach(m_bus->address()))
        return false;
    // The window's power actions go to the bus of the settings.
    m_settings->settings().SetPowerBusAddress(m_bus->address());
    return true;
}

void TestVantreloSleep::timeOutRestart_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("played");
    QTest::addColumn<int>("recordType"); // 0: not recording
    QTest::addColumn<bool>("localFile");
    QTest::addColumn<bool>("restarts");
    // What the new schedule must last: the duration less the time played, as in 3600 - 3000 = 600.
    // Where no restart is expected the value is not looked at.
    QTest::addColumn<int>("rest");
    QTest::newRow("recording in one file, 3000 of 3600 s") << 3600 << 3000 << 2 << false << true << 600;
    QTest::newRow("playing only") << 1800 << 100 << 0 << false << true << 1700;
    // 3600 - 3600 leaves nothing to play, so the stream is stopped and not started again.
    QTest::newRow("its whole time played") << 3600 << 3600 << 2 << false << false << 0;
    // With a duration of 0 there is nothing to subtract from. The rest is 0 once more, which here
    // means "no end" and not "finished".
    QTest::newRow("no end: again without an end") << 0 << 5000 << 2 << false << true << 0;
    // A file is neither restarted nor stopped: the test expects the stream to be still open after
    // the time-out.
    QTest::newRow("a local file") << 3600 << 10 << 0 << true << false << 0;
}

void TestVantreloSleep::timeOutRestart()
{
    QFETCH(int, duration);
    QFETCH(int, played);
    QFETCH(int, recordType);
    QFETCH(bool, localFile);
    QFETCH(bool, restarts);
    QFETCH(int, rest);

    SleepWindow window;
    SleepStream *stream = window.addStream(QStringLiteral("S1"));
    window.streamManager().setCurrentStream(stream);
    makeScheduled(stream, duration);
    play(stream, played);
    stream->setFileStream(localFile);
    if (recordType != 0) {
        stream->setRecording(true);
        stream->SetSplitMode(recordType);
    }
    // A second scheduled stream times out after it: its restart is the
    // marker that the first one's would have come by then.
    SleepStream *marker = window.addStream(QStringLiteral("M1"));
    makeScheduled(marker, 600);

    // Started right before the signal, so the noted time is the delay of the restart. The check
    // below accepts 950 ms for one second, since a coarse Qt timer may fire up to 5 percent early.
    window.clock.start();
    emit stream->signal_TimedOut(stream);
    emit marker->signal_TimedOut(marker);
    QTRY_VERIFY_WITH_TIMEOUT(!window.schedules.isEmpty()
                                 && window.schedules.last().station().stationId() == QLatin1String("M1"),
                             5000);
    QVERIFY(window.restarted.isEmpty());

    if (!restarts) {
        // The single schedule is the marker's own.
        QCOMPARE(window.schedules.size(), 1);
        QCOMPARE(window.stopped.contains(stream), !localFile);
        QCOMPARE(stream->isOpen(), localFile);
        return;
    }
    QCOMPARE(window.schedules.size(), 2);
    // S1 timed out before the marker, so its schedule comes first in the list.
    const Schedule again = window.schedules.first();
    QCOMPARE(again.station().stationId(), QStringLiteral("S1"));
    // A second after the time-out, for the rest of its time.
    QVERIFY2(window.scheduleTimes.first() >= 950, qPrintable(QString::number(window.scheduleTimes.first())));
    QCOMPARE(again.duration(), rest);
    // A stream that was recording must record again, and in the same split mode; one that only
    // played must not begin to record.
    QCOMPARE(again.startRecording(), recordType != 0);
    if (recordType != 0)
        QCOMPARE(again.recordType(), recordType);
    QVERIFY(!stream->isOpen());
    const QStringList log = window.connectionLog();
    QCOMPARE(log.filter(QStringLiteral(" - Station timed out! - Station S1")).size(), 1);
    // Each line starts with the date and time as Qt writes them in text.
    const QString first = log.filter(QStringLiteral("Station timed out!")).first();
    const QString stamp = first.left(first.indexOf(QStringLiteral(" - ")));
    QVERIFY2(QDateTime::fromString(stamp, Qt::TextDate).isValid(), qPrintable(stamp));
    QCOMPARE(log.filter(QStringLiteral(" - Posting reconnect for schedule - Station S1")).size(), 1);
}

// The stream has no schedule, so each restart goes through connectPreset(). The override there
// opens nothing, so the stream never plays, and the failures add up to the limit of eight
// restarts.
void TestVantreloSleep::timeOutsOfAStationThatNeverPlaysAreGivenUp()
{
    SleepWindow window;
    SleepStream *stream = window.addStream(QStringLiteral("T1"));
    window.streamManager().setCurrentStream(stream);
    // Each restart gives the stream its station and connection again.
    const auto restart = [stream] {
        stream->setStation(QStringLiteral("T1"), QStringLiteral("http://127.0.0.1:1/T1"));
        stream->setOpen(true);
    };
    for (int i = 1; i <= 8; ++i) {
        restart();
        window.slot_stream_TimedOut(stream);
        QCOMPARE(window.restarted.size(), i);
    }
    QVERIFY(window.connectionLog().filter(QStringLiteral("Reconnects given up")).isEmpty());
    // The ninth time-out: no restart any more.
    restart();
    window.slot_stream_TimedOut(stream);
    // Still 8: the ninth time-out stops the stream and writes the line about giving up, but asks
    // for no new connection.
    QCOMPARE(window.restarted.size(), 8);
    QCOMPARE(window.connectionLog().filter(QStringLiteral(" - Reconnects given up - Station T1")).size(), 1);
    QCOMPARE(window.connectionLog().filter(QStringLiteral(" - Posting reconnect - Station T1")).size(), 8);
    QVERIFY(!stream->isOpen());

    // Counted from the start again: the next time-out restarts it.
    restart();
    window.slot_stream_TimedOut(stream);
    QCOMPARE(window.restarted.size(), 9);
}

void TestVantreloSleep::endedScheduleComesBack_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("played");
    QTest::addColumn<bool>("restarts");
    QTest::addColumn<int>("rest");
    // 3600 seconds less the 600 played leave 3000 for the new schedule.
    QTest::newRow("time left") << 3600 << 600 << true << 3000;
    QTest::newRow("its whole time played") << 600 << 600 << false << 0;
    QTest::newRow("no end: again without an end") << 0 << 7200 << true << 0;
}

void TestVantreloSleep::endedScheduleComesBack()
{
    QFETCH(int, duration);
    QFETCH(int, played);
    QFETCH(bool, restarts);
    QFETCH(int, rest);
    SleepWindow window;
    SleepStream *stream = window.addStream(QStringLiteral("E1"));
    makeScheduled(stream, duration);
    play(stream, played);
    // Another scheduled station ends after it: its restart is the marker.
    SleepStream *marker = window.addStream(QStringLiteral("M1"));
    makeScheduled(marker, 600);

    // The end of the stream is reported as the BASS event, not as a time-out, yet the same rule
    // for the remaining time has to hold.
    window.slot_bassEvent(stream, BASS::WM_BASS_END, 0);
    window.slot_bassEvent(marker, BASS::WM_BASS_END, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!window.schedules.isEmpty()
                                 && window.schedules.last().station().stationId() == QLatin1String("M1"),
                             5000);
    QVERIFY(window.restarted.isEmpty());
    // The marker always accounts for one schedule, so a restart of E1 makes two.
    QCOMPARE(window.schedules.size(), restarts ? 2 : 1);
    if (restarts) {
        QCOMPARE(window.schedules.first().station().stationId(), QStringLiteral("E1"));
        QCOMPARE(window.schedules.first().duration(), rest);
    }
}

void TestVantreloSleep::currentStreamFillsTheStationRecord()
{
    // Names a test host for TuneIn. The address of station T1 below lies on a subdomain of that
    // host, while the one of P1 does not.
    m_settings->settings().SetTuneInTuneUrl(QStringLiteral("http://tune.radio.test/tune"));
    SleepWindow window;
    SleepStream *plain = window.addStream(QStringLiteral("P1"));
    plain->GetStreamHeaders().setGenre(QStringLiteral("Jazz"));
    // Differs from the station's own name, "Station P1", so the record shows that the name from
    // the header wins.
    plain->setHeader(QStringLiteral("Jazz FM Live"));
    // Unlike the station's address, so the check of currentUrl() can tell which of the two was
    // kept.
    plain->connected = QStringLiteral("http://127.0.0.1:8000/jazz.mp3");
    window.streamManager().setCurrentStream(plain);

    Preset record;
    QCOMPARE(window.getCurrentStream(record), plain);
    QCOMPARE(record.stationId(), QStringLiteral("P1"));
    QCOMPARE(record.genre(), QStringLiteral("Jazz"));
    QCOMPARE(record.stationName(), QStringLiteral("Jazz FM Live"));
    // Not a TuneIn address: the station's stream stays.
    QCOMPARE(record.streamCount(), 1);
    QCOMPARE(record.currentUrl(), QStringLiteral("http://127.0.0.1:1/P1"));
    QVERIFY(!record.currentStream()->hasMetadata());

    // A TuneIn address gives way to the address that was opened; a header
    // name that is an address is no name; a song marks the metadata.
    SleepStream *tuneIn = window.addStream(QStringLiteral("T1"));
    tuneIn->setStation(QStringLiteral("T1"), QStringLiteral("http://opml.tune.radio.test/Tune.ashx?id=s1"));
    tuneIn->GetStation().setName(QStringLiteral("Tuned"));
    tuneIn->setHeader(QStringLiteral("http://127.0.0.1:8000/"));
    tuneIn->connected = QStringLiteral("http://127.0.0.1:8000/tuned.aac");
    tuneIn->GetCurrentSong().setArtist(QStringLiteral("Artist"));
    tuneIn->GetCurrentSong().setTitle(QStringLiteral("Title"));
    window.streamManager().setCurrentStream(tuneIn);
    Preset second;
    QCOMPARE(window.getCurrentStream(second), tuneIn);
    QCOMPARE(second.stationName(), QStringLiteral("Tuned"));
    // One stream, not two: the opened address replaces the TuneIn one and is not added beside it.
    QCOMPARE(second.streamCount(), 1);
    QCOMPARE(second.currentUrl(), QStringLiteral("http://127.0.0.1:8000/tuned.aac"));
    QVERIFY(second.currentStream()->isCurrent());
    QCOMPARE(second.currentStream()->bitrateValue(), 128);
    QVERIFY(second.currentStream()->hasMetadata());
}

// A stream is open but was never made the current one. The result must then be null, and a record
// already filled in must keep its name and gain no stream.
void TestVantreloSleep::noCurrentStreamLeavesTheRecord()
{
    SleepWindow window;
    window.addStream(QStringLiteral("N1"));
    Preset record;
    record.setStationName(QStringLiteral("Mine"));
    QCOMPARE(window.slot_GetCurrentStream(record), nullptr);
    QCOMPARE(record.stationName(), QStringLiteral("Mine"));
    QCOMPARE(record.streamCount(), 0);
}

void TestVantreloSleep::sleepTimerStopsEverythingThenSuspends()
{
    if (!startLogind())
        ONDAVIA_MISSING("the dbus-daemon program (package dbus) is needed for the power tests");
    SleepWindow window;
    SleepStream *first = window.addStream(QStringLiteral("A1"));
    SleepStream *second = window.addStream(QStringLiteral("A2"));
    window.streamManager().setCurrentStream(first);

    window.slot_menuSleeperAction();
    QCOMPARE(window.dialogs, 1);
    // Nothing set yet: the dialog showed "Off" and the first action.
    QCOMPARE(window.shownDelay, 0);
    QCOMPARE(window.shownAction, 0);
    QPushButton *button = window.sleepTimerButton();
    QVERIFY(button);
    // Thirty minutes are 1800 seconds, shown as minutes and seconds; hours appear only for longer
    // times, as in "01:30:00" for 90 minutes.
    QCOMPARE(button->text(), QStringLiteral("Sleep Computer in 30:00"));
    QVERIFY(window.statusBar()->findChildren<QPushButton *>().contains(button));
    QCOMPARE(iconImage(button->icon()), iconImage(QIcon(QStringLiteral(":/Vantrelo/Resources/shutdown.ico"))));

    // One second short of the 1800: the button shows 00:01, and neither the streams nor logind
    // have been touched.
    window.tickSeconds(1799);
    QCOMPARE(button->text(), QStringLiteral("Sleep Computer in 00:01"));
    QVERIFY(first->isOpen() && second->isOpen());
    QVERIFY(m_logind->calls().isEmpty());

    // The last tick does it all within the call: both streams are closed, the one that is not
    // current included, and a single Suspend is sent.
    window.tickSeconds(1);
    QVERIFY(!first->isOpen());
    QVERIFY(!second->isOpen());
    QVERIFY(window.stopped.contains(first) && window.stopped.contains(second));
    QCOMPARE(m_logind->methods(), QStringList{"Suspend"});
    // The argument of logind's Suspend says whether the user may be asked for authorisation; false
    // means the call succeeds or fails without a prompt.
    QCOMPARE(m_logind->calls().first().arguments, QVariantList{false});
    // The timer is off: no button, and no second call a countdown later.
    QVERIFY(!window.sleepTimerButton());
    QCOMPARE(window.sleepTimer()->limit(), 0);
    // As many ticks as the whole countdown had. A timer that was merely wound back, not switched
    // off, would send a second Suspend here.
    window.tickSeconds(1800);
    QCOMPARE(m_logind->calls().size(), 1);
}

void TestVantreloSleep::cancelFromTheStatusButtonKeepsTheAction()
{
    SleepWindow window;
    window.delayText = QStringLiteral("90 minutes");
    window.actionText = QStringLiteral("Hibernate Computer");
    window.slot_menuSleeperAction();
    QPushButton *button = window.sleepTimerButton();
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Hibernate Computer in 01:30:00"));

    window.chooseFromMenu = true;
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(window.menuEntries, QStringList{"Cancel"});
    // Waited for, because the button is removed in answer to its own click and may go only when
    // the event loop runs again.
    QTRY_VERIFY(!window.sleepTimerButton());
    QCOMPARE(window.sleepTimer()->limit(), 0);
    // Cancelling sets the limit to 0 but leaves the chosen action, which the next dialog then
    // offers.
    QCOMPARE(window.sleepTimer()->action(), int(SystemShutdown::Hibernate));
    // The dialog opens on what is set now.
    window.acceptDialog = false;
    window.slot_menuSleeperAction();
    QCOMPARE(window.shownDelay, 0);
    QCOMPARE(window.shownAction, int(SystemShutdown::Hibernate));
}

void TestVantreloSleep::cancelledDialogChangesNothing()
{
    SleepWindow window;
    window.slot_menuSleeperAction();
    QVERIFY(window.sleepTimerButton());
    window.tickSeconds(60);
    window.acceptDialog = false;
    window.slot_menuSleeperAction();
    // The dialog opens on the full delay that was set, 1800 seconds, not on what is left of it.
    QCOMPARE(window.shownDelay, 1800);
    QCOMPARE(window.shownAction, int(SystemShutdown::Sleep));
    QCOMPARE(window.sleepTimer()->limit(), 1800);
    // 1800 - 60 = 1740 seconds, or 29:00: the rejected dialog did not start the countdown afresh.
    QCOMPARE(window.sleepTimerButton()->text(), QStringLiteral("Sleep Computer in 29:00"));
    // Closing the menu without a choice leaves the countdown running.
    window.chooseFromMenu = false;
    QTest::mouseClick(window.sleepTimerButton(), Qt::LeftButton);
    QVERIFY(window.sleepTimerButton());
    QCOMPARE(window.sleepTimer()->limit(), 1800);
}

void TestVantreloSleep::streamThatStaysCurrentKeepsTheComputerOn()
{
    if (!startLogind())
        ONDAVIA_MISSING("the dbus-daemon program (package dbus) is needed for the power tests");
    SleepWindow window;
    SleepStream *stream = window.addStream(QStringLiteral("K1"));
    window.streamManager().setCurrentStream(stream);
    // The window's attempt to stop this stream will fail, so it stays open and current when the
    // countdown ends.
    window.stubborn = stream;
    window.delayText = QStringLiteral("5 minutes");
    window.slot_menuSleeperAction();
    window.tickSeconds(300);
    QVERIFY(window.stopped.contains(stream));
    QVERIFY(stream->isOpen());
    // A later power call is the first one logind sees.
    QVERIFY(window.sleepTimer()->hibernate());
    // The list must hold Hibernate alone. A Suspend sent when the countdown ended would stand
    // before it, so this also proves that none was sent.
    QTRY_COMPARE(m_logind->methods(), QStringList{"Hibernate"});
}

void TestVantreloSleep::refusedPowerActionIsShownAndMarked()
{
    if (!startLogind())
        ONDAVIA_MISSING("the dbus-daemon program (package dbus) is needed for the power tests");
    // Set before the countdown ends, so the Suspend reaches logind and comes back as an error.
    m_logind->setAnswer(FakeLogind::AccessDenied);
    // Answers the warning about the failed action; without it the modal box would block the tick
    // that shows it.
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgOk);
    SleepWindow window;
    window.addStream(QStringLiteral("R1"));
    window.delayText = QStringLiteral("5 minutes");
    window.slot_menuSleeperAction();
    window.tickSeconds(300);
    QCOMPARE(m_logind->methods(), QStringList{"Suspend"});
    QCOMPARE(boxes.count(), 1);
    const QT_EXT::MessageBoxRequest box = boxes.last();
    QCOMPARE(box.kind, QT_EXT::MessageBoxRequest::Warning);
    QVERIFY2(box.text.contains(QLatin1String("Sleep Computer")), qPrintable(box.text));
    QVERIFY2(box.informativeText.contains(QLatin1String(FakeLogind::accessDeniedText)),
             qPrintable(box.informativeText));
    // The failure is kept in the connection log too, with the same text from logind that the box
    // shows.
    const QStringList logged = window.connectionLog().filter(QStringLiteral("Power action failed"));
    QCOMPARE(logged.size(), 1);
    QVERIFY(logged.first().contains(QLatin1String(FakeLogind::accessDeniedText)));

    // The next countdown's button shows that the last one failed.
    window.slot_menuSleeperAction();
    QVERIFY(window.sleepTimerButton());
    QCOMPARE(iconImage(window.sleepTimerButton()->icon()),
             iconImage(QIcon(QStringLiteral(":/Vantrelo/Resources/failed.ico"))));
    // Guards the comparison above: if neither icon could be loaded, both images would be null and
    // equal, and the check would prove nothing.
    QVERIFY(iconImage(window.sleepTimerButton()->icon())
            != iconImage(QIcon(QStringLiteral(":/Vantrelo/Resources/shutdown.ico"))));
}

void TestVantreloSleep::finishedScheduleRunsItsEndActionAMinuteLater()
{
    if (!startLogind())
        ONDAVIA_MISSING("the dbus-daemon program (package dbus) is needed for the power tests");
    SleepWindow window;
    SleepStream *stream = window.addStream(QStringLiteral("E1"));
    window.streamManager().setCurrentStream(stream);
    makeScheduled(stream, 600);
    // The action to run afterwards is set on the stream itself, not in the schedule that
    // makeScheduled() gave it.
    stream->setEndAction(SystemShutdown::Sleep);
    window.slot_stream_StopSchedule(stream);
    QVERIFY(!stream->isOpen());
    QVERIFY(window.sleepTimerButton());
    // The end of the schedule starts a countdown of 60 seconds without any dialog, which leaves
    // the user a minute to cancel it from the button.
    QCOMPARE(window.sleepTimerButton()->text(), QStringLiteral("Sleep Computer in 01:00"));
    window.tickSeconds(59);
    QVERIFY(m_logind->calls().isEmpty());
    window.tickSeconds(1);
    QCOMPARE(m_logind->methods(), QStringList{"Suspend"});
}

// Needs no logind, as the action ends the program and not the computer. The override of
// confirmStop() says no, so the test process itself goes on, and the noted question shows the
// limit of 30 seconds.
void TestVantreloSleep::exitAsksFirst()
{
    SleepWindow window;
    window.addStream(QStringLiteral("X1"));
    window.delayText = QStringLiteral("5 minutes");
    window.actionText = QStringLiteral("Exit Application");
    window.slot_menuSleeperAction();
    window.tickSeconds(300);
    QCOMPARE(window.questions,
             QStringList{"The system will now shutdown. Are you sure you wish to continue?|30"});
}

void TestVantreloSleep::stalledScheduledRecordingRecordsAnew()
{
    const QByteArray audio = WindowPlayTest::prepareWindowPlaying();
    if (audio.isEmpty() || !AudioFixtures::ffprobeAvailable())
        ONDAVIA_MISSING("the ffmpeg and ffprobe programs are needed for the fixtures");
    // Real time after a burst, then the source stops sending for a minute:
    // every connection runs dry after about four seconds of sound.
    TestSupport::FakeIcyServer icy;
    QVERIFY(icy.listen());
    TestSupport::FakeIcyServer::Stream stalling = WindowPlayTest::threeTitleStation(audio, 320000);
    stalling.pauseAtByte = 96000;
    // The pause of 60 seconds outlasts the wait of up to 20 seconds for the sound to run dry, so
    // no new data can set the stream playing again before the time-out.
    stalling.pauseMs = 60000;
    icy.stream("/stall", stalling);
    AppSettings &settings = m_settings->settings();
    const QString folder = m_settings->home() + QStringLiteral("/Recordings");
    settings.SetMusicRecordingsFolder(folder);
    settings.SetRecordingType(0);
    settings.SetCleanUpSmallRecordingsSecs(0);

    Vantrelo window;
    g_mainWindow = &window;
    // The 31 seconds without play are ticked by hand below, so the timer must not add ticks of its
    // own.
    window.displayTimer()->stop();
    Schedule schedule;
    schedule.setStation(WindowPlayTest::stationFor(QStringLiteral("ST1"), QStringLiteral("Stall FM"),
                                                   icy.url(QStringLiteral("/stall"))));
    schedule.setDuration(3600);
    schedule.setStartRecording(true);
    // Each connection then writes one file, which is what the count of two files at the end rests
    // on.
    schedule.setRecordType(Schedule::NoSplitting);
    window.scheduledStart(schedule);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream(), 15000);
    AppStream *stream = window.currentStream();
    QTRY_VERIFY_WITH_TIMEOUT(stream->isRecording(), 15000);
    const QString first = stream->recordingPath();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(first).size() > 16000, 10000);

    // The source stops sending; once the sound has run dry, 31 seconds
    // without play make the time-out.
    QTRY_VERIFY_WITH_TIMEOUT(!stream->IsPlaying(), 20000);
    for (int tick = 0; tick < 31; ++tick)
        window.slot_displayTimerUpdate();
    // The line may appear only after the ticks have returned, so it is waited for; the count must
    // be exactly 1, not at least 1.
    QTRY_COMPARE_WITH_TIMEOUT(window.connectionLog().filter(QStringLiteral(" - Station timed out! - Stall FM")).size(),
                              1, 5000);
    QCOMPARE(window.connectionLog().filter(QStringLiteral(" - Posting reconnect for schedule - Stall FM")).size(), 1);
    // The file of the first connection is finished and plays.
    const qint64 firstSize = QFileInfo(first).size();
    const AudioFixtures::Probe probe = AudioFixtures::probe(first);
    QCOMPARE(probe.codec, QStringLiteral("mp3"));
    QVERIFY2(probe.seconds > 1.0, qPrintable(QString::number(probe.seconds)));

    // A second later the schedule starts again and records a file of its own.
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->isRecording(), 15000);
    // Fetched anew from the window, because the restart may have put another stream in the place
    // of the one held so far.
    AppStream *again = window.currentStream();
    const QString second = again->recordingPath();
    QVERIFY2(second != first, qPrintable(second));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(second).size() > 16000, 10000);
    QVERIFY(again->isScheduled());
    // Below the full 3600 seconds: the time already used before the stall has been taken off.
    QVERIFY(again->scheduledStopSeconds() < 3600);
    // The size was read after the time-out, so an equal size shows that the new recording left the
    // first file alone.
    QCOMPARE(QFileInfo(first).size(), firstSize);
    QCOMPARE(QDir(QFileInfo(first).path()).entryList(QDir::Files).size(), 2);
    window.stopStream(again, false, false);
    // A plain Vantrelo is used here, and cleanup() does not clear the pointer as SleepWindow's
    // destructor does, so it is done before the local window goes.
    g_mainWindow = nullptr;
}

QTEST_MAIN(TestVantreloSleep)
#include "tst_vantrelosleep.moc"
