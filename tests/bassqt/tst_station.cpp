/*
 * Checks the value rules of BASS::Station and BASS::StationStream: stream type names, bitrates,
 * ids, logins hidden in comments, comparing, copying and date texts. Slots ending in _data fill a
 * table, and the slot of the same name runs once for each row. A station holds a list of streams
 * and, apart from it, a current stream; several tests show that a change to one does not reach the
 * other. The tests share no objects, but inside a test later checks rely on the values set before
 * them.
 */
#include "station.h"
#include "stringhash.h"

#include <QtTest>

using BASS::Station;
using BASS::StationStream;

class TestStation : public QObject
{
    Q_OBJECT

private slots:
    void streamTypeFromName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        // The longer name has to win: "MP3 Pro" also begins with "MP3", yet must give 7 and not 1.
        QTest::newRow("mp3 pro") << "MP3 Pro" << 7;
        QTest::newRow("mp3 lower") << "mp3" << 1;
        QTest::newRow("windows media") << "Windows Media" << 2;
        QTest::newRow("wma") << "WMA" << 2;
        QTest::newRow("aac+") << "aac+" << 3;
        QTest::newRow("ogg vorbis") << "Ogg Vorbis" << 4;
        QTest::newRow("flac") << "FLAC" << 6;
        QTest::newRow("realplayer") << "RealPlayer" << 5;
        // The blank makes this an unknown name, so the result is 0, the code for no known type.
        QTest::newRow("real player with blank") << "Real Player" << 0;
        QTest::newRow("mp4") << "MP4" << 8;
        QTest::newRow("website") << "Website" << 10;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("unknown") << "Unknown" << 0;
    }

    void streamTypeFromName()
    {
        QFETCH(QString, name);
        QFETCH(int, code);
        QCOMPARE(Station::streamTypeFromName(name), code);
    }

    void streamTypeName_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<QString>("name");
        // The index is the type code. Entry 0 is null and never used, because the loop starts at
        // 1.
        const char *names[] = { nullptr, "MP3", "WMA", "AAC", "OGG", "RealPlayer", "FLAC", "MP3 Pro", "MP4" };
        for (int code = 1; code <= 8; ++code)
            QTest::addRow("%d", code) << code << QString() << QString::fromLatin1(names[code]);
        QTest::newRow("0") << 0 << QString() << "Unknown";
        QTest::newRow("9") << 9 << QString() << "Unknown";
        QTest::newRow("10") << 10 << QString() << "Website";
        QTest::newRow("11") << 11 << QString() << "Unknown";
        // The default text replaces "Unknown" only for a code that has no name; a known code
        // ignores it.
        QTest::newRow("-1 with default") << -1 << "n/a" << "n/a";
        QTest::newRow("known ignores default") << 1 << "n/a" << "MP3";
    }

    void streamTypeName()
    {
        QFETCH(int, code);
        QFETCH(QString, defaultText);
        QFETCH(QString, name);
        QCOMPARE(Station::streamTypeName(code, defaultText), name);
        // Every name converts back to its own code.
        if (code >= 1 && code <= 10 && code != 9)
            QCOMPARE(Station::streamTypeFromName(Station::streamTypeName(code)), code);
    }

    void setStreamTypeFromNameKeepsTypeOnUnknownName()
    {
        StationStream stream;
        // A type is set beforehand so that the unknown name can be seen to leave it at 3. The
        // static lookup would give 0 for such a name, but the setter does not store that.
        stream.setStreamType(3);
        stream.setStreamTypeFromName(QStringLiteral("something"));
        QCOMPARE(stream.streamType(), 3);
        stream.setStreamTypeFromName(QStringLiteral("ogg"));
        QCOMPARE(stream.streamType(), 4);
        QCOMPARE(stream.streamTypeName(), QStringLiteral("OGG"));
    }

    // The plain text and the kbps text follow different limits, so a bitrate given in bits per
    // second can have one and not the other.
    void bitrateTexts_data()
    {
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kbps");
        QTest::newRow("0") << 0 << "" << "";
        QTest::newRow("128") << 128 << "128" << "128 kbps";
        QTest::newRow("1000") << 1000 << "1000" << "1000 kbps";
        // The highest value the plain text still shows; one more, 32787, gives an empty text. The
        // kbps text already divides by 1000 here and drops the rest, so 32786 becomes 32, while
        // 1000 is still shown undivided.
        QTest::newRow("32786") << 32786 << "32786" << "32 kbps";
        QTest::newRow("32787") << 32787 << "" << "32 kbps";
        QTest::newRow("128000") << 128000 << "" << "128 kbps";
    }

    void bitrateTexts()
    {
        QFETCH(int, bitrate);
        QFETCH(QString, text);
        QFETCH(QString, kbps);
        StationStream stream;
        stream.setBitrate(bitrate);
        QCOMPARE(stream.bitrateText(), text);
        QCOMPARE(stream.bitrateKbpsText(), kbps);
    }

    void bitrateFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bitrate");
        QTest::newRow("number") << "128" << 128;
        // Only the part before the first blank is converted, so the unit is ignored.
        QTest::newRow("with unit") << "128 kbps" << 128;
        // Without a blank the whole "64kbps" has to be a number, which it is not, so the result is
        // 0.
        QTest::newRow("unit glued") << "64kbps" << 0;
        // The part before the first blank is empty here, so this gives 0 as well.
        QTest::newRow("leading blank") << " 64" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void bitrateFromText()
    {
        QFETCH(QString, text);
        QFETCH(int, bitrate);
        StationStream stream;
        // A bitrate is set beforehand, so the rows that expect 0 prove that unreadable text
        // overwrites the old value instead of keeping it.
        stream.setBitrate(77);
        stream.setBitrate(text);
        QCOMPARE(stream.bitrate(), bitrate);
    }

    void makeStreamID()
    {
        StationStream stream;
        stream.setStreamID(QStringLiteral("kept"));
        // The stream has no URL yet, so there is nothing to hash and the id stays. Once a URL is
        // set, the same call replaces the id.
        stream.makeStreamID();
        QCOMPARE(stream.streamID(), QStringLiteral("kept"));

        // "abc" hashes to 999494 = 0xf4046: lower case, no leading zeros, and
        // (unlike preset ids) the URL is not lower-cased first.
        stream.setUrl(QStringLiteral("abc"));
        stream.makeStreamID();
        QCOMPARE(stream.streamID(), QStringLiteral("f4046"));
        stream.setUrl(QStringLiteral("ABC"));
        stream.makeStreamID();
        // The expected id comes from the hash function itself, written in base 16 like the id.
        QCOMPARE(stream.streamID(), QString::number(hashAscii(QStringLiteral("ABC")), 16));
        QVERIFY(stream.streamID() != QLatin1String("f4046"));
    }

    void constructedAndClearedState()
    {
        StationStream stream;
        // Qt tells a null string from an empty one. A new stream has a null listen URL and a null
        // id, but a URL that is empty and not null.
        QVERIFY(stream.listenUrl().isNull());
        QVERIFY(stream.streamID().isNull());
        QVERIFY(!stream.url().isNull() && stream.url().isEmpty());

        Station station;
        // Values other than the defaults are set first, so that the checks after clear can tell a
        // reset from a value that never changed.
        station.setDateFormat(QStringLiteral("yyyy"));
        station.setComparison(2);
        station.setName(QStringLiteral("x"));
        station.addStream(stream, true);
        station.clear();
        // Clear puts the comparison back to 5, which reads as ">=", not to 0.
        QCOMPARE(station.comparison(), 5);
        QCOMPARE(station.comparisonText(), QStringLiteral(">="));
        QVERIFY(station.streams().isEmpty());
        QVERIFY(station.name().isEmpty());
        QVERIFY(station.recordingFolder().isNull());
        // The date format survives clear.
        station.setLastPlayed(QDateTime(QDate(2020, 5, 6), QTime(7, 8)));
        QCOMPARE(station.lastPlayedText(), QStringLiteral("2020"));
    }

    void commentCredentials_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << "" << "" << "" << "";
        QTest::newRow("plain") << "Nice station" << "Nice station" << "" << "";
        // The login is cut out of the shown comment, but the bar in front of it stays, so the
        // comment ends in "|".
        QTest::newRow("login") << "Nice station|Username=bob|Password=s3cret|"
                               << "Nice station|" << "bob" << "s3cret";
        // The password may end at the end of the text; the closing bar is not needed.
        QTest::newRow("password at end") << "Text |Username=bob|Password=s3cret"
                                         << "Text |" << "bob" << "s3cret";
        // Bars alone do not start a login. Without a Username= or Password= part the comment stays
        // whole.
        QTest::newRow("bars without login") << "Rock|Pop" << "Rock|Pop" << "" << "";
        // A password without a user name never shows in the comment.
        QTest::newRow("password only") << "Text|Password=s3cret|" << "Text|" << "" << "s3cret";
        // The two parts are found in either order, and the comment ends before whichever comes
        // first.
        QTest::newRow("password first") << "Text|Password=pw|Username=bob|" << "Text|" << "bob" << "pw";
    }

    void commentCredentials()
    {
        QFETCH(QString, stored);
        QFETCH(QString, comment);
        QFETCH(QString, user);
        QFETCH(QString, password);
        Station station;
        station.setComment(stored);
        QCOMPARE(station.comment(), comment);
        QCOMPARE(station.userName(), user);
        QCOMPARE(station.password(), password);
        // The stored form gives back the full text, login included, so it can be set again without
        // loss. It holds the password and is not meant for display in place of the comment.
        QCOMPARE(station.storedComment(), stored);
        if (!password.isEmpty())
            QVERIFY(!station.comment().contains(password));
    }

    void setCommentReplacesLogin()
    {
        Station station;
        station.setComment(QStringLiteral("A|Username=bob|Password=pw|"));
        QCOMPARE(station.userName(), QStringLiteral("bob"));
        station.setComment(QStringLiteral("B|Username=eve|Password=other|"));
        QCOMPARE(station.comment(), QStringLiteral("B|"));
        QCOMPARE(station.userName(), QStringLiteral("eve"));
        QCOMPARE(station.password(), QStringLiteral("other"));
        // A comment without a login also clears the user name and password that came from the one
        // before, so an old login cannot outlive its comment.
        station.setComment(QStringLiteral("plain"));
        QCOMPARE(station.userName(), QString());
        QCOMPARE(station.password(), QString());
    }

    void nameForMenu()
    {
        Station station;
        station.setName(QStringLiteral("Rock & Roll"));
        // Every ampersand is doubled for use in a menu, where Qt would take a single one as a
        // shortcut mark. The stored name does not change.
        QCOMPARE(station.name(true), QStringLiteral("Rock && Roll"));
        QCOMPARE(station.name(), QStringLiteral("Rock & Roll"));
        station.setName(QStringLiteral("&Radio"));
        QCOMPARE(station.name(true), QStringLiteral("&&Radio"));
    }

    // The pattern the title splitter gets: the stored stream options give
    // their "CustomMetaDataTag" member only, a plain text stays the pattern.
    void customMetaDataTag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("none") << QString() << QString();
        // The options are valid JSON, but their pattern member is empty. The result must be empty
        // too, since otherwise the whole JSON text would be used as a pattern.
        QTest::newRow("stored options without a pattern")
            << QStringLiteral("{\"CustomMetaDataTag\":\"\",\"UserDefinedStream\":false,\"UserDefinedTags\":\"\"}")
            << QString();
        QTest::newRow("stored options with a pattern")
            << QStringLiteral("{\"CustomMetaDataTag\":\"%artist% ~ %title%\",\"UserDefinedStream\":true}")
            << QStringLiteral("%artist% ~ %title%");
        QTest::newRow("plain pattern") << QStringLiteral("%title% / %artist%") << QStringLiteral("%title% / %artist%");
        // A leading brace alone does not make it stored options. When the text cannot be read as
        // JSON, it is taken as a plain pattern.
        QTest::newRow("brace that is no JSON") << QStringLiteral("{broken") << QStringLiteral("{broken");
    }
    void customMetaDataTag()
    {
        QFETCH(QString, tag);
        QFETCH(QString, pattern);
        Station station;
        station.setCustomTag(tag);
        QCOMPARE(station.customMetaDataTag(), pattern);
    }

    void customTagPrefersCurrentStream()
    {
        Station station;
        // The current stream has no tag of its own yet, so the station's tag is returned.
        station.setCustomTag(QStringLiteral("StationTag"));
        QCOMPARE(station.customTag(), QStringLiteral("StationTag"));
        StationStream stream;
        stream.setCustomTag(QStringLiteral("StreamTag"));
        // Once the current stream carries a tag, that one is used in place of the station's.
        station.setCurrentStream(stream);
        QCOMPARE(station.customTag(), QStringLiteral("StreamTag"));
    }

    void isRealMediaUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("real");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("ram") << "http://x/a.ram" << true;
        // File endings are matched with their case, so ".RAM" does not count.
        QTest::newRow("RAM is case-sensitive") << "http://x/a.RAM" << false;
        QTest::newRow("rm") << "http://x/a.rm" << true;
        QTest::newRow("smil") << "http://x/a.smil" << true;
        // The rtsp scheme, unlike the file endings, is matched in either case.
        QTest::newRow("rtsp upper") << "RTSP://host/stream" << true;
        // An address without a dot has no ending to look at and must simply give false.
        QTest::newRow("no dot") << "localhost" << false;
        QTest::newRow("mp3") << "http://x/a.mp3" << false;
    }

    void isRealMediaUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, real);
        Station station;
        QCOMPARE(station.isRealMediaUrl(url), real);
    }

    void compare()
    {
        Station a, b;
        // The result is -1 when no difference is found, and also when there is no station to
        // compare with, so callers cannot tell these two apart by the number alone.
        QCOMPARE(a.compare(nullptr), -1);
        QCOMPARE(a.compare(&b), -1);
        b.setName(QStringLiteral("other"));
        b.setWebsite(QStringLiteral("http://other"));
        // Name and website both differ here, but only one number comes back. It is 2 for the
        // website, which is therefore checked ahead of the name.
        QCOMPARE(a.compare(&b), 2);
        // With the website empty again the name is the remaining difference, which gives 4.
        b.setWebsite(QString(""));
        QCOMPARE(a.compare(&b), 4);
        b.setName(QString(""));
        // Comments compare without their login.
        a.setComment(QStringLiteral("Same|Username=a|"));
        b.setComment(QStringLiteral("Same|Username=b|"));
        QCOMPARE(a.compare(&b), -1);
        b.setComment(QStringLiteral("Other"));
        QCOMPARE(a.compare(&b), 8);
        b.setText1(QStringLiteral("t"));
        b.setCountry(QStringLiteral("c"));
        // The comments still differ, which alone gave 8, but 6 is reported now, so the newly set
        // fields are checked ahead of the comment.
        QCOMPARE(a.compare(&b), 6);
    }

    void copyCopiesStreamsButNotFormatOrMembersOnly()
    {
        Station source;
        source.setName(QStringLiteral("Radio"));
        source.setMembersOnly(true);
        // A date format other than the default, and the members-only flag, are set on the source
        // so that the copy can be seen not to take them.
        source.setDateFormat(QStringLiteral("yyyy"));
        StationStream first;
        first.setUrl(QStringLiteral("http://a"));
        StationStream second;
        second.setUrl(QStringLiteral("http://b"));
        source.addStream(first, true);
        source.addStream(second);
        source.setComment(QStringLiteral("c|Username=u|Password=p|"));
        source.song().setArtist(QStringLiteral("Artist"));

        Station copy(source);
        QCOMPARE(copy.name(), QStringLiteral("Radio"));
        QVERIFY(!copy.isMembersOnly());
        QCOMPARE(copy.streams().size(), 2);
        QVERIFY(copy.streams().at(0) != source.streams().at(0)); // own heap copies
        QCOMPARE(copy.streams().at(1)->url(), QStringLiteral("http://b"));
        QCOMPARE(copy.currentUrl(), QStringLiteral("http://a"));
        QCOMPARE(copy.song().artist(), QStringLiteral("Artist"));
        // The login travels with the comment, so the copy knows the password too.
        QCOMPARE(copy.password(), QStringLiteral("p"));
        copy.setLastPlayed(QDateTime(QDate(2021, 1, 2), QTime(3, 4)));
        // The default format appears, not the source's "yyyy", because the copy constructor leaves
        // the format at its starting value.
        QCOMPARE(copy.lastPlayedText(), QStringLiteral("Sat 2 Jan 2021 03:04"));

        Station target;
        target.setMembersOnly(true);
        target.setDateFormat(QStringLiteral("MM"));
        // The target already has a stream, to show that an assignment replaces the list and does
        // not add to it.
        StationStream stale;
        stale.setUrl(QStringLiteral("http://stale"));
        target.addStream(stale);
        // Assignment keeps the target's own members-only flag and date format. January therefore
        // reads as "01" from the format "MM" below, and the flag stays true although the copied
        // station has it off.
        target = copy;
        QVERIFY(target.isMembersOnly());
        QCOMPARE(target.streams().size(), 2);
        QVERIFY(!target.hasStreamUrl(QStringLiteral("http://stale")));
        target.setLastPlayed(QDateTime(QDate(2021, 1, 2), QTime(3, 4)));
        QCOMPARE(target.lastPlayedText(), QStringLiteral("01"));

        target = target; // self-assignment keeps everything
        QCOMPARE(target.streams().size(), 2);
    }

    void currentStreamIsSeparateCopy()
    {
        Station station;
        StationStream stream;
        stream.setUrl(QStringLiteral("http://a"));
        // The list and the current stream each get a separate copy of the stream.
        station.addStream(stream, true);
        station.streams().first()->setUrl(QStringLiteral("http://changed"));
        QCOMPARE(station.currentUrl(), QStringLiteral("http://a"));
        // A change to the current stream does not reach the list either; code that wants both
        // changed has to change both.
        station.currentStream().setBitrate(64);
        QCOMPARE(station.streams().first()->bitrate(), 0);
        // Only the list is emptied. The current stream and its URL stay usable afterwards.
        station.clearStreams();
        QVERIFY(station.streams().isEmpty());
        QCOMPARE(station.currentUrl(), QStringLiteral("http://a"));
    }

    void updateStream()
    {
        Station station;
        StationStream stream;
        stream.setUrl(QStringLiteral("http://a"));
        station.addStream(stream);
        // The list holds a copy, so this change reaches it only through updateStream, which finds
        // the entry by its URL.
        stream.setBitrate(128);
        station.updateStream(stream);
        QCOMPARE(station.streams().first()->bitrate(), 128);
        stream.setUrl(QStringLiteral("http://A"));
        stream.setBitrate(1);
        station.updateStream(stream);
        QCOMPARE(station.streams().first()->bitrate(), 128);
    }

    void idTests()
    {
        Station a;
        QVERIFY(a.isEmpty());
        // An empty id and the id "0" both count as having none, as the check further down shows.
        QVERIFY(a.hasNoStationID());
        QVERIFY(!a.isUserStation());
        StationStream stream;
        stream.setUrl(QStringLiteral("http://a"));
        stream.setOption(4);
        a.addStream(stream, true);
        QVERIFY(!a.isEmpty());
        QVERIFY(a.isUserStation());
        QVERIFY(a.firstStreamHasOption4());
        a.setStationID(QStringLiteral("0"));
        QVERIFY(a.hasNoStationID());
        a.setStationID(QStringLiteral("42"));
        // An id and a stream are not enough; the station counts as complete once it has a name
        // too.
        QVERIFY(!a.isComplete());
        a.setName(QStringLiteral("n"));
        QVERIFY(a.isComplete());
        Station b;
        // Two stations are the same when their ids match. The second one has neither the name nor
        // the stream of the first, and setting the id "42" is still enough.
        QVERIFY(!b.isSameStation(a));
        b.setStationID(QStringLiteral("42"));
        QVERIFY(b.isSameStation(a));
    }

    void numbersAndState()
    {
        Station station;
        // An unset number gives an empty text, while a play count of zero is shown as "0".
        QCOMPARE(station.numberText(), QString());
        QCOMPARE(station.playCountText(), QStringLiteral("0"));
        station.setNumber(7);
        QCOMPARE(station.numberText(), QStringLiteral("7"));
        station.incrementPlayCount();
        QCOMPARE(station.playCountText(), QStringLiteral("1"));

        station.setLowWord(0x1234);
        station.setHighWord(0xABCD);
        // 0x10005 is cut to 0x0005, and its extra bit must not spill into the high word, which
        // keeps 0xABCD.
        station.setLowWord(0x10005); // only the low 16 bits count
        QCOMPARE(station.lowWord(), 5);
        QCOMPARE(station.highWord(), 0xABCD);

        QCOMPARE(station.stateText(), QStringLiteral("Stopped"));
        station.setRecording(true);
        QCOMPARE(station.stateText(), QStringLiteral("Recording"));
        // Playing and recording are separate bits, 2 and 4, so both can be set and the flags read
        // 6. The text names only one state, and playing goes before recording.
        station.setPlaying(true);
        QCOMPARE(station.stateText(), QStringLiteral("Playing"));
        QCOMPARE(station.stateFlags(), 6);
        // Clears only the playing bit: 6 becomes 4, and the recording goes on.
        station.setPlaying(false);
        QCOMPARE(station.stateFlags(), 4);
        // State names are read in either case, but the offline check below takes only the exact
        // spelling "Offline".
        QCOMPARE(Station::stateFlagsFromText(QStringLiteral("PLAYING")), 2);
        QCOMPARE(Station::stateFlagsFromText(QStringLiteral("recording")), 4);
        QCOMPARE(Station::stateFlagsFromText(QStringLiteral("Stopped")), 0);
        QVERIFY(Station::isOfflineText(QStringLiteral("Offline")));
        QVERIFY(!Station::isOfflineText(QStringLiteral("offline")));

        // Not every value other than zero means on: 2 still reads as off.
        station.setOnOffValue(2);
        QVERIFY(!station.isOn());
        station.setOn(true);
        QVERIFY(station.isOn());
    }

    void editAction()
    {
        Station station;
        // A new station counts as an insert until another action is set. The action names are read
        // in either case, and only one action holds at a time.
        QVERIFY(station.isInsertAction());
        station.setEditAction(QStringLiteral("DELETE"));
        QVERIFY(station.isDeleteAction());
        QVERIFY(!station.isInsertAction());
        station.setEditAction(QStringLiteral("Modify"));
        QVERIFY(station.isModifyAction());
    }

    void comparisonText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "=";
        QTest::newRow("2") << 2 << "<";
        QTest::newRow("3") << 3 << ">";
        QTest::newRow("4") << 4 << "<=";
        QTest::newRow("5") << 5 << ">=";
        // A code outside the list falls back to ">=", the same text as code 5.
        QTest::newRow("other") << 9 << ">=";
    }

    void comparisonText()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        Station station;
        station.setComparison(code);
        QCOMPARE(station.comparisonText(), text);
    }

    void secondsText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        // The hours are not padded here, so 3725 seconds give "1:02:05", while Song's duration
        // text for the same number starts with "01".
        QTest::newRow("3725") << 3725 << "1:02:05";
        QTest::newRow("59") << 59 << "0:00:59";
        QTest::newRow("0") << 0 << "0:00:00";
        // 90000 / 3600 is 25. The hours run on past a day and do not wrap back to 1.
        QTest::newRow("over a day") << 90000 << "25:00:00";
    }

    void secondsText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        Station station;
        station.setSeconds(seconds);
        QCOMPARE(station.secondsText(), text);
    }

    void dates()
    {
        Station station;
        QCOMPARE(station.dateAddedText(), QString());
        QCOMPARE(station.lastPlayedText(true), QString());
        const QDateTime when(QDate(2009, 3, 5), QTime(14, 7, 9));
        station.setDateAdded(when);
        // True gives the month-first form with a 12-hour clock. The default shows the day only.
        QCOMPARE(station.dateAddedText(true), QStringLiteral("3/5/2009 2:07:09 PM"));
        QCOMPARE(station.dateAddedText(), QStringLiteral("Thu 5 Mar 2009"));
        station.setLastPlayed(when);
        QCOMPARE(station.lastPlayedDayText(), QStringLiteral("Thu 5 Mar 2009"));
        // The full last-played text adds hours and minutes to the day; the seconds are left out.
        QCOMPARE(station.lastPlayedText(), QStringLiteral("Thu 5 Mar 2009 14:07"));

        Station other;
        // True reads the same month-first form that dateAddedText(true) writes, so a date survives
        // the way out and back.
        other.setDateAddedText(QStringLiteral("3/5/2009 2:07:09 PM"), true);
        QCOMPARE(other.dateAdded(), when);
        // Text that cannot be read clears the date set just before; it does not keep the old one.
        other.setDateAddedText(QStringLiteral("not a date"), true);
        QVERIFY(!other.hasDateAdded());
        // Without true the setter reads Qt's own text form, which has the time in it. This is not
        // the day-only form that dateAddedText() shows, so that text cannot be fed back here.
        other.setDateAddedText(QStringLiteral("Thu Mar 5 14:07:09 2009"));
        QCOMPARE(other.dateAdded(), when);
    }

    void playlistUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("playlist");
        // The ending is matched in either case.
        QTest::newRow("m3u") << "http://x/listen.M3U" << true;
        // A query behind the ending does not hide it.
        QTest::newRow("pls") << "http://x/a.pls?x=1" << true;
        QTest::newRow("asx") << "http://x/a.asx" << true;
        QTest::newRow("wpl") << "http://x/a.wpl" << true;
        QTest::newRow("mp3") << "http://x/a.mp3" << false;
    }

    void playlistUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, playlist);
        QCOMPARE(Station::isPlaylistUrl(url), playlist);
    }

    void playerNameAndFlags()
    {
        QCOMPARE(Station::playerName(1), QStringLiteral("Windows Player"));
        QCOMPARE(Station::playerName(3), QStringLiteral("Flash Player"));
        // Numbers without a player give an empty text, so callers have to expect one.
        QCOMPARE(Station::playerName(4), QString());
        Station station;
        station.setChannelFlags(0x4);
        // The blank at the end is part of the text, so a comparison without it would fail.
        QCOMPARE(station.channelFlagsText(), QStringLiteral("Looped "));
        // Qt's class name includes the namespace, so code that compares it has to write
        // "BASS::Station" in full.
        QCOMPARE(station.metaObject()->className(), "BASS::Station");
        QVERIFY(station.typeOf() == typeid(Station));
    }
};

// These tests need no event loop and no window system, so they run without an application object.
// A new test that needs one would need a different macro here.
QTEST_APPLESS_MAIN(TestStation)
#include "tst_station.moc"
