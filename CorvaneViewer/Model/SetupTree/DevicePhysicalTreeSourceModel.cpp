/*
 * Shows devices with their channels in use and lets only the channels be picked. The tree is
 * filled on construction and again on each listed device event, always through rebuild, while
 * deviceText, channelState and listsChannel supply this tree's labels, states and choice of
 * channels. updateChannelStatus is the lighter path: it applies the cached statuses to the
 * existing tree.
 */
#include "DevicePhysicalTreeSourceModel.h"

#include <TreeItemModel.h>

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <map>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;
using ItemState = CorvaneViewerDefine::CorvaneItemStatus;

DevicePhysicalTreeSourceModel::DevicePhysicalTreeSourceModel(QObject* parent)
    : DevicePhysicalTreeSourceModel(QCoreServiceManager::Instance(), parent)
{
}

DevicePhysicalTreeSourceModel::DevicePhysicalTreeSourceModel(QCoreServiceManager* bridge, QObject* parent)
    : DeviceTreeSourceModel(bridge, parent)
{
    // Virtual calls made from here reach this class's overrides, because the base part is already
    // built. Overrides in a further subclass would not be reached yet.
    readDevices(true);
}

void DevicePhysicalTreeSourceModel::readDevices(bool all)
{
    rebuild(all);
}

void DevicePhysicalTreeSourceModel::readDevices()
{
    rebuild(true);
}

void DevicePhysicalTreeSourceModel::updateChannelStatus()
{
    // Without a database the states shown last are kept.
    if (!m_bridge || !m_bridge->DB())
        return;
    const std::map<std::string, Corvane::Core::DeviceStatus> statuses = m_bridge->DB()->GetDevicesStatus();
    for (const auto& [deviceId, status] : statuses)
        setDeviceStatus(deviceId, status);
}

Qt::ItemFlags DevicePhysicalTreeSourceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    const TreeItemModel* node = itemFromIndex(index);
    const int type = node ? node->itemType() : 0;
    // Unlike the device list tree, device nodes cannot be selected here.
    if (type != ItemKind::Camera && type != ItemKind::Channel)
        result &= ~Qt::ItemIsSelectable;
    return result;
}

void DevicePhysicalTreeSourceModel::handleEvent(const QCoreServiceEventPtr& event)
{
    switch (event->eventData->EventTypeId()) {
    case 10001: // full information
    case 10012: // device added
    case 10013: // devices removed
    case 10035: // devices updated
        // Always with every device's channels, whatever the screen asked last.
        readDevices(true);
        break;
    default:
        break;
    }
}

QString DevicePhysicalTreeSourceModel::deviceText(const Corvane::Core::Device& device) const
{
    return QString::fromStdString(device.modelName) + QLatin1Char('(') +
           QString::fromStdString(device.connectionInfo.host) + QLatin1Char(')');
}

int DevicePhysicalTreeSourceModel::channelState(const Corvane::Core::DeviceChannel& channel,
                                                const Corvane::Core::DeviceStatus& status) const
{
    const auto found = status.channelStatuses.find(channel.channelID);
    // A channel in use that has no reported status counts as Abnormal, where the device list tree
    // would show Unused.
    if (found == status.channelStatuses.end())
        return ItemState::Abnormal;
    return channelStateOf(found->second.status);
}

bool DevicePhysicalTreeSourceModel::listsChannel(const Corvane::Core::DeviceChannel& channel) const
{
    // Because unused channels are left out here, channelState does not need to look at the use
    // flag.
    return channel.use;
}
