#pragma once

#include <QListView>

class SoundDevicesModel;

// The list of sound output devices on the sound settings page, one check
// box per device.
class ListViewDevices : public QListView
{
    Q_OBJECT
public:
    explicit ListViewDevices(QWidget *parent = nullptr);
    ~ListViewDevices() override;

    // Lists the devices with the given one checked (matched by name, else
    // by index); nothing when a list is shown and reload is false.
    void loadDevices(bool reload, int device, const QString &deviceName = QString());
    // The checked device's index (-1: none), or the one given when no list
    // is shown.
    int currentDevice() const;
    QString currentDeviceName() const;
    SoundDevicesModel *devicesModel() const { return m_devicesModel; }

private:
    SoundDevicesModel *m_devicesModel = nullptr;
    int m_device = -1;
};
