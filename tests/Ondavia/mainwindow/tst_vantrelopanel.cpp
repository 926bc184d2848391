// The now-playing strip in the real window: addresses typed into the status
// line's quick search play, the counter and arrows follow the open streams,
// the wheel over the logo picks the previous stream and over an empty part
// turns the volume down, and the play button stops the current stream.
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "fakeicyserver.h"
#include "messageboxes.h"
#include "presets/recentstationlist.h"
#include "settingsfixture.h"
#include "widgets/lineeditlabel.h"
#include "widgets/maininfopanel.h"
#include "widgets/peakmeter.h"
#include "windowplaytesthelpers.h"
#include "ui_maininfopanel.h"

#include "cbass.h"
#include "requirements.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

void wheel(QWidget *w, const QPoint &at, int delta)
{
    QWheelEvent event(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

bool playing(AppStream *stream)
{
    return stream && stream->GetPlayState() == AppStream::PlayStatePlaying;
}

} // namespace

class TestVantreloPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_audio = prepareWindowPlaying();
        if (m_audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        m_icy.stream("/a", threeTitleStation(m_audio, 128000));
        m_icy.stream("/b", threeTitleStation(m_audio, 128000));
    }

    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetMultipleStreams(true);
        m_settings->settings().SetDownloadCoverArt(false);
        g_recentStations.list().clear();
    }

    void cleanup()
    {
        g_recentStations.list().clear();
        m_settings.reset();
    }

    void typedStreamsWheelAndPlayButton()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        Vantrelo window;
        g_mainWindow = &window;
        ScopedMainWindowApi installed(&window);
        window.resize(1000, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MainInfoPanel *panel = window.nowPlayingPanel();
        QVERIFY(panel);
        Ui::MainInfoPanel *ui = panel->form();

        // Click the status line, type the address, Return.
        auto typeAddress = [&](const QString &url) {
            QTest::mouseClick(ui->lblStatus, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
            LineEditLabel *box = panel->quickSearch();
            QVERIFY(box);
            QVERIFY(box->isVisible());
            box->lineEdit()->clear();
            QTest::keyClicks(box, url);
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY(box->isHidden());
        };

        typeAddress(m_icy.url("/a"));
        QVERIFY(QTest::qWaitFor([&] { return playing(window.currentStream()); }, 15000));
        AppStream *first = window.currentStream();
        QTRY_COMPARE_WITH_TIMEOUT(ui->lblInfo->text(), QString("Loopback FM"), 5000);
        // One stream: no counter, the logo the panel's full height.
        QVERIFY(ui->lblActiveStations->isHidden());
        QVERIFY(ui->lblPrevStation->isHidden());
        QCOMPARE(ui->lblLogo->height(), panel->height());

        typeAddress(m_icy.url("/b"));
        QVERIFY(QTest::qWaitFor([&] { return window.currentStream() != first && playing(window.currentStream()); },
                                15000));
        AppStream *second = window.currentStream();
        QTRY_COMPARE_WITH_TIMEOUT(ui->lblActiveStations->text(), QString("2/2"), 5000);
        QVERIFY(ui->lblActiveStations->isVisible());
        QVERIFY(ui->lblPrevStation->isVisible());
        QVERIFY(ui->lblNextStation->isVisible());
        QCOMPARE(ui->lblLogo->height(), ui->frameInfo->height());

        // The wheel towards the user over the logo: the previous stream.
        wheel(ui->lblLogo, QPoint(20, 20), -120);
        QTRY_COMPARE_WITH_TIMEOUT(window.currentStream(), first, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(ui->lblActiveStations->text(), QString("1/2"), 5000);
        // The arrow to the right: the next one again.
        QTest::mouseClick(ui->lblNextStation, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        QTRY_COMPARE_WITH_TIMEOUT(window.currentStream(), second, 5000);

        // Over an empty part of the strip: one step quieter.
        window.setVolumeChanged(50, true);
        const QPoint empty(ui->lblSpectrum1->x() - 1, 20);
        QCOMPARE(ui->frameTrackPanel->childAt(empty), nullptr);
        wheel(ui->frameTrackPanel, empty, -120);
        QCOMPARE(BASS::CBass::GetVolume(), 49);
        QCOMPARE(ui->sldVolume->value(), 49);

        // The play button stops the current stream; the other one plays on.
        QTest::mouseClick(ui->btPlay, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !second->isOpen(); }, 15000));
        QVERIFY(first->isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(ui->lblActiveStations->isHidden(), 5000);
        QCOMPARE(boxes.count(), 0);
        g_mainWindow = nullptr;
    }

    // A first start, nothing saved: the window opens with room for the whole
    // panel; a playing station's place is shown whole, the meters are
    // readable bars inside the window, the status line is whole.
    void firstStartShowsThePanelWhole()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        Vantrelo window;
        g_mainWindow = &window;
        ScopedMainWindowApi installed(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MainInfoPanel *panel = window.nowPlayingPanel();
        QVERIFY(panel);
        Ui::MainInfoPanel *ui = panel->form();
        // Wider than the form's 684 where the screen allows.
        QCOMPARE(window.size(), window.firstStartSize());
        QVERIFY(window.width() > 684);

        Preset station = stationFor("US1", "Loopback FM", m_icy.url("/a"));
        station.setCountry(QStringLiteral("United States"));
        AppStream *stream = startAndWaitPlaying(window, station);
        QVERIFY(stream);
        QTRY_COMPARE_WITH_TIMEOUT(ui->lblFlag->text(), QStringLiteral("United States"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(window.streamStatus(), QStringLiteral("Playing"), 5000);

        // The panel spans the client area and asks for no more than it has.
        const QRect central = window.centralWidget()->geometry();
        QCOMPARE(panel->width(), central.width());
        QVERIFY2(panel->sizeHint().width() <= central.width(), qPrintable(QString::number(panel->sizeHint().width())));
        QVERIFY(panel->minimumSizeHint().width() <= central.width());
        QVERIFY(panel->sizeHint().height() <= panel->height());

        const QRect inWindow = window.rect();
        auto shownPart = [&](QWidget *w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()) & inWindow; };
        // The place: whole, in a label that holds it, inside the window.
        QVERIFY(ui->lblFlag->isVisible());
        const int placeWidth = ui->lblFlag->fontMetrics().horizontalAdvance(ui->lblFlag->text());
        QVERIFY2(ui->lblFlag->contentsRect().width() >= placeWidth,
                 qPrintable(QStringLiteral("%1 < %2").arg(ui->lblFlag->contentsRect().width()).arg(placeWidth)));
        QVERIFY(shownPart(ui->lblFlag).width() >= placeWidth);
        // Both meters: visible bars at least 8 pixels across, the panel's
        // height, and clear of the place.
        for (PeakMeter *meter : {ui->lblSpectrum1, ui->lblSpectrum2}) {
            QVERIFY2(meter->isVisible(), meter->objectName().toLatin1());
            const QRect part = shownPart(meter);
            QVERIFY2(part.width() >= 8 && part.height() >= 8,
                     qPrintable(QStringLiteral("%1 %2x%3").arg(meter->objectName()).arg(part.width()).arg(part.height())));
            QCOMPARE(meter->height(), panel->height());
            QVERIFY(!part.intersects(shownPart(ui->lblFlag)));
            QVERIFY(!part.intersects(shownPart(ui->lblStationTime)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(ui->lblSpectrum1->isLevelShown(), 5000);
        // The status line shows its whole text.
        QCOMPARE(ui->lblStatus->text(), QStringLiteral("Playing"));
        QVERIFY(shownPart(ui->lblStatus).width()
                >= ui->lblStatus->fontMetrics().horizontalAdvance(QStringLiteral("Playing")));

        // A station stopped: the place goes with it.
        window.stopStream(stream, false, false);
        QTRY_VERIFY_WITH_TIMEOUT(ui->lblFlag->text().isEmpty(), 5000);
        QCOMPARE(boxes.count(), 0);
        g_mainWindow = nullptr;
    }

    // The dashboard (the info frame, its lines and the two meters) wears the
    // theme it was built under, and after a colour change the theme of the
    // moment, as a window built under that theme would; the status line
    // keeps its own look.
    void dashboardTakesTheCurrentTheme()
    {
        const QStringList dashboard{"frameInfo", "lblInfo", "lblStreamType", "lblTrack", "lblSpectrum1", "lblSpectrum2"};
        auto sheets = [&](const Vantrelo &window) {
            QStringList out;
            for (const QString &name : dashboard) {
                auto *part = window.nowPlayingPanel()->findChild<QWidget *>(name);
                out << (part ? part->styleSheet() : QStringLiteral("<missing %1>").arg(name));
            }
            return out;
        };
        AppSettings &settings = m_settings->settings();
        settings.SetStyleTheme(2);
        QStringList dark;
        {
            Vantrelo built;
            dark = sheets(built);
        }
        settings.SetStyleTheme(1);
        Vantrelo window;
        const QStringList light = sheets(window);
        for (int i = 0; i < dashboard.size(); ++i) {
            QVERIFY2(!light.at(i).isEmpty() && !light.at(i).startsWith(QLatin1Char('<')), qPrintable(dashboard.at(i)));
            QVERIFY2(light.at(i) != dark.at(i), qPrintable(dashboard.at(i)));
        }
        auto *status = window.findChild<QLabel *>(QStringLiteral("lblStatus"));
        QVERIFY(status);
        const QString statusSheet = status->styleSheet();

        settings.SetStyleTheme(2);
        window.applyDashboardColors();
        QCOMPARE(sheets(window), dark);
        QCOMPARE(status->styleSheet(), statusSheet);
    }

private:
    QByteArray m_audio;
    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;
};

QTEST_MAIN(TestVantreloPanel)
#include "tst_vantrelopanel.moc"
