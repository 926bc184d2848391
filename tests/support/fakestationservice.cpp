/*
 * Plays several web services at once on one HTTP server, each under its own path prefix, and keeps
 * a log of what was asked. A request runs through handle: decode turns it into fields and SQL
 * text, check tests its keys, the newest matching rule makes the reply, and a default steps in
 * when no rule matches. Rules, log, counters and the key switch are shared under m_mutex. The
 * static builders at the end only make bodies and replies, which a test hands to answer(). Either
 * listen() or listenTls() has to succeed before there are routes.
 */
#include "fakestationservice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QTextCodec>
#include <QThread>
#include <QUrl>

namespace TestSupport {

// Page names have no leading slash: installRoutes puts one in front, and baseUrl() already ends
// with one. They are also the keys by which rules and logged requests are matched. They are built
// during static initialisation, so static objects in another source file must not use them while
// they are being built themselves.
const QByteArray FakeStationService::StationPage = "radiostations3xml.aspx";
const QByteArray FakeStationService::UserPage = "vtrstationsxml.aspx";
const QByteArray FakeStationService::ExternalPage = "externalstationsxml.aspx";
const QByteArray FakeStationService::ExcludeFile = "downloads/excludelist.xml";
const QByteArray FakeStationService::LogoFolder = "images/logos/";
const QByteArray FakeStationService::ReportPage = "report/add_failed_station_post.php";
const QByteArray FakeStationService::Live365Directory = "live365/cgi-bin/directory.cgi";
const QByteArray FakeStationService::Live365Play = "live365/cgi-bin/play.pls";
const QByteArray FakeStationService::Live365Playlist = "live365/pls/front";
const QByteArray FakeStationService::Live365StationPage = "live365/stations/";
const QByteArray FakeStationService::TuneInSearch = "tunein/search/";
const QByteArray FakeStationService::TuneInTune = "tunein-tune/2.0/json/TuneJson.aspx";
const QByteArray FakeStationService::LastFm = "lastfm/2.0/";
const QByteArray FakeStationService::LastFmArtistPage = "lastfm/2.0/artist/";
const QByteArray FakeStationService::ShoutcastGenreSearch = "shoutcast-api/legacy/genresearch";
const QByteArray FakeStationService::ShoutcastNameSearch = "shoutcast-proxy/shoutcast.php";

namespace {

// The pages whose requests carry the request suffix.
bool isCheckedPage(const QByteArray &page)
{
    // A page added here gets the token and key test in check(), unless it has a branch of its own
    // there, as the genre search does.
    return page == FakeStationService::StationPage || page == FakeStationService::UserPage
        || page == FakeStationService::ShoutcastGenreSearch;
}

// Accepts one to maxDigits ASCII digits, with no sign, no spaces and no digits of other scripts.
// With a limit of 10 the text fits into 64 bits, so a later toULongLong cannot overflow.
bool isDecimal(const QString &text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Adds the items of a query or form body to fields that may already hold some. A repeated name
// keeps its first place in order but takes the last value: "a=1&b=2&a=3" gives a=3, b=2 and the
// order a, b.
void addItems(const QByteArray &encoded, QMap<QString, QString> &fields, QStringList &order)
{
    for (const QByteArray &item : encoded.split('&')) {
        if (item.isEmpty())
            continue;
        // Splitting at the first "=" keeps the padding of a base64 value: "sql=QQ==" gives "QQ==".
        // An item without "=" becomes a field with an empty value.
        const int eq = item.indexOf('=');
        const QByteArray rawName = eq < 0 ? item : item.left(eq);
        const QByteArray rawValue = eq < 0 ? QByteArray() : item.mid(eq + 1);
        // Decoding comes after the splitting, so an encoded %26 or %3D stays part of the name or
        // value. A "+" is not turned into a space, which would spoil base64 text.
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(rawName));
        const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(rawValue));
        if (!fields.contains(name))
            order << name;
        fields.insert(name, value);
    }
}

} // namespace

// ---- the decoded request ---------------------------------------------------

QStringList FakeStationService::ServiceRequest::sqlLiterals(bool *open) const
{
    // Walks the SQL text once and collects what stands between single quotes. The text name =
    // 'O''Brien' or city = 'Ro gives O'Brien and Ro, with *open set to true because the last quote
    // is never closed. The caller may pass null for open.
    QStringList out;
    if (open)
        *open = false;
    const QString &s = sql;
    int i = 0;
    while (i < s.size()) {
        if (s.at(i) != QLatin1Char('\'')) {
            ++i;
            continue;
        }
        // A literal: up to the next quote that is not doubled.
        QString value;
        int j = i + 1;
        bool closed = false;
        while (j < s.size()) {
            if (s.at(j) == QLatin1Char('\'')) {
                // Two quotes in a row stand for one quote inside the literal, so both are passed
                // over and one is kept. The bounds test comes first, because the quote may be the
                // last character.
                if (j + 1 < s.size() && s.at(j + 1) == QLatin1Char('\'')) {
                    value += QLatin1Char('\'');
                    j += 2;
                    continue;
                }
                closed = true;
                break;
            }
            value += s.at(j);
            ++j;
        }
        // An unclosed literal is listed as well, with the text up to the end; only *open tells it
        // from a closed one.
        out << value;
        if (!closed) {
            if (open)
                *open = true;
            break;
        }
        i = j + 1;
    }
    return out;
}

// ---- the service -------------------------------------------------------------

FakeStationService::FakeStationService() = default;

FakeStationService::~FakeStationService() = default;

