/*
 * Fills a tree with the alarm inputs of each cached device, working in one of two modes. A read
 * stores the mode, opens a model reset, clears the tree and calls the inherited readDevices, which
 * makes the device nodes and hands each one back to addAlarmItems for its children. When a device
 * event arrives, the base class calls rebuild, which repeats the read in the stored mode. Ids in
 * m_index guard against duplicates, so the clearing has to come before the filling.
 */
#include "DeviceAlarmInTreeSourceModel.h"

#include <DeviceTreeItemInfo.h>
#include <TreeItemModel.h>
#include <TreeLog.h>

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <QCoreServiceManager.h>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;
using ItemState = CorvaneViewerDefine::CorvaneItemStatus;

DeviceAlarmInTreeSourceModel::DeviceAlarmInTreeSourceModel(QObject* parent)
    : DeviceAlarmInTreeSourceModel(QCoreServiceManager::Instance(), parent)
{
}

DeviceAlarmInTreeSourceModel::DeviceAlarmInTreeSourceModel(QCoreServiceManager* bridge, QObject* parent)
    : DeviceAlarmTreeSourceModel(bridge, parent)
{
}

bool DeviceAlarmInTreeSourceModel::isSelectable(int itemType) const
{
    // The device nodes made by readDevices have type Device and fail this test, so they only group
    // the inputs.
    return itemType == ItemKind::AlarmIn;
}

void DeviceAlarmInTreeSourceModel::readAlarmIn(bool isNetworkAlarmIn)
{
    // Stored before the read because addAlarmItems looks at it for each device, and kept
    // afterwards so that rebuild can repeat the same mode.
    m_isNetworkAlarmIn = isNetworkAlarmIn;
    beginResetModel();
    clearTree();
    treeDebug("DeviceAlarmInTreeSourceModel::readAlarmIn()");
    readDevices("DeviceAlarmInTreeSourceModel");
    endResetModel();
}

void DeviceAlarmInTreeSourceModel::readAlarmIn()
{
    readAlarmIn(false);
}

void DeviceAlarmInTreeSourceModel::rebuild()
{
    readAlarmIn(m_isNetworkAlarmIn);
}

void DeviceAlarmInTreeSourceModel::addAlarmItems(TreeItemModel* deviceNode, const Corvane::Core::Device& device)
{
    const QString deviceId = QString::fromStdString(device.deviceID);
    const QString model = QString::fromStdString(device.modelName);
    const QString host = QString::fromStdString(device.connectionInfo.host);
    // Shared by both modes: the first node with a given uuid wins and a repeat is only logged. The
    // uuid is built from map keys, while the channel number comes from the parsed input id.
    auto add = [&](const QString& uuid, const QString& name, int number, int sortNumber) {
        if (m_index.contains(uuid)) {
            treeDebug("DeviceAlarmInTreeSourceModel::addTreeDeviceAlarmInItem repeated {}", uuid);
            return;
        }
        auto* info = new DeviceTreeItemInfo(this);
        info->setUuid(uuid);
        info->setItemType(ItemKind::AlarmIn);
        info->setItemStatus(ItemState::Normal);
        info->setDisplayName(name);
        info->setModelName(name);
        info->setDeviceName(name);
        info->setDeviceAddress(host);
        info->setChannelNumber(number);
        appendNode(deviceNode, info)->setSortNumber(sortNumber);
    };
    if (!m_isNetworkAlarmIn) {
        const int entries = static_cast<int>(device.deviceInputs.size());
        for (const auto& [key, input] : device.deviceInputs) {
            const QString text = QString::fromStdString(input.deviceInputID);
            treeDebug("DeviceAlarmInTreeSourceModel::addTreeDeviceAlarmInItem {} -- {}", QString::fromStdString(key),
                      text);
            int number = 0;
            if (!decimalOf(text, number)) {
                treeDebug("DeviceAlarmInTreeSourceModel::addTreeDeviceAlarmInItem not a number {}", text);
                continue;
            }
            // With device id D1 and key 3 the uuid is D1_3. These inputs all get sort number 0.
            add(deviceId + QLatin1Char('_') + QString::fromStdString(key),
                model + QLatin1Char('-') + zeroFilled(text, entries) + QStringLiteral("(AlarmIn)"), number, 0);
        }
        return;
    }
    const int channels = static_cast<int>(device.channels.size());
    for (const auto& [channelKey, channel] : device.channels) {
        int channelNumber = 0;
        const QString key = QString::fromStdString(channelKey);
        if (!decimalOf(QString::fromStdString(channel.channelID), channelNumber)) {
            treeDebug("DeviceAlarmInTreeSourceModel::addTreeDeviceAlarmInItem channel not a number {}", key);
            continue;
        }
        for (const auto& [alarmKey, input] : channel.channelInputs) {
            int alarmNumber = 0;
            const QString alarm = QString::fromStdString(alarmKey);
            if (!decimalOf(QString::fromStdString(input.channelInputID), alarmNumber)) {
                treeDebug("DeviceAlarmInTreeSourceModel::addTreeDeviceAlarmInItem alarm not a number {}", alarm);
                continue;
            }
            // The uuid has three parts here, D1_2_1 for channel key 2 and alarm key 1. The channel
            // number field holds the alarm's number and the sort number holds the channel's, so
            // channel id 2 with input id 1 gives channel number 1 and sort number 2.
            add(deviceId + QLatin1Char('_') + key + QLatin1Char('_') + alarm,
                model + QStringLiteral("-CH") + zeroFilled(key, channels) + QLatin1Char('-') + alarm +
                    QStringLiteral(" (Alarm Input)"),
                alarmNumber, channelNumber);
        }
    }
}
