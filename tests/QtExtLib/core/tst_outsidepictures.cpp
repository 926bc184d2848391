// Pictures from outside: the size a picture declares is read before it is
// decoded; a 30000 x 30000 PNG and a JPEG of under a kilobyte that claims
// 20000 x 20000 are refused without their pixels ever being made, real
// logos and covers read as they are, and a large cover is decoded at a
// bounded size with its proportions.
#include "answerprobe.h"
#include "fakehttpserver.h"
#include "outsidepictures.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::FakeHttpServer;

namespace {

QByteArray encoded(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestOutsidePictures : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();
    void fileOfAHugePicture();
};

void TestOutsidePictures::pictures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("30000 x 30000 PNG") << FakeHttpServer::pngOfSize(30000, 30000) << QSize();
    QTest::newRow("JPEG claiming 20000 x 20000") << FakeHttpServer::jpegClaimingSize(20000, 20000) << QSize();
    QTest::newRow("9000 x 10 PNG: too wide") << FakeHttpServer::pngOfSize(9000, 10) << QSize();
    QTest::newRow("a logo") << encoded(120, 80, "PNG") << QSize(120, 80);
    QTest::newRow("a cover") << encoded(600, 600, "JPG") << QSize(600, 600);
    // Larger than it is ever shown: decoded at 2048 on its longer side.
    QTest::newRow("a large cover") << encoded(4096, 2048, "JPG") << QSize(2048, 1024);
    QTest::newRow("a 5000 x 5000 PNG") << FakeHttpServer::pngOfSize(5000, 5000) << QSize(2048, 2048);
    QTest::newRow("a 5001 x 5000 PNG: too many pixels") << FakeHttpServer::pngOfSize(5001, 5000) << QSize();
    QTest::newRow("not a picture") << QByteArray("<html>logo</html>") << QSize();
    QTest::newRow("nothing") << QByteArray() << QSize();
}

void TestOutsidePictures::pictures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, decoded);
    TestSupport::resetPeakResident();
    const qint64 before = TestSupport::residentBytes();
    const QImage image = QT_EXT::readOutsidePicture(bytes);
    const qint64 grew = TestSupport::peakResidentBytes() - before;
    QCOMPARE(image.isNull(), !decoded.isValid());
    if (decoded.isValid())
        QCOMPARE(image.size(), decoded);
    QPixmap pixmap;
    QCOMPARE(QT_EXT::loadOutsidePixmap(pixmap, bytes), decoded.isValid());
    // A 5000 x 5000 PNG is 100 MB for a moment; what is refused costs next
    // to nothing.
    QVERIFY2(grew < (decoded.isValid() ? 150 : 20) * 1024 * 1024, qPrintable(QStringLiteral("%1 MB").arg(grew >> 20)));
}

void TestOutsidePictures::fileOfAHugePicture()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(FakeHttpServer::pngOfSize(30000, 30000));
    file.close();
    QPixmap pixmap(4, 4);
    QVERIFY(!QT_EXT::loadOutsidePixmapFile(pixmap, path));
    QCOMPARE(pixmap.size(), QSize(4, 4)); // left as it was
    QVERIFY(QT_EXT::readOutsidePictureFile(dir.path()).isNull());
    QVERIFY(QT_EXT::readOutsidePictureFile(QStringLiteral("/dev/zero")).isNull());
}

QTEST_MAIN(TestOutsidePictures)
#include "tst_outsidepictures.moc"
