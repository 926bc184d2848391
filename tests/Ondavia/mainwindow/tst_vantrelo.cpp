// The main window: construction, custom events, teardown and restart; a
// settings backup an older version left with secrets in clear is sealed and
// made private at the next start.
#include "fixturefile.h"
#include "bassevents.h"
#include "core/programobjects.h"
#include "song.h"
#include "fakeappstream.h"
#include "googleimages.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "settingsfixture.h"
#include "settings/searchhistory.h"
#include "settings/secretstore.h"
#include "webserviceconfig.h"
#include "worldtime.h"

#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {

// Thrown by WatchedVantrelo::endProcess() in place of ending the process, so a restart can be
// followed to its last step inside the test. It carries the exit code that would have been used.
struct RestartEnded
{
    int code;
};

// A window whose operations are watched instead of carried out.
class WatchedVantrelo : public Vantrelo
{
public:
    // The fake stream manager goes in through the constructor. That is what makes the static_cast
    // in registry() valid: the window's manager is a FakeStreamManager from the start.
    WatchedVantrelo() : Vantrelo(std::make_unique<FakeStreamManager>(), nullptr) {}

    FakeStreamManager &registry() { return static_cast<FakeStreamManager &>(streamManager()); }
    // Makes a stream through the manager, so the window knows it, and sets whether it counts as
    // open. The first stream a window makes has number 1, which the expected strings of the tests
    // rely on.
    FakeAppStream *addStream(bool open)
    {
        auto *stream = static_cast<FakeAppStream *>(registry().createStream(QString()));
        stream->setOpen(open);
        return stream;
    }

    // One entry for each watched call, in call order. The tests compare the whole list, so an
    // unexpected extra call fails them as well as a missing one.
    QStringList calls;
    // What connectPreset() returns and reports as already open. A test sets both before it handles
    // events; with the defaults a connection gives no stream.
    AppStream *connectResult = nullptr;
    bool connectAlreadyOpen = false;
    Preset lastPreset;
    int newCopies = 0;

    AppStream *connectURL(const QString &url, BASS::Song *) override
    {
        calls << "connectURL " + url;
        return nullptr;
    }
    AppStream *connectPreset(const Preset &preset, bool reuseOpen, bool mergeFavorite, BASS::Song *, bool silent,
                             bool selectWhenCurrent, bool *alreadyOpen) override
    {
        // The four flags are written as digits without spaces, in parameter order. "connectPreset
        // Radio 1101" means reuseOpen, mergeFavorite and selectWhenCurrent are set and silent is
        // not.
        calls << QStringLiteral("connectPreset %1 %2%3%4%5").arg(preset.stationName()).arg(reuseOpen).arg(mergeFavorite)
                     .arg(silent).arg(selectWhenCurrent);
        // A copy is kept because the log line holds only the name; the tests read the record mode
        // from here afterwards.
        lastPreset = preset;
        // The out parameter is optional, so a caller that does not ask for it may pass null.
        if (alreadyOpen)
            *alreadyOpen = connectAlreadyOpen;
        return connectResult;
    }
    bool startRecording(AppStream *stream, bool interactive, bool splitPerTrack, int) override
    {
        // The last parameter is left out of the log, so these tests do not check it. True tells
        // the caller that the recording started.
        calls << QStringLiteral("startRecording %1 %2%3").arg(number(stream)).arg(interactive).arg(splitPerTrack);
        return true;
    }
    void playFile(const QString &path, const QString &text) override { calls << "playFile " + path + " " + text; }
    void playTrackFile(AppStream *stream, const TrackFileEntry &file) override
    {
        calls << QStringLiteral("playTrackFile %1 %2").arg(number(stream)).arg(file.title);
    }
    void playPlaylistTrack(AppStream *stream, const BASS::TrackInfo &track, bool first, bool second) override
    {
        calls << QStringLiteral("playPlaylistTrack %1 %2 %3%4").arg(number(stream)).arg(track.title()).arg(first).arg(second);
    }
    void playTrack(AppStream *stream, const TrackEntry &track) override
    {
        calls << QStringLiteral("playTrack %1 %2").arg(number(stream)).arg(track.name);
    }
    void playLastFMTrack(AppStream *stream, BASS::Song *) override
    {
        calls << QStringLiteral("playLastFMTrack %1").arg(number(stream));
    }
    void newMetaData(AppStream *stream) override { calls << QStringLiteral("newMetaData %1").arg(number(stream)); }
    void setMuted(bool on) override { calls << QStringLiteral("setMuted %1").arg(on); }

