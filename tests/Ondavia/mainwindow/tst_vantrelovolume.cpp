// The volume and the file position through the main window: the wheel over
// the mute button and the tray menu changes the playing stream's volume in
// steps of one within 0 to 100, the changed volume is stored for its kind of
// stream and comes back in the next run, and a local file typed into the
// address entry is sought with the position slider, which follows the play
// position. Loopback ICY fake, MP3 fixtures, no-sound device.
#include "requirements.h"
#include "audiofixtures.h"
#include "cbass.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "fakeicyserver.h"
#include "mainwindow/vantrelo.h"
#include "presets/favoritestations.h"
#include "presets/recentstationlist.h"
#include "settingsfixture.h"
#include "widgets/audiofileslider.h"
#include "widgets/traymenu.h"
#include "windowplaytesthelpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QWheelEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QSlider>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

// One notch of the wheel over the widget: negative turns towards the user.
bool turnWheel(QObject *target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent event(QPointF(4, 4), QPointF(4, 4), QPoint(0, 0), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    return QCoreApplication::sendEvent(target, &event);
}

// The slider handle's centre at a value, as the style draws it.
QPoint handleCentre(QSlider *slider, int value)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.subControls = QStyle::SC_All;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// A mouse event with the left button held (pressed, moved) or let go.
void mouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

double positionSeconds(AppStream *stream)
{
    return stream->ChannelBytes2Seconds(stream->ChannelGetPosition(BASS_POS_BYTE));
}

} // namespace

class TestVantreloVolume : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wheelOverTheMuteButtonChangesTheStreamVolume();
    void wheelOverTheTrayChangesTheVolume();
    void volumeOfEachKindOfStream_data();
    void volumeOfEachKindOfStream();
    void stationVolumeComesBackInTheNextRun();
    void localFileVolumeComesBackInTheNextRun();
    void fileSliderSeeksAndFollowsThePlayPosition();
    void configureMenuHoldsTheApplicationVolume();

private:
    AppStream *playTypedFile(Vantrelo &window, const QString &path);

    FakeIcyServer m_icy;
    QString m_longFile;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestVantreloVolume::initTestCase()
{
    const QByteArray audio = prepareWindowPlaying();
    if (audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    m_longFile = AudioFixtures::sine(QStringLiteral("mp3"), 20.0);
    QVERIFY(!m_longFile.isEmpty());
    QVERIFY(m_icy.listen());
    m_icy.stream("/live", threeTitleStation(audio, 128000));
}

void TestVantreloVolume::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetMultipleStreams(true);
    g_recentStations.list().clear();
}

void TestVantreloVolume::cleanup()
{
    g_recentStations.list().clear();
    g_mainWindow = nullptr;
    if (BASS::CBass::IsGlobalMuted())
        BASS::CBass::SetGlobalMute(false);
    m_settings.reset();
}

AppStream *TestVantreloVolume::playTypedFile(Vantrelo &window, const QString &path)
{
    if (!WindowPlayTest::typeIntoStatusLine(window, path))
        return nullptr;
    if (!QTest::qWaitFor(
            [&] {
                AppStream *current = window.currentStream();
                return current && current->isFileStream() && current->IsPlaying()
                    && current->GetPlayState() == AppStream::PlayStatePlaying;
            },
            10000))
        return nullptr;
    return window.currentStream();
}

