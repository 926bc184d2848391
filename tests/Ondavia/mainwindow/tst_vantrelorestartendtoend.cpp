// The program quit and started again, each run a process of its own on the
// same home and on the X server of xvfb-run, driven with xdotool as the user
// drives it. The first run plays the loopback station from the status line,
// adds it with Ctrl+F, hides "Websites" and "Last.fm" from the category
// list's menu and quits through File -> Exit; the second run finds both
// categories still hidden and plays the favourite from Configure ->
// Favorites -> its letter. The suite starts itself for each run (the two
// run functions do nothing in the suite's own run).
#include "categories/treetabsframe.h"
#include "fakeicyserver.h"
#include "messageboxes.h"
#include "presets/favoritestations.h"
#include "requirements.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QEventLoop>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::XdoTool;
using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

// What the suite hands each run it starts.
const char *const RunRoot = "ONDAVIA_RESTART_RUN_ROOT";
const char *const RunStation = "ONDAVIA_RESTART_RUN_STATION";

bool clickOn(const QWidget *widget, const QPoint &at)
{
    return XdoTool::clickAt(widget, at);
}

QMenu *shownPopup()
{
    QMenu *menu = nullptr;
    QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; },
                    5000);
    return menu;
}

// A click on the entry of a shown menu; its sub-menu, once shown, or null.
QMenu *clickEntry(QMenu *menu, const QString &text)
{
    QAction *action = nullptr;
    QTest::qWaitFor([&] { return (action = shownMenuAction(menu, text)) != nullptr; }, 5000);
    if (!action || !clickOn(menu, menu->actionGeometry(action).center()))
        return nullptr;
    if (!action->menu())
        return menu;
    QTest::qWaitFor([&] { return action->menu()->isVisible(); }, 5000);
    return action->menu()->isVisible() ? action->menu() : nullptr;
}

// The menu bar's path clicked through to its last entry.
bool clickMenuPath(QMainWindow &window, const QStringList &path)
{
    QMenuBar *bar = window.menuBar();
    QAction *top = nullptr;
    for (QAction *action : bar->actions()) {
        if (action->text().remove(QLatin1Char('&')) == path.first())
            top = action;
    }
    if (!top || !clickOn(bar, bar->actionGeometry(top).center()))
        return false;
    QMenu *menu = shownPopup();
    for (int i = 1; menu && i < path.size(); ++i)
        menu = clickEntry(menu, path.at(i));
    return menu != nullptr;
}

QStringList categoryTitles(Vantrelo &window)
{
    QStringList titles;
    TreeListTabs *list = window.treeTabsFrame()->listTabs();
    for (int i = 0; list && i < list->count(); ++i)
        titles << list->item(i)->text();
    return titles;
}

// The category list's menu, opened by a right click below the rows, and one
// entry clicked. The menu runs a loop of its own until it is chosen from, so
// the click on the entry comes from a timer that runs in that loop.
bool hideCategory(Vantrelo &window, const QString &title)
{
    TreeListTabs *list = window.treeTabsFrame()->listTabs();
    const QPoint below(list->viewport()->width() / 2, list->viewport()->height() - 4);
    QTimer chooser;
    chooser.setInterval(50);
    QObject::connect(&chooser, &QTimer::timeout, [&chooser, &title] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *action = menu ? shownMenuAction(menu, title) : nullptr;
        if (!action)
            return;
        chooser.stop();
        clickOn(menu, menu->actionGeometry(action).center());
    });
    chooser.start();
    if (!XdoTool::clickAt(list->viewport(), below, 1, 3))
        return false;
    return QTest::qWaitFor([&] { return !categoryTitles(window).contains(title); }, 10000);
}

// The window of a run, shown as the program shows it, with the start-up
// the program schedules done.
bool showAndStart(ProgramWindow &window)
{
    window.move(0, 0);
    window.show();
    window.raise();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.scheduleDeferredStart();
    return QTest::qWaitFor([&] { return !categoryTitles(window).isEmpty(); }, 10000);
}

// File -> Exit clicked; true when it ended the program's event loop, as it
// ends the program.
bool exitFromTheFileMenu(ProgramWindow &window)
{
    QEventLoop loop;
    QTimer::singleShot(20000, &loop, [&loop] { loop.exit(1); });
    QTimer::singleShot(0, &window, [&window] { clickMenuPath(window, {QStringLiteral("File"), QStringLiteral("Exit")}); });
    return loop.exec() == 0;
}

} // namespace

class TestVantreloRestartEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void favouriteAndHiddenCategoriesOutliveAQuit();
    // The two runs, started by the test above.
    void firstRun();
    void secondRun();

private:
    bool isRun() const { return qEnvironmentVariableIsSet(RunRoot); }
    // Starts this suite for one run function; its exit code.
    int runProgram(const QString &function, const QString &root, const QString &station);
};

void TestVantreloRestartEndToEnd::initTestCase()
{
    ONDAVIA_NEEDS_XDOTOOL();
    prepareWindowPlaying();
    if (!AudioFixtures::ffmpegAvailable())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
}

