/*
 * Checks the reader of the country table, with its states and networks blocks, and of the table of
 * capitals. The shipped tables are loaded once into a shared object, which the lookup tests only
 * query, with rows from their _data functions. Tests of the file format and of failed loads use
 * objects of their own, so they cannot spoil the shared one. The language is global to the program
 * and is therefore reset after every test. The expected counts belong to the shipped tables and
 * have to change along with them.
 */
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"

#include "fixturefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using NS_COUNTRIES::CCountriesFile;
using NS_COUNTRIES::CountryApp;

namespace {

// Used by missingFilesChangeNothing(), which loads the shipped tables into an object of its own.
const char *kCountries = ":/Vantrelo/Resources/countries.txt";
const char *kCapitals = ":/Vantrelo/Resources/capitals.txt";

QStringList names(const QList<CountryApp *> &list)
{
    QStringList out;
    for (const CountryApp *c : list)
        out << c->name();
    return out;
}

} // namespace

class TestCountriesFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void shippedTables();
    void shippedRegions_data();
    void shippedRegions();
    void shippedCodes_data();
    void shippedCodes();
    void everyCountryHasFlags();
    void shippedStatesAndNetworks();
    void shippedCapitals();

    void findCountry_data();
    void findCountry();
    void states_data();
    void states();
    void countriesOfRegionFollowsLanguage();

    void fieldsAndBlocks();
    void nameFlagFallsBackToCodeFlag();
    void stateReplacedByName();
    void capitalsFormat();
    void missingFilesChangeNothing();

private:
    // Filled once by initTestCase() and then only queried. The records found in it belong to it
    // and are not deleted by the tests.
    CCountriesFile m_file;
    // Holds the written fixtures and is removed with them at the end. No test may write a
    // missing.txt here, as missingFilesChangeNothing() relies on its absence.
    QTemporaryDir m_dir;
};

// When this fails, QtTest runs none of the tests, so they need not ask whether the tables are
// there.
void TestCountriesFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(NS_COUNTRIES::loadShippedTables(m_file));
}

// The language manager is a single instance. This runs after failed tests too, which keeps the
// language file of countriesOfRegionFollowsLanguage() out of the tests that follow.
void TestCountriesFile::cleanup()
{
    CLangManager::instance().load(QString());
}

void TestCountriesFile::shippedTables()
{
    QCOMPARE(m_file.countryMap().size(), 230);

    const CountryApp *uk = m_file.findCountry(QStringLiteral("UK"));
    QVERIFY(uk);
    QCOMPARE(uk->code(), QStringLiteral("GB"));
    // An empty first column is a valid record and gives an empty code, not a missing country.
    QCOMPARE(uk->fipsCode(), QString());
    QCOMPARE(uk->region(), QStringLiteral("Europe"));

    const CountryApp *usa = m_file.findCountry(QStringLiteral("USA"));
    QVERIFY(usa);
    QCOMPARE(usa->code(), QStringLiteral("US"));
    QCOMPARE(usa->fipsCode(), QString());

    // Names are looked up as the table spells them, and this spelling has no second form. UK and
    // USA do have one, see findCountry_data().
    QVERIFY(m_file.findCountry(QStringLiteral("Brasil")));
    QVERIFY(!m_file.findCountry(QStringLiteral("Brazil")));
    // Austria has AU in the first column but AT as its two-letter code, so a mix-up of the two
    // columns would show here.
    QCOMPARE(m_file.findCountry(QStringLiteral("Austria"))->fipsCode(), QStringLiteral("AU"));
}

