/*
 * Runs the desktop helpers against real files, widgets and processes and checks what they leave
 * behind: trashed or deleted files, autostart entries, popup menus, elapsed time and started
 * programs. The first step points the home, data and configuration folders of the process at
 * temporary ones, so trash and autostart entries land where the later checks look for them. The
 * tests share these folders and do not empty them in between, so each works with file names of its
 * own. Opened addresses are caught by a handler object instead of going to the desktop.
 */
#include "desktophelpers.h"
#include "desktop/autostart.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

// Records addresses in the order they arrive. QDesktopServices calls the handler by its name, so
// open() has to stay a slot taking one QUrl.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

class TestDesktopHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void trashKeepsTheFile();
    void trashTakesFolders();
    void withoutUndoDeletesForGood();
    void shiftDeletesForGood();
    void trashOfMissingPathFails();
    void removeDirRecursive();
    void listFilesRecursive();
    void autoRunEntry();
    void autoRunQuoting_data();
    void autoRunQuoting();
    void waitMsRoundsUpAndNests();
    void menuAtCursor();
    void noWindowsVersion();
    void runElevatedUsesArgumentList();
    void openLocalFileGivesFileUrl();

private:
    QString makeFile(const QString &path, const QByteArray &data = "data");
    // The desktop trash keeps the content under "files" and a matching description under "info",
    // both below the data folder.
    QString trashFiles() const { return m_data.path() + QStringLiteral("/Trash/files"); }

    QTemporaryDir m_home;
    QTemporaryDir m_data;
    QTemporaryDir m_config;
    // Like the other three it is made in the system's temporary folder, so moving a file from here
    // to the trash normally stays within one file system.
    QTemporaryDir m_work;
};

// Makes missing parent folders and replaces old content. Returns the path so that a call can be
// passed on directly, or a null string if the file cannot be opened.
QString TestDesktopHelpers::makeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(data);
    return path;
}

void TestDesktopHelpers::initTestCase()
{
    // An invalid folder has an empty path, which would turn the trash path into "/Trash/files" at
    // the root. A failure here makes Qt Test skip the other tests.
    QVERIFY(m_home.isValid() && m_data.isValid() && m_config.isValid() && m_work.isValid());
    // Everything the desktop keeps per user goes to folders of the test's own.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestDesktopHelpers::trashKeepsTheFile()
{
    const QString path = makeFile(m_work.path() + QStringLiteral("/song one.mp3"), "tune");
    QVERIFY(QT_EXT::moveToRecycleBin(path, true, true));
    QVERIFY(!QFile::exists(path));
    QFile trashed(trashFiles() + QStringLiteral("/song one.mp3"));
    QVERIFY(trashed.open(QIODevice::ReadOnly));
    QCOMPARE(trashed.readAll(), QByteArray("tune"));
    // The description file carries the trashed file's name plus ".trashinfo"; the desktop needs it
    // to restore the file.
    QVERIFY(QFile::exists(m_data.path() + QStringLiteral("/Trash/info/song one.mp3.trashinfo")));

    // A second file of the same name does not replace the first in the trash.
    const QString again = makeFile(path, "other");
    QVERIFY(QT_EXT::moveToRecycleBin(again));
    // Counts by a part of the name, because the second file gets a different name in the trash and
    // its exact form is left open.
    QCOMPARE(QDir(trashFiles()).entryList(QDir::Files).filter(QStringLiteral("song one")).size(), 2);
}

// A folder goes as one piece: the nested file must be found under the same relative path in the
// trash.
void TestDesktopHelpers::trashTakesFolders()
{
    const QString folder = m_work.path() + QStringLiteral("/Recordings");
    makeFile(folder + QStringLiteral("/a.ogg"));
    makeFile(folder + QStringLiteral("/sub/b.ogg"));
    QVERIFY(QT_EXT::moveToRecycleBin(folder));
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QFile::exists(trashFiles() + QStringLiteral("/Recordings/sub/b.ogg")));
}

void TestDesktopHelpers::withoutUndoDeletesForGood()
{
    const QString path = makeFile(m_work.path() + QStringLiteral("/gone.txt"));
    QVERIFY(QT_EXT::moveToRecycleBin(path, false));
    QVERIFY(!QFile::exists(path));
    // Tells real deletion from a move to the trash, since the file is gone from its old place
    // either way.
    QVERIFY(!QFile::exists(trashFiles() + QStringLiteral("/gone.txt")));

    const QString folder = m_work.path() + QStringLiteral("/gone-folder");
    makeFile(folder + QStringLiteral("/x/y.txt"));
    QVERIFY(QT_EXT::moveToRecycleBin(folder, false));
    QVERIFY(!QFileInfo::exists(folder));
}

