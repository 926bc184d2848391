/*
 * Answers over loopback HTTP in place of the playlist, audio search and cover services, and builds
 * Last.fm list bodies that another fake can serve. The constructor sets up the routes, whose
 * handlers read the member lists and bodies at request time, so a setter called later counts from
 * the next request on. A search must carry a signature made with one of the test accounts, and
 * searchReply counts the accepted and the refused ones. The Last.fm builders are static and touch
 * neither the server nor that state.
 */
#include "fakemusicservices.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace TestSupport {

namespace {

QByteArray lfm(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<lfm status=\"ok\">\n" + body + "</lfm>\n";
}

// The text is escaped but the tag name is not, so name must be a plain XML name. An empty text
// still gives an opening and a closing tag.
QByteArray element(const char *name, const QString &text)
{
    return QByteArray("<") + name + ">" + FakeMusicServices::xml(text) + "</" + name + ">";
}

// An absent field gives an empty string, the same as a field without a value. A "+" stays a "+",
// so a client has to send a space as %20.
QString queryField(const FakeHttpServer::Request &request, const QString &name)
{
    return QUrlQuery(QString::fromLatin1(request.query)).queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

QByteArray FakeMusicServices::xml(const QString &text)
{
    // Escapes &, <, > and the double quote but not the apostrophe, so attribute values made with
    // this must stand in double quotes.
    return text.toHtmlEscaped().toUtf8();
}

FakeMusicServices::FakeMusicServices()
{
    // The handlers capture this, so the object must stay at its address for as long as the server
    // can answer.
    m_server.route("GET", "/api/v4/playlist/static",
                   [this](const FakeHttpServer::Request &request) { return playlistReply(request); });
    m_server.route("GET", "/api/v4/artist/suggest", [this](const FakeHttpServer::Request &) {
        // A body given with setSuggestReply wins over the list of names; setting an empty one
        // brings the built list back.
        if (!m_suggestBody.isEmpty())
            return FakeHttpServer::Reply::text(200, m_suggestBody, "text/xml");
        QByteArray body = "<?xml version=\"1.0\"?><response><artists>";
        int id = 1;
        for (const QString &name : qAsConst(m_suggestions))
            body += "<artist>" + element("name", name) + element("id", QString::number(id++)) + "</artist>";
        return FakeHttpServer::Reply::text(200, body + "</artists></response>", "text/xml");
    });
    m_server.route("GET", "/api.php", [this](const FakeHttpServer::Request &request) { return searchReply(request); });
    m_server.route("GET", "/cover_albums.php", [this](const FakeHttpServer::Request &) {
        return FakeHttpServer::Reply::text(200, m_albumsHtml, "text/html");
    });
    m_server.route("GET", "/cover_tracks.php", [this](const FakeHttpServer::Request &) {
        return FakeHttpServer::Reply::text(200, m_tracksHtml, "text/html");
    });
    m_server.route("GET", "/covers/*", FakeHttpServer::Reply::png(16, 16));
    m_server.route("GET", "/audio/*", [this](const FakeHttpServer::Request &request) {
        // Cuts off the seven characters of "/audio/", so "/audio/tide.mp3" looks up "tide.mp3",
        // the name given to serveFile.
        const QString name = QString::fromUtf8(request.path.mid(7));
        if (!m_audio.contains(name))
            return FakeHttpServer::Reply::text(404, "not found");
        return FakeHttpServer::Reply::text(200, m_audio.value(name).first, m_audio.value(name).second);
    });
}

bool FakeMusicServices::listen()
{
    return m_server.listen();
}

QList<FakeMusicServices::Account> FakeMusicServices::accounts()
{
    return {{QStringLiteral("1234567"), QStringLiteral("765432"), QStringLiteral("s3cretAbc1")},
            {QStringLiteral("22334455"), QStringLiteral("5566778"), QStringLiteral("xYz9876abc")},
            {QStringLiteral("987654321"), QStringLiteral("111222"), QStringLiteral("Q1w2E3r4T5")}};
}

QString FakeMusicServices::accountsText()
{
    QStringList lines;
    for (const Account &account : accounts())
        lines << account.memberId + QLatin1Char(':') + account.appId + QLatin1Char(':') + account.secret;
    return lines.join(QLatin1Char('\n'));
}

void FakeMusicServices::serveFile(const QString &name, const QByteArray &bytes, const QByteArray &type)
{
    // The name is stored as given, so it must not start with a slash; a second file of the same
    // name replaces the first.
    m_audio.insert(name, qMakePair(bytes, type));
}

QList<FakeHttpServer::Request> FakeMusicServices::requestsTo(const QByteArray &path) const
{
    QList<FakeHttpServer::Request> out;
    for (const FakeHttpServer::Request &request : m_server.requests()) {
        if (request.path == path)
            out << request;
    }
    return out;
}

FakeHttpServer::Reply FakeMusicServices::playlistReply(const FakeHttpServer::Request &request) const
{
    // Only "artist-radio" selects the radio list; another type, or none, gets the description
    // list. Both branches are members, so the reference binds to the list itself and not to a
    // temporary.
    const QList<Song> &songs =
        queryField(request, QStringLiteral("type")) == QLatin1String("artist-radio") ? m_radio : m_description;
    QByteArray body = "<?xml version=\"1.0\"?><response><status><code>0</code><message>Success</message></status><songs>";
    int id = 1;
    for (const Song &song : songs) {
        body += "<song>" + element("artist_id", QStringLiteral("AR%1").arg(id)) + element("id", QStringLiteral("SO%1").arg(id))
            + element("artist_name", song.artist) + element("title", song.title) + "</song>";
        ++id;
    }
    return FakeHttpServer::Reply::text(200, body + "</songs></response>", "text/xml");
}

// Rebuilds the signature from the test account with the request's app id and compares it with
// "sig". An unknown app id leaves valid false, so it is refused in the same way as a wrong
// signature.
FakeHttpServer::Reply FakeMusicServices::searchReply(const FakeHttpServer::Request &request)
{
    const QString appId = queryField(request, QStringLiteral("api_id"));
    const QString query = queryField(request, QStringLiteral("q"));
    const QString sig = queryField(request, QStringLiteral("sig"));
    bool valid = false;
    for (const Account &account : accounts()) {
        if (account.appId != appId)
            continue;
        // The parameters stand in alphabetical order with nothing between them. For the query
        // "tide" the part after the app id reads
        // "count=10format=jsonmethod=audio.searchq=tidesort=2test_mode=1". The request's own
        // count, sort and the like are not read: they count only through the signature.
        const QString base = account.memberId + QStringLiteral("api_id=") + account.appId
            + QStringLiteral("count=10format=jsonmethod=audio.searchq=") + query + QStringLiteral("sort=2test_mode=1")
            + account.secret;
        // toHex gives lower-case digits and the comparison is exact, so a signature in upper case
        // is refused.
        valid = QString::fromLatin1(QCryptographicHash::hash(base.toUtf8(), QCryptographicHash::Md5).toHex()) == sig;
    }
    // With setSearchError on, a well-signed search gets the same error object and is counted as
    // refused too. The HTTP status stays 200, so a client has to look into the body to see the
    // failure.
    if (!valid || m_searchError) {
        ++m_refused;
        return FakeHttpServer::Reply::text(
            200, R"({"error":{"error_code":4,"error_msg":"Incorrect signature"}})", "application/json");
    }
    ++m_signed;
    // The test is contains and not whether the list is empty, so an empty list set for one query
    // gives no results instead of falling back to m_files.
    const QList<File> files = m_filesByQuery.contains(query) ? m_filesByQuery.value(query) : m_files;
    QJsonArray list;
    // The first array item is the number of files, so two files give [2, {...}, {...}].
    list.append(files.size());
    for (const File &file : files) {
        QJsonObject object;
        object.insert(QStringLiteral("aid"), 1);
        object.insert(QStringLiteral("artist"), file.artist);
        object.insert(QStringLiteral("title"), file.title);
        object.insert(QStringLiteral("duration"), file.duration);
        object.insert(QStringLiteral("url"), file.url);
        list.append(object);
    }
    QJsonObject reply;
    // Without files the array is wholly empty, without even the leading 0.
    reply.insert(QStringLiteral("response"), files.isEmpty() ? QJsonArray() : list);
    return FakeHttpServer::Reply::text(200, QJsonDocument(reply).toJson(QJsonDocument::Compact), "application/json");
}

// ---- Last.fm builders ----------------------------------------------------------------

QByteArray FakeMusicServices::artistTopTracksXml(const QString &artist, const QStringList &titles)
{
    QByteArray out = "<toptracks artist=\"" + xml(artist) + "\">\n";
    int rank = 1;
    for (const QString &title : titles) {
        out += "<track rank=\"" + QByteArray::number(rank++) + "\">" + element("name", title)
            + "<playcount>1200</playcount><listeners>300</listeners><mbid>track-mbid</mbid><url>http://www.last.fm/t</url>"
            + "<artist>" + element("name", artist) + "<mbid>artist-mbid</mbid><url>http://www.last.fm/a</url></artist>"
            + "<image size=\"large\">http://img/l.png</image></track>\n";
    }
    return lfm(out + "</toptracks>\n");
}

QByteArray FakeMusicServices::tagTopTracksXml(const QList<Song> &tracks)
{
    QByteArray out = "<toptracks tag=\"rock\">\n";
    int rank = 1;
    for (const Song &song : tracks) {
        out += "<track rank=\"" + QByteArray::number(rank++) + "\">" + element("name", song.title)
            + "<artist>" + element("name", song.artist) + "</artist></track>\n";
    }
    return lfm(out + "</toptracks>\n");
}

QByteArray FakeMusicServices::similarArtistsXml(const QString &artist, const QStringList &names)
{
    QByteArray out = "<similarartists artist=\"" + xml(artist) + "\">\n";
    for (const QString &name : names)
        out += "<artist>" + element("name", name) + "<mbid>m</mbid><match>1</match><url>http://www.last.fm/a</url></artist>\n";
    return lfm(out + "</similarartists>\n");
}

QByteArray FakeMusicServices::topAlbumsXml(const QList<Album> &albums)
{
    QByteArray out = "<topalbums>\n";
    int rank = 1;
    for (const Album &album : albums) {
        // Album and artist each carry an mbid, and the two differ, so a reader has to tell them
        // apart by their parent element. The small picture's address is the large one with an "s"
        // added.
        out += "<album rank=\"" + QByteArray::number(rank++) + "\">" + element("name", album.name)
            + "<playcount>10</playcount>" + element("mbid", album.mbid) + "<url>http://www.last.fm/al</url>"
            + "<artist>" + element("name", album.artist) + "<mbid>artist-own-mbid</mbid><url>http://www.last.fm/a</url></artist>"
            + "<image size=\"small\">" + xml(album.image) + "s</image><image size=\"large\">" + xml(album.image)
            + "</image></album>\n";
    }
    return lfm(out + "</topalbums>\n");
}

QByteArray FakeMusicServices::albumInfoXml(const QString &artist, const QString &album, const QStringList &titles)
{
    QByteArray out = "<album>" + element("name", album) + element("artist", artist) + "<id>1</id><mbid>al</mbid><tracks>\n";
    // Ranks written in reverse: the reader orders them.
    for (int i = titles.size() - 1; i >= 0; --i) {
        // Three titles A, B, C come out as C with rank 3, B with 2 and A with 1.
        out += "<track rank=\"" + QByteArray::number(i + 1) + "\">" + element("name", titles.at(i))
            + "<duration>200</duration><artist>" + element("name", artist) + "<mbid></mbid></artist></track>\n";
    }
    return lfm(out + "</tracks><toptags><tag><name>rock</name></tag></toptags></album>\n");
}

QByteArray FakeMusicServices::tagTopArtistsXml(const QStringList &names)
{
    QByteArray out = "<topartists tag=\"rock\">\n";
    int rank = 1;
    for (const QString &name : names)
        out += "<artist rank=\"" + QByteArray::number(rank++) + "\">" + element("name", name) + "<mbid>x</mbid></artist>\n";
    return lfm(out + "</topartists>\n");
}

QByteArray FakeMusicServices::similarText(const QStringList &names)
{
    QByteArray out;
    // This is plain text, so the names are not escaped. A comma in a name stays as it is, and a
    // reader must take everything after the second comma as the name.
    for (const QString &name : names)
        out += "100,0c0ffee0-0000-0000-0000-000000000000," + name.toUtf8() + "\n";
    return out;
}

} // namespace TestSupport
