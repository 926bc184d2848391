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
#include "tunereply.h"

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
    using Ids = QT_EXT::TuneReply::Ids;
    using Stream = QT_EXT::TuneReply::Stream;
    using Station = QT_EXT::TuneReply::Station;

    static const QString NotFoundText;

    explicit TuneInLookup(QWidget *dialogParent);
    ~TuneInLookup() override;

    // False (nothing started) while a look-up runs.
    bool start(const QString &link);
    bool isBusy() const;

    // The ids of a play link or station page, the texts between the
    // separators as they stand; false when the link has none. (The tune
    // address and the reply are read by QT_EXT::TuneReply.)
    static bool idsFromLink(const QString &link, Ids *ids);
    // The streams that can be listed: a media type other than "HTML".
    static QList<Stream> listedStreams(const Station &station);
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
