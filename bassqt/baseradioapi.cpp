/*
 * Starts directory web requests, reads their XML replies token by token and hands the found
 * records to listeners through signals. An asynchronous request goes from a URL builder through
 * startRequest into the table m_requests, and its reply later passes through parseReply to the
 * handler of its kind. A blocking request uses the single m_request and a download dialog instead,
 * and is parsed before the call returns. Builders and handlers here are placeholders that only
 * log, so a subclass must override those it needs. Agent, account and form host are shared by all
 * clients in the process.
 */
#include "baseradioapi.h"

#include "httpdownloaddlg.h"
#include "qhttpext.h"
#include "qtextparse.h"
#include "weblog.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTextCodec>
#include <QUrl>
#include <QUrlQuery>

namespace BASS {

namespace {

struct ProgramWide
{
    bool useNetworkManager = false;
    QString userAgent;
    QString formRequestHost;
    UserInfo user;
};

// Built on the first call, so it can be used from other static initialisers whatever their order.
ProgramWide &programWide()
{
    static ProgramWide values;
    return values;
}

} // namespace

// Registering the pointer types under the exact spelling used in the signal declarations lets
// queued connections carry them, because Qt looks argument types up by that text.
BaseRadioAPI::BaseRadioAPI()
    : QObject(nullptr)
    , m_request(this)
{
    qRegisterMetaType<const BASS::BaseRadioXmlRequest *>();
    qRegisterMetaType<const BASS::BaseRadioXmlRequest *>("const BaseRadioXmlRequest*");
    // The found-signals name their record types as the class sees them.
    qRegisterMetaType<const BASS::Station *>("const Station*");
    qRegisterMetaType<const BASS::Genre *>("const Genre*");
    qRegisterMetaType<const BASS::Network *>("const Network*");
    qRegisterMetaType<const BASS::Country *>("const Country*");
    qRegisterMetaType<const BASS::WorldRegion *>("const WorldRegion*");
    qRegisterMetaType<const BASS::SoftwareVersion *>("const SoftwareVersion*");
    m_parseWhileReceiving = false;
    reset();
}

// Someone who called findRequest may still hold a shared pointer, so a request can outlive this
// client. Clearing its client pointer first keeps it from calling back into a destroyed object.
BaseRadioAPI::~BaseRadioAPI()
{
    // Requests nobody else holds go now; their transfers are dropped
    // without a signal.
    for (const auto &request : qAsConst(m_requests))
        request->setClient(nullptr);
    m_requests.clear();
}

void BaseRadioAPI::programmingError(const char *what) const
{
    qCWarning(lcDirectory) << metaObject()->className() << "does not supply" << what;
}

// Clears only what was collected from replies and the caption. Requests in the table keep running,
// and m_request keeps its last error and result code.
void BaseRadioAPI::reset()
{
    m_progressCaption.clear();
    m_stationCount = 0;
    m_station.clear();
    m_version.clear();
}

QString BaseRadioAPI::requestErrorString(int id) const
{
    const auto request = findRequest(id);
    return request ? request->errorString() : QString();
}

// A finished request stays in the table until addRequest sweeps it out, so the table's size alone
// does not tell whether work is going on.
bool BaseRadioAPI::isBusy() const
{
    qCDebug(lcDirectory) << "xmlRequests.count = " << m_requests.size();
    for (const auto &request : m_requests) {
        if (!request->isFinished())
            return true;
    }
    return false;
}

// The end is reported first, while the id still leads to the request, so listeners can look it up.
// Only then is the id set to 0 and the transfer aborted. A stop counts as no error, hence the
// false. The table entry remains under its old key until the next addRequest.
void BaseRadioAPI::stopXmlRequest(BaseRadioXmlRequest *request)
{
    if (!request)
        return;
    notifyRequestFinished(request->id(), false);
    qCDebug(lcDirectory) << "stopRequest " << request->id();
    request->setStopped(true);
    request->setId(0);
    request->setRunning(false);
    request->markFinished();
    request->abortTransport();
}

void BaseRadioAPI::stopRequest(int id)
{
    // This shared pointer keeps the request alive while the listeners of its finish signal run,
    // even if they change the table.
    const auto request = findRequest(id);
    if (request)
        stopXmlRequest(request.data());
}

void BaseRadioAPI::stopAllRequests()
{
    // Works on a copy, because a listener told of a stop may start a new request and so alter
    // m_requests during the loop. Requests started that way are not stopped here.
    const auto requests = m_requests.values();
    for (const auto &request : requests)
        stopXmlRequest(request.data());
}

// Program-wide values.

bool BaseRadioAPI::useNetworkManager()
{
    return programWide().useNetworkManager;
}

void BaseRadioAPI::setUseNetworkManager(bool on)
{
    programWide().useNetworkManager = on;
}

QString BaseRadioAPI::userAgent()
{
    return programWide().userAgent;
}

void BaseRadioAPI::setUserAgent(const QString &agent)
{
    programWide().userAgent = agent;
    // From here on startRequest takes the getNetwork road for all clients, until
    // setUseNetworkManager(false) is called.
    programWide().useNetworkManager = true;
}

QString BaseRadioAPI::formRequestHost()
{
    return programWide().formRequestHost;
}

void BaseRadioAPI::setFormRequestHost(const QString &host)
{
    programWide().formRequestHost = host;
}

// Gives the shared record itself, so a change through the reference is seen by all clients;
// copyUserAccount gives a separate copy.
UserInfo &BaseRadioAPI::userAccount()
{
    return programWide().user;
}

void BaseRadioAPI::setUserAccount(const UserInfo &user)
{
    programWide().user = user;
}

void BaseRadioAPI::copyUserAccount(UserInfo &user)
{
    user = programWide().user;
}

QString BaseRadioAPI::builtInAgent()
{
    return QStringLiteral("Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.8.0.7) Gecko/20060909 Firefox/1.5.0.7");
}

// Requests.

int BaseRadioAPI::nextRequestId()
{
    // Ids run from 1 to INT_MAX - 1 and then begin again at 1, so 0 stays free to mean no request.
    // After 99 comes 101, since 100 is CachedReplyId. Ids still in the table are skipped too,
    // finished or not, because reusing one would replace its entry.
    for (;;) {
        m_lastId = m_lastId >= INT_MAX - 1 ? 1 : m_lastId + 1;
        if (m_lastId == CachedReplyId || m_reservedIds.contains(m_lastId) || m_requests.contains(m_lastId)
            || m_lastId == m_request.id())
            continue;
        return m_lastId;
    }
}

// Sweeps out finished requests before adding the new one, so the error text of a finished request
// can be read until another request starts. Those whose end is being reported are spared. The
// request must already have its id, which becomes the key.
void BaseRadioAPI::addRequest(const QSharedPointer<BaseRadioXmlRequest> &request)
{
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (it.value()->isFinished() && !m_reportingFinish.contains(it.key()))
            it = m_requests.erase(it);
        else
            ++it;
    }
    m_requests.insert(request->id(), request);
}

