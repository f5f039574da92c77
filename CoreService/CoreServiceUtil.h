#pragma once

// Choice of the live stream profiles of a device's channels. The core runs
// it when a device connects with more channels than stored and when a device
// is registered; the chosen ids are what a live open asks the device for.

#include <Records/Device.h>
#include <Records/DeviceProfileInfo.h>
#include <Records/DeviceStatus.h>
#include <Records/VideoProfileInfo.h>

#include <cstdint>
#include <map>
#include <string>

namespace Corvane::Core {

// How a device is to be reached (`DeviceConnectionInfo::connectionType`) and
// how its last connection went (`connectedType`), where the core tells them
// apart.
constexpr std::int32_t ConnectionTypeCorvaneDDNS = 1;
constexpr std::int32_t ConnectionTypeZ4DDNS = 4;
constexpr std::int32_t ConnectionTypeZ4SIP = 5;
constexpr std::int32_t ConnectedTypeCorvaneDDNS = 1;
constexpr std::int32_t ConnectedTypeZ4DDNS = 6;
constexpr std::int32_t ConnectedTypeZ4SIP = 7;
constexpr std::int32_t ConnectedTypeZ4SIPRelay = 8;

struct ProfileResolution
{
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// For every channel of `device`, in channel-id order: marks the channel used
// when its status (in `deviceStatus`) is 0, 2 or 4, chooses its high and low
// profile from `profileInfo` (defaults "1" and "3" when the device gave no
// profiles for it), and makes the third profile a copy of the high one.
void UpdateChannelProfiles(const DeviceProfileInfo& profileInfo, const DeviceStatus& deviceStatus, Device& device);

// Chooses the high and low profile of one channel from its profiles (keyed
// by alias id). A recorder names its streams: "Record" is high and "Remote"
// is low, and their resolution, frame rate and codec are written too. Any
// other device is judged by codec profile and well-known profile names,
// falling back to the largest and the smallest picture; the resolution,
// frame-rate and codec slots are then left as they are.
void SelectChannelProfiles(std::int32_t deviceType, const std::map<std::string, VideoProfileInfo>& profiles,
                           std::string& high, std::string& low, ProfileResolution& highResolution,
                           ProfileResolution& lowResolution, std::int32_t& highFrameRate,
                           std::int32_t& lowFrameRate, std::int32_t& highCodec, std::int32_t& lowCodec);

} // namespace Corvane::Core
