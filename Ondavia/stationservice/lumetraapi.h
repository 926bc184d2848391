#pragma once

#include "baseradioapi.h"
#include "metadatalistitem.h"
#include "presets/presets.h"
#include "qhttpext.h"
#include "searchquery.h"
#include "song.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSharedPointer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace NS_COUNTRIES { struct CountryState; }
class PresetStream;

// The client of the station web service: page addresses and the request
// suffix, the request kinds and their queries, the SQL the service runs for
// us, the local cache of replies, the hand-off of parsed stations as shared
// presets, and the reply parsers. Every view that lists stations owns one.
class LumetraAPI : public BASS::BaseRadioAPI
{
    Q_OBJECT
public:
    LumetraAPI();
    ~LumetraAPI() override;

    // ---- client core: construction, flags, ids, hand-off ----

    // One Last.fm tag as the tag list gives it.
    struct LastFMTag
    {
        QString name;
        int count = 0;
        QString url;
        void clear() { *this = LastFMTag(); }
    };

    // One playlist of the configured Last.fm user.
    struct LastFMPlaylist
    {
        QString title;
        QString description;
        QString id;
        quint32 size = 0;       // number of tracks
        quint64 duration = 0;
        bool streamable = true;
        void clear() { *this = LastFMPlaylist(); }
    };
    using LastFMPlaylistPtr = QSharedPointer<LastFMPlaylist>;

    // Request ids: a synchronous step (a modal edit, a cache file read
    // instead of a download, a list walked from the countries file), a
    // listing that finished at once, nothing sent.
    static constexpr int SyncStepId = BASS::BaseRadioAPI::CachedReplyId;
    static constexpr int ListedAtOnce = 1;
    static constexpr int NothingSent = 0;

    // The request types of kind 1 this client handles itself.
    enum RequestType {
        TypeExcludeList = 1000,
        TypeLastFmPlaylists = 1001,
        TypeExternalStations = 1007,
        TypeTags = 1012,
    };

    // True while a synchronous step has just finished or the built-in
    // request carries the synchronous id.
    bool isEditRequest();
    // The built-in request failed: the service answered something else than
    // "ok", or nothing that carried a status at all (empty, failed or
    // cut-off replies count as failures).
    bool lastRequestFailed();
    // A service user name is configured (the program-wide account).
    static bool signedIn();
    // The transport of every directory client from "UseOldNetworkManager".
    static void applyNetworkSetting();

    // A plain GET on the client's own HTTP client, errors not shown; the
    // reply comes back unparsed through signal_httpReady. The request id.
    int getUrl(const QString &url);
    QT_EXT::QHttpExt &http() { return m_http; }

    // The station service's address ending in "/" (empty while none is
    // configured), its pictures and a station's logo there.
    static QString siteBase();
    static QString imagesBase();
    static QString stationLogoUrl(const QString &stationId);
    // The host of the station service.
    static QString serviceHost();
    // The built-in genre names (a toolbar button's genre menu).
    static void defaultGenres(QStringList &out);

    // Reads a station list held as text (a single-station reply fetched
    // elsewhere): the first station found stays in station() and is not
    // handed on.
    virtual void parseText(const QString &text);

    // The hand-off of the station the parsers completed in station(): as the
    // one shared preset of its id, through signal_presetFound.
    virtual void emitPreset();

    // The next station handed to emitPreset stays in station() (suppress) or
    // is dropped (skip); with external set every station handed on is
    // marked external and favourite.
    void setSuppressNext(bool on) { m_suppress = on; }
    bool isSuppressNext() const { return m_suppress; }
    void setSkipNext(bool on) { m_skip = on; }
    bool isSkipNext() const { return m_skip; }
    void setExternal(bool on) { m_external = on; }
    bool isExternal() const { return m_external; }
    bool keepAll() const { return m_keepAll; }
    bool isSyncStep() const { return m_syncStep; }
    int maxStations() const { return m_maxStations; }
    int newStationsDays() const { return m_newStationsDays; }
    QString otherUser() const { return m_otherUser; }
    void setOtherUser(const QString &user) { m_otherUser = user; }
    const QList<LastFMPlaylistPtr> &lastFmLists() const { return m_lastFmLists; }

    void onRequestStarted(int id) override;
    void onRequestFinished(int id, bool error) override;

public Q_SLOTS:
    void slot_httpReady(const QT_EXT::QHttpExt::httpInfo *info);

public:
    // ---- end of client core ----

    // ---- requests, addresses, suffixes and field maps ----
    // A POST form: field name to value, sent in ascending key order.
    using FieldMap = QMap<QString, QString>;

