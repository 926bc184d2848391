// Schedules through the real window: a favourite's menu entry "Schedule
// recording..." opens the editor, OK stores the schedule and marks the
// station; at its time the 10-second check starts the station, which records
// under the schedule's prefix. A scheduled station that timed out and is
// stopped by the user before its restart stays stopped.
#include "browser/browsercategory.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "desktop/fileschedulerbackend.h"
#include "environment.h"
#include "fakeicyserver.h"
#include "fakelogind.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "panels/treefavorites.h"
#include "panels/treefavoritesframe.h"
#include "presets/favoritestations.h"
#include "presets/recentstationlist.h"
#include "panels/stationsmodel.h"
#include "presets/stationfavoritesdatabase.h"
#include "requirements.h"
#include "schedules/scheduledlg.h"
#include "streams/schedulelist.h"
#include "schedules/treeschedule.h"
#include "settingsfixture.h"
#include "presets/favoritesindex.h"
#include "windowplaytesthelpers.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimeEdit>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

// Empties the favourites, the recent stations and the schedules. These belong to the process and
// not to a window, so init() and cleanup() both call this to keep one test's stations out of the
// next.
void forgetStations()
{
    // keys() hands back a list of its own, so the loop goes on unharmed when forgetting a station
    // changes the container it came from.
    for (const QString &id : Vantrelo::favoriteStations()->stations().keys())
        forgetFavoriteStation(id);
    Vantrelo::favoriteStations()->stations().clear();
    g_recentStations.list().clear();
    QList<Schedule *> all;
    Vantrelo::scheduleList()->schedules(all);
    // The pointers lead to entries that are about to be removed, so the removal is given copies by
    // value.
    QList<Schedule> copies;
    for (const Schedule *schedule : qAsConst(all))
        copies << *schedule;
    Vantrelo::scheduleList()->removeSchedules(copies);
}

// Fills the editor as the user does once it is on screen, and presses OK.
struct EditorFill
{
    QTime start;
    // Whole hours for the spin box; the stored schedule counts seconds, so 1 here becomes a
    // duration of 3600.
    int hours = 0;
    // The text as the combo box shows it, matched exactly; the same holds for endAction.
    QString recordType;
    QString prefix;
    QString endAction;
    // Set once the fields are filled, just before OK is clicked. It tells that the editor came up,
    // not that the schedule was accepted; the message box and the list show that.
    bool done = false;
};

// Must be called before the action that opens the editor: that action returns after the modal
// dialog has closed, and meanwhile the dialog's own event loop runs this timer. The lambda shares
// ownership of `fill`, so the values live as long as the poll needs them.
void fillEditorWhenShown(QObject *context, std::shared_ptr<EditorFill> fill)
{
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, fill] {
        // Another modal window, or none at all, gives null here, and the next tick 10 ms later
        // looks again.
        auto *dialog = qobject_cast<ScheduleDlg *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before any input is sent, because typing and the click on OK can run events, and
        // a further tick would fill the editor a second time.
        poll->stop();
        // The timer is still emitting the signal that runs this lambda, so it is deleted later
        // from the event loop and not on the spot.
        poll->deleteLater();
        dialog->findChild<QTimeEdit *>(QStringLiteral("timeEdit"))->setTime(fill->start);
        dialog->findChild<QSpinBox *>(QStringLiteral("sbHours"))->setValue(fill->hours);
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("cbRecTypes"));
        // findText() gives -1 for a text that is not in the list, which leaves nothing selected;
        // the test notices by comparing the stored record type.
        types->setCurrentIndex(types->findText(fill->recordType));
        QLineEdit *prefix = dialog->findChild<QLineEdit *>(QStringLiteral("teFilePrefix"));
        // keyClicks() adds to what is there, so a prefix already in the field would end up in
        // front of the typed one.
        prefix->clear();
        QTest::keyClicks(prefix, fill->prefix);
        auto *actions = dialog->findChild<QComboBox *>(QStringLiteral("cbEndAction"));
        actions->setCurrentIndex(actions->findText(fill->endAction));
        QPushButton *ok = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
                              ->button(QDialogButtonBox::Ok);
        fill->done = true;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    poll->start(10);
}

