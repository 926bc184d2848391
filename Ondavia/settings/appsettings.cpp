#include "settings/appsettings.h"

#include "settings/userinfo.h"
#include "settings/customwebsites.h"
#include "settings/ccountriesfile.h"
#include "settings.h"
#include "settingsvariants.h"
#include "lazyicon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>
#include <QThread>

namespace {

std::unique_ptr<AppSettings> &instanceSlot()
{
    static std::unique_ptr<AppSettings> slot;
    return slot;
}

// The GUI thread's QSettings on the file in force. Kept on the heap and
// closed before the application object goes (Qt's own file cache is gone by
// the time static objects are destroyed).
QSettings *&sharedSettings()
{
    static QSettings *shared = nullptr;
    return shared;
}

void closeSharedSettings()
{
    delete sharedSettings();
    sharedSettings() = nullptr;
}

// Runs `use` on the shared QSettings on the GUI thread, on a short-lived
// one anywhere else (a QSettings is not to be shared between threads). The
// shared one is opened again when what chooses the file (the organisation
// and program names, the default format) has changed since it was opened.
template<typename Use>
auto withSettings(Use use)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        QSettings settings;
        return use(settings);
    }
    QSettings *&shared = sharedSettings();
    if (shared
        && (shared->organizationName() != QCoreApplication::organizationName()
            || shared->applicationName() != QCoreApplication::applicationName()
            || shared->format() != QSettings::defaultFormat()))
        closeSharedSettings();
    if (!shared) {
        static const bool closedWithApplication = [] {
            qAddPostRoutine(closeSharedSettings);
            return true;
        }();
        Q_UNUSED(closedWithApplication);
        shared = new QSettings;
    }
    return use(*shared);
}

// Whether a stored value already says what a new one says: the same type
// and value, or the text the file holds for it (what is read back after the
// program starts again).
bool sameStoredValue(const QVariant &stored, const QVariant &value)
{
    if (stored.userType() == value.userType())
        return stored == value;
    if (stored.userType() == QMetaType::QString
        && (value.userType() == QMetaType::Bool || value.userType() == QMetaType::Int))
        return stored.toString() == value.toString();
    return false;
}

} // namespace

// ---- free helpers -------------------------------------------------------------

void validFileName(QString &text)
{
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\t'));
    static const QString unsafe = QStringLiteral("<>:\"/\\|?*%");
    for (QChar &c : text) {
        if (unsafe.contains(c))
            c = QLatin1Char('-');
    }
}

void validFolderName(QString &text)
{
    validFileName(text);
    text.remove(QLatin1Char('@'));
}

void removePath(const QString &path, bool onlyEmptyFolder)
{
    QT_EXT::Settings::removePath(path, onlyEmptyFolder);
}

QString appendFullStop(const QString &text)
{
    return QStringLiteral("%1.").arg(text);
}

// ---- instance -----------------------------------------------------------------

AppSettings &AppSettings::instance()
{
    auto &slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<AppSettings>();
    return *slot;
}

void AppSettings::installInstance(std::unique_ptr<AppSettings> settings)
{
    instanceSlot() = std::move(settings);
    reopenSettingsFile();
}

void AppSettings::reopenSettingsFile()
{
    closeSharedSettings();
}

AppSettings::AppSettings(const Environment &environment)
    : m_webSites(std::make_unique<CustomWebSites>()),
      m_countries(std::make_unique<NS_COUNTRIES::CCountriesFile>()),
      m_programFolder(environment.programFolder),
      m_systemPrefixes(environment.systemPrefixes)
{
    if (m_programFolder.isEmpty()) {
        const QString executableFolder = QDir::cleanPath(QCoreApplication::applicationDirPath());
        m_programFolder = shippedFilesFolder(executableFolder);
        m_installed = m_programFolder != executableFolder;
    }
    m_programFolder = QDir::cleanPath(m_programFolder);
    if (m_systemPrefixes.isEmpty())
        m_systemPrefixes = QStringList{QStringLiteral("/usr"), QStringLiteral("/usr/local"), QStringLiteral("/opt")};

    QCoreApplication::setOrganizationName(QString::fromLatin1(organizationName()));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quenvale.com"));
    QCoreApplication::setApplicationName(QString::fromLatin1(applicationName()));
    QSettings::setDefaultFormat(QSettings::IniFormat);

    DetectPortable();
    const QString settingsFolder = GetSettingsFolder();
    if (!m_portable)
        moveEarlierSettingsFiles(settingsFolder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder);
    reopenSettingsFile();
    GetDataFolder();
    // Before anything reads the file: a value the settings reader cannot read
    // safely is taken out (the file as it was is kept beside it).
    QT_EXT::removeUnboundedVariants(GetSettingsFileName());

    createDataFolders();
    SealPlainSecrets();

    m_webSites->load(GetWebsitesFile());
    if (m_webSites->isEmpty()) {
        CustomWebSite bbc;
        bbc.info().name = QStringLiteral("BBC Podcasts");
        bbc.info().url = QStringLiteral("https://www.bbc.co.uk/podcasts.mp");
        bbc.info().icon = QT_EXT::lazyFileIcon(GetResourcePath(QStringLiteral("bbc.ico")));
        m_webSites->add(bbc);
    }
}

