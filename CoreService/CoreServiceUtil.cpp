/*
 * Fills in the high, low and third stream profile of a device's channels from what the device
 * reported. UpdateChannelProfiles walks the stored channels, starts each with default ids and,
 * where the device listed profiles, passes them to SelectChannelProfiles, which picks the recorder
 * or the camera rule by device type. Recorders are matched by alias name and also yield
 * resolution, frame rate and codec; other devices yield ids alone. Results travel through
 * reference parameters into the Device, and no state is kept between calls.
 */
#include "CoreServiceUtil.h"

#include <Log.h>

#include <cstdint>
#include <limits>

namespace Corvane::Core {

namespace {

constexpr std::int32_t RecorderDeviceType = 2;
constexpr std::int32_t CodecH265 = 1;
constexpr std::int32_t CodecH264 = 2;

// Channel states in which the channel is taken into use: disconnected (0),
// connected (2) and the value 4 that some devices report for a connected
// channel after a configuration change.
bool IsUsableChannelStatus(std::int32_t status)
{
    return status == 0 || status == 2 || status == 4;
}

// Yields alias ids, unlike the camera rule, which yields profile ids. A stream whose name is not
// listed leaves its slots untouched, and if a name occurs twice the entry later in key order wins.
void SelectRecorderProfiles(const std::map<std::string, VideoProfileInfo>& profiles, std::string& high,
                            std::string& low, ProfileResolution& highResolution, ProfileResolution& lowResolution,
                            std::int32_t& highFrameRate, std::int32_t& lowFrameRate, std::int32_t& highCodec,
                            std::int32_t& lowCodec)
{
    for (const auto& [key, profile] : profiles) {
        if (profile.aliasName == "Record") {
            high = profile.aliasID;
            highResolution = {profile.width, profile.height};
            highFrameRate = profile.frameRate;
            highCodec = profile.codec;
        } else if (profile.aliasName == "Remote") {
            low = profile.aliasID;
            lowResolution = {profile.width, profile.height};
            lowFrameRate = profile.frameRate;
            lowCodec = profile.codec;
        }
    }
}

// One pass collects the candidates and the ranking follows, so the map's order does not decide
// between a codec match and a named profile. An id already in high or low would be kept, so both
// must arrive empty.
void SelectCameraProfiles(const std::map<std::string, VideoProfileInfo>& profiles, std::string& high,
                          std::string& low)
{
    // The area is taken in 64 bits: a device reporting a huge resolution must
    // not turn into a negative (and so "smallest") picture.
    std::int64_t largestArea = 0;
    std::int64_t smallestArea = std::numeric_limits<std::int32_t>::max();
    std::string largest, smallest;
    std::string h264Main, h265Main;                             // A, B
    std::string low4Qtz, live4Nvr, koruPrimary, koruSecondary, mobile; // C, D, E, F, G

    for (const auto& [key, profile] : profiles) {
        const std::int64_t area = static_cast<std::int64_t>(profile.width) * profile.height;
        if (area > largestArea) {
            largestArea = area;
            largest = profile.profileID;
        } else if (area < smallestArea) {
            smallestArea = area;
            smallest = profile.profileID;
        }

        // The chain gives a profile one role at most, codec rule first: a CodecH264 profile with
        // id "2" that is named "MOBILE" counts for the high stream and not as a low candidate.
        if (profile.codec == CodecH264 && profile.profileID == "2")
            h264Main = profile.profileID;
        else if (profile.codec == CodecH265 && profile.profileID == "3")
            h265Main = profile.profileID;
        else if (profile.name == "Low4QTZ")
            low4Qtz = profile.profileID;
        else if (profile.name == "Live4NVR")
            live4Nvr = profile.profileID;
        else if (profile.name == "KORUPrimary")
            koruPrimary = profile.profileID;
        else if (profile.name == "KORUSecondary")
            koruSecondary = profile.profileID;
        else if (profile.name == "MOBILE")
            mobile = profile.profileID;
    }

    // The first non-empty candidate wins, so the array order is the ranking. With koruPrimary "5"
    // and h265Main "3" found but no h264Main, high becomes "5".
    for (const std::string* candidate : {&h264Main, &koruPrimary, &h265Main})
        if (high.empty() && !candidate->empty())
            high = *candidate;
    for (const std::string* candidate : {&live4Nvr, &low4Qtz, &koruSecondary, &mobile})
        if (low.empty() && !candidate->empty())
            low = *candidate;
    // Picture size counts only when no codec or name rule matched.
    if (high.empty())
        high = largest;
    if (low.empty())
        low = smallest;
}

} // namespace

void SelectChannelProfiles(std::int32_t deviceType, const std::map<std::string, VideoProfileInfo>& profiles,
                           std::string& high, std::string& low, ProfileResolution& highResolution,
                           ProfileResolution& lowResolution, std::int32_t& highFrameRate,
                           std::int32_t& lowFrameRate, std::int32_t& highCodec, std::int32_t& lowCodec)
{
    // Drops the caller's defaults. The camera rule fills only empty slots, so ids such as "1" and
    // "3" left in place would block its choice.
    high.clear();
    low.clear();
    if (deviceType == RecorderDeviceType)
        SelectRecorderProfiles(profiles, high, low, highResolution, lowResolution, highFrameRate, lowFrameRate,
                               highCodec, lowCodec);
    else
        SelectCameraProfiles(profiles, high, low);
}

void UpdateChannelProfiles(const DeviceProfileInfo& profileInfo, const DeviceStatus& deviceStatus, Device& device)
{
    for (auto& [channelID, channel] : device.channels) {
        // Use is only switched on here: a channel with another status, or with none reported,
        // keeps its stored flag.
        if (auto status = deviceStatus.channelStatuses.find(channelID);
            status != deviceStatus.channelStatuses.end() && IsUsableChannelStatus(status->second.status))
            channel.use = true;

        std::string high = "1";
        std::string low = "3";
        if (auto profiles = profileInfo.profiles.find(channelID); profiles != profileInfo.profiles.end()) {
            // Seeded with the stored sizes because the camera rule leaves them alone; the copy
            // back below then writes the same numbers instead of zeros.
            ProfileResolution highResolution{channel.highWidth, channel.highHeight};
            ProfileResolution lowResolution{channel.lowWidth, channel.lowHeight};
            SelectChannelProfiles(device.deviceType, profiles->second, high, low, highResolution, lowResolution,
                                  channel.highFrameRate, channel.lowFrameRate, channel.highCodec, channel.lowCodec);
            channel.highWidth = highResolution.width;
            channel.highHeight = highResolution.height;
            channel.lowWidth = lowResolution.width;
            channel.lowHeight = lowResolution.height;
        }

        channel.highProfileID = high;
        channel.lowProfileID = low;
        // Has to come after the block above, since it copies the high values that block may have
        // changed.
        channel.thirdProfileID = high;
        channel.thirdWidth = channel.highWidth;
        channel.thirdHeight = channel.highHeight;
        channel.thirdFrameRate = channel.highFrameRate;
        channel.thirdCodec = channel.highCodec;

        CLOG_DEBUG(LogTag::Service, "SET PROFILE :: Channel={}, activate={} highP={} - {}:{}, lowP={} - {}:{}",
                   channelID, channel.use, high, channel.highWidth, channel.highWidth, low, channel.lowWidth,
                   channel.lowWidth);
    }
}

} // namespace Corvane::Core