    // Gives 0 for a null stream, so a call without a stream can still be logged. Any other stream
    // must be a FakeAppStream, as the cast is not checked at run time.
    static int number(AppStream *stream) { return stream ? static_cast<FakeAppStream *>(stream)->number() : 0; }

protected:
    // Counts the attempt and reports success without launching anything, so that promptRestart()
    // goes on to endProcess().
    bool startNewCopy() override
    {
        ++newCopies;
        return true;
    }
    // A function marked noreturn must not return to its caller, but it may leave by an exception.
    // The throw unwinds through promptRestart() to the catch in the restart test.
    [[noreturn]] void endProcess(int code) override { throw RestartEnded{code}; }
};

Preset station(const QString &id, const QString &name)
{
    Preset preset;
    preset.setStationId(id);
    preset.setStationName(name);
    return preset;
}

// "Ondavia.ini" is backed up as "Ondavia.bak".
QString backupOf(const QString &settingsFile)
{
    // Cuts the last four characters, the dot and a three-letter extension: the 11 characters of
    // "Ondavia.ini" become the 7 of "Ondavia" before ".bak" is added. A name with another length
    // of extension would be cut wrongly.
    return settingsFile.left(settingsFile.size() - 4) + QStringLiteral(".bak");
}

} // namespace

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it. A slot
// ending in _data is no test of its own: it fills the table from which the slot of the same name
// is run once per row.
class TestVantrelo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void constructsAndTearsDown();
    void oldBackupSealedAtTheNextStart();
    void quickPresetsStayEmptyWhenMostPopular();
    void scheduledStartStaysHidden_data();
    void scheduledStartStaysHidden();
    void eventsReachTheirHandlers_data();
    void eventsReachTheirHandlers();
    void staleStreamEventsAreDropped();
    void statusTextGoesToTheStatusLine();
    void scheduleStartsTheFavouriteRecord();
    void scheduleRecordsAtOnceWhenAlreadyOpen();
    void teardownStopsEveryStream();
    void temporaryFilesGo();
    void restartStopsStreamsAndStartsANewCopy();
    void declinedRestartChangesNothing();
    void typedText_data();
    void typedText();
    void searchHistoryKeepsThirty();
    void engineEventsShowTheStream();
    void eventsOfOtherStreamsAreIgnored();
    void nowPlayingName_data();
    void nowPlayingName();
    void titleFilter_data();
    void titleFilter();

private:
    // Made anew for each test, so no settings pass from one to the next. Within a test, restart()
    // stands for the next start of the program on the same settings.
    std::unique_ptr<SettingsFixture> m_settings;
};

// The preset lists are globals that outlive a window, so they are emptied here. The toolbar list
// also gets a name other than "toolbar", so that constructsAndTearsDown() can tell that the window
// set it.
void TestVantrelo::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    m_settings->installDatabaseTemplates(databaseTemplateDir());
    g_quickPresets.clear(false);
    g_toolbarPresets.clear(false);
    g_toolbarPresets.setName(QStringLiteral("presets"), true);
}

// Runs after a failed test too. The windows are locals of the tests and are gone by now, so a
// window's teardown still finds the settings it writes to.
void TestVantrelo::cleanup()
{
    m_settings.reset();
}

