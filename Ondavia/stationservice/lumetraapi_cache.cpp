// The station service client's cache files: their names, where they lie,
// when a stored reply may stand in for a download, and stored replies parsed
// as if they had just arrived.
#include "lumetraapi.h"

#include "environment.h"
#include "settings/appsettings.h"
#include "weblog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>

namespace {

// The limit is inclusive: a list dated 7 days back is still used, one dated 8 days back is not.
const int MaxStationListAgeDays = 7;
// Station list replies this short are no list worth keeping.
const int MinStoredStationListLength = 1024;

// Takes its own copy, so the caller's name stays as it was. "genres.xml" becomes "genres.vtr"; a
// name without ".xml" comes back unchanged, so converting a name twice does no harm.
QString storedName(QString name)
{
    name.replace(QLatin1String(".xml"), QLatin1String(".vtr"));
    return name;
}

// The wait cursor for the length of a scope, where there is a screen.
class WaitCursor
{
public:
    // The cast gives null both without an application object and in a console program. The answer
    // is kept in m_shown so that the destructor undoes exactly what was done here.
    WaitCursor()
        : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    // Override cursors form a stack in Qt. A copy would restore a second time and take off a
    // cursor that somebody else had set.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_shown;
};

} // namespace

// ---- names -------------------------------------------------------------------

QString LumetraAPI::genresFileName() const
{
    return QStringLiteral("genres.xml");
}

QString LumetraAPI::tagsFileName() const
{
    return QStringLiteral("tags.xml");
}

QString LumetraAPI::networksFileName() const
{
    return QStringLiteral("networks.xml");
}

QString LumetraAPI::excludeListFileName()
{
    return QStringLiteral("ExcludeList.xml");
}

QString LumetraAPI::storedCacheName(const QString &name)
{
    return storedName(name);
}

QString LumetraAPI::favoritesFileName() const
{
    // The "favorites_" prefix matters beyond the name: isCacheFresh looks for it when it refuses
    // to answer from a stored favourites list.
    QString name = QStringLiteral("favorites_%1.xml").arg(BASS::BaseRadioAPI::userAccount().userName);
    validFileName(name);
    return name;
}

QString LumetraAPI::externalFavoritesFileName() const
{
    // Starts with "favorites_" as well, so the prefix test in isCacheFresh applies to this list
    // too.
    QString name = QStringLiteral("favorites_external_%1.xml").arg(BASS::BaseRadioAPI::userAccount().userName);
    validFileName(name);
    return name;
}

// The digest is 64 hexadecimal digits, so the name has 77 characters however long the key is. It
// already ends in ".vtr", and storedName leaves it alone.
QString LumetraAPI::stationsCacheName(const QString &key)
{
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("stations_") + QString::fromLatin1(digest.toHex()) + QStringLiteral(".vtr");
}

// ---- where the files lie -------------------------------------------------------

QString LumetraAPI::cacheFilePath(const QString &name) const
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    AppSettings &settings = AppSettings::instance();
    const QString cached = settings.GetCacheFilePath(name);
    // A downloaded copy wins over the one in the program folder. The fallback path is not checked,
    // so callers must still expect that no file is there.
    if (QFile::exists(cached))
        return cached;
    return settings.GetAppFilePath(name);
}

QString LumetraAPI::cacheName(const QString &name)
{
    return cacheFilePath(name);
}

// ---- writing -----------------------------------------------------------------

void LumetraAPI::saveCache(const QString &text, const QString &name)
{
    const QString stored = storedName(name);
    if (stored.isEmpty())
        return;
    const QString path = QDir::isAbsolutePath(stored) ? stored : AppSettings::instance().GetCacheFilePath(stored);
    // Creates missing parent folders too and succeeds when the folder already exists, so the first
    // save needs no preparation elsewhere.
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeCache(text, path);
}

void LumetraAPI::saveGenresCache(const QString &text)
{
    saveCache(text, genresFileName());
}

void LumetraAPI::saveTagsCache(const QString &text)
{
    saveCache(text, tagsFileName());
}

void LumetraAPI::saveNetworksCache(const QString &text)
{
    saveCache(text, networksFileName());
}

void LumetraAPI::saveFavoritesCache(const QString &text)
{
    saveCache(text, favoritesFileName());
}

void LumetraAPI::saveExternalCache(const QString &text)
{
    saveCache(text, externalFavoritesFileName());
}

void LumetraAPI::saveExcludeList(const QString &text)
{
    saveCache(text, excludeListFileName());
}

void LumetraAPI::saveStationsCache(QString &key, const QString &text)
{
    if (!text.contains(QLatin1String("<stations>")) && !text.contains(QLatin1String("<Stations>")))
        return; // no station list: the key waits for the next reply
    // The size counts QChar units, not bytes: 1024 is still too short, 1025 is stored. The key is
    // emptied below in either case.
    if (!key.isEmpty() && text.size() > MinStoredStationListLength)
        saveCache(text, stationsCacheName(key));
    key.clear();
}

