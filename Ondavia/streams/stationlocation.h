#pragma once

#include <QString>

namespace NS_COUNTRIES {
class CCountriesFile;
}

// Where a station is, read from a place text as station directories and the
// browser program give it: "London, UK", "Austin, TX", "Austin, Texas, USA",
// "Berlin".
struct StationLocation
{
    QString city;
    QString country;
    QString state;

    // With a comma after the first character: two parts are city and
    // country, unless the second is a US state code the countries file
    // knows ("TX"), which makes the country "USA" and that code the state;
    // of three or more parts the first is the city, and of the second and
    // third the one the countries file knows as a country is the country,
    // the other the state (the second is the country when it knows neither).
    // Without such a comma the whole text is the country. Parts are trimmed.
    static StationLocation fromText(const QString &text, const NS_COUNTRIES::CCountriesFile &countries);
    // The same with the program's countries file.
    static StationLocation fromText(const QString &text);
};
