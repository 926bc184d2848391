// The mini player of the real window on the X server of xvfb-run, the
// pointer driven with xdotool: a station dragged from the preset manager,
// which stays open beside the mini player, and dropped onto the mini player
// plays as that station. Loopback ICY fake, no-sound device.
#include "core/programobjects.h"
#include "dialogs/presetsdlg.h"
#include "fakeicyserver.h"
#include "messageboxes.h"
#include "presets/presets.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "streams/appstream.h"
#include "widgets/minipanel.h"
#include "windowplaytesthelpers.h"
#include "xdotool.h"

#include <QLabel>
#include <QListWidget>
#include <QtTest>

#include <memory>

using TestSupport::FakeIcyServer;
using TestSupport::XdoTool;
using namespace WindowPlayTest;

namespace {

QListWidgetItem *rowNamed(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text().contains(text))
            return list->item(row);
    }
    return nullptr;
}

} // namespace

class TestVantreloMiniPlayerEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ONDAVIA_NEEDS_XDOTOOL();
        const QByteArray audio = prepareWindowPlaying();
        if (audio.isEmpty())
            ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
        QVERIFY(m_icy.listen());
        m_icy.stream("/live", threeTitleStation(audio, 128000));
    }

    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
        m_settings->settings().SetMultipleStreams(false);
    }

    void cleanup()
    {
        g_quickPresets.clear(false);
        m_settings.reset();
    }

    void stationDraggedOntoTheMiniPlayerPlays()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The loopback station is the first quick preset.
        QCOMPARE(g_quickPresets.storeAt(
                     0, stationFor(QStringLiteral("LOOP"), QStringLiteral("Loopback FM"), m_icy.url("/live"))),
                 0);
        window.slot_presetChanged(nullptr);

        // The preset manager opens and stays open; the mini player takes the
        // window's place.
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Configure"), QStringLiteral("Edit presets...")}));
        PresetsDlg *dialog = window.presetsDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("View"), QStringLiteral("MiniOndavia")}));
        MiniPanel *panel = window.miniPanel();
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QVERIFY(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
        QVERIFY(dialog->isVisible());

        // Side by side, as the user leaves them.
        dialog->move(0, 0);
        panel->move(dialog->frameGeometry().right() + 60, 40);
        QVERIFY(QTest::qWaitFor([&] { return panel->geometry().left() > dialog->frameGeometry().right(); }, 5000));
        QListWidgetItem *row = rowNamed(dialog->list(), QStringLiteral("Loopback FM"));
        QVERIFY(row);
        const QPoint from = dialog->list()->viewport()->mapToGlobal(dialog->list()->visualItemRect(row).center());
        const QPoint onMini = panel->mapToGlobal(panel->rect().center());
        QVERIFY(panel->frameGeometry().contains(onMini));

        const int before = m_icy.connections("/live");
        QVERIFY(XdoTool::dragBetween(from, onMini));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return window.currentStream() && window.currentStream()->GetPlayState() == AppStream::PlayStatePlaying;
            },
            15000));
        // The station itself plays, not an address typed anew.
        QCOMPARE(window.currentStream()->stationID(), QStringLiteral("LOOP"));
        QCOMPARE(m_icy.connections("/live"), before + 1);
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto *info = panel->findChild<QLabel *>(QStringLiteral("lblInfo"));
                return info && info->text().contains(QStringLiteral("Loopback FM"));
            },
            10000));
        // The window stays in the mini player's hands.
        QVERIFY(!window.isVisible());
        QCOMPARE(boxes.count(), 0);
        window.stopAll(false, false);
    }

private:
    FakeIcyServer m_icy;
    std::unique_ptr<SettingsFixture> m_settings;
};

QTEST_MAIN(TestVantreloMiniPlayerEndToEnd)
#include "tst_vantrelominiplayerendtoend.moc"