void TestVantreloVolume::wheelOverTheMuteButtonChangesTheStreamVolume()
{
    // Stations keep no volume of their own: a change is the program's volume.
    m_settings->settings().SetStationVolume(false);
    Vantrelo window;
    g_mainWindow = &window;
    window.show();
    AppStream *stream = startAndWaitPlaying(
        window, stationFor(QStringLiteral("VS1"), QStringLiteral("Volume FM"), m_icy.url(QStringLiteral("/live"))));
    QVERIFY(stream);
    auto *button = window.findChild<QAbstractButton *>(QStringLiteral("btVolumeMute"));
    auto *slider = window.findChild<QSlider *>(QStringLiteral("sldVolume"));
    QVERIFY(button && slider);
    // The stored volume (default 20) is where the run starts.
    QCOMPARE(BASS::CBass::GetVolume(), 20);
    QCOMPARE(slider->value(), 20);

    // Towards the user is one up, away one down.
    QVERIFY(turnWheel(button, -120));
    QCOMPARE(BASS::CBass::GetVolume(), 21);
    QCOMPARE(stream->ownVolume(), 21);
    QCOMPARE(slider->value(), 21);
    QCOMPARE(slider->toolTip(), QStringLiteral("Volume: 21%"));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Volume: 21%"));
    turnWheel(button, 120);
    turnWheel(button, 120);
    QCOMPARE(BASS::CBass::GetVolume(), 19);
    QCOMPARE(stream->ownVolume(), 19);

    // Stored on the window's saving round (driven here), not before.
    QVERIFY(window.isVolumeChanged());
    QCOMPARE(m_settings->settings().GetVolume(), 20);
    window.saveVolumes();
    QCOMPARE(m_settings->settings().GetVolume(), 19);
    QVERIFY(!window.isVolumeChanged());

    // Never beyond 0 and 100.
    window.setVolumeChanged(100, true);
    turnWheel(button, -120);
    QCOMPARE(BASS::CBass::GetVolume(), 100);
    QCOMPARE(slider->value(), 100);
    window.setVolumeChanged(0, true);
    turnWheel(button, 120);
    QCOMPARE(BASS::CBass::GetVolume(), 0);
    QCOMPARE(stream->ownVolume(), 0);

    // The slider itself sets the volume; muted, the wheel changes nothing.
    slider->setValue(40);
    QCOMPARE(BASS::CBass::GetVolume(), 40);
    QCOMPARE(stream->ownVolume(), 40);
    // Ctrl and the wheel over the slider: one step, up away from the user.
    turnWheel(slider, 120, Qt::ControlModifier);
    QCOMPARE(BASS::CBass::GetVolume(), 41);
    turnWheel(slider, -120, Qt::ControlModifier);
    turnWheel(slider, -120, Qt::ControlModifier);
    QCOMPARE(BASS::CBass::GetVolume(), 39);
    slider->setValue(40);
    button->click();
    QVERIFY(BASS::CBass::IsGlobalMuted());
    turnWheel(button, -120);
    QCOMPARE(slider->value(), 40);
    button->click();
    QVERIFY(!BASS::CBass::IsGlobalMuted());
    QCOMPARE(BASS::CBass::GetVolume(), 40);
    window.stopStream(stream, true, false);
}

void TestVantreloVolume::wheelOverTheTrayChangesTheVolume()
{
    Vantrelo window;
    g_mainWindow = &window;
    AppStream *stream = startAndWaitPlaying(
        window, stationFor(QStringLiteral("VS2"), QStringLiteral("Tray FM"), m_icy.url(QStringLiteral("/live"))));
    QVERIFY(stream);
    window.setVolumeChanged(50, true);
    TrayMenu *menu = window.trayMenu();
    auto *icon = window.findChild<QSystemTrayIcon *>();
    QVERIFY(menu && icon);
    QCOMPARE(icon->contextMenu(), menu);

    turnWheel(menu, -120);
    QCOMPARE(BASS::CBass::GetVolume(), 51);
    // The wheel the desktop hands to the tray icon.
    QVERIFY(turnWheel(icon, 120));
    QVERIFY(turnWheel(icon, 120));
    QCOMPARE(BASS::CBass::GetVolume(), 49);
    QCOMPARE(stream->ownVolume(), 49);
    window.stopStream(stream, true, false);
}

void TestVantreloVolume::volumeOfEachKindOfStream_data()
{
    QTest::addColumn<bool>("stationVolume");
    QTest::addColumn<bool>("trackList");
    QTest::addColumn<bool>("favorite");
    QTest::addColumn<int>("ownVolume");
    QTest::addColumn<int>("startVolume");
    QTest::addColumn<int>("storedVolume");
    QTest::addColumn<int>("storedPlaylistVolume");
    // Settings before: Volume 20, PlaylistVolume 30; 33 is set while it plays.
    // Only a favourite keeps a volume of its own; any other station plays
    // at the program's volume, which it sets.
    QTest::newRow("favourite, own volumes") << true << false << true << 55 << 55 << 20 << 30;
    QTest::newRow("favourite without a volume, own volumes") << true << false << true << -1 << 20 << 20 << 30;
    QTest::newRow("station, own volumes") << true << false << false << -1 << 20 << 33 << 30;
    QTest::newRow("station set while open, own volumes") << true << false << false << 55 << 55 << 33 << 30;
    QTest::newRow("track list, own volumes") << true << true << false << 55 << 30 << 20 << 33;
    QTest::newRow("station, one volume") << false << false << false << 55 << 0 << 33 << 30;
    QTest::newRow("favourite, one volume") << false << false << true << 55 << 0 << 33 << 30;
    QTest::newRow("track list, one volume") << false << true << false << 55 << 0 << 33 << 30;
}

