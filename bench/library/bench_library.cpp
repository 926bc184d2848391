// The "Playing" list with 32 open streams, each with a 600 x 600 cover: the
// time to paint all cards with the list's own row painter (after the first
// paint, which scales each cover once) against drawing the same number of
// pre-scaled pictures into the same rectangles. Prints the ratio with its
// goal (at most 1.5).
#include "../benchfigures.h"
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
constexpr int Rounds = 200;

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
    // Rounds of both alternate, so that a busy machine slows both alike.
    std::vector<double> own;
    std::vector<double> plain;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        tree.viewport()->render(&canvas);
        own.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        QPainter painter(&canvas);
        painter.fillRect(canvas.rect(), Qt::white);
        for (size_t i = 0; i < rects.size(); ++i) {
            painter.drawLine(rects[i].topLeft(), rects[i].topRight());
            painter.drawText(rects[i].adjusted(0, -36, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("Stream\nArtist - Title"));
            painter.drawPixmap(rects[i], scaled[i]);
        }
        painter.end();
        plain.push_back(timer.nsecsElapsed() / 1e6);
    }

    const double ownMs = median(own);
    const double plainMs = median(plain);
    const double ratio = plainMs > 0 ? ownMs / plainMs : 0;
    const bool ok = ratio <= 1.5;
    out << "cards: " << CardCount << " cards with 600x600 covers painted in " << ownMs << " ms, "
        << plainMs << " ms with pre-scaled pictures (" << ratio << " x; goal <= 1.50) " << (ok ? "met" : "MISSED")
        << '\n';
    return 0;
}
