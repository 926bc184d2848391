#pragma once
// Station-directory pages and TuneIn tune replies for the browser helper's
// tests, served by a FakeHttpServer. Header only.
//
//     TestSupport::FakeHttpServer server;
//     QVERIFY(server.listen());
//     TestSupport::BrowserDirectory::addRoutes(server);
//     view.navigate(server.url("/directory.html").toString());
//
// "/directory.html" has one link per case, each with an id:
//   pls        /stations/station.pls            (a playlist)
//   mp3upper   /stations/LOUD.MP3
//   mms        mms://127.0.0.1/live
//   pagemp3    /pages/page.mp3.html             (a page, not a stream)
//   querypls   /search?q=a.pls                  (a page, not a stream)
//   play       javascript:Play(12345,0,0,0)     (a TuneIn play button)
//   station    /radio/Jazz-Radio-s12345/        (a TuneIn station page)
//   next       /next.html                       (an ordinary page)
//   popupstream  window.open of /stations/popup.pls on "localhost" (another host)
//   popuptunein  window.open of /radio/Popup-s777/
// "/next.html" is a plain page titled "Next page". "/whole-link.html?href=X"
// is one link to X that covers the whole page (a click anywhere follows it).
//
// The tune service answers under "/tune/2.0/json/TuneJson.aspx"; tuneReply
// builds its JSON (compact or pretty).

#include "fakehttpserver.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace TestSupport {
namespace BrowserDirectory {

inline QByteArray directoryPage()
{
    return QByteArrayLiteral(
        "<!DOCTYPE html><html><head><title>Directory</title></head><body>\n"
        "<p><a id='pls' href='/stations/station.pls'>Playlist</a></p>\n"
        "<p><a id='mp3upper' href='/stations/LOUD.MP3'>Loud</a></p>\n"
        "<p><a id='mms' href='mms://127.0.0.1/live'>Windows Media</a></p>\n"
        "<p><a id='pagemp3' href='/pages/page.mp3.html'>Page</a></p>\n"
        "<p><a id='querypls' href='/search?q=a.pls'>Search</a></p>\n"
        "<p><a id='play' href='javascript:Play(12345,0,0,0)'>Play</a></p>\n"
        "<p><a id='station' href='/radio/Jazz-Radio-s12345/'>Station page</a></p>\n"
        "<p><a id='next' href='/next.html'>Next</a></p>\n"
        "<p><a id='popupstream' href='#' onclick=\"window.open('http://localhost:'+location.port+'/stations/popup.pls');return false;\">Pop-up stream</a></p>\n"
        "<p><a id='popuptunein' href='#' onclick=\"window.open('/radio/Popup-s777/');return false;\">Pop-up station</a></p>\n"
        "<script>function Play(){document.title='page ran Play';}</script>\n"
        "</body></html>\n");
}

struct TuneStream
{
    QString url;
    QString mediaType;
    QString bandwidth;
    QString reliability;
};

// A tune reply: the station's fields and its "Streams" records. Pretty
// spreads it over lines with blanks after the colons.
inline QByteArray tuneReply(const QString &title, const QString &genre, const QString &location,
                            const QString &logo, const QList<TuneStream> &streams, bool pretty = false)
{
    auto quoted = [](const QString &text) {
        QString out = text;
        out.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        return QLatin1Char('"') + out + QLatin1Char('"');
    };
    const QString colon = pretty ? QStringLiteral(": ") : QStringLiteral(":");
    const QString comma = pretty ? QStringLiteral(",\n  ") : QStringLiteral(",");
    QStringList records;
    for (const TuneStream &s : streams)
        records << QStringLiteral("{") + quoted("Url") + colon + quoted(s.url) + comma + quoted("MediaType") + colon
                       + quoted(s.mediaType) + comma + quoted("Bandwidth") + colon + s.bandwidth + comma
                       + quoted("Reliability") + colon + s.reliability + QStringLiteral("}");
    QStringList fields;
    fields << quoted("Title") + colon + quoted(title) << quoted("Location") + colon + quoted(location);
    if (!genre.isNull())
        fields << quoted("Genre") + colon + quoted(genre);
    fields << quoted("Logo") + colon + quoted(logo)
           << quoted("Streams") + colon + QStringLiteral("[") + records.join(comma) + QStringLiteral("]");
    return (QStringLiteral("{") + (pretty ? QStringLiteral("\n  ") : QString()) + fields.join(comma)
            + (pretty ? QStringLiteral("\n") : QString()) + QStringLiteral("}"))
        .toUtf8();
}

inline void addRoutes(FakeHttpServer &server)
{
    server.route("GET", "/whole-link.html", [](const FakeHttpServer::Request &request) {
        const QString href = request.urlQuery().queryItemValue(QStringLiteral("href"), QUrl::FullyDecoded);
        const QByteArray page = "<!DOCTYPE html><html><head><title>Link</title></head><body style='margin:0'>"
                                "<a id='link' href=\"" + href.toHtmlEscaped().toUtf8()
            + "\" style='display:block;position:fixed;left:0;top:0;width:100%;height:100%'>link</a>"
              "<script>function Play(){}</script></body></html>";
        return FakeHttpServer::Reply::text(200, page, "text/html");
    });
    server.route("GET", "/directory.html", FakeHttpServer::Reply::text(200, directoryPage(), "text/html"));
    server.route("GET", "/next.html",
                 FakeHttpServer::Reply::text(200, "<html><head><title>Next page</title></head><body>next</body></html>",
                                             "text/html"));
}

} // namespace BrowserDirectory
} // namespace TestSupport
