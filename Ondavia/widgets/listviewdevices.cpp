/*
 * Fills the view with a device model that it creates, owns and replaces on a reload, and answers
 * for the current device from that model.
 */
#include "listviewdevices.h"

#include "widgets/sounddevicesmodel.h"

ListViewDevices::ListViewDevices(QWidget *parent)
    : QListView(parent)
{
}

ListViewDevices::~ListViewDevices()
{
    // QListView takes no ownership of its model, so it is detached and then deleted here.
    setModel(nullptr);
    delete m_devicesModel;
}

void ListViewDevices::loadDevices(bool reload, int device, const QString &deviceName)
{
    if (m_devicesModel && !reload)
        return;
    m_device = device;
    // The view lets go of the old model before it is deleted.
    SoundDevicesModel *old = m_devicesModel;
    m_devicesModel = new SoundDevicesModel(device, deviceName);
    setModel(m_devicesModel);
    delete old;
}

int ListViewDevices::currentDevice() const
{
    return m_devicesModel ? m_devicesModel->currentDevice() : m_device;
}

QString ListViewDevices::currentDeviceName() const
{
    return m_devicesModel ? m_devicesModel->currentDeviceName() : QString();
}
