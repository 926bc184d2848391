#pragma once
// The TuneIn look-up: a caught play link ("javascript:Play(station,
// program, topic, stream)") or station page ("...-s<station>/") is asked
// for at the tune service (TuneInTuneUrl + "2.0/json/TuneJson.aspx?..."),
// the station's streams are listed in "Select a Stream ", and the station
// with the chosen stream first is handed on (signal_station).
//
// Runs without blocking the window, under the wait cursor; one look-up at
// a time: a link caught while one runs is ignored.

#include "pagedownloader.h"
#include "streamitem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace QT_EXT {
class BusyCursor;
}

class TuneInLookup : public QObject
{
    Q_OBJECT
public:
    struct Ids
    {
        QString station, program, topic, stream;
    };
    struct Stream
    {
        QString url, mediaType, bandwidth, reliability;
    };
    struct Station
    {
        QString title, location, genre, logo;
        QList<Stream> streams; // every record of "Streams", in order
    };

    static const QString NotFoundText;

    explicit TuneInLookup(QWidget *dialogParent);
    ~TuneInLookup() override;

    // False (nothing started) while a look-up runs.
    bool start(const QString &link);
    bool isBusy() const;

    // The ids of a play link or station page; false when the link has none.
    static bool idsFromLink(const QString &link, Ids *ids);
    // The tune address: base (ending in "/" or not) + "2.0/json/TuneJson.aspx?"
    // and the ids, each percent-encoded; an id that is empty or "0" is left
    // out.
    static QString buildTuneUrl(const QString &base, const Ids &ids);
    static Station readReply(const QString &body);
    // The streams that can be listed: a media type other than "HTML".
    static QList<Stream> listedStreams(const Station &station);
    static QString rowText(const Station &station, const Stream &stream);
    // The station to send for the chosen address: it first, then the other
    // listed addresses in their order.
    static StreamItem stationFor(const Station &station, const QString &chosenUrl);

signals:
    void signal_statusText(const QString &text);
    void signal_station(const StreamItem &item);

private:
    void replied(bool ok, const QString &body, const QString &error);

    QPointer<QWidget> m_dialogParent;
    PageDownloader *m_downloader;
    std::unique_ptr<QT_EXT::BusyCursor> m_busy;
    bool m_choosing = false;
};
