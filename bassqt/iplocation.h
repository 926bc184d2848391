#pragma once

#include <QList>
#include <QString>

// Where an IP address is, as the IP-location service answers.
struct IpLocation
{
    QString reply;
    QString ip;
    QString status;
    QString countryCode;
    QString countryName;
    QString regionCode;
    QString regionName;
    QString city;
    // The weather service's own code of a city: never in the location
    // service's reply, set only by a weather look-up by city code.
    QString cityCode;
    QString zipPostalCode;
    QString latitude;
    QString longitude;
    QString timezone;
    QString gmtOffset;
    QString dstOffset;
};

namespace BASS {

// The reply's element names and the fields they fill, in reading order
// (the city code is never among them).
struct IpLocationField
{
    const char *name;
    QString IpLocation::*member;
};
const QList<IpLocationField> &ipLocationFields();

// Fills the record from the service's XML reply ("Ip", "Status",
// "CountryCode", ...); "United States" and "United Kingdom" are stored as
// "USA" and "UK". Fields the reply lacks stay as they are.
void parseIpLocation(IpLocation &location, const QString &reply);

} // namespace BASS
