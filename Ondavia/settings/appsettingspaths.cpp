/*
 * Works out where the program's own files, the user's data, settings, cache and recordings live,
 * and builds the addresses of flags, images and online help. Paths to shipped files start at
 * m_programFolder, while those to user data go through GetDataFolder, which remembers its answer
 * in m_dataFolder. m_portable decides whether the defaults lie beside the program or in the user's
 * standard folders, so DetectPortable has to run before the first data look-up. Several getters
 * have side effects: they create folders, copy a database template or fill the flag cache.
 */
#include "settings/appsettings.h"

#include "settings/ccountriesfile.h"
#include "settings/countryapp.h"
#include "settings/userinfo.h"
#include "settings/settingsmessages.h"
#include "settings.h"
#include "settingsvariants.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Adds a slash only where none is present; an empty path becomes "/".
QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// QDir::filePath returns an absolute name unchanged, so the folder applies only to relative names.
QString joined(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

// The profile's user name, passed through validFileName because it becomes part of file names.
// Callers take an empty result as "no profile" and use names without a prefix.
QString profileName(AppSettings &settings)
{
    UserInfo user;
    settings.GetUserInfo(user);
    QString name = user.userName;
    validFileName(name);
    return name;
}

} // namespace

// ---- program folder -------------------------------------------------------------

QString AppSettings::shippedFilesFolder(const QString &executableFolder)
{
    // The build names the installation's folders relative to its bin folder.
    const QString installed =
        QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral(ONDAVIA_SHIPPED_FILES_FROM_BIN)));
    // Without the installed layout, for example when run from a build folder, the shipped files
    // are expected beside the executable.
    if (QFileInfo(installed).isDir())
        return installed;
    return QDir::cleanPath(executableFolder);
}

QString AppSettings::GetAppFolder() const
{
    return m_programFolder;
}

QString AppSettings::GetAppFilePath(const QString &name, bool quoted) const
{
    // The name is appended as plain text, so it must be relative and without a leading slash.
    const QString path = withSlash(m_programFolder) + name;
    return quoted ? QLatin1Char('"') + path + QLatin1Char('"') : path;
}

QString AppSettings::GetLanguagesFolder() const { return GetAppFilePath(QStringLiteral("Languages")); }
QString AppSettings::GetLanguageFilePath(const QString &name) const { return joined(GetLanguagesFolder(), name); }
QString AppSettings::GetHelpFolder() const { return GetAppFilePath(QStringLiteral("help")); }
QString AppSettings::GetHelpFilePath(const QString &name) const { return joined(GetHelpFolder(), name); }
QString AppSettings::GetStartHelpPath() const { return GetHelpFilePath(QStringLiteral("starthelp.htm")); }
QString AppSettings::GetManualPath() const { return GetHelpFilePath(QStringLiteral("Ondavia.pdf")); }
QString AppSettings::GetHtmlFolder() const { return GetAppFilePath(QStringLiteral("html")); }
QString AppSettings::GetHtmlFilePath(const QString &name) const { return joined(GetHtmlFolder(), name); }

// ---- resources and the makers' web server ----------------------------------------

QString AppSettings::GetResourcePath(const QString &name)
{
    // The ":/" form is for Qt classes that open files, such as QFile; the flags below use the
    // "qrc:/" form, which is a URL.
    return QStringLiteral(":/Vantrelo/Resources/") + name;
}

QString AppSettings::GetFlagsResourcePath(const QString &name)
{
    return QStringLiteral("qrc:/Flags/Resources/Flags/") + name;
}