    int search(const QString &text, int force) override;
    int listRegions() override;
    int listCountries(int region) override;
    // The countries of a world region by its name; 100.
    int listCountriesOfRegion(const QString &region);
    int requestGenres(bool force) override;
    int requestNetworks(bool force) override;
    int requestFavorites(bool force) override;
    int requestPopular(bool force) override;
    int requestRecommended(bool force) override;
    QString searchUrl(const QString &text, int encode) override;
    QString favoritesUrl() override;
    QString historyUrl(bool topTen) override;
    QString addFavoriteUrl(const QString &stationId) override;
    QString removeFavoriteUrl(const QString &stationId) override;
    QString popularUrl() override;
    QString recommendedUrl() override;
    QString newStationsUrl() override;
    QString requestUrl(int type) override;
    QString failedStationUrl(const QString &stationId) override;

    // Station and stream edits: a hidden modal POST each; 100, or 0 when
    // nothing could be sent. The service's answer is in request() after.
    virtual int addStation(Preset &preset);
    virtual int updateStation(Preset &preset);
    virtual int deleteStation(Preset &preset);
    virtual int addStream(const QString &stationId, PresetStream &stream);
    virtual int updateStream(const QString &stationId, PresetStream &stream);
    virtual int deleteStream(PresetStream &stream);
    virtual int updateLogo(Preset &preset);
    virtual void stationIdField(FieldMap &fields, const QString &stationId, PresetStream &stream);
    virtual void streamFields(FieldMap &fields, PresetStream &stream);
    // Brings a saved station up to date from the service: 1 changed, 0 no
    // change (or no answer), -1 the service marks it for deletion.
    virtual int refreshStation(Preset &preset, bool interactive);
    // "&app_version=...&token=...&key=..." appended to the text.
    virtual void requestSuffix(QString &text);
    // The same three values as form fields.
    virtual void requestFields(FieldMap &fields);
    virtual QString stationPageUrl();
    virtual QString userPageUrl();
    virtual int requestExternalStations(bool force);
    virtual int requestNewStationsSince(bool ask, int days);
    virtual int addFavoriteOnline(const QString &stationId);
    virtual int removeFavoriteOnline(const QString &stationId);
    virtual int postStationEdit(FieldMap &fields, const QString &statusText);
    virtual void stationFields(FieldMap &fields, Preset &preset);
    virtual void newStreamFields(FieldMap &fields, const QString &stationId, PresetStream &stream);
    virtual void newStationFields(FieldMap &fields, Preset &preset);
    virtual void deleteStreamFields(FieldMap &fields, PresetStream &stream);
    virtual void deleteStationFields(FieldMap &fields, Preset &preset);
    virtual void updateStationFields(FieldMap &fields, Preset &preset);
    virtual void updateStreamFields(FieldMap &fields, const QString &stationId, PresetStream &stream);
    virtual void updateLogoFields(FieldMap &fields, Preset &preset);
    // "&user_id=...&username=...", then "&custom=true" when the program
    // folder holds "custom_logo.png". The password is never put in an
    // address, asked for or not: the one request that needs it sends it in
    // a form over HTTPS (removeHistory).
    virtual QString userSuffix(bool withPassword);
    // Where a history entry is removed: the user page over HTTPS (the form
    // carries the password); empty on a plain-HTTP base.
    virtual QString removeHistoryUrl(const QString &stationId);
    // The form of that removal, the password included.
    virtual void removeHistoryFields(FieldMap &fields, const QString &stationId);
    // Removes a station from the user's online history (hidden modal POST):
    // 100, or 0 when refused (no user, no id, no HTTPS base).
    int removeHistory(const QString &stationId);
    virtual int requestExcludeList(bool force);
    virtual int listCountryStates(const QString &country);
    virtual int requestTags(bool force);

    // How long a hidden modal edit waits for the service (30 s).
    static int editTimeLimitMs();
    static void setEditTimeLimitMs(int ms);
    // The product name and version the requests carry.
    static QString appVersion() { return QStringLiteral("1.85"); }
    static QString productName() { return QStringLiteral("Ondavia"); }

    // ---- end of requests ----

    // ---- SQL queries ----
    QString genresUrl() override;
    QString networksUrl() override;
    virtual QString tagsUrl();
    virtual int requestTop50(bool force);
    virtual int requestRandomStations(const QString &value, const QString &key, int count);
    virtual int requestSimilarStations(const QString &genre, const QString &country);
    virtual int requestNewStationsOfCountry(const QString &country);
    virtual int requestBySql(const QString &query, bool force);
    virtual int requestStationsByQuery(const SearchQuery &query, bool force);
    // "&sql=...&sql_key=...&max_stations=..." on the station page.
    virtual QString sqlGetRequest(const QString &query, bool encode);
    virtual void sqlPostFields(FieldMap &fields, const QString &query);

