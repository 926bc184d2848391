/*
 * Checks the MD5 functions against fixed pairs of text and digest, and against Qt's own
 * QCryptographicHash for longer binary input. Qt Test runs a slot once for each row that its _data
 * partner adds. Digests are compared as lower-case hex text, so the case of the letters counts
 * too.
 */
#include "settings/md5.h"

#include <QCryptographicHash>
#include <QtTest>

class TestMd5 : public QObject
{
    Q_OBJECT

private slots:
    void rfc1321Suite_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray("") << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("a") << QByteArray("a") << "0cc175b9c0f1b6a831c399e269772661";
        QTest::newRow("abc") << QByteArray("abc") << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("message digest") << QByteArray("message digest") << "f96b697d7cb7938d525a2f31aaf161d0";
        QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz") << "c3fcd3d76192e4007dfb496cca67e13b";
        QTest::newRow("alphanumeric")
            << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
            << "d174ab98d277d9f5a5611c2c9f419d9f";
        QTest::newRow("digits")
            << QByteArray("12345678901234567890123456789012345678901234567890123456789012345678901234567890")
            << "57edf4a22be3c955ac49da2e2107b67a";
    }

    // The inputs are plain ASCII, where UTF-8 and Latin-1 give the same bytes, so the four calls
    // must agree on one digest.
    void rfc1321Suite()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, digest);
        QCOMPARE(md5Hex(input), digest);
        QCOMPARE(md5Hex(QString::fromLatin1(input)), digest);
        QCOMPARE(md5HexBytes(input.constData(), std::size_t(input.size())), digest);
        QCOMPARE(md5HexLatin1(QString::fromLatin1(input)), digest);
    }

    void zeroLengthPointer()
    {
        QCOMPARE(md5HexBytes(nullptr, 0), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    }

    void blockEdges_data()
    {
        QTest::addColumn<int>("length");
        // Padding adds one byte and an 8-byte length: 55 + 9 = 64 just fills a block, while 56
        // needs a second one. 119 and 120 do the same one block later.
        for (int n : {1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 100000})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }

    // The lengths around the last block's padding, against an independent MD5.
    void blockEdges()
    {
        QFETCH(int, length);
        QByteArray input(length, '\0');
        // 131 is odd, so the pattern (7, 138, 13, ...) repeats only after 256 bytes and
        // neighbouring blocks differ.
        for (int i = 0; i < length; ++i)
            input[i] = char((i * 131 + 7) & 0xff);
        const QString expected = QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Md5).toHex());
        QCOMPARE(md5Hex(input), expected);
        QCOMPARE(md5Hex(input).size(), 32);
    }

    void textIsDigestedAsUtf8()
    {
        const QString text = QStringLiteral("Caf\u00e9 \u20ac");
        QCOMPARE(md5Hex(text), md5Hex(text.toUtf8()));
        // The text is 9 bytes in UTF-8 but 6 in Latin-1, so the digests can tell the two encodings
        // apart.
        QVERIFY(md5Hex(text) != md5Hex(text.toLatin1()));
        // Latin-1 form: the euro sign becomes "?".
        QCOMPARE(md5HexLatin1(text), md5Hex(QByteArray("Caf\xe9 ?")));
    }
};

QTEST_GUILESS_MAIN(TestMd5)
#include "tst_md5.moc"
