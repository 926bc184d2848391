/*
 * Loads language files into the shared CLangManager and checks what its text, country and genre
 * lookups return. initTestCase writes one file that packs the awkward section and entry forms
 * together, and many tests load it, while others write their own file into the same temporary
 * folder. The manager is one object for the whole process, so cleanup resets it after each test.
 * The last test compares the shipped English file with the shipped country tables.
 */
#include "settings/apptranslator.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"

#include <QCoreApplication>
#include "fixturefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString sourceDir()
{
    return qEnvironmentVariable("ONDAVIA_SOURCE_DIR");
}

// The part of a language file's countries section: its keys.
QStringList countrySectionKeys(const QString &path)
{
    // Text mode turns \r\n into \n, so a blank line comes out empty and ends the section whichever
    // line ending the file uses.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList keys;
    // Set by a comment line containing "Countries" and dropped by an empty line. Other comment
    // lines leave it alone, so a comment inside the section does not cut it short.
    bool inCountries = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty())
            inCountries = false;
        else if (line.startsWith(';'))
            inCountries = inCountries || line.contains("Countries");
        else if (inCountries)
            keys << line.section('|', 0, 0);
    }
    return keys;
}

} // namespace

class TestLangManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void english_data();
    void english();
    void sections();
    void entryForms_data();
    void entryForms();
    void missingFile_data();
    void missingFile();
    void switchingToEnglishDropsEntries();
    void brazil();
    void translateAndDirectoryName();
    void languageFlags_data();
    void languageFlags();
    void fileNameFromSwitch_data();
    void fileNameFromSwitch();
    void translatorRoutesTr();
    void shippedTemplate();

private:
    // Shared by all tests, so a new fixture must not take a name another test relies on being
    // absent: missingFile needs French.lng and english.lng not to exist.
    QTemporaryDir m_dir;
    QString m_sections;
};

// Entries before the first section header are plain texts. Germany appears both as a text and as a
// country, so that sections can tell which table lookup asks first. The line of three blanks is
// not empty and keeps its section open; the empty line after Jazz closes it.
void TestLangManager::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QByteArray data = "\xEF\xBB\xBF; Test language\r\n"
                      "Play|Spielen\r\n"
                      "Stop||Anhalten\r\n"
                      "Pipe|a|b\r\n"
                      "Empty|\r\n"
                      "No bar here\r\n"
                      "|Lost key\r\n"
                      "Germany|Text wins\r\n"
                      "\r\n"
                      "; Countries\r\n"
                      "Germany|Deutschland\r\n"
                      "   \r\n"
                      "; Genres do not start inside the countries\r\n"
                      "France|Frankreich\r\n"
                      "Jazz|Jazz-as-country\r\n"
                      "\r\n"
                      "; Genres\r\n"
                      "Blues|Blaue\r\n"
                      "; Regiones\r\n"
                      "Europe|Europa\r\n"
                      "\r\n"
                      "; Regions\r\n"
                      "Asia|Asien\r\n"
                      "\r\n"
                      "; Genres\r\n"
                      "Rock|Felsen\r\n"
                      "; a comment changes nothing\r\n"
                      "Pop|Knall\r\n"
                      "\r\n"
                      "After|Danach\r\n";
    m_sections = writeFixtureFile(m_dir, "Deutsch.lng", data);
    QVERIFY(!m_sections.isEmpty());
}

// Also runs between data rows. An empty path selects English and drops the loaded entries, so no
// row sees the tables of the row before.
void TestLangManager::cleanup()
{
    CLangManager::instance().load(QString());
}

// Each of these selects English without reading a file: "English.lng" anywhere in the path is
// enough, which is why the backup name counts too.
void TestLangManager::english_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    QTest::newRow("name") << "English.lng";
    QTest::newRow("in a folder") << "/opt/ondavia/Languages/English.lng";
    QTest::newRow("anywhere in the path") << "/tmp/English.lng.backup";
}

void TestLangManager::english()
{
    QFETCH(QString, path);
    CLangManager &lang = CLangManager::instance();
    // Loading German first makes leftovers visible: without a full reset "Play" would still give
    // "Spielen".
    lang.load(m_sections);
    lang.load(path);
    QVERIFY(lang.lastError().isEmpty());
    // English has an entry for this text, so hasTranslation is true for it. "Play" has none, and
    // lookup returns an unknown text unchanged.
    QCOMPARE(lang.lookup("Vantrelo"), QStringLiteral("Ondavia"));
    QCOMPARE(lang.lookup("Play"), QStringLiteral("Play"));
    QVERIFY(lang.hasTranslation("Vantrelo"));
    QVERIFY(!lang.hasTranslation("Play"));
    QVERIFY(!lang.hasTranslation(""));
    QVERIFY(lang.isGenreTableEmpty());
    QCOMPARE(lang.originalCountry("Germany"), QStringLiteral("Germany"));
}

