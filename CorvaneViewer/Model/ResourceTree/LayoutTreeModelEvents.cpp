// LayoutTreeModel: the handlers of the core events that keep the layouts,
// their items and the sequences current in every window.

#include "LayoutTreeModel.h"

#include "BaseTreeItemInfo.h"
#include "LayoutTreeItemInfo.h"
#include "TreeItemModel.h"
#include "TreeLog.h"

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <Events/ChannelStatusEvent.h>
#include <Events/CoreDeviceEvents.h>
#include <Events/CoreFullInfoEvent.h>
#include <Events/CoreLayoutEvents.h>
#include <Events/DeviceStatusEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QDebug>

using LayoutEventKind = CorvaneViewerDefine::CorvaneItemType;
using LayoutEventState = CorvaneViewerDefine::CorvaneItemStatus;

namespace {

// Gives the payload as the wanted type, or null if the event or its data is missing or of another
// type, so each handler can return early. The event owns the payload: the pointer must not be kept
// after the event is released.
template <class Event>
const Event* layoutEventAs(const QCoreServiceEventPtr& event)
{
    return event ? dynamic_cast<const Event*>(event->eventData.get()) : nullptr;
}

QString eventString(const std::string& text)
{
    return QString::fromStdString(text);
}

// Values 2 and 4 count as normal; any other value, including one not known here, shows the item as
// abnormal.
int itemStateOf(int channelStatusValue)
{
    return (channelStatusValue == 2 || channelStatusValue == 4) ? LayoutEventState::Normal
                                                                : LayoutEventState::Abnormal;
}

} // namespace

// Picks the handler by the payload's numeric type id. The handler then casts the payload itself,
// so an id that does not match its type ends in an early return. Ids not listed here are ignored.
void LayoutTreeModel::onCoreServiceEventTriggered(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    switch (event->eventData->EventTypeId()) {
    case 1:
        Event_DeviceStatus(event);
        break;
    case 2:
        Event_ChannelStatus(event);
        break;
    case 10001:
        Event_FullInfo(event);
        break;
    case 10006:
        Event_SaveLayout(event);
        break;
    case 10007:
        Event_RemoveLayouts(event);
        break;
    case 10008:
        Event_SaveSequenceLayout(event);
        break;
    case 10009:
        Event_RemoveSequenceLayout(event);
        break;
    case 10010:
        Event_SaveWebpage(event);
        break;
    case 10011:
        Event_RemoveWebpage(event);
        break;
    case 10023:
        Event_SaveChannels(event);
        break;
    case 10035:
        Event_UpdateDevices(event);
        break;
    case 10038:
        Event_SaveLayouts(event);
        break;
    default:
        break;
    }
}

// Sets the state of each layout item that shows one of the device's channels. One camera can stand
// in several layouts, so a single channel may reach several nodes.
void LayoutTreeModel::Event_DeviceStatus(const QCoreServiceEventPtr& event)
{
    const auto* status = layoutEventAs<Corvane::Device::DeviceStatusEvent>(event);
    if (!status)
        return;
    // The id inside the status record is preferred; the event's own id fills in when that one is
    // empty. With an empty device part the keys below would match no camera item.
    const QString deviceId = eventString(status->deviceStatus.deviceID.empty() ? status->deviceID
                                                                               : status->deviceStatus.deviceID);
    TREE_QDEBUG << "LayoutTreeModel::Event_DeviceStatus deviceUuid " << deviceId;
    for (const auto& [channelId, channelStatus] : status->deviceStatus.channelStatuses) {
        // Must be built exactly as the items' resource keys are: device "7" and channel "2" give
        // "7_2".
        const QString key = deviceId + QLatin1Char('_') + eventString(channelId);
        // constFind neither inserts a key nor copies the set. The loop below reads the set in
        // place, so nothing called from it may change m_resourceItemIdsMap.
        const auto found = m_resourceItemIdsMap.constFind(key);
        if (found == m_resourceItemIdsMap.constEnd())
            continue;
        const int state = itemStateOf(channelStatus.status);
        for (const QString& itemId : *found) {
            TreeItemModel* node = m_treeItemModelMap.value(itemId, nullptr);
            if (!node) {
                TREE_QDEBUG << "LayoutTreeModel::Event_DeviceStatus m_treeItemModelMap.contains() false " << itemId;
                continue;
            }
            TREE_QDEBUG << "LayoutTreeModel::Event_DeviceStatus channelUuid [" << key << "] status [" << state << "]";
            node->setItemStatus(state);
        }
    }
}

