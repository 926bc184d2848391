#pragma once
// The TuneIn tune service: which station a link or a pop-up address names,
// the address that asks for its streams, and the reply read as JSON.
//
//   QT_EXT::TuneReply::Ids ids;
//   if (QT_EXT::TuneReply::idsFromLink(link, &ids))
//       get(QT_EXT::TuneReply::tuneUrl(settingsBase, ids));
//   const QT_EXT::TuneReply::Station station = QT_EXT::TuneReply::read(body);
//   for (const auto &stream : QT_EXT::TuneReply::listed(station, QT_EXT::TuneReply::WithWebPages))
//       addRow(QT_EXT::TuneReply::rowText(station, stream), stream.url);
//
// The reply is read as JSON whatever its layout (compact or pretty, escaped
// texts, nested objects in a stream); keys are matched in any letter case,
// numbers are read as their text.

#include <QList>
#include <QString>

namespace QT_EXT {
namespace TuneReply {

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
    QString title, genre, location, logo;
    QList<Stream> streams; // every object of "Streams", in reply order
    bool valid = false;    // the reply was a JSON object (or an array of one)
};

// The station page ("/radio/Name-s24939/": the id after the "-s") or the
// play call ("Play(station,program,topic,stream)"). False when the link
// names no station.
bool idsFromLink(const QString &link, Ids *ids);
// The value of the first query field of a pop-up address, whatever its name
// ("...?StationId=123&x=1" gives "123"); empty when there is none.
QString stationIdFromPopup(const QString &address);
// base + "2.0/json/TuneJson.aspx?" + "StationId=<id>&" + "ProgramId=<id>&" +
// "TopicId=<id>&" + "StreamId=<id>" + "&open=true", each id only when it is
// neither empty nor "0", each percent-encoded. Empty when base is empty.
QString tuneUrl(const QString &base, const Ids &ids);
Station read(const QString &reply);

enum Listing {
    WithWebPages,    // "HTML" streams listed too (played in the web browser)
    WithoutWebPages, // "HTML" streams (any letter case) left out
};
// The streams a chooser lists: a media type and an address present, no
// "ProgramDetails" address, and web pages as asked.
QList<Stream> listed(const Station &station, Listing listing);
// "<title> - <type> stream - <kbps> kbps - <reliability>% reliable", the
// title without its "%".
QString rowText(const Station &station, const Stream &stream);
// The title as a station name: without "%".
QString stationName(const Station &station);

extern const char NotFoundText[];

} // namespace TuneReply
} // namespace QT_EXT
