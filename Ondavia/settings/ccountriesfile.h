#pragma once

#include "settings/countryapp.h"

#include <QList>
#include <QMap>
#include <QString>

namespace NS_COUNTRIES {

// The world's countries as the station directory names them, read from the
// compiled-in tables "countries.txt" (countries, world regions, the states of
// the USA and Canada, radio networks) and "capitals.txt". Owns every country
// record; callers get pointers that stay valid until the next load or clear.
class CCountriesFile
{
public:
    CCountriesFile();
    virtual ~CCountriesFile();

    CCountriesFile(const CCountriesFile &) = delete;
    CCountriesFile &operator=(const CCountriesFile &) = delete;

    // Reads a countries table; false (and nothing changed) when the file
    // cannot be opened.
    bool load(const QString &path);
    // Reads a capitals table (ISO 8859-1, capital TAB country); false when
    // the file cannot be opened.
    bool loadCapitals(const QString &path);
    // Destroys every country record; networks, capitals and regions stay.
    void clear();

    // The country of a place text: "France", "Paris, France", "United
    // Kingdom". A text with more than one comma names no country.
    CountryApp *findCountry(const QString &place) const;
    // The countries of a world region (exact name), sorted by the names the
    // current language shows.
    void countriesOfRegion(const QString &region, QList<CountryApp *> &list) const;
    // The first country, in table order, with a state of exactly that name.
    CountryApp *countryOfState(const QString &stateName) const;
    QString stateCode(const QString &country, const QString &stateName) const;
    QString stateName(const QString &country, const QString &stateCode) const;
    QString capitalOf(const QString &country) const;

    // Lower-cased country name to record.
    const QMap<QString, CountryApp *> &countryMap() const { return m_countries; }
    // Every world region, keyed by itself.
    const QMap<QString, QString> &regionMap() const { return m_regions; }
    // Network name to country name.
    const QMap<QString, QString> &networkMap() const { return m_networks; }
    const QMap<QString, QString> &capitalMap() const { return m_capitals; }

private:
    void readCountryLine(const QString &line, CountryApp *&current);

    QMap<QString, QString> m_networks;
    QMap<QString, QString> m_capitals;
    QMap<QString, CountryApp *> m_countries;
    QMap<QString, QString> m_regions;
};

// Loads the program's own countries and capitals tables from the compiled-in
// resources; the settings store calls it once at start-up.
bool loadShippedTables(CCountriesFile &file);

} // namespace NS_COUNTRIES
