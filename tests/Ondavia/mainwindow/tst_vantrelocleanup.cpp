// The window's housekeeping: the clean-up of old recordings with its
// status-bar notice, its cancel link and its report, the hourly look at a
// due clean-up, the cache clearing of the File menu and the restore command.
#include "desktophelpers.h"
#include "environment.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "networkaccessmanager.h"
#include "dialogs/backupdlg.h"
#include "recordings/cleanuprecordings.h"
#include "settingsfixture.h"
#include "stationservice/lumetraapi.h"
#include "windowplaytesthelpers.h"

#include <QAbstractNetworkCache>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkCacheMetaData>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

using namespace WindowPlayTest;

namespace {

// Creates missing folders on the way. An invalid date leaves the file with the time of writing. A
// failed QVERIFY records the failure but returns only from this helper, so the calling test goes
// on.
void writeFile(const QString &path, const QDateTime &modified, const QByteArray &data = "ID3")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(data);
    // The bytes must reach the file before its time is set; a write left until closing would move
    // the modification time to now again.
    file.flush();
    if (modified.isValid())
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Noon keeps the age clear of midnight: daysAgo(1) is between 12 and 36 hours back, whatever the
// time of the run.
QDateTime daysAgo(int days)
{
    return QDateTime(QDate::currentDate().addDays(-days), QTime(12, 0));
}

// True when at least one recorded box has exactly this text; other boxes in between do not matter.
bool boxSaid(const QT_EXT::ScopedMessageBoxAnswers &boxes, const QString &text)
{
    for (const QT_EXT::MessageBoxRequest &request : boxes.requests()) {
        if (request.text == text)
            return true;
    }
    return false;
}

} // namespace

// Each test declares its message box answers before its window, so they outlive it, and changes
// the settings it depends on before the window is built.
class TestVantreloCleanup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void daysOffStartNothing_data();
    void daysOffStartNothing();
    void anEmptyAnnouncedRunSaysZero();
    void aStartDuringARunStopsIt();
    void theCancelLinkStopsTheRun();
    void theHourlyLookStartsADueRun();
    void clearCacheKeepsTheExclusionRules();
    void restoreAsksForTheBackupArchive();

private:
    // Usable only after init() has set m_folder.
    QString rec(const QString &name) const { return m_folder + QLatin1Char('/') + name; }
    void writeOldFiles(int count);

    // Renewed for each test and each data row, so no stored clean-up date carries over.
    std::unique_ptr<SettingsFixture> m_settings;
    QString m_folder;
};

void TestVantreloCleanup::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetDownloadCoverArt(false);
    m_folder = m_settings->root() + QStringLiteral("/Recordings");
    QDir().mkpath(m_folder);
    // The folder lies under the fixture's root, which keeps the deletions inside the test's own
    // files.
    m_settings->settings().SetMusicRecordingsFolder(m_folder);
}

void TestVantreloCleanup::cleanup()
{
    m_settings.reset();
}

// Spreads the files over folders of a hundred: number 250 becomes s2/r250.mp3, and 2000 files fill
// s0 to s19. At 30 days old, all are past the one-day limit its callers set.
void TestVantreloCleanup::writeOldFiles(int count)
{
    for (int i = 0; i < count; ++i)
        writeFile(rec(QStringLiteral("s%1/r%2.mp3").arg(i / 100).arg(i)), daysAgo(30));
}

// Zero and a negative number must both count as switched off.
void TestVantreloCleanup::daysOffStartNothing_data()
{
    QTest::addColumn<int>("days");
    QTest::newRow("0") << 0;
    QTest::newRow("-3") << -3;
}

void TestVantreloCleanup::daysOffStartNothing()
{
    QFETCH(int, days);
    m_settings->settings().SetCleanUpOldRecordingsDays(days);
    // Old enough for a run to delete, so its survival shows that none took place.
    writeFile(rec(QStringLiteral("a/old.mp3")), daysAgo(400));
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    window.slot_cleanUpOldRecordings();
    QVERIFY(!window.isCleanUpRunning());
    QCOMPARE(window.cleanUpLabel(), nullptr);
    // The date must stay empty too, or a run that never happened would count as done.
    QVERIFY(m_settings->settings().GetCleanUpOldRecordingsDate().isEmpty());
    QVERIFY(QFile::exists(rec(QStringLiteral("a/old.mp3"))));
    QCOMPARE(boxes.count(), 0);
}

