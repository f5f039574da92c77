// ResourceTreeModel: the handlers of the core events that keep the tree
// current. Every change the user makes comes back this way.

#include "ResourceTreeModel.h"

#include "BaseTreeItemInfo.h"
#include "DeviceTreeItemInfo.h"
#include "TreeItemModel.h"
#include "TreeLog.h"

#include <Events/ChannelStatusEvent.h>
#include <Events/DeviceStatusEvent.h>
#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <Events/CoreDeviceEvents.h>
#include <Events/CoreFullInfoEvent.h>
#include <Events/CoreGroupEvents.h>
#include <Events/CoreLayoutEvents.h>
#include <Events/CoreViewerEvents.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

using TreeEventKind = CorvaneViewerDefine::CorvaneItemType;
using TreeEventState = CorvaneViewerDefine::CorvaneItemStatus;

namespace {

// Gives null for an empty event pointer, for an event with no payload and for a payload of another
// type, so the handlers need only one test before they read. The pointer is borrowed: the event
// still owns the payload, so don't keep it beyond the handler.
template <class Event>
const Event* eventAs(const QCoreServiceEventPtr& event)
{
    return event ? dynamic_cast<const Event*>(event->eventData.get()) : nullptr;
}

// Decodes the text as UTF-8. Map keys and lookups in these handlers both go through here, so an id
// always turns into the same QString.
QString eventText(const std::string& text)
{
    return QString::fromStdString(text);
}

// Only 2 and 4 count as Normal. Any other number, such as 0, 3 or a value added later, becomes
// Abnormal.
int channelStateOf(int channelStatusValue)
{
    return (channelStatusValue == 2 || channelStatusValue == 4) ? TreeEventState::Normal : TreeEventState::Abnormal;
}

} // namespace

// Covers the channels of one device. Each node is found by a key joined from device id and channel
// id: device "dev7" and channel "3" give "dev7_3".
void ResourceTreeModel::Event_DeviceStatus(const QCoreServiceEventPtr& event)
{
    const auto* status = eventAs<Corvane::Device::DeviceStatusEvent>(event);
    if (!status)
        return;
    // The id inside the status record wins; the one on the event itself is used only when the
    // inner one is empty.
    const QString deviceId = eventText(status->deviceStatus.deviceID.empty() ? status->deviceID
                                                                             : status->deviceStatus.deviceID);
    treeDebug("ResourceTreeModel::Event_DeviceStatus deviceUuid {}", deviceId);
    for (const auto& [channelId, channelStatus] : status->deviceStatus.channelStatuses) {
        const QString key = deviceId + QLatin1Char('_') + eventText(channelId);
        TreeItemModel* node = m_treeItemModelMap.value(key, nullptr);
        // A channel may have no node in the tree. Its status is dropped, and no node is created
        // here.
        if (!node)
            continue;
        const int state = channelStateOf(channelStatus.status);
        treeDebug("ResourceTreeModel::Event_DeviceStatus channelUuid [{}] name [{}] status [{}]", key,
                  node->displayName(), state);
        node->setItemStatus(state);
    }
}

// Here each record names its own device, so one event can touch channels of several devices. The
// key of the event's own container is ignored.
void ResourceTreeModel::Event_ChannelStatus(const QCoreServiceEventPtr& event)
{
    const auto* status = eventAs<Corvane::Device::ChannelStatusEvent>(event);
    if (!status)
        return;
    for (const auto& entry : status->channelStatus) {
        const Corvane::Core::ChannelStatus& record = entry.second;
        const QString key = eventText(record.deviceID) + QLatin1Char('_') + eventText(record.channelID);
        TreeItemModel* node = m_treeItemModelMap.value(key, nullptr);
        if (!node)
            continue;
        const int state = channelStateOf(record.status);
        treeDebug("Event_DeviceStatus channelUuid [{}] name [{}] status [{}]", key, node->displayName(), state);
        node->setItemStatus(state);
    }
}

void ResourceTreeModel::Event_FullInfo(const QCoreServiceEventPtr& event)
{
    const auto* full = eventAs<Corvane::Core::FullInfoEvent>(event);
    if (!full)
        return;
    treeDebug("ResourceTreeModel::Event_FullInfo() groups: {}, devices: {}, webpages: {}", full->groups.size(),
              full->devices.size(), full->webpages.size());
    // The event brings groups, devices, their status and web pages but no local files, so the file
    // items get a step of their own afterwards. Expansion is requested last, once both steps are
    // done.
    fill(full->groups, full->devices, full->devicesStatus, full->webpages);
    reloadFileItems();
    emit expandRoot();
}