// The counts add up to 230, the size of the whole table in shippedTables(), so each country is in
// one of these regions. A new country changes both places.
void TestCountriesFile::shippedRegions_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<int>("count");
    QTest::newRow("Africa") << "Africa" << 51;
    QTest::newRow("Antarctica") << "Antarctica" << 1;
    QTest::newRow("Asia") << "Asia" << 31;
    QTest::newRow("Atlantic") << "Atlantic" << 1;
    QTest::newRow("Australasia") << "Australasia" << 2;
    QTest::newRow("Caribbean") << "Caribbean" << 26;
    QTest::newRow("Central America") << "Central America" << 7;
    QTest::newRow("Europe") << "Europe" << 51;
    QTest::newRow("Indian Ocean") << "Indian Ocean" << 7;
    QTest::newRow("Middle East") << "Middle East" << 14;
    QTest::newRow("North America") << "North America" << 3;
    QTest::newRow("Pacific") << "Pacific" << 22;
    QTest::newRow("South America") << "South America" << 14;
    // Regions are matched by their exact letters, unlike countries, which findCountry() finds in
    // any case.
    QTest::newRow("letter case counts") << "europe" << 0;
}

void TestCountriesFile::shippedRegions()
{
    QFETCH(QString, region);
    QFETCH(int, count);
    QList<CountryApp *> list;
    list.append(nullptr); // the list is emptied first
    m_file.countriesOfRegion(region, list);
    QCOMPARE(list.size(), count);
    // Compares each name with the one before it, starting at 1, so an empty list passes. Equal
    // names are allowed.
    for (int i = 1; i < list.size(); ++i)
        QVERIFY2(QString::localeAwareCompare(list[i - 1]->name(), list[i]->name()) <= 0,
                 qPrintable(list[i]->name()));
    // A region is stored under its own name. The row with no countries is left out, since its text
    // is no key of the map.
    if (count)
        QCOMPARE(m_file.regionMap().value(region), region);
}

// The two Virgin Islands are here because their names differ only in the last word, while their
// codes are VG and VI.
void TestCountriesFile::shippedCodes_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("code");
    QTest::newRow("Algeria") << "Algeria" << "DZ";
    QTest::newRow("Andorra") << "Andorra" << "AD";
    QTest::newRow("East Timor") << "East Timor" << "TL";
    QTest::newRow("Germany") << "Germany" << "DE";
    QTest::newRow("Switzerland") << "Switzerland" << "CH";
    QTest::newRow("Virgin Islands UK") << "Virgin Islands UK" << "VG";
    QTest::newRow("Virgin Islands US") << "Virgin Islands US" << "VI";
    QTest::newRow("Serbia") << "Serbia" << "RS";
    QTest::newRow("South Africa") << "South Africa" << "ZA";
}

void TestCountriesFile::shippedCodes()
{
    QFETCH(QString, country);
    QFETCH(QString, code);
    const CountryApp *record = m_file.findCountry(country);
    QVERIFY(record);
    QCOMPARE(record->code(), code);
}

void TestCountriesFile::everyCountryHasFlags()
{
    // The keys come out sorted, so the expected names have to stay in alphabetical order.
    QCOMPARE(m_file.regionMap().keys(),
             QStringList({"Africa", "Antarctica", "Asia", "Atlantic", "Australasia", "Caribbean",
                          "Central America", "Europe", "Indian Ocean", "Middle East",
                          "North America", "Pacific", "South America"}));
    // Collects the codes seen so far, to prove that no two countries share one.
    QSet<QString> codes;
    for (const CountryApp *c : m_file.countryMap()) {
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z]{2}$")).match(c->code()).hasMatch(),
                 qPrintable(c->name()));
        QVERIFY2(!codes.contains(c->code()), qPrintable(c->code()));
        codes.insert(c->code());
        QVERIFY2(m_file.regionMap().contains(c->region()), qPrintable(c->name()));
        // both flags are real pictures, and the list flag is the name's own
        QVERIFY2(!c->flag().pixmap(16, 16).isNull(), qPrintable(c->code()));
        QVERIFY2(!c->flagIcon().pixmap(16, 16).isNull(), qPrintable(c->name()));
        // Equal cache keys would mean that the country has no picture under its name and had
        // fallen back to the flag of its code, as nameFlagFallsBackToCodeFlag() shows.
        QVERIFY2(c->flagIcon().cacheKey() != c->flag().cacheKey(), qPrintable(c->name()));
        // A country without states has no map at all rather than an empty one. That these two do
        // have states is checked in the next test.
        QVERIFY(!c->statesByName() || c->name() == "USA" || c->name() == "Canada");
    }
}

