// The account keys: the station-service user (whose name selects the profile),
// the administrators, the language file kept in both files, the data folder.
#include "settings/appsettings.h"

#include "settings/userinfo.h"

#include <QDir>
#include <QSettings>

// The id and name are read while the common file is selected; only then does UseUserSettings take
// them to pick the profile. Later readValue and writeValue calls therefore work on the profile.
void AppSettings::GetUserInfo(UserInfo &user)
{
    useCommonSettings();
    user.userId = readValue(QStringLiteral("userid")).toString();
    user.userName = readValue(QStringLiteral("username")).toString();
    UseUserSettings(GetSettingsFileName(), user);
}

void AppSettings::WriteUserInfo(const UserInfo &user)
{
    writeValue(QStringLiteral("userid"), user.userId);
    writeValue(QStringLiteral("username"), user.userName);
}

void AppSettings::SetUserInfo(const UserInfo &user)
{
    useCommonSettings();
    // This first write goes to the common file, where GetUserInfo looks; the one after the switch
    // puts the same pair in the profile.
    WriteUserInfo(user);
    UseUserSettings(GetSettingsFileName(), user);
    WriteUserInfo(user);
}

void AppSettings::ClearUserInfo()
{
    useCommonSettings();
    const UserInfo empty;
    WriteUserInfo(empty);
    UseUserSettings(GetSettingsFileName(), empty);
}

// Reads whichever file is selected. SetAdminUsers stores the list in the common file, so select
// that first, as IsAdminUser does.
QStringList AppSettings::GetAdminUsers() const
{
    return readValue(QStringLiteral("AdminUsers")).toStringList();
}

void AppSettings::SetAdminUsers(const QStringList &users)
{
    useCommonSettings();
    writeValue(QStringLiteral("AdminUsers"), users);
}

bool AppSettings::IsAdminUser()
{
    useCommonSettings();
    QStringList admins = GetAdminUsers();
    // Every string contains the empty string, so a blank entry would make the test below true for
    // every user.
    admins.removeAll(QString());
    UserInfo user;
    GetUserInfo(user);
    for (const QString &name : qAsConst(admins)) {
        if (user.userId.contains(name, Qt::CaseSensitive) || user.userName.contains(name, Qt::CaseSensitive))
            return true;
    }
    return false;
}

void AppSettings::SetLangFile(const QString &fileName)
{
    writeValue(QStringLiteral("LangFile"), fileName);
    UserInfo user;
    // Called for its switch to the profile, so that the second write lands there; the user it
    // reads is not used.
    GetUserInfo(user);
    writeValue(QStringLiteral("LangFile"), fileName);
}

// The profile's value wins. If it is empty, the value read before the switch is returned:
// "German.lng" before and nothing in the profile gives "German.lng".
QString AppSettings::GetLangFile()
{
    const QString before = readValue(QStringLiteral("LangFile")).toString();
    UserInfo user;
    GetUserInfo(user);
    const QString profile = readValue(QStringLiteral("LangFile")).toString();
    return profile.isEmpty() ? before : profile;
}

bool AppSettings::IsDefaultLangFile()
{
    return GetLangFile() == QLatin1String("English.lng");
}

void AppSettings::SetDataFolder(const QString &folder)
{
    useCommonSettings();
    writeValue(QStringLiteral("DataFolder"), folder);
    // The next start reads the choice from the default data folder's settings
    // file (see GetDataFolder), so it is kept there as well.
    const QString bootstrap = bootstrapSettingsFile();
    // Cleaning both paths keeps two spellings of one file, such as a/./b and a/b, from being taken
    // for two files.
    if (QDir::cleanPath(bootstrap) != QDir::cleanPath(GetSettingsFileName())) {
        QSettings settings(bootstrap, QSettings::IniFormat);
        settings.setValue(QStringLiteral("DataFolder"), folder);
    }
}

QString AppSettings::GetDataFolderSetting() const
{
    return readValue(QStringLiteral("DataFolder")).toString();
}
