#pragma once
// FakeStationService: the makers' station web service on a loopback
// FakeHttpServer, with the outside directories its client reaches (Live365,
// TuneIn, Last.fm) under their own bases on the same server.
//
//   TestSupport::FakeStationService service;
//   QVERIFY(service.listen());                  // or listenTls()
//   service.applyTo(BASS::WebServiceConfig::global());  // in the suite: see applyTo
//   service.answer(FakeStationService::StationPage,
//                  FakeStationService::whenField("search", "c:France"),
//                  FakeStationService::stationsReply({station1, station2}));
//   ... run the client ...
//   service.hits(FakeStationService::StationPage)  // requests that reached the page
//   service.lastRequest().sql                       // the decoded SQL of the last request
//
// Pages, each named by its path under baseUrl() (the station service base):
//   StationPage      "radiostations3xml.aspx"   request suffix checked
//   UserPage         "vtrstationsxml.aspx"      request suffix checked
//   ExternalPage     "externalstationsxml.aspx"
//   ExcludeFile      "downloads/excludelist.xml"
//   LogoFolder       "images/logos/" + id + ".jpg" (a small picture for any id)
//   ReportPage       "report/add_failed_station_post.php" (reportBase() + the page)
//   Live365Directory "live365/cgi-bin/directory.cgi", Live365Play "live365/cgi-bin/play.pls",
//   Live365Playlist  "live365/pls/front" (live365Base() + "cgi-bin/..." / "pls/front")
//   TuneInSearch     "tunein/search/" (tuneInSearchBase() + "search/")
//   TuneInTune       "tunein-tune/2.0/json/TuneJson.aspx" (tuneInTuneBase() + "2.0/json/...")
//   LastFm           "lastfm/2.0/" (lastFmBase(), with or without the final "/")
//   LastFmArtistPage "lastfm/2.0/artist/" + artist + "/similar.txt" (request.target tells the artist)
//   ShoutcastGenreSearch "shoutcast-api/legacy/genresearch" (shoutcastApiBase() + "legacy/genresearch"):
//                    the directory's genre search; "k" must be shoutcastKey() (else 403, refused)
//   ShoutcastNameSearch  "shoutcast-proxy/shoutcast.php" (shoutcastProxyBase() + "shoutcast.php"):
//                    the makers' name-search page
//   Both answer an empty Shoutcast station list by default; shoutcastReply()
//   builds one. shoutcastWebBase() is the directory's web site (tune-in
//   links are made under it; nothing is served there).
//
// What every request to a checked page must carry (else 403 with an error
// envelope, and the request is counted as refused):
//   "app_version", "token" (1 to 10 decimal digits) and "key", which is
//   authenticity(token as sent), in decimal;
//   with "sql" (base64 of the query's UTF-8): "sql_key" = authenticity(query).
// GET queries and form bodies (application/x-www-form-urlencoded, on a POST
// or on a GET as the program's own HTTP road sends service queries) are read
// alike; "+" stays "+" (the client percent-encodes what it sends).
//
// The decoded request (ServiceRequest) gives the fields, the SQL text, and
// the N'...' literals the SQL holds (sqlLiterals), read as SQL Server reads
// them (a doubled quote is one quote), so a test can see a hostile value
// arrive as one whole literal.
//
// Replies: answer() rules are tried newest first; the first whose condition
// holds gives the reply (any FakeHttpServer::Reply: status, redirects,
// silent hangs, cut bodies). A page without a matching rule gives its
// default: an empty station list for the station and user pages, 404 for the
// others. split() cuts a reply body at given byte offsets, each piece sent
// after a short pause, so the client gets the reply in those pieces.
//
// Threads: as FakeHttpServer (setOwnThread before listen when the client
// blocks the test thread); rules and the request log are guarded.

#include "fakehttpserver.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace TestSupport {

class FakeStationService
{
public:
    using Reply = FakeHttpServer::Reply;

