/*
 * Builds a tree of devices and channels from the core service's database and keeps the nodes'
 * states current. Core events arrive in onCoreServiceEvent and go on to the subclass's
 * handleEvent, which can call rebuild to replace the whole tree or the status setters to touch
 * single nodes. rebuild hands each device to addDevice, which makes the nodes and enters them in
 * m_nodes. Lookups and status changes find nodes through that map, so it must change together with
 * the tree.
 */
#include "DeviceTreeSourceModel.h"

#include <BaseTreeItemInfo.h>
#include <DeviceTreeItemInfo.h>
#include <TreeItemModel.h>
#include <TreeLog.h>

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QUuid>

#include <limits>
#include <map>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;
using ItemState = CorvaneViewerDefine::CorvaneItemStatus;

const QString DeviceTreeSourceModel::emptyUuidString = QStringLiteral("00000000-0000-0000-0000-000000000000");

// Makes the two roots only. rebuild reaches deviceText and channelState, which are pure virtual
// and cannot be called from this constructor, so the subclass has to start the first build.
DeviceTreeSourceModel::DeviceTreeSourceModel(QCoreServiceManager* bridge, QObject* parent)
    : BaseTreeModel(parent)
    , m_bridge(bridge)
{
    m_roleNames.insert(DisplayRole, QByteArrayLiteral("display"));
    beginResetModel();
    m_rootItem = new TreeItemModel(makeInfo(QUuid::createUuid().toString(QUuid::WithoutBraces), ItemKind::ResourceRoot,
                                            ItemState::Normal, tr("Root")),
                                   nullptr);
    m_deviceRoot = new TreeItemModel(makeInfo(emptyUuidString, ItemKind::ResourceRoot, ItemState::Normal, tr("Root")),
                                     m_rootItem);
    m_rootItem->appendChild(m_deviceRoot);
    m_nodes.insert(emptyUuidString, m_deviceRoot);
    endResetModel();
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &DeviceTreeSourceModel::onCoreServiceEvent);
}

DeviceTreeSourceModel::~DeviceTreeSourceModel()
{
    m_nodes.clear();
    deleteTree();
}

// A device is found by its id, a channel by the key addDevice made for it: channel 3 of device
// "a1" is "a1_3".
QModelIndex DeviceTreeSourceModel::getModelIndex(QString guid) const
{
    TreeItemModel* node = m_nodes.value(guid, nullptr);
    return node ? indexFromItem(node) : QModelIndex();
}

int DeviceTreeSourceModel::deviceStateOf(int deviceStatus)
{
    return (deviceStatus == 4 || deviceStatus == 5) ? ItemState::Normal : ItemState::Abnormal;
}

int DeviceTreeSourceModel::channelStateOf(int channelStatus)
{
    return (channelStatus == 2 || channelStatus == 4) ? ItemState::Normal : ItemState::Abnormal;
}

bool DeviceTreeSourceModel::channelNumberOf(const std::string& channelId, int& number)
{
    // Digits only: no sign, blank or base prefix; empty or beyond an int is
    // no number either. Read in place: the builders ask once per channel.
    if (channelId.empty())
        return false;
    // Each step starts from at most 2147483647, so value * 10 + 9 fits a long long and the range
    // check can follow the sum. "2147483648" fails at its last digit, "007" gives 7; number is
    // written only on success.
    long long value = 0;
    for (const char c : channelId) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int>::max())
            return false;
    }
    number = static_cast<int>(value);
    return true;
}

void DeviceTreeSourceModel::onCoreServiceEvent(const QCoreServiceEventPtr& event)
{
    // handleEvent may use the event and its data without a check, because events lacking either
    // stop here.
    if (!event || !event->eventData)
        return;
    handleEvent(event);
}

bool DeviceTreeSourceModel::listsChannel(const Corvane::Core::DeviceChannel& /*channel*/) const
{
    return true;
}

BaseTreeItemInfo* DeviceTreeSourceModel::makeInfo(const QString& uuid, int type, int status, const QString& name)
{
    auto* info = new BaseTreeItemInfo(this);
    info->setUuid(uuid);
    info->setItemType(type);
    info->setItemStatus(status);
    info->setDisplayName(name);
    return info;
}

