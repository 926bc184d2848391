// Credentials kept in the settings file: the FTP password, the Last.fm password
// digest and session key, and the password part of the proxy. They are stored
// only in protected form (SecretStore); a plain value left by an older file is
// still read, and stored protected at that moment.
#include "settings/appsettings.h"
#include "logcategories.h"

#include "settings/secretstore.h"

#include "networkaccessmanager.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

void writeSecret(QSettings &settings, const QString &key, const QString &plain)
{
    settings.setValue(key, SecretStore::instance().protect(key, plain));
}

QString readSecret(QSettings &settings, const QString &key)
{
    const QString stored = settings.value(key).toString();
    if (stored.isEmpty())
        return QString();
    SecretStore &store = SecretStore::instance();
    if (SecretStore::isProtected(stored)) {
        if (const auto plain = store.unprotect(key, stored))
            return *plain;
        qCWarning(lcDesktop).noquote() << "The protected setting" << key << "cannot be opened with this user's key";
        return QString();
    }
    // A plain value from an older file: keep using it, but never in clear again.
    const QString sealed = store.protect(key, stored);
    if (!sealed.isEmpty())
        settings.setValue(key, sealed);
    return stored;
}

// "user:password@host:port": the password is the part between the first ":"
// and the last "@"; a text without "@" carries no credentials.
struct ProxyParts {
    QString user;
    QString password;
    QString host;
    bool hasCredentials = false;
};

ProxyParts splitProxy(const QString &text)
{
    ProxyParts parts;
    const int at = text.lastIndexOf(QLatin1Char('@'));
    if (at < 0) {
        parts.host = text;
        return parts;
    }
    parts.hasCredentials = true;
    const QString credentials = text.left(at);
    parts.host = text.mid(at + 1);
    const int colon = credentials.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        parts.user = credentials;
    } else {
        parts.user = credentials.left(colon);
        parts.password = credentials.mid(colon + 1);
    }
    return parts;
}

QString joinProxy(const ProxyParts &parts, const QString &password)
{
    if (!parts.hasCredentials)
        return parts.host;
    QString credentials = parts.user;
    if (!password.isEmpty() || !parts.password.isEmpty())
        credentials += QLatin1Char(':') + password;
    return credentials + QLatin1Char('@') + parts.host;
}

const QString kProxyKey = QStringLiteral("Proxy");

// The proxy text with its password in clear; a plain password found there is
// stored sealed.
QString readProxy(QSettings &settings)
{
    const ProxyParts parts = splitProxy(settings.value(kProxyKey).toString());
    if (parts.password.isEmpty())
        return joinProxy(parts, QString());
    SecretStore &store = SecretStore::instance();
    if (SecretStore::isProtected(parts.password)) {
        if (const auto plain = store.unprotect(kProxyKey, parts.password))
            return joinProxy(parts, *plain);
        qCWarning(lcDesktop).noquote() << "The protected proxy password cannot be opened with this user's key";
        return joinProxy(parts, QString());
    }
    const QString sealed = store.protect(kProxyKey, parts.password);
    if (!sealed.isEmpty())
        settings.setValue(kProxyKey, joinProxy(parts, sealed));
    return joinProxy(parts, parts.password);
}

// Every secret a settings file holds in clear, sealed in it.
void sealSecrets(QSettings &settings)
{
    for (const char *key : {"ftp_password", "LastFM_Password", "LastFMSessionKey"})
        readSecret(settings, QString::fromLatin1(key));
    readProxy(settings);
    settings.sync();
}

// The web views' network manager reads the proxy password of its "proxy"
// group through the same protected store.
[[maybe_unused]] const bool kSecretReaderInstalled = [] {
    QT_EXT::setSecretReader([](QSettings &settings, const QString &key) { return readSecret(settings, key); });
    return true;
}();

} // namespace

void AppSettings::SealPlainSecrets()
{
    // A secret an older or hand-edited file holds in clear is sealed now,
    // not when something first reads it.
    {
        QSettings settings;
        sealSecrets(settings);
    }
    RestrictSettingsFile(GetSettingsFileName());
    // The backup made before secrets were sealed holds them in clear too.
    const QString backup = GetSettingsBackupFileName();
    if (!backup.isEmpty() && QFileInfo::exists(backup)) {
        {
            QSettings copy(backup, QSettings::IniFormat);
            sealSecrets(copy);
        }
        RestrictSettingsFile(backup);
    }
}

void AppSettings::RestrictSettingsFile(const QString &path)
{
    // Settings hold sealed secrets and account names: the user's alone.
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void AppSettings::GetFtpLogin(FtpLogin &login)
{
    QSettings settings;
    login.host = settings.value(QStringLiteral("ftp_host")).toString();
    login.userName = settings.value(QStringLiteral("ftp_username")).toString();
    login.password = readSecret(settings, QStringLiteral("ftp_password"));
}

void AppSettings::SetFtpLogin(const FtpLogin &login)
{
    QSettings settings;
    settings.setValue(QStringLiteral("ftp_host"), login.host);
    settings.setValue(QStringLiteral("ftp_username"), login.userName);
    writeSecret(settings, QStringLiteral("ftp_password"), login.password);
}

void AppSettings::GetLastFMLogin(QString &userName, QString &passwordDigest)
{
    QSettings settings;
    userName = settings.value(QStringLiteral("LastFM_Username")).toString();
    passwordDigest = readSecret(settings, QStringLiteral("LastFM_Password"));
}

void AppSettings::SetLastFMLogin(const QString &userName, const QString &passwordDigest)
{
    QSettings settings;
    settings.setValue(QStringLiteral("LastFM_Username"), userName);
    writeSecret(settings, QStringLiteral("LastFM_Password"), passwordDigest);
}

bool AppSettings::HasLastFMLogin()
{
    QString user;
    QString digest;
    GetLastFMLogin(user, digest);
    return !user.isEmpty() && !digest.isEmpty();
}

QString AppSettings::GetLastFMSessionKey()
{
    QSettings settings;
    return readSecret(settings, QStringLiteral("LastFMSessionKey"));
}

void AppSettings::SetLastFMSessionKey(const QString &key)
{
    QSettings settings;
    writeSecret(settings, QStringLiteral("LastFMSessionKey"), key);
}

bool AppSettings::HasLastFMSessionKey()
{
    return !GetLastFMSessionKey().isEmpty();
}

QString AppSettings::GetProxy()
{
    QSettings settings;
    return readProxy(settings);
}

void AppSettings::SetProxy(const QString &proxy)
{
    const ProxyParts parts = splitProxy(proxy);
    const QString sealed = parts.password.isEmpty() ? QString() : SecretStore::instance().protect(kProxyKey, parts.password);
    QSettings settings;
    settings.setValue(kProxyKey, joinProxy(parts, sealed));
}
