// The window's new-version notice and dialog, its menu command, the check at
// start-up, the hot keys and the clean-up the start-up schedules.
#include "fakehttpserver.h"
#include "fakestationservice.h"
#include "panels/treequicksearchframe.h"
#include "stationservice/stationsapi.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "settingsfixture.h"
#include "widgets/popupinfo.h"
#include "windowplaytesthelpers.h"

#include "../platform/desktop/globalhotkeys.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QStatusBar>
#include <QTextBrowser>
#include <QtTest>

using TestSupport::FakeHttpServer;
using namespace WindowPlayTest;

namespace {
// Requested below the server address that init() stores; a test that wants another version on the
// site sets a new reply for this same path.
const QByteArray PagePath = "/ondavia/whatsnew.html";

// The version goes into the heading as it is, without escaping, so a caller can also put markup
// there: page("1.90") gives the heading "Version 1.90", and the paragraph after it stands for the
// notes.
QByteArray page(const QByteArray &version)
{
    return "<html><body><div><h2>Version " + version + "</h2><p>Notes</p></div></body></html>";
}

// The window, with or without its tray icon, its dialogs answered.
class VersionWindow : public ProgramWindow
{
public:
    // Both runners are set before a test can reach the window, so no dialog waits for a user and
    // no delayed call starts by itself.
    explicit VersionWindow(bool tray = false)
        : m_tray(tray)
    {
        // Stands in for running a dialog: it notes "title|text of lblInfo" and returns as if the
        // user had cancelled. A dialog without that label is noted with nothing after the bar, so
        // the size of the list still counts it.
        setDialogRunner([this](QDialog &dialog) {
            auto *label = dialog.findChild<QLabel *>(QStringLiteral("lblInfo"));
            shown << dialog.windowTitle() + QLatin1Char('|') + (label ? label->text() : QString());
            return int(QDialog::Rejected);
        });
        // The delay is kept together with its function and nothing is run, so a test can check the
        // milliseconds and then call the function itself without waiting.
        setDelayRunner([this](int ms, std::function<void()> run) { delayed.append({ms, std::move(run)}); });
    }
    QStringList shown;
    QList<QPair<int, std::function<void()>>> delayed;

protected:
    // While the ProgramWindow part is being constructed this override is not in effect yet; it
    // answers from m_tray only after that.
    bool hasTrayIcon() const override { return m_tray; }

private:
    bool m_tray;
};

// The window that notes the status line at the start-up's two layout steps.
class StatusWindow : public VersionWindow
{
public:
    // The text is noted before the base class does its work, so the list holds what the status
    // line said on reaching this step.
    void fixLayoutOffset() override
    {
        if (m_noting)
            atLayout << streamStatus();
        VersionWindow::fixLayoutOffset();
    }
    void adjustLayout(int dx, int dy) override
    {
        if (m_noting)
            atLastLayout << streamStatus();
        VersionWindow::adjustLayout(dx, dy);
    }
    // Notes are taken only while slot_selectFavs() runs. Layout calls made by the constructor or
    // after the start-up would otherwise add entries and spoil the count of one that the test
    // expects from the last step.
    void startUp()
    {
        m_noting = true;
        slot_selectFavs();
        m_noting = false;
    }
    QStringList atLayout;
    QStringList atLastLayout;

private:
    bool m_noting = false;
};

// Null means that no notice is on screen: a popup that exists but is hidden counts as none.
// Notices of other kinds use the same popup, so a caller that cares about the kind must check the
// title too.
PopupWidget *versionNotice(QWidget &window)
{
    auto *notice = window.findChild<PopupWidget *>(QStringLiteral("popupNotice"));
    return notice && notice->isVisible() ? notice : nullptr;
}
} // namespace

// Each test makes its own window on fresh settings and a fresh local site, so the request counts
// start at zero and a changed reply does not reach the next test.
class TestVantreloVersion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newVersionResult_data();
    void newVersionResult();
    void theVersionTextIsEscaped();
    void theNoticeShowsTheSitesVersionAsText();
    void menuCommandChecksInteractively();
    void aClickOnTheNoticeChecksInteractively();
    void startUpChecksOnceWhenAsked_data();
    void startUpChecksOnceWhenAsked();
    void startUpStatusTexts();
    void changeAppFont();
    void aSearchFinishedBeforeThePagesShows();
    void hotKeys_data();
    void hotKeys();
    void dueCleanUpRunsFiveSecondsLater_data();
    void dueCleanUpRunsFiveSecondsLater();

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<FakeHttpServer> m_site;
};