TreeItemModel* DeviceTreeSourceModel::addDevice(const Corvane::Core::Device& device,
                                                const Corvane::Core::DeviceStatus& status, bool withChannels)
{
    const QString deviceId = QString::fromStdString(device.deviceID);
    // An id can have one node only; for an empty or repeated one the caller gets nullptr.
    if (deviceId.isEmpty() || m_nodes.contains(deviceId)) {
        treeDebug("DeviceTreeSourceModel::addDevice skipped device [{}]", deviceId);
        return nullptr;
    }
    auto* deviceNode = new TreeItemModel(
        makeInfo(deviceId, ItemKind::Device, deviceStateOf(status.status), deviceText(device)), m_deviceRoot);
    deviceNode->setSortNumber(0);
    m_deviceRoot->appendChild(deviceNode);
    m_nodes.insert(deviceId, deviceNode);
    if (!withChannels)
        return deviceNode;
    const QString host = QString::fromStdString(device.connectionInfo.host);
    for (const auto& [channelId, channel] : device.channels) {
        if (!listsChannel(channel))
            continue;
        int number = 0;
        const QString key = deviceId + QLatin1Char('_') + QString::fromStdString(channelId);
        // One map holds device ids and channel keys alike, so a key taken by either is passed
        // over. So is an id such as "cam1", since the number is needed as the node's sort number.
        if (!channelNumberOf(channelId, number) || m_nodes.contains(key)) {
            treeDebug("DeviceTreeSourceModel::addDevice skipped channel [{}]", key);
            continue;
        }
        auto* info = new DeviceTreeItemInfo(this);
        info->setUuid(key);
        info->setItemType(ItemKind::Camera);
        info->setItemStatus(channelState(channel, status));
        info->setDisplayName(QString::fromStdString(channel.name));
        info->setModelName(QString::fromStdString(channel.deviceChannelName));
        info->setDeviceName(QString::fromStdString(channel.deviceChannelName));
        info->setDeviceAddress(host);
        info->setChannelNumber(number);
        auto* channelNode = new TreeItemModel(info, deviceNode);
        channelNode->setSortNumber(number);
        deviceNode->appendChild(channelNode);
        m_nodes.insert(key, channelNode);
    }
    return deviceNode;
}

void DeviceTreeSourceModel::rebuild(bool allChannels)
{
    beginResetModel();
    // Old nodes leave the tree and the map together: an entry left behind would point to a removed
    // node and make addDevice take its id for a duplicate.
    m_deviceRoot->removeChildren();
    m_nodes.clear();
    std::map<std::string, Corvane::Core::Device> devices;
    std::map<std::string, Corvane::Core::DeviceStatus> statuses;
    if (m_bridge && m_bridge->DB()) {
        devices = m_bridge->DB()->GetDevices();
        statuses = m_bridge->DB()->GetDevicesStatus();
    }
    treeDebug("DeviceTreeSourceModel::rebuild devices [{}]", devices.size());
    for (const auto& [deviceId, device] : devices) {
        Corvane::Core::DeviceStatus status;
        if (auto found = statuses.find(deviceId); found != statuses.end())
            status = found->second;
        treeDebug("DeviceTreeSourceModel::rebuild device [{}] status [{}]", QString::fromStdString(deviceId),
                  status.status);
        // Unless allChannels is set, only a device in status 4 or 5 gets its channels: with status
        // 3 it has its own node, marked Abnormal, and nothing below it.
        addDevice(device, status, allChannels || status.status == 4 || status.status == 5);
    }
    endResetModel();
}

// Changes nodes that exist and adds none. If a device built without channels goes from status 3 to
// 4, its own node turns Normal, but its channels find no node here until a rebuild.
void DeviceTreeSourceModel::setDeviceStatus(const std::string& deviceId, const Corvane::Core::DeviceStatus& status)
{
    if (TreeItemModel* node = m_nodes.value(QString::fromStdString(deviceId), nullptr))
        node->setItemStatus(deviceStateOf(status.status));
    for (const auto& [channelId, channelStatus] : status.channelStatuses)
        setChannelStatus(deviceId, channelId, channelStatus.status);
}

void DeviceTreeSourceModel::setChannelStatus(const std::string& deviceId, const std::string& channelId, int value)
{
    // Must be put together exactly as in addDevice, or the lookup misses and the status is dropped
    // silently.
    const QString key = QString::fromStdString(deviceId) + QLatin1Char('_') + QString::fromStdString(channelId);
    if (TreeItemModel* node = m_nodes.value(key, nullptr))
        node->setItemStatus(channelStateOf(value));
}
