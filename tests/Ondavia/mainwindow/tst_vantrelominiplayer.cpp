// The mini player through the real main window: the View menu swaps the
// window for it with the playing station on it, its close box brings the
// window back half a second later, its buttons show their pictures (a grab
// goes to the build's "test-artifacts"), its title follows the track, its
// menu button offers the stations to start, a link or a station dropped on
// it plays, its controls move between the open streams and stop the others,
// its layout switch keeps each layout's place; the Configure menu's spectrum
// and messenger dialogs store what the user chose. Loopback ICY fake,
// no-sound device.
#include "queuedmarker.h"
#include "requirements.h"
#include "cbass.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "dialogs/livemessenger.h"
#include "dialogs/spectrumbars.h"
#include "fakeicyserver.h"
#include "mainwindow/vantrelo.h"
#include "presets/favoritestations.h"
#include "presets/recentstationlist.h"
#include "presets/stationdragdata.h"
#include "presets/stationfavoritesdatabase.h"
#include "search/searchcombobox.h"
#include "search/searchdlg.h"
#include "settingsfixture.h"
#include "widgets/minipanel.h"
#include "settings/spectrumsettings.h"
#include "windowplaytesthelpers.h"

#include "environment.h"
#include "messageboxes.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QWheelEvent>
#include <QScreen>
#include <QtTest>

#include <functional>
#include <memory>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

// Answers the first modal dialog of that class that opens, as the user
// would, once the menu has opened it.
template <class Dialog>
void answerDialog(QObject *context, std::function<void(Dialog *)> answer)
{
    auto *driver = new QTimer(context);
    driver->setInterval(10);
    QObject::connect(driver, &QTimer::timeout, context, [driver, answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        driver->stop();
        driver->deleteLater();
        answer(dialog);
    });
    driver->start();
}

QColor pickedGreen(const QColor &, QWidget *)
{
    return QColor(0, 200, 0);
}

MiniPanel *shownMiniPanel(Vantrelo &window)
{
    MiniPanel *panel = window.miniPanel();
    return panel && panel->isVisible() ? panel : nullptr;
}

