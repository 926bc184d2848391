/*
 * Exercises AppSettings and its file-name and path helpers against real files in temporary
 * folders: stored keys and defaults, program and data folders, profiles, backups and dated checks.
 * Tests of the settings object build a SettingsFixture, take the object from it, change values and
 * then look at the INI file itself as well as at the getters. A call to fx.restart() plays the
 * next program start and returns the object to go on with, so files and environment variables
 * meant for a start are put in place before it. A method whose name ends in _data fills the table
 * that Qt Test feeds row by row to the method without that ending.
 */
#include "settings/userinfo.h"
#include "settings/customwebsites.h"
#include "settings/appsettings.h"
#include "messageboxes.h"
#include "settingsfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Asks a QSettings of its own on the given path, so a stored key can be told apart from a default
// that an AppSettings getter merely returns.
bool fileHasKey(const QString &file, const QString &key)
{
    return QSettings(file, QSettings::IniFormat).contains(key);
}

QVariant fileValue(const QString &file, const QString &key)
{
    return QSettings(file, QSettings::IniFormat).value(key);
}

// Creates the parent folders first, because opening a file for writing does not make them, and
// replaces any earlier content. A failed open records a test failure, but QVERIFY returns only
// from this helper, so the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns an empty array both for an empty file and for one that cannot be opened. A test that
// wants some text to be absent therefore has to check that the result is not empty as well.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using BoolGetter = bool (AppSettings::*)() const;
using BoolToggle = bool (AppSettings::*)();
using BoolSetter = void (AppSettings::*)(bool);

} // namespace

// The member-function pointers travel through the test table as QVariant values, which needs them
// registered as metatypes. The macro has to stand at global scope, outside the unnamed namespace
// that holds the aliases.
Q_DECLARE_METATYPE(BoolGetter)
Q_DECLARE_METATYPE(BoolToggle)
Q_DECLARE_METATYPE(BoolSetter)

