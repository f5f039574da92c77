#pragma once

#include "ChannelInput.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Corvane::Core {

// One channel slot of a device. The user's choices (name, use, profile ids,
// PTZ and fisheye settings) are kept in T_CHANNEL; the support flags come
// from the device's attributes when it connects.
struct DeviceChannel
{
    std::string deviceID;
    std::string channelID; // decimal, 1-based ("1" for channel index 0)
    std::string name;      // chosen by the user
    std::string deviceChannelName;
    std::string highProfileID; // aliasID of a VideoProfileInfo
    std::string lowProfileID;
    std::string thirdProfileID; // kept with the channel, not stored in a column
    bool use = false;
    bool ptzEnable = false;
    bool fisheyeEnable = false;
    std::int32_t fisheyeMount = 0;
    std::string fisheyeLensType;
    float fisheyeRollAngle = 0.0f;
    std::string channelModelName;
    std::string channelIPAddress;
    std::string channelFirmwareVersion = "-";
    bool upgradeable = false;
    bool supportLive = false;
    bool supportPlayback = false;
    bool supportBackup = false;
    bool supportAudioIn = false;
    bool supportAudioOut = false;
    bool supportDualTrackRecording = false;
    bool supportPersonSearch = false;
    bool supportFaceSearch = false;
    bool supportVehicleSearch = false;
    bool supportOcrSearch = false;
    bool supportSmartSearch = false;
    bool supportSmartSearchFilter = false;
    bool supportEventSearch = false;
    bool supportPanTilt = false;
    bool supportZoom = false;
    bool supportFocus = false;
    bool supportIris = false;
    bool supportPtzHome = false;
    bool supportAreaZoom = false;
    bool supportAutoTracking = false;
    bool supportPreset = false;
    bool supportSwing = false;
    bool supportGroup = false;
    bool supportTour = false;
    bool supportTrace = false;
    std::vector<std::string> auxCommands;
    bool supportSimpleFocus = false;
    bool supportResetFocus = false;
    bool supportAutoFocus = false;
    bool supportDefog = false;
    // The picture's aspect ratio, width part to height part; 0 when not
    // known (16:9 is then assumed).
    std::int32_t aspectRatioWidth = 0;
    std::int32_t aspectRatioHeight = 0;
    std::int32_t highWidth = 0;
    std::int32_t highHeight = 0;
    std::int32_t lowWidth = 0;
    std::int32_t lowHeight = 0;
    std::int32_t thirdWidth = 0;
    std::int32_t thirdHeight = 0;
    std::int32_t highFrameRate = 0;
    std::int32_t lowFrameRate = 0;
    std::int32_t thirdFrameRate = 0;
    std::int32_t highCodec = 0; // VideoCodecType
    std::int32_t lowCodec = 0;
    std::int32_t thirdCodec = 0;
    std::map<std::string, ChannelInput> channelInputs;
    bool filledFromStore = false; // completed from the stored channel row
};

} // namespace Corvane::Core
