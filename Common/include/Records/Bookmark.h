/*
 * Holds plain values, so a copied bookmark owns its own text and image bytes.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Core {

// A bookmark on a channel's recordings (T_BOOKMARK).
struct Bookmark
{
    std::string bookmarkID;
    std::string deviceID;
    std::string channelID;
    std::string name;
    std::string description;
    std::string tag;
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
    // Starts at -1, not 0, so an unset id differs from id 0.
    std::int32_t overlappedID = -1;
    std::vector<std::uint8_t> image;
    std::string eventLogID;
};

} // namespace Corvane::Core