AppSettings::~AppSettings() = default;

void AppSettings::createDataFolders()
{
    const QDir data(GetDataFolder());
    for (const char *name : {"Logos", "Downloads", "Database"}) {
        const QString sub = QString::fromLatin1(name);
        if (!data.exists(sub))
            data.mkpath(sub);
    }
    QDir().mkpath(GetCacheFolder());
}

// ---- raw access ---------------------------------------------------------------

QVariant AppSettings::readValue(const QString &key, const QVariant &defaultValue)
{
    return withSettings([&](QSettings &settings) { return settings.value(key, defaultValue); });
}

void AppSettings::writeValue(const QString &key, const QVariant &value)
{
    withSettings([&](QSettings &settings) {
        // Every write rewrites the whole file: a value that is stored
        // already (a start-up storing its window's states again, a setting
        // set to what it is) leaves the file as it is.
        // The file as it is now (read again only when it changed outside).
        settings.sync();
        if (settings.contains(key) && sameStoredValue(settings.value(key), value))
            return true;
        settings.setValue(key, value);
        settings.sync();
        return true;
    });
}

bool AppSettings::toggleValue(const QString &key, bool defaultValue)
{
    return withSettings([&](QSettings &settings) {
        const bool value = !settings.value(key, defaultValue).toBool();
        settings.setValue(key, value);
        settings.sync();
        return value;
    });
}

void AppSettings::useCommonSettings()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(organizationName()));
}

// ---- store --------------------------------------------------------------------

CustomWebSites &AppSettings::GetCustomWebSites()
{
    return *m_webSites;
}

NS_COUNTRIES::CCountriesFile &AppSettings::GetCountriesFile()
{
    // The shipped countries and capitals, read when a list, a flag or a
    // search first needs them rather than before the window shows (threads
    // may ask at once).
    std::call_once(m_countriesRead, [this] { NS_COUNTRIES::loadShippedTables(*m_countries); });
    return *m_countries;
}

QString AppSettings::GetSettingsFileName() const
{
    return withSettings([](QSettings &settings) { return settings.fileName(); });
}

QString AppSettings::GetSettingsBackupFileName() const
{
    const QString file = GetSettingsFileName();
    // Only the file's own extension changes; a folder name holding ".ini" stays.
    if (!file.endsWith(QLatin1String(".ini")))
        return QString();
    return file.left(file.size() - 4) + QStringLiteral(".bak");
}

void AppSettings::BackupSettingsFile() const
{
    const QString file = GetSettingsFileName();
    const QString backup = GetSettingsBackupFileName();
    if (backup.isEmpty() || QFileInfo::exists(backup))
        return;
    QSettings().sync();
    if (QFile::copy(file, backup))
        RestrictSettingsFile(backup);
}

void AppSettings::RestoreSettingsFile() const
{
    const QString file = GetSettingsFileName();
    const QString restored = QDir(QDir(m_dataFolder).filePath(QStringLiteral("Database")))
                                 .filePath(QFileInfo(file).fileName());
    if (!QFileInfo::exists(restored))
        return;
    // The unpacked file is copied beside the settings first, so that a failed
    // copy leaves the settings file as it was.
    const QString incoming = file + QStringLiteral(".restore");
    QFile::remove(incoming);
    if (!QFile::copy(restored, incoming))
        return;
    RestrictSettingsFile(incoming);
    QFile::remove(file);
    if (!QFile::rename(incoming, file))
        QFile::remove(incoming);
    reopenSettingsFile();
}

QString AppSettings::GetBackupFolder() const
{
    return readValue(QStringLiteral("BackupFolder"), QDir(m_dataFolder).filePath(QStringLiteral("Database")))
        .toString();
}

void AppSettings::SetBackupFolder(const QString &folder)
{
    writeValue(QStringLiteral("BackupFolder"), folder);
}

void AppSettings::UseUserSettings(const QString &commonSettingsFile, const UserInfo &user)
{
    if (user.userName.isEmpty())
        return;
    QString folder = user.userName;
    validFileName(folder);
    // A profile name is outside input: a name made of dots alone ("." or "..")
    // would leave the data folder, so its dots become hyphens.
    if (folder.trimmed().isEmpty() || folder.count(QLatin1Char('.')) == folder.size())
        folder.replace(QLatin1Char('.'), QLatin1Char('-'));
    if (folder.trimmed().isEmpty())
        folder = QStringLiteral("-");
    QCoreApplication::setOrganizationName(folder);

    const QDir data(GetSettingsFolder());
    if (!data.exists(folder)) {
        data.mkpath(folder);
        const QString target = QDir(data.filePath(folder)).filePath(QString::fromLatin1(applicationName()) + QStringLiteral(".ini"));
        QFile::copy(commonSettingsFile, target);
    }
}