int TestVantreloRestartEndToEnd::runProgram(const QString &function, const QString &root, const QString &station)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(RunRoot), root);
    environment.insert(QString::fromLatin1(RunStation), station);
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(), {function});
    if (!run.waitForStarted(10000))
        return -1;
    // The loopback station answers while the run plays.
    if (!QTest::qWaitFor([&] { return run.state() == QProcess::NotRunning; }, 120000)) {
        run.kill();
        run.waitForFinished(5000);
        return -2;
    }
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -3;
}

void TestVantreloRestartEndToEnd::favouriteAndHiddenCategoriesOutliveAQuit()
{
    if (isRun())
        QSKIP("the test itself, not one of its runs");
    FakeIcyServer icy;
    QVERIFY(icy.listen());
    const QByteArray audio = prepareWindowPlaying();
    QVERIFY(!audio.isEmpty());
    icy.stream("/live", threeTitleStation(audio, 128000));
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString station = icy.url(QStringLiteral("/live"));

    QCOMPARE(runProgram(QStringLiteral("firstRun"), root.path(), station), 0);
    const int played = icy.connections("/live");
    QVERIFY(played >= 1);
    // The second run plays the favourite: one more connection.
    QCOMPARE(runProgram(QStringLiteral("secondRun"), root.path(), station), 0);
    QCOMPARE(icy.connections("/live"), played + 1);
}

void TestVantreloRestartEndToEnd::firstRun()
{
    if (!isRun())
        QSKIP("a run of the program that the restart test starts");
    const QString station = qEnvironmentVariable(RunStation);
    SettingsFixture fixture(qEnvironmentVariable(RunRoot));
    installDatabaseTemplates(fixture);
    fixture.settings().SetDownloadCoverArt(false);
    // "Add to your favorites?" is answered Yes, the restart offers No.
    QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
    boxes.answer(QT_EXT::MsgYes);
    ProgramWindow window;
    QVERIFY(showAndStart(window));
    QVERIFY(categoryTitles(window).contains(QStringLiteral("Websites")));
    QVERIFY(categoryTitles(window).contains(QStringLiteral("Last.fm")));

    // The status line clicked, the address typed, Return.
    auto *status = window.findChild<QLabel *>(QStringLiteral("lblStatus"));
    MainInfoPanel *panel = window.nowPlayingPanel();
    QVERIFY(status && panel);
    QVERIFY(clickOn(status, QPoint(6, status->height() / 2)));
    QTRY_VERIFY_WITH_TIMEOUT(panel->quickSearch() && panel->quickSearch()->lineEdit()->hasFocus(), 5000);
    QVERIFY(XdoTool::run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), station}));
    QTRY_COMPARE_WITH_TIMEOUT(panel->quickSearch()->lineEdit()->text(), station, 10000);
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             20000);

    // Ctrl+F: the playing station is a favourite.
    auto *add = window.findChild<QAction *>(QStringLiteral("actionAdd_Favorite"));
    QVERIFY(add);
    QTRY_VERIFY(add->isEnabled());
    QVERIFY(XdoTool::run({QStringLiteral("key"), QStringLiteral("ctrl+f")}));
    QTRY_COMPARE_WITH_TIMEOUT(Vantrelo::favoriteStations()->stations().size(), 1, 5000);
    QVERIFY(boxes.last().text.startsWith(QStringLiteral("Add to your favorites?")));
    QCOMPARE(Vantrelo::favoriteStations()->stations().first()->stationName(), QStringLiteral("Loopback FM"));

    QVERIFY(hideCategory(window, QStringLiteral("Websites")));
    QVERIFY(hideCategory(window, QStringLiteral("Last.fm")));
    QCOMPARE(boxes.count(), 3);

    QVERIFY(exitFromTheFileMenu(window));
}

void TestVantreloRestartEndToEnd::secondRun()
{
    if (!isRun())
        QSKIP("a run of the program that the restart test starts");
    const QString station = qEnvironmentVariable(RunStation);
    SettingsFixture fixture(qEnvironmentVariable(RunRoot));
    QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
    ProgramWindow window;
    QVERIFY(showAndStart(window));

    // The categories hidden before the quit stay hidden.
    const QStringList titles = categoryTitles(window);
    QVERIFY2(!titles.contains(QStringLiteral("Websites")) && !titles.contains(QStringLiteral("Last.fm")),
             qPrintable(titles.join(QStringLiteral(", "))));
    QVERIFY(titles.contains(QStringLiteral("Favorites")));

    // The favourite, under its letter, plays.
    QVERIFY(clickMenuPath(window, {QStringLiteral("Configure"), QStringLiteral("Favorites"), QStringLiteral("L"),
                                   QStringLiteral("Loopback FM")}));
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             20000);
    QCOMPARE(window.currentStream()->currentUrl(), station);
    QCOMPARE(boxes.count(), 0);

    QVERIFY(exitFromTheFileMenu(window));
}

QTEST_MAIN(TestVantreloRestartEndToEnd)
#include "tst_vantrelorestartendtoend.moc"