    // The one way a value enters a query: a Unicode string literal with each
    // single quote doubled. False (and the literal empty) for a value holding
    // a control character; such a query is never sent.
    static bool sqlLiteral(const QString &value, QString &literal);
    // The station list query with its limit ("TOP n" or empty) and its
    // condition clause put in place, each exactly once.
    static QString stationListQuery(const QString &top, const QString &where);
    // The clauses the station list requests send (empty: nothing to send).
    static QString stationsByQueryClause(const SearchQuery &query);
    static QString randomStationsClause(const QString &value, const QString &key);
    static QString similarStationsClause(const QString &genre, const QString &country);
    static QString newStationsOfCountryClause(const QString &country, const QDate &today);
    static QString refreshStationClause(const QString &stationId, const QString &name);
    static QString top50Query();

    // ---- end of SQL queries ----

    // ---- Last.fm, Live365 and TuneIn ----
    virtual int requestLastFmUserLists();
    virtual int requestLastFmPlaylists();
    virtual int requestLastFmPlaylist(const QString &playlistId);
    virtual int requestLastFmPlaylistTracks(const QString &playlistId);
    virtual int requestLastFmTopTracks();
    virtual int requestLastFmTopArtists();
    virtual int requestLastFmTopTags();
    virtual int requestLive365Playlist(const QString &handle);
    virtual int requestLive365Directory(const QString &text, int by);
    virtual void addLastFmTopLists();
    virtual void addLastFmUserStations();
    virtual void addLastFmPlaylists();
    virtual void lastFmStation(const QString &url, bool handOn);
    virtual void parseLive365Page(const QString &page);
    int tuneInSearch(const Preset &preset);
    int openTuneInStation(const Preset &preset, bool search);
    // ==== station schedule reader
    // The tune description of a station with a TuneIn id, whatever keys are
    // held; 0 without a usable id or tune address.
    int requestTuneInDescription(const Preset &preset);
    // ==== end of station schedule reader

    // ==== Last.fm and Live365 lists (lumetraapi_outsidelists.cpp)
    // The readers of the typed outside lists, one token at a time: Last.fm
    // playlists (1001), a playlist's tracks (1002), top tracks (1009), top
    // artists (1010), top tags (1011); a Live365 station's playlist (1006)
    // and Live365 directory stations (1003 to 1005). Every record starts
    // empty at its element.
    virtual void parseLastFmPlaylists(BASS::BaseRadioXmlRequest *request);
    virtual void parseLastFmPlaylistTracks(BASS::BaseRadioXmlRequest *request);
    virtual void parseLastFmTracks(BASS::BaseRadioXmlRequest *request);
    virtual void parseLastFmArtists(BASS::BaseRadioXmlRequest *request);
    virtual void parseLastFmTags(BASS::BaseRadioXmlRequest *request);
    virtual void parseLive365Playlist(BASS::BaseRadioXmlRequest *request);
    virtual void parseLive365Stations(BASS::BaseRadioXmlRequest *request);
    // A Live365 location ("City, State", "City, State, Country", "City,
    // Country") as country and state; a state of the default country is
    // known by its name or its code.
    void live365Location(const QString &text, QString &country, QString &state) const;
    // ==== end of Last.fm and Live365 lists

    QString live365SessionId() const { return m_live365SessionId; }
    // The Last.fm 2.0 endpoint ("<service>/2.0/"), empty when not configured.
    static QString lastFmAddress();

    // ---- end of Last.fm, Live365 and TuneIn ----

    // ---- cache files ----

    // The cache names of the lists (".xml" names are kept as ".vtr").
    virtual QString genresFileName() const;
    virtual QString tagsFileName() const;
    virtual QString networksFileName() const;
    static QString excludeListFileName();
    // The name a cache file is stored under (".xml" kept as ".vtr").
    static QString storedCacheName(const QString &name);
    // "favorites_<service user>.xml" and "favorites_external_<user>.xml",
    // made valid file names.
    virtual QString favoritesFileName() const;
    virtual QString externalFavoritesFileName() const;
    // The file name of a station list's cache key (the key holds the exact
    // text asked for: a search text, an SQL query): "stations_", the SHA-256
    // of the key in hexadecimal, ".vtr". Keys that differ in any character
    // get files of their own, and no key text reaches a path.
    static QString stationsCacheName(const QString &key);