// One event serves both a new and an edited page; whether the id is already in the map decides
// which. For a known page only the name is refreshed, and the early return keeps a second node
// from being made for the same id.
void ResourceTreeModel::Event_SaveWebpage(const QCoreServiceEventPtr& event)
{
    const auto* saved = eventAs<Corvane::Core::SaveWebpageEvent>(event);
    if (!saved)
        return;
    if (TreeItemModel* node = m_treeItemModelMap.value(eventText(saved->webpage.webpageID), nullptr)) {
        node->setDisplayName(eventText(saved->webpage.name));
        emit invalidate();
        return;
    }
    AddTreeWebpageItem(saved->webpage);
    emit expandSelectedIndex();
}

void ResourceTreeModel::Event_RemoveWebpages(const QCoreServiceEventPtr& event)
{
    const auto* removed = eventAs<Corvane::Core::RemoveWebpagesEvent>(event);
    if (!removed)
        return;
    for (const std::string& id : removed->webpageIDs)
        removeTreeItem(eventText(id));
}

// The nodes are found through their channel keys: removing "dev7" takes out "dev7_1" and "dev7_2".
void ResourceTreeModel::Event_RemoveDevices(const QCoreServiceEventPtr& event)
{
    const auto* removed = eventAs<Corvane::Core::RemoveDevicesEvent>(event);
    if (!removed)
        return;
    for (const std::string& id : removed->deviceIDs) {
        const QString deviceId = eventText(id);
        // Collected first: removing walks the map.
        QStringList keys;
        for (auto it = m_treeItemModelMap.cbegin(); it != m_treeItemModelMap.cend(); ++it) {
            const QStringList parts = it.key().split(QLatin1Char('_'));
            // Comparing the whole first part, not a prefix, keeps "dev71_1" when "dev7" is
            // removed. A key without an underscore splits into one part and is left alone, even if
            // it equals the device id.
            if (parts.size() > 1 && parts.first() == deviceId)
                keys.append(it.key());
        }
        for (const QString& key : keys)
            removeTreeItem(key);
    }
}

// The use flag and the presence of a node decide together: in use without a node adds one, in use
// with a node renames it, not in use with a node removes it, and not in use without a node does
// nothing.
void ResourceTreeModel::Event_SaveChannels(const QCoreServiceEventPtr& event)
{
    const auto* saved = eventAs<Corvane::Core::SaveChannelsEvent>(event);
    if (!saved)
        return;
    qDebug() << "ResourceTreeModel::Event_SaveChannels()";
    for (const Corvane::Core::DeviceChannel& channel : saved->channels) {
        const QString key = eventText(channel.deviceID) + QLatin1Char('_') + eventText(channel.channelID);
        TreeItemModel* node = m_treeItemModelMap.value(key, nullptr);
        if (channel.use && !node) {
            AddTreeChannelItem(channel);
        } else if (channel.use) {
            // The node can't be null here, because the first branch has already taken the case of
            // a used channel without one. Keep the branches in this order.
            node->setDisplayName(eventText(channel.name));
            emit invalidate();
        } else if (node) {
            removeNode(node);
        }
    }
}

void ResourceTreeModel::Event_SaveGroup(const QCoreServiceEventPtr& event)
{
    const auto* saved = eventAs<Corvane::Core::SaveGroupEvent>(event);
    if (!saved)
        return;
    qDebug() << "ResourceTreeModel::Event_SaveGroup()";
    // A known group is updated in place, and the view is asked to expand only when a group is new.
    if (m_treeItemModelMap.contains(eventText(saved->group.groupID))) {
        UpdateTreeGroupItem(saved->group);
        return;
    }
    AddTreeGroupItem(saved->group);
    emit expandSelectedIndex();
}

void ResourceTreeModel::Event_RemoveGroup(const QCoreServiceEventPtr& event)
{
    const auto* removed = eventAs<Corvane::Core::RemoveGroupsEvent>(event);
    if (!removed)
        return;
    qDebug() << "ResourceTreeModel::Event_RemoveGroup()";
    for (const std::string& id : removed->groupIDs)
        removeTreeItem(eventText(id));
}