void TestVantreloCleanup::anEmptyAnnouncedRunSaysZero()
{
    m_settings->settings().SetCleanUpOldRecordingsDays(7);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    window.show();
    // Connected before the start, so the signal cannot be missed.
    QSignalSpy finished(window.cleanupRecordings(), &CleanupRecordings::signal_finished);
    window.slot_cleanUpOldRecordings();
    // The date is stored when the run starts, not when it ends; the finished signal has not been
    // waited for yet.
    QCOMPARE(m_settings->settings().GetCleanUpOldRecordingsDate(),
             QT_EXT::clock().date().toString(Qt::TextDate));
    QVERIFY(window.cleanUpLabel());
    QVERIFY(window.cleanUpLabel()->text().contains(QStringLiteral("Cleaning up recordings")));
    QVERIFY(window.cleanUpLabel()->text().contains(QStringLiteral("href=\"local://cancel_cleanup\">Click to cancel")));
    QVERIFY(!window.cleanUpLabel()->isHidden());
    // wait() runs the event loop, which lets the run report its end, and returns false after ten
    // seconds without the signal.
    QVERIFY(finished.wait(10000));
    QVERIFY(boxSaid(boxes, QStringLiteral("0 recordings deleted")));
    // The notice goes; its label stays for the next run.
    QVERIFY(window.cleanUpLabel()->text().isEmpty());
    QVERIFY(window.cleanUpLabel()->isHidden());

    // A run the user did not ask to hear about says nothing.
    boxes.clear();
    // Goes straight to the cleaner with false, past the window's slot. The wait below needs a
    // fresh signal; the one already recorded does not satisfy it.
    window.cleanupRecordings()->start(false);
    QVERIFY(finished.wait(10000));
    QCOMPARE(boxes.count(), 0);
}

void TestVantreloCleanup::aStartDuringARunStopsIt()
{
    m_settings->settings().SetCleanUpOldRecordingsDays(1);
    // So many files keep the run busy until it is stopped. With a handful it could delete them all
    // first, and the check for fewer than 2000 would fail.
    writeOldFiles(2000);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QSignalSpy finished(window.cleanupRecordings(), &CleanupRecordings::signal_finished);
    window.startCleanUp(true);
    QVERIFY(window.isCleanUpRunning());
    // The second request ends the run and starts none.
    window.startCleanUp(true);
    // The running state drops at once, while the finished signal still has to come through the
    // event loop.
    QVERIFY(!window.isCleanUpRunning());
    QVERIFY(finished.wait(10000));
    // The signal's first argument is the number deleted before the stop. It varies from run to
    // run, so the expected text is built from it: 350 gives "350 recordings deleted".
    const int count = finished.first().at(0).toInt();
    QVERIFY(count < 2000);
    QVERIFY(boxSaid(boxes, QStringLiteral("%1 recordings deleted").arg(count)));
    // A single signal shows that the second request did not set off another run.
    QCOMPARE(finished.size(), 1);
    QVERIFY(!window.isCleanUpRunning());
}

void TestVantreloCleanup::theCancelLinkStopsTheRun()
{
    m_settings->settings().SetCleanUpOldRecordingsDays(1);
    writeOldFiles(2000);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QSignalSpy finished(window.cleanupRecordings(), &CleanupRecordings::signal_finished);
    window.startCleanUp(true);
    QLabel *label = window.cleanUpLabel();
    QVERIFY(label);
    // Emitting the label's signal stands in for the mouse click on the link and reaches whatever
    // is connected to it.
    emit label->linkActivated(QStringLiteral("local://cancel_cleanup"));
    QVERIFY(!window.isCleanUpRunning());
    // Checked before the event loop runs again, while the stopped run has yet to report its end.
    QCOMPARE(label->text(), QStringLiteral("Stopping..."));
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.first().at(0).toInt() < 2000);
    // A second click asks the finished run again: nothing happens.
    emit label->linkActivated(QStringLiteral("local://cancel_cleanup"));
    QCOMPARE(label->text(), QStringLiteral("Stopping..."));
    QVERIFY(!window.isCleanUpRunning());
}

void TestVantreloCleanup::theHourlyLookStartsADueRun()
{
    // Due: no run stored yet, days above 0.
    m_settings->settings().SetCleanUpOldRecordingsDays(7);
    writeFile(rec(QStringLiteral("a/old.mp3")), daysAgo(20));
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QSignalSpy finished(window.cleanupRecordings(), &CleanupRecordings::signal_finished);
    // Makes 3599 calls, one short of the hour. The loop does not return to the event loop in
    // between, so pending timer events cannot add ticks to the count.
    for (int tick = 1; tick < 3600; ++tick)
        window.slot_displayTimerUpdate();
    QVERIFY(!window.isCleanUpRunning());
    QVERIFY(m_settings->settings().GetCleanUpOldRecordingsDate().isEmpty());
    // The 3600th call reaches the hourly check, which starts the run and stores the date.
    window.slot_displayTimerUpdate();
    QVERIFY(!m_settings->settings().GetCleanUpOldRecordingsDate().isEmpty());
    QVERIFY(finished.wait(10000));
    // The one file is 20 days old against a limit of 7, so exactly one is deleted.
    QCOMPARE(finished.first().at(0).toInt(), 1);
    QVERIFY(boxSaid(boxes, QStringLiteral("1 recordings deleted")));

    // Not due again today: the next hour starts nothing.
    for (int tick = 0; tick < 3600; ++tick)
        window.slot_displayTimerUpdate();
    // Any 3600 ticks in a row contain one hourly check, even if the window's timer added some
    // during the wait above. The check was therefore reached and declined because today's date is
    // stored.
    QVERIFY(!window.isCleanUpRunning());
    QCOMPARE(finished.size(), 1);
}

