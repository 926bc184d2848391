#pragma once

#include "qhttpext.h"

#include <QMap>
#include <QObject>
#include <QString>

// Fetches the lyrics of one song from the lyrics wiki: its API says whether
// the wiki knows the song and where its page is, then the page's lyrics box
// is read. Each request ends in one signal_Ready: an HTML page with the
// lyrics (the text escaped, line breaks as "<br>"), or on failure "Not found",
// the error that ended the request, or (at once) the notice that the wiki's
// address is not set.
class LyricsDownloader : public QObject
{
    Q_OBJECT
public:
    explicit LyricsDownloader(QObject *parent = nullptr);
    ~LyricsDownloader() override;

    void getLyrics(const QString &artist, const QString &title);
    bool isBusy() const;
    // Ends every request; none of them reports.
    void abort();

    // The lyrics of a wiki page as shown: the text of the lyrics box past
    // its first nested block, up to the next "<!", as escaped text.
    static QString lyricsOfPage(const QString &page);

signals:
    void signal_Ready(const QString &text, bool failed);

public slots:
    void slot_httpFinished(const QT_EXT::QHttpExt::httpInfo *info);

private:
    enum Kind { ApiQuery = 1, LyricsPage = 2 };
    void request(const QString &url, Kind kind);

    QT_EXT::QHttpExt *m_http = nullptr;
    QMap<int, int> m_pending;
};
