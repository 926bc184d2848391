/*
 * Pins down the exact results of the string helpers: cleaning file names and paths, normalising
 * service addresses, percent encoding, and the WideString and WideFileInfo classes. Most cleaning
 * helpers change their argument in place, so those tests pass in the fetched input and then
 * compare that same variable. The table-driven tests get their rows from the slot with the _data
 * suffix. The cases are independent and can run in any order.
 */
#include "stringhelpers.h"
#include "widefileinfo.h"
#include "widestring.h"

#include <QtTest>

using namespace QT_EXT;

class TestStringHelpers : public QObject
{
    Q_OBJECT

private slots:
    void fileNameSafe_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // The slash, colon and percent sign turn into hyphens, while "@" and "," vanish. Two
        // blanks remain where the "@" stood between them.
        QTest::newRow("title") << "AC/DC: Live @ 100%, Vol. 2" << "AC-DC- Live  100- Vol. 2";
        QTest::newRow("two lines join") << "Song\r\nTitle" << "SongTitle";
        QTest::newRow("percent") << "50% off" << "50- off";
        QTest::newRow("comma and at join letters") << "a,b@c" << "abc";
        QTest::newRow("all replaced") << "<>:\"/\\|?*%" << "----------";
        QTest::newRow("trailing dot stays") << "Vol." << "Vol.";
        // Control characters go without a replacement, including DEL and the range above it. The
        // NUL is added as a QChar because a string literal would end there.
        QTest::newRow("control and NUL dropped") << QString("a") + QChar(0) + "b\x01\x1f\x7f" + QChar(0x85) + "c" << "abc";
        QTest::newRow("empty") << "" << "_";
        // One or two dots name the current or parent folder, so they cannot serve as file names;
        // three dots are an ordinary name.
        QTest::newRow("dot") << "." << "_";
        QTest::newRow("dot dot") << ".." << "_";
        // The fallback to "_" is decided after the removals, not only for input that was empty
        // from the start.
        QTest::newRow("only removed characters") << "\n@," << "_";
        QTest::newRow("three dots stay") << "..." << "...";
    }
    void fileNameSafe()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        makeFileNameSafe(in);
        QCOMPARE(in, out);
    }

    void fileNameIsCappedAt255Bytes()
    {
        QString ascii(300, 'a');
        makeFileNameSafe(ascii);
        // The limit counts UTF-8 bytes, as Linux file systems do, and not characters.
        QCOMPARE(ascii.toUtf8().size(), 255);

        // Two-byte characters: never cut inside one.
        QString accents = QString(200, QChar(0xE9));
        makeFileNameSafe(accents);
        // 127 characters of two bytes make 254; one more would need 256, so the last byte stays
        // unused.
        QCOMPARE(accents.size(), 127);
        QCOMPARE(accents.toUtf8().size(), 254);

        // Four-byte characters (surrogate pairs) are never split.
        QString notes;
        for (int i = 0; i < 100; ++i)
            notes += QString::fromUtf8("🎵");
        makeFileNameSafe(notes);
        // 63 notes of four bytes make 252, and a 64th would reach 256.
        QCOMPARE(notes.toUtf8().size(), 252);
        QVERIFY(!notes.at(notes.size() - 1).isHighSurrogate());
        // Half a surrogate pair would come back from UTF-8 as a replacement character, so equality
        // shows that the cut fell between whole notes.
        QCOMPARE(QString::fromUtf8(notes.toUtf8()), notes);

        QString exact(255, 'b');
        makeFileNameSafe(exact);
        QCOMPARE(exact.size(), 255);
    }

    void pathSafe()
    {
        QString path = "C:\\Music\\What?.mp3";
        makePathSafe(path);
        QCOMPARE(path, QString("C:\\Music\\What-.mp3"));
        // Slashes and quotes stay in a path. Each of < > | * % becomes a hyphen, and the tab, "@"
        // and comma disappear, so "c*%" and "d" end up as "c--d".
        path = "/home/u/\"x\"/a<b>|c*%\t@,d";
        makePathSafe(path);
        QCOMPARE(path, QString("/home/u/\"x\"/a-b--c--d"));
    }

    void trailingSlash_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("added") << "/a/b" << "/a/b/";
        QTest::newRow("kept") << "/a/b/" << "/a/b/";
        QTest::newRow("empty") << "" << "/";
        // Only a forward slash counts as a trailing slash, so one is added even after a backslash.
        QTest::newRow("backslash") << "c:\\x\\" << "c:\\x\\/";
    }
    void trailingSlash()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        addTrailingSlash(in);
        QCOMPARE(in, out);
    }

    void serviceFolder_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("slash added") << "https://a.example" << "https://a.example/";
        // The blanks have to go first, since the slashes are at the end only after that; then the
        // run shrinks to one.
        QTest::newRow("blanks and slashes go") << "  https://a.example/x///  " << "https://a.example/x/";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks alone") << "   " << "";
        QTest::newRow("slashes alone") << "//" << "";
    }
    void serviceFolder()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        // The namespace is spelt out because inside this slot the plain name would find the slot
        // itself.
        QCOMPARE(QT_EXT::serviceFolder(in), out);
        // The folder is the base with its one slash.
        QCOMPARE(QT_EXT::serviceBase(in), out.isEmpty() ? out : out.chopped(1));
    }

    void percentEncoding()
    {
        // Letters, digits and - . _ ~ stay as they are; the umlaut becomes its two UTF-8 bytes and
        // the slash is encoded too.
        QCOMPARE(toPercentEncoding(QString::fromUtf8("Ä b-._~/")), QString("%C3%84%20b-._~%2F"));
        // Lower-case hex digits are accepted, and a malformed escape such as %zz is kept as text.
        QCOMPARE(fromPercentEncoding("%C3%84%20b%2f%zz"), QString::fromUtf8("Ä b/%zz"));
    }

    void wideString()
    {
        WideString s(u"Hello");
        QVERIFY(s == u"Hello");
        QVERIFY(s == "Hello");
        QVERIFY(!(s == "hello"));
        QCOMPARE(s.compareNoCase(u"HELLO"), 0);
        QVERIFY(s.compareNoCase(u"help") < 0);
        // append() can be chained, narrow text is read as UTF-8, and appendCode() takes a whole
        // code point, here one that needs two UTF-16 units.
        s.append(u" ").append("wörld").appendCode(0x1F3B5);
        QCOMPARE(QString(s), QString::fromUtf8("Hello wörld🎵"));
        QCOMPARE(s.find(u"wö"), 6);
        QCOMPARE(s.find(u"zz"), -1);
        // Replaces every match, not only the first: both letters in "Hello" change.
        s.replace(u"l", u"L");
        QCOMPARE(QString(s.left(5)), QString("HeLLo"));
        s.replace(u"o", QByteArray("ö"));
        QCOMPARE(QString(s.mid(4, 1)), QString::fromUtf8("ö"));
        WideString t(QString("  MiXed\t"));
        t.trim().makeLower();
        QCOMPARE(QString(t), QString("mixed"));
        WideString nul(QString("ab") + QChar(0) + "cd");
        // The round trip ends at the embedded NUL, so "ab", NUL, "cd" shrinks to two characters.
        QCOMPARE(nul.utf8RoundTrip().length(), 2);
        nul.utf8RoundTripInPlace();
        QCOMPARE(QString(nul), QString("ab"));
        QCOMPARE(WideString(u"xy").wideData()[1], u'y');
        // A null pointer gives an empty string; the cast is needed to say which pointer type is
        // meant.
        WideString empty(static_cast<const char16_t *>(nullptr));
        QVERIFY(empty.isEmpty());
    }

    void wideFormat()
    {
        QCOMPARE(QString(WideString::format(L"%ls-%03d", L"track", 7)), QString("track-007"));
        // Longer than the first buffer: still formatted in full.
        const std::wstring big(5000, L'x');
        const WideString long_ = WideString::format(L"<%ls>", big.c_str());
        // 5000 letters plus the two brackets: nothing may be cut off when the text outgrows the
        // first buffer.
        QCOMPARE(long_.length(), 5002);
        QVERIFY(long_.startsWith("<x") && long_.endsWith("x>"));
    }

    void wideFileInfo()
    {
        WideFileInfo info("/music/Artist - Song.flac");
        QCOMPARE(QString(info.fileName()), QString("Artist - Song.flac"));
        QVERIFY(info.suffix() == u"flac");
    }
};

QTEST_GUILESS_MAIN(TestStringHelpers)
#include "tst_stringhelpers.moc"
