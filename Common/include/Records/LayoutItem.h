#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Core {

// A fisheye view position of a layout item.
struct FisheyePosition
{
    double pan = 0.0;
    double tilt = 0.0;
    double zoom = 0.0;
};

// One tile of a layout (T_LAYOUT_ITEM). Item types: 0 camera, 1 web page,
// 2 local video file, 3 zoom target, 4 local image.
struct LayoutItem
{
    std::string layoutItemID;
    std::int32_t itemType = 0;
    std::string webpageID;
    std::string deviceID;
    std::string channelID;
    std::string localResource;
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t columnCount = 1;
    std::int32_t rowCount = 1;
    std::int32_t rotation = 0;
    bool displayInfo = false;
    std::string zoomTargetID;
    float zoomTargetNX = 0.0f;
    float zoomTargetNY = 0.0f;
    float zoomTargetNWidth = 0.0f;
    float zoomTargetNHeight = 0.0f;
    float brightness = 0.0f;
    float contrast = 0.0f;
    bool imageBackground = false;
    float imageOpacity = 1.0f;
    bool fisheyeDewarpEnable = false;
    std::int32_t fisheyeViewMode = 0; // 0 original, 1 single, 2 quad, 3 panorama
    std::vector<FisheyePosition> fisheyePositions;
    bool fisheyeFileEnable = false;
    std::string fisheyeFileLensType;
    std::int32_t fisheyeFileLocation = 0; // 0 ceiling, 1 wall, 2 ground
    float fisheyeFileRollAngle = 0.0f;
    std::int32_t fillMode = 0;      // 0 keep aspect ratio, 1 stretch
    std::int32_t streamProfile = 0; // 0 automatic, 1 high, 2 low
};

} // namespace Corvane::Core
