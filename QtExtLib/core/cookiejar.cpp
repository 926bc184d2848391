/*
 * Keeps the cookies of the web views in memory and in an owner-only ini file, and decides by
 * policy and host lists which ones are taken in. Nothing is read at construction: the first access
 * goes through ensureLoaded(), which fills the jar from the file and the policies from the
 * application's settings. Changes then pass through scheduleSave(), which gathers them into one
 * delayed slot_Save(). The host lists must stay sorted, since they are searched by bisection.
 */
#include "cookiejar.h"
#include "logcategories.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

#include "messageboxes.h"
#include "networkaccessmanager.h"
#include "settingsvariants.h"

Q_LOGGING_CATEGORY(lcCookies, "ondavia.cookies", QtInfoMsg)

namespace {

// Written ahead of the list and compared when reading; data with another number gives an empty
// list, so a change of the layout needs a new number.
constexpr quint32 kCookieFormat = 23;
constexpr int kSaveDelayMs = 5000;
// 90 days, or 7,776,000 seconds: the furthest expiry a cookie may keep under KeepUntilTimeLimit.
constexpr qint64 kTimeLimitSecs = qint64(90) * 24 * 60 * 60;

} // namespace

// Layout: the format number, the count, then a byte array for each cookie in its full raw form,
// attributes included. The reader below must follow the same order.
QDataStream &operator<<(QDataStream &stream, const QList<QNetworkCookie> &list)
{
    stream << kCookieFormat;
    stream << quint32(list.size());
    for (const QNetworkCookie &cookie : list)
        stream << cookie.toRawForm(QNetworkCookie::Full);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, QList<QNetworkCookie> &list)
{
    list.clear();
    quint32 version = 0;
    stream >> version;
    if (version != kCookieFormat)
        return stream;
    quint32 count = 0;
    stream >> count;
    // The count is a claim of the data, so nothing is reserved from it and the stream's state ends
    // the loop too. A count of 1000 followed by two entries stops after the second, at the end of
    // the stream.
    for (quint32 i = 0; i < count; ++i) {
        QByteArray value;
        stream >> value;
        if (stream.status() != QDataStream::Ok)
            break;
        const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(value);
        if (parsed.isEmpty() && !value.isEmpty())
            qCWarning(lcDesktop) << "CookieJar: Unable to parse saved cookie:";
        list += parsed;
        if (stream.atEnd())
            break;
    }
    return stream;
}

namespace QT_EXT {

namespace {

// Policies are stored by the name of their enum key, not by number, so reordering the enum leaves
// saved settings valid, while renaming a key makes enumFromName() return its fallback.
template <typename Enum>
QString keyName(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}

template <typename Enum>
Enum enumFromName(const QString &name, Enum fallback)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<Enum>().keyToValue(name.toLatin1().constData(), &ok);
    return ok ? Enum(value) : fallback;
}

void sortList(QStringList &list)
{
    std::sort(list.begin(), list.end());
}

bool contains(const QStringList &sorted, const QString &host)
{
    return std::binary_search(sorted.constBegin(), sorted.constEnd(), host);
}

void restrictToOwner(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The jar writes one kind of variant, its cookie list, which its own reader
// reads safely; a file with any other is not opened (see settingsvariants.h).
bool holdsOnlyCookieLists(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // nothing to read
    // The filter accepts the cookie list alone, so an empty result means that no line was refused.
    // The type name must stay the one registerTypes() registers, or the jar would refuse its own
    // file.
    return QT_EXT::refusedVariantLines(file.readAll(), [](const QT_EXT::SettingsVariantHead &head) {
               return head.type == QMetaType::User && head.typeName == "QList<QNetworkCookie>";
           }).isEmpty();
}

} // namespace

void CookieJar::registerTypes()
{
    // The static's initialiser runs once, however often this is called. Both load() and save()
    // call it first, because QSettings needs the stream operators to turn the cookie list into
    // text and back.
    static const bool registered = [] {
        qRegisterMetaTypeStreamOperators<QList<QNetworkCookie>>("QList<QNetworkCookie>");
        return true;
    }();
    Q_UNUSED(registered)
}

QByteArray CookieJar::encodeCookies(const QList<QNetworkCookie> &cookies)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << cookies;
    return data;
}