    // Where a cache name is read from: the cache folder when the file is
    // there, else the program folder. Files are always written to the cache
    // folder.
    QString cacheFilePath(const QString &name) const;
    QString cacheName(const QString &name) override;

    // The text under the name (".xml" becomes ".vtr"); a failed write is
    // silent and leaves the list uncached.
    virtual void saveCache(const QString &text, const QString &name);
    // True with the stored text when the file may be used: the directory
    // lists whenever they can be read, the favourites never, station lists
    // for 7 days and never for administrators.
    virtual bool isCacheFresh(QString &text, const QString &name);

    virtual void saveGenresCache(const QString &text);
    virtual void saveTagsCache(const QString &text);
    virtual void saveNetworksCache(const QString &text);
    virtual void saveFavoritesCache(const QString &text);
    virtual void saveExternalCache(const QString &text);
    virtual void saveExcludeList(const QString &text);
    // A station list reply under the key, when it has a station root and is
    // longer than 1024 characters; the key is then emptied, so only the
    // first complete reply after a request is kept.
    virtual void saveStationsCache(QString &key, const QString &text);
    // A finished request's reply into the cache file of its kind and type
    // (new-station lists are never kept).
    void saveReplyCache(const BASS::BaseRadioXmlRequest &finished);

    virtual bool isGenresCacheFresh(QString &text);
    virtual bool isTagsCacheFresh(QString &text);
    virtual bool isNetworksCacheFresh(QString &text);
    virtual bool isFavoritesCacheFresh(QString &text);
    // After a favourite was added or removed online: the stored favourites
    // list no longer matches the service and is let go, so the next list
    // comes from the service. False when a stored copy stays behind.
    bool forgetFavoritesCache();
    virtual bool isExternalCacheFresh(QString &text);
    virtual bool isExcludeListFresh(QString &text);

    // A stored text parsed as if it had just arrived, as the synchronous
    // step 100 (started and finished announced); each returns 100.
    virtual int loadGenresCache(const QString &text);
    virtual int loadTagsCache(const QString &text);
    virtual int loadNetworksCache(const QString &text);
    virtual int loadStationsCache(const QString &text);
    virtual int loadFavoritesCache(const QString &text);
    virtual int loadExternalCache(const QString &text);
    virtual int loadExcludeListCache(const QString &text);

    // ---- end of cache files ----

    // ---- reply parsing ----

    // The reply reader of every request: the token loop over what has
    // arrived, each token to the handler of the request's kind. Text that
    // comes in several pieces (split between chunks, by comments, CDATA or
    // entities) reaches the handlers as one text, at the next element
    // token. The result envelope ("return", "status", "message" under the
    // root) is recognised once, from the elements read, when the root
    // closes: the kind then becomes 22 and the status 1 ("ok") or 2.
    bool parseReply(BASS::BaseRadioXmlRequest *request) override;
    // Replies are never judged from their raw text.
    bool isErrorReply(BASS::BaseRadioXmlRequest *request) override;
    // The envelope read from a whole text: "status" ("ok" in any case gives
    // 1, anything else 2) and then "message"; nothing without "<status>".
    void parseError(const QString &reply, BASS::BaseRadioXmlRequest *request) override;
    // Typed requests (kind 1) by their type.
    void parseCustom(BASS::BaseRadioXmlRequest *request) override;
    void parseStatusReply(BASS::BaseRadioXmlRequest *request) override;
    // Operation results, per token: "return" gives the status, "message"
    // the message.
    virtual void parseReturn(BASS::BaseRadioXmlRequest *request);
    virtual void parseReturnDefault(BASS::BaseRadioXmlRequest *request);

    // Station lists ("RadioStations" records, streams as elements or
    // attributes) and the user's external stations ("station" records of
    // "COL_" fields); every record starts empty.
    void parseStations(BASS::BaseRadioXmlRequest *request) override;
    virtual void parseStationImport(BASS::BaseRadioXmlRequest *request);
    // Directory lists: genres, networks, tags, title exclusion rules.
    void parseGenres(BASS::BaseRadioXmlRequest *request) override;
    void parseNetworks(BASS::BaseRadioXmlRequest *request) override;
    virtual void parseTags(BASS::BaseRadioXmlRequest *request);
    virtual void emitTags();
    virtual void parseExcludeList(BASS::BaseRadioXmlRequest *request);

    // The genre names of a text in the interface language, in place
    // (nothing changes in English or without a genre table).
    virtual void translateGenres(QString &text);

