/*
 * Builds the device level of the alarm trees and listens for the core events that make it stale.
 * An event leads to the subclass's rebuild, which resets and clears the model and calls
 * readDevices; that in turn calls the subclass's addAlarmItems once for each new device node.
 * Subclasses therefore own the reset, and this class owns the loop.
 */
#include "DeviceAlarmTreeSourceModel.h"

#include <BaseTreeItemInfo.h>
#include <TreeItemModel.h>
#include <TreeLog.h>

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <map>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;
using ItemState = CorvaneViewerDefine::CorvaneItemStatus;

DeviceAlarmTreeSourceModel::DeviceAlarmTreeSourceModel(QCoreServiceManager* bridge, QObject* parent)
    : SelectionTreeSourceModel(parent)
    , m_bridge(bridge)
{
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &DeviceAlarmTreeSourceModel::onCoreServiceEventTriggered);
}

void DeviceAlarmTreeSourceModel::onCoreServiceEventTriggered(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    switch (event->eventData->EventTypeId()) {
    case 10001: // full information
    case 10012: // device added
    case 10013: // devices removed
    case 10035: // devices updated
        rebuild();
        break;
    default:
        break;
    }
}

void DeviceAlarmTreeSourceModel::readDevices(const char* className)
{
    // Local copies, so the loop works on one snapshot. Without a bridge or database both stay
    // empty and no nodes are added.
    std::map<std::string, Corvane::Core::Device> devices;
    std::map<std::string, Corvane::Core::DeviceStatus> statuses;
    if (m_bridge && m_bridge->DB()) {
        devices = m_bridge->DB()->GetDevices();
        statuses = m_bridge->DB()->GetDevicesStatus();
    }
    for (const auto& [deviceId, device] : devices) {
        const QString id = QString::fromStdString(deviceId);
        if (id.isEmpty() || m_index.contains(id))
            continue;
        const auto found = statuses.find(deviceId);
        // A device with no status entry counts as 0 and is shown as Abnormal; only 4 and 5 give
        // Normal below.
        const int status = found != statuses.end() ? found->second.status : 0;
        treeDebug("{}::AddTreeDeviceItem device:{} {}", className, QString::fromStdString(device.name), id);
        const QString name = QString::fromStdString(device.modelName) + QLatin1Char('(') +
                             QString::fromStdString(device.connectionInfo.host) + QLatin1Char(')');
        TreeItemModel* node = appendNode(
            m_topItem, makeInfo(id, ItemKind::Device, (status == 4 || status == 5) ? ItemState::Normal : ItemState::Abnormal,
                                name));
        // Called after the device node is in the tree, since the subclass appends its nodes to it.
        addAlarmItems(node, device);
    }
}