    static const QByteArray StationPage;
    static const QByteArray UserPage;
    static const QByteArray ExternalPage;
    static const QByteArray ExcludeFile;
    static const QByteArray LogoFolder;
    static const QByteArray ReportPage;
    static const QByteArray Live365Directory; // "cgi-bin/directory.cgi" under live365Base()
    static const QByteArray Live365Play;      // "cgi-bin/play.pls"
    static const QByteArray Live365Playlist;  // "pls/front"
    static const QByteArray Live365StationPage; // "stations/" + handle under live365Base()
    static const QByteArray TuneInSearch;     // "search/" under tuneInSearchBase()
    static const QByteArray TuneInTune;       // "2.0/json/TuneJson.aspx" under tuneInTuneBase()
    static const QByteArray LastFm;           // lastFmBase() itself
    static const QByteArray LastFmArtistPage; // "artist/" + name + "/similar.txt" under lastFmBase()
    static const QByteArray ShoutcastGenreSearch; // "legacy/genresearch" under shoutcastApiBase()
    static const QByteArray ShoutcastNameSearch;  // "shoutcast.php" under shoutcastProxyBase()

    // One request as the service read it.
    struct ServiceRequest
    {
        QByteArray method;
        QByteArray page;                   // the page key above (the path without the base)
        QByteArray target;                 // path and query as sent
        QMap<QString, QString> fields;     // query items and form fields, decoded
        QStringList fieldOrder;            // field names in the order sent
        QByteArray body;                   // a POST body as sent
        QString sql;                       // the decoded "sql" (empty when none)
        bool hasSql = false;
        bool sqlDecoded = false;           // "sql" was valid base64 of UTF-8
        bool authentic = true;             // token/key and sql_key held
        QString refusal;                   // why it was refused
        int status = 0;                    // the status answered

        QString field(const QString &name) const { return fields.value(name); }
        bool has(const QString &name) const { return fields.contains(name); }
        // The N'...' (and '...') literals of the SQL, unquoted, in order; a
        // literal that does not end is given as it stands with `open` set.
        QStringList sqlLiterals(bool *open = nullptr) const;
    };

    using Condition = std::function<bool(const ServiceRequest &)>;

    // A station of a reply.
    struct Stream
    {
        QString id;
        QString url;
        QString bitrate = QStringLiteral("128");
        int type = 1;
        bool metadata = true;
    };
    struct Station
    {
        QString id;
        QString name;
        QString genre;
        QString country;
        QString state;
        QString city;
        QString website;
        QString comment;
        QString tags;
        QString logo;
        QString dateAdded;                 // "yyyy-MM-dd" as the service writes it
        int playCount = 0;
        QList<Stream> streams;
    };
    // A station of the Shoutcast directory's list (attributes as it names
    // them; an empty value is left out).
    struct ShoutcastStation
    {
        QString id;                        // "id"
        QString name;                      // "name"
        QString mediaType = QStringLiteral("audio/mpeg"); // "mt"
        QString bitrate = QStringLiteral("128");          // "br"
        QString genre;                     // "genre"
        QString currentTrack;              // "ct", the track playing now
        QString listeners = QStringLiteral("7");          // "lc", not read by the program
    };
    struct ExcludeRule
    {
        QString text;
        QString type;
    };

    FakeStationService();
    ~FakeStationService();
    FakeStationService(const FakeStationService &) = delete;
    FakeStationService &operator=(const FakeStationService &) = delete;

    void setOwnThread(bool on) { m_server.setOwnThread(on); }
    bool listen();
    bool listenTls();
    FakeHttpServer &server() { return m_server; }
    bool isTls() const { return m_server.isTls(); }

    // The bases, each ending in "/".
    QString baseUrl() const;               // the station service
    QString reportBase() const;            // baseUrl() + "report/"
    QString live365Base() const;           // baseUrl() + "live365/"
    QString tuneInSearchBase() const;      // baseUrl() + "tunein/"
    QString tuneInTuneBase() const;        // baseUrl() + "tunein-tune/"
    QString lastFmBase() const;            // baseUrl() + "lastfm/2.0/"
    QString shoutcastApiBase() const;      // baseUrl() + "shoutcast-api/"
    QString shoutcastProxyBase() const;    // baseUrl() + "shoutcast-proxy/"
    QString shoutcastWebBase() const;      // baseUrl() + "shoutcast-web/"
    // The developer key the genre search accepts (16 letters, digits, "_").
    static QString shoutcastKey();
    // The full address of a page (key above) with an optional query.
    QString pageUrl(const QByteArray &page, const QString &query = QString()) const;

