/*
 * Checks the directory's records: countries with states, genres with sub-genres, networks with a
 * logo, world regions and the location record. Its main concern is who owns what once a record has
 * been copied, cleared or destroyed. States and logos stay shared between copies, whereas
 * sub-genres and a region's countries are duplicated, so the tests compare pointers as well as
 * values. Each slot builds its own records and depends on no other slot, so the slots can be
 * reordered or run singly.
 */
#include "country.h"
#include "genre.h"
#include "iplocation.h"
#include "worldregion.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using BASS::Country;
using BASS::Genre;
using BASS::Network;
using BASS::WorldRegion;

namespace {

// The source name is the lower-case name ("Punk" gives "punk"), so a test can tell whether both
// fields survived a copy.
Genre makeGenre(const QString &name)
{
    Genre genre;
    genre.setName(name);
    genre.setSourceName(name.toLower());
    return genre;
}

// A genre whose destruction is seen through a flag.
struct TracedGenre : Genre
{
    // The flag is only borrowed and has to outlive the genre, because the destructor writes
    // through it.
    explicit TracedGenre(bool *deleted) : deleted(deleted) {}
    ~TracedGenre() override { *deleted = true; }
    bool *deleted;
};

} // namespace

class TestDirectoryRecords : public QObject
{
    Q_OBJECT

private slots:
    void countryCopySharesStates()
    {
        Country country;
        country.setName(QStringLiteral("USA"));
        country.setCode(QStringLiteral("us"));
        country.setText2(QStringLiteral("t2"));
        country.setNumber1(4);
        Country texas;
        texas.setName(QStringLiteral("Texas"));
        country.addState(texas);
        QCOMPARE(country.states().size(), 1);
        // addState() stores its own copy of the argument and marks that copy as a state.
        QVERIFY(country.states().first()->isState());
        QVERIFY(!texas.isState()); // the argument itself is not marked

        Country copy(country);
        QCOMPARE(copy.name(), QStringLiteral("USA"));
        QCOMPARE(copy.text2(), QStringLiteral("t2"));
        QCOMPARE(copy.number1(), 4);
        // Comparing the pointers proves that the state object is shared; equal names would also
        // pass for a duplicate.
        QCOMPARE(copy.states().first().data(), country.states().first().data());

        Country ohio;
        ohio.setName(QStringLiteral("Ohio"));
        // The list belongs to each country even though its entries are shared: the copy grows to 2
        // states, the source stays at 1.
        copy.addState(ohio);
        QCOMPARE(copy.states().size(), 2);
        QCOMPARE(country.states().size(), 1);

        // An edit made through the copy shows in the source, so a state must not be changed as if
        // it were private to one country.
        copy.states().first()->setCode(QStringLiteral("tx"));
        QCOMPARE(country.states().first()->code(), QStringLiteral("tx"));

        // Clearing drops only this record's references, so the source keeps its state.
        copy.clear();
        QVERIFY(copy.name().isNull());
        QVERIFY(copy.states().isEmpty());
        QCOMPARE(country.states().size(), 1);
    }

    void loadedFlagIsNotCopied()
    {
        // The loaded mark belongs to one record; neither the copy constructor nor assignment may
        // carry it over.
        Country country;
        country.setLoaded(true);
        Country copy(country);
        QVERIFY(!copy.isLoaded());
        Country assigned;
        assigned = country;
        QVERIFY(!assigned.isLoaded());
        // Records are deleted through the common base.
        std::unique_ptr<QT_BASS::Object> base(new Genre(makeGenre(QStringLiteral("Jazz"))));
        QVERIFY(dynamic_cast<Genre *>(base.get()));
    }

