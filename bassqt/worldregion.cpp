/*
 * Copies and frees the countries a region owns; copying and destruction both go through clear().
 */
#include "worldregion.h"

namespace BASS {

WorldRegion::WorldRegion() = default;

WorldRegion::WorldRegion(const WorldRegion &other)
    : QT_BASS::Object()
{
    copyFrom(other);
}

WorldRegion &WorldRegion::operator=(const WorldRegion &other)
{
    // On self-assignment copyFrom() would delete the countries it is about to copy.
    if (&other != this)
        copyFrom(other);
    return *this;
}

WorldRegion::~WorldRegion()
{
    clear();
}

void WorldRegion::copyFrom(const WorldRegion &other)
{
    clear();
    for (const Country *country : other.m_countries)
        m_countries.append(new Country(*country));
    m_name = other.m_name;
}

void WorldRegion::clear()
{
    qDeleteAll(m_countries);
    m_countries.clear();
    m_name = QLatin1String("");
}

Country *WorldRegion::addCountry(const Country &country)
{
    auto *copy = new Country(country);
    m_countries.append(copy);
    // The region keeps ownership; the pointer is valid until clear(), assignment or destruction.
    return copy;
}

} // namespace BASS