// Does the same as Event_DeviceStatus for a list of channels that may belong to different devices,
// so the device id is read from each record.
void LayoutTreeModel::Event_ChannelStatus(const QCoreServiceEventPtr& event)
{
    const auto* status = layoutEventAs<Corvane::Device::ChannelStatusEvent>(event);
    if (!status)
        return;
    for (const auto& entry : status->channelStatus) {
        const Corvane::Core::ChannelStatus& record = entry.second;
        // The key comes from the record's own ids; the key of the map entry is not used.
        const QString key = eventString(record.deviceID) + QLatin1Char('_') + eventString(record.channelID);
        const auto found = m_resourceItemIdsMap.constFind(key);
        if (found == m_resourceItemIdsMap.constEnd())
            continue;
        const int state = itemStateOf(record.status);
        for (const QString& itemId : *found) {
            TreeItemModel* node = m_treeItemModelMap.value(itemId, nullptr);
            if (!node) {
                TREE_QDEBUG << "LayoutTreeModel::Event_ChannelStatus m_treeItemModelMap.contains() false " << itemId;
                continue;
            }
            TREE_QDEBUG << "LayoutTreeModel::Event_ChannelStatus channelUuid [" << key << "] status [" << state << "]";
            node->setItemStatus(state);
        }
    }
}

// Runs every layout and sequence of the event through the same add methods that serve single save
// events, then asks the views to expand the root.
void LayoutTreeModel::Event_FullInfo(const QCoreServiceEventPtr& event)
{
    const auto* full = layoutEventAs<Corvane::Core::FullInfoEvent>(event);
    if (!full)
        return;
    TREE_QDEBUG << "LayoutTreeModel::Event_FullInfo() Layout:" << full->layouts.size() << ", Sequence:"
             << full->sequenceLayouts.size();
    // It has to be a named local: the devices and statuses are shared while it lives, and it must
    // outlast both loops. An unnamed temporary would be gone before the first layout.
    const BuildSnapshot snapshot(this);
    for (const auto& entry : full->layouts)
        AddTreeLayoutItem(entry.second);
    for (const auto& entry : full->sequenceLayouts)
        AddTreeSequenceItem(entry.second);
    emit expandRoot();
}

// A layout that already has a node is updated in place together with the sequence steps that show
// it; an unknown one is added, unless it belongs to another user.
void LayoutTreeModel::Event_SaveLayout(const QCoreServiceEventPtr& event)
{
    const auto* saved = layoutEventAs<Corvane::Core::SaveLayoutEvent>(event);
    if (!saved)
        return;
    TREE_QDEBUG << "LayoutTreeModel::Event_SaveLayout";
    const QString layoutId = eventString(saved->layout.layoutID);
    // This test comes before the one for shared layouts, so a layout already in the tree is
    // updated whoever owns it.
    if (LayoutTreeItemInfo* info = layoutInfo(layoutId)) {
        // The info takes the new record first; then the item nodes, the names of the steps and the
        // record held by the steps follow, so the tree and the sequences show the same version.
        info->setLayout(saved->layout);
        UpdateTreeLayoutItem(saved->layout);
        RenameSteps(layoutId, QString::fromUtf8(saved->layout.name.c_str()), false);
        ForwardToSteps(saved->layout);
        emit invalidate();
        return;
    }
    // Save events can concern other users' layouts, which get no node here. Without a bridge or
    // cache the owner cannot be looked up, and the layout is added.
    if (m_bridge && m_bridge->DB() && m_bridge->DB()->IsSharedLayout(saved->layout.layoutID)) {
        TREE_QDEBUG << "LayoutTreeModel::Event_SaveLayout SharedLayout return" << layoutId;
        return;
    }
    AddTreeLayoutItem(saved->layout);
    // Sent for a new node, not for an update, so receivers can tell the two apart.
    emit layoutAdded();
    emit invalidate();
}

