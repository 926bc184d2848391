// Makes the menu icons of an installation from the program's own icon:
// one PNG of each given size, <out>/<n>x<n>/apps/ondavia.png, scaled from the
// largest picture the icon file holds.
//
//     ondavia_makeappicons <icon file> <out folder> <size>...
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 4) {
        err << "usage: ondavia_makeappicons <icon file> <out folder> <size>...\n";
        return 2;
    }

    QImageReader reader(args.at(1));
    QImage best;
    for (int i = 0; i < qMax(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (!image.isNull() && image.width() * image.height() > best.width() * best.height())
            best = image;
    }
    if (best.isNull()) {
        err << "ondavia_makeappicons: " << args.at(1) << ": " << reader.errorString() << "\n";
        return 1;
    }
    best = best.convertToFormat(QImage::Format_ARGB32);

    for (int i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0) {
            err << "ondavia_makeappicons: not a size: " << args.at(i) << "\n";
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.at(2)).arg(size);
        const QString file = folder + QStringLiteral("/ondavia.png");
        const QImage scaled = best.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(folder) || !scaled.save(file, "PNG")) {
            err << "ondavia_makeappicons: cannot write " << file << "\n";
            return 1;
        }
    }
    return 0;
}
