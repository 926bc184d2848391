/*
 * Decodes pictures only after checking the size their header declares. The byte, file and pixmap
 * functions all lead to readOutsidePicture(QIODevice *), which refuses, scales down or decodes;
 * refusal travels back as a null image or false.
 */
#include "outsidepictures.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOutsidePictures, "ondavia.pictures", QtInfoMsg)

namespace QT_EXT {

bool outsidePictureSizeAllowed(const QSize &size)
{
    using Limits = OutsidePictureLimits;
    // Both limits count: 8192 x 3000 is 24576000 pixels and passes, 8192 x 3100 is 25395200 and is
    // refused although each side is allowed.
    return size.isValid() && !size.isEmpty() && size.width() <= Limits::MaxSide && size.height() <= Limits::MaxSide
        && qint64(size.width()) * size.height() <= Limits::MaxPixels;
}

QImage readOutsidePicture(QIODevice *device)
{
    if (!device)
        return QImage();
    QImageReader reader(device);
    // The format is judged by the bytes, so a misleading file name extension does not matter.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // Without a declared size the limits could not be applied before decoding.
    if (!size.isValid() || size.isEmpty()) {
        qCInfo(lcOutsidePictures) << "refused a picture that declares no size:" << reader.errorString();
        return QImage();
    }
    using Limits = OutsidePictureLimits;
    if (!outsidePictureSizeAllowed(size)) {
        qCInfo(lcOutsidePictures) << "refused a picture of" << size.width() << "x" << size.height() << "pixels";
        return QImage();
    }
    // The scaled size must be set before read(). For example 4000 x 3000 becomes 2048 x 1536.
    if (size.width() > Limits::MaxDecodedSide || size.height() > Limits::MaxDecodedSide)
        reader.setScaledSize(size.scaled(Limits::MaxDecodedSide, Limits::MaxDecodedSide, Qt::KeepAspectRatio));
    return reader.read();
}

QImage readOutsidePicture(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    return readOutsidePicture(&buffer);
}

// Paths starting with ":" are Qt resources and skip the regular-file test.
QImage readOutsidePictureFile(const QString &path)
{
    // A regular file only (never a device or a pipe that never ends).
    if (path.isEmpty() || (!path.startsWith(QLatin1Char(':')) && !QFileInfo(path).isFile()))
        return QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return readOutsidePicture(&file);
}

bool loadOutsidePixmap(QPixmap &pixmap, const QByteArray &bytes)
{
    const QImage image = readOutsidePicture(bytes);
    // The caller's pixmap is assigned only after a successful decode.
    if (image.isNull())
        return false;
    pixmap = QPixmap::fromImage(image);
    return !pixmap.isNull();
}

bool loadOutsidePixmapFile(QPixmap &pixmap, const QString &path)
{
    const QImage image = readOutsidePictureFile(path);
    if (image.isNull())
        return false;
    pixmap = QPixmap::fromImage(image);
    return !pixmap.isNull();
}

} // namespace QT_EXT
