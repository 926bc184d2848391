#pragma once
// Path and file-name helpers. Names built from user or stream text (station
// names, track titles, schedule names) pass through makeFileNameSafe() before
// they become file names.

#include <QString>

namespace QT_EXT {

// Appends "/" unless the path already ends with it (an empty path becomes "/").
void addTrailingSlash(QString &path);

// Makes a name usable as a file or folder name: line breaks and tabs are
// removed, < > : " / \ | ? * and % become "-", "@" and "," are removed. Other
// control characters and NUL are dropped too, the name is cut to 255 bytes of
// UTF-8 (never inside a character), and an empty name, "." and ".." become "_".
void makeFileNameSafe(QString &name);

// The same for a whole path: separators, the double quote and ":" are kept.
void makePathSafe(QString &path);

// The rules of makeFileNameSafe; with dropAtAndComma false "@" and "," stay.
void makeNameSafe(QString &name, bool dropAtAndComma);

// Percent decoding of the UTF-8 bytes (the result read as UTF-8), and Qt's
// percent encoding of them (letters, digits and - . _ ~ stay).
QString fromPercentEncoding(const QString &text);
QString toPercentEncoding(const QString &text);

// A web service's configured address (scheme, host, optional port) ready for
// a path to be added: blanks and trailing slashes taken off.
QString serviceBase(const QString &url);
// The same with exactly one "/" at its end, for a page name to follow; an
// address of blanks alone stays empty.
QString serviceFolder(const QString &url);

} // namespace QT_EXT
