#pragma once

// A temporary home for database tests: a fresh settings store over a program
// folder that holds the built template databases, and every message the
// databases would have shown, collected instead of shown.

#include "fixturefile.h"
#include "settingsfixture.h"

#include "settings/databaseenvironment.h"
#include "settings/settingsmessages.h"

#include "messageboxes.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class DatabaseSandbox
{
public:
    DatabaseSandbox()
    {
        const QString templates = templateFolder();
        QDir().mkpath(templates);
        for (const char *name : {"stationfavorites", "stationhistory", "Application"}) {
            const QString file = QString::fromLatin1(name) + ".sqlite";
            QFile::copy(databaseTemplateDir() + "/" + file, templates + "/" + file);
        }
        setSettingsErrorHandler([this](const QString &text) { m_settingsMessages << text; });
    }
    ~DatabaseSandbox() { setSettingsErrorHandler({}); }

    QString folder() const { return m_settings.root(); }
    // The template databases beside the program, where an installation
    // keeps them.
    QString templateFolder() const { return m_settings.programFolder() + "/Database"; }
    QString filePath(const QString &name) const { return m_settings.root() + "/" + name; }

    // What would have been shown: message boxes and settings errors.
    QStringList messages() const
    {
        QStringList all = m_settingsMessages;
        for (const QT_EXT::MessageBoxRequest &request : m_boxes.requests())
            all << request.text;
        return all;
    }

    // A fresh copy of a template database under the given file name.
    QString templateCopy(const QString &templateName, const QString &fileName) const
    {
        const QString target = filePath(fileName);
        QFile::remove(target);
        QFile::copy(templateFolder() + "/" + templateName + ".sqlite", target);
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return target;
    }

    // Runs one statement straight on a file, outside the code under test;
    // the first value of the first row, or the error text.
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

private:
    SettingsFixture m_settings;
    QT_EXT::ScopedMessageBoxAnswers m_boxes;
    QStringList m_settingsMessages;
};
