/*
 * Runs the taskbar wrapper, the jump list and the registry guard on a system without a taskbar,
 * and pins down what they still do there. Calls that need the taskbar must refuse or change
 * nothing, and the guard must patch nothing. What works without it is checked by value: the button
 * records, the icon cache, the splitting of a click message and the bookkeeping of the jump list.
 * The tests share no fixture, so they can run in any order.
 */
#include "jumplist.h"
#include "registryguard.h"
#include "taskbarwin.h"

#include <QImage>
#include <QSharedPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using QT_EXT::NativeThumbButton;
using QT_EXT::TaskBarWin;
using QT_EXT::ThumbButton;

namespace {

// Overrides the protected click hook and keeps the ids in order of arrival, so a test can see what
// handleThumbnailCommand passes on.
class ClickRecorder : public TaskBarWin
{
public:
    QList<int> clicks;

protected:
    void onThumbnailButtonClicked(int id) override { clicks << id; }
};

} // namespace

class TestTaskBarWin : public QObject
{
    Q_OBJECT

private slots:
    void noTaskbarHere();
    void prepareButton();
    void updatesAndTooltipLengths();
    void iconCache();
    void clicksReachTheHook();
    void jumpList();
    void registryGuardIsANoOp();
};

void TestTaskBarWin::noTaskbarHere()
{
    QWidget window;
    TaskBarWin taskbar;
    QVERIFY(!taskbar.init(window.winId()));
    QVERIFY(!taskbar.isInitialized());
    QVERIFY(!TaskBarWin::hasTaskbarList());
    QCOMPARE(TaskBarWin::taskbarList(), nullptr);
    // The result is 0 although init has just failed, so a zero here is no sign that a taskbar list
    // exists.
    QCOMPARE(taskbar.createTaskbarList(), 0L);

    // Every call that needs the taskbar does nothing, and nothing breaks.
    auto button = QSharedPointer<ThumbButton>::create();
    button->id = 100;
    taskbar.addThumbnailButtons({button});
    QCOMPARE(taskbar.thumbnailButtonCount(), 0);
    taskbar.setThumbnailButtonTooltip(101, QStringLiteral("Play"));
    taskbar.setThumbnailButtonEnabled(103, false);
    taskbar.updateThumbnailButton(102, QStringLiteral(":/missing.png"), QStringLiteral("Record"));
    taskbar.setThumbnailTooltip(QStringLiteral("Ondavia"));
    taskbar.setThumbnailClip(window.winId());
    taskbar.clipThumbnailToWindow();
    taskbar.monitorOff(&window);
    taskbar.monitorOn(&window);
    // Commit reports success while adding a task is refused, so a true commit does not mean that
    // tasks were taken.
    QVERIFY(taskbar.commitJumpList());
    QVERIFY(!taskbar.addJumpListTask(QStringLiteral("/bin/x"), QString(), QStringLiteral("x")));
}

void TestTaskBarWin::prepareButton()
{
    TaskBarWin taskbar;
    ThumbButton b;
    b.id = 102;
    b.enabled = false;
    // 128 characters is the longest tooltip that is kept whole.
    b.tooltip = QString(128, QLatin1Char('t'));
    taskbar.prepareThumbnailButton(b);
    QCOMPARE(b.native.mask, unsigned(NativeThumbButton::Icon | NativeThumbButton::Tooltip | NativeThumbButton::Flags));
    // Checked as a number too: 14 is 2 + 4 + 8, so changed enum values fail here even if the line
    // above still passes.
    QCOMPARE(b.native.mask, 14u);
    QCOMPARE(b.native.id, 102u);
    QCOMPARE(b.native.flags, unsigned(NativeThumbButton::Disabled));
    QCOMPARE(b.native.tip, b.tooltip);
    QVERIFY(b.native.icon.isNull());

    // A tooltip over 128 characters is dropped here, not cut.
    b.tooltip = QString(129, QLatin1Char('t'));
    b.enabled = true;
    // The same button is prepared a second time, so the tip and the Disabled flag left by the
    // first run must be cleared.
    taskbar.prepareThumbnailButton(b);
    QVERIFY(b.native.tip.isEmpty());
    QCOMPARE(b.native.flags, 0u);
}

