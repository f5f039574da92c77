/*
 * Offers the cached devices themselves for selection, reusing the alarm trees' device loop and
 * event handling but adding no children. readDevice and rebuild both end in the same reset, clear
 * and fill sequence.
 */
#include "DeviceEventTreeSourceModel.h"

#include <TreeLog.h>

#include <Define/CorvaneItemType.h>
#include <QCoreServiceManager.h>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;

DeviceEventTreeSourceModel::DeviceEventTreeSourceModel(QObject* parent)
    : DeviceEventTreeSourceModel(QCoreServiceManager::Instance(), parent)
{
}

DeviceEventTreeSourceModel::DeviceEventTreeSourceModel(QCoreServiceManager* bridge, QObject* parent)
    : DeviceAlarmTreeSourceModel(bridge, parent)
{
}

bool DeviceEventTreeSourceModel::isSelectable(int itemType) const
{
    // The reverse of the alarm pickers, where device nodes only group what can be picked.
    return itemType == ItemKind::Device;
}

void DeviceEventTreeSourceModel::readDevice()
{
    beginResetModel();
    clearTree();
    treeDebug("DeviceEventTreeSourceModel::readDevice()");
    readDevices("DeviceEventTreeSourceModel");
    endResetModel();
}

void DeviceEventTreeSourceModel::rebuild()
{
    readDevice();
}

void DeviceEventTreeSourceModel::addAlarmItems(TreeItemModel*, const Corvane::Core::Device&)
{
    // A system event names the whole device: nothing below it.
}
