#pragma once

#include <cstdint>
#include <string>

namespace Corvane::Core {

// One stream profile of one channel.
struct VideoProfileInfo
{
    std::string deviceID;
    std::string channelID;
    std::string profileID;
    std::string name;
    std::int32_t codec = 0; // VideoCodecType
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t frameRate = 0;
    std::int32_t bitrate = 0;
    std::int32_t compressionLevel = 0;
    std::int32_t govLength = 0;
    std::string profile; // codec profile name
    std::string bitrateControlType;
    std::string aliasID;
    std::string aliasName;
};

} // namespace Corvane::Core
