/*
 * Chooses the resolution for an H.264 profile and tracks the channels still waiting for one.
 * findTargetProfile scales a channel's base profile to a 640-pixel long side and looks for a
 * resolution the codec info lists, returning a default TargetProfile when none fits.
 * CreateProfileJob holds a list of channels, such as ChannelsNeedingProfile yields, and strikes
 * each off as it completes.
 */
#include "VideoProfileCreation.h"

#include "Log.h"

#include <algorithm>

namespace Corvane::Device {

TargetProfile findTargetProfile(const VideoProfileMap& profiles, const VideoCodecInfo& codecInfo,
                                std::int32_t channel, const std::string& logPrefix)
{
    const TargetProfile defaults;
    const auto channelProfiles = profiles.find(channel);
    if (channelProfiles == profiles.end() || channelProfiles->second.empty())
        return defaults;

    // Base: the first H.264 profile named "H.264", else the last H.264
    // profile, else the first profile of any codec.
    const VideoProfile* base = &channelProfiles->second.begin()->second;
    for (const auto& [number, profile] : channelProfiles->second) {
        if (profile.encodingType != "H264")
            continue;
        base = &profile;
        if (profile.name == "H.264")
            break;
    }
    // Both sides must be positive because one of them becomes the divisor in the scaling below.
    if (base->width <= 0 || base->height <= 0) {
        CLOG_DEBUG(logPrefix.c_str(), "invalid base profile information");
        return defaults;
    }

    const CodecEncoding* h264 = FindEncoding(codecInfo, "H264");
    if (!h264 || h264->viewModes.empty()) {
        CLOG_DEBUG(logPrefix.c_str(), "no H264 codec info");
        return defaults;
    }
    CLOG_DEBUG(logPrefix.c_str(), "Base profile, name={}, resolution={}x{}", base->name, base->width, base->height);

    const CodecViewMode& mode = h264->viewModes.front();
    if (mode.resolutions.empty()) {
        CLOG_DEBUG(logPrefix.c_str(), "No H264 Overview profile");
        return defaults;
    }

    // Long side 640, truncating; 64-bit so that an absurd base cannot overflow.
    std::int32_t width = 640;
    // A 1920x1080 base gives 1080 * 640 / 1920 = 360, so 640x360; a 1080x1920 base gives 360x640.
    // A square base takes the else branch and yields 640x640.
    std::int32_t height = 640;
    if (base->width > base->height)
        height = static_cast<std::int32_t>(std::int64_t(base->height) * 640 / base->width);
    else
        width = static_cast<std::int32_t>(std::int64_t(base->width) * 640 / base->height);

    TargetProfile target = defaults;
    for (const CodecResolution& r : mode.resolutions) {
        if (r.width == width && r.height == height) {
            CLOG_DEBUG(logPrefix.c_str(), "Find target profile exactly");
            target.width = r.width;
            target.height = r.height;
            return target;
        }
    }
    // Without an exact match, the first listed resolution that fits inside the scaled size is
    // taken, so list order decides. With 640x360 wanted, 640x480 is passed over and 320x240
    // accepted.
    for (const CodecResolution& r : mode.resolutions) {
        if (r.width <= width && r.height <= height) {
            CLOG_DEBUG(logPrefix.c_str(), "Find target profile alternative");
            target.width = r.width;
            target.height = r.height;
            return target;
        }
    }
    CLOG_DEBUG(logPrefix.c_str(), "Find target profile default");
    return defaults;
}

bool IsCreatableTarget(const TargetProfile& target)
{
    return target.width > 0 && target.height > 0;
}

std::vector<std::int32_t> CreateProfileJob::ChannelsNeedingProfile(const VideoProfileMap& profiles,
                                                                   const std::string& logPrefix)
{
    std::vector<std::int32_t> channels;
    for (const auto& [channel, channelProfiles] : profiles) {
        // One profile of either name is enough to leave the channel out. A channel with no
        // profiles at all is included, as any_of is false for an empty range.
        const bool present = std::any_of(channelProfiles.begin(), channelProfiles.end(), [](const auto& entry) {
            return entry.second.name == "Live4NVR" || entry.second.name == "Low4QTZ";
        });
        if (present) {
            CLOG_INFO(logPrefix.c_str(), "Live4NVR or Low4QTZ already exist, skip channel={}", channel);
            continue;
        }
        channels.push_back(channel);
    }
    return channels;
}

CreateProfileJob::CreateProfileJob(std::vector<std::int32_t> channels) : m_pending(std::move(channels)) {}

// True only for the call that removes the last pending channel, so completion is reported once. A
// channel not in the list changes nothing, and a job built with no channels gives false each time.
bool CreateProfileJob::Complete(std::int32_t channel)
{
    if (m_pending.empty())
        return false;
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), channel), m_pending.end());
    return m_pending.empty();
}

} // namespace Corvane::Device