// The call asks for the trash, but a held Shift key overrides that and deletes at once.
void TestDesktopHelpers::shiftDeletesForGood()
{
    QWidget w;
    w.show();
    const QString path = makeFile(m_work.path() + QStringLiteral("/shifted.txt"));
    QTest::keyPress(&w, Qt::Key_Shift, Qt::ShiftModifier);
    // The result is kept and checked only after the key is released. A failing QVERIFY leaves the
    // function, which would keep Shift down for the tests that follow.
    const bool ok = QT_EXT::moveToRecycleBin(path, true);
    QTest::keyRelease(&w, Qt::Key_Shift, Qt::NoModifier);
    QVERIFY(ok);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(trashFiles() + QStringLiteral("/shifted.txt")));

    // With Shift let go the trash is used again.
    const QString next = makeFile(m_work.path() + QStringLiteral("/unshifted.txt"));
    QVERIFY(QT_EXT::moveToRecycleBin(next, true));
    QVERIFY(QFile::exists(trashFiles() + QStringLiteral("/unshifted.txt")));
}

// A missing path is an error with and without the trash, and so is an empty one.
void TestDesktopHelpers::trashOfMissingPathFails()
{
    QVERIFY(!QT_EXT::moveToRecycleBin(m_work.path() + QStringLiteral("/not-there")));
    QVERIFY(!QT_EXT::moveToRecycleBin(m_work.path() + QStringLiteral("/not-there"), false));
    QVERIFY(!QT_EXT::moveToRecycleBin(QString()));
}

void TestDesktopHelpers::removeDirRecursive()
{
    // Here a missing folder is a success, unlike in moveToRecycleBin, as there is nothing left to
    // remove.
    QVERIFY(QT_EXT::removeDirRecursive(m_work.path() + QStringLiteral("/never-made")));

    const QString tree = m_work.path() + QStringLiteral("/tree");
    makeFile(tree + QStringLiteral("/a.txt"));
    makeFile(tree + QStringLiteral("/b/c/d.txt"));
    QVERIFY(QT_EXT::removeDirRecursive(tree));
    QVERIFY(!QFileInfo::exists(tree));

    // A hidden file is not listed, so it and its folder stay.
    const QString hidden = m_work.path() + QStringLiteral("/hidden");
    makeFile(hidden + QStringLiteral("/visible.txt"));
    makeFile(hidden + QStringLiteral("/.secret"));
    // A failure does not mean that nothing happened: the visible file is already deleted and is
    // not brought back.
    QVERIFY(!QT_EXT::removeDirRecursive(hidden));
    QVERIFY(QFile::exists(hidden + QStringLiteral("/.secret")));
    QVERIFY(!QFile::exists(hidden + QStringLiteral("/visible.txt")));

    // A link to a folder elsewhere is not followed: what it points to stays.
    const QString outside = m_work.path() + QStringLiteral("/outside");
    makeFile(outside + QStringLiteral("/keep.txt"));
    const QString linked = m_work.path() + QStringLiteral("/linked");
    QDir().mkpath(linked);
    QVERIFY(QFile::link(outside, linked + QStringLiteral("/link")));
    // False is expected, as with the hidden file, and the file behind the link must survive.
    QVERIFY(!QT_EXT::removeDirRecursive(linked));
    QVERIFY(QFile::exists(outside + QStringLiteral("/keep.txt")));
}

void TestDesktopHelpers::listFilesRecursive()
{
    const QString root = m_work.path() + QStringLiteral("/music");
    makeFile(root + QStringLiteral("/one.mp3"));
    makeFile(root + QStringLiteral("/one.txt"));
    makeFile(root + QStringLiteral("/albums/two.mp3"));
    makeFile(root + QStringLiteral("/albums/deep/three.mp3"));
    makeFile(root + QStringLiteral("/.hidden.mp3"));
    // A link back up would recurse for ever if it were followed.
    QVERIFY(QFile::link(root, root + QStringLiteral("/albums/loop")));

    // The list starts with an entry because results are appended to it; takeFirst() checks that it
    // is still in front and takes it out before sorting.
    QStringList files = {QStringLiteral("already there")};
    QT_EXT::listFilesRecursive(files, root, {QStringLiteral("*.mp3")});
    QCOMPARE(files.takeFirst(), QStringLiteral("already there"));
    files.sort();
    // Three of the five files remain: "one.txt" does not match the pattern and ".hidden.mp3" is
    // skipped although its ending does.
    QCOMPARE(files, QStringList({root + QStringLiteral("/albums/deep/three.mp3"),
                                 root + QStringLiteral("/albums/two.mp3"),
                                 root + QStringLiteral("/one.mp3")}));
}

