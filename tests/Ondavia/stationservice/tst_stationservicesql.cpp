// The SQL the station service runs for the client: the condition clauses of
// a structured search and of random, similar and new stations, the template
// filled once, and hostile values that arrive at the service as one whole
// string literal each, or not at all.
#include "stationservicetesthelpers.h"

#include "environment.h"
#include "presets/preset.h"

#include <QtTest>

#include <functional>

using StationServiceTest::Environment;
using TestSupport::FakeStationService;

// Lets a SearchQuery be a column of test data, which addColumn and QFETCH require. It has to stand
// outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(SearchQuery)

namespace {

// The query with every string literal replaced by "?": the SQL around the
// values, which no value may change.
QString skeleton(const QString &sql)
{
    // For example, "Name = N'O''Brien' AND x = 1" becomes "Name = ? AND x = 1". Two queries with
    // equal skeletons differ only in what their literals hold.
    QString out;
    int i = 0;
    while (i < sql.size()) {
        if (sql.at(i) != QLatin1Char('\'')) {
            out += sql.at(i++);
            continue;
        }
        int j = i + 1;
        while (j < sql.size()) {
            if (sql.at(j) == QLatin1Char('\'')) {
                // Two quotes in a row are one escaped quote inside the literal, so both are
                // skipped and the scan goes on. Only a single quote ends the literal.
                if (j + 1 < sql.size() && sql.at(j + 1) == QLatin1Char('\'')) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        // The N in front of a Unicode literal belongs to the literal and has already been copied,
        // so it is removed again before the mark is written.
        if (out.endsWith(QLatin1Char('N')))
            out.chop(1);
        out += QLatin1Char('?');
        // Continues after the closing quote. When a literal is never closed, j is at the end of
        // the text, so the rest of the SQL counts as part of the literal and the outer loop ends.
        i = j + 1;
    }
    return out;
}

// Starts from a default query and lets the caller set only the fields that matter, so that a query
// fits into one expression. The function passed in runs before this returns, which is why the
// lambdas below may capture by reference.
SearchQuery query(std::function<void(SearchQuery &)> fill)
{
    SearchQuery q;
    fill(q);
    return q;
}

// The ways a value reaches a query, each with the literal it must become.
struct Entry
{
    // Sends the value by one route and returns the request's id, or 0 when nothing was sent. The
    // refresh entry is an exception and returns 1 every time.
    std::function<int(LumetraAPI &, const QString &)> send;
    // Turns the value into the full text expected inside the quotes, with any wildcards the route
    // adds.
    std::function<QString(const QString &)> literal;
};

// True once a request whose SQL holds the text in one of its literals
// reached the service.
bool sentLiteral(const Environment &env, const QString &text)
{
    // Looks through all requests so far, not just the last, and accepts a literal that merely
    // contains the text. "Marker" is therefore also found in "%Marker%".
    for (const auto &request : env.service.requests()) {
        for (const QString &literal : request.sqlLiterals()) {
            if (literal.contains(text))
                return true;
        }
    }
    return false;
}

// Maps a route's name to how it sends a value and what literal results. The tests look entries up
// by name, and an unknown name would give an Entry with empty functions, whose call throws
// std::bad_function_call.
QMap<QString, Entry> entries()
{
    // Routes that compare for equality keep the value as it is. Those that use LIKE wrap it in
    // percent signs, so "Jazz" becomes "%Jazz%".
    auto same = [](const QString &v) { return v; };
    auto within = [](const QString &v) { return '%' + v + '%'; };
    QMap<QString, Entry> out;
    out["country"] = {[](LumetraAPI &api, const QString &v) {
                          return api.requestStationsByQuery(query([&](SearchQuery &q) { q.country = v; }), true);
                      },
                      same};
    out["state"] = {[](LumetraAPI &api, const QString &v) {
                        return api.requestStationsByQuery(query([&](SearchQuery &q) { q.countryState = v; }), true);
                    },
                    same};
    out["genre"] = {[](LumetraAPI &api, const QString &v) {
                        return api.requestStationsByQuery(query([&](SearchQuery &q) { q.genre = v; }), true);
                    },
                    within};
    out["tags"] = {[](LumetraAPI &api, const QString &v) {
                       return api.requestStationsByQuery(query([&](SearchQuery &q) { q.tags = v; }), true);
                   },
                   within};
    out["network"] = {[](LumetraAPI &api, const QString &v) {
                          return api.requestStationsByQuery(query([&](SearchQuery &q) { q.network = v; }), true);
                      },
                      same};
    // With the key "g:" the value is looked for in both genre and tags, so this route puts it into
    // the SQL twice.
    out["random value"] = {[](LumetraAPI &api, const QString &v) { return api.requestRandomStations(v, "g:", 0); },
                           within};
    // A key that is not one of the short prefixes is taken as a country name, so here the tested
    // value is compared for equality while "Jazz" stays fixed.
    out["random key"] = {[](LumetraAPI &api, const QString &v) { return api.requestRandomStations("Jazz", v, 0); },
                         same};
    out["similar genre"] = {[](LumetraAPI &api, const QString &v) { return api.requestSimilarStations(v, ""); },
                            within};
    out["similar country"] = {[](LumetraAPI &api, const QString &v) { return api.requestSimilarStations("", v); },
                              same};
    out["new of country"] = {[](LumetraAPI &api, const QString &v) { return api.requestNewStationsOfCountry(v); },
                             same};
    // With "|National" after the country this search is sent as SQL, unlike the plain country
    // search. The force argument keeps a stored reply from answering it.
    out["national search"] = {[](LumetraAPI &api, const QString &v) {
                                  return api.search("c:" + v + "|National", 1);
                              },
                              same};
    // The value goes in as the station's name, next to a fixed id. The result of refreshStation
    // tells whether the station changed and not whether a request was sent, so a constant 1 is
    // returned in its place.
    out["refresh by name"] = {[](LumetraAPI &api, const QString &v) {
                                  Preset preset;
                                  preset.setStationId("ST1");
                                  preset.setStationName(v);
                                  api.refreshStation(preset, false);
                                  return 1;
                              },
                              same};
    return out;
}

// The names must match the keys of entries() exactly, because the data functions build their rows
// from this list and the tests look each name up there. A new route has to be added in both
// places.
const QStringList kEntryNames{"country", "state", "genre", "tags", "network", "random value", "random key",
                              "similar genre", "similar country", "new of country", "national search",
                              "refresh by name"};

} // namespace

class TestStationServiceSql : public QObject
{
    Q_OBJECT

private slots:
    void stationsByQueryClause_data();
    void stationsByQueryClause();
    void randomStationsClause_data();
    void randomStationsClause();
    void similarStationsClause_data();
    void similarStationsClause();
    void templateFilledOnce();
    void newStationsOfCountrySince180DaysBack();
    void randomStationsLimitAndUserFavourites();
    void emptyQuerySendsNothing();
    void top50TakesNoText();
    void hostileValuesStayOneLiteral_data();
    void hostileValuesStayOneLiteral();
    void controlCharactersSendNothing_data();
    void controlCharactersSendNothing();
};

void TestStationServiceSql::stationsByQueryClause_data()
{
    QTest::addColumn<SearchQuery>("search");
    QTest::addColumn<QString>("clause");
    // A country without a state means its national stations only: those whose state is null or
    // empty. Once a state is given, the condition on that state takes the place of this one.
    const QString national = "(RadioStations.CountryState IS NULL OR RadioStations.CountryState = N'')";
    QTest::newRow("country only: national stations")
        << query([](SearchQuery &q) { q.country = "France"; })
        << "WHERE RadioStations.Country = N'France' AND " + national;
    QTest::newRow("country and state") << query([](SearchQuery &q) {
        q.country = "USA";
        q.countryState = "Texas";
    }) << "WHERE RadioStations.Country = N'USA' AND RadioStations.CountryState = N'Texas'";
    QTest::newRow("state only") << query([](SearchQuery &q) { q.countryState = "Bavaria"; })
                                << "WHERE RadioStations.CountryState = N'Bavaria'";
    QTest::newRow("genre contained") << query([](SearchQuery &q) { q.genre = "Jazz"; })
                                     << "WHERE RadioStations.Genre LIKE N'%Jazz%'";
    QTest::newRow("tags contained") << query([](SearchQuery &q) { q.tags = "chill"; })
                                    << "WHERE RadioStations.Tags LIKE N'%chill%'";
    QTest::newRow("network equal") << query([](SearchQuery &q) { q.network = "BBC"; })
                                   << "WHERE RadioStations.Network = N'BBC'";
    // The metadata field is one higher than the value in the database: 1 asks for streams without
    // metadata, 2 for those with it, and 0 sets no condition.
    QTest::newRow("without metadata") << query([](SearchQuery &q) { q.metadata = 1; })
                                      << "WHERE RadioStreams.Metadata = 0";
    QTest::newRow("with metadata") << query([](SearchQuery &q) { q.metadata = 2; })
                                   << "WHERE RadioStreams.Metadata = 1";
    QTest::newRow("stream type") << query([](SearchQuery &q) { q.streamType = 3; })
                                 << "WHERE RadioStreams.StreamType = 3";
    // The three known bitrates stand for ranges that meet without overlap. A stream of exactly 64
    // belongs to the 128 group, as does one of exactly 128, while 256 means everything above.
    QTest::newRow("bitrate 64") << query([](SearchQuery &q) { q.bitrate = 64; }) << "WHERE RadioStreams.Bitrate < 64";
    QTest::newRow("bitrate 128")
        << query([](SearchQuery &q) { q.bitrate = 128; })
        << "WHERE RadioStreams.Bitrate >= 64 AND RadioStreams.Bitrate <= 128";
    QTest::newRow("bitrate 256") << query([](SearchQuery &q) { q.bitrate = 256; })
                                 << "WHERE RadioStreams.Bitrate > 128";
    QTest::newRow("other bitrate: no condition") << query([](SearchQuery &q) { q.bitrate = 96; }) << "";
    // The fields are set in another order than the clause lists them, which shows that the order
    // of conditions is fixed and does not follow the assignments.
    QTest::newRow("all, in order") << query([](SearchQuery &q) {
        q.network = "NPR";
        q.bitrate = 256;
        q.streamType = 2;
        q.metadata = 2;
        q.tags = "news";
        q.genre = "Talk";
        q.countryState = "Ohio";
        q.country = "USA";
    }) << "WHERE RadioStations.Country = N'USA' AND RadioStations.CountryState = N'Ohio'"
          " AND RadioStations.Genre LIKE N'%Talk%' AND RadioStations.Tags LIKE N'%news%'"
          " AND RadioStations.Network = N'NPR' AND RadioStreams.Metadata = 1 AND RadioStreams.StreamType = 2"
          " AND RadioStreams.Bitrate > 128";
    QTest::newRow("empty") << SearchQuery() << "";
}

void TestStationServiceSql::stationsByQueryClause()
{
    QFETCH(SearchQuery, search);
    QFETCH(QString, clause);
    QCOMPARE(LumetraAPI::stationsByQueryClause(search), clause);
    // Emptiness is judged by the fields and not by the resulting clause. A bitrate of 96 gives an
    // empty clause, yet the query does not count as empty.
    QCOMPARE(search.isEmpty(), search.country.isEmpty() && search.countryState.isEmpty() && search.genre.isEmpty()
                                   && search.tags.isEmpty() && search.network.isEmpty() && search.bitrate == 0
                                   && search.streamType == 0 && search.metadata == 0);
    // Assigning and clearing a copy checks that clear() resets every field isEmpty() looks at,
    // whatever the row had set.
    SearchQuery copy;
    copy = search;
    copy.clear();
    QVERIFY(copy.isEmpty());
}

void TestStationServiceSql::randomStationsClause_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("clause");
    const QString order = " ORDER BY NEWID()";
    // The brackets are needed because AND binds tighter than OR. Without them, a country condition
    // in front would apply to the genre match only and leave the tag match open to all countries.
    const QString genreOrTags = "(RadioStations.Genre LIKE N'%Jazz%' OR RadioStations.Tags LIKE N'%Jazz%')";
    QTest::newRow("nothing: random order only") << "" << "" << "ORDER BY NEWID()";
    // Without a key it isn't known what the value means, so it is tried as country, genre and tag.
    // As there is no further condition, the ORs need no brackets.
    QTest::newRow("value alone") << "Jazz" << ""
                                 << "WHERE RadioStations.Country = N'Jazz' OR RadioStations.Genre LIKE N'%Jazz%'"
                                    " OR RadioStations.Tags LIKE N'%Jazz%'" + order;
    // The keys "g:" and "t:" lead to the same clause: either one searches genre and tags together.
    QTest::newRow("genre key") << "Jazz" << "g:" << "WHERE " + genreOrTags + order;
    QTest::newRow("tag key") << "Jazz" << "t:" << "WHERE " + genreOrTags + order;
    QTest::newRow("country key") << "France" << "c:" << "WHERE RadioStations.Country = N'France'" + order;
    // Here the key is itself the country and the value narrows it down. With "c:" it is the value
    // that names the country.
    QTest::newRow("country in the key with a value")
        << "Jazz" << "France" << "WHERE RadioStations.Country = N'France' AND " + genreOrTags + order;
    QTest::newRow("country in the key alone") << "" << "France" << "WHERE RadioStations.Country = N'France'" + order;
}

void TestStationServiceSql::randomStationsClause()
{
    QFETCH(QString, value);
    QFETCH(QString, key);
    QFETCH(QString, clause);
    QCOMPARE(LumetraAPI::randomStationsClause(value, key), clause);
}

void TestStationServiceSql::similarStationsClause_data()
{
    QTest::addColumn<QString>("genre");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("clause");
    // When both are given the country is dropped altogether, not added as a second condition.
    QTest::newRow("genre wins") << "Rock" << "Spain"
                                << "WHERE (RadioStations.Genre LIKE N'%Rock%' OR RadioStations.Tags LIKE N'%Rock%')"
                                   " ORDER BY NEWID()";
    QTest::newRow("country") << "" << "Spain" << "WHERE RadioStations.Country = N'Spain' ORDER BY NEWID()";
    QTest::newRow("neither") << "" << "" << "ORDER BY NEWID()";
}

void TestStationServiceSql::similarStationsClause()
{
    QFETCH(QString, genre);
    QFETCH(QString, country);
    QFETCH(QString, clause);
    QCOMPARE(LumetraAPI::similarStationsClause(genre, country), clause);
}

void TestStationServiceSql::templateFilledOnce()
{
    // The value contains both template marks. If the template were filled in two passes, the
    // second could replace a mark that came in with the value, and the name would no longer be the
    // one asked for.
    const QString where = "WHERE RadioStations.StationName = N'{TOP} and {SQL_WHERE}'";
    const QString sql = LumetraAPI::stationListQuery("TOP 3", where);
    QVERIFY(sql.startsWith("SELECT TOP 3 RadioStations.StationID, RadioStations.StationName, "));
    QVERIFY(sql.endsWith(" " + where + " FOR XML AUTO, ELEMENTS"));
    // The marks inside the value are text: each appears once, in the literal.
    QCOMPARE(sql.count("{TOP}"), 1);
    QCOMPARE(sql.count("{SQL_WHERE}"), 1);
    QVERIFY(sql.contains("FROM RadioStations INNER JOIN RadioStreams ON "));
    QVERIFY(sql.contains("FOR XML AUTO, TYPE"));
    // Without a limit nothing stands in its place.
    QVERIFY(!LumetraAPI::stationListQuery(QString(), where).contains("TOP 3"));
    // Searching for "{TOP}" alone would find the one inside the station name. The following
    // "RadioStations" ties the check to the place after SELECT, where the limit would stand.
    QVERIFY(!LumetraAPI::stationListQuery(QString(), where).contains("{TOP} RadioStations"));
}

void TestStationServiceSql::newStationsOfCountrySince180DaysBack()
{
    Environment env;
    QVERIFY(env.ok());
    // Fixes the current time so that the date in the query is predictable. 31 August 2012 is day
    // 244 of a leap year, and 180 days earlier is day 64, which is 4 March, written '03-04-2012'.
    QT_EXT::ScopedClock clock(QDateTime(QDate(2012, 8, 31), QTime(12, 0)));
    QVERIFY(env.api().requestNewStationsOfCountry("Germany") != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::StationPage, 1));
    const FakeStationService::ServiceRequest sent = env.service.lastRequest();
    QVERIFY(sent.authentic);
    QVERIFY2(sent.sql.startsWith("SELECT TOP 50 "), qPrintable(sent.sql));
    // On or after 3 March 2012, written month, day, year.
    QVERIFY2(sent.sql.contains("WHERE RadioStations.DateAdded >= '03-04-2012' AND RadioStations.Country = N'Germany'"
                               " ORDER BY RadioStations.DateAdded DESC FOR XML AUTO, ELEMENTS"),
             qPrintable(sent.sql));
}