// The hot-key object is one for the whole process, shared by the windows and by hotKeys(), so its
// test mode is set once here, before a window can register a key.
void TestVantreloVersion::initTestCase()
{
    prepareWindowPlaying();
    PlatformDesktop::GlobalHotkeys::instance()->setTestMode(true);
}

// The order matters: the settings must exist before they are changed, the server must listen
// before its address is stored, and all of it comes before a test constructs its window. The site
// offers 1.90 unless a test changes the reply.
void TestVantreloVersion::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetDownloadCoverArt(false);
    m_site = std::make_unique<FakeHttpServer>();
    QVERIFY(m_site->listen());
    m_settings->settings().SetWebServerUrl(m_site->url("/").toString());
    m_site->route("GET", PagePath, FakeHttpServer::Reply::text(200, page("1.90"), "text/html"));
}

// The windows are local to the tests and are gone by now, so nothing uses the site or the settings
// when they are released, in the reverse order of their making.
void TestVantreloVersion::cleanup()
{
    m_site.reset();
    m_settings.reset();
}

// "told" is the version stored as already told to the user. An automatic result is silent when it
// equals the new version; otherwise it gives a notice with a tray and a dialog without one. A
// manual result gives the dialog in both cases, whatever is stored.
void TestVantreloVersion::newVersionResult_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("notice");
    QTest::newRow("automatic, no tray") << false << false << "" << true << false;
    QTest::newRow("automatic, no tray, told") << false << false << "1.90" << false << false;
    QTest::newRow("automatic, tray") << false << true << "" << false << true;
    QTest::newRow("automatic, tray, told") << false << true << "1.90" << false << false;
    // The stored version is compared with the one found: 1.86 is not 1.90, so the user is told
    // again.
    QTest::newRow("automatic, tray, older told") << false << true << "1.86" << false << true;
    QTest::newRow("manual, tray, told") << true << true << "1.90" << true << false;
    QTest::newRow("manual, no tray") << true << false << "" << true << false;
}

// The result is handed straight to the slot, so the site is not needed. The dialog runner returns
// at once, which is why the checks can follow without waiting.
void TestVantreloVersion::newVersionResult()
{
    QFETCH(bool, manual);
    QFETCH(bool, tray);
    QFETCH(QString, told);
    QFETCH(bool, dialog);
    QFETCH(bool, notice);
    m_settings->settings().SetCheckedVersion(told);
    VersionWindow window(tray);
    window.slot_newVersion(QStringLiteral("1.90"), QStringLiteral("<p>Notes</p>"), manual);

    QCOMPARE(window.shown.size(), dialog ? 1 : 0);
    if (dialog) {
        QVERIFY(window.shown.first().startsWith(QLatin1String("New Version Found|")));
        QVERIFY(window.shown.first().contains(QLatin1String("<p>Notes</p>")));
    }
    PopupWidget *popup = versionNotice(window);
    QCOMPARE(popup != nullptr, notice);
    if (notice) {
        QVERIFY(popup->titleLabel()->text().contains(QLatin1String("New Version Available")));
        QVERIFY(popup->textBrowser()->toPlainText().contains(QLatin1String("1.90")));
    }
    // Only the dialog tells the user; the notice leaves the version untold.
    QCOMPARE(m_settings->settings().GetCheckedVersion(), dialog ? QStringLiteral("1.90") : told);
}

// A manual result without a tray takes the dialog path, so the text lands in the noted label. Both
// checks are needed: the first alone would also pass if the version were left out altogether.
void TestVantreloVersion::theVersionTextIsEscaped()
{
    VersionWindow window;
    window.slot_newVersion(QStringLiteral("<img src=x>2.0"), QString(), true);
    QCOMPARE(window.shown.size(), 1);
    QVERIFY(!window.shown.first().contains(QLatin1String("<img")));
    QVERIFY(window.shown.first().contains(QLatin1String("&lt;img src=x&gt;2.0")));
}

