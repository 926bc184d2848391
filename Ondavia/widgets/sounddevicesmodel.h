#pragma once

#include "outputdevice.h"

#include <QAbstractItemModel>
#include <QVector>

// The sound output devices as a flat one-column list with a check box per
// device; the checked one is the chosen device. At most one is checked.
//
// A device is remembered by its index and its name: device numbers change
// when devices come and go, so a stored name is looked for first and the
// index only counts when no device carries that name.
class SoundDevicesModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // Index below 0: every device flagged as the system default is checked.
    SoundDevicesModel(int device, const QString &deviceName, QObject *parent = nullptr);
    // A model over a given list (tests, and a list read once by the caller).
    SoundDevicesModel(const BASS::OutputDeviceList &devices, int device, const QString &deviceName,
                      QObject *parent = nullptr);

    static constexpr int DefaultDeviceFlag = 2;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The index of the first checked device, -1 when none is.
    int currentDevice() const;
    // Its name (empty when none is checked).
    QString currentDeviceName() const;
    // The row of the device flagged as the system default, -1 when none.
    int defaultDevice() const;
    const BASS::OutputDeviceList &devices() const { return m_devices; }

private:
    void checkStored(int device, const QString &deviceName);

    BASS::OutputDeviceList m_devices;
    QVector<bool> m_checked;
};
