// Every command of the window's form is within a user's reach: an enabled
// entry of a menu of the menu bar, of a toolbar that shows, of the tray
// icon's menu while the icon shows, or an enabled command on a key that the
// Keyboard page lists. The walk sets up the state it counts in first: a
// notification area for the tray icon and a station playing. The few
// commands that stay hidden are named below with why.
#include "windowplaytesthelpers.h"

#include "dialogs/backupdlg.h"
#include "fakeicyserver.h"
#include "messageboxes.h"
#include "requirements.h"
#include "online/lyricsdlg.h"
#include "urlcapture.h"
#include "widgets/lineeditlabel.h"
#include "widgets/maininfopanel.h"
#include "settings/appsettings.h"
#include "trayhost.h"
#include "widgets/traymenu.h"
#include "xdotool.h"

#include <QFile>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace WindowPlayTest;

namespace {

// Hidden on purpose, with the reason.
const QHash<QString, QString> &hiddenActions()
{
    static const QHash<QString, QString> hidden{
        {QStringLiteral("actionSend_To_Live_Messenger"), QStringLiteral("Windows Live Messenger only")},
        {QStringLiteral("actionLive_Messenger_string"), QStringLiteral("Windows Live Messenger only")},
        {QStringLiteral("actionLive365_VIP_member"), QStringLiteral("disabled: no membership service behind it")},
        {QStringLiteral("actionOpen_URL"), QStringLiteral("no command; File -> URL or search opens addresses")},
        {QStringLiteral("action_Open_recording_folder"),
         QStringLiteral("the same command as Recordings -> Open recording folder")},
        {QStringLiteral("actionShow_lyrics_and_cover_art"), QStringLiteral("the window gives it no effect")},
        {QStringLiteral("actionToggle_orientation"), QStringLiteral("the window gives it no effect")},
        {QStringLiteral("actionLibrary"), QStringLiteral("the window gives it no effect")},
        {QStringLiteral("actionShow_lyrics_panel"),
         QStringLiteral("the lyrics category has no page; View -> Lyrics opens the lyrics window")},
        {QStringLiteral("actionShow_Spectrum_Bars"),
         QStringLiteral("Settings -> General holds the switch (\"Show spectrum bars\", main window)")},
        {QStringLiteral("actionShow_spectrum_bars_mini_window"),
         QStringLiteral("Settings -> General holds the switch (\"Show spectrum bars\", mini player)")},
        {QStringLiteral("actionShowBarsMain_window"), QStringLiteral("no handler; Settings -> General holds it")},
        {QStringLiteral("actionShowBarsMini_window"), QStringLiteral("no handler; Settings -> General holds it")},
    };
    return hidden;
}

// What a user can choose right now: the shown, enabled entries of a menu,
// and of the menus they open.
bool choosable(const QAction *action)
{
    return action && action->isVisible() && action->isEnabled() && !action->isSeparator();
}

void collectMenu(const QMenu *menu, QSet<const QAction *> &seen, QSet<const QMenu *> &walked);

void collectEntries(const QList<QAction *> &entries, QSet<const QAction *> &seen, QSet<const QMenu *> &walked)
{
    for (const QAction *action : entries) {
        if (!choosable(action))
            continue;
        seen.insert(action);
        if (action->menu())
            collectMenu(action->menu(), seen, walked);
    }
}

void collectMenu(const QMenu *menu, QSet<const QAction *> &seen, QSet<const QMenu *> &walked)
{
    if (!menu || walked.contains(menu))
        return;
    walked.insert(menu);
    collectEntries(menu->actions(), seen, walked);
}

// The form commands a user can choose now, each with what it is, and the
// commands a key runs (enabled, on a key the Keyboard page lists).
QSet<const QAction *> reachableNow(const Vantrelo &window, const QSet<QString> &keys)
{
    QSet<const QAction *> seen;
    QSet<const QMenu *> walked;
    collectEntries(window.menuBar()->actions(), seen, walked);
    for (const QToolBar *bar : window.findChildren<QToolBar *>())
        if (bar->isVisible())
            collectEntries(bar->actions(), seen, walked);
    // The tray icon's menu only while the icon shows in a notification area.
    if (window.trayIcon() && window.trayIcon()->isVisible() && !window.trayIcon()->geometry().isEmpty())
        collectMenu(window.trayMenu(), seen, walked);
    for (const QAction *action : window.findChildren<QAction *>()) {
        const QString key = action->shortcut().toString(QKeySequence::PortableText);
        if (action->isEnabled() && !key.isEmpty() && keys.contains(key))
            seen.insert(action);
    }
    return seen;
}

// The keys of the Keyboard page ("key:Ctrl+F2" links), as key sequences,
// from the page the build put beside the program, found as the program
// finds its pages.
QSet<QString> keyboardPageKeys()
{
    QSet<QString> keys;
    const QString programFolder =
        AppSettings::shippedFilesFolder(QFileInfo(QStringLiteral(ONDAVIA_PROGRAM_PATH)).absolutePath());
    QFile page(programFolder + QStringLiteral("/html/key_help.html"));
    if (!page.open(QIODevice::ReadOnly))
        return keys;
    const QString text = QString::fromUtf8(page.readAll());
    QRegularExpressionMatchIterator links = QRegularExpression(QStringLiteral("key:([^\"']+)")).globalMatch(text);
    while (links.hasNext())
        keys.insert(QKeySequence(links.next().captured(1)).toString(QKeySequence::PortableText));
    return keys;
}

// The window with the texts it was asked to play or search and the dialogs
// it ran (by class and title) kept; dialogs are not shown.
class ReachWindow : public ProgramWindow
{
public:
    ReachWindow()
    {
        setDialogRunner([this](QDialog &dialog) {
            dialogs << QString::fromLatin1(dialog.metaObject()->className()) + QLatin1Char('|') + dialog.windowTitle();
            return int(QDialog::Rejected);
        });
    }
    void playText(const QString &text, const QString &prefix, bool allowUrl) override
    {
        played << text + QLatin1Char('|') + prefix + QLatin1Char('|') + (allowUrl ? "url" : "");
    }
    QStringList played;
    QStringList dialogs;
};

// The menu bar path of a form action, picked as a user does.
bool pickAction(QMainWindow &window, const char *name)
{
    auto *action = window.findChild<QAction *>(QLatin1String(name));
    if (!action)
        return false;
    const QStringList path = menuPathOf(window, action);
    return !path.isEmpty() && pickFromMenuBar(window, path);
}

} // namespace