void TestCountriesFile::shippedStatesAndNetworks()
{
    const CountryApp *usa = m_file.findCountry(QStringLiteral("USA"));
    QVERIFY(usa->hasStates());
    // Equal sizes by name and by code mean that no entry was lost to a repeated name or code.
    QCOMPARE(usa->statesByName()->size(), 52);
    QCOMPARE(usa->statesByCode()->size(), 52);
    QCOMPARE(usa->statesByName()->value("District of Columbia").code, QStringLiteral("DC"));
    QCOMPARE(usa->statesByCode()->value("WY").name, QStringLiteral("Wyoming"));

    const CountryApp *canada = m_file.findCountry(QStringLiteral("Canada"));
    QVERIFY(canada->hasStates());
    // The 14 include the entry for National Stations, which is no province.
    QCOMPARE(canada->statesByName()->size(), 14);
    QCOMPARE(canada->statesByCode()->value("QC").name, QStringLiteral("Quebec"));
    QVERIFY(!m_file.findCountry(QStringLiteral("Mexico"))->statesByName());
    // Loading fills the two maps, and states() stays empty even for a country that has them.
    QVERIFY(usa->states().isEmpty());

    QCOMPARE(m_file.networkMap().size(), 25);
    QCOMPARE(m_file.networkMap().value("BBC"), QStringLiteral("UK"));
    QCOMPARE(m_file.networkMap().value(".977 Music"), QStringLiteral("USA"));
    // A line that names no country makes no network. fieldsAndBlocks() shows the same on a small
    // file.
    QVERIFY(!m_file.networkMap().contains("M2 Group"));
    // every network names a known country
    for (const QString &country : m_file.networkMap())
        QVERIFY2(m_file.findCountry(country), qPrintable(country));
}

void TestCountriesFile::shippedCapitals()
{
    QCOMPARE(m_file.capitalOf("UK"), QStringLiteral("London"));
    QCOMPARE(m_file.capitalOf("USA"), QStringLiteral("Washington, D.C."));
    QCOMPARE(m_file.capitalOf("Netherlands"), QStringLiteral("Amsterdam"));
    QCOMPARE(m_file.capitalOf("Brasil"), QStringLiteral("Bras\u00edlia"));
    QCOMPARE(m_file.capitalOf("Iceland"), QStringLiteral("Reykjav\u00edk"));
    // An unknown or empty country gives an empty text and not an error.
    QCOMPARE(m_file.capitalOf("Atlantis"), QString());
    QCOMPARE(m_file.capitalOf(QString()), QString());
    // There are more capitals than the 230 countries, so some entries belong to no country of the
    // table. The loop below checks the other direction.
    QCOMPARE(m_file.capitalMap().size(), 242);
    // every country with a capital has it under its directory name
    for (const CountryApp *c : m_file.countryMap()) {
        if (c->name() != "Antarctica" && c->name() != "British Indian Ocean Territory")
            QVERIFY2(!m_file.capitalOf(c->name()).isEmpty(), qPrintable(c->name()));
    }
}

// An empty country column means that nothing may be found. A place is either a country or a city
// and a country: repeated commas count as one and blanks after a comma are dropped, but a state in
// between or a comma at the end finds nothing.
void TestCountriesFile::findCountry_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("country");
    QTest::newRow("country") << "France" << "France";
    QTest::newRow("city, country") << "Paris, France" << "France";
    QTest::newRow("capitals") << "FRANCE" << "France";
    QTest::newRow("lower case") << "france" << "France";
    QTest::newRow("repeated commas") << "Paris,, France" << "France";
    QTest::newRow("tab after comma") << "Paris,\tFrance" << "France";
    QTest::newRow("United Kingdom") << "United Kingdom" << "UK";
    QTest::newRow("London, United Kingdom") << "London, United Kingdom" << "UK";
    QTest::newRow("United States") << "United States" << "USA";
    QTest::newRow("city, state, country") << "Austin, TX, USA" << "";
    QTest::newRow("trailing comma") << "France," << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only a comma") << "," << "";
    QTest::newRow("unknown") << "Atlantis" << "";
}

