#include "databasesandbox.h"

#include "settings/appsettings.h"
#include "settings/databaseenvironment.h"
#include "settings/sqlitedatabase.h"
#include "settings/sqlitedatabaseconn.h"
#include "settings/sqliteexception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <cstdio>

namespace {
// A database on any file, for exercising the layer itself.
class FileDatabase : public SqliteDatabase
{
public:
    explicit FileDatabase(const QString &file)
        : file(file)
    {
    }
    QString path() override { return file; }
    QString file;
};

// One that keeps its file open between operations, as the program's
// application database does.
class KeptDatabase : public FileDatabase
{
public:
    using FileDatabase::FileDatabase;
    bool keepsFileOpen() override { return true; }
    QStringList videoIds()
    {
        SqliteDatabaseConn conn(this);
        QSqlQuery &query = conn.runPrepared("select VideoID from Videos order by VideoID", {});
        QStringList ids;
        while (query.next())
            ids << query.value(0).toString();
        return ids;
    }
    void addVideo(const QString &id)
    {
        SqliteDatabaseConn conn(this);
        conn.runPrepared("insert into Videos values(?,?,?,?,?,?)", {id, "", "", "", 0, ""});
    }
};

// A database that works like the program's own: its file from a name (or a
// file the user chose), and operations that catch their errors.
class OwnDatabase : public SqliteDatabase
{
public:
    OwnDatabase(const QString &nameOrFile, bool own)
        : m_name(nameOrFile)
        , m_own(own)
    {
    }
    QString path() override { return m_own ? DatabaseEnvironment::databasePath(m_name) : m_name; }
    QStringList tables()
    {
        const QString sql = "select name from sqlite_master where type='table' order by name";
        QStringList names;
        try {
            SqliteDatabaseConn conn(this);
            QSqlQuery query = conn.exec(sql);
            while (query.next())
                names << query.value(0).toString();
        } catch (const SqliteException &e) {
            handleException(e, sql, true);
        }
        return names;
    }

protected:
    bool ownsFile() override { return m_own; }

private:
    QString m_name;
    bool m_own;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

int userVersion(const QString &file)
{
    return DatabaseSandbox::sql(file, "PRAGMA user_version").toInt();
}
}

class TestSqliteLayer : public QObject
{
    Q_OBJECT

private slots:
    void openFailures_data();
    void openFailures();
    void statementsFailLoudly();
    void nestedAndSeparateConnections();
    void keptConnectionFollowsItsFile();
    void transactionRollsBackUnlessCommitted();
    void plainBackupKeepsGoodCopy();
    void numberedBackupRotation();
    void backupWithoutSqliteEnding();
    void templateCopiedOnFirstUse();
    void missingTemplateReported();
    void damagedOwnFileKeptAside();
    void damagedChosenFileLeftInPlace();
};

void TestSqliteLayer::openFailures_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("missing folder") << "nofolder/x.sqlite" << QByteArray() << false;
    QTest::newRow("missing file") << "missing.sqlite" << QByteArray() << false;
    QTest::newRow("not a database") << "text.sqlite"
                                    << QByteArray("This is a plain text file, not a database at all.\n").repeated(100)
                                    << true;
}

void TestSqliteLayer::openFailures()
{
    QFETCH(QString, relative);
    QFETCH(QByteArray, contents);
    QFETCH(bool, damaged);
    DatabaseSandbox box;
    const QString file = box.filePath(relative);
    if (!contents.isEmpty())
        writeFile(file, contents);

    FileDatabase db(file);
    db.setLastError("old");
    bool thrown = false;
    try {
        SqliteDatabaseConn conn(&db);
    } catch (const SqliteException &e) {
        thrown = true;
        QVERIFY(!e.text().isEmpty());
        QCOMPARE(e.isDamagedFile(), damaged);
    }
    QVERIFY(thrown);
    QVERIFY(!db.hasLastError()); // opening empties the last error
    // A failed open never makes an empty database, nor touches a file.
    QCOMPARE(QFileInfo::exists(file), !contents.isEmpty());
    if (!contents.isEmpty())
        QCOMPARE(readAll(file), contents);
}

void TestSqliteLayer::statementsFailLoudly()
{
    DatabaseSandbox box;
    FileDatabase db(box.templateCopy("Application", "a.sqlite"));
    SqliteDatabaseConn conn(&db);
    QVERIFY(conn.isOpen());

    QSqlQuery empty = conn.exec(QString());
    QVERIFY(!empty.isActive());
    QVERIFY(!conn.prepare(QString()).isValid());

    QVERIFY_EXCEPTION_THROWN(conn.prepare("select * from NoSuchTable where x=?"), SqliteException);
    QVERIFY_EXCEPTION_THROWN(conn.exec("select nonsense from"), SqliteException);

    QSqlQuery ok = conn.run("insert into Videos values(?,?,?,?,?,?)", {"v1", "t", "th", "u", 1, "f"});
    QCOMPARE(ok.numRowsAffected(), 1);
    QSqlQuery count = conn.exec("select count(*) from Videos");
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 1);
}