QString AppSettings::GetWebServerUrl()
{
    // The makers' web server is configuration ("WebServerUrl") with no
    // built-in address: while it is empty every address below is empty too,
    // and nothing is fetched from it. A set address always ends in "/".
    QString url = readValue(QStringLiteral("WebServerUrl")).toString().trimmed();
    // Callers append their paths directly, so the slash has to be there. The address was trimmed
    // before this test, so one made of blanks counts as empty.
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

void AppSettings::SetWebServerUrl(const QString &url)
{
    // The text is stored as given; trimming and the final slash are applied at each read.
    writeValue(QStringLiteral("WebServerUrl"), url);
}

namespace {

// A page of the web server; empty while the server has no address.
QString onWebServer(const QString &path)
{
    // The base ends in "/", so the path must not start with one.
    const QString base = AppSettings::GetWebServerUrl();
    return base.isEmpty() ? QString() : base + path;
}

} // namespace

QString AppSettings::GetWebImagesFolderUrl()
{
    return onWebServer(QStringLiteral("images/"));
}

QString AppSettings::GetWebImageUrl(const QString &name)
{
    // Without the test, a missing server would turn the result into a bare file name, which looks
    // like a relative path.
    const QString folder = GetWebImagesFolderUrl();
    return folder.isEmpty() ? QString() : folder + name;
}

QString AppSettings::GetFlagsFolder(const QString &name)
{
    const QString folder = GetWebImagesFolderUrl();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("Flags/") + name;
}

QString AppSettings::GetFlagPath(const QString &country, bool builtIn)
{
    const auto cached = m_flagPaths.constFind(country);
    if (cached != m_flagPaths.constEnd())
        return *cached;
    // The built-in flag of the country as the countries file knows it, so
    // that "United States" shows the flag of "USA".
    QString path;
    if (builtIn) {
        // A country without a record, or whose record names no flag file, falls back to its own
        // name plus ".gif". Whether that resource exists is not checked here.
        const NS_COUNTRIES::CountryApp *record = GetCountriesFile().findCountry(country);
        path = GetFlagsResourcePath(record && !record->flagFile().isEmpty() ? record->flagFile()
                                                                           : country + QStringLiteral(".gif"));
    } else {
        // The server's flags go by the country name as passed in, without the look-up in the
        // countries file, and are empty while no server is set.
        path = GetFlagsFolder(country + QStringLiteral(".jpg"));
    }
    // An address still to come is not remembered as "none".
    if (!path.isEmpty())
        m_flagPaths.insert(country, path);
    return path;
}

QString AppSettings::GetOnlineHelpUrl()
{
    return onWebServer(QStringLiteral("ondavia/help/Ondavia.html"));
}

QString AppSettings::GetOnlineApplicationHelpUrl()
{
    return onWebServer(QStringLiteral("ondavia.aspx/help/html/application.htm"));
}

// ---- data folder --------------------------------------------------------------------

bool AppSettings::isPortableFolder(const QString &programFolder)
{
    // Either sign is enough: an entry named "portable", file or folder, or a settings file in the
    // program folder. The second is the path bootstrapSettingsFile gives for a portable copy, so
    // once that file exists the copy is recognised as portable without the marker.
    const QDir folder(programFolder);
    if (QFileInfo(folder.filePath(QStringLiteral("portable"))).exists())
        return true;
    const QString settingsFile = QString::fromLatin1(organizationName()) + QLatin1Char('/')
        + QString::fromLatin1(applicationName()) + QStringLiteral(".ini");
    return QFileInfo(folder.filePath(settingsFile)).isFile();
}

void AppSettings::DetectPortable()
{
    // m_installed overrules both signs, so it and m_programFolder must be set before this runs.
    m_portable = !m_installed && isPortableFolder(m_programFolder);
}

QString AppSettings::GetUserDataFolder()
{
    // The generic location has no organization or application name added by Qt, so the result is
    // the same whatever names are set, on Linux typically ~/.local/share/Ondavia/Data. Nothing is
    // created here.
    return withSlash(withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                     + QStringLiteral("Ondavia"))
        + QStringLiteral("Data");
}

QString AppSettings::GetDefaultDataFolder() const
{
    return m_portable ? m_programFolder : GetUserDataFolder();
}

QString AppSettings::GetSettingsFolder() const
{
    if (m_portable)
        return m_programFolder;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QString::fromLatin1(applicationName()));
}

QString AppSettings::bootstrapSettingsFile() const
{
    // Built from the settings folder and not from the data folder: GetDataFolder reads this file
    // to find the data folder, so depending on it would go round in a circle.
    return QDir(GetSettingsFolder())
        .filePath(QString::fromLatin1(organizationName()) + QLatin1Char('/')
                  + QString::fromLatin1(applicationName()) + QStringLiteral(".ini"));
}

