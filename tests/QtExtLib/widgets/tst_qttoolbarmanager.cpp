/*
 * Checks the toolbar manager from outside: the bytes it saves, how it restores good and damaged
 * states, and how its register places actions and creates toolbars. Each test builds a fresh
 * Window and reaches the QtFullToolBarManager found as a child of the manager to change bars
 * directly. Bytes writes expected states by hand, so the saving code is not measured against
 * itself. fixture() is both the state that saving must produce and the one that restoring must
 * accept, and most of the damaged inputs are cut or patched copies of it.
 */
#include "qttoolbarmanager.h"
#include "toolbarbase.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <memory>

using QT_EXT::QtFullToolBarManager;
using QT_EXT::QtToolBarManager;
using QT_EXT::ToolBarBase;

namespace {

// The stored form written out by hand: big-endian integers, strings as a byte
// count followed by UTF-16 code units, 0xFFFFFFFF for a null string.
class Bytes
{
public:
    Bytes &int32(quint32 v)
    {
        // The most significant byte goes first, so 255 becomes 00 00 00 FF. That is why the test
        // that spoils the leading marker changes index 3.
        for (int shift = 24; shift >= 0; shift -= 8)
            data.append(char((v >> shift) & 0xFF));
        return *this;
    }
    Bytes &byte(quint8 v)
    {
        data.append(char(v));
        return *this;
    }
    Bytes &string(const QString &s)
    {
        // The null test has to come before the size, because an empty non-null string also has
        // size 0 and would be written as a count of 0. In action lists the null string stands for
        // a separator.
        if (s.isNull())
            return int32(0xFFFFFFFFu);
        int32(quint32(s.size() * 2));
        for (QChar c : s) {
            data.append(char(c.unicode() >> 8));
            data.append(char(c.unicode() & 0xFF));
        }
        return *this;
    }
    Bytes &size(int w, int h) { return int32(quint32(w)).int32(quint32(h)); }

    QByteArray data;
};

// A main window with one application toolbar and three registered actions.
struct Window
{
    Window()
    {
        bar = new QToolBar(QStringLiteral("Main Toolbar"), &window);
        bar->setObjectName(QStringLiteral("mainToolBar"));
        bar->setIconSize(QSize(24, 24));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        window.addToolBar(bar);
        play = makeAction(QStringLiteral("actionPlay"), QStringLiteral("Play"));
        stop = makeAction(QStringLiteral("actionStop"), QStringLiteral("Stop"));
        mute = makeAction(QStringLiteral("actionMute"), QStringLiteral("Mute"));
        manager.setMainWindow(&window);
    }

    // Saved states identify an action by its object name; the text serves when that name is empty.
    QAction *makeAction(const QString &name, const QString &text)
    {
        auto *action = new QAction(text, &window);
        action->setObjectName(name);
        return action;
    }

    // Registers the bar with play, a separator and stop, and mute in the
    // register only.
    void registerDefaults()
    {
        // The bar is filled before addToolBar(), because its contents at registration become the
        // default layout to which resetToolBar() returns.
        bar->addAction(play);
        bar->addSeparator();
        bar->addAction(stop);
        manager.addToolBar(bar, QStringLiteral("Playback"));
        manager.addAction(mute, QStringLiteral("Playback"));
    }

    QList<QToolBar *> customBars() const
    {
        QList<QToolBar *> result;
        for (QToolBar *t : manager.toolBars()) {
            if (t != bar)
                result.append(t);
        }
        return result;
    }