// Follows one window through its whole life: settings in, global state set up, then the globals
// released and the settings file backed up. The inner block ends the window's life before the last
// checks.
void TestVantrelo::constructsAndTearsDown()
{
    // A settings file from an earlier run, which the teardown backs up.
    m_settings->settings().SetQuickPresetsAsMostPopular(false);
    // The web services' addresses come from the settings.
    m_settings->settings().SetImageSearchUrl(QStringLiteral("http://127.0.0.1:9/images/"));
    m_settings->settings().SetWorldTimeUrl(QStringLiteral("http://127.0.0.1:9/clock"));
    m_settings->settings().SetLastFMServiceUrl(QStringLiteral("http://127.0.0.1:9/lastfm"));
    {
        Vantrelo window;
        QVERIFY(window.isConstructed());
        // The address was set with a slash at its end and is read back without one. The two
        // addresses below had none and come back unchanged.
        QCOMPARE(QT_EXT::GoogleImages::serviceUrl(), QStringLiteral("http://127.0.0.1:9/images"));
        QCOMPARE(QT_EXT::WorldTime::serviceUrl(), QStringLiteral("http://127.0.0.1:9/clock"));
        QCOMPARE(BASS::WebServiceConfig::global().lastFmServiceUrl, QStringLiteral("http://127.0.0.1:9/lastfm"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Ondavia 1.85"));
        QCOMPARE(QT_EXT::messageBoxTitle(), QStringLiteral("Ondavia 1.85"));
        QCOMPARE(QT_EXT::mainWidget(), &window);
        // The 26 quick presets are there because the most popular option was switched off above.
        // With it on, the list stays empty, as quickPresetsStayEmptyWhenMostPopular() checks.
        QCOMPARE(g_quickPresets.count(), 26);
        QCOMPARE(g_toolbarPresets.name(), QStringLiteral("toolbar"));
        QVERIFY(window.languageError().isEmpty());
        QVERIFY(window.acceptDrops());
        QCOMPARE(*Vantrelo::appFont(), window.font());
        QCOMPARE(window.currentStream(), nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(640, 480);
        QCoreApplication::processEvents();
    }
    // The global pointer to the main widget must be cleared by the teardown, or later message
    // boxes could use a destroyed window as their parent.
    QCOMPARE(QT_EXT::mainWidget(), nullptr);
    // The window state went into the settings, with a backup of the file.
    AppSettings &settings = m_settings->restart();
    QVERIFY(QFile::exists(settings.GetSettingsFileName()));
    QVERIFY(QFile::exists(backupOf(settings.GetSettingsFileName())));
}

// Writes a backup by hand with two secrets in clear and wide permissions, lets a window start on
// it, then checks three things: the file is private, the clear text is gone, and the values can
// still be recovered.
void TestVantrelo::oldBackupSealedAtTheNextStart()
{
    // The backup an earlier version made: passwords in clear, readable by
    // every user.
    const QString backup = backupOf(m_settings->settings().GetSettingsFileName());
    {
        // QSettings writes its values out at the latest when it is destroyed. The block makes sure
        // the file exists before its permissions are changed.
        QSettings old(backup, QSettings::IniFormat);
        old.setValue(QStringLiteral("ftp_host"), QStringLiteral("ftp.example"));
        old.setValue(QStringLiteral("ftp_password"), QStringLiteral("plain-ftp-secret"));
        old.setValue(QStringLiteral("Proxy"), QStringLiteral("bob:plain-proxy-secret@proxy.example:3128"));
    }
    QVERIFY(QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther));
    // The next start of the program.
    m_settings->restart();
    {
        Vantrelo window;
        QVERIFY(window.isConstructed());
    }
    const QFileDevice::Permissions mode = QFile::permissions(backup);
    QVERIFY(mode.testFlag(QFileDevice::ReadOwner) && mode.testFlag(QFileDevice::WriteOwner));
    // In Qt's permission bits the mask 0x0077 covers read, write and execute for the group and for
    // others. The mode set above has 0x0044 of these, so the check fails if the file keeps its old
    // permissions.
    QCOMPARE(int(mode & 0x0077), 0);
    QFile file(backup);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(!text.contains("plain-ftp-secret"));
    QVERIFY(!text.contains("plain-proxy-secret"));
    // Sealed, not lost: the values open again with this user's key.
    QSettings sealed(backup, QSettings::IniFormat);
    QCOMPARE(sealed.value(QStringLiteral("ftp_host")).toString(), QStringLiteral("ftp.example"));
    // The key's name is passed along with the sealed value. The result has to be tested before it
    // is read, since opening a value can fail.
    const auto ftp = SecretStore::instance().unprotect(QStringLiteral("ftp_password"),
                                                       sealed.value(QStringLiteral("ftp_password")).toString());
    QVERIFY(ftp);
    QCOMPARE(*ftp, QStringLiteral("plain-ftp-secret"));
    const QString proxy = sealed.value(QStringLiteral("Proxy")).toString();
    // Only the password inside the proxy string is sealed. The user name before the colon and the
    // host and port after the @ must stay readable.
    QVERIFY(proxy.startsWith(QStringLiteral("bob:")));
    QVERIFY(proxy.endsWith(QStringLiteral("@proxy.example:3128")));
}

void TestVantrelo::quickPresetsStayEmptyWhenMostPopular()
{
    m_settings->settings().SetQuickPresetsAsMostPopular(true);
    Vantrelo window;
    QCOMPARE(g_quickPresets.count(), 0);
}

void TestVantrelo::scheduledStartStaysHidden_data()
{
    QTest::addColumn<bool>("scheduled");
    QTest::addColumn<bool>("hideSetting");
    QTest::addColumn<bool>("minimized");
    // Without a notification area (as here) the window a scheduled start
    // would hide goes to the task bar instead, so the user can reach it.
    QTest::newRow("ordinary start") << false << true << false;
    QTest::newRow("scheduled, hide on, no tray") << true << true << true;
    QTest::newRow("scheduled, hide off") << true << false << false;
}

// Shows the window as a scheduled or an ordinary start would. Only a scheduled start with the hide
// setting on changes how it appears; each row ends with a visible window that does not count as
// started hidden.
void TestVantrelo::scheduledStartStaysHidden()
{
    QFETCH(bool, scheduled);
    QFETCH(bool, hideSetting);
    QFETCH(bool, minimized);
    m_settings->settings().SetHideMainWindowScheduled(hideSetting);
    Vantrelo window;
    // The expected values hold only where no system tray is available, so the test stops here on a
    // desktop that has one.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(window.showAtStart(scheduled));
    QVERIFY(window.isVisible());
    QCOMPARE(window.isMinimized(), minimized);
    QVERIFY(!window.isStartedHidden());
    // A later ordinary start shows it, as a later scheduled one leaves it.
    window.slot_oneInstance(QStringLiteral("scheduled"));
    QVERIFY(window.isVisible());
    window.slot_oneInstance(QStringLiteral("Ondavia"));
    QVERIFY(window.isVisible());
}

// Each row pairs an event number with the one log line its handler must leave. Digits at the end
// are flags: "startRecording 1 01" is stream 1, not interactive, split per track;
// "playPlaylistTrack 1 Listed 10" has first set and second not.
void TestVantrelo::eventsReachTheirHandlers_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1001") << 1001 << "connectURL http://x/";
    QTest::newRow("1003") << 1003 << "startRecording 1 01";
    QTest::newRow("1004") << 1004 << "playLastFMTrack 1";
    QTest::newRow("1005") << 1005 << "playFile /music/a.mp3 A";
    QTest::newRow("1006") << 1006 << "connectPreset Radio 1101";
    QTest::newRow("1008") << 1008 << "playTrack 1 Song";
    QTest::newRow("1010") << 1010 << "playTrackFile 1 File";
    QTest::newRow("1011") << 1011 << "playPlaylistTrack 1 Listed 10";
    QTest::newRow("1020") << 1020 << "newMetaData 1";
}

// Builds the event for the row's number, sends it through the event queue and expects exactly one
// watched call, with no event dropped. A new event type needs both a row in the table and a case
// here.
void TestVantrelo::eventsReachTheirHandlers()
{
    QFETCH(int, type);
    QFETCH(QString, expected);
    WatchedVantrelo window;
    FakeAppStream *stream = window.addStream(true);

    // Some events are given the address of these entries. They are locals of the test, so they are
    // still alive when processEvents() delivers the event below.
    TrackEntry track;
    track.name = QStringLiteral("Song");
    TrackFileEntry file;
    file.title = QStringLiteral("File");
    BASS::TrackInfo listed;
    listed.setTitle(QStringLiteral("Listed"));
    QEvent *event = nullptr;
    switch (type) {
    case 1001: event = new EventConnectURL(stream, QStringLiteral("http://x/")); break;
    case 1003: event = new EventStartRecording(stream); break;
    case 1004: event = new EventLastFMTrack(stream, nullptr); break;
    case 1005: event = new EventPlayFile(stream, QStringLiteral("/music/a.mp3"), QStringLiteral("A")); break;
    case 1006: event = new EventConnectPreset(station(QStringLiteral("R1"), QStringLiteral("Radio")), 2, true); break;
    case 1008: event = new EventTrack(stream, &track); break;
    case 1010: event = new EventTrackFile(stream, &file); break;
    case 1011: event = new EventPlaylistTrack(stream, &listed, true, false); break;
    case 1020: event = new EventStream(stream, QEvent::Type(1020)); break;
    }
    // A number without a case leaves the pointer null and ends the test here, before anything is
    // posted.
    QVERIFY(event);
    QCOMPARE(int(event->type()), type);
    // The queue takes ownership of a posted event and deletes it after delivery. It must therefore
    // be on the heap and must not be touched after this.
    QCoreApplication::postEvent(&window, event);
    QCoreApplication::processEvents();
    QCOMPARE(window.calls, QStringList{expected});
    if (type == 1006)
        QCOMPARE(window.lastPreset.recordMode(), 2);
    QCOMPARE(window.droppedEvents(), 0);
}

// Four events are posted and three must be dropped: two made before the stream was reset and one
// for a stream the window does not know. The Last.fm request without a stream is ignored but not
// counted.
void TestVantrelo::staleStreamEventsAreDropped()
{
    WatchedVantrelo window;
    FakeAppStream *stream = window.addStream(true);
    // Reset (reused for another station) between posting and handling.
    QCoreApplication::postEvent(&window, new EventStream(stream, QEvent::Type(1020)));
    QCoreApplication::postEvent(&window, new EventStartRecording(stream));
    stream->Reset();
    // A stream the registry does not hold.
    FakeAppStream stranger;
    QCoreApplication::postEvent(&window, new EventPlayFile(&stranger, QStringLiteral("/a"), QString()));
    // A Last.fm request without a stream does nothing.
    QCoreApplication::postEvent(&window, new EventLastFMTrack(nullptr, nullptr));
    QCoreApplication::processEvents();
    QVERIFY2(window.calls.isEmpty(), qPrintable(window.calls.join(", ")));
    QCOMPARE(window.droppedEvents(), 3);

    // The new connection's events go through.
    QCoreApplication::postEvent(&window, new EventStream(stream, QEvent::Type(1020)));
    QCoreApplication::processEvents();
    QCOMPARE(window.calls, QStringList{"newMetaData 1"});
}

// The text comes from a stream that is not the current one and must still reach both
// streamStatus() and the label.
void TestVantrelo::statusTextGoesToTheStatusLine()
{
    WatchedVantrelo window;
    FakeAppStream *current = window.addStream(true);
    FakeAppStream *other = window.addStream(true);
    window.registry().setCurrentStream(current);
    g_mainWindow = &window;
    other->setStatusText(QStringLiteral("Buffering"));
    // Cleared before the checks, since a failing QCOMPARE returns at once and would leave the
    // global pointing to a destroyed window.
    g_mainWindow = nullptr;
    QCOMPARE(window.streamStatus(), QStringLiteral("Buffering"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblStatus"))->text(), QStringLiteral("Buffering"));
}

// The schedule and the favourites share the station id F1 but differ in name. The log must show
// the favourite's name, so the favourite's record is the one connected. The stream is not open
// yet, so no startRecording call may appear; the recording options are left on the stream instead.
void TestVantrelo::scheduleStartsTheFavouriteRecord()
{
    Preset favorite = station(QStringLiteral("F1"), QStringLiteral("Favourite name"));
    g_favoriteStations.add(favorite);
    WatchedVantrelo window;
    FakeAppStream *stream = window.addStream(false);
    window.connectResult = stream;

    Schedule schedule;
    schedule.setStation(station(QStringLiteral("F1"), QStringLiteral("Schedule copy")));
    schedule.setStartRecording(true);
    schedule.setRecordType(3);
    schedule.setSplitMinutes(30);
    schedule.setDuration(3600);
    schedule.setEndAction(2);
    schedule.setMute(true);
    schedule.setFilePrefix(QStringLiteral("Morning"));
    QCoreApplication::postEvent(&window, new EventConnectSchedule(schedule));
    QCoreApplication::processEvents();
    // init() does not empty the favourites, so this is done here, before the checks: a failing one
    // would otherwise leave the station to later tests.
    g_favoriteStations.stations().clear();

    QCOMPARE(window.calls, (QStringList{"connectPreset Favourite name 1110", "setMuted 1"}));
    QCOMPARE(window.lastPreset.recordMode(), 3);
    QCOMPARE(stream->recordingSplitMode(), 3);
    // Units change on the way: 30 split minutes become 1800 seconds, and a duration of 3600
    // seconds becomes 60 minutes.
    QCOMPARE(stream->splitSeconds(), 1800);
    QCOMPARE(stream->scheduledMinutes(), 60);
    QVERIFY(stream->stopsAtLimit());
    QCOMPARE(stream->endAction(), 2);
    QCOMPARE(stream->statusText(), QStringLiteral("Scheduled - start recording"));
    // The stream keeps the schedule, for its file names and its restarts.
    QVERIFY(stream->hasSchedule());
    QCOMPARE(stream->schedule().filePrefix(), QStringLiteral("Morning"));
    QCOMPARE(stream->schedule().duration(), 3600);
}

// The counterpart of the test above: the connection reports a stream that is already open, so the
// recording has to start in the same step. No setMuted call is expected, as this schedule does not
// ask for it.
void TestVantrelo::scheduleRecordsAtOnceWhenAlreadyOpen()
{
    WatchedVantrelo window;
    FakeAppStream *stream = window.addStream(true);
    window.connectResult = stream;
    window.connectAlreadyOpen = true;
    Schedule schedule;
    schedule.setStation(station(QStringLiteral("S1"), QStringLiteral("Station")));
    schedule.setStartRecording(true);
    schedule.setRecordType(1);
    QCoreApplication::postEvent(&window, new EventConnectSchedule(schedule));
    QCoreApplication::processEvents();
    QCOMPARE(window.calls, (QStringList{"connectPreset Station 1110", "startRecording 1 01"}));

    // Play only: no recording.
    window.calls.clear();
    schedule.setStartRecording(false);
    QCoreApplication::postEvent(&window, new EventConnectSchedule(schedule));
    QCoreApplication::processEvents();
    QCOMPARE(window.calls, QStringList{"connectPreset Station 1110"});
    // The schedule still has record type 1, but with recording switched off the preset must be
    // connected with mode 0.
    QCOMPARE(window.lastPreset.recordMode(), 0);
    QCOMPARE(stream->statusText(), QStringLiteral("Scheduled - play only"));
}

// Destroying the window must stop a playing stream exactly once, without a fade, and end its
// recording.
void TestVantrelo::teardownStopsEveryStream()
{
    auto window = std::make_unique<WatchedVantrelo>();
    FakeAppStream *playing = window->addStream(true);
    playing->setRecording(true);
    window->addStream(false);
    QList<AppStream *> streams;
    window->registry().allStreams(streams);
    // Stops are counted on the objects, which go with the window: watch them
    // through a second reference.
    QSharedPointer<AppStream> keep = window->registry().streams().first();
    // Destroys the window and drops its references to the streams. The shared pointer above keeps
    // the first one alive, so its counters can still be read.
    window.reset();
    auto *kept = static_cast<FakeAppStream *>(keep.data());
    QCOMPARE(kept->stops, 1);
    QCOMPARE(kept->lastFade, false);
    QVERIFY(!kept->isRecording());
}

// Only names that begin with "temp_" and also have an extension are removed. Of the four files,
// "temp_1.mp3" and "temp_x.dat" go, while "keep.mp3" lacks the prefix and "temp_noext" the
// extension.
void TestVantrelo::temporaryFilesGo()
{
    Vantrelo window;
    const QDir cache(m_settings->settings().GetCacheFolder());
    QVERIFY(cache.mkpath(QStringLiteral(".")));
    for (const char *name : {"temp_1.mp3", "temp_x.dat", "keep.mp3", "temp_noext"}) {
        QFile file(cache.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    window.removeTempFiles();
    QCOMPARE(cache.entryList(QDir::Files, QDir::Name), (QStringList{"keep.mp3", "temp_noext"}));
}

// With the first argument true no question is asked, hence the box count of 0. The checks run
// while the window still exists, so the one stop and the backup come from the restart itself and
// not from the teardown.
void TestVantrelo::restartStopsStreamsAndStartsANewCopy()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    m_settings->settings().SetQuickPresetsAsMostPopular(false);
    WatchedVantrelo window;
    FakeAppStream *stream = window.addStream(true);
    // Stays at -1 if promptRestart() returns without reaching endProcess(), which the check for 0
    // then reports.
    int code = -1;
    try {
        window.promptRestart(true, false);
    } catch (const RestartEnded &ended) {
        code = ended.code;
    }
    QCOMPARE(code, 0);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(window.newCopies, 1);
    QCOMPARE(stream->stops, 1);
    QVERIFY(QFile::exists(backupOf(m_settings->settings().GetSettingsFileName())));
}

// Answers No to the question. promptRestart() must then return normally; if it went on to
// endProcess(), the exception would leave this test uncaught.
void TestVantrelo::declinedRestartChangesNothing()
{
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgNo);
    WatchedVantrelo window;
    FakeAppStream *stream = window.addStream(true);
    window.promptRestart(false, false);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("A restart is required for this option. The application will now try to restart.\n\nContinue?"));
    QCOMPARE(window.newCopies, 0);
    QCOMPARE(stream->stops, 0);
}

// Each row expects a connection, a history entry or neither, but not both. The prefix column is
// the search type handed over beside the text, as opposed to one typed in front of it.
void TestVantrelo::typedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("allowUrl");
    QTest::addColumn<QString>("connected"); // empty: nothing connects
    QTest::addColumn<QString>("history");   // "term|type" or empty
    QTest::newRow("http in capitals") << "HTTP://x" << "" << true << "HTTP://x" << "";
    QTest::newRow("any scheme") << "foo://bar" << "" << true << "foo://bar" << "";
    QTest::newRow("mms") << "  mms://host/a " << "" << true << "  mms://host/a " << "";
    QTest::newRow("URLs off searches") << "http://x" << "" << false << "" << "//x|";
    QTest::newRow("artist") << "a:X" << "" << true << "" << "X|artist:";
    // Typed prefixes are case-sensitive: "a:" selects the artist search, while "A:" is taken off
    // but leaves the type empty.
    QTest::newRow("capital A is a station search") << "A:X" << "" << true << "" << "X|";
    QTest::newRow("artist prefix") << "Someone" << "artist:" << true << "" << "Someone|artist:";
    QTest::newRow("genre typed") << "genre:rock" << "" << true << "" << "rock|";
    QTest::newRow("genre prefix") << "rock" << "g:" << true << "" << "rock|g:";
    // The type is stored in another form than it was handed over: "scg:" goes into the history as
    // "sc:".
    QTest::newRow("shoutcast") << "jazz" << "scg:" << true << "" << "jazz|sc:";
    QTest::newRow("bar never enters") << "a|b" << "" << true << "" << "";
    QTest::newRow("blank") << "   " << "" << true << "" << "";
}

void TestVantrelo::typedText()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(bool, allowUrl);
    QFETCH(QString, connected);
    QFETCH(QString, history);
    WatchedVantrelo window;
    window.playText(text, prefix, allowUrl);
    QCOMPARE(window.calls, connected.isEmpty() ? QStringList() : QStringList{"connectURL " + connected});
    QStringList entries;
    for (const auto &entry : window.searchHistory())
        entries << entry->text() + "|" + entry->searchType();
    QCOMPARE(entries, history.isEmpty() ? QStringList() : QStringList{history});
}

