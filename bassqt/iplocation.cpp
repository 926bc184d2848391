/*
 * Fills an IpLocation from the service's XML by walking one table that pairs element names with
 * member pointers, so a new field needs only a member and a table row.
 */
#include "iplocation.h"

#include "qtextparse.h"

namespace BASS {

const QList<IpLocationField> &ipLocationFields()
{
    static const QList<IpLocationField> fields = {
        {"Ip", &IpLocation::ip},
        {"Status", &IpLocation::status},
        {"CountryCode", &IpLocation::countryCode},
        {"CountryName", &IpLocation::countryName},
        {"RegionCode", &IpLocation::regionCode},
        {"RegionName", &IpLocation::regionName},
        {"City", &IpLocation::city},
        {"ZipPostalCode", &IpLocation::zipPostalCode},
        {"Latitude", &IpLocation::latitude},
        {"Longitude", &IpLocation::longitude},
        {"Timezone", &IpLocation::timezone},
        {"GmtOffset", &IpLocation::gmtOffset},
        {"DstOffset", &IpLocation::dstOffset},
    };
    return fields;
}

void parseIpLocation(IpLocation &location, const QString &reply)
{
    if (reply.isEmpty())
        return;
    location.reply = reply;
    QT_EXT::QtTextParse parse(reply);
    for (const IpLocationField &field : ipLocationFields()) {
        // Each search starts at the top again, so the order of the elements in the reply need not
        // match the table.
        parse.rewind();
        const QString name = QLatin1String(field.name);
        // An absent element leaves the field's old value, while one that is present but blank
        // passes this test and overwrites it.
        if (!parse.contains(QLatin1Char('<') + name + QLatin1Char('>')))
            continue;
        QString value = parse.getElementText(name).trimmed();
        if (field.member == &IpLocation::countryName) {
            if (value == QLatin1String("United States"))
                value = QStringLiteral("USA");
            else if (value == QLatin1String("United Kingdom"))
                value = QStringLiteral("UK");
        }
        location.*field.member = value;
    }
}

} // namespace BASS
