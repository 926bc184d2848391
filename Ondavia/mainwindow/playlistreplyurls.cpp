/*
 * Finds the addresses a playlist text names, whether it came as a reply or from a file. A reply
 * passes through a fixed order of readers, the later ones running only while no address was found,
 * so the order decides which format wins. Files are checked for size before they are decoded and
 * parsed.
 */
#include "mainwindow/playlistreplyurls.h"

#include "playlistparser.h"

#include <QFile>
#include <QFileInfo>

using BASS::PlaylistParser;

namespace {

// A playlist is read up to here: its first entries (the most it gives)
// lie well within, and a reply of megabytes is not scanned whole on the
// window's thread.
constexpr int MaxPlaylistChars = 256 * 1024;

} // namespace

QStringList playlistReplyUrls(const QString &reply, const QString &currentUrl, const QString &base)
{
    const QString text = reply.left(MaxPlaylistChars);
    QStringList urls;
    const int found = text.indexOf(QLatin1String("<title>302 Found</title>"));
    if (found > 0) {
        // The first href= anywhere in the text counts: href="abc"> gives abc, and an unquoted
        // value ends at a space or ">". Without a link the list stays empty and no other reader
        // runs.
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
    // An XSPF text ends here even when it gave no address, so its XML never reaches the looser
    // readers below.
    if (PlaylistParser::IsXSPF(text)) {
        PlaylistParser::ParseXSPF(text, urls, base);
        return urls;
    }
    PlaylistParser::ParsePLS(text, urls, base);
    if (urls.isEmpty()) {
        PlaylistParser::ParseASX(text, urls, base);
        // Adding the stream's own address also keeps the M3U, SMIL and line-by-line steps from
        // running on the ASX markup.
        if (urls.isEmpty() && text.contains(QLatin1String("<asx"), Qt::CaseInsensitive) && !currentUrl.isEmpty())
            urls << currentUrl;
    }
    if (urls.isEmpty())
        PlaylistParser::ParseM3U(text, urls, base);
    if (urls.isEmpty())
        PlaylistParser::ParseSMIL(text, urls, base);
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
        // This path therefore returns at least one entry, and a one-line address that gets here is
        // listed twice.
        urls << text;
    }
    return urls;
}

namespace {

constexpr qint64 MaxPlaylistFileBytes = 1024 * 1024;

} // namespace

bool isPlaylistFileName(const QString &path)
{
    static const QStringList suffixes = {QStringLiteral("pls"), QStringLiteral("m3u"), QStringLiteral("m3u8"),
                                         QStringLiteral("asx"), QStringLiteral("wax"), QStringLiteral("ram"),
                                         QStringLiteral("xspf")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

QStringList playlistFileUrls(const QString &path)
{
    QFile file(path);
    if (file.size() > MaxPlaylistFileBytes || !file.open(QIODevice::ReadOnly))
        return QStringList();
    // Asking for one byte over the limit shows a file that grew after the size check, which is
    // then refused instead of cut short.
    const QByteArray data = file.read(MaxPlaylistFileBytes + 1);
    if (data.size() > MaxPlaylistFileBytes)
        return QStringList();
    return PlaylistParser::ParseAny(PlaylistParser::DecodeText(data));
}

QString playlistFileTitle(const QString &path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("pls"), Qt::CaseInsensitive) != 0)
        return QString();
    QFile file(path);
    if (file.size() > MaxPlaylistFileBytes || !file.open(QIODevice::ReadOnly))
        return QString();
    const QString text = PlaylistParser::DecodeText(file.read(MaxPlaylistFileBytes));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString entry = line.trimmed();
        // The first matching line decides, even with an empty title; 7 is the length of "Title1=",
        // so "title1= Rock" gives "Rock".
        if (entry.startsWith(QLatin1String("Title1="), Qt::CaseInsensitive))
            return entry.mid(7).trimmed();
    }
    return QString();
}
