// What the main-window suites that play real streams share: a station record
// for an address, a looping ICY station with three titles, the program's
// template databases in the fixture's program folder, a wait until a started
// station plays, typing into the now-playing panel's status line, and the
// window as the program's entry point makes it.
#pragma once

#include "audiofixtures.h"
#include "core/appstream.h"
#include "core/mainwindowapi.h"
#include "fakeicyserver.h"
#include "mainwindow/vantrelo.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settingsfixture.h"
#include "widgets/lineeditlabel.h"
#include "widgets/maininfopanel.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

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
    fixture.installDatabaseTemplates(QStringLiteral(ONDAVIA_DATABASE_TEMPLATE_DIR));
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