void TestVantreloVersion::theNoticeShowsTheSitesVersionAsText()
{
    // The site's page names a newer version in markup; the start-up check
    // of a window with a tray shows it in its notice.
    const QString version = QStringLiteral("9.<img src=x onerror=alert(1)>");
    // The reply must be changed before the start-up check asks for the page. The text begins with
    // 9, so it still counts as newer in spite of the markup behind it.
    m_site->route("GET", PagePath, FakeHttpServer::Reply::text(200, page(version.toUtf8()), "text/html"));
    m_settings->settings().SetAutoCheckNewVersion(true);
    VersionWindow window(true);
    window.slot_selectFavs();
    QTRY_VERIFY(versionNotice(window));
    PopupWidget *popup = versionNotice(window);
    // The whole text must come back, tag included. Had the browser read it as markup, the plain
    // text would lack the "<img ...>" part.
    QCOMPARE(popup->textBrowser()->toPlainText(), version);
    QVERIFY(popup->titleLabel()->text().contains(QLatin1String("New Version Available")));
    QVERIFY(window.shown.isEmpty());
}

// The window has a tray, yet the dialog is expected, because the user asked. Then the site goes
// down to 1.85, and the same command must answer with a message box and leave the dialog count at
// one.
void TestVantreloVersion::menuCommandChecksInteractively()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    VersionWindow window(true);
    window.show();
    QVERIFY(pickFromMenuBar(window, {QStringLiteral("Help"), QStringLiteral("Check for new version")}));
    QTRY_COMPARE(window.shown.size(), 1);
    QCOMPARE(m_settings->settings().GetCheckedVersion(), QStringLiteral("1.90"));

    m_site->route("GET", PagePath, FakeHttpServer::Reply::text(200, page("1.85"), "text/html"));
    // Triggered directly this time; the way through the menu bar was covered by the first check.
    window.findChild<QAction *>(QStringLiteral("actionCheck_for_new_version"))->trigger();
    QTRY_COMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("No new version found"));
    QCOMPARE(window.shown.size(), 1);
}

// No dialog has told the user about 1.90, so the version stays untold and the same automatic
// result can raise the notice a second time further down.
void TestVantreloVersion::aClickOnTheNoticeChecksInteractively()
{
    VersionWindow window(true);
    window.slot_newVersion(QStringLiteral("1.90"), QString(), false);
    PopupWidget *popup = versionNotice(window);
    QVERIFY(popup);
    QVERIFY(window.shown.isEmpty());
    // The window's one notice: a later notice of another kind takes its
    // place, and a click on that one asks nothing.
    window.showNotice(QStringLiteral("Recording"), QStringLiteral("Saved"), 2);
    QCOMPARE(versionNotice(window), popup);
    QVERIFY(popup->titleLabel()->text().contains(QStringLiteral("Recording")));
    // The signal carries the number of the notice being clicked, so it is read from the popup anew
    // for each click.
    emit popup->signal_Clicked(popup->clickNumber());
    window.slot_newVersion(QStringLiteral("1.90"), QString(), false);
    QCOMPARE(versionNotice(window), popup);
    QVERIFY(popup->titleLabel()->text().contains(QStringLiteral("New Version Available")));
    QVERIFY(window.shown.isEmpty());
    QCOMPARE(m_site->requests().size(), 0);
    emit popup->signal_Clicked(popup->clickNumber());
    QTRY_COMPARE(window.shown.size(), 1);
    // One request in all: the click on the version notice made it, and the earlier click on the
    // "Recording" notice added none.
    QCOMPARE(m_site->requests().size(), 1);
}

void TestVantreloVersion::startUpChecksOnceWhenAsked_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

