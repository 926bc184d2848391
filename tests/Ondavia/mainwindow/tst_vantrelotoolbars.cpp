// Station buttons in the real window: the most played favourites after the
// toolbar presets, a station added once and kept over a restart, the
// toolbar dialog accepted twice, a removal by the station itself, the
// station list's "Add to toolbar" and "Remove from toolbar", and
// Configure -> "Edit toolbar stations", whose removed button is gone for
// good; the toolbar dialog's Apply then Cancel keeps what was applied, as
// the next start shows it.
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "fakehttpserver.h"
#include "htmlviews/treestationview.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "presets/presets.h"
#include "qttoolbardialog.h"
#include "streams/httplogo.h"
#include "settings/appsettings.h"
#include "presets/stationfavoritesdatabase.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "fakestationservice.h"
#include "featuredpage.h"
#include "toolbarpresetsfile.h"
#include "widgets/apptoolbar.h"
#include "dialogs/toolbarpresetsdlg.h"
#include "widgets/toolbarsdlg.h"
#include "windowplaytesthelpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using TestSupport::StationListFixture::loadAndWait;
using TestSupport::savedToolbarPresetIds;
using TestSupport::writeToolbarPresets;
using namespace WindowPlayTest;

namespace {

// Runs the step on the first modal dialog of that class that shows (the
// dialog runs a loop of its own).
template <class Dialog>
void onModal(std::function<void(Dialog *)> step)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        step(dialog);
    });
    timer->start();
}

QStringList buttonIds(const QToolBar *bar, const char *kind)
{
    QStringList ids;
    for (const QAction *action : bar->actions()) {
        const PresetPtr record = Vantrelo::stationButtonRecord(action);
        if (record && action->objectName() == QLatin1String(kind))
            ids << record->stationId();
    }
    return ids;
}

int namedActions(const QToolBar *bar, const char *name)
{
    int n = 0;
    for (const QAction *action : bar->actions())
        n += action->objectName() == QLatin1String(name) ? 1 : 0;
    return n;
}

Preset numbered(int i)
{
    return stationFor(QStringLiteral("S%1").arg(i), QStringLiteral("Station %1").arg(i),
                      QStringLiteral("http://127.0.0.1:9/%1").arg(i));
}

Preset onToolbar(Preset preset, const QString &toolbar, int position)
{
    preset.setToolbar(toolbar);
    preset.setPosition(position);
    return preset;
}

QToolBar *mainBar(Vantrelo &window)
{
    return window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
}

QToolBar *customToolbar(Vantrelo &window)
{
    for (QToolBar *bar : window.toolBars()) {
        if (bar->objectName().startsWith(QLatin1String("_Custom_Toolbar_")))
            return bar;
    }
    return nullptr;
}

// Every station button of the window for a station, on a toolbar or not.
int stationButtonsOf(Vantrelo &window, const QString &stationId)
{
    int n = 0;
    for (const QAction *action : window.findChildren<QAction *>()) {
        const PresetPtr record = Vantrelo::stationButtonRecord(action);
        n += record && record->stationId() == stationId ? 1 : 0;
    }
    return n;
}

// The toolbar dialog accepted as it stands.
bool acceptToolbarDialog(Vantrelo &window)
{
    onModal<QT_EXT::QtToolBarDialog>([](QT_EXT::QtToolBarDialog *dialog) {
        if (auto *ok = dialog->findChild<QAbstractButton *>(QStringLiteral("okButton")))
            ok->click();
    });
    return window.configureToolbars(nullptr);
}

// The window with the drag's source given by the test.
class MoveWindow : public ProgramWindow
{
public:
    QPointer<QObject> source;

protected:
    QObject *dropSource(const QDropEvent *) const override { return source; }
};

// The window with Ctrl held.
class CtrlWindow : public ProgramWindow
{
protected:
    Qt::KeyboardModifiers heldModifiers() const override { return Qt::ControlModifier; }
};

QStringList menuTexts(const QToolBar *bar, const char *actionName)
{
    QStringList texts;
    auto *action = bar->window()->findChild<QAction *>(QLatin1String(actionName));
    auto *button = action ? qobject_cast<QToolButton *>(bar->widgetForAction(action)) : nullptr;
    if (!button || !button->menu())
        return texts;
    for (const QAction *entry : button->menu()->actions())
        texts << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    return texts;
}

} // namespace

