// The window's reading of a downloaded playlist reply, over any text: the
// first line is the stream's own address, the rest the reply. Checks: a
// reply that is no redirect page always names something to try, and the
// list stays within the readers' caps or the reply's line count.
#include "../fuzzstart.h"
#include "mainwindow/playlistreplyurls.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const int newline = input.indexOf(QLatin1Char('\n'));
    const QString current = newline < 0 ? QString() : input.left(newline);
    const QString text = newline < 0 ? input : input.mid(newline + 1);
    const QStringList urls = playlistReplyUrls(text, current);
    if (text.indexOf(QLatin1String("<title>302 Found</title>")) <= 0)
        check(!urls.isEmpty());
    check(urls.size() <= text.count(QLatin1Char('\n')) + 2 || urls.size() <= 64);
    return 0;
}