void TestDesktopHelpers::autoRunEntry()
{
    const QString entry = m_config.path() + QStringLiteral("/autostart/Ondavia.desktop");
    QVERIFY(!QT_EXT::isAutoRunEnabled(QStringLiteral("Ondavia")));
    QT_EXT::setAutoRun(QStringLiteral("Ondavia"), QStringLiteral("/opt/ondavia/Ondavia"), QString(), true);
    // The second argument matches nothing in the entry and the answer is still true, so the
    // command is not compared.
    QVERIFY(QT_EXT::isAutoRunEnabled(QStringLiteral("Ondavia"), QStringLiteral("/anything")));
    QSettings desktop(entry, QSettings::IniFormat);
    desktop.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(desktop.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
    // Only the quoted path when there are no arguments.
    QFile file(entry);
    // Read as plain text, because QSettings would remove the quotes that this check is about.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("\nExec=\"/opt/ondavia/Ondavia\"\n"));
    file.close();

    // An entry the desktop's settings switched off counts as off.
    QT_EXT::setAutoRun(QStringLiteral("Hidden"), QStringLiteral("/bin/x"), QString(), true);
    QFile hidden(m_config.path() + QStringLiteral("/autostart/Hidden.desktop"));
    // Appending puts the key into the last group of the file, so this relies on "Desktop Entry"
    // being that group.
    QVERIFY(hidden.open(QIODevice::Append));
    hidden.write("Hidden=true\n");
    hidden.close();
    QVERIFY(!QT_EXT::isAutoRunEnabled(QStringLiteral("Hidden")));

    // Switching off needs just the name; it deletes the entry instead of marking it.
    QT_EXT::setAutoRun(QStringLiteral("Ondavia"), QString(), QString(), false);
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!QT_EXT::isAutoRunEnabled(QStringLiteral("Ondavia")));

    // A name never leaves the autostart folder.
    QT_EXT::setAutoRun(QStringLiteral("../../evil"), QStringLiteral("/bin/x"), QString(), true);
    // Taken literally, "../../evil" below "autostart" climbs two levels and ends up beside the
    // configuration folder, which is the path looked at here.
    QVERIFY(!QFile::exists(m_config.path() + QStringLiteral("/../evil.desktop")));
    // Writing and asking must turn the odd name into the same file name, or the entry just made
    // would not be found.
    QVERIFY(QT_EXT::isAutoRunEnabled(QStringLiteral("../../evil")));
    QVERIFY(PlatformDesktop::AutoStart::entryPath(QStringLiteral("../../evil"))
                    .startsWith(m_config.path() + QStringLiteral("/autostart/")));
}

// In these rows the program is quoted even without blanks, while an argument is quoted only where
// its characters call for it.
void TestDesktopHelpers::autoRunQuoting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("exec");

    QTest::newRow("switch") << "/usr/bin/ondavia" << "/scheduled" << "\"/usr/bin/ondavia\" /scheduled";
    QTest::newRow("blank in path") << "/opt/My Radio/ondavia" << ""
                                   << "\"/opt/My Radio/ondavia\"";
    QTest::newRow("quoted argument") << "/bin/p" << "--title \"a b\"" << "\"/bin/p\" --title \"a b\"";
    // In the file, two backslashes stand before the dollar sign and each backtick: quoting in Exec
    // adds one, and the escaping of desktop entry strings doubles it. The C++ literal doubles them
    // again, hence four here.
    QTest::newRow("shell characters stay text")
            << "/bin/p" << "$(rm) `x` \"a;b\"" << "\"/bin/p\" \"\\\\$(rm)\" \"\\\\`x\\\\`\" \"a;b\"";
    // A single percent sign starts a field code in Exec, so a literal one has to be written twice.
    QTest::newRow("percent doubled") << "/bin/p" << "50%" << "\"/bin/p\" 50%%";
}

