// Station buttons in the real window on a real X server, driven with
// xdotool: the loopback favourite's row dragged onto the main toolbar
// becomes a button with the logo the fake web server gives; a click on it
// plays the station; "Customize toolbars" makes a toolbar of "Largest"
// buttons and the button is dragged onto it; a second window on the same
// home shows both toolbars with the button on the new one.
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "fakehttpserver.h"
#include "fakeicyserver.h"
#include "messageboxes.h"
#include "panels/treefavorites.h"
#include "panels/treefavoritesframe.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "panels/stationsmodel.h"
#include "qttoolbardialog.h"
#include "requirements.h"
#include "presets/stationfavoritesdatabase.h"
#include "settingsfixture.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QComboBox>
#include <QListWidget>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using TestSupport::FakeHttpServer;
using TestSupport::FakeIcyServer;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

namespace {

// Used twice: the fake web server paints the logo with it and showsLogo() looks for exactly this
// colour, so both sides change together.
const unsigned LogoColour = 0xcc3333;

// Walks the actions rather than the child widgets, and takes one only if it carries a station
// record with this id and is named "StationButton". A null bar or no match gives null.
QAction *stationAction(const QToolBar *bar, const QString &stationId)
{
    if (!bar)
        return nullptr;
    for (QAction *action : bar->actions()) {
        const PresetPtr record = Vantrelo::stationButtonRecord(action);
        if (record && record->stationId() == stationId && action->objectName() == QLatin1String("StationButton"))
            return action;
    }
    return nullptr;
}

// Null when the bar has no such action, but also when the action's widget is no QToolButton. That
// is why the tests for absence ask stationAction() instead: a missing widget alone would not prove
// that the station has left the bar.
QToolButton *stationButton(const QToolBar *bar, const QString &stationId)
{
    QAction *action = stationAction(bar, stationId);
    return action ? qobject_cast<QToolButton *>(bar->widgetForAction(action)) : nullptr;
}

// Compares the centre pixel only. QIcon may return a pixmap smaller than the 48x48 asked for, so
// the centre is taken from the image's real size: a 32x32 image is read at (16, 16). QColor(QRgb)
// ignores the alpha byte, which 0xcc3333 leaves at zero, so an opaque pixel is expected.
bool showsLogo(const QToolButton *button)
{
    if (!button || button->icon().isNull())
        return false;
    const QImage image = button->icon().pixmap(QSize(48, 48)).toImage();
    return !image.isNull() && image.pixelColor(image.width() / 2, image.height() / 2) == QColor(QRgb(LogoColour));
}

// Null until the dialog's changes reach the window; the dialog steps poll it for that reason. With
// several custom toolbars the first in the window's list would be returned.
QToolBar *customToolbar(Vantrelo &window)
{
    for (QToolBar *bar : window.toolBars()) {
        if (bar->objectName().startsWith(QLatin1String("_Custom_Toolbar_")))
            return bar;
    }
    return nullptr;
}

// The menu bar's path clicked through with the pointer, the last entry
// included.
bool clickMenuPath(QMainWindow &window, const QStringList &path)
{
    QMenuBar *bar = window.menuBar();
    QAction *top = nullptr;
    for (QAction *action : bar->actions()) {
        if (action->text().remove(QLatin1Char('&')) == path.first())
            top = action;
    }
    // The bar's texts were compared without their "&" accelerator marks. With no matching entry,
    // top is null and nothing is clicked.
    if (!top || !XdoTool::clickAt(bar, bar->actionGeometry(top).center()))
        return false;
    QMenu *menu = nullptr;
    // The result of the wait is not needed: after a timeout menu is still null, the loop below is
    // skipped and the function returns false.
    QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; },
                    5000);
    // Starts at 1 because path.first() was the menu bar's own entry. For {"Configure", "Customize
    // toolbars..."} the only round has i = 1, which is already the last entry, so its click
    // decides the result. A path of one entry returns false even though its menu was opened.
    for (int i = 1; menu && i < path.size(); ++i) {
        QAction *action = nullptr;
        QTest::qWaitFor([&] { return (action = shownMenuAction(menu, path.at(i))) != nullptr; }, 5000);
        if (!action)
            return false;
        const QRect place = menu->actionGeometry(action);
        if (i + 1 == path.size())
            return XdoTool::clickAt(menu, place.center());
        if (!XdoTool::clickAt(menu, place.center()))
            return false;
        // A submenu must be on screen before its entries can be clicked. An entry without a
        // submenu leaves menu null, which ends the loop with false.
        QTest::qWaitFor([&] { return action->menu() && action->menu()->isVisible(); }, 5000);
        menu = action->menu();
    }
    return false;
}

