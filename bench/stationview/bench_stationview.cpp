// bench_stationview [rounds] [rows-per-page]
//
// The HTML station list over 10,000 stations with two streams each, logos on
// and off, 200, 1,000 and all 10,000 rows on a page: page 1 as the first
// build of a new view (showFirstPage to the page's loadFinished) against the
// same finished HTML as the first page of a new plain QWebView, and the
// middle and last page drawn in place (showPage(n, true)) against the same
// HTML in place in a plain view (goal <= 1.5 x; the two alternate over the
// rounds, default 7, and the per-round ratios, their minimum and median and
// the ratio of the summed times are printed; with rows-per-page, only the
// pages of that size), and the resident memory after
// paging through all 50 pages of 200 rows against that after the first
// (goal: within 10%), with the peak beside it. Prints each figure with its
// goal.
#include "fakemainwindow.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "htmlviews/treestationview.h"
#include "benchrounds.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWebSettings>
#include <QWebView>

#include <algorithm>
#include <vector>

namespace {

constexpr int StationCount = 10000;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

bool waitLoaded(QSignalSpy &spy)
{
    return !spy.isEmpty() || spy.wait(30000);
}

// showPage(page, true) until the view's page finished loading, in ms.
double viewPage(TreeStationView &view, int page)
{
    QSignalSpy finished(&view, &QWebView::loadFinished);
    QElapsedTimer timer;
    timer.start();
    view.showPage(page, true);
    waitLoaded(finished);
    // What the view leaves queued behind the load (letting go of the page
    // before) is its own cost, not the plain view's that comes next.
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

double plainPage(QWebView &plain, const QString &html)
{
    QSignalSpy finished(&plain, &QWebView::loadFinished);
    QElapsedTimer timer;
    timer.start();
    plain.setHtml(html, QUrl());
    waitLoaded(finished);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SettingsFixture fixture;
    TestSupport::FakeMainWindow window;
    QTextStream out(stdout);
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out.setRealNumberPrecision(2);
    bool met = true;

    // A few logo files on disk, shared by the stations.
    QTemporaryDir logos;
    QStringList logoFiles;
    for (int i = 0; i < 8; ++i) {
        QImage image(48, 42, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 45, 200, 220));
        const QString path = logos.filePath(QStringLiteral("logo%1.png").arg(i));
        image.save(path);
        logoFiles << path;
    }
    QList<PresetPtr> stations = TestSupport::StationListFixture::manyStations(StationCount, 2);
    for (int i = 0; i < stations.size(); ++i)
        stations[i]->setLogo(logoFiles.at(i % logoFiles.size()));

    // Memory first, in a process that has built no other page yet: the
    // page builds as the program makes them, and then the same with the
    // engine's caches cleared (and its garbage collected) after each build,
    // which tells memory still held by the pages from garbage the engine
    // has not collected yet.
    for (bool collect : {false, true}) {
        fixture.settings().SetShowStationLogos(true);
        TreeStationView view;
        view.resize(1000, 700);
        view.readShowLogosSetting();
        view.setItemsPerPage(200, false);
        for (const PresetPtr &preset : stations)
            view.addStationEntry(PresetPtr::create(*preset), true);
        auto build = [&](int page) {
            viewPage(view, page);
            if (collect)
                QWebSettings::clearMemoryCaches();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        build(1);
        const long afterOne = residentKb();
        for (int i = 2; i <= 50; ++i)
            build(i);
        const long afterFifty = residentKb();
        for (int i = 51; i <= 100; ++i)
            build(1 + (i - 1) % 50);
        const long afterHundred = residentKb();
        const double growth = afterOne > 0 ? 100.0 * (afterFifty - afterOne) / afterOne : 0;
        const bool ok = growth <= 10.0;
        if (!collect)
            met = met && ok;
        out << "memory" << (collect ? " (engine caches cleared after each build)" : "") << ": "
            << afterOne / 1024.0 << " MB after one page build, " << afterFifty / 1024.0 << " MB after 50 ("
            << growth << "% more; goal <= 10.00%) " << (ok ? "met" : "MISSED") << ", " << afterHundred / 1024.0
            << " MB after 100, peak " << BenchRounds::peakResidentKb() / 1024.0 << " MB\n";
        out.flush();
    }

    // Build and load against the same HTML in a plain web view, both sides
    // alike in every round: page 1 as the first page of a new view (the
    // view filled, nothing drawn yet) against the same HTML as the first
    // page of a new plain view; then the middle and the last page drawn in
    // place of the one shown before, on both sides. Only the build and the
    // load are timed (wall time, this process), never the making of a view.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    // A second argument runs the pages of that many rows only.
    const int onlyRows = argc > 2 ? atoi(argv[2]) : 0;
    out << "pages: " << rounds << " rounds a page, both sides alternating\n";
    out.flush();
    auto rowLine = [&](const QString &label, const BenchRounds::Ratios &r, const std::vector<double> &own,
                       const std::vector<double> &reference) {
        out << label << ": " << median(own) << " ms built and loaded, " << median(reference)
            << " ms the same HTML in a plain view (medians)\n";
        out.flush();
        const bool ok = BenchRounds::report("built and loaded / plain view", r, 1.5);
        met = met && ok;
    };
    for (bool logosOn : {true, false}) {
        fixture.settings().SetShowStationLogos(logosOn);
        for (int rows : {200, 1000, StationCount}) {
            if (onlyRows > 0 && rows != onlyRows)
                continue;
            const int pages = (StationCount + rows - 1) / rows;
            const QString what =
                QStringLiteral(", %1 rows, logos %2").arg(rows).arg(QLatin1String(logosOn ? "on" : "off"));
            auto newView = [&](TreeStationView &view) {
                view.resize(1000, 700);
                view.readShowLogosSetting();
                view.setItemsPerPage(rows, false);
                for (const PresetPtr &preset : stations)
                    view.addStationEntry(PresetPtr::create(*preset), true);
            };
            QString firstHtml;
            {
                std::vector<double> own, reference;
                const BenchRounds::Ratios r = BenchRounds::alternate(
                    rounds,
                    [&] {
                        TreeStationView view;
                        newView(view);
                        QSignalSpy finished(&view, &QWebView::loadFinished);
                        QElapsedTimer timer;
                        timer.start();
                        view.showFirstPage(false);
                        waitLoaded(finished);
                        QCoreApplication::processEvents();
                        own.push_back(timer.nsecsElapsed() / 1e6);
                        firstHtml = view.pageBuffer();
                        return own.back();
                    },
                    [&] {
                        if (firstHtml.isEmpty()) {
                            TreeStationView view;
                            newView(view);
                            view.showFirstPage(false);
                            firstHtml = view.pageBuffer();
                        }
                        QWebView plain;
                        plain.resize(1000, 700);
                        reference.push_back(plainPage(plain, firstHtml));
                        return reference.back();
                    });
                rowLine(QStringLiteral("page 1 of %1 (first build of a new view)").arg(pages) + what, r, own,
                        reference);
            }
            TreeStationView view;
            newView(view);
            view.showFirstPage(false);
            QSignalSpy first(&view, &QWebView::loadFinished);
            waitLoaded(first);
            QWebView plain;
            plain.resize(1000, 700);
            plainPage(plain, firstHtml);
            // The middle and the last page (25 and 50 of 200 rows), each
            // drawn again in place of the page before on both sides.
            std::vector<int> shown{std::max(1, pages / 2), pages};
            shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
            if (pages == 1)
                shown = {1};
            for (int page : shown) {
                std::vector<double> own, reference;
                QString html;
                const BenchRounds::Ratios r = BenchRounds::alternate(
                    rounds,
                    [&] {
                        own.push_back(viewPage(view, page));
                        html = view.pageBuffer();
                        return own.back();
                    },
                    [&] {
                        if (html.isEmpty()) {
                            viewPage(view, page);
                            html = view.pageBuffer();
                        }
                        reference.push_back(plainPage(plain, html));
                        return reference.back();
                    });
                rowLine(QStringLiteral("page %1 of %2 (drawn in place)").arg(page).arg(pages) + what, r, own,
                        reference);
            }
        }
    }

    out << (met ? "all goals met" : "some goals missed") << '\n';
    return 0;
}