bool FakeStationService::listen()
{
    // When the port cannot be opened, no routes are installed and the caller gets false.
    if (!m_server.listen())
        return false;
    installRoutes();
    return true;
}

bool FakeStationService::listenTls()
{
    if (!m_server.listenTls())
        return false;
    installRoutes();
    return true;
}

QString FakeStationService::baseUrl() const
{
    return m_server.baseUrl() + QLatin1Char('/');
}

// Each of these bases is the front part of the paths its service is asked for, such as "tunein/"
// for TuneInSearch. A change here needs the same change in the page constants, or the requests
// would meet no route.
QString FakeStationService::reportBase() const { return baseUrl() + QStringLiteral("report/"); }
QString FakeStationService::live365Base() const { return baseUrl() + QStringLiteral("live365/"); }
QString FakeStationService::tuneInSearchBase() const { return baseUrl() + QStringLiteral("tunein/"); }
QString FakeStationService::tuneInTuneBase() const { return baseUrl() + QStringLiteral("tunein-tune/"); }
QString FakeStationService::lastFmBase() const { return baseUrl() + QStringLiteral("lastfm/2.0/"); }
QString FakeStationService::shoutcastApiBase() const { return baseUrl() + QStringLiteral("shoutcast-api/"); }
QString FakeStationService::shoutcastProxyBase() const { return baseUrl() + QStringLiteral("shoutcast-proxy/"); }
QString FakeStationService::shoutcastWebBase() const { return baseUrl() + QStringLiteral("shoutcast-web/"); }
QString FakeStationService::shoutcastKey() { return QStringLiteral("Fake_Dev_Key_016"); }

QString FakeStationService::pageUrl(const QByteArray &page, const QString &query) const
{
    // The query is appended as it stands, so the caller must already have percent-encoded it.
    QString url = baseUrl() + QString::fromLatin1(page);
    if (!query.isEmpty())
        url += QLatin1Char('?') + query;
    return url;
}

// For "12" the loop starts with '2' (50) and then takes '1' (49): 50 * 33 + 49 = 1699. The
// arithmetic is unsigned and wraps at 32 bits, so results reach up to 4294967295, which has ten
// digits. An empty text gives 0.
quint32 FakeStationService::authenticity(const QString &text)
{
    // The service's own check: a multiplicative hash of the UTF-16 units
    // taken from the last one to the first.
    quint32 h = 0;
    for (int i = text.size() - 1; i >= 0; --i)
        h = h * 33u + text.at(i).unicode();
    return h;
}

void FakeStationService::setCheckKeys(bool on)
{
    // handle reads the switch under the same lock, so a change holds from the next request that is
    // looked at. With the test off, a request with wrong or missing keys is answered like a valid
    // one.
    QMutexLocker lock(&m_mutex);
    m_checkKeys = on;
}

void FakeStationService::installRoutes()
{
    const QList<QByteArray> pages = {StationPage,     UserPage,         ExternalPage, ExcludeFile,
                                     ReportPage,      Live365Directory, Live365Play,  Live365Playlist,
                                     TuneInSearch,    TuneInTune,       LastFm,
                                     ShoutcastGenreSearch, ShoutcastNameSearch};
    for (const QByteArray &page : pages) {
        // The page is captured by value because the handler runs long after the loop variable is
        // gone. The captured this ties the routes to this object's address.
        m_server.route("*", "/" + page, [this, page](const FakeHttpServer::Request &request) {
            return handle(request, page, isCheckedPage(page));
        });
    }
    // Last.fm is asked with and without the final "/".
    m_server.route("*", "/" + LastFm.left(LastFm.size() - 1), [this](const FakeHttpServer::Request &request) {
        // Passing LastFm for the form without the slash makes rules, hits() and requestsTo(LastFm)
        // treat both spellings as one page.
        return handle(request, LastFm, false);
    });
    m_server.route("*", "/" + Live365StationPage + "*", [this](const FakeHttpServer::Request &request) {
        // For these prefix routes the request is logged under the prefix constant, not under the
        // full path. The rest of the address, such as the name of a logo file, is found in the
        // request's target.
        return handle(request, Live365StationPage, false);
    });
    m_server.route("*", "/" + LastFmArtistPage + "*", [this](const FakeHttpServer::Request &request) {
        return handle(request, LastFmArtistPage, false);
    });
    m_server.route("*", "/" + LogoFolder + "*", [this](const FakeHttpServer::Request &request) {
        return handle(request, LogoFolder, false);
    });
}

// Only reads and decodes; whether the request is acceptable is left to check(). Broken SQL is
// therefore no failure here but shows as hasSql without sqlDecoded.
FakeStationService::ServiceRequest FakeStationService::decode(const FakeHttpServer::Request &request,
                                                              const QByteArray &page) const
{
    ServiceRequest out;
    out.method = request.method;
    out.page = page;
    out.target = request.target;
    out.body = request.body;
    // The query goes in before the body, so a form field replaces a query field of the same name.
    addItems(request.query, out.fields, out.fieldOrder);
    // A form body counts like a query, also on a GET (the program's own
    // HTTP road sends the query of a service request that way).
    const QByteArray type = request.header("Content-Type").toLower();
    // A body without a content type is taken as a form only on a POST. A body of another type,
    // such as JSON, adds no fields and can be read only through body.
    if (!request.body.isEmpty()
        && (type.contains("x-www-form-urlencoded") || (request.method == "POST" && type.isEmpty())))
        addItems(request.body, out.fields, out.fieldOrder);
    if (out.fields.contains(QStringLiteral("sql"))) {
        out.hasSql = true;
        const QByteArray base64 = out.fields.value(QStringLiteral("sql")).toLatin1();
        // The strict option makes one bad character fail the whole decoding. Qt's default would
        // skip it and give a different text, and the fault would then show only as a wrong query
        // key.
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            QTextCodec::ConverterState state;
            out.sql = QTextCodec::codecForName("UTF-8")->toUnicode(decoded.decoded.constData(),
                                                                  decoded.decoded.size(), &state);
            // invalidChars catches broken UTF-8 sequences, and remainingChars one that is cut off
            // at the end. A text ending in the single byte C3 has nothing invalid but one byte
            // remaining, and so does not count as decoded.
            out.sqlDecoded = state.invalidChars == 0 && state.remainingChars == 0;
        }
    }
    return out;
}

