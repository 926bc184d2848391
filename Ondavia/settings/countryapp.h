#pragma once

#include "country.h"

#include <QIcon>
#include <QMap>
#include <QString>

namespace NS_COUNTRIES {

// One state, province or other subdivision of a country.
struct CountryState
{
    QString code;
    QString name;
};

// State records keyed by name or by code.
using StateMap = QMap<QString, CountryState>;

// A country of the countries file: the directory record with its world
// region, its flag for lists and menus and, for the countries that have a
// states block, its states by name and by code.
class CountryApp : public BASS::Country
{
public:
    CountryApp();
    ~CountryApp() override;

    const QIcon &flagIcon() const { return m_flagIcon; }
    void setFlagIcon(const QIcon &icon) { m_flagIcon = icon; }
    // The file of that flag among the flag pictures ("USA.gif", "ad.ico").
    const QString &flagFile() const { return m_flagFile; }
    void setFlagFile(const QString &file) { m_flagFile = file; }

    const QString &region() const { return m_region; }
    void setRegion(const QString &region) { m_region = region; }

    const QString &fipsCode() const { return m_fipsCode; }
    void setFipsCode(const QString &code) { m_fipsCode = code; }

    // Null until a states block named the country.
    const StateMap *statesByName() const { return m_hasStateTables ? &m_statesByName : nullptr; }
    const StateMap *statesByCode() const { return m_hasStateTables ? &m_statesByCode : nullptr; }
    bool hasStates() const { return m_hasStateTables && !m_statesByName.isEmpty(); }

    // Gives the country two new, empty state tables.
    void resetStates();
    // Adds a state under its name and under its code; a state of the same
    // name or code replaces the earlier one in that table.
    void addState(const QString &code, const QString &name);

private:
    QIcon m_flagIcon;
    QString m_flagFile;
    QString m_region;
    QString m_fipsCode;
    bool m_hasStateTables = false;
    StateMap m_statesByName;
    StateMap m_statesByCode;
};

} // namespace NS_COUNTRIES