    // Sets the addresses in a WebServiceConfig-like record (any type with
    // the fields stationServiceUrl, stationReportUrl, live365Url,
    // tuneInSearchUrl, tuneInTuneUrl, lastFmServiceUrl and the Shoutcast
    // addresses and key: shoutcastApiUrl, shoutcastWebUrl, shoutcastProxyUrl,
    // shoutcastDevKey).
    template<typename Config>
    void applyTo(Config &config) const
    {
        config.stationServiceUrl = baseUrl();
        config.stationReportUrl = reportBase();
        config.live365Url = live365Base();
        config.tuneInSearchUrl = tuneInSearchBase();
        config.tuneInTuneUrl = tuneInTuneBase();
        // The Last.fm setting is the host part; the clients add "/2.0".
        config.lastFmServiceUrl = baseUrl() + QStringLiteral("lastfm");
        config.shoutcastApiUrl = shoutcastApiBase();
        config.shoutcastWebUrl = shoutcastWebBase();
        config.shoutcastProxyUrl = shoutcastProxyBase();
        config.shoutcastDevKey = shoutcastKey();
    }

    // The service's authenticity check of a text (token or SQL).
    static quint32 authenticity(const QString &text);
    // Off: token, key and sql_key are not checked (default on).
    void setCheckKeys(bool on);

    // ---- replies --------------------------------------------------------
    // Returns the rule's number for ruleHits().
    int answer(const QByteArray &page, const Condition &when, const Reply &reply);
    int answer(const QByteArray &page, const Reply &reply) { return answer(page, Condition(), reply); }
    int answer(const QByteArray &page, const Condition &when,
               const std::function<Reply(const ServiceRequest &)> &handler);
    void clearAnswers();
    int ruleHits(int rule) const;

    static Condition whenField(const QString &name, const QString &value);
    static Condition whenHasField(const QString &name);
    static Condition whenSqlContains(const QString &text);

    // ---- what arrived -----------------------------------------------------
    QList<ServiceRequest> requests() const;
    ServiceRequest lastRequest() const;
    QList<ServiceRequest> requestsTo(const QByteArray &page) const;
    // The search texts that reached the station page, in order, and the
    // last of them: the program's own list requests carry none, so a
    // search is found among them whatever came after it.
    QStringList searches() const
    {
        QStringList texts;
        for (const ServiceRequest &request : requestsTo(StationPage)) {
            if (request.fields.contains(QStringLiteral("search")))
                texts << request.field(QStringLiteral("search"));
        }
        return texts;
    }
    QString lastSearch() const
    {
        const QStringList texts = searches();
        return texts.isEmpty() ? QString() : texts.last();
    }
    int hits(const QByteArray &page) const;   // every request to the page, refused ones too
    int refused() const;                      // requests answered 403 by the checks
    void clearRequests();
    bool waitForHits(const QByteArray &page, int count, int timeoutMs = 5000) const;

