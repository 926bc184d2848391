/*
 * Sorts a link by its parsed address into browsing, a station look-up, a stream or an unplayable
 * one. The rules of classify run from top to bottom and the first that fits decides, so their
 * order matters. Both host rules go through isOnDomain, with the names that Hosts carries.
 */
#include "linkcatching.h"

#include "browsersettings.h"

#include <QRegularExpression>
#include <QStringList>

namespace LinkCatching {

Hosts Hosts::fromSettings()
{
    Hosts hosts;
    hosts.tuneInDirectory = BrowserSettings::tuneInDirectoryHost();
    hosts.shoutcastTuneIn = BrowserSettings::value(BrowserSettings::ShoutcastTuneInHost).toLower();
    return hosts;
}

bool isOnDomain(const QString &host, const QString &domain)
{
    if (host.isEmpty() || domain.isEmpty())
        return false;
    const QString h = host.toLower();
    const QString d = domain.toLower();
    return h == d || h.endsWith(QLatin1Char('.') + d);
}

Action classify(const QUrl &url, const Hosts &hosts)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("javascript")) {
        // Decoded before the comparison, so "javascript:%50lay(1)" counts as a play link too.
        const QString code =
            QUrl::fromPercentEncoding(url.toString().toUtf8()).mid(int(qstrlen("javascript:"))).trimmed();
        return code.startsWith(QLatin1String("play"), Qt::CaseInsensitive) ? Action::TuneIn : Action::Browse;
    }
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const QString path = url.path(QUrl::FullyDecoded);
    if (web && isOnDomain(url.host(), hosts.tuneInDirectory)) {
        // "/radio/Jazz-s1234/" fits, "/radio/Jazz-s1234/more" does not and falls through to the
        // rules below.
        static const QRegularExpression stationPage(QStringLiteral("^/radio.*-s\\d+/?$"),
                                                    QRegularExpression::CaseInsensitiveOption);
        if (stationPage.match(path).hasMatch())
            return Action::TuneIn;
    }
    if (scheme == QLatin1String("octoshape"))
        return Action::Unplayable;
    if (scheme == QLatin1String("mms") || scheme == QLatin1String("mmsh"))
        return Action::Stream;
    if (!web)
        return Action::Browse;
    if (isOnDomain(url.host(), hosts.shoutcastTuneIn))
        return Action::Stream;
    static const QStringList streamEndings = {".mp3", ".ogg", ".aac", ".wma", ".asx", ".m3u", ".pls"};
    for (const QString &ending : streamEndings)
        if (path.endsWith(ending, Qt::CaseInsensitive))
            return Action::Stream;
    return Action::Browse;
}

} // namespace LinkCatching