QList<QNetworkCookie> CookieJar::decodeCookies(const QByteArray &data)
{
    QList<QNetworkCookie> list;
    QDataStream stream(data);
    stream >> list;
    return list;
}

CookieJar::CookieJar(QObject *parent, QWebSettings *webSettings, const QString &folder)
    : QNetworkCookieJar(parent)
    , m_webSettings(webSettings)
{
    setDataFolder(folder);
    // The shared manager lives until the process ends, so its jar is never
    // destroyed: a save still pending when the program quits is written then.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CookieJar::finish);
}

CookieJar::~CookieJar()
{
    finish();
}

// Runs at aboutToQuit and again in the destructor. The jar is emptied before the save, so under
// KeepUntilExit a pending save writes an empty list; with no save pending the file is left as it
// is.
void CookieJar::finish()
{
    if (m_keepPolicy == KeepUntilExit)
        QNetworkCookieJar::setAllCookies(QList<QNetworkCookie>());
    slot_Save();
}

// Falls back from the given folder to the application data folder and then to a dot folder in the
// home directory. If the folder cannot be made, filePath stays empty, and load() and save() do
// nothing.
void CookieJar::setDataFolder(const QString &folder)
{
    dataFolder = folder;
    QString used = folder;
    if (used.isEmpty())
        used = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (used.isEmpty())
        used = QDir::homePath() + QStringLiteral("/.") + QCoreApplication::applicationName();
    QDir().mkpath(used);
    filePath.clear();
    if (QDir(used).exists())
        filePath = QDir(used).filePath(QStringLiteral("cookies.ini"));
}

void CookieJar::ensureLoaded() const
{
    // Const getters load on first use too, hence the const_cast.
    if (!loaded)
        const_cast<CookieJar *>(this)->load();
}

void CookieJar::load()
{
    if (loaded || filePath.isEmpty())
        return;
    registerTypes();
    // The raw bytes are checked before QSettings opens the file, as reading a value there would
    // already decode the variant.
    if (!holdsOnlyCookieLists(filePath)) {
        // Kept as it is beside a new file; without a place for that the
        // cookies of this run stay in memory.
        const QString aside = filePath + QStringLiteral(".damaged");
        // rename() does not overwrite, so an earlier set-aside file has to go first; the latest
        // damaged one is kept.
        QFile::remove(aside);
        if (QFile::rename(filePath, aside)) {
            qCWarning(lcCookies).noquote() << "The cookie file" << filePath << "is damaged; it was kept as" << aside;
        } else {
            qCWarning(lcCookies).noquote() << "The cookie file" << filePath
                                           << "is damaged and cannot be set aside; cookies are kept in memory";
            filePath.clear();
        }
        // The jar and the host lists start empty here, but the policies still come from the
        // application's settings, and loaded is set so that the check is not repeated.
        loadSettings();
        return;
    }
    QSettings file(filePath, QSettings::IniFormat);
    setAllCookies(file.value(QStringLiteral("cookies")).value<QList<QNetworkCookie>>());
    file.beginGroup(QStringLiteral("Exceptions"));
    m_blockedCookies = file.value(QStringLiteral("block")).toStringList();
    m_allowedCookies = file.value(QStringLiteral("allow")).toStringList();
    m_allowForSessionCookies = file.value(QStringLiteral("allowForSession")).toStringList();
    file.endGroup();
    // Sorted again after reading, since a file edited by hand may hold the hosts in any order and
    // contains() would then miss entries.
    sortList(m_blockedCookies);
    sortList(m_allowedCookies);
    sortList(m_allowForSessionCookies);
    loadSettings();
}

void CookieJar::loadSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("cookies"));
    // The default appears twice for two cases: the setting is missing, or it holds a name the enum
    // does not know.
    m_acceptPolicy = enumFromName(
        settings.value(QStringLiteral("acceptCookies"), QStringLiteral("AcceptOnlyFromSitesNavigatedTo")).toString(),
        AcceptOnlyFromSitesNavigatedTo);
    m_keepPolicy = enumFromName(
        settings.value(QStringLiteral("keepCookiesUntil"), QStringLiteral("KeepUntilExpire")).toString(),
        KeepUntilExpire);
    settings.endGroup();
    // Drops what the file brought in, such as cookies a delayed save wrote during the last run;
    // the save scheduled below then empties the file as well.
    if (m_keepPolicy == KeepUntilExit)
        setAllCookies(QList<QNetworkCookie>());
    // Set before scheduleSave() emits cookiesChanged(), so a receiver that asks the jar for
    // something does not start a second load.
    loaded = true;
    scheduleSave();
}