// Adds "term 0" to "term 30", one more than the limit, so "term 0" drops out and "term 1" is the
// oldest. Repeating "term 30" changes nothing, but the same text with type "g:" is a new entry and
// pushes out "term 1".
void TestVantrelo::searchHistoryKeepsThirty()
{
    {
        // This window must be gone before the next one is made, as the second stands for a later
        // run on the same settings.
        WatchedVantrelo window;
        for (int i = 0; i < 31; ++i)
            window.addSearchHistory(QStringLiteral("term %1").arg(i), QString());
        // The same text with another type is a new entry; a repeat is not.
        window.addSearchHistory(QStringLiteral("term 30"), QString());
        QCOMPARE(window.searchHistory().size(), 30);
        QCOMPARE(window.searchHistory().first()->text(), QStringLiteral("term 1"));
        window.addSearchHistory(QStringLiteral("term 30"), QStringLiteral("g:"));
        QCOMPARE(window.searchHistory().last()->searchType(), QStringLiteral("g:"));
        QCOMPARE(window.searchHistory().first()->text(), QStringLiteral("term 2"));
    }
    // Kept in the settings for the next run.
    WatchedVantrelo next;
    QCOMPARE(next.searchHistory().size(), 30);
    QStringList texts;
    for (const auto &entry : next.searchHistory())
        texts << entry->text();
    QVERIFY(texts.contains(QStringLiteral("term 30")));
    QVERIFY(!texts.contains(QStringLiteral("term 1")));
}