// The status texts the streams give the window.
class StatusTexts : public QObject
{
public:
    QStringList texts;
    // Notes the status texts in the order they arrive and lets each event go on to the window,
    // since the base class filters nothing out.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event type is what makes the cast below valid, so it has to be checked first.
        if (event->type() == QEvent::Type(EventTypeStatusMess))
            texts << static_cast<EventStatusMess *>(event)->text();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The fake station server and the task folder serve all the tests, while settings, lists and
// windows are made anew for each. The tests move the program's clock and call the window's timer
// slots themselves, so an hour of recording passes in moments.
class TestVantreloScheduleStart : public QObject
{
    Q_OBJECT

private:
    QByteArray m_audio;
    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;
    // Holds the scheduler's task files. It is a member so that the folder exists as long as the
    // factory that hands out its path.
    QTemporaryDir m_tasks;
    std::unique_ptr<TestSupport::PrivateBus> m_bus;
    // Declared after the bus it is attached to, so it is also destroyed before it.
    std::unique_ptr<TestSupport::FakeLogind> m_logind;

private slots:
    void initTestCase()
    {
        m_audio = prepareWindowPlaying();
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        m_icy.stream("/live", threeTitleStation(m_audio, 128000));
        // Every connection stalls after eight seconds of audio.
        FakeIcyServer::Stream stalling = threeTitleStation(m_audio, 128000);
        stalling.pauseAtByte = 128000;
        // Two minutes, well beyond the 30 seconds a test waits for the sound to stop, so the data
        // does not resume in between.
        stalling.pauseMs = 120000;
        m_icy.stream("/stall", stalling);
        const QString folder = m_tasks.path();
        // Each call makes a new backend on the same folder, so the tasks live in the files and not
        // in an object. A test can therefore look a task up through a backend of its own.
        PlatformDesktop::SchedulerBackend::setFactory(
            [folder] { return std::make_unique<PlatformDesktop::FileSchedulerBackend>(folder); });
    }

    // Takes the factory back before the temporary folder it points to is removed.
    void cleanupTestCase() { PlatformDesktop::SchedulerBackend::setFactory(nullptr); }

    void init()
    {
        forgetStations();
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        AppSettings &settings = m_settings->settings();
        settings.SetDownloadCoverArt(false);
        settings.SetMusicRecordingsFolder(m_settings->home() + QStringLiteral("/Recordings"));
        // The recordings made here hold a few seconds of sound and their files are examined
        // afterwards; with a limit of 0 seconds none is short enough to be cleaned up.
        settings.SetCleanUpSmallRecordingsSecs(0);
    }

    void cleanup()
    {
        // The fake service goes before the bus it is attached to.
        m_logind.reset();
        m_bus.reset();
        // Done while the test's settings still exist, since the schedule list is also kept on
        // disk.
        forgetStations();
        m_settings.reset();
    }

    // Follows one schedule from the menu entry to the sleep of the computer. The steps build on
    // each other: stored at 07:58, still waiting at 07:59:30, fired at 08:05, stopped after 3600
    // counted seconds, and asleep 60 seconds later.
    void favouriteMenuSchedulesARecording()
    {
        m_bus = std::make_unique<TestSupport::PrivateBus>();
        if (!m_bus->start())
            ONDAVIA_MISSING("the dbus-daemon program (package dbus) is needed for the power actions");
        m_logind = std::make_unique<TestSupport::FakeLogind>();
        QVERIFY(m_logind->attach(m_bus->address()));
        // The Suspend call at the end has to reach the fake service and not the machine that runs
        // the test.
        m_settings->settings().SetPowerBusAddress(m_bus->address());
        // A week ahead, so that the system task lies in the future too.
        const QDate day = QDate::currentDate().addDays(7);
        QT_EXT::ScopedClock clock(QDateTime(day, QTime(7, 58)));
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        QVERIFY(window.scheduleTimer());
        QVERIFY(window.scheduleTimer()->isActive());
        // The test calls the check's slot directly from here on; this line ties that slot's timer
        // to the 10-second rhythm.
        QCOMPARE(window.scheduleTimer()->interval(), 10000);

        Preset loopback = stationFor(QStringLiteral("LB1"), QStringLiteral("Loopback FM"), m_icy.url("/live"));
        window.addToFavoritesPrompt(loopback, false);
        QVERIFY(window.showPanel(BrowserCategory::Favorites, false) >= 0);
        TreeFavoritesFrame *page = window.favoritesPanel();
        QVERIFY(page);
        auto *tree = qobject_cast<TreeFavorites *>(page->listTree());
        QVERIFY(tree && tree->stationsModel());
        QTRY_VERIFY(tree->stationsModel()->indexOfStation(QStringLiteral("LB1")).isValid());
        const QSharedPointer<Preset> favorite = window.findFavorite(QStringLiteral("LB1"));
        QVERIFY(favorite);

        auto fill = std::make_shared<EditorFill>();
        fill->start = QTime(8, 0);
        fill->hours = 1;
        fill->recordType = QStringLiteral("No splitting");
        fill->prefix = QStringLiteral("Morning");
        fill->endAction = QStringLiteral("Sleep Computer");
        // Armed before the menu opens, because showStationMenu() comes back when the editor has
        // already been closed.
        fillEditorWhenShown(this, fill);
        // Drops boxes shown while the favourite was added, so the count of 1 below is the editor's
        // own message.
        boxes.clear();
        {
            QT_EXT::ScopedMenuPicks picks;
            picks.pick({QStringLiteral("Schedule recording...")});
            tree->showStationMenu(favorite.data(), tree->mapToGlobal(QPoint(10, 10)));
            QVERIFY(picks.missed().isEmpty());
        }
        QVERIFY(fill->done);
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.last().text.startsWith(QStringLiteral("New schedule added: ")), qPrintable(boxes.last().text));

