// Stations in and out of the real window: the Import dialog's path decides
// what is imported (station list, database of either layout, quick presets,
// schedules); favourites exported and imported into an empty profile; the
// Favorites row's Import...; the track history as text; the Connect Log's
// station test for an administrator. Imported schedules bring no system
// task of the other installation, and an import that could not be saved
// is not reported as done.
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "desktophelpers.h"
#include "dialogs/connectlogdlg.h"
#include "dialogs/importfavsdlg.h"
#include "fakeicyserver.h"
#include "fakestationservice.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "panels/treequicksearchframe.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "requirements.h"
#include "schedules/treeschedulesframe.h"
#include "schedules/treeschedule.h"
#include "streams/schedule.h"
#include "streams/schedulelist.h"
#include "settings/appsettings.h"
#include "presets/stationfavoritesdatabase.h"
#include "settingsfixture.h"
#include "urlcapture.h"
#include "useraccount.h"
#include "windowplaytesthelpers.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMimeData>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

// Acts on the first modal dialog of type T that shows up (from a timer, as
// the dialog's own event loop runs); true once it was found.
template <typename T>
std::shared_ptr<bool> whenModal(std::function<bool(T *)> step)
{
    // The flag is shared because two sides use it at different times: the timer's lambda sets it
    // while the dialog runs, and the caller reads it once the menu call has returned. Each keeps
    // its own reference, so neither depends on the other still being alive.
    auto done = std::make_shared<bool>(false);
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, done, step]() {
        // A modal widget of another type casts to null and is passed over until the next tick, so
        // the timer waits until a T is the active one.
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        // A step that returns false is called again 20 ms later with whatever dialog is active
        // then. The Connect Log tests use this to wait for a result without blocking the dialog's
        // event loop.
        if (dialog && step(dialog)) {
            *done = true;
            // Stopped first so that no further tick can run the step again on a dialog already
            // answered. The deletion is deferred because this code runs inside the timer's own
            // timeout signal.
            timer->stop();
            timer->deleteLater();
        }
    });
    // Callers arm the timer before they pick the menu entry: the dialog runs inside that pick, so
    // nothing placed after it could still answer the dialog.
    timer->start();
    return done;
}