    // ---- reply builders -----------------------------------------------------
    static QByteArray xmlText(const QString &text); // escaped for element text
    static QByteArray stationsXml(const QList<Station> &stations, bool streamsAsAttributes = false);
    static Reply stationsReply(const QList<Station> &stations, bool streamsAsAttributes = false);
    // A Pop station in France with one stream (id + "-s") at the address,
    // added on the date given (none by default).
    static Station station(const QString &id, const QString &name, const QString &url,
                           const QString &dateAdded = QString())
    {
        Station s;
        s.id = id;
        s.name = name;
        s.genre = QStringLiteral("Pop");
        s.country = QStringLiteral("France");
        s.dateAdded = dateAdded;
        s.streams << Stream{id + QStringLiteral("-s"), url};
        return s;
    }
    // ==== Browse panel
    // `count` stations of a country, ids prefix + 1..count, names
    // "<prefix> Radio <n>", one stream each at url(n).
    static QList<Station> countryStations(const QString &prefix, const QString &country, int count,
                                          const std::function<QString(int)> &url)
    {
        QList<Station> out;
        for (int n = 1; n <= count; ++n) {
            Station s;
            s.id = prefix + QString::number(n);
            s.name = prefix + QStringLiteral(" Radio ") + QString::number(n);
            s.genre = QStringLiteral("Jazz");
            s.country = country;
            s.streams << Stream{s.id + QStringLiteral("-s"), url(n)};
            out << s;
        }
        return out;
    }
    // The names the directory lists of the Browse panel are tested with.
    static QStringList browseGenreNames()
    {
        return {"Jazz", "Radio X", "numero uno", "All", "all", "Rock, Pop", "Jazz", "Ambient"};
    }
    static QStringList browseNetworkNames() { return {"1.FM", "Nowhere Net", "BBC"}; }
    static QStringList browseTagNames() { return {"talk", "ambient", "news"}; }
    // ==== end of Browse panel
    // A list of one child element per record ("RadioStations" records with a
    // "Genre", "Network" or "Tags" child).
    static QByteArray namesXml(const QString &element, const QStringList &names);
    static QByteArray excludeListXml(const QList<ExcludeRule> &rules);
    // A runaway exclusion list: the rules given, all of them `repeats`
    // times over, then `distinct` rules of their own, "flood-<n>;" for
    // n = 0, 1, ... (empty type).
    static QByteArray floodedExcludeListXml(const QList<ExcludeRule> &rules, int repeats, int distinct);
    // The external station list ("station" records of "COL_" fields).
    static QByteArray externalStationsXml(const QList<Station> &stations);
    // The result envelope of the service's editing pages.
    static QByteArray envelope(const QString &status, const QString &message,
                               const QString &returnText = QStringLiteral("ok"));
    static Reply envelopeReply(const QString &status, const QString &message, int httpStatus = 200);
    static Reply xmlReply(const QByteArray &body, int status = 200);
    // The Shoutcast directory's station list: a "tunein" element with the
    // given base (none when empty), then one "station" element each.
    static QByteArray shoutcastXml(const QList<ShoutcastStation> &stations,
                                   const QString &tuneInBase = QStringLiteral("/sbin/tunein-station.pls"));
    static Reply shoutcastReply(const QList<ShoutcastStation> &stations,
                                const QString &tuneInBase = QStringLiteral("/sbin/tunein-station.pls"));
    // The body in pieces cut at the given offsets (ascending, inside the body).
    static Reply split(const Reply &reply, const QList<int> &offsets, int pauseMs = 20);
    // A reply that never comes.
    static Reply hang();

    // ---- hostile replies ----
    // All made as they go out (FakeHttpServer::Reply::bodySource): nothing
    // of their size is held. Each is a station list that is well-formed as
    // far as it goes, ending with the connection.
    // `count` stations "H1".."H<count>" named "Hostile <n>", one stream each.
    static Reply manyStationsReply(qint64 count);
    // One station whose name is `bytes` letters long: one text element that
    // never seems to end.
    static Reply longTextReply(qint64 bytes);
    // The status line and headers, the start of a station list, then silence
    // with the connection open.
    static Reply hangAfterHeaders();
    // The reply one byte at a time, `bytesPerSecond` a second.
    static Reply trickle(const Reply &reply, int bytesPerSecond = 1);
    // A gzip body of about 2 MB (held, unlike the others) that inflates to
    // `inflatedBytes`: the start of a station list and one name of blanks.
    static Reply gzipBombReply(qint64 inflatedBytes);
    // ---- end of hostile replies ----

    // ---- station searches: late replies and tag look-ups ----
    // The reply held back for ms milliseconds before its first byte (a reply
    // that arrives after the program has moved on).
    static Reply delayed(const Reply &reply, int ms);
    // Last.fm's answer to "method=tag.search": one "tag" match per name,
    // each with a count and a link.
    static QByteArray lastFmTagSearchXml(const QString &searched, const QStringList &tags);
    static Reply lastFmTagSearchReply(const QString &searched, const QStringList &tags);
    static Condition whenLastFmMethod(const QString &method);
    // ---- end of station searches ----

