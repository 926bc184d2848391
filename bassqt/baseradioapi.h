#pragma once

#include "baseradioxmlrequest.h"
#include "country.h"
#include "genre.h"
#include "httpwire.h"
#include "iplocation.h"
#include "station.h"
#include "useraccount.h"
#include "worldregion.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>

namespace BASS {

// What a version request tells.
struct SoftwareVersion
{
    bool blocking = false;   // set while a blocking version request runs
    QString version;
    QString build;
    QString date;
    QString downloadUrl;
    QString infoUrl;
    QString notes;
    QString message;

    void clear() { *this = SoftwareVersion(); }
};

// The Base64 form of the bytes (RFC 4648, "=" padding, no line breaks).
QString base64Encode(const unsigned char *bytes, int length);
// The program's text hash of the utility library.
int textHash(const QString &text);
// "Windows " and the version's name; here, where no Windows runs, the name
// part is empty.
QString windowsVersionName();

// The base of every directory web-service client: it starts requests, keeps
// them in a table by id, feeds their replies to an XML reader, calls the
// subclass's handler of the request's kind for every token and reports
// through signals. Subclasses give the URL builders and the handlers.
class BaseRadioAPI : public QObject
{
    Q_OBJECT
public:
    enum Kind {
        KindCustom = 1,
        KindStations = 6,
        KindCountries = 7,
        KindGenres = 8,
        KindNetworks = 9,
        KindFavorites = 10,
        KindHistory = 11,
        KindHistoryTopTen = 12,
        KindPopular = 13,
        KindRecommended = 14,
        KindNewStations = 15,
        KindAddFavorite = 16,
        KindRemoveFavorite = 17,
        KindLanguages = 18,
        KindVersion = 19,
        KindStationEdit = 22,
        KindFireAndForget = 23,
    };

    // The id a subclass uses when it replays a cached reply itself; never
    // given to a request.
    static constexpr int CachedReplyId = 100;
    // The longest reply text a cache file may hold; a file announcing more
    // reads as no cache.
    static constexpr int MaxCacheTextBytes = 64 * 1024 * 1024;

    BaseRadioAPI();
    ~BaseRadioAPI() override;

    void reset();
    QSharedPointer<BaseRadioXmlRequest> findRequest(int id) const { return m_requests.value(id); }
    bool hasRequest(int id) const { return m_requests.contains(id); }
    QString requestErrorString(int id) const;
    bool isBusy() const;
    void stopRequest(int id);
    void stopAllRequests();
    int requestCount() const { return m_requests.size(); }

    BaseRadioXmlRequest &request() { return m_request; }
    QString errorMessage() const { return m_request.errorMessage(); }
    int resultCode() const { return m_request.resultCode(); }
    int requestKind() const { return m_request.kind(); }
    Station &station() { return m_station; }
    SoftwareVersion &versionInfo() { return m_version; }
    int stationCount() const { return m_stationCount; }
    void setProgressCaption(const QString &text) { m_progressCaption = text; }
    bool parseWhileReceiving() const { return m_parseWhileReceiving; }
    void setParseWhileReceiving(bool on) { m_parseWhileReceiving = on; }

    // Ids that requests of this client must never get (0 and CachedReplyId
    // always are).
    void reserveRequestId(int id) { m_reservedIds.insert(id); }

    // Program-wide values.
    static bool useNetworkManager();
    static void setUseNetworkManager(bool on);
    static QString userAgent();
    static void setUserAgent(const QString &agent); // also turns the network manager on
    static QString formRequestHost();
    static void setFormRequestHost(const QString &host);
    static UserInfo &userAccount();
    static void setUserAccount(const UserInfo &user);
    static void copyUserAccount(UserInfo &user);
    static QString builtInAgent();
    // The most stations read of one reply (a request's own "max_stations"
    // counts when it is smaller); 5000 unless the settings say otherwise.
    static int replyStationLimit();
    static void setReplyStationLimit(int count);
    // The maximum of a request for the URL: its "max_stations" (or
    // "topten"), at most replyStationLimit().
    static int maxStationsOf(const QString &url);

    // The QHttp road's request for a URL, as it goes over the wire.
    static HttpWire::Request buildHttpRequest(const QString &url, const QString &agent, const QString &formHost);

    void lookupHostAddress(const QString &urlOrHost, IpLocation &location);
    void lookupIpLocation(const QString &address, IpLocation &location);

    // Internal to the base and its requests.
    void addRequest(const QSharedPointer<BaseRadioXmlRequest> &request);
    void stopXmlRequest(BaseRadioXmlRequest *request);
    void notifyRequestStarted(int id);
    void notifyRequestFinished(int id, bool error);