void TestStationServiceSql::randomStationsLimitAndUserFavourites()
{
    Environment env;
    QVERIFY(env.ok());
    LumetraAPI &api = env.api();
    // A limit of 0 stands for the default of 20 stations, while a positive limit is used as given,
    // as the 5 below shows. Each request is waited for before the next, so that lastRequest() is
    // the one just sent.
    QVERIFY(api.requestRandomStations("Jazz", "g:", 0) != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::StationPage, 1));
    QVERIFY(env.service.lastRequest().sql.startsWith("SELECT TOP 20 "));
    QVERIFY(api.requestRandomStations("Jazz", "g:", 5) != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::StationPage, 2));
    QVERIFY(env.service.lastRequest().sql.startsWith("SELECT TOP 5 "));

    // An address with "@" after its first character: that user's favourites.
    QVERIFY(api.requestRandomStations("bob@example.org", "", 0) != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::StationPage, 3));
    FakeStationService::ServiceRequest sent = env.service.lastRequest();
    // This request uses the ordinary search fields in place of SQL, with the address as both user
    // id and user name.
    QVERIFY(!sent.hasSql);
    QCOMPARE(sent.field("search"), QStringLiteral("favorites"));
    QCOMPARE(sent.field("user_id"), QStringLiteral("bob@example.org"));
    QCOMPARE(sent.field("username"), QStringLiteral("bob@example.org"));
    // The other user applies to that one request only. If it stayed set, later requests could be
    // made in that user's name.
    QCOMPARE(api.otherUser(), QString());
    // "@" first is a value like any other.
    QVERIFY(api.requestRandomStations("@home", "", 0) != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::StationPage, 4));
    sent = env.service.lastRequest();
    QVERIFY(sent.hasSql);
    QVERIFY(sent.sqlLiterals().contains("@home"));
}