// Takes one stream through connecting, connected, new title, stall and stop, and checks after each
// engine event what the window shows. The order matters, since every step builds on the state the
// last one left.
void TestVantrelo::engineEventsShowTheStream()
{
    WatchedVantrelo window;
    AppStream *opened = window.openStream(QStringLiteral("http://x/"), false);
    QVERIFY(opened);
    auto *stream = static_cast<FakeAppStream *>(opened);
    stream->setName(QStringLiteral("Radio X"));
    stream->setStation(QStringLiteral("X1"), QStringLiteral("http://x/"));
    QCOMPARE(window.registry().firstStream(), stream);

    stream->PostEvent(BASS::WM_BASS_CONNECTING, 1);
    QCOMPARE(stream->GetPlayState(), int(AppStream::PlayStateConnecting));
    QCOMPARE(window.streamStatus(), QStringLiteral("Connecting (Radio X)..."));

    stream->setOpen(true);
    stream->PostEvent(BASS::WM_BASS_CONNECTED, 0);
    // Once connected, the stream leaves the pending list and becomes the current one.
    QCOMPARE(window.currentStream(), stream);
    QVERIFY(window.registry().pendingStreams().isEmpty());
    // The title is made of program, station and song. No song is known yet, so it ends in the
    // separator.
    QCOMPARE(window.windowTitle(), QStringLiteral("Ondavia 1.85 - Radio X - "));

    BASS::Song song;
    song.setArtist(QStringLiteral("Artist"));
    song.setTitle(QStringLiteral("Title"));
    stream->SetCurrentSong(song);
    stream->PostEvent(BASS::WM_BASS_METADATA, 0);
    QCOMPARE(window.windowTitle(), QStringLiteral("Ondavia 1.85 - Radio X - Artist - Title"));
    // The title changes as soon as the engine event is sent, but newMetaData() is reached through
    // a posted event and needs the queue to run first.
    QCoreApplication::processEvents();
    QCOMPARE(window.calls, QStringList{"newMetaData 1"});

    // The value sent with a stall event tells its direction: 0 means playback has stalled, 1 that
    // it goes on.
    stream->PostEvent(BASS::WM_BASS_STALL, 0);
    QCOMPARE(stream->GetPlayState(), int(AppStream::PlayStateStalled));
    stream->PostEvent(BASS::WM_BASS_STALL, 1);
    QCOMPARE(stream->GetPlayState(), int(AppStream::PlayStatePlaying));

    stream->setOpen(false);
    stream->PostEvent(BASS::WM_BASS_STOPPED, 0);
    QCOMPARE(window.windowTitle(), QStringLiteral("Ondavia 1.85"));
    QCOMPARE(m_settings->settings().GetLastPlayedStation(), QStringLiteral("X1"));
    QCOMPARE(stream->GetPlayState(), int(AppStream::PlayStateStopped));
}