void TestVantreloVolume::volumeOfEachKindOfStream()
{
    QFETCH(bool, stationVolume);
    QFETCH(bool, trackList);
    QFETCH(bool, favorite);
    QFETCH(int, ownVolume);
    QFETCH(int, startVolume);
    QFETCH(int, storedVolume);
    QFETCH(int, storedPlaylistVolume);
    AppSettings &settings = m_settings->settings();
    settings.SetStationVolume(stationVolume);
    settings.SetPlaylistVolume(30);
    Vantrelo window;
    g_mainWindow = &window;
    const Preset station = stationFor(QStringLiteral("VK1"), QStringLiteral("Kind FM"), QStringLiteral("http://127.0.0.1:1/kind"));
    if (favorite)
        g_favoriteStations.add(station);
    const auto unfavourite = qScopeGuard([&] { g_favoriteStations.remove(station); });
    AppStream *stream = window.streamManager().createStream(QStringLiteral("http://127.0.0.1:1/kind"));
    QVERIFY(stream);
    stream->GetStation().setStationID(station.stationId());
    stream->setTrackList(trackList);
    stream->setOwnVolume(ownVolume);
    QCOMPARE(window.startVolumeFor(stream), startVolume);

    window.streamManager().setCurrentStream(stream);
    window.setVolumeChanged(33, true);
    window.saveVolumes();
    QCOMPARE(settings.GetVolume(), storedVolume);
    QCOMPARE(settings.GetPlaylistVolume(), storedPlaylistVolume);
    QCOMPARE(settings.GetLocalFileVolume(), 0);
    // Nothing changed since: nothing more is stored.
    settings.SetPlaylistVolume(1);
    settings.SetVolume(1);
    window.saveVolumes();
    QCOMPARE(settings.GetPlaylistVolume(), 1);
    QCOMPARE(settings.GetVolume(), 1);
}

void TestVantreloVolume::stationVolumeComesBackInTheNextRun()
{
    // A station the user never made a favourite: the volume the user set
    // while it played is the one it plays at in the next run.
    const Preset station
        = stationFor(QStringLiteral("VN1"), QStringLiteral("Plain FM"), m_icy.url(QStringLiteral("/live")));
    {
        ProgramWindow window;
        window.show();
        // The program has started up when the user comes to it.
        window.scheduleDeferredStart();
        QTRY_VERIFY_WITH_TIMEOUT(!window.deferredStartTimer()->isActive(), 10000);
        AppStream *stream = startAndWaitPlaying(window, station);
        QVERIFY(stream);
        QCOMPARE(BASS::CBass::GetVolume(), 20);
        // The slider moved with the keys, as the user does.
        auto *slider = window.findChild<QSlider *>(QStringLiteral("sldVolume"));
        QVERIFY(slider);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(slider, Qt::Key_PageUp);
        QCOMPARE(BASS::CBass::GetVolume(), 45);
        // Kept by the display timer, as it keeps it while the program runs.
        QTRY_COMPARE_WITH_TIMEOUT(int(m_settings->settings().GetVolume()), 45, 10000);
        window.stopStream(stream, true, false);
    }
    m_settings->restart();
    ProgramWindow window;
    window.show();
    window.scheduleDeferredStart();
    QTRY_VERIFY_WITH_TIMEOUT(!window.deferredStartTimer()->isActive(), 10000);
    QCOMPARE(BASS::CBass::GetVolume(), 45);
    AppStream *stream = startAndWaitPlaying(window, station);
    QVERIFY(stream);
    QCOMPARE(BASS::CBass::GetVolume(), 45);
    QCOMPARE(window.findChild<QSlider *>(QStringLiteral("sldVolume"))->value(), 45);
    window.stopStream(stream, true, false);
}

void TestVantreloVolume::localFileVolumeComesBackInTheNextRun()
{
    const QString file = AudioFixtures::sine(QStringLiteral("mp3"), 4.0);
    {
        Vantrelo window;
        g_mainWindow = &window;
        window.show();
        AppStream *stream = playTypedFile(window, file);
        QVERIFY(stream);
        window.setVolumeChanged(60, true);
        auto *button = window.findChild<QAbstractButton *>(QStringLiteral("btVolumeMute"));
        turnWheel(button, -120);
        turnWheel(button, -120);
        QCOMPARE(BASS::CBass::GetVolume(), 62);
        window.saveVolumes();
        // Stations keep their own volume: the file's kind keeps this one and
        // the program's volume is left alone.
        QCOMPARE(m_settings->settings().GetLocalFileVolume(), 62);
        QCOMPARE(m_settings->settings().GetPlaylistVolume(), 0);
        QCOMPARE(m_settings->settings().GetVolume(), 20);
        window.stopStream(stream, true, false);
    }
    m_settings->restart();
    Vantrelo window;
    g_mainWindow = &window;
    window.show();
    QCOMPARE(BASS::CBass::GetVolume(), 20);
    // A station without a volume of its own keeps the one there is.
    AppStream *station = startAndWaitPlaying(
        window, stationFor(QStringLiteral("VS3"), QStringLiteral("Other FM"), m_icy.url(QStringLiteral("/live"))));
    QVERIFY(station);
    QCOMPARE(BASS::CBass::GetVolume(), 20);
    AppStream *stream = playTypedFile(window, file);
    QVERIFY(stream);
    QCOMPARE(BASS::CBass::GetVolume(), 62);
    QCOMPARE(window.findChild<QSlider *>(QStringLiteral("sldVolume"))->value(), 62);
    window.stopStream(stream, true, false);
    window.stopStream(station, true, false);
}