void TestStationServiceSql::emptyQuerySendsNothing()
{
    Environment env;
    QVERIFY(env.ok());
    QCOMPARE(env.api().requestStationsByQuery(SearchQuery(), true), 0);
    // This query has a field set, so isEmpty() is false, but a bitrate of 100 yields no condition.
    // It must be held back as well, since it would otherwise ask for stations without any
    // restriction.
    QCOMPARE(env.api().requestStationsByQuery(query([](SearchQuery &q) { q.bitrate = 100; }), true), 0);
    // A query that says what to look for goes out: its request is the only
    // one.
    QVERIFY(env.api().requestStationsByQuery(query([](SearchQuery &q) { q.genre = "Marker"; }), true) != 0);
    // That nothing was sent can't be waited for directly. Instead a later request is awaited, and
    // the total of one then shows that neither earlier call reached the service.
    QTRY_VERIFY_WITH_TIMEOUT(sentLiteral(env, "Marker"), 5000);
    QCOMPARE(env.service.requests().size(), 1);
}

void TestStationServiceSql::top50TakesNoText()
{
    Environment env;
    QVERIFY(env.ok());
    QVERIFY(env.api().requestTop50(true) != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::StationPage, 1));
    const FakeStationService::ServiceRequest sent = env.service.lastRequest();
    QVERIFY(sent.authentic);
    QVERIFY(sent.sql.startsWith("SELECT Top(50) RadioStations.StationID, RadioStations.StationName, "));
    QVERIFY(sent.sql.contains("INNER JOIN StationsLike ON "));
    QVERIFY(sent.sql.endsWith("ORDER BY StationsLike.LikeCount DESC FOR XML AUTO, ELEMENTS"));
    // The query has no string literal at all, so no text from outside can have entered it as a
    // value.
    QVERIFY(sent.sqlLiterals().isEmpty());
}

