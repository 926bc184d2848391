// The Sound page of the settings panel over a private PulseAudio daemon with
// null sinks: the system default shown checked, another sink chosen asks for
// a restart and is stored with its name, and a choice survives the removal
// of a sink listed before it (the numbers move, the name stays).
#include "dialogs/settingssoundtab.h"
#include "widgets/sounddevicesmodel.h"
#include "mainwindow/vantrelo.h"
#include "pulseserver.h"
#include "requirements.h"
#include "settingsfixture.h"
#include "widgets/listviewdevices.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QSlider>
#include <QtTest>

using TestSupport::PulseServer;

namespace {

// Matches on the display text, and the first match wins. A null model fails the loop condition, so
// it gives -1 just as an unknown name does. Callers read >= 0 as present and < 0 as gone.
int rowOf(SoundDevicesModel *model, const QString &name)
{
    for (int row = 0; model && row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name)
            return row;
    }
    return -1;
}

// Returns the display name of the first row whose check state is Checked, or an empty string when
// the model is null or no row is checked. Comparing the result with a name therefore also fails
// when nothing is checked.
QString checkedName(SoundDevicesModel *model)
{
    for (int row = 0; model && row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            return model->index(row, 0).data().toString();
    }
    return QString();
}

} // namespace

// One daemon with the sink "base" serves the whole run, while init() and cleanup() give each test
// new settings and the same two extra sinks. Every test drives a SettingsSoundTab through load(),
// a change and save(), then compares the stored number and name with the model.
class TestSettingsSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void defaultSinkIsCheckedAndOkAsksNothing();
    void anotherSinkAsksForARestartAndKeepsItsName();
    void aRemovedSinkBeforeTheChoiceKeepsIt();
    void volume();

private:
    PulseServer m_pulse;
    std::unique_ptr<SettingsFixture> m_settings;
    // Module number of the sink "first", which aRemovedSinkBeforeTheChoiceKeepsIt() unloads; set
    // anew by init() for each test.
    int m_firstModule = -1;
};

void TestSettingsSound::initTestCase()
{
    if (!PulseServer::available())
        ONDAVIA_MISSING("pulseaudio and pactl (packages pulseaudio, pulseaudio-utils) are not installed");
    // Removed for the whole process, so a value inherited from the shell cannot reach any of the
    // tests.
    qunsetenv("ONDAVIA_AUDIO_DEVICE");
    // "base" is the sink that cleanup() leaves loaded, so it is there for every test.
    QVERIFY2(m_pulse.start({QStringLiteral("base")}), qPrintable(m_pulse.errorText()));
}

void TestSettingsSound::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    // "first" and "second" after the default sink, in that order.
    m_firstModule = m_pulse.addNullSink(QStringLiteral("first"), QStringLiteral("first"));
    QVERIFY(m_firstModule >= 0);
    QVERIFY(m_pulse.addNullSink(QStringLiteral("second"), QStringLiteral("second")) >= 0);
    // Loading a sink and seeing it in the device list are two steps, so this polls for up to five
    // seconds. A new model is built on each try instead of asking one model again. "second" was
    // added last, so its appearance ends the wait.
    QVERIFY(QTest::qWaitFor(
        [] {
            SoundDevicesModel model(-1, QString());
            return rowOf(&model, QStringLiteral("second")) >= 0;
        },
        5000));
}

void TestSettingsSound::cleanup()
{
    // The extra sinks are looked up in the daemon's own module list because a test may already
    // have unloaded "first". Everything that is a null sink except "base" goes.
    QByteArray modules;
    m_pulse.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}, &modules);
    for (const QByteArray &line : modules.split('\n')) {
        if (line.contains("module-null-sink") && !line.contains("sink_name=base"))
            m_pulse.removeModule(line.split('\t').value(0).toInt());
    }
    m_settings.reset();
}