// Types the path into the Import dialog and presses OK.
std::shared_ptr<bool> answerImport(const QString &path)
{
    // The path is captured by value, as the lambda runs from the timer after this function has
    // returned.
    return whenModal<ImportFavsDlg>([path](ImportFavsDlg *dialog) {
        dialog->fileEdit()->setText(path);
        dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
}

// Counts what is stored in the favourites database, not what the window holds in memory, so a test
// can tell a saved import from one that is merely shown.
int favouriteRows()
{
    QList<Preset *> rows;
    StationFavoritesDatabase::instance()->selectLocal(rows, false);
    const int count = rows.size();
    // The presets filled in by selectLocal are deleted here, which is why the count is taken
    // before this line.
    qDeleteAll(rows);
    return count;
}

// The texts keep the order in which the boxes were asked for, so a test can compare the whole list
// when an extra box would be an error, or only look for one text.
QStringList boxTexts(const QT_EXT::ScopedMessageBoxAnswers &boxes)
{
    QStringList out;
    for (const auto &box : boxes.requests())
        out << box.text;
    return out;
}

// The number goes into id, name and address alike: 7 gives station "S7" named "Station 7".
// Different numbers therefore never count as the same station, and the same number always does.
Preset numbered(int i)
{
    Preset preset = stationFor(QStringLiteral("S%1").arg(i), QStringLiteral("Station %1").arg(i),
                               QStringLiteral("http://127.0.0.1:9/%1").arg(i));
    preset.setCountry(QStringLiteral("Freedonia"));
    return preset;
}

void writeStationList(const QString &path, int count)
{
    Presets list;
    list.setSkipFavoriteIndex(true);
    for (int i = 1; i <= count; ++i)
        list.add(numbered(i));
    // QVERIFY expands to a plain return, so it needs a void function and leaves only this helper;
    // the calling test goes on with the failure recorded.
    QVERIFY(list.writeFile(path));
}

} // namespace

// Each test gets its own profile and window, but some state outlives a test: the temporary folder,
// the quick presets and the global favourites and schedule lists. Tests either reset these or use
// file names and checks that allow for leftovers.
class TestVantreloStationImport : public QObject
{
    Q_OBJECT

private:
    // Prepared once in initTestCase and served as the sound of the fake station.
    QByteArray m_audio;
    FakeIcyServer m_icy;
    // The profile of the running test: made by freshProfile() and released by cleanup().
    std::unique_ptr<SettingsFixture> m_settings;
    // One folder for the whole class, so a file written by one test or data row is still there for
    // the next. That is why some tests remove their file first.
    QTemporaryDir m_files;

    // Gives back null when the window never appears, so each caller checks the result before using
    // it. The caller owns the window, and as a local of the test it is destroyed before cleanup()
    // takes the profile away.
    std::unique_ptr<ProgramWindow> openWindow()
    {
        auto window = std::make_unique<ProgramWindow>();
        window->resize(1100, 800);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        // The deferred start-up: favourites read, the browser's pages made.
        window->slot_selectFavs();
        return window;
    }

    // The favourites list is global and would carry stations of the previous test into this one,
    // so it is emptied before the new profile is made.
    void freshProfile()
    {
        Vantrelo::favoriteStations()->stations().clear();
        // The new fixture is built before the assignment releases an old one. A test that changes
        // profile midway therefore calls cleanup() first, so that two fixtures never exist at
        // once.
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
        m_settings->settings().SetMultipleStreams(false);
    }

private slots:
    void initTestCase()
    {
        m_audio = prepareWindowPlaying();
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        // Only the two station tests of the Connect Log connect to this address; the import tests
        // never play what they import.
        m_icy.stream("/live", threeTitleStation(m_audio, 320000));
        QVERIFY(m_files.isValid());
    }

    // Qt Test calls this before each test function and before each data row, so rows do not see
    // each other's favourites.
    void init() { freshProfile(); }

    // Runs after failed tests too, and is called directly by the export test to end its first
    // profile. A second call finds empty lists and does no harm.
    void cleanup()
    {
        Vantrelo::favoriteStations()->stations().clear();
        QList<Schedule *> left;
        Vantrelo::scheduleList()->schedules(left);
        QList<Schedule> copies;
        // The list hands out pointers to its own schedules, so copies are taken before the removal
        // and the argument does not refer to objects that are being removed.
        for (Schedule *schedule : left)
            copies << *schedule;
        Vantrelo::scheduleList()->removeSchedules(copies);
        // Released last, so that the removals above still run against this test's own profile.
        m_settings.reset();
    }

    // The path's name decides: schedules_, presets_ (before ".xml"), a
    // station list, anything else a database.
    void importDispatchesByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("schedules") << "schedules_other.xml" << "Schedules imported";
        QTest::newRow("presets before xml") << "presets_old.xml" << "Presets imported";
        // The 3 comes from writeStationList(path, 3) in the test. The database row adds just S42
        // to a copy of an empty favourites file, hence the singular "1 station".
        QTest::newRow("station list") << "mine.xml" << "3 stations imported";
        QTest::newRow("database") << "copy of favourites.sqlite" << "1 station imported";
    }
    void importDispatchesByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QString path = QDir(m_files.path()).filePath(name);
        // QFile::copy refuses to overwrite, so a file left in the shared folder would make the
        // database row fail.
        QFile::remove(path);
        if (name.startsWith("schedules_")) {
            ScheduleList list;
            list.setFileName(path);
            Schedule schedule;
            schedule.setStation(numbered(7));
            list.addSchedule(schedule, false);
            QVERIFY(list.save());
        } else if (name.endsWith(".xml")) {
            writeStationList(path, 3);
        } else {
            // Copying our own favourites file gives the other database a valid layout without
            // creating tables by hand. S42 is then added to the copy only, so the import finds a
            // station we do not have.
            QVERIFY(QFile::copy(StationFavoritesDatabase::instance()->path(), path));
            StationFavoritesDatabase other;
            other.setPath(path);
            Preset own = numbered(42);
            QVERIFY(other.saveStation(own, 1));
        }
        // Set up before the window is opened, so that a box raised during the start-up is caught
        // as well and cannot block the test.
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        // Native separators give the path as a user would type it, with backslashes on Windows.
        auto done = answerImport(QDir::toNativeSeparators(path));
        QVERIFY(pickFromMenuBar(*window, {"File", "Import..."}));
        QVERIFY(*done);
        QVERIFY2(boxTexts(boxes).contains(message), qPrintable(boxTexts(boxes).join(" | ")));
        // Only a database import keeps our own favourites beside themselves.
        const QString backup = QString(StationFavoritesDatabase::instance()->path()).replace(".sqlite", ".sqlite.bak");
        QCOMPARE(QFile::exists(backup), name.endsWith(".sqlite"));
        if (name.startsWith("presets_")) {
            // The file holds three stations, just like the station list row. Its name alone sends
            // them to the quick presets, so the favourites table must stay empty.
            QCOMPARE(favouriteRows(), 0);
            QVERIFY(window->isQuickPresetId("S1"));
        }
    }

    // The same list twice: 12, then 0; the restart is asked for after each.
    void stationListTwice()
    {
        const QString path = QDir(m_files.path()).filePath("twelve.xml");
        writeStationList(path, 12);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        // In the second pass all 12 stations are already known, so none is counted and the table
        // stays at 12 rows instead of growing to 24.
        for (const QString &expected : {QString("12 stations imported"), QString("0 stations imported")}) {
            // Without this the second pass would read the first pass's boxes, as first() and at(1)
            // count from the oldest request.
            boxes.clear();
            auto done = answerImport(path);
            QVERIFY(pickFromMenuBar(*window, {"File", "Import..."}));
            QVERIFY(*done);
            QCOMPARE(boxes.requests().first().text, expected);
            // Box 0 reports the count and box 1 asks the yes/no question, so the order of the two
            // is checked as well.
            QCOMPARE(boxes.requests().at(1).kind, QT_EXT::MessageBoxRequest::QuestionYesNo);
            QCOMPARE(favouriteRows(), 12);
        }
        QVERIFY(window->isFavoriteStation("S12"));
    }

    // The Cancel command stops the import after the station in progress.
    void cancelStopsTheImport()
    {
        QList<Preset> stations;
        for (int i = 1; i <= 12; ++i)
            stations << numbered(i);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        // Queued, so the command is delivered only once the import lets events through. A direct
        // call would be over before the import had begun.
        QMetaObject::invokeMethod(window.get(), "slot_Cancel", Qt::QueuedConnection);
        // S1 is stored, the waiting command is then delivered, and S2 to S12 are not imported; the
        // return value counts only what was done.
        QCOMPARE(window->importStations(stations, true), 1);
        QCOMPARE(boxes.requests().first().text, QString("1 station imported"));
        // Cancelling keeps the station already finished; nothing is rolled back.
        QCOMPARE(favouriteRows(), 1);
    }

    // A dropped favourites file is offered for import at once; another
    // database is first offered for playing.
    void droppedDatabase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("playAnswer");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<int>("imported");
        // An answer of 0 means "not asked about playing": the test then answers the import
        // question with Yes.
        QTest::newRow("favourites file") << "stationfavorites.sqlite" << 0
                                         << QStringList{"Do you wish to import your stations?"} << 1;
        QTest::newRow("other database, not played") << "other.sqlite" << int(QT_EXT::MsgNo)
                                                    << QStringList{"Do you wish to play %1?"} << 0;
    }
    void droppedDatabase()
    {
        QFETCH(QString, name);
        QFETCH(int, playAnswer);
        QFETCH(QStringList, questions);
        QFETCH(int, imported);
        // The file's name matters here and cannot be varied, so each row gets a folder of its own
        // and never meets a leftover of the same name.
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(name);
        QVERIFY(QFile::copy(StationFavoritesDatabase::instance()->path(), path));
        {
            // The inner block destroys this second database object before the window opens the
            // same file.
            StationFavoritesDatabase other;
            other.setPath(path);
            Preset own = numbered(42);
            QVERIFY(other.saveStation(own, 1));
        }
        QT_EXT::ScopedMessageBoxAnswers boxes;
        if (playAnswer)
            boxes.answer(playAnswer);
        else
            boxes.answer(QT_EXT::MsgYes);
        auto window = openWindow();
        QVERIFY(window);
        QMimeData data;
        // The drag events only point to this data, so it has to stay alive until both have been
        // sent.
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        // In a real drag, a widget that refuses the enter event gets no drop. Sending events
        // directly skips that rule, so it is checked here.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
        // The question may come after the drop event has returned, hence the wait.
        QTRY_VERIFY(boxes.count() >= 1);
        // In the play question arg() puts the path in place of %1. The import question has no
        // marker, so its text comes back unchanged.
        QCOMPARE(boxes.requests().first().text, questions.first().arg(path));
        if (imported) {
            QCOMPARE(boxes.requests().at(1).text, QString("1 station imported"));
            QVERIFY(window->isFavoriteStation("S42"));
        } else {
            // After No there is exactly one box: refusing to play does not lead on to an import
            // question.
            QCOMPARE(boxes.count(), 1);
            QVERIFY(!window->isFavoriteStation("S42"));
        }
    }

    // A database of the other program's layout, in a file whose name says
    // nothing of it, is read by its columns.
    void pelvoraLayoutByColumns()
    {
        const QString path = QDir(m_files.path()).filePath("x.sqlite");
        // A leftover file would already hold the tables, and "create table" would then fail.
        QFile::remove(path);
        {
            // A named connection leaves Qt's default connection alone. It is opened in an inner
            // block because the database object and the query must be gone before removeDatabase()
            // is called, or Qt warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "pelvora");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Streams refer to stations through StationID. P1 has a folder name, a play count and
            // a rating, while P2 has a NULL folder and zeros, so both a filled and a sparse row
            // have to come through.
            for (const char *sql :
                 {"create table Stations (StationID, Genre, Country, CountryState, Logo, Favorite, DateAdded,"
                  " PlayCount, DateLastPlayed, StationName, Comment, Rating, Website, City, Tags, FolderName)",
                  "create table Streams (URL, ListenURL, Bitrate, MetaData, StreamType, StationID, StreamID,"
                  " Current, LastURL, CustomTag)",
                  "insert into Stations values ('P1','Jazz','France','','',1,'',4,'','Pelvora One','',3,'','','',"
                  "'Evening')",
                  "insert into Stations values ('P2','Pop','France','','',1,'',0,'','Pelvora Two','',0,'','','',"
                  "NULL)",
                  "insert into Streams values ('http://p1.example/','',64,1,1,'P1','S1',1,0,'')",
                  "insert into Streams values ('http://p2.example/','',64,1,1,'P2','S2',1,0,'')"})
                QVERIFY2(q.exec(sql), sql);
            db.close();
        }
        QSqlDatabase::removeDatabase("pelvora");
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        auto done = answerImport(path);
        QVERIFY(pickFromMenuBar(*window, {"File", "Import..."}));
        QVERIFY(*done);
        QCOMPARE(boxes.requests().first().text, QString("2 stations imported"));
        QVERIFY(window->isFavoriteStation("P1"));
        QVERIFY(window->isFavoriteStation("P2"));
    }

    // Quick presets go to the free slots, a station already there once.
    void presetsIntoFreeSlots()
    {
        // Another installation's quick presets: numbered slots, one free.
        const QString path = QDir(m_files.path()).filePath("presets_home.xml");
        {
            Presets theirs;
            theirs.setSkipFavoriteIndex(true);
            // The slots have to exist before storeAt() can place a station in one. Slot 2 is left
            // empty on purpose: their list reads S1, S2, empty, S3.
            theirs.createEmpty(4);
            QCOMPARE(theirs.storeAt(0, numbered(1)), 0);
            QCOMPARE(theirs.storeAt(1, numbered(2)), 1);
            QCOMPARE(theirs.storeAt(3, numbered(3)), 3);
            QVERIFY(theirs.writeFile(path));
        }
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        // The checks below look at positions 0 to 3.
        QVERIFY(g_quickPresets.count() >= 4);
        // Every slot free (an earlier import of this suite filled some).
        for (int i = 0; i < g_quickPresets.count(); ++i)
            g_quickPresets.resetAt(i, false);
        // Our own S2 takes slot 0, so the imported S2 is a duplicate and slot 1 is the first free
        // one.
        QCOMPARE(g_quickPresets.storeAt(0, numbered(2)), 0);
        auto done = answerImport(path);
        QVERIFY(pickFromMenuBar(*window, {"File", "Import..."}));
        QVERIFY(*done);
        QVERIFY(boxTexts(boxes).contains("Presets imported"));
        QCOMPARE(g_quickPresets.atPosition(0)->stationId(), QString("S2"));
        // S1 goes to slot 1 because slot 0 is taken, S2 is skipped as already present, and S3 goes
        // to slot 2 rather than to the slot 3 it had in the file. Slot 3 stays empty.
        QCOMPARE(g_quickPresets.atPosition(1)->stationId(), QString("S1"));
        QCOMPARE(g_quickPresets.atPosition(2)->stationId(), QString("S3"));
        QVERIFY(g_quickPresets.atPosition(3)->isEmpty(true));
        int twos = 0;
        // Counts over the whole list, so a second S2 beyond the four checked slots would be
        // noticed too. A slot may be null and is then skipped.
        for (const PresetPtr &slot : g_quickPresets.list())
            twos += slot && slot->stationId() == "S2" ? 1 : 0;
        QCOMPARE(twos, 1);
    }

    // Schedules of another installation join ours; none replaces one of
    // ours, even under the same number.
    void schedulesMerged()
    {
        auto window = openWindow();
        QVERIFY(window);
        Schedule ours;
        ours.setStation(numbered(1));
        ours.setId(77);
        Vantrelo::scheduleList()->addSchedule(ours, true);
        const QString path = QDir(m_files.path()).filePath("schedules_work.xml");
        {
            ScheduleList theirs;
            theirs.setFileName(path);
            Schedule other;
            other.setStation(numbered(2));
            theirs.addSchedule(other, false);
            QList<Schedule *> all;
            theirs.schedules(all);
            // The number is read back from our list instead of being taken as 77, so the two
            // schedules clash whatever number the list gave ours.
            const quint32 ourId = [] {
                QList<Schedule *> mine;
                Vantrelo::scheduleList()->schedules(mine);
                return mine.first()->id();
            }();
            // The pointer leads into their list, so the changed number is what save() writes to
            // the file.
            all.first()->setId(ourId);
            QVERIFY(theirs.save());
        }
        // The Schedules page is open, showing our one schedule.
        window->showPanel(BrowserCategory::Schedules, false);
        auto *page = qobject_cast<TreeSchedulesFrame *>(window->categoryPanel(BrowserCategory::Schedules));
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        // One row before the import makes the later count of 2 proof that the open page was
        // refreshed.
        QCOMPARE(page->tree()->topLevelItemCount(), 1);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto done = answerImport(path);
        QVERIFY(pickFromMenuBar(*window, {"File", "Import..."}));
        QVERIFY(*done);
        QVERIFY(boxTexts(boxes).contains("Schedules imported"));
        // It follows the import without being selected again.
        QVERIFY(page->isVisible());
        QCOMPARE(page->tree()->topLevelItemCount(), 2);
        // No file name is set, so this reads our own schedule file: the merge must have reached
        // the disk, not just the list in memory.
        ScheduleList saved;
        QVERIFY(saved.load());
        QStringList stations;
        QList<Schedule *> all;
        saved.schedules(all);
        for (Schedule *schedule : all)
            stations << schedule->station().stationId();
        // Sorted because the order of the merged schedules is not part of what is tested.
        stations.sort();
        QCOMPARE(stations, (QStringList{"S1", "S2"}));
        QCOMPARE(Vantrelo::scheduleList()->count(), 2);
    }

    void importedSchedulesBringNoTask_data()
    {
        QTest::addColumn<bool>("saveFails");
        QTest::newRow("saved") << false;
        QTest::newRow("own list cannot be saved") << true;
    }

    void importedSchedulesBringNoTask()
    {
        QFETCH(bool, saveFails);
        auto window = openWindow();
        QVERIFY(window);
        // The other installation's schedule, started by its own system task.
        const QString path = QDir(m_files.path()).filePath("schedules_other.xml");
        {
            ScheduleList theirs;
            theirs.setFileName(path);
            Schedule other;
            other.setStation(numbered(2));
            other.setFrequency(Schedule::Daily);
            other.setStartDate(QDate(2026, 12, 24));
            other.setStartTime(QTime(7, 30));
            // The task name and the automatic start tie a schedule to a system task of the
            // installation that made it. Both must be gone after the import.
            other.setExternalName(QStringLiteral("Ondavia_1_85_Other_Profile"));
            other.setAutoStart(true);
            theirs.addSchedule(other, false);
            QVERIFY(theirs.save());
        }
        const QString own = Vantrelo::scheduleList()->fileName();
        // A folder standing at the file's path makes writing the file fail on any platform,
        // without touching permissions.
        if (saveFails)
            QVERIFY(QDir().mkpath(own)); // a folder where the list's file goes

        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto done = answerImport(path);
        QVERIFY(pickFromMenuBar(*window, {"File", "Import..."}));
        QVERIFY(*done);
        const QStringList texts = boxTexts(boxes);
        if (saveFails) {
            QVERIFY2(texts.contains(QStringLiteral("The schedule list was not saved.")), qPrintable(texts.join('|')));
            QVERIFY2(!texts.contains(QStringLiteral("Schedules imported")), qPrintable(texts.join('|')));
            // A failed save must also take the imported schedule out of memory; otherwise the
            // program would show something that is lost at the next start.
            QCOMPARE(Vantrelo::scheduleList()->count(), 0);
            // The folder is removed so that cleanup() finds the path free again. rmdir succeeds
            // only on an empty folder.
            QVERIFY(QDir().rmdir(own));
            return;
        }
        // Compares the whole list: one box and no other, so no error was shown beside the success.
        QCOMPARE(texts, QStringList{"Schedules imported"});
        QList<Schedule *> stored;
        Vantrelo::scheduleList()->schedules(stored);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()->station().stationId(), QStringLiteral("S2"));
        QCOMPARE(stored.first()->externalName(), QString());
        QVERIFY(!stored.first()->autoStart());
        // Read again from the file, because the cleared task name and automatic start have to hold
        // after a restart too.
        ScheduleList saved;
        QVERIFY(saved.load());
        QList<Schedule *> reread;
        saved.schedules(reread);
        QCOMPARE(reread.size(), 1);
        QCOMPARE(reread.first()->externalName(), QString());
        QVERIFY(!reread.first()->autoStart());
    }

    // Exported favourites imported into an empty profile through the
    // Favorites row's Import...
    void exportThenImportIntoEmptyProfile()
    {
        const QString path = QDir(m_files.path()).filePath("exported.xml");
        QFile::remove(path);
        // Written to the database before the window is opened, so that its start-up reads them
        // like any stored favourites.
        for (int i = 1; i <= 12; ++i) {
            Preset preset = numbered(i);
            QVERIFY(StationFavoritesDatabase::instance()->saveStation(preset, 1));
        }
        {
            QT_EXT::ScopedMessageBoxAnswers boxes;
            QT_EXT::ScopedFileDialogAnswers files;
            files.answer(path);
            auto window = openWindow();
            QVERIFY(window);
            // The favourites are filled in after the start, and exporting earlier could write an
            // incomplete list.
            QTRY_COMPARE(Vantrelo::favoriteStations()->stations().size(), 12);
            QVERIFY(pickFromMenuBar(*window, {"File", "Export", "Favorites"}));
            QCOMPARE(files.last().caption, QString("Export"));
            QCOMPARE(files.last().defaultSuffix, QString("xml"));
            QCOMPARE(boxes.last().text, "Favorites exported.\n\n" + QDir::toNativeSeparators(path));
            QVERIFY(QFile::exists(path));
        }
        // Changes the profile in the middle of the test. The block above has already destroyed the
        // first window, which must not outlive its profile.
        cleanup();
        freshProfile();
        // Shows that the new profile is really empty, so the 12 rows at the end can only come from
        // the file.
        QCOMPARE(favouriteRows(), 0);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        QVERIFY(window->treeTabsFrame());
        TreeListTabs *tabs = window->treeTabsFrame()->listTabs();
        QVERIFY(tabs);
        QListWidgetItem *favourites = nullptr;
        for (int i = 0; i < tabs->count(); ++i) {
            QListWidgetItem *item = tabs->item(i);
            // The row is found by its category instead of a fixed position: the item's data holds
            // a tab index, which the frame turns into a category.
            if (window->treeTabsFrame()->categoryOfIndex(item->data(Qt::UserRole).toInt()) == BrowserCategory::Favorites)
                favourites = item;
        }
        QVERIFY(favourites);
        QT_EXT::ScopedMenuPicks picks;
        // The pick is queued before the event is sent, since the context menu opens while that
        // event is handled.
        picks.pick({"Import..."});
        auto done = answerImport(path);
        const QPoint at = tabs->visualItemRect(favourites).center();
        // visualItemRect() works in viewport coordinates, so the event goes to the viewport and
        // the global position is mapped from there.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tabs->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tabs->viewport(), &event);
        QVERIFY(picks.missed().isEmpty());
        QVERIFY(*done);
        QCOMPARE(boxes.requests().first().text, QString("12 stations imported"));
        QCOMPARE(favouriteRows(), 12);
    }

    // The history as text: one line per track, tab-separated, each ending
    // in a tab and a line feed.
    void trackHistoryExport()
    {
        const QString path = QDir(m_files.path()).filePath("history.txt");
        QT_EXT::ScopedMessageBoxAnswers boxes;
        QT_EXT::ScopedFileDialogAnswers files;
        TestSupport::UrlCapture urls;
        files.answer(path);
        auto window = openWindow();
        QVERIFY(window);
        BASS::TrackInfo first;
        first.setArtist("Miles");
        first.setTitle("So What");
        first.setStation("Jazz FM");
        first.setDateTime(QDateTime(QDate(2026, 1, 2), QTime(9, 5)));
        // Has no title, so its line must show "Only Artist" alone, without a dangling " - ".
        BASS::TrackInfo second;
        second.setArtist("Only Artist");
        second.setStation("Pop One");
        second.setDateTime(QDateTime(QDate(2026, 1, 2), QTime(21, 30)));
        window->trackHistoryList() << QSharedPointer<BASS::TrackInfo>::create(first)
                                   << QSharedPointer<BASS::TrackInfo>::create(second);
        window->slot_exportTrackHistory();
        QCOMPARE(files.last().defaultSuffix, QString("txt"));
        // The name suggested in the file dialog starts with "track_"; the answer given by the test
        // replaces it.
        QVERIFY(QFileInfo(files.last().dir).fileName().startsWith("track_"));
        QFile file(path);
        // Opened without text mode, so line ends are not translated and the comparison sees the
        // exact bytes. The time is written as hours and minutes with leading zeros: 9:05 becomes
        // 09:05, without the date.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QString("Miles - So What\tJazz FM\t09:05\t\nOnly Artist\tPop One\t21:30\t\n"));
        QCOMPARE(boxes.last().text, path + " Exported");
    }

    // Anyone sees the log, newest first, and lines written while it is
    // open; no test controls.
    void connectLogShowsTheLog()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        window->logConnection("First line");
        window->logConnection("Second line");
        QStringList before;
        QString added;
        bool testHidden = false;
        ProgramWindow *shown = window.get();
        // Capturing by reference works here because the dialog opens and closes inside
        // pickFromMenuBar() below, while these locals still exist.
        auto done = whenModal<ConnectLogDlg>([&](ConnectLogDlg *dialog) {
            for (int i = 0; i < dialog->listLog()->count(); ++i)
                before << dialog->listLog()->item(i)->text();
            // isHidden() tells whether the button itself was hidden, whereas isVisible() would
            // also be false because of a hidden parent.
            testHidden = dialog->btTest()->isHidden();
            shown->logConnection("Written while open");
            // The newest line is at row 0, so a line written while the dialog is open must appear
            // there at once.
            added = dialog->listLog()->item(0)->text();
            dialog->btClose()->click();
            return true;
        });
        QVERIFY(pickFromMenuBar(*window, {"View", "Connect Log..."}));
        QVERIFY(*done);
        QVERIFY(testHidden);
        // The search needs the whole item to match, so ".*" covers whatever stands before the text
        // of the line.
        const int first = before.indexOf(QRegularExpression(".* - First line$"));
        const int second = before.indexOf(QRegularExpression(".* - Second line$"));
        QVERIFY(first >= 0 && second >= 0);
        // Newest first: the line logged later has the smaller index.
        QVERIFY(second < first);
        QVERIFY(added.endsWith(" - Written while open"));
        // Once the dialog is closed the window must not keep a pointer to it.
        QVERIFY(!window->connectLogWindow());
        QCOMPARE(boxes.count(), 0);
    }

    // View -> Connect Log as administrator, "Test Stations" over the
    // favourites page: one of two stations fails.
    void connectLogTestsTheFavourites()
    {
        UserInfo user;
        user.userName = QStringLiteral("boss");
        m_settings->settings().SetUserInfo(user);
        // The test button depends on the current user's name being in this list; the test above,
        // without such a user, finds it hidden.
        m_settings->settings().SetAdminUsers({QStringLiteral("boss")});
        Preset good = stationFor("LOOP", "Loopback FM", m_icy.url("/live"));
        Preset dead = stationFor("ZED", "Zed Radio",
                                 QStringLiteral("http://127.0.0.1:%1/dead").arg(FakeIcyServer::refusedPort()));
        QVERIFY(StationFavoritesDatabase::instance()->saveStation(good, 1));
        QVERIFY(StationFavoritesDatabase::instance()->saveStation(dead, 1));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        // The log tests the stations of the page on show, so the favourites page is brought up
        // first and, below, given time to load both stations.
        QVERIFY(window->showPanel(BrowserCategory::Favorites, false) >= 0);
        QTRY_COMPARE(Vantrelo::favoriteStations()->stations().size(), 2);

        QStringList seenLines;
        auto done = whenModal<ConnectLogDlg>([&](ConnectLogDlg *dialog) {
            // Called every 20 ms in three phases. With the button at rest and no box yet, it
            // clicks once; a total above 0 means a test was already started, so there is no second
            // click. While the test runs it only waits. Once the result box has come and the
            // button has its first text again, it collects the lines and closes.
            if (dialog->btTest()->text() == "Test Stations" && boxes.count() == 0) {
                if (dialog->total() == 0)
                    QTest::mouseClick(dialog->btTest(), Qt::LeftButton);
                return false;
            }
            if (boxes.count() == 0 || dialog->btTest()->text() != "Test Stations")
                return false;
            for (int i = 0; i < dialog->listLog()->count(); ++i)
                seenLines << dialog->listLog()->item(i)->text();
            dialog->btClose()->click();
            return true;
        });
        QVERIFY(pickFromMenuBar(*window, {"View", "Connect Log..."}));
        QVERIFY(*done);
        QCOMPARE(boxTexts(boxes), QStringList{"1 station failed to connect"});
        // A line reads name, country, result. The country is empty here, which leaves two spaces
        // between the dashes; the Browse test below gets "France" from the service's reply.
        QVERIFY(seenLines.contains("Loopback FM -  - Connected"));
        QVERIFY(!window->connectLogWindow());
    }

    // The same over the Browse page, whose result list holds the two
    // stations a typed search found.
    void connectLogTestsTheBrowseList()
    {
        using TestSupport::FakeStationService;
        // Flat result lists: one row a station.
        m_settings->settings().SetGroupColumnSearch(3);
        FakeStationService service;
        // The service has to listen before its address is put into the settings, and both come
        // before the window is made.
        QVERIFY(service.listen());
        m_settings->settings().SetStationServiceUrl(service.baseUrl());
        // Replies with the two stations only to a search for "Jazz", so a list of two proves that
        // the typed text reached the service.
        service.answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Jazz"),
                       FakeStationService::stationsReply(
                           {FakeStationService::station("LOOP", "Loopback FM", m_icy.url("/live")),
                            FakeStationService::station(
                                "ZED", "Zed Radio",
                                QStringLiteral("http://127.0.0.1:%1/dead").arg(FakeIcyServer::refusedPort()))}));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        auto window = openWindow();
        QVERIFY(window);
        QVERIFY(typeIntoStatusLine(*window, QStringLiteral("Jazz")));
        TreeQuickSearchFrame *browse = window->browsePanel();
        QVERIFY(browse);
        QTRY_VERIFY_WITH_TIMEOUT(browse->isVisible() && browse->currentListFrame()
                                     && browse->currentListFrame()->stations().size() == 2,
                                 10000);
        UserInfo user;
        user.userName = QStringLiteral("boss");
        m_settings->settings().SetUserInfo(user);
        // Made an administrator only after the window is open: the right is looked up when the
        // dialog is used, not at the start.
        m_settings->settings().SetAdminUsers({QStringLiteral("boss")});

        QStringList seenLines;
        int total = 0;
        auto done = whenModal<ConnectLogDlg>([&](ConnectLogDlg *dialog) {
            if (dialog->btTest()->text() == "Test Stations" && boxes.count() == 0) {
                if (dialog->total() == 0)
                    QTest::mouseClick(dialog->btTest(), Qt::LeftButton);
                return false;
            }
            if (boxes.count() == 0 || dialog->btTest()->text() != "Test Stations")
                return false;
            // Read before the dialog is closed, as it may not be used afterwards.
            total = dialog->total();
            for (int i = 0; i < dialog->listLog()->count(); ++i)
                seenLines << dialog->listLog()->item(i)->text();
            dialog->btClose()->click();
            return true;
        });
        // With nothing to test the button would stay as it is: the step
        // above waits for the result, at most this long.
        QTimer::singleShot(30000, window.get(), [] {
            // Closing the dialog lets the menu call return with the flag still false, so the test
            // fails instead of hanging. The timer is tied to the window and does nothing once that
            // is gone.
            if (auto *dialog = qobject_cast<ConnectLogDlg *>(QApplication::activeModalWidget()))
                dialog->btClose()->click();
        });
        QVERIFY(pickFromMenuBar(*window, {"View", "Connect Log..."}));
        QVERIFY(*done);
        // Both stations of the result list were tested. The profile has no favourites, so they
        // cannot have come from that page.
        QCOMPARE(total, 2);
        QCOMPARE(boxTexts(boxes), QStringList{"1 station failed to connect"});
        QVERIFY(seenLines.contains("Loopback FM - France - Connected"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the class is declared in this source file and not in a header.
QTEST_MAIN(TestVantreloStationImport)
#include "tst_vantrelostationimport.moc"