void TestStationServiceSql::hostileValuesStayOneLiteral_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("value");
    // The quotes are the main case. If they were not doubled, "x' OR '1'='1" would close its
    // literal after the x and turn the rest into conditions. The template marks test the filling
    // of the template, and "N'" and "''" test values that consist of literal syntax themselves.
    const QStringList values{"O'Brien",
                             "x' OR '1'='1",
                             "';DROP TABLE RadioStations;--",
                             "{SQL_WHERE}",
                             "{TOP}",
                             QString::fromUtf8("x\xEF\xBC\x87 OR 1=1"), // U+FF07, the full-width apostrophe
                             "''",
                             "N'"};
    // Every route is combined with every value: 12 routes and 8 values give 96 rows, each named
    // after both.
    for (const QString &entry : kEntryNames) {
        for (const QString &value : values)
            QTest::newRow(qPrintable(entry + ": " + value)) << entry << value;
    }
}

void TestStationServiceSql::hostileValuesStayOneLiteral()
{
    QFETCH(QString, entry);
    QFETCH(QString, value);
    Environment env;
    QVERIFY(env.ok());
    const Entry way = entries().value(entry);

    // The SQL a plain value gives, for comparison.
    QVERIFY(way.send(env.api(), "Plain") != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::StationPage, 1));
    const QString plainSql = env.service.lastRequest().sql;
    QVERIFY2(!plainSql.isEmpty(), "no query was sent");

    QVERIFY(way.send(env.api(), value) != 0);
    QVERIFY(env.service.waitForHits(FakeStationService::StationPage, 2));
    const FakeStationService::ServiceRequest sent = env.service.lastRequest();
    QVERIFY(sent.authentic);
    QVERIFY(sent.sqlDecoded);
    bool open = false;
    // The flag reports a literal that is still open at the end of the SQL, which would mean that a
    // quote in the value had shifted where the literals begin and end.
    const QStringList literals = sent.sqlLiterals(&open);
    QVERIFY2(!open, qPrintable(sent.sql));
    // The value arrives whole, as one literal...
    QVERIFY2(literals.contains(way.literal(value)), qPrintable(sent.sql));
    // ...and the SQL around the values is the plain value's.
    QCOMPARE(skeleton(sent.sql), skeleton(plainSql));
    // A mark may remain only where the value brought it in. For "{TOP}" sent as the random value,
    // genre and tags each hold it once, so 1 times 2 literals gives 2. For a value without the
    // mark the product is 0, so none may be left over from the template.
    QCOMPARE(sent.sql.count("{TOP}"), value.count("{TOP}") * literals.filter(value).size());
}

