// The addresses a companion takes from the main program's arguments: only
// the keys it takes, only in the "--setting" "Key=value" form, never an empty
// value (the companion keeps its own); what the main program builds reads
// back the same.
#include "companionsettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace QT_EXT;

class TestCompanionSettings : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheKeysTaken_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("site"); // PlayerSiteUrl afterwards; "-" for none
        QTest::newRow("a key taken") << QStringList{"--setting", "PlayerSiteUrl=http://site.test/"} << 1
                                     << "http://site.test/";
        QTest::newRow("an empty value changes nothing") << QStringList{"--setting", "PlayerSiteUrl= "} << 0 << "-";
        QTest::newRow("a key not taken is left alone") << QStringList{"--setting", "AppVolume=0"} << 0 << "-";
        QTest::newRow("no equals sign") << QStringList{"--setting", "PlayerSiteUrl"} << 0 << "-";
        QTest::newRow("no key") << QStringList{"--setting", "=http://site.test/"} << 0 << "-";
        QTest::newRow("another form") << QStringList{"PlayerSiteUrl=http://site.test/", "--setting"} << 0 << "-";
        QTest::newRow("a value with an equals sign") << QStringList{"--setting", "PlayerSiteUrl=http://s.test/?a=b"} << 1
                                                     << "http://s.test/?a=b";
    }
    void onlyTheKeysTaken()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, written);
        QFETCH(QString, site);
        QTemporaryDir dir;
        QSettings settings(dir.filePath("companion.ini"), QSettings::IniFormat);
        settings.setValue("AppVolume", "7");
        QCOMPARE(CompanionSettings::apply(arguments, {"PlayerSiteUrl", "VideoSiteUrl"}, settings), written);
        QCOMPARE(settings.contains("PlayerSiteUrl") ? settings.value("PlayerSiteUrl").toString() : QString("-"), site);
        // Nothing but the keys taken is ever written.
        QCOMPARE(settings.value("AppVolume").toString(), QStringLiteral("7"));
    }

    void whatTheMainProgramBuildsReadsBack()
    {
        const QStringList arguments = CompanionSettings::arguments(
            {{"TuneInTuneUrl", "http://tune.test/"}, {"TuneInDirectoryUrl", ""}});
        // An address the main program has not set is not handed over.
        QCOMPARE(arguments, (QStringList{"--setting", "TuneInTuneUrl=http://tune.test/"}));
        QTemporaryDir dir;
        QSettings settings(dir.filePath("helper.ini"), QSettings::IniFormat);
        settings.setValue("TuneInDirectoryUrl", "http://own.test");
        QCOMPARE(CompanionSettings::apply(QStringList{"OndaviaBrowser"} + arguments,
                                          {"TuneInTuneUrl", "TuneInDirectoryUrl"}, settings),
                 1);
        QCOMPARE(settings.value("TuneInTuneUrl").toString(), QStringLiteral("http://tune.test/"));
        // What the user set in the helper itself is kept.
        QCOMPARE(settings.value("TuneInDirectoryUrl").toString(), QStringLiteral("http://own.test"));
    }

    // A second start's message carries its "--setting" pairs, and nothing
    // else of its arguments; a message of a copy without any carries none.
    void startMessageCarriesTheSettings()
    {
        const QStringList arguments{"MiniVideoPlayerOD", "--setting", "PlayerSiteUrl=http://site.test/", "/other",
                                    "--setting", "VideoSiteUrl=http://a\nb", "--setting", "VideoSiteUrl=http://v.test"};
        const QString message = CompanionSettings::startMessage("Wake up!", arguments);
        QCOMPARE(message.section('\n', 0, 0), QStringLiteral("Wake up!"));
        const QStringList carried = CompanionSettings::messageArguments(message);
        QCOMPARE(carried, (QStringList{"--setting", "PlayerSiteUrl=http://site.test/", "--setting",
                                       "VideoSiteUrl=http://v.test"}));
        QTemporaryDir dir;
        QSettings settings(dir.filePath("player.ini"), QSettings::IniFormat);
        QCOMPARE(CompanionSettings::apply(carried, {"PlayerSiteUrl", "VideoSiteUrl"}, settings), 2);
        QCOMPARE(settings.value("VideoSiteUrl").toString(), QStringLiteral("http://v.test"));
        QCOMPARE(CompanionSettings::startMessage("Wake up!", {"MiniVideoPlayerOD"}), QStringLiteral("Wake up!"));
        QVERIFY(CompanionSettings::messageArguments("Wake up!").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCompanionSettings)
#include "tst_companionsettings.moc"
