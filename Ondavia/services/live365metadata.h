#pragma once

#include "cmetadata.h"
#include "qhttpext.h"

#include <QObject>
#include <QString>
#include <QTimer>

// Asks the Live365 directory what a Live365 station plays: the station's
// playlist view as XML, read into now-playing metadata, fetched again when
// the refresh time the directory sends has run out. A poll that fails or
// brings no refresh time is tried again later, after 30 s, then 60 s, and so
// on up to 300 s. Requests go to the directory's base (setting Live365Url);
// without it nothing is sent.
class Live365MetaData : public QObject
{
    Q_OBJECT

public:
    explicit Live365MetaData(QObject *parent = nullptr);
    ~Live365MetaData() override;

    // The station's handle from the stream's address (the text after
    // "stationid=", else the whole address); polling starts from the event
    // loop.
    void start(const QString &streamUrl);
    void stop();
    void setAfl(bool on) { m_afl = on; }
    bool isAfl() const { return m_afl; }

    QString handle() const { return m_handle; }
    // Seconds until the next playlist request (0: none).
    int refresh() const { return m_refresh; }
    // The once-a-second timer (tests stop it and tick by hand).
    QTimer *timer() { return &m_timer; }

    // The first delay after a failed poll, and the longest one.
    static constexpr int RetryFirstSeconds = 30;
    static constexpr int RetryMaxSeconds = 300;

Q_SIGNALS:
    void signal_updateMetaData(const BASS::CMetaData &metaData);
    void signal_updateStation(const QString &name);
    void signal_startTimer();

public Q_SLOTS:
    void slot_startTimer();
    void slot_metaDataTimerUpdate();
    void slot_Ready(const QT_EXT::QHttpExt::httpInfo *info);

protected:
    virtual void requestPlaylist();
    virtual void requestStationPage();
    virtual void parsePlaylist(const QString &reply);
    virtual void parseStationPage(const QString &reply);

private:
    QString directoryUrl(const QString &pathAndQuery) const;

    QT_EXT::QHttpExt *m_http;
    QTimer m_timer;
    QString m_handle;
    int m_playlistRequest = 0;
    int m_stationPageRequest = 0;
    int m_refresh = 0;
    int m_retrySeconds = RetryFirstSeconds;
    bool m_afl = false;
};
