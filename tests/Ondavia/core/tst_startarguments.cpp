// What the command line asks for, and the clean-up behind "/uninstall".
#include "core/datafoldercleaner.h"
#include "core/startarguments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The first four slots feed argument lists to StartArguments, the others let DataFolderCleaner
// loose on folders built for the purpose. The cleaner takes the folder to clean, the default data
// folder and the home folder as parameters, so temporary folders can play these parts.
class TestStartArguments : public QObject
{
    Q_OBJECT

private slots:
    void switches_data();
    void switches();
    void targets_data();
    void targets();
    void cleanerRefuses_data();
    void cleanerRefuses();
    void cleanerDeletesOnlyOwnEntries();
    void defaultFolderGoesAsAWhole();
    void linkedFolderIsNotFollowed();
};

void TestStartArguments::switches_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("uninstall");
    QTest::addColumn<bool>("scheduled");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("play");
    QTest::newRow("none") << QStringList() << false << false << QString() << false;
    QTest::newRow("uninstall") << QStringList{"/uninstall"} << true << false << QString() << false;
    QTest::newRow("capitals") << QStringList{"/UNINSTALL"} << true << false << QString() << false;
    // The switch has to be the whole argument. A search for the text anywhere inside it would
    // start an uninstall here.
    QTest::newRow("contained is no switch") << QStringList{"x/uninstallx"} << false << false << QString() << false;
    QTest::newRow("scheduled") << QStringList{"/Scheduled"} << false << true << QString() << false;
    QTest::newRow("language") << QStringList{"/lang=German"} << false << false << "German" << false;
    QTest::newRow("language in capitals") << QStringList{"/LANG=German"} << false << false << "German" << false;
    // The language of the first argument counts, while the switch behind it leaves scheduled at
    // false.
    QTest::newRow("only the first argument") << QStringList{"/lang=German", "/scheduled"} << false << false << "German" << false;
    QTest::newRow("second argument ignored") << QStringList{"song.mp3", "/uninstall"} << false << false << QString() << false;
    QTest::newRow("play") << QStringList{"/PLAY"} << false << false << QString() << true;
    // Here and in the next row a path contains the text of a switch, and must still be taken as a
    // path.
    QTest::newRow("path holding /play") << QStringList{"/home/me/play/list.m3u"} << false << false << QString() << false;
    QTest::newRow("path holding /scheduled") << QStringList{"/srv/scheduled/x"} << false << false << QString() << false;
    QTest::newRow("empty language") << QStringList{"/lang="} << false << false << QString() << false;
}

void TestStartArguments::switches()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, uninstall);
    QFETCH(bool, scheduled);
    QFETCH(QString, language);
    QFETCH(bool, play);

    const StartArguments start = StartArguments::parse(arguments, QDir::currentPath());
    // The action is reduced to uninstall or not, so a row says nothing about which other action
    // was chosen.
    QCOMPARE(start.action == StartArguments::Uninstall, uninstall);
    QCOMPARE(start.scheduled, scheduled);
    // The message stays "Ondavia" for the uninstall and language rows too. The row with song.mp3
    // needs a current folder without such a file, because the path of a target that is found is
    // added to the message, as targets() shows.
    QCOMPARE(start.startMessage, scheduled ? QStringLiteral("scheduled") : QStringLiteral("Ondavia"));
    QCOMPARE(start.languageName, language);
    QCOMPARE(StartArguments::isPlayStart(arguments), play);
}

void TestStartArguments::targets_data()
{
    // Arguments in a folder that holds "station.pls"; "@" stands for that
    // folder. The target is what plays; empty for nothing.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("target");
    QTest::newRow("name in the folder") << QStringList{"station.pls"} << "@/station.pls";
    QTest::newRow("full path") << QStringList{"@/station.pls"} << "@/station.pls";
    QTest::newRow("file address") << QStringList{"file://@/station.pls"} << "@/station.pls";
    QTest::newRow("missing file") << QStringList{"gone.pls"} << "";
    QTest::newRow("folder") << QStringList{"@"} << "";
    QTest::newRow("stream address") << QStringList{"http://127.0.0.1:8000/live"} << "http://127.0.0.1:8000/live";
    // The scheme is recognised in either case, but the address is handed on as typed.
    QTest::newRow("stream address in capitals") << QStringList{"HTTP://radio.example/x.pls"}
                                                << "HTTP://radio.example/x.pls";
    QTest::newRow("other scheme") << QStringList{"ftp://radio.example/x.pls"} << "";
    QTest::newRow("unknown switch") << QStringList{"/other"} << "";
    // The file exists in the folder, yet is not looked at, because the first argument alone
    // decides.
    QTest::newRow("a switch first") << QStringList{"/play", "station.pls"} << "";
    QTest::newRow("second argument ignored") << QStringList{"gone.pls", "station.pls"} << "";
}