// Returns a pointer owned by the table, or null if the URL was rejected or the transfer did not
// start. Callers should take what they need from it at once, as a later addRequest may free the
// request when it has finished.
BaseRadioXmlRequest *BaseRadioAPI::startRequest(const QString &url, int kind)
{
    const QUrl parsed(url);
    if (url.isEmpty() || !parsed.isValid() || parsed.host().isEmpty()) {
        emitErrorMessage(tr("Invalid URL specified"), nullptr);
        return nullptr;
    }
    QSharedPointer<BaseRadioXmlRequest> request(new BaseRadioXmlRequest(this));
    request->prepare(kind, true);
    request->setUrl(url);
    request->setMaxRecords(maxStationsOf(url));
    const bool network = useNetworkManager();
    const bool started = network ? getNetwork(request.data(), kind) : getHttp(request.data(), kind);
    if (!started)
        return nullptr;
    // Only started requests enter the table, and they do so before the start is announced, so a
    // listener can find the request by the id it receives.
    addRequest(request);
    if (network) {
        request->setRunning(true);
        request->setStopped(false);
        notifyRequestStarted(request->id());
    }
    return request.data();
}

// An empty URL is what the placeholder builders return, so an operation the subclass lacks quietly
// yields 0. A malformed URL goes on to startRequest and raises signal_errorMess as well.
int BaseRadioAPI::asyncRequest(const QString &url, int kind)
{
    if (url.isEmpty())
        return 0;
    BaseRadioXmlRequest *request = startRequest(url, kind);
    return request ? request->id() : 0;
}

