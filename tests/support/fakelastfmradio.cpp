/*
 * Answers a radio client's HTTP requests from state the test sets beforehand, and logs what the
 * client posts. listen() starts the server and then installs one handler per route. A handler
 * takes m_lock, looks for a reply set by the test, and otherwise builds one from the login, the
 * session and the tracks. The radio path runs from the handshake's session through tuning to the
 * playlist, whose locations lead back to this server's track route and from there by redirect to
 * the audio. Handlers may run on another thread than the test, hence the lock.
 */
#include "fakelastfmradio.h"

#include <QCryptographicHash>
#include <QMutexLocker>
#include <QUrlQuery>

namespace TestSupport {

namespace {

// Gives lower-case hex digits. The digests are compared as strings, so a client sending upper-case
// hex does not match.
QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QByteArray xmlEscaped(const QString &text)
{
    QString out = text;
    // The ampersand goes first: replaced last, it would also hit the entities made here and turn
    // "<" into "&amp;lt;". Quotes stay as they are, since the result is used only as element text,
    // not in attributes.
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out.toUtf8();
}

// The string parameters of a method call, in order.
QStringList rpcParams(const QByteArray &body)
{
    QStringList params;
    const QString text = QString::fromUtf8(body);
    int at = 0;
    while ((at = text.indexOf(QLatin1String("<string>"), at)) >= 0) {
        // Steps over the 8 characters of the opening tag. An empty element still adds an empty
        // string, so later parameters keep their positions.
        at += 8;
        const int end = text.indexOf(QLatin1String("</string>"), at);
        // An unclosed element ends the scan; the values found before it are kept.
        if (end < 0)
            break;
        QString value = text.mid(at, end - at);
        value.replace(QLatin1String("&quot;"), QLatin1String("\""));
        value.replace(QLatin1String("&lt;"), QLatin1String("<"));
        value.replace(QLatin1String("&gt;"), QLatin1String(">"));
        value.replace(QLatin1String("&apos;"), QLatin1String("'"));
        // The ampersand is decoded last, so that "&amp;lt;" yields the text "&lt;" and is not
        // decoded a second time to "<".
        value.replace(QLatin1String("&amp;"), QLatin1String("&"));
        params << value;
        at = end;
    }
    return params;
}

QString queryValue(const FakeHttpServer::Request &request, const QString &key)
{
    // Percent sequences are decoded in full. A missing key gives an empty string, which callers
    // cannot tell from an empty value.
    return request.urlQuery().queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

FakeLastFMRadio::FakeLastFMRadio() = default;
FakeLastFMRadio::~FakeLastFMRadio() = default;

// Returns false, with no routes installed, when the server cannot start. The handlers capture this
// object and read its state at each request, so replies and tracks can be changed after this call.
bool FakeLastFMRadio::listen()
{
    if (!m_server.listen())
        return false;
    m_server.route("GET", "/lastfm-radio/radio/handshake.php",
                   [this](const FakeHttpServer::Request &r) { return handshake(r); });
    m_server.route("GET", "/lastfm-radio/radio/adjust.php", [this](const FakeHttpServer::Request &r) {
        QMutexLocker lock(&m_lock);
        if (queryValue(r, QStringLiteral("session")) != m_sessionId)
            return FakeHttpServer::Reply::text(200, "BADSESSION\n");
        // The test is for null, not for empty: QByteArray() selects the built-in reply, while
        // QByteArray("") is sent as an empty body. The session check above comes first, so a set
        // reply does not hide a wrong session.
        if (!m_tuneReply.isNull())
            return FakeHttpServer::Reply::text(200, m_tuneReply);
        return FakeHttpServer::Reply::text(200, "response=OK\nurl=" + queryValue(r, QStringLiteral("url")).toUtf8()
                                                    + "\nstationname=Fake Station");
    });
    m_server.route("GET", "/lastfm-radio/radio/xspf.php", [this](const FakeHttpServer::Request &) {
        QMutexLocker lock(&m_lock);
        if (!m_xspfReply.isNull())
            return FakeHttpServer::Reply::text(200, m_xspfReply, "text/xml");
        // xspf() takes the same non-recursive lock, so holding it here would deadlock.
        lock.unlock();
        return FakeHttpServer::Reply::text(200, xspf(), "text/xml");
    });
    m_server.route("GET", "/lastfm-radio/track/*", [this](const FakeHttpServer::Request &r) {
        QMutexLocker lock(&m_lock);
        if (m_okTrack)
            return FakeHttpServer::Reply::text(200, "no redirect here");
        // The number after the last slash is the index into the track list:
        // "/lastfm-radio/track/3" gives 3. Text that is not a number gives 0.
        const int n = QString::fromLatin1(r.path.mid(r.path.lastIndexOf('/') + 1)).toInt();
        // Released because trackTarget() locks again.
        lock.unlock();
        FakeHttpServer::Reply reply = FakeHttpServer::Reply::redirectTo(trackTarget(n).toUtf8());
        reply.body = "moved";
        if (m_splitTrack) {
            // The status line in one piece, the headers with the location
            // in the next.
            reply.splitAt = {};
            reply.firstByteDelayMs = 0;
            reply.chunkSize = 20;
            reply.chunkDelayMs = 30;
        }
        return reply;
    });
    m_server.route("POST", "/lastfm-radio/1.0/rw/xmlrpc.php",
                   [this](const FakeHttpServer::Request &r) { return rpc(r); });
    m_server.route("GET", "/scrobbler/", [this](const FakeHttpServer::Request &r) { return scrobbleHandshake(r); });
    m_server.route("POST", "/scrobbler/submit", [this](const FakeHttpServer::Request &r) {
        QMutexLocker lock(&m_lock);
        // The body is logged unparsed and answered with OK whatever it holds; a test checks the
        // contents through submissions().
        m_submissions << r.body;
        return FakeHttpServer::Reply::text(200, "OK\n");
    });
    return true;
}

QString FakeLastFMRadio::radioBase() const
{
    // The trailing slash matters: xspf() appends "track/<n>" directly.
    return m_server.baseUrl() + QStringLiteral("/lastfm-radio/");
}

QString FakeLastFMRadio::scrobblerBase() const
{
    return m_server.baseUrl() + QStringLiteral("/scrobbler/");
}

void FakeLastFMRadio::setLogin(const QString &user, const QString &passwordMd5)
{
    // Only the password's digest is kept. The radio handshake compares it as it is, while the
    // scrobbler and XML-RPC checks hash it again with the client's timestamp or challenge.
    QMutexLocker lock(&m_lock);
    m_user = user;
    m_passwordMd5 = passwordMd5;
}

// A track's position in this list is the number in its address, so a new order changes what
// track/<n> stands for.
void FakeLastFMRadio::setTracks(const QList<Track> &tracks)
{
    QMutexLocker lock(&m_lock);
    m_tracks = tracks;
}

void FakeLastFMRadio::setTrackTarget(int n, const QString &url)
{
    QMutexLocker lock(&m_lock);
    // Fills the gap with empty entries, which trackTarget() reads as unset: setting 2 on an empty
    // list leaves 0 and 1 at their defaults. n must not be negative.
    while (m_targets.size() <= n)
        m_targets << QString();
    m_targets[n] = url;
}

QString FakeLastFMRadio::trackTarget(int n) const
{
    QMutexLocker lock(&m_lock);
    // value() gives an empty string for an index outside the list, so a target never set and one
    // set to empty both fall back to "/audio/<n>.mp3".
    const QString target = m_targets.value(n);
    return target.isEmpty() ? m_server.baseUrl() + QStringLiteral("/audio/%1.mp3").arg(n) : target;
}

QByteArray FakeLastFMRadio::xspf() const
{
    QMutexLocker lock(&m_lock);
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" "
                     "xmlns:lastfm=\"http://www.audioscrobbler.net/dtd/xspf-lastfm\"><title>Fake</title><trackList>";
    for (int n = 0; n < m_tracks.size(); ++n) {
        const Track &track = m_tracks.at(n);
        // Points to the track route and not to the audio itself, so the client has to follow the
        // redirect. radioBase() takes no lock and may be called while it is held here.
        out += "<track><location>" + radioBase().toUtf8() + "track/" + QByteArray::number(n) + "</location>";
        out += "<title>" + xmlEscaped(track.title) + "</title>";
        out += "<album>" + xmlEscaped(track.album) + "</album>";
        out += "<creator>" + xmlEscaped(track.artist) + "</creator>";
        out += "<duration>" + QByteArray::number(track.durationMs) + "</duration>";
        out += "<image>" + xmlEscaped(track.image) + "</image>";
        // The element is left out, not sent empty, for a track without an auth string.
        if (!track.trackAuth.isEmpty())
            out += "<lastfm:trackauth>" + xmlEscaped(track.trackAuth) + "</lastfm:trackauth>";
        out += "</track>";
    }
    out += "</trackList></playlist>\n";
    return out;
}

void FakeLastFMRadio::setRpcMode(RpcMode mode, const QByteArray &faultString)
{
    QMutexLocker lock(&m_lock);
    m_rpcMode = mode;
    m_faultString = faultString;
}

QList<QByteArray> FakeLastFMRadio::submissions() const
{
    QMutexLocker lock(&m_lock);
    return m_submissions;
}

QList<QByteArray> FakeLastFMRadio::rpcCalls() const
{
    QMutexLocker lock(&m_lock);
    return m_rpcCalls;
}

// Counts only handshakes that passed the digest check; those answered with a reply set by the test
// are not included.
int FakeLastFMRadio::acceptedScrobbleHandshakes() const
{
    QMutexLocker lock(&m_lock);
    return m_acceptedHandshakes;
}

// The path is given without a leading slash, such as "radio/xspf.php".
int FakeLastFMRadio::requestCount(const QByteArray &pathUnderRadio) const
{
    return m_server.requestCount("/lastfm-radio/" + pathUnderRadio);
}

FakeHttpServer::Reply FakeLastFMRadio::handshake(const FakeHttpServer::Request &request)
{
    QMutexLocker lock(&m_lock);
    // The check for an empty user matters before setLogin(): a request without parameters would
    // otherwise equal the empty login and get a session.
    if (queryValue(request, QStringLiteral("username")) == m_user
        && queryValue(request, QStringLiteral("passwordmd5")) == m_passwordMd5 && !m_user.isEmpty())
        return FakeHttpServer::Reply::text(200, "session=" + m_sessionId.toUtf8()
                                                    + "\nstream_url=http://example.invalid/\nsubscriber=0\n");
    return FakeHttpServer::Reply::text(200, m_handshakeFail.isNull() ? QByteArray("session=\n") : m_handshakeFail);
}

FakeHttpServer::Reply FakeLastFMRadio::scrobbleHandshake(const FakeHttpServer::Request &request)
{
    QMutexLocker lock(&m_lock);
    // A set reply skips the checks below and leaves the count of accepted handshakes alone.
    if (!m_scrobbleReply.isNull())
        return FakeHttpServer::Reply::text(200, m_scrobbleReply);
    const QString t = queryValue(request, QStringLiteral("t"));
    // The expected token is md5(digest + t), with the digest as its hex text. An empty t is
    // refused even when the token fits it.
    if (queryValue(request, QStringLiteral("hs")) != QLatin1String("true")
        || queryValue(request, QStringLiteral("u")) != m_user
        || queryValue(request, QStringLiteral("a")) != md5(m_passwordMd5 + t) || t.isEmpty())
        return FakeHttpServer::Reply::text(200, "BADAUTH\n");
    ++m_acceptedHandshakes;
    return FakeHttpServer::Reply::text(200, "OK\nSCROBBLE-SESSION-1\n" + m_server.baseUrl().toUtf8()
                                                + "/scrobbler/nowplaying\n" + m_server.baseUrl().toUtf8()
                                                + "/scrobbler/submit\n");
}

FakeHttpServer::Reply FakeLastFMRadio::rpc(const FakeHttpServer::Request &request)
{
    QMutexLocker lock(&m_lock);
    // Logged before the mode is looked at, so calls that hang or end in a fault show up in
    // rpcCalls() too.
    m_rpcCalls << request.body;
    if (m_rpcMode == RpcHang) {
        FakeHttpServer::Reply reply;
        reply.silent = true;
        return reply;
    }
    const QStringList params = rpcParams(request.body);
    // Expects exactly five string parameters: the user first, the challenge second, md5(digest +
    // challenge) third. The last two are not checked. The size test comes first because at() needs
    // a valid index.
    const bool signedRight = params.size() == 5 && params.at(0) == m_user
        && params.at(2) == md5(m_passwordMd5 + params.at(1));
    // A wrong signature gives a fault even in RpcResponse mode, with the same text as a requested
    // one. That text goes into the XML unescaped, so it must already be valid there.
    if (m_rpcMode == RpcFault || !signedRight) {
        const QByteArray fault = m_faultString.isEmpty() ? QByteArray("Invalid challenge") : m_faultString;
        return FakeHttpServer::Reply::text(
            200, "<?xml version=\"1.0\"?><methodResponse><fault><value><struct><member><name>faultString</name>"
                 "<value><string>" + fault + "</string></value></member></struct></value></fault></methodResponse>",
            "text/xml");
    }
    return FakeHttpServer::Reply::text(200, "<?xml version=\"1.0\"?><methodResponse><params><param><value>"
                                            "<string>OK</string></value></param></params></methodResponse>",
                                       "text/xml");
}

} // namespace TestSupport