void CookieJar::save()
{
    // Without a finished load the jar is still empty, and saving it would overwrite the stored
    // cookies.
    if (!loaded || filePath.isEmpty())
        return;
    purgeOldCookies();
    registerTypes();
    QList<QNetworkCookie> persistent = allCookies();
    // Session cookies are removed from this copy alone; the running jar keeps them.
    persistent.erase(std::remove_if(persistent.begin(), persistent.end(),
                                    [](const QNetworkCookie &c) { return c.isSessionCookie(); }),
                     persistent.end());
    if (!QFile::exists(filePath)) {
        // Made empty and private first, so the cookies are never readable by others.
        QFile create(filePath);
        if (create.open(QIODevice::WriteOnly))
            create.close();
    }
    // Also narrows the rights of a file that existed before, ahead of the new contents.
    restrictToOwner(filePath);
    {
        QSettings file(filePath, QSettings::IniFormat);
        file.setValue(QStringLiteral("cookies"), QVariant::fromValue(persistent));
        file.beginGroup(QStringLiteral("Exceptions"));
        file.setValue(QStringLiteral("block"), m_blockedCookies);
        file.setValue(QStringLiteral("allow"), m_allowedCookies);
        file.setValue(QStringLiteral("allowForSession"), m_allowForSessionCookies);
        file.endGroup();
        file.sync();
        if (file.status() != QSettings::NoError)
            qCWarning(lcCookies).noquote() << "The cookies could not be written to" << filePath;
    }
    // Done again once the QSettings object is gone, because its write may put a new file in place
    // of the old one.
    restrictToOwner(filePath);

    // This is the application's own settings store, not the cookie file; loadSettings() reads the
    // same two keys.
    QSettings settings;
    settings.beginGroup(QStringLiteral("cookies"));
    settings.setValue(QStringLiteral("acceptCookies"), keyName(m_acceptPolicy));
    settings.setValue(QStringLiteral("keepCookiesUntil"), keyName(m_keepPolicy));
    settings.endGroup();
}

void CookieJar::slot_Save()
{
    if (!savePending)
        return;
    save();
    // Cleared after save(), not before: purgeOldCookies() calls scheduleSave() during the save,
    // and the flag still being set keeps that from starting another timer.
    savePending = false;
}

void CookieJar::scheduleSave()
{
    // One timer serves a burst: changes at 0, 1 and 3 seconds are all written by the save at 5
    // seconds. If finish() saves earlier, the timer later finds the flag cleared and does nothing.
    if (savePending)
        return;
    savePending = true;
    QTimer::singleShot(kSaveDelayMs, this, &CookieJar::slot_Save);
    emit cookiesChanged();
}

void CookieJar::clear()
{
    setAllCookies(QList<QNetworkCookie>());
    emit cookiesChanged();
}

void CookieJar::purgeOldCookies()
{
    QList<QNetworkCookie> cookies = allCookies();
    if (cookies.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const int before = cookies.size();
    cookies.erase(std::remove_if(cookies.begin(), cookies.end(),
                                 [&](const QNetworkCookie &c) {
                                     // Session cookies carry no expiry date to compare, so they
                                     // are left out of the test.
                                     return !c.isSessionCookie() && c.expirationDate() < now;
                                 }),
                  cookies.end());
    // With nothing removed the jar is not set again and no save is scheduled.
    if (cookies.size() == before)
        return;
    setAllCookies(cookies);
    scheduleSave();
}

QList<QNetworkCookie> CookieJar::cookiesForUrl(const QUrl &url) const
{
    // Without web settings no cookies are handed out, and the file is not loaded for the request.
    if (!webSettings())
        return noCookies;
    ensureLoaded();
    return QNetworkCookieJar::cookiesForUrl(url);
}

bool CookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url)
{
    if (!webSettings())
        return false;
    ensureLoaded();
    const QString host = url.host();
    const bool inBlocked = contains(m_blockedCookies, host);
    const bool inAllowed = contains(m_allowedCookies, host);
    const bool inAllowForSession = contains(m_allowForSessionCookies, host);
    // Under AcceptNever the two allow lists decide; under the other policies the block list does.
    const bool considered = (m_acceptPolicy != AcceptNever && !inBlocked)
                            || (m_acceptPolicy == AcceptNever && (inAllowed || inAllowForSession));
    if (!considered)
        return false;

    bool changed = false;
    const QDateTime limit = QDateTime::currentDateTime().addSecs(kTimeLimitSecs);
    // Taken by value because the expiry may be shortened: under KeepUntilTimeLimit a cookie good
    // for a year is cut to 90 days, while one good for a week keeps its date.
    for (QNetworkCookie cookie : cookieList) {
        qCDebug(lcCookies).noquote() << "Network Cookie domain " << cookie.domain();
        if (m_keepPolicy == KeepUntilTimeLimit && !cookie.isSessionCookie() && cookie.expirationDate() > limit)
            cookie.setExpirationDate(limit);
        // The domain and path rules of the base jar apply under every policy,
        // AcceptAlways included: a site never plants cookies for another.
        if (QNetworkCookieJar::setCookiesFromUrl(QList<QNetworkCookie>{cookie}, url))
            changed = true;
    }
    if (changed)
        scheduleSave();
    return changed;
}