// The first test that fails decides the refusal text, so their order is part of what a client
// sees. It only ever clears authentic, and handle calls it with m_mutex held, so it must not call
// methods that take the lock.
void FakeStationService::check(ServiceRequest &request) const
{
    if (!isCheckedPage(request.page))
        return;
    auto refuse = [&request](const QString &why) {
        request.authentic = false;
        request.refusal = why;
    };
    // The directory's genre search wants its developer key, nothing else.
    if (request.page == ShoutcastGenreSearch) {
        if (request.field(QStringLiteral("k")) != shoutcastKey())
            refuse(QStringLiteral("Invalid developer key"));
        return;
    }
    // Only the presence of the version counts; its value is not looked at.
    if (!request.has(QStringLiteral("app_version")))
        return refuse(QStringLiteral("No application version"));
    const QString token = request.field(QStringLiteral("token"));
    const QString key = request.field(QStringLiteral("key"));
    // The hash has 32 bits and so at most ten digits. Testing for digits first also matters
    // because toULongLong gives 0 for text that is no number, and 0 could pass as a real key.
    if (!isDecimal(token, 10) || !isDecimal(key, 10))
        return refuse(QStringLiteral("No valid token"));
    // The hash is taken over the characters of the token, not its number, so "12" and "012" need
    // different keys. The key itself is compared as a number: the token "12" goes with "1699" and
    // also with "01699".
    if (key.toULongLong() != authenticity(token))
        return refuse(QStringLiteral("Invalid key"));
    if (request.hasSql) {
        // The query key is made over the decoded SQL text, not its base64 form, so a text that
        // could not be decoded has nothing to compare with. A request without an sql field needs
        // no sql_key.
        if (!request.sqlDecoded)
            return refuse(QStringLiteral("Invalid query"));
        const QString sqlKey = request.field(QStringLiteral("sql_key"));
        if (!isDecimal(sqlKey, 10) || sqlKey.toULongLong() != authenticity(request.sql))
            return refuse(QStringLiteral("Invalid query key"));
    }
}

// Takes the lock twice: first to check the request and pick a rule, then to log the result. The
// reply is made between the two without the lock, so a handler may itself call answer(),
// requests() and the like, and a slow one does not hold up other requests.
FakeStationService::Reply FakeStationService::handle(const FakeHttpServer::Request &raw, const QByteArray &page,
                                                     bool checked)
{
    ServiceRequest request = decode(raw, page);
    std::function<Reply(const ServiceRequest &)> handler;
    {
        QMutexLocker lock(&m_mutex);
        if (checked && m_checkKeys)
            check(request);
        // A refused request is matched against no rule, so it raises no rule's hits.
        if (request.authentic) {
            // Going from the newest rule to the oldest lets a later answer() override an earlier
            // one. A test can set a general reply first and add a special case after it.
            for (int i = m_rules.size() - 1; i >= 0; --i) {
                Rule &rule = m_rules[i];
                // A rule without a condition matches each request to its page. Conditions run
                // while the lock is held, so they should look only at the request they are given.
                if (rule.page == page && (!rule.when || rule.when(request))) {
                    ++rule.hits;
                    // The handler is copied out because clearAnswers() may remove the rule once
                    // the lock is released.
                    handler = rule.handler;
                    break;
                }
            }
        }
    }
    Reply reply;
    if (!request.authentic) {
        reply = envelopeReply(QStringLiteral("error"), request.refusal, 403);
    } else if (handler) {
        reply = handler(request);
    } else if (page == StationPage || page == UserPage) {
        // Without a rule, the station pages and both directory searches answer with a valid empty
        // list and the logos with a small picture. The remaining pages give 404, so a test has to
        // add a rule for them.
        reply = stationsReply({});
    } else if (page == ShoutcastGenreSearch || page == ShoutcastNameSearch) {
        reply = shoutcastReply({});
    } else if (page == LogoFolder) {
        reply = Reply::png(8, 8);
    } else {
        reply = Reply::text(404, "not found");
    }
    // The request is logged only after its reply has been made. A handler that reads requests()
    // therefore does not find the one it is answering, and waitForHits() returns no earlier than
    // the reply exists.
    request.status = reply.status;
    QMutexLocker lock(&m_mutex);
    if (!request.authentic)
        ++m_refused;
    // Refused requests are logged as well, so hits() counts them; refusal and status tell them
    // apart.
    m_requests.append(request);
    return reply;
}

// ---- rules --------------------------------------------------------------------

int FakeStationService::answer(const QByteArray &page, const Condition &when, const Reply &reply)
{
    return answer(page, when, [reply](const ServiceRequest &) { return reply; });
}

