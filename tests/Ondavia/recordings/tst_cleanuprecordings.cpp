// The clean-up of old recordings on its worker thread, over a real folder
// tree and the real freedesktop trash of a temporary home.
#include "environment.h"
#include "fixturefile.h"
#include "recordings/cleanuprecordings.h"
#include "settingsfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A file with its modification time set.
void writeFile(const QString &path, const QDateTime &modified)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed check here records the failure but returns from this helper only, so the calling
    // test runs on to its own checks.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("ID3");
    // Buffered bytes written after the time is set would move the modification time back to now,
    // so they go out first.
    file.flush();
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QDateTime daysAgo(int days, const QTime &at)
{
    return QDateTime(QDate::currentDate().addDays(-days), at);
}

} // namespace

// Test functions share no state: init() gives each call, and each data row, its own fixture and
// empty recordings folder, and cleanup() destroys the fixture even after a failed check.
class TestCleanupRecordings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_settings.reset(); }
    void trashesWhatWasCreatedBeforeTheCutoff();
    void daysOffListNothing_data();
    void daysOffListNothing();
    void aFileThatCannotMoveIsSkipped();
    void stopDuringALongRunReportsTheCountSoFar();
    void stopWhenIdle();
    void creationDate_data();
    void creationDate();

private:
    // Returns the count carried by signal_finished, or -1 if none arrives within 20 seconds. In
    // that case announced is left untouched.
    int run(bool announce, bool *announced = nullptr);
    QString rec(const QString &name) const { return m_folder + QLatin1Char('/') + name; }
    QString trashFiles() const { return m_settings->home() + QStringLiteral("/.local/share/Trash/files"); }
    QString trashInfo() const { return m_settings->home() + QStringLiteral("/.local/share/Trash/info"); }

    std::unique_ptr<SettingsFixture> m_settings;
    QString m_folder;
};

void TestCleanupRecordings::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    m_folder = m_settings->root() + QStringLiteral("/Recordings");
    QDir().mkpath(m_folder);
    m_settings->settings().SetMusicRecordingsFolder(m_folder);
}

int TestCleanupRecordings::run(bool announce, bool *announced)
{
    CleanupRecordings cleanup;
    // The spy is connected before start(), so the worker's signal cannot be missed. wait() runs
    // the event loop of this thread, and that lets the signal in.
    QSignalSpy finished(&cleanup, &CleanupRecordings::signal_finished);
    cleanup.start(announce);
    if (!finished.wait(20000))
        return -1;
    if (announced)
        *announced = finished.first().at(1).toBool();
    return finished.first().at(0).toInt();
}

