#pragma once

#include "qhttpext.h"

#include <QObject>
#include <QString>

namespace QT_EXT {

// Fetches an artist's biography from the Last.fm web service
// (artist.getinfo) and keeps its short and long texts until the next
// artist is asked for. The texts are the service's, markup included: show
// them through an HTML sanitiser.
class ArtistInfo : public QObject
{
    Q_OBJECT
public:
    explicit ArtistInfo(QObject *parent = nullptr);

    // Starts a request; nothing happens for an empty artist, or for the
    // artist of the last request unless forced.
    void requestInfo(const QString &artist, bool force = false);

    QString content() const { return m_content; }
    QString summary() const { return m_summary; }
    QString artist() const { return m_artist; }
    QString errorText() const { return m_errorText; }
    bool isBusy() const { return m_http.isBusy(); }
    void abort() { m_http.abortAll(); }

    // The request address for an artist (empty while the service or key is
    // not configured).
    static QString requestUrl(const QString &artist);

Q_SIGNALS:
    void signal_infoReady();

public Q_SLOTS:
    void slot_httpReady(const QT_EXT::QHttpExt::httpInfo *info);

private:
    QHttpExt m_http;
    QString m_content;
    QString m_summary;
    QString m_artist;
    QString m_errorText;
};

} // namespace QT_EXT
