#pragma once

#include "services/lastfmparser.h"

#include "song.h"

#include <QString>
#include <QStringList>

class LastFM_API1;
namespace QT_EXT { class QHttpExt; }

// The Last.fm radio session client of one playing stream: it turns a
// "lastfm://" station into a playlist of tracks and each track into an
// address the audio engine can open.
//
// Two roads lead there. The session-key road (the settings' choice) goes
// through the main window's Last.fm web-service client with the session key
// the user authorised once; the radio road goes through the radio protocol
// of LastFMParser and resolves each track's location by the address its
// "302" answer points to. The client also submits played tracks on the
// Audioscrobbler road and offers love and add-to-playlist with a
// confirmation of the track's name.
class LastFMApi
{
public:
    LastFMApi();
    virtual ~LastFMApi();
    LastFMApi(const LastFMApi &) = delete;
    LastFMApi &operator=(const LastFMApi &) = delete;

    LastFMParser *parser() { return &m_parser; }

    // Keeps the login; the session-key road makes sure of a key, the radio
    // road starts the handshake.
    void login(const QString &user, const QString &passwordMd5);
    // The stored key, or a new one the user authorises; false without one.
    bool ensureSessionKey();
    bool hasSessionKey() const;
    // An Audioscrobbler session or a session key is there.
    static bool hasScrobbleSession();

    virtual bool isBusy() const;
    virtual void reset();
    // Makes the record (one of the playlist's) the current song; the last
    // unplayed one fetches the next playlist. False when it is not there.
    virtual bool selectSong(BASS::Song *song);
    // The record after the current one, which becomes current; null at the end.
    virtual BASS::Song *nextSong();
    // The record at the current position plus the offset, which becomes
    // current; null outside the playlist.
    virtual BASS::Song *songAt(int offset);
    virtual int indexOfSong(const BASS::Song *song) const;
    virtual void tuneStation();
    virtual void setStation(const QString &url);
    // Appends every non-empty record after the current one; the playlist's size.
    virtual int remainingSongs(QList<BASS::Song *> &list) const;
    virtual void ScrobbleSong(const BASS::Song &song);
    virtual int unplayedCount() const;
    // Fetches the address without following its redirect; the address a
    // "302" answer points to, else empty. Limits: 5 s until the server
    // answers, 30 s between pieces of the answer.
    virtual QString httpGet(const QString &url, const QString &userAgent, const QString &cookie);

    bool tuneFailed() const { return m_tuneFailed; }
    QString stationUrl() const { return m_stationUrl; }
    BASS::Song *currentSong() const { return m_current; }
    BASS::Song *playlistAt(int index) const { return m_playlist.at(index); }
    // The address a track's location plays from; empty on failure.
    QString resolveLocation(const QString &location);

    // Asks the user to confirm or correct the track's name, then loves it
    // through the main window's Last.fm client / adds it to the user's
    // Last.fm playlist. Nothing without a user name.
    void loveTrack(const QString &user, const QString &passwordMd5, const BASS::Song &song);
    void addToPlaylist(const QString &user, const QString &passwordMd5, const BASS::Song &song);

    // The user's own station addresses, "%USERNAME%" standing for the name.
    static void stationUrl(QStringList &list);

private:
    bool confirmTrack(const QString &label, const BASS::Song &song, BASS::Song &chosen);
    // The current records go to the previous playlist, the playlist is empty.
    void retirePlaylist();

    LastFMParser m_parser;
    QString m_stationUrl;
    BASS::Songs m_playlist{1};
    BASS::Songs m_previous{1};
    QT_EXT::QHttpExt *m_http;
    BASS::Song *m_current = nullptr;
    bool m_tuneFailed = false;
    QString m_user;
    QString m_passwordMd5;
    LastFM_API1 *m_api1;
};
