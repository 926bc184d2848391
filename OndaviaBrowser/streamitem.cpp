#include "streamitem.h"

#include "stationtext.h"

QString StreamItem::toText() const
{
    // The four fields are always there, so a station without an address
    // still ends in "|" after the logo.
    return QT_EXT::StationText::join({title, genre, location, logo}) + QLatin1Char('|')
           + QT_EXT::StationText::join(urls);
}
