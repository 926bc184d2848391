/*
 * Keeps the device list and a parallel vector of check marks, one per row, and answers views and
 * callers from the two. Both constructors fill m_devices first and then call checkStored, which
 * sizes the marks by the list and picks the starting row. After that a check-role setData moves
 * the mark, and currentDevice and currentDeviceName read it back. The name they give is the
 * untranslated one, which a later checkStored can match again.
 */
#include "sounddevicesmodel.h"

#include "cbass.h"

#include <QCoreApplication>

SoundDevicesModel::SoundDevicesModel(int device, const QString &deviceName, QObject *parent)
    : QAbstractItemModel(parent)
{
    BASS::CBass::ListOutputDevices(m_devices);
    checkStored(device, deviceName);
}

SoundDevicesModel::SoundDevicesModel(const BASS::OutputDeviceList &devices, int device, const QString &deviceName,
                                     QObject *parent)
    : QAbstractItemModel(parent)
    , m_devices(devices)
{
    checkStored(device, deviceName);
}

// With stored index 2 and name "B", and a list where "B" now has index 3, the row of "B" is
// checked and index 2 is not looked at. If neither name nor index matches, nothing is checked. A
// negative index leaves the name out of account too.
void SoundDevicesModel::checkStored(int device, const QString &deviceName)
{
    m_checked.fill(false, m_devices.size());
    if (device < 0) {
        for (int row = 0; row < m_devices.size(); ++row)
            m_checked[row] = (m_devices.at(row).flags & DefaultDeviceFlag) != 0;
        return;
    }
    if (!deviceName.isEmpty()) {
        for (int row = 0; row < m_devices.size(); ++row) {
            if (m_devices.at(row).name == deviceName) {
                m_checked[row] = true;
                return;
            }
        }
    }
    for (int row = 0; row < m_devices.size(); ++row) {
        if (m_devices.at(row).index == device) {
            m_checked[row] = true;
            return;
        }
    }
}

int SoundDevicesModel::rowCount(const QModelIndex &parent) const
{
    // A device has no children; a count above 0 for a valid parent would make a view treat the
    // list as an endless tree.
    return parent.isValid() ? 0 : m_devices.size();
}

int SoundDevicesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QModelIndex SoundDevicesModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_devices.size() || column != 0)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex SoundDevicesModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

Qt::ItemFlags SoundDevicesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

QVariant SoundDevicesModel::data(const QModelIndex &index, int role) const
{
    // The row is compared with the list because an index can be valid and still belong to another
    // or longer list.
    if (!index.isValid() || index.row() >= m_devices.size())
        return QVariant();
    // The device name itself is the translation key in the context "general"; a name without a
    // translation comes back unchanged.
    const QString name = QCoreApplication::translate("general", m_devices.at(index.row()).name.toUtf8().constData());
    switch (role) {
    case Qt::CheckStateRole:
        if (index.column() != 0)
            return QVariant();
        return m_checked.at(index.row()) ? Qt::Checked : Qt::Unchecked;
    case Qt::DisplayRole:
    case Qt::EditRole:
        return name;
    case Qt::ToolTipRole:
        return name + QStringLiteral(" - ") + (m_checked.at(index.row()) ? tr("Checked") : tr("Unchecked"));
    default:
        return QVariant();
    }
}

bool SoundDevicesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_devices.size())
        return false;
    // The base class refuses by returning false, so a name typed into an editor is not stored.
    if (role != Qt::CheckStateRole || index.column() != 0)
        return QAbstractItemModel::setData(index, value, role);
    // A click toggles the device; every other one goes off.
    for (int row = 0; row < m_checked.size(); ++row) {
        if (row != index.row() && m_checked.at(row)) {
            // The mark is cleared before the signal, so a slot that reads the model back sees this
            // row unchecked.
            m_checked[row] = false;
            const QModelIndex other = this->index(row, 0);
            emit dataChanged(other, other);
        }
    }
    // The passed value is not read. With row 0 checked, a click on row 1 clears row 0 and checks
    // row 1; a second click on row 1 clears it as well, and no device is chosen.
    m_checked[index.row()] = !m_checked.at(index.row());
    emit dataChanged(index, index);
    return true;
}

int SoundDevicesModel::currentDevice() const
{
    for (int row = 0; row < m_checked.size(); ++row) {
        if (m_checked.at(row))
            return m_devices.at(row).index;
    }
    // Passed back to a constructor, -1 counts as an index below 0 and checks the default devices.
    return -1;
}

QString SoundDevicesModel::currentDeviceName() const
{
    for (int row = 0; row < m_checked.size(); ++row) {
        if (m_checked.at(row))
            return m_devices.at(row).name;
    }
    return QString();
}

int SoundDevicesModel::defaultDevice() const
{
    for (int row = 0; row < m_devices.size(); ++row) {
        if (m_devices.at(row).flags & DefaultDeviceFlag)
            return m_devices.at(row).index;
    }
    return -1;
}