// Drives the toolbar dialog as the user does, one step per tick of its own
// loop: New, the name taken with Return, Apply, "Button size:" set to
// "Largest" from its list, OK.
class ToolbarDialogSteps : public QObject
{
public:
    explicit ToolbarDialogSteps(Vantrelo &window) : m_window(window)
    {
        // The timer keeps ticking inside a modal dialog's own event loop, so the steps run while
        // the dialog blocks its caller. Connecting to a lambda needs no slot, so the class does
        // without Q_OBJECT.
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start(150);
    }
    // Step 6 means that OK was clicked, not that the dialog has closed; the test waits for the
    // latter separately.
    bool done() const { return m_step == 6; }
    int reached() const { return m_step; }

private:
    template <class T> T *child(const char *name) const
    {
        return m_dialog ? m_dialog->findChild<T *>(QLatin1String(name)) : nullptr;
    }

    // Each tick tries the current step only, and m_step advances only when its conditions hold and
    // its click or key was sent. Otherwise the same step is tried again 150 ms later, so a widget
    // that is not ready yet delays the sequence instead of breaking it.
    void step()
    {
        // Until the active modal widget is the toolbar dialog, the cast gives null and the tick
        // does nothing.
        if (!m_dialog)
            m_dialog = qobject_cast<QT_EXT::QtToolBarDialog *>(QApplication::activeModalWidget());
        if (!m_dialog)
            return;
        auto click = [this](const char *name) {
            auto *widget = child<QWidget>(name);
            return widget && XdoTool::clickAt(widget, widget->rect().center());
        };
        auto *list = child<QListWidget>("toolBarList");
        switch (m_step) {
        case 0:
            if (click("newButton"))
                m_step = 1;
            break;
        case 1:
            // The new toolbar's name is being edited in place.
            if (list && list->count() == 2 && XdoTool::run({"key", "Return"}))
                m_step = 2;
            break;
        case 2:
            if (click("applyButton"))
                m_step = 3;
            break;
        case 3:
            // Waits until Apply has made the toolbar in the window and the new row is the current
            // one, so that the size is not chosen for another toolbar.
            if (customToolbar(m_window) && list && list->currentItem()
                && list->currentItem()->text() == QLatin1String("Custom Toolbar") && click("cbButtonSize"))
                m_step = 4;
            break;
        case 4:
            // The popup is the size box's open list. End goes to its last entry and Return takes
            // it, so this relies on "Largest" being last; the next step checks the outcome as
            // 48x48 icons.
            if (QApplication::activePopupWidget() && XdoTool::run({"key", "End", "Return"}))
                m_step = 5;
            break;
        case 5:
            if (customToolbar(m_window) && customToolbar(m_window)->iconSize() == QSize(48, 48) && click("okButton"))
                m_step = 6;
            break;
        default:
            m_timer.stop();
        }
    }

    Vantrelo &m_window;
    QTimer m_timer;
    // Becomes null by itself when the dialog is deleted, so child() and step() do not touch a dead
    // dialog.
    QPointer<QT_EXT::QtToolBarDialog> m_dialog;
    int m_step = 0;
};

} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each test function. The
// servers and the audio therefore last for the whole run, while the settings are made anew for
// each test.
class TestVantreloToolbarsEndToEnd : public QObject
{
    Q_OBJECT

private:
    QByteArray m_audio;
    FakeIcyServer m_icy;
    FakeHttpServer m_web;
    std::unique_ptr<SettingsFixture> m_settings;

