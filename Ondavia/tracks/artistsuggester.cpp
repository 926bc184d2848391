/*
 * Asks the recommendation service for artist names and reads them from its XML answer. While no
 * service address is set, request drops the text before the base class gets it, and requestUrl
 * returns an empty address.
 */
#include "tracks/artistsuggester.h"

#include "settings/appsettings.h"
#include "webserviceconfig.h"

#include <QUrl>
#include <QXmlStreamReader>

ArtistSugguster::ArtistSugguster(QObject *parent) : QT_EXT::Suggestor(parent) {}

void ArtistSugguster::request(const QString &text)
{
    if (BASS::WebServiceConfig::base(AppSettings::instance().GetRecommendationServiceUrl()).isEmpty())
        return;
    QT_EXT::Suggestor::request(text);
}

QString ArtistSugguster::requestUrl(const QString &text)
{
    const QString base = BASS::WebServiceConfig::base(AppSettings::instance().GetRecommendationServiceUrl());
    if (base.isEmpty())
        return QString();
    // One arg call fills in both values. With two calls, the "%2F" of an encoded slash in the
    // first value would be taken for the second place marker.
    return base + QStringLiteral("/api/v4/artist/suggest?api_key=%1&name=%2&results=10&format=xml")
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(AppSettings::instance().GetRecommendationApiKey())),
                           QString::fromLatin1(QUrl::toPercentEncoding(text)));
}

void ArtistSugguster::parseSuggestions(QStringList &list, const QByteArray &data)
{
    QXmlStreamReader reader(data);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("name"))
            list.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
}
