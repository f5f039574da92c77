/*
 * Keeps a full device tree in step with the core's events. Status events change nodes in place, a
 * device added or removed edits the tree inside a model reset, and broader changes rebuild
 * everything through readDevices. The m_nodes index, which maps ids to nodes, decides whether an
 * added device is new and finds the ones to remove. After a rebuild, addition or removal, expand
 * is emitted.
 */
#include "DeviceListTreeSourceModel.h"

#include <TreeItemModel.h>
#include <TreeLog.h>

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <Events/ChannelStatusEvent.h>
#include <Events/CoreDeviceEvents.h>
#include <Events/DeviceStatusEvent.h>
#include <QCoreServiceManager.h>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;
using ItemState = CorvaneViewerDefine::CorvaneItemStatus;

namespace {

template <class Event>
const Event* eventAs(const QCoreServiceEventPtr& event)
{
    // Gives null when the event is empty or its data is of another class, so a handler acts only
    // if the type id and the actual class agree.
    return event ? dynamic_cast<const Event*>(event->eventData.get()) : nullptr;
}

} // namespace

DeviceListTreeSourceModel::DeviceListTreeSourceModel(QObject* parent)
    : DeviceListTreeSourceModel(QCoreServiceManager::Instance(), parent)
{
}

DeviceListTreeSourceModel::DeviceListTreeSourceModel(QCoreServiceManager* bridge, QObject* parent)
    : DeviceTreeSourceModel(bridge, parent)
{
    treeDebug("DeviceListTreeSourceModel::DeviceListTreeSourceModel()");
}

void DeviceListTreeSourceModel::readDevices()
{
    rebuild(true);
    // Emitted after the rebuild because a tree view forgets which nodes were open when its model
    // is reset.
    emit expand();
}

Qt::ItemFlags DeviceListTreeSourceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    const TreeItemModel* node = itemFromIndex(index);
    const int type = node ? node->itemType() : 0;
    // Only the selectable flag is taken away; other nodes stay enabled and can still be opened and
    // closed.
    if (type != ItemKind::Device && type != ItemKind::Camera && type != ItemKind::Channel)
        result &= ~Qt::ItemIsSelectable;
    return result;
}

void DeviceListTreeSourceModel::handleEvent(const QCoreServiceEventPtr& event)
{
    switch (event->eventData->EventTypeId()) {
    case 1:
        if (const auto* status = eventAs<Corvane::Device::DeviceStatusEvent>(event))
            setDeviceStatus(status->deviceID, status->deviceStatus);
        break;
    case 2:
        if (const auto* status = eventAs<Corvane::Device::ChannelStatusEvent>(event))
            for (const auto& entry : status->channelStatus)
                setChannelStatus(entry.second.deviceID, entry.second.channelID, entry.second.status);
        break;
    case 10001: // full information
    case 10023: // channels saved
    case 10035: // devices updated
        readDevices();
        break;
    case 10012:
        addDeviceEvent(event);
        break;
    case 10013:
        removeDevicesEvent(event);
        break;
    default:
        break;
    }
}

void DeviceListTreeSourceModel::addDeviceEvent(const QCoreServiceEventPtr& event)
{
    const auto* added = eventAs<Corvane::Core::AddDeviceEvent>(event);
    // A device that an earlier read already brought in is ignored, which keeps a late event from
    // listing it twice.
    if (!added || m_nodes.contains(QString::fromStdString(added->device.deviceID)))
        return;
    beginResetModel();
    addDevice(added->device, added->deviceStatus, true);
    endResetModel();
    emit expand();
}

void DeviceListTreeSourceModel::removeDevicesEvent(const QCoreServiceEventPtr& event)
{
    const auto* removed = eventAs<Corvane::Core::RemoveDevicesEvent>(event);
    if (!removed)
        return;
    beginResetModel();
    for (const std::string& id : removed->deviceIDs) {
        const QString deviceId = QString::fromStdString(id);
        TreeItemModel* node = m_nodes.value(deviceId, nullptr);
        // The index also holds the root and the channels, so only a direct child of the device
        // root is accepted as a device.
        if (!node || node == m_deviceRoot || node->parentItem() != m_deviceRoot)
            continue;
        m_nodes.remove(deviceId);
        // The channels' index entries are dropped while the node is still in place, since its
        // children supply the ids; otherwise m_nodes would keep entries for nodes that have left
        // the tree.
        for (const TreeItemModel* channel : node->children())
            m_nodes.remove(channel->uuid());
        // The row is asked for at each removal because earlier removals shift the rows that
        // follow.
        m_deviceRoot->removeChild(node->row());
    }
    endResetModel();
    emit expand();
}

QString DeviceListTreeSourceModel::deviceText(const Corvane::Core::Device& device) const
{
    return QString::fromStdString(device.name) + QStringLiteral(" (") +
           QString::fromStdString(device.connectionInfo.host) + QLatin1Char(')');
}

int DeviceListTreeSourceModel::channelState(const Corvane::Core::DeviceChannel& channel,
                                            const Corvane::Core::DeviceStatus& status) const
{
    const auto found = status.channelStatuses.find(channel.channelID);
    if (found == status.channelStatuses.end())
        return ItemState::Unused;
    // Status 2 or 4 gives Normal for a channel in use and Unused for one that is not. Any other
    // reported status, say 3, gives Abnormal whether or not the channel is in use, and a channel
    // with no status at all is Unused.
    if (found->second.status == 2 || found->second.status == 4)
        return channel.use ? ItemState::Normal : ItemState::Unused;
    return ItemState::Abnormal;
}