void TestCleanupRecordings::trashesWhatWasCreatedBeforeTheCutoff()
{
    m_settings->settings().SetCleanUpOldRecordingsDays(7);
    // The cutoff is the start of the day seven days back. These two times lie two seconds apart on
    // either side of that midnight: 23:59:59 on day 8 goes, 00:00:01 on day 7 stays. The files are
    // written during the test, so only their modification time makes them old.
    const QDateTime dayBefore = daysAgo(8, QTime(23, 59, 59));
    const QDateTime cutoffDay = daysAgo(7, QTime(0, 0, 1));
    // The last parts of the names must differ, because the trash is one flat folder and the checks
    // below look there by file name alone. A.MP3 shows that the extension matches in either letter
    // case.
    const QStringList trashed = {QStringLiteral("top.mp3"), QStringLiteral("sub/one.ogg"),
                                 QStringLiteral("sub/deeper/two.wma"), QStringLiteral("sub/deeper/A.MP3"),
                                 QStringLiteral("sub/three.aac")};
    // Each name stays for its own reason: too young, in a hidden folder, two extensions the
    // clean-up leaves alone, and a file reached only through a link.
    const QStringList kept = {QStringLiteral("cutoff.mp3"), QStringLiteral(".x/hidden.mp3"),
                              QStringLiteral("sub/lossless.flac"), QStringLiteral("sub/data.bin"),
                              QStringLiteral("outside/linked.mp3")};
    for (const QString &name : trashed)
        writeFile(rec(name), dayBefore);
    writeFile(rec(QStringLiteral("cutoff.mp3")), cutoffDay);
    // mid(1, 3) takes the hidden, lossless and data files. Entry 0 is written above with its own
    // date, and entry 4 comes into being through the link below. All three are old enough, so age
    // is not what spares them.
    for (const QString &name : kept.mid(1, 3))
        writeFile(rec(name), dayBefore);
    // A link to a folder outside the recordings is not followed.
    const QString outside = m_settings->root() + QStringLiteral("/Elsewhere");
    // Old enough to be trashed, so it survives only if the link is not followed.
    writeFile(outside + QStringLiteral("/linked.mp3"), dayBefore);
    QVERIFY(QFile::link(outside, rec(QStringLiteral("outside"))));

    // Shift held while the worker runs changes nothing: it trashes.
    QT_EXT::ScopedKeyboardModifiers shift(Qt::ShiftModifier);
    bool announced = false;
    QCOMPARE(run(true, &announced), trashed.size());
    QVERIFY(announced);
    for (const QString &name : trashed) {
        const QString file = QFileInfo(name).fileName();
        QVERIFY2(!QFile::exists(rec(name)), qPrintable(name));
        QVERIFY2(QFile::exists(trashFiles() + QLatin1Char('/') + file), qPrintable(name));
        // The freedesktop trash keeps a .trashinfo record beside each file; finding both shows a
        // proper move to the trash and not a plain rename.
        QVERIFY2(QFile::exists(trashInfo() + QLatin1Char('/') + file + QStringLiteral(".trashinfo")), qPrintable(name));
    }
    for (const QString &name : kept)
        QVERIFY2(QFile::exists(rec(name)), qPrintable(name));
    // The loop above reached this file through the link, which shows the link survives too. Here
    // it is checked at its own place.
    QVERIFY(QFile::exists(outside + QStringLiteral("/linked.mp3")));
}

// Zero and negative day counts both switch the clean-up off.
void TestCleanupRecordings::daysOffListNothing_data()
{
    QTest::addColumn<int>("days");
    QTest::newRow("0") << 0;
    QTest::newRow("-3") << -3;
}

void TestCleanupRecordings::daysOffListNothing()
{
    QFETCH(int, days);
    m_settings->settings().SetCleanUpOldRecordingsDays(days);
    // At 400 days the file would fall under an ordinary limit, so its survival comes from the
    // setting.
    writeFile(rec(QStringLiteral("sub/ancient.mp3")), daysAgo(400, QTime(12, 0)));
    // The worker still reports when there is nothing to do: a missing signal would give -1 here,
    // not 0.
    QCOMPARE(run(false), 0);
    QVERIFY(QFile::exists(rec(QStringLiteral("sub/ancient.mp3"))));
    QVERIFY(!m_settings->settings().IsCleanUpDue());
}

void TestCleanupRecordings::aFileThatCannotMoveIsSkipped()
{
    m_settings->settings().SetCleanUpOldRecordingsDays(3);
    const QDateTime old = daysAgo(10, QTime(12, 0));
    writeFile(rec(QStringLiteral("a/held.mp3")), old);
    writeFile(rec(QStringLiteral("b/free.mp3")), old);
    writeFile(rec(QStringLiteral("c/free.ogg")), old);
    // Locked only after the files are written, since nothing can be added to a read-only folder.
    // Removing a file needs write permission on its folder, not on the file itself.
    ScopedRemovalLock lock(rec(QStringLiteral("a")));
    if (!lock.isEffective())
        QSKIP("this user can remove files from a read-only folder and cannot mark them immutable");
    // Two of the three old files move. The held one is neither counted nor allowed to end the run.
    QCOMPARE(run(true), 2);
    QVERIFY(QFile::exists(rec(QStringLiteral("a/held.mp3"))));
    QVERIFY(!QFile::exists(rec(QStringLiteral("b/free.mp3"))));
    QVERIFY(!QFile::exists(rec(QStringLiteral("c/free.ogg"))));
}

