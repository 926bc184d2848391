#pragma once

#include "settings/video.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include "core/qhttpext.h"

namespace BASS { class TrackInfo; }
namespace QT_EXT { class JsonParser; }

// The client of the bookmarks web service: downloads the user's audio and
// video bookmark lists, and adds and removes single bookmarks.
//
// Every request is a GET with its parameters in the query, sent only over
// HTTPS to the base address (setting "BookmarksServiceUrl"; empty: nothing is
// sent) and only for a signed-in user. All four requests name the user the
// same way: by the station service's user name.
//
// A list request ends with signal_audioTracksFinished or
// signal_videoTracksFinished, after which audioBookmarks() / videoBookmarks()
// hold the list; an add or remove ends with signal_trackFinished(id, error),
// the error empty on success.
class TrackAPI : public QObject
{
    Q_OBJECT

public:
    using AudioList = QList<QSharedPointer<BASS::TrackInfo>>;
    using VideoList = QList<QSharedPointer<Video>>;
    using QueryItems = QList<QPair<QString, QString>>;

    explicit TrackAPI(QObject *parent = nullptr);
    ~TrackAPI() override;

    // Each returns true when the request went out.
    // Asks for the user name in the "Bookmarks" dialog first.
    bool requestAudioBookmarks();
    bool requestVideoBookmarks();
    bool addAudioBookmark(const BASS::TrackInfo &track);
    bool removeAudioBookmark(const BASS::TrackInfo &track);
    bool addVideoBookmark(const Video &video);
    bool removeVideoBookmark(const QString &videoId);

    // The pending error (cleared by reading it), else the add/remove
    // client's last error.
    QString lastError();

    const AudioList &audioBookmarks() const { return m_audio; }
    const VideoList &videoBookmarks() const { return m_videos; }

    // Aborts every unfinished add and remove.
    void abortUploads();

    // The base address in use: the one given, else the setting.
    QString serviceUrl() const;
    void setServiceUrl(const QString &url) { m_serviceUrl = url; }

    // The address of a page under the base with the values percent-encoded
    // in the given order; empty when the base is not an https:// address.
    static QString requestUrl(const QString &base, const QString &page, const QueryItems &items);

signals:
    void signal_trackFinished(const QString &id, const QString &error);
    void signal_audioTracksFinished();
    void signal_videoTracksFinished();

public slots:
    void slot_httpUploadReady(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_httpDownloadTracksReady(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_httpDownloadVideosReady(const QT_EXT::QHttpExt::httpInfo *info);
    // The walkers' items (slots, despite their names).
    void signal_trackFound(QString key, QString text, QVariant value);
    void signal_videoFound(QString key, QString text, QVariant value);

private:
    // The signed-in user's name; empty when nobody is signed in.
    static QString serviceUser();
    bool requestList(QT_EXT::QHttpExt *client, const QString &user, int type);
    bool sendUpload(const QString &page, const QueryItems &items, const QString &id);
    // False (with the client's error text set) when the address is refused.
    bool addressUsable(QT_EXT::QHttpExt *client, const QString &url);
    // Reads a list reply into the list through its walker (a message for a
    // failed one); false for a reply that is no list request of ours.
    template <class List, class Item>
    bool readListReply(const QT_EXT::QHttpExt::httpInfo *info, List &list, Item *&current,
                       QT_EXT::JsonParser *walker);

    QT_EXT::QHttpExt *m_audioClient = nullptr;
    QT_EXT::QHttpExt *m_videoClient = nullptr;
    QT_EXT::QHttpExt *m_uploadClient = nullptr;
    QHash<int, QString> m_listRequests;
    QHash<int, QString> m_uploads;
    AudioList m_audio;
    VideoList m_videos;
    QT_EXT::JsonParser *m_audioWalker = nullptr;
    QT_EXT::JsonParser *m_videoWalker = nullptr;
    DownloadVideo m_videoRecord;
    BASS::TrackInfo *m_currentTrack = nullptr;
    Video *m_currentVideo = nullptr;
    QString m_error;
    QString m_serviceUrl;
};
