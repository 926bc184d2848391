#include "lazyicon.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using QT_EXT::lazyFileIcon;
using QT_EXT::lazyIcon;

// A lazy icon answers like the icon read at once, also for a file that is
// written only after the icon was made (it is read at first use) and for a
// file that is missing or no picture (no sizes, no pixmap).
class TestLazyIcon : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writePicture(const QString &name, const QSize &size, QColor colour)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = m_dir.filePath(name);
        return image.save(path) ? path : QString();
    }

    static QImage painted(const QIcon &icon, const QSize &size)
    {
        QImage out(size, QImage::Format_ARGB32);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        icon.paint(&painter, QRect(QPoint(0, 0), size));
        return out;
    }

private slots:
    void answersAsTheIconReadAtOnce()
    {
        const QString path = writePicture(QStringLiteral("red.png"), QSize(16, 12), Qt::red);
        QVERIFY(!path.isEmpty());
        const QIcon lazy = lazyFileIcon(path);
        const QIcon eager(path);
        QVERIFY(!lazy.isNull());
        QCOMPARE(lazy.availableSizes(), eager.availableSizes());
        QCOMPARE(lazy.actualSize(QSize(32, 32)), eager.actualSize(QSize(32, 32)));
        QCOMPARE(lazy.pixmap(16, 12).toImage(), eager.pixmap(16, 12).toImage());
        QCOMPARE(lazy.pixmap(16, 12, QIcon::Disabled).toImage(), eager.pixmap(16, 12, QIcon::Disabled).toImage());
        QCOMPARE(painted(lazy, QSize(20, 20)), painted(eager, QSize(20, 20)));
        // A copy shares the picture.
        const QIcon copy = lazy;
        QCOMPARE(copy.pixmap(16, 12).toImage(), eager.pixmap(16, 12).toImage());
    }

    // Read for one size, as QIcon::addFile(path, size) reads it.
    void answersAsTheFileAddedForASize()
    {
        const QString path = writePicture(QStringLiteral("sized.png"), QSize(32, 32), Qt::magenta);
        QVERIFY(!path.isEmpty());
        const QIcon lazy = QT_EXT::lazyFileIcon(path, QSize(16, 16));
        QIcon eager;
        eager.addFile(path, QSize(16, 16));
        QCOMPARE(lazy.isNull(), eager.isNull());
        QCOMPARE(lazy.availableSizes(), eager.availableSizes());
        QCOMPARE(lazy.actualSize(QSize(16, 16)), eager.actualSize(QSize(16, 16)));
        QCOMPARE(lazy.pixmap(16, 16).toImage(), eager.pixmap(16, 16).toImage());
        QCOMPARE(painted(lazy, QSize(24, 24)), painted(eager, QSize(24, 24)));
    }

    // Asking whether the icon is null, as a combo box does for every entry
    // it adds, reads no picture: a file written only afterwards is the one
    // shown.
    void askingForNullReadsNothing()
    {
        const QString path = writePicture(QStringLiteral("first.png"), QSize(8, 8), Qt::red);
        const QIcon lazy = lazyFileIcon(path);
        QVERIFY(!lazy.isNull());
        QVERIFY(!writePicture(QStringLiteral("first.png"), QSize(8, 8), Qt::green).isEmpty());
        QCOMPARE(lazy.pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::green));
    }

    void readsTheFileAtFirstUse()
    {
        const QString path = m_dir.filePath(QStringLiteral("later.png"));
        const QIcon lazy = lazyFileIcon(path);
        QVERIFY(!writePicture(QStringLiteral("later.png"), QSize(8, 8), Qt::blue).isEmpty());
        QVERIFY(!lazy.isNull());
        QCOMPARE(lazy.pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::blue));
    }

    void noPictureGivesNoPixmap_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QStringLiteral("missing.png") << QByteArray();
        QTest::newRow("not a picture") << QStringLiteral("text.png") << QByteArray("no picture here");
    }
    void noPictureGivesNoPixmap()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(name);
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QIcon lazy = lazyFileIcon(path);
        QCOMPARE(lazy.isNull(), QIcon(path).isNull());
        QCOMPARE(lazyFileIcon(QString()).isNull(), QIcon(QString()).isNull());
        QVERIFY(lazy.availableSizes().isEmpty());
        QVERIFY(lazy.pixmap(16, 16).isNull());
    }

    // An icon made by a function: made once, at its first use, for the icon
    // and its copies; one made null answers null.
    void madeOnceAtFirstUse()
    {
        const QString path = writePicture(QStringLiteral("made.png"), QSize(8, 8), Qt::yellow);
        int made = 0;
        const QIcon lazy = lazyIcon([&] {
            ++made;
            return QIcon(path);
        });
        const QIcon copy = lazy;
        QCOMPARE(made, 0);
        QCOMPARE(copy.pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::yellow));
        QCOMPARE(painted(lazy, QSize(8, 8)).pixelColor(4, 4), QColor(Qt::yellow));
        QVERIFY(!lazy.isNull());
        QCOMPARE(made, 1);

        int nullMade = 0;
        const QIcon none = lazyIcon([&] {
            ++nullMade;
            return QIcon();
        });
        QCOMPARE(nullMade, 0);
        QVERIFY(none.isNull());
        QVERIFY(none.pixmap(8, 8).isNull());
        QCOMPARE(nullMade, 1);
    }
};

QTEST_MAIN(TestLazyIcon)
#include "tst_lazyicon.moc"
