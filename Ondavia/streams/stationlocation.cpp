/*
 * Splits a place text at its commas into city, country and state, asking the countries file which
 * part is which when the position alone does not tell.
 */
#include "streams/stationlocation.h"

#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"

#include <QStringList>

StationLocation StationLocation::fromText(const QString &text, const NS_COUNTRIES::CCountriesFile &countries)
{
    StationLocation place;
    if (text.indexOf(QLatin1Char(',')) <= 0) {
        place.country = text.trimmed();
        return place;
    }
    const QStringList parts = text.split(QLatin1Char(','));
    place.city = parts.at(0).trimmed();
    const QString second = parts.at(1).trimmed();
    if (parts.size() == 2) {
        // The code is looked up in capitals but stored as written: "Austin, tx" gives the state
        // "tx", provided the file knows TX.
        if (second.size() < 3 && !countries.stateName(QStringLiteral("USA"), second.toUpper()).isEmpty()) {
            place.country = QStringLiteral("USA");
            place.state = second;
        } else {
            place.country = second;
        }
        return place;
    }
    const QString third = parts.at(2).trimmed();
    // findCountry reads "a, b" as the country b: a part with a comma of its
    // own names none here.
    const bool secondIsCountry = countries.findCountry(second) != nullptr;
    const bool thirdIsCountry = countries.findCountry(third) != nullptr;
    // Only here does the third part become the country, as in "Austin, Texas, USA"; when both or
    // neither are countries, the second wins.
    if (thirdIsCountry && !secondIsCountry) {
        place.country = third;
        place.state = second;
    } else {
        place.country = second;
        place.state = third;
    }
    return place;
}

StationLocation StationLocation::fromText(const QString &text)
{
    return fromText(text, AppSettings::instance().GetCountriesFile());
}
