// What the main-window suites that play real streams share: a station record
// for an address, a looping ICY station with three titles, the program's
// template databases in the fixture's program folder, a wait until a started
// station plays, typing into the now-playing panel's status line, and the
// window as the program's entry point makes it.
#pragma once

#include "fixturefile.h"
#include "audiofixtures.h"
#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "fakeicyserver.h"
#include "mainwindow/vantrelo.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settingsfixture.h"
#include "widgets/lineeditlabel.h"
#include "widgets/maininfopanel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace WindowPlayTest {

inline Preset stationFor(const QString &id, const QString &name, const QString &url)
{
    Preset preset;
    preset.setStationId(id);
    preset.setStationName(name);
    PresetStream stream;
    stream.setUrl(url);
    preset.addStream(stream, true);
    return preset;
}

// "Loopback FM" at 16000 bytes a second, looping its audio, with the titles
// Alpha, Beta and Gamma titleGap bytes apart.
inline TestSupport::FakeIcyServer::Stream threeTitleStation(const QByteArray &audio, qint64 titleGap)
{
    using TestSupport::FakeIcyServer;
    FakeIcyServer::Stream live;
    live.audio = audio;
    live.loop = true;
    live.metaint = 8192;
    live.titles = {{0, FakeIcyServer::streamTitle("Alpha - First Song")},
                   {titleGap, FakeIcyServer::streamTitle("Beta - Second Song")},
                   {2 * titleGap, FakeIcyServer::streamTitle("Gamma - Third Song")}};
    live.headers = {{"icy-name", "Loopback FM"}, {"icy-br", "128"}};
    live.bytesPerSecond = 16000;
    live.burstBytes = 32000;
    return live;
}

// Ready for a suite that plays through the window: the no-sound device, the
// engine's types for queued signals, and four seconds of a sine as MP3 (empty
// when the ffmpeg program is missing).
inline QByteArray prepareWindowPlaying()
{
    qRegisterMetaType<BASS::BassQt *>("BassQt*");
    qRegisterMetaType<AppStream *>("AppStream*");
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    if (!AudioFixtures::ffmpegAvailable())
        return QByteArray();
    QFile f(AudioFixtures::sine(QStringLiteral("mp3"), 4.0));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The template databases beside the program, as the installation has them.
inline void installDatabaseTemplates(const SettingsFixture &fixture)
{
    fixture.installDatabaseTemplates(databaseTemplateDir());
}

// Starts the station and waits until it is the window's playing stream.
inline AppStream *startAndWaitPlaying(Vantrelo &window, const Preset &preset)
{
    AppStream *stream = window.connectPreset(preset, true, true);
    if (!stream)
        return nullptr;
    if (!QTest::qWaitFor(
            [&] { return window.currentStream() == stream && stream->GetPlayState() == AppStream::PlayStatePlaying; },
            15000))
        return nullptr;
    return stream;
}

// Types a text into the status line of the now-playing panel as the user
// does: a click on the line opens the quick search over it, the text is typed
// and Return hands it to the window. False when the line did not open.
inline bool typeIntoStatusLine(Vantrelo &window, const QString &text)
{
    const ScopedMainWindowApi api(&window);
    auto *status = window.findChild<QLabel *>(QStringLiteral("lblStatus"));
    MainInfoPanel *panel = window.nowPlayingPanel();
    if (!status || !panel || !status->isVisible())
        return false;
    QTest::mouseClick(status, Qt::LeftButton, Qt::NoModifier, QPoint(4, status->height() / 2));
    LineEditLabel *line = panel->quickSearch();
    if (!line || !line->isVisible())
        return false;
    line->lineEdit()->clear();
    QTest::keyClicks(line->lineEdit(), text);
    QTest::keyClick(line->lineEdit(), Qt::Key_Return);
    return true;
}

// The entry of a menu shown on screen by its text path, texts compared
// without their "&"; null when absent.
inline QAction *shownMenuAction(QMenu *menu, const QString &text)
{
    if (!menu)
        return nullptr;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (!action->isSeparator() && action->isVisible() && action->text().remove(QLatin1Char('&')) == text)
            return action;
    }
    return nullptr;
}