class TestVantreloToolbars : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsFixture> m_settings;

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
    }

    void cleanup()
    {
        g_toolbarPresets.clear(false);
        m_settings.reset();
    }

    // Five wanted, the three most played already toolbar presets: the top
    // block shows the 4th to the 8th, between its two separators.
    void topStationsSkipToolbarPresets()
    {
        m_settings->settings().SetAddTopStationsToolbar(true);
        m_settings->settings().SetTopStationsToolbar(5);
        StationFavoritesDatabase *database = StationFavoritesDatabase::instance();
        QVERIFY(database);
        for (int i = 1; i <= 10; ++i) {
            Preset preset = numbered(i);
            QVERIFY(database->saveStation(preset, 1));
            QVERIFY(database->setPlayCount(preset.stationId(), 200 - i * 10));
        }
        QVERIFY(writeToolbarPresets({onToolbar(numbered(2), QStringLiteral("mainToolBar"), 0),
                                     onToolbar(numbered(1), QStringLiteral("mainToolBar"), 1),
                                     onToolbar(numbered(3), QStringLiteral("mainToolBar"), 2)}));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        QToolBar *bar = mainBar(window);
        QVERIFY(bar);
        QCOMPARE(buttonIds(bar, "TopStationButton"),
                 (QStringList{QStringLiteral("S4"), QStringLiteral("S5"), QStringLiteral("S6"), QStringLiteral("S7"),
                              QStringLiteral("S8")}));
        QCOMPARE(namedActions(bar, "TopStationButton"), 7);
        QCOMPARE(buttonIds(bar, "StationButton"),
                 (QStringList{QStringLiteral("S2"), QStringLiteral("S1"), QStringLiteral("S3")}));
        QVERIFY(window.isStationOnToolbar(QStringLiteral("S5")));
        QVERIFY(!window.isStationOnToolbar(QStringLiteral("S9")));

        // Without the setting: no top block at all.
        m_settings->settings().SetAddTopStationsToolbar(false);
        QVERIFY(acceptToolbarDialog(window));
        QCOMPARE(namedActions(bar, "TopStationButton"), 0);
        QCOMPARE(buttonIds(bar, "StationButton").size(), 3);
        QCOMPARE(boxes.count(), 0);
    }

    // A station name of 60 characters shows its first 50 on the button and
    // in both tips; a Last.fm station asks for no logo, another one does;
    // with Ctrl held a click plays nothing.
    void buttonLooksAndClicks()
    {
        TestSupport::FakeHttpServer web;
        QVERIFY(web.listen());
        web.silent("/logo.png");
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgNo);
        CtrlWindow window;
        QToolBar *bar = mainBar(window);
        Preset longName = numbered(1);
        longName.setStationName(QString(50, QLatin1Char('a')) + QString(10, QLatin1Char('b')));
        longName.setLogo(web.url(QStringLiteral("/logo.png")).toString());
        Preset lastFM = numbered(2);
        lastFM.setStationName(QStringLiteral("My LastFM Radio"));
        lastFM.setLogo(web.url(QStringLiteral("/logo.png")).toString());
        QVERIFY(window.addToolbarStation(bar, lastFM, true));
        QCOMPARE(window.logoLookup()->runningDownloads(), 0);
        QVERIFY(window.addToolbarStation(bar, longName, true));
        QCOMPARE(window.logoLookup()->runningDownloads(), 1);
        QToolButton *button = nullptr;
        for (QAction *action : bar->actions()) {
            const PresetPtr record = Vantrelo::stationButtonRecord(action);
            if (record && record->stationId() == QLatin1String("S1")) {
                button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
                QCOMPARE(action->text(), QString(50, QLatin1Char('a')));
                QCOMPARE(action->statusTip(), QString(50, QLatin1Char('a')));
            }
        }
        QVERIFY(button);
        QCOMPARE(button->text(), QString(50, QLatin1Char('a')));
        QCOMPARE(button->toolTip(), QString(50, QLatin1Char('a')));
        window.playToolbarPreset(longName);
        QVERIFY(!window.currentStream());

        // The main toolbar's drop-down menus.
        QCOMPARE(menuTexts(bar, "actionShare"),
                 (QStringList{QStringLiteral("Facebook"), QStringLiteral("-"), QStringLiteral("Twitter"),
                              QStringLiteral("-"), QStringLiteral("Like")}));
        // Each of the Share menu's entries shows its picture.
        {
            auto *share = window.findChild<QAction *>(QStringLiteral("actionShare"));
            auto *shareButton = share ? qobject_cast<QToolButton *>(bar->widgetForAction(share)) : nullptr;
            QVERIFY(shareButton && shareButton->menu());
            for (const QAction *entry : shareButton->menu()->actions()) {
                if (!entry->isSeparator())
                    QVERIFY2(!entry->icon().pixmap(16, 16).isNull(), qPrintable(entry->text()));
            }
        }
        const QStringList random = menuTexts(bar, "actionPlay_random_station");
        QCOMPARE(random.mid(0, 3), (QStringList{QStringLiteral("Favorites"), QStringLiteral("-"),
                                                QStringLiteral("50s")}));
        QVERIFY(random.contains(QStringLiteral("Trance")));
    }

    // A station put on the main toolbar once (the second time is refused),
    // there again after a restart; two accepted toolbar dialogs leave one
    // button each.
    void addedStationSurvivesRestartAndConfigures()
    {
        {
            QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgNo);
            ProgramWindow window;
            QToolBar *bar = mainBar(window);
            QVERIFY(window.addToolbarStation(bar, numbered(1), true));
            // Not a favourite: the favourites question.
            QCOMPARE(boxes.count(), 1);
            QVERIFY(boxes.last().text.contains(QStringLiteral("add the station to your favorites")));
            QVERIFY(!window.addToolbarStation(bar, numbered(1), true));
            QCOMPARE(boxes.count(), 2);
            QVERIFY(boxes.last().text.contains(QStringLiteral("has already been added as a toolbar button")));
            QVERIFY(boxes.last().text.contains(QStringLiteral("Station 1")));
            QVERIFY(window.addToolbarStation(bar, numbered(2), true));
            QCOMPARE(buttonIds(bar, "StationButton"), (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
            // The dropped station fills a free quick preset.
            QVERIFY(window.isQuickPresetId(QStringLiteral("S1")));
            QCOMPARE(g_toolbarPresets.find(QStringLiteral("S1"))->toolbar(), QStringLiteral("mainToolBar"));
        }
        m_settings->restart();
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        QToolBar *bar = mainBar(window);
        QCOMPARE(buttonIds(bar, "StationButton"), (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
        for (int i = 0; i < 2; ++i)
            QVERIFY(acceptToolbarDialog(window));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(buttonIds(bar, "StationButton"), (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
        // Each button's record is the list's.
        for (const QAction *action : bar->actions()) {
            if (const PresetPtr record = Vantrelo::stationButtonRecord(action))
                QCOMPARE(g_toolbarPresets.find(record->stationId()), record);
        }
        QCOMPARE(boxes.count(), 0);
    }

    // Two stations of one position (older records): taking one off leaves
    // the other on its toolbar and in the file.
    void removalKeepsStationOfSamePosition()
    {
        QVERIFY(writeToolbarPresets({onToolbar(numbered(1), QStringLiteral("mainToolBar"), 0),
                                     onToolbar(numbered(2), QStringLiteral("Main Toolbar"), 0)}));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        QToolBar *bar = mainBar(window);
        QCOMPARE(buttonIds(bar, "StationButton").size(), 2);
        MainWindowApi &api = window;
        api.removeStationFromToolbar(QStringLiteral("S2"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(buttonIds(bar, "StationButton"), QStringList{QStringLiteral("S1")});
        QCOMPARE(savedToolbarPresetIds(), QStringList{QStringLiteral("S1")});
        QVERIFY(!window.isStationOnToolbar(QStringLiteral("S2")));
    }

    // A station list's menu: "Add to toolbar" asks for the toolbar and
    // puts the button there; "Remove from toolbar" takes it off again.
    void stationListMenuAddsAndRemoves()
    {
        TestSupport::FakeStationService service;
        QVERIFY(service.listen());
        m_settings->settings().SetStationServiceUrl(service.baseUrl());
        FeaturedPage::answer(service, {PresetPtr::create(numbered(7))});
        QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgNo);
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TreeStationView *view = FeaturedPage::open(window, 1);
        QVERIFY(view);
        QT_EXT::ScopedMenuPicks picks;
        QStringList offered;
        onModal<ToolbarsDlg>([&offered](ToolbarsDlg *dialog) {
            for (int i = 0; i < dialog->toolbarList()->count(); ++i)
                offered << dialog->toolbarList()->item(i)->text();
            dialog->toolbarList()->setCurrentRow(0);
            dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        });
        picks.pick({QStringLiteral("Add to toolbar")});
        view->showStationMenu(*view->findStation(QStringLiteral("S7")));
        QVERIFY(picks.missed().isEmpty());
        QCOMPARE(offered, QStringList{QStringLiteral("Main Toolbar")});
        QCOMPARE(buttonIds(mainBar(window), "StationButton"), QStringList{QStringLiteral("S7")});

        picks.pick({QStringLiteral("Remove from toolbar")});
        view->showStationMenu(*view->findStation(QStringLiteral("S7")));
        QVERIFY(picks.missed().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(buttonIds(mainBar(window), "StationButton").isEmpty());
        QVERIFY(savedToolbarPresetIds().isEmpty());
    }

    // Configure -> "Edit toolbar stations": a station moved up and one
    // removed; the buttons follow, and the station of a toolbar the window
    // does not have keeps its place in the list.
    void editToolbarStations()
    {
        QVERIFY(writeToolbarPresets({onToolbar(numbered(1), QStringLiteral("mainToolBar"), 0),
                                     onToolbar(numbered(2), QStringLiteral("mainToolBar"), 1),
                                     onToolbar(numbered(3), QStringLiteral("mainToolBar"), 2),
                                     onToolbar(numbered(9), QStringLiteral("_Custom_Toolbar_7"), 5)}));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList rows;
        QString title;
        onModal<ToolbarPresetsDlg>([&rows, &title](ToolbarPresetsDlg *dialog) {
            title = dialog->windowTitle();
            QListWidget *list = dialog->list();
            for (int i = 0; i < list->count(); ++i)
                rows << list->item(i)->text();
            list->setCurrentRow(2);
            dialog->upButton()->click();
            list->setCurrentRow(0);
            dialog->deleteButton()->click();
            dialog->buttons()->button(QDialogButtonBox::Ok)->click();
        });
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Configure"), QStringLiteral("Edit toolbar stations...")}));
        QTRY_VERIFY(!rows.isEmpty());
        QCOMPARE(title, QStringLiteral("Station Buttons"));
        QCOMPARE(rows, (QStringList{QStringLiteral("Station 1"), QStringLiteral("Station 2"),
                                    QStringLiteral("Station 3")}));
        // No "in use by a toolbar" question for a removal here.
        QCOMPARE(boxes.count(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(buttonIds(mainBar(window), "StationButton"),
                 (QStringList{QStringLiteral("S3"), QStringLiteral("S2")}));
        QCOMPARE(savedToolbarPresetIds(),
                 (QStringList{QStringLiteral("S3"), QStringLiteral("S2"), QStringLiteral("S9")}));
        QCOMPARE(g_toolbarPresets.find(QStringLiteral("S9"))->toolbar(), QStringLiteral("_Custom_Toolbar_7"));
        // The removed station's button is gone, not kept out of sight.
        QCOMPARE(stationButtonsOf(window, QStringLiteral("S1")), 0);
        QCOMPARE(stationButtonsOf(window, QStringLiteral("S2")), 1);
    }

    // "Customize toolbars": a new toolbar and the main toolbar's largest
    // buttons, Apply, then Cancel. What Apply did stays, has the toolbars'
    // menu and is what the next start shows.
    void applyThenCancelKeepsWhatWasApplied()
    {
        {
            QT_EXT::ScopedMessageBoxAnswers boxes;
            ProgramWindow window;
            window.resize(1000, 700);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(mainBar(window)->iconSize(), QSize(24, 24));
            bool driven = false;
            onModal<QT_EXT::QtToolBarDialog>([&driven](QT_EXT::QtToolBarDialog *dialog) {
                auto *list = dialog->findChild<QListWidget *>(QStringLiteral("toolBarList"));
                auto *size = dialog->findChild<QComboBox *>(QStringLiteral("cbButtonSize"));
                for (int row = 0; row < list->count(); ++row) {
                    if (list->item(row)->text() == QLatin1String("Main Toolbar"))
                        list->setCurrentRow(row);
                }
                size->setCurrentIndex(size->findText(QStringLiteral("Largest")));
                dialog->findChild<QAbstractButton *>(QStringLiteral("newButton"))->click();
                if (QWidget *editor = QApplication::focusWidget())
                    QTest::keyClick(editor, Qt::Key_Return);
                dialog->findChild<QAbstractButton *>(QStringLiteral("applyButton"))->click();
                dialog->findChild<QAbstractButton *>(QStringLiteral("cancelButton"))->click();
                driven = true;
            });
            QVERIFY(pickFromMenuBar(window, menuPathOf(window, window.findChild<QAction *>(QStringLiteral("actionConfigure_Toolbars")))));
            QTRY_VERIFY(driven);
            QToolBar *custom = customToolbar(window);
            QVERIFY(custom);
            QCOMPARE(custom->windowTitle(), QStringLiteral("Custom Toolbar"));
            QCOMPARE(mainBar(window)->iconSize(), QSize(48, 48));
            // Its context menu is the toolbars' menu, as every toolbar's.
            QT_EXT::ScopedMenuPicks picks;
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), custom->mapToGlobal(QPoint(2, 2)));
            QCoreApplication::sendEvent(custom, &event);
            QCOMPARE(picks.count(), 1);
            QStringList entries;
            for (const QT_EXT::MenuEntry &entry : picks.last().entries)
                entries << entry.text;
            QVERIFY2(entries.contains(QStringLiteral("Custom Toolbar")), qPrintable(entries.join('|')));
            QCOMPARE(boxes.count(), 0);
        }
        m_settings->restart();
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        QToolBar *custom = customToolbar(window);
        QVERIFY(custom);
        QCOMPARE(custom->windowTitle(), QStringLiteral("Custom Toolbar"));
        QCOMPARE(mainBar(window)->iconSize(), QSize(48, 48));
    }

    // A station button moved before another one of its toolbar: one button
    // in the new place, the toolbar's stations numbered 0, 1, 2 and saved.
    void buttonMovedWithinItsToolbar()
    {
        QVERIFY(writeToolbarPresets({onToolbar(numbered(1), QStringLiteral("mainToolBar"), 0),
                                     onToolbar(numbered(2), QStringLiteral("mainToolBar"), 1),
                                     onToolbar(numbered(3), QStringLiteral("mainToolBar"), 2)}));
        QT_EXT::ScopedMessageBoxAnswers boxes;
        MoveWindow window;
        window.resize(1200, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QToolBar *bar = mainBar(window);
        // Room for the station buttons: the program's own buttons hidden.
        for (QAction *action : bar->actions()) {
            if (!Vantrelo::stationButtonRecord(action))
                action->setVisible(false);
        }
        QWidget *target = nullptr;
        for (QAction *action : bar->actions()) {
            const PresetPtr record = Vantrelo::stationButtonRecord(action);
            if (record && record->stationId() == QLatin1String("S3"))
                window.source = bar->widgetForAction(action);
            if (record && record->stationId() == QLatin1String("S1"))
                target = bar->widgetForAction(action);
        }
        QVERIFY(window.source && target);
        QTRY_VERIFY(target->isVisible());
        QMimeData data;
        data.setData(QStringLiteral("text/station_id"), QByteArray("StationButton|S3"));
        const QPoint at = target->mapTo(&window, target->rect().center());
        QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(window.toolbarAt(&drop), static_cast<QToolBar *>(nullptr));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(buttonIds(bar, "StationButton"),
                 (QStringList{QStringLiteral("S3"), QStringLiteral("S1"), QStringLiteral("S2")}));
        QCOMPARE(savedToolbarPresetIds(),
                 (QStringList{QStringLiteral("S3"), QStringLiteral("S1"), QStringLiteral("S2")}));

        // From another program (no source) over the toolbar: the toolbar.
        window.source = nullptr;
        QDropEvent outside(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(window.toolbarAt(&outside), bar);
    }
};

QTEST_MAIN(TestVantreloToolbars)
#include "tst_vantrelotoolbars.moc"