    // Members are destroyed in reverse order, so the manager goes first, while the window and the
    // toolbars and actions it owns still exist. Keep window declared ahead of manager.
    QMainWindow window;
    QToolBar *bar = nullptr;
    QAction *play = nullptr;
    QAction *stop = nullptr;
    QAction *mute = nullptr;
    QtToolBarManager manager;
};

// What a toolbar widget shows: action object names, "|" for a separator.
QStringList shown(QToolBar *bar)
{
    // Reads the widget itself and not the register, so a test sees what was really put on the bar.
    QStringList names;
    for (QAction *a : bar->actions())
        names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    return names;
}

// The state of the registered window after a custom toolbar "Extras" with
// mute and a separator was made, at text-under-icon and 32 x 32.
QByteArray fixture(int version = 0)
{
    Bytes b;
    // The header takes 8 bytes, the 0xFE marker sits at offset 8 and the number of default
    // toolbars at offset 9. The offsets in the damage tests depend on this order.
    b.int32(255).int32(quint32(version)).byte(0xFE).int32(1);
    // A toolbar record is name, button style, icon width and height, action count, then action
    // names. Style 0 is Qt::ToolButtonIconOnly; the 3 in the custom record below is
    // Qt::ToolButtonTextUnderIcon.
    b.string(QStringLiteral("mainToolBar")).int32(0).size(24, 24).int32(3);
    b.string(QStringLiteral("actionPlay")).string(QString()).string(QStringLiteral("actionStop"));
    b.byte(0xFD).int32(1);
    // A custom record also carries the title, since the toolbar may have to be made anew from the
    // state alone.
    b.string(QStringLiteral("_Custom_Toolbar_1")).string(QStringLiteral("Extras"));
    b.int32(3).size(32, 32).int32(2);
    b.string(QStringLiteral("actionMute")).string(QString());
    return b.data;
}

} // namespace

class TestQtToolBarManager : public QObject
{
    Q_OBJECT

private slots:
    void savesTheStoredFormByteForByte()
    {
        Window w;
        w.registerDefaults();
        // Through the face's register: create the custom bar the same way the
        // dialog does.
        QToolBar *extras = nullptr;
        {
            QtFullToolBarManager *reg = w.manager.findChild<QtFullToolBarManager *>();
            QVERIFY(reg);
            extras = reg->createToolBar(QStringLiteral("Extras"));
            QVERIFY(extras);
            QCOMPARE(extras->objectName(), QStringLiteral("_Custom_Toolbar_1"));
            reg->setToolBar(extras, {w.mute, nullptr});
        }
        extras->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        extras->setIconSize(QSize(32, 32));

        QCOMPARE(w.manager.saveState(0), fixture(0));
        // The caller's version only fills bytes 4 to 7; everything else must stay the same.
        QCOMPARE(w.manager.saveState(7), fixture(7));
    }

