// The SQL the station service runs for this client: the station list query
// with its limit and condition clause, the clauses of each request, and the
// two ways a query travels (base64 in a GET address or in a form).
//
// Every value from the user, a station, a preset or a search enters a query
// through sqlLiteral() only, and the query template is filled in one pass, so
// a value never becomes SQL and never fills a placeholder.
#include "lumetraapi.h"
#include "logcategories.h"

#include "environment.h"

#include <QDate>
#include <QStringList>
#include <QUrl>

namespace {

// The join with RadioStreams lets a condition name stream columns such as Bitrate, and leaves out
// stations that have no stream. The nested SELECT then returns the station's whole stream list,
// not just the streams that met the condition.
const char *const kStationListTemplate =
    "SELECT {TOP} RadioStations.StationID, RadioStations.StationName, RadioStations.Website, "
    "RadioStations.Genre, RadioStations.Country, RadioStations.CountryState, RadioStations.City, "
    "RadioStations.Comment, RadioStations.Network, RadioStations.Tags, RadioStations.Logo, "
    "RadioStations.PlayCount, RadioStations.NationalOnly, RadioStations.DateAdded, "
    "(SELECT RadioStreams.StreamID, RadioStreams.URL, RadioStreams.Bitrate, RadioStreams.StreamType, "
    "RadioStreams.Metadata, RadioStreams.OpenAsWebsite, RadioStreams.CustomTag, RadioStreams.PlaylistOptions, "
    "RadioStreams.OfflineCount FROM RadioStreams WHERE RadioStreams.StationID = RadioStations.StationID "
    "FOR XML AUTO, TYPE) "
    "FROM RadioStations INNER JOIN RadioStreams ON RadioStations.StationID = RadioStreams.StationID "
    "{SQL_WHERE} FOR XML AUTO, ELEMENTS";

const char *const kRandomOrder = "ORDER BY NEWID()";

// This Unicode category covers U+0000 to U+001F and U+007F to U+009F, so tabs and line breaks
// count as control characters too.
bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

// "<column> = N'value'"; false for a value that may not be sent.
bool equals(const QString &column, const QString &value, QString &condition)
{
    QString literal;
    if (!LumetraAPI::sqlLiteral(value, literal))
        return false;
    // The column goes into the SQL unquoted, so callers must pass fixed text there. When the value
    // is refused, condition keeps what it held before.
    condition = column + QStringLiteral(" = ") + literal;
    return true;
}

// "<column> LIKE N'%value%'"; false for a value that may not be sent.
bool contains(const QString &column, const QString &value, QString &condition)
{
    QString literal;
    // The percent signs are added before quoting so that they end up inside the literal: rock
    // becomes N'%rock%'.
    if (!LumetraAPI::sqlLiteral(QLatin1Char('%') + value + QLatin1Char('%'), literal))
        return false;
    condition = column + QStringLiteral(" LIKE ") + literal;
    return true;
}

// "Genre contains it, or Tags contain it" in parentheses.
bool genreOrTags(const QString &value, QString &condition)
{
    QString genre;
    QString tags;
    if (!contains(QStringLiteral("RadioStations.Genre"), value, genre)
        || !contains(QStringLiteral("RadioStations.Tags"), value, tags))
        return false;
    // The parentheses matter once this is joined to a country with AND. AND binds tighter than OR,
    // so without them a tag match from any country would pass.
    condition = QLatin1Char('(') + genre + QStringLiteral(" OR ") + tags + QLatin1Char(')');
    return true;
}

// The result is never empty, even for an empty condition, which gives a random pick from all
// stations. Callers can therefore use an empty string to mean that a value was refused.
QString withRandomOrder(const QString &condition)
{
    if (condition.isEmpty())
        return QLatin1String(kRandomOrder);
    return QStringLiteral("WHERE ") + condition + QLatin1Char(' ') + QLatin1String(kRandomOrder);
}

} // namespace

// ---- quoting and the template ---------------------------------------------------

bool LumetraAPI::sqlLiteral(const QString &value, QString &literal)
{
    // Clearing first means a refused value leaves an empty literal. It also means value and
    // literal must be two different strings, or the value would be lost before it is read.
    literal.clear();
    for (const QChar c : value) {
        if (isControl(c)) {
            qCDebug(lcStations) << "station service query refused: a value holds a control character";
            return false;
        }
    }
    QString quoted = value;
    // Doubling each quote keeps it inside the literal: O'Brien becomes N'O''Brien'. The N prefix
    // marks Unicode text, so letters outside the server's code page survive.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    literal = QStringLiteral("N'") + quoted + QLatin1Char('\'');
    return true;
}