void TestDesktopHelpers::autoRunQuoting()
{
    QFETCH(QString, program);
    QFETCH(QString, arguments);
    QFETCH(QString, exec);
    QT_EXT::setAutoRun(QStringLiteral("Quoting"), program, arguments, true);
    QFile file(m_config.path() + QStringLiteral("/autostart/Quoting.desktop"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The line breaks on both sides make this a match of the whole line, so anything extra before
    // or after the command fails.
    QVERIFY2(text.contains(QStringLiteral("\nExec=") + exec + QLatin1Char('\n')), qPrintable(text));
}

void TestDesktopHelpers::waitMsRoundsUpAndNests()
{
    QElapsedTimer clock;
    clock.start();
    QT_EXT::waitMs(250, false);
    // A request for 250 ms must take at least 290, which a wait that is not rounded up would miss.
    // The upper limit is wide to allow for a slow machine.
    QVERIFY(clock.elapsed() >= 290);
    QVERIFY(clock.elapsed() < 2000);

    // A wait started by an event handler during another wait must not hang.
    bool innerDone = false;
    // Fires about 50 ms into the 500 ms wait below, which must handle events for that. The inner
    // wait of 200 ms then ends well before the outer one, so innerDone is set by the time that
    // returns.
    QTimer::singleShot(50, this, [&innerDone]() {
        QT_EXT::waitMs(200, true);
        innerDone = true;
    });
    clock.restart();
    QT_EXT::waitMs(500, true);
    QVERIFY(innerDone);
    QVERIFY(clock.elapsed() < 3000);

    clock.restart();
    // Zero and negative times return almost at once rather than being rounded up to a full step.
    QT_EXT::waitMs(0);
    QT_EXT::waitMs(-5);
    QVERIFY(clock.elapsed() < 100);
}

void TestDesktopHelpers::menuAtCursor()
{
    QAction first(QStringLiteral("First"));
    QAction second(QStringLiteral("Second"));
    QCursor::setPos(120, 90);
    // Read back instead of assuming 120, 90, since the platform may not put the cursor exactly
    // there.
    const QPoint cursor = QCursor::pos();

    QPoint shownAt;
    // The menu call blocks until the menu closes, so whatever acts on the popup has to be
    // scheduled before it.
    QTimer::singleShot(100, this, [&shownAt]() {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            shownAt = popup->pos();
            popup->close();
        }
    });
    // An x of -1 stands for the cursor's own, while y is given: with the cursor at 120, 90 the
    // menu opens at 120, 200. Closing it without a choice gives null.
    QAction *chosen = QT_EXT::execMenuAtCursor({&first, &second}, false, -1, 200);
    QCOMPARE(chosen, nullptr);
    QCOMPARE(shownAt, QPoint(cursor.x(), 200));

    // The chosen action comes back.
    QTimer::singleShot(100, this, []() {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            // Actions keep the order they were passed in, so index 1 is the second; Return then
            // triggers the active one.
            menu->setActiveAction(menu->actions().at(1));
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    QCOMPARE(QT_EXT::execMenuAtCursor({&first, &second}, true, 30, 40), &second);
}

// The stale values show which outputs are written when there is no Windows version: the text is
// cleared, the code keeps its 77.
void TestDesktopHelpers::noWindowsVersion()
{
    QString text = QStringLiteral("stale");
    int code = 77;
    QCOMPARE(QT_EXT::windowsVersionInfo(&text, &code), 0);
    QCOMPARE(text, QString());
    QCOMPARE(code, 77);
    QCOMPARE(QT_EXT::windowsVersion(), 0);
    QVERIFY(!QT_EXT::isWow64());
}

void TestDesktopHelpers::runElevatedUsesArgumentList()
{
    // One argument with blanks and shell characters stays one file name.
    const QString target = m_work.path() + QStringLiteral("/made by; touch $(x)");
    QVERIFY(QT_EXT::runElevated(QStringLiteral("touch"), {target}, true));
    // The started program runs on its own and may create the file after the call has returned, so
    // the check is repeated for up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target), 5000);
    QVERIFY(!QT_EXT::runElevated(QStringLiteral("/no/such/program"), {}, false));
}

void TestDesktopHelpers::openLocalFileGivesFileUrl()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    // The blank and the "#" matter: read as address text, "#1.mp3" would become a fragment and
    // drop out of the file name.
    QT_EXT::openLocalFile(QStringLiteral("/music/a b#1.mp3"));
    QT_EXT::openUrl(QStringLiteral("http://example.org/x?y=1"));
    // Unset before the checks, because a failing one leaves the function and would keep the
    // handlers pointing at the destroyed catcher.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(catcher.urls.size(), 2);
    QVERIFY(catcher.urls.at(0).isLocalFile());
    QCOMPARE(catcher.urls.at(0).toLocalFile(), QStringLiteral("/music/a b#1.mp3"));
    QCOMPARE(catcher.urls.at(1), QUrl(QStringLiteral("http://example.org/x?y=1")));
}

QTEST_MAIN(TestDesktopHelpers)
#include "tst_desktophelpers.moc"