        // Stored, with its system task, and the station shows its summary.
        ScheduleList *list = Vantrelo::scheduleList();
        QCOMPARE(list->count(), 1);
        QList<Schedule *> stored;
        list->schedules(stored);
        // A copy, since the list gives up this entry when the schedule fires.
        const Schedule schedule = *stored.first();
        QCOMPARE(schedule.frequency(), int(Schedule::OneTime));
        QCOMPARE(schedule.startDate(), day);
        QCOMPARE(schedule.startTime(), QTime(8, 0));
        QCOMPARE(schedule.duration(), 3600);
        QCOMPARE(schedule.recordType(), int(Schedule::NoSplitting));
        QCOMPARE(schedule.endAction(), int(Schedule::Sleep));
        QCOMPARE(schedule.filePrefix(), QStringLiteral("Morning"));
        QVERIFY(!schedule.externalName().isEmpty());
        QVERIFY(PlatformDesktop::FileSchedulerBackend(m_tasks.path()).hasTask(schedule.externalName()));
        // A second list read from storage shows that the schedule was saved and does not just sit
        // in memory.
        ScheduleList onDisk;
        QVERIFY(onDisk.load());
        QCOMPARE(onDisk.count(), 1);
        QVERIFY(list->isScheduled(QStringLiteral("LB1")));
        const QModelIndex row = tree->stationsModel()->indexOfStation(QStringLiteral("LB1"));
        QVERIFY(row.data(Qt::ToolTipRole).toString().contains(QStringLiteral("<b>Morning</b>")));

        // A row on the Schedules page.
        QVERIFY(window.showPanel(BrowserCategory::Schedules, false) >= 0);
        auto *schedulesPage = window.categoryPanel(BrowserCategory::Schedules);
        QVERIFY(schedulesPage);
        auto *rows = schedulesPage->findChild<TreeSchedule *>();
        QVERIFY(rows);
        QCOMPARE(rows->topLevelItemCount(), 1);
        QCOMPARE(rows->topLevelItem(0)->text(0), QStringLiteral("Loopback FM"));

        // Not yet at 07:59.
        clock.set(QDateTime(day, QTime(7, 59, 30)));
        window.slot_scheduleTimerUpdate();
        QCOMPARE(list->count(), 1);

        // The program's check at 08:05 (what the 10 s timer runs).
        StatusTexts status;
        // Installed after the 07:59:30 check, so the texts collected belong to the firing.
        window.installEventFilter(&status);
        clock.set(QDateTime(day, QTime(8, 5)));
        window.slot_scheduleTimerUpdate();
        // The one-time schedule leaves the list within the check itself, before the stream has had
        // time to connect.
        QCOMPARE(list->count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->isRecording(), 15000);
        AppStream *stream = window.currentStream();
        // The page on screen follows: the fired one-time schedule is gone.
        QCOMPARE(rows->topLevelItemCount(), 0);
        QVERIFY2(status.texts.contains(QStringLiteral("Scheduled - start recording")),
                 qPrintable(status.texts.join(QStringLiteral(" | "))));
        QCOMPARE(stream->stationID(), QStringLiteral("LB1"));
        QVERIFY(stream->isScheduled());
        QCOMPARE(stream->schedule().filePrefix(), QStringLiteral("Morning"));
        QVERIFY(!stream->isSplitByTrack());
        // The check came five minutes late, yet the recording gets its full hour: 3600 seconds,
        // not 3300.
        QCOMPARE(stream->scheduledStopSeconds(), 3600u);
        QCOMPARE(stream->endAction(), int(Schedule::Sleep));
        QVERIFY2(QFileInfo(stream->recordingPath()).fileName().startsWith(QStringLiteral("Morning_")),
                 qPrintable(stream->recordingPath()));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(stream->recordingPath()).size() > 0, 10000);
        ScheduleList afterFiring;
        QVERIFY(afterFiring.load());
        QCOMPARE(afterFiring.count(), 0);

