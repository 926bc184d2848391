// The page reader on a large watch page: its stream map of 5,000 formats,
// each with an escape of its own ("\u" and four digits), padded to 2 MiB.
// Goal: reading the page costs at most three times one globalMatch pass of
// the escape expression over it; replacing escape by escape over the whole
// map would grow with the square of the escapes. The one argument is the
// number of rounds (7 when none).
#include "benchrounds.h"
#include "videohtmlinfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Escapes = 5000;
constexpr int PageBytes = 2 * 1024 * 1024;
constexpr int DefaultRounds = 7;

QString watchPage()
{
    QString map;
    for (int i = 0; i < Escapes; ++i) {
        if (i)
            map += QLatin1Char(',');
        // Distinct escapes of digits only, none of them a separator.
        map += QStringLiteral("itag=%1\\u0026url=http%3A%2F%2Fhost%2Fv%1&sig=\\u%2").arg(i).arg(2000 + i, 4, 10, QLatin1Char('0'));
    }
    QString page = QStringLiteral("<html><script>var c = {\"url_encoded_fmt_stream_map\": \"") + map
        + QStringLiteral("\"};</script><body>");
    while (page.size() < PageBytes / 2)
        page += QStringLiteral("<p>padding text of the watch page</p>");
    return page + QStringLiteral("</body></html>");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRounds;
    const QString page = watchPage();
    VideoHtmlInfo reader;
    int found = 0;
    int matches = 0;
    const auto readerSide = [&]() {
        QElapsedTimer clock;
        clock.start();
        reader.readPage(page);
        found = reader.formats().size();
        return double(clock.nsecsElapsed());
    };
    const QRegularExpression escape(QStringLiteral("\\\\u(\\d{4})"));
    const auto regexSide = [&]() {
        QElapsedTimer clock;
        clock.start();
        int n = 0;
        for (auto it = escape.globalMatch(page); it.hasNext(); it.next())
            ++n;
        matches = n;
        return double(clock.nsecsElapsed());
    };
    std::printf("bench_videopage: a %d-character watch page with %d escapes, read against one globalMatch pass, "
                "%d rounds (wall time of both in this process)\n",
                int(page.size()), Escapes * 2, rounds);
    const BenchRounds::Ratios ratios = BenchRounds::alternate(rounds, readerSide, regexSide);
    std::printf("  formats read: %d, escapes matched: %d\n", found, matches);
    return BenchRounds::report("page reader / globalMatch", ratios, 3.0) ? 0 : 1;
}
