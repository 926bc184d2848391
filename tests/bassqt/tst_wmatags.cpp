// Windows Media header attributes and script commands.
#include "wmatagparser.h"
#include "tagparser.h"

#include <QtTest>

// Checks parseMeta() on one script command block per row of meta_data(), and parseHeader() on a
// whole attribute list. Qt Test runs the private slots as tests and feeds meta() from the slot
// with the same name plus _data.
class TestWmaTags : public QObject
{
    Q_OBJECT

private slots:
    void meta_data();
    void meta();
    void header();
};

void TestWmaTags::meta_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("duration");
    QTest::newRow("caption") << QByteArray("CAPTION=Artist - Title (Live)") << true << "Artist - Title" << 0;
    QTest::newRow("caption with blanks") << QByteArray("caption : Ann - Go\r\nmore") << true << "Ann - Go" << 0;
    // Accepted and empty are different results: a link gives no title, yet the block counts as
    // recognised and clears the earlier title.
    QTest::newRow("caption with a link") << QByteArray("CAPTION=see http://x.example") << true << "" << 0;
    QTest::newRow("artist title duration") << QByteArray("artist=A&title=B&duration=180") << true << "A - B" << 180;
    QTest::newRow("duration not a number") << QByteArray("artist=A&title=B&duration=x") << true << "A - B" << 0;
    // The plain text between the ampersands becomes the artist and the later title field the song,
    // percent-decoded, so "Go On" is not part of the result.
    QTest::newRow("data title then text") << QByteArray("data=title=Go%20On&Ann&title=Hi%21&") << true << "Ann - Hi!" << 0;
    QTest::newRow("tuner") << QByteArray("TUNER=id|Artist|Title|x") << true << "Artist - Title" << 0;
    QTest::newRow("tuner encoded") << QByteArray("TUNER=id|Ann%20Lee|Go|x") << true << "Ann Lee - Go" << 0;
    QTest::newRow("xml") << QByteArray("XML=<a/>") << true << "" << 0;
    QTest::newRow("igimptext") << QByteArray("igimptext : A~B~C") << true << "A - C" << 0;
    // The first and third fields make the title, but an empty second one still rejects the whole
    // block.
    QTest::newRow("igimptext empty field") << QByteArray("igimptext : A~~C") << false << "" << 0;
    QTest::newRow("text current") << QByteArray("text : x&currentArtist=Ann&currentSong=Go&")
                                  << true << "Ann - Go" << 0;
    QTest::newRow("text double amp") << QByteArray("text : x&&y") << false << "" << 0;
    QTest::newRow("name colon") << QByteArray("Title: Ann - Go") << true << "Ann - Go" << 0;
    QTest::newRow("name equals") << QByteArray("song=Ann - Go") << true << "Ann - Go" << 0;
    QTest::newRow("percent decoded") << QByteArray("song=Ann%20-%20Go") << true << "Ann - Go" << 0;
    QTest::newRow("no separator") << QByteArray("just text") << false << "" << 0;
    QTest::newRow("empty") << QByteArray("") << false << "" << 0;
}

void TestWmaTags::meta()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, accepted);
    QFETCH(QString, title);
    QFETCH(int, duration);
    BASS::CMetaData md;
    // A title set beforehand shows that a rejected block leaves it alone and that an accepted
    // block without a title empties it.
    md.setTitle(QStringLiteral("before"));
    QCOMPARE(BASS::WmaTagParser::parseMeta(block, md), accepted);
    if (!accepted) {
        QCOMPARE(md.title(), QStringLiteral("before"));
        return;
    }
    QCOMPARE(md.title(), title);
    QCOMPARE(md.duration(), duration);
    // The raw text is the block as it came, even where the title was shortened or left empty.
    QCOMPARE(md.rawText(), QString::fromUtf8(block));
}

void TestWmaTags::header()
{
    const QList<QByteArray> lines{"WMA_Duration=0", "Bitrate=128000", "CurrentBitrate=64999", "WM/Genre=Jazz",
                                  "title=My Station", "author: Someone", "Seekable=0", "Is_Trusted=1", "no separator"};
    // splitBlock() gets a bare pointer without a length, so the end has to be in the data: one
    // zero between lines, two after the last.
    const QByteArray block = lines.join('\0') + QByteArray(2, '\0');
    BASS::StreamHeaders headers;
    QVERIFY(BASS::WmaTagParser::parseHeader(BASS::TagParser::splitBlock(block.constData()), headers));
    // 64999 gives 64 and not 65: the division by 1000 drops the remainder.
    QCOMPARE(headers.bitrate(), 64); // the later line wins
    QCOMPARE(headers.duration(), QStringLiteral("0"));
    QCOMPARE(headers.genre(), QStringLiteral("Jazz"));
    QCOMPARE(headers.title(), QStringLiteral("My Station"));
    QCOMPARE(headers.stationName(), QStringLiteral("My Station"));
    QCOMPARE(headers.author(), QStringLiteral("Someone"));
    QCOMPARE(headers.seekable(), QStringLiteral("0"));
    QCOMPARE(headers.trusted(), QStringLiteral("1"));
    QVERIFY(headers.rawText().startsWith(QStringLiteral("WMA_Duration=0\nBitrate=128000\n")));
    QVERIFY(headers.rawText().endsWith(QStringLiteral("no separator\n")));

    BASS::StreamHeaders one;
    // The written zero and the one that ends the literal together make the double zero that closes
    // the list.
    const char line[] = "Bitrate=128000\0";
    QVERIFY(BASS::WmaTagParser::parseHeader(BASS::TagParser::splitBlock(line), one));
    QCOMPARE(one.bitrate(), 128);
}

QTEST_MAIN(TestWmaTags)
#include "tst_wmatags.moc"