void TestSettingsSound::defaultSinkIsCheckedAndOkAsksNothing()
{
    SettingsSoundTab tab;
    tab.load();
    SoundDevicesModel *model = tab.deviceList()->devicesModel();
    QVERIFY(model);
    // Checks the model's consistency for as long as it lives and reports any breach as a failure
    // of this test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(checkedName(model), QStringLiteral("base"));
    tab.save();
    QVERIFY(!tab.needsRestart());
    // Saving without a click still records the checked device by number and by name, so "base" is
    // stored as a named choice.
    QCOMPARE(m_settings->settings().GetSoundDevice(), model->currentDevice());
    QCOMPARE(m_settings->settings().GetSoundDeviceName(), QStringLiteral("base"));
}

void TestSettingsSound::anotherSinkAsksForARestartAndKeepsItsName()
{
    SettingsSoundTab tab;
    tab.load();
    tab.show();
    SoundDevicesModel *model = tab.deviceList()->devicesModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const int row = rowOf(model, QStringLiteral("second"));
    QVERIFY(row >= 0);
    // The user clicks the device's check box.
    QVERIFY(model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(checkedName(model), QStringLiteral("second"));
    tab.save();
    QVERIFY(tab.needsRestart());
    // The row is a position in devices(), while the stored number is that entry's index field. The
    // two need not be equal, so the number is read through the list.
    QCOMPARE(m_settings->settings().GetSoundDevice(), model->devices().at(row).index);
    QCOMPARE(m_settings->settings().GetSoundDeviceName(), QStringLiteral("second"));
}

void TestSettingsSound::aRemovedSinkBeforeTheChoiceKeepsIt()
{
    // Lives outside the block below so that the number saved before the removal can be compared
    // with the one after it.
    int storedIndex = -1;
    {
        // This tab is destroyed at the end of the block, before the sink goes, so the later check
        // rests on the stored settings and not on a tab that is still open.
        SettingsSoundTab tab;
        tab.load();
        SoundDevicesModel *model = tab.deviceList()->devicesModel();
        const int row = rowOf(model, QStringLiteral("second"));
        QVERIFY(model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
        tab.save();
        storedIndex = m_settings->settings().GetSoundDevice();
    }
    QVERIFY(m_pulse.removeModule(m_firstModule));
    // Waits until a newly built model no longer lists "first"; loading the next tab earlier could
    // still show the old numbering.
    QVERIFY(QTest::qWaitFor(
        [] {
            SoundDevicesModel model(-1, QString());
            return rowOf(&model, QStringLiteral("first")) < 0;
        },
        5000));
    SettingsSoundTab tab;
    tab.load();
    SoundDevicesModel *model = tab.deviceList()->devicesModel();
    // "second" moved up one number and is still the choice.
    QCOMPARE(checkedName(model), QStringLiteral("second"));
    // Makes sure the number really changed. If it had stayed the same, finding the device by
    // number alone would pass too.
    QVERIFY(model->currentDevice() != storedIndex);
    // The engine starts on it too.
    QCOMPARE(Vantrelo::chosenSoundDevice(), model->currentDevice());
    tab.save();
    // The number differs from the one saved earlier, but the device is the same, so no restart is
    // asked for.
    QVERIFY(!tab.needsRestart());
    QCOMPARE(m_settings->settings().GetSoundDevice(), model->currentDevice());
}

void TestSettingsSound::volume()
{
    // With 0 stored, the label has to keep its plain text after load(); the percentage appears
    // only with the change to 35 below.
    m_settings->settings().SetVolume(0);
    SettingsSoundTab tab;
    tab.load();
    // The slider's own start reports no change.
    QCOMPARE(tab.volumeLabel()->text(), QStringLiteral("Default volume"));
    tab.volumeSlider()->setValue(35);
    QCOMPARE(tab.volumeLabel()->text(), QStringLiteral("Default volume (35%)"));
    tab.save();
    QCOMPARE(m_settings->settings().GetVolume(), 35);
    QVERIFY(!tab.needsRestart());
}

QTEST_MAIN(TestSettingsSound)
#include "tst_settingssound.moc"
