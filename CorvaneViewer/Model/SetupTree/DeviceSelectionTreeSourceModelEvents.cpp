// DeviceSelectionTreeSourceModel: the core events that keep the channel
// picker current between full builds.

#include "DeviceSelectionTreeSourceModel.h"

#include "DeviceTreeSourceModel.h"

#include <BaseTreeItemInfo.h>
#include <TreeItemModel.h>
#include <TreeLog.h>

#include <Define/CorvaneItemType.h>
#include <Events/ChannelStatusEvent.h>
#include <Events/CoreDeviceEvents.h>
#include <Events/CoreFullInfoEvent.h>
#include <Events/CoreGroupEvents.h>
#include <Events/DeviceStatusEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QStringList>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;

namespace {

// Gives null for a null event, for empty event data and for data of another type, so each handler
// needs just one check. The returned pointer is borrowed from the event and must not be kept after
// it.
template <class Event>
const Event* eventAs(const QCoreServiceEventPtr& event)
{
    return event ? dynamic_cast<const Event*>(event->eventData.get()) : nullptr;
}

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// The type id selects the handler, and the handler then confirms the payload type through eventAs.
// An id paired with a different payload is therefore ignored, as are ids not listed here.
void DeviceSelectionTreeSourceModel::onCoreServiceEventTriggered(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    switch (event->eventData->EventTypeId()) {
    case 1:
        return Event_DeviceStatus(event);
    case 2:
        return Event_ChannelStatus(event);
    case 10001:
        return Event_FullInfo(event);
    case 10013:
        return Event_RemoveDevices(event);
    case 10023:
        return Event_SaveChannels(event);
    case 10030:
        return Event_SaveGroup(event);
    case 10031:
        return Event_RemoveGroup(event);
    case 10032:
        return Event_AddGroupMapping(event);
    case 10033:
        return Event_RemoveGroupMapping(event);
    case 10034:
        return Event_UpdateGroupMapping(event);
    case 10035:
        return Event_UpdateDevices(event);
    default:
        return;
    }
}

// Both status events end here. A channel without an item, such as one left out by the capability
// test, is ignored, because a status change never creates a node.
void DeviceSelectionTreeSourceModel::setChannelState(const std::string& deviceId, const std::string& channelId,
                                                     int value, const char* /*line*/)
{
    const QString key = qs(deviceId) + QLatin1Char('_') + qs(channelId);
    TreeItemModel* node = m_items.value(key, nullptr);
    if (!node || node->itemType() != ItemKind::Camera)
        return;
    // The raw value passes through the same conversion that addChannelItems uses, so a state set
    // by an event agrees with one set by a build.
    const int state = DeviceTreeSourceModel::channelStateOf(value);
    node->setItemStatus(state);
    treeDebug("DeviceSelectionTreeSourceModel::Event_DeviceStatus channelUuid [{}] name[{}] status[{}]", key,
              node->displayName(), state);
}

void DeviceSelectionTreeSourceModel::Event_DeviceStatus(const QCoreServiceEventPtr& event)
{
    const auto* status = eventAs<Corvane::Device::DeviceStatusEvent>(event);
    if (!status)
        return;
    treeDebug("DeviceSelectionTreeSourceModel::Event_DeviceStatus deviceUuid {}", qs(status->deviceID));
    // The map key supplies the channel id, and the device id comes from the event itself. Channels
    // not listed in the event keep their present state.
    for (const auto& [channelId, channelStatus] : status->deviceStatus.channelStatuses)
        setChannelState(status->deviceID, channelId, channelStatus.status, nullptr);
}

void DeviceSelectionTreeSourceModel::Event_ChannelStatus(const QCoreServiceEventPtr& event)
{
    const auto* status = eventAs<Corvane::Device::ChannelStatusEvent>(event);
    if (!status)
        return;
    // Here each entry names its own device and channel, so one event can update channels of
    // several devices. The map key is not used.
    for (const auto& entry : status->channelStatus)
        setChannelState(entry.second.deviceID, entry.second.channelID, entry.second.status, nullptr);
}

void DeviceSelectionTreeSourceModel::Event_FullInfo(const QCoreServiceEventPtr& event)
{
    const auto* full = eventAs<Corvane::Core::FullInfoEvent>(event);
    if (!full)
        return;
    // The tree is emptied first because build only adds: nodes left in place would be treated as
    // already present and keep their old names and parents.
    clear();
    // Parent groups are looked up in the cache, which took this event in
    // before the tree sees it.
    build(cachedGroups(), full->devices, full->devicesStatus);
    emit treeInitialized();
}

void DeviceSelectionTreeSourceModel::Event_RemoveDevices(const QCoreServiceEventPtr& event)
{
    const auto* removed = eventAs<Corvane::Core::RemoveDevicesEvent>(event);
    if (!removed)
        return;
    for (const std::string& id : removed->deviceIDs) {
        const QString deviceId = qs(id);
        // An empty id is skipped, since it names no device.
        if (deviceId.isEmpty())
            continue;
        // The keys are copied before the loop because RemoveTreeItem changes m_items, and changing
        // a QHash while iterating over it would invalidate the iterator.
        const QStringList keys = m_items.keys();
        for (const QString& key : keys) {
            // The full text before the first underscore is compared, so "dev1" matches "dev1_3"
            // but not "dev10_3". A key without an underscore gives -1 and is passed over, which
            // keeps plain group ids out of the removal.
            const int at = key.indexOf(QLatin1Char('_'));
            if (at > 0 && key.left(at) == deviceId)
                RemoveTreeItem(key);
        }
    }
}

void DeviceSelectionTreeSourceModel::Event_SaveChannels(const QCoreServiceEventPtr& event)
{
    const auto* saved = eventAs<Corvane::Core::SaveChannelsEvent>(event);
    if (!saved)
        return;
    treeDebug("DeviceSelectionTreeSourceModel::Event_SaveChannels()");
    for (const Corvane::Core::DeviceChannel& channel : saved->channels) {
        const QString key = qs(channel.deviceID) + QLatin1Char('_') + qs(channel.channelID);
        treeDebug("DeviceSelectionTreeSourceModel::Event_SaveChannels() channelUuid[{}] name[{}] use[{}]", key,
                  qs(channel.name), channel.use);
        TreeItemModel* node = m_items.value(key, nullptr);
        // The key belongs to something other than a channel, so that item must be neither renamed
        // nor removed.
        if (node && node->itemType() != ItemKind::Camera)
            continue;
        // A channel taken out of use loses its item. If it had none, RemoveTreeItem finds nothing
        // and returns.
        if (!channel.use) {
            RemoveTreeItem(key);
        } else if (node) {
            // An existing item takes just the new name and keeps its place in the tree, so a
            // channel already sorted into a group stays there.
            node->setDisplayName(qs(channel.name));
            emit invalidate();
        } else {
            // The event carries channels only, but the test for event search also reads the
            // device's capability, so the device record is fetched first.
            Corvane::Core::Device device;
            if (m_bridge && m_bridge->DB())
                m_bridge->DB()->FindDevice(channel.deviceID, device);
            if (passesCapability(m_searchType, device, channel))
                AddTreeChannelItem(channel);
        }
    }
}

void DeviceSelectionTreeSourceModel::Event_SaveGroup(const QCoreServiceEventPtr& event)
{
    const auto* saved = eventAs<Corvane::Core::SaveGroupEvent>(event);
    if (!saved)
        return;
    treeDebug("DeviceSelectionTreeSourceModel::Event_SaveGroup()");
    TreeItemModel* node = m_items.value(qs(saved->group.groupID), nullptr);
    // A known group is updated and an unknown one is added. If the id belongs to the resource root
    // or to a channel, neither branch runs and the item stays as it is.
    if (node && node->itemType() == ItemKind::Group)
        UpdateTreeGroupItem(saved->group);
    else if (!node)
        AddTreeGroupItem(saved->group);
}

void DeviceSelectionTreeSourceModel::Event_RemoveGroup(const QCoreServiceEventPtr& event)
{
    const auto* removed = eventAs<Corvane::Core::RemoveGroupsEvent>(event);
    if (!removed)
        return;
    treeDebug("DeviceSelectionTreeSourceModel::Event_RemoveGroup()");
    for (const std::string& id : removed->groupIDs) {
        TreeItemModel* node = m_items.value(qs(id), nullptr);
        // The group's channels and subgroups leave the tree with it. If an event lists a parent
        // and then its child, the child is no longer in m_items when its turn comes and is
        // skipped. The type check keeps the resource root and channels from being removed by a
        // group event.
        if (node && node->itemType() == ItemKind::Group)
            RemoveTreeItem(qs(id));
    }
}

void DeviceSelectionTreeSourceModel::Event_AddGroupMapping(const QCoreServiceEventPtr& event)
{
    const auto* added = eventAs<Corvane::Core::AddGroupMappingEvent>(event);
    if (!added)
        return;
    treeDebug("DeviceSelectionTreeSourceModel::Event_AddGroupMapping()");
    TreeItemModel* group = m_items.value(qs(added->groupID), nullptr);
    // The resource root passes this check, so a mapping to its id puts channels at the top level.
    // An unknown group ends the handler, and no channel is moved or created.
    if (!group || group->itemType() == ItemKind::Camera)
        return;
    for (const Corvane::Core::GroupMapping& mapping : added->mappings) {
        // The mapping's channelID holds the complete item key, such as "dev1_3", not the bare
        // channel id.
        const QString key = qs(mapping.channelID);
        if (TreeItemModel* node = m_items.value(key, nullptr)) {
            if (node->itemType() != ItemKind::Camera)
                continue;
            treeDebug("DeviceSelectionTreeSourceModel::Event_AddGroupMapping() move {}", key);
            // A channel already shown is moved, never added a second time, so each key keeps a
            // single node.
            moveNode(node, group);
            continue;
        }
        treeDebug("DeviceSelectionTreeSourceModel::Event_AddGroupMapping() add {}", key);
        const QStringList parts = key.split(QLatin1Char('_'));
        // The key must split into exactly a device id and a channel id. "dev1_3" gives two parts
        // and goes on; a key with two underscores gives three and is skipped.
        if (parts.size() != 2) {
            treeDebug("Event_AddGroupMapping() continue 1");
            continue;
        }
        const std::string deviceId = parts[0].toStdString();
        const std::string channelId = parts[1].toStdString();
        Corvane::Core::Device device;
        Corvane::Core::DeviceChannel channel;
        Corvane::Core::ChannelStatus status;
        // Creating the item needs the stored records, so without a database or a device record the
        // mapping is skipped. The calls below rely on this check and use DB() without testing it
        // again.
        if (!m_bridge || !m_bridge->DB() || !m_bridge->DB()->FindDevice(deviceId, device)) {
            treeDebug("Event_AddGroupMapping() cannot find device : continue 2 {}", parts[0]);
            continue;
        }
        if (!m_bridge->DB()->FindChannel(deviceId, channelId, channel)) {
            treeDebug("Event_AddGroupMapping() cannot find channel : continue 2 {} {}", parts[0], parts[1]);
            continue;
        }
        // The same two filters apply as in a full build, so a mapping cannot bring in a channel
        // that the current search type leaves out.
        if (!channel.use || !passesCapability(m_searchType, device, channel))
            continue;
        // A status record is required here, whereas addChannelItems shows a channel without one as
        // Abnormal.
        if (!m_bridge->DB()->FindChannelStatus(deviceId, channelId, status)) {
            treeDebug("Event_AddGroupMapping() cannot find channel status : continue 2 {} {}", parts[0], parts[1]);
            continue;
        }
        int number = 0;
        if (!DeviceTreeSourceModel::channelNumberOf(channelId, number)) {
            treeDebug("Event_AddGroupMapping() channel id is not a number : continue {}", key);
            continue;
        }
        // The local copy takes the ids from the key, so makeChannelNode builds the same key that
        // was looked up above. With differing ids the node would be registered under another key,
        // and later events for this one would miss it.
        channel.deviceID = deviceId;
        channel.channelID = channelId;
        insertNode(group, makeChannelNode(device, channel, DeviceTreeSourceModel::channelStateOf(status.status), number));
        treeDebug("Event_AddGroupMapping() END");
    }
}

void DeviceSelectionTreeSourceModel::Event_RemoveGroupMapping(const QCoreServiceEventPtr& event)
{
    const auto* removed = eventAs<Corvane::Core::RemoveGroupMappingEvent>(event);
    if (!removed)
        return;
    treeDebug("DeviceSelectionTreeSourceModel::Event_RemoveGroupMapping()");
    // An event for a group that is not in the tree is ignored as a whole.
    if (!m_items.contains(qs(removed->groupID)))
        return;
    // Losing the mapping does not remove a channel: it returns to the resource root, where a full
    // build also places unmapped channels. The channel's present parent is not compared with the
    // group named in the event.
    for (const std::string& id : removed->itemIDs) {
        const QString key = qs(id);
        TreeItemModel* node = m_items.value(key, nullptr);
        if (!node || node->itemType() != ItemKind::Camera)
            continue;
        const int row = node->row();
        // Tested here as well as in moveNode, so that the log tells a skipped channel from a moved
        // one.
        if (row < 0 || !node->parentItem()) {
            treeDebug("DeviceSelectionTreeSourceModel::Event_RemoveGroupMapping() beginRemove continue {} {} {}",
                      node->displayName(), key, row);
            continue;
        }
        treeDebug("DeviceSelectionTreeSourceModel::Event_RemoveGroupMapping() beginRemove {} {} {}",
                  node->displayName(), key, row);
        treeDebug("DeviceSelectionTreeSourceModel::Event_RemoveGroupMapping() beginInsert {} {} {}",
                  node->displayName(), key, m_resourceRoot->childCount());
        moveNode(node, m_resourceRoot);
    }
}

void DeviceSelectionTreeSourceModel::Event_UpdateGroupMapping(const QCoreServiceEventPtr& event)
{
    const auto* updated = eventAs<Corvane::Core::UpdateGroupMappingEvent>(event);
    if (!updated)
        return;
    treeDebug("DeviceSelectionTreeSourceModel::Event_UpdateGroupMapping()");
    TreeItemModel* source = m_items.value(qs(updated->sourceGroupID), nullptr);
    TreeItemModel* target = m_items.value(qs(updated->targetGroupID), nullptr);
    // Both groups must have nodes, and neither may be a channel. The resource root is accepted on
    // either side.
    if (!source || !target || source->itemType() == ItemKind::Camera || target->itemType() == ItemKind::Camera)
        return;
    for (const std::string& id : updated->itemIDs) {
        TreeItemModel* node = m_items.value(qs(id), nullptr);
        // The source group serves only for the check above; each listed channel moves to the
        // target from wherever it is now. One that is already there goes to the end of the
        // target's children.
        if (node && node->itemType() == ItemKind::Camera)
            moveNode(node, target);
    }
}

void DeviceSelectionTreeSourceModel::Event_UpdateDevices(const QCoreServiceEventPtr& event)
{
    const auto* updated = eventAs<Corvane::Core::UpdateDevicesEvent>(event);
    if (!updated)
        return;
    // Only the names of channels that already have items are refreshed. A channel that is new in
    // the device record gets no item here, and states and positions are left alone.
    for (const Corvane::Core::Device& device : updated->devices)
        for (const auto& [channelId, channel] : device.channels) {
            TreeItemModel* node = m_items.value(qs(device.deviceID) + QLatin1Char('_') + qs(channelId), nullptr);
            if (node && node->itemType() == ItemKind::Camera)
                node->setDisplayName(qs(channel.name));
        }
    // Emitted once after all devices, so a large update causes one refresh request instead of one
    // per channel. It is sent even when no item matched.
    emit invalidate();
}