    // ---- end of reply parsing ----

Q_SIGNALS:
    // ---- signals ----
    void signal_tagFound(const QString &tag);
    void signal_countryStateFound(const NS_COUNTRIES::CountryState *state);
    void signal_refreshFinished();
    void signal_lastFMTagFound(LumetraAPI::LastFMTag tag);
    void signal_trackFound(const BASS::Song &song);
    void signal_presetFound(const PresetPtr &preset);
    void signal_httpReady(const QT_EXT::QHttpExt::httpInfo *info);

    // ---- end of signals ----

protected:
    // ---- protected: client core ----
    // The Last.fm track, the Live365 track and the Last.fm tag records the
    // list parsers fill; made on first use, owned.
    BASS::Song &lastFmTrackHolder();
    BASS::Song &live365TrackHolder();
    LastFMTag &lastFmTagHolder();
    // Step 4 of a finished request: its reply into the cache by kind and type.
    void storeFinishedReply(BASS::BaseRadioXmlRequest &finished);

    // The cache key of each station list request in flight (search, SQL,
    // popular, recommended), by request id: each reply is kept under its own
    // request's key, whatever was asked after it. New-station lists are not
    // kept.
    QHash<int, QString> m_stationListKeys;
    int keyedRequest(int id, const QString &key);
    QString m_live365DefaultCountry;
    QString m_otherUser;
    QMap<QString, QString> m_tagTable;
    QString m_tagText;
    QT_EXT::QHttpExt m_http;
    int m_maxStations = 5000;
    int m_newStationsDays = 7;
    BASS::MetaDataListItem m_excludeItem;
    bool m_skip = false;
    bool m_suppress = false;
    bool m_external = false;
    bool m_keepAll = false;
    bool m_syncStep = false;
    QList<LastFMPlaylistPtr> m_lastFmLists;
    LastFMPlaylist m_lastFmEntry;
    QString m_lastFmPlaylistId;
    QString m_live365PlaylistHandle;
    QString m_live365DirectoryText;
    QString m_live365SessionId;
    std::unique_ptr<BASS::Song> m_lastFmTrack;
    std::unique_ptr<BASS::Song> m_live365Track;
    std::unique_ptr<LastFMTag> m_lastFmTag;
    QString m_live365PlaylistBase;   // chosen when the Live365 track record is made
    // The "size" attribute of the Last.fm "image" element being read.
    QString m_imageSize;
    void noteImageSize(BASS::BaseRadioXmlRequest *request);

    // ---- protected: requests ----
    // The lists the cache keeps.
    enum CachedList { CachedStations, CachedGenres, CachedNetworks, CachedTags, CachedExcludeList,
                      CachedFavorites, CachedExternal };
    // The stored text of a list (key: the station list's cache name); false
    // when the cache may not answer.
    bool cachedList(CachedList list, const QString &key, QString &text);
    // Parses a stored text as if it had just arrived; the step's id (100).
    int replayList(CachedList list, const QString &text);
    // The configured user, or the other user when one is set.
    void serviceUser(QString &id, QString &name) const;
    // Answers a station list from the cache when it may; true with the id.
    bool replayCachedStations(const QString &key, int &id);
    // Sends a form through a hidden modal download and parses the status
    // envelope of the answer into request().
    bool postForm(const QString &url, FieldMap &fields, const QString &statusText, int kind);
    // The base's modal GET (adding and removing online favourites), with
    // the same time limit.
    bool runBlockingRequest(const QString &url, int kind) override;
    // One hidden modal download (a form when given, else a GET) within the
    // edit time limit; the answer parsed into request().
    bool runHidden(const QString &url, FieldMap *form, const QString &statusText, int kind);
    static QString encodeValue(const QString &text);

    // ---- protected: SQL queries ----
    // The cache name of a query's list: the exact query text.
    static QString sqlCacheKey(const QString &query);

    // ---- protected: outside services ----
    QString live365Base() const;
    QString live365Access() const;
    QString lastFmUser() const;
    bool ensureLive365Session();

    // ---- protected: cache files ----
    // A stored text parsed by the built-in request as kind and type.
    int loadCache(const QString &text, int kind, int type, bool external = false);

    // ---- protected: reply parsing ----
    // The handler of the request's kind for the current token.
    void dispatchToken(BASS::BaseRadioXmlRequest *request);
    // The station record as a new record starts.
    void startStationRecord();
    void stationField(const QString &name, const QString &text);
    void streamField(const QString &name, const QString &text);
    void streamFromAttributes(BASS::BaseRadioXmlParser &parser);
    void importField(const QString &name, const QString &text);
    void applyComment(const QString &text);

    // While a handler runs for a text: the element's whole text, decoded.
    bool m_atText = false;
    QString m_text;

    // ---- end of protected ----
};

Q_DECLARE_METATYPE(LumetraAPI::LastFMTag)
