// The settings panel on the real window, on an X server of its own
// (xvfb-run) over a private PulseAudio daemon with two null sinks, as the
// user goes: Configure → Settings, the General page's proxy typed, OK: the
// restart question; again, the Sound page's other sink checked with the
// keyboard, OK: the restart question, and the sink stored with its name.
// And every control of the General, Recording and Sound pages changed with
// the keyboard, OK, and read back by the panel of a window made anew on the
// settings as the next start reads them.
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
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>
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

// The pages the walk goes through (the Services page has its own suite).
const QStringList walkedPages = {QStringLiteral("General"), QStringLiteral("Recording"), QStringLiteral("Sound")};

// Not settings: the encoding page's type list chooses which encoder's
// options the page shows (it opens on the recording output's).
const QStringList notSettings = {QStringLiteral("cbTypes")};

// The controls of a page the user sets: check boxes, lists, spin boxes,
// lines and sliders shown on it, in the order they were made. A spin box's
// or list's own line is part of it.
QList<QWidget *> settingControls(QWidget *page)
{
    QList<QWidget *> controls;
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        const bool kind = qobject_cast<QCheckBox *>(widget) || qobject_cast<QComboBox *>(widget)
            || qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QSlider *>(widget)
            || qobject_cast<ListViewDevices *>(widget)
            || (qobject_cast<QLineEdit *>(widget) && !qobject_cast<QAbstractSpinBox *>(widget->parentWidget())
                && !qobject_cast<QComboBox *>(widget->parentWidget()));
        if (kind && widget->isVisibleTo(page) && !notSettings.contains(widget->objectName()))
            controls << widget;
    }
    return controls;
}

QVariant valueOf(QWidget *control)
{
    if (auto *box = qobject_cast<QCheckBox *>(control))
        return box->isChecked();
    if (auto *list = qobject_cast<QComboBox *>(control))
        return list->currentText();
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        return spin->value();
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(control))
        return spin->value();
    if (auto *line = qobject_cast<QLineEdit *>(control))
        return line->text();
    if (auto *slider = qobject_cast<QSlider *>(control))
        return slider->value();
    if (auto *devices = qobject_cast<ListViewDevices *>(control))
        return devices->currentDeviceName();
    return QVariant();
}

// One change with the keys, as the user makes it: a check box toggled, the
// next entry of a list (the one before at its end), a step of a spin box or
// slider, a text typed over a line, the other sound device ticked.
void changeWithTheKeys(QWidget *control)
{
    control->setFocus();
    if (qobject_cast<QCheckBox *>(control)) {
        QTest::keyClick(control, Qt::Key_Space);
    } else if (auto *list = qobject_cast<QComboBox *>(control)) {
        QTest::keyClick(control, list->currentIndex() + 1 < list->count() ? Qt::Key_Down : Qt::Key_Up);
    } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        QTest::keyClick(control, spin->value() < spin->maximum() ? Qt::Key_Up : Qt::Key_Down);
    } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(control)) {
        QTest::keyClick(control, spin->value() < spin->maximum() ? Qt::Key_Up : Qt::Key_Down);
    } else if (auto *line = qobject_cast<QLineEdit *>(control)) {
        line->selectAll();
        QTest::keyClicks(control, QStringLiteral("walker:pw@127.0.0.1:3129"));
    } else if (auto *slider = qobject_cast<QSlider *>(control)) {
        QTest::keyClick(control, slider->value() < slider->maximum() ? Qt::Key_PageUp : Qt::Key_PageDown);
    } else if (auto *devices = qobject_cast<ListViewDevices *>(control)) {
        SoundDevicesModel *model = devices->devicesModel();
        for (int row = 0; model && row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(Qt::CheckStateRole).toInt() == Qt::Unchecked
                && index.data().toString() == QLatin1String("second")) {
                devices->setCurrentIndex(index);
                QTest::keyClick(control, Qt::Key_Space);
                break;
            }
        }
    }
}

} // namespace

class TestVantreloSettingsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void proxyAndSoundDeviceEachAskToRestart();
    void everyControlIsStored();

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

void TestVantreloSettingsEndToEnd::everyControlIsStored()
{
    SettingsFixture settings;
    installDatabaseTemplates(settings);
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgNo);
    // "page/control" and the value it was given.
    QMap<QString, QVariant> given;
    QStringList disabled;
    int encoderType = -1;
    {
        ProgramWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(withSettingsPanel(window, [&](SettingsPanel &panel) {
            for (const QString &name : walkedPages) {
                QWidget *page = tabNamed(panel, name);
                QVERIFY2(page, qPrintable(name));
                const QList<QWidget *> controls = settingControls(page);
                QVERIFY(!controls.isEmpty());
                for (QWidget *control : controls) {
                    const QString key = name + QLatin1Char('/') + control->objectName();
                    QVERIFY2(!control->objectName().isEmpty(), qPrintable(key + " has no name"));
                    if (!control->isEnabled()) {
                        disabled << key;
                        continue;
                    }
                    const QVariant before = valueOf(control);
                    changeWithTheKeys(control);
                    QVERIFY2(valueOf(control) != before, qPrintable(key + " did not change"));
                    given.insert(key, valueOf(control));
                }
                if (auto *types = page->findChild<QComboBox *>(QStringLiteral("cbTypes")))
                    encoderType = types->currentIndex();
            }
        }));
    }
    // Nothing is offered disabled: the walk takes the Recording Output from
    // MP3 to WMA, and the encoder's options follow it to WMA's, whose
    // channels are kept (MP3's hold none).
    QCOMPARE(disabled, QStringList());
    QVERIFY(given.contains(QStringLiteral("General/chkUseLastfmAPI")));
    QVERIFY(given.contains(QStringLiteral("Sound/lvDevices")));
    QVERIFY(encoderType >= 0);

    // The next start reads the settings file anew.
    settings.restart();
    ProgramWindow window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMap<QString, QVariant> shown;
    QVERIFY(withSettingsPanel(window, [&](SettingsPanel &panel) {
        for (const QString &name : walkedPages) {
            QWidget *page = tabNamed(panel, name);
            QVERIFY2(page, qPrintable(name));
            // The encoder's options as they were set, whichever type the
            // page opens on.
            if (auto *types = page->findChild<QComboBox *>(QStringLiteral("cbTypes")))
                types->setCurrentIndex(encoderType);
            for (QWidget *control : settingControls(page))
                shown.insert(name + QLatin1Char('/') + control->objectName(), valueOf(control));
        }
    }));
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        QVERIFY2(shown.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1: set %2, read back %3")
                                .arg(it.key(), it.value().toString(), shown.value(it.key()).toString())));
    // The same controls, each read back.
    for (const QString &key : qAsConst(disabled))
        shown.remove(key);
    QCOMPARE(shown.keys(), given.keys());
}

QTEST_MAIN(TestVantreloSettingsEndToEnd)
#include "tst_vantrelosettingsendtoend.moc"
