#include "mainwindow/playlistreplyurls.h"

#include "playlistparser.h"

using BASS::PlaylistParser;

QStringList playlistReplyUrls(const QString &text, const QString &currentUrl)
{
    QStringList urls;
    const int found = text.indexOf(QLatin1String("<title>302 Found</title>"));
    if (found > 0) {
        const int href = text.indexOf(QLatin1String("href="));
        if (href >= 0) {
            int start = href + 5;
            const QChar quote = start < text.size() ? text.at(start) : QChar();
            if (quote == QLatin1Char('"') || quote == QLatin1Char('\''))
                ++start;
            int end = start;
            while (end < text.size() && text.at(end) != QLatin1Char('"') && text.at(end) != QLatin1Char('\'')
                   && text.at(end) != QLatin1Char('>') && !text.at(end).isSpace())
                ++end;
            urls << text.mid(start, end - start);
        }
        return urls;
    }
    PlaylistParser::ParsePLS(text, urls);
    if (urls.isEmpty()) {
        PlaylistParser::ParseASX(text, urls);
        if (urls.isEmpty() && text.contains(QLatin1String("<asx"), Qt::CaseInsensitive) && !currentUrl.isEmpty())
            urls << currentUrl;
    }
    if (urls.isEmpty())
        PlaylistParser::ParseM3U(text, urls);
    if (urls.isEmpty())
        PlaylistParser::ParseSMIL(text, urls);
    if (urls.isEmpty()) {
        // Whatever looks like an address (as many as a playlist may give),
        // and the whole text as a last try.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (QString line : lines) {
            if (urls.size() >= PlaylistParser::MaxM3uEntries)
                break;
            line.remove(QLatin1Char('\r'));
            if (line.indexOf(QLatin1String("://")) > 0)
                urls << line;
        }
        urls << text;
    }
    return urls;
}
