// Real key grabs on an X server of the test's own (Xvfb). Where no Xvfb can
// be started the tests are skipped.
#include "desktop/globalhotkeys.h"
#include "desktop/keymap.h"
#include "xvfbserver.h"

#include <QApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <dlfcn.h>
#include "requirements.h"

using PlatformDesktop::GlobalHotkeys;

namespace {

// Set in main() before any test runs and left empty when Xvfb did not start, which init() checks.
// Tests that act as another X client open their own connection to this display.
QString g_display;

// Key events as the keyboard would send them, through the XTEST extension.
using FakeKeyEvent = int (*)(Display *, unsigned int, int, unsigned long);

// The library is opened on the first call and the handle kept for later ones. The result is null
// when the library or the symbol is missing; init() checks for that, so pressCombination() calls
// the pointer unchecked.
FakeKeyEvent fakeKeyEvent()
{
    static void *lib = dlopen("libXtst.so.6", RTLD_NOW);
    return lib ? reinterpret_cast<FakeKeyEvent>(dlsym(lib, "XTestFakeKeyEvent")) : nullptr;
}

// Keys go down in list order and up in reverse, so modifiers must come first in the list.
// {Control, Alt, k} gives Control down, Alt down, k down, k up, Alt up, Control up: both modifiers
// are held when k goes down.
void pressCombination(Display *d, const QList<unsigned long> &keysyms)
{
    FakeKeyEvent fake = fakeKeyEvent();
    for (const unsigned long sym : keysyms)
        fake(d, XKeysymToKeycode(d, sym), True, 0);
    for (int i = keysyms.size() - 1; i >= 0; --i)
        fake(d, XKeysymToKeycode(d, keysyms.at(i)), False, 0);
    // Xlib buffers requests; unflushed, the key events could stay in this process while the test
    // waits for them.
    XFlush(d);
}

int g_lastXError = 0;
// Stands in for Xlib's default handler, which would end the process on a refused grab.
int recordError(Display *, XErrorEvent *e)
{
    g_lastXError = e->error_code;
    return 0;
}

// Grabs a key as another program would; the X error code, 0 when it worked.
int grabAsOtherClient(Display *d, unsigned long keysym, unsigned modifiers)
{
    // The handler writes only on an error, so a code from an earlier call would otherwise be
    // returned as this one's.
    g_lastXError = 0;
    XErrorHandler previous = XSetErrorHandler(recordError);
    XGrabKey(d, XKeysymToKeycode(d, keysym), modifiers, DefaultRootWindow(d), False,
             GrabModeAsync, GrabModeAsync);
    // XGrabKey has no reply, and a refusal (BadAccess) arrives later. The round trip brings it in
    // while recordError is still installed.
    XSync(d, False);
    XSetErrorHandler(previous);
    return g_lastXError;
}

} // namespace

// The tests share one GlobalHotkeys instance and one X server, so each releases its hotkeys and
// restores the keyboard state for the next.
class TestX11Hotkeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void grabFiresOnce();
    void sameCombinationTwiceFails();
    void combinationTakenByAnotherProgramFails();
    void lockKeysDoNotMatter();
    void unregisterReleasesTheGrab();
};

void TestX11Hotkeys::init()
{
    if (g_display.isEmpty() || !GlobalHotkeys::isAvailable())
        ONDAVIA_MISSING("No X server could be started for the test");
    if (!fakeKeyEvent())
        ONDAVIA_MISSING("The XTEST library is missing");
}

void TestX11Hotkeys::grabFiresOnce()
{
    QWidget window;
    GlobalHotkeys *hotkeys = GlobalHotkeys::instance();
    // 0x4B is the letter K, pressed below as XK_k. The id 106 comes back as the signal's second
    // argument, after the window id.
    QVERIFY2(hotkeys->registerHotkey(window.winId(), 106, GlobalHotkeys::Control | GlobalHotkeys::Alt, 0x4B),
             qPrintable(hotkeys->errorText()));
    QSignalSpy fired(hotkeys, &GlobalHotkeys::activated);

    Display *d = XOpenDisplay(g_display.toLatin1().constData());
    QVERIFY(d);
    pressCombination(d, {XK_Control_L, XK_Alt_L, XK_k});
    QTRY_COMPARE_WITH_TIMEOUT(fired.count(), 1, 3000);
    QCOMPARE(fired.at(0).at(0).toULongLong(), qulonglong(window.winId()));
    QCOMPARE(fired.at(0).at(1).toInt(), 106);

    // The key alone, or with other modifiers, is not the shortcut.
    pressCombination(d, {XK_k});
    pressCombination(d, {XK_Control_L, XK_k});

    // The Windows key is the Super modifier. Its shortcut, pressed last,
    // comes right after the first one: the presses between them, and the
    // first one again, fired nothing.
    QVERIFY(hotkeys->registerHotkey(window.winId(), 101, GlobalHotkeys::Win, 0x53));
    pressCombination(d, {XK_Super_L, XK_s});
    auto ids = [&fired] {
        QList<int> list;
        for (const QList<QVariant> &call : fired)
            list << call.at(1).toInt();
        return list;
    };
    // Waits only for 101 to appear, whatever else fired. A stray activation from the earlier
    // presses would stand before it, as in {106, 106, 101}, and fail the exact comparison that
    // follows.
    QTRY_VERIFY_WITH_TIMEOUT(ids().contains(101), 3000);
    QCOMPARE(ids(), (QList<int>{106, 101}));

    XCloseDisplay(d);
    hotkeys->unregisterHotkey(window.winId(), 106);
    hotkeys->unregisterHotkey(window.winId(), 101);
}

