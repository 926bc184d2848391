#pragma once

#include <QString>

namespace BASS {

// Makes scraped or received HTML safe for the program's HTML views, which
// carry a script bridge: only plain formatting and link tags survive, with
// their harmless attributes; scripts, styles, frames, objects and forms are
// removed with their content; event attributes and links other than http,
// https, mailto or relative ones are dropped. Text and attribute values are
// written escaped, so nothing of the input can open a tag of its own.
QString sanitizeHtml(const QString &html);

// Escapes a plain text for HTML ("&", "<", ">", both quotes).
QString escapeHtml(const QString &text);

} // namespace BASS
