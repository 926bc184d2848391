// The "Playing" list with 32 open streams, each with a 600 x 600 cover: the
// time to paint all cards with the list's own row painter (after the first
// paint, which scales each cover once) against drawing the same number of
// pre-scaled pictures into the same rectangles, both timed alike in this
// process, 20 paints a round; the sides alternate over the rounds (the one
// argument, 11 when none) and the per-round ratios, their minimum and median
// (goal: at most 1.5) and the ratio of the summed times are printed.
#include "../benchrounds.h"
#include "../../tests/support/fakeappstream.h"
#include "../../tests/support/settingsfixture.h"
#include "browser/treelibrary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

using BenchFigures::median;

namespace {

constexpr int CardCount = 32;
constexpr int DefaultRounds = 11;
constexpr int PaintsPerRound = 20;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SettingsFixture settings;
    QTextStream out(stdout);
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out.setRealNumberPrecision(2);

    std::vector<std::unique_ptr<FakeAppStream>> streams;
    QList<AppStream *> open;
    for (int i = 0; i < CardCount; ++i) {
        auto stream = std::make_unique<FakeAppStream>(i + 1);
        QImage cover(600, 600, QImage::Format_RGB32);
        cover.fill(QColor::fromHsv((i * 11) % 360, 200, 220));
        QPainter p(&cover);
        p.drawEllipse(50, 50, 500, 500);
        p.end();
        stream->setCoverArt(QPixmap::fromImage(cover));
        stream->setOpen(true);
        stream->GetCurrentSong().setArtistTitle(QStringLiteral("Artist %1 - Title %1").arg(i));
        open << stream.get();
        streams.push_back(std::move(stream));
    }

    TreeLibrary tree;
    tree.resize(160, TreeLibrary::CardHeight * CardCount + 40);
    tree.refresh(open);
    tree.show();
    QApplication::processEvents();

    QImage canvas(tree.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // The first paint scales every cover once.
    tree.viewport()->render(&canvas);

    // The reference: the same rectangles, pictures already at their size.
    std::vector<QRect> rects;
    std::vector<QPixmap> scaled;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QRect r = tree.visualItemRect(tree.topLevelItem(i));
        const int side = r.height() - 40;
        rects.push_back(QRect(r.left(), r.top() + 38, side, side));
        scaled.push_back(streams[size_t(i)]->coverArt().scaled(side, side));
    }
    // Each round paints 20 times on one side; the sides alternate.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : DefaultRounds;
    std::vector<double> own;
    std::vector<double> plain;
    const BenchRounds::Ratios r = BenchRounds::alternate(
        rounds,
        [&] {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < PaintsPerRound; ++i)
                tree.viewport()->render(&canvas);
            own.push_back(timer.nsecsElapsed() / 1e6 / PaintsPerRound);
            return own.back();
        },
        [&] {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < PaintsPerRound; ++i) {
                QPainter painter(&canvas);
                painter.fillRect(canvas.rect(), Qt::white);
                for (size_t c = 0; c < rects.size(); ++c) {
                    painter.drawLine(rects[c].topLeft(), rects[c].topRight());
                    painter.drawText(rects[c].adjusted(0, -36, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                     QStringLiteral("Stream\nArtist - Title"));
                    painter.drawPixmap(rects[c], scaled[c]);
                }
            }
            plain.push_back(timer.nsecsElapsed() / 1e6 / PaintsPerRound);
            return plain.back();
        });
    out << "cards: " << CardCount << " cards with 600x600 covers painted in " << median(own) << " ms, "
        << median(plain) << " ms with pre-scaled pictures (medians of a paint, wall time in this process)\n";
    out.flush();
    BenchRounds::report("row painter / pre-scaled pictures", r, 1.5);
    return 0;
}