void TestX11Hotkeys::sameCombinationTwiceFails()
{
    QWidget window;
    GlobalHotkeys *hotkeys = GlobalHotkeys::instance();
    QVERIFY(hotkeys->registerHotkey(window.winId(), 1, GlobalHotkeys::Control | GlobalHotkeys::Shift, 0x74));
    QVERIFY(!hotkeys->registerHotkey(window.winId(), 2, GlobalHotkeys::Control | GlobalHotkeys::Shift, 0x74));
    QVERIFY(!hotkeys->errorText().isEmpty());
    hotkeys->unregisterHotkey(window.winId(), 1);
    // The same id and combination that were just refused now succeed, so only the first
    // registration stood in the way.
    QVERIFY(hotkeys->registerHotkey(window.winId(), 2, GlobalHotkeys::Control | GlobalHotkeys::Shift, 0x74));
    hotkeys->unregisterHotkey(window.winId(), 2);
}

void TestX11Hotkeys::combinationTakenByAnotherProgramFails()
{
    Display *other = XOpenDisplay(g_display.toLatin1().constData());
    QVERIFY(other);
    // This grab has to succeed first, or the refusal below would prove nothing. Mod1Mask is the
    // Alt of the registration.
    QCOMPARE(grabAsOtherClient(other, XK_j, ControlMask | Mod1Mask), 0);

    QWidget window;
    GlobalHotkeys *hotkeys = GlobalHotkeys::instance();
    QVERIFY(!hotkeys->registerHotkey(window.winId(), 3, GlobalHotkeys::Control | GlobalHotkeys::Alt, 0x4A));
    QCOMPARE(hotkeys->errorText(), QStringLiteral("The combination is taken by another program"));

    // Once the other program lets go, the combination is free.
    XCloseDisplay(other);
    // The server drops the grab when it handles the closed connection, which may be after
    // XCloseDisplay returns. Up to 30 tries, 100 ms apart, allow about 3 s.
    bool registered = false;
    for (int i = 0; i < 30 && !registered; ++i) {
        registered = hotkeys->registerHotkey(window.winId(), 3,
                                             GlobalHotkeys::Control | GlobalHotkeys::Alt, 0x4A);
        if (!registered)
            QTest::qWait(100);
    }
    QVERIFY2(registered, qPrintable(hotkeys->errorText()));
    hotkeys->unregisterHotkey(window.winId(), 3);
}

void TestX11Hotkeys::lockKeysDoNotMatter()
{
    QWidget window;
    GlobalHotkeys *hotkeys = GlobalHotkeys::instance();
    QVERIFY(hotkeys->registerHotkey(window.winId(), 7, GlobalHotkeys::Alt, 0x51));
    QSignalSpy fired(hotkeys, &GlobalHotkeys::activated);
    Display *d = XOpenDisplay(g_display.toLatin1().constData());
    QVERIFY(d);
    pressCombination(d, {XK_Caps_Lock}); // Caps Lock on
    // The server matches a grab's modifiers exactly, and Caps Lock adds LockMask to the state. A
    // grab for Alt+Q alone would not match here.
    pressCombination(d, {XK_Alt_L, XK_q});
    QTRY_COMPARE_WITH_TIMEOUT(fired.count(), 1, 3000);
    pressCombination(d, {XK_Caps_Lock}); // and off again
    XCloseDisplay(d);
    hotkeys->unregisterHotkey(window.winId(), 7);
}

void TestX11Hotkeys::unregisterReleasesTheGrab()
{
    QWidget window;
    GlobalHotkeys *hotkeys = GlobalHotkeys::instance();
    QVERIFY(hotkeys->registerHotkey(window.winId(), 9, GlobalHotkeys::Control | GlobalHotkeys::Alt, 0x4C));
    hotkeys->unregisterHotkey(window.winId(), 9);

    // Another program can take it now.
    Display *other = XOpenDisplay(g_display.toLatin1().constData());
    QVERIFY(other);
    // The code is kept and compared after the connection is closed, because a failing QCOMPARE
    // returns at once and would leave the grab in place.
    const int error = grabAsOtherClient(other, XK_l, ControlMask | Mod1Mask);
    XCloseDisplay(other);
    QCOMPARE(error, 0);
}

int main(int argc, char **argv)
{
    TestSupport::XvfbServer xvfb;
    if (xvfb.start()) {
        g_display = xvfb.display();
        // Both variables must be set before QApplication is constructed, since it picks its
        // platform and display then.
        qputenv("DISPLAY", g_display.toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int result = 0;
    {
        // The inner block ends the application and its X connection while the server is still
        // running.
        QApplication app(argc, argv);
        TestX11Hotkeys test;
        result = QTest::qExec(&test, argc, argv);
    }
    return result;
}

#include "tst_x11hotkeys.moc"