void LumetraAPI::saveReplyCache(const BASS::BaseRadioXmlRequest &finished)
{
    const QString &text = finished.data();
    switch (finished.kind()) {
    case KindFavorites:
        saveFavoritesCache(text);
        break;
    case KindStations:
    case KindPopular:
    case KindRecommended: {
        // Under the key of the request this reply answers.
        QString key = m_stationListKeys.take(finished.id());
        // take() also removes the entry, so the table does not grow with finished requests. An id
        // that was never entered gives an empty key, and then nothing is stored.
        saveStationsCache(key, text);
        break;
    }
    case KindGenres:
        saveGenresCache(text);
        break;
    case KindNetworks:
        saveNetworksCache(text);
        break;
    case KindCustom:
        switch (finished.requestType()) {
        case TypeExternalStations:
            saveExternalCache(text);
            break;
        case TypeTags:
            saveTagsCache(text);
            break;
        case TypeExcludeList:
            saveExcludeList(text);
            break;
        default:
            break;
        }
        break;
    default:
        // New-station lists and everything else are not kept.
        break;
    }
}

// ---- reading -----------------------------------------------------------------

bool LumetraAPI::isCacheFresh(QString &text, const QString &name)
{
    const QString stored = storedName(name);
    // The name decides first: "genres.xml" has become "genres.vtr" and matches "Genres." because
    // case is ignored. These directory lists therefore skip the administrator and age tests below.
    for (const char *list : {"ExcludeList.", "Genres.", "Tags.", "Networks."}) {
        if (stored.contains(QLatin1String(list), Qt::CaseInsensitive))
            return readCache(text, stored); // any age
    }
    const QString path = cacheFilePath(stored);
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    // Tests the bare file name, so an absolute path to a favourites file is recognised as well.
    if (QFileInfo(stored).fileName().startsWith(QLatin1String("favorites_")))
        return false;
    if (AppSettings::instance().IsAdminUser())
        return false;
    const QDateTime modified = QFileInfo(path).lastModified();
    const QDateTime now = QT_EXT::clock();
    // daysTo() counts changes of date, not spans of 24 hours. A file written on 1 March at 23:00
    // gives 7 during the whole of 8 March and 8 from midnight on, when it is too old.
    const qint64 days = modified.daysTo(now);
    qCDebug(lcDirectory) << "dt_last_modified " << modified;
    qCDebug(lcDirectory) << "dt_now " << now;
    qCDebug(lcDirectory) << "days to " << days;
    if (days > MaxStationListAgeDays)
        return false;
    return readCache(text, path);
}

bool LumetraAPI::isGenresCacheFresh(QString &text)
{
    return isCacheFresh(text, genresFileName());
}

bool LumetraAPI::isTagsCacheFresh(QString &text)
{
    return isCacheFresh(text, tagsFileName());
}

bool LumetraAPI::isNetworksCacheFresh(QString &text)
{
    return isCacheFresh(text, networksFileName());
}

bool LumetraAPI::isFavoritesCacheFresh(QString &text)
{
    return isCacheFresh(text, favoritesFileName());
}

bool LumetraAPI::forgetFavoritesCache()
{
    // Only the cache folder's copy is ours to remove.
    const QString path = AppSettings::instance().GetCacheFilePath(storedName(favoritesFileName()));
    // Having nothing to remove counts as success; only a file that exists and cannot be deleted
    // gives false.
    return path.isEmpty() || !QFile::exists(path) || QFile::remove(path);
}

bool LumetraAPI::isExternalCacheFresh(QString &text)
{
    return isCacheFresh(text, externalFavoritesFileName());
}

bool LumetraAPI::isExcludeListFresh(QString &text)
{
    return isCacheFresh(text, excludeListFileName());
}

// ---- stored replies parsed -----------------------------------------------------

int LumetraAPI::loadCache(const QString &text, int kind, int type, bool external)
{
    WaitCursor cursor;
    BASS::BaseRadioXmlRequest &builtIn = request();
    // The built-in request gets its id before the start is announced, so a listener that asks for
    // the id already sees the synchronous step.
    builtIn.setId(SyncStepId);
    notifyRequestStarted(SyncStepId);
    builtIn.prepare(kind, true);
    builtIn.setRequestType(type);
    // The flag is only ever raised here, not lowered: with external false, a value set through
    // setExternal stays in force during the parse.
    const bool wasExternal = m_external;
    if (external)
        m_external = true;
    builtIn.setData(text);
    parseReply(&builtIn);
    // Put back before the finish is announced, so listeners that start more work from there find
    // the caller's setting again.
    m_external = wasExternal;
    // Announced as free of errors whatever parseReply returned. Everything the parse hands on at
    // once arrives between the two announcements, as it does for a download.
    notifyRequestFinished(SyncStepId, false);
    return SyncStepId;
}

int LumetraAPI::loadGenresCache(const QString &text)
{
    return loadCache(text, KindGenres, 0);
}

int LumetraAPI::loadTagsCache(const QString &text)
{
    return loadCache(text, KindCustom, TypeTags);
}

int LumetraAPI::loadNetworksCache(const QString &text)
{
    return loadCache(text, KindNetworks, 0);
}

int LumetraAPI::loadStationsCache(const QString &text)
{
    // Popular and recommended lists are stored under the same kind of key as searches, and a text
    // loaded here is parsed as a plain station list whichever of them it came from.
    return loadCache(text, KindStations, 0);
}

int LumetraAPI::loadFavoritesCache(const QString &text)
{
    return loadCache(text, KindFavorites, 0);
}

int LumetraAPI::loadExternalCache(const QString &text)
{
    // The one loader that raises m_external, so the stations read from this list are marked as
    // external while they are handed on.
    return loadCache(text, KindCustom, TypeExternalStations, true);
}

int LumetraAPI::loadExcludeListCache(const QString &text)
{
    // Tags, external stations and exclusion rules share KindCustom; the type passed here is what
    // leads the parser to the right reader.
    return loadCache(text, KindCustom, TypeExcludeList);
}
