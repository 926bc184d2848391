#pragma once
// FakeMusicServices: the outside music services of the Music panel on one
// loopback FakeHttpServer, and builders of the Last.fm list replies that
// FakeStationService's Last.fm route answers with.
//
//   TestSupport::FakeMusicServices music;
//   QVERIFY(music.listen());
//   music.applyTo(AppSettings::instance());      // the addresses
//   LastFMTracks::storeAudioSearchAccounts(FakeMusicServices::accountsText());
//   music.setArtistRadio({{"Tide", "Lanterns"}, ...});
//   music.setFiles({{"Lanterns", "Tide", music.url("/audio/tide.mp3"), 187}});
//   service.answer(FakeStationService::LastFm, FakeStationService::whenLastFmMethod("artist.gettoptracks"),
//                  FakeHttpServer::Reply::text(200, FakeMusicServices::artistTopTracksXml("Lanterns", {...})));
//
// Pages (paths on baseUrl()):
//   "/api/v4/playlist/static"  the recommendation service's static playlists
//                               ("type" artist-radio or artist-description): one
//                               "song" each (title, artist_name, id)
//   "/api/v4/artist/suggest"   artist suggestions: one "artist" with "name" and
//                               "id" each; setSuggestReply replaces the body
//   "/api/php" is not served; "/api.php" is the audio-file search: "sig" must
//                               be the MD5 of member id, "api_id=", app id,
//                               "count=10format=jsonmethod=audio.searchq=", the
//                               query, "sort=2test_mode=1", secret (UTF-8) for
//                               one of the test accounts, else an error object
//   "/cover_albums.php", "/cover_tracks.php"  the cover server ("html" bodies
//                               given with setAlbumsHtml / setTracksHtml)
//   "/covers/*.png"            cover pictures (16 x 16)
//   "/audio/*"                 files given with serveFile (e.g. a loopback MP3)

#include "fakehttpserver.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace TestSupport {

class FakeMusicServices
{
public:
    struct Song
    {
        QString title;
        QString artist;
    };
    struct File
    {
        QString artist;
        QString title;
        QString url;
        int duration = 0;
    };
    struct Album
    {
        QString name;
        QString artist;
        QString mbid;
        QString image;        // the "large" picture address
    };
    struct Account
    {
        QString memberId;
        QString appId;
        QString secret;
    };

    FakeMusicServices();
    bool listen();
    FakeHttpServer &server() { return m_server; }
    QString baseUrl() const { return m_server.baseUrl(); }
    QString url(const QString &pathAndQuery) const { return m_server.url(pathAndQuery).toString(); }

    // The three test accounts the search accepts, and the same as the
    // settings' plain text ("member:app:secret" a line).
    static QList<Account> accounts();
    static QString accountsText();
    // Sets RecommendationServiceUrl, AudioSearchUrl and CoverServerUrl in an
    // AppSettings; the accounts go in with
    // LastFMTracks::storeAudioSearchAccounts(accountsText()).
    template<typename Settings>
    void applyTo(Settings &settings) const
    {
        settings.SetRecommendationServiceUrl(baseUrl());
        settings.SetAudioSearchUrl(baseUrl());
        settings.SetCoverServerUrl(baseUrl());
    }

    // ---- replies -------------------------------------------------------------
    void setArtistRadio(const QList<Song> &songs) { m_radio = songs; }
    void setDescriptionPlaylist(const QList<Song> &songs) { m_description = songs; }
    void setSuggestions(const QStringList &names) { m_suggestions = names; }
    void setSuggestReply(const QByteArray &body) { m_suggestBody = body; }
    // The files every signed search finds (empty: an empty result list);
    // filesForQuery answers one query text only.
    void setFiles(const QList<File> &files) { m_files = files; }
    void setFilesForQuery(const QString &query, const QList<File> &files) { m_filesByQuery.insert(query, files); }
    // A search answered with an API error object instead.
    void setSearchError(bool on) { m_searchError = on; }
    void setAlbumsHtml(const QByteArray &body) { m_albumsHtml = body; }
    void setTracksHtml(const QByteArray &body) { m_tracksHtml = body; }
    // A file served under "/audio/" + name.
    void serveFile(const QString &name, const QByteArray &bytes, const QByteArray &type = "audio/mpeg");

    // ---- what arrived ---------------------------------------------------------------
    QList<FakeHttpServer::Request> requestsTo(const QByteArray &path) const;
    // Searches whose signature held (in order) and those refused.
    int signedSearches() const { return m_signed; }
    int refusedSearches() const { return m_refused; }

    // ---- Last.fm 2.0 list replies (inside <lfm status="ok">) -----------------------
    static QByteArray artistTopTracksXml(const QString &artist, const QStringList &titles);
    static QByteArray tagTopTracksXml(const QList<Song> &tracks);
    static QByteArray similarArtistsXml(const QString &artist, const QStringList &names);
    static QByteArray topAlbumsXml(const QList<Album> &albums);
    static QByteArray albumInfoXml(const QString &artist, const QString &album, const QStringList &titles);
    static QByteArray tagTopArtistsXml(const QStringList &names);
    // "2.0/artist/<a>/similar.txt": one "match,mbid,name" line per name.
    static QByteArray similarText(const QStringList &names);
    static QByteArray xml(const QString &text);

private:
    FakeHttpServer::Reply playlistReply(const FakeHttpServer::Request &request) const;
    FakeHttpServer::Reply searchReply(const FakeHttpServer::Request &request);

    FakeHttpServer m_server;
    QList<Song> m_radio;
    QList<Song> m_description;
    QStringList m_suggestions;
    QByteArray m_suggestBody;
    QList<File> m_files;
    QMap<QString, QList<File>> m_filesByQuery;
    bool m_searchError = false;
    QByteArray m_albumsHtml;
    QByteArray m_tracksHtml;
    QMap<QString, QPair<QByteArray, QByteArray>> m_audio;
    int m_signed = 0;
    int m_refused = 0;
};

} // namespace TestSupport
