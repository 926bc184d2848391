#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The bytes of the "text/station_id" drag type, the one definition for the
// whole program. It has two forms:
//  - station lists, trees and the station model write a data stream (the
//    Qt 4.8 encoding, big-endian) of one string per dragged station: a 32-bit
//    byte count and the id in UTF-16 big-endian;
//  - a station button of a toolbar writes the Latin-1 text "StationButton|"
//    followed by its station id.
// A reader takes one string from the data stream and reads the text form when
// that gives nothing.
namespace StationDragData {

// Drags of more stations, or ids longer than this, are not believed.
constexpr int MaxStations = 10000;
constexpr int MaxIdLength = 256;

QByteArray encode(const QStringList &stationIds);
// The toolbar button's form.
QByteArray encodeButton(const QString &stationId);

struct Ids
{
    QStringList ids;
    // The data came from a toolbar's station button.
    bool fromButton = false;
};

// Reads either form. Reading stops at the first string that cannot be read
// whole (cut, odd or oversized counts); what was read before it is kept.
// Empty ids are dropped, and no more than MaxStations ids are read.
Ids decode(const QByteArray &bytes);

} // namespace StationDragData
