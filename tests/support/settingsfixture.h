#pragma once

// A temporary home for tests of anything that reads AppSettings: HOME and the
// XDG folders point into a fresh temporary folder, the desktop secret service
// is out of reach, and a new AppSettings instance is installed over a program
// folder inside it. Header-only: include it from suites that link OndaviaCore.

#include "settings/appsettings.h"
#include "settings/secretstore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

class SettingsFixture
{
public:
    enum Mode { Portable, Installed };

    explicit SettingsFixture(Mode mode = Installed) { setUp(m_dir.path(), mode); }

    // The home of an earlier fixture, as a later run of the program finds
    // it: the folder `root` stays when this fixture goes.
    explicit SettingsFixture(const QString &root, Mode mode = Installed) { setUp(root, mode); }

    ~SettingsFixture()
    {
        AppSettings::installInstance(nullptr);
        SecretStore::install(nullptr);
        QCoreApplication::setOrganizationName(QString::fromLatin1(AppSettings::organizationName()));
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "DBUS_SESSION_BUS_ADDRESS", "ONDAVIA_SECRET_STORE"}) {
            if (m_saved.contains(name))
                qputenv(name, m_saved.value(name));
            else
                qunsetenv(name);
        }
    }

private:
    void setUp(const QString &root, Mode mode)
    {
        m_root = root;
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "DBUS_SESSION_BUS_ADDRESS", "ONDAVIA_SECRET_STORE"}) {
            if (qEnvironmentVariableIsSet(name))
                m_saved.insert(name, qgetenv(name));
        }
        m_home = root + QStringLiteral("/home");
        QDir().mkpath(m_home);
        qputenv("HOME", QFile::encodeName(m_home));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home + QStringLiteral("/.local/share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home + QStringLiteral("/.config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_home + QStringLiteral("/.cache")));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("ONDAVIA_SECRET_STORE", "file");

        m_environment.systemPrefixes = QStringList{root + QStringLiteral("/usr")};
        m_environment.programFolder = mode == Installed ? root + QStringLiteral("/usr/lib/ondavia")
                                                        : root + QStringLiteral("/portable/Ondavia");
        QDir().mkpath(m_environment.programFolder);
        if (mode == Portable) {
            // A portable set-up is one the user asked for.
            QFile marker(m_environment.programFolder + QStringLiteral("/portable"));
            marker.open(QIODevice::WriteOnly);
        }
        restart();
    }

public:
    // A new AppSettings over the same home, as at the next start of the program.
    AppSettings &restart()
    {
        AppSettings::installInstance(nullptr);
        SecretStore::install(nullptr);
        QCoreApplication::setOrganizationName(QString::fromLatin1(AppSettings::organizationName()));
        AppSettings::installInstance(std::make_unique<AppSettings>(m_environment));
        return AppSettings::instance();
    }

    // The template databases beside the program, as the installation has
    // them, copied from the build's template folder.
    void installDatabaseTemplates(const QString &templateFolder) const
    {
        const QString templates = programFolder() + QStringLiteral("/Database");
        QDir().mkpath(templates);
        for (const char *name : {"stationfavorites", "stationhistory", "Application"}) {
            const QString file = QString::fromLatin1(name) + QStringLiteral(".sqlite");
            QFile::copy(templateFolder + QLatin1Char('/') + file, templates + QLatin1Char('/') + file);
        }
    }

    AppSettings &settings() { return AppSettings::instance(); }
    QString root() const { return m_root; }
    QString home() const { return m_home; }
    // XDG_CACHE_HOME of the temporary home.
    QString cacheHome() const { return m_home + QStringLiteral("/.cache"); }
    QString keyFile() const { return m_home + QStringLiteral("/.config/Quenvale/Ondavia.key"); }
    QString programFolder() const { return m_environment.programFolder; }
    const AppSettings::Environment &environment() const { return m_environment; }

private:
    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
    AppSettings::Environment m_environment;
    QMap<const char *, QByteArray> m_saved;
};
