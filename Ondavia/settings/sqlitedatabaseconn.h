#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class SqliteDatabase;

// A scoped connection to one database file. Each file has its own named Qt
// connection; a connection made while another one to the same file is alive
// (an operation run inside another) shares it, and only the outermost one
// opens and closes the file. Connections to other files are independent, so
// an operation on one database never closes the file of another.
//
// A database that keeps its file open (SqliteDatabase::keepsFileOpen) has
// its connection on the GUI thread kept after the outermost one ends, and
// the next operation uses it again as long as the file at its path is the
// same file, unchanged since (another file put there, or one written by
// anybody else, is opened afresh). Its prepared statements are kept with it.
class SqliteDatabaseConn
{
public:
    // Closes the GUI thread's kept connection to a file (before the file is
    // moved aside or replaced).
    static void closeKeptFile(const QString &path);

    // Opens the database's file; throws SqliteException when it cannot be
    // opened or is not an SQLite database. A null database opens nothing.
    explicit SqliteDatabaseConn(SqliteDatabase *database);
    ~SqliteDatabaseConn();

    SqliteDatabaseConn(const SqliteDatabaseConn &) = delete;
    SqliteDatabaseConn &operator=(const SqliteDatabaseConn &) = delete;

    // The queries made here are forward-only: their rows are read once, in
    // order, and only the current one is kept (a scrollable query keeps
    // every row read so far).
    //
    // Runs a statement without values; throws SqliteException when it fails.
    // An empty statement runs nothing and returns an inactive query.
    QSqlQuery exec(const QString &statement);
    // Runs a prepared query; throws SqliteException when it fails.
    bool exec(QSqlQuery &query);
    // Prepares a statement; throws SqliteException when it does not prepare.
    // An empty statement returns an unprepared query.
    QSqlQuery prepare(const QString &statement);
    // Prepares, binds the values in order and runs; throws on failure.
    QSqlQuery run(const QString &statement, const QVariantList &values);
    // The same, with the statement prepared once for the life of this
    // connection object (for a statement run once per row of another query),
    // or of a kept connection.
    QSqlQuery &runPrepared(const QString &statement, const QVariantList &values);

    bool isOpen() const;
    QString lastErrorText() const;
    void showError() const;
    QString path() const { return m_path; }
    QSqlDatabase &database() { return m_db; }

    // Savepoints, so transactions nest; see SqliteTransaction.
    QString beginSavepoint();
    void releaseSavepoint(const QString &name);
    void rollbackSavepoint(const QString &name);

private:
    QSqlDatabase m_db;
    QHash<QString, QSqlQuery> m_prepared;
    QString m_path;
    QString m_name;
    bool m_owner = false;
    bool m_keepOpen = false;
};

// All statements between construction and commit() become visible together or
// not at all: when the object goes without commit() (an exception, an early
// return), everything it covered is rolled back. Nests inside another one.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteDatabaseConn &conn);
    ~SqliteTransaction();

    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    void commit();

private:
    SqliteDatabaseConn &m_conn;
    QString m_savepoint;
    bool m_done = false;
};
