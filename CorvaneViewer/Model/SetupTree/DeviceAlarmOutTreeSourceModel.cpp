/*
 * Fills a tree with the alarm outputs of each cached device. readAlarmOut clears the tree inside a
 * model reset and calls the inherited readDevices, which creates a device node and then calls
 * addAlarmItems to hang the outputs below it. Device events reach the same path through rebuild,
 * so a manual read and an automatic one give the same tree.
 */
#include "DeviceAlarmOutTreeSourceModel.h"

#include <DeviceTreeItemInfo.h>
#include <TreeItemModel.h>
#include <TreeLog.h>

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <QCoreServiceManager.h>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;
using ItemState = CorvaneViewerDefine::CorvaneItemStatus;

DeviceAlarmOutTreeSourceModel::DeviceAlarmOutTreeSourceModel(QObject* parent)
    : DeviceAlarmOutTreeSourceModel(QCoreServiceManager::Instance(), parent)
{
}

DeviceAlarmOutTreeSourceModel::DeviceAlarmOutTreeSourceModel(QCoreServiceManager* bridge, QObject* parent)
    : DeviceAlarmTreeSourceModel(bridge, parent)
{
}

bool DeviceAlarmOutTreeSourceModel::isSelectable(int itemType) const
{
    return itemType == ItemKind::AlarmOutput;
}

void DeviceAlarmOutTreeSourceModel::readAlarmOut()
{
    // readDevices opens no reset of its own, so this pair has to enclose it. The clearing comes
    // first because readDevices skips ids that are still in m_index.
    beginResetModel();
    clearTree();
    treeDebug("DeviceAlarmOutTreeSourceModel::readAlarmOut()");
    readDevices("DeviceAlarmOutTreeSourceModel");
    endResetModel();
}

void DeviceAlarmOutTreeSourceModel::rebuild()
{
    readAlarmOut();
}

void DeviceAlarmOutTreeSourceModel::addAlarmItems(TreeItemModel* deviceNode, const Corvane::Core::Device& device)
{
    const QString deviceId = QString::fromStdString(device.deviceID);
    const QString model = QString::fromStdString(device.modelName);
    const int entries = static_cast<int>(device.deviceOutputs.size());
    for (const auto& [key, output] : device.deviceOutputs) {
        const QString text = QString::fromStdString(output.deviceOutputID);
        treeDebug("DeviceAlarmOutTreeSourceModel::addTreeDeviceAlarmOutItem deviceoutput:{} -- {} -- {}",
                  QString::fromStdString(key), text, output.outputType);
        int number = 0;
        const QString uuid = deviceId + QLatin1Char('_') + QString::fromStdString(key);
        // One bad entry does not stop the others: an output whose id is not a number, or whose
        // uuid is already indexed, is logged and passed over. Device D1 with key 2 gives uuid
        // D1_2.
        if (!decimalOf(text, number) || m_index.contains(uuid)) {
            treeDebug("DeviceAlarmOutTreeSourceModel::addTreeDeviceAlarmOutItem skipped {}", uuid);
            continue;
        }
        // Output type 1 is labelled as a beep and every other type as an alarm output; both get
        // the same item type and can be picked alike.
        const QString name = model + QLatin1Char('-') + zeroFilled(text, entries) +
                             (output.outputType == 1 ? QStringLiteral(" (Beep)") : QStringLiteral(" (AlarmOut)"));
        auto* info = new DeviceTreeItemInfo(this);
        info->setUuid(uuid);
        info->setItemType(ItemKind::AlarmOutput);
        info->setItemStatus(ItemState::Normal);
        info->setDisplayName(name);
        info->setModelName(name);
        info->setDeviceName(name);
        info->setDeviceAddress(name);
        info->setChannelNumber(number);
        appendNode(deviceNode, info);
    }
}