// The batch form of Event_SaveLayout, with the same choice between update, skip and add for each
// layout. The views are told once after the whole batch, and layoutAdded is not emitted.
void LayoutTreeModel::Event_SaveLayouts(const QCoreServiceEventPtr& event)
{
    const auto* saved = layoutEventAs<Corvane::Core::SaveLayoutsEvent>(event);
    if (!saved)
        return;
    TREE_QDEBUG << "LayoutTreeModel::Event_SaveLayouts";
    for (const auto& [id, layout] : saved->layouts) {
        const QString layoutId = eventString(layout.layoutID);
        if (LayoutTreeItemInfo* info = layoutInfo(layoutId)) {
            info->setLayout(layout);
            UpdateTreeLayoutItem(layout);
            // The name is read back from the info, so this must stay after setLayout, which gives
            // the info the new record.
            RenameSteps(layoutId, info->displayName(), true);
            ForwardToSteps(layout);
            continue;
        }
        if (m_bridge && m_bridge->DB() && m_bridge->DB()->IsSharedLayout(layout.layoutID)) {
            TREE_QDEBUG << "LayoutTreeModel::Event_SaveLayouts SharedLayout continue" << layoutId;
            // Skips just this layout; a return here would drop the rest of the batch.
            continue;
        }
        AddTreeLayoutItem(layout);
    }
    TREE_QDEBUG << "LayoutTreeModel::Event_SaveLayouts-------7 fin";
    emit invalidate();
}

// Takes the layout and all its items out of the maps, then removes the node from the tree.
void LayoutTreeModel::Event_RemoveLayouts(const QCoreServiceEventPtr& event)
{
    const auto* removed = layoutEventAs<Corvane::Core::RemoveLayoutsEvent>(event);
    if (!removed)
        return;
    for (const std::string& id : removed->layoutIDs) {
        const QString layoutId = eventString(id);
        TreeItemModel* node = m_treeItemModelMap.value(layoutId, nullptr);
        // The map holds item nodes as well as layouts, so the type is checked before the id is
        // treated as a layout.
        if (!node || node->itemType() != LayoutEventKind::Layout)
            continue;
        m_treeItemModelMap.remove(layoutId);
        // The items are forgotten while their parent can still list them. Otherwise their ids
        // would stay in both maps, and a later status or rename event would look up nodes that
        // have left the tree.
        for (TreeItemModel* child : node->children())
            forgetItem(child);
        removeNode(node);
    }
}

// Whether the sequence already has a node decides between update and add, so the core can send the
// same event for a new and a changed sequence.
void LayoutTreeModel::Event_SaveSequenceLayout(const QCoreServiceEventPtr& event)
{
    const auto* saved = layoutEventAs<Corvane::Core::SaveSequenceLayoutEvent>(event);
    if (!saved)
        return;
    TREE_QDEBUG << "LayoutTreeModel::Event_SaveSequenceLayout";
    if (m_sequenceItemModelMap.contains(eventString(saved->sequenceLayout.sequenceID)))
        UpdateTreeSequenceItem(saved->sequenceLayout);
    else
        AddTreeSequenceItem(saved->sequenceLayout);
    emit invalidate();
}

void LayoutTreeModel::Event_RemoveSequenceLayout(const QCoreServiceEventPtr& event)
{
    const auto* removed = layoutEventAs<Corvane::Core::RemoveSequenceLayoutsEvent>(event);
    if (!removed)
        return;
    TREE_QDEBUG << "LayoutTreeModel::Event_RemoveSequenceLayout";
    for (const std::string& id : removed->sequenceLayoutIDs) {
        // take removes the entry and returns the node in one step, or null for an unknown id,
        // which is then passed over.
        TreeItemModel* node = m_sequenceItemModelMap.take(eventString(id));
        if (node)
            removeNode(node);
    }
    emit invalidate();
}

