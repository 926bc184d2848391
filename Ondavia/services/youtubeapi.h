#pragma once

#include "baseradioapi.h"
#include "busycursor.h"
#include "settings/downloadvideo.h"

#include <map>

#include <memory>

// The video site's feed service: the videos found for a text and the videos
// related to one video. The reply (an Atom feed) is scanned as text entry by
// entry; each entry is reported as it is read, then the end of the list.
// The feed host is the setting "VideoFeedUrl"; without it nothing is asked.
class YouTubeAPI : public BASS::BaseRadioAPI
{
    Q_OBJECT

public:
    enum { KindSearch = 1000, KindRelated = 1001 };

    YouTubeAPI();
    ~YouTubeAPI() override;

    // The request id; 0 when nothing was asked.
    int search(const QString &text);
    int related(const QString &videoId);
    QString searchText() const { return m_searchText; }

    QString requestUrl(int kind) override;
    // Every entry of the request's reply, reported in order.
    virtual void parseFeed(const BASS::BaseRadioXmlRequest &request);
    // One entry's text into a record.
    static void readEntry(const QString &entry, DownloadVideo &record);

signals:
    void signal_VideoFound(DownloadVideo video);
    void signal_VideosReady(int requestId, bool error);

protected:
    bool parseReply(BASS::BaseRadioXmlRequest *request) override;
    bool isErrorReply(BASS::BaseRadioXmlRequest *request) override;
    void onRequestStarted(int id) override;
    void onRequestFinished(int id, bool error) override;

private:
    QString m_searchText;
    QString m_relatedId;
    std::map<int, std::unique_ptr<QT_EXT::BusyCursor>> m_busyCursors;
};