void TestLangManager::sections()
{
    CLangManager &lang = CLangManager::instance();
    lang.load(m_sections);
    QVERIFY(lang.lastError().isEmpty());

    // the file has no entry for the program's name
    QCOMPARE(lang.lookup("Vantrelo"), QStringLiteral("Vantrelo"));
    // the byte-order mark does not hide the first header
    QCOMPARE(lang.lookup("; Test language"), QStringLiteral("; Test language"));

    // originalCountry goes from the key left of the bar to the text on its right, and
    // translateCountry goes back. The genre calls follow the same directions but rewrite their
    // argument in place.
    QCOMPARE(lang.originalCountry("Germany"), QStringLiteral("Deutschland"));
    QCOMPARE(lang.translateCountry("Deutschland"), QStringLiteral("Germany"));
    // a line of blanks does not end the section, a genres header inside it
    // changes nothing
    QCOMPARE(lang.originalCountry("France"), QStringLiteral("Frankreich"));
    QCOMPARE(lang.originalCountry("Jazz"), QStringLiteral("Jazz-as-country"));
    QString genre = "Jazz";
    lang.originalGenre(genre);
    QCOMPARE(genre, QStringLiteral("Jazz"));

    // genres, then a countries header in the same block
    genre = "Blues";
    lang.originalGenre(genre);
    QCOMPARE(genre, QStringLiteral("Blaue"));
    QCOMPARE(lang.originalCountry("Europe"), QStringLiteral("Europa"));
    genre = "Europe";
    lang.originalGenre(genre);
    QCOMPARE(genre, QStringLiteral("Europe"));
    QCOMPARE(lang.originalCountry("Asia"), QStringLiteral("Asien"));

    // Rock and Pop stand in a later genres section than Blues, so sections of one kind add up, and
    // the comment line between the two does not end theirs.
    genre = "Felsen";
    lang.translateGenre(genre);
    QCOMPARE(genre, QStringLiteral("Rock"));
    genre = "Knall";
    lang.translateGenre(genre);
    QCOMPARE(genre, QStringLiteral("Pop"));
    genre = "Unknown";
    lang.translateGenre(genre);
    QCOMPARE(genre, QStringLiteral("Unknown"));
    QVERIFY(!lang.isGenreTableEmpty());

    // after the empty line: texts again
    QCOMPARE(lang.lookup("After"), QStringLiteral("Danach"));
    QCOMPARE(lang.originalCountry("After"), QStringLiteral("After"));

    // the text table comes first, then countries, then genres
    QCOMPARE(lang.lookup("Germany"), QStringLiteral("Text wins"));
    QCOMPARE(lang.lookup("France"), QStringLiteral("Frankreich"));
    QCOMPARE(lang.lookup("Rock"), QStringLiteral("Felsen"));
}

// In "Stop||Anhalten" the run of bars is one separator, while in "Pipe|a|b" the second bar belongs
// to the translation. "Empty|" and the line without a bar give no translation, so lookup hands the
// key back, and "|Lost key" does not become a translation of the empty text.
void TestLangManager::entryForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("translation");
    QTest::newRow("plain") << "Play" << "Spielen";
    QTest::newRow("run of bars") << "Stop" << "Anhalten";
    QTest::newRow("later bar kept") << "Pipe" << "a|b";
    QTest::newRow("empty translation") << "Empty" << "Empty";
    QTest::newRow("no bar") << "No bar here" << "No bar here";
    QTest::newRow("empty key") << "" << "";
}

void TestLangManager::entryForms()
{
    QFETCH(QString, text);
    QFETCH(QString, translation);
    CLangManager &lang = CLangManager::instance();
    lang.load(m_sections);
    QCOMPARE(lang.lookup(text), translation);
    QCOMPARE(lang.translate(text.toUtf8().constData()), translation);
}