// Both arguments go in as they are, so they must be finished SQL: top is empty or like TOP 20, and
// where is a complete clause including its WHERE or ORDER BY.
QString LumetraAPI::stationListQuery(const QString &top, const QString &where)
{
    // Filled from the fixed text only: what a value holds is never looked at.
    const QString form = QLatin1String(kStationListTemplate);
    const QString topMark = QStringLiteral("{TOP}");
    const QString whereMark = QStringLiteral("{SQL_WHERE}");
    const int topAt = form.indexOf(topMark);
    const int whereAt = form.indexOf(whereMark);
    // The result is cut from the template by position: the text before {TOP}, the text between the
    // marks, and the text after {SQL_WHERE}. This needs {TOP} to come first. With {TOP} at 7 and 5
    // characters long, the middle piece starts at 12. Replacing the marks one after the other
    // would instead search text that had already been inserted.
    return form.left(topAt) + top + form.mid(topAt + topMark.size(), whereAt - topAt - topMark.size()) + where
        + form.mid(whereAt + whereMark.size());
}

// This query has its own limit and order and no placeholders, so it goes to requestBySql()
// directly. The join with StationsLike leaves out stations without a row there.
QString LumetraAPI::top50Query()
{
    return QStringLiteral(
        "SELECT Top(50) RadioStations.StationID, RadioStations.StationName, RadioStreams.StreamID, "
        "RadioStreams.URL AS URL, RadioStreams.StreamType, RadioStreams.OpenAsWebsite, RadioStreams.OfflineCount, "
        "RadioStreams.Metadata, RadioStreams.Bitrate, RadioStreams.CustomTag, RadioStations.Website, "
        "RadioStations.Genre, RadioStations.Logo, RadioStations.Network, RadioStations.Region, "
        "RadioStations.Comment, RadioStations.City, RadioStations.CountryState, RadioStations.Country "
        "FROM RadioStations INNER JOIN RadioStreams ON RadioStations.StationID = RadioStreams.StationID "
        "INNER JOIN StationsLike ON RadioStations.StationID = StationsLike.StationID "
        "ORDER BY StationsLike.LikeCount DESC FOR XML AUTO, ELEMENTS");
}

// ---- clauses ----------------------------------------------------------------------

QString LumetraAPI::stationsByQueryClause(const SearchQuery &query)
{
    // Each filled field adds one condition, and all of them must hold. An empty result means
    // either that no field was set or that a value was refused; requestStationsByQuery() sends
    // nothing in both cases.
    QStringList conditions;
    QString condition;
    if (!query.country.isEmpty()) {
        if (!equals(QStringLiteral("RadioStations.Country"), query.country, condition))
            return QString();
        // A country without a state asks only for stations that have no state of their own, stored
        // as NULL or as empty text. It does not return the stations of all states.
        conditions << condition;
        if (query.countryState.isEmpty())
            conditions << QStringLiteral("(RadioStations.CountryState IS NULL OR RadioStations.CountryState = N'')");
    }
    if (!query.countryState.isEmpty()) {
        if (!equals(QStringLiteral("RadioStations.CountryState"), query.countryState, condition))
            return QString();
        conditions << condition;
    }
    if (!query.genre.isEmpty()) {
        if (!contains(QStringLiteral("RadioStations.Genre"), query.genre, condition))
            return QString();
        conditions << condition;
    }
    if (!query.tags.isEmpty()) {
        if (!contains(QStringLiteral("RadioStations.Tags"), query.tags, condition))
            return QString();
        conditions << condition;
    }
    if (!query.network.isEmpty()) {
        if (!equals(QStringLiteral("RadioStations.Network"), query.network, condition))
            return QString();
        conditions << condition;
    }
    // Zero means no filter, so the column value is sent shifted by one: 1 asks for Metadata = 0
    // and 2 for Metadata = 1. The stream type below has no such shift.
    if (query.metadata != 0)
        conditions << QStringLiteral("RadioStreams.Metadata = %1").arg(query.metadata - 1);
    if (query.streamType != 0)
        conditions << QStringLiteral("RadioStreams.StreamType = %1").arg(query.streamType);
    // The three values select bands, not exact rates: 64 means below 64, 128 means 64 up to and
    // including 128, and 256 means above 128. A stream of exactly 64 belongs to the middle band.
    // Any other value adds no condition.
    if (query.bitrate == 64) {
        conditions << QStringLiteral("RadioStreams.Bitrate < 64");
    } else if (query.bitrate == 128) {
        conditions << QStringLiteral("RadioStreams.Bitrate >= 64") << QStringLiteral("RadioStreams.Bitrate <= 128");
    } else if (query.bitrate == 256) {
        conditions << QStringLiteral("RadioStreams.Bitrate > 128");
    }
    if (conditions.isEmpty())
        return QString();
    return QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "));
}