namespace {

// Moves a file, also to another file system; false when it stays where it was.
bool moveFile(const QString &from, const QString &to)
{
    // Neither rename nor copy creates missing folders, so the target's folder comes first.
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (QFile::rename(from, to))
        return true;
    // Rename and copy both refuse to overwrite, so an existing target makes the move fail and
    // keeps its content.
    if (!QFile::copy(from, to))
        return false;
    // If the source cannot be removed, the copy is taken back, so that there are never two files
    // that could drift apart.
    if (!QFile::remove(from)) {
        QFile::remove(to);
        return false;
    }
    return true;
}

} // namespace

void AppSettings::moveEarlierSettingsFiles(const QString &settingsFolder) const
{
    const QString common = QString::fromLatin1(organizationName());
    const QString fileName = QString::fromLatin1(applicationName()) + QStringLiteral(".ini");
    const QString backupName = QString::fromLatin1(applicationName()) + QStringLiteral(".bak");
    // The common file at its new place marks the move as done; newer settings are never mixed with
    // older ones.
    if (QFileInfo::exists(QDir(settingsFolder).filePath(common + QLatin1Char('/') + fileName)))
        return;
    const QString oldDefault = GetUserDataFolder();
    const QString oldFile = QDir(oldDefault).filePath(common + QLatin1Char('/') + fileName);
    if (!QFileInfo(oldFile).isFile())
        return;
    // With a data folder of the user's choice the settings in use were in it;
    // the default folder's file only named it.
    QString from = oldDefault;
    const QString chosen = QSettings(oldFile, QSettings::IniFormat).value(QStringLiteral("DataFolder")).toString();
    // The chosen folder counts only if it differs from the default and really holds a settings
    // file; otherwise the default folder stays the source. Cleaning both paths makes "/data/x/"
    // and "/data/x" compare equal.
    if (!chosen.isEmpty() && QDir::cleanPath(chosen) != QDir::cleanPath(oldDefault)
        && QFileInfo(QDir(chosen).filePath(common + QLatin1Char('/') + fileName)).isFile())
        from = chosen;
    // The common file and every profile's, each with its backup; the
    // "Database" folder's copy is a backup being restored, not a profile.
    const QDir source(from);
    // Without the Hidden flag, folders whose names start with a dot would be left behind on Unix.
    const QStringList folders = source.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &folder : folders) {
        if (folder == QLatin1String("Database"))
            continue;
        for (const QString &name : {fileName, backupName}) {
            // A file that cannot be moved stays where it was, and the loop goes on with the
            // others.
            const QString file = source.filePath(folder + QLatin1Char('/') + name);
            if (QFileInfo(file).isFile())
                moveFile(file, QDir(settingsFolder).filePath(folder + QLatin1Char('/') + name));
        }
        // rmdir removes only an empty folder, so one that still holds other files, or a file that
        // failed to move, is kept.
        source.rmdir(folder);
    }
}

QString AppSettings::GetDataFolder()
{
    // The first look-up reads the choice from the settings file of the default
    // data folder, where SetDataFolder also keeps it, so that it survives a
    // restart; later look-ups read the file in force.
    QString chosen;
    if (m_dataFolder.isEmpty()) {
        const QString bootstrap = bootstrapSettingsFile();
        QT_EXT::removeUnboundedVariants(bootstrap);
        chosen = QSettings(bootstrap, QSettings::IniFormat).value(QStringLiteral("DataFolder")).toString();
    } else {
        chosen = GetDataFolderSetting();
    }
    // A chosen folder that does not exist, such as one on an unplugged drive, is neither created
    // nor taken over: the folder in force stays, or the default is used on the first look-up.
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir())
        m_dataFolder = QDir::cleanPath(chosen);
    // Only the default folder is created, and only while no other folder is in force.
    if (m_dataFolder.isEmpty()) {
        m_dataFolder = GetDefaultDataFolder();
        QDir().mkpath(m_dataFolder);
    }
    return m_dataFolder;
}

void AppSettings::ChangeDataFolder(const QString &folder)
{
    // The field is set before the choice is stored, so code that reads it during SetDataFolder
    // already sees the new folder.
    m_dataFolder = folder;
    SetDataFolder(folder);
}

QString AppSettings::GetDataFilePath(const QString &name) { return joined(GetDataFolder(), name); }
QString AppSettings::GetWebsitesFile() { return GetDataFilePath(QStringLiteral("websites.txt")); }