// That no request was made cannot be waited for. So the menu command sends one that surely comes,
// and the total tells the rest: 1 + 1 = 2 with the automatic check on, 0 + 1 = 1 with it off.
void TestVantreloVersion::startUpChecksOnceWhenAsked()
{
    QFETCH(bool, automatic);
    m_settings->settings().SetAutoCheckNewVersion(automatic);
    {
        // The inner block ends the first window before the second is made, which is what makes the
        // second one a restart on the same settings.
        VersionWindow window;
        window.slot_selectFavs();
        if (automatic) {
            // The site at 1.90 and no tray: the dialog, once.
            QTRY_COMPARE(window.shown.size(), 1);
            QCOMPARE(m_site->requests().size(), 1);
        }
        // The menu command's own request is the marker.
        window.findChild<QAction *>(QStringLiteral("actionCheck_for_new_version"))->trigger();
        QTRY_COMPARE(window.shown.size(), automatic ? 2 : 1);
        QCOMPARE(m_site->requests().size(), automatic ? 2 : 1);
    }
    if (!automatic)
        return;
    QCOMPARE(m_settings->settings().GetCheckedVersion(), QStringLiteral("1.90"));
    // After a restart the version is known: nothing is shown.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    VersionWindow again;
    again.slot_selectFavs();
    // The third request is the restarted window's own check, and it must get the 1.90 page. With
    // the reply changed to 1.85 before that, silence would prove nothing about the stored version.
    QVERIFY(m_site->waitForRequests(3));
    m_site->route("GET", PagePath, FakeHttpServer::Reply::text(200, page("1.85"), "text/html"));
    again.findChild<QAction *>(QStringLiteral("actionCheck_for_new_version"))->trigger();
    QTRY_COMPARE(boxes.count(), 1);
    // Two requests from the first window, then one automatic and one from the menu here: four.
    QCOMPARE(m_site->requests().size(), 4);
    QVERIFY2(again.shown.isEmpty(), qPrintable(again.shown.join(QLatin1Char(';'))));
    QVERIFY(!versionNotice(again));
}

void TestVantreloVersion::startUpStatusTexts()
{
    StatusWindow window;
    // A stored font of the user's, as the window read it when it was made.
    const QFont saved = *Vantrelo::appFont();
    QFont chosen = saved;
    // Size and slant both differ from the saved font, so the comparisons below cannot pass with
    // the old font still in place.
    chosen.setPointSize(saved.pointSize() + 3);
    chosen.setItalic(true);
    *Vantrelo::appFont() = chosen;
    QStringList messages;
    connect(window.statusBar(), &QStatusBar::messageChanged, this,
            [&messages](const QString &text) { messages << text; });
    // The font is shared by the whole process, so it is put back right after the start-up and
    // before the first check: a failing check returns from the test at once and would leave the
    // changed font to the tests that follow.
    window.startUp();
    *Vantrelo::appFont() = saved;
    // "Loading..." while the lists load, up to the layout step; the default
    // text by the last step.
    QVERIFY(!window.atLayout.isEmpty());
    QCOMPARE(window.atLayout.first(), QStringLiteral("Loading..."));
    QCOMPARE(window.atLastLayout.size(), 1);
    QVERIFY(window.atLastLayout.first() != QStringLiteral("Loading..."));
    QCOMPARE(window.streamStatus(), window.atLastLayout.first());
    QVERIFY(messages.contains(QStringLiteral("Loading bookmarks...")));
    // The last layout step keeps the client area as its reference.
    QCOMPARE(window.layoutRect(), window.centralWidget()->geometry());
    // The program's font reached the pages, the toolbars and the menus.
    QWidget *favorites = window.categoryPanel(3);
    QVERIFY(favorites);
    QCOMPARE(favorites->font().toString(), chosen.toString());
    QCOMPARE(window.menuBar()->font(), chosen);
    // Counted so that the loop cannot pass by finding no menus at all.
    int menus = 0;
    for (QAction *action : window.menuBar()->actions()) {
        if (action->menu()) {
            QCOMPARE(action->menu()->font(), chosen);
            ++menus;
        }
    }
    QVERIFY(menus > 3);
    for (QToolBar *bar : window.toolBars())
        QCOMPARE(bar->font(), chosen);
}