void TestCleanupRecordings::stopDuringALongRunReportsTheCountSoFar()
{
    m_settings->settings().SetCleanUpOldRecordingsDays(1);
    const QDateTime old = daysAgo(5, QTime(12, 0));
    // Makes 20 folders of 100 files; i = 1234 gives f12/r1234.mp3. The running number keeps the
    // names unique, so the trash holds one entry per moved file.
    for (int i = 0; i < 2000; ++i)
        writeFile(rec(QStringLiteral("f%1/r%2.mp3").arg(i / 100).arg(i)), old);

    CleanupRecordings cleanup;
    QSignalSpy finished(&cleanup, &CleanupRecordings::signal_finished);
    cleanup.start(true);
    QVERIFY(cleanup.announceResult());
    QElapsedTimer timer;
    timer.start();
    // stop() returns true because a run was under way, and the worker has ended by the time it
    // returns. The time limit below covers this call alone.
    QVERIFY(cleanup.stop(false));
    QVERIFY2(timer.elapsed() <= 2100, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!cleanup.isRunning());
    // wait() counts only signals that arrive during the call, so the result reaches this thread
    // through the event loop after stop() has returned.
    QVERIFY(finished.wait(5000));
    const int count = finished.first().at(0).toInt();
    QVERIFY(finished.first().at(1).toBool());
    // A smaller count proves that the run was cut short. Comparing it with the trash then shows
    // that no moved file was left out of the report.
    QVERIFY(count < 2000);
    const int inTrash = QDir(trashFiles()).entryList(QDir::Files).size();
    QCOMPARE(count, inTrash);
    // The next run goes on to the end.
    QCOMPARE(run(false), 2000 - count);
}

void TestCleanupRecordings::stopWhenIdle()
{
    CleanupRecordings cleanup;
    QVERIFY(!cleanup.isRunning());
    // With no run to end, stop() returns false for either argument.
    QVERIFY(!cleanup.stop(false));
    QVERIFY(!cleanup.stop(true));
}

void TestCleanupRecordings::creationDate_data()
{
    QTest::addColumn<QDateTime>("birth");
    QTest::addColumn<QDateTime>("modified");
    QTest::addColumn<bool>("old");
    const QDateTime longAgo = daysAgo(30, QTime(12, 0));
    const QDateTime recent = daysAgo(1, QTime(12, 0));
    // An old birth time is enough by itself, even if the file was changed yesterday.
    QTest::newRow("born old, changed lately") << longAgo << recent << true;
    QTest::newRow("born lately, changed lately") << recent << recent << false;
    QTest::newRow("no birth time, changed long ago") << QDateTime() << longAgo << true;
    QTest::newRow("no birth time, changed lately") << QDateTime() << recent << false;
    // A file with no known time counts as not old, so it is kept.
    QTest::newRow("neither") << QDateTime() << QDateTime() << false;
}

void TestCleanupRecordings::creationDate()
{
    QFETCH(QDateTime, birth);
    QFETCH(QDateTime, modified);
    QFETCH(bool, old);
    // createdBefore() takes milliseconds since the epoch, with -1 for a time that is not known. An
    // invalid QDateTime from the rows becomes -1 here.
    const auto ms = [](const QDateTime &time) { return time.isValid() ? time.toMSecsSinceEpoch() : qint64(-1); };
    // The same midnight that a limit of seven days gives in the full run above.
    const QDateTime cutoff = QDate::currentDate().addDays(-7).startOfDay();
    QCOMPARE(CleanupRecordings::createdBefore(ms(birth), ms(modified), ms(cutoff)), old);
}

// The Q_OBJECT class is defined in this source file, so its moc code has to be included below it.
QTEST_MAIN(TestCleanupRecordings)
#include "tst_cleanuprecordings.moc"
