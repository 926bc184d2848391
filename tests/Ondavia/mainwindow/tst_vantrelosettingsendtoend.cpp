// The settings panel on the real window, on an X server of its own
// (xvfb-run) over a private PulseAudio daemon with two null sinks, as the
// user goes: Configure → Settings, the General page's proxy typed, OK: the
// restart question; again, the Sound page's other sink checked with the
// keyboard, OK: the restart question, and the sink stored with its name.
#include "dialogs/settingsgeneraltab.h"
#include "dialogs/settingspanel.h"
#include "dialogs/settingssoundtab.h"
#include "widgets/sounddevicesmodel.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "pulseserver.h"
#include "requirements.h"
#include "widgets/listviewdevices.h"
#include "windowplaytesthelpers.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using TestSupport::PulseServer;
using namespace WindowPlayTest;

namespace {

int askedToRestart(const QT_EXT::ScopedMessageBoxAnswers &boxes)
{
    int count = 0;
    for (const QT_EXT::MessageBoxRequest &request : boxes.requests())
        count += request.text.contains(QStringLiteral("A restart is required for this option"));
    return count;
}

// Opens the settings panel from the menu bar and hands it to the step,
// which ends with the panel's OK.
template <class Step>
bool withSettingsPanel(Vantrelo &window, Step step)
{
    auto done = std::make_shared<bool>(false);
    QTimer::singleShot(0, &window, [&window, done, step] {
        if (!QTest::qWaitFor([] { return qobject_cast<SettingsPanel *>(QApplication::activeModalWidget()); }, 5000))
            return;
        auto *panel = qobject_cast<SettingsPanel *>(QApplication::activeModalWidget());
        step(*panel);
        *done = true;
        QTest::mouseClick(panel->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    if (!pickFromMenuBar(window, menuPathOf(window, window.findChild<QAction *>(QStringLiteral("actionSettings"))))) {
        qWarning("the menu bar has no Configure > Settings");
        return false;
    }
    return QTest::qWaitFor([done] { return *done; }, 10000);
}

QWidget *tabNamed(SettingsPanel &panel, const QString &text)
{
    QTabWidget *tabs = panel.tabWidget();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i).remove(QLatin1Char('&')) == text) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(i).center());
            return tabs->widget(i);
        }
    }
    return nullptr;
}

} // namespace

class TestVantreloSettingsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void proxyAndSoundDeviceEachAskToRestart();

private:
    PulseServer m_pulse;
};

void TestVantreloSettingsEndToEnd::initTestCase()
{
    if (qEnvironmentVariableIsSet("ONDAVIA_MISSING_XVFB"))
        ONDAVIA_MISSING("the xvfb-run program gives the window its X server");
    if (!PulseServer::available())
        ONDAVIA_MISSING("pulseaudio and pactl (packages pulseaudio, pulseaudio-utils) are not installed");
    prepareWindowPlaying();
    // The sound devices are the daemon's sinks.
    qunsetenv("ONDAVIA_AUDIO_DEVICE");
    QVERIFY2(m_pulse.start({QStringLiteral("first"), QStringLiteral("second")}), qPrintable(m_pulse.errorText()));
}

void TestVantreloSettingsEndToEnd::proxyAndSoundDeviceEachAskToRestart()
{
    SettingsFixture settings;
    installDatabaseTemplates(settings);
    ProgramWindow window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgNo);

    // General: the proxy.
    QVERIFY(withSettingsPanel(window, [](SettingsPanel &panel) {
        auto *general = qobject_cast<SettingsGeneralTab *>(tabNamed(panel, QStringLiteral("General")));
        QVERIFY(general);
        QLineEdit *proxy = general->proxyEdit();
        proxy->setFocus();
        QTest::keyClicks(proxy, QStringLiteral("user:pa@ss@127.0.0.1:3128"));
    }));
    QTRY_COMPARE(askedToRestart(boxes), 1);
    QCOMPARE(settings.settings().GetProxy(), QStringLiteral("user:pa@ss@127.0.0.1:3128"));

    // Sound: the other sink.
    QVERIFY(withSettingsPanel(window, [](SettingsPanel &panel) {
        auto *sound = qobject_cast<SettingsSoundTab *>(tabNamed(panel, QStringLiteral("Sound")));
        QVERIFY(sound);
        ListViewDevices *list = sound->deviceList();
        SoundDevicesModel *model = list->devicesModel();
        QVERIFY(model);
        int row = -1;
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i, 0).data().toString() == QLatin1String("second"))
                row = i;
        }
        QVERIFY(row >= 0);
        QVERIFY(model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Unchecked);
        list->setFocus();
        list->setCurrentIndex(model->index(row, 0));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(model->index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }));
    QTRY_COMPARE(askedToRestart(boxes), 2);
    QCOMPARE(settings.settings().GetSoundDeviceName(), QStringLiteral("second"));
}

QTEST_MAIN(TestVantreloSettingsEndToEnd)
#include "tst_vantrelosettingsendtoend.moc"