void TestSqliteLayer::nestedAndSeparateConnections()
{
    DatabaseSandbox box;
    FileDatabase first(box.templateCopy("Application", "first.sqlite"));
    FileDatabase second(box.templateCopy("Application", "second.sqlite"));

    SqliteDatabaseConn outer(&first);
    outer.run("insert into Videos values(?,?,?,?,?,?)", {"a", "", "", "", 0, ""});
    {
        SqliteDatabaseConn inner(&first);
        QVERIFY(inner.isOpen());
        inner.run("insert into Videos values(?,?,?,?,?,?)", {"b", "", "", "", 0, ""});
        SqliteDatabaseConn other(&second);
        other.run("insert into Videos values(?,?,?,?,?,?)", {"c", "", "", "", 0, ""});
    }
    // Neither the inner connection nor the other file's closed the outer one.
    QVERIFY(outer.isOpen());
    QSqlQuery count = outer.exec("select count(*) from Videos");
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 2);
    QCOMPARE(DatabaseSandbox::sql(second.file, "select VideoID from Videos").toString(), QString("c"));
}

// A connection kept open between operations never outlives its file: a
// file put in its place, written by anybody else or removed is what the next
// operation sees, and a kept connection holds no lock between operations.
void TestSqliteLayer::keptConnectionFollowsItsFile()
{
    DatabaseSandbox box;
    const QString path = box.templateCopy("Application", "kept.sqlite");
    KeptDatabase db(path);
    db.addVideo("a");
    QCOMPARE(db.videoIds(), QStringList{"a"});
    QCOMPARE(QSqlDatabase::connectionNames().filter("kept.sqlite").size(), 1);

    // Another writer while the connection is kept: no lock stands in its way,
    // and its row is read.
    DatabaseSandbox::sql(path, "insert into Videos values('b','','','',0,'')");
    QCOMPARE(db.videoIds(), (QStringList{"a", "b"}));

    // Another file put in its place (as a restore does).
    const QString other = box.templateCopy("Application", "other.sqlite");
    DatabaseSandbox::sql(other, "insert into Videos values('z','','','',0,'')");
    QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    QCOMPARE(db.videoIds(), QStringList{"z"});
    db.addVideo("y");
    QCOMPARE(DatabaseSandbox::sql(path, "select count(*) from Videos").toInt(), 2);

    // Removed: the next operation fails as for a file never there.
    QVERIFY(QFile::remove(path));
    bool failed = false;
    try {
        SqliteDatabaseConn conn(&db);
    } catch (const SqliteException &e) {
        failed = e.text().contains("unable to open database file");
    }
    QVERIFY(failed);
    QCOMPARE(QSqlDatabase::connectionNames().filter("kept.sqlite").size(), 0);

    // A database that does not keep its file closes it after each operation.
    FileDatabase plain(box.templateCopy("Application", "plain.sqlite"));
    {
        SqliteDatabaseConn conn(&plain);
        conn.run("insert into Videos values(?,?,?,?,?,?)", {"p", "", "", "", 0, ""});
    }
    QCOMPARE(QSqlDatabase::connectionNames().filter("plain.sqlite").size(), 0);
}

void TestSqliteLayer::transactionRollsBackUnlessCommitted()
{
    DatabaseSandbox box;
    FileDatabase db(box.templateCopy("Application", "t.sqlite"));
    try {
        SqliteDatabaseConn conn(&db);
        SqliteTransaction transaction(conn);
        conn.run("insert into Videos values(?,?,?,?,?,?)", {"gone", "", "", "", 0, ""});
        conn.exec("insert into NoSuchTable values(1)");
        transaction.commit();
    } catch (const SqliteException &) {
    }
    {
        SqliteDatabaseConn conn(&db);
        SqliteTransaction outer(conn);
        conn.run("insert into Videos values(?,?,?,?,?,?)", {"kept", "", "", "", 0, ""});
        {
            SqliteTransaction inner(conn); // not committed: only its own rows go
            conn.run("insert into Videos values(?,?,?,?,?,?)", {"inner", "", "", "", 0, ""});
        }
        outer.commit();
    }
    QCOMPARE(DatabaseSandbox::sql(db.file, "select group_concat(VideoID) from Videos").toString(), QString("kept"));
}

void TestSqliteLayer::plainBackupKeepsGoodCopy()
{
    DatabaseSandbox box;
    FileDatabase db(box.templateCopy("Application", "x.sqlite"));
    const QString bak = box.filePath("x_bak.sqlite");

    DatabaseSandbox::sql(db.file, "PRAGMA user_version = 7");
    QCOMPARE(db.backup(false), bak);
    QCOMPARE(userVersion(bak), 7);

    // An existing plain copy is left in place: the older copy stays.
    DatabaseSandbox::sql(db.file, "PRAGMA user_version = 8");
    QCOMPARE(db.backup(false), bak);
    QCOMPARE(userVersion(bak), 7);

    // A broken file is never copied.
    writeFile(db.file, QByteArray("garbage").repeated(600));
    QCOMPARE(db.backup(false), QString());
    QCOMPARE(userVersion(bak), 7);

    // Without the old copy a new one is made from a good file only.
    QVERIFY(QFile::remove(bak));
    QCOMPARE(db.backup(false), QString());
    QVERIFY(!QFileInfo::exists(bak));
}