    void genreCopyOwnsItsSubGenres()
    {
        auto source = std::make_unique<Genre>(makeGenre(QStringLiteral("Rock")));
        source->setText1(QStringLiteral("x"));
        // The two overloads differ in ownership: a genre passed by value is copied, while a genre
        // passed by pointer is taken over.
        source->addSubGenre(makeGenre(QStringLiteral("Punk")));
        source->addSubGenre(new Genre(makeGenre(QStringLiteral("Metal"))));

        Genre copy;
        copy = *source;
        QCOMPARE(copy.text1(), QStringLiteral("x"));
        // The source is cleared and then destroyed before the copy is read, which works only if
        // the sub-genres were duplicated.
        source->clear();
        QVERIFY(!source->subGenres());
        source.reset();
        QVERIFY(copy.subGenres());
        // The keys are the names in sorted order, so Metal comes first although Punk was added
        // first.
        QCOMPARE(copy.subGenres()->keys(), QStringList({ QStringLiteral("Metal"), QStringLiteral("Punk") }));
        QCOMPARE(copy.subGenres()->value(QStringLiteral("Punk"))->sourceName(), QStringLiteral("punk"));

        Genre again(copy);
        QVERIFY(again.subGenres()->value(QStringLiteral("Punk")) != copy.subGenres()->value(QStringLiteral("Punk")));
    }

    void clearWithoutDeletingHandsSubGenresOver()
    {
        bool deleted = false;
        auto *sub = new TracedGenre(&deleted);
        sub->setName(QStringLiteral("Sub"));
        Genre genre = makeGenre(QStringLiteral("Top"));
        genre.addSubGenre(sub);
        // With false the genre lets go of its sub-genres without deleting them; whoever holds the
        // pointers must delete them, as done below.
        genre.clear(false);
        QVERIFY(!genre.subGenres());
        QVERIFY(!deleted);
        delete sub;
        QVERIFY(deleted);

        bool ownedDeleted = false;
        auto *owned = new TracedGenre(&ownedDeleted);
        owned->setName(QStringLiteral("Owned"));
        genre.addSubGenre(owned);
        genre.clear(true);
        QVERIFY(ownedDeleted);
    }

    void addSubGenreReplacesSameName()
    {
        bool firstDeleted = false;
        auto *first = new TracedGenre(&firstDeleted);
        first->setName(QStringLiteral("Jazz"));
        first->setSourceName(QStringLiteral("first"));
        Genre genre;
        genre.addSubGenre(first);
        Genre later = makeGenre(QStringLiteral("Jazz"));
        later.setSourceName(QStringLiteral("second"));
        // Sub-genres are keyed by name, not by source name: "second" takes the place of "first"
        // because both are called Jazz.
        genre.addSubGenre(later);
        QCOMPARE(genre.subGenres()->size(), 1);
        QCOMPARE(genre.subGenres()->value(QStringLiteral("Jazz"))->sourceName(), QStringLiteral("second"));
        QVERIFY(firstDeleted); // the replaced genre does not leak
        genre.addSubGenre(static_cast<Genre *>(nullptr)); // ignored
        QCOMPARE(genre.subGenres()->size(), 1);
    }

    void sortingIgnoresCase()
    {
        // A plain character comparison would put "Blues" first, since capitals sort before small
        // letters; ignoring case puts "ambient" first.
        QList<Genre> genres { makeGenre(QStringLiteral("jazz")), makeGenre(QStringLiteral("Blues")),
                              makeGenre(QStringLiteral("ambient")) };
        std::sort(genres.begin(), genres.end(),
                  [](const Genre &a, const Genre &b) { return Genre::lessThan(a, b); });
        QCOMPARE(genres.at(0).name(), QStringLiteral("ambient"));
        QCOMPARE(genres.at(1).name(), QStringLiteral("Blues"));
        Network a, b;
        a.setName(QStringLiteral("b"));
        b.setName(QStringLiteral("A"));
        // b is named "A" and a is named "b", so b sorts first; the pointer and the reference
        // overloads must agree on that.
        QVERIFY(Network::lessThan(&b, &a));
        QVERIFY(!Network::lessThan(a, b));
    }