void TestVantreloVolume::configureMenuHoldsTheApplicationVolume()
{
    m_settings->settings().SetVolume(35);
    ProgramWindow window;
    window.scheduleDeferredStart();
    auto *slider = window.findChild<QSlider *>(QStringLiteral("sldAppVolume"));
    QVERIFY(slider);
    QCOMPARE(slider->value(), 35);
    QCOMPARE(slider->pageStep(), 2);
    // The mute entry, then the slider, in the Configure menu.
    QMenu *configure = window.findChild<QMenu *>(QStringLiteral("menuConfigure"));
    QVERIFY(configure);
    QStringList texts;
    for (QAction *action : configure->actions())
        texts << action->text().remove(QLatin1Char('&'));
    const int mute = texts.indexOf(QStringLiteral("Toggle volume mute"));
    QVERIFY2(mute >= 0, qPrintable(texts.join('|')));
    QCOMPARE(texts.value(mute + 1), QStringLiteral("Volume"));
    // A move is kept by the next tick once the program has started.
    slider->setValue(60);
    QCOMPARE(slider->toolTip(), QStringLiteral("Set application volume (60%)"));
    QTRY_COMPARE_WITH_TIMEOUT(int(m_settings->settings().GetVolume()), 60, 10000);
}

void TestVantreloVolume::fileSliderSeeksAndFollowsThePlayPosition()
{
    Vantrelo window;
    g_mainWindow = &window;
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *slider = window.findChild<AudioFileSlider *>(QStringLiteral("sldPosition"));
    auto *position = window.findChild<QLabel *>(QStringLiteral("lblPosition"));
    auto *duration = window.findChild<QLabel *>(QStringLiteral("lblDuration"));
    QVERIFY(slider && position && duration);
    QVERIFY(!slider->isVisible());

    AppStream *stream = playTypedFile(window, m_longFile);
    QVERIFY(stream);
    // The slider runs over the file's length in seconds, from 0.
    QVERIFY(slider->isVisible());
    QVERIFY(duration->isVisible());
    const int length = stream->GetLocalDuration();
    QVERIFY2(qAbs(length - 20) <= 1, qPrintable(QString::number(length)));
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), length);
    QCOMPARE(duration->text(), Vantrelo::secondsToTimeText(length));
    QVERIFY(positionSeconds(stream) < 5.0);

    // The user drags the handle from the start to about three fifths.
    const QPoint from = handleCentre(slider, slider->value());
    const QPoint to = handleCentre(slider, 12);
    QVERIFY2(to.x() - from.x() > 20, qPrintable(QStringLiteral("%1 %2 width %3").arg(from.x()).arg(to.x()).arg(slider->width())));
    mouse(slider, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(slider, QEvent::MouseMove, QPoint((from.x() + to.x()) / 2, to.y()), Qt::LeftButton);
    mouse(slider, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(slider, QEvent::MouseButtonRelease, to, Qt::NoButton);
    const int chosen = slider->value();
    QVERIFY2(chosen >= 10 && chosen <= 14, qPrintable(QString::number(chosen)));
    const double after = positionSeconds(stream);
    QVERIFY2(after >= chosen - 0.5 && after < chosen + 3.0, qPrintable(QString::number(after)));

    // The display round (driven here) follows the play position.
    window.updateFilePosition();
    const int followed = slider->value();
    QVERIFY2(followed >= chosen && followed <= chosen + 3, qPrintable(QString::number(followed)));
    QCOMPARE(position->text(), Vantrelo::secondsToTimeText(followed));
    QVERIFY(stream->IsPlaying());

    // Before the start is the start, past the end the end.
    window.slot_updateAudioSliderPos(-30);
    QVERIFY2(positionSeconds(stream) < 1.5, qPrintable(QString::number(positionSeconds(stream))));
    QCOMPARE(position->text(), Vantrelo::secondsToTimeText(0));
    window.slot_updateAudioSliderPos(length + 100);
    QCOMPARE(position->text(), Vantrelo::secondsToTimeText(length));
    QVERIFY(stream->ChannelGetPosition(BASS_POS_BYTE) <= stream->ChannelGetLength(BASS_POS_BYTE));

    // Once the file is gone, so are its position widgets.
    window.stopStream(stream, true, false);
    QTRY_VERIFY_WITH_TIMEOUT(!stream->isOpen(), 5000);
    window.updateFilePosition();
    QVERIFY(!slider->isVisible());
    QCOMPARE(slider->maximum(), 0);
}

QTEST_MAIN(TestVantreloVolume)
#include "tst_vantrelovolume.moc"