// The stranger is connected to the window's slot by hand, so its events do arrive. They must have
// no effect because the window's manager does not hold that stream.
void TestVantrelo::eventsOfOtherStreamsAreIgnored()
{
    WatchedVantrelo window;
    FakeAppStream stranger;
    QObject::connect(&stranger, &BASS::BassQt::sig_bassEvent, &window, &Vantrelo::slot_bassEvent);
    stranger.PostEvent(BASS::WM_BASS_CONNECTED, 0);
    stranger.PostEvent(BASS::WM_BASS_METADATA, 0);
    QCoreApplication::processEvents();
    QCOMPARE(window.currentStream(), nullptr);
    QVERIFY(window.calls.isEmpty());

    // A cancelled connection reports nothing more.
    AppStream *stream = window.openStream(QStringLiteral("http://y/"), false);
    stream->CancelConnect();
    // An engine event may still arrive after the cancel. It must not bring the stream back from
    // stopped to connecting.
    stream->PostEvent(BASS::WM_BASS_CONNECTING, 1);
    QCOMPARE(stream->GetPlayState(), int(AppStream::PlayStateStopped));
}

void TestVantrelo::nowPlayingName_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("lastFM");
    QTest::addColumn<bool>("hasId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("display name") << "Radio X" << "Header" << false << true << "Radio X";
    QTest::newRow("address as name") << "http://x/" << "Header" << false << true << "Header";
    QTest::newRow("no station id") << "Radio X" << "Header" << false << false << "Header";
    QTest::newRow("no display name") << "" << "Header" << false << true << "Header";
    QTest::newRow("no header") << "http://x/" << "" << false << true << "http://x/";
    QTest::newRow("Last.fm keeps its name") << "lastfm://x" << "Header" << true << false << "lastfm://x";
}

