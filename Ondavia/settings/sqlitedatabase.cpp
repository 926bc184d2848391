#include "sqlitedatabase.h"
#include "logcategories.h"

#include "sqlitedatabaseconn.h"
#include "sqliteexception.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>

namespace {
QString withSuffix(const QString &filePath, const QString &suffix)
{
    QString target = filePath;
    target.replace(".sqlite", suffix + ".sqlite");
    return target;
}

// Copies through a temporary file in the target's folder, then puts it in
// place; the target is only ever replaced by a complete copy.
bool copyInPlace(const QString &source, const QString &target)
{
    const QString part = target + ".part";
    QFile::remove(part);
    if (!QFile::copy(source, part))
        return false;
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                          | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // std::rename replaces an existing target atomically on POSIX systems.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    return true;
}
}

SqliteDatabase::SqliteDatabase(QObject *parent)
    : QObject(parent)
{
}

SqliteDatabase::~SqliteDatabase() = default;

QString SqliteDatabase::statement(QString text, const QString &table)
{
    return text.replace("{1}", table);
}

QString SqliteDatabase::path()
{
    return QString();
}

bool SqliteDatabase::isHealthyFile(const QString &filePath)
{
    if (!QFileInfo(filePath).isFile())
        return false;
    const QString name = "ondavia-check-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool healthy = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(filePath);
        // Not read-only: after a crash the file's journal has to be rolled
        // back before the file can be read, and copied, as it was.
        if (db.open()) {
            QSqlQuery query(db);
            healthy = query.exec("PRAGMA quick_check") && query.next()
                && query.value(0).toString() == "ok";
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return healthy;
}

QString SqliteDatabase::backup(bool numbered)
{
    const QString source = path();
    if (!source.contains(".sqlite"))
        return QString();
    if (!isHealthyFile(source)) {
        qCDebug(lcSql).noquote() << "SqliteDatabase::backup: not copying a damaged or missing file: " + source;
        return QString();
    }

    if (!numbered) {
        // The plain copy is made once: an existing one stays as it is.
        const QString target = withSuffix(source, "_bak");
        if (QFileInfo::exists(target))
            return target;
        return copyInPlace(source, target) ? target : QString();
    }

    auto slot = [&](int i) { return withSuffix(source, QString("_bak%1").arg(i)); };
    int free = 0;
    for (int i = 1; i <= kNumberedBackups; ++i) {
        if (!QFileInfo::exists(slot(i))) {
            free = i;
            break;
        }
    }
    if (free) {
        return copyInPlace(source, slot(free)) ? slot(free) : QString();
    }

    // Every slot is taken: make the new copy first, and only then let the
    // oldest one go, so a failed copy loses nothing.
    const QString fresh = slot(kNumberedBackups) + ".new";
    QFile::remove(fresh);
    if (!copyInPlace(source, fresh))
        return QString();
    QFile::remove(slot(1));
    for (int i = 2; i <= kNumberedBackups; ++i)
        QFile::rename(slot(i), slot(i - 1));
    if (!QFile::rename(fresh, slot(kNumberedBackups))) {
        QFile::remove(fresh);
        return QString();
    }
    return slot(kNumberedBackups);
}

QString SqliteDatabase::moveDamagedFile(const QString &filePath)
{
    if (!QFileInfo(filePath).isFile())
        return QString();
    SqliteDatabaseConn::closeKeptFile(filePath);
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss");
    QString target = filePath.endsWith(".sqlite")
        ? filePath.left(filePath.size() - 7) + "_damaged_" + stamp + ".sqlite"
        : filePath + "_damaged_" + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = filePath + QString("_damaged_%1_%2").arg(stamp).arg(n);
    if (!QFile::rename(filePath, target))
        return QString();
    // A hot journal belongs to the file it was written for.
    if (QFileInfo::exists(filePath + "-journal"))
        QFile::rename(filePath + "-journal", target + "-journal");
    return target;
}

void SqliteDatabase::handleException(const SqliteException &e, const QString &statement, bool showError)
{
    e.message(statement);
    if (e.isDamagedFile() && ownsFile()) {
        const QString file = path();
        const QString moved = moveDamagedFile(file);
        QString text = "The database file " + file + " is damaged or is not a database.";
        if (!moved.isEmpty())
            text += "\nIt was kept as " + moved + "; a new database is used from now on.";
        SqliteException::report(text + "\n\n" + e.text());
        return;
    }
    if (showError)
        e.show(QString());
}
