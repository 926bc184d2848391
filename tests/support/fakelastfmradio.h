#pragma once
// FakeLastFMRadio: the retired Last.fm radio 1.x, Audioscrobbler 1.2 and
// XML-RPC services on a loopback FakeHttpServer, for the radio client's
// tests. Nothing real answers these protocols any more; this fake is their
// only counterpart.
//
//   TestSupport::FakeLastFMRadio radio;
//   QVERIFY(radio.listen());
//   radio.setLogin("anna", md5Hex("secret"));      // the login it accepts
//   radio.setTracks({{"Lanterns", "Tide", 240000, "auth1"}, ...});
//   settings.SetLastFMRadioUrl(radio.radioBase());
//   settings.SetAudioscrobblerUrl(radio.scrobblerBase());
//
// Routes (under radioBase(), "<base>/lastfm-radio/"):
//   radio/handshake.php   "session=<id>\n..." when username and passwordmd5
//                         match the login, else handshakeFailReply (default
//                         an empty session)
//   radio/adjust.php      tuneReply (default "response=OK\nurl=...\nstationname=Fake");
//                         "BADSESSION" when the session is not the one handed out
//   radio/xspf.php        the XSPF playlist of the tracks (or xspfReply when set)
//   track/<n>             the track's address: a 302 with "Location: " +
//                         trackTarget(n) (split over two pieces with
//                         splitTrackReply), or a 200 with okTrackReply
//   1.0/rw/xmlrpc.php     XML-RPC: checks the third parameter is
//                         md5(digest + challenge); answers rpcMode
// Under scrobblerBase() ("<base>/scrobbler/"):
//   "" (hs=true)          "OK\n<sid>\n<np url>\n<submit url>\n" when
//                         a = md5(digest + t), else "BADAUTH\n"; or scrobbleReply
//   submit                POST: the body is logged (submissions()), "OK\n"
//
// The server works on the test's thread (QTRY_*, QSignalSpy::wait) unless
// setOwnThread(true) is called before listen(): the track addresses are
// fetched while the program waits, which works either way.

#include "fakehttpserver.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace TestSupport {

class FakeLastFMRadio
{
public:
    struct Track
    {
        QString artist;
        QString title;
        qint64 durationMs = 0;
        QString trackAuth;
        QString album;
        QString image;
    };
    enum RpcMode { RpcResponse, RpcFault, RpcHang };

    FakeLastFMRadio();
    ~FakeLastFMRadio();

    void setOwnThread(bool on) { m_server.setOwnThread(on); }
    bool listen();
    FakeHttpServer &server() { return m_server; }

    QString radioBase() const;      // baseUrl() + "/lastfm-radio/"
    QString scrobblerBase() const;  // baseUrl() + "/scrobbler/"

    void setLogin(const QString &user, const QString &passwordMd5);
    void setSessionId(const QString &id) { m_sessionId = id; }
    QString sessionId() const { return m_sessionId; }
    void setTracks(const QList<Track> &tracks);
    // What a track's 302 points to (default: "<base>/audio/<n>.mp3").
    void setTrackTarget(int n, const QString &url);
    QString trackTarget(int n) const;
    // The XSPF body of the tracks as served.
    QByteArray xspf() const;

    // Replies in place of the defaults (empty: the default).
    void setHandshakeFailReply(const QByteArray &body) { m_handshakeFail = body; }
    void setTuneReply(const QByteArray &body) { m_tuneReply = body; }
    void setXspfReply(const QByteArray &body) { m_xspfReply = body; }
    void setScrobbleReply(const QByteArray &body) { m_scrobbleReply = body; }
    // Track addresses: the 302 split over two pieces; a plain 200 instead.
    void setSplitTrackReply(bool on) { m_splitTrack = on; }
    void setOkTrackReply(bool on) { m_okTrack = on; }
    void setRpcMode(RpcMode mode, const QByteArray &faultString = QByteArray());

    // The submissions' bodies, and the XML-RPC calls, as they arrived.
    QList<QByteArray> submissions() const;
    QList<QByteArray> rpcCalls() const;
    // The handshakes that passed the digest check.
    int acceptedScrobbleHandshakes() const;
    int requestCount(const QByteArray &pathUnderRadio) const;

private:
    FakeHttpServer::Reply handshake(const FakeHttpServer::Request &request);
    FakeHttpServer::Reply scrobbleHandshake(const FakeHttpServer::Request &request);
    FakeHttpServer::Reply rpc(const FakeHttpServer::Request &request);

    FakeHttpServer m_server;
    mutable QMutex m_lock;
    QString m_user;
    QString m_passwordMd5;
    QString m_sessionId = QStringLiteral("RADIO-SESSION-1");
    QList<Track> m_tracks;
    QStringList m_targets;
    QByteArray m_handshakeFail;
    QByteArray m_tuneReply;
    QByteArray m_xspfReply;
    QByteArray m_scrobbleReply;
    bool m_splitTrack = false;
    bool m_okTrack = false;
    RpcMode m_rpcMode = RpcResponse;
    QByteArray m_faultString;
    QList<QByteArray> m_submissions;
    QList<QByteArray> m_rpcCalls;
    int m_acceptedHandshakes = 0;
};

} // namespace TestSupport
