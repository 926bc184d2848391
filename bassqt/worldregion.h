#pragma once

#include "country.h"
#include "qtbassobject.h"

#include <QList>
#include <QString>

namespace BASS {

// A part of the world with its countries; the region owns its countries and
// copies get copies of them.
class WorldRegion : public QT_BASS::Object
{
public:
    WorldRegion();
    WorldRegion(const WorldRegion &other);
    WorldRegion &operator=(const WorldRegion &other);
    ~WorldRegion() override;

    void clear();

    const QList<Country *> &countries() const { return m_countries; }
    // Appends a copy of the country and returns the stored copy.
    Country *addCountry(const Country &country);

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

private:
    void copyFrom(const WorldRegion &other);

    QList<Country *> m_countries;
    QString m_name;
};

} // namespace BASS
