#pragma once

// Choosing and tracking the "Live4NVR" profile a camera or encoder gets on
// each channel when it is added: which channels need one, which resolution
// it gets, and when every add request of a run has completed. The requests
// themselves are sent by the device client; this holds only the decisions,
// so they can be checked without a device.

#include "cgis/MediaCgi.h"
#include "cgis/MediaProfileCgi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Device {

// The H.264 profile for channel, scaled from the channel's base profile to a
// long side of 640 and matched against the resolutions the codec
// information lists. The default target (0 x 0) when nothing fits.
TargetProfile findTargetProfile(const VideoProfileMap& profiles, const VideoCodecInfo& codecInfo,
                                std::int32_t channel, const std::string& logPrefix = {});

// A target without a resolution would ask the device for a 0 x 0 stream;
// such a target is not sent.
bool IsCreatableTarget(const TargetProfile& target);

// The state one run shares between its pending requests.
class CreateProfileJob
{
public:
    // Channels of the profile table (ascending) that have neither a
    // "Live4NVR" nor a "Low4QTZ" profile.
    static std::vector<std::int32_t> ChannelsNeedingProfile(const VideoProfileMap& profiles,
                                                            const std::string& logPrefix = {});

    explicit CreateProfileJob(std::vector<std::int32_t> channels);

    const std::vector<std::int32_t>& pending() const { return m_pending; }
    bool empty() const { return m_pending.empty(); }
    // Marks channel done; true when this made the list empty (the one call
    // after which the connect goes on).
    bool Complete(std::int32_t channel);

private:
    std::vector<std::int32_t> m_pending;
};

} // namespace Corvane::Device