class TestVantreloReach : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
    }
    void cleanup() { m_settings.reset(); }

    // F3 opens the quick search entry over the status area; the text typed
    // there and Return are searched (an address would be played).
    void f3OpensTheQuickSearch()
    {
        ReachWindow window;
        QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
        QTest::keyClick(&window, Qt::Key_F3);
        LineEditLabel *line = window.nowPlayingPanel()->quickSearch();
        QVERIFY(line);
        QTRY_VERIFY(line->isVisible());
        line->lineEdit()->clear();
        QTest::keyClicks(line->lineEdit(), QStringLiteral("jazz lounge"));
        QTest::keyClick(line->lineEdit(), Qt::Key_Return);
        QCOMPARE(window.played, QStringList{"jazz lounge||url"});
        QVERIFY(!line->isVisible());
    }

    // File -> Data -> Backup... and Restore... run the bookmarks backup
    // dialog in its two modes with the bookmarks service: upload and
    // download.
    void backupAndRestoreFromTheFileMenu()
    {
        ReachWindow window;
        QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
        QVERIFY(pickAction(window, "actionBackup"));
        QTRY_COMPARE(window.dialogs.size(), 1);
        QCOMPARE(window.dialogs.at(0), QStringLiteral("BackupDlg|Upload"));
        QVERIFY(pickAction(window, "actionRestore"));
        QTRY_COMPARE(window.dialogs.size(), 2);
        QCOMPARE(window.dialogs.at(1), QStringLiteral("BackupDlg|Download"));
    }

    // Help -> Website opens the product page at a well-formed address;
    // Local help is offered only while the help file is there.
    void helpEntries()
    {
        m_settings->settings().SetWebServerUrl(QStringLiteral("http://makers.example/"));
        ReachWindow window;
        QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
        {
            TestSupport::UrlCapture urls;
            QVERIFY(pickAction(window, "action_Website"));
            QTRY_COMPARE(urls.texts(), QStringList{"http://makers.example/ondavia.aspx"});
        }
        auto *local = window.findChild<QAction *>(QStringLiteral("actionLocal_Help"));
        QVERIFY(!pickAction(window, "actionLocal_Help"));
        QVERIFY(!local->isEnabled());
        QDir().mkpath(m_settings->settings().GetHelpFolder());
        QFile help(QDir(m_settings->settings().GetHelpFolder()).filePath(QStringLiteral("Ondavia.pdf")));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write("%PDF-1.4\n");
        help.close();
        TestSupport::UrlCapture files({"file"});
        QVERIFY(pickAction(window, "actionLocal_Help"));
        QTRY_COMPARE(files.urls().size(), 1);
        QCOMPARE(files.urls().first().toLocalFile(), QFileInfo(help).absoluteFilePath());
    }

    // View -> Lyrics opens the lyrics window.
    void lyricsFromTheViewMenu()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ReachWindow window;
        QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
        QVERIFY(pickAction(window, "actionLyrics"));
        QTRY_VERIFY(window.findChild<LyricsDlg *>() && window.findChild<LyricsDlg *>()->isVisible());
    }

    // The tray icon's menu offers "Toggle volume mute" while a stream plays
    // (and not while none does).
    void trayMuteFollowsThePlayingStream()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        const QByteArray audio = prepareWindowPlaying();
        if (audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        TestSupport::FakeIcyServer icy;
        QVERIFY(icy.listen());
        icy.stream("/live", threeTitleStation(audio, 320000));
        ReachWindow window;
        QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
        QMenu *tray = window.trayMenu();
        QVERIFY(tray);
        auto muteEntry = [tray]() -> QAction * {
            for (QAction *action : tray->actions())
                if (action->text().remove(QLatin1Char('&')) == QLatin1String("Toggle volume mute"))
                    return action;
            return nullptr;
        };
        QVERIFY(muteEntry());
        tray->popup(QPoint(10, 10));
        QTRY_VERIFY(tray->isVisible());
        QVERIFY(!muteEntry()->isEnabled());
        tray->hide();
        QVERIFY(startAndWaitPlaying(window, stationFor("s1", "Loopback FM", icy.url("/live"))));
        tray->popup(QPoint(10, 10));
        QTRY_VERIFY(tray->isVisible());
        QVERIFY(muteEntry()->isEnabled());
        tray->hide();
        window.stopAll(false, false);
    }

    // The state first: a notification area, so that the tray icon shows,
    // minimizing to the tray switched on, and a station playing, so that the commands about the playing stream
    // can be chosen. Then every form command is counted as reachable only
    // where a user can choose it now.
    void everyFormCommandIsReachable()
    {
        ONDAVIA_NEEDS_XDOTOOL();
        if (!TestSupport::TrayHost::installed())
            ONDAVIA_MISSING("the trayer program gives the X server a notification area");
        const QByteArray audio = prepareWindowPlaying();
        if (audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        TestSupport::TrayHost host;
        QVERIFY(host.start());
        TestSupport::FakeIcyServer icy;
        QVERIFY(icy.listen());
        icy.stream("/live", threeTitleStation(audio, 320000));

        // The window goes to the tray when minimized (the tray's own
        // switches follow that).
        m_settings->settings().SetMinimizeToTray(true);
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.scheduleDeferredStart();
        QVERIFY(TestSupport::showAtOrigin(window, QSize(1100, 800)));
        QTRY_VERIFY_WITH_TIMEOUT(window.categoryPanel(0) || window.treeTabsFrame(), 10000);
        QVERIFY(window.trayIcon() && window.trayIcon()->isVisible());
        QVERIFY(startAndWaitPlaying(window, stationFor("s1", "Loopback FM", icy.url("/live"))));

        const QSet<QString> keys = keyboardPageKeys();
        QVERIFY(!keys.isEmpty());
        const QSet<const QAction *> seen = reachableNow(window, keys);

        QStringList unreachable;
        int formActions = 0;
        QAction *reached = nullptr;
        for (QAction *action : window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
            const QString name = action->objectName();
            if (!name.startsWith(QLatin1String("action")))
                continue;
            ++formActions;
            if (seen.contains(action)) {
                if (!reached && action->menu() == nullptr && !action->associatedWidgets().isEmpty())
                    reached = action;
                continue;
            }
            if (hiddenActions().contains(name))
                continue;
            const QString key = action->shortcut().toString(QKeySequence::PortableText);
            unreachable << name + QStringLiteral(" \"") + action->text() + QStringLiteral("\"")
                    + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"))
                    + (key.isEmpty() ? QString() : QStringLiteral(" [") + key + QLatin1Char(']'));
        }
        QVERIFY(formActions > 80);
        // A disabled entry is out of reach wherever it stands; a tray entry
        // is while no icon shows.
        QVERIFY(reached);
        reached->setEnabled(false);
        QVERIFY2(!reachableNow(window, keys).contains(reached), qPrintable(reached->objectName()));
        reached->setEnabled(true);
        const QAction *trayOnly = nullptr;
        QSet<const QAction *> inTray;
        QSet<const QMenu *> trayWalked;
        collectMenu(window.trayMenu(), inTray, trayWalked);
        window.trayIcon()->hide();
        const QSet<const QAction *> withoutTray = reachableNow(window, keys);
        for (const QAction *action : qAsConst(inTray))
            if (!withoutTray.contains(action))
                trayOnly = action;
        QVERIFY(trayOnly);
        window.trayIcon()->show();
        // The Keyboard page lists every key the window's commands have.
        QStringList unlisted;
        for (const QAction *action : window.findChildren<QAction *>()) {
            for (const QKeySequence &sequence : action->shortcuts()) {
                const QString key = sequence.toString(QKeySequence::PortableText);
                if (!keys.contains(key))
                    unlisted << action->objectName() + QStringLiteral(" [") + key + QLatin1Char(']');
            }
        }
        unlisted.removeDuplicates();
        for (const QString &line : qAsConst(unlisted))
            qWarning().noquote() << "key not on the Keyboard page:" << line;
        QCOMPARE(unlisted.size(), 0);
        for (const QString &line : qAsConst(unreachable))
            qWarning().noquote() << "out of reach:" << line;
        QCOMPARE(unreachable.size(), 0);
    }
};

QTEST_MAIN(TestVantreloReach)
#include "tst_vantreloreach.moc"