    void restoresTheStoredForm()
    {
        Window w;
        w.registerDefaults();
        QtFullToolBarManager *reg = w.manager.findChild<QtFullToolBarManager *>();
        // Contents, icon size and style are first moved away from the stored values, so the checks
        // below pass only if restoring sets them.
        reg->setToolBar(w.bar, {w.stop});
        w.bar->setIconSize(QSize(16, 16));
        w.bar->setToolButtonStyle(Qt::ToolButtonTextOnly);

        QVERIFY(w.manager.restoreState(fixture()));

        QCOMPARE(shown(w.bar), QStringList({"actionPlay", "|", "actionStop"}));
        QCOMPARE(w.bar->iconSize(), QSize(24, 24));
        QCOMPARE(w.bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        const QList<QToolBar *> customs = w.customBars();
        QCOMPARE(customs.size(), 1);
        QToolBar *extras = customs.first();
        QVERIFY(qobject_cast<ToolBarBase *>(extras));
        QCOMPARE(extras->parent(), &w.window);
        QCOMPARE(extras->objectName(), QStringLiteral("_Custom_Toolbar_1"));
        QCOMPARE(extras->windowTitle(), QStringLiteral("Extras"));
        QCOMPARE(extras->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(extras->iconSize(), QSize(32, 32));
        QCOMPARE(shown(extras), QStringList({"actionMute", "|"}));
        // Saved again, the same bytes.
        QCOMPARE(w.manager.saveState(), fixture());
    }

    void refusedStates_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("defaultsApplied");

        // Each copy spoils one byte: index 3 is the low byte of the 255 marker, index 8 the 0xFE
        // before the default section.
        QByteArray badMarker = fixture();
        badMarker[3] = char(254);
        QByteArray badDefault = fixture();
        badDefault[8] = char(0xFD);
        QByteArray badCustom = fixture();
        // No name, size, count or null string in the default section contains the byte 0xFD, so
        // the first hit after offset 9 is the custom marker.
        const int customAt = badCustom.indexOf(char(0xFD), 9);
        badCustom[customAt] = char(0xFC);

        QTest::newRow("version marker not 255") << badMarker << 0 << false;
        QTest::newRow("written with 0, read with 1") << fixture(0) << 1 << false;
        QTest::newRow("default marker not 0xFE") << badDefault << 0 << false;
        // This refusal comes late: the default section has already been applied when the custom
        // marker turns out wrong. The three rows above are refused before the default bar is
        // touched.
        QTest::newRow("custom marker not 0xFD") << badCustom << 0 << true;
    }

    void refusedStates()
    {
        QFETCH(QByteArray, state);
        QFETCH(int, version);
        QFETCH(bool, defaultsApplied);

        Window w;
        w.registerDefaults();
        QtFullToolBarManager *reg = w.manager.findChild<QtFullToolBarManager *>();
        // A bar with mute alone matches no stored layout, so it shows whether the default section
        // was applied.
        reg->setToolBar(w.bar, {w.mute});
        QToolBar *kept = reg->createToolBar(QStringLiteral("Kept"));

        QVERIFY(!w.manager.restoreState(state, version));

        QCOMPARE(shown(w.bar), defaultsApplied ? QStringList({"actionPlay", "|", "actionStop"})
                                               : QStringList({"actionMute"}));
        QCOMPARE(w.customBars(), QList<QToolBar *>({kept}));
        QCOMPARE(kept->windowTitle(), QStringLiteral("Kept"));
    }

    void damagedStatesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("state");
        const QByteArray full = fixture();
        // Tries every length from no bytes to one byte short. Cuts behind the default section
        // matter most: the bar must stay as it was although its own record is complete, unlike
        // with the wrong custom marker in refusedStates().
        for (int n = 0; n < full.size(); ++n)
            QTest::newRow(qPrintable(QStringLiteral("cut at %1").arg(n))) << full.left(n);

        auto patched = [&](int at, quint32 value) {
            QByteArray s = full;
            for (int i = 0; i < 4; ++i)
                s[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
            return s;
        };
        // Offsets from the layout: 4 + 4 + 1 bytes before the default count.
        const int defaultCount = 9;
        const int firstName = defaultCount + 4;
        // Skips the name (4 bytes of length, 22 of text), the style (4) and the icon size (8): 13
        // + 38 = 51.
        const int defaultActionCount = firstName + 4 + 22 + 4 + 8;
        const int customCount = full.indexOf(char(0xFD), defaultActionCount) + 1;
        // Counted from the end: the null string takes 4 bytes, "actionMute" 4 + 20 and the count
        // itself 4, so the count starts 32 bytes before the end.
        const int customActionCount = full.size() - 4 - (4 + 20) - 4;
        QTest::newRow("default count huge") << patched(defaultCount, 0x7FFFFFFF);
        QTest::newRow("default count negative") << patched(defaultCount, 0x80000000u);
        // 0x7FFFFFFE is even, so a test for odd lengths alone would let it through. The next row
        // is the odd case, with 21 in place of the real 22.
        QTest::newRow("toolbar name length huge") << patched(firstName, 0x7FFFFFFE);
        QTest::newRow("toolbar name length odd") << patched(firstName, 21);
        QTest::newRow("default action count huge") << patched(defaultActionCount, 0x7FFFFFFF);
        QTest::newRow("custom count huge") << patched(customCount, 0x7FFFFFFF);
        QTest::newRow("custom action count huge") << patched(customActionCount, 0x7FFFFFFF);
        // Only two entries follow, so reading a third runs past the end of the data.
        QTest::newRow("custom action count one too many") << patched(customActionCount, 3);
    }

    void damagedStatesChangeNothing()
    {
        QFETCH(QByteArray, state);
        Window w;
        w.registerDefaults();
        QtFullToolBarManager *reg = w.manager.findChild<QtFullToolBarManager *>();
        reg->setToolBar(w.bar, {w.mute});

        QVERIFY(!w.manager.restoreState(state));

        QCOMPARE(shown(w.bar), QStringList({"actionMute"}));
        QCOMPARE(w.bar->iconSize(), QSize(24, 24));
        QVERIFY(w.customBars().isEmpty());
        // Counts the window's children and not the manager's list, so a toolbar made halfway and
        // left behind would show up too.
        QCOMPARE(w.window.findChildren<QToolBar *>().size(), 1);
    }

    void restoreMatchesUserToolBarsByName()
    {
        Window w;
        w.registerDefaults();
        QtFullToolBarManager *reg = w.manager.findChild<QtFullToolBarManager *>();
        QToolBar *first = reg->createToolBar(QStringLiteral("One"));
        QToolBar *second = reg->createToolBar(QStringLiteral("Two"));
        QCOMPARE(second->objectName(), QStringLiteral("_Custom_Toolbar_2"));
        second->setObjectName(QStringLiteral("_Custom_Toolbar_5"));
        first->setObjectName(QStringLiteral("_Custom_Toolbar_9"));
        // QPointer turns null when its object is destroyed. No event loop runs between
        // restoreState() and the check, so the toolbar must be deleted at once and not through
        // deleteLater().
        QPointer<QToolBar> gone(first);

        // The state names "_Custom_Toolbar_1": not present, so made with the
        // stored name; the present ones it does not name are deleted.
        QVERIFY(w.manager.restoreState(fixture()));
        QVERIFY(gone.isNull());
        const QList<QToolBar *> customs = w.customBars();
        QCOMPARE(customs.size(), 1);
        QCOMPARE(customs.first()->objectName(), QStringLiteral("_Custom_Toolbar_1"));

        // A present toolbar of the stored name is reused and retitled.
        QToolBar *present = customs.first();
        present->setWindowTitle(QStringLiteral("Old"));
        QVERIFY(w.manager.restoreState(fixture()));
        QCOMPARE(w.customBars(), QList<QToolBar *>({present}));
        QCOMPARE(present->windowTitle(), QStringLiteral("Extras"));
    }

    void restoreSkipsUnknownNamesAndMatchesTexts()
    {
        Window w;
        w.registerDefaults();
        w.play->setObjectName(QString()); // matched by its text "Play"
        Bytes b;
        b.int32(255).int32(0).byte(0xFE).int32(2);
        // The bar is named by its window title here, not by its object name, and must still be
        // found. Style 1 is Qt::ToolButtonTextOnly.
        b.string(QStringLiteral("Main Toolbar")).int32(1).size(20, 20).int32(3);
        b.string(QStringLiteral("Play")).string(QStringLiteral("actionGone")).string(QString());
        // The record of an unknown toolbar still has to be read to its end, or the 0xFD marker
        // behind it would be missed.
        b.string(QStringLiteral("noSuchBar")).int32(0).size(16, 16).int32(1).string(QStringLiteral("actionStop"));
        b.byte(0xFD).int32(0);

        QVERIFY(w.manager.restoreState(b.data));
        QCOMPARE(w.bar->actions().size(), 2);
        QCOMPARE(w.bar->actions().at(0), w.play);
        QVERIFY(w.bar->actions().at(1)->isSeparator());
        QCOMPARE(w.bar->toolButtonStyle(), Qt::ToolButtonTextOnly);
        QCOMPARE(w.bar->iconSize(), QSize(20, 20));
    }

    void registerAndPlaceActions()
    {
        Window w;
        w.registerDefaults();
        QtFullToolBarManager *reg = w.manager.findChild<QtFullToolBarManager *>();

        // The first category stays.
        reg->addAction(w.play, QStringLiteral("Other"));
        QCOMPARE(reg->actionCategory(w.play), QStringLiteral("Playback"));
        QVERIFY(!reg->hasCategory(QStringLiteral("Other")));

        // Repeats once, null is a separator, unregistered actions dropped.
        QAction stranger(QStringLiteral("Stranger"));
        // Six entries shrink to three: the second and the last mute are repeats, and stranger is
        // not registered yet.
        reg->setToolBar(w.bar, {w.mute, w.mute, nullptr, &stranger, w.play, w.mute});
        QCOMPARE(shown(w.bar), QStringList({"actionMute", "|", "actionPlay"}));
        QCOMPARE(reg->actions(w.bar), QList<QAction *>({w.mute, nullptr, w.play}));

        // Unregistering takes the action off its bar; an empty category goes.
        reg->addAction(&stranger, QStringLiteral("Loose"));
        reg->removeAction(&stranger);
        QVERIFY(!reg->hasCategory(QStringLiteral("Loose")));
        reg->removeAction(w.mute);
        QCOMPARE(shown(w.bar), QStringList({"|", "actionPlay"}));

        reg->resetToolBar(w.bar);
        QCOMPARE(shown(w.bar), QStringList({"actionPlay", "|", "actionStop"}));
    }

    void widgetActionMovesBetweenToolBars()
    {
        Window w;
        auto *box = new QWidget;
        // addWidget() wraps box in an action and returns it. A widget has one parent at a time, so
        // placing the action on another bar has to take it off this one.
        QAction *widgetAction = w.bar->addWidget(box);
        widgetAction->setObjectName(QStringLiteral("volumeBox"));
        w.manager.addToolBar(w.bar, QStringLiteral("Playback"));
        QtFullToolBarManager *reg = w.manager.findChild<QtFullToolBarManager *>();
        QVERIFY(reg->isWidgetAction(widgetAction));
        QToolBar *other = reg->createToolBar(QStringLiteral("Other"));

        reg->setToolBar(other, {widgetAction});
        QVERIFY(reg->actions(w.bar).isEmpty());
        QCOMPARE(reg->actions(other), QList<QAction *>({widgetAction}));
        QCOMPARE(box->parentWidget(), other);
    }

    void createToolBarNumbering()
    {
        Window w;
        w.registerDefaults();
        QtFullToolBarManager *reg = w.manager.findChild<QtFullToolBarManager *>();
        QToolBar *a = reg->createToolBar(QStringLiteral("A"));
        QToolBar *b = reg->createToolBar(QStringLiteral("B"));
        QToolBar *c = reg->createToolBar(QStringLiteral("C"));
        // Renaming B frees number 2 while 1 and 3 stay taken, so the next toolbar gets 2 and not
        // 4.
        b->setObjectName(QStringLiteral("renamed"));
        Q_UNUSED(a);
        Q_UNUSED(c);
        QCOMPARE(reg->createToolBar(QStringLiteral("D"))->objectName(), QStringLiteral("_Custom_Toolbar_2"));
        QCOMPARE(w.window.toolBarArea(c), Qt::TopToolBarArea);

        QtFullToolBarManager loose;
        QVERIFY(!loose.createToolBar(QStringLiteral("No window")));

        // The custom count is all managed toolbars minus the defaults.
        const QByteArray state = w.manager.saveState();
        // The search starts right behind the default bar's name, at 9 + 4 + 4 + 22 = 39. Five
        // managed toolbars less one default give the stored count of 4.
        const int at = state.indexOf(char(0xFD), 9 + 4 + 4 + 22);
        QCOMPARE(state.mid(at + 1, 4), Bytes().int32(4).data);

        // A default toolbar is never deleted; a reset drops the user ones.
        reg->deleteToolBar(w.bar);
        QVERIFY(reg->isDefaultToolBar(w.bar));
        reg->resetAllToolBars();
        QCOMPARE(w.manager.toolBars(), QList<QToolBar *>({w.bar}));
    }

    void rightClickOnCreatedToolBar()
    {
        Window w;
        w.window.show();
        QtFullToolBarManager *reg = w.manager.findChild<QtFullToolBarManager *>();
        auto *bar = qobject_cast<ToolBarBase *>(reg->createToolBar(QStringLiteral("Mine")));
        QVERIFY(bar);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QSignalSpy spy(bar, &ToolBarBase::signal_contextMenu);

        const QPoint local(3, 3);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, bar->mapToGlobal(local));
        // sendEvent() delivers the event before it returns, so the spy can be read without running
        // the event loop. The signal must carry the global position, not the local one.
        QApplication::sendEvent(bar, &event);

        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toPoint(), bar->mapToGlobal(local));
    }
};

QTEST_MAIN(TestQtToolBarManager)
#include "tst_qttoolbarmanager.moc"