void TestCountriesFile::findCountry()
{
    QFETCH(QString, place);
    QFETCH(QString, country);
    const CountryApp *record = m_file.findCountry(place);
    // A missing record is turned into an empty name, so found and not found are checked by the
    // same line.
    QCOMPARE(record ? record->name() : QString(), country);
}

// The last column says whether name and code must lead to each other. Dallas, USA shows that the
// country may be any place text findCountry() understands, and National that a code may be longer
// than two letters.
void TestCountriesFile::states_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("both");
    QTest::newRow("Texas") << "USA" << "Texas" << "TX" << true;
    QTest::newRow("place text") << "Dallas, USA" << "Texas" << "TX" << true;
    QTest::newRow("United States") << "United States" << "New York" << "NY" << true;
    QTest::newRow("Canada national") << "Canada" << "National Stations" << "National" << true;
    QTest::newRow("Yukon") << "Canada" << "Yukon" << "YT" << true;
    QTest::newRow("no states") << "France" << "" << "" << false;
    QTest::newRow("unknown country") << "Atlantis" << "" << "" << false;
}

void TestCountriesFile::states()
{
    QFETCH(QString, country);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(bool, both);
    if (both) {
        QCOMPARE(m_file.stateCode(country, name), code);
        QCOMPARE(m_file.stateName(country, code), name);
    } else {
        // Texas exists, but not in this country, so the lookup must not go on to another one.
        QCOMPARE(m_file.stateCode(country, QStringLiteral("Texas")), QString());
        QCOMPARE(m_file.stateName(country, QStringLiteral("TX")), QString());
    }
    // The checks from here on do not depend on the row and are simply repeated for each.
    QCOMPARE(m_file.stateCode("USA", "Alberta"), QString());
    QCOMPARE(m_file.countryOfState("Alberta")->name(), QStringLiteral("Canada"));
    QCOMPARE(m_file.countryOfState("Texas")->name(), QStringLiteral("USA"));
    // both have it: the first in table order
    QCOMPARE(m_file.countryOfState("National Stations")->name(), QStringLiteral("Canada"));
    // States are found by their exact name only, so neither another letter case nor a code will
    // do.
    QVERIFY(!m_file.countryOfState("texas"));
    QVERIFY(!m_file.countryOfState("TX"));
}

void TestCountriesFile::countriesOfRegionFollowsLanguage()
{
    // The translations turn the order round: Zalbania sends Albania to the end and Aaustria brings
    // Austria to the front.
    const QString lang = writeFixtureFile(m_dir, "Test.lng",
                                   "; Countries\nAlbania|Zalbania\nAustria|Aaustria\n");
    CLangManager::instance().load(lang);
    // Makes sure that the file was read, as otherwise a wrong order below could come from a faulty
    // fixture.
    QVERIFY(CLangManager::instance().lastError().isEmpty());
    QList<CountryApp *> list;
    m_file.countriesOfRegion(QStringLiteral("Europe"), list);
    QCOMPARE(list.size(), 51);
    // Only the sorting uses the translated name, and name() still gives the one from the table.
    QCOMPARE(list.first()->name(), QStringLiteral("Austria"));
    QCOMPARE(list.last()->name(), QStringLiteral("Albania"));
}

