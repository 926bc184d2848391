#pragma once

// The rows a query counts in a database file, read on a connection of the
// test's own beside the code under test (a load keyed by id would hide a
// second row of the same record). -1 when the file or the query fails.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace TestSupport {

inline int countRows(const QString &databasePath, const QString &countQuery, const QVariantList &values = {})
{
    const QString connection = QStringLiteral("testsupport-countrows");
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databasePath);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(countQuery);
            for (const QVariant &value : values)
                query.addBindValue(value);
            if (query.exec() && query.next())
                count = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return count;
}

} // namespace TestSupport