// A picture with something drawn on it.
bool hasInk(const QImage &picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

// Walks the menu a click opens with the keys, as the user does: into each
// sub-menu with Right, Return on the last entry of the path. False when the
// menu did not open or an entry was missing.
bool pickFromMenuOf(const std::function<void()> &click, const QStringList &path)
{
    auto picked = std::make_shared<bool>(false);
    QTimer::singleShot(0, [picked, path] {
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
    click();
    return *picked;
}

} // namespace

class TestVantreloMiniPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void miniPlayerShowsThePlayingStationAndCloses();
    void buttonsTitleAndStationsMenu();
    void linkDroppedOnTheMiniPlayerPlays();
    void stationDroppedOnTheMiniPlayerPlays_data();
    void stationDroppedOnTheMiniPlayerPlays();
    void playButtonWhileNothingPlaysStopsNoOtherStream();
    void wheelAndStopWithThreeStreams();
    void layoutSwitchKeepsEachLayoutsPlace();
    void unknownLayoutStaysAsStored();
    void alwaysOnTopAndChangedOpacity();
    void spectrumDialog_data();
    void spectrumDialog();
    void messengerDialog_data();
    void messengerDialog();

private:
    Preset station(int n) const
    {
        return stationFor(QStringLiteral("MP%1").arg(n), QStringLiteral("Mini FM %1").arg(n),
                          m_icy.url(QStringLiteral("/live%1").arg(n)));
    }

    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;
};

void TestVantreloMiniPlayer::initTestCase()
{
    const QByteArray audio = prepareWindowPlaying();
    if (audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    for (int n = 1; n <= 3; ++n)
        m_icy.stream(QStringLiteral("/live%1").arg(n).toUtf8(), threeTitleStation(audio, 128000));
    // A new title every three seconds.
    m_icy.stream("/quick", threeTitleStation(audio, 48000));
}

void TestVantreloMiniPlayer::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    m_settings->settings().SetMultipleStreams(true);
    g_recentStations.list().clear();
}

void TestVantreloMiniPlayer::cleanup()
{
    g_recentStations.list().clear();
    m_settings.reset();
}

void TestVantreloMiniPlayer::miniPlayerShowsThePlayingStationAndCloses()
{
    ProgramWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    AppStream *stream = startAndWaitPlaying(window, station(1));
    QVERIFY(stream);

    QVERIFY(pickFromMenuBar(window, {QStringLiteral("View"), QStringLiteral("MiniOndavia")}));
    MiniPanel *panel = shownMiniPanel(window);
    QVERIFY(panel);
    QVERIFY(!window.isVisible());
    // The stored orientation's default is the vertical layout.
    QCOMPARE(panel->objectName(), QStringLiteral("frmMiniPanelVertical"));
    auto *info = panel->findChild<QLabel *>(QStringLiteral("lblInfo"));
    auto *stop = panel->findChild<QPushButton *>(QStringLiteral("btStop"));
    QVERIFY(info && stop);
    QTRY_COMPARE(info->text(), QStringLiteral("Mini FM 1"));
    QCOMPARE(stop->toolTip(), QStringLiteral("Stop playing"));
    QVERIFY(panel->windowTitle().startsWith(QStringLiteral("Ondavia 1.85 (Mini)")));
    // The whole window, its frame with it, stands in the screen's free area,
    // in its bottom-right corner.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_VERIFY2(free.contains(panel->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                       .arg(panel->frameGeometry().x())
                                                                       .arg(panel->frameGeometry().y())
                                                                       .arg(panel->frameGeometry().width())
                                                                       .arg(panel->frameGeometry().height())));
    QCOMPARE(panel->frameGeometry().bottomRight(), free.bottomRight());
    // Its spectrum keeps ticking while the window is hidden.
    QVERIFY(window.quickTimer()->isActive());

    // The close box: hidden at once, the window back half a second later.
    QCOMPARE(panel->exitTimer()->interval(), 500);
    QElapsedTimer clock;
    clock.start();
    panel->close();
    QVERIFY(!panel->isVisible());
    QVERIFY(!window.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 5000);
    QVERIFY(clock.elapsed() >= 450);
    QVERIFY(!panel->isVisible());
    QCOMPARE(window.miniPanel(), panel);
}

void TestVantreloMiniPlayer::buttonsTitleAndStationsMenu()
{
    ProgramWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A favourite to start from the menu; no quick preset is set.
    const Preset favourite = station(2);
    g_favoriteStations.add(favourite);
    const auto unfavourite = qScopeGuard([&] { g_favoriteStations.remove(favourite); });
    AppStream *stream
        = startAndWaitPlaying(window, stationFor(QStringLiteral("MPQ"), QStringLiteral("Quick FM"), m_icy.url("/quick")));
    QVERIFY(stream);
    QVERIFY(pickFromMenuBar(window, {QStringLiteral("View"), QStringLiteral("MiniOndavia")}));
    MiniPanel *panel = shownMiniPanel(window);
    QVERIFY(panel);

    // Each button shown shows its picture (the open-streams counter is a text).
    int pictures = 0;
    for (QPushButton *button : panel->findChildren<QPushButton *>()) {
        if (!button->isVisibleTo(panel) || !button->text().isEmpty())
            continue;
        const QImage picture = button->icon().pixmap(16, 16).toImage();
        QVERIFY2(!picture.isNull() && hasInk(picture), qPrintable(button->objectName() + " shows no picture"));
        ++pictures;
    }
    QVERIFY2(pictures >= 6, qPrintable(QString::number(pictures)));
    const QString folder = QStringLiteral(ONDAVIA_TEST_ARTIFACTS_DIR);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(panel->grab().toImage().save(folder + QStringLiteral("/miniplayer.png")));

    // The title follows the track, as the window's does: the last title
    // comes after the mini player took the window's place.
    QVERIFY2(!window.windowTitle().contains(QStringLiteral("Gamma - Third Song")), qPrintable(window.windowTitle()));
    QVERIFY(QTest::qWaitFor([&] { return panel->windowTitle().contains(QStringLiteral("Gamma - Third Song")); },
                            20000));
    QVERIFY2(panel->windowTitle().startsWith(QStringLiteral("Ondavia 1.85 (Mini) - Quick FM - ")),
             qPrintable(panel->windowTitle()));

    // The menu button offers the stations to start: the favourite plays.
    auto *menuButton = panel->findChild<QPushButton *>(QStringLiteral("btStayOnTop"));
    QVERIFY(menuButton && menuButton->isVisible());
    QVERIFY(pickFromMenuOf([&] { QTest::mouseClick(menuButton, Qt::LeftButton); },
                           {QStringLiteral("Favorites"), QStringLiteral("M"), QStringLiteral("Mini FM 2")}));
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream() && window.currentStream()->GetDisplayName() == "Mini FM 2"
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             15000);
    QList<AppStream *> open;
    window.streamManager().collectOpen(open, false);
    for (AppStream *playing : qAsConst(open))
        window.stopStream(playing, false, false);
}