// Uses m_request, which is not in the table, so the results are read through errorMessage() and
// resultCode(). True means that the reply arrived and was parsed; the server may still have
// refused, which the result code tells.
bool BaseRadioAPI::runBlockingRequest(const QString &url, int kind)
{
    QT_EXT::HttpDownloadDlg dialog(nullptr);
    dialog.setUrl(url);
    m_request.prepare(kind, true);
    dialog.setHeading(m_progressCaption);
    // The caption serves one request only; without clearing it, the next blocking request would
    // show it in place of its own heading.
    m_progressCaption.clear();
    // The caller reports the failure from errorMessage(); no box of our own.
    dialog.setShowErrors(false);
    if (!BaseRadioAPI::userAgent().isEmpty())
        dialog.client().setUserAgent(BaseRadioAPI::userAgent());
    if (dialog.execDownload(false) != 1) {
        QString text = dialog.errorText();
        if (text.isEmpty())
            text = tr("The request failed");
        m_request.setErrorMessage(text);
        return false;
    }
    m_request.setData(dialog.responseText());
    parseReply(&m_request);
    // The status handlers merely mark the reply, and no finish report follows on this road, so the
    // envelope has to be read here.
    if (m_request.isEnvelopePending()) {
        m_request.setEnvelopePending(false);
        parseError(m_request.data(), &m_request);
    }
    return true;
}

bool BaseRadioAPI::blockingRequest(const QString &url, int kind, const QString &heading)
{
    if (url.isEmpty())
        return false;
    // A caption set beforehand with setProgressCaption wins over the operation's own heading.
    if (m_progressCaption.isEmpty())
        m_progressCaption = heading;
    return runBlockingRequest(url, kind);
}

void BaseRadioAPI::notifyRequestStarted(int id)
{
    onRequestStarted(id);
    Q_EMIT signal_requestStarted(id);
}

// Runs the subclass hook first, then the signal. An id that is not in the table may belong to
// m_request, whose id is then released.
void BaseRadioAPI::notifyRequestFinished(int id, bool error)
{
    const auto request = findRequest(id);
    if (!request) {
        if (m_request.id() == id)
            m_request.setId(0);
    } else if (request->isEnvelopePending()) {
        // The envelope is read before anyone is told, so listeners already find the message and
        // result code. Clearing the mark first keeps a second report from parsing it again.
        request->setEnvelopePending(false);
        parseError(request->data(), request.data());
    }
    // Listeners may start the next request; this one stays known (and
    // alive) until its report is done.
    m_reportingFinish.append(id);
    onRequestFinished(id, error);
    Q_EMIT signal_requestFinished(id, error);
    // Removes a single entry, so if the same id is reported again from inside a listener, the
    // outer report keeps its own protection.
    m_reportingFinish.removeOne(id);
}

// The asynchronous and blocking operations.

int BaseRadioAPI::search(const QString &text, int)
{
    // The second argument is ignored here; searchUrl is given 1.
    return asyncRequest(searchUrl(text, 1), KindStations);
}

int BaseRadioAPI::listRegions()
{
    programmingError("listRegions");
    return 0;
}

int BaseRadioAPI::listCountries(int)
{
    return asyncRequest(countriesUrl(), KindCountries);
}

// The flag is ignored here, as in the next methods: the base asks the server each time, and a
// subclass that wants to answer from a cache overrides them.
int BaseRadioAPI::requestGenres(bool)
{
    return asyncRequest(genresUrl(), KindGenres);
}

int BaseRadioAPI::requestNetworks(bool)
{
    return asyncRequest(networksUrl(), KindNetworks);
}

int BaseRadioAPI::requestFavorites(bool)
{
    return asyncRequest(favoritesUrl(), KindFavorites);
}

int BaseRadioAPI::requestPopular(bool)
{
    return asyncRequest(popularUrl(), KindPopular);
}

int BaseRadioAPI::requestRecommended(bool)
{
    return asyncRequest(recommendedUrl(), KindRecommended);
}

int BaseRadioAPI::requestNewStations(int)
{
    return asyncRequest(newStationsUrl(), KindNewStations);
}

// The flag picks both the URL and the kind; parseReply sends both kinds to parseStations.
int BaseRadioAPI::requestHistory(bool topTen)
{
    return asyncRequest(historyUrl(topTen), topTen ? KindHistoryTopTen : KindHistory);
}

int BaseRadioAPI::requestCustom(int type)
{
    const QString url = requestUrl(type);
    if (url.isEmpty())
        return 0;
    BaseRadioXmlRequest *request = startRequest(url, KindCustom);
    if (!request)
        return 0;
    // All custom requests share KindCustom, so the type is kept on the request to tell them apart.
    request->setRequestType(type);
    return request->id();
}

