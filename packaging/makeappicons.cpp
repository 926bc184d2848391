// Draws the menu icons of an installation: a radio (a body with a speaker,
// a tuning dial and an aerial) as one PNG of each given size,
// <out>/<n>x<n>/apps/ondavia.png, and as <out>/scalable/apps/ondavia.svg.
// The small sizes leave out the fine lines a few pixels cannot show.
//
//     ondavia_makeappicons <out folder> <size>...
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgGenerator>
#include <QTextStream>

namespace {

// The picture on a 256 x 256 canvas; `detail` is false below 32 pixels.
void drawRadio(QPainter &p, bool detail)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The aerial, behind the body.
    QPen aerial(QColor(0x4a, 0x4f, 0x57), detail ? 9 : 16, Qt::SolidLine, Qt::RoundCap);
    p.setPen(aerial);
    p.drawLine(QPointF(170, 92), QPointF(222, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe0, 0x3a, 0x2f));
    p.drawEllipse(QPointF(222, 22), detail ? 12 : 18, detail ? 12 : 18);

    // The body.
    const QRectF body(14, 84, 228, 150);
    QLinearGradient shell(body.topLeft(), body.bottomLeft());
    shell.setColorAt(0, QColor(0xf2, 0x8c, 0x28));
    shell.setColorAt(1, QColor(0xc8, 0x5a, 0x12));
    p.setBrush(shell);
    p.setPen(QPen(QColor(0x7a, 0x35, 0x0a), detail ? 6 : 10));
    p.drawRoundedRect(body, 30, 30);

    // The speaker: a dark disc with rings.
    const QPointF speaker(84, 159);
    QRadialGradient cone(speaker, 52);
    cone.setColorAt(0, QColor(0x5a, 0x5f, 0x68));
    cone.setColorAt(1, QColor(0x22, 0x25, 0x2a));
    p.setBrush(cone);
    p.setPen(Qt::NoPen);
    p.drawEllipse(speaker, 52, 52);
    if (detail) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x8a, 0x90, 0x99), 4));
        p.drawEllipse(speaker, 36, 36);
        p.drawEllipse(speaker, 20, 20);
    }

    // The tuning dial with its needle, and two knobs below it.
    const QRectF dial(150, 112, 72, 52);
    p.setPen(QPen(QColor(0x7a, 0x35, 0x0a), detail ? 4 : 8));
    p.setBrush(QColor(0xfb, 0xf1, 0xd6));
    p.drawRoundedRect(dial, 8, 8);
    if (detail) {
        p.setPen(QPen(QColor(0x9a, 0x8a, 0x6a), 3));
        for (int x = 160; x <= 212; x += 13)
            p.drawLine(QPointF(x, 122), QPointF(x, 132));
    }
    p.setPen(QPen(QColor(0xe0, 0x3a, 0x2f), detail ? 5 : 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(192, 118), QPointF(192, 158));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x3e, 0x45));
    p.drawEllipse(QPointF(166, 196), 15, 15);
    p.drawEllipse(QPointF(206, 196), 15, 15);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 3) {
        err << "usage: ondavia_makeappicons <out folder> <size>...\n";
        return 2;
    }
    const QString out = args.at(1);

    for (int i = 2; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0) {
            err << "ondavia_makeappicons: not a size: " << args.at(i) << "\n";
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.scale(size / 256.0, size / 256.0);
            drawRadio(p, size >= 32);
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = folder + QStringLiteral("/ondavia.png");
        if (!QDir().mkpath(folder) || !image.save(file, "PNG")) {
            err << "ondavia_makeappicons: cannot write " << file << "\n";
            return 1;
        }
    }

    const QString folder = out + QStringLiteral("/scalable/apps");
    QSvgGenerator svg;
    svg.setFileName(folder + QStringLiteral("/ondavia.svg"));
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(QStringLiteral("Ondavia"));
    if (!QDir().mkpath(folder)) {
        err << "ondavia_makeappicons: cannot make " << folder << "\n";
        return 1;
    }
    QPainter p;
    if (!p.begin(&svg)) {
        err << "ondavia_makeappicons: cannot write " << svg.fileName() << "\n";
        return 1;
    }
    drawRadio(p, true);
    p.end();
    return 0;
}