void TestVantreloMiniPlayer::wheelAndStopWithThreeStreams()
{
    ProgramWindow window;
    window.show();
    AppStream *first = startAndWaitPlaying(window, station(1));
    AppStream *second = startAndWaitPlaying(window, station(2));
    AppStream *third = startAndWaitPlaying(window, station(3));
    QVERIFY(first && second && third);
    window.slot_miniPanel();
    MiniPanel *panel = shownMiniPanel(window);
    QVERIFY(panel);
    auto *counter = panel->findChild<QPushButton *>(QStringLiteral("btAddFav"));
    QVERIFY(counter);
    QCOMPARE(counter->text(), QStringLiteral("3/3"));

    // Towards the user: the previous stream becomes current.
    QWheelEvent wheel(QPointF(4, 4), QPointF(4, 4), QPoint(0, 0), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(panel, &wheel);
    QCOMPARE(window.currentStream(), second);
    QCOMPARE(counter->text(), QStringLiteral("2/3"));
    QVERIFY(counter->toolTip().contains(QStringLiteral("Mini FM 1")));
    QVERIFY(counter->toolTip().contains(QStringLiteral("Mini FM 2")));
    QVERIFY(counter->toolTip().contains(QStringLiteral("Mini FM 3")));

    // Ctrl+click on the play button: the other two stop, the current plays.
    auto *stop = panel->findChild<QPushButton *>(QStringLiteral("btStop"));
    QVERIFY(stop);
    {
        QT_EXT::ScopedKeyboardModifiers held(Qt::ControlModifier);
        QTest::mouseClick(stop, Qt::LeftButton, Qt::ControlModifier);
    }
    QTRY_VERIFY(!window.isStationOpen(QStringLiteral("MP1")) && !window.isStationOpen(QStringLiteral("MP3")));
    QVERIFY(window.isStationOpen(QStringLiteral("MP2")));
    QCOMPARE(window.currentStream(), second);
    // One stream left: the counter and the two stream buttons go.
    QTRY_VERIFY(!counter->isVisible());
    QVERIFY(!panel->findChild<QPushButton *>(QStringLiteral("btLyrics"))->isVisible());
    QVERIFY(!panel->findChild<QPushButton *>(QStringLiteral("btArtistInfo"))->isVisible());
}

// The current station stopped while another one plays on: the mini
// player's button shows "play", and a press starts a station without
// stopping the one that plays.
void TestVantreloMiniPlayer::playButtonWhileNothingPlaysStopsNoOtherStream()
{
    ProgramWindow window;
    window.show();
    AppStream *first = startAndWaitPlaying(window, station(1));
    AppStream *second = startAndWaitPlaying(window, station(2));
    QVERIFY(first && second);
    window.slot_miniPanel();
    MiniPanel *panel = shownMiniPanel(window);
    QVERIFY(panel);
    // The user stops the current station; the mini player shows "play".
    QVERIFY(window.stopStream(second, true, false));
    QCOMPARE(window.currentStream(), second);
    QVERIFY(window.isStationOpen(QStringLiteral("MP1")));
    QVERIFY(!window.isStationOpen(QStringLiteral("MP2")));
    panel->setPlaying(false);
    auto *stop = panel->findChild<QPushButton *>(QStringLiteral("btStop"));
    QVERIFY(stop);
    QCOMPARE(stop->toolTip(), QStringLiteral("Start playing"));
    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(TestSupport::handleQueuedEvents(&window));
    QVERIFY(window.isStationOpen(QStringLiteral("MP1")));
    window.stopAll(false, false);
}

void TestVantreloMiniPlayer::layoutSwitchKeepsEachLayoutsPlace()
{
    ProgramWindow window;
    window.show();
    window.slot_miniPanel();
    MiniPanel *vertical = shownMiniPanel(window);
    QVERIFY(vertical);
    QCOMPARE(vertical->objectName(), QStringLiteral("frmMiniPanelVertical"));
    vertical->move(120, 80);
    QTRY_COMPARE(vertical->pos(), QPoint(120, 80));

    QTest::mouseClick(vertical->findChild<QPushButton *>(QStringLiteral("btOrientation")), Qt::LeftButton);
    MiniPanel *horizontal = shownMiniPanel(window);
    QVERIFY(horizontal && horizontal != vertical);
    QCOMPARE(horizontal->objectName(), QStringLiteral("frmMiniPanel"));
    QCOMPARE(horizontal->size(), QSize(374, 84));
    QCOMPARE(m_settings->settings().GetMiniPanelOrientation(), 1);

    QTest::mouseClick(horizontal->findChild<QPushButton *>(QStringLiteral("btOrientation")), Qt::LeftButton);
    MiniPanel *again = shownMiniPanel(window);
    QVERIFY(again && again != horizontal);
    QCOMPARE(again->objectName(), QStringLiteral("frmMiniPanelVertical"));
    QCOMPARE(again->size(), QSize(140, 275));
    QCOMPARE(m_settings->settings().GetMiniPanelOrientation(), 2);
    QTRY_COMPARE(again->pos(), QPoint(120, 80));
}

void TestVantreloMiniPlayer::unknownLayoutStaysAsStored()
{
    m_settings->settings().SetMiniPanelOrientation(0);
    ProgramWindow window;
    window.show();
    window.slot_miniPanel();
    QVERIFY(shownMiniPanel(window));
    window.toggleMiniPanelOrientation();
    QCOMPARE(m_settings->settings().GetMiniPanelOrientation(), 0);
    QVERIFY(shownMiniPanel(window));
}

void TestVantreloMiniPlayer::alwaysOnTopAndChangedOpacity()
{
    AppSettings &settings = m_settings->settings();
    ProgramWindow window;
    window.show();
    auto *onTop = window.findChild<QAction *>(QStringLiteral("actionMini_player_always_on_top"));
    QVERIFY(onTop);
    // Without a mini player only the setting turns.
    QVERIFY(settings.GetMiniStayOnTop());
    onTop->trigger();
    QVERIFY(!settings.GetMiniStayOnTop());
    QVERIFY(!onTop->isChecked());

    // A new mini player always starts on top.
    window.slot_miniPanel();
    MiniPanel *panel = shownMiniPanel(window);
    QVERIFY(panel);
    QVERIFY(settings.GetMiniStayOnTop());
    QVERIFY(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    onTop->trigger();
    QVERIFY(!settings.GetMiniStayOnTop());
    QVERIFY(!panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Settings applied without a new opacity keep the mini player; a new
    // opacity drops it, and the next one is built with the new value.
    window.slot_settingsChanged(false);
    QCOMPARE(window.miniPanel(), panel);
    settings.SetMiniPlayerOpacity(0.5);
    QPointer<MiniPanel> old(panel);
    window.slot_settingsChanged(false);
    QVERIFY(!window.miniPanel());
    QTRY_VERIFY(!old);
    QVERIFY(window.isVisible());
    window.slot_miniPanel();
    QVERIFY(shownMiniPanel(window));
    QVERIFY(qAbs(window.miniPanel()->windowOpacity() - 0.5) < 0.01);
}

void TestVantreloMiniPlayer::spectrumDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel after a colour") << false;
}

void TestVantreloMiniPlayer::spectrumDialog()
{
    QFETCH(bool, accept);
    AppSettings &settings = m_settings->settings();
    SpectrumSettings main;
    main.bars = 20;
    main.width = 30;
    main.height = 55;
    main.barColor = QColor(10, 20, 30);
    main.useRecordingColor = false;
    settings.SetSpectrumSettings(main);
    SpectrumSettings mini;
    mini.bars = 12;
    mini.width = 22;
    mini.height = 40;
    mini.barColor = QColor(0, 0, 255);
    settings.SetSpectrumSettingsMP(mini);

    ProgramWindow window;
    window.show();
    bool answered = false;
    answerDialog<SpectrumBars>(&window, [&](SpectrumBars *dialog) {
        dialog->setColorPicker(&pickedGreen);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btFgColor")), Qt::LeftButton);
        dialog->findChild<QSpinBox *>(QStringLiteral("sbBars"))->setValue(10);
        dialog->findChild<QSpinBox *>(QStringLiteral("sbWidth"))->setValue(15);
        answered = true;
        accept ? dialog->accept() : dialog->reject();
    });
    // The entry is in no menu of the window's; its action stays connected.
    window.findChild<QAction *>(QStringLiteral("actionConfigure_Spectrumbars"))->trigger();
    QVERIFY(answered);

    const SpectrumSettings storedMain = settings.GetSpectrumSettings();
    const SpectrumSettings storedMini = settings.GetSpectrumSettingsMP();
    QCOMPARE(storedMain.bars, accept ? 10 : 20);
    QCOMPARE(storedMain.width, accept ? 15 : 30);
    QCOMPARE(storedMain.barColor, accept ? QColor(0, 200, 0) : QColor(10, 20, 30));
    // The hidden height and recording flag stay as stored.
    QCOMPARE(storedMain.height, 55);
    QCOMPARE(storedMain.useRecordingColor, false);
    // The mini player's record goes back as it was.
    QCOMPARE(storedMini.bars, 12);
    QCOMPARE(storedMini.width, 22);
    QCOMPARE(storedMini.height, 40);
    QCOMPARE(storedMini.barColor, QColor(0, 0, 255));
}

void TestVantreloMiniPlayer::messengerDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tried");
    QTest::addColumn<QString>("stored");
    QTest::newRow("placeholders") << "%station% - %track% (%url%)"
                                  << "Station name - Artist - Song title (Station URL)"
                                  << "%station% - %track% (%url%)";
    QTest::newRow("capital letter") << "  %Station% plays %track%  "
                                    << "%Station% plays Artist - Song title"
                                    << "%Station% plays %track%";
    QTest::newRow("no placeholders") << "Listening" << "Listening" << "Listening";
    QTest::newRow("blanks") << "    " << "" << "";
}

void TestVantreloMiniPlayer::messengerDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, tried);
    QFETCH(QString, stored);
    m_settings->settings().SetLiveMessengerString(QStringLiteral("before"));
    ProgramWindow window;
    window.show();
    QString shown;
    QString prefilled;
    answerDialog<LiveMessenger>(&window, [&](LiveMessenger *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("leString"));
        prefilled = edit->text();
        edit->clear();
        QTest::keyClicks(edit, typed);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btTest")), Qt::LeftButton);
        shown = dialog->findChild<QLabel *>(QStringLiteral("lblTest"))->text();
        dialog->accept();
    });
    // The entry is in no menu of the window's; its action stays connected.
    window.findChild<QAction *>(QStringLiteral("actionLive_Messenger_string"))->trigger();
    QCOMPARE(prefilled, QStringLiteral("before"));
    QCOMPARE(shown, tried);
    QCOMPARE(m_settings->settings().GetLiveMessengerString(), stored);
}

