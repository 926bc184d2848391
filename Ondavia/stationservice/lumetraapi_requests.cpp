// The station service's requests: page addresses with the request suffix,
// the URL of every request kind and type, the forms of the station and stream
// edits sent through a hidden modal download, and the request operations that
// first ask the cache.
#include "lumetraapi.h"
#include "logcategories.h"

#include "stationservice/datetimedlg.h"
#include "environment.h"
#include "httpdownloaddlg.h"
#include "messageboxes.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "settings/countryapp.h"
#include "stringhelpers.h"
#include "webserviceconfig.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

namespace {

// One limit for the whole process, in milliseconds. It is returned by reference so that the setter
// can write through it.
int &editTimeLimit()
{
    static int ms = 30000;
    return ms;
}

// The prefixes a search text may start with that name a country or a genre.
bool startsWithPrefix(const QString &text, const QStringList &prefixes, QString &prefix)
{
    // The first candidate that fits wins, and case counts: "C:" does not match "c:". Without a
    // match the prefix argument stays untouched.
    for (const QString &candidate : prefixes) {
        if (text.startsWith(candidate)) {
            prefix = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

int LumetraAPI::editTimeLimitMs()
{
    return editTimeLimit();
}

// Zero or a negative value brings back the default of 30 seconds, so the limit cannot be switched
// off here.
void LumetraAPI::setEditTimeLimitMs(int ms)
{
    editTimeLimit() = ms > 0 ? ms : 30000;
}

// Encodes the text as UTF-8 percent codes, so "R&B" becomes "R%26B" and does not start a new
// parameter. The result is plain ASCII, which is why reading it as Latin-1 loses nothing.
QString LumetraAPI::encodeValue(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// ---- the request suffix and the page addresses --------------------------------

void LumetraAPI::requestSuffix(QString &text)
{
    // The key is the hash of the token's decimal text, not of the number, so the text that is
    // hashed has to be the very text that is sent.
    const quint32 token = QRandomGenerator::global()->generate();
    const QString tokenText = QString::number(token);
    // The suffix starts with "&", so it can only be added to an address that already has its "?".
    text += QStringLiteral("&app_version=") + encodeValue(productName() + QLatin1Char(' ') + appVersion());
    text += QStringLiteral("&token=") + tokenText;
    text += QStringLiteral("&key=") + QString::number(quint32(BASS::textHash(tokenText)));
}

// The form's counterpart of requestSuffix(): the same three names, but the values go in without
// percent encoding and app_version is the version alone, without the product name.
void LumetraAPI::requestFields(FieldMap &fields)
{
    const QString tokenText = QString::number(QRandomGenerator::global()->generate());
    fields.insert(QStringLiteral("app_version"), appVersion());
    fields.insert(QStringLiteral("token"), tokenText);
    fields.insert(QStringLiteral("key"), QString::number(quint32(BASS::textHash(tokenText))));
}

// Returns an empty string when no site is configured, which the URL builders test for. Each call
// draws a new token, so two addresses of the same page differ and cannot serve as a cache key.
QString LumetraAPI::stationPageUrl()
{
    const QString base = siteBase();
    if (base.isEmpty())
        return QString();
    QString url = base + QStringLiteral("radiostations3xml.aspx?");
    requestSuffix(url);
    return url;
}

QString LumetraAPI::userPageUrl()
{
    const QString base = siteBase();
    if (base.isEmpty())
        return QString();
    QString url = base + QStringLiteral("vtrstationsxml.aspx?");
    requestSuffix(url);
    return url;
}

// Another user, when one is set, takes the place of the signed-in account, and that one text is
// then both ID and name.
void LumetraAPI::serviceUser(QString &id, QString &name) const
{
    if (!m_otherUser.isEmpty()) {
        id = m_otherUser;
        name = m_otherUser;
        return;
    }
    const UserInfo &user = BASS::BaseRadioAPI::userAccount();
    id = user.userId;
    name = user.userName;
}

QString LumetraAPI::userSuffix(bool withPassword)
{
    QString id;
    QString name;
    serviceUser(id, name);
    QString text = QStringLiteral("&user_id=") + encodeValue(id) + QStringLiteral("&username=") + encodeValue(name);
    // The password never travels in an address: the one request that needs
    // it is a form over HTTPS (removeHistory).
    Q_UNUSED(withPassword);
    // The mere presence of custom_logo.png in the program's file path adds the flag; the file is
    // not read here.
    if (QFileInfo::exists(AppSettings::instance().GetAppFilePath(QStringLiteral("custom_logo.png"))))
        text += QStringLiteral("&custom=true");
    return text;
}

// ---- URL builders -------------------------------------------------------------

QString LumetraAPI::searchUrl(const QString &text, int encode)
{
    // An empty page address has to be returned as it is: with parameters added it would no longer
    // be empty, and a caller could not tell that there is no site.
    QString url = stationPageUrl();
    if (url.isEmpty())
        return url;
    // With encode 0 the text goes in unchanged, so the caller must have encoded it already.
    url += QStringLiteral("&search=") + (encode ? encodeValue(text) : text);
    url += QStringLiteral("&max_stations=%1").arg(m_maxStations);
    url += userSuffix(false);
    return url;
}

// Asks for a fixed 100 stations, independent of m_maxStations, and names no user, since the list
// is not a personal one.
QString LumetraAPI::popularUrl()
{
    QString url = stationPageUrl();
    if (!url.isEmpty())
        url += QStringLiteral("&search=popular") + QStringLiteral("&max_stations=%1").arg(100);
    return url;
}

QString LumetraAPI::recommendedUrl()
{
    QString url = stationPageUrl();
    if (!url.isEmpty())
        url += QStringLiteral("&search=recommended") + QStringLiteral("&max_stations=%1").arg(100);
    return url;
}

// The number of days comes from m_newStationsDays, which requestNewStationsSince() sets before it
// starts the request.
QString LumetraAPI::newStationsUrl()
{
    QString url = stationPageUrl();
    if (!url.isEmpty())
        url += QStringLiteral("&new_stations=%1").arg(m_newStationsDays);
    return url;
}

QString LumetraAPI::favoritesUrl()
{
    QString url = stationPageUrl();
    if (!url.isEmpty())
        url += QStringLiteral("&search=favorites") + userSuffix(false);
    return url;
}

// Without a signed-in account there is no address. The top ten variant asks for 20 entries through
// "topten", the plain history for 50 through "max_stations".
QString LumetraAPI::historyUrl(bool topTen)
{
    if (!signedIn())
        return QString();
    QString url = stationPageUrl();
    if (url.isEmpty())
        return url;
    url += QStringLiteral("&search=history") + userSuffix(false);
    if (topTen)
        url += QStringLiteral("&topten=%1").arg(20);
    else
        url += QStringLiteral("&max_stations=%1").arg(50);
    return url;
}

// Favourites are changed for the signed-in account itself, even while another user's lists are
// being shown. Both values go into one arg() call, which replaces the markers in a single pass;
// with chained calls the "%20" of an encoded blank in the first value could be taken for a marker.
QString LumetraAPI::addFavoriteUrl(const QString &stationId)
{
    QString url = stationPageUrl();
    if (!url.isEmpty())
        url += QStringLiteral("&action=add_favorite&station_id=%1&user_id=%2")
                   .arg(encodeValue(stationId), encodeValue(BASS::BaseRadioAPI::userAccount().userId));
    return url;
}

QString LumetraAPI::removeFavoriteUrl(const QString &stationId)
{
    QString url = stationPageUrl();
    if (!url.isEmpty())
        url += QStringLiteral("&action=remove_favorite&station_id=%1&user_id=%2")
                   .arg(encodeValue(stationId), encodeValue(BASS::BaseRadioAPI::userAccount().userId));
    return url;
}

// An empty result means refusal, and removeHistory() then sends nothing. The address carries no
// token or key, because removeHistoryFields() puts them into the form.
QString LumetraAPI::removeHistoryUrl(const QString &stationId)
{
    const QString base = siteBase();
    // The form carries the password: only over HTTPS, never in the address.
    if (stationId.isEmpty() || !base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return QString();
    return base + QStringLiteral("vtrstationsxml.aspx");
}

void LumetraAPI::removeHistoryFields(FieldMap &fields, const QString &stationId)
{
    requestFields(fields);
    fields.insert(QStringLiteral("type"), QStringLiteral("history"));
    fields.insert(QStringLiteral("station_id"), stationId);
    fields.insert(QStringLiteral("action"), QStringLiteral("remove"));
    QString id;
    QString name;
    serviceUser(id, name);
    fields.insert(QStringLiteral("user_id"), id);
    fields.insert(QStringLiteral("username"), name);
    fields.insert(QStringLiteral("password"), BASS::BaseRadioAPI::userAccount().password);
    if (QFileInfo::exists(AppSettings::instance().GetAppFilePath(QStringLiteral("custom_logo.png"))))
        fields.insert(QStringLiteral("custom"), QStringLiteral("true"));
}

// Blocks until the reply has been read. It returns 0 when nothing was sent and SyncStepId when the
// request was made, even if it failed; the outcome is told by the flag of notifyRequestFinished().
int LumetraAPI::removeHistory(const QString &stationId)
{
    if (!signedIn())
        return 0;
    const QString url = removeHistoryUrl(stationId);
    if (url.isEmpty()) {
        qCDebug(lcStations) << "removeHistory: refused, the station service is not reached over HTTPS";
        return 0;
    }
    FieldMap fields;
    removeHistoryFields(fields, stationId);
    notifyRequestStarted(SyncStepId);
    postForm(url, fields, QString(), KindStationEdit);
    // Has to follow postForm(), since lastRequestFailed() is to tell how that request ended.
    notifyRequestFinished(SyncStepId, lastRequestFailed());
    return SyncStepId;
}

QString LumetraAPI::failedStationUrl(const QString &stationId)
{
    const QString base = QT_EXT::serviceFolder(BASS::WebServiceConfig::global().stationReportUrl);
    if (base.isEmpty())
        return base;
    return base + QStringLiteral("add_failed_station_post.php?station_id=%1").arg(encodeValue(stationId));
}

// Turns a request type into its address. An empty string means that the type is unknown or that
// something it needs is missing, such as the service address, the user or a Live365 session. Types
// that depend on a search text, playlist or handle read it from members, which must be set before
// the call.
QString LumetraAPI::requestUrl(int type)
{
    const QString live365 = live365Base();
    const QString lastFm = lastFmAddress();
    const QString apiKey = encodeValue(BASS::WebServiceConfig::global().lastFmApiKey);
    const QString user = lastFmUser();
    const QString text = encodeValue(m_live365DirectoryText);
    // The Last.fm requests of one user.
    auto userList = [&](const char *method) {
        if (lastFm.isEmpty() || user.isEmpty())
            return QString();
        // Method and user are filled in by one arg() call and the API key is appended afterwards,
        // so percent codes in an encoded value are not mistaken for place markers.
        return lastFm + QStringLiteral("?method=%1&user=%2&api_key=").arg(QLatin1String(method), encodeValue(user))
            + apiKey;
    };
    auto live365Page = [&](const QString &path) { return live365.isEmpty() ? QString() : live365 + path; };

    switch (type) {
    case 1000:
        return siteBase().isEmpty() ? QString() : siteBase() + QStringLiteral("downloads/excludelist.xml");
    case 1001:
        return userList("user.getplaylists");
    case 1002:
        if (lastFm.isEmpty())
            return QString();
        return lastFm + QStringLiteral("?method=playlist.fetch&playlistURL=lastfm://playlist/%1&api_key=")
                            .arg(encodeValue(m_lastFmPlaylistId))
            + apiKey;
    case 1003:
        return live365Page(QStringLiteral("cgi-bin/directory.cgi?searchgenre=All&genre=All&site=xml&s_pls=%1"
                                          "&first=1&access=%2&maxspeed=256&rows=100")
                               .arg(text, live365Access()));
    case 1004: {
        // "pre" and "rec", in any case, are not genres but ask for the presets and recommendations
        // of a Live365 user. These two need a session; other texts are searched as a genre without
        // one.
        const bool presets = m_live365DirectoryText.compare(QLatin1String("pre"), Qt::CaseInsensitive) == 0;
        const bool recommended = m_live365DirectoryText.compare(QLatin1String("rec"), Qt::CaseInsensitive) == 0;
        // Tested before the session is asked for, so that no sign-in is tried when there is no
        // Live365 address.
        if (live365.isEmpty())
            return QString();
        if (presets || recommended) {
            // Must come before m_live365SessionId is put into the address. If no session can be
            // had, there is no address either.
            if (!ensureLive365Session())
                return QString();
            const QString genre = presets ? QStringLiteral("Presets") : QStringLiteral("Recommendations");
            return live365Page(QStringLiteral("cgi-bin/directory.cgi?genre=%1&sessionid=%2&site=xml&rows=100")
                                   .arg(genre, encodeValue(m_live365SessionId)));
        }
        return live365Page(QStringLiteral("cgi-bin/directory.cgi?searchgenre=All&genre=All&site=xml&s_genre=%1"
                                          "&first=1&access=%2&maxspeed=256&rows=100")
                               .arg(text, live365Access()));
    }
    case 1005:
        return live365Page(QStringLiteral("cgi-bin/directory.cgi?searchgenre=All&genre=All&site=xml&s_stn=%1"
                                          "&first=1&access=%2&maxspeed=256&rows=100")
                               .arg(text, live365Access()));
    case 1006:
        if (m_live365PlaylistBase.isEmpty())
            return QString();
        return m_live365PlaylistBase + encodeValue(m_live365PlaylistHandle);
    case 1007:
        // The imported stations are those of the signed-in account; another user set in
        // m_otherUser is not considered here.
        if (siteBase().isEmpty())
            return QString();
        return siteBase() + QStringLiteral("externalstationsxml.aspx") + QStringLiteral("?") + QStringLiteral("user_id=")
            + encodeValue(BASS::BaseRadioAPI::userAccount().userId);
    case 1008:
        return userList("user.getlovedtracks");
    case 1009:
        return userList("user.gettoptracks");
    case 1010:
        return userList("user.gettopartists");
    case 1011:
        if (lastFm.isEmpty())
            return QString();
        return lastFm + QStringLiteral("?method=tag.gettoptags&api_key=") + apiKey;
    case 1012:
        return tagsUrl();
    default:
        return QString();
    }
}

// ---- request operations ---------------------------------------------------------

int LumetraAPI::search(const QString &text, int force)
{
    // "Country:Region|National..." asks for the stations of the country
    // that have no state.
    if (text.contains(QLatin1String("National")) && text.split(QLatin1Char('|')).size() >= 2) {
        // The part before the first "|" is cut at its ":". "Country:Germany|National" gives
        // "Country:Germany" and then "Germany"; with no ":" in it the country stays empty.
        const QString first = text.section(QLatin1Char('|'), 0, 0);
        SearchQuery query;
        query.country = first.section(QLatin1Char(':'), 1, 1);
        return requestStationsByQuery(query, force != 0);
    }

    QString term = text;
    // Quotes are doubled, as SQL writes a quote inside a quoted text: "Rock 'n' Roll" becomes
    // "Rock ''n'' Roll". This happens before the cache key is built, so the key holds the doubled
    // form too.
    term.replace(QLatin1String("'"), QLatin1String("''"));
    // A kind prefix counts only at the start: "Music: Jazz" is a text search.
    QString prefix;
    CLangManager &language = CLangManager::instance();
    if (startsWithPrefix(term, {QStringLiteral("country:"), QStringLiteral("c:")}, prefix)) {
        // The prefix is cut off for the translation and put back, so that the country table sees
        // the bare name: for "c:Deutschland" it is asked for "Deutschland".
        term = prefix + language.translateCountry(term.mid(prefix.size()));
    } else if (startsWithPrefix(term, {QStringLiteral("genre:"), QStringLiteral("g:")}, prefix)) {
        QString genre = term.mid(prefix.size());
        // translateGenre() changes its argument in place, unlike translateCountry(), hence the
        // separate variable.
        language.translateGenre(genre);
        term = prefix + genre;
    }

    // The cache knows a list by the exact text asked for.
    const QString key = QStringLiteral("stations_") + term + QStringLiteral(".xml");
    // Holding Shift works like force and goes past the cache. The base's search() is called by its
    // qualified name, because an unqualified call would come back to this method.
    if (force || (QT_EXT::keyboardModifiers() & Qt::ShiftModifier))
        return keyedRequest(BASS::BaseRadioAPI::search(term, 1), key);
    int id = 0;
    if (replayCachedStations(key, id))
        return id;
    return keyedRequest(BASS::BaseRadioAPI::search(term, 1), key);
}

// Remembers under which cache key the answer to a request belongs. An ID of 0 or less stands for
// no request and is passed on without an entry.
int LumetraAPI::keyedRequest(int id, const QString &key)
{
    if (id > 0)
        m_stationListKeys.insert(id, key);
    return id;
}

int LumetraAPI::requestPopular(bool force)
{
    // The fixed name takes the place of a search text, giving the key
    // "stations_popular_stations.xml". Reading and storing must use the same key, or the stored
    // list would not be found again.
    const QString key = QStringLiteral("stations_") + QStringLiteral("popular_stations") + QStringLiteral(".xml");
    if (!force) {
        int id = 0;
        if (replayCachedStations(key, id))
            return id;
    }
    return keyedRequest(asyncRequest(popularUrl(), KindPopular), key);
}

int LumetraAPI::requestRecommended(bool force)
{
    const QString key = QStringLiteral("stations_") + QStringLiteral("recommended_stations") + QStringLiteral(".xml");
    if (!force) {
        int id = 0;
        if (replayCachedStations(key, id))
            return id;
    }
    return keyedRequest(asyncRequest(recommendedUrl(), KindRecommended), key);
}

int LumetraAPI::requestGenres(bool force)
{
    QString text;
    // With force the cache is not even looked at. A cached text that is empty counts as a miss, so
    // the list is then fetched instead of being shown empty.
    if (!force && cachedList(CachedGenres, QString(), text) && !text.isEmpty())
        return replayList(CachedGenres, text);
    return asyncRequest(genresUrl(), KindGenres);
}

int LumetraAPI::requestNetworks(bool force)
{
    QString text;
    if (!force && cachedList(CachedNetworks, QString(), text) && !text.isEmpty())
        return replayList(CachedNetworks, text);
    return asyncRequest(networksUrl(), KindNetworks);
}

int LumetraAPI::requestTags(bool force)
{
    QString text;
    if (!force && cachedList(CachedTags, QString(), text) && !text.isEmpty())
        return replayList(CachedTags, text);
    // The table is emptied just before a fetch, so that the new tags do not add to those of an
    // earlier reply; a replay from the cache does not pass here.
    m_tagTable.clear();
    return requestCustom(1012);
}

int LumetraAPI::requestExcludeList(bool force)
{
    QString text;
    if (!force && cachedList(CachedExcludeList, QString(), text) && !text.isEmpty())
        return replayList(CachedExcludeList, text);
    return requestCustom(1000);
}

int LumetraAPI::requestFavorites(bool force)
{
    // The favourites file is written but never answers: the list is always
    // fetched again.
    QString text;
    if (!force)
        cachedList(CachedFavorites, QString(), text);
    // There has to be someone whose favourites can be asked for: the signed-in account or another
    // user. Otherwise 0 is returned and no request starts.
    if (!signedIn() && m_otherUser.isEmpty())
        return 0;
    return asyncRequest(favoritesUrl(), KindFavorites);
}

int LumetraAPI::requestExternalStations(bool force)
{
    QString text;
    const bool cached = cachedList(CachedExternal, QString(), text);
    // A fetch needs an account. When the cache cannot serve and nobody is signed in, 1 is returned
    // without a request.
    if (!cached || text.isEmpty() || force)
        return signedIn() ? requestCustom(1007) : 1;
    return replayList(CachedExternal, text);
}

// Settles the number of days and then starts the request. Without ask it is 0, a days value other
// than 0 is taken as given, and otherwise the user picks it in a dialog.
int LumetraAPI::requestNewStationsSince(bool ask, int days)
{
    if (!ask) {
        m_newStationsDays = 0;
    } else if (days != 0) {
        m_newStationsDays = days;
    } else {
        // Repeats until a usable answer comes: 10 shows the message and asks again, 5 is taken, 0
        // is taken as 0, and a negative answer becomes 7. Cancelling leaves m_newStationsDays as
        // it was and returns 0.
        for (;;) {
            DateTimeDlg dialog(QT_EXT::mainWidget());
            if (dialog.exec() != QDialog::Accepted)
                return 0;
            int picked = dialog.daysFrom();
            if (picked > 7) {
                QT_EXT::msgInformation(QStringLiteral("%1 %2.").arg(7).arg(tr("days is maximum. Please try again")));
                continue;
            }
            if (picked < 0)
                picked = 7;
            m_newStationsDays = picked;
            break;
        }
    }
    // Comes last because newStationsUrl() reads m_newStationsDays when the address is built.
    return BASS::BaseRadioAPI::requestNewStations(ask ? 1 : 0);
}

int LumetraAPI::addFavoriteOnline(const QString &)
{
    // The service changes the online favourites list itself.
    return 1;
}

int LumetraAPI::removeFavoriteOnline(const QString &)
{
    return 1;
}

// ---- the countries file ---------------------------------------------------------

int LumetraAPI::listRegions()
{
    notifyRequestStarted(SyncStepId);
    const NS_COUNTRIES::CCountriesFile &countries = AppSettings::instance().GetCountriesFile();
    for (const QString &name : countries.regionMap()) {
        // One member record is reused for all regions and passed by pointer, so a receiver must
        // take what it needs while the signal runs.
        m_region.clear();
        m_region.setName(name);
        Q_EMIT signal_regionFound(&m_region);
    }
    m_region.clear();
    notifyRequestFinished(SyncStepId, false);
    return 1;
}

// The number is a position in the region map's values, the order in which listRegions() reports
// the names. A position out of range gives an empty region name.
int LumetraAPI::listCountries(int region)
{
    const QStringList names = AppSettings::instance().GetCountriesFile().regionMap().values();
    return listCountriesOfRegion(names.value(region));
}

int LumetraAPI::listCountriesOfRegion(const QString &region)
{
    notifyRequestStarted(SyncStepId);
    QList<NS_COUNTRIES::CountryApp *> list;
    AppSettings::instance().GetCountriesFile().countriesOfRegion(region, list);
    // The entries are pointers obtained from the countries file; they are handed to the signal as
    // they are and not deleted here.
    for (const NS_COUNTRIES::CountryApp *country : qAsConst(list))
        Q_EMIT signal_countryFound(country);
    notifyRequestFinished(SyncStepId, false);
    return SyncStepId;
}

int LumetraAPI::listCountryStates(const QString &country)
{
    notifyRequestStarted(SyncStepId);
    const NS_COUNTRIES::CountryApp *found = AppSettings::instance().GetCountriesFile().findCountry(country);
    const NS_COUNTRIES::StateMap *states = found ? found->statesByName() : nullptr;
    // An unknown country and a country without states are treated alike: the finish is still
    // reported, so the start above has its counterpart, and 0 says that nothing was listed.
    if (!states || states->isEmpty()) {
        notifyRequestFinished(SyncStepId, false);
        return 0;
    }
    for (const NS_COUNTRIES::CountryState &state : *states)
        Q_EMIT signal_countryStateFound(&state);
    notifyRequestFinished(SyncStepId, false);
    return SyncStepId;
}

// ---- field maps ------------------------------------------------------------------

void LumetraAPI::stationFields(FieldMap &fields, Preset &preset)
{
    // A preset without a station ID is given its IDs here, so filling the form can change the
    // caller's preset.
    if (preset.stationId().isEmpty())
        preset.ensureIds();
    fields.insert(QStringLiteral("station_id"), preset.stationId());
    fields.insert(QStringLiteral("station_name"), preset.stationName());
    fields.insert(QStringLiteral("website"), preset.website());
    fields.insert(QStringLiteral("genre"), preset.genre());
    fields.insert(QStringLiteral("country"), preset.country());
    fields.insert(QStringLiteral("country_state"), preset.countryState());
    fields.insert(QStringLiteral("city"), preset.city());
    fields.insert(QStringLiteral("comment"), preset.comment());
    fields.insert(QStringLiteral("network"), preset.network());
}

void LumetraAPI::streamFields(FieldMap &fields, PresetStream &stream)
{
    // As with stations, a missing ID is made first and stays in the caller's stream. Flag and type
    // are sent as text: metadata as "1" or "0", the type as its number.
    if (stream.streamId().isEmpty())
        stream.ensureId();
    fields.insert(QStringLiteral("stream_id"), stream.streamId());
    fields.insert(QStringLiteral("stream_url"), stream.url());
    fields.insert(QStringLiteral("bitrate"), stream.bitrate());
    fields.insert(QStringLiteral("metadata"), stream.hasMetadata() ? QStringLiteral("1") : QStringLiteral("0"));
    fields.insert(QStringLiteral("stream_type"), QString::number(stream.streamType()));
}

void LumetraAPI::stationIdField(FieldMap &fields, const QString &stationId, PresetStream &stream)
{
    // The stream's own fields do not say which station it belongs to, so adding and updating a
    // stream send the station ID along.
    fields.insert(QStringLiteral("station_id"), stationId);
    streamFields(fields, stream);
}

void LumetraAPI::newStationFields(FieldMap &fields, Preset &preset)
{
    fields.insert(QStringLiteral("action"), QStringLiteral("new_station"));
    stationFields(fields, preset);
    const PresetStreamPtr stream = preset.currentStream();
    // A new station may come without a usable stream; the form then holds the station's fields
    // alone.
    if (stream && !stream->isEmpty())
        streamFields(fields, *stream);
}

void LumetraAPI::newStreamFields(FieldMap &fields, const QString &stationId, PresetStream &stream)
{
    fields.insert(QStringLiteral("action"), QStringLiteral("new_stream"));
    stationIdField(fields, stationId, stream);
}

void LumetraAPI::deleteStreamFields(FieldMap &fields, PresetStream &stream)
{
    // The stream is named by its own ID, and no station ID is sent.
    fields.insert(QStringLiteral("action"), QStringLiteral("delete_stream"));
    streamFields(fields, stream);
}

void LumetraAPI::deleteStationFields(FieldMap &fields, Preset &preset)
{
    fields.insert(QStringLiteral("action"), QStringLiteral("delete_station"));
    stationFields(fields, preset);
}

void LumetraAPI::updateStationFields(FieldMap &fields, Preset &preset)
{
    fields.insert(QStringLiteral("action"), QStringLiteral("update_station"));
    stationFields(fields, preset);
}

void LumetraAPI::updateLogoFields(FieldMap &fields, Preset &preset)
{
    fields.insert(QStringLiteral("action"), QStringLiteral("update_station_logo"));
    // The logo form is kept small: it does not go through stationFields(), so no ID is made here
    // and the preset's ID is sent as it stands.
    fields.insert(QStringLiteral("station_id"), preset.stationId());
    fields.insert(QStringLiteral("logo"), preset.logoPath(false));
}

void LumetraAPI::updateStreamFields(FieldMap &fields, const QString &stationId, PresetStream &stream)
{
    fields.insert(QStringLiteral("action"), QStringLiteral("update_stream"));
    stationIdField(fields, stationId, stream);
}

// ---- edits -------------------------------------------------------------------------

int LumetraAPI::addStation(Preset &preset)
{
    // The edit operations share one path: an action and its fields are gathered, then
    // postStationEdit() adds version, token and key, posts the form and reports start and finish.
    // The call returns when that is done.
    FieldMap fields;
    newStationFields(fields, preset);
    return postStationEdit(fields, tr("Adding Station..."));
}

int LumetraAPI::addStream(const QString &stationId, PresetStream &stream)
{
    FieldMap fields;
    newStreamFields(fields, stationId, stream);
    return postStationEdit(fields, tr("Adding Stream..."));
}

int LumetraAPI::deleteStream(PresetStream &stream)
{
    FieldMap fields;
    deleteStreamFields(fields, stream);
    return postStationEdit(fields, tr("Deleting Stream..."));
}

int LumetraAPI::deleteStation(Preset &preset)
{
    FieldMap fields;
    deleteStationFields(fields, preset);
    return postStationEdit(fields, tr("Deleting Station..."));
}

int LumetraAPI::updateStation(Preset &preset)
{
    FieldMap fields;
    updateStationFields(fields, preset);
    return postStationEdit(fields, tr("Updating Station..."));
}

int LumetraAPI::updateLogo(Preset &preset)
{
    FieldMap fields;
    updateLogoFields(fields, preset);
    return postStationEdit(fields, tr("Updating Logo..."));
}

int LumetraAPI::updateStream(const QString &stationId, PresetStream &stream)
{
    FieldMap fields;
    updateStreamFields(fields, stationId, stream);
    return postStationEdit(fields, tr("Updating Stream..."));
}

// True means that a reply came back, not that the service agreed; its answer is in the request's
// result code.
bool LumetraAPI::postForm(const QString &url, FieldMap &fields, const QString &statusText, int kind)
{
    return runHidden(url, &fields, statusText, kind);
}

bool LumetraAPI::runBlockingRequest(const QString &url, int kind)
{
    // The base's caption is for a shown dialog; this one runs hidden.
    setProgressCaption(QString());
    return runHidden(url, nullptr, QString(), kind);
}

// Runs one request to its end and leaves the outcome in request(). The result code is 0 when no
// reply came, and an envelope sets 1 for "ok" or 2 for another answer. A null form means that the
// address is fetched without form fields.
bool LumetraAPI::runHidden(const QString &url, FieldMap *form, const QString &statusText, int kind)
{
    // Prepared before the download, because parseReply() later picks its handler by this kind.
    request().prepare(kind, true);
    QT_EXT::HttpDownloadDlg dialog(nullptr);
    dialog.setHeading(statusText);
    // Nothing pops up on failure; the error text is stored in the request below for the caller to
    // show.
    dialog.setShowErrors(false);
    if (form)
        dialog.setRequest(url, *form, true);
    else
        dialog.setUrl(url);
    if (!BASS::BaseRadioAPI::userAgent().isEmpty())
        dialog.client().setUserAgent(BASS::BaseRadioAPI::userAgent());
    // A service that never answers must not hold the program forever.
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    // The dialog is the context object, so the connection ends with it. The lambda uses two locals
    // by reference, which is sound because both outlive the timer declared after them.
    QObject::connect(&limit, &QTimer::timeout, &dialog, [&dialog, &timedOut]() {
        timedOut = true;
        dialog.stopDownload();
    });
    limit.start(editTimeLimitMs());
    // The timer can fire only while events are processed, that is, while execDownload() waits. It
    // is stopped right afterwards so that a late timeout cannot mark a finished download.
    const int done = dialog.execDownload(false);
    limit.stop();
    // timedOut is tested as well as the return value, so a stopped download is a failure whatever
    // execDownload() returned.
    if (done != 1 || timedOut) {
        QString text = timedOut ? tr("The station service did not answer") : dialog.errorText();
        if (text.isEmpty())
            text = tr("The request failed");
        request().setErrorMessage(text);
        request().setResultCode(0);
        return false;
    }
    request().setData(dialog.responseText());
    parseReply(&request());
    // When the envelope is still pending after the token loop, it is looked for in the raw text
    // instead. A status of " OK" with the message "Done" gives code 1 and the text "Done".
    if (request().isEnvelopePending()) {
        request().setEnvelopePending(false);
        parseError(request().data(), &request());
    }
    return true;
}

int LumetraAPI::postStationEdit(FieldMap &fields, const QString &statusText)
{
    // Without a site nothing is sent and no start is reported, so no finish is owed either.
    const QString base = siteBase();
    if (base.isEmpty())
        return 0;
    notifyRequestStarted(SyncStepId);
    requestFields(fields);
    postForm(base + QStringLiteral("radiostations3xml.aspx"), fields, statusText, KindStationEdit);
    notifyRequestFinished(SyncStepId, lastRequestFailed());
    return SyncStepId;
}

// Compares a preset with the service's record and takes over the changes. Returns 1 when the
// preset was updated, -1 when the record is marked for deletion, and 0 otherwise, which includes a
// missing record and a failed download.
int LumetraAPI::refreshStation(Preset &preset, bool interactive)
{
    QString status = QStringLiteral("<b>{STATION_NAME}</b> ");
    status.replace(QLatin1String("{STATION_NAME}"), preset.stationName());
    const QString base = siteBase();
    const QString where = refreshStationClause(preset.stationId(), preset.stationName());

    int result = 0;
    QString reply;
    bool downloaded = false;
    // Without a condition that picks out the station nothing is asked.
    if (!base.isEmpty() && !where.isEmpty()) {
        FieldMap fields;
        requestFields(fields);
        sqlPostFields(fields, stationListQuery(QStringLiteral("TOP 1"), where));
        QT_EXT::HttpDownloadDlg dialog(nullptr);
        dialog.setHeading(status);
        dialog.setShowErrors(interactive);
        dialog.setDetectEncodedUrls(false);
        dialog.setRequest(base + QStringLiteral("radiostations3xml.aspx"), fields, true);
        QTimer limit;
        // Declared outside the branch because the timer's lambda writes to it while execDownload()
        // runs, after the branch has ended.
        bool timedOut = false;
        // Only the run without user interaction gets a time limit.
        if (!interactive) {
            limit.setSingleShot(true);
            QObject::connect(&limit, &QTimer::timeout, &dialog, [&dialog, &timedOut]() {
                timedOut = true;
                dialog.stopDownload();
            });
            limit.start(editTimeLimitMs());
        }
        downloaded = dialog.execDownload(interactive) == 1 && !timedOut;
        if (downloaded)
            reply = dialog.responseText();
    }

    if (downloaded) {
        // station() is the record shared by the list handlers, so what an earlier reply left in it
        // has to go first. If this reply holds no station, the record stays empty and the result
        // is 0.
        station().clear();
        setSuppressNext(true);
        // A request of its own is parsed here, so the data and result code in request() stay as
        // they were. The suppression is set before the parse and lifted after it.
        BASS::BaseRadioXmlRequest parsed(this);
        parsed.prepare(KindStations, true);
        parsed.setData(reply);
        parseReply(&parsed);
        setSuppressNext(false);
        const BASS::Station &found = station();
        // The station's streams in the reply's order (a record that only
        // has its working stream gives that one).
        QList<const BASS::StationStream *> streams;
        for (const BASS::StationStream *stream : found.streams()) {
            if (stream && !stream->url().isEmpty())
                streams.append(stream);
        }
        if (streams.isEmpty() && !found.currentStream().url().isEmpty())
            streams.append(&found.currentStream());
        // Tested first, so a preset whose record is marked for deletion keeps its website and
        // streams.
        if (found.comment().contains(QLatin1String("To be deleted"))) {
            result = -1;
        } else if (found.stationID().isEmpty() && streams.isEmpty()) {
            result = 0;
        } else {
            // The tests run from website to streams, and the first difference ends the search. The
            // website is taken over at once, while the streams are rebuilt further down.
            bool changed = false;
            if (found.website() != preset.website()) {
                preset.setWebsite(found.website());
                changed = true;
            }
            if (!changed && streams.size() != preset.streamCount())
                changed = true;
            // The counts are equal here, so a replaced stream shows as an address the preset
            // lacks: with A and B in the reply and A and C in the preset, B is the difference.
            for (int i = 0; !changed && i < streams.size(); ++i)
                changed = !preset.containsUrl(streams.at(i)->url());
            // Even with equal addresses, a preset stream of unknown type or with bitrate 0 counts
            // as a change, so that the reply's values can fill the gap.
            for (int i = 0; !changed && i < preset.streamCount(); ++i) {
                const PresetStreamPtr &stream = preset.streams().at(i);
                const QString type = stream->streamTypeName();
                changed = type.isEmpty() || type == QLatin1String("Unknown") || stream->bitrateValue() == 0;
            }
            result = changed ? 1 : 0;
        }
        if (result == 1) {
            // Read before clearStreams(), which removes the stream it comes from.
            const int currentType = preset.currentOrNewStream()->streamType();
            preset.clearStreams(true);
            for (int i = 0; i < streams.size(); ++i) {
                const BASS::StationStream *stream = streams.at(i);
                PresetStream copy;
                copy.setUrl(stream->url());
                copy.setBitrate(stream->bitrate());
                copy.setStreamType(stream->streamType());
                copy.setMetadata(stream->hasMetadata());
                // The flag is set for the first stream and for those with the type the preset's
                // current stream had. For an old type of 1 and a reply with types 7 and 1 both are
                // flagged; if no type matches, the first alone is.
                preset.addStream(copy, i == 0 || stream->streamType() == currentType);
            }
        }
        // Must stay behind the copying, because found and the pointers in streams refer to this
        // record.
        station().clear();
    }

    if (result == 1)
        status += tr("Has been updated from the online database");
    else if (result == -1)
        status += tr("Has probably been deleted from the online database");
    else
        status += tr("No changes found in the online database");
    if (interactive)
        QT_EXT::msgInformation(status);
    return result;
}

// ---- the cache of station lists ---------------------------------------------------

bool LumetraAPI::replayCachedStations(const QString &key, int &id)
{
    QString text;
    // A fresh but empty text is a miss. id is written only when true is returned, so the caller's
    // value stays as it was otherwise.
    if (!cachedList(CachedStations, key, text) || text.isEmpty())
        return false;
    id = replayList(CachedStations, text);
    return true;
}

bool LumetraAPI::cachedList(CachedList list, const QString &key, QString &text)
{
    // Cleared first, so that after a miss the caller does not find text of an earlier list. The
    // key matters for station lists alone, where an empty key is a miss; the other lists have one
    // cache each.
    text.clear();
    switch (list) {
    case CachedStations:
        return !key.isEmpty() && isCacheFresh(text, stationsCacheName(key));
    case CachedGenres:
        return isGenresCacheFresh(text);
    case CachedNetworks:
        return isNetworksCacheFresh(text);
    case CachedTags:
        return isTagsCacheFresh(text);
    case CachedExcludeList:
        return isExcludeListFresh(text);
    case CachedFavorites:
        return isFavoritesCacheFresh(text);
    case CachedExternal:
        return isExternalCacheFresh(text);
    }
    return false;
}

// The counterpart of cachedList(): it takes the text found there, so the two calls must name the
// same list. The loader's return value is passed on as the request's ID.
int LumetraAPI::replayList(CachedList list, const QString &text)
{
    switch (list) {
    case CachedStations:
        return loadStationsCache(text);
    case CachedGenres:
        return loadGenresCache(text);
    case CachedNetworks:
        return loadNetworksCache(text);
    case CachedTags:
        return loadTagsCache(text);
    case CachedExcludeList:
        return loadExcludeListCache(text);
    case CachedFavorites:
        return loadFavoritesCache(text);
    case CachedExternal:
        return loadExternalCache(text);
    }
    return 0;
}