// Items that already have a node are moved into the group; unknown ones are built as cameras from
// the database. An item that can't be resolved is skipped, and the rest of the batch goes on.
void ResourceTreeModel::Event_AddGroupMapping(const QCoreServiceEventPtr& event)
{
    const auto* added = eventAs<Corvane::Core::AddGroupMappingEvent>(event);
    if (!added)
        return;
    qDebug() << "ResourceTreeModel::Event_AddGroupMapping()";
    // A group without a node (its parent is missing, or it is part of a
    // cycle) cannot take the items: nodes that exist stay where they are, and
    // new cameras go under the resource root, so that they can be opened.
    TreeItemModel* group = m_treeItemModelMap.value(eventText(added->groupID), nullptr);
    // An id that belongs to some other kind of node is treated like an unknown group. The resource
    // root is accepted whatever its type.
    if (group && group != m_resourceRoot && group->itemType() != TreeEventKind::Group)
        group = nullptr;
    // May be null without a bridge. Moves still work then, since only building a new camera needs
    // the database.
    QCoreServiceDatabase* cache = m_bridge ? m_bridge->DB().data() : nullptr;
    for (const Corvane::Core::GroupMapping& mapping : added->mappings) {
        // Despite the field name this is the full node key, not a bare channel number: it is
        // looked up in the map as it is and split into device and channel below.
        const QString id = eventText(mapping.channelID);
        if (TreeItemModel* node = m_treeItemModelMap.value(id, nullptr)) {
            treeDebug("ResourceTreeModel::Event_AddGroupMapping() move {}", id);
            // Groups are never moved by this event. The comparison with the target matters for the
            // root, which may be the target without passing a type test and must not be moved into
            // itself.
            if (group && node != group && node->itemType() != TreeEventKind::Group)
                moveNode(node, group);
            continue;
        }
        treeDebug("ResourceTreeModel::Event_AddGroupMapping() add {}", id);
        const QStringList parts = id.split(QLatin1Char('_'));
        // Exactly two parts are required: "dev7_3" passes, while "dev7" and "a_b_c" are skipped.
        if (!id.contains(QLatin1Char('_')) || parts.size() != 2) {
            qDebug() << "ResourceTreeModel::Event_AddGroupMapping() continue 1";
            continue;
        }
        const std::string deviceId = parts[0].toStdString();
        const std::string channelId = parts[1].toStdString();
        Corvane::Core::Device device;
        Corvane::Core::DeviceChannel channel;
        Corvane::Core::ChannelStatus status;
        // This test also covers the two lookups below, which use the cache without checking it
        // again. Device, channel and status must all be found before a node is built.
        if (!cache || !cache->FindDevice(deviceId, device)) {
            treeDebug("ResourceTreeModel::Event_AddGroupMapping() cannot find device : continue 2 {}", parts[0]);
            continue;
        }
        if (!cache->FindChannel(deviceId, channelId, channel)) {
            treeDebug("ResourceTreeModel::Event_AddGroupMapping() cannot find channel : continue 2 {}, {}", parts[0],
                      parts[1]);
            continue;
        }
        if (!cache->FindChannelStatus(deviceId, channelId, status)) {
            treeDebug("ResourceTreeModel::Event_AddGroupMapping() cannot find channel status : continue 2 {}, {}",
                      parts[0], parts[1]);
            continue;
        }
        const QString text = eventText(channel.deviceChannelName);
        // toInt() gives 0 for a channel id that isn't a number, so "cam" is passed as 0.
        buildCamera(group ? group : groupNodeOrRoot(eventText(added->groupID)), id, eventText(channel.name), text, text, eventText(device.connectionInfo.host),
                    parts[1].toInt(), channelStateOf(status.status));
        qDebug() << "ResourceTreeModel::Event_AddGroupMapping() END";
    }
}