    void networkSharesLogo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logo.png"));
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::blue);
        QVERIFY(pixmap.save(path));

        Network network;
        network.setName(QStringLiteral("Net"));
        network.setLogoFile(path);
        QVERIFY(network.logo() && !network.logo()->isNull());
        Network copy(network);
        // The copy points to the same pixmap instead of loading the file again.
        QCOMPARE(copy.logo().data(), network.logo().data());
        copy.clear();
        QVERIFY(!copy.logo());
        QVERIFY(network.logo());

        // A file that can't be loaded still leaves a logo object holding a null pixmap, so callers
        // have to test both the pointer and isNull().
        network.setLogoFile(dir.filePath(QStringLiteral("missing.png")));
        QVERIFY(network.logo() && network.logo()->isNull());
    }

    void worldRegionOwnsCopies()
    {
        Country country;
        country.setName(QStringLiteral("France"));
        auto region = std::make_unique<WorldRegion>();
        QVERIFY(region->name().isNull());
        region->setName(QStringLiteral("Europe"));
        // The returned pointer refers to the region's own copy and is good only as long as the
        // region keeps that country.
        Country *stored = region->addCountry(country);
        QVERIFY(stored != &country);
        QCOMPARE(stored->name(), QStringLiteral("France"));

        WorldRegion copy(*region);
        QCOMPARE(copy.name(), QStringLiteral("Europe"));
        QCOMPARE(copy.countries().size(), 1);
        QVERIFY(copy.countries().first() != stored);
        region.reset();
        QCOMPARE(copy.countries().first()->name(), QStringLiteral("France"));
        copy.clear();
        QVERIFY(copy.countries().isEmpty());
        // A cleared region has an empty but non-null name, unlike a new region or a cleared
        // Country, whose names are null.
        QVERIFY(!copy.name().isNull() && copy.name().isEmpty());
    }
    // The location record: fifteen texts, all empty at first; the city
    // code is the weather service's and never comes from a location reply.
    void ipLocationRecord()
    {
        // The order matters: cityCode stands at index 8, which the last check of this test relies
        // on.
        auto fields = [](const IpLocation &l) {
            return QStringList{l.reply, l.ip, l.status, l.countryCode, l.countryName, l.regionCode,
                               l.regionName, l.city, l.cityCode, l.zipPostalCode, l.latitude, l.longitude,
                               l.timezone, l.gmtOffset, l.dstOffset};
        };
        IpLocation fresh;
        QCOMPARE(fields(fresh), QStringList(QVector<QString>(15).toList()));
        BASS::parseIpLocation(fresh, QString());
        QCOMPARE(fields(fresh), QStringList(QVector<QString>(15).toList()));

        IpLocation located;
        BASS::parseIpLocation(located,
                              QStringLiteral("<Response><Ip>192.0.2.7</Ip><CountryName>United States</CountryName>"
                                             "<City>Boston</City><CityCode>USMA0046</CityCode>"
                                             "<ZipPostalCode>02110</ZipPostalCode></Response>"));
        // The parser turns "United States" into the short name "USA".
        QCOMPARE(located.countryName, QStringLiteral("USA"));
        QCOMPARE(located.city, QStringLiteral("Boston"));
        // The code is kept as text, so the leading zero of 02110 survives.
        QCOMPARE(located.zipPostalCode, QStringLiteral("02110"));
        QVERIFY(located.cityCode.isEmpty());

        // A look-up by city code: only that field set; copies carry it.
        IpLocation byCode;
        byCode.cityCode = QStringLiteral("FRXX0076");
        IpLocation copy = byCode;
        QStringList expected(QVector<QString>(15).toList());
        expected[8] = QStringLiteral("FRXX0076");
        QCOMPARE(fields(copy), expected);
    }
};

// QTEST_MAIN creates a GUI application here, which the QPixmap in networkSharesLogo() needs.
QTEST_MAIN(TestDirectoryRecords)
#include "tst_directoryrecords.moc"
