// The now-playing strip in the real window: addresses typed into the status
// line's quick search play, the counter and arrows follow the open streams,
// the wheel over the logo picks the previous stream and over an empty part
// turns the volume down, and the play button stops the current stream.
#include "core/appstream.h"
#include "core/programobjects.h"
#include "fakeicyserver.h"
#include "messageboxes.h"
#include "presets/recentstationlist.h"
#include "settingsfixture.h"
#include "widgets/lineeditlabel.h"
#include "widgets/maininfopanel.h"
#include "windowplaytesthelpers.h"
#include "ui_maininfopanel.h"

#include "cbass.h"
#include "requirements.h"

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
        const QPoint empty(610, 20);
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

private:
    QByteArray m_audio;
    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;
};

QTEST_MAIN(TestVantreloPanel)
#include "tst_vantrelopanel.moc"
