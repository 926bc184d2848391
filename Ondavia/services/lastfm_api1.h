#pragma once

#include "qhttpext.h"

#include <QMap>
#include <QObject>
#include <QString>

namespace BASS { class Song; }

// A small client of the Last.fm 1.0 XML-RPC interface: love, ban and add a
// track to the user's playlist. Each call is signed with a fresh challenge
// (the MD5 of the password digest and the challenge); the digest itself is
// never sent or logged. One call per track and method may be under way at a
// time. Requests go to the radio host (setting LastFMRadioUrl).
class LastFM_API1 : public QObject
{
    Q_OBJECT

public:
    explicit LastFM_API1(QObject *parent = nullptr);
    ~LastFM_API1() override;

    void loveTrack(const QString &user, const QString &passwordMd5, const BASS::Song &song);
    void banTrack(const QString &user, const QString &passwordMd5, const BASS::Song &song);
    void addTrackToUserPlaylist(const QString &user, const QString &passwordMd5, const BASS::Song &song);

    // The method call's text for a request: user name, challenge, the
    // signature, artist and title, each in its string element.
    static QString buildMethodCall(const QString &method, const QString &user, const QString &challenge,
                                   const QString &passwordMd5, const BASS::Song &song);
    // A new 8-digit challenge.
    static QString newChallenge();
    // The key of a pending action: "Artist - Title (method)".
    static QString actionKey(const QString &method, const BASS::Song &song);
    int pendingCount() const { return m_pending.size(); }

public Q_SLOTS:
    void slot_Ready(const QT_EXT::QHttpExt::httpInfo *info);

protected:
    virtual void sendRequest(const QString &method, const QString &user, const QString &passwordMd5,
                             const BASS::Song &song);
    virtual void parseReply(const QString &reply);

private:
    QMap<QString, int> m_pending;
    QT_EXT::QHttpExt *m_http;
};
