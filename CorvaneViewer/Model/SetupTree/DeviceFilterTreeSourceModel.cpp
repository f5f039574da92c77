/*
 * Turns the rows of a search result into a two-level tree of devices and channels. setDevices
 * empties the tree, then walks the rows, creating a device node the first time its id appears and
 * a channel node the first time that pair appears. The core's cache is consulted only for names,
 * and the row's own text is used when it has none. No core event is connected here, so the content
 * changes only when setDevices is called.
 */
#include "DeviceFilterTreeSourceModel.h"

#include <BaseTreeItemInfo.h>
#include <DeviceTreeItemInfo.h>
#include <TreeItemModel.h>
#include <TreeLog.h>

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;
using ItemState = CorvaneViewerDefine::CorvaneItemStatus;

DeviceFilterTreeSourceModel::DeviceFilterTreeSourceModel(QObject* parent)
    : DeviceFilterTreeSourceModel(QCoreServiceManager::Instance(), parent)
{
}

DeviceFilterTreeSourceModel::DeviceFilterTreeSourceModel(QCoreServiceManager* bridge, QObject* parent)
    : SelectionTreeSourceModel(parent)
    , m_bridge(bridge)
{
}

void DeviceFilterTreeSourceModel::setSelectableDeviceItem(bool isSelectableDeviceItem)
{
    // Leaves the tree alone; isSelectable reads the flag each time it is asked.
    m_isSelectableDeviceItem = isSelectableDeviceItem;
}

bool DeviceFilterTreeSourceModel::isSelectable(int itemType) const
{
    return itemType == ItemKind::Camera || itemType == ItemKind::Channel ||
           (itemType == ItemKind::Device && m_isSelectableDeviceItem);
}

void DeviceFilterTreeSourceModel::setDevices(QVector<QStringList> cameraList)
{
    // Joining all rows costs time on a long result, so the text is built only when debug output is
    // on.
    if (QLoggingCategory::defaultCategory()->isDebugEnabled()) {
        QStringList rows;
        for (const QStringList& row : cameraList)
            rows << row.join(QLatin1Char(','));
        treeDebug("DeviceFilterTreeSourceModel::setDevices {}", rows.join(QLatin1Char(';')));
    }
    beginResetModel();
    clearTree();
    endResetModel();

    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB() : nullptr;
    beginResetModel();
    for (const QStringList& row : cameraList) {
        if (row.size() < 4 || row[0].isEmpty())
            continue;
        // Device and channel nodes share one index. A device id that matches a channel key, such
        // as D1_1, would find a camera node, and the row is dropped so that nothing is hung below
        // a camera.
        TreeItemModel* deviceNode = m_index.value(row[0], nullptr);
        if (deviceNode && deviceNode->itemType() != ItemKind::Device)
            continue;
        // The name is settled by the first row of a device; differing names in its later rows are
        // ignored.
        if (!deviceNode) {
            Corvane::Core::Device device;
            const QString name = (cache && cache->FindDevice(row[0].toStdString(), device))
                                     ? QString::fromStdString(device.name)
                                     : row[2];
            deviceNode = appendNode(m_topItem, makeInfo(row[0], ItemKind::Device, ItemState::Normal, name));
        }
        // A row without a channel id still leaves its device node in the tree.
        if (row[1].isEmpty())
            continue;
        // Rows D1/1, D1/2 and D1/1 give one device node with the children D1_1 and D1_2; the third
        // row is a repeat and is skipped.
        const QString key = deviceNode->uuid() + QLatin1Char('_') + row[1];
        if (m_index.contains(key))
            continue;
        Corvane::Core::DeviceChannel channel;
        const QString name = (cache && cache->FindChannel(deviceNode->uuid(), row[1], channel))
                                 ? QString::fromStdString(channel.name)
                                 : row[3];
        auto* info = new DeviceTreeItemInfo(this);
        info->setUuid(key);
        info->setItemType(ItemKind::Camera);
        info->setItemStatus(ItemState::Normal);
        info->setDisplayName(name);
        info->setDeviceName(deviceNode->displayName());
        info->setChannelNumber(1);
        appendNode(deviceNode, info);
    }
    endResetModel();
}
