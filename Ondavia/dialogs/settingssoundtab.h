#pragma once

#include "dialogs/basesettingstab.h"

class ListViewDevices;
class QGroupBox;
class QLabel;
class QSlider;

// The "Sound" page of the settings panel: the output device and the default
// volume. The engine opens its device when it starts, so another device
// asks for a restart.
class SettingsSoundTab : public BaseSettingsTab
{
    Q_OBJECT
public:
    explicit SettingsSoundTab(QWidget *parent = nullptr);

    void save() override;

    ListViewDevices *deviceList() const { return m_lvDevices; }
    QSlider *volumeSlider() const { return m_sldVolume; }
    QLabel *volumeLabel() const { return m_lblDefVolume; }

public slots:
    void slot_volumeChanged(int value);

private:
    QLabel *m_lblSoundCard = nullptr;
    ListViewDevices *m_lvDevices = nullptr;
    QGroupBox *m_groupBox = nullptr;
    QLabel *m_lblDefVolume = nullptr;
    QSlider *m_sldVolume = nullptr;
};
