/*
 * Fetches artist texts over HTTP, one artist at a time: requestInfo() clears the old texts and
 * starts the request, slot_httpReady() fills in the summary and content or an error, and
 * signal_infoReady() reports the end in either case. A call that cannot start its request emits
 * the signal before it returns, so receivers must be ready by then.
 */
#include "artistinfo.h"

#include "qtextparse.h"
#include "webserviceconfig.h"

#include <QUrl>

namespace QT_EXT {

namespace {

QString withoutCdata(QString text)
{
    // Taking one marker out can join the pieces of another around it
    // ("<![]]>CDATA["), so they go until none is left.
    const QLatin1String open("<![CDATA["), close("]]>");
    // For "<![]]>CDATA[" the first pass removes "]]>" and leaves "<![CDATA[", which the second
    // removes. Each pass shortens the text, so the loop ends.
    while (text.contains(open) || text.contains(close)) {
        text.remove(open);
        text.remove(close);
    }
    return text;
}

} // namespace

ArtistInfo::ArtistInfo(QObject *parent)
    : QObject(parent)
    , m_http(nullptr)
{
    connect(&m_http, &QHttpExt::signal_Finished, this, &ArtistInfo::slot_httpReady);
}

QString ArtistInfo::requestUrl(const QString &artist)
{
    const BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
    const QString base = BASS::WebServiceConfig::base(config.lastFmServiceUrl);
    if (base.isEmpty() || config.lastFmApiKey.isEmpty())
        return QString();
    // Encoding keeps a name such as "A&B" in one parameter, as A%26B.
    return base + QLatin1String("/2.0/?method=artist.getinfo&api_key=")
        + QString::fromLatin1(QUrl::toPercentEncoding(config.lastFmApiKey)) + QLatin1String("&artist=")
        + QString::fromLatin1(QUrl::toPercentEncoding(artist));
}

void ArtistInfo::requestInfo(const QString &artist, bool force)
{
    if (artist.isEmpty() || (!force && artist == m_artist))
        return;
    // Set before the outcome is known, so repeating a failed request for the same artist needs
    // force.
    m_artist = artist;
    m_errorText.clear();
    m_content.clear();
    m_summary.clear();
    const QString url = requestUrl(artist);
    if (url.isEmpty()) {
        m_errorText = tr("The Last.fm web service is not configured");
        Q_EMIT signal_infoReady();
        return;
    }
    if (m_http.get(url) == 0) {
        m_errorText = m_http.errorString();
        Q_EMIT signal_infoReady();
    }
}

void ArtistInfo::slot_httpReady(const QHttpExt::httpInfo *info)
{
    if (!info)
        return;
    if (info->error) {
        m_errorText = info->errorText.isEmpty() ? tr("The request failed") : info->errorText;
    } else {
        QtTextParse parse(info->text);
        // The reader decodes the element's entities; CDATA markers go after.
        m_summary = withoutCdata(parse.getElementText(QStringLiteral("summary")));
        m_content = withoutCdata(parse.getElementText(QStringLiteral("content")));
    }
    Q_EMIT signal_infoReady();
}

} // namespace QT_EXT
