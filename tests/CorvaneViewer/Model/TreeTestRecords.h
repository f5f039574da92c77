/*
 * Builds cache records with as few arguments as a test needs and turns a tree into text, so that a
 * whole tree can be compared with one string. The records are plain values; a test changes further
 * fields before it puts them into an event. Pump runs the queued calls that stand between an event
 * and the tree.
 */
#pragma once

// Records and tree dumps shared by the tests of the resource tree and of the
// setup trees: groups, channels, devices and statuses as the cache holds
// them, and a tree as text.

#include <BaseTreeItemInfo.h>
#include <TreeItemModel.h>

#include <Records/ChannelStatus.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Records/DeviceStatus.h>
#include <Records/Group.h>

#include <QCoreApplication>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace TreeTestRecords {

using namespace Corvane;
using namespace Corvane::Core;

inline const std::string NilId = "00000000-0000-0000-0000-000000000000";

inline void Pump()
{
    // One pass may queue work for the next, hence five passes, each given at most about 5 ms. A
    // longer chain of queued calls would need more.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The default parent, the nil ID, makes a top-level group.
inline Group MakeGroup(const std::string& id, const std::string& name, const std::string& parent = NilId)
{
    Group group;
    group.groupID = id;
    group.name = name;
    group.parentGroupID = parent;
    return group;
}

inline DeviceChannel MakeChannel(const std::string& device, const std::string& channel, const std::string& name,
                                 bool use = true)
{
    DeviceChannel record;
    record.deviceID = device;
    record.channelID = channel;
    record.name = name;
    record.deviceChannelName = "model-" + channel;
    record.use = use;
    return record;
}

inline Core::Device MakeDevice(const std::string& id, std::vector<DeviceChannel> channels,
                               const std::string& host = "10.0.0.5")
{
    Core::Device device;
    device.deviceID = id;
    device.name = "dev " + id;
    device.modelName = "NVR-16";
    device.connectionInfo.host = host;
    // The map key is the channel's own ID, so of two channels with the same ID the later one
    // stays.
    for (auto& channel : channels)
        device.channels[channel.channelID] = channel;
    return device;
}

inline DeviceStatus MakeStatus(const std::string& device, std::map<std::string, int> channels, int status = 4)
{
    DeviceStatus record;
    record.deviceID = device;
    record.status = status;
    // Only the channels named get an entry. Tests use the gap for a channel whose status is
    // unknown, and the default device status 4 counts as connected in the pickers.
    for (const auto& [channel, value] : channels) {
        ChannelStatus entry;
        entry.deviceID = device;
        entry.channelID = channel;
        entry.status = value;
        record.channelStatuses[channel] = entry;
    }
    return record;
}

// One node per line, indented by depth: "name [type/status]".
inline void DumpNode(const TreeItemModel* node, int depth, std::string& out)
{
    // The starting node is not printed, so its children begin at depth 0 without indentation. A
    // child's own children follow it directly, which makes both nesting and sibling order part of
    // the comparison.
    for (const TreeItemModel* child : node->children()) {
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + child->displayName().toStdString() + " [" +
               std::to_string(child->itemType()) + "/" + std::to_string(child->itemInfo()->itemStatus()) + "]\n";
        DumpNode(child, depth + 1, out);
    }
}

inline std::string Dump(const TreeItemModel* from)
{
    std::string out;
    DumpNode(from, 0, out);
    return out;
}

} // namespace TreeTestRecords