void TestTaskBarWin::updatesAndTooltipLengths()
{
    const QString longTip(129, QLatin1Char('x'));
    const NativeThumbButton icon = TaskBarWin::iconUpdate(101, QIcon(), longTip);
    QCOMPARE(icon.mask, unsigned(NativeThumbButton::Icon)); // the long tooltip is dropped
    QVERIFY(icon.tip.isEmpty());
    const NativeThumbButton iconTip = TaskBarWin::iconUpdate(101, QIcon(), QStringLiteral("Stop"));
    QCOMPARE(iconTip.mask, unsigned(NativeThumbButton::Icon | NativeThumbButton::Tooltip));
    QCOMPARE(iconTip.tip, QStringLiteral("Stop"));

    // An update made for the tooltip alone keeps its mask bit; the text goes from 129 characters
    // to 128.
    const NativeThumbButton tip = TaskBarWin::tooltipUpdate(100, longTip);
    QCOMPARE(tip.mask, unsigned(NativeThumbButton::Tooltip));
    QCOMPARE(tip.tip, longTip.left(128)); // but cut to 128 here

    QCOMPARE(TaskBarWin::enabledUpdate(105, false).flags, unsigned(NativeThumbButton::Disabled));
    QCOMPARE(TaskBarWin::enabledUpdate(105, true).flags, 0u);
    // Enabled means flags of 0, so the mask bit is what marks that zero as a value to apply.
    QCOMPARE(TaskBarWin::enabledUpdate(105, true).mask, unsigned(NativeThumbButton::Flags));
}

void TestTaskBarWin::iconCache()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/play.png");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path));

    TaskBarWin taskbar;
    // A file that does not load gives a null icon and takes no place in the cache.
    QVERIFY(taskbar.iconFromFile(dir.path() + QStringLiteral("/none.png")).isNull());
    QCOMPARE(taskbar.cachedIconCount(), 0);
    const QIcon first = taskbar.iconFromFile(path);
    QVERIFY(!first.isNull());
    QCOMPARE(taskbar.cachedIconCount(), 1);
    // Made once: later calls give the same icon even when the file is gone.
    QFile::remove(path);
    const QIcon again = taskbar.iconFromFile(path);
    // Copies of a QIcon share their cache key, so equal keys show that the stored icon came back.
    QCOMPARE(again.cacheKey(), first.cacheKey());
    QCOMPARE(taskbar.cachedIconCount(), 1);
}

void TestTaskBarWin::clicksReachTheHook()
{
    ClickRecorder taskbar;
    // The id is in the low 16 bits: the upper word 0x1800 is dropped and 101 reaches the hook. The
    // result is false although the hook ran.
    QVERIFY(!taskbar.handleThumbnailCommand((0x1800u << 16) | 101u, 0));
    QVERIFY(!taskbar.handleThumbnailCommand(105, 0));
    QCOMPARE(taskbar.clicks, QList<int>({101, 105}));
}

void TestTaskBarWin::jumpList()
{
    QT_EXT::JumpList list;
    QVERIFY(!list.BeginList()); // no application id yet
    list.SetAppID(QStringLiteral("Quenvale.Vantrelo"));
    // No BeginList has succeeded so far; with the id set, AddTask begins the list by itself.
    QVERIFY(list.AddTask(QStringLiteral("/usr/bin/ondavia"), QStringLiteral("/play"),
                         QStringLiteral("Play"), QString(), 0));
    QVERIFY(list.isBegun());
    QVERIFY(list.AddDestination(QStringLiteral("Recent"), QStringLiteral("/a")));
    // The same path in the same category is accepted again but stored once.
    QVERIFY(list.AddDestination(QStringLiteral("Recent"), QStringLiteral("/a")));
    QCOMPARE(list.destinations(QStringLiteral("Recent")).size(), 1);
    QCOMPARE(list.tasks().size(), 1);
    QVERIFY(list.CommitList());
    // Commit ends the list and empties its tasks, while the application id stays.
    QVERIFY(!list.isBegun());
    QVERIFY(list.tasks().isEmpty());
    QCOMPARE(list.appId(), QStringLiteral("Quenvale.Vantrelo"));
}

void TestTaskBarWin::registryGuardIsANoOp()
{
    QCOMPARE(QT_EXT::installRegistryGuard(), nullptr);
    QVERIFY(!QT_EXT::removeRegistryGuard());
    // Known values in the buffer make a write to its first byte visible.
    unsigned char saved[6] = {1, 2, 3, 4, 5, 6};
    QCOMPARE(QT_EXT::patchExport(QStringLiteral("advapi32.dll"), "RegCreateKeyExW", nullptr, saved),
             nullptr);
    QCOMPARE(int(saved[0]), 1); // nothing written
    QVERIFY(!QT_EXT::unpatchExport(QStringLiteral("advapi32.dll"), "RegCreateKeyExW", saved));
}

// The full application object is needed because noTaskbarHere creates a QWidget.
QTEST_MAIN(TestTaskBarWin)
#include "tst_taskbarwin.moc"
