#pragma once

#include <QString>

namespace QT_EXT {
namespace HttpMessages {

// The boxes the HTTP client and its dialog show, over the library's message
// boxes (so tests answer them through the message-box hook).
void critical(const QString &text);
void error(const QString &text);
void information(const QString &title, const QString &text);
// Ok / Cancel question, Cancel by default; true for Ok.
bool confirmOverwrite(const QString &title, const QString &text);

} // namespace HttpMessages
} // namespace QT_EXT