// The key decides how value is read: g: and t: search genre and tags, c: takes it as a country,
// and any other non-empty key is itself the country. An empty result always means a refused value.
QString LumetraAPI::randomStationsClause(const QString &value, const QString &key)
{
    QString condition;
    QString country;
    if (value.isEmpty() && key.isEmpty())
        return withRandomOrder(QString());
    if (key.isEmpty()) {
        QString genre;
        QString tags;
        if (!equals(QStringLiteral("RadioStations.Country"), value, country)
            || !contains(QStringLiteral("RadioStations.Genre"), value, genre)
            || !contains(QStringLiteral("RadioStations.Tags"), value, tags))
            return QString();
        // No parentheses are needed here, because only ORDER BY follows the condition.
        return withRandomOrder(country + QStringLiteral(" OR ") + genre + QStringLiteral(" OR ") + tags);
    }
    if (key == QLatin1String("g:") || key == QLatin1String("t:")) {
        if (!genreOrTags(value, condition))
            return QString();
        return withRandomOrder(condition);
    }
    if (key == QLatin1String("c:")) {
        if (!equals(QStringLiteral("RadioStations.Country"), value, country))
            return QString();
        return withRandomOrder(country);
    }
    // From here on the key is a country name. An empty value gives any station of that country;
    // otherwise genre or tags must match as well.
    if (!equals(QStringLiteral("RadioStations.Country"), key, country))
        return QString();
    if (value.isEmpty())
        return withRandomOrder(country);
    if (!genreOrTags(value, condition))
        return QString();
    return withRandomOrder(country + QStringLiteral(" AND ") + condition);
}

// Genre wins: the country is used only when genre is empty. With both empty the condition stays
// empty and any station may be picked.
QString LumetraAPI::similarStationsClause(const QString &genre, const QString &country)
{
    QString condition;
    if (!genre.isEmpty()) {
        if (!genreOrTags(genre, condition))
            return QString();
    } else if (!country.isEmpty()) {
        if (!equals(QStringLiteral("RadioStations.Country"), country, condition))
            return QString();
    }
    return withRandomOrder(condition);
}

QString LumetraAPI::newStationsOfCountryClause(const QString &country, const QDate &today)
{
    QString condition;
    if (!equals(QStringLiteral("RadioStations.Country"), country, condition))
        return QString();
    // For 1 July 2024 this gives 01-03-2024. The text comes from a date and holds only digits and
    // dashes, so it is quoted directly.
    const QString since = today.addDays(-180).toString(QStringLiteral("MM-dd-yyyy"));
    // arg() runs on the fixed text before the condition is appended, so a %1 inside a country name
    // is left alone.
    return QStringLiteral("WHERE RadioStations.DateAdded >= '%1' AND ").arg(since) + condition
        + QStringLiteral(" ORDER BY RadioStations.DateAdded DESC");
}

// Either match is enough, so a station is still found by name when its ID no longer fits, and more
// than one station can come back. If either value is refused, the whole clause is.
QString LumetraAPI::refreshStationClause(const QString &stationId, const QString &name)
{
    QString byId;
    QString byName;
    if (!equals(QStringLiteral("RadioStations.StationID"), stationId, byId)
        || !equals(QStringLiteral("RadioStations.StationName"), name, byName))
        return QString();
    return QStringLiteral("WHERE ") + byId + QStringLiteral(" OR ") + byName;
}

// ---- transport --------------------------------------------------------------------

QString LumetraAPI::sqlGetRequest(const QString &query, bool encode)
{
    QString url = stationPageUrl();
    if (url.isEmpty() || query.isEmpty())
        return QString();
    const QByteArray base64 = query.toUtf8().toBase64();
    // Base64 can contain +, / and =, and a + in an address may be read as a space, so encode turns
    // them into percent codes. The parameters start with &, which relies on the page address
    // already having a query part.
    url += QStringLiteral("&sql=")
        + (encode ? QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(base64)))
                  : QString::fromLatin1(base64));
    // The hash is taken over the plain query, not its base64 form, and the cast makes it print as
    // an unsigned number. sqlPostFields() must compute it the same way.
    url += QStringLiteral("&sql_key=") + QString::number(quint32(BASS::textHash(query)));
    url += QStringLiteral("&max_stations=%1").arg(m_maxStations);
    return url;
}

