/*
 * Finds or opens a named QSQLITE connection for a database, and runs statements and nested
 * savepoints on it. The constructor first looks for a connection already in use on this thread
 * (openFiles), then for one the GUI thread kept (keptFiles), and opens the file itself when
 * neither serves. The last user's destructor keeps the connection with its statements or closes
 * it. Failed statements leave as SqliteException, except in rollbackSavepoint. A SqliteTransaction
 * must end before the connection object it refers to.
 */
#include "sqlitedatabaseconn.h"
#include "logcategories.h"

#include "databaseenvironment.h"
#include "sqlitedatabase.h"
#include "sqliteexception.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QThread>

#include <sys/stat.h>

namespace {
// Shared by the nested connection objects of one thread and file. The savepoints count gives the
// next savepoint its name and tells the last destructor whether a transaction is still pending.
struct OpenFile
{
    int users = 0;
    int savepoints = 0;
};

// Connections are per thread in Qt, so the bookkeeping is too.
thread_local QHash<QString, OpenFile> openFiles;

QString connectionName(const QString &path)
{
    return QString("ondavia-sqlite-%1-%2")
        .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()))
        .arg(path);
}

// What the file at a path is: which file, how long, last written when. A
// kept connection is used again only while its file stays the same one.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;

    bool operator==(const FileIdentity &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
    }
};

