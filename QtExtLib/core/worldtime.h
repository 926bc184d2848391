#pragma once

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>

#include "qhttpext.h"

namespace QT_EXT {

// Looks up the local time at a station's place on a world-time web page
// (one page per country, or per country and state). The site's address is
// configuration: setServiceUrl() (tests point it at a loopback server).
class WorldTime : public QObject
{
    Q_OBJECT
public:
    struct CountryInfo
    {
        QString stationId;
        QString country;
        QString state;
        QString countryCode;    // required
        QString stateCode;      // may be empty
        QString time;           // filled from the page, trimmed; "hh:mm" when found
    };

    explicit WorldTime(QObject *parent = nullptr);
    ~WorldTime() override;

    // True when the request started (false without a country code).
    bool lookup(const CountryInfo &info);
    QString errorText() const { return m_errorText; }

    // "US" with "ny" gives "US-NY".
    static QString place(const CountryInfo &info);
    // Scheme, host and optional port of the site, without a trailing "/".
    static QString serviceUrl();
    static void setServiceUrl(const QString &base);
    static QString defaultServiceUrl();
    static QString pageUrl(const CountryInfo &info);
    // The time text of a page: the trimmed text of the marked span.
    static QString timeFromPage(const QString &page);

signals:
    void signal_Started();
    void signal_Ready(QT_EXT::WorldTime::CountryInfo info);

public slots:
    void slot_downloadFinished(const QT_EXT::QHttpExt::httpInfo *info);

private:
    QMap<int, CountryInfo> pending;
    QHttpExt http;
    QString m_errorText;
};

} // namespace QT_EXT

Q_DECLARE_METATYPE(QT_EXT::WorldTime::CountryInfo)