int BaseRadioAPI::requestLanguages()
{
    return asyncRequest(languagesUrl(), KindLanguages);
}

bool BaseRadioAPI::getLanguages()
{
    return blockingRequest(languagesUrl(), KindLanguages, tr("Getting ") + tr("languages") + tr("..."));
}

int BaseRadioAPI::requestVersion()
{
    m_version.blocking = false;
    return asyncRequest(versionUrl(), KindVersion);
}

bool BaseRadioAPI::getVersion()
{
    // Set before the request starts, because the reply is parsed inside the call and a handler may
    // need to know which sort of request it serves.
    m_version.blocking = true;
    return blockingRequest(versionUrl(), KindVersion, tr(" version information") + tr("..."));
}

bool BaseRadioAPI::addFavorite(const QString &stationId)
{
    return blockingRequest(addFavoriteUrl(stationId), KindAddFavorite, QString());
}

bool BaseRadioAPI::removeFavorite(const QString &stationId)
{
    return blockingRequest(removeFavoriteUrl(stationId), KindRemoveFavorite, QString());
}

void BaseRadioAPI::reportFailedStation(const QString &stationId)
{
    if (stationId.isEmpty())
        return;
    // No id is handed back, and parseReply leaves replies of this kind unread. Going straight to
    // startRequest means that an empty URL raises signal_errorMess, unlike in asyncRequest.
    startRequest(failedStationUrl(stationId), KindFireAndForget);
}

int BaseRadioAPI::requestStations(const QString &url)
{
    BaseRadioXmlRequest *request = startRequest(url, KindStations);
    return request ? request->id() : 0;
}

// Cache files.

void BaseRadioAPI::writeCache(const QString &text, const QString &name)
{
    QString path = QDir::isAbsolutePath(name) ? name : cacheName(name);
    if (path.isEmpty())
        return;
    path.replace(QLatin1String(".xml"), QLatin1String(".dat"));
    // Written beside and renamed over, so a failed write keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream stream(&file);
    // The file holds one serialised byte array: the UTF-8 text packed by qCompress, which puts the
    // unpacked length in its first four bytes. readCache relies on this layout.
    stream << qCompress(text.toUtf8());
    if (stream.status() != QDataStream::Ok)
        file.cancelWriting();
    // After cancelWriting, commit discards the temporary file and leaves the old one in place.
    file.commit();
}