bool identityOf(const QString &path, FileIdentity *out)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    out->device = st.st_dev;
    out->inode = st.st_ino;
    out->size = st.st_size;
    // Seconds and nanoseconds go into one number: 2 s and 5 ns become 2000000005. A file put in
    // place by a rename shows in the inode, a write to the same file in the size or in this time.
    out->modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Connections the GUI thread keeps open between operations (by connection
// name), with their file as it was when the last operation ended.
QHash<QString, FileIdentity> &keptFiles()
{
    static QHash<QString, FileIdentity> kept;
    return kept;
}

// The statements prepared on a kept connection, finished (they hold no lock).
QHash<QString, QHash<QString, QSqlQuery>> &keptStatements()
{
    static QHash<QString, QHash<QString, QSqlQuery>> kept;
    return kept;
}

// Qt warns when a connection is removed while queries or handles still use it. The statements
// therefore go first, and the inner block ends the handle before removeDatabase. The false
// argument keeps database() from opening the file again.
void closeKept(const QString &name)
{
    keptFiles().remove(name);
    keptStatements().remove(name);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void closeAllKept()
{
    const QStringList names = keptFiles().keys();
    for (const QString &name : names)
        closeKept(name);
}
}

// Does nothing for a connection in use, because the constructor takes it out of keptFiles for as
// long as the operation runs.
void SqliteDatabaseConn::closeKeptFile(const QString &path)
{
    if (!onGuiThread())
        return;
    const QString name = connectionName(path);
    if (keptFiles().contains(name))
        closeKept(name);
}

SqliteDatabaseConn::SqliteDatabaseConn(SqliteDatabase *database)
{
    if (!database)
        return;
    database->clearLastError();
    m_path = database->path();
    qCDebug(lcSql).noquote() << "SqliteDatabaseConn Open: " + m_path;
    m_name = connectionName(m_path);

    OpenFile &file = openFiles[m_name];
    if (file.users > 0) {
        // An operation inside another: same connection, one more user. m_keepOpen stays false
        // here, as the outermost object decides what happens to the file.
        m_db = QSqlDatabase::database(m_name, false);
        ++file.users;
        return;
    }
    const bool guiThread = onGuiThread();
    m_keepOpen = guiThread && database->keepsFileOpen();

    // A connection kept from the last operation serves while its file is
    // the one it opened and nobody wrote to it since; else it goes, and
    // the file is opened afresh.
    if (guiThread && keptFiles().contains(m_name)) {
        FileIdentity now;
        if (identityOf(m_path, &now) && now == keptFiles().value(m_name)
            && QSqlDatabase::database(m_name, false).isOpen()) {
            // Taken out of both tables while in use. The destructor puts it back if this database
            // keeps its file open, and closes it otherwise.
            keptFiles().remove(m_name);
            m_prepared = keptStatements().take(m_name);
            m_db = QSqlDatabase::database(m_name, false);
            file.users = 1;
            file.savepoints = 0;
            m_owner = true;
            return;
        }
        closeKept(m_name);
    }

    // Opening a missing file would make an empty database without tables; the
    // program only works on copies of its templates, so that is an error.
    if (m_path.isEmpty() || !QFileInfo(m_path).isFile()) {
        // A constructor that throws gets no destructor call, so the entry made above is removed by
        // hand on each failing path.
        openFiles.remove(m_name);
        throw SqliteException::fromText("unable to open database file: " + m_path);
    }

    // The failing paths below close the connection but leave its name registered, so a later
    // attempt finds it here and sets the path again.
    m_db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                          : QSqlDatabase::addDatabase("QSQLITE", m_name);
    m_db.setDatabaseName(m_path);
    if (!m_db.open() || m_db.isOpenError() || m_db.lastError().isValid()) {
        const QSqlError error = m_db.lastError();
        m_db.close();
        openFiles.remove(m_name);
        throw SqliteException(error);
    }
    qCDebug(lcSql).noquote() << "SqliteDatabaseConn added database: " + m_name;

    // SQLite opens any file; the first read shows whether it is a database.
    QSqlQuery probe(m_db);
    if (!probe.exec("PRAGMA schema_version")) {
        const QSqlError error = probe.lastError();
        probe = QSqlQuery();
        m_db.close();
        openFiles.remove(m_name);
        throw SqliteException(error);
    }
    probe.finish();
    file.users = 1;
    file.savepoints = 0;
    m_owner = true;
}

SqliteDatabaseConn::~SqliteDatabaseConn()
{
    if (m_name.isEmpty() || !openFiles.contains(m_name))
        return;
    OpenFile &file = openFiles[m_name];
    if (--file.users > 0)
        return;
    // Read before the entry is removed, because file refers into the hash. A connection with an
    // open savepoint is closed and not kept, so an unfinished transaction does not reach the next
    // operation.
    const bool openSavepoints = file.savepoints > 0;
    openFiles.remove(m_name);
    FileIdentity identity;
    if (m_keepOpen && !openSavepoints && m_db.isOpen() && identityOf(m_path, &identity)) {
        static const bool closedAtExit = [] {
            qAddPostRoutine(closeAllKept);
            return true;
        }();
        Q_UNUSED(closedAtExit)
        // A statement that is not finished would keep the file's read lock.
        for (QSqlQuery &query : m_prepared)
            query.finish();
        keptStatements().insert(m_name, std::move(m_prepared));
        m_prepared.clear();
        keptFiles().insert(m_name, identity);
        m_db = QSqlDatabase();
        return;
    }
    m_prepared.clear();
    qCDebug(lcSql).noquote() << "SqliteDatabaseConn Close: " + m_path;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery SqliteDatabaseConn::exec(const QString &statement)
{
    qCDebug(lcSql).noquote() << "SqliteDatabaseConn Sql: " + statement;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (statement.isEmpty())
        return query;
    if (!query.exec(statement))
        throw SqliteException(query.lastError());
    return query;
}

bool SqliteDatabaseConn::exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    if (query.lastError().isValid())
        throw SqliteException(query.lastError());
    return false;
}

QSqlQuery SqliteDatabaseConn::prepare(const QString &statement)
{
    qCDebug(lcSql).noquote() << "SqliteDatabaseConn Sql: " + statement;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (statement.isEmpty())
        return query;
    if (!query.prepare(statement))
        throw SqliteException(query.lastError());
    return query;
}

QSqlQuery SqliteDatabaseConn::run(const QString &statement, const QVariantList &values)
{
    QSqlQuery query = prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    exec(query);
    return query;
}

// The result refers to the cached query itself, so running the same statement again resets rows
// still being read through an earlier reference. Values are bound by position, which replaces
// those of the previous run.
QSqlQuery &SqliteDatabaseConn::runPrepared(const QString &statement, const QVariantList &values)
{
    auto it = m_prepared.find(statement);
    if (it == m_prepared.end())
        it = m_prepared.insert(statement, prepare(statement));
    QSqlQuery &query = it.value();
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    exec(query);
    return query;
}

bool SqliteDatabaseConn::isOpen() const
{
    return m_db.isOpen();
}

QString SqliteDatabaseConn::lastErrorText() const
{
    const QSqlError error = m_db.lastError();
    return error.isValid() ? error.databaseText() : QString();
}

void SqliteDatabaseConn::showError() const
{
    const QString text = lastErrorText();
    if (!text.isEmpty())
        DatabaseEnvironment::showError(text);
}

// Names follow the depth: an outer transaction gets ondavia_sp1, one inside it ondavia_sp2, and
// once the inner one has ended the next is ondavia_sp2 again. Savepoints must therefore end in
// reverse order.
QString SqliteDatabaseConn::beginSavepoint()
{
    OpenFile &file = openFiles[m_name];
    const QString name = QString("ondavia_sp%1").arg(++file.savepoints);
    exec("SAVEPOINT " + name);
    return name;
}

// The count drops only after RELEASE has succeeded. If it throws, the transaction is not marked
// done, and its destructor calls rollbackSavepoint, which lowers the count instead.
void SqliteDatabaseConn::releaseSavepoint(const QString &name)
{
    exec("RELEASE " + name);
    --openFiles[m_name].savepoints;
}

// ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack, so RELEASE has to
// follow. Errors are logged and not thrown, because this runs from a destructor, where an
// exception would end the program.
void SqliteDatabaseConn::rollbackSavepoint(const QString &name)
{
    --openFiles[m_name].savepoints;
    QSqlQuery query(m_db);
    if (!query.exec("ROLLBACK TO " + name) || !query.exec("RELEASE " + name))
        qCDebug(lcSql).noquote() << "SqliteDatabaseConn rollback failed: " + query.lastError().databaseText();
}

SqliteTransaction::SqliteTransaction(SqliteDatabaseConn &conn)
    : m_conn(conn)
    , m_savepoint(conn.beginSavepoint())
{
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_done)
        m_conn.rollbackSavepoint(m_savepoint);
}

void SqliteTransaction::commit()
{
    if (m_done)
        return;
    m_conn.releaseSavepoint(m_savepoint);
    m_done = true;
}