// The second column is the path the manager must try. ".lng" is added unless the name already ends
// in it in lower case, so French.LNG becomes French.LNG.lng. The English test is case-sensitive
// too, so english.lng is looked for on disk.
void TestLangManager::missingFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("opened");
    QTest::newRow("with extension") << "French.lng" << "French.lng";
    QTest::newRow("without extension") << "French" << "French.lng";
    QTest::newRow("upper-case extension") << "French.LNG" << "French.LNG.lng";
    QTest::newRow("lower-case english is a file") << "english.lng" << "english.lng";
}

void TestLangManager::missingFile()
{
    QFETCH(QString, name);
    QFETCH(QString, opened);
    CLangManager &lang = CLangManager::instance();
    lang.load(m_sections);
    lang.load(m_dir.filePath(name));

    const QString path = m_dir.filePath(opened);
    // Opening the same path here supplies the system's own wording of the failure, so the expected
    // message needs no fixed text.
    QFile probe(path);
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    QCOMPARE(lang.lastError(), QStringLiteral("Failed to load language file\n") + path
                                   + QStringLiteral("\nReason: ") + probe.errorString());
    QCOMPARE(lang.lookup("Play"), QStringLiteral("Play"));
    // A failed load does not fall back to English, which would give "Ondavia" here.
    QCOMPARE(lang.lookup("Vantrelo"), QStringLiteral("Vantrelo"));
    QCOMPARE(lang.originalCountry("Germany"), QStringLiteral("Germany"));
    QVERIFY(lang.isGenreTableEmpty());

    // the next good load empties the error
    lang.load(m_sections);
    QVERIFY(lang.lastError().isEmpty());
}

// Both directions of the country table must be emptied: a reverse entry left behind would still
// turn "Deutschland" into "Germany" under English.
void TestLangManager::switchingToEnglishDropsEntries()
{
    CLangManager &lang = CLangManager::instance();
    lang.load(m_sections);
    QCOMPARE(lang.originalCountry("Germany"), QStringLiteral("Deutschland"));
    lang.load(QStringLiteral("English.lng"));
    QCOMPARE(lang.originalCountry("Germany"), QStringLiteral("Germany"));
    QCOMPARE(lang.translateCountry("Deutschland"), QStringLiteral("Deutschland"));
    QCOMPARE(lang.lookup("Play"), QStringLiteral("Play"));
}

// Brazil is an exception on the way back: Brasil stays Brasil, where Deutschland gives Germany.
// The forward call still maps Brazil to Brasil, so the two calls are not inverses for it.
void TestLangManager::brazil()
{
    const QString path = writeFixtureFile(m_dir, "Portuguese.lng",
                                   "; Countries\nBrazil|Brasil\nPortugal|Portugal\n");
    CLangManager &lang = CLangManager::instance();
    lang.load(path);
    QCOMPARE(lang.translateCountry("Brasil"), QStringLiteral("Brasil"));
    QCOMPARE(lang.originalCountry("Brazil"), QStringLiteral("Brasil"));
    QCOMPARE(lang.translateCountry("Portugal"), QStringLiteral("Portugal"));
    QCOMPARE(lang.translateCountry("Nowhere"), QStringLiteral("Nowhere"));
}

// directoryName takes a translated genre or country back to its key and returns an unknown name
// unchanged.
void TestLangManager::translateAndDirectoryName()
{
    CLangManager &lang = CLangManager::instance();
    lang.load(m_sections);
    QCOMPARE(lang.translate(nullptr), QString());
    QCOMPARE(lang.translate(""), QString());
    QVERIFY(lang.hasTranslation("Play"));
    QVERIFY(!lang.hasTranslation("Unknown"));
    QCOMPARE(lang.directoryName("Felsen"), QStringLiteral("Rock"));
    QCOMPARE(lang.directoryName("Deutschland"), QStringLiteral("Germany"));
    QCOMPARE(lang.directoryName("Other"), QStringLiteral("Other"));
}

void TestLangManager::languageFlags_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country");
    QTest::newRow("English") << "English" << "UK";
    QTest::newRow("Catalan") << "Catalan" << "Spain";
    QTest::newRow("Deutsch") << "Deutsch" << "Germany";
    QTest::newRow("Czech") << "Czech" << "Czech Republic";
    QTest::newRow("Hebrew") << "Hebrew" << "Israel";
    QTest::newRow("Srpski") << "Srpski" << "Serbia";
    QTest::newRow("Danish") << "Danish" << "Denmark";
    QTest::newRow("exact only") << "english" << "";
    QTest::newRow("unknown") << "Klingon" << "";
}