void TestStartArguments::targets()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, target);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile file(folder.filePath("station.pls"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[playlist]\nFile1=http://127.0.0.1:8000/live\n");
    file.close();
    // The loop works on references into the fetched copy, so the placeholder is replaced there and
    // the row's own data stays as it is.
    for (QString &argument : arguments)
        argument.replace(QLatin1Char('@'), folder.path());
    target.replace(QLatin1Char('@'), folder.path());

    const StartArguments start = StartArguments::parse(arguments, folder.path());
    QCOMPARE(start.target, target);
    QCOMPARE(start.action, StartArguments::Start);
    // A running copy gets the target, with its full path, after the
    // ordinary start's message.
    QCOMPARE(start.startMessage, target.isEmpty() ? QStringLiteral("Ondavia") : "Ondavia\n" + target);
    // The way back, as the receiving copy goes it: "Ondavia" alone gives an empty target, and
    // "Ondavia\n/tmp/x/station.pls" gives the path after the line break.
    QCOMPARE(StartArguments::targetOfMessage(start.startMessage), target);
}

namespace {

// Creates the missing parent folders and a file of one byte. A failed QVERIFY returns from this
// helper alone: the test is marked as failed, but its caller goes on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

void TestStartArguments::cleanerRefuses_data()
{
    // The rows hold keywords, since the temporary folder's path is not known until the test itself
    // runs; there they are turned into real paths.
    QTest::addColumn<QString>("which");
    QTest::newRow("root") << "/";
    QTest::newRow("home") << "home";
    QTest::newRow("above home") << "above";
    QTest::newRow("no sign of the program") << "foreign";
    QTest::newRow("missing") << "missing";
}

void TestStartArguments::cleanerRefuses()
{
    QFETCH(QString, which);
    QTemporaryDir root;
    const QString home = root.filePath("users/me");
    // With these files the home folder would pass for a data folder, so a refusal has to come from
    // where the folder lies and not from what it holds.
    touch(home + "/Quenvale/Ondavia.ini");       // the program's layout right in the home folder
    touch(home + "/letter.txt");
    touch(root.filePath("users/Database/x"));      // and in the folder above it
    // In an accepted folder presets.xml is deleted, as the next test shows, but this file alone
    // does not mark a folder as the program's.
    touch(root.filePath("foreign/presets.xml"));
    touch(root.filePath("foreign/notes.txt"));

    QString folder = which == "/" ? QStringLiteral("/")
                   : which == "home" ? home
                   : which == "above" ? root.filePath("users")
                   : which == "foreign" ? root.filePath("foreign")
                   : root.filePath("missing");
    DataFolderCleaner cleaner(folder, QString(), home);
    // Keep this before clean(): the row "/" names the real root folder, and a failing QVERIFY ends
    // the test before anything could be deleted there.
    QVERIFY(!cleaner.mayClean());
    const DataFolderCleaner::Result result = cleaner.clean();
    // mayClean() is false for a missing folder as well; the result of clean() is what tells the
    // two cases apart.
    QCOMPARE(result, which == "missing" ? DataFolderCleaner::NothingThere : DataFolderCleaner::Refused);
    QVERIFY(QFile::exists(home + "/letter.txt"));
    QVERIFY(QFile::exists(home + "/Quenvale/Ondavia.ini"));
    QVERIFY(QFile::exists(root.filePath("foreign/presets.xml")));
}

void TestStartArguments::cleanerDeletesOnlyOwnEntries()
{
    QTemporaryDir root;
    const QString home = root.filePath("home");
    // A data folder the user chose, shared with files of their own.
    const QString data = root.filePath("Documents");
    touch(data + "/Quenvale/Ondavia.ini");
    touch(data + "/Database/stationfavorites.sqlite");
    touch(data + "/Cache/temp_1.dat");
    touch(data + "/Logos/1.jpg");
    touch(data + "/presets.xml");
    touch(data + "/presets_profile.xml");
    touch(data + "/websites.txt");
    touch(data + "/thesis.odt");
    touch(data + "/Music/own.mp3");

    // The default folder is a different one here, so the entries are judged one by one and the
    // folder itself stays.
    DataFolderCleaner cleaner(data, root.filePath("elsewhere"), home);
    QVERIFY(cleaner.mayClean());
    QCOMPARE(cleaner.clean(), DataFolderCleaner::Removed);
    // The list is sorted by name, because the comparison below depends on the order.
    const QStringList left = QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(left, (QStringList{"Music", "thesis.odt"}));
    QVERIFY(QFile::exists(data + "/Music/own.mp3"));
}

void TestStartArguments::defaultFolderGoesAsAWhole()
{
    QTemporaryDir root;
    const QString data = root.filePath("share/Ondavia/Data");
    touch(data + "/Quenvale/Ondavia.ini");
    touch(data + "/Database/x.sqlite");
    // The folder is passed as its own default, which is what makes the cleaner remove it whole.
    DataFolderCleaner cleaner(data, data, root.filePath("home"));
    QCOMPARE(cleaner.clean(), DataFolderCleaner::Removed);
    QVERIFY(!QFileInfo::exists(data));
    // The parent held nothing but Data and goes as well. The clean-up ends there: share stays,
    // although it is empty by now.
    QVERIFY(!QFileInfo::exists(root.filePath("share/Ondavia")));
    QVERIFY(QFileInfo::exists(root.filePath("share")));
}

void TestStartArguments::linkedFolderIsNotFollowed()
{
    QTemporaryDir root;
    const QString data = root.filePath("data");
    touch(data + "/Quenvale/Ondavia.ini");
    touch(root.filePath("precious/keep.txt"));
    // The link leads out of the data folder. Deleting through it would take keep.txt along, so the
    // link has to be removed as an entry of its own.
    QVERIFY(QFile::link(root.filePath("precious"), data + "/Downloads"));
    DataFolderCleaner cleaner(data, QString(), root.filePath("home"));
    QCOMPARE(cleaner.clean(), DataFolderCleaner::Removed);
    // isSymLink() asks about the link itself, whereas exists() would follow it to the folder
    // behind it.
    QVERIFY(!QFileInfo(data + "/Downloads").isSymLink());
    QVERIFY(QFile::exists(root.filePath("precious/keep.txt")));
}

QTEST_GUILESS_MAIN(TestStartArguments)
#include "tst_startarguments.moc"