int FakeStationService::answer(const QByteArray &page, const Condition &when,
                               const std::function<Reply(const ServiceRequest &)> &handler)
{
    QMutexLocker lock(&m_mutex);
    m_rules.append({page, when, handler, 0});
    // The number is the rule's place in the list. Rules are only appended, so it stays valid until
    // clearAnswers(), after which the numbers start at 0 again.
    return m_rules.size() - 1;
}

void FakeStationService::clearAnswers()
{
    QMutexLocker lock(&m_mutex);
    m_rules.clear();
}

int FakeStationService::ruleHits(int rule) const
{
    QMutexLocker lock(&m_mutex);
    // A number that no longer fits, as after clearAnswers(), gives 0 instead of reading past the
    // list.
    return rule >= 0 && rule < m_rules.size() ? m_rules.at(rule).hits : 0;
}

FakeStationService::Condition FakeStationService::whenField(const QString &name, const QString &value)
{
    // Asking has() first keeps an absent field from matching an empty value.
    return [name, value](const ServiceRequest &r) { return r.has(name) && r.field(name) == value; };
}

FakeStationService::Condition FakeStationService::whenHasField(const QString &name)
{
    return [name](const ServiceRequest &r) { return r.has(name); };
}

FakeStationService::Condition FakeStationService::whenSqlContains(const QString &text)
{
    // Looks in the decoded SQL text, not the base64 field, and respects case.
    return [text](const ServiceRequest &r) { return r.hasSql && r.sql.contains(text); };
}

// ---- what arrived ---------------------------------------------------------------

QList<FakeStationService::ServiceRequest> FakeStationService::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

FakeStationService::ServiceRequest FakeStationService::lastRequest() const
{
    QMutexLocker lock(&m_mutex);
    // With nothing logged yet the caller gets a default-made request, so a test should look at
    // hits() before it trusts the fields.
    return m_requests.isEmpty() ? ServiceRequest() : m_requests.last();
}

QList<FakeStationService::ServiceRequest> FakeStationService::requestsTo(const QByteArray &page) const
{
    QList<ServiceRequest> out;
    QMutexLocker lock(&m_mutex);
    for (const ServiceRequest &r : m_requests) {
        if (r.page == page)
            out << r;
    }
    return out;
}

int FakeStationService::hits(const QByteArray &page) const
{
    return requestsTo(page).size();
}

int FakeStationService::refused() const
{
    QMutexLocker lock(&m_mutex);
    return m_refused;
}

// The rules themselves stay and keep their numbers; only their hit counts start again, along with
// the log and the refused count.
void FakeStationService::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
    m_refused = 0;
    for (Rule &rule : m_rules)
        rule.hits = 0;
}

