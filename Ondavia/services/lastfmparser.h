#pragma once

#include "qhttpext.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
namespace BASS { class Songs; }
namespace QT_EXT { class BusyCursor; }

// The Last.fm session state the radio client and its parser share for the
// whole program: the radio session id, the Audioscrobbler session id with
// its two addresses, and the web-service session key. None of them is ever
// written to a log.
struct LastFMSession
{
    static QString &radioSessionId();
    static QString &scrobbleSessionId();
    static QString &nowPlayingUrl();
    static QString &submissionUrl();
    static QString &sessionKey();
    // Everything back to empty (tests, and a program that signs out).
    static void clear();
};

// The Last.fm radio protocol: the radio handshake with the Audioscrobbler
// handshake chained behind it, the tune request the radio client builds and
// the XSPF playlist chained behind the tune reply. Progress, errors and a
// filled playlist are reported by signals to the playing stream.
//
// Requests go to the radio host (setting LastFMRadioUrl) and to the
// Audioscrobbler host (setting AudioscrobblerUrl); without them nothing is
// sent. The password is only ever held as its MD5 digest, and a login is
// stored only through the settings' protected Last.fm login.
class LastFMParser : public QObject
{
    Q_OBJECT

public:
    enum Errors { ErrorTuneFailed = 1, ErrorNoLogin = 2, ErrorBadSession = 3 };
    Q_ENUM(Errors)
    enum Status { StatusRefreshing = 1, StatusLoggingIn = 2, StatusVerifying = 3, StatusReady = 4 };
    Q_ENUM(Status)

    // The login prompt: gets the parent and the user name to show, fills in
    // the user name, the password (in clear, only for the call) and the
    // save-password choice; false when the user cancelled.
    using LoginPrompt = std::function<bool(QWidget *parent, QString &user, QString &password, bool &save)>;
    // Replaces the prompt (tests); returns the previous one. The program's
    // own prompt is its login dialog.
    static LoginPrompt setLoginPrompt(LoginPrompt prompt);

    explicit LastFMParser(QObject *parent = nullptr);
    ~LastFMParser() override;

    // Starts a login; either text may be empty (the login dialog asks).
    virtual void requestHandshake(const QString &user, const QString &passwordMd5);
    // Sends the tune request and keeps the playlist to fill (not owned).
    // The playlist's records are filled in order; with grow, a record is
    // added for every track beyond them.
    void requestTune(const QString &url, BASS::Songs *playlist, bool grow = false);
    virtual void requestPlaylist(const QString &url);
    bool isBusy() const;
    // Forgets every pending request and aborts them.
    void reset();

    void reportError(Errors code);
    void reportStatus(Status code);

    // The address of a path on the radio host / the Audioscrobbler host;
    // empty while the setting is empty.
    static QString radioUrl(const QString &pathAndQuery);
    static QString scrobblerUrl(const QString &pathAndQuery);

    QString userName() const { return m_user; }

Q_SIGNALS:
    void signal_Error(LastFMParser::Errors code);
    void signal_tracksReady();
    void signal_Status(LastFMParser::Status code);

public Q_SLOTS:
    void slot_Ready(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_parseResult();

protected:
    virtual void parsePlaylist(const QString &reply);
    virtual void parseConnect(const QString &reply);
    virtual void requestScrobbleHandshake(const QString &reply);
    virtual void parseScrobbleHandshake(const QString &reply);

private:
    void endLogin();

    int m_handshakeRequest = 0;
    int m_scrobbleRequest = 0;
    int m_tuneRequest = 0;
    int m_playlistRequest = 0;
    QT_EXT::QHttpExt *m_http;
    BASS::Songs *m_playlist = nullptr;
    bool m_growPlaylist = false;
    QString m_scrobbleUser;
    QString m_scrobblePasswordMd5;
    QString m_user;
    QString m_passwordMd5;
    bool m_savePassword = false;
    // Replies waiting for their turn, in arrival order.
    QList<QPair<int, QString>> m_replies;
    // The busy cursor of a login chain, from the handshake to its end.
    std::unique_ptr<QT_EXT::BusyCursor> m_busy;
};