// A stream link dropped on the mini player plays, as dropped on the window.
void TestVantreloMiniPlayer::linkDroppedOnTheMiniPlayerPlays()
{
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    // The address dialog the drop opens: the user opens the address as it
    // stands.
    QStringList asked;
    window.setDialogRunner([&asked](QDialog &dialog) {
        auto *search = qobject_cast<SearchDlg *>(&dialog);
        if (!search)
            return int(QDialog::Rejected);
        asked << search->searchBox()->currentText();
        search->slot_openURL();
        return search->result();
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.initSoundSystem());
    QVERIFY(pickFromMenuBar(window, {QStringLiteral("View"), QStringLiteral("MiniOndavia")}));
    MiniPanel *panel = shownMiniPanel(window);
    QVERIFY(panel);

    QMimeData data;
    data.setUrls({m_icy.url(QStringLiteral("/live2"))});
    const QPoint at = panel->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &drop);
    QVERIFY(drop.isAccepted());
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             15000);
    QCOMPARE(window.currentStream()->currentUrl(), m_icy.url(QStringLiteral("/live2")));
    QCOMPARE(asked, QStringList{m_icy.url(QStringLiteral("/live2"))});
    QVERIFY(boxes.requests().isEmpty());
    window.stopAll(false, false);
}

void TestVantreloMiniPlayer::stationDroppedOnTheMiniPlayerPlays_data()
{
    QTest::addColumn<QString>("stationId");
    QTest::addColumn<bool>("favourite");
    QTest::addColumn<bool>("addressAsked");
    // A station list's drag: the station's id and its stream's address.
    QTest::newRow("a favourite plays as itself") << "MPFAV" << true << false;
    QTest::newRow("a station no list knows plays its address") << "NOWHERE" << false << true;
}

