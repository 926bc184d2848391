/*
 * Wraps a QSqlError so that the database layer throws one type, tells damaged files from other
 * failures, and passes the error text to the debug log or to DatabaseEnvironment.
 */
#include "sqliteexception.h"
#include "logcategories.h"

#include "databaseenvironment.h"

#include <QDebug>

namespace {
// SQLite's primary result codes for a file that is no database or a damaged one.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;
}

SqliteException::SqliteException(const QSqlError &error)
    : m_error(error)
{
}

QString SqliteException::text() const
{
    const QString db = m_error.databaseText();
    return db.isEmpty() ? m_error.driverText() : db;
}

int SqliteException::resultCode() const
{
    bool ok = false;
    const int code = m_error.nativeErrorCode().toInt(&ok);
    return ok ? code : -1;
}

bool SqliteException::isDamagedFile() const
{
    const int code = resultCode();
    if (code < 0)
        return false;
    // SQLite puts the detail of an extended code above the low byte: 267 & 0xff is 11, a damaged
    // file.
    const int primary = code & 0xff;
    return primary == kSqliteCorrupt || primary == kSqliteNotADatabase;
}

void SqliteException::message(const QString &statement) const
{
    qCDebug(lcSql).noquote() << "SqliteException: " + text() + " mess: " + statement;
}

void SqliteException::show(const QString &context) const
{
    report(context.isEmpty() ? text() : context + "\n\n" + text());
}

void SqliteException::report(const QString &text)
{
    DatabaseEnvironment::showInformation(text);
}

// Carries no native code, so resultCode gives -1 and a missing file is not taken for a damaged
// one.
SqliteException SqliteException::fromText(const QString &text, QSqlError::ErrorType type)
{
    return SqliteException(QSqlError(text, text, type));
}