void TestSqliteLayer::numberedBackupRotation()
{
    DatabaseSandbox box;
    FileDatabase db(box.templateCopy("Application", "x.sqlite"));
    auto slot = [&](int i) { return box.filePath(QString("x_bak%1.sqlite").arg(i)); };

    for (int i = 1; i <= SqliteDatabase::kNumberedBackups; ++i) {
        DatabaseSandbox::sql(db.file, QString("PRAGMA user_version = %1").arg(i));
        QCOMPARE(db.backup(true), slot(i));
    }
    // All 19 taken: the oldest goes, the rest move down, the newest is last.
    DatabaseSandbox::sql(db.file, "PRAGMA user_version = 20");
    QCOMPARE(db.backup(true), slot(19));
    QVERIFY(!QFileInfo::exists(slot(20)));
    for (int i = 1; i <= SqliteDatabase::kNumberedBackups; ++i)
        QCOMPARE(userVersion(slot(i)), i + 1);

    // A failed copy loses none of them.
    QDir().mkpath(slot(19) + ".new"); // makes the fresh copy impossible
    DatabaseSandbox::sql(db.file, "PRAGMA user_version = 21");
    QCOMPARE(db.backup(true), QString());
    for (int i = 1; i <= SqliteDatabase::kNumberedBackups; ++i)
        QCOMPARE(userVersion(slot(i)), i + 1);
}

void TestSqliteLayer::backupWithoutSqliteEnding()
{
    DatabaseSandbox box;
    const QString file = box.templateCopy("Application", "plain.db");
    FileDatabase db(file);
    QCOMPARE(db.backup(false), QString());
    QCOMPARE(db.backup(true), QString());
    QCOMPARE(QDir(box.folder()).entryList(QDir::Files), QStringList{"plain.db"});
}

void TestSqliteLayer::templateCopiedOnFirstUse()
{
    DatabaseSandbox box;
    const QString live = DatabaseEnvironment::databasePath("stationhistory");
    QVERIFY(live.startsWith(box.folder()));
    QVERIFY(QFileInfo(live).path() == AppSettings::instance().GetDatabaseFolder());
    QVERIFY(live.endsWith("/Database/stationhistory.sqlite"));
    QCOMPARE(readAll(live), readAll(box.templateFolder() + "/stationhistory.sqlite"));
    QVERIFY(QFileInfo(live).isWritable());

    // The second call keeps the user's file.
    DatabaseSandbox::sql(live, "PRAGMA user_version = 42");
    QCOMPARE(DatabaseEnvironment::databasePath("stationhistory"), live);
    QCOMPARE(userVersion(live), 42);
    QVERIFY(box.messages().isEmpty());
}

void TestSqliteLayer::missingTemplateReported()
{
    DatabaseSandbox box;
    const QString live = DatabaseEnvironment::databasePath("nosuchdatabase");
    QVERIFY(!QFileInfo::exists(live));
    QCOMPARE(box.messages().size(), 1);
    QVERIFY(box.messages().first().startsWith("Failed to copy database\n"));
    QVERIFY(box.messages().first().contains("nosuchdatabase.sqlite\n"));
    QVERIFY(box.messages().first().endsWith(live));
}

void TestSqliteLayer::damagedOwnFileKeptAside()
{
    DatabaseSandbox box;
    const QString live = DatabaseEnvironment::databasePath("Application");
    const QByteArray junk = QByteArray("not a database ").repeated(300);
    writeFile(live, junk);

    OwnDatabase db("Application", true);
    QCOMPARE(db.tables(), QStringList());
    QCOMPARE(box.messages().size(), 1);
    QVERIFY(box.messages().first().contains("damaged or is not a database"));

    // The file is kept beside, byte for byte, and named in the message.
    const QStringList kept = QDir(QFileInfo(live).path()).entryList({"Application_damaged_*"});
    QCOMPARE(kept.size(), 1);
    const QString keptPath = QFileInfo(live).path() + "/" + kept.first();
    QCOMPARE(readAll(keptPath), junk);
    QVERIFY(box.messages().first().contains(keptPath));

    // The next use starts again from the template.
    QCOMPARE(db.tables(), (QStringList{"Videos", "WishListTracks", "WishListVideos"}));
    QCOMPARE(box.messages().size(), 1);
}

void TestSqliteLayer::damagedChosenFileLeftInPlace()
{
    DatabaseSandbox box;
    const QString chosen = box.filePath("someone's favourites.sqlite");
    const QByteArray junk = QByteArray("\x01\x02 not sqlite").repeated(500);
    writeFile(chosen, junk);

    OwnDatabase db(chosen, false);
    QCOMPARE(db.tables(), QStringList());
    QCOMPARE(box.messages().size(), 1);
    QCOMPARE(readAll(chosen), junk);
    QCOMPARE(QDir(box.folder()).entryList(QDir::Files).size(), 1);
}

QTEST_GUILESS_MAIN(TestSqliteLayer)
#include "tst_sqlitelayer.moc"