        // The hour is up after 3600 played seconds of the display timer:
        // the recording and the stream stop, and a minute later the
        // computer is put to sleep.
        const QString file = stream->recordingPath();
        // Only the steps below count the seconds, never the running timer.
        window.displayTimer()->stop();
        // One second short of the duration: after 3599 steps the stream must still record, and
        // step 3600 ends it. This catches a count that is off by one.
        for (int i = 0; i < 3599; ++i)
            window.slot_displayTimerUpdate();
        QVERIFY(stream->isOpen());
        QVERIFY(stream->isRecording());
        window.slot_displayTimerUpdate();
        QTRY_VERIFY(!window.streamManager().anyOpen());
        QVERIFY(!stream->isRecording());
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY(window.sleepTimerButton());
        QCOMPARE(window.sleepTimerButton()->text(), QStringLiteral("Sleep Computer in 01:00"));
        // The button shows 01:00, which is 60 steps: after 59 no power call may have been made,
        // and the next one sends it.
        for (int i = 0; i < 59; ++i)
            window.slot_displayTimerUpdate();
        QVERIFY(m_logind->calls().isEmpty());
        window.slot_displayTimerUpdate();
        // The call travels over the bus, so it arrives some time after the step that caused it.
        QTRY_COMPARE(m_logind->methods(), QStringList{"Suspend"});
    }

    // A scheduled recording whose station stalls: it times out, comes back
    // once a second later for the rest of its hour into a new file, and the
    // file made before the stall stays as it was.
    void stalledScheduleComesBackForItsRest()
    {
        const QDate day = QDate::currentDate().addDays(7);
        QT_EXT::ScopedClock clock(QDateTime(day, QTime(8, 0)));
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        // The test drives the seconds.
        window.displayTimer()->stop();

        Schedule schedule;
        schedule.setStation(stationFor(QStringLiteral("ST1"), QStringLiteral("Stalling FM"), m_icy.url("/stall")));
        schedule.setFrequency(Schedule::OneTime);
        schedule.setStartDate(day);
        schedule.setStartTime(QTime(8, 0));
        schedule.setDuration(3600);
        schedule.setRecordType(Schedule::NoSplitting);
        schedule.setFilePrefix(QStringLiteral("Morning"));
        Vantrelo::scheduleList()->addSchedule(schedule, true);
        window.slot_scheduleTimerUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->isRecording(), 15000);
        AppStream *first = window.currentStream();
        const QString firstFile = first->recordingPath();
        QVERIFY2(QFileInfo(firstFile).fileName().startsWith(QStringLiteral("Morning_")), qPrintable(firstFile));
        // Taken once the first connection stands, so that exactly one more can be told from a
        // series of retries.
        const int connections = m_icy.connections("/stall");

        // Counts 3000 seconds in a moment, while the station has sent eight seconds of sound. That
        // keeps the two measures apart: by steps about 600 seconds would be left of the hour, by
        // sound played about 3592.
        for (int i = 0; i < 3000; ++i)
            window.slot_displayTimerUpdate();
        QVERIFY(first->isOpen());
        // The source stalls; the stream stops playing once its buffer is
        // empty, and half a minute of seconds without sound is a time-out.
        QTRY_VERIFY_WITH_TIMEOUT(!first->IsPlaying(), 30000);
        const auto timedOut = [&window] {
            return window.connectionLog().filter(QStringLiteral("Station timed out!")).size();
        };
        // Read after the sound has ended and before the time-out, as the restart's remaining time
        // is checked against it.
        const qint64 played = qint64(first->GetPlaySeconds());
        // Thirty silent seconds make the time-out; two more leave a margin.
        for (int i = 0; i < 32; ++i)
            window.slot_displayTimerUpdate();
        QTRY_COMPARE(timedOut(), 1);
        const qint64 firstSize = QFileInfo(firstFile).size();
        QVERIFY(firstSize > 0);

        QElapsedTimer sinceTimeOut;
        sinceTimeOut.start();
        // The timed-out stream may still be the current one for a moment, so a different file name
        // is what proves the restart.
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->isRecording()
                                     && window.currentStream()->recordingPath() != firstFile,
                                 15000);
        // The stopwatch starts a little after the time-out itself, so it can read slightly less
        // than the full second; 900 ms allows for that.
        QVERIFY2(sinceTimeOut.elapsed() >= 900, qPrintable(QString::number(sinceTimeOut.elapsed())));
        QCOMPARE(m_icy.connections("/stall"), connections + 1);
        AppStream *second = window.currentStream();
        const QString secondFile = second->recordingPath();
        QVERIFY2(QFileInfo(secondFile).fileName().startsWith(QStringLiteral("Morning_")), qPrintable(secondFile));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(secondFile).size() > 0, 10000);
        QCOMPARE(QFileInfo(firstFile).size(), firstSize);
        // For what is left of the hour only (the seconds the engine played).
        QVERIFY(second->isScheduled());
        const qint64 left = qint64(second->scheduledStopSeconds());
        // With 8 seconds played, 3592 is expected, and two seconds either way are accepted for
        // rounding.
        QVERIFY2(left > 0 && qAbs(left - (3600 - played)) <= 2, qPrintable(QString::number(left)));
        QCOMPARE(second->schedule().filePrefix(), QStringLiteral("Morning"));
        window.stopStream(second, true, false);
    }

    // "Stop All" in the second between a scheduled station's time-out and
    // its restart: the restart does not come.
    void stopAfterATimeOutKeepsItStopped()
    {
        const QDate day = QDate::currentDate().addDays(7);
        QT_EXT::ScopedClock clock(QDateTime(day, QTime(8, 0)));
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgYes);
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.slot_selectFavs();
        window.displayTimer()->stop();

        Schedule schedule;
        // This station does not stall, so the time-out comes from the menu command below and from
        // nothing else.
        schedule.setStation(stationFor(QStringLiteral("ST1"), QStringLiteral("Loopback FM"), m_icy.url("/live")));
        schedule.setFrequency(Schedule::OneTime);
        schedule.setStartDate(day);
        schedule.setStartTime(QTime(8, 0));
        schedule.setDuration(3600);
        schedule.setRecordType(Schedule::NoSplitting);
        Vantrelo::scheduleList()->addSchedule(schedule, true);
        window.slot_scheduleTimerUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->isRecording(), 15000);
        const int connections = m_icy.connections("/live");

        // Help > About with Ctrl held: the program's own time-out of the
        // open stream.
        {
            // Ctrl is held within this block alone, so that "Stop All" is picked without it.
            QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
            QVERIFY(pickFromMenuBar(window, menuPathOf(window, window.findChild<QAction *>(QStringLiteral("actionAbout")))));
        }
        // Proves that a restart was pending before "Stop All"; without this the test would also
        // pass if none had been arranged.
        QTRY_COMPARE(window.connectionLog().filter(QStringLiteral("Posting reconnect for schedule")).size(), 1);
        QVERIFY(pickFromMenuBar(window, menuPathOf(window, window.findChild<QAction *>(QStringLiteral("actionStop_All")))));

        // The restart was due 1000 ms after the time-out; a marker armed
        // later than that comes after it.
        bool marker = false;
        // Started after the time-out was logged, so its 1100 ms run out later than the restart's
        // 1000 ms.
        QTimer::singleShot(1100, this, [&marker] { marker = true; });
        QTRY_VERIFY_WITH_TIMEOUT(marker, 5000);
        QCoreApplication::processEvents();
        // An unchanged count means that the station was not even contacted again.
        QCOMPARE(m_icy.connections("/live"), connections);
        AppStream *current = window.currentStream();
        // A stream object may remain, but it must be neither open nor still busy connecting.
        QVERIFY(!current || (!current->isOpen() && !current->isBusy()));
    }
};

QTEST_MAIN(TestVantreloScheduleStart)
#include "tst_vantreloschedulestart.moc"