void LumetraAPI::sqlPostFields(FieldMap &fields, const QString &query)
{
    fields.insert(QStringLiteral("sql"), QString::fromLatin1(query.toUtf8().toBase64()));
    fields.insert(QStringLiteral("sql_key"), QString::number(quint32(BASS::textHash(query))));
    fields.insert(QStringLiteral("max_stations"), QString::number(m_maxStations));
}

// The full query text is part of the key, so queries that differ in a single value or limit get
// separate entries.
QString LumetraAPI::sqlCacheKey(const QString &query)
{
    return QStringLiteral("stations_sql_") + query + QStringLiteral(".vtr");
}

// ---- requests -----------------------------------------------------------------------

QString LumetraAPI::genresUrl()
{
    return sqlGetRequest(
        QStringLiteral("SELECT Distinct Genre FROM RadioStations ORDER By Genre ASC FOR XML AUTO, ELEMENTS"), true);
}

QString LumetraAPI::tagsUrl()
{
    return sqlGetRequest(
        QStringLiteral("SELECT Distinct Tags FROM RadioStations ORDER By Tags ASC FOR XML AUTO, ELEMENTS"), true);
}

QString LumetraAPI::networksUrl()
{
    return sqlGetRequest(
        QStringLiteral("SELECT Distinct Network FROM RadioStations ORDER By Network ASC FOR XML AUTO, ELEMENTS"),
        true);
}

// Returns 0 without sending anything when no address could be built, otherwise the ID of the
// replayed or new request.
int LumetraAPI::requestBySql(const QString &query, bool force)
{
    const QString url = sqlGetRequest(query, true);
    if (url.isEmpty())
        return 0;
    const QString key = sqlCacheKey(query);
    // Holding Shift skips the cached answer just as force does. The key is still passed on with
    // the new request below.
    if (!force && !(QT_EXT::keyboardModifiers() & Qt::ShiftModifier)) {
        int id = 0;
        if (replayCachedStations(key, id))
            return id;
    }
    return keyedRequest(requestStations(url), key);
}

int LumetraAPI::requestTop50(bool force)
{
    return requestBySql(top50Query(), force);
}

int LumetraAPI::requestRandomStations(const QString &value, const QString &key, int count)
{
    // The @ must not be the first character: a value like @home has it at position 0 and is
    // searched as ordinary text.
    if (value.indexOf(QLatin1Char('@')) > 0) {
        // An e-mail address: that user's online favourites.
        m_otherUser = value;
        // m_otherUser is set only around this call and cleared right after, so that later requests
        // do not run for the other user.
        const int id = requestFavorites(true);
        m_otherUser.clear();
        return id;
    }
    const QString where = randomStationsClause(value, key);
    if (where.isEmpty())
        return 0;
    // A count of 0 means 20. The request is forced because the same arguments give the same query
    // text and so the same cache key; a replay would repeat the earlier pick instead of drawing a
    // new one.
    return requestBySql(stationListQuery(QStringLiteral("TOP %1").arg(count == 0 ? 20 : count), where), true);
}

int LumetraAPI::requestSimilarStations(const QString &genre, const QString &country)
{
    const QString where = similarStationsClause(genre, country);
    if (where.isEmpty())
        return 0;
    // Forced for the same reason as the random stations: the order is random while the query text
    // stays the same.
    return requestBySql(stationListQuery(QStringLiteral("TOP 2"), where), true);
}

int LumetraAPI::requestNewStationsOfCountry(const QString &country)
{
    const QString where = newStationsOfCountryClause(country, QT_EXT::clock().date());
    if (where.isEmpty())
        return 0;
    // The clause sorts by DateAdded descending, so the limit keeps the 50 newest rows. The query
    // text changes only with the country and the day, and forcing it fetches stations added since
    // an earlier request that day.
    return requestBySql(stationListQuery(QStringLiteral("TOP 50"), where), true);
}

int LumetraAPI::requestStationsByQuery(const SearchQuery &query, bool force)
{
    // Stopping on an empty clause also keeps a search with no filters from asking for the whole
    // station list, since this query carries no TOP limit of its own.
    const QString where = stationsByQueryClause(query);
    if (where.isEmpty())
        return 0;
    return requestBySql(stationListQuery(QString(), where), force);
}