    virtual int search(const QString &text, int number);
    virtual int listRegions();
    virtual int listCountries(int value);
    virtual int requestGenres(bool force);
    virtual int requestNetworks(bool force);
    virtual int requestFavorites(bool force);
    virtual int requestPopular(bool flag);
    virtual int requestRecommended(bool flag);
    virtual int requestNewStations(int number);
    virtual int requestHistory(bool topTen);
    virtual int requestCustom(int type);
    virtual int requestLanguages();
    virtual bool getLanguages();
    virtual int requestVersion();
    virtual bool getVersion();
    virtual bool addFavorite(const QString &stationId);
    virtual bool removeFavorite(const QString &stationId);
    virtual void reportFailedStation(const QString &stationId);
    virtual int requestStations(const QString &url);
    virtual void writeCache(const QString &text, const QString &name);
    virtual bool readCache(QString &text, const QString &name);
    // A station record is complete: false when the reply being read has
    // already given its most stations (the reading then stops).
    bool admitStation();
    virtual void emitStationFound();
    virtual void emitGenreFound();
    virtual void emitNetworkFound();
    virtual bool isErrorReply(BaseRadioXmlRequest *request);
    virtual bool parseReply(BaseRadioXmlRequest *request);
    virtual void parseCustom(BaseRadioXmlRequest *request);
    virtual void parseStations(BaseRadioXmlRequest *request);
    virtual void parseCountries(BaseRadioXmlRequest *request);
    virtual void parseGenres(BaseRadioXmlRequest *request);
    virtual void parseNetworks(BaseRadioXmlRequest *request);
    virtual void parseLanguages(BaseRadioXmlRequest *request);
    virtual void parseVersion(BaseRadioXmlRequest *request);
    virtual void parseError(const QString &reply, BaseRadioXmlRequest *request);
    virtual void parseStatusReply(BaseRadioXmlRequest *request);
    virtual QString cacheName(const QString &name);
    virtual QString searchUrl(const QString &text, int number);
    virtual QString countriesUrl();
    virtual QString genresUrl();
    virtual QString networksUrl();
    virtual QString favoritesUrl();
    virtual QString historyUrl(bool topTen);
    virtual QString addFavoriteUrl(const QString &stationId);
    virtual QString removeFavoriteUrl(const QString &stationId);
    virtual QString languagesUrl();
    virtual QString versionUrl();
    virtual QString popularUrl();
    virtual QString recommendedUrl();
    virtual QString newStationsUrl();
    virtual QString requestUrl(int type);
    virtual QString failedStationUrl(const QString &stationId);
    virtual bool runBlockingRequest(const QString &url, int kind);
    virtual BaseRadioXmlRequest *startRequest(const QString &url, int kind);
    virtual bool getNetwork(BaseRadioXmlRequest *request, int kind);
    virtual bool getHttp(BaseRadioXmlRequest *request, int kind);
    virtual void onRequestStarted(int id);
    virtual void onRequestFinished(int id, bool error);
    virtual void emitErrorMessage(const QString &message, const BaseRadioXmlRequest *request);
    virtual void emitNetworkProgress(qint64 received, qint64 total, int percent);
    virtual void emitHttpProgress(int done, int total, int percent);

Q_SIGNALS:
    void signal_requestStarted(int id);
    void signal_requestFinished(int id, bool error);
    void signal_networkProgress(qint64 received, qint64 total, int percent);
    void signal_httpProgress(int done, int total, int percent);
    void signal_stationFound(const Station *station);
    void signal_genreFound(const Genre *genre);
    void signal_networkFound(const Network *network);
    void signal_countryFound(const Country *country);
    void signal_regionFound(const WorldRegion *region);
    void signal_versionFound(const SoftwareVersion *version);
    void signal_customFound(int number, const QObject *record);
    void signal_errorMess(QString message, const BaseRadioXmlRequest *request);
    void xmlError();

protected:
    // Reports a base operation that a subclass should have supplied.
    void programmingError(const char *what) const;
    int asyncRequest(const QString &url, int kind);
    bool blockingRequest(const QString &url, int kind, const QString &heading);
    int nextRequestId();

    WorldRegion m_region;
    Genre m_genre;
    Network m_network;

private:
    QMap<int, QSharedPointer<BaseRadioXmlRequest>> m_requests;
    QString m_progressCaption;
    bool m_parseWhileReceiving = false;
    QString m_emptyText;
    BaseRadioXmlRequest m_request;
    int m_stationCount = 0;
    Station m_station;
    SoftwareVersion m_version;
    QSet<int> m_reservedIds;
    // The requests whose end is being reported right now: a request started
    // by a listener of that report must not free them under their feet.
    QList<int> m_reportingFinish;
    int m_lastId = 0;

protected:
    // The request whose reply the parse loop reads now, if any.
    BaseRadioXmlRequest *m_reading = nullptr;
};

} // namespace BASS

Q_DECLARE_METATYPE(const BASS::Station *)
Q_DECLARE_METATYPE(const BASS::Genre *)
Q_DECLARE_METATYPE(const BASS::Network *)
Q_DECLARE_METATYPE(const BASS::Country *)
Q_DECLARE_METATYPE(const BASS::WorldRegion *)
Q_DECLARE_METATYPE(const BASS::SoftwareVersion *)
