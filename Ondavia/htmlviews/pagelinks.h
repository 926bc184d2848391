#pragma once

#include <QString>

// Links that web pages hand on to other programs. Only web and mail
// addresses (http, https, mailto) go to the desktop's opener or a player: a
// results page must not open a local file or start whatever program has
// claimed some other scheme. A refused link is named on the window's status
// line.
namespace PageLinks {

// True when the link may go to other programs; otherwise the status line
// says it was not opened.
bool mayHandOn(const QString &link);

// Hands the link to the desktop's opener when it may go there. True when
// it was handed on.
bool openOnDesktop(const QString &link);

} // namespace PageLinks
