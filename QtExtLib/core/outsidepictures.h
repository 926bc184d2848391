#pragma once
// Pictures read from outside the program (station logos, covers, video
// thumbnails, tag pictures, favicons, a station record's logo file): the
// size a picture declares in its header is read before anything is
// decoded, and a picture larger than any real logo or cover is refused
// (a 765-byte JPEG may claim 20000 x 20000 pixels, gigabytes once decoded).
// One larger than it is ever shown is decoded at a bounded size, so a
// decode neither takes much memory nor holds the calling thread for long.

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

class QIODevice;

namespace QT_EXT {

struct OutsidePictureLimits
{
    // Refused above these: wider or higher than MaxSide pixels, or more
    // than MaxPixels in all (a 5000 x 5000 cover passes; decoding one whose
    // format cannot be read at a smaller size costs about 100 MB for a moment).
    static constexpr int MaxSide = 8192;
    static constexpr qint64 MaxPixels = 25000000;
    // Decoded at most this many pixels on its longer side, the proportions
    // kept.
    static constexpr int MaxDecodedSide = 2048;
};

// Whether a picture that declares this size may be decoded (a valid,
// non-empty size within the limits).
bool outsidePictureSizeAllowed(const QSize &size);

// The picture, or a null one when it is no picture, declares no size, or
// declares one above the limits.
QImage readOutsidePicture(QIODevice *device);
QImage readOutsidePicture(const QByteArray &bytes);
QImage readOutsidePictureFile(const QString &path);
// The same into a pixmap; false (the pixmap left as it was) when refused.
bool loadOutsidePixmap(QPixmap &pixmap, const QByteArray &bytes);
bool loadOutsidePixmapFile(QPixmap &pixmap, const QString &path);

} // namespace QT_EXT
