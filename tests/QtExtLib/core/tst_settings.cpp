/*
 * Checks where Settings puts a program's data and configuration, and its static helpers for fonts,
 * window geometry, XML text and deleting trees. The environment is pointed at a temporary home
 * before each test, then setup() on a Settings object decides the folders and redirects the
 * default QSettings. After that a plain QSettings() opens the chosen file, which is how the tests
 * look at what was stored. The temporary home is shared by the tests, so they work in differently
 * named subfolders of it.
 */
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function. The variables must be in place before any
    // setup(), because the expected data and configuration folders are built from them; otherwise
    // the tests would write into the user's real ones.
    void init()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/config")));
    }

    void portableRule_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("portable");
        QTest::newRow("own folder") << "/home/anna/MiniVideoPlayerOD" << true;
        QTest::newRow("installed") << "/usr/lib/ondavia" << false;
        QTest::newRow("opt") << "/opt/Ondavia/bin" << false;
        // Matches /usr only because portableRule() asks for a case-insensitive comparison.
        QTest::newRow("letter case") << "/USR/lib/ondavia" << false;
        // A prefix has to match a whole folder name: /usrx begins with the same letters as /usr
        // but does not lie inside it.
        QTest::newRow("similar name") << "/usrx/ondavia" << true;
    }

    void portableRule()
    {
        QFETCH(QString, folder);
        QFETCH(bool, portable);
        QCOMPARE(QT_EXT::Settings::isPortableFolder(folder, QT_EXT::Settings::systemPrefixes(), Qt::CaseInsensitive),
                 portable);
    }

    // Runs setup() three times: an ordinary folder, the same folder with a marker file, and a
    // system folder. Each Settings lives in its own block, so it is destroyed before the next one
    // redirects QSettings again.
    void setupPortableAndInstalled()
    {
        const QString app = m_home.path() + QStringLiteral("/app");
        QDir().mkpath(app);
        {
            // Outside the system folders but not asked for (a build folder,
            // an installation under ~/.local): the XDG folders.
            QT_EXT::Settings settings(nullptr, QStringLiteral("MiniVideoPlayerOD"), QStringLiteral("Quenvale"));
            // Stands in for the folder of the running program and has to come before setup(),
            // which bases its decision on it.
            settings.setApplicationFolder(app);
            settings.setup();
            QVERIFY(!settings.isPortable());
            QCOMPARE(settings.dataFolder(), m_home.path() + QStringLiteral("/share/MiniVideoPlayerOD"));
            QCOMPARE(QSettings().fileName(), m_home.path() + QStringLiteral("/config/Quenvale/MiniVideoPlayerOD.ini"));
            // Without the marker, setup() must leave nothing behind in the program folder.
            QCOMPARE(QDir(app).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        }
        // Asked for: a file named "portable" beside the program.
        QFile marker(app + QStringLiteral("/portable"));
        // Opening for writing creates the file, and it stays empty: its presence alone asks for
        // portable mode.
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        {
            QT_EXT::Settings settings(nullptr, QStringLiteral("MiniVideoPlayerOD"), QStringLiteral("Quenvale"));
            settings.setApplicationFolder(app);
            settings.setup();
            QVERIFY(settings.isPortable());
            QCOMPARE(settings.dataFolder(), app);
            QCOMPARE(QSettings().fileName(), app + QStringLiteral("/Quenvale/MiniVideoPlayerOD.ini"));
            QCOMPARE(settings.dataFilePath(QStringLiteral("x.txt")), app + QStringLiteral("/x.txt"));
            QCOMPARE(settings.applicationFilePath(QStringLiteral("y")), app + QStringLiteral("/y"));
        }
        {
            QT_EXT::Settings settings(nullptr, QStringLiteral("MiniVideoPlayerOD"), QStringLiteral("Quenvale"));
            settings.setApplicationFolder(QStringLiteral("/usr/lib/ondavia"));
            settings.setup();
            QVERIFY(!settings.isPortable());
            const QString data = m_home.path() + QStringLiteral("/share/MiniVideoPlayerOD");
            QCOMPARE(settings.dataFolder(), data);
            // The path must exist as a folder once setup() is done, so callers can write into it
            // straight away.
            QVERIFY(QFileInfo(data).isDir());
            QCOMPARE(QSettings().fileName(), m_home.path() + QStringLiteral("/config/Quenvale/MiniVideoPlayerOD.ini"));
        }
    }

    void fontsAndGeometry()
    {
        QT_EXT::Settings settings(nullptr, QStringLiteral("MiniVideoPlayerOD"), QStringLiteral("Quenvale"));
        settings.setApplicationFolder(m_home.path() + QStringLiteral("/fonts"));
        settings.setup();
        QFont font(QStringLiteral("Mine"), 14);
        // Index 0 with no stored application font leaves the caller's font as it came.
        QT_EXT::Settings::loadFont(font, 0);
        QCOMPARE(font.family(), QStringLiteral("Mine")); // no AppFont: unchanged
        // Nothing is stored for index 3 either, yet here a default replaces the caller's font: 8
        // points for index 3, 9 for index 1.
        QT_EXT::Settings::loadFont(font, 3);
        // family() returns the name asked for, not the font the system found, so this holds on
        // machines without that font.
        QCOMPARE(font.family(), QStringLiteral("Segoe UI"));
        QCOMPARE(font.pointSize(), 8);
        QT_EXT::Settings::loadFont(font, 1);
        QCOMPARE(font.pointSize(), 9);
        // The index becomes part of the key, so index 2 is stored as SettingsFonts2.
        QT_EXT::Settings::saveFont(QFont(QStringLiteral("Stored"), 12), 2);
        QVERIFY(QSettings().contains(QStringLiteral("SettingsFonts2")));
        QFont stored;
        QT_EXT::Settings::loadFont(stored, 2);
        QCOMPARE(stored.family(), QStringLiteral("Stored"));
        QT_EXT::Settings::saveAppFont(QFont(QStringLiteral("App"), 10));
        QFont app;
        QVERIFY(QT_EXT::Settings::loadAppFont(app));
        QCOMPARE(app.family(), QStringLiteral("App"));

        QWidget w;
        // The object name forms the key, "Window" plus "Player". The second widget gets the stored
        // size only because it carries the same name.
        w.setObjectName(QStringLiteral("Player"));
        w.resize(333, 222);
        QT_EXT::Settings::saveWindowGeometry(&w);
        QVERIFY(QSettings().contains(QStringLiteral("WindowPlayer")));
        QWidget again;
        again.setObjectName(QStringLiteral("Player"));
        QT_EXT::Settings::restoreWindowGeometry(&again);
        QCOMPARE(again.size(), QSize(333, 222));
    }

    void xmlEscape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("all") << "<a href=\"x\">'&'</a>" << "&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;";
        // Input is taken as plain text even when it looks like an entity: its "&" becomes "&amp;",
        // giving "&amp;lt;".
        QTest::newRow("entity escaped again") << "&lt;" << "&amp;lt;";
        QTest::newRow("plain") << "plain" << "plain";
    }

    void xmlEscape()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        // Works in place, so the fetched text itself is compared afterwards.
        QT_EXT::Settings::xmlEscape(text);
        QCOMPARE(text, escaped);
    }

    void removePath()
    {
        const QString root = m_home.path() + QStringLiteral("/tree");
        QDir().mkpath(root + QStringLiteral("/a/b"));
        QFile(root + QStringLiteral("/a/b/f")).open(QIODevice::WriteOnly);
        QFile(root + QStringLiteral("/g")).open(QIODevice::WriteOnly);
        const QString outside = m_home.path() + QStringLiteral("/outside");
        QDir().mkpath(outside);
        QFile(outside + QStringLiteral("/keep")).open(QIODevice::WriteOnly);
        // Points from inside the tree to a folder beside it. A removal that followed links would
        // delete the "keep" file there.
        QFile::link(outside, root + QStringLiteral("/link"));

        QT_EXT::Settings::removePath(root + QStringLiteral("/g"));
        QVERIFY(!QFile::exists(root + QStringLiteral("/g")));
        // With true as second argument the named folder itself must survive; the call on root
        // below leaves the argument out, and there the folder goes too.
        QT_EXT::Settings::removePath(root + QStringLiteral("/a"), true);
        QVERIFY(QFileInfo(root + QStringLiteral("/a")).isDir());
        QT_EXT::Settings::removePath(root);
        QVERIFY(!QFileInfo::exists(root));
        // A link inside the tree is removed as a link; what it points to stays.
        QVERIFY(QFile::exists(outside + QStringLiteral("/keep")));
    }

private:
    // Lives as long as the test object, and its destructor deletes the folder with whatever the
    // tests left in it.
    QTemporaryDir m_home;
};

// A QWidget needs a full QApplication, which this macro creates.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