// Three passes through the same menu command: a font picked in the dialog, a reset confirmed with
// Yes, and a reset refused with No.
void TestVantreloVersion::changeAppFont()
{
    // The program's font is the process's: it is put back whatever happens.
    struct FontBack
    {
        QFont program = *Vantrelo::appFont();
        QFont application = QApplication::font();
        // Runs on an early return from a failed check too. As the object is declared before the
        // window, it is destroyed after it, so the window is already gone when the fonts change
        // back.
        ~FontBack()
        {
            *Vantrelo::appFont() = program;
            QApplication::setFont(application);
        }
    } back;
    const QFont saved = back.program;
    VersionWindow window;
    window.slot_selectFavs();
    // A font of the system's other than the one in use, as the user picks it.
    QFont chosen;
    // Takes the first family that is not the current one, so that a change can be seen at all.
    for (const QString &family : QFontDatabase().families()) {
        if (family != saved.family()) {
            chosen = QFont(family, 15);
            break;
        }
    }
    QVERIFY(!chosen.family().isEmpty());
    // Replaces the runner set by the window's constructor, which would cancel the font dialog.
    // Dialogs of other kinds are still cancelled.
    window.setDialogRunner([&chosen](QDialog &dialog) {
        auto *fonts = qobject_cast<QFontDialog *>(&dialog);
        if (!fonts)
            return int(QDialog::Rejected);
        fonts->setCurrentFont(chosen);
        chosen = fonts->selectedFont();
        return int(QDialog::Accepted);
    });
    QAction *action = window.findChild<QAction *>(QStringLiteral("actionChangeAppFont"));
    QVERIFY(action);
    action->trigger();
    const QFont taken = *Vantrelo::appFont();
    QCOMPARE(taken.family(), chosen.family());
    QCOMPARE(taken.pointSize(), chosen.pointSize());
    QFont stored;
    QVERIFY(m_settings->settings().GetAppFont(stored));
    QCOMPARE(stored.family(), chosen.family());
    // The window's font change took it to the menus and the pages.
    QCOMPARE(window.menuBar()->font(), taken);
    QCOMPARE(window.categoryPanel(3)->font(), taken);

    // With Ctrl held: the question; Yes forgets the font and offers the
    // restart, which the user declines.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    // The answers are used in the order they are queued: Yes to the reset, No to the restart.
    boxes.answer(QT_EXT::MsgYes);
    boxes.answer(QT_EXT::MsgNo);
    // Triggering the action carries no modifier keys, so the held Ctrl has to come from a key
    // press sent to the window. The release afterwards keeps Ctrl from counting as held in later
    // steps.
    QTest::keyPress(&window, Qt::Key_Control, Qt::ControlModifier);
    action->trigger();
    QTest::keyRelease(&window, Qt::Key_Control, Qt::NoModifier);
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.requests().at(0).text, QStringLiteral("Do you wish to reset the application font?"));
    QVERIFY(boxes.requests().at(1).text.startsWith(QStringLiteral("A restart is required for this option")));
    QVERIFY(!m_settings->settings().GetAppFont(stored));
    // A No keeps the font.
    m_settings->settings().SetAppFont(chosen);
    boxes.answer(QT_EXT::MsgNo);
    QTest::keyPress(&window, Qt::Key_Control, Qt::ControlModifier);
    action->trigger();
    QTest::keyRelease(&window, Qt::Key_Control, Qt::NoModifier);
    // Two boxes from before and the question alone: after a No the restart is not offered.
    QCOMPARE(boxes.count(), 3);
    QVERIFY(m_settings->settings().GetAppFont(stored));
}

// The search is made while the window has no pages yet. Its result must be kept and shown when
// slot_selectFavs() makes them.
void TestVantreloVersion::aSearchFinishedBeforeThePagesShows()
{
    using TestSupport::FakeStationService;
    FakeStationService service;
    QVERIFY(service.listen());
    m_settings->settings().SetStationServiceUrl(service.baseUrl());
    FakeStationService::Station station;
    station.id = QStringLiteral("JZ1");
    station.name = QStringLiteral("Jazz Loft");
    station.streams << FakeStationService::Stream{QStringLiteral("JZ1-s"), QStringLiteral("http://127.0.0.1:9/JZ1")};
    service.answer(FakeStationService::StationPage, FakeStationService::whenField("search", "Jazz"),
                   FakeStationService::stationsReply({station}));
    QT_EXT::ScopedMessageBoxAnswers boxes;
    VersionWindow window;
    window.searchText(QStringLiteral("Jazz"));
    QTRY_VERIFY_WITH_TIMEOUT(!window.searchResults().isEmpty(), 10000);
    // Waits until no request is under way, so the list seen below comes from the finished search
    // and not from a reply that arrives after the pages are made.
    QTRY_VERIFY(!window.stationsApi()->api().isBusy());
    // Makes sure of the starting point: with the panel already there, the test would only cover
    // the ordinary order.
    QVERIFY(!window.browsePanel());

    window.slot_selectFavs();
    TreeQuickSearchFrame *panel = window.browsePanel();
    QVERIFY(panel);
    QVERIFY(panel->listFrame(0));
    QStringList names;
    for (const auto &preset : panel->listFrame(0)->stations())
        names << preset->stationName();
    QCOMPARE(names, QStringList{QStringLiteral("Jazz Loft")});
}

