#pragma once

#include "qhttpext.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>

class AppStream;
class Preset;

// Finds the logo picture of a station and reports it with signal_logoFound.
// The local logos folder is looked at first; a picture that is not there is
// downloaded and kept in that folder under a name taken from its address;
// without anything to find the built-in radio picture is reported.
//
// Every open stream owns one (the logo of its station); the main window owns
// one more for the station buttons of its toolbars, on which several
// look-ups run at once. Each download keeps its own key, target, stream and
// file, so replies that arrive in any order are reported with the look-up
// they belong to.
//
// Reports made while a look-up starts (a local file, nothing to find, a
// refused address) are synchronous: the receivers run before the call
// returns.
class HttpLogo : public QObject
{
    Q_OBJECT

public:
    explicit HttpLogo(QObject *parent = nullptr);
    ~HttpLogo() override;

    // The look-up of a stream's station logo (stream not null). False when
    // the look-up ended at once, was refused, or one runs for that stream
    // already; true when an address was loaded (which may itself have found
    // the picture at once).
    bool getLogo(AppStream *stream, const QString &logoUrl);
    // The look-up of a station record's logo for an object (a toolbar
    // action): the record's stored logo location.
    bool getLogoForPreset(QObject *target, const Preset &preset);
    // As getLogo, with a download saved to the given file.
    bool getLogoToFile(AppStream *stream, const QString &logoUrl, const QString &file);
    // As loadUrl, with the target set first.
    bool loadUrlFor(QObject *target, const QString &url);

    // The local copy of the address, else its download; always true.
    virtual bool loadUrl(const QString &url);
    // Reports the picture with the key and the stream of the look-up now
    // running, and ends the stream's pending state.
    virtual void emitLogoFound(const QPixmap &picture);

    void clearLogo() { m_logo = QPixmap(); }
    bool hasLogo() const { return !m_logo.isNull(); }
    const QPixmap &logo() const { return m_logo; }
    // The object of the look-up being reported (during signal_logoFound),
    // else of the last preset look-up.
    QObject *target() const { return m_target; }
    QString key() const { return m_key; }
    QUrl url() const { return m_url; }
    // The stream whose look-up runs; null when none.
    AppStream *pendingStream() const { return m_stream; }
    const QPixmap &defaultLogo() const { return m_defaultLogo; }
    // Downloads still running.
    int runningDownloads() const { return m_requests.size(); }
    // Forgets the picture and every look-up still running (their replies
    // are dropped).
    void reset();

    // Where the local copy of a logo location lives: empty for empty, a
    // compiled-in picture unchanged, else keptLogoFile.
    static QString localLogoFile(const QString &location);
    // The file in the logo cache that a download of an address is written
    // to (logoFileName there); empty when the address gives no name.
    static QString logoFileForUrl(const QString &url);
    // Where a kept picture of the address is read from: the file of that
    // name in the logos folder when there is one (a picture of the user's
    // own, an earlier download), else logoFileForUrl.
    static QString keptLogoFile(const QString &url);
    // The makers' logo address of a station id, on the web server of the
    // settings; the id is percent-encoded. Empty while the web server has no
    // address.
    static QString stationLogoAddress(const QString &stationId);

signals:
    void signal_logoFound(HttpLogo *logo, const QString &key, AppStream *stream, const QPixmap &picture);

public slots:
    void slot_Ready(const QT_EXT::QHttpExt::httpInfo *info);

private:
    // What a download was started for.
    struct Request
    {
        QString key;
        QPointer<QObject> target;
        QPointer<AppStream> stream;
        bool forStream = false;
        QString url;
        QString file;
    };

    // The look-up being started: what its reports carry.
    struct Starting
    {
        QString key;
        QPointer<QObject> target;
        QPointer<AppStream> stream;
        bool forStream = false;
    };

    bool stationIdRoute(const QString &stationId);
    // Reports a picture for a finished or refused look-up with its own key,
    // target and stream.
    void reportFor(const Request &request, const QPixmap &picture);
    static bool loadPicture(QPixmap &picture, const QString &file);
    // The file name a download of the address is kept under: the last part
    // of its path, made a safe file name, after a mark of the whole address
    // unless it is a station logo of the web server; empty when no name is
    // left (or only "." or "..").
    static QString logoFileName(const QString &url);

    QString m_targetFile;
    QString m_key;
    QUrl m_url;
    QT_EXT::QHttpExt m_http;
    QPixmap m_defaultLogo;
    QPixmap m_logo;
    QPointer<AppStream> m_stream;
    QPointer<QObject> m_target;
    Starting m_starting;
    QHash<int, Request> m_requests;
};