    // ---- Last.fm and Live365 lists ----
    // Last.fm 2.0 answers inside "<lfm status="ok">"; the method a request
    // asked for is whenLastFmMethod("user.getplaylists") etc.
    struct LastFmPlaylist
    {
        QString id;
        QString title;
        QString description;
        QString size = QStringLiteral("0");       // as written; empty: no "size" element
        QString duration = QStringLiteral("0");
        QString streamable = QStringLiteral("1"); // empty: no "streamable" element
    };
    struct LastFmImage
    {
        QString size;                             // "small", "medium", ...; empty: no attribute
        QString url;
    };
    struct LastFmTrack
    {
        QString title;
        QString artist;
        QString album;
        QString image;                            // the XSPF "image"
        QList<LastFmImage> images;                // a top track's "image" elements
        QString location;                         // a radio playlist's stream address
    };
    struct LastFmArtist
    {
        QString name;
        QList<LastFmImage> images;
    };
    struct LastFmTag
    {
        QString name;
        QString count;
        QString url;                              // as written (escapes kept)
    };
    // user.getplaylists
    static QByteArray lastFmPlaylistsXml(const QList<LastFmPlaylist> &playlists);
    // playlist.fetch: an XSPF track list
    static QByteArray lastFmPlaylistFetchXml(const QList<LastFmTrack> &tracks);
    // user.gettoptracks and user.gettopartists
    static QByteArray lastFmTopTracksXml(const QList<LastFmTrack> &tracks);
    static QByteArray lastFmTopArtistsXml(const QList<LastFmArtist> &artists);
    // tag.gettoptags
    static QByteArray lastFmTopTagsXml(const QList<LastFmTag> &tags);
    // radio.tune: the station tuned to; radio.getPlaylist: its tracks with
    // their stream addresses.
    static QByteArray lastFmRadioTuneXml(const QString &name, const QString &url);
    static QByteArray lastFmRadioPlaylistXml(const QString &title, const QList<LastFmTrack> &tracks);
    // A Live365 directory list: one LIVE365_STATION each, its fields given
    // as element name to text in that order (fields with an empty text are
    // written empty).
    using Live365Fields = QList<QPair<QString, QString>>;
    static QByteArray live365StationsXml(const QList<Live365Fields> &stations);
    // ---- end of Last.fm and Live365 lists ----

    // ---- Live365 now playing ----
    // The playlist view a Live365 station's poller reads: "Refresh" (left
    // out when empty) and one "PlaylistEntry" per entry, the current first.
    struct Live365Entry
    {
        QString artist;
        QString title;
        QString album;
        QString seconds;
        QString visualUrl;
        QString fileName;
    };
    static QByteArray live365NowPlayingXml(const QList<Live365Entry> &entries, const QString &refresh);
    // A station page whose "Title" names the station after a "-".
    static QByteArray live365StationPageHtml(const QString &title);
    // ---- end of Live365 now playing ----

    // ---- TuneIn site and tune replies ----
    struct TuneInStream
    {
        QString url;
        QString mediaType;
        QString bandwidth = QStringLiteral("128");
        QString reliability = QStringLiteral("98");
    };
    // The tune service's JSON: "Title", "Genre", "Location", "Logo" and the
    // "Streams" array; pretty: with blanks and line breaks.
    static QByteArray tuneInJson(const QString &title, const QString &genre, const QString &location,
                                 const QString &logo, const QList<TuneInStream> &streams, bool pretty = false);
    // A page of the TuneIn site: the title, and a play button whose click
    // opens a pop-up window at popupAddress (window.open, as the site's
    // players do). Routed under tuneInSearchBase() by the suite.
    static QByteArray tuneInSiteHtml(const QString &title, const QString &popupAddress);
    // A station directory page (for the Websites panel's Podcasts page):
    // the title and one link per address.
    static QByteArray directoryPageHtml(const QString &title, const QStringList &links);
    // ---- end of TuneIn site and tune replies ----

private:
    Reply handle(const FakeHttpServer::Request &request, const QByteArray &page, bool checked);
    ServiceRequest decode(const FakeHttpServer::Request &request, const QByteArray &page) const;
    void check(ServiceRequest &request) const;
    void installRoutes();

    struct Rule
    {
        QByteArray page;
        Condition when;
        std::function<Reply(const ServiceRequest &)> handler;
        int hits = 0;
    };

    FakeHttpServer m_server;
    mutable QMutex m_mutex;
    QList<Rule> m_rules;
    QList<ServiceRequest> m_requests;
    bool m_checkKeys = true;
    int m_refused = 0;
};

} // namespace TestSupport
