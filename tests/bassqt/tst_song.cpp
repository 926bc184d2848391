/*
 * Checks how BASS::Song splits, joins and formats its song data, and who deletes the songs in a
 * BASS::Songs list. Qt Test runs each private slot as a test of its own. A slot whose name ends in
 * _data fills a table first, and the slot of the same name then runs once for each row, fetching
 * the columns by name. Each test makes its own songs, so no state passes from one to the next, but
 * within a test the calls build on each other and their order matters.
 */
#include "song.h"

#include <QPointer>
#include <QtTest>

using BASS::Song;
using BASS::Songs;

class TestSong : public QObject
{
    Q_OBJECT

private slots:
    void artistTitle()
    {
        Song song;
        song.setArtist(QStringLiteral("A & B"));
        song.setTitle(QStringLiteral("C"));
        QCOMPARE(song.artistTitle(), QStringLiteral("A & B - C"));
        // Passing true doubles the ampersand, because Qt menus and labels take a single one as the
        // mark of a shortcut key.
        QCOMPARE(song.artistTitle(true), QStringLiteral("A && B - C"));
        // Without a title the separator goes too, so no dangling " - " is left behind the artist.
        song.setTitle(QString());
        QCOMPARE(song.artistTitle(), QStringLiteral("A & B"));
    }

