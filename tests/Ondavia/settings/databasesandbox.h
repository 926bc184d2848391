#pragma once

#include "settings/databaseenvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

// A temporary data folder for the databases, and the messages they would
// have shown. One per test function.
class DatabaseSandbox
{
public:
    DatabaseSandbox()
    {
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        DatabaseEnvironment::setMessageHook([this](const QString &text) { messages << text; });
    }
    ~DatabaseSandbox()
    {
        DatabaseEnvironment::setMessageHook({});
        qputenv("XDG_DATA_HOME", m_oldDataHome);
    }

    bool isValid() const { return m_dir.isValid(); }
    QString folder() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // A fresh copy of a template database under the given file name.
    QString templateCopy(const QString &templateName, const QString &fileName) const
    {
        const QString target = filePath(fileName);
        QFile::remove(target);
        QFile::copy(DatabaseEnvironment::templateFolder() + "/" + templateName + ".sqlite", target);
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return target;
    }

    // Runs statements straight on a file, outside the code under test.
    static QVariant sql(const QString &file, const QString &statement)
    {
        const QString name = QUuid::createUuid().toString();
        QVariant result;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(statement) && query.next())
                    result = query.value(0);
                else if (query.lastError().isValid())
                    result = "error: " + query.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    }

    QStringList messages;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldDataHome;
};