void TestCountriesFile::fieldsAndBlocks()
{
    // The columns are FIPS code, code, name and region. Blanks around a field are dropped and
    // neighbouring bars count as one, so AU|| \tAT gives AU and AT, but a bar at the start leaves
    // the first field empty. Block headers are known in any letter case.
    const QString path = writeFixtureFile(m_dir, "fixture.txt",
        "  GM|DE|Germany|Europe  \r\n"
        "AU|| \tAT|Austria|Europe\r\n"
        "|AI|Anguilla|Caribbean\r\n"
        "XX|XY\r\n"
        "FR|FR|France|Europe|extra\r\n"
        "US|US|USA|North America\r\n"
        "\r\n"
        "COUNTRY_STATES||  usa \r\n"
        "TX|Texas\r\n"
        "CA||  California  \r\n"
        "\r\n"
        "Country_States|Atlantis\r\n"
        "NZ|NZ|New Zealand|Australasia\r\n"
        "\r\n"
        "Country_Networks\r\n"
        "BBC|UK\r\n"
        "M2 Group\r\n"
        "A|B|C\r\n"
        "|Empty\r\n"
        "\r\n"
        "IT|IT|Italy|Europe\r\n"
        "|GB|UK|Europe\r\n");
    CCountriesFile file;
    QVERIFY(file.load(path));

    const CountryApp *austria = file.findCountry("Austria");
    QVERIFY(austria);
    QCOMPARE(austria->fipsCode(), QStringLiteral("AU"));
    QCOMPARE(austria->code(), QStringLiteral("AT"));
    QCOMPARE(file.findCountry("Germany")->region(), QStringLiteral("Europe"));
    QCOMPARE(file.findCountry("Anguilla")->fipsCode(), QString());
    // The region is all that follows the third bar, so a fifth field stays part of it.
    QCOMPARE(file.findCountry("France")->region(), QStringLiteral("Europe|extra"));

    // a line with two fields is a country without a name
    const CountryApp *nameless = file.countryMap().value(QString());
    QVERIFY(nameless);
    QCOMPARE(nameless->code(), QStringLiteral("XY"));
    QVERIFY(nameless->region().isEmpty());

    const CountryApp *usa = file.findCountry("USA");
    // The header says usa and still finds USA, whose own line has to come earlier in the file.
    // CA||  California gives the code CA and the name without its blanks.
    QCOMPARE(file.stateCode("USA", "California"), QStringLiteral("CA"));
    QCOMPARE(usa->statesByName()->size(), 2);

    // a states header of an unknown country leaves the next lines countries
    QVERIFY(file.findCountry("New Zealand"));
    QVERIFY(!file.findCountry("Atlantis"));

    QCOMPARE(file.networkMap().value("BBC"), QStringLiteral("UK"));
    QCOMPARE(file.networkMap().value(QString()), QStringLiteral("Empty"));
    // Of the four lines in the block two remain. A line without a bar and one with three fields
    // are dropped, while |Empty is kept under an empty name.
    QCOMPARE(file.networkMap().size(), 2);

    // the networks block ends at the empty line
    QVERIFY(file.findCountry("Italy"));
    QCOMPARE(file.findCountry("UK")->code(), QStringLiteral("GB"));
    // Regions are gathered from the country lines, so the odd Europe|extra is a region of its own.
    // The country without a region adds none.
    QCOMPARE(file.regionMap().keys(),
             QStringList({"Australasia", "Caribbean", "Europe", "Europe|extra", "North America"}));

    // clearing drops the records but keeps the other tables
    file.clear();
    QVERIFY(file.countryMap().isEmpty());
    QVERIFY(!file.findCountry("Italy"));
    QCOMPARE(file.regionMap().size(), 5);
    QCOMPARE(file.networkMap().size(), 2);
}

void TestCountriesFile::nameFlagFallsBackToCodeFlag()
{
    // Both lines have the code DE, so both have the same code flag. Only Germany also has a
    // picture under its name.
    const QString path = writeFixtureFile(m_dir, "flags.txt",
                                   "GM|DE|Deutschland|Europe\nGM|DE|Germany|Europe\n");
    CCountriesFile file;
    QVERIFY(file.load(path));
    const CountryApp *noImage = file.findCountry("Deutschland");
    QVERIFY(!noImage->flag().pixmap(16, 16).isNull());
    // The same key means the same icon: without a picture for the name, the flag of the code is
    // used.
    QCOMPARE(noImage->flagIcon().cacheKey(), noImage->flag().cacheKey());
    const CountryApp *withImage = file.findCountry("Germany");
    QVERIFY(withImage->flagIcon().cacheKey() != withImage->flag().cacheKey());
    QVERIFY(!withImage->flagIcon().pixmap(16, 16).isNull());
}

