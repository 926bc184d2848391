/*
 * Asks Last.fm for tags matching the typed text and reads their names from the XML answer; without
 * a service address, request stops early and requestUrl returns an empty address.
 */
#include "tracks/tagsuggester.h"

#include "webserviceconfig.h"

#include <QUrl>
#include <QXmlStreamReader>

tagSuggester::tagSuggester(QObject *parent)
    : QT_EXT::Suggestor(parent)
{
}

void tagSuggester::request(const QString &text)
{
    if (BASS::WebServiceConfig::base(BASS::WebServiceConfig::global().lastFmServiceUrl).isEmpty())
        return;
    QT_EXT::Suggestor::request(text);
}

QString tagSuggester::requestUrl(const QString &text)
{
    const BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
    const QString base = BASS::WebServiceConfig::base(config.lastFmServiceUrl);
    if (base.isEmpty())
        return QString();
    return base + QStringLiteral("/2.0/?method=tag.search&tag=%1&limit=10&api_key=%2")
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(text)),
                           QString::fromLatin1(QUrl::toPercentEncoding(config.lastFmApiKey)));
}

void tagSuggester::parseSuggestions(QStringList &list, const QByteArray &data)
{
    QXmlStreamReader reader(data);
    // atEnd is also true after an XML error, so the loop ends on broken data and the names read
    // before it stay in the list.
    while (!reader.atEnd()) {
        reader.readNext();
        // Text inside nested elements is included; by default a child element would raise an
        // error.
        if (reader.isStartElement() && reader.name() == QLatin1String("name"))
            list.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
}
