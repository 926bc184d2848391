/*
 * Checks how album data behaves as it is filled, cleared and copied. The discs of an album and the
 * tracks of a disc don't exist at first: asking for a disc makes the whole set, and setting a
 * valid track makes the whole table. Copies of an album point to the same discs, so a change made
 * through one shows in the other, while clearing one leaves the other's discs in place.
 */
#include "albuminfo.h"

#include <QtTest>

using BASS::AlbumInfo;
using BASS::Disc;

class TestAlbumInfo : public QObject
{
    Q_OBJECT

private slots:
    void bestImageUrl()
    {
        AlbumInfo album;
        // With no picture address the result is an empty string. The addresses are then set from
        // small to large, so each step shows the larger one winning over those already there.
        QCOMPARE(album.bestImageUrl(), QString());
        album.setSmallImageUrl(QStringLiteral("s"));
        QCOMPARE(album.bestImageUrl(), QStringLiteral("s"));
        album.setMediumImageUrl(QStringLiteral("m"));
        QCOMPARE(album.bestImageUrl(), QStringLiteral("m"));
        album.setLargeImageUrl(QStringLiteral("l"));
        QCOMPARE(album.bestImageUrl(), QStringLiteral("l"));
    }

    void discsAreMadeOnFirstUse()
    {
        AlbumInfo album;
        QVERIFY(album.discs().isEmpty());
        // Discs are numbered from 0 to 4, so 5 is just past the end. The answer is null, yet the
        // call still makes all the discs, as does -1 below.
        QVERIFY(!album.disc(5));
        QCOMPARE(album.discs().size(), int(AlbumInfo::MAX_DISCS));
        AlbumInfo other;
        QVERIFY(!other.disc(-1));
        QCOMPARE(other.discs().size(), 5);
        Disc *first = other.disc(0);
        QVERIFY(first);
        QVERIFY(first->isEmpty());
        QCOMPARE(first->foundTrack(), -1);
    }

    void discTracks()
    {
        Disc disc;
        // A number out of range is dropped before the table is made, unlike disc(), which makes
        // its set even for a bad index.
        disc.setTrack(QStringLiteral("ignored"), 20);
        QVERIFY(disc.tracks().isEmpty());
        disc.setTrack(QStringLiteral("Intro"), 0);
        QCOMPARE(disc.tracks().size(), int(Disc::MAX_TRACKS));
        QVERIFY(!disc.isEmpty());
        // A track's number is also its place in the table, and -1 marks a place not set.
        QCOMPARE(disc.tracks().at(0).number, 0);
        QCOMPARE(disc.tracks().at(1).number, -1);
        disc.setName(QStringLiteral("CD 1"));
        disc.setFoundTrack(0);
        disc.clear();
        QVERIFY(disc.isEmpty());
        QCOMPARE(disc.foundTrack(), -1);
        QVERIFY(disc.name().isEmpty());
        // The disc counts as empty although an old name is still in the table, so a name alone
        // doesn't tell whether a track is set. Only clearTracks() drops the table.
        QCOMPARE(disc.tracks().at(0).name, QStringLiteral("Intro")); // names stay
        disc.clearTracks();
        QVERIFY(disc.tracks().isEmpty());
    }

    void clearKeepsReleaseDateAndPrice()
    {
        AlbumInfo album;
        album.setArtist(QStringLiteral("A"));
        album.setReleaseDate(QStringLiteral("2001"));
        album.setPrice(QStringLiteral("$9"));
        album.setFoundTrack(3);
        QPixmap pixmap(2, 2);
        pixmap.fill(Qt::green);
        album.setPicture(pixmap);
        QVERIFY(album.hasImage());
        // Gives Clear() a disc to drop, since an album has none until the first request.
        album.disc(0)->setTrack(QStringLiteral("t"), 1);
        album.Clear();
        QCOMPARE(album.releaseDate(), QStringLiteral("2001"));
        QCOMPARE(album.price(), QStringLiteral("$9"));
        QVERIFY(album.artist().isEmpty());
        QVERIFY(!album.hasImage());
        QVERIFY(album.discs().isEmpty());
        QCOMPARE(album.foundTrack(), -1);
    }

    void copiesShareDiscs()
    {
        AlbumInfo album;
        album.setAlbum(QStringLiteral("Album"));
        album.disc(1)->setName(QStringLiteral("Second"));
        AlbumInfo copy = album;
        QCOMPARE(copy.album(), QStringLiteral("Album"));
        // Compares the pointers, not the contents: both albums hold the very same disc.
        QCOMPARE(copy.disc(1), album.disc(1));
        copy.disc(1)->setName(QStringLiteral("Renamed"));
        QCOMPARE(album.disc(1)->name(), QStringLiteral("Renamed"));
        // Clearing the copy lets go of its own hold on the discs and must not empty the set the
        // first album still uses.
        copy.Clear();
        QCOMPARE(album.discs().size(), 5);
    }
};

// QPixmap needs a GUI application, so the guiless main would not do here.
QTEST_MAIN(TestAlbumInfo)
#include "tst_albuminfo.moc"