void TestStationServiceSql::controlCharactersSendNothing_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("value");
    // The values cover a line break, a null character, a tab, DEL and a character from the range
    // above it. The null is appended as a QChar because a C string would end there and lose the
    // rest.
    const QStringList values{"Rock\nDROP TABLE RadioStations", QString("Jazz") + QChar(0) + "x", "tab\tbed",
                             QString("del") + QChar(0x7f), QString("c1") + QChar(0x85)};
    for (const QString &entry : kEntryNames) {
        // This route returns 1 whatever happens, so it can't show by a 0 that nothing was sent.
        if (entry == "refresh by name")
            continue;
        // Row names are passed as C strings, so a null character would cut the name short. It and
        // the line break are written out as escapes, on a copy, and the value itself goes into the
        // row unchanged.
        for (const QString &value : values)
            QTest::newRow(qPrintable(entry + ": " + QString(value).replace(QChar(0), "\\0").replace("\n", "\\n")))
                << entry << value;
    }
}

void TestStationServiceSql::controlCharactersSendNothing()
{
    QFETCH(QString, entry);
    QFETCH(QString, value);
    Environment env;
    QVERIFY(env.ok());
    // A control character makes the whole request fail with 0. The value is not sent in a
    // shortened or altered form.
    QCOMPARE(entries().value(entry).send(env.api(), value), 0);
    // A plain value of the same entry goes out: its request is the only one.
    QVERIFY(entries().value(entry).send(env.api(), "Plain") != 0);
    // Waits for the plain value itself rather than for a first hit, because a wrongly sent earlier
    // request would satisfy a mere count before the plain one had arrived.
    QTRY_VERIFY_WITH_TIMEOUT(sentLiteral(env, "Plain"), 5000);
    QCOMPARE(env.service.requests().size(), 1);
}

// Supplies main() for this test program. As above, the .moc include has to follow because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestStationServiceSql)
#include "tst_stationservicesql.moc"
