#pragma once

#include <QString>

namespace QT_EXT {

// A text as the inside of a script string between apostrophes: "\\", "'",
// line breaks, U+2028/2029 (which end a script line) and "</" escaped, so the
// value reaches the page function unchanged.
QString scriptString(const QString &text);

// The same text with its apostrophes around it: 'text'.
QString scriptLiteral(const QString &text);

} // namespace QT_EXT