// The texts from the menu bar down to an action (without "&"); empty when no
// menu holds it.
inline bool menuPathIn(QMenu *menu, QAction *target, QStringList &path)
{
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        path.append(action->text().remove(QLatin1Char('&')));
        if (action == target)
            return true;
        if (action->menu() && menuPathIn(action->menu(), target, path))
            return true;
        path.removeLast();
    }
    return false;
}

inline QStringList menuPathOf(QMainWindow &window, QAction *target)
{
    for (QAction *top : window.menuBar()->actions()) {
        QStringList path{top->text().remove(QLatin1Char('&'))};
        if (top->menu() && menuPathIn(top->menu(), target, path))
            return path;
    }
    return {};
}

// Chooses an entry of the window's menu bar as the user does: a click on the
// menu's title opens it, the keys walk into the sub-menus (Right) and Return
// chooses the last entry of the path. False (with every menu closed) when an
// entry was missing or disabled.
inline bool pickFromMenuBar(QMainWindow &window, const QStringList &path)
{
    QMenuBar *bar = window.menuBar();
    if (!bar || path.isEmpty())
        return false;
    QAction *top = nullptr;
    for (QAction *action : bar->actions()) {
        if (action->text().remove(QLatin1Char('&')) == path.first())
            top = action;
    }
    if (!top)
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(top).center());
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    bool picked = false;
    for (int i = 1; menu && i < path.size(); ++i) {
        QAction *action = shownMenuAction(menu, path.at(i));
        if (!action || !action->isEnabled())
            break;
        menu->setActiveAction(action);
        if (i + 1 == path.size()) {
            QTest::keyClick(menu, Qt::Key_Return);
            picked = true;
            break;
        }
        if (!action->menu())
            break;
        if (!action->menu()->isVisible())
            QTest::keyClick(menu, Qt::Key_Right);
        menu = action->menu()->isVisible() ? action->menu() : nullptr;
    }
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    return picked;
}

// Chooses an entry of a tool button's drop-down menu as the user does: a
// press on the button's arrow opens the menu, the keys walk into the
// sub-menus (Right) and Return chooses the last entry of the path. False
// (with every menu closed) when the menu did not open or an entry was
// missing or disabled.
inline bool pickFromButtonMenu(QToolButton *button, const QStringList &path)
{
    if (!button || !button->menu() || path.isEmpty())
        return false;
    // Shared with the timer, which may come only after a press that opened
    // nothing (then it does nothing).
    auto picked = std::make_shared<bool>(false);
    auto waiting = std::make_shared<bool>(true);
    QTimer::singleShot(0, button, [picked, waiting, path] {
        if (!*waiting)
            return;
        *waiting = false;
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        for (int i = 0; menu && i < path.size(); ++i) {
            QAction *action = shownMenuAction(menu, path.at(i));
            if (!action || !action->isEnabled())
                break;
            menu->setActiveAction(action);
            if (i + 1 == path.size()) {
                QTest::keyClick(menu, Qt::Key_Return);
                *picked = true;
                return;
            }
            if (!action->menu())
                break;
            if (!action->menu()->isVisible())
                QTest::keyClick(menu, Qt::Key_Right);
            menu = action->menu()->isVisible() ? action->menu() : nullptr;
        }
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    // The arrow at the right edge; the press alone (a release after the
    // menu closed would count as a click on the button).
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() - 4, button->height() / 2));
    *waiting = false;
    return *picked;
}

// The window with both window pointers at it, as the program's entry point
// sets them; suites that need hooks of their own derive from it.
class ProgramWindow : public Vantrelo
{
public:
    ProgramWindow()
    {
        g_mainWindow = this;
        setMainWindowApi(this);
    }
    ~ProgramWindow() override
    {
        setMainWindowApi(nullptr);
        g_mainWindow = nullptr;
    }
};

} // namespace WindowPlayTest