QString AppSettings::GetWishListFile()
{
    // Each profile has its own list: profile "work" uses "work_wishlist.xml", and no profile uses
    // "wishlist.xml".
    const QString profile = profileName(*this);
    if (profile.isEmpty())
        return GetDataFilePath(QStringLiteral("wishlist.xml"));
    return GetDataFilePath(profile + QStringLiteral("_wishlist.xml"));
}

QString AppSettings::GetDatabaseFolder()
{
    // A portable data folder is the program folder, whose "Database" folder
    // holds the shipped templates: the user's own databases then live in a
    // folder of their own inside it, so a template never takes a user's data.
    const QString folder = GetDataFilePath(QStringLiteral("Database"));
    // The paths are compared instead of testing m_portable, so a data folder the user has set to
    // the program folder is covered as well.
    if (QDir::cleanPath(folder) == QDir::cleanPath(GetAppFilePath(QStringLiteral("Database"))))
        return joined(folder, QStringLiteral("User"));
    return folder;
}
QString AppSettings::GetDatabaseFilePath(const QString &name) { return joined(GetDatabaseFolder(), name); }

// Returns the path of the live database and creates it from the shipped template on first use. For
// database "stations" and profile "work" the file is "work_stations.sqlite"; without a profile it
// is "stations.sqlite".
QString AppSettings::GetDatabasePath(const QString &databaseName)
{
    const QString templatePath = GetAppFilePath(QStringLiteral("Database/%1.sqlite").arg(databaseName));
    const QString profile = profileName(*this);
    QString fileName;
    if (profile.isEmpty()) {
        fileName = databaseName + QStringLiteral(".sqlite");
    } else {
        fileName = QStringLiteral("{1}_{2}.sqlite");
        fileName.replace(QLatin1String("{1}"), profile).replace(QLatin1String("{2}"), databaseName);
    }
    const QString live = GetDatabaseFilePath(fileName);
    // Only a missing file is copied, so an existing database with the user's data is never
    // replaced by the template.
    if (!QFileInfo::exists(live)) {
        QDir().mkpath(GetDatabaseFolder());
        // A failed copy is reported, but the path is still returned, so a caller cannot conclude
        // from it that the file exists.
        if (!QFile::copy(templatePath, live)) {
            reportSettingsError(QStringLiteral("Failed to copy database\n%1\n%2").arg(templatePath, live));
        } else {
            // A template installed read-only must not make the live copy read-only.
            QFile(live).setPermissions(QFile(live).permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        }
    }
    return live;
}

QString AppSettings::GetCacheFolder() { return GetCacheLocation(); }
QString AppSettings::GetCacheFilePath(const QString &name) { return joined(GetCacheFolder(), name); }

QString AppSettings::GetCacheLocation()
{
    // A data folder's "Cache" of an installed copy is never used: the
    // user's own files are not kept among files that may be wiped.
    if (m_portable)
        return GetDataFilePath(QStringLiteral("Cache"));
    // The folder is only named here; creating it is left to whoever writes to it.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QString::fromLatin1(applicationName()));
}

QString AppSettings::GetLogosFolder() { return GetDataFilePath(QStringLiteral("Logos")); }
QString AppSettings::GetLogoFilePath(const QString &name) { return joined(GetLogosFolder(), name); }
QString AppSettings::GetLogoCacheFolder() { return GetCacheFilePath(QStringLiteral("Logos")); }
QString AppSettings::GetLogoCacheFilePath(const QString &name) { return joined(GetLogoCacheFolder(), name); }

// The user's own logo takes precedence over the cached one. With neither present the cache path is
// returned, so callers have to check that the file exists.
QString AppSettings::FindLogoFile(const QString &name)
{
    const QString own = GetLogoFilePath(name);
    if (QFileInfo(own).isFile())
        return own;
    return GetLogoCacheFilePath(name);
}

QString AppSettings::GetAudioLogoFolder() { return GetLogoFilePath(QStringLiteral("Audio")); }
QString AppSettings::GetVideoLogoFolder() { return GetLogoFilePath(QStringLiteral("Video")); }

QString AppSettings::GetNewLogoPath()
{
    // The default is worked out at each call, so while nothing is stored the result follows a
    // change of data folder.
    return readValue(QStringLiteral("NewLogoPath"), GetLogosFolder()).toString();
}

void AppSettings::SetNewLogoPath(const QString &folder)
{
    writeValue(QStringLiteral("NewLogoPath"), folder);
}

QString AppSettings::GetDownloadsFolder() { return GetDataFilePath(QStringLiteral("Downloads")); }
QString AppSettings::GetDownloadsFilePath(const QString &name) { return joined(GetDownloadsFolder(), name); }

QString AppSettings::GetPlaylistsFolder()
{
    const QString folder = GetDataFilePath(QStringLiteral("Playlists"));
    // Unlike the getters for logos and downloads, this one creates its folder; mkpath does nothing
    // when it is already there.
    QDir().mkpath(folder);
    return folder;
}

// ---- recordings folders -------------------------------------------------------------

QString AppSettings::GetRecordingsFolderSetting(const QString &key, const QString &subfolder)
{
    // An empty setting gives an empty result whatever the subfolder. recordingsFolder relies on
    // this to recognise that the default folder is needed.
    QString folder = readValue(key, QString()).toString();
    if (folder.isEmpty())
        return QString();
    // A relative folder lies below the program folder; it is never created
    // below whatever the current folder happens to be.
    if (QDir::isRelativePath(folder))
        folder = GetAppFilePath(folder);
    // The name is adjusted on a copy before it is joined. With the program in /opt/app, the
    // setting "Rec" and subfolder "Jazz" give /opt/app/Rec/Jazz.
    if (!subfolder.isEmpty()) {
        QString name = subfolder;
        validFolderName(name);
        folder = withSlash(folder) + name;
    }
    // The result does not tell whether the folder could be created.
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    // Backslashes on Windows, no change elsewhere.
    return QDir::toNativeSeparators(folder);
}

namespace {

QString recordingsFolder(AppSettings &settings, const QString &key, bool music)
{
    // The empty subfolder asks for the top folder itself. The defaults are called with true, so
    // that they are created where needed.
    const QString folder = settings.GetRecordingsFolderSetting(key, QString());
    if (folder.isEmpty())
        return music ? settings.GetDefaultMusicFolder(true) : settings.GetDefaultVideoFolder(true);
    return folder;
}

} // namespace

QString AppSettings::GetMusicRecordingsFolder()
{
    return recordingsFolder(*this, QStringLiteral("Music Recordings"), true);
}

QString AppSettings::GetVideoRecordingsFolder()
{
    return recordingsFolder(*this, QStringLiteral("Video Recordings"), false);
}

void AppSettings::SetMusicRecordingsFolder(const QString &folder)
{
    // A relative folder is stored as it is and placed below the program folder only when read, so
    // it moves along with the program.
    writeValue(QStringLiteral("Music Recordings"), folder);
}

void AppSettings::SetVideoRecordingsFolder(const QString &folder)
{
    writeValue(QStringLiteral("Video Recordings"), folder);
}

QString AppSettings::GetMusicRecordingsSubfolder(const QString &subfolder)
{
    // With no folder set this returns an empty text, whereas GetMusicRecordingsFolder falls back
    // to the default; callers have to handle that case.
    return GetRecordingsFolderSetting(QStringLiteral("Music Recordings"), subfolder);
}

QString AppSettings::GetVideoRecordingsSubfolder(const QString &subfolder)
{
    return GetRecordingsFolderSetting(QStringLiteral("Video Recordings"), subfolder);
}

QString AppSettings::GetDefaultMusicFolder(bool create)
{
    // A portable copy keeps its recordings in the data folder, so they travel with it; otherwise
    // they go into an "Ondavia" folder in the user's music location.
    const QString folder = m_portable
        ? GetDataFilePath(QStringLiteral("Music"))
        : withSlash(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)) + QStringLiteral("Ondavia");
    if (create && !QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    return folder;
}

QString AppSettings::GetDefaultVideoFolder(bool create)
{
    QString folder;
    if (m_portable) {
        folder = GetDataFilePath(QStringLiteral("Videos"));
    } else {
        folder = withSlash(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)) + QStringLiteral("Ondavia");
        if (create && !QFileInfo(folder).isDir())
            QDir().mkpath(folder);
    }
    // The music default keeps forward slashes while this one has native separators, so on Windows
    // the two need converting before they are compared.
    return QDir::toNativeSeparators(folder);
}
