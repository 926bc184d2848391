/*
 * Checks the path from the settings to the loaded country tables and language. Each test that
 * needs settings makes its own SettingsFixture, stores a language file name there if it wants one,
 * and lets loadFromSettings find and load the file. The language manager outlives the fixtures, so
 * cleanup puts it back to English after each test.
 */
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"

#include "settingsfixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The settings store loads the countries at start-up, and the language chosen
// in the settings loads from the program's languages folder.
class TestLocalDataStartup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { CLangManager::instance().load(QString()); }

    void settingsOwnCountries();
    void noLanguageChosenIsEnglish();
    void chosenLanguageLoads();
    void missingLanguageReportsItsPath();
    void buildPutsLanguagesBesideProgram();
};

void TestLocalDataStartup::settingsOwnCountries()
{
    SettingsFixture fx;
    NS_COUNTRIES::CCountriesFile &countries = fx.settings().GetCountriesFile();
    QCOMPARE(countries.countryMap().size(), 230);
    QCOMPARE(countries.regionMap().size(), 13);
    QCOMPARE(countries.capitalOf("UK"), QStringLiteral("London"));
    // A second call must return the same object, so references taken earlier stay in step with the
    // settings.
    QCOMPARE(&fx.settings().GetCountriesFile(), &countries);
}

void TestLocalDataStartup::noLanguageChosenIsEnglish()
{
    SettingsFixture fx;
    QVERIFY(fx.settings().GetLangFile().isEmpty());
    // loadFromSettings returns the error text, so an empty string means success.
    QCOMPARE(CLangManager::instance().loadFromSettings(), QString());
    QCOMPARE(CLangManager::instance().lookup("Vantrelo"), QStringLiteral("Ondavia"));
}

void TestLocalDataStartup::chosenLanguageLoads()
{
    SettingsFixture fx;
    AppSettings &s = fx.settings();
    // Opening a file for writing does not create its folder, so the folder has to be made first.
    QVERIFY(QDir().mkpath(s.GetLanguagesFolder()));
    QFile file(s.GetLanguageFilePath("Deutsch.lng"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Play|Spielen\n\n; Countries\nGermany|Deutschland\n");
    file.close();

    // The file must already be on disk here: its spelling is what turns "DEUTSCH" into
    // "Deutsch.lng" instead of "deutsch.lng".
    s.SetLangFile(CLangManager::fileNameFromSwitch("DEUTSCH", s.GetLanguagesFolder()));
    QCOMPARE(s.GetLangFile(), QStringLiteral("Deutsch.lng"));
    QCOMPARE(CLangManager::instance().loadFromSettings(), QString());
    QCOMPARE(CLangManager::instance().lookup("Play"), QStringLiteral("Spielen"));
    QCOMPARE(CLangManager::instance().originalCountry("Germany"), QStringLiteral("Deutschland"));
}

void TestLocalDataStartup::missingLanguageReportsItsPath()
{
    SettingsFixture fx;
    AppSettings &s = fx.settings();
    s.SetLangFile(QStringLiteral("Klingon.lng"));
    const QString error = CLangManager::instance().loadFromSettings();
    // Only the start is compared, because the reason after it is the system's own text.
    QVERIFY(error.startsWith(QStringLiteral("Failed to load language file\n")
                             + s.GetLanguagesFolder() + QStringLiteral("/Klingon.lng\nReason: ")));
    QCOMPARE(CLangManager::instance().lastError(), error);
}

void TestLocalDataStartup::buildPutsLanguagesBesideProgram()
{
    const QString built = QStringLiteral(ONDAVIA_BUILT_LANGUAGES "/English.lng");
    const QString source = qEnvironmentVariable("ONDAVIA_SOURCE_DIR") + QStringLiteral("/Ondavia/lang/English.lng");
    // Opened without text mode, so the comparison is byte for byte and a changed line ending fails
    // too.
    QFile a(built), b(source);
    QVERIFY2(a.open(QIODevice::ReadOnly), qPrintable(built));
    QVERIFY(b.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), b.readAll());
}

QTEST_MAIN(TestLocalDataStartup)
#include "tst_localdatastartup.moc"