// The count is the total since the last clearRequests(), not the number of new requests. It is
// looked at before the time, so a count already reached gives true even with a timeout of 0.
bool FakeStationService::waitForHits(const QByteArray &page, int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (hits(page) < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Running the event loop lets a client on this thread send its requests while the test
        // waits. The short sleep after it keeps the loop from using a whole processor when there
        // are no events.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// ---- reply builders -------------------------------------------------------------------

QByteArray FakeStationService::xmlText(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

namespace {

// An empty value leaves the element out altogether, so a test can make a station that lacks a
// field. lfmElement further down writes the empty element instead.
QByteArray element(const char *name, const QString &value)
{
    if (value.isEmpty())
        return QByteArray();
    return QByteArray("<") + name + '>' + FakeStationService::xmlText(value) + "</" + name + '>';
}

// Starts with a space so that calls can be chained after a tag name. Unlike element(), it writes
// empty values too.
QByteArray attribute(const char *name, const QString &value)
{
    return QByteArray(" ") + name + "=\"" + value.toHtmlEscaped().toUtf8() + '"';
}

const QByteArray xmlHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

} // namespace

// Station fields that are empty are left out, but PlayCount is written even when it is 0. The
// streams come in one of two shapes with the same names: attributes of one RadioStreams tag, or
// child elements.
QByteArray FakeStationService::stationsXml(const QList<Station> &stations, bool streamsAsAttributes)
{
    QByteArray out = xmlHead + "<Stations>\n";
    for (const Station &s : stations) {
        out += "<RadioStations>";
        out += element("StationID", s.id);
        out += element("StationName", s.name);
        out += element("Website", s.website);
        out += element("Genre", s.genre);
        out += element("Country", s.country);
        out += element("CountryState", s.state);
        out += element("City", s.city);
        out += element("Comment", s.comment);
        out += element("Tags", s.tags);
        out += element("Logo", s.logo);
        out += "<PlayCount>" + QByteArray::number(s.playCount) + "</PlayCount>";
        out += element("DateAdded", s.dateAdded);
        for (const Stream &stream : s.streams) {
            // The shapes differ for empty values as well: an empty Bitrate becomes an empty
            // attribute here but is missing from the element form.
            if (streamsAsAttributes) {
                out += "<RadioStreams" + attribute("StreamID", stream.id) + attribute("URL", stream.url)
                       + attribute("Bitrate", stream.bitrate)
                       + attribute("StreamType", QString::number(stream.type))
                       + attribute("Metadata", stream.metadata ? QStringLiteral("1") : QStringLiteral("0")) + "/>";
            } else {
                out += "<RadioStreams>";
                out += element("StreamID", stream.id);
                out += element("URL", stream.url);
                out += element("Bitrate", stream.bitrate);
                out += "<StreamType>" + QByteArray::number(stream.type) + "</StreamType>";
                out += QByteArray("<Metadata>") + (stream.metadata ? "1" : "0") + "</Metadata>";
                out += "</RadioStreams>";
            }
        }
        out += "</RadioStations>\n";
    }
    out += "</Stations>\n";
    return out;
}

FakeStationService::Reply FakeStationService::stationsReply(const QList<Station> &stations, bool streamsAsAttributes)
{
    return xmlReply(stationsXml(stations, streamsAsAttributes));
}

// Gives one record with a single field for each name: "Genre" with Jazz and Rock makes two
// RadioStations, each holding one Genre. The element name is not escaped and must be a plain XML
// name, and an empty value still writes its element.
QByteArray FakeStationService::namesXml(const QString &elementName, const QStringList &names)
{
    const QByteArray name = elementName.toUtf8();
    QByteArray out = xmlHead + "<Stations>\n";
    for (const QString &value : names)
        out += "<RadioStations><" + name + '>' + xmlText(value) + "</" + name + "></RadioStations>\n";
    out += "</Stations>\n";
    return out;
}

QByteArray FakeStationService::excludeListXml(const QList<ExcludeRule> &rules)
{
    QByteArray out = xmlHead + "<ExcludeLists>\n";
    for (const ExcludeRule &rule : rules) {
        out += "<ExcludeList><Text>" + xmlText(rule.text) + "</Text><Type>" + xmlText(rule.type)
               + "</Type></ExcludeList>\n";
    }
    out += "</ExcludeLists>\n";
    return out;
}

QByteArray FakeStationService::floodedExcludeListXml(const QList<ExcludeRule> &rules, int repeats, int distinct)
{
    QList<ExcludeRule> all;
    // Two rules repeated 3 times with 4 distinct ones make 2 * 3 + 4 = 10 entries. The given rules
    // come first, then "flood-0;" to "flood-3;" with an empty type.
    all.reserve(rules.size() * repeats + distinct);
    for (int i = 0; i < repeats; ++i)
        all += rules;
    for (int n = 0; n < distinct; ++n)
        all << ExcludeRule{QStringLiteral("flood-%1;").arg(n), QString()};
    return excludeListXml(all);
}

QByteArray FakeStationService::externalStationsXml(const QList<Station> &stations)
{
    QByteArray out = xmlHead + "<stations>\n";
    for (const Station &s : stations) {
        out += "<station>";
        out += element("COL_ID", s.id);
        out += element("COL_NAME", s.name);
        out += element("COL_GENRE", s.genre);
        out += element("COL_TAGS", s.tags);
        out += element("COL_COUNTRY", s.country);
        out += element("COL_COUNTRY_STATE", s.state);
        out += element("COL_WEBSITE", s.website);
        out += element("COL_COMMENT", s.comment);
        out += element("COL_LOGO", s.logo);
        out += "<COL_PLAYED>" + QByteArray::number(s.playCount) + "</COL_PLAYED>";
        // This format is flat and has room for one stream, so only the first is written. A station
        // without streams lacks the three stream columns.
        if (!s.streams.isEmpty()) {
            const Stream &stream = s.streams.first();
            out += element("COL_URL", stream.url);
            out += "<COL_STREAM_TYPE>" + QByteArray::number(stream.type) + "</COL_STREAM_TYPE>";
            out += element("COL_BITRATE", stream.bitrate);
        }
        out += "</station>\n";
    }
    out += "</stations>\n";
    return out;
}

QByteArray FakeStationService::envelope(const QString &status, const QString &message, const QString &returnText)
{
    return xmlHead + "<result><return>" + xmlText(returnText) + "</return><status>" + xmlText(status)
           + "</status><message>" + xmlText(message) + "</message></result>\n";
}

// The status text goes into both the return and the status element. The HTTP status is separate,
// so an "error" envelope can also be sent with a success code.
FakeStationService::Reply FakeStationService::envelopeReply(const QString &status, const QString &message,
                                                            int httpStatus)
{
    return xmlReply(envelope(status, message, status), httpStatus);
}

FakeStationService::Reply FakeStationService::xmlReply(const QByteArray &body, int status)
{
    return Reply::text(status, body, "text/xml; charset=utf-8");
}

QByteArray FakeStationService::shoutcastXml(const QList<ShoutcastStation> &stations, const QString &tuneInBase)
{
    QByteArray out = xmlHead + "<stationlist>\n";
    // An empty base leaves the tunein element out, which gives a list whose stations come without
    // a playlist address.
    if (!tuneInBase.isEmpty()) {
        // The directory also names its other playlist forms; the program reads "base".
        out += "<tunein" + attribute("base", tuneInBase) + attribute("base-m3u", tuneInBase + ".m3u")
               + attribute("base-xspf", tuneInBase + ".xspf") + "/>\n";
    }
    for (const ShoutcastStation &s : stations) {
        out += "<station";
        const QList<QPair<const char *, QString>> attributes = {
            {"name", s.name}, {"mt", s.mediaType}, {"id", s.id}, {"br", s.bitrate},
            {"genre", s.genre}, {"ct", s.currentTrack}, {"lc", s.listeners}};
        for (const auto &a : attributes) {
            // attribute() would write an empty value, so the test here is what leaves it out.
            if (!a.second.isEmpty())
                out += attribute(a.first, a.second);
        }
        out += "/>\n";
    }
    return out + "</stationlist>\n";
}

FakeStationService::Reply FakeStationService::shoutcastReply(const QList<ShoutcastStation> &stations,
                                                             const QString &tuneInBase)
{
    return xmlReply(shoutcastXml(stations, tuneInBase));
}

FakeStationService::Reply FakeStationService::split(const Reply &reply, const QList<int> &offsets, int pauseMs)
{
    // Works on a copy, so one reply can be sent both whole and in pieces. split and trickle each
    // reset the field the other one uses, so when both are applied the last one decides.
    Reply out = reply;
    out.chunkSize = 0;
    out.splitAt = offsets;
    out.chunkDelayMs = pauseMs;
    return out;
}

FakeStationService::Reply FakeStationService::hang()
{
    Reply out;
    out.silent = true;
    return out;
}

// ---- hostile replies ----

namespace {

// Pieces of a made body: the head, `count` middle pieces, the tail.
FakeStationService::Reply madeReply(const QByteArray &head, qint64 count,
                                    const std::function<QByteArray(qint64)> &middle, const QByteArray &tail)
{
    // The body is made piece by piece on request, so a huge reply never stands in memory as a
    // whole here. Piece 0 is the head, pieces 1 to count come from middle, which counts from 0,
    // and piece count + 1 is the tail; beyond that it is empty. Everything is captured by value
    // because the reply outlives this call.
    FakeStationService::Reply out = FakeStationService::xmlReply(QByteArray());
    out.bodySource = [head, count, middle, tail](qint64 piece) -> QByteArray {
        if (piece == 0)
            return head;
        if (piece <= count)
            return middle(piece - 1);
        return piece == count + 1 ? tail : QByteArray();
    };
    return out;
}

} // namespace

FakeStationService::Reply FakeStationService::manyStationsReply(qint64 count)
{
    // The lambda below uses this without capturing it, which works only while it is a const int
    // with a constant value.
    const int perPiece = 100;
    // Rounds up, so 250 stations make (250 + 99) / 100 = 3 pieces with the numbers 1 to 100, 101
    // to 200 and 201 to 250. A count of 0 makes no middle pieces and so an empty but complete
    // list.
    const qint64 pieces = (count + perPiece - 1) / perPiece;
    return madeReply(xmlHead + "<Stations>\n", pieces,
                     [count](qint64 piece) {
                         QByteArray out;
                         const qint64 last = qMin(count, (piece + 1) * perPiece);
                         for (qint64 n = piece * perPiece + 1; n <= last; ++n) {
                             const QByteArray number = QByteArray::number(n);
                             out += "<RadioStations><StationID>H" + number + "</StationID><StationName>Hostile "
                                 + number + "</StationName><Genre>Jazz</Genre><RadioStreams><StreamID>HS" + number
                                 + "</StreamID><URL>http://127.0.0.1:9/h" + number
                                 + "</URL><Bitrate>128</Bitrate><StreamType>1</StreamType></RadioStreams>"
                                   "</RadioStations>\n";
                         }
                         return out;
                     },
                     "</Stations>\n");
}

FakeStationService::Reply FakeStationService::longTextReply(qint64 bytes)
{
    const int piece = 64 * 1024;
    // Rounds up as well: 100000 bytes make 2 pieces, the first of 65536 and the second of the
    // remaining 34464.
    const qint64 pieces = (bytes + piece - 1) / piece;
    return madeReply(xmlHead + "<Stations>\n<RadioStations><StationID>L1</StationID><StationName>", pieces,
                     [bytes, piece](qint64 n) {
                         // The cast to int loses nothing, since the size is never above one piece.
                         return QByteArray(int(qMin<qint64>(piece, bytes - n * piece)), 'x');
                     },
                     "</StationName></RadioStations>\n</Stations>\n");
}

FakeStationService::Reply FakeStationService::gzipBombReply(qint64 inflatedBytes)
{
    return Reply::gzipBomb(xmlHead + "<Stations>\n<RadioStations><StationID>G1</StationID><StationName>",
                           inflatedBytes);
}

FakeStationService::Reply FakeStationService::hangAfterHeaders()
{
    Reply out = xmlReply(xmlHead + "<Stations>\n");
    out.hangAfterHead = true;
    return out;
}

FakeStationService::Reply FakeStationService::trickle(const Reply &reply, int bytesPerSecond)
{
    Reply out = reply;
    out.chunkSize = 1;
    // The pause is in whole milliseconds: 100 bytes per second give 10 ms and 3 give 333 ms. A
    // rate of 0 or below counts as 1, which avoids a division by zero, and a rate over 1000 gives
    // no pause.
    out.chunkDelayMs = 1000 / qMax(1, bytesPerSecond);
    out.splitAt.clear();
    return out;
}

// ---- end of hostile replies ----

// ---- station searches: late replies and tag look-ups ----

FakeStationService::Reply FakeStationService::delayed(const Reply &reply, int ms)
{
    // Only the delay before the first byte is changed, so a reply made with split or trickle keeps
    // its pieces and pauses.
    Reply out = reply;
    out.firstByteDelayMs = ms;
    return out;
}

QByteArray FakeStationService::lastFmTagSearchXml(const QString &searched, const QStringList &tags)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<lfm status=\"ok\">\n<results for=\""
        + xmlText(searched) + "\" xmlns:opensearch=\"http://a9.com/-/spec/opensearch/1.1/\">\n"
        + "<opensearch:Query role=\"request\" searchTerms=\"" + xmlText(searched) + "\" startPage=\"1\"/>\n"
        + "<opensearch:totalResults>" + QByteArray::number(tags.size()) + "</opensearch:totalResults>\n"
        + "<opensearch:startIndex>0</opensearch:startIndex>\n<opensearch:itemsPerPage>30</opensearch:itemsPerPage>\n"
        + "<tagmatches>\n";
    // The counts fall by 10 in the order given, so three tags get 1000, 990 and 980.
    int count = 1000;
    for (const QString &tag : tags) {
        out += "<tag><name>" + xmlText(tag) + "</name><count>" + QByteArray::number(count) + "</count><url>"
            + xmlText(QStringLiteral("https://www.last.fm/tag/") + QString::fromLatin1(QUrl::toPercentEncoding(tag)))
            + "</url></tag>\n";
        count -= 10;
    }
    return out + "</tagmatches>\n</results></lfm>\n";
}

FakeStationService::Reply FakeStationService::lastFmTagSearchReply(const QString &searched, const QStringList &tags)
{
    return xmlReply(lastFmTagSearchXml(searched, tags));
}

FakeStationService::Condition FakeStationService::whenLastFmMethod(const QString &method)
{
    // This is the request field called "method", not the HTTP verb. decode merges query and form
    // body, so the condition holds whichever way the field was sent.
    return whenField(QStringLiteral("method"), method);
}

// ---- end of station searches ----

// ---- Last.fm and Live365 lists ----

namespace {

QByteArray lfm(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<lfm status=\"ok\">\n" + body + "</lfm>\n";
}

// Writes the element even for an empty text, so the Last.fm builders test for themselves where an
// element should be missing.
QByteArray lfmElement(const char *name, const QString &text)
{
    return QByteArray("<") + name + ">" + FakeStationService::xmlText(text) + "</" + name + ">";
}

QByteArray imagesXml(const QList<FakeStationService::LastFmImage> &images)
{
    QByteArray out;
    for (const FakeStationService::LastFmImage &image : images) {
        // An image without a size gets a tag without the attribute, which is not the same as an
        // empty size attribute.
        out += image.size.isEmpty() ? QByteArray("<image>")
                                    : "<image size=\"" + FakeStationService::xmlText(image.size) + "\">";
        out += FakeStationService::xmlText(image.url) + "</image>";
    }
    return out;
}

} // namespace

QByteArray FakeStationService::lastFmPlaylistsXml(const QList<LastFmPlaylist> &playlists)
{
    QByteArray out = "<playlists user=\"lfuser\">\n";
    for (const LastFmPlaylist &p : playlists) {
        out += "<playlist>" + lfmElement("id", p.id) + lfmElement("title", p.title) + lfmElement("description", p.description)
            + "<date>2009-03-01T12:00:00</date>";
        // An empty size or streamable leaves its element out, so a test can make a reply without
        // them. Id, title, description and duration are written even when empty.
        if (!p.size.isEmpty())
            out += lfmElement("size", p.size);
        out += lfmElement("duration", p.duration);
        if (!p.streamable.isEmpty())
            out += lfmElement("streamable", p.streamable);
        out += "<creator>http://www.last.fm/user/lfuser</creator></playlist>\n";
    }
    return lfm(out + "</playlists>\n");
}

QByteArray FakeStationService::lastFmPlaylistFetchXml(const QList<LastFmTrack> &tracks)
{
    // The tracks have no location here, in contrast to lastFmRadioPlaylistXml, and they share one
    // identifier, so they can be told apart only by their texts.
    QByteArray out = "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n<title>A list</title>\n<trackList>\n";
    for (const LastFmTrack &t : tracks) {
        out += "<track>" + lfmElement("title", t.title) + lfmElement("identifier", QStringLiteral("lastfm:track:1"))
            + lfmElement("album", t.album) + lfmElement("creator", t.artist) + "<duration>200000</duration>"
            + lfmElement("image", t.image) + "</track>\n";
    }
    return lfm(out + "</trackList>\n</playlist>\n");
}

QByteArray FakeStationService::lastFmTopTracksXml(const QList<LastFmTrack> &tracks)
{
    QByteArray out = "<toptracks user=\"lfuser\" type=\"overall\">\n";
    int rank = 1;
    for (const LastFmTrack &t : tracks) {
        // Uses the images list of a track, while the two playlist builders write its single image
        // field.
        out += "<track rank=\"" + QByteArray::number(rank++) + "\">" + lfmElement("name", t.title)
            + "<playcount>12</playcount><url>http://www.last.fm/music/x</url><artist>" + lfmElement("name", t.artist)
            + "<mbid></mbid><url>http://www.last.fm/music/a</url></artist>" + imagesXml(t.images) + "</track>\n";
    }
    return lfm(out + "</toptracks>\n");
}

QByteArray FakeStationService::lastFmTopArtistsXml(const QList<LastFmArtist> &artists)
{
    QByteArray out = "<topartists user=\"lfuser\" type=\"overall\">\n";
    int rank = 1;
    for (const LastFmArtist &a : artists) {
        out += "<artist rank=\"" + QByteArray::number(rank++) + "\">" + lfmElement("name", a.name)
            + "<playcount>40</playcount><url>http://www.last.fm/music/a</url><streamable>1</streamable>"
            + imagesXml(a.images) + "</artist>\n";
    }
    return lfm(out + "</topartists>\n");
}

QByteArray FakeStationService::lastFmTopTagsXml(const QList<LastFmTag> &tags)
{
    QByteArray out = "<toptags>\n";
    for (const LastFmTag &t : tags)
        out += "<tag>" + lfmElement("name", t.name) + lfmElement("count", t.count) + lfmElement("url", t.url) + "</tag>\n";
    return lfm(out + "</toptags>\n");
}

QByteArray FakeStationService::lastFmRadioTuneXml(const QString &name, const QString &url)
{
    return lfm("<station><type>artist</type>" + lfmElement("name", name) + lfmElement("url", url)
               + "<supportsdiscovery>1</supportsdiscovery></station>\n");
}

QByteArray FakeStationService::lastFmRadioPlaylistXml(const QString &title, const QList<LastFmTrack> &tracks)
{
    // The playlist has its own default XML namespace inside the lfm element, so a reader that
    // respects namespaces finds these elements under that one.
    QByteArray out = "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n" + lfmElement("title", title)
        + "\n<creator>Last.fm</creator>\n<trackList>\n";
    for (const LastFmTrack &t : tracks) {
        out += "<track>" + lfmElement("location", t.location) + lfmElement("title", t.title) + lfmElement("album", t.album)
            + lfmElement("creator", t.artist) + "<duration>200000</duration>" + lfmElement("image", t.image)
            + "</track>\n";
    }
    return lfm(out + "</trackList>\n</playlist>\n");
}

QByteArray FakeStationService::live365StationsXml(const QList<Live365Fields> &stations)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LIVE365_DIRECTORY>\n";
    for (const Live365Fields &fields : stations) {
        out += "<LIVE365_STATION>";
        // The fields are written in the order given, with repeated names kept, so a test decides
        // the exact layout of a station. Names go in unescaped and must be plain tag names.
        for (const auto &field : fields) {
            const QByteArray name = field.first.toLatin1();
            out += "<" + name + ">" + xmlText(field.second) + "</" + name + ">";
        }
        out += "</LIVE365_STATION>\n";
    }
    return out + "</LIVE365_DIRECTORY>\n";
}

// ---- end of Last.fm and Live365 lists ----

// ---- Live365 now playing ----

QByteArray FakeStationService::live365NowPlayingXml(const QList<Live365Entry> &entries, const QString &refresh)
{
    QByteArray out = "<?xml version=\"1.0\"?><Playlist>";
    // An empty refresh leaves the element out, while the six fields of an entry are written even
    // when empty.
    if (!refresh.isEmpty())
        out += "<Refresh>" + xmlText(refresh) + "</Refresh>";
    for (const Live365Entry &entry : entries) {
        out += "<PlaylistEntry><Artist>" + xmlText(entry.artist) + "</Artist><Title>" + xmlText(entry.title)
            + "</Title><Album>" + xmlText(entry.album) + "</Album><Seconds>" + xmlText(entry.seconds)
            + "</Seconds><visualURL>" + xmlText(entry.visualUrl) + "</visualURL><FileName>"
            + xmlText(entry.fileName) + "</FileName></PlaylistEntry>";
    }
    return out + "</Playlist>";
}

QByteArray FakeStationService::live365StationPageHtml(const QString &title)
{
    // The tag is spelled "Title" with a capital, so a reader that searches the text must allow for
    // that.
    return "<html><head><Title>" + xmlText(title) + "</Title></head><body></body></html>";
}

// ---- end of Live365 now playing ----

// ---- TuneIn site and tune replies ----

QByteArray FakeStationService::tuneInJson(const QString &title, const QString &genre, const QString &location,
                                          const QString &logo, const QList<TuneInStream> &streams, bool pretty)
{
    QJsonArray list;
    for (const TuneInStream &stream : streams) {
        QJsonObject object;
        object.insert(QStringLiteral("Url"), stream.url);
        // A null media type leaves the key out, while an empty but non-null one writes an empty
        // string. The two test different cases in a reader.
        if (!stream.mediaType.isNull())
            object.insert(QStringLiteral("MediaType"), stream.mediaType);
        // The texts become JSON numbers; one that is empty or not a number becomes 0.
        object.insert(QStringLiteral("Bandwidth"), stream.bandwidth.toInt());
        object.insert(QStringLiteral("Reliability"), stream.reliability.toInt());
        list.append(object);
    }
    QJsonObject root;
    root.insert(QStringLiteral("Title"), title);
    root.insert(QStringLiteral("Genre"), genre);
    root.insert(QStringLiteral("Location"), location);
    root.insert(QStringLiteral("Logo"), logo);
    root.insert(QStringLiteral("Streams"), list);
    // QJsonObject keeps its keys sorted, so the root comes out as Genre, Location, Logo, Streams,
    // Title, whatever the order of the inserts.
    return QJsonDocument(root).toJson(pretty ? QJsonDocument::Indented : QJsonDocument::Compact);
}

QByteArray FakeStationService::tuneInSiteHtml(const QString &title, const QString &popupAddress)
{
    // The popup address goes as it stands into a single-quoted script string within a
    // double-quoted attribute, so it must contain neither kind of quote. The button's id and fixed
    // size give a test something steady to find and click.
    return "<html><head><title>" + title.toHtmlEscaped().toUtf8() + "</title></head><body>"
           "<button id=\"play\" style=\"width:200px;height:60px\" onclick=\"window.open('"
           + popupAddress.toUtf8() + "')\">Play</button></body></html>";
}

QByteArray FakeStationService::directoryPageHtml(const QString &title, const QStringList &links)
{
    QByteArray html = "<html><head><title>" + title.toHtmlEscaped().toUtf8() + "</title></head><body>";
    int n = 0;
    // The ids count from 0 in the order of the list, so the second link is "link1". Escaping turns
    // & into an entity, which a browser turns back when it reads the href.
    for (const QString &link : links)
        html += "<p><a id=\"link" + QByteArray::number(n++) + "\" style=\"display:block;width:300px;height:40px\" href=\""
                + link.toHtmlEscaped().toUtf8() + "\">" + link.toHtmlEscaped().toUtf8() + "</a></p>";
    return html + "</body></html>";
}

} // namespace TestSupport