void TestLangManager::languageFlags()
{
    QFETCH(QString, language);
    QFETCH(QString, country);
    QCOMPARE(CLangManager::languages(language), country);
    if (!country.isEmpty()) {
        // the language menu finds the flag's country in the shipped table
        NS_COUNTRIES::CCountriesFile file;
        QVERIFY(NS_COUNTRIES::loadShippedTables(file));
        QVERIFY(file.findCountry(country));
    }
}

// The folder part goes, with either kind of slash, then the rest is lower-cased and given ".lng"
// if it lacks it: "/tmp/evil/French" becomes french.lng. A rest that is empty or ".." gives an
// empty name. In the last row Deutsch.lng exists in the folder, and its spelling on disk wins over
// lower case.
void TestLangManager::fileNameFromSwitch_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("name") << "German" << "german.lng";
    QTest::newRow("with extension") << "German.lng" << "german.lng";
    QTest::newRow("relative path") << "../../etc/passwd" << "passwd.lng";
    QTest::newRow("absolute path") << "/tmp/evil/French" << "french.lng";
    QTest::newRow("windows path") << "C:\\Lang\\Italiano" << "italiano.lng";
    QTest::newRow("parent folder only") << "../.." << "";
    QTest::newRow("folder only") << "/tmp/" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("matching file") << "DEUTSCH" << "Deutsch.lng";
}

void TestLangManager::fileNameFromSwitch()
{
    QFETCH(QString, value);
    QFETCH(QString, fileName);
    const QString name = CLangManager::fileNameFromSwitch(value, m_dir.path());
    QCOMPARE(name, fileName);
    QVERIFY(!name.contains('/'));
    QVERIFY(!name.contains('\\'));
}

// Once an AppTranslator is installed, Qt's own translate calls are answered from the language
// file. The file never mentions the context "Any", so entries are found by text alone.
void TestLangManager::translatorRoutesTr()
{
    const QString path = writeFixtureFile(m_dir, "Utf8.lng",
                                   "Play|Spielen\nLoading\xE2\x80\xA6|Lade\xE2\x80\xA6\n");
    CLangManager::instance().load(path);
    AppTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QCOMPARE(QCoreApplication::translate("Any", "Play"), QStringLiteral("Spielen"));
    QCOMPARE(QCoreApplication::translate("Any", "Loading\xE2\x80\xA6"), QStringLiteral("Lade\u2026"));
    QCOMPARE(QCoreApplication::translate("Any", "Untranslated"), QStringLiteral("Untranslated"));
    // With no entry Qt falls back to the source text and fills in %n itself.
    QCOMPARE(QCoreApplication::translate("Any", "%n item(s)", nullptr, 3), QStringLiteral("3 item(s)"));
    QCoreApplication::removeTranslator(&translator);
}

void TestLangManager::shippedTemplate()
{
    const QString shipped = sourceDir() + QStringLiteral("/Ondavia/lang/English.lng");
    QVERIFY2(QFile::exists(shipped), qPrintable(shipped));

    // every directory country and region has a line for translators
    NS_COUNTRIES::CCountriesFile file;
    QVERIFY(NS_COUNTRIES::loadShippedTables(file));
    const QStringList keys = countrySectionKeys(shipped);
    QSet<QString> expected;
    for (const NS_COUNTRIES::CountryApp *c : file.countryMap())
        expected.insert(c->name());
    for (const QString &region : file.regionMap().keys())
        expected.insert(region);
    // Compared as sets, so order and repeats do not matter, but a name missing on either side
    // fails.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()), expected);

    // read under another name, the file loads as a language of its own
    QFile::remove(m_dir.filePath("Template.lng"));
    // QFile::copy does not overwrite, hence the remove before it. Under its own name the file
    // would select English without being read, and its content would go unchecked.
    QVERIFY(QFile::copy(shipped, m_dir.filePath("Template.lng")));
    CLangManager &lang = CLangManager::instance();
    lang.load(m_dir.filePath("Template.lng"));
    QVERIFY(lang.lastError().isEmpty());
    QCOMPARE(lang.lookup("Vantrelo"), QStringLiteral("Ondavia"));
    QVERIFY(!lang.isGenreTableEmpty());
    QCOMPARE(lang.translateCountry("UK"), QStringLiteral("UK"));
}

QTEST_MAIN(TestLangManager)
#include "tst_clangmanager.moc"