void TestVantreloCleanup::clearCacheKeepsTheExclusionRules()
{
    const QString cache = m_settings->settings().GetCacheFolder();
    // The name comes from the API's own function, so the file is one that the clearing recognises
    // as a station list.
    const QString stations = cache + QLatin1Char('/') + LumetraAPI::stationsCacheName(QStringLiteral("genre=Jazz"));
    const QString genres = cache + QStringLiteral("/genres.vtr");
    const QString exclusions = cache + QStringLiteral("/ExcludeList.vtr");
    const QString logo = cache + QStringLiteral("/Logos/logo.png");
    // Two of these four are to go, the station list and the genres; the exclusion list and the
    // logo must stay although they lie in the same cache folder.
    for (const QString &path : {stations, genres, exclusions, logo})
        writeFile(path, QDateTime());
    // Lies in the data folder instead of the cache and must survive.
    const QString recent = m_settings->settings().GetDataFilePath(QStringLiteral("recent.xml"));
    writeFile(recent, QDateTime());

    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    // The web layer's disk cache holds a page.
    QT_EXT::NetworkAccessManager *manager = QT_EXT::networkAccessManager();
    manager->setCacheDirectory(cache + QStringLiteral("/web"));
    QAbstractNetworkCache *webCache = manager->cache();
    QVERIFY(webCache);
    QNetworkCacheMetaData page;
    page.setUrl(QUrl(QStringLiteral("http://127.0.0.1/page.html")));
    // Qt's disk cache refuses to prepare an entry that is not marked for saving and returns null.
    page.setSaveToDisk(true);
    QIODevice *device = webCache->prepare(page);
    QVERIFY(device);
    device->write("<html></html>");
    // Completes the entry begun by prepare(). The device belongs to the cache, so the test does
    // not delete it.
    webCache->insert(device);
    // Without this, the later check that the page is gone would also pass on a cache that never
    // held it.
    QVERIFY(webCache->cacheSize() > 0);

    window.show();
    // The menu is worked in the shown window, so it has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(pickFromMenuBar(window, {QStringLiteral("File"), QStringLiteral("Clear cache")}));
    // Counts the station list and the genres only; the page dropped from the web cache is not
    // included.
    QVERIFY(boxSaid(boxes, QStringLiteral("2 files cleared.")));
    QVERIFY(!QFile::exists(stations));
    QVERIFY(!QFile::exists(genres));
    QVERIFY(QFile::exists(exclusions));
    QVERIFY(QFile::exists(recent));
    QVERIFY(QFile::exists(logo));
    QVERIFY(!webCache->data(page.url()));

    // Nothing left: the count is 0.
    boxes.clear();
    window.findChild<QAction *>(QStringLiteral("action_Clear_local_cache"))->trigger();
    QVERIFY(boxSaid(boxes, QStringLiteral("0 files cleared.")));
    // The network manager is shared and outlives this test. Dropping the cache here keeps it from
    // pointing into a folder that goes with the fixture.
    manager->setCache(nullptr);
}

// The restore of the settings file asks for the backup's archive (and
// opens no bookmarks import); cancelled, nothing else happens.
void TestVantreloCleanup::restoreAsksForTheBackupArchive()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    QT_EXT::ScopedFileDialogAnswers files;
    ProgramWindow window;
    bool dialogShown = false;
    QTimer watch;
    // A modal dialog would hold up trigger() below until it closes. The timer still fires in the
    // dialog's own event loop, notes that it appeared and closes it, so the test fails instead of
    // hanging.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (qobject_cast<BackupDlg *>(QApplication::activeModalWidget())) {
            dialogShown = true;
            QApplication::activeModalWidget()->close();
        }
    });
    watch.start(10);
    window.findChild<QAction *>(QStringLiteral("action_Restore_settings_file"))->trigger();
    // Exactly one file dialog was asked for. No answer was prepared for it, which stands for the
    // user cancelling.
    QCOMPARE(files.count(), 1);
    QCOMPARE(files.last().caption, QStringLiteral("Restore settings file"));
    // The dialog opens in the backup folder from the settings.
    QCOMPARE(files.last().dir, m_settings->settings().GetBackupFolder());
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!dialogShown);
}

QTEST_MAIN(TestVantreloCleanup)
#include "tst_vantrelocleanup.moc"
