#pragma once

#include <QString>
#include <QStringList>

namespace QT_EXT {

// The text a station travels in from the browser program to the main
// program: name, genre, location, logo address and the stream addresses,
// joined by "|".
//
// Every field is escaped before joining, "%" as "%25" and "|" as "%7C", so a
// field may hold either character without shifting the fields after it. The
// receiver splits at "|" and decodes both sequences in one pass, which leaves
// "%257C" as "%7C" (never "|"); any other "%" stays as it is.
namespace StationText {

// The largest message the main program takes (bytes of its UTF-8 form).
constexpr int MaxMessageBytes = 64 * 1024;
// The name field's text for a station without a name.
constexpr const char *NoName = "No Name";

QString encodeField(const QString &field);
QString decodeField(const QString &field);
// The escaped fields joined by "|".
QString join(const QStringList &fields);
// The fields of a message, each decoded.
QStringList split(const QString &text);

// Whether a stream address may be played from a message: http, https, mms,
// mmsh and rtsp addresses with a host; nothing else (files, scripts, other
// programs' schemes).
bool isAllowedStreamUrl(const QString &url);

// One station of a message.
struct Station
{
    QString name; // empty for "No Name"
    QString genre;
    QString location;
    QString logoUrl; // http and https only, else empty
    QStringList streamUrls; // allowed ones only, each once, in order
};

// The message for a station (the browser program's side).
QString encode(const Station &station);
// False when the message is over the size limit, has fewer than five fields
// or no allowed stream address.
bool decode(const QString &text, Station *station);

} // namespace StationText
} // namespace QT_EXT