    void setArtistTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "Artist - Title" << "Artist" << "Title";
        QTest::newRow("no separator") << "No separator" << "No separator" << "";
        // Only the first " - " splits; later ones stay in the title.
        QTest::newRow("two separators") << "A - B - C" << "A" << "B - C";
        // After the first separator the rest is " - B". That second separator is skipped as well,
        // so the title is "B".
        QTest::newRow("repeated separator") << "A -  - B" << "A" << "B";
        // Only the three characters of the separator are taken out, so the outer blanks stay on
        // both parts.
        QTest::newRow("not trimmed") << " A  -  B " << " A " << " B ";
        QTest::newRow("hyphen only") << "AC-DC" << "AC-DC" << "";
        QTest::newRow("non-Latin") << "Кино - Группа крови" << "Кино" << "Группа крови";
    }

    void setArtistTitle()
    {
        QFETCH(QString, text);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        Song song;
        // An old title is set first so that the rows without a separator prove it gets cleared.
        song.setTitle(QStringLiteral("old"));
        song.setArtistTitle(text);
        QCOMPARE(song.artist(), artist);
        QCOMPARE(song.title(), title);
    }

    void parseArtistTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        // Unlike setArtistTitle, this parser splits at the first bare hyphen, even inside a name,
        // and trims both parts.
        QTest::newRow("first hyphen") << "AC-DC - Song" << "AC" << "DC - Song";
        // The split at the first hyphen leaves "- Title"; the second hyphen is dropped along with
        // the blank.
        QTest::newRow("double hyphen") << "Artist -- Title" << "Artist" << "Title";
        QTest::newRow("spaced") << "  Artist  -  Title  " << "Artist" << "Title";
        QTest::newRow("no hyphen") << "  Only  " << "Only" << "";
        QTest::newRow("trailing hyphen") << "Artist -" << "Artist" << "";
    }

    void parseArtistTitle()
    {
        QFETCH(QString, text);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        Song song;
        song.parseArtistTitle(text);
        QCOMPARE(song.artist(), artist);
        QCOMPARE(song.title(), title);
    }

    void cleanTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("clean");
        QTest::newRow("bracket") << "Song (Live)" << "Song";
        // A bracket at the very start is not cut, since nothing of the title would remain.
        QTest::newRow("bracket first") << "(Intro) Song" << "(Intro) Song";
        QTest::newRow("quote") << "Song 'Remix'" << "Song";
        QTest::newRow("nothing") << "Song" << "Song";
        QTest::newRow("empty") << "" << "";
    }

    void cleanTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, clean);
        Song song;
        song.setTitle(title);
        QCOMPARE(song.title(true), clean);
        // Cleaning works on the returned text only; the stored title stays whole.
        QCOMPARE(song.title(), title);
    }

    void numberTexts()
    {
        Song song;
        QCOMPARE(song.durationText(), QString());
        // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds, each padded to two
        // digits. An unset duration gives an empty text, not zeros.
        song.setDuration(3725);
        QCOMPARE(song.durationText(), QStringLiteral("01:02:05"));
        QCOMPARE(song.bitrateText(), QString());
        QCOMPARE(song.bitrateKbpsText(), QString());
        song.setBitrate(192);
        QCOMPARE(song.bitrateKbpsText(), QStringLiteral("192 kbps"));
        QCOMPARE(song.trackNumberText(), QString());
        song.setTrackNumberText(QStringLiteral("3"));
        song.setTrackNumberText(QString()); // no change
        QCOMPARE(song.trackNumber(), 3);
        song.setTitle(QStringLiteral("Song"));
        QCOMPARE(song.numberedTitle(), QStringLiteral("3. Song"));
        // Text that is no number gives year 0, and year 0 is shown as an empty text.
        song.setYearText(QStringLiteral("abc"));
        QCOMPARE(song.year(), 0);
        QCOMPARE(song.yearText(), QString());
        song.setYearText(QStringLiteral("1999"));
        QCOMPARE(song.yearText(), QStringLiteral("1999"));
        song.setImageUrl(QStringLiteral("http://img"));
        // With number3 at 4, the image URL reads as empty although one was set just before.
        song.setNumber3(4);
        QCOMPARE(song.imageUrl(), QString());
    }

    void copySharesPictureButNotTagType()
    {
        Song source;
        source.setArtist(QStringLiteral("A"));
        source.setTitle(QStringLiteral("T"));
        source.setTagType(3);
        source.setLyrics(QStringLiteral("la"));
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::red);
        source.setPicture(pixmap);

        Song target;
        // The target gets a tag type of its own, so the test can see that copy leaves it alone.
        // The copy constructor has no earlier value to keep and starts at 0.
        target.setTagType(9);
        target.copy(source);
        QCOMPARE(target.tagType(), 9);
        QCOMPARE(target.artist(), QStringLiteral("A"));
        QCOMPARE(target.hasLyrics(), 1);
        QVERIFY(target.picture());
        // Both songs point to the same pixmap object; the picture is shared, not duplicated.
        QCOMPARE(target.picture().data(), source.picture().data());
        QVERIFY(target.sameTrack(source));

        Song constructed(source);
        QCOMPARE(constructed.tagType(), 0);
        QCOMPARE(constructed.picture().data(), source.picture().data());

        // Clearing lets go of the target's reference only and puts state back to 1 and number3 to
        // -1.
        target.clear();
        QVERIFY(target.isEmpty());
        QVERIFY(!target.picture());
        QCOMPARE(target.state(), 1);
        QCOMPARE(target.number3(), -1);
        QVERIFY(source.picture()); // the source keeps its picture
    }

    void lyrics()
    {
        Song song;
        // Even a null text makes hasLyrics answer 1.
        song.setLyrics(QString());
        QCOMPARE(song.hasLyrics(), 1);
        // Without a <br> in the text, both kinds of line end become <br>, and the underline tags
        // are removed but not their content.
        song.setLyrics(QStringLiteral("one\r\ntwo\nthree <u>x</u>"));
        QCOMPARE(song.lyricsHtml(), QStringLiteral("one<br>two<br>three x"));
        QVERIFY(song.isLyricsHtml());
        // A text that already has a <br>, in either case, keeps its plain line ends as they are;
        // only the underline tags go.
        song.setLyrics(QStringLiteral("one<BR>two\n<u>u</u>"));
        QCOMPARE(song.lyricsHtml(), QStringLiteral("one<BR>two\nu"));
        song.setLyrics(QStringLiteral("a<br>b<br/>c<br />d <b>e</b>"));
        // True turns every spelling of <br> into a line end. False removes them with the other
        // tags, so "a", "b", "c" and "d" run together.
        QCOMPARE(song.plainLyrics(true), QStringLiteral("a\nb\nc\nd e"));
        QCOMPARE(song.plainLyrics(false), QStringLiteral("abcd e"));
        song.setLyrics(QStringLiteral("plain"));
        QVERIFY(!song.isLyricsHtml());
    }

    void stateTexts()
    {
        Song song;
        QCOMPARE(song.currentStateText(), QString());
        song.setState(2);
        // The error text is shown in state 2; in state 3 it is ignored, although it is still set.
        song.setErrorText(QStringLiteral("x"));
        QCOMPARE(song.currentStateText(), QStringLiteral("x"));
        song.setState(3);
        QCOMPARE(song.currentStateText(), QString());
        song.setPlaying(true);
        QCOMPARE(song.currentStateText(), QStringLiteral("Playing"));
        song.setRecording(true, 5);
        QCOMPARE(song.state(), 10);
        QCOMPARE(song.recordingValue(), 5);
        // Switching recording off goes to state 1, not back to playing, and sets the value to 0
        // whatever number is passed.
        song.setRecording(false, 5);
        QCOMPARE(song.state(), 1);
        QCOMPARE(song.recordingValue(), 0);
        QCOMPARE(Song::stateText(13), QStringLiteral("Finished"));
        QCOMPARE(Song::stateText(99), QString());
    }

    void dateTexts()
    {
        Song song;
        QCOMPARE(song.dateText(), QString());
        song.setDate(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9)));
        // True gives the month first and a 12-hour clock, so 14:07 becomes 2:07 PM; the default is
        // Qt's own text form of a date.
        QCOMPARE(song.dateText(true), QStringLiteral("3/5/2009 2:07:09 PM"));
        QCOMPARE(song.dateText(), QStringLiteral("Thu Mar 5 14:07:09 2009"));
        song.setFilePath(QStringLiteral("/music/a/track.ogg"));
        QCOMPARE(song.fileName(), QStringLiteral("track.ogg"));
        QCOMPARE(song.fileSuffix(), QStringLiteral("ogg"));
    }

    void songsOwnership()
    {
        // A QPointer turns null when its object is deleted, which lets the test see a deletion
        // without touching freed memory.
        QPointer<Song> kept = new Song;
        {
            // A list made with 0 does not own its songs, so this one must outlive the list. An
            // index past the end gives a null pointer.
            Songs list(0);
            list.add(kept);
            QCOMPARE(list.count(), 1);
            QCOMPARE(list.at(0), kept.data());
            QCOMPARE(list.at(5), nullptr);
        }
        QVERIFY(kept);

        QPointer<Song> owned = new Song;
        QPointer<Song> removed = new Song;
        {
            // A list made with 1 owns its songs: removeAt deletes the removed one at once, and the
            // list's destructor deletes the rest.
            Songs list(1);
            list.add(owned);
            list.add(removed);
            list.removeAt(1);
            QVERIFY(!removed);
        }
        QVERIFY(!owned);
        // No list owned this song, so the test deletes it itself.
        delete kept.data();
    }
};

// QPixmap needs a GUI application object, which this macro creates before the tests run.
QTEST_MAIN(TestSong)
#include "tst_song.moc"