// Renames each item that shows the page. The resource key of a web page is its bare id, without
// the '_' part that cameras have.
void LayoutTreeModel::Event_SaveWebpage(const QCoreServiceEventPtr& event)
{
    const auto* saved = layoutEventAs<Corvane::Core::SaveWebpageEvent>(event);
    if (!saved)
        return;
    const QString name = QString::fromUtf8(saved->webpage.name.c_str());
    for (TreeItemModel* node : nodesOfKey(eventString(saved->webpage.webpageID)))
        node->setDisplayName(name);
    emit invalidate();
}

// Removes every item that shows a deleted page, in whichever layout it stands. For a page shown by
// items i1 and i2, both leave the item map and the tree, and then the page's key goes.
void LayoutTreeModel::Event_RemoveWebpage(const QCoreServiceEventPtr& event)
{
    const auto* removed = layoutEventAs<Corvane::Core::RemoveWebpagesEvent>(event);
    if (!removed)
        return;
    TREE_QDEBUG << "LayoutTreeModel::Event_RemoveWebpage()";
    for (const std::string& id : removed->webpageIDs) {
        const QString webpageId = eventString(id);
        TREE_QDEBUG << "LayoutTreeModel::Event_RemoveWebpage() webpageId:" << webpageId;
        const auto found = m_resourceItemIdsMap.constFind(webpageId);
        if (found == m_resourceItemIdsMap.constEnd())
            continue;
        // The loop runs over its own copy of the set, so it does not rely on the map entry staying
        // unchanged while nodes are being removed.
        const QSet<QString> itemIds = *found;
        for (const QString& itemId : itemIds) {
            TREE_QDEBUG << "LayoutTreeModel::Event_RemoveWebpage() itemId:" << itemId;
            TreeItemModel* node = m_treeItemModelMap.take(itemId);
            if (node)
                removeNode(node);
        }
        // The key is dropped whole after the loop, which is why the items are not taken out of the
        // set one by one.
        m_resourceItemIdsMap.remove(webpageId);
    }
    emit invalidate();
}

// Gives the items of the saved channels their new names; status is left to the status events.
void LayoutTreeModel::Event_SaveChannels(const QCoreServiceEventPtr& event)
{
    const auto* saved = layoutEventAs<Corvane::Core::SaveChannelsEvent>(event);
    if (!saved)
        return;
    TREE_QDEBUG << "LayoutTreeModel::Event_SaveChannels()";
    for (const Corvane::Core::DeviceChannel& channel : saved->channels) {
        // A channel that is not in use is passed over: its items stay in the tree with the name
        // they had.
        if (!channel.use)
            continue;
        const QString key = eventString(channel.deviceID) + QLatin1Char('_') + eventString(channel.channelID);
        const auto found = m_resourceItemIdsMap.constFind(key);
        if (found == m_resourceItemIdsMap.constEnd())
            continue;
        for (const QString& itemId : *found) {
            TREE_QDEBUG << "LayoutTreeModel::Event_SaveChannels() itemId:" << itemId;
            if (TreeItemModel* node = m_treeItemModelMap.value(itemId, nullptr))
                node->setDisplayName(QString::fromUtf8(channel.name.c_str()));
        }
    }
    emit invalidate();
}

// Renames the items for all channels of each updated device; here the channel's use flag is not
// consulted.
void LayoutTreeModel::Event_UpdateDevices(const QCoreServiceEventPtr& event)
{
    const auto* updated = layoutEventAs<Corvane::Core::UpdateDevicesEvent>(event);
    if (!updated)
        return;
    for (const Corvane::Core::Device& device : updated->devices) {
        for (const auto& [channelId, channel] : device.channels) {
            const QString key = eventString(device.deviceID) + QLatin1Char('_') + eventString(channelId);
            // nodesOfKey returns a list of its own, empty for a channel no layout shows, so no
            // separate lookup test is needed.
            for (TreeItemModel* node : nodesOfKey(key))
                node->setDisplayName(QString::fromUtf8(channel.name.c_str()));
        }
    }
    emit invalidate();
}
