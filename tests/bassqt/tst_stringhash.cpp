/*
 * Checks the text hashes, the ids made from addresses and the wording of channel flags against
 * fixed values. Each slot with a matching _data slot runs once per row, and a row holds the input
 * and its expected result. The functions are plain calls that share no state, so the rows can run
 * in any order.
 */
#include "channelflags.h"
#include "stringhash.h"

#include <QtTest>

class TestStringHash : public QObject
{
    Q_OBJECT

private slots:
    void hashString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("hash");
        QTest::newRow("empty") << QString() << 0u;
        QTest::newRow("a") << QStringLiteral("a") << 97u;
        // Each step multiplies by 101 and adds the next character: 97, then 97 * 101 + 98 = 9895,
        // then 9895 * 101 + 99 = 999494.
        QTest::newRow("abc") << QStringLiteral("abc") << 999494u;
        // Latin-1 letters count as signed bytes, wider characters as 0.
        QTest::newRow("e-acute") << QStringLiteral("\u00e9") << 0xFFFFFFE9u;
        QTest::newRow("cyrillic") << QStringLiteral("\u0416\u0416") << 0u;
        // The wide letter adds 0 but still takes a step, so the 97 is multiplied once more.
        QTest::newRow("mixed") << QStringLiteral("a\u0416") << 97u * 101u;
    }

    void hashString()
    {
        QFETCH(QString, text);
        QFETCH(quint32, hash);
        // The leading colons are needed: inside the class the plain name means the test slot.
        QCOMPARE(::hashString(text), hash);
    }

    void hashStringWraps()
    {
        // 32-bit wrap-around, computed independently in 64 bits.
        const QString text = QStringLiteral("http://example.com/a/very/long/stream/address.mp3");
        quint64 h = 0;
        // Masking at each step keeps h below 2^32, so the product fits easily in 64 bits. The
        // address is pure ASCII, where signed and unsigned characters agree.
        for (QChar c : text)
            h = (h * 101 + c.unicode()) & 0xFFFFFFFFu;
        QCOMPARE(::hashString(text), quint32(h));
    }

    void hashAscii_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("hash");
        QTest::newRow("plain") << QStringLiteral("abc") << 999494u;
        // Wide characters become '?' (63) instead of 0.
        QTest::newRow("wide") << QStringLiteral("\u0416") << 63u;
        // The text ends at its first NUL.
        QTest::newRow("nul") << QString::fromUtf16(u"a\0bc", 4) << 97u;
    }

    void hashAscii()
    {
        QFETCH(QString, text);
        QFETCH(quint32, hash);
        QCOMPARE(::hashAscii(text), hash);
    }

    void makeIdFromUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("id");
        // Letter case is folded before hashing: both rows give 999494, which is F4046 in
        // hexadecimal.
        QTest::newRow("upper") << QStringLiteral("ABC") << QStringLiteral("F4046");
        QTest::newRow("lower") << QStringLiteral("abc") << QStringLiteral("F4046");
        QTest::newRow("e-acute") << QStringLiteral("\u00e9") << QStringLiteral("FFFFFFE9");
        // Wide characters count as 0 here, as in hashString, not as the question mark of
        // hashAscii.
        QTest::newRow("only wide") << QStringLiteral("\u4e2d\u6587") << QStringLiteral("0");
        QTest::newRow("empty") << QString() << QStringLiteral("0");
    }

    void makeIdFromUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, id);
        QCOMPARE(::makeIdFromUrl(url), id);
    }

    void channelFlagsText_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0u << QString();
        QTest::newRow("unknown bits only") << 0x2u << QString();
        // The pieces follow a fixed order of their own, not the order in which the flags are
        // written.
        QTest::newRow("float before looped")
            << quint32(BASS::ChannelFlagLoop | BASS::ChannelFlagFloat)
            << QStringLiteral("32-bit floating-point Looped ");
        QTest::newRow("mute has no blank")
            << quint32(BASS::ChannelFlagMuteMax | BASS::ChannelFlagEffects)
            << QStringLiteral("Muted when at (or beyond) its max distanceDX8 effect implementation enabled ");
        QTest::newRow("stream bits")
            << quint32(0x80000 | 0x100000 | 0x200000 | 0x1)
            << QStringLiteral("8-bit Download rate is restricted Streamed in small blocks decoding channel ");
    }

    void channelFlagsText()
    {
        QFETCH(quint32, flags);
        QFETCH(QString, text);
        QCOMPARE(BASS::channelFlagsText(flags), text);
    }
};

QTEST_APPLESS_MAIN(TestStringHash)
#include "tst_stringhash.moc"