    std::unique_ptr<ProgramWindow> openWindow()
    {
        auto window = std::make_unique<ProgramWindow>();
        // A fixed place and size keep the widgets on the screen, where the real pointer has to
        // reach them.
        window->move(0, 0);
        window->resize(1200, 800);
        window->show();
        window->raise();
        window->activateWindow();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        window->slot_selectFavs();
        return window;
    }

    static bool playing(Vantrelo &window, const QString &stationId)
    {
        AppStream *stream = window.currentStream();
        return stream && stream->stationID() == stationId && stream->GetPlayState() == AppStream::PlayStatePlaying;
    }

private slots:
    void initTestCase()
    {
        ONDAVIA_NEEDS_XDOTOOL();
        m_audio = prepareWindowPlaying();
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        m_icy.stream("/live", threeTitleStation(m_audio, 320000));
        QVERIFY(m_web.listen());
        m_web.route("GET", "/logos/loop.png", FakeHttpServer::Reply::png(32, 32, LogoColour));
    }

    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
        m_settings->settings().SetMultipleStreams(false);
        m_settings->settings().SetGroupColumn(-1);
        m_settings->settings().SetFavsView(0);
    }

    void cleanup()
    {
        // The favourites list is reached through a static function and outlives the windows, so it
        // is emptied by hand or its stations would carry over into a later test.
        Vantrelo::favoriteStations()->stations().clear();
        m_settings.reset();
    }

    void favouriteDraggedOntoToolbarsAndKept()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        Preset loop = stationFor(QStringLiteral("LOOP"), QStringLiteral("Loopback FM"), m_icy.url("/live"));
        loop.setLogo(m_web.url(QStringLiteral("/logos/loop.png")).toString());
        QVERIFY(StationFavoritesDatabase::instance()->saveStation(loop, 1));
        {
            std::unique_ptr<ProgramWindow> window = openWindow();
            QVERIFY(window);
            QVERIFY(window->showPanel(BrowserCategory::Favorites, false) >= 0);
            auto *page = qobject_cast<TreeFavoritesFrame *>(window->favoritesPanel());
            QVERIFY(page);
            auto *tree = qobject_cast<TreeFavorites *>(page->listTree());
            QVERIFY(tree);
            QTRY_VERIFY(tree->isVisible());
            QTRY_COMPARE(tree->stationsModel()->stationCount(), 1);
            const QModelIndex row = tree->stationsModel()->indexOfStation(QStringLiteral("LOOP"));
            QVERIFY(row.isValid());

            // The favourites row onto the empty end of the main toolbar.
            QToolBar *mainBar = window->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
            QVERIFY(mainBar);
            // Icons only (the toolbar dialog's "Button labels:"), so that the
            // program's own buttons leave room on the toolbar's row.
            mainBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
            QTest::qWait(50);
            // visualRect() is in the viewport's coordinates, so the viewport, not the tree, maps
            // it to the screen. This needs the row to be loaded and visible, hence the waits
            // above.
            const QPoint from = tree->viewport()->mapToGlobal(tree->visualRect(row).center());
            // 12 pixels in from the right edge at half height: a bar 1200 wide and 40 high gives
            // (1188, 20). The check that follows makes sure no child widget lies there to take the
            // drop.
            const QPoint onBar = mainBar->mapToGlobal(QPoint(mainBar->width() - 12, mainBar->height() / 2));
            QVERIFY(mainBar->childAt(mainBar->mapFromGlobal(onBar)) == nullptr);
            QVERIFY(XdoTool::dragBetween(from, onBar));
            QTRY_VERIFY_WITH_TIMEOUT(stationButton(mainBar, QStringLiteral("LOOP")), 10000);
            QToolButton *button = stationButton(mainBar, QStringLiteral("LOOP"));
            QCOMPARE(button->text(), QStringLiteral("Loopback FM"));
            // The logo the fake web server gave.
            QTRY_VERIFY_WITH_TIMEOUT(showsLogo(button), 10000);
            QVERIFY(m_web.requestCount("/logos/loop.png") >= 1);
            QCOMPARE(boxes.count(), 0);

            // A click plays it.
            const int before = m_icy.connections("/live");
            QTRY_VERIFY(button->isVisible());
            QVERIFY(XdoTool::clickAt(button, button->rect().center()));
            QTRY_VERIFY_WITH_TIMEOUT(playing(*window, QStringLiteral("LOOP")), 15000);
            // Counted against the value from before the click, so that one click opens exactly one
            // connection.
            QCOMPARE(m_icy.connections("/live"), before + 1);
            QVERIFY(window->stopStream(window->currentStream(), true, false));

            // "Customize toolbars": a new toolbar of "Largest" buttons.
            ToolbarDialogSteps steps(*window);
            QVERIFY(clickMenuPath(*window, {QStringLiteral("Configure"), QStringLiteral("Customize toolbars...")}));
            QTRY_VERIFY_WITH_TIMEOUT(steps.done(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 10000);
            QToolBar *custom = customToolbar(*window);
            QVERIFY(custom);
            QCOMPARE(custom->iconSize(), QSize(48, 48));
            QTRY_VERIFY(custom->isVisible());

            // The button dragged onto the new toolbar: one button, there.
            button = stationButton(mainBar, QStringLiteral("LOOP"));
            // Looked up afresh after the dialog, as is its position, instead of trusting the
            // earlier pointer.
            QVERIFY(button);
            QTRY_VERIFY(button->isVisible());
            const QPoint start = button->mapToGlobal(button->rect().center());
            const QPoint onCustom = custom->mapToGlobal(custom->rect().center());
            QVERIFY(XdoTool::dragBetween(start, onCustom));
            QTRY_VERIFY_WITH_TIMEOUT(stationButton(custom, QStringLiteral("LOOP")), 10000);
            // The drag has to move the button, not copy it, so the action itself must be gone from
            // the main toolbar.
            QTRY_VERIFY_WITH_TIMEOUT(!stationAction(mainBar, QStringLiteral("LOOP")), 10000);
            // The station's record names its toolbar by object name, not by the title the user
            // sees.
            QCOMPARE(window->toolbarPresets()->find(QStringLiteral("LOOP"))->toolbar(), custom->objectName());
            QCOMPARE(boxes.count(), 0);
        }

        // A second window on the same home.
        m_settings->restart();
        // The first window was destroyed at the end of the block above, so this one has to build
        // its toolbars from what was saved.
        std::unique_ptr<ProgramWindow> window = openWindow();
        QVERIFY(window);
        QToolBar *mainBar = window->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QToolBar *custom = customToolbar(*window);
        QVERIFY(mainBar && custom);
        QTRY_VERIFY(mainBar->isVisible() && custom->isVisible());
        QCOMPARE(custom->windowTitle(), QStringLiteral("Custom Toolbar"));
        QCOMPARE(custom->iconSize(), QSize(48, 48));
        QVERIFY(stationButton(custom, QStringLiteral("LOOP")));
        QVERIFY(!stationAction(mainBar, QStringLiteral("LOOP")));
        // The button is looked up again at each poll, so the check holds even if it is replaced
        // while the logo loads.
        QTRY_VERIFY_WITH_TIMEOUT(showsLogo(stationButton(custom, QStringLiteral("LOOP"))), 10000);
        QCOMPARE(boxes.count(), 0);
    }
};

// The test class with Q_OBJECT is declared in this source file, so the moc output has to be
// included after it.
QTEST_MAIN(TestVantreloToolbarsEndToEnd)
#include "tst_vantrelotoolbarsendtoend.moc"