void TestCountriesFile::stateReplacedByName()
{
    CountryApp country;
    // A new record has no state maps, resetStates() creates empty ones, and hasStates() is true
    // only once there is an entry.
    QVERIFY(!country.statesByName());
    QVERIFY(!country.hasStates());
    country.resetStates();
    QVERIFY(country.statesByName());
    QVERIFY(!country.hasStates());
    country.addState("TX", "Texas");
    // The same name with another code replaces the first entry. TX has to leave the map by code as
    // well, or the two maps would no longer agree.
    country.addState("TE", "Texas");
    QCOMPARE(country.statesByName()->size(), 1);
    QCOMPARE(country.statesByName()->value("Texas").code, QStringLiteral("TE"));
    QVERIFY(!country.statesByCode()->contains("TX"));
    QCOMPARE(country.statesByCode()->value("TE").name, QStringLiteral("Texas"));
}

// A line has the capital, one or more tabs and the country, with blanks around them ignored.
void TestCountriesFile::capitalsFormat()
{
    QByteArray data;
    data += "Abuja \t Nigeria\r\n";
    // Belfast comes before London, and Charlotte Amalie before Washington, and neither may be what
    // UK or USA ends up with.
    data += "Belfast\tUnited Kingdom Northern Ireland\r\n";
    data += "London\t\tUnited Kingdom;  England\r\n";
    data += "Charlotte Amalie\tUnited States Virgin Islands\r\n";
    data += "Washington, D.C.\tUnited States\r\n";
    data += "Amsterdam\tNetherlands (official)\r\n";
    data += "\r\n";
    // The single byte e1 has to become the letter U+00E1, so the file is not read as UTF-8, where
    // that byte could not stand alone.
    data += "Bogot\xe1\tColombia\r\n";
    data += "Nowhere\r\n";
    const QString path = writeFixtureFile(m_dir, "capitals.txt", data);
    CCountriesFile file;
    QVERIFY(file.loadCapitals(path));
    QCOMPARE(file.capitalOf("Nigeria"), QStringLiteral("Abuja"));
    QCOMPARE(file.capitalOf("UK"), QStringLiteral("London"));
    QCOMPARE(file.capitalOf("USA"), QStringLiteral("Washington, D.C."));
    QCOMPARE(file.capitalOf("Netherlands (official)"), QStringLiteral("Amsterdam"));
    QCOMPARE(file.capitalOf("Colombia"), QStringLiteral("Bogot\u00e1"));
    QCOMPARE(file.capitalOf(QString()), QString());
    // The five are Nigeria, UK, USA, Netherlands (official) and Colombia. The empty line and the
    // one without a country add nothing, and the longer names for parts of the UK and USA get no
    // key of their own.
    QCOMPARE(file.capitalMap().size(), 5);
}

void TestCountriesFile::missingFilesChangeNothing()
{
    // An object of its own, because a failed load that did empty the tables would otherwise spoil
    // m_file for other tests.
    CCountriesFile file;
    QVERIFY(file.load(QString::fromLatin1(kCountries)));
    QVERIFY(file.loadCapitals(QString::fromLatin1(kCapitals)));
    // A file that cannot be opened has to be noticed before the old tables are touched, so the
    // counts below are those of the first load.
    QVERIFY(!file.load(m_dir.filePath("missing.txt")));
    QVERIFY(!file.loadCapitals(m_dir.filePath("missing.txt")));
    QCOMPARE(file.countryMap().size(), 230);
    QCOMPARE(file.capitalOf("France"), QStringLiteral("Paris"));
}

// The flags are drawn as pixmaps, which need a GUI application object, and this macro creates it
// before the tests run.
QTEST_MAIN(TestCountriesFile)
#include "tst_ccountriesfile.moc"