void TestVantrelo::nowPlayingName()
{
    QFETCH(QString, display);
    QFETCH(QString, header);
    QFETCH(bool, lastFM);
    QFETCH(bool, hasId);
    QFETCH(QString, expected);
    QCOMPARE(Vantrelo::nowPlayingName(display, header, lastFM, hasId), expected);
}

// Titles that carry a web address or advertise a site are hidden, wherever in the text it stands
// and in capitals too. Plain punctuation and a word that merely contains "dotcom" must not hide a
// title.
void TestVantrelo::titleFilter_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("shown");
    QTest::newRow("plain") << "Alpha - First Song" << true;
    QTest::newRow("punctuation") << "Go! Go: Now_Then <Live> = Remix" << true;
    QTest::newRow("address") << "http://radio.example/listen" << false;
    QTest::newRow("secure address") << "Visit HTTPS://radio.example" << false;
    QTest::newRow("web site") << "www.radio-example.org" << false;
    QTest::newRow("plug") << "Listen at radioexample.com now" << false;
    QTest::newRow("dotcom inside a word") << "Dotcomedy - Song" << true;
}

void TestVantrelo::titleFilter()
{
    QFETCH(QString, title);
    QFETCH(bool, shown);
    QCOMPARE(Vantrelo::isTitleShown(title), shown);
}

// Supplies main() with the application object the widgets need. The moc file is included below it
// because the test class, with its Q_OBJECT macro, is declared in a source file and not in a
// header.
QTEST_MAIN(TestVantrelo)
#include "tst_vantrelo.moc"
