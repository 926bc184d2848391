#pragma once

#include <QSqlError>
#include <QString>

// The one error of the database layer. Thrown by value, caught by reference.
class SqliteException
{
public:
    explicit SqliteException(const QSqlError &error);
    virtual ~SqliteException() = default;

    // The database text of the error (the SQLite library's message).
    virtual QString text() const;

    const QSqlError &error() const { return m_error; }
    // SQLite's result code, or -1 when the error carries none.
    int resultCode() const;
    // The file is not a database or its contents are damaged.
    bool isDamagedFile() const;

    // Writes "SqliteException: <text> mess: <statement>" to the debug log.
    void message(const QString &statement) const;
    // Shows the context, two line breaks and the error text (or the text
    // alone) through the reporter.
    void show(const QString &context) const;

    // Shows a text of the database layer in an information box.
    static void report(const QString &text);

    // An error of our own making (no driver involved).
    static SqliteException fromText(const QString &text, QSqlError::ErrorType type = QSqlError::ConnectionError);

private:
    QSqlError m_error;
};