CookieJar::AcceptPolicy CookieJar::acceptPolicy() const
{
    ensureLoaded();
    return m_acceptPolicy;
}

void CookieJar::setAcceptPolicy(AcceptPolicy policy)
{
    ensureLoaded();
    if (policy == m_acceptPolicy)
        return;
    m_acceptPolicy = policy;
    scheduleSave();
}

CookieJar::KeepPolicy CookieJar::keepPolicy() const
{
    ensureLoaded();
    return m_keepPolicy;
}

void CookieJar::setKeepPolicy(KeepPolicy policy)
{
    ensureLoaded();
    if (policy == m_keepPolicy)
        return;
    m_keepPolicy = policy;
    scheduleSave();
}

// The setters of the three host lists share this. Loading comes first, or a later load would
// overwrite the new list with the one from the file; sorting keeps contains() working.
void CookieJar::replaceList(QStringList &target, const QStringList &list)
{
    ensureLoaded();
    target = list;
    sortList(target);
    scheduleSave();
}

QStringList CookieJar::blockedCookies() const
{
    ensureLoaded();
    return m_blockedCookies;
}

void CookieJar::setBlockedCookies(const QStringList &list)
{
    replaceList(m_blockedCookies, list);
}

QStringList CookieJar::allowedCookies() const
{
    ensureLoaded();
    return m_allowedCookies;
}

void CookieJar::setAllowedCookies(const QStringList &list)
{
    replaceList(m_allowedCookies, list);
}

QStringList CookieJar::allowForSessionCookies() const
{
    ensureLoaded();
    return m_allowForSessionCookies;
}

void CookieJar::setAllowForSessionCookies(const QStringList &list)
{
    replaceList(m_allowForSessionCookies, list);
}

// One line for each cookie: domain, name, path, secure flag, expiry and value, joined by commas.
// The expiry of a session cookie is empty.
void CookieJar::showCookies()
{
    ensureLoaded();
    QStringList lines;
    for (const QNetworkCookie &c : allCookies()) {
        lines << QStringList{c.domain(), QString::fromUtf8(c.name()), c.path(),
                             c.isSecure() ? QStringLiteral("true") : QStringLiteral("false"),
                             c.expirationDate().toString(Qt::TextDate), QString::fromUtf8(c.value())}
                     .join(QLatin1Char(','));
    }
    msgInformation(lines.join(QLatin1Char('\n')));
}

// Null while the shared manager holds a jar of another class, which is how sharedCookieJar() knows
// that it must still install one.
CookieJar *cookieJar()
{
    return qobject_cast<CookieJar *>(networkAccessManager()->cookieJar());
}

// The arguments count only on the call that creates the jar; later calls return the existing one
// and ignore them.
CookieJar *sharedCookieJar(QWebSettings *webSettings, const QString &folder)
{
    if (CookieJar *jar = cookieJar())
        return jar;
    NetworkAccessManager *manager = networkAccessManager();
    auto *jar = new CookieJar(manager, webSettings, folder);
    manager->setCookieJar(jar);
    return jar;
}

} // namespace QT_EXT
