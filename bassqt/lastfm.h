#pragma once

#include "qhttpext.h"
#include "trackinfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class QSystemTrayIcon;
class QWidget;

namespace BASS {

// Client of the Last.fm web service, API 2.0: every call is a form POST to
// "/2.0" signed with the program's API key and shared secret; the user's
// session key comes from Last.fm's web authorisation. Love, add to
// playlist, radio and the playlist list run synchronously (with a hidden
// download dialog); scrobbling is asynchronous.
class LastFM : public QObject
{
    Q_OBJECT
public:
    class Playlist
    {
    public:
        QString id;
        QString title;
        QString description;
    };
    using PlaylistList = QList<QSharedPointer<Playlist>>;
    using Fields = QMap<QString, QString>;

    enum RequestKind { RequestScrobble = 1 };

    // Empty keys are taken from the configured defaults.
    explicit LastFM(const QString &apiKey = QString(), const QString &secretKey = QString(),
                    QObject *parent = nullptr);
    ~LastFM() override;

    void setKeys(const QString &apiKey, const QString &secretKey);
    QString apiKey() const { return m_apiKey; }
    void setSessionKey(const QString &key) { m_sessionKey = key; }
    QString sessionKey() const { return m_sessionKey; }
    void setGrantTexts(const QString &question, const QString &finished);

    bool authorize(QWidget *parent, QString &sessionKey);
    bool getUserPlaylists(QWidget *parent, const QString &user, PlaylistList &list);
    bool loveTrack(QWidget *parent, const QString &artist, const QString &title, QSystemTrayIcon *tray);
    bool addTrackToPlaylist(QWidget *parent, const QString &playlistId, const QString &track, QSystemTrayIcon *tray);
    bool addTrackToPlaylist(QWidget *parent, const QString &playlistId, const QString &artist,
                            const QString &title, QSystemTrayIcon *tray);
    void scrobble(const QString &artist, const QString &title, bool chosenByUser);
    bool radioTune(QWidget *parent, const QString &stationUrl);
    bool tuneGlobalTag(QWidget *parent, const QString &tag);
    bool tuneSimilarArtists(QWidget *parent, const QString &artist);

    QList<QSharedPointer<TrackInfo>> &tracks() { return m_tracks; }
    QString lastError() const { return m_lastError; }
    int pendingCount() const { return m_pending.size(); }

    virtual void parseUserPlaylists(const QString &reply, PlaylistList &list);
    virtual void parsePlaylist(const QString &reply);

    // The signature text of the fields (name and value in name order) with
    // the secret appended, and its MD5 digest.
    static QString signatureText(const Fields &fields, const QString &secret);
    static QString signature(const Fields &fields, const QString &secret);
    // The fields of a call: "method", "api_key", "sk" when withSession, and
    // "api_sig".
    Fields signedFields(const QString &method, Fields fields, bool withSession) const;
    // The web-service address ("/2.0") and the authorisation page.
    static QString serviceUrl();
    QString authorizationUrl(const QString &token) const;
    static QByteArray clientAgent();

public Q_SLOTS:
    void slot_httpExt_Finished(const QT_EXT::QHttpExt::httpInfo *info);

protected:
    // The parts that talk to the user; tests replace them.
    virtual bool askQuestion(QWidget *parent, const QString &text);
    virtual void showInformation(QWidget *parent, const QString &text);
    virtual void showReport(QWidget *parent, QSystemTrayIcon *tray, const QString &title, const QString &text);
    virtual void openBrowser(const QString &url);
    // Runs one signed call; the reply text, empty when nothing came back.
    // `accepted` tells whether the request succeeded.
    virtual QString callSync(QWidget *parent, const Fields &fields, bool modal, bool withAgent, bool *accepted);

private:
    bool reportedCall(QWidget *parent, const QString &method, const Fields &fields, const QString &artist,
                      const QString &title, const QString &reportTitle, QSystemTrayIcon *tray);

    QString m_sessionKey;
    QString m_apiKey;
    QString m_secretKey;
    QString m_grantQuestion;
    QString m_lastError;
    QString m_grantFinished;
    QMap<int, int> m_pending;
    QT_EXT::QHttpExt *m_http;
    QList<QSharedPointer<TrackInfo>> m_tracks;
};

} // namespace BASS