void TestVantreloMiniPlayer::stationDroppedOnTheMiniPlayerPlays()
{
    QFETCH(QString, stationId);
    QFETCH(bool, favourite);
    QFETCH(bool, addressAsked);
    const QString address = m_icy.url(QStringLiteral("/live3"));
    if (favourite) {
        Preset station = stationFor(stationId, QStringLiteral("Mini FM 3"), address);
        QVERIFY(StationFavoritesDatabase::instance()->saveStation(station, 1));
    }
    QT_EXT::ScopedMessageBoxAnswers boxes;
    ProgramWindow window;
    QStringList asked;
    window.setDialogRunner([&asked](QDialog &dialog) {
        auto *search = qobject_cast<SearchDlg *>(&dialog);
        if (!search)
            return int(QDialog::Rejected);
        asked << search->searchBox()->currentText();
        search->slot_openURL();
        return search->result();
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.slot_selectFavs();
    QVERIFY(window.initSoundSystem());
    QVERIFY(pickFromMenuBar(window, {QStringLiteral("View"), QStringLiteral("MiniOndavia")}));
    MiniPanel *panel = shownMiniPanel(window);
    QVERIFY(panel);

    QMimeData data;
    data.setData(QStringLiteral("text/station_id"), StationDragData::encode({stationId}));
    data.setUrls({address});
    const QPoint at = panel->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &drop);
    QVERIFY(drop.isAccepted());
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStream()
                                 && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying,
                             15000);
    QCOMPARE(window.currentStream()->currentUrl(), address);
    if (favourite)
        QCOMPARE(window.currentStream()->stationID(), stationId);
    QCOMPARE(asked, addressAsked ? QStringList{address} : QStringList());
    QVERIFY(boxes.requests().isEmpty());
    window.stopAll(false, false);
}

QTEST_MAIN(TestVantreloMiniPlayer)
#include "tst_vantrelominiplayer.moc"
