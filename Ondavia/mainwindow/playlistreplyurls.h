#pragma once

#include <QString>
#include <QStringList>

// The addresses a downloaded playlist reply names, in the order the window
// tries them. A "302 Found" page gives its link; otherwise the PLS, ASX, M3U
// and SMIL readers in turn (an ASX text none of whose entries could be read
// falls back on the stream's own address, currentUrl); failing them all,
// every line that looks like an address and then the whole text.
QStringList playlistReplyUrls(const QString &text, const QString &currentUrl);