class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    // ---- every switch ----------------------------------------------------------
    void boolKeys_data()
    {
        // The column types must match exactly what the rows stream in, and the names must match
        // the QFETCH calls in boolKeys().
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<BoolGetter>("get");
        QTest::addColumn<BoolSetter>("set");
        QTest::addColumn<BoolToggle>("toggle");
// One row for each switch in the shared key list. The key's name serves as row name, as the key
// looked up in the file and, by token pasting, as the ending of the Get, Set and Toggle members. A
// switch added to the list is thus tested without a change here, provided it has all three
// members.
#define ROW(Key, Default)                                                                          \
    QTest::newRow(#Key) << QStringLiteral(#Key) << bool(Default) << &AppSettings::Get##Key         \
                        << &AppSettings::Set##Key << &AppSettings::Toggle##Key;
        ONDAVIA_SETTINGS_BOOL_KEYS(ROW)
#undef ROW
    }

    // Takes one switch through its whole life, starting from a file without its key. With a
    // default of true the expected values are: read true, toggle to false, toggle to true, set to
    // false.
    void boolKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, defaultValue);
        QFETCH(BoolGetter, get);
        QFETCH(BoolSetter, set);
        QFETCH(BoolToggle, toggle);
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        const QString ini = s.GetSettingsFileName();

        // This has to come before any write, since it reads the default while the key is still
        // missing from the file.
        QCOMPARE((s.*get)(), defaultValue);
        QVERIFY2(!fileHasKey(ini, key), "a getter wrote its default");

        QCOMPARE((s.*toggle)(), !defaultValue);
        QCOMPARE((s.*get)(), !defaultValue);
        // The toggle's return value, the getter and the file must agree, so a toggle that only
        // changed a value in memory would fail here.
        QCOMPARE(fileValue(ini, key).toBool(), !defaultValue);
        QCOMPARE((s.*toggle)(), defaultValue);
        QCOMPARE((s.*get)(), defaultValue);
        // The value is back at its default, yet the key stays in the file: going back to the
        // default stores it and does not remove the entry.
        QVERIFY(fileHasKey(ini, key));

        (s.*set)(!defaultValue);
        QCOMPARE((s.*get)(), !defaultValue);
    }

    // The two keys differ only by the ending MP, so a mix-up of their names would show. The first
    // is set to false while the second keeps its default of true; toggling the second then makes
    // it false and leaves the first alone.
    void switchesAreIndependent()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        s.SetShowSpectrumBars(false);
        QCOMPARE(s.GetShowSpectrumBarsMP(), true);
        s.ToggleShowSpectrumBarsMP();
        QCOMPARE(s.GetShowSpectrumBars(), false);
        QCOMPARE(s.GetShowSpectrumBarsMP(), false);
    }

    // ---- value keys ---------------------------------------------------------------
    void valueDefaultsAreNeverWritten()
    {
        // Calls each getter of the value list on a fresh file and then demands that the file holds
        // no key. A getter that stored its default would freeze it, and a later change of that
        // default would not reach users who had merely read it.
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        QStringList read;
// Type(Default) brings the listed default to the getter's own type, which QCOMPARE needs because
// it compares two values of the same type.
#define READ(Key, Type, Default)                                                                   \
    QCOMPARE(s.Get##Key(), Type(Default));                                                         \
    read << QStringLiteral(#Key);
        ONDAVIA_SETTINGS_VALUE_KEYS(READ)
#undef READ
        QVERIFY(read.size() > 50);
        // The count above guards against a list that expands to nothing, with which this
        // comparison would pass without having tested a getter.
        const QSettings ini(s.GetSettingsFileName(), QSettings::IniFormat);
        QCOMPARE(ini.allKeys(), QStringList());
    }

    // The defaults the rest of the program relies on, written out once more by hand.
    void valueDefaults()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        // QVERIFY2 returns only from this lambda, so one wrong default does not keep the remaining
        // ones from being checked. The name goes into the message because the failure is reported
        // at this one place for all the calls.
        const auto check = [](const char *name, const QVariant &actual, const QVariant &expected) {
            QVERIFY2(actual == expected, qPrintable(QStringLiteral("%1: %2 != %3")
                                                        .arg(QLatin1String(name), actual.toString(), expected.toString())));
        };
        check("SoundDevice", QVariant(s.GetSoundDevice()), QVariant(-1));
        check("RecordingFormat", QVariant(s.GetRecordingFormat()), QVariant("%StationName% - %Date%_%Time%"));
        check("RecordingDateFormat", QVariant(s.GetRecordingDateFormat()), QVariant("dd.MMM.yyyy"));
        check("RecordingFolderFormat", QVariant(s.GetRecordingFolderFormat()), QVariant("{FOLDER_STATION_NAME}"));
        check("Mp3Params", QVariant(s.GetMp3Params()), QVariant("--cbr -b128"));
        check("WmaParams", QVariant(s.GetWmaParams()), QVariant("--vbr -q5"));
        check("AacParams", QVariant(s.GetAacParams()), QVariant("--cbr"));
        check("OggParams", QVariant(s.GetOggParams()), QVariant("-q5"));
        check("StyleTheme", QVariant(s.GetStyleTheme()), QVariant(2));
        check("MiniPlayerOpacity", QVariant(s.GetMiniPlayerOpacity()), QVariant(0.75));
        check("MenuHotkey", QVariant(s.GetMenuHotkey()), QVariant("Win+S"));
        check("StreamHotkey", QVariant(s.GetStreamHotkey()), QVariant("Win+Z"));
        check("CleanUpSmallRecordingsSecs", QVariant(s.GetCleanUpSmallRecordingsSecs()), QVariant(20));
        check("RecordingType", QVariant(s.GetRecordingType()), QVariant(1));
        check("Volume", QVariant(s.GetVolume()), QVariant(20));
        check("TopStationsToolbar", QVariant(s.GetTopStationsToolbar()), QVariant(5u));
        check("MaxTrackHistory", QVariant(s.GetMaxTrackHistory()), QVariant(20u));
        check("MaxStationHistory", QVariant(s.GetMaxStationHistory()), QVariant(50u));
        check("BackupOnlineDays", QVariant(s.GetBackupOnlineDays()), QVariant(7u));
        check("MaxStationsPerPage", QVariant(s.GetMaxStationsPerPage()), QVariant(200));
        check("PopupInfoOrientation", QVariant(s.GetPopupInfoOrientation()), QVariant(2));
        check("GroupColumn", QVariant(s.GetGroupColumn()), QVariant(2));
        check("SearchType", QVariant(s.GetSearchType()), QVariant(-1));
        check("Playback32Bit", QVariant(s.GetPlayback32Bit()), QVariant(-1));
        check("PeakBarColorTop", QVariant(s.GetPeakBarColorTop()), QVariant("#ffaa00"));
        check("PeakBarColorBottom", QVariant(s.GetPeakBarColorBottom()), QVariant("#ffff7f"));
        check("ScheduleDelaySecs", QVariant(s.GetScheduleDelaySecs()), QVariant(20));
        check("TrayIconID", QVariant(s.GetTrayIconID()), QVariant(1));
        // The key number picks the built-in shortcut. Number 11 has none and reads as an empty
        // string.
        check("shortcut 1", QVariant(s.GetKeyboardShortcut(1)), QVariant("F2"));
        check("shortcut 6", QVariant(s.GetKeyboardShortcut(6)), QVariant("Escape"));
        check("shortcut 10", QVariant(s.GetKeyboardShortcut(10)), QVariant("Ctrl+0"));
        check("shortcut 11", QVariant(s.GetKeyboardShortcut(11)), QVariant(QString()));
        // With no language stored the file name is empty, and an empty name does not count as the
        // default language file, hence the false in the next check.
        check("LangFile", QVariant(s.GetLangFile()), QVariant(QString()));
        check("IsDefaultLangFile", QVariant(s.IsDefaultLangFile()), QVariant(false));
        check("UseLastFMSessionAuth", QVariant(s.UseLastFMSessionAuth()), QVariant(true));
        check("IsTestMode", QVariant(s.IsTestMode()), QVariant(false));
        check("CanEditStationsOnline", QVariant(s.CanEditStationsOnline()), QVariant(false));
        QCOMPARE(QSettings(s.GetSettingsFileName(), QSettings::IniFormat).allKeys(), QStringList());
    }

    // Shows the three outcomes for stored values that a getter might reject: empty text is
    // returned as it is, text under a numeric key reads as zero, and an empty shortcut gives way
    // to the built-in one.
    void storedValuesWinAndBadNumbersReadAsZero()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        s.SetRecordingFormat(QString());
        QCOMPARE(s.GetRecordingFormat(), QString()); // empty stays empty, not the default
        s.SetMiniPlayerOpacity(0.5);
        QCOMPARE(s.GetMiniPlayerOpacity(), 0.5);
        // writeValue() takes any value for a key, so it can put text where SetVolume() would only
        // put a number. "loud" then reads as 0 and not as the default of 20, because the key
        // exists and only its conversion fails.
        AppSettings::writeValue(QStringLiteral("Volume"), QStringLiteral("loud"));
        QCOMPARE(s.GetVolume(), 0);
        AppSettings::writeValue(QStringLiteral("MiniPlayerOpacity"), QStringLiteral("x"));
        QCOMPARE(s.GetMiniPlayerOpacity(), 0.0);
        // Shortcuts differ from the recording format above: an empty stored shortcut counts as not
        // set, so number 6 is Escape again, while a text such as Ctrl+F5 replaces the built-in
        // one.
        s.SetKeyboardShortcut(6, QString());
        QCOMPARE(s.GetKeyboardShortcut(6), QStringLiteral("Escape"));
        s.SetKeyboardShortcut(2, QStringLiteral("Ctrl+F5"));
        QCOMPARE(s.GetKeyboardShortcut(2), QStringLiteral("Ctrl+F5"));
    }

    void eqPresetsAndLanguageEntries()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        // A preset without a name is dropped and not stored under a bare prefix. This must stay
        // the first write of the test, since the next line takes the missing settings file as
        // proof that nothing was stored.
        s.SetEQPresetValues(QString(), QStringLiteral("1,2,3"));
        QVERIFY(!QFileInfo::exists(s.GetSettingsFileName()));
        QCOMPARE(s.GetEQPresetValues(QString()), QString());
        s.SetEQPresetValues(QStringLiteral("Rock"), QStringLiteral("1,2,3"));
        QCOMPARE(s.GetEQPresetValues(QStringLiteral("Rock")), QStringLiteral("1,2,3"));
        // The key in the file is the prefix EQPreset_ followed by the preset's name.
        QVERIFY(fileHasKey(s.GetSettingsFileName(), QStringLiteral("EQPreset_Rock")));
        // Written by hand without quotes, the INI reader takes it as a list.
        QSettings(s.GetSettingsFileName(), QSettings::IniFormat)
            .setValue(QStringLiteral("EQPreset_Hand"), QStringList{"4", "", "-2.5"});
        // The getter joins such a list with commas and keeps its empty entries: the three parts
        // "4", "" and "-2.5" become "4,,-2.5". Dropping the empty one would move the later bands
        // one place forward.
        QCOMPARE(s.GetEQPresetValues(QStringLiteral("Hand")), QStringLiteral("4,,-2.5"));

        // The entry to store comes first and the name it is stored under second. Code and name
        // have to come back as separate fields.
        s.SetLanguageEntry({QStringLiteral("de"), QStringLiteral("Deutsch")}, QStringLiteral("x"));
        QCOMPARE(s.GetLanguageEntry(QStringLiteral("x")).code, QStringLiteral("de"));
        QCOMPARE(s.GetLanguageEntry(QStringLiteral("x")).name, QStringLiteral("Deutsch"));
    }

    // ---- program folder ---------------------------------------------------------------
    // A build keeps the program's files beside the executable; an
    // installation keeps the executable in <prefix>/bin and its files in
    // <prefix>/share/ondavia.
    void shippedFilesFolder_data()
    {
        // "executable" is the folder handed to the function, "made" is what exists besides it and
        // "files" is the expected answer. A "made" that ends in a slash is created as a folder,
        // otherwise as a file.
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("files");
        QTest::newRow("build folder") << "build/Ondavia" << "build/Ondavia/Languages/" << "build/Ondavia";
        QTest::newRow("installation") << "prefix/bin" << "prefix/share/ondavia/Languages/" << "prefix/share/ondavia";
        // The slash at the end must not upset the step from bin to its parent folder, and the
        // answer comes back without one.
        QTest::newRow("installation, folder given with a slash")
            << "prefix/bin/" << "prefix/share/ondavia/" << "prefix/share/ondavia";
        // In this row and the next, prefix/share/ondavia is missing or is a plain file. Only an
        // existing folder counts as an installation, so the executable's own folder is returned.
        QTest::newRow("bin without the installation's files") << "prefix/bin" << "prefix/share/other/" << "prefix/bin";
        QTest::newRow("a file where the folder would be") << "prefix/bin" << "prefix/share/ondavia" << "prefix/bin";
    }

    void shippedFilesFolder()
    {
        QFETCH(QString, executable);
        QFETCH(QString, made);
        QFETCH(QString, files);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(executable)));
        if (made.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(dir.filePath(made)));
        else
            writeFile(dir.filePath(made), "x");
        // Both sides are built from the same temporary folder, so the comparison covers just the
        // part of the path that the function works out.
        QCOMPARE(AppSettings::shippedFilesFolder(dir.filePath(executable)), dir.filePath(files));
    }

    // ---- data folders ---------------------------------------------------------------
    void portableRule_data()
    {
        // An empty marker means that nothing is created, one ending in a slash a folder, and any
        // other a file, whose parent folders are made as well.
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("portable");
        QTest::newRow("nothing beside the program") << "" << false;
        QTest::newRow("a file named portable") << "portable" << true;
        QTest::newRow("a folder named portable") << "portable/" << true;
        QTest::newRow("a settings file") << "Quenvale/Ondavia.ini" << true;
        // The settings folder by itself proves nothing. Only the settings file inside it, as in
        // the row above, marks the program as portable.
        QTest::newRow("only the settings folder") << "Quenvale/" << false;
        QTest::newRow("another file") << "README" << false;
    }

    void portableRule()
    {
        QFETCH(QString, marker);
        QFETCH(bool, portable);
        QTemporaryDir dir;
        if (marker.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(dir.filePath(marker));
        } else if (!marker.isEmpty()) {
            QDir().mkpath(QFileInfo(dir.filePath(marker)).path());
            writeFile(dir.filePath(marker), "x");
        }
        // Wherever the program lies: a build folder under the home is no
        // portable set-up by itself.
        QCOMPARE(AppSettings::isPortableFolder(dir.path()), portable);
    }

    // The data, music and cache folders of an installed start follow the XDG
    // variables, and the home's defaults when they are not set.
    void installedFoldersFollowXdg_data()
    {
        QTest::addColumn<bool>("xdgSet");
        QTest::newRow("XDG variables set") << true;
        QTest::newRow("XDG variables unset") << false;
    }

    void installedFoldersFollowXdg()
    {
        QFETCH(bool, xdgSet);
        SettingsFixture fx(SettingsFixture::Installed);
        // These are the places the XDG rules give when the variables are unset. The branch below
        // replaces them only in the row that sets the variables.
        QString dataHome = fx.home() + QStringLiteral("/.local/share");
        QString cacheHome = fx.home() + QStringLiteral("/.cache");
        if (xdgSet) {
            dataHome = fx.root() + QStringLiteral("/xdg-data");
            cacheHome = fx.root() + QStringLiteral("/xdg-cache");
            qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
            qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome));
        } else {
            qunsetenv("XDG_DATA_HOME");
            qunsetenv("XDG_CACHE_HOME");
        }
        // The variables are changed first and the start comes after, so that the object returned
        // here works out its folders under the new environment.
        AppSettings &s = fx.restart();
        QVERIFY(!s.IsPortable());
        QCOMPARE(s.GetDataFolder(), dataHome + QStringLiteral("/Ondavia/Data"));
        QCOMPARE(s.GetDatabaseFolder(), dataHome + QStringLiteral("/Ondavia/Data/Database"));
        QCOMPARE(s.GetCacheLocation(), cacheHome + QStringLiteral("/Ondavia"));
        // Every cache writer's folder is that one.
        QCOMPARE(s.GetCacheFilePath(QStringLiteral("genres.vtr")), cacheHome + QStringLiteral("/Ondavia/genres.vtr"));
        // Logos have a subfolder of their own in the cache, while other cache files such as
        // genres.vtr lie directly in it.
        QCOMPARE(s.GetLogoCacheFilePath(QStringLiteral("a.png")), cacheHome + QStringLiteral("/Ondavia/Logos/a.png"));
        // The music folder stays under the home in both rows, since neither of the two variables
        // speaks of it.
        QCOMPARE(s.GetDefaultMusicFolder(false), fx.home() + QStringLiteral("/Music/Ondavia"));
        // An installed start must leave the program folder empty, as an installation's folder is
        // often not writable for the user.
        QCOMPARE(QDir(fx.programFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void firstStartInstalled()
    {
        SettingsFixture fx(SettingsFixture::Installed);
        AppSettings &s = fx.settings();
        const QString data = fx.home() + QStringLiteral("/.local/share/Ondavia/Data");
        QVERIFY(!s.IsPortable());
        QCOMPARE(s.GetDataFolder(), data);
        // The start itself makes these subfolders. No getter for them has been called before this
        // check.
        for (const char *sub : {"Logos", "Downloads", "Database"})
            QVERIFY2(QFileInfo(data + QLatin1Char('/') + QLatin1String(sub)).isDir(), sub);
        // Caches go to the user's cache folder; the data folder gets none.
        QVERIFY(QFileInfo(fx.home() + QStringLiteral("/.cache/Ondavia")).isDir());
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/Cache")));
        // The settings where Linux keeps them, the XDG config folder.
        const QString settingsFile = fx.home() + QStringLiteral("/.config/Ondavia/Quenvale/Ondavia.ini");
        QCOMPARE(s.GetSettingsFolder(), fx.home() + QStringLiteral("/.config/Ondavia"));
        QCOMPARE(s.GetSettingsFileName(), settingsFile);
        // A value is stored first because a start without any write need not leave a settings file
        // behind. The file must then appear in the config folder and not in the data folder.
        s.SetVolume(55);
        QVERIFY(QFileInfo::exists(settingsFile));
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/Quenvale")));
        QCOMPARE(s.GetDefaultMusicFolder(false), fx.home() + QStringLiteral("/Music/Ondavia"));
        QCOMPARE(s.GetCacheLocation(), fx.home() + QStringLiteral("/.cache/Ondavia"));
        // Nothing lands beside the program.
        QCOMPARE(QDir(fx.programFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

        // The same object on a second call, without a new start-up.
        QCOMPARE(&AppSettings::instance(), &s);
    }

    void firstStartPortable()
    {
        SettingsFixture fx(SettingsFixture::Portable);
        AppSettings &s = fx.settings();
        QVERIFY(s.IsPortable());
        // In a portable set-up the data folder is the program folder itself, so data, settings and
        // cache are all looked for below it.
        QCOMPARE(s.GetDataFolder(), fx.programFolder());
        QCOMPARE(s.GetSettingsFileName(), fx.programFolder() + QStringLiteral("/Quenvale/Ondavia.ini"));
        QVERIFY(QFileInfo(fx.programFolder() + QStringLiteral("/Database")).isDir());
        // The program's "Database" folder holds the shipped templates: the
        // user's own databases are never those files.
        QCOMPARE(s.GetDatabaseFolder(), fx.programFolder() + QStringLiteral("/Database/User"));
        QCOMPARE(s.GetDatabaseFilePath(QStringLiteral("stationfavorites.sqlite")),
                 fx.programFolder() + QStringLiteral("/Database/User/stationfavorites.sqlite"));
        QCOMPARE(s.GetCacheLocation(), fx.programFolder() + QStringLiteral("/Cache"));
        // Portable defaults: Music is created, Videos is not.
        QCOMPARE(s.GetDefaultMusicFolder(true), fx.programFolder() + QStringLiteral("/Music"));
        QVERIFY(QFileInfo(fx.programFolder() + QStringLiteral("/Music")).isDir());
        QCOMPARE(s.GetDefaultVideoFolder(true), QDir::toNativeSeparators(fx.programFolder() + QStringLiteral("/Videos")));
        QVERIFY(!QFileInfo::exists(fx.programFolder() + QStringLiteral("/Videos")));
        // A portable start must leave the user's home without a data folder.
        QVERIFY(!QFileInfo::exists(fx.home() + QStringLiteral("/.local/share/Ondavia")));
    }

    // Earlier versions kept the settings in the data folder: the first start
    // moves them to the settings folder, every key as it was, the backup and
    // the profiles with them, and nothing is moved twice. With a data folder
    // of the user's choice, the settings in it are the ones in use.
    void earlierSettingsFilesAreMoved_data()
    {
        QTest::addColumn<bool>("chosenFolder");
        QTest::newRow("default data folder") << false;
        QTest::newRow("chosen data folder") << true;
    }

    void earlierSettingsFilesAreMoved()
    {
        QFETCH(bool, chosenFolder);
        // The test makes the folder tree itself and only later hands it to the fixture, because
        // the old files have to exist before the first start. The default path below relies on the
        // fixture using "home" inside this root.
        QTemporaryDir root;
        const QString oldDefault = root.path() + QStringLiteral("/home/.local/share/Ondavia/Data");
        const QString chosen = root.path() + QStringLiteral("/elsewhere");
        const QString from = chosenFolder ? chosen : oldDefault;
        // The content covers values that a careless move could change: an empty one, a URL, a byte
        // array and keys in named groups. DataFolder is written in both rows and stays empty for
        // the default folder, so the number of keys is the same.
        const QByteArray settings = "[General]\nVolume=61\nLangFile=English.lng\nusername=\n"
                                    "DataFolder=" + (chosenFolder ? chosen.toUtf8() : QByteArray()) + "\n"
                                    "StationServiceUrl=https://stations.example/api/\n"
                                    "[Window]\nMainWindow=@ByteArray(\\0\\x1)\n"
                                    "[cookies]\nacceptPolicy=1\n";
        writeFile(from + QStringLiteral("/Quenvale/Ondavia.ini"), settings);
        // Three neighbours of the settings file with different fates: the backup and Anna's
        // profile move along, while the Ondavia.ini in the Database folder has to stay where it
        // is. The differing volumes 60, 12 and 77 show which file was read.
        writeFile(from + QStringLiteral("/Quenvale/Ondavia.bak"), "[General]\nVolume=60\n");
        writeFile(from + QStringLiteral("/Anna/Ondavia.ini"), "[General]\nVolume=12\nusername=Anna\n");
        writeFile(from + QStringLiteral("/Database/Ondavia.ini"), "[General]\nVolume=77\n");
        // The default place then holds just a pointer to the chosen folder. The start follows it
        // and takes over the settings found there, with volume 61, not this small file.
        if (chosenFolder)
            writeFile(oldDefault + QStringLiteral("/Quenvale/Ondavia.ini"), "[General]\nDataFolder=" + chosen.toUtf8() + "\n");
        // The values are read before the fixture starts, since the start moves this file away.
        // They are compared as values later, so a different layout of the text would not matter.
        QSettings before(from + QStringLiteral("/Quenvale/Ondavia.ini"), QSettings::IniFormat);
        QVariantMap keys;
        for (const QString &key : before.allKeys())
            keys.insert(key, before.value(key));
        // Five keys in General and one each in Window and cookies make seven. The check keeps the
        // comparison loop below from passing on an empty map.
        QVERIFY(keys.size() >= 7);

        SettingsFixture fx(root.path());
        AppSettings &s = fx.settings();
        const QString config = fx.home() + QStringLiteral("/.config/Ondavia");
        QCOMPARE(s.GetSettingsFileName(), config + QStringLiteral("/Quenvale/Ondavia.ini"));
        QSettings after(s.GetSettingsFileName(), QSettings::IniFormat);
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(s.GetVolume(), 61);
        // Only the settings move. The data folder in force is still the one in which they were
        // found.
        QCOMPARE(s.GetDataFolder(), from);
        QCOMPARE(readFile(config + QStringLiteral("/Quenvale/Ondavia.bak")), QByteArray("[General]\nVolume=60\n"));
        QCOMPARE(fileValue(config + QStringLiteral("/Anna/Ondavia.ini"), QStringLiteral("Volume")).toInt(), 12);
        // The old folders must be gone and not just copied, or a later start would find settings
        // there again.
        QVERIFY(!QFileInfo::exists(from + QStringLiteral("/Quenvale")));
        QVERIFY(!QFileInfo::exists(from + QStringLiteral("/Anna")));
        // A backup being restored is no profile: it stays.
        QVERIFY(QFileInfo::exists(from + QStringLiteral("/Database/Ondavia.ini")));

        // Later starts read the moved file and move nothing again.
        s.SetVolume(62);
        // Puts a new file with volume 5 at the old place. The next start must still read 62 from
        // the settings folder and leave this file untouched, so settings already in place win over
        // a find in the data folder.
        writeFile(from + QStringLiteral("/Quenvale/Ondavia.ini"), "[General]\nVolume=5\n");
        AppSettings &next = fx.restart();
        QCOMPARE(next.GetVolume(), 62);
        QVERIFY(QFileInfo::exists(from + QStringLiteral("/Quenvale/Ondavia.ini")));
    }

    void chosenDataFolderSurvivesRestart()
    {
        SettingsFixture fx;
        const QString chosen = fx.root() + QStringLiteral("/elsewhere");
        // The folder has to exist, because a stored data folder that is missing is ignored at the
        // next start.
        QDir().mkpath(chosen);
        AppSettings &s = fx.settings();
        const QString defaultFolder = s.GetDataFolder();
        s.ChangeDataFolder(chosen);
        // The change is in force at once. The restart below then shows that it was stored as well.
        QCOMPARE(s.GetDataFolder(), chosen);

        AppSettings &next = fx.restart();
        QCOMPARE(next.GetDataFolder(), chosen);
        // The settings stay in the settings folder; the data goes to the chosen one.
        QCOMPARE(next.GetSettingsFileName(), fx.home() + QStringLiteral("/.config/Ondavia/Quenvale/Ondavia.ini"));
        QVERIFY(!QFileInfo::exists(chosen + QStringLiteral("/Quenvale")));
        // The start creates the standard subfolders in the chosen folder, just as it does in the
        // default one.
        QVERIFY(QFileInfo(chosen + QStringLiteral("/Logos")).isDir());

        // Back to the default: after the restart the default folder is in force again.
        next.ChangeDataFolder(QString());
        // An empty path takes the choice back. The third start must arrive at the folder noted
        // before the first change.
        AppSettings &third = fx.restart();
        QCOMPARE(third.GetDataFolder(), defaultFolder);
    }

    void missingChosenDataFolderIsIgnored()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        const QString defaultFolder = s.GetDataFolder();
        // The path is stored although nothing exists there. It is the following start that finds
        // no folder and falls back to the default, so a removed drive does not keep the program
        // from starting.
        s.SetDataFolder(fx.root() + QStringLiteral("/gone"));
        AppSettings &next = fx.restart();
        QCOMPARE(next.GetDataFolder(), defaultFolder);
        // A file is no data folder either.
        writeFile(fx.root() + QStringLiteral("/afile"), "x");
        next.SetDataFolder(fx.root() + QStringLiteral("/afile"));
        // The entry must name a folder; that something exists at the path is not enough.
        QCOMPARE(fx.restart().GetDataFolder(), defaultFolder);
    }

    void programFolderPaths()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        const QString app = fx.programFolder();
        QCOMPARE(s.GetAppFolder(), app);
        QCOMPARE(s.GetAppFilePath(QStringLiteral("lame")), app + QStringLiteral("/lame"));
        // With true as second argument the path comes back inside double quotes.
        QCOMPARE(s.GetAppFilePath(QStringLiteral("lame"), true), QLatin1Char('"') + app + QStringLiteral("/lame\""));
        QCOMPARE(s.GetLanguageFilePath(QStringLiteral("English.lng")), app + QStringLiteral("/Languages/English.lng"));
        QCOMPARE(s.GetStartHelpPath(), app + QStringLiteral("/help/starthelp.htm"));
        QCOMPARE(s.GetManualPath(), app + QStringLiteral("/help/Ondavia.pdf"));
        QCOMPARE(s.GetHtmlFilePath(QStringLiteral("a.htm")), app + QStringLiteral("/html/a.htm"));
        QCOMPARE(AppSettings::GetResourcePath(QStringLiteral("bbc.ico")), QStringLiteral(":/Vantrelo/Resources/bbc.ico"));
        // An absolute path is returned unchanged and is not put below the data folder.
        QCOMPARE(s.GetDataFilePath(QStringLiteral("/abs/x")), QStringLiteral("/abs/x"));
        QCOMPARE(s.GetLogoFilePath(QStringLiteral("a.png")), s.GetDataFolder() + QStringLiteral("/Logos/a.png"));
        // As long as no folder has been picked for new logos, the logos folder is the answer.
        QCOMPARE(s.GetNewLogoPath(), s.GetLogosFolder());
        // A logo of the data folder's own comes before a downloaded one of
        // the same name; without one, the download's place is the answer.
        const QString cached = fx.home() + QStringLiteral("/.cache/Ondavia/Logos/K1.jpg");
        // No file of that name exists yet, so this is the place where a download would go. A
        // caller cannot take the returned path as proof that the file is there.
        QCOMPARE(s.FindLogoFile(QStringLiteral("K1.jpg")), cached);
        QDir().mkpath(s.GetLogosFolder());
        // An empty file is enough, since only its existence decides. From here on the data
        // folder's copy hides the cached one.
        QFile own(s.GetDataFolder() + QStringLiteral("/Logos/K1.jpg"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.close();
        QCOMPARE(s.FindLogoFile(QStringLiteral("K1.jpg")), own.fileName());
        QCOMPARE(s.GetBackupFolder(), s.GetDataFolder() + QStringLiteral("/Database"));
        // The playlists folder is made by its getter and not by the start, so its absence has to
        // be checked before the first call.
        QVERIFY(!QFileInfo::exists(s.GetDataFolder() + QStringLiteral("/Playlists")));
        QCOMPARE(s.GetPlaylistsFolder(), s.GetDataFolder() + QStringLiteral("/Playlists"));
        QVERIFY(QFileInfo(s.GetPlaylistsFolder()).isDir());
    }

    void flagPathsAreCached()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        // The first call, with true, gives the flag built into the program. The second asks with
        // false and must get the same path, which shows that the answer is remembered by country
        // name.
        const QString builtIn = s.GetFlagPath(QStringLiteral("Chile"), true);
        QCOMPARE(builtIn, QStringLiteral("qrc:/Flags/Resources/Flags/Chile.gif"));
        QCOMPARE(s.GetFlagPath(QStringLiteral("Chile"), false), builtIn);
        // A web flag needs the web server's address; without one there is
        // none, and none is remembered.
        QCOMPARE(s.GetFlagPath(QStringLiteral("Peru"), false), QString());
        AppSettings::SetWebServerUrl(QStringLiteral("http://127.0.0.1:9"));
        // The same question got an empty answer a moment ago. Had that been remembered, Peru would
        // have no flag for the rest of the run even though the address is known now.
        QCOMPARE(s.GetFlagPath(QStringLiteral("Peru"), false), QStringLiteral("http://127.0.0.1:9/images/Flags/Peru.jpg"));
    }

    void recordingsFolders()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        const QString music = fx.home() + QStringLiteral("/Music/Ondavia");
        QCOMPARE(s.GetMusicRecordingsFolder(), music);
        QVERIFY(QFileInfo(music).isDir());
        // While the default folder is in use there is no subfolder for each station, and the
        // answer is an empty string.
        QCOMPARE(s.GetMusicRecordingsSubfolder(QStringLiteral("Station: One")), QString());

        // A relative name is taken from the program folder, not from the current working folder.
        s.SetMusicRecordingsFolder(QStringLiteral("Rec"));
        QCOMPARE(s.GetMusicRecordingsFolder(), fx.programFolder() + QStringLiteral("/Rec"));

        const QString abs = fx.root() + QStringLiteral("/recs");
        s.SetMusicRecordingsFolder(abs);
        QCOMPARE(s.GetMusicRecordingsFolder(), abs);
        // The station's name passes through the folder name rules: the colon becomes a hyphen and
        // the at sign is dropped, so "Station: One@" ends as "Station- One". The call creates that
        // folder too.
        const QString sub = s.GetMusicRecordingsSubfolder(QStringLiteral("Station: One@"));
        QCOMPARE(sub, QDir::toNativeSeparators(abs + QStringLiteral("/Station- One")));
        QVERIFY(QFileInfo(sub).isDir());

        QCOMPARE(s.GetVideoRecordingsFolder(), QDir::toNativeSeparators(fx.home() + QStringLiteral("/Videos/Ondavia")));
    }

    // The path helpers of the program's files, downloads and web images,
    // the last logo folder, the Live365 session test and the full stop.
    void smallPathAndValueHelpers()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        QCOMPARE(s.GetDownloadsFolder(), s.GetDataFolder() + QStringLiteral("/Downloads"));
        QCOMPARE(s.GetDownloadsFilePath(QStringLiteral("a.mp4")), s.GetDataFolder() + QStringLiteral("/Downloads/a.mp4"));
        const QString abs = fx.root() + QStringLiteral("/videos");
        // As with music, the subfolder appears once a recordings folder has been set, and asking
        // for it creates it.
        s.SetVideoRecordingsFolder(abs);
        const QString sub = s.GetVideoRecordingsSubfolder(QStringLiteral("Clips"));
        QCOMPARE(sub, QDir::toNativeSeparators(abs + QStringLiteral("/Clips")));
        QVERIFY(QFileInfo(sub).isDir());

        QCOMPARE(s.GetNewLogoPath(), s.GetLogosFolder());
        s.SetNewLogoPath(fx.root() + QStringLiteral("/picked"));
        QCOMPARE(s.GetNewLogoPath(), fx.root() + QStringLiteral("/picked"));

        QVERIFY(!s.HasLive365SessionID());
        s.SetLive365SessionID(QStringLiteral("abc"));
        QVERIFY(s.HasLive365SessionID());

        // The address is cleared first so that the check does not depend on one set earlier.
        // Without an address an image has an empty URL and not a half-built one.
        AppSettings::SetWebServerUrl(QString());
        QCOMPARE(AppSettings::GetWebImageUrl(QStringLiteral("x.png")), QString());
        AppSettings::SetWebServerUrl(QStringLiteral("http://127.0.0.1:9"));
        QCOMPARE(AppSettings::GetWebImageUrl(QStringLiteral("x.png")), QStringLiteral("http://127.0.0.1:9/images/x.png"));
        QCOMPARE(AppSettings::GetOnlineApplicationHelpUrl(),
                 QStringLiteral("http://127.0.0.1:9/ondavia.aspx/help/html/application.htm"));
        AppSettings::SetWebServerUrl(QString());

        QCOMPARE(appendFullStop(QStringLiteral("Done")), QStringLiteral("Done."));
        // An empty text gets its full stop as well, so a caller that wants no output for it has to
        // check beforehand.
        QCOMPARE(appendFullStop(QString()), QStringLiteral("."));
    }

    void databasePathPerProfile()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        // The shipped template lies in the program's Database folder. GetDatabasePath() copies it
        // to the data folder on first use, and the word "template" makes the copy recognisable.
        writeFile(fx.programFolder() + QStringLiteral("/Database/stationhistory.sqlite"), "template");
        // Answers and records message boxes while it lives, so the failure provoked further down
        // can be examined and no dialog waits for a user.
        QT_EXT::ScopedMessageBoxAnswers boxes;

        const QString common = s.GetDatabasePath(QStringLiteral("stationhistory"));
        QCOMPARE(common, s.GetDataFolder() + QStringLiteral("/Database/stationhistory.sqlite"));
        QCOMPARE(readFile(common), QByteArray("template"));

        UserInfo user;
        user.userId = QStringLiteral("7");
        // The colon cannot stay in a file name. It becomes a hyphen, which gives the prefix
        // "My-Name_" for this user's databases and wish list.
        user.userName = QStringLiteral("My:Name");
        s.SetUserInfo(user);
        const QString live = s.GetDatabasePath(QStringLiteral("stationhistory"));
        QCOMPARE(live, s.GetDataFolder() + QStringLiteral("/Database/My-Name_stationhistory.sqlite"));
        // The user's database starts from the shipped template under its own name and does not
        // take over the common file's name.
        QCOMPARE(readFile(live), QByteArray("template"));
        // Stands in for a database with user data in it. Copying the template again on a later
        // call would wipe that data.
        writeFile(live, "used");
        QCOMPARE(s.GetDatabasePath(QStringLiteral("stationhistory")), live);
        QCOMPARE(readFile(live), QByteArray("used")); // a second call copies nothing
        QCOMPARE(boxes.count(), 0);

        // There is no template called Application.sqlite. The path is returned all the same, and
        // the failure is reported by one critical box naming source and target, so the returned
        // file may not exist.
        const QString missing = s.GetDatabasePath(QStringLiteral("Application"));
        QCOMPARE(missing, s.GetDataFolder() + QStringLiteral("/Database/My-Name_Application.sqlite"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Critical);
        QCOMPARE(boxes.last().text, QStringLiteral("Failed to copy database\n%1\n%2")
                                     .arg(fx.programFolder() + QStringLiteral("/Database/Application.sqlite"), missing));
        QCOMPARE(s.GetWishListFile(), s.GetDataFolder() + QStringLiteral("/My-Name_wishlist.xml"));
        // Without a user the prefix disappears and the common file name applies again.
        s.ClearUserInfo();
        QCOMPARE(s.GetWishListFile(), s.GetDataFolder() + QStringLiteral("/wishlist.xml"));
    }

    // ---- store ---------------------------------------------------------------------------
    void validNames_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        // The nine characters between the letters each become a hyphen, while the line feed at the
        // end is removed and not replaced: ten letters and nine hyphens remain.
        QTest::newRow("separators") << "a/b:c\\d|e?f*g%h<i>j\n" << "a-b-c-d-e-f-g-h-i-j" << "a-b-c-d-e-f-g-h-i-j";
        QTest::newRow("quote") << "say \"hi\"" << "say -hi-" << "say -hi-";
        QTest::newRow("tabs and returns") << "a\tb\rc" << "abc" << "abc";
        // The only row in which the two rules differ: the at sign is allowed in a file name and
        // dropped from a folder name.
        QTest::newRow("at sign") << "me@home" << "me@home" << "mehome";
        // Spaces at either end are kept, so these functions do no trimming.
        QTest::newRow("untouched") << " Radio 1 " << " Radio 1 " << " Radio 1 ";
    }

    void validNames()
    {
        QFETCH(QString, input);
        QFETCH(QString, file);
        QFETCH(QString, folder);
        // Both functions change their argument in place, so each gets a fresh copy of the input.
        QString a = input;
        validFileName(a);
        QCOMPARE(a, file);
        QString b = input;
        validFolderName(b);
        QCOMPARE(b, folder);
    }

    void backupOfAFolderNamedIni()
    {
        SettingsFixture fx;
        // A config home whose name holds ".ini".
        const QString config = fx.root() + QStringLiteral("/my.ini.d");
        QDir().mkpath(config);
        // The variable is set before the restart, so the settings file lies below the folder with
        // ".ini" in its name.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        AppSettings &s = fx.restart();
        s.SetVolume(3);
        s.BackupSettingsFile();
        // Only the ending of the file name may turn into .bak. Replacing ".ini" wherever it occurs
        // in the path would also alter "my.ini.d" and point to a folder that does not exist.
        QVERIFY(QFileInfo::exists(config + QStringLiteral("/Ondavia/Quenvale/Ondavia.bak")));
    }

    // A settings file with a value the settings reader would turn into four
    // billion list entries: the program starts, the value is gone, the other
    // settings are read, and the file as it was is kept beside it.
    void unboundedVariantIsTakenOutAtStart()
    {
        SettingsFixture fx;
        fx.settings().SetVolume(7);
        const QString file = fx.settings().GetSettingsFileName();
        QSettings().sync();
        QByteArray text = readFile(file);
        // Without this header the replacement below would find nothing, and the test would pass
        // without a harmful value in the file.
        QVERIFY(text.contains("[General]"));
        text.replace("[General]\n", "[General]\nHugeList=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)\n");
        writeFile(file, text);

        AppSettings &next = fx.restart();
        QCOMPARE(next.GetVolume(), 7);
        QVERIFY(!fileHasKey(file, QStringLiteral("HugeList")));
        // The copy must equal the text before the start byte for byte, including the value that
        // was taken out, so nothing of the user's file is lost.
        QCOMPARE(readFile(file + QStringLiteral(".damaged")), text);
    }

    // A secret found in clear in the settings file is sealed at the start,
    // and neither the file nor its backup can be read by others or holds it.
    void plainSecretsSealedAtStartAndFilesPrivate()
    {
        SettingsFixture fx;
        const QString file = fx.settings().GetSettingsFileName();
        {
            // The block ends the life of this QSettings object, which writes its values to the
            // file before the permissions are changed and the program restarts.
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue(QStringLiteral("ftp_host"), QStringLiteral("ftp.example"));
            settings.setValue(QStringLiteral("ftp_password"), QStringLiteral("plain-ftp-secret"));
            settings.setValue(QStringLiteral("Proxy"), QStringLiteral("bob:plain-proxy-secret@proxy.example:3128"));
        }
        // Opens the file to the group and to others on purpose, so the later check proves that the
        // start tightens the permissions and does not just find them tight.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                        | QFileDevice::ReadGroup);
        AppSettings &s = fx.restart();
        // Owner read and write, nothing for the group or others.
        const auto isPrivate = [](const QString &path) {
            // In Qt's permission flags the mask 0x0077 covers read, write and execute for the
            // group (0x0070) and for others (0x0007), so a single such bit makes the result false.
            // A missing file has no owner bits and fails too.
            const QFileDevice::Permissions mode = QFile::permissions(path);
            return mode.testFlag(QFileDevice::ReadOwner) && mode.testFlag(QFileDevice::WriteOwner)
                && (mode & 0x0077) == 0;
        };
        const QByteArray text = readFile(file);
        // An unreadable file would give an empty array, in which neither secret could be found,
        // and the two checks below would then prove nothing.
        QVERIFY(!text.isEmpty());
        QVERIFY(!text.contains("plain-ftp-secret"));
        QVERIFY(!text.contains("plain-proxy-secret"));
        QVERIFY(isPrivate(file));
        // The program still reads them.
        AppSettings::FtpLogin login;
        // Sealing has to be reversible for the program: the getters return the secrets in clear
        // although the file no longer holds them so.
        s.GetFtpLogin(login);
        QCOMPARE(login.password, QStringLiteral("plain-ftp-secret"));
        QVERIFY(s.GetProxy().contains(QStringLiteral("plain-proxy-secret")));
        // Later writes keep the file private; the backup is private too.
        s.SetVolume(4);
        // Storing a value may put a new file in place of the old one, and a new file does not
        // inherit the old one's permissions by itself. The mode is therefore checked again after a
        // write.
        QSettings().sync();
        QVERIFY(isPrivate(file));
        s.BackupSettingsFile();
        const QString bak = s.GetSettingsFolder() + QStringLiteral("/Quenvale/Ondavia.bak");
        QVERIFY(QFileInfo::exists(bak));
        QVERIFY(!readFile(bak).contains("plain-ftp-secret"));
        QVERIFY(isPrivate(bak));
    }

    void backupIsMadeOnce()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        s.SetVolume(1);
        s.BackupSettingsFile();
        const QString bak = s.GetSettingsFolder() + QStringLiteral("/Quenvale/Ondavia.bak");
        QVERIFY(QFileInfo::exists(bak));
        // The first backup is kept as bytes while the volume is 1. The second request comes with
        // volume 2 and must leave the file alone, so the backup still shows the state at the first
        // call.
        const QByteArray first = readFile(bak);
        s.SetVolume(2);
        s.BackupSettingsFile();
        QCOMPARE(readFile(bak), first);
    }

    void restoreSettingsFile()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        s.SetVolume(1);
        s.RestoreSettingsFile(); // nothing unpacked: unchanged
        QCOMPARE(s.GetVolume(), 1);
        // This is where an unpacked backup leaves its settings. RestoreSettingsFile() takes them
        // over, and the object returns 77 at once, without a restart.
        writeFile(s.GetDataFolder() + QStringLiteral("/Database/Ondavia.ini"), "[General]\nVolume=77\n");
        s.RestoreSettingsFile();
        QCOMPARE(s.GetVolume(), 77);
    }

    // The GUI thread's reads and writes share one open settings file: each
    // write is in the file when the call returns, and other threads, which
    // open their own, see the same values both ways.
    void valuesReachTheFileAndEveryThread()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        const QString file = s.GetSettingsFileName();
        s.SetVolume(42);
        // Reads the raw bytes and not a settings object, which could answer from memory. The
        // file's text is printed on failure.
        QVERIFY2(readFile(file).contains("Volume=42"), readFile(file).constData());
        // The key is not in the file, so the toggle starts from the given default of false, and
        // both the return value and the stored value are true.
        const bool toggled = AppSettings::toggleValue(QStringLiteral("SomeSwitch"), false);
        QVERIFY(toggled);
        QVERIFY(readFile(file).contains("SomeSwitch=true"));

        // A value the test never stores, so a worker that did not run cannot pass for one that
        // read the volume.
        int seenThere = -1;
        // The worker only notes what it reads, and the comparison is made in the test's own thread
        // after the wait. The captured variables outlive the thread because wait() comes before
        // the end of this method.
        QThread *worker = QThread::create([&] {
            seenThere = s.GetVolume();
            s.SetVolume(43);
        });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        QCOMPARE(seenThere, 42);
        // The GUI thread's open settings held 42 until now and must notice the 43 that the worker
        // stored through its own.
        QCOMPARE(s.GetVolume(), 43);
        QVERIFY(readFile(file).contains("Volume=43"));
    }

    // A value the file holds already leaves the file as it is (each write
    // rewrites the whole file); a new value, or one the file no longer
    // holds because it was changed outside, is written.
    void storedValueIsNotWrittenAgain()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        const QString file = s.GetSettingsFileName();
        // A second name for the file as written: a rewrite puts a new file
        // in its place, which has one name only.
        auto links = [&file] {
            struct stat st {};
            return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_nlink) : -1;
        };
        s.SetVolume(42);
        AppSettings::writeValue(QStringLiteral("SomeSwitch"), true);
        AppSettings::writeValue(QStringLiteral("SomeText"), QStringLiteral("a b"));
        // The second name keeps the old file alive after a rewrite. While nothing is rewritten
        // both names mean the same file and the count is 2; after a rewrite the settings file is a
        // new one with a count of 1.
        const QByteArray peek = QFile::encodeName(file + QStringLiteral(".peek"));
        QCOMPARE(::link(QFile::encodeName(file).constData(), peek.constData()), 0);
        QCOMPARE(links(), 2);
        // The same three values again, one number, one switch and one text, since each type could
        // fail the comparison with the stored value in its own way.
        s.SetVolume(42);
        AppSettings::writeValue(QStringLiteral("SomeSwitch"), true);
        AppSettings::writeValue(QStringLiteral("SomeText"), QStringLiteral("a b"));
        QCOMPARE(links(), 2);

        s.SetVolume(43);
        QCOMPARE(links(), 1);
        QVERIFY(readFile(file).contains("Volume=43"));
        ::unlink(peek.constData());

        // Changed outside: the same value as before is written again.
        QByteArray text = readFile(file);
        text.replace("Volume=43", "Volume=5");
        // The file is removed before it is written anew, as an outside program that replaces files
        // would do it.
        QFile::remove(file);
        writeFile(file, text);
        // The object itself stored 43 last. It has to compare with what the file holds now, which
        // is 5, or the request would be taken for a repeat and skipped.
        s.SetVolume(43);
        QVERIFY2(readFile(file).contains("Volume=43"), readFile(file).constData());
        QCOMPARE(s.GetVolume(), 43);
        // The rewrite after the outside change must keep the file's other keys.
        QCOMPARE(fileValue(file, QStringLiteral("SomeSwitch")).toBool(), true);
    }

    void webSitesDefaultEntry()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        const auto &sites = s.GetCustomWebSites().sites();
        QCOMPARE(sites.size(), 1);
        QCOMPARE(sites.first()->info().name, QStringLiteral("BBC Podcasts"));
        QVERIFY(sites.first()->info().url.endsWith(QStringLiteral("/podcasts.mp")));
        // The one default site comes from the program. Asking for the list must not create the
        // user's file.
        QVERIFY(!QFileInfo::exists(s.GetWebsitesFile()));
    }

    void removePathRemovesTrees()
    {
        QTemporaryDir dir;
        const QString tree = dir.path() + QStringLiteral("/a");
        writeFile(tree + QStringLiteral("/b/c.txt"), "x");
        writeFile(tree + QStringLiteral("/d.txt"), "x");
        removePath(tree + QStringLiteral("/d.txt"));
        QVERIFY(!QFileInfo::exists(tree + QStringLiteral("/d.txt")));
        QVERIFY(QFileInfo::exists(tree + QStringLiteral("/b/c.txt")));
        // With true as second argument only an empty folder is removed. The folder still holds
        // c.txt, so it stays; without the argument the call further down removes the whole tree.
        removePath(tree + QStringLiteral("/b"), true); // not empty: stays
        QVERIFY(QFileInfo::exists(tree + QStringLiteral("/b")));
        removePath(tree);
        QVERIFY(!QFileInfo::exists(tree));
    }

    // ---- profiles and account ----------------------------------------------------------
    void profiles()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        const QString common = s.GetSettingsFileName();
        s.SetVolume(33);

        // A user without a name has no profile, so the common settings file stays in use.
        UserInfo nobody;
        s.UseUserSettings(common, nobody);
        QCOMPARE(s.GetSettingsFileName(), common);

        UserInfo anna;
        anna.userId = QStringLiteral("42");
        anna.userName = QStringLiteral("Anna");
        s.SetUserInfo(anna);
        const QString profileFile = s.GetSettingsFolder() + QStringLiteral("/Anna/Ondavia.ini");
        QCOMPARE(s.GetSettingsFileName(), profileFile);
        QCOMPARE(s.GetVolume(), 33); // started as a copy of the common file
        // The name goes to the profile's own file, while the common file notes the user's id.
        QCOMPARE(fileValue(profileFile, QStringLiteral("username")).toString(), QStringLiteral("Anna"));
        QCOMPARE(fileValue(common, QStringLiteral("userid")).toString(), QStringLiteral("42"));

        // From here the two files differ: 44 in the profile and 33 in the common file.
        // GetUserInfo() turns to the profile again, and copying the common file once more would
        // bring the 33 back.
        s.SetVolume(44);
        UserInfo read;
        s.GetUserInfo(read);
        QCOMPARE(read.userName, QStringLiteral("Anna"));
        QCOMPARE(read.userId, QStringLiteral("42"));
        QCOMPARE(s.GetVolume(), 44); // a second switch copied nothing

        s.ClearUserInfo();
        UserInfo cleared;
        s.GetUserInfo(cleared);
        QCOMPARE(cleared.userName, QString());
        QCOMPARE(s.GetSettingsFileName(), common);
        // The common file never saw the profile's 44. Signing out switches files and leaves the
        // profile's folder in place for the next time.
        QCOMPARE(s.GetVolume(), 33);
        QVERIFY(QFileInfo(s.GetSettingsFolder() + QStringLiteral("/Anna")).isDir());
    }

    void profileNamesStayInsideTheSettingsFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        // A name made only of dots would mean the settings folder or its parent, so its dots
        // become hyphens. In a longer name such as "../../etc" it is enough to replace the
        // slashes: "..-..-etc" is one ordinary folder name.
        QTest::newRow("dot dot") << ".." << "--";
        QTest::newRow("dot") << "." << "-";
        QTest::newRow("path") << "../../etc" << "..-..-etc";
        QTest::newRow("slashes") << "/tmp/x" << "-tmp-x";
    }

    void profileNamesStayInsideTheSettingsFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        UserInfo user;
        user.userName = name;
        s.SetUserInfo(user);
        const QString file = s.GetSettingsFileName();
        // The profile's folder must lie directly in the settings folder, whatever path the user's
        // name spells.
        QCOMPARE(file, s.GetSettingsFolder() + QLatin1Char('/') + folder + QStringLiteral("/Ondavia.ini"));
        QVERIFY(QFileInfo(file).absoluteFilePath().startsWith(s.GetSettingsFolder() + QLatin1Char('/')));
    }

    void adminUsers()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        UserInfo user;
        user.userName = QStringLiteral("SuperAdmin");
        s.SetUserInfo(user);
        // Without a list of administrators nobody is one, not even a user whose name contains the
        // word.
        QVERIFY(!s.IsAdminUser());
        s.SetAdminUsers({QStringLiteral("Admin"), QString()});
        // An entry matches as part of the name, so "Admin" covers "SuperAdmin". Case counts:
        // "admin" further down does not match.
        QVERIFY(s.IsAdminUser());
        QCOMPARE(s.GetSettingsFileName(), s.GetSettingsFolder() + QStringLiteral("/SuperAdmin/Ondavia.ini"));
        s.SetAdminUsers({QStringLiteral("admin")});
        QVERIFY(!s.IsAdminUser());
    }

    void langFileInBothFiles()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        s.SetLangFile(QStringLiteral("English.lng"));
        // English.lng counts as the default language file, in contrast to an empty name.
        QVERIFY(s.IsDefaultLangFile());
        UserInfo user;
        user.userName = QStringLiteral("Bo");
        s.SetUserInfo(user);
        // The profile was copied from the common file: it holds the language too.
        QCOMPARE(s.GetLangFile(), QStringLiteral("English.lng"));
        s.SetLangFile(QStringLiteral("Deutsch.lng"));
        QCOMPARE(s.GetLangFile(), QStringLiteral("Deutsch.lng"));
        // Only in the common file: still found.
        AppSettings::writeValue(QStringLiteral("LangFile"), QString());
        // The line before empties the entry in the profile. This call turns writeValue() to the
        // common file, so Polski.lng is stored only there, and GetLangFile() has to look past the
        // empty entry to find it.
        AppSettings::useCommonSettings();
        AppSettings::writeValue(QStringLiteral("LangFile"), QStringLiteral("Polski.lng"));
        QCOMPARE(s.GetLangFile(), QStringLiteral("Polski.lng"));
    }

    // ---- dated checks --------------------------------------------------------------
    void cleanUpDue_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("due");
        // The rows are counted from the current day, which puts the limit of seven days to the
        // test on whatever date it runs.
        const QDate today = QDate::currentDate();
        // Zero days switches the clean-up off, however long ago it last ran.
        QTest::newRow("off") << 0 << today.addDays(-100).toString(Qt::TextDate) << false;
        QTest::newRow("never ran") << 7 << QString() << true;
        // The limit is included: seven days after the last run it is due, after six it is not.
        QTest::newRow("seven days ago") << 7 << today.addDays(-7).toString(Qt::TextDate) << true;
        QTest::newRow("six days ago") << 7 << today.addDays(-6).toString(Qt::TextDate) << false;
        // A date that cannot be read is treated like a missing one, so the clean-up runs. The
        // online backup further down decides the opposite way.
        QTest::newRow("unreadable") << 7 << QStringLiteral("not a date") << true;
    }

    void cleanUpDue()
    {
        QFETCH(int, days);
        QFETCH(QString, stored);
        QFETCH(bool, due);
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        s.SetCleanUpOldRecordingsDays(days);
        // An empty text leaves the key out of the file altogether, which is the state of a program
        // that has never cleaned up.
        if (!stored.isEmpty())
            s.SetCleanUpOldRecordingsDate(stored);
        QCOMPARE(s.IsCleanUpOn(), days > 0);
        QCOMPARE(s.IsCleanUpDue(), due);
    }

    void onlineBackupDue_data()
    {
        QTest::addColumn<uint>("days");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<bool>("due");
        const QDate today = QDate::currentDate();
        // The suffix u matters, because the column is declared as uint and Qt Test rejects a row
        // whose value has another type.
        QTest::newRow("days 0") << 0u << true << today.addDays(-30).toString(Qt::TextDate) << false;
        QTest::newRow("automatic off") << 7u << false << today.addDays(-30).toString(Qt::TextDate) << false;
        // Without a readable refresh date there is nothing to count from, and no backup is due.
        QTest::newRow("no date") << 7u << true << QString() << false;
        QTest::newRow("unreadable") << 7u << true << QStringLiteral("garbage") << false;
        QTest::newRow("exactly due") << 7u << true << today.addDays(-7).toString(Qt::TextDate) << true;
        QTest::newRow("not yet") << 7u << true << today.addDays(-6).toString(Qt::TextDate) << false;
    }

    void onlineBackupDue()
    {
        QFETCH(uint, days);
        QFETCH(bool, automatic);
        QFETCH(QString, refresh);
        QFETCH(bool, due);
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        s.SetBackupOnlineDays(days);
        s.SetAutoBackupOnline(automatic);
        // RefreshDate is the day the interval is counted from. It is written directly because
        // SetRefreshDate() takes no date and stores the current day.
        if (!refresh.isEmpty())
            AppSettings::writeValue(QStringLiteral("RefreshDate"), refresh);
        QCOMPARE(s.IsOnlineBackupDue(), due);
    }

    void multipleStreamsWithCtrl()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        QWidget w;
        // Holding Ctrl reverses the stored choice. With the setting on, the answer is true without
        // the key and false with it; with the setting off, it is false without the key and true
        // with it.
        QVERIFY(s.UseMultipleStreams());
        QTest::keyPress(&w, Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(!s.UseMultipleStreams());
        s.SetMultipleStreams(false);
        QVERIFY(s.UseMultipleStreams());
        // Releasing the key brings the plain setting back and leaves no pressed modifier behind
        // for later tests.
        QTest::keyRelease(&w, Qt::Key_Control, Qt::NoModifier);
        QVERIFY(!s.UseMultipleStreams());
    }

    void refreshDate()
    {
        SettingsFixture fx;
        AppSettings &s = fx.settings();
        QVERIFY(!s.HasRefreshDate());
        s.SetRefreshDate();
        QVERIFY(s.HasRefreshDate());
        QDate date;
        // The date comes back through the argument, and the return value tells whether there is
        // one to use.
        QVERIFY(s.GetRefreshDate(date));
        QCOMPARE(date, QDate::currentDate());
    }
};

// Supplies main(), which creates the application object and runs the private slots. The include
// after it is needed because the class with Q_OBJECT is declared in a source file, so its
// generated meta-object code has to be compiled in here.
QTEST_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
