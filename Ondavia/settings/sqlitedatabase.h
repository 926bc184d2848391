#pragma once

#include <QObject>
#include <QString>

class SqliteException;

// Base of every local database: names its file, keeps the text of the last
// failed statement and makes backup copies of the file.
class SqliteDatabase : public QObject
{
    Q_OBJECT

public:
    explicit SqliteDatabase(QObject *parent = nullptr);
    ~SqliteDatabase() override;

    // Copies the database file beside itself and returns the copy's path, or
    // an empty text when no copy was made. Plain: "<name>_bak.sqlite".
    // Numbered: "<name>_bak1.sqlite" .. "<name>_bak19.sqlite", oldest first;
    // when all are taken the oldest goes and the others move down one.
    // A file that fails SQLite's quick check is never copied over a backup.
    virtual QString backup(bool numbered);
    // Full path of the database file; the base names none.
    virtual QString path();

    bool hasLastError() const { return !m_lastError.isEmpty(); }
    QString lastError() const { return m_lastError; }
    void setLastError(const QString &text) { m_lastError = text; }
    void clearLastError() { m_lastError.clear(); }

    // Whether the GUI thread keeps the file open between operations (for a
    // database asked on every new track); see SqliteDatabaseConn.
    virtual bool keepsFileOpen() { return false; }

    // How many numbered copies are kept.
    static constexpr int kNumberedBackups = 19;

    // True when the file opens as an SQLite database and passes its quick check.
    static bool isHealthyFile(const QString &filePath);

protected:
    // A statement template with every "{1}" replaced by the table name.
    static QString statement(QString text, const QString &table);

    // Whether this object may move its file aside when SQLite reports it as
    // damaged or not a database. Files the user picked are never moved.
    virtual bool ownsFile() { return true; }

    // The common handler of every operation: the debug line, and for a damaged
    // file of our own, the file moved aside and the user told where it went.
    // With showError the error text is also shown (loading stations does).
    void handleException(const SqliteException &e, const QString &statement, bool showError = false);

    // Renames the file (and its journal) to "<name>_damaged_<time>.sqlite";
    // returns the new path, or empty when it could not be moved.
    QString moveDamagedFile(const QString &filePath);

private:
    QString m_lastError;
};