// Leaves text untouched unless the whole file proves readable, so a caller may keep a default in
// it.
bool BaseRadioAPI::readCache(QString &text, const QString &name)
{
    const QString path = QDir::isAbsolutePath(name) ? name : cacheName(name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    QDataStream stream(&file);
    QByteArray compressed;
    stream >> compressed;
    // A damaged file reads as no cache at all.
    if (stream.status() != QDataStream::Ok || compressed.size() < 4 || !file.atEnd())
        return false;
    // The first four bytes announce the text's length; a damaged or hostile
    // file must not make qUncompress reserve gigabytes.
    const quint32 declared = (quint32(uchar(compressed.at(0))) << 24) | (quint32(uchar(compressed.at(1))) << 16)
        | (quint32(uchar(compressed.at(2))) << 8) | quint32(uchar(compressed.at(3)));
    // The length is stored high byte first: 00 00 10 00 announces 4096 bytes. Anything above 64
    // MiB is refused before unpacking.
    if (declared > quint32(MaxCacheTextBytes))
        return false;
    const QByteArray bytes = qUncompress(compressed);
    // qUncompress returns an empty array both for a failure and for a text that was empty. Only
    // four zero length bytes show that the emptiness is genuine.
    const bool declaredEmpty = compressed.startsWith(QByteArray(4, '\0'));
    if (bytes.isEmpty() && !declaredEmpty)
        return false;
    QTextCodec::ConverterState state;
    const QString decoded = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // Rejects bytes that are not UTF-8, and also a multi-byte character cut off at the end.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    text = decoded;
    return true;
}

// Found records.

bool BaseRadioAPI::admitStation()
{
    // The limit belongs to the reply being read, so a station emitted outside parseReply is let
    // through.
    return !m_reading || m_reading->admitRecord();
}

// Listeners get a pointer to m_station, which is emptied right after the signal, so they must copy
// what they want to keep during the call. A refused station is emptied too, so its fields do not
// leak into the next record.
void BaseRadioAPI::emitStationFound()
{
    if (!admitStation()) {
        m_station.clear();
        return;
    }
    if (m_reading)
        m_reading->countRecord();
    ++m_stationCount;
    Q_EMIT signal_stationFound(&m_station);
    m_station.clear();
}

void BaseRadioAPI::emitGenreFound()
{
    Q_EMIT signal_genreFound(&m_genre);
    m_genre.clear();
}

void BaseRadioAPI::emitNetworkFound()
{
    Q_EMIT signal_networkFound(&m_network);
    m_network.clear();
}

// Reply parsing.

namespace {

int g_replyStationLimit = 5000;

} // namespace

int BaseRadioAPI::replyStationLimit()
{
    return g_replyStationLimit;
}

void BaseRadioAPI::setReplyStationLimit(int count)
{
    // Zero or a negative count brings back the default of 5000.
    g_replyStationLimit = count > 0 ? count : 5000;
}

// With the default limit, "?max_stations=200" gives 200 and "?max_stations=9000" gives 5000. A
// value that is missing, not a number or not positive falls through to "topten", and then to the
// limit itself.
int BaseRadioAPI::maxStationsOf(const QString &url)
{
    const int mark = url.indexOf(QLatin1Char('?'));
    const QUrlQuery query(mark >= 0 ? url.mid(mark + 1) : QString());
    for (const QString &key : {QStringLiteral("max_stations"), QStringLiteral("topten")}) {
        bool ok = false;
        const int asked = query.queryItemValue(key).toInt(&ok);
        if (ok && asked > 0)
            return qMin(asked, replyStationLimit());
    }
    return replyStationLimit();
}

bool BaseRadioAPI::isErrorReply(BaseRadioXmlRequest *request)
{
    // A status envelope is a short reply: a long one is a list, and is not
    // searched again with every piece.
    if (!request || request->receivedBytes() > 64 * 1024)
        return false;
    parseError(request->data(), request);
    // parseError has just overwritten the request's message and result code. Only an explicit code
    // of 2 counts here: a bare "error" status is stored as 1 and gives false.
    return request->resultCode() == 2;
}

// Can be called again as more of a reply arrives: the parser lives in the request and goes on
// where it stopped. Returns true once the parser has reached its end, false while more is awaited.
bool BaseRadioAPI::parseReply(BaseRadioXmlRequest *request)
{
    if (!request) {
        programmingError("a request to parse");
        return false;
    }
    if (request->kind() == KindFireAndForget)
        return false;
    BaseRadioXmlParser &parser = request->parser();
    // A handler or listener may cause another reply to be parsed before this one is done, so the
    // outer request is remembered and put back after the loop.
    BaseRadioXmlRequest *const outer = m_reading;
    m_reading = request;
    while (!parser.atEnd() && request->readsOn()) {
        parser.readNext();
        if (parser.reader()->error() == QXmlStreamReader::PrematureEndOfDocumentError)
            break; // the rest of the reply has not arrived yet
        parser.onStartElement();
        parser.onEndElement();
        // Runs once per token, so a handler sees a reply in small steps and must keep a half-read
        // record in members between calls.
        switch (request->kind()) {
        case KindCustom:
            parseCustom(request);
            break;
        case KindStations:
        case KindFavorites:
        case KindHistory:
        case KindHistoryTopTen:
        case KindPopular:
        case KindRecommended:
        case KindNewStations:
            parseStations(request);
            break;
        case KindCountries:
            parseCountries(request);
            break;
        case KindGenres:
            parseGenres(request);
            break;
        case KindNetworks:
            parseNetworks(request);
            break;
        case KindAddFavorite:
        case KindRemoveFavorite:
        case KindStationEdit:
            parseStatusReply(request);
            break;
        case KindLanguages:
            parseLanguages(request);
            break;
        case KindVersion:
            parseVersion(request);
            break;
        default:
            programmingError("a handler for this request kind");
            break;
        }
    }
    m_reading = outer;
    return parser.atEnd();
}

// An explicit code wins over the status. A code of "2" is stored as 2, while "abc" or a number
// above INT_MAX becomes 0. Without a code, the status "error" gives 1 and anything else 0. Each
// search begins again from the start, so the order of the elements does not matter.
void BaseRadioAPI::parseError(const QString &reply, BaseRadioXmlRequest *request)
{
    if (!request)
        return;
    QT_EXT::QtTextParse parse(reply);
    request->setErrorMessage(parse.getElementText(QStringLiteral("message")));
    parse.rewind();
    const QString code = parse.getElementText(QStringLiteral("code")).trimmed();
    if (!code.isEmpty()) {
        bool ok = false;
        const uint value = code.toUInt(&ok);
        request->setResultCode(ok && value <= uint(INT_MAX) ? int(value) : 0);
        return;
    }
    parse.rewind();
    const QString status = parse.getElementText(QStringLiteral("status"));
    request->setResultCode(status == QLatin1String("error") ? 1 : 0);
}

// Only marks the request, since the rest of the reply may still be on its way.
// notifyRequestFinished or runBlockingRequest reads the envelope once the text is there.
void BaseRadioAPI::parseStatusReply(BaseRadioXmlRequest *request)
{
    if (request)
        request->setEnvelopePending(true);
}

// This placeholder and those below are reached once per token, so a missing override logs a
// warning for each token of the reply.
void BaseRadioAPI::parseCustom(BaseRadioXmlRequest *)
{
    programmingError("parseCustom");
}

void BaseRadioAPI::parseStations(BaseRadioXmlRequest *)
{
    programmingError("parseStations");
}

void BaseRadioAPI::parseCountries(BaseRadioXmlRequest *)
{
    programmingError("parseCountries");
}

void BaseRadioAPI::parseGenres(BaseRadioXmlRequest *)
{
    programmingError("parseGenres");
}

void BaseRadioAPI::parseNetworks(BaseRadioXmlRequest *)
{
    programmingError("parseNetworks");
}

void BaseRadioAPI::parseLanguages(BaseRadioXmlRequest *)
{
    programmingError("parseLanguages");
}

void BaseRadioAPI::parseVersion(BaseRadioXmlRequest *)
{
    programmingError("parseVersion");
}

// The empty name makes writeCache and readCache give up, so a client without an override has no
// cache for relative names.
QString BaseRadioAPI::cacheName(const QString &)
{
    programmingError("cacheName");
    return QString();
}

// Defines a placeholder builder that logs its name and returns an empty URL, which asyncRequest
// turns into 0 and blockingRequest into false.
#define ONDAVIA_BASE_URL(signature, name)                                                                    \
    QString BaseRadioAPI::signature                                                                          \
    {                                                                                                        \
        programmingError(name);                                                                              \
        return m_emptyText;                                                                                  \
    }

ONDAVIA_BASE_URL(searchUrl(const QString &, int), "searchUrl")
ONDAVIA_BASE_URL(countriesUrl(), "countriesUrl")
ONDAVIA_BASE_URL(genresUrl(), "genresUrl")
ONDAVIA_BASE_URL(networksUrl(), "networksUrl")
ONDAVIA_BASE_URL(favoritesUrl(), "favoritesUrl")
ONDAVIA_BASE_URL(historyUrl(bool), "historyUrl")
ONDAVIA_BASE_URL(addFavoriteUrl(const QString &), "addFavoriteUrl")
ONDAVIA_BASE_URL(removeFavoriteUrl(const QString &), "removeFavoriteUrl")
ONDAVIA_BASE_URL(languagesUrl(), "languagesUrl")
ONDAVIA_BASE_URL(versionUrl(), "versionUrl")
ONDAVIA_BASE_URL(popularUrl(), "popularUrl")
ONDAVIA_BASE_URL(recommendedUrl(), "recommendedUrl")
ONDAVIA_BASE_URL(newStationsUrl(), "newStationsUrl")
ONDAVIA_BASE_URL(requestUrl(int), "requestUrl")
ONDAVIA_BASE_URL(failedStationUrl(const QString &), "failedStationUrl")

#undef ONDAVIA_BASE_URL

void BaseRadioAPI::onRequestStarted(int)
{
}

// Empty hooks: a subclass can override them to act before the matching signal reaches listeners.
void BaseRadioAPI::onRequestFinished(int, bool)
{
}

// The request is null when the URL was rejected, as none exists yet, so listeners must check it.
void BaseRadioAPI::emitErrorMessage(const QString &message, const BaseRadioXmlRequest *request)
{
    Q_EMIT signal_errorMess(message, request);
}

void BaseRadioAPI::emitNetworkProgress(qint64 received, qint64 total, int percent)
{
    Q_EMIT signal_networkProgress(received, total, percent);
}

void BaseRadioAPI::emitHttpProgress(int done, int total, int percent)
{
    Q_EMIT signal_httpProgress(done, total, percent);
}

} // namespace BASS
