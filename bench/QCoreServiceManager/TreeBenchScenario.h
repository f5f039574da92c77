/*
 * Builds the in-memory input of a tree benchmark: one full-info event to seed the cache, then
 * single-channel status events to replay against it. Scenario and Changes must be given the same
 * device count, since both derive their ids from the index through DeviceId and a change to a
 * device beyond the scenario would match no node. The same count gives the same data on every
 * call, so competing sides can be held to equal results.
 */
#pragma once

// The scenario the tree benchmarks share: devices of 16 channels each in 300
// groups (30 top-level groups with 9 sub-groups each, nesting two deep), each
// device's channels mapped to one group round robin, and 10,000 channel
// status changes drawn from a fixed seed.

#include <Events/ChannelStatusEvent.h>
#include <Events/CoreFullInfoEvent.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace TreeBench {

using namespace Corvane::Core;
using Clock = std::chrono::steady_clock;

constexpr int kChannels = 16;
constexpr int kGroups = 300;
constexpr int kEvents = 10000;

// Zero padding makes text order follow index order, so a map sorted by id yields the top-level
// groups before their children, which the benchmark's peer model relies on when it looks up
// parents.
inline std::string GroupId(int i)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08d-0000-0000-0000-000000000000", i + 1);
    return text;
}

inline std::string DeviceId(int i)
{
    return "dev-" + std::to_string(i);
}

std::shared_ptr<FullInfoEvent> Scenario(int devices)
{
    auto event = std::make_shared<FullInfoEvent>();
    for (int g = 0; g < kGroups; ++g) {
        Group group;
        group.groupID = GroupId(g);
        group.name = "Group " + std::to_string(g);
        // Group 30 goes under group 0, group 59 under group 29, and group 60 under group 0 again.
        group.parentGroupID = g < 30 ? "00000000-0000-0000-0000-000000000000" : GroupId(g % 30);
        event->groups[group.groupID] = group;
    }
    for (int d = 0; d < devices; ++d) {
        Device device;
        device.deviceID = DeviceId(d);
        device.name = "Recorder " + std::to_string(d);
        DeviceStatus status;
        status.deviceID = device.deviceID;
        for (int c = 1; c <= kChannels; ++c) {
            DeviceChannel channel;
            channel.deviceID = device.deviceID;
            channel.channelID = std::to_string(c);
            channel.name = "Camera " + std::to_string(d) + "-" + std::to_string(c);
            channel.use = true;
            device.channels[channel.channelID] = channel;
            ChannelStatus channelStatus;
            channelStatus.deviceID = device.deviceID;
            channelStatus.channelID = channel.channelID;
            channelStatus.status = 2;
            status.channelStatuses[channel.channelID] = channelStatus;
            // The key joins device and channel, as in "dev-0_1"; with 500 devices, groups 0 to 199
            // get two devices (32 channels) and the rest one.
            event->groupMappings[device.deviceID + "_" + channel.channelID] = GroupId(d % kGroups);
        }
        event->devices[device.deviceID] = device;
        event->devicesStatus[device.deviceID] = status;
    }
    return event;
}

struct StatusChange
{
    std::string device;
    std::string channel;
    int status;
};

// Needs at least one device, as the count is a divisor. Status 5 and 2 alternate, starting with 5,
// and a channel drawn repeatedly keeps its last one.
std::vector<StatusChange> Changes(int devices)
{
    std::mt19937 random(7);
    std::vector<StatusChange> changes;
    for (int i = 0; i < kEvents; ++i)
        changes.push_back({DeviceId(static_cast<int>(random() % devices)),
                           std::to_string(1 + static_cast<int>(random() % kChannels)), (i % 2) ? 2 : 5});
    return changes;
}

std::shared_ptr<Corvane::Device::ChannelStatusEvent> StatusEvent(const StatusChange& change)
{
    auto event = std::make_shared<Corvane::Device::ChannelStatusEvent>();
    event->deviceID = change.device;
    ChannelStatus status;
    status.deviceID = change.device;
    status.channelID = change.channel;
    status.status = change.status;
    event->channelStatus[change.channel] = status;
    return event;
}

inline double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Result
{
    double build = 0;
    double events = 0;
};

} // namespace TreeBench
