/*
 * Shows the sound devices and the default volume, filled from AppSettings in the constructor, and
 * writes both back in save(). A moved slider only changes the label; nothing is stored before
 * save(). While storing, save() also works out whether the device really changes and sets
 * m_restart if it does.
 */
#include "settingssoundtab.h"

#include "widgets/sounddevicesmodel.h"
#include "settings/appsettings.h"
#include "widgets/labelbold.h"
#include "widgets/listviewdevices.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

SettingsSoundTab::SettingsSoundTab(QWidget *parent)
    : BaseSettingsTab(parent)
{
    setObjectName(QStringLiteral("SettingsSoundTab"));
    auto *layout = new QVBoxLayout(this);
    m_lblSoundCard = new LabelBold(this);
    m_lblSoundCard->setObjectName(QStringLiteral("lblSoundCard"));
    m_lblSoundCard->setText(tr("Sound Device"));
    m_lvDevices = new ListViewDevices(this);
    m_lvDevices->setObjectName(QStringLiteral("lvDevices"));
    m_lvDevices->setMinimumHeight(64);
    m_groupBox = new QGroupBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *volume = new QHBoxLayout(m_groupBox);
    m_lblDefVolume = new LabelBold(m_groupBox);
    m_lblDefVolume->setObjectName(QStringLiteral("lblDefVolume"));
    m_lblDefVolume->setText(tr("Default volume"));
    m_sldVolume = new QSlider(Qt::Horizontal, m_groupBox);
    m_sldVolume->setObjectName(QStringLiteral("sldVolume"));
    m_sldVolume->setMaximumWidth(100);
    volume->addWidget(m_lblDefVolume);
    volume->addWidget(m_sldVolume);
    volume->addStretch();
    layout->addWidget(m_lblSoundCard);
    layout->addWidget(m_lvDevices, 1);
    layout->addWidget(m_groupBox);

    // Connected before the stored volume is set, so that a change made by setValue() also reaches
    // the label.
    connect(m_sldVolume, &QSlider::valueChanged, this, &SettingsSoundTab::slot_volumeChanged);
    AppSettings &settings = AppSettings::instance();
    m_sldVolume->setRange(0, 100);
    m_sldVolume->setSingleStep(1);
    m_sldVolume->setPageStep(1);
    m_sldVolume->setValue(settings.GetVolume());
    m_lvDevices->loadDevices(false, settings.GetSoundDevice(), settings.GetSoundDeviceName());
}

void SettingsSoundTab::slot_volumeChanged(int value)
{
    // A value of 75 gives "Default volume (75%)".
    m_lblDefVolume->setText(QStringLiteral("%1 (%2%)").arg(tr("Default volume")).arg(value));
}

void SettingsSoundTab::save()
{
    AppSettings &settings = AppSettings::instance();
    settings.SetVolume(m_sldVolume->value());
    const int chosen = m_lvDevices->currentDevice();
    const QString chosenName = m_lvDevices->currentDeviceName();
    // The device the stored choice stands for now: by name, else by index;
    // -1 on either side is the system default.
    int stored = settings.GetSoundDevice();
    QString storedName = settings.GetSoundDeviceName();
    if (SoundDevicesModel *model = m_lvDevices->devicesModel()) {
        // A second model over the same device list resolves the stored index and name without
        // touching the selection in the view.
        const SoundDevicesModel storedModel(model->devices(), stored, storedName);
        // Both sides are turned into real devices before they are compared. With a stored -1, a
        // default device of 2 and a chosen 2, both become 2 and no restart is asked for.
        stored = stored < 0 ? model->defaultDevice() : storedModel.currentDevice();
        const int now = chosen < 0 ? model->defaultDevice() : chosen;
        if (now != stored)
            m_restart = true;
    } else if (chosen != stored) {
        // Without a model there is nothing to resolve the default with, so the bare indexes are
        // compared.
        m_restart = true;
    }
    // Stored only after the comparison, which needs the old choice.
    settings.SetSoundDevice(chosen);
    settings.SetSoundDeviceName(chosenName);
}