// Takes items out of a group without deleting them: each node is put back as the last child of the
// resource root.
void ResourceTreeModel::Event_RemoveGroupMapping(const QCoreServiceEventPtr& event)
{
    const auto* removed = eventAs<Corvane::Core::RemoveGroupMappingEvent>(event);
    if (!removed)
        return;
    qDebug() << "ResourceTreeModel::Event_RemoveGroupMapping()";
    TreeItemModel* group = m_treeItemModelMap.value(eventText(removed->groupID), nullptr);
    if (!group)
        return;
    for (const std::string& rawId : removed->itemIDs) {
        const QString id = eventText(rawId);
        TreeItemModel* node = m_treeItemModelMap.value(id, nullptr);
        if (!node)
            continue;
        // The row in the named group itself: a node that sits elsewhere (an
        // earlier event already put it back under the root) stays where it is.
        const int row = node->parentItem() == group ? group->children().indexOf(node) : -1;
        // The row is -1 both when the node has another parent and when the group doesn't list it.
        // Qt must not be told of a removal in either case.
        if (row < 0) {
            treeDebug("ResourceTreeModel::Event_RemoveGroupMapping() beginRemove continue {} {} {}",
                      node->displayName(), id, row);
            continue;
        }
        treeDebug("ResourceTreeModel::Event_RemoveGroupMapping() beginRemove {} {} {}", node->displayName(), id, row);
        beginRemoveRows(indexFromItem(group), row, row);
        // The node must outlive this call, because it is logged and then attached to the root
        // below.
        const bool unlinked = group->takeChild(row);
        treeDebug("ResourceTreeModel::Event_RemoveGroupMapping() unlinkResult {} {} {} {}", node->displayName(), id,
                  row, unlinked);
        endRemoveRows();
        // Counted only after the removal has ended. If the named group is the root itself, with 5
        // children, 4 remain and the node goes to row 4; a count taken earlier would give 5, past
        // the end.
        const int at = m_resourceRoot->childCount();
        treeDebug("ResourceTreeModel::Event_RemoveGroupMapping() beginInsert {} {} {}", node->displayName(), id, at);
        beginInsertRows(indexFromItem(m_resourceRoot), at, at);
        m_resourceRoot->appendChild(node);
        // Set before endInsertRows(), since views may ask for the node's parent as soon as the
        // insertion is announced.
        node->setParentItem(m_resourceRoot);
        endInsertRows();
    }
}

// Both groups must have nodes, or nothing moves. The source serves only for that test: an item
// goes to the target from wherever it sits now.
void ResourceTreeModel::Event_UpdateGroupMapping(const QCoreServiceEventPtr& event)
{
    const auto* updated = eventAs<Corvane::Core::UpdateGroupMappingEvent>(event);
    if (!updated)
        return;
    qDebug() << "ResourceTreeModel::Event_UpdateGroupMapping()";
    TreeItemModel* source = m_treeItemModelMap.value(eventText(updated->sourceGroupID), nullptr);
    TreeItemModel* target = m_treeItemModelMap.value(eventText(updated->targetGroupID), nullptr);
    if (!source || !target)
        return;
    for (const std::string& id : updated->itemIDs) {
        TreeItemModel* node = m_treeItemModelMap.value(eventText(id), nullptr);
        if (node && node != target && node->itemType() != TreeEventKind::Group)
            moveNode(node, target);
    }
}

// Only renames channels that already have nodes; it neither adds nor removes any. The view is told
// once, after the whole batch.
void ResourceTreeModel::Event_UpdateDevices(const QCoreServiceEventPtr& event)
{
    const auto* updated = eventAs<Corvane::Core::UpdateDevicesEvent>(event);
    if (!updated)
        return;
    for (const Corvane::Core::Device& device : updated->devices) {
        for (const auto& [channelId, channel] : device.channels) {
            const QString key = eventText(device.deviceID) + QLatin1Char('_') + eventText(channelId);
            if (TreeItemModel* node = m_treeItemModelMap.value(key, nullptr))
                node->setDisplayName(eventText(channel.name));
        }
    }
    emit invalidate();
}

// File nodes are keyed by their path. A result of 0 or less ends the check and puts the status
// back to Normal, while a positive one, say 3, is stored unchanged as the item status, so it has
// to be a value the tree knows.
void ResourceTreeModel::Event_UpdateLocalFileIcon(const QCoreServiceEventPtr& event)
{
    const auto* result = eventAs<Corvane::Core::UpdateVerifyResultEvent>(event);
    if (!result)
        return;
    qDebug() << "ResourceTreeModel::Event_UpdateLocalFileIcon fileUuid ->";
    const QString key = eventText(result->filePath);
    TreeItemModel* node = m_treeItemModelMap.value(key, nullptr);
    if (result->result <= 0) {
        qDebug() << "ResourceTreeModel::Event_UpdateLocalFileIcon - Restore the icon.";
        // Runs even when the file has no node.
        cancelVerify(key);
        if (node)
            node->setItemStatus(TreeEventState::Normal);
        return;
    }
    if (node)
        node->setItemStatus(result->result);
    else
        qDebug() << "ResourceTreeModel::Event_UpdateLocalFileIcon - m_treeItemModelMap doesn't contains this file.";
}