// The ids follow from the rows: 106 is the menu key and 101 the stream key. An empty key is not
// registered, and a menu key held by someone else drops out without taking the stream key with it.
void TestVantreloVersion::hotKeys_data()
{
    QTest::addColumn<QString>("menuKey");
    QTest::addColumn<QString>("streamKey");
    QTest::addColumn<bool>("menuTaken");
    QTest::addColumn<QList<int>>("registered");
    QTest::newRow("defaults") << "Win+S" << "Win+Z" << false << QList<int>{106, 101};
    QTest::newRow("both empty") << "" << "" << false << QList<int>{};
    QTest::newRow("menu key taken") << "Win+S" << "Win+Z" << true << QList<int>{101};
    QTest::newRow("only the stream key") << "" << "Ctrl+Alt+F9" << false << QList<int>{101};
}

void TestVantreloVersion::hotKeys()
{
    QFETCH(QString, menuKey);
    QFETCH(QString, streamKey);
    QFETCH(bool, menuTaken);
    QFETCH(QList<int>, registered);
    m_settings->settings().SetMenuHotkey(menuKey);
    m_settings->settings().SetStreamHotkey(streamKey);
    PlatformDesktop::GlobalHotkeys *keys = PlatformDesktop::GlobalHotkeys::instance();
    // A made-up window id that plays the other holder of a key.
    const WId other = 4242;
    if (menuTaken)
        QVERIFY(keys->registerHotkey(other, 7, PlatformDesktop::GlobalHotkeys::Win, 'S'));
    {
        // The block ends the window's life before the checks on what it gave back.
        VersionWindow window;
        window.slot_selectFavs();
        QCOMPARE(window.registeredHotKeys(), registered);
        // Registered again after the settings changed: still one of each.
        window.slot_settingsChanged(false);
        QCOMPARE(window.registeredHotKeys(), registered);
    }
    if (menuTaken)
        keys->unregisterHotkey(other, 7);
    // The window gave its keys back when it closed.
    if (!registered.isEmpty()) {
        // Registering succeeds only while nobody holds the key, so in the rows where the window
        // had Win+Z this shows that it let go. The key is released again because the hot-key
        // object outlives the test.
        QVERIFY(keys->registerHotkey(other, 8, PlatformDesktop::GlobalHotkeys::Win, 'Z'));
        keys->unregisterHotkey(other, 8);
    }
}

// Seven days turns the clean-up on and must schedule one call; zero turns it off and must schedule
// none.
void TestVantreloVersion::dueCleanUpRunsFiveSecondsLater_data()
{
    QTest::addColumn<int>("days");
    QTest::newRow("due") << 7;
    QTest::newRow("off") << 0;
}

// The window's delay runner keeps the call, so the five seconds are checked as a number and not
// waited for.
void TestVantreloVersion::dueCleanUpRunsFiveSecondsLater()
{
    QFETCH(int, days);
    const QString folder = m_settings->root() + QStringLiteral("/Recordings");
    QDir().mkpath(folder);
    m_settings->settings().SetMusicRecordingsFolder(folder);
    m_settings->settings().SetCleanUpOldRecordingsDays(days);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    VersionWindow window;
    window.slot_selectFavs();
    QList<int> delays;
    for (const auto &entry : qAsConst(window.delayed))
        delays << entry.first;
    QCOMPARE(delays, days > 0 ? QList<int>{5000} : QList<int>{});
    // Still empty in both rows: scheduling alone must not record a clean-up as done.
    QVERIFY(m_settings->settings().GetCleanUpOldRecordingsDate().isEmpty());
    if (days > 0) {
        // Runs the kept function as the timer would. The date is then waited for, since it need
        // not be written by the time the call returns.
        window.delayed.first().second();
        QTRY_VERIFY(!m_settings->settings().GetCleanUpOldRecordingsDate().isEmpty());
    }
}

// Provides main() with an application object for the widgets. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestVantreloVersion)
#include "tst_vantreloversion.moc"
