#pragma once

// Values carried in the 32-bit integer fields of the device model records,
// and the text conversions the device client applies to device replies.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

namespace Corvane::Core {

enum class DeviceType : std::int32_t {
    Unknown = 0,
    Camera = 1,   // "NWC"
    Recorder = 2, // "NVR", "DVR", "Hybrid"
    Encoder = 3,  // "Encoder"
};

enum class DeviceStatusType : std::int32_t {
    DisconnectedByService = 0,
    DisconnectedWithError = 1,
    DisconnectedWithRestriction = 2,
    Unauthorized = 3,
    Connected = 4,
    ConnectedAfterConfigChange = 5, // counts as connected wherever connection is tested
};

enum class ChannelStatusType : std::int32_t {
    Disconnected = 0,
    Connected = 2,
    Deactivated = 3, // also the default
};

enum class VideoCodecType : std::int32_t {
    Unknown = 0,
    H265 = 1,
    H264 = 2,
    MJPEG = 3,
    MPEG4 = 4,
};

namespace DeviceEnumsDetail {
inline std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}
} // namespace DeviceEnumsDetail

// Codec names compare without letter case; "H.264" is no known codec.
inline std::int32_t toVideoCodecType(const std::string& text)
{
    const std::string upper = DeviceEnumsDetail::Upper(text);
    if (upper == "MJPEG")
        return static_cast<std::int32_t>(VideoCodecType::MJPEG);
    if (upper == "H264")
        return static_cast<std::int32_t>(VideoCodecType::H264);
    if (upper == "H265")
        return static_cast<std::int32_t>(VideoCodecType::H265);
    if (upper == "MPEG4")
        return static_cast<std::int32_t>(VideoCodecType::MPEG4);
    return static_cast<std::int32_t>(VideoCodecType::Unknown);
}

// The "State" text of a video source. A recorder reports an empty slot as
// "Off", which means no video (0); on a camera "Off" means switched off (3).
inline std::int32_t toChannelStatus(std::int32_t deviceType, const std::string& state)
{
    const std::string upper = DeviceEnumsDetail::Upper(state);
    if (upper == "OFF")
        return deviceType == static_cast<std::int32_t>(DeviceType::Recorder)
                   ? static_cast<std::int32_t>(ChannelStatusType::Disconnected)
                   : static_cast<std::int32_t>(ChannelStatusType::Deactivated);
    if (upper.empty() || upper == "ON" || upper == "PLUGIN")
        return static_cast<std::int32_t>(ChannelStatusType::Connected);
    if (upper == "COVERT1" || upper == "COVERT2" || upper == "DEACTIVE")
        return static_cast<std::int32_t>(ChannelStatusType::Deactivated);
    return static_cast<std::int32_t>(ChannelStatusType::Disconnected);
}

} // namespace Corvane::Core
