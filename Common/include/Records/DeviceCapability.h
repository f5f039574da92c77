/*
 * Gathers flags and lists as plain values; a fresh object has every flag false and every list
 * empty, so nothing reads as supported until it is filled.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::Core {

// Device-wide support summary, derived from the device's attributes.
struct DeviceCapability
{
    bool supportConfigBackup = false;
    bool configBackupKeyEncrypted = false;
    bool supportConfigRestore = false;
    bool configRestoreKeyEncrypted = false;
    bool supportFirmwareUpdate = false;
    bool supportUserUpdate = false;
    bool supportManualRecording = false;
    bool supportSearchByUTCTime = false;
    bool supportSearchPeriod = false;
    bool supportDualTrackRecording = false;
    bool supportEventSearch = false;
    bool supportPlaybackSpeed = false;
    bool isRecorder = false;
    // Stored apart from isRecorder, and both start false, so a false value in one doesn't imply
    // the other.
    bool isNotRecorder = false;
    bool supportThumbnail = false;
    bool supportSnapshot = false;
    bool supportQuickPlayClientType = false;
    bool supportPasswordExpiry = false;
    // Numbers here, but text in DeviceAttributes, so filling this list takes a conversion.
    std::vector<float> playbackSpeeds;
    std::vector<std::string> dynamicEventNames;
    std::vector<std::int32_t> timelineRecordTypes; // record-type bit values
    std::vector<std::string> eventSearchResultTypes;
};

} // namespace Corvane::Core
